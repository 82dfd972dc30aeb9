// The lens flare: which flares are built, where they sit, how bright they are, what freeing gives
// back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/render_state.h"
#include "engine/core/driver_table.h"
#include "engine/scene/entity.h"
#include "level/environment/lens_flare.h"
#include "level_runtime_fixture.h"
#include "zdtest/image_builders.h"

namespace {

// A white TGA of width x height texels in the current folder.
void WriteWhiteTga(const std::string& name, int width, int height) {
    TgaBuilder tga(width, height, 24);
    for (int i = 0; i < width * height; ++i) tga.Pixel({255, 255, 255, 255});
    std::ofstream(name, std::ios::binary) << AsText(tga.bytes);
}

void Name(LENS_FLARE& flare, int j, const char* name, float distance = 1, float scale = 1) {
    snprintf(flare.textureNames[j], sizeof flare.textureNames[j], "%s", name);
    flare.distances[j] = distance;
    flare.scales[j] = scale;
}

class LensFlare : public LevelRuntimeFixture {
  protected:
    void SetUp() override {
        frameWidth = 160;
        frameHeight = 120;
        LevelRuntimeFixture::SetUp();
        camera->aspect = 160.0f / 120.0f;
        WriteWhiteTga("ring.tga", 16, 8);
        WriteWhiteTga("halo.tga", 32, 32);
        flare = LENS_FLARE{};
    }
    void TearDown() override {
        FreeLensFlare(&flare);
        LevelRuntimeFixture::TearDown();
    }
    // Looks from the origin along +z.
    void LookAhead() {
        ZD_SetCameraPosition(camera, 0, 0, 0);
        ZD_SetCameraTarget(camera, 0, 0, 100);
        ZD_SetCamera(camera);
    }
    // The rectangle a flare's sprite was last drawn over: x1, y1, x2, y2.
    static std::vector<float> Drawn(const LENS_FLARE& f, int j) {
        const ZD_SEGMENT& seg = f.entities[j]->object->segments[0];
        return {seg.vertices[1].work->x, seg.vertices[3].work->y, seg.vertices[2].work->x,
                seg.vertices[1].work->y};
    }
    static int Alpha(const LENS_FLARE& f, int j) {
        return (int)zdMaterials.materials[f.materialIndices[j]].colour[3];
    }
    LENS_FLARE flare = {};
};

TEST_F(LensFlare, FlaresAreBuiltUpToTheFirstEmptyName) {
    const int materials = UsedMaterials(), textures = UsedTextures();
    Name(flare, 0, "ring.tga");
    Name(flare, 2, "halo.tga");
    CreateLensFlare(&flare, "LENSFLARE");
    EXPECT_EQ(flare.count, 1);
    ASSERT_NE(flare.entities[0], nullptr);
    EXPECT_EQ(flare.entities[2], nullptr);
    EXPECT_EQ(flare.halfWidths[0], 8);
    EXPECT_EQ(flare.halfHeights[0], 4);
    const int m = ZD_FindMaterial("LENSFLARE0");
    ASSERT_GE(m, 0);
    EXPECT_EQ(zdMaterials.materials[m].shadingType, T_LIGHTMAP_ADD);
    EXPECT_EQ(ZD_FindMaterial("LENSFLARE2"), ZD_MATERIAL_NOT_FOUND);
    EXPECT_EQ(UsedMaterials(), materials + 1);
    EXPECT_EQ(UsedTextures(), textures + 1);
    FreeLensFlare(&flare);
    EXPECT_EQ(UsedMaterials(), materials);
    EXPECT_EQ(UsedTextures(), textures);
    EXPECT_EQ(flare.entities[0], nullptr);
    EXPECT_EQ(flare.sprites[0], nullptr);

    // A texture that cannot be loaded leaves that flare out, material included.
    Name(flare, 1, "missing.tga");
    Name(flare, 2, "halo.tga");
    CreateLensFlare(&flare, "SUN");
    EXPECT_EQ(flare.count, 3);
    EXPECT_NE(flare.entities[0], nullptr);
    EXPECT_EQ(flare.entities[1], nullptr);
    EXPECT_NE(flare.entities[2], nullptr);
    EXPECT_EQ(ZD_FindMaterial("SUN1"), ZD_MATERIAL_NOT_FOUND);
    EXPECT_EQ(flare.halfWidths[2], 16);
    EXPECT_EQ(UsedMaterials(), materials + 2);
}

TEST_F(LensFlare, FreeingGivesBackOnlyWhatWasBuilt) {
    // A flare read from a level file with the flare disabled: names and a count, nothing built.
    // Freeing it must not take the texture another part of the level loaded under that name.
    const int ring = ZDGFX_LoadTexture("ring.tga");
    ASSERT_GE(ring, 0);
    Name(flare, 0, "ring.tga");
    flare.count = 1;
    FreeLensFlare(&flare);
    EXPECT_EQ(ZD_FindTexture("ring.tga"), ring);

    // Built, then renamed by the dialog before it is freed: the built texture and material go.
    CreateLensFlare(&flare, "LENSFLARE");
    ASSERT_NE(flare.entities[0], nullptr);
    Name(flare, 0, "halo.tga");
    const int halo = ZDGFX_LoadTexture("halo.tga");
    FreeLensFlare(&flare);
    EXPECT_EQ(ZD_FindTexture("ring.tga"), -4);
    EXPECT_EQ(ZD_FindTexture("halo.tga"), halo);
    EXPECT_EQ(ZD_FindMaterial("LENSFLARE0"), ZD_MATERIAL_NOT_FOUND);
    // Freeing again changes nothing.
    FreeLensFlare(&flare);
    EXPECT_EQ(ZD_FindTexture("halo.tga"), halo);
}

TEST_F(LensFlare, BrightnessFallsFromTheCentreToTheViewportsCorners) {
    const struct {
        float dx, dy;
        int brightness;
    } cases[] = {
        {0, 0, 255},
        {80, 60, 0},
        {-80, 60, 0},
        {40, 0, 255 - 40 * 40 * 255 / 10000},
        {0, -30, 255 - 900 * 255 / 10000},
        {200, 200, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LensFlareBrightness(c.dx, c.dy, 80, 60), c.brightness, 1)
            << c.dx << ", " << c.dy;
    EXPECT_EQ(LensFlareBrightness(0, 0, 0, 0), 0);
}

TEST_F(LensFlare, FlaresSitOnTheLineFromTheSunThroughTheCentre) {
    Name(flare, 0, "ring.tga", 1.0f);
    Name(flare, 1, "ring.tga", 0.5f);
    Name(flare, 2, "halo.tga", 0.0f, 0.5f);
    Name(flare, 3, "ring.tga", -1.0f, 2.0f);
    CreateLensFlare(&flare, "LENSFLARE");
    ASSERT_EQ(flare.count, 4);
    LookAhead();
    const ZD_VIEWPORT& view = zdEngine.currentViewport;
    const float w = view.halfWidth, h = view.halfHeight;
    // The sun half way to the right edge and a third of the way up.
    const float t = std::tan(camera->fov / 2);
    flare.sunLocation[0] = 1000 * t * 0.5f;
    flare.sunLocation[1] = 1000 * t / camera->aspect / 3;
    flare.sunLocation[2] = 1000;
    ZD_SetTransformMode(0);
    DrawLensFlare(&flare);
    EXPECT_NEAR(flare.sunCameraPosition[2], 1000, 1);
    // The sun's offset from the centre, whichever way the camera's x runs.
    const float dx = (flare.sunCameraPosition[0] / flare.sunCameraPosition[2]) * w;
    ASSERT_NEAR(std::fabs(dx), w / 2, 0.5f);
    const float dy = -(flare.sunCameraPosition[1] / flare.sunCameraPosition[2]) * h;
    ASSERT_NEAR(dy, -h / 3, 0.5f);
    const struct {
        int flare;
        float distance, halfWidth, halfHeight;
    } cases[] = {{0, 1.0f, 8, 4}, {1, 0.5f, 8, 4}, {2, 0.0f, 8, 8}, {3, -1.0f, 16, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flare);
        const float cx = dx * c.distance + w, cy = dy * c.distance + h;
        const std::vector<float> expected = {
            (float)(int)(cx - c.halfWidth), (float)(int)(cy - c.halfHeight),
            (float)(int)(cx + c.halfWidth), (float)(int)(cy + c.halfHeight)};
        EXPECT_EQ(Drawn(flare, c.flare), expected);
        EXPECT_EQ(Alpha(flare, c.flare), LensFlareBrightness(dx, dy, w, h));
    }

    // Behind the camera nothing is drawn: the alphas stay as they were.
    for (int j = 0; j < 4; ++j)
        ZD_SetMaterialAlpha(&zdMaterials.materials[flare.materialIndices[j]], 77);
    flare.sunLocation[2] = -1000;
    DrawLensFlare(&flare);
    EXPECT_LT(flare.sunCameraPosition[2], 0);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(Alpha(flare, j), 77);
}

// A level frame looking along the horizon from high above, the sun's flare drawn at its end:
// full brightness with the sun straight ahead, none with the sun at a corner of the view.
TEST_F(LensFlare, TheFrameDrawsTheFlareAsBrightAsTheSunIsCentral) {
    LevelFolder level = SmallLevel();
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.heightScale = 2;
        s.visibilityRadius = 16;
        s.fogRed = s.fogGreen = s.fogBlue = 0;
        s.lensFlare.enable = 1;
        snprintf(s.lensFlare.textureNames[0], 32, "flare.tga");
        s.lensFlare.distances[0] = 1;
        s.lensFlare.scales[0] = 1;
        s.lensFlare.sunLocation[2] = 10000;
    };
    const std::string folder = TestFolder() + "/valley";
    ASSERT_TRUE(WriteLevelFolder(folder, level));
    std::filesystem::current_path(folder);
    WriteWhiteTga("flare.tga", 16, 16);
    ASSERT_EQ(LoadFrom(folder), 1) << levelLoadMessage;
    LENS_FLARE& f = levelSettings.lensFlare;
    ASSERT_NE(f.entities[0], nullptr);
    ZD_SetCameraPosition(camera, 800, 20000, 600);
    ZD_SetCameraTarget(camera, 800, 20000, 1600);
    ZD_SetCamera(camera);
    UpdateTerrainWindow(levelTerrain);
    RenderLevelFrame(0);
    SaveFrame("-centre");
    const DWORD centre = BackBufferPixel(80, 60);
    EXPECT_GT((centre >> 16) & 255, 240u) << std::hex << centre;
    EXPECT_GT(centre & 255, 240u);
    // A square of 16 texels about the centre; the rest is the black fog of the sky.
    int lit = 0, outside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            if (!(BackBufferPixel(x, y) & 0xFFFFFF)) continue;
            ++lit;
            outside += std::abs(x - 80) > 9 || std::abs(y - 60) > 9;
        }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(outside, 0);

    // The sun at the top left corner of the view: the flare sits there, dark.
    const float t = std::tan(camera->fov / 2);
    f.sunLocation[0] = 10000 * t;
    f.sunLocation[1] = 10000 * t / camera->aspect;
    RenderLevelFrame(0);
    SaveFrame("-corner");
    EXPECT_EQ(Alpha(f, 0), 0);
    int dark = 0;
    for (DWORD p : BackBuffer()) dark += (p & 0xFFFFFF) == 0;
    EXPECT_EQ(dark, 160 * 120);
}

} // namespace
