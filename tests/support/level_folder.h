// Builds a terrain level's folder in code with the project's own writers: height.tga (the TGA
// builder), map1.jmm (the tile-map writer) and terrain.jpg (the engine's JPEG writer). Every
// part has a sensible default, so a test names only what it is about:
//
//     LevelFolder level;
//     level.height = [](int r, int c) { return r == 3 ? 200 : 0; };
//     ASSERT_TRUE(WriteLevelFolder("valley", level));
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A value per height-map cell (row, column), or per texel of the terrain texture (x, y).
using CellFunction = std::function<int(int row, int column)>;
using TexelFunction = std::function<uint32_t(int x, int y)>; // 0xRRGGBB

struct LevelFolder {
    int side = 256;       // height-map cells per side
    CellFunction height;  // height bytes; default: gentle hills
    CellFunction tile;    // tile values; default: the texture generator's page numbers
    TexelFunction texel;  // terrain texture; default: every page a colour of its own
    int jpegQuality = 90; // of terrain.jpg
};

// The defaults, for tests that compare against them.
int DefaultLevelHeight(int row, int column);
int DefaultLevelTile(int row, int column, int side);
uint32_t DefaultLevelTexel(int x, int y);

// Writes the level's files into `folder` (created when missing); false when one cannot be
// written.
bool WriteLevelFolder(const std::string& folder, const LevelFolder& level);

// The single files, for tests that damage or replace one of them.
// A 24-bit TGA of side x side cells whose red component is the height (green and blue differ,
// so that a reader of the wrong component is caught).
bool WriteHeightTga(const std::string& path, int side, const CellFunction& height);
// The tile map as the texture generator writes it (one empty record).
bool WriteTileMapFile(const std::string& path, int side, const CellFunction& tile);
// terrain.jpg of 2048 x 2048 texels.
bool WriteTerrainJpg(const std::string& path, const TexelFunction& texel, int quality = 90);
