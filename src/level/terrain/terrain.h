// The height-field terrain: an endless, wrap-around ground made of an 8-bit height map whose
// cells repeat in both directions and a tile map that gives each cell its material (a page of
// the terrain texture); the height queries placement, physics, picking and shadows use; and a
// window of 8 x 8-cell geometry blocks that follows the camera, culled by a quadtree of its
// blocks and drawn through the device's own transform.
//
// Axes: row r of the maps runs along world x, column c along world z. The grid point of cell
// (r, c) lies at x = r x spacing, z = c x spacing, y = height byte x height scale, repeated with
// the period of the world size in both directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/math/math_types.h"
#include "level/files/setting_limits.h"
#include "level/terrain/terrain_geometry.h"
#include "platform/d3d8/d3d8.h"

// One level's terrain, allocated zero-filled.
//
// `width` and `height` are the two sides of the maps in cells, not sizes in the world: width
// counts the columns (along world z), height the rows (along world x); the vertical is
// heightScale. The maps are square (LoadTerrainMaps refuses any other, terrain_geometry.h), so
// once they are loaded the two are equal; each stays for the axis the code wraps by it.
struct TERRAIN {
    // layer 1: the height map (one byte per cell), the shade map (loaded and kept, read by
    // nothing) and the tile map (width x height material numbers, 0 = no ground)
    IDirect3DSurface8* heightSurface;
    IDirect3DSurface8* shadeSurface;
    uint16_t* tileMap;
    // layers 2 and 3, filled only when LoadTerrainMaps is asked for them
    IDirect3DSurface8* heightSurface2;
    IDirect3DSurface8* shadeSurface2;
    uint16_t* tileMap2;
    IDirect3DSurface8* heightSurface3;
    IDirect3DSurface8* shadeSurface3;
    uint16_t* tileMap3;
    uint32_t flags;      // TERRAIN_EMPTY_SHADE
    int32_t viewRange;   // cells from the window centre to its edge
    int32_t width;       // cells per map row (columns)
    int32_t height;      // map rows, in cells
    int32_t spacing;     // world units per cell
    int32_t heightScale; // world units per height step; negative mirrors the drawn surface
    float worldSizeX;    // width x spacing
    float worldSizeZ;    // height x spacing
    float windowOffsetZ; // minus the camera's block-aligned z
    float windowOffsetX; // minus the camera's block-aligned x
    int32_t blockColumn; // window block of the camera
    int32_t blockRow;
    int32_t lastBlockColumn; // of the last rebuild; -1 forces one
    int32_t lastBlockRow;
    int32_t extraValue; // stored for the caller, read by nothing
};

// Bit of TERRAIN.flags: make an empty shade surface when no shade file is given.
#define TERRAIN_EMPTY_SHADE 2

// Cells per side of one geometry block.
#define TERRAIN_BLOCK_CELLS 8
// Vertices and strip indices one block can need (9 x 9 grid points; 8 row pairs).
#define TERRAIN_BLOCK_VERTICES 81
#define TERRAIN_INDEX_WORK 768
// Largest view range a terrain accepts: a window as wide as the largest map.
#define TERRAIN_MAX_VIEW_RANGE LEVEL_VISIBILITY_RADIUS_MAX

// One block of the window.
struct TERRAIN_BLOCK {
    uint8_t built;
    int16_t material; // tile value of the block's first cell
    IDirect3DVertexBuffer8* vertexBuffer;
    IDirect3DIndexBuffer8* indexBuffer;
    uint32_t vertexFormat;
    int32_t stride;
    int16_t indexCount;
    int16_t vertexCount;
    float xMin, xMax, yMin, yMax, zMin, zMax;
};

// A node of the quadtree over the window's blocks.
struct TERRAIN_BLOCK_NODE {
    int32_t firstColumn, firstRow, lastColumn, lastRow; // blocks, inclusive
    TERRAIN_BLOCK_NODE* children[4];
    float xMin, xMax, yMin, yMax, zMin, zMax;
    float corners[8][3];
    float transformedCorners[8][3];
    int32_t size;       // the larger of the node's two sides, in blocks
    int32_t firstBlock; // first row x blocks per side + first column
};

