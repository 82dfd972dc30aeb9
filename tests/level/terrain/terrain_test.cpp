// The height-field terrain: height and cell queries with wrapping, map loading and its refusals,
// the block window and its rebuilds, the blocks' geometry and strips, culling, drawing in both
// pipelines, and freeing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/images/image_surface.h"
#include "level/terrain/terrain_geometry.h"
#include "render/tnl_buffers.h"
#include "terrain_fixture.h"

namespace {

// Heights of a 16-cell map that are zero except around cell (3, 4), so that each triangle of
// that cell gives its own answer.
int Bumps(int r, int c) {
    if (r == 3 && c == 4) return 10;
    if (r == 4 && c == 4) return 50;
    if (r == 3 && c == 5) return 30;
    if (r == 4 && c == 5) return 100;
    if (r == 15 && c == 15) return 40;
    if (r == 0 && c == 15) return 60;
    if (r == 0 && c == 0) return 80;
    if (r == 9 && c == 9) return 200;   // under a tile without ground
    if (r == 11 && c == 11) return 210; // under a tile outside the material table
    return 0;
}

int BumpTiles(int r, int c) {
    if (r == 9 && c == 9) return 0;
    if (r == 11 && c == 11) return 300;
    return 1;
}

int Flat(int, int) {
    return 0;
}

int OneTile(int, int) {
    return 1;
}

class TerrainTest : public TerrainFixture {};

TEST_F(TerrainTest, HeightQueriesInterpolateAndWrapAsATable) {
    ASSERT_TRUE(Make(16, Bumps, BumpTiles));
    EXPECT_EQ(terrain->width, 16);
    EXPECT_EQ(terrain->height, 16);
    EXPECT_EQ(terrain->worldSizeX, 1600.0f);
    EXPECT_EQ(terrainState.pageStep, 1);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        float x, z, height;
    } cases[] = {
        {"a grid point", 300, 400, 20},
        {"the next row's point", 400, 400, 100},
        {"dx above dz takes the row edge first", 375, 425, 20 + 80 * 0.75f + 100 * 0.25f},
        {"dx below dz takes the column edge first", 325, 475, 20 + 40 * 0.75f + 140 * 0.25f},
        {"on the diagonal", 350, 450, 110},
        {"rounded to whole units", 300.4f, 399.6f, 20},
        {"one period further", 300 + 1600, 400 + 3200, 20},
        {"negative coordinates", 300 - 1600, 400 - 16000, 20},
        {"x at the world size is x at 0", 1600, 0, 160},
        {"z at the world size is z at 0", 0, 1600, 160},
        {"the last cell reaches the first row", 1550, 1500, 80 + 40 * 0.5f},
        {"the last cell reaches both firsts", 1550, 1550, (80 + 160) / 2.0f},
        {"a cell without ground", 950, 950, 0},
        {"a tile outside the material table", 1100, 1100, 0},
        {"infinity", inf, 400, 0},
        {"not a number", 300, nan, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(
            GetTerrainHeight(terrain, c.x, c.z, terrain->heightSurface, terrain->tileMap),
            c.height);
    }
    // A coordinate far beyond the map is wrapped at once, not period by period.
    const float far =
        GetTerrainHeight(terrain, 3.0e30f, -2.5e29f, terrain->heightSurface, terrain->tileMap);
    EXPECT_GE(far, 0.0f);
    EXPECT_LE(far, 255.0f * 2);
    // Without maps there is no ground.
    EXPECT_EQ(GetTerrainHeight(terrain, 300, 400, nullptr, terrain->tileMap), 0.0f);
    EXPECT_EQ(GetTerrainHeight(terrain, 300, 400, terrain->heightSurface, nullptr), 0.0f);
}

TEST_F(TerrainTest, ANegativeHeightScaleGivesNegativeHeights) {
    ASSERT_TRUE(Make(16, Bumps, OneTile, 8, 100, -3));
    EXPECT_FLOAT_EQ(GetTerrainHeight(terrain, 400, 400, terrain->heightSurface, terrain->tileMap),
                    -150.0f);
}

// A height byte times the height scale is exact in the heights asked for and in the blocks'
// vertices for every scale a terrain can hold, the level's largest (65,536) and, negated, that of
// the reflection included: nothing overflows even at scales no level file may hold.
TEST_F(TerrainTest, EveryHeightScaleGivesItsHeightsWithoutOverflow) {
    const int32_t scales[] = {65536, -65536, 100000000, INT32_MAX, INT32_MIN};
    for (const int32_t scale : scales) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(Make(16, Bumps, OneTile, 8, 100, scale));
        // Cell (4, 4) holds 50, cell (4, 5) 100.
        const float expected = (float)(50.0 * scale);
        EXPECT_FLOAT_EQ(
            GetTerrainHeight(terrain, 400, 400, terrain->heightSurface, terrain->tileMap),
            expected);
        EXPECT_FLOAT_EQ(
            GetTerrainHeight(terrain, 400, 450, terrain->heightSurface, terrain->tileMap),
            (float)(75.0 * scale));
        BuildTerrainBlock(terrain, 0, 0.0f, 0.0f, 0, 0, 8, 8);
        const TERRAIN_BLOCK& block = terrainState.blocks[0];
        ASSERT_TRUE(block.built);
        const float* v = (const float*)ZD_LockVertexBuffer(block.vertexBuffer);
        ASSERT_NE(v, nullptr);
        const size_t stride = (size_t)block.stride / sizeof(float);
        EXPECT_FLOAT_EQ(v[(size_t)(4 * 9 + 4) * stride + 1], expected);
        EXPECT_FLOAT_EQ(v[(size_t)(4 * 9 + 5) * stride + 1], (float)(100.0 * scale));
        ZD_UnlockBuffer(block.vertexBuffer);
        FreeTerrain(terrain);
        terrain = nullptr;
    }
}

