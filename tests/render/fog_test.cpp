// Fog settings and the switch between the software and the hardware pipeline, as call sequences
// on the recording device.
#include <gtest/gtest.h>

#include <cmath>

#include "render/fog.h"
#include "render/triangle_submission.h"
#include "zdtest/render_fixture.h"

using Fog = RenderFixture;

TEST_F(Fog, SettingsReachADeviceWithVertexFog) {
    ASSERT_EQ(zdEngine.fogVertex, 1);
    ASSERT_EQ(zdEngine.fogTable, 0);
    Record();
    ZD_SetFogColor(0x112233FF); // the lowest byte is ignored
    EXPECT_EQ(zdRenderState.fogColour[0], 0x11);
    EXPECT_EQ(zdRenderState.fogColour[1], 0x22);
    EXPECT_EQ(zdRenderState.fogColour[2], 0x33);
    ZD_EnableFog(1);
    EXPECT_EQ(zdSettings.fogEnabled, 1);
    ZD_SetFogRange(10, 110);
    EXPECT_EQ(zdSettings.fogStart, 10.0f);
    EXPECT_EQ(zdSettings.fogEnd, 110.0f);
    EXPECT_FLOAT_EQ(zdSettings.fogScale, 0.01f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "SetRenderState(D3DRS_FOGCOLOR, 0xFF112233)",
                           "SetRenderState(D3DRS_FOGENABLE, 1)",
                           "SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE)",
                           "SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR)",
                           "SetRenderState(D3DRS_RANGEFOGENABLE, 0)",
                           "SetRenderState(D3DRS_FOGSTART, 10)",
                           "SetRenderState(D3DRS_FOGEND, 110)",
                       }));

    // Table fog (which no device reading turns on, but the branch exists).
    zdEngine.fogTable = 1;
    ZD_SetFogRange(0.5f, 2);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "SetRenderState(D3DRS_FOGSTART, 0.5)",
                           "SetRenderState(D3DRS_FOGEND, 2)",
                           "SetRenderState(D3DRS_FOGDENSITY, 1.4013e-45)",
                           "SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR)",
                           "SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE)",
                       }));

    // A device that cannot fog only stores the values.
    zdEngine.fogTable = 0;
    zdEngine.fogVertex = 0;
    ZD_SetFogColor(0xFFFFFF00);
    ZD_EnableFog(0);
    ZD_SetFogRange(1, 3);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(zdRenderState.fogColour[2], 0xFF);
    EXPECT_EQ(zdSettings.fogEnabled, 0);
    EXPECT_EQ(zdSettings.fogScale, 0.5f);
}

TEST_F(Fog, AnEmptyRangeFogsOnlyWhatLiesBeyondIt) {
    ZD_SetFogColor(0);
    ZD_EnableFog(1);
    ZD_SetFogRange(50, 50);
    EXPECT_TRUE(std::isinf(zdSettings.fogScale));
    const float depths[] = {10, 50, 50.001f, 500};
    const uint32_t alphas[] = {255, 255, 0, 0};
    for (int i = 0; i < 4; ++i) {
        ZD_SCREEN_VERTEX s = CameraPoint(0, 0, depths[i]);
        ZDGFX_SetTriangleVertices(&s, &s, &s);
        EXPECT_EQ(ZD_SharedTriangleVertices()[0].specular >> 24, alphas[i]) << depths[i];
    }
}

TEST_F(Fog, TransformModeSwitches) {
    Record();
    ZD_MATERIAL* material = &zdMaterials.materials[AddMaterial("m", 5)];
    zdRenderState.cachedState = 8;
    zdRenderState.boundMaterial = material;
    // The current mode: nothing happens.
    ZD_SetTransformMode(0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(zdRenderState.cachedState, 8);
    EXPECT_EQ(zdRenderState.boundMaterial, material);
    // To the hardware pipeline: counter-clockwise culling, the cache forgotten.
    ZD_SetTransformMode(1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW)"});
    EXPECT_EQ(zdRenderState.transformMode, 1);
    EXPECT_EQ(zdRenderState.cachedState, -1);
    EXPECT_EQ(zdRenderState.boundMaterial, nullptr);
    // Back: no culling, no normalising, each stage its own coordinate set, specular off.
    zdRenderState.cachedState = 8;
    ZD_SetTransformMode(0);
    EXPECT_EQ(Calls(), SoftwarePipelineStates());
    EXPECT_EQ(zdRenderState.transformMode, 0);
    EXPECT_EQ(zdRenderState.cachedState, -1);
}