// The terrain module's state: one terrain at a time. Its start values, before any terrain, are
// plain vertices and the default detail scale.
struct TERRAIN_STATE {
    TERRAIN* owner;        // the terrain the window belongs to
    TERRAIN_BLOCK* blocks; // blocksPerSide x blocksPerSide, row-major
    int32_t blocksPerSide;
    uint16_t* indexWork; // TERRAIN_INDEX_WORK entries
    TERRAIN_BLOCK_NODE* root;
    float windowOrigin;       // -(spacing x view range) on both axes
    int32_t vertexFormat = 1; // 1 page coordinates, 2 with detail coordinates; set by the loader
    float detailScale = 4.0f; // detail-texture repeats per page step
    int32_t textureSize = TERRAIN_TEXTURE_SIZE; // texels per side of the terrain texture
    int32_t pageStep;                           // cells per texture page along one side
    float pageStepInverse;                      // 1 / pageStep
    float heightStepInverse; // the loader's height step, stored as its reciprocal
    ZD_MATRIX cullingMatrix; // world then view, for the quadtree's corner outcodes
};

extern TERRAIN_STATE& terrainState;
// The level's terrain; null without a level and for a BSP-only level.
extern TERRAIN*& levelTerrain;

// A new terrain with its block window; null when the record cannot be allocated or the view
// range lies outside 0 to TERRAIN_MAX_VIEW_RANGE.
TERRAIN* CreateTerrain(int32_t viewRange, uint32_t flags, int32_t spacing, int32_t heightScale,
                       int32_t extraValue);
// Loads one layer (1 to 3) of maps; a null file name is skipped. The height map must be a level
// map (terrain_geometry.h) and the tile map of its size. 1 on success; 0 with the reason in
// `message` (the layer's maps as they were loaded so far stay with the terrain).
int LoadTerrainMaps(TERRAIN* terrain, int layer, const char* heightFile, const char* tileFile,
                    const char* shadeFile, int32_t stepDivisor, char* message = nullptr,
                    size_t messageSize = 0);
// Gives layer 1 the height map `heights` (rows x columns bytes, row by row) and, when given, the
// tile map `tiles` (as many values) held in memory, in place of their files: a terrain put back
// as it stood, whatever its files now hold. The maps must be a level's. 1, or 0 with the reason in
// `message`.
int SetTerrainMaps(TERRAIN* terrain, const uint8_t* heights, const uint16_t* tiles, int32_t rows,
                   int32_t columns, char* message = nullptr, size_t messageSize = 0);
// Why a height map that a layer (1 to 3) cannot load does not load, in the one message every
// command that reads it gives: "Cannot open heightfield NAME: the reason.", NAME being the file
// as it lies in its folder.
std::string HeightMapFailure(const char* heightFile, int layer);
// Moves the window with the current camera; rebuilds every block when the camera's block
// changed.
void UpdateTerrainWindow(TERRAIN* terrain);
// Makes the next UpdateTerrainWindow rebuild every block (after height edits).
void InvalidateTerrainWindow(TERRAIN* terrain);
// The height byte (0 to 255) and the tile value of a cell; row and column wrap.
int GetTerrainHeightByte(TERRAIN* terrain, int32_t row, int32_t column,
                         IDirect3DSurface8* heightSurface);
uint16_t GetTerrainTile(TERRAIN* terrain, int32_t row, int32_t column, const uint16_t* tileMap);
// The interpolated ground height at world (x, z), which wrap; 0 where the cell has no ground
// (tile 0 or a tile outside the material table) and for a coordinate that is not finite.
float GetTerrainHeight(TERRAIN* terrain, float x, float z, IDirect3DSurface8* heightSurface,
                       const uint16_t* tileMap);
// Draws the visible blocks between the start and end of a frame, in either pipeline.
void DrawTerrain(TERRAIN* terrain);
// Frees the terrain, its maps and the block window.
void FreeTerrain(TERRAIN* terrain);

// The window's parts, for the drawing and for tests.
void CreateTerrainBlocks(TERRAIN* terrain);
void BuildTerrainBlock(TERRAIN* terrain, int32_t index, float zStart, float xStart,
                       int32_t firstColumn, int32_t firstRow, int32_t endColumn, int32_t endRow);
void RebuildTerrainWindow(TERRAIN* terrain, int32_t columnCell, int32_t rowCell);
void CreateBlockTree(TERRAIN* terrain);
TERRAIN_BLOCK_NODE* NewBlockNode(TERRAIN* terrain, int32_t firstColumn, int32_t firstRow,
                                 int32_t lastColumn, int32_t lastRow);
void SplitBlockNode(TERRAIN* terrain, TERRAIN_BLOCK_NODE* node);
void FreeBlockNode(TERRAIN_BLOCK_NODE* node);
void FreeBlockTree();
void UpdateBlockNodeBounds(TERRAIN_BLOCK_NODE* node);
void DrawTerrainBlocks(TERRAIN* terrain);
void DrawBlockNode(TERRAIN_BLOCK_NODE* node);
void DrawTerrainBlock(int32_t index);
// Moves a point by one terrain period so that it lies within half a period of the camera.
void WrapPointNearCamera(float point[3]);