TEST_F(TerrainTest, CellQueriesWrapRowsAndColumnsAsATable) {
    ASSERT_TRUE(Make(
        16, [](int r, int c) { return r * 16 + c; },
        [](int r, int c) { return 1000 + r * 16 + c; }));
    const struct {
        int row, column, expected; // expected cell r * 16 + c
    } cases[] = {
        {0, 0, 0},       {3, 5, 53},       {15, 15, 255},           {16, 0, 0},
        {-1, 0, 240},    {0, -1, 15},      {-17, 17, 241},          {33, -33, 31},
        {INT_MIN, 0, 0}, {0, INT_MAX, 15}, {INT_MAX, INT_MIN, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + ", " + std::to_string(c.column));
        EXPECT_EQ(GetTerrainHeightByte(terrain, c.row, c.column, terrain->heightSurface),
                  c.expected);
        EXPECT_EQ(GetTerrainTile(terrain, c.row, c.column, terrain->tileMap), 1000 + c.expected);
    }
    EXPECT_EQ(GetTerrainHeightByte(terrain, 0, 0, nullptr), 0);
    EXPECT_EQ(GetTerrainTile(terrain, 0, 0, nullptr), 0);
}

TEST_F(TerrainTest, HeightMapsOfEveryReadableTypeLoad) {
    // The same 16 x 16 map as PCX, BMP and TGA gives the same heights.
    std::vector<uint8_t> pixels(256);
    for (int i = 0; i < 256; ++i) pixels[(size_t)i] = (uint8_t)(i * 7);
    PcxBuilder pcx(16, 16, 16, 0, 0);
    pcx.Rows(pixels, 16, 16, 16).Palette(ImageBytes(768, 0));
    WriteFileBytes("height.pcx", AsText(pcx.bytes));
    BmpBuilder bmp(16, 16, 8);
    bmp.colours.assign(256, Rgba{0, 0, 0, 0});
    bmp.rows.assign(pixels.begin(), pixels.end());
    WriteFileBytes("height.bmp", AsText(bmp.Build()));
    WriteHeightTga("height.tga", 16, [&](int r, int c) { return pixels[(size_t)r * 16 + c]; });
    WriteTileMapFile("map1.jmm", 16, OneTile);
    for (const char* name : {"height.pcx", "height.bmp", "height.tga"}) {
        SCOPED_TRACE(name);
        TERRAIN* t = CreateTerrain(8, 1, 100, 1, 0);
        ASSERT_NE(t, nullptr);
        char message[256] = "";
        ASSERT_EQ(LoadTerrainMaps(t, 1, name, "map1.jmm", nullptr, 32, message, sizeof message), 1)
            << message;
        for (int cell : {0, 1, 37, 255})
            EXPECT_EQ(GetTerrainHeightByte(t, cell / 16, cell % 16, t->heightSurface),
                      pixels[(size_t)cell]);
        // The shade map is optional; the empty one is made only when asked for.
        EXPECT_EQ(t->shadeSurface, nullptr);
        FreeTerrain(t);
    }
    TERRAIN* t = CreateTerrain(8, TERRAIN_EMPTY_SHADE, 100, 1, 0);
    ASSERT_EQ(LoadTerrainMaps(t, 1, "height.tga", "map1.jmm", nullptr, 32), 1);
    EXPECT_EQ(ZD_SurfaceWidth(t->shadeSurface), 16);
    FreeTerrain(t);
    EXPECT_EQ(ZD_MemBlockCount(), blocksAtStart);
}

