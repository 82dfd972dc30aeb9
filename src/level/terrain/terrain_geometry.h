// The geometry every terrain level shares: a square height map whose side is a power of two from
// 16 to 2048 cells, a tile map of the height map's size, and one terrain texture of 2048 x 2048
// texels cut into 16 x 16 pages of 128 texels. The loader, the tile map, the shadows and the
// texture generator all take their sizes from here.
#pragma once

#include <cstddef>
#include <cstdint>

// Texels per side of the terrain texture and of one page, pages per texture side.
#define TERRAIN_TEXTURE_SIZE 2048
#define TERRAIN_PAGE_SIZE 128
#define TERRAIN_PAGES_PER_SIDE (TERRAIN_TEXTURE_SIZE / TERRAIN_PAGE_SIZE)
#define TERRAIN_PAGE_COUNT (TERRAIN_PAGES_PER_SIDE * TERRAIN_PAGES_PER_SIDE)
// Smallest and largest height-map side in cells.
#define TERRAIN_MIN_CELLS 16
#define TERRAIN_MAX_CELLS 2048

// True for a side of 16, 32, ... 2048 cells.
bool TerrainSideValid(long long cells);
// Height-map cells per texture page along one side (1 for 16 cells, 16 for 256, 128 for 2048);
// 0 for a side that is not valid.
int TerrainPageStep(int width);
// The tile value of a cell as the texture generator writes it: the material number of the page
// that covers the cell (1 for the first page, pages counted along each page row).
uint16_t TerrainPageTile(int row, int column, int width);

// Checks a height map's size; false with a message for the user ("height.tga is 100 x 100
// cells; ...") when it is not a level's.
bool CheckTerrainMapSize(const char* fileName, long long width, long long height, char* message,
                         size_t messageSize);
// Checks the terrain texture's size the same way.
bool CheckTerrainTextureSize(const char* fileName, long long width, long long height, char* message,
                             size_t messageSize);
