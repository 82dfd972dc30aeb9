// Shader scripts as the device sees them: colour waves, the frame a stage shows, and the states
// one stage sets (alpha test, blending, lightmap stages, colour generators, coordinate
// modifiers); and the states of the bump-and-lightmap type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bsp/bsp_render.h"
#include "bsp/bsp_shader_state.h"
#include "bsp_fixture.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "render/fog.h"

namespace {

// The cases pin down the wave shapes: with the first two elements as base and amplitude, type 3
// rises like a sine (0 gives 127, 0.25 gives 254, 0.75 gives 0), type 4 is a triangle, type 5 a
// rising ramp, type 6 a falling one (0.25 gives 191) and type 7 a square that starts low. Results
// are truncated: 0.7 of 255 is 178.5 and gives 178. Values past 0 or 255 are clamped, type 2 gives
// the base, and type 9 gives 0.
TEST(BspShaderWave, EachWaveGivesAColourValueHeldWithin0And255) {
    const float unit[4] = {0.5f, 0.5f, 0, 1};
    const float ramp[4] = {0, 1, 0, 1};
    const float shifted[4] = {0, 1, 0.25f, 2};
    const float high[4] = {2, 1, 0, 1};
    const float low[4] = {-1, 0.5f, 0, 1};
    const struct {
        int type;
        const float* wave;
        float time;
        int value;
    } cases[] = {
        {3, unit, 0, 127},       {3, unit, 0.25f, 254}, {3, unit, 0.75f, 0},
        {4, ramp, 0.25f, 127},   {4, ramp, 0.5f, 255},  {4, ramp, 0.75f, 127},
        {5, ramp, 0.25f, 63},    {6, ramp, 0.25f, 191}, {7, unit, 0.25f, 0},
        {7, unit, 0.5f, 255},    {7, unit, 0.99f, 255}, {7, unit, 1.25f, 0},
        {5, shifted, 0.1f, 178}, // (0.1 + 0.25) x 2 = 0.7 of the ramp
        {5, high, 0.5f, 255},    {5, low, 0.5f, 0},     {2, unit, 0.3f, 127}, // no wave: base
        {9, ramp, 0.3f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShaderWaveValue(c.type, c.wave, c.time), c.value)
            << "type " << c.type << " at " << c.time;
}

// The clock counts sixtieths of a second, so the frame index is clock × frequency / 60, wrapped by
// the frame count. With 3 frames at 6, clock 9 gives 0.9 and frame 0, clock 10 gives 1, clock 25
// gives 2.5 and frame 2, and clock 30 gives 3, which wraps to 0.
TEST(BspShaderFrames, AStageShowsTheFrameItsFrequencyReachesByTheClock) {
    SHADER_STAGE stage = {};
    // Numbering the frames 100 upward makes the returned texture show which frame index was
    // picked.
    for (int f = 0; f < SHADER_MAX_FRAMES; ++f) stage.frameTextures[f] = 100 + f;
    const struct {
        int frames, frequency, clock, texture;
    } cases[] = {
        {3, 6, 0, 100},
        {3, 6, 9, 100},
        {3, 6, 10, 101},
        {3, 6, 25, 102},
        {3, 6, 30, 100},
        {3, -6, 10, 102}, // backwards from the last frame
        {1, 6, 30, 100},
        {0, 6, 30, 7}, // no frames: the lightmap
        {2, 2147483647, 1000000, 100 + (int)((2147483647LL * 1000000 / 60) % 2)},
    };
    for (const auto& c : cases) {
        stage.frameCount = c.frames;
        stage.frameFrequency = c.frequency;
        // The last argument, 7, is what a stage with no frames returns. The largest case expects
        // the product computed in 64 bits.
        EXPECT_EQ(ShaderStageTexture(&stage, c.clock, 7), c.texture)
            << c.frames << " frames at " << c.frequency << ", clock " << c.clock;
    }
}

// Points shader entry 0 at a compiled shader the test owns and makes it current, so each test
// edits the stages of that shader and reads the states the device was left with.
class BspShaderStates : public BspFixture {
  protected:
    void SetUp() override {
        BspFixture::SetUp();
        ZD_SetTransformMode(1);
        texture = ZDGFX_LoadTexture("leveltex/glow1.tga");
        lightmap = ZDGFX_LoadTexture("leveltex/floor.tga");
        ASSERT_GE(texture, 0);
        // Marks the lightmap texture as stage 1. The lightmap-stage check later expects this mark
        // to be unchanged.
        zdTextures.textureTable[lightmap].stage = 1;
        material = zdMaterials.materials[AddMaterial("s", BSP_SHADER_TYPE)];
        // A two-sided material is why the first test expects culling off.
        material.twoSided = 1;
        bspEngine.shaders.entries[0].shader = &shader;
        snprintf(bspEngine.shaders.entries[0].name, BSP_SHADER_NAME, "test");
        bspEngine.shaders.count = 1;
        bspEngine.currentShader = 0;
    }
    void TearDown() override {
        // The entry points at this fixture's own shader, so it is reset before the fixture goes
        // away.
        bspEngine.shaders.entries[0] = BSP_SHADER{};
        bspEngine.shaders.count = 0;
        ZD_SetTransformMode(0);
        BspFixture::TearDown();
    }
    // Runs the method for stage k with the stage's texture on the material.
    void Run(int k, int32_t stageTexture) {
        // Stage k is always the last stage in use.
        shader.stageCount = (uint32_t)k + 1;
        material.textures[0] = stageTexture;
        bspEngine.currentStage = k;
        ZD_RENDER_STATE& rs = zdRenderState;
        rs.material = &material;
        rs.setStates = 1;
        // Cleared on every run. The bump test shows that a material still bound and cached gets no
        // new states from a second call.
        rs.boundMaterial = nullptr;
        BspShaderRenderState();
    }
    DWORD Rs(D3DRENDERSTATETYPE s) {
        DWORD v = 0;
        // If the getter fails, the value read stays 0.
        zdEngine.device->GetRenderState(s, &v);
        return v;
    }
    DWORD Ts(DWORD stage, D3DTEXTURESTAGESTATETYPE s) {
        DWORD v = 0;
        zdEngine.device->GetTextureStageState(stage, s, &v);
        return v;
    }
    // A zeroed stage is set to opaque defaults on first use: one/zero blending, less-or-equal
    // depth with writing, one frame. A source blend of 0 marks the stage as untouched, since the
    // D3D blend values begin at 1. Edits made through the returned reference persist between runs.
    SHADER_STAGE& Stage(int k) {
        SHADER_STAGE& s = shader.stages[k];
        if (!s.sourceBlend) {
            s.sourceBlend = D3DBLEND_ONE;
            s.destinationBlend = D3DBLEND_ZERO;
            s.depthFunction = D3DCMP_LESSEQUAL;
            s.depthWrite = 1;
            s.frameCount = 1;
        }
        return s;
    }

    BSP_COMPILED_SHADER shader = {};
    ZD_MATERIAL material = {};
    int texture = -1, lightmap = -1;
};

// Alpha function 2 maps to a reference of 0x80 with greater-or-equal, and alpha function 1 to a
// reference of 0 with greater.
TEST_F(BspShaderStates, AlphaTestsBlendsDepthAndTheLightmapStage) {
    ASSERT_TRUE(zdEngine.alphaBlend);
    SHADER_STAGE& s = Stage(0);
    s.alphaFunction = 2;
    s.sourceBlend = D3DBLEND_SRCALPHA;
    s.destinationBlend = D3DBLEND_INVSRCALPHA;
    s.depthWrite = 0;
    s.depthFunction = D3DCMP_EQUAL;
    Run(0, texture);
    EXPECT_EQ(Rs(D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(Rs(D3DRS_ALPHAREF), 0x80u);
    EXPECT_EQ(Rs(D3DRS_ALPHAFUNC), (DWORD)D3DCMP_GREATEREQUAL);
    EXPECT_EQ(Ts(0, D3DTSS_ALPHAOP), (DWORD)D3DTOP_SELECTARG1);
    EXPECT_EQ(Rs(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(Rs(D3DRS_SRCBLEND), (DWORD)D3DBLEND_SRCALPHA);
    EXPECT_EQ(Rs(D3DRS_DESTBLEND), (DWORD)D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(Rs(D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(Rs(D3DRS_ZFUNC), (DWORD)D3DCMP_EQUAL);
    EXPECT_EQ(Rs(D3DRS_CULLMODE), (DWORD)D3DCULL_NONE);
    EXPECT_EQ(Ts(0, D3DTSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(zdRenderState.cachedState, 200);

    // A stage of no frames shows the lightmap through the lightmap coordinates and multiplies
    // the frame buffer by it.
    SHADER_STAGE& l = Stage(1);
    l.frameCount = 0;
    l.alphaFunction = 1;
    l.sourceBlend = D3DBLEND_DESTCOLOR;
    l.destinationBlend = D3DBLEND_ZERO;
    // The stage's texture is the lightmap. With no frames, the stage draws it through the second
    // set of coordinates.
    Run(1, lightmap);
    EXPECT_EQ(Ts(0, D3DTSS_TEXCOORDINDEX), 1u);
    EXPECT_EQ(zdTextures.textureTable[lightmap].stage, 1);
    IDirect3DBaseTexture8* bound = nullptr;
    zdEngine.device->GetTexture(0, &bound);
    EXPECT_EQ(bound, zdTextures.textureTable[lightmap].texture);
    // GetTexture adds a COM reference, so the test releases it.
    if (bound) bound->Release();
    EXPECT_EQ(Rs(D3DRS_ALPHAREF), 0u);
    EXPECT_EQ(Rs(D3DRS_ALPHAFUNC), (DWORD)D3DCMP_GREATER);
    EXPECT_EQ(Ts(0, D3DTSS_ALPHAOP), (DWORD)D3DTOP_DISABLE);
    // The stage asks for destination colour times zero plus zero. The test expects the same
    // product, source times destination colour, expressed as zero and source colour.
    EXPECT_EQ(Rs(D3DRS_SRCBLEND), (DWORD)D3DBLEND_ZERO);
    EXPECT_EQ(Rs(D3DRS_DESTBLEND), (DWORD)D3DBLEND_SRCCOLOR);
    EXPECT_EQ(Rs(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);

    // (one, zero) only switches blending off; without the device's blending nothing is set.
    SHADER_STAGE& plain = Stage(2);
    // The defaults from Stage leave no alpha function and one/zero blending, so both switches are
    // off.
    Run(2, texture);
    EXPECT_EQ(Rs(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(Rs(D3DRS_ALPHATESTENABLE), 0u);
    plain.sourceBlend = D3DBLEND_ONE;
    plain.destinationBlend = D3DBLEND_ONE;
    zdEngine.alphaBlend = 0;
    Run(2, texture);
    EXPECT_EQ(Rs(D3DRS_ALPHABLENDENABLE), 0u);
    // The device flag is engine-wide, so it is restored for the later tests.
    zdEngine.alphaBlend = 1;
}

TEST_F(BspShaderStates, ColourGeneratorsSetTheVertexColourOrTheTextureFactor) {
    SHADER_STAGE& s = Stage(0);
    // Generator 1 takes its colour from the vertices: the texture is modulated by the diffuse
    // colour, with lighting off.
    s.colourGenerator = 1;
    Run(0, texture);
    EXPECT_EQ(Ts(0, D3DTSS_COLOROP), (DWORD)D3DTOP_MODULATE);
    EXPECT_EQ(Ts(0, D3DTSS_COLORARG2), (DWORD)D3DTA_DIFFUSE);
    EXPECT_EQ(Rs(D3DRS_COLORVERTEX), 1u);
    EXPECT_EQ(Rs(D3DRS_LIGHTING), 0u);
    s.colourGenerator = 7;
    const float wave[4] = {0.5f, 0.5f, 0, 1};
    memcpy(s.colourWave, wave, sizeof wave);
    // Clock 45: three quarters of a second, the square wave's upper half.
    bspEngine.clock = 45;
    Run(0, texture);
    EXPECT_EQ(Ts(0, D3DTSS_COLORARG2), (DWORD)D3DTA_TFACTOR);
    EXPECT_EQ(Rs(D3DRS_COLORVERTEX), 0u);
    EXPECT_EQ(Rs(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    bspEngine.clock = 15;
    // At clock 15, a quarter second, the square wave is in its lower half, so the factor is 0.
    Run(0, texture);
    EXPECT_EQ(Rs(D3DRS_TEXTUREFACTOR), 0u);
    s.colourGenerator = 2;
    Run(0, texture);
    EXPECT_EQ(Rs(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    // The clock is shared engine state and goes back to 0 for the tests that follow.
    bspEngine.clock = 0;
}

// The speeds are per second and the clock is at one second. A scroll of (0.5, -0.25) therefore
// lands in the third row as the offset. A scale of 2 together with a scroll of 0.5 leaves the
// offset unscaled.
TEST_F(BspShaderStates, CoordinateModifiersMakeATwoCoordinateTextureTransform) {
    SHADER_STAGE& s = Stage(0);
    bspEngine.clock = 60; // one second
    const struct {
        uint32_t flags;
        float rotation, scale[2], scroll[2];
        // These are the first two columns of rows 0 to 2, which is all a two-coordinate transform
        // reads.
        float expected[6]; // elements 0, 1, 4, 5, 8, 9
    } cases[] = {
        {SHADER_TC_SCROLL, 0, {1, 1}, {0.5f, -0.25f}, {1, 0, 0, 1, 0.5f, -0.25f}},
        {SHADER_TC_SCALE, 0, {2, 3}, {0, 0}, {2, 0, 0, 3, 0, 0}},
        {SHADER_TC_SCALE | SHADER_TC_SCROLL, 0, {2, 2}, {0.5f, 0}, {2, 0, 0, 2, 0.5f, 0}},
        // A quarter turn about the middle of the texture: (u, v) -> (1 - v, u).
        {SHADER_TC_ROTATE, 90, {1, 1}, {0, 0}, {0, 1, -1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        s.modifierFlags = c.flags;
        s.rotationSpeed = c.rotation;
        memcpy(s.scale, c.scale, sizeof s.scale);
        memcpy(s.scroll, c.scroll, sizeof s.scroll);
        Run(0, texture);
        EXPECT_EQ(Ts(0, D3DTSS_TEXTURETRANSFORMFLAGS), (DWORD)D3DTTFF_COUNT2);
        D3DMATRIX m;
        zdEngine.device->GetTransform(D3DTS_TEXTURE0, &m);
        const float got[6] = {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[2][0], m.m[2][1]};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-5f) << c.flags << " " << i;
        // The fourth row takes no part in a two-coordinate transform, and the test expects it to
        // stay zero.
        EXPECT_EQ(m.m[3][0], 0.0f);
        EXPECT_EQ(m.m[3][1], 0.0f);
    }
    s.modifierFlags = 0;
    Run(0, texture);
    EXPECT_EQ(Ts(0, D3DTSS_TEXTURETRANSFORMFLAGS), (DWORD)D3DTTFF_DISABLE);
    bspEngine.clock = 0;
}

TEST_F(BspShaderStates, TheBumpTypeBindsTheLightmapToStageTwoAndSetsItsStatesOnce) {
    const int bump = ZDGFX_LoadTexture("leveltex/wall.tga");
    ZD_MATERIAL m = {};
    m.shadingType = BSP_LIGHTMAP_BUMP_TYPE;
    m.textures[0] = texture;
    m.textures[1] = bump;
    m.textures[2] = lightmap;
    zdTextures.textureTable[bump].stage = 1;
    m.bumpMatrix[0] = m.bumpMatrix[3] = 0.25f;
    m.bumpScale = 1.0f;
    ZD_RENDER_STATE& rs = zdRenderState;
    rs.material = &m;
    rs.setStates = 1;
    rs.boundMaterial = nullptr;
    // Setting -1 ensures the first call finds no cached state and sets everything.
    rs.cachedState = -1;
    BspLightmapRenderState();
    IDirect3DBaseTexture8* bound[3] = {};
    for (DWORD k = 0; k < 3; ++k) zdEngine.device->GetTexture(k, &bound[k]);
    EXPECT_EQ(bound[0], zdTextures.textureTable[texture].texture);
    EXPECT_EQ(bound[1], zdTextures.textureTable[bump].texture);
    EXPECT_EQ(bound[2], zdTextures.textureTable[lightmap].texture);
    for (IDirect3DBaseTexture8* t : bound)
        if (t) t->Release();
    EXPECT_EQ(zdTextures.textureTable[lightmap].stage, 1);
    EXPECT_EQ(Ts(2, D3DTSS_TEXCOORDINDEX), 1u);
    // The bump map goes on stage 1 and the lightmap on stage 2, with stage 3 ending the chain.
    EXPECT_EQ(Ts(1, D3DTSS_COLOROP), (DWORD)D3DTOP_BUMPENVMAP);
    EXPECT_EQ(Ts(2, D3DTSS_COLOROP), (DWORD)D3DTOP_MODULATE);
    EXPECT_EQ(Ts(3, D3DTSS_COLOROP), (DWORD)D3DTOP_DISABLE);
    float scale;
    const DWORD bits = Ts(1, D3DTSS_BUMPENVMAT00);
    // The bump matrix state holds a float in a DWORD, so the bits are copied rather than
    // converted.
    memcpy(&scale, &bits, 4);
    EXPECT_FLOAT_EQ(scale, 0.25f);
    EXPECT_EQ(Rs(D3DRS_SHADEMODE), (DWORD)D3DSHADE_FLAT);
    EXPECT_EQ(rs.cachedState, BSP_LIGHTMAP_BUMP_TYPE);
    EXPECT_EQ(rs.boundMaterial, &m);
    // Bound and cached: a second call changes nothing.
    zdEngine.device->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_MODULATE);
    zdEngine.device->SetTexture(2, nullptr);
    BspLightmapRenderState();
    EXPECT_EQ(Ts(3, D3DTSS_COLOROP), (DWORD)D3DTOP_MODULATE);
    IDirect3DBaseTexture8* none = nullptr;
    zdEngine.device->GetTexture(2, &none);
    EXPECT_EQ(none, nullptr);
}

} // namespace