// Maps held in memory take the files' place: a terrain put back as it stood whatever its files
// now hold. They are checked as a file's maps are, and the tile map is optional.
TEST_F(TerrainTest, MapsHeldInMemoryTakeTheFilesPlace) {
    std::vector<uint8_t> heights(32 * 32);
    std::vector<uint16_t> tiles(32 * 32);
    for (size_t i = 0; i < heights.size(); ++i) {
        heights[i] = (uint8_t)(i * 5);
        tiles[i] = (uint16_t)(i % 7 + 1);
    }
    WriteFileBytes("height.tga", "no height map");
    WriteTileMapFile("map16.jmm", 16, OneTile);
    WriteTileMapFile("map32.jmm", 32, OneTile);
    for (const bool withTiles : {true, false}) {
        SCOPED_TRACE(withTiles ? "both maps" : "the heights alone");
        TERRAIN* t = CreateTerrain(8, 1, 100, 1, 0);
        ASSERT_NE(t, nullptr);
        char message[512] = "";
        ASSERT_EQ(SetTerrainMaps(t, heights.data(), withTiles ? tiles.data() : nullptr, 32, 32,
                                 message, sizeof message),
                  1)
            << message;
        ASSERT_EQ(LoadTerrainMaps(t, 1, nullptr, withTiles ? nullptr : "map32.jmm", nullptr, 32,
                                  message, sizeof message),
                  1)
            << message;
        EXPECT_EQ(t->width, 32);
        EXPECT_EQ(t->height, 32);
        EXPECT_EQ(t->worldSizeX, 3200.0f);
        EXPECT_EQ(tileMapSizes[0].columns, 32);
        for (int cell : {0, 1, 33, 1023}) {
            EXPECT_EQ(GetTerrainHeightByte(t, cell / 32, cell % 32, t->heightSurface),
                      heights[(size_t)cell]);
            EXPECT_EQ(GetTerrainTile(t, cell / 32, cell % 32, t->tileMap),
                      withTiles ? tiles[(size_t)cell] : 1);
        }
        // A tile map file of another size is refused as beside a height file.
        if (!withTiles) {
            EXPECT_EQ(
                LoadTerrainMaps(t, 1, nullptr, "map16.jmm", nullptr, 32, message, sizeof message),
                0);
            EXPECT_EQ(std::string(message),
                      "map16.jmm is 16 x 16 cells; the height map is 32 x 32.");
        }
        FreeTerrain(t);
    }
    TERRAIN* t = CreateTerrain(8, 1, 100, 1, 0);
    char message[512] = "";
    EXPECT_EQ(SetTerrainMaps(t, heights.data(), tiles.data(), 24, 24, message, sizeof message), 0);
    EXPECT_EQ(std::string(message),
              "The height field is 24 x 24 cells; a terrain needs a square map "
              "of 16, 32, 64, 128, 256, 512, 1024 or 2048 cells.");
    EXPECT_EQ(t->heightSurface, nullptr);
    EXPECT_EQ(t->tileMap, nullptr);
    FreeTerrain(t);
    EXPECT_EQ(ZD_MemBlockCount(), blocksAtStart);
}

