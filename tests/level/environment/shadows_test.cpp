// Shadows baked into the terrain pages: texel runs that wrap around the texture, triangles placed
// on whole texels, overlapping shadows, masked faces, the static and dynamic layers of a loaded
// level, the collapse of shadow casters and the pages' format.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/memory.h"
#include "engine/math/matrix.h"
#include "engine/scene/entity.h"
#include "level/environment/shadows.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "level_runtime_fixture.h"
#include "zdtest/fatal_output.h"
#include "zdtest/png_writer.h"

namespace {

// A level on flat ground: 128 cells of 100 units, so 0.16 texels per world unit.
LevelFolder FlatLevel() {
    LevelFolder level = SmallLevel();
    level.height = [](int, int) { return 0; };
    level.packages = {CubePackage("cubes.dat", "Cube", 4, 50)};
    return level;
}

class Shadows : public LevelRuntimeFixture {
  protected:
    // The texel of the whole terrain texture as the page texture holds it.
    static uint16_t Texel(int row, int column) {
        const TERRAIN_PAGE& page = terrainPages.pages[(row / 128) * 16 + column / 128];
        IDirect3DTexture8* texture = zdTextures.textureTable[page.texture].texture;
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint16_t value = ((const uint16_t*)((const uint8_t*)locked.pBits +
                                                  (row % 128) * locked.Pitch))[column % 128];
        texture->UnlockRect(0);
        return value;
    }
    static uint16_t Clean(int row, int column) {
        const TERRAIN_PAGE& page = terrainPages.pages[(row / 128) * 16 + column / 128];
        return page.cleanPixels[(row % 128) * 128 + column % 128];
    }
    static uint16_t Half(uint16_t clean) { return (uint16_t)((clean >> 1) & 0x7BEF); }
    static bool Shaded(int row, int column) {
        return Texel(row, column) == Half(Clean(row, column)) && Clean(row, column) != 0;
    }
    // Darkening by hand, as a bake does it: pages refilled from their clean texels.
    static void BeginShading() {
        shadowState.bakeSource = 0;
        shadowState.shadowMask = SHADOW_MASK_565;
    }
    static ZD_SCREEN_VERTEX At(float row, float column) {
        ZD_SCREEN_VERTEX v = {};
        v.camX = row;
        v.z = column;
        return v;
    }
    // Writes a corner of the terrain texture as a PNG for a person to look at.
    static void SaveTexture(int rows, int columns, const std::string& tag = "") {
        std::vector<DWORD> argb;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const uint16_t t = Texel(r, c);
                argb.push_back(0xFF000000u | ((t >> 11) & 31) << 19 | ((t >> 5) & 63) << 10 |
                               (t & 31) << 3);
            }
        EXPECT_FALSE(WriteTestPng(TestPngName(tag), argb, columns, rows).empty());
    }
    void LoadFlat(const std::vector<LevelObject>& objects) {
        LevelFolder level = FlatLevel();
        level.objects = objects;
        ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    }
};

