// Dynamic lights on the room's lightmap: the texels a light brightens and by how much, lights
// that add up, graze or go out, faces listed by two leaves, and the 16-bit lightmap textures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "bsp/bsp_render.h"
#include "bsp_fixture.h"
#include "engine/core/work_steps.h"
#include "engine/textures/texture_formats.h"
#include "render/deferred.h"

namespace {

class BspLights : public BspFixture {
  protected:
    void SetUp() override {
        BspFixture::SetUp();
        ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
    }
    void Start(const std::function<void(BspBuilder&)>& change = nullptr) {
        BspBuilder room = BspRoom(&faces);
        if (change) change(room);
        model = Load(room);
        ASSERT_NE(model, nullptr) << bspEngine.loadError.message;
        entity = Entity(model);
        // Looking down at the floor, so that the lightmap is drawn.
        ZD_SetCameraPosition(camera, 0, 100, 0);
        ZD_SetCameraTarget(camera, 0, 0, 1);
        ZD_SetCamera(camera);
        Frame();
    }
    void Frame() {
        ZD_BeginFrame();
        RenderBspEntity(entity);
        ZD_EndScene();
    }
    // A light at a file point (x, y, z) of the room (engine (x, z, y)).
    static BSP_LIGHT Light(float x, float y, float z, float radius, int intensity = 1, int r = 255,
                           int g = 0, int b = 0) {
        BSP_LIGHT l = {};
        l.position[0] = x;
        l.position[1] = z;
        l.position[2] = y;
        l.radius = radius;
        l.red = r, l.green = g, l.blue = b;
        l.enabled = 1;
        l.intensity = intensity;
        return l;
    }
    // Texel (column, row) of the lightmap texture as the device holds it: blue, green, red.
    std::array<int, 3> Texel(int column, int row) {
        IDirect3DTexture8* t = zdTextures.textureTable[model->lightmapTextures[0]].texture;
        D3DLOCKED_RECT r;
        EXPECT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint8_t* p = (const uint8_t*)r.pBits + row * r.Pitch + column * 4;
        std::array<int, 3> texel = {p[0], p[1], p[2]};
        t->UnlockRect(0);
        return texel;
    }
    BspRoomFaces faces;
    BSP_MODEL* model = nullptr;
    BSP_ENTITY* entity = nullptr;
};

TEST_F(BspLights, ALightAddsItsFalloffToTheTexelsOfTheFacesItReaches) {
    Start();
    // 8 units into the floor's first texel, 10 above it: H = 90 in sixteenths of a texel,
    // measured with the octagonal distance from the texel corners 16 apart.
    bspEngine.lights.lights[0] = Light(-120, -120, 10, 100);
    bspEngine.lights.count = 1;
    Frame();
    const struct {
        int column, row, red;
    } cases[] = {
        {0, 0, 128 + ((90 - 12) * 255 >> 8)}, // d = 8 + 8 / 2
        {1, 0, 128 + ((90 - 12) * 255 >> 8)},
        {2, 0, 128 + ((90 - 28) * 255 >> 8)}, // d = 24 + 8 / 2
        {2, 2, 128 + ((90 - 36) * 255 >> 8)}, // d = 24 + 24 / 2
        {2, 1, 128 + ((90 - 28) * 255 >> 8)}, // d = 24 + 8 / 2
        {5, 0, 128 + ((90 - 76) * 255 >> 8)},
        {6, 0, 128}, // d = 92: out of reach
        {0, 6, 128},
    };
    for (const auto& c : cases) {
        const std::array<int, 3> t = Texel(c.column, c.row);
        EXPECT_EQ(t[2], c.red) << c.column << ", " << c.row;
        EXPECT_EQ(t[1], 128);
        EXPECT_EQ(t[0], 128);
    }
    // The ceiling (rectangle from column 16) is 118 away: out of reach.
    EXPECT_EQ(Texel(16, 0)[2], 128);
    EXPECT_EQ(model->lightmaps[0].litThisFrame, 1);
}

// The texels of a lit face's rectangle are work in proportion to its area, whatever the light
// does to them.
TEST_F(BspLights, LightingAFaceIsWorkInProportionToItsRectangle) {
    Start([this](BspBuilder& b) {
        BSP_FACE& floor = b.faces[(size_t)faces.floor];
        floor.lightmapSize[0] = floor.lightmapSize[1] = 112;
    });
    uint64_t before = zdWorkSteps;
    Frame();
    const uint64_t dark = zdWorkSteps - before;
    bspEngine.lights.lights[0] = Light(-120, -120, 10, 100);
    bspEngine.lights.count = 1;
    before = zdWorkSteps;
    Frame();
    EXPECT_GE(zdWorkSteps - before - dark, 112u * 112 / 16);
    EXPECT_EQ(model->lightmaps[0].litThisFrame, 1);
}

TEST_F(BspLights, TheLastTexelInReachGetsTheIntensityFactorAndTwoLightsAddUpTo255) {
    Start();
    // Texel (5, 0) lies at d = 76: with H = 77 it gets (77 - 76) x 40.
    bspEngine.lights.lights[0] = Light(-120, -120, 23, 100, 40, 255, 255, 255);
    bspEngine.lights.count = 1;
    Frame();
    EXPECT_EQ(Texel(5, 0), (std::array<int, 3>{128 + (40 * 255 >> 8), 128 + (40 * 255 >> 8),
                                               128 + (40 * 255 >> 8)}));
    EXPECT_EQ(Texel(6, 0)[2], 128);
    // Two strong lights on one texel: each channel held at 255.
    bspEngine.lights.lights[0] = Light(-120, -120, 10, 100, 255, 200, 40, 0);
    bspEngine.lights.lights[1] = Light(-120, -120, 10, 100, 255, 200, 40, 0);
    bspEngine.lights.count = 2;
    Frame();
    EXPECT_EQ(Texel(0, 0), (std::array<int, 3>{128, 128 + 2 * (255 * 40 >> 8), 255}));
}

TEST_F(BspLights, AGrazingLightChangesNoTexelButCountsTheLightmapAsLit) {
    Start();
    // 20 units into the floor (us = ut = 1), 10 above it with a reach of 10.5.
    bspEngine.lights.lights[0] = Light(-108, -108, 10, 10.5f);
    bspEngine.lights.count = 1;
    Frame();
    EXPECT_EQ(model->lightmaps[0].litThisFrame, 1);
    for (int column = 0; column < 16; ++column) EXPECT_EQ(Texel(column, 1)[2], 128);
}

TEST_F(BspLights, AFaceOfTwoLeavesIsLitOncePerLight) {
    Start();
    // Near x = 0 the light reaches both leaves; both list the floor.
    bspEngine.lights.lights[0] = Light(-8, -120, 10, 100);
    bspEngine.lights.count = 1;
    Frame();
    EXPECT_EQ(Texel(7, 0)[2], 128 + ((90 - 12) * 255 >> 8));
}

TEST_F(BspLights, ALightmapNoLightReachesGetsItsPixelsBackAndIsOtherwiseLeftAlone) {
    Start();
    bspEngine.lights.lights[0] = Light(-120, -120, 10, 100);
    bspEngine.lights.count = 1;
    Frame();
    EXPECT_GT(Texel(0, 0)[2], 128);
    bspEngine.lights.lights[0].enabled = 0;
    Frame();
    EXPECT_EQ(Texel(0, 0)[2], 128);
    EXPECT_EQ(model->lightmaps[0].wasLit, 0);
    // The texture holds the loaded pixels again: the copies are given back.
    EXPECT_EQ(model->lightmaps[0].pixels, nullptr);
    EXPECT_EQ(model->lightmaps[0].working, nullptr);
    // From now on nothing is written: a mark put into the texture stays.
    IDirect3DTexture8* t = zdTextures.textureTable[model->lightmapTextures[0]].texture;
    D3DLOCKED_RECT r;
    ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
    ((uint8_t*)r.pBits)[2] = 7;
    t->UnlockRect(0);
    Frame();
    EXPECT_EQ(Texel(0, 0)[2], 7);
    // More lights than the table holds are read as the table.
    bspEngine.lights.count = 100000;
    Frame();
    EXPECT_EQ(Texel(0, 0)[2], 7);
}

TEST_F(BspLights, ALightmapNotDrawnLastFrameIsNotChanged) {
    Start();
    // Two frames without drawing: the lightmap was last used before the previous frame.
    ZD_BeginFrame();
    ZD_EndScene();
    bspEngine.lights.lights[0] = Light(-120, -120, 10, 100);
    bspEngine.lights.count = 1;
    Frame();
    EXPECT_EQ(Texel(0, 0)[2], 128);
    Frame();
    EXPECT_GT(Texel(0, 0)[2], 128);
}

TEST_F(BspLights, SixteenBitLightmapsArePackedByTheTexturesFormat) {
    zdTextureFormats.formatRGBA8888 = -1;
    Start();
    IDirect3DTexture8* t = zdTextures.textureTable[model->lightmapTextures[0]].texture;
    D3DSURFACE_DESC desc;
    ASSERT_EQ(t->GetLevelDesc(0, &desc), D3D_OK);
    ASSERT_EQ(desc.Format, D3DFMT_R5G6B5);
    bspEngine.lights.lights[0] = Light(-120, -120, 10, 100);
    bspEngine.lights.count = 1;
    Frame();
    D3DLOCKED_RECT r;
    ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint16_t texel = *(const uint16_t*)r.pBits;
    t->UnlockRect(0);
    const int red = 128 + ((90 - 12) * 255 >> 8);
    EXPECT_EQ(texel, (uint16_t)((red >> 3) << 11 | (128 >> 2) << 5 | 128 >> 3));
}

} // namespace