TEST_F(TerrainTest, MapsThatAreNotALevelsAreRefusedWithTheirReason) {
    WriteHeightTga("square.tga", 16, Flat);
    WriteHeightTga("big.tga", 32, Flat);
    TgaBuilder wide(32, 16, 24);
    for (int i = 0; i < 32 * 16; ++i) wide.Pixel({1, 1, 1, 255});
    WriteFileBytes("wide.tga", AsText(wide.bytes));
    WriteHeightTga("odd.tga", 24, Flat);
    WriteFileBytes("broken.tga", "not an image");
    // A height map cut short, and a run-length one whose pixels stop early.
    std::vector<uint8_t> cut = ReadFileBytes("square.tga");
    cut.resize(100);
    WriteFileBytes("cut.tga", std::string(cut.begin(), cut.end()));
    WriteFileBytes("cutrle.tga", std::string("\0\0\x0A\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x18\x20", 18) +
                                     std::string("\x81\x40\x40\x40", 4));
    // A grey TGA, as paint programs save height maps: 16 x 16, image type 3, 8 bits.
    WriteFileBytes("grey.tga", std::string("\0\0\3\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x08\x20", 18) +
                                   std::string(256, '\x40'));
    WriteFileBytes("height.jpg", AsText(JpegBytes(16, 16, 1, 1, std::vector<uint8_t>(256, 9))));
    WriteTileMapFile("map1.jmm", 16, OneTile);
    WriteTileMapFile("map32.jmm", 32, OneTile);
    WriteFileBytes("bad.jmm", std::string_view("\x0C\x23\x10\x00\x10\x00", 6));
    // What a height map that is there but will not read adds to its message.
    const std::string unreadable =
        ": it is no height map the terrain can read: a true-colour TGA of 24 or 32 bits (grey and "
        "colour-mapped TGAs are not read) or an 8-bit PCX, LBM or BMP image.";
    const struct {
        const char* what;
        const char* height;
        const char* tiles;
        std::string message;
    } cases[] = {
        {"no height map", "missing.tga", "map1.jmm",
         "Cannot open heightfield missing.tga: No such file or directory."},
        {"a file shorter than a header", "broken.tga", "map1.jmm",
         "Cannot open heightfield broken.tga: it is 12 bytes long, shorter than a TGA's 18-byte "
         "header."},
        {"a height map cut short", "cut.tga", "map1.jmm",
         "Cannot open heightfield cut.tga: it is cut short: its 16 x 16 pixels of 24 bits need "
         "786 bytes, and the file has 100."},
        {"a run-length height map cut short", "cutrle.tga", "map1.jmm",
         "Cannot open heightfield cutrle.tga: it is cut short: its run-length pixels end before "
         "the picture is full."},
        {"a grey height map", "grey.tga", "map1.jmm",
         "Cannot open heightfield grey.tga" + unreadable},
        {"a height map of another type", "height.jpg", "map1.jmm",
         "Cannot open heightfield height.jpg" + unreadable},
        {"a map that is not square", "wide.tga", "map1.jmm",
         "wide.tga is 32 x 16 cells; a terrain needs a square map of 16, 32, 64, 128, 256, 512, "
         "1024 or 2048 cells."},
        {"a side that is no power of two", "odd.tga", "map1.jmm",
         "odd.tga is 24 x 24 cells; a terrain needs a square map of 16, 32, 64, 128, 256, 512, "
         "1024 or 2048 cells."},
        {"no tile map", "square.tga", "none.jmm", "Cannot open none.jmm"},
        {"a tile map of an older version", "square.tga", "bad.jmm",
         "bad.jmm: Invalid map header: 8972\nThis is an earlier JMX map file (not 5.0). Please "
         "use the map converter to\nconvert it to 5.0 format.\n"},
        {"a tile map of another size", "square.tga", "map32.jmm",
         "map32.jmm is 32 x 32 cells; the height map is 16 x 16."},
        {"a tile map smaller than the height map", "big.tga", "map1.jmm",
         "map1.jmm is 16 x 16 cells; the height map is 32 x 32."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TERRAIN* t = CreateTerrain(8, 1, 100, 1, 0);
        ASSERT_NE(t, nullptr);
        char message[512] = "";
        EXPECT_EQ(LoadTerrainMaps(t, 1, c.height, c.tiles, nullptr, 32, message, sizeof message),
                  0);
        EXPECT_EQ(std::string(message), c.message);
        EXPECT_EQ(t->tileMap, nullptr);
        FreeTerrain(t);
    }
    // Terrains that cannot be made at all.
    EXPECT_EQ(CreateTerrain(-1, 1, 100, 1, 0), nullptr);
    EXPECT_EQ(CreateTerrain(TERRAIN_MAX_VIEW_RANGE + 1, 1, 100, 1, 0), nullptr);
    EXPECT_EQ(CreateTerrain(8, 1, 0, 1, 0), nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), blocksAtStart);
}