TEST_F(Shadows, SpansWrapAroundTheTextureAndEveryTexelIsHalvedOnce) {
    ASSERT_EQ(Load(FlatLevel()), 1) << levelLoadMessage;
    BeginShading();
    // Past the last column into the first of the same row, on a row given past the last one.
    ShadeTerrainSpan(2044, 2051, 2048 + 5);
    // Overlapping runs darken no further than one.
    ShadeTerrainSpan(100, 110, 300);
    ShadeTerrainSpan(105, 120, 300);
    // An empty run.
    ShadeTerrainSpan(50, 49, 7);
    // A run given left of column 0 wraps back to the last columns.
    ShadeTerrainSpan(-2, 1, 900);
    UnlockTerrainPages();
    for (int k = 0; k < terrainPages.pageCount; ++k) EXPECT_EQ(terrainPages.pages[k].locked, 0);
    const struct {
        int row, column;
        bool shaded;
    } cases[] = {
        {5, 2043, false}, {5, 2044, true},  {5, 2047, true},   {5, 0, true},
        {5, 3, true},     {5, 4, false},    {4, 2045, false},  {300, 99, false},
        {300, 100, true}, {300, 107, true}, {300, 120, true},  {300, 121, false},
        {7, 49, false},   {7, 50, false},   {900, 2046, true}, {900, 2047, true},
        {900, 0, true},   {900, 1, true},   {900, 2, false},   {900, 2045, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        if (c.shaded)
            EXPECT_EQ(Texel(c.row, c.column), Half(Clean(c.row, c.column)));
        else
            EXPECT_EQ(Texel(c.row, c.column), Clean(c.row, c.column));
    }
    // Half of each 5-6-5 channel: no bit of one channel moves into the next.
    EXPECT_EQ(Half(0xFFFF), (15u << 11) | (31u << 5) | 15u);
}

// A page's last column and last row are copies of the first column and row of the pages after
// it (the corner of the page diagonally after it), so that the filtering meets at the borders: a
// shadow over a border darkens both copies, or a lit seam would run along the border inside it.
TEST_F(Shadows, AShadowOverAPageBorderDarkensBothCopiesOfItsTexels) {
    ASSERT_EQ(Load(FlatLevel()), 1) << levelLoadMessage;
    BeginShading();
    ShadeTerrainSpan(120, 130, 300);   // across the border of pages 32 and 33
    ShadeTerrainSpan(10, 12, 128);     // along the first row of page 16, below page 0
    ShadeTerrainSpan(254, 256, 384);   // the corner where pages 33, 34, 49 and 50 meet
    ShadeTerrainSpan(2047, 2047, 900); // the last column's copy of column 0, across the wrap
    UnlockTerrainPages();
    const struct {
        int row, column; // a texel the shadow covers
        int copyRow, copyColumn;
    } copies[] = {
        {300, 128, 300, 127}, {128, 10, 127, 10},   {128, 12, 127, 12},  {384, 256, 383, 255},
        {384, 256, 384, 255}, {384, 256, 383, 256}, {900, 0, 900, 2047},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        EXPECT_EQ(Texel(c.row, c.column), Half(Clean(c.row, c.column)));
        EXPECT_EQ(Texel(c.copyRow, c.copyColumn), Texel(c.row, c.column));
    }
    // Next to them the ground keeps its light.
    const struct {
        int row, column;
    } lit[] = {{300, 119}, {300, 131}, {299, 127}, {128, 13},   {127, 13},
               {129, 11},  {383, 253}, {900, 1},   {900, 2046}, {899, 2047}};
    for (const auto& l : lit) {
        SCOPED_TRACE(testing::Message() << "row " << l.row << " column " << l.column);
        EXPECT_EQ(Texel(l.row, l.column), Clean(l.row, l.column));
    }
}

TEST_F(Shadows, TrianglesCoverWholeTexelsFromTheirFirstColumn) {
    ASSERT_EQ(Load(FlatLevel()), 1) << levelLoadMessage;
    BeginShading();
    // Rows 10 to 19: the span of row 10 + i runs from column 10 to 10 + 2i.
    const ZD_SCREEN_VERTEX a = At(10, 10), b = At(20, 10), c = At(20, 30);
    ShadeTerrainTriangle(&a, &b, &c);
    // Flat ones cover nothing.
    const ZD_SCREEN_VERTEX d = At(40, 10), e = At(40.5f, 90), f = At(40.9f, 50);
    ShadeTerrainTriangle(&d, &e, &f);
    UnlockTerrainPages();
    int shaded = 0;
    for (int r = 0; r < 50; ++r)
        for (int col = 0; col < 100; ++col) {
            const bool inside = r >= 10 && r < 20 && col >= 10 && col <= 10 + 2 * (r - 10);
            EXPECT_EQ(Shaded(r, col), inside) << r << ", " << col;
            shaded += Shaded(r, col);
        }
    EXPECT_EQ(shaded, 100);
    SaveTexture(64, 128);
}

TEST_F(Shadows, ATriangleAcrossTheLastRowGoesOnAtRowZero) {
    ASSERT_EQ(Load(FlatLevel()), 1) << levelLoadMessage;
    BeginShading();
    // Rows 2045 to 2050 and columns 2046 to 2049: both seams.
    const ZD_SCREEN_VERTEX a = At(2045, 2046), b = At(2051, 2046), c = At(2051, 2058);
    ShadeTerrainTriangle(&a, &b, &c);
    UnlockTerrainPages();
    EXPECT_TRUE(Shaded(2045, 2046));
    EXPECT_TRUE(Shaded(2047, 2047));
    EXPECT_TRUE(Shaded(0, 2046));
    EXPECT_TRUE(Shaded(2, 0)); // row 2050, column 2048
    EXPECT_TRUE(Shaded(2, 1)); // column 2049
    EXPECT_FALSE(Shaded(2, 12));
    EXPECT_FALSE(Shaded(3, 2046)); // row 2051 is the bottom: not drawn
    EXPECT_FALSE(Shaded(2044, 2046));
}

TEST_F(Shadows, MaskedFacesCastNoShadowWhereTheirMaskTexelIsZero) {
    ASSERT_EQ(Load(FlatLevel()), 1) << levelLoadMessage;
    // A 4 x 4 mask whose left half is transparent (0).
    IDirect3DSurface8* mask = nullptr;
    ASSERT_EQ(zdEngine.device->CreateImageSurface(4, 4, D3DFMT_A1R5G5B5, &mask), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(mask->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ((uint16_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x] = x < 2 ? 0 : 0xFFFF;
    mask->UnlockRect();
    BeginShading();
    // A square of two triangles over rows 100 to 131 and columns 200 to 232, u running from 0
    // to 1 across the columns.
    const ZD_SCREEN_VERTEX a = At(100, 200), b = At(100, 232), c = At(132, 232), d = At(132, 200);
    const float u1[3] = {0, 1, 1}, v1[3] = {0, 0, 1};
    ShadeTerrainTriangleMasked(&a, &b, &c, u1, v1, mask);
    const float u2[3] = {0, 1, 0}, v2[3] = {0, 1, 1};
    ShadeTerrainTriangleMasked(&a, &c, &d, u2, v2, mask);
    // A mask that cannot be locked (still locked by someone else) casts nothing.
    ASSERT_EQ(mask->LockRect(&locked, nullptr, 0), D3D_OK);
    const ZD_SCREEN_VERTEX e = At(300, 200), f = At(300, 232), g = At(332, 232);
    ShadeTerrainTriangleMasked(&e, &f, &g, u1, v1, mask);
    mask->UnlockRect();
    mask->Release();
    UnlockTerrainPages();
    int left = 0, right = 0;
    for (int r = 100; r < 132; ++r)
        for (int col = 200; col < 232; ++col) (col < 216 ? left : right) += Shaded(r, col);
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 16 * 32 * 9 / 10);
    for (int r = 300; r < 332; ++r) EXPECT_FALSE(Shaded(r, 231)) << r;
}

// The shadow of a cube of side 100 standing at (700, 50, 700): the light (32000, 27000, 20000)
// throws it towards smaller x and z, texel rows 85 to 120 and columns 92 to 120.
TEST_F(Shadows, StaticShadowsAreBakedIntoThePagesAndTheirCopies) {
    LoadFlat({{.type = "Cube", .number = 1, .position = {700, 50, 700}},
              {.type = "Cube", .number = 2, .position = {5000, 50, 5000}}});
    std::vector<OBJECT_INSTANCE*> list = Instances();
    list[0]->flags |= OBJECT_SHADOW_STATIC;
    ZD_SetCameraPosition(camera, 600, 900, 300);
    ZD_SetCameraTarget(camera, 700, 0, 700);
    ZD_SetCamera(camera);
    const ZD_MATRIX view = zdCameraState.viewMatrix;
    const float y = list[0]->meshEntity->position[1];
    BakeStaticShadows();
    SaveTexture(256, 256);
    // Picking between the bake and the next frame still sees the camera's view and the
    // instances where they stand.
    EXPECT_EQ(memcmp(&zdCameraState.viewMatrix, &view, sizeof view), 0);
    EXPECT_EQ(list[0]->meshEntity->position[1], y);
    EXPECT_TRUE(Shaded(112, 112)); // under the cube
    EXPECT_TRUE(Shaded(90, 100));  // thrown along the light
    EXPECT_FALSE(Shaded(125, 112));
    EXPECT_FALSE(Shaded(80, 100));
    // The second cube casts no shadow: it has no shadow flag.
    EXPECT_FALSE(Shaded(800, 800));
    const TERRAIN_PAGE& page = terrainPages.pages[0];
    EXPECT_EQ(page.staticShadow, 1);
    EXPECT_EQ(page.locked, 0);
    EXPECT_EQ(page.staticShadowPixels[112 * 128 + 112], Half(Clean(112, 112)));
    EXPECT_EQ(terrainPages.pages[6 * 16 + 6].staticShadow, 0);
    // The bake leaves the scene matrix and the transform path as they were.
    ZD_MATRIX identity;
    ZD_MatrixIdentity(&identity);
    EXPECT_EQ(memcmp(&zdEngine.worldTransform, &identity, sizeof identity), 0);
    EXPECT_EQ(zdRenderState.transformMode, 0);

    // Moved to another page: the first page goes back to its clean texels, copy included.
    ZD_SetEntityPosition(list[0]->meshEntity, 3000, 50, 3000);
    BakeStaticShadows();
    EXPECT_FALSE(Shaded(112, 112));
    EXPECT_EQ(page.staticShadow, 0);
    EXPECT_EQ(memcmp(page.staticShadowPixels, page.cleanPixels, 128 * 128 * 2), 0);
    EXPECT_TRUE(Shaded(480, 480)); // 0.16 x 3000
}

TEST_F(Shadows, TheSelectionAndDynamicInstancesAreBakedEveryFrameOverTheStaticLayer) {
    LoadFlat({{.type = "Cube", .number = 1, .position = {700, 50, 700}},
              {.type = "Cube", .number = 2, .position = {700, 50, 3000}},
              {.type = "Cube", .number = 3, .position = {3000, 50, 700}}});
    std::vector<OBJECT_INSTANCE*> list = Instances();
    for (OBJECT_INSTANCE* i : list) i->flags |= OBJECT_IN_RANGE;
    // A static caster that is selected; a dynamic one; a selected one without shadow flags.
    list[0]->flags |= OBJECT_SHADOW_STATIC | OBJECT_SELECTED;
    list[1]->flags |= OBJECT_SHADOW_DYNAMIC;
    list[2]->flags |= OBJECT_SELECTED;
    ZD_SetTransformMode(1);
    BakeStaticShadows();
    // The selected static caster is not in the static layer.
    EXPECT_FALSE(Shaded(112, 112));
    BakeDynamicShadows();
    EXPECT_EQ(zdRenderState.transformMode, 1);
    EXPECT_TRUE(Shaded(112, 112));
    EXPECT_TRUE(Shaded(112, 480));
    EXPECT_TRUE(Shaded(480, 112));
    const int dynamicPage = (112 / 128) * 16 + 480 / 128;
    EXPECT_EQ(terrainPages.pages[dynamicPage].dynamicShadow, 1);
    EXPECT_EQ(terrainPages.pages[dynamicPage].staticShadow, 0);

    // Deselected, the third loses its shadow at the next dynamic bake; the first, now only a
    // static caster, too, until the static layer is baked again.
    list[0]->flags &= ~OBJECT_SELECTED;
    list[2]->flags &= ~OBJECT_SELECTED;
    BakeDynamicShadows();
    EXPECT_FALSE(Shaded(480, 112));
    EXPECT_FALSE(Shaded(112, 112));
    EXPECT_TRUE(Shaded(112, 480));
    BakeStaticShadows();
    BakeDynamicShadows();
    EXPECT_TRUE(Shaded(112, 112));
    // A dynamic shadow over a static one is no darker.
    ZD_SetEntityPosition(list[1]->meshEntity, 700, 50, 700);
    BakeDynamicShadows();
    EXPECT_EQ(Texel(112, 112), Half(Clean(112, 112)));
    EXPECT_EQ(terrainPages.pages[dynamicPage].dynamicShadow, 0);
    EXPECT_FALSE(Shaded(112, 480));

    // With SHADOW_NONE a selected instance casts nothing; indoors nothing is baked.
    list[2]->flags |= OBJECT_SELECTED | OBJECT_SHADOW_NONE;
    BakeDynamicShadows();
    EXPECT_FALSE(Shaded(480, 112));
    list[2]->flags &= ~OBJECT_SHADOW_NONE;
    levelOutdoors = 0;
    BakeDynamicShadows();
    EXPECT_FALSE(Shaded(480, 112));
    levelOutdoors = 1;
    // Out of range it casts nothing either.
    list[2]->flags &= ~OBJECT_IN_RANGE;
    BakeDynamicShadows();
    EXPECT_FALSE(Shaded(480, 112));
}

TEST_F(Shadows, CollapseMappedCastersKeepAtLeastTheirSmallShape) {
    // At 1 % alone, a segment of fewer than 300 vertices collapses below one triangle.
    const struct {
        int vertices, limit;
    } cases[] = {{0, 0},    {3, 3},     {24, 24},   {99, 32},
                 {299, 32}, {3200, 32}, {3300, 33}, {10000, 100}};
    for (const auto& c : cases) EXPECT_EQ(ShadowVertexLimit(c.vertices), c.limit) << c.vertices;

    LoadFlat({{.type = "Cube", .number = 1, .position = {700, 50, 700}}});
    OBJECT_INSTANCE* cube = instanceList;
    cube->flags |= OBJECT_SHADOW_STATIC;
    // The cube's 24 vertices in collapse order, each collapsing into the one before it.
    ZD_SEGMENT& seg = cube->meshEntity->object->segments[0];
    ASSERT_EQ(seg.vertexCount, 24);
    seg.collapseMap = (int32_t*)ZD_MALLOC(24 * sizeof(int32_t));
    seg.collapseOrder = (int32_t*)ZD_MALLOC(24 * sizeof(int32_t));
    for (int i = 0; i < 24; ++i) {
        seg.collapseMap[i] = i > 0 ? i - 1 : 0;
        seg.collapseOrder[i] = i;
    }
    seg.collapseOrdered = 1;
    BakeStaticShadows();
    EXPECT_TRUE(Shaded(112, 112));
    EXPECT_TRUE(Shaded(90, 100));
}

TEST_F(Shadows, PagesNotInTheBakedFormatGetNoShadows) {
    LoadFlat({{.type = "Cube", .number = 1, .position = {700, 50, 700}}});
    EXPECT_EQ(shadowState.enabled, 1);
    instanceList->flags |= OBJECT_SHADOW_STATIC;
    // Page 0 replaced by a 5-5-5 texture: halving it as 5-6-5 would tint it.
    TERRAIN_PAGE& page = terrainPages.pages[0];
    ZD_TEXTURE& record = zdTextures.textureTable[page.texture];
    IDirect3DTexture8* original = record.texture;
    IDirect3DTexture8* other = nullptr;
    ASSERT_EQ(
        zdEngine.device->CreateTexture(128, 128, 1, 0, D3DFMT_X1R5G5B5, D3DPOOL_MANAGED, &other),
        D3D_OK);
    record.texture = other;
    InitializeShadows();
    EXPECT_EQ(shadowState.enabled, 0);
    BakeStaticShadows();
    EXPECT_EQ(page.staticShadow, 0);
    record.texture = original;
    other->Release();
    BakeStaticShadows();
    EXPECT_EQ(page.staticShadow, 0);
    InitializeShadows();
    EXPECT_EQ(shadowState.enabled, 1);
    BakeStaticShadows();
    EXPECT_EQ(page.staticShadow, 1);
}

using ShadowsDeathTest = Shadows;

TEST_F(ShadowsDeathTest, ATerrainWithoutPageTexturesIsFatal) {
    ASSERT_EQ(Load(FlatLevel()), 1) << levelLoadMessage;
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            zdTextures.textureTable[terrainPages.pages[0].texture].texture = nullptr;
            InitializeShadows();
        },
        testing::ExitedWithCode(1), "\\[Terrain tile is NULL\\] \\[InitializeShadows\\]");
}

} // namespace