TEST_F(TerrainTest, TheWindowRebuildsOnlyWhenTheCameraCrossesABlock) {
    ASSERT_TRUE(Make(256, Flat, OneTile, 64, 100, 1));
    EXPECT_EQ(terrainState.blocksPerSide, 18);
    EXPECT_EQ(BuiltBlocks(), 0);
    Look(12850, 500, 12850, 12850, 0, 12900);
    UpdateTerrainWindow(terrain);
    EXPECT_EQ(BuiltBlocks(), 16 * 16);
    // The window follows the camera's block: minus its block-aligned position.
    EXPECT_FLOAT_EQ(terrain->windowOffsetX, -12800.0f);
    EXPECT_FLOAT_EQ(terrain->windowOffsetZ, -12800.0f);

    const struct {
        const char* what;
        float x, z;
        bool rebuilt;
    } moves[] = {
        {"within the block", 13590, 12810, false},
        {"into the next block along x", 13610, 12810, true},
        {"back within that block", 13700, 13590, false},
        {"into the next block along z", 13700, 13600, true},
        {"one period on, the same block", 13700 + 25600, 13600 - 51200, false},
        {"infinitely far", std::numeric_limits<float>::infinity(), 0, false},
        {"to no number", std::numeric_limits<float>::quiet_NaN(), 0, false},
        {"below zero", -10, -10, true},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        ClearBuilt();
        Look(m.x, 500, m.z, m.x, 0, m.z + 50);
        UpdateTerrainWindow(terrain);
        EXPECT_EQ(BuiltBlocks(), m.rebuilt ? 16 * 16 : 0);
    }
    // After a height edit the next update rebuilds in place.
    ClearBuilt();
    InvalidateTerrainWindow(terrain);
    UpdateTerrainWindow(terrain);
    EXPECT_EQ(BuiltBlocks(), 16 * 16);
}

TEST_F(TerrainTest, BlocksTakeWrappedCellsAndPageCoordinates) {
    // Heights r + 2 (c mod 64) show where each vertex came from; pages of 16 cells on a 256 map,
    // with the detail coordinates.
    terrainState.vertexFormat = 2;
    terrainState.detailScale = 4;
    ASSERT_TRUE(Make(
        256, [](int r, int c) { return r + 2 * (c % 64); }, OneTile, 64, 100, 1));
    ASSERT_EQ(terrainState.pageStep, 16);
    // A block at the map's right edge: columns 248 to 256, rows 8 to 16.
    BuildTerrainBlock(terrain, 0, 0.0f, 0.0f, 248, 8, 256, 16);
    const TERRAIN_BLOCK& block = terrainState.blocks[0];
    ASSERT_TRUE(block.built);
    ASSERT_EQ(block.vertexCount, 81);
    ASSERT_EQ(block.stride, 44);
    const float* v = (const float*)ZD_LockVertexBuffer(block.vertexBuffer);
    ASSERT_NE(v, nullptr);
    auto vertex = [&](int i, int j) { return v + (size_t)(i * 9 + j) * 11; };
    // Row 8, column 255.
    EXPECT_FLOAT_EQ(vertex(0, 7)[1], 8.0f + 2 * 63);
    // Column 256 is column 0 of the same row.
    EXPECT_FLOAT_EQ(vertex(0, 8)[1], 8.0f);
    EXPECT_FLOAT_EQ(vertex(8, 8)[1], 16.0f);
    // Positions step by the spacing from the block's start.
    EXPECT_FLOAT_EQ(vertex(8, 8)[0], 800.0f);
    EXPECT_FLOAT_EQ(vertex(8, 8)[2], 800.0f);
    // Columns 248 to 255 run through half a page; column 256 starts a page and closes this one
    // at 1.0; rows 8 to 15 likewise, row 16 at 1.0.
    EXPECT_FLOAT_EQ(vertex(0, 0)[7], 0.5f);
    EXPECT_FLOAT_EQ(vertex(0, 7)[7], 15.0f / 16);
    EXPECT_FLOAT_EQ(vertex(0, 8)[7], 1.0f);
    EXPECT_FLOAT_EQ(vertex(0, 0)[8], 0.5f);
    EXPECT_FLOAT_EQ(vertex(8, 0)[8], 1.0f);
    // The detail coordinates repeat the detail texture `detail scale` times per page.
    EXPECT_FLOAT_EQ(vertex(0, 8)[9], 1.0f * 16 * 4);
    EXPECT_FLOAT_EQ(vertex(0, 0)[10], 0.5f * 16 * 4);
    ZD_UnlockBuffer(block.vertexBuffer);
    EXPECT_FLOAT_EQ(block.yMin, 8.0f);
    EXPECT_FLOAT_EQ(block.yMax, 16.0f + 2 * 63);
    EXPECT_FLOAT_EQ(block.xMax, 1000.0f);
}

// The strip of a block, triangle by triangle as the device draws it (odd triangles turned back),
// with the sign of each real triangle's upward normal.
std::vector<int> StripNormalSigns(const TERRAIN_BLOCK& block) {
    const uint16_t* indices = (const uint16_t*)ZD_LockIndexBuffer(block.indexBuffer, 0);
    const float* v = (const float*)ZD_LockVertexBuffer(block.vertexBuffer);
    const int floats = block.stride / 4;
    std::vector<int> signs;
    for (int i = 0; i + 2 < block.indexCount; ++i) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (i % 2) std::swap(a, b);
        if (a == b || b == c || a == c) continue;
        const float* pa = v + a * floats;
        const float* pb = v + b * floats;
        const float* pc = v + c * floats;
        // y of (b - a) x (c - a) in the xz plane.
        const float ny = (pb[2] - pa[2]) * (pc[0] - pa[0]) - (pb[0] - pa[0]) * (pc[2] - pa[2]);
        signs.push_back(ny > 0 ? 1 : -1);
    }
    ZD_UnlockBuffer(block.vertexBuffer);
    block.indexBuffer->Unlock();
    return signs;
}

TEST_F(TerrainTest, EveryRowPairOfAStripKeepsOneWinding) {
    ASSERT_TRUE(Make(16, Flat, OneTile));
    const struct { int columns, rows; } sizes[] = {{9, 9}, {5, 9}, {9, 2}, {2, 3}, {3, 4}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.columns) + " x " + std::to_string(s.rows));
        BuildTerrainBlock(terrain, 0, 0, 0, 0, 0, s.columns - 1, s.rows - 1);
        const std::vector<int> signs = StripNormalSigns(terrainState.blocks[0]);
        // Two triangles per cell, all facing the same way.
        EXPECT_EQ(signs.size(), (size_t)(2 * (s.columns - 1) * (s.rows - 1)));
        EXPECT_EQ(std::set<int>(signs.begin(), signs.end()).size(), 1u);
    }
    // A block of one row has no triangles, and draws nothing.
    BuildTerrainBlock(terrain, 0, 0, 0, 0, 0, 8, 0);
    EXPECT_EQ(terrainState.blocks[0].indexCount, 0);
}

class TerrainDrawing : public TerrainFixture, public testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        frameWidth = frameHeight = 128;
        TerrainFixture::SetUp();
    }
    // Draws one frame of the terrain alone over a blue background.
    void Frame() {
        ZD_SetTransformMode(GetParam());
        UpdateTerrainWindow(terrain);
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                               D3DCOLOR_ARGB(255, 0, 0, 255), 1.0f, 0);
        zdEngine.device->BeginScene();
        DrawTerrain(terrain);
        zdEngine.device->EndScene();
    }
};

TEST_P(TerrainDrawing, EveryRowPairShowsItsPageUnderTheLevelsCulling) {
    // Rows 0 to 7 (world x 0 to 800) have page 1 (red), rows 8 to 15 page 2 (green).
    ASSERT_TRUE(Make(16, Flat, [](int r, int) { return r < 8 ? 1 : 2; }));
    ColourMaterial(1, 255, 0, 0);
    ColourMaterial(2, 0, 255, 0);
    // From above the middle of the map, x to the right of the picture and z up.
    Look(800, 500, 800, 800, 0, 801);
    Frame();
    SaveFrame(GetParam() ? "-hardware" : "-software");
    const std::vector<DWORD> pixels = BackBuffer();
    int red = 0, green = 0, other = 0;
    for (DWORD p : pixels) {
        const DWORD rgb = p & 0xFFFFFF;
        if (rgb == 0xFF0000)
            ++red;
        else if (rgb == 0x00FF00)
            ++green;
        else
            ++other;
    }
    // The ground fills the view (no row pair dropped by the culling), red left, green right.
    EXPECT_EQ(other, 0);
    EXPECT_GT(red, 128 * 60);
    EXPECT_GT(green, 128 * 60);
    EXPECT_EQ(BackBufferPixel(10, 64) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(BackBufferPixel(117, 64) & 0xFFFFFF, 0x00FF00u);
    // The pipeline is left as it was.
    EXPECT_EQ(zdRenderState.transformMode, GetParam());
}

TEST_P(TerrainDrawing, NoGroundAndNoBlocksBehindTheCameraAreDrawn) {
    // Page 3 has no shading type and tile 400 lies outside the table: neither draws.
    ASSERT_TRUE(Make(16, Flat, [](int r, int) { return r < 8 ? 3 : 400; }));
    ColourMaterial(1, 255, 0, 0);
    Look(800, 500, 800, 800, 0, 801);
    Record();
    Frame();
    int draws = 0;
    for (const std::string& call : Calls())
        if (call.rfind("DrawIndexedPrimitive", 0) == 0) ++draws;
    EXPECT_EQ(draws, 0);
    StopRecording();
    EXPECT_EQ(BackBufferPixel(64, 64), D3DCOLOR_ARGB(255, 0, 0, 255));

    // Looking up into the sky from just above flat ground culls every node.
    FreeTerrain(terrain);
    terrain = nullptr;
    ASSERT_TRUE(Make(256, Flat, OneTile, 64, 100, 1));
    ColourMaterial(1, 255, 0, 0);
    Look(12800, 50, 12800, 12800, 1000, 12801);
    Record();
    Frame();
    draws = 0;
    for (const std::string& call : Calls())
        if (call.rfind("DrawIndexedPrimitive", 0) == 0) ++draws;
    EXPECT_EQ(draws, 0);
    // Looking along the ground draws the blocks ahead and not those behind.
    Look(12800, 50, 12800, 12800, 0, 13800);
    Frame();
    draws = 0;
    for (const std::string& call : Calls())
        if (call.rfind("DrawIndexedPrimitive", 0) == 0) ++draws;
    EXPECT_GT(draws, 16);
    EXPECT_LT(draws, 16 * 16 / 2 + 16);
}

INSTANTIATE_TEST_SUITE_P(BothPipelines, TerrainDrawing, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param ? "Hardware" : "Software";
                         });

TEST_F(TerrainTest, FreeingTheTerrainGivesBackEverything) {
    ASSERT_TRUE(Make(64, Flat, OneTile, 32));
    Look(100, 500, 100, 100, 0, 150);
    UpdateTerrainWindow(terrain);
    EXPECT_GT(BuiltBlocks(), 0);
    // A second terrain takes the window over; freeing the first leaves the second's alone.
    TERRAIN* second = CreateTerrain(16, 1, 100, 1, 0);
    ASSERT_NE(second, nullptr);
    FreeTerrain(terrain);
    terrain = second;
    EXPECT_EQ(terrainState.blocksPerSide, 6);
    EXPECT_NE(terrainState.root, nullptr);
    FreeTerrain(terrain);
    terrain = nullptr;
    EXPECT_EQ(terrainState.blocks, nullptr);
    EXPECT_EQ(terrainState.root, nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), blocksAtStart);
}

} // namespace
