// Deferred triangles: depth keys, the radix sort's order and stability, growth, drawing the list
// at the end of the scene or in a flush, and the frame's start.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>

#include "engine/textures/texture_table.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/triangle_submission.h"
#include "zdtest/render_fixture.h"

namespace {

// What the list's method saw of each stored triangle it drew.
struct FlushCall {
    ZD_MATERIAL* material;
    int type, layerSetCount, layerCount, pass, cachedState;
};
std::vector<FlushCall> g_flushCalls;
int32_t g_leaveState = 0; // the state id the method leaves behind (0: as it found it)

void FlushMethod() {
    const ZD_RENDER_STATE& rs = zdRenderState;
    g_flushCalls.push_back(
        {rs.material, rs.type, rs.layerSetCount, rs.layerCount, rs.pass, rs.cachedState});
    if (g_leaveState) zdRenderState.cachedState = g_leaveState;
}

class Deferred : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        g_flushCalls.clear();
        g_leaveState = 0;
        ZD_SetRenderMethod(kType, FlushMethod, 1);
        material = AddMaterial("glass", kType);
    }
    // Stores a triangle at three depths with a red channel to tell it by.
    void Store(float z0, float z1, float z2, float red, int index = -1, int layers = 1) {
        ZD_RENDER_STATE& rs = zdRenderState;
        rs.materialIndex = (uint16_t)(index < 0 ? material : index);
        rs.layerCount = layers;
        ZD_LAYER_VERTEX v[3] = {};
        const float z[3] = {z0, z1, z2};
        const float xy[3][2] = {{10, 10}, {50, 10}, {10, 50}};
        for (int k = 0; k < 3; ++k) {
            v[k].x = xy[k][0];
            v[k].y = xy[k][1];
            v[k].z = z[k];
            v[k].invZ = 1 / z[k];
            v[k].r = red;
            v[k].alpha = 255;
        }
        if (layers > 1)
            ZD_StoreDeferredLayerTriangle(&v[0], &v[1], &v[2]);
        else
            ZD_StoreDeferredTriangle(&v[0], &v[1], &v[2]);
    }
    // The red channel of each drawn triangle, in drawing order.
    std::vector<int> DrawnReds() {
        std::vector<int> reds;
        for (const ZdRecordedCall& c : Draws()) {
            ZD_TL_VERTEX v;
            memcpy(&v, c.data.data(), sizeof v);
            reds.push_back((int)((v.diffuse >> 16) & 0xFF));
        }
        return reds;
    }
    static constexpr int kType = 151;
    int material = 0;
};

} // namespace

TEST_F(Deferred, DepthKeys) {
    const struct {
        uint8_t mode;
        float z0, z1, z2;
        bool written;
        int32_t key;
    } cases[] = {
        {1, 1, 3, 2, true, 489},                                // 163 x the largest
        {1, 2.5f, 0, 0, true, 408},                             // 407.5 rounds to even
        {2, 7.6f, 3.5f, 9, true, 4},                            // the smallest, 3.5 to even
        {2, 7.6f, 2.5f, 9, true, 2}, {3, 10, 10, 10, true, 10}, // 30 x 0.33333 = 9.9999
        {3, 1, 1, 2, true, 1},       {3, 1e30f, 1e30f, 1e30f, true, INT32_MAX},
        {0, 1, 2, 3, false, 0},      {4, 1, 2, 3, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.z0);
        zdSettings.depthKeyMode = c.mode;
        int32_t key = -77;
        EXPECT_EQ(ZD_DepthKey(c.z0, c.z1, c.z2, &key), c.written);
        EXPECT_EQ(key, c.written ? c.key : -77);
    }
}

TEST_F(Deferred, SortIsDescendingAndStable) {
    int32_t* keys = zdEngine.deferredArrays[ZD_DEFERRED_KEYS];
    const int32_t* order = zdEngine.deferredArrays[ZD_DEFERRED_ORDER];
    const int32_t stored[4] = {5, 9, 5, 7};
    memcpy(keys, stored, sizeof stored);
    for (void (*sort)(int32_t) : {ZD_SortDeferred16, ZD_SortDeferred32}) {
        sort(4);
        EXPECT_EQ(std::vector<int32_t>(order, order + 4), (std::vector<int32_t>{1, 3, 0, 2}));
    }
    // The 16-bit sort sees only the low 16 bits; the 32-bit one reads keys as unsigned.
    const int32_t wide[3] = {0x10001, 0x20000, -1};
    memcpy(keys, wide, sizeof wide);
    ZD_SortDeferred16(3);
    EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{2, 0, 1}));
    ZD_SortDeferred32(3);
    EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{2, 1, 0}));

    // Many keys with repeats against a stable sort of the same keys.
    while (zdEngine.deferredCapacity < 3000) ASSERT_TRUE(ZD_GrowDeferredList());
    keys = zdEngine.deferredArrays[ZD_DEFERRED_KEYS];
    order = zdEngine.deferredArrays[ZD_DEFERRED_ORDER];
    std::mt19937 random(7);
    for (uint32_t mask : {0xFFFFu, 0x7FFFFFFFu}) {
        for (int i = 0; i < 3000; ++i) keys[i] = (int32_t)(random() % 40 * (mask / 40));
        std::vector<int32_t> expected(3000);
        for (int i = 0; i < 3000; ++i) expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int32_t a, int32_t b) { return keys[a] > keys[b]; });
        (mask == 0xFFFFu ? ZD_SortDeferred16 : ZD_SortDeferred32)(3000);
        EXPECT_EQ(std::vector<int32_t>(order, order + 3000), expected);
    }
}

TEST_F(Deferred, TheListGrowsBeforeItIsFull) {
    ASSERT_EQ(zdEngine.deferredCapacity, 10);
    zdRenderState.layerSetCount = 3;
    for (int i = 0; i < 9; ++i) Store(10.0f + (float)i, 10, 10, (float)i);
    EXPECT_EQ(zdEngine.deferredCapacity, 10);
    // The tenth fills the list: it grows by 100 before the next one is stored.
    Store(40, 40, 40, 9);
    EXPECT_EQ(zdEngine.deferredCapacity, 110);
    EXPECT_EQ(zdEngine.deferredCount, 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(zdEngine.deferredRecords[i].vertex[0].r, (float)i);
        EXPECT_EQ(zdEngine.deferredFlags[i], 3);
        EXPECT_EQ(zdEngine.deferredArrays[ZD_DEFERRED_KEYS][i], i == 9 ? 40 : 10 + (i + 1) / 3);
    }
    // A list started with no room at all grows on the first store.
    ZD_ShutdownEngine();
    ZD_ResetMaterialState();
    EngineFixture::SetUp();
    ZD_RegisterRenderer();
    Boot(ZdDefaultDeviceProfile(), kWidth, kHeight, 0);
    ASSERT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);
    ZD_InstallD3DDriver();
    EXPECT_EQ(zdEngine.deferredRecords, nullptr);
    ZD_InitMaterials(2);
    material = AddMaterial("glass", kType);
    Store(5, 5, 5, 1);
    EXPECT_EQ(zdEngine.deferredCount, 1);
    EXPECT_EQ(zdEngine.deferredCapacity, 100);
}

TEST_F(Deferred, DrawnBackToFrontWithTheirOwnMaterialAndLayers) {
    Record();
    Store(20, 20, 20, 20);
    Store(90, 90, 90, 90);
    Store(50, 50, 50, 50);
    Store(90, 90, 90, 91); // same depth as the second: drawn after it
    // The material table grows (and moves) after the triangles were stored.
    for (int i = 0; i < 20; ++i) AddMaterial("filler", 3);
    ZD_EndScene();
    EXPECT_EQ(DrawnReds(), (std::vector<int>{90, 91, 50, 20}));
    ASSERT_EQ(g_flushCalls.size(), 4u);
    EXPECT_EQ(g_flushCalls[0].material, &zdMaterials.materials[material]);
    EXPECT_EQ(g_flushCalls[0].type, kType);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls.front(), "SetVertexShader(0x000001C4)");
    EXPECT_EQ(calls.back(), "EndScene()");
    // The entries stay until the next frame: a second end of scene draws them again.
    ZD_EndScene();
    EXPECT_EQ(DrawnReds().size(), 4u);
    Calls();

    // A flush empties the list; stored in no key mode, they are drawn as stored.
    zdSettings.depthKeyMode = 0;
    ZD_FlushDeferred();
    EXPECT_EQ(DrawnReds(), (std::vector<int>{20, 90, 50, 91}));
    EXPECT_EQ(zdEngine.deferredCount, 0);
    Calls();

    // A layered entry keeps its own layer count, whatever the material says by then; a
    // material whose type lost its method is skipped.
    zdSettings.depthKeyMode = 3;
    g_flushCalls.clear();
    zdRenderState.layerSetCount = 2;
    Store(30, 30, 30, 30, material, 3);
    const int other = AddMaterial("other", 152);
    Store(40, 40, 40, 40, other);
    zdRenderState.layerSetCount = 0;
    Store(20, 20, 20, 20);
    zdMaterials.materials[material].stageCount = 1;
    ZD_FlushDeferred();
    ASSERT_EQ(g_flushCalls.size(), 2u);
    EXPECT_EQ(g_flushCalls[0].layerCount, 3);
    EXPECT_EQ(g_flushCalls[0].layerSetCount, 2);
    EXPECT_EQ(g_flushCalls[1].layerCount, 1);
    // The single-layer triangle after the layered one sets the one-pair format again.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVertexShader(0x000001C4)",
                                                 "SetVertexShader(0x000003C4)",
                                                 "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 48)",
                                                 "SetVertexShader(0x000001C4)",
                                                 "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 32)"}));
}

// A stored triangle whose material turned to type 0 is skipped by the flush, even when a
// routine is registered for type 0.
TEST_F(Deferred, TypeZeroIsSkippedWhateverIsRegistered) {
    Record();
    Store(20, 20, 20, 20);
    Store(30, 30, 30, 30);
    ZD_SetRenderMethod(NULL_TYPE, FlushMethod, 1);
    zdMaterials.materials[material].shadingType = NULL_TYPE;
    ZD_FlushDeferred();
    EXPECT_TRUE(g_flushCalls.empty());
    EXPECT_TRUE(DrawnReds().empty());
    EXPECT_EQ(zdEngine.deferredCount, 0);
}

TEST_F(Deferred, FlushSwitchesPipelineAndRestoresLightMapState) {
    Record();
    // An empty flush in the hardware pipeline: the switch to the software pipeline and back.
    ZD_SetTransformMode(1);
    zdRenderState.vertexProcessing = 0;
    Calls();
    ZD_FlushDeferred();
    std::vector<std::string> expected = SoftwarePipelineStates();
    expected.push_back("SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW)");
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(zdRenderState.transformMode, 1);
    EXPECT_EQ(zdRenderState.vertexProcessing, -1);
    EXPECT_EQ(zdRenderState.cachedState, -1);
    ZD_SetTransformMode(0);
    Calls();

    // A method that leaves the light-map-add state (depth writes and fog off): both come back
    // after its triangle, and the next light-map triangle sets its states again.
    ZD_SetFogRange(10, 100);
    ZD_EnableFog(1);
    Calls();
    g_leaveState = 69;
    Store(20, 20, 20, 1);
    Store(10, 10, 10, 2);
    ZD_FlushDeferred();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{
                  "SetVertexShader(0x000001C4)", "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 32)",
                  "SetRenderState(D3DRS_ZWRITEENABLE, 1)", "SetRenderState(D3DRS_FOGENABLE, 1)",
                  "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 32)",
                  "SetRenderState(D3DRS_ZWRITEENABLE, 1)", "SetRenderState(D3DRS_FOGENABLE, 1)"}));
    ASSERT_EQ(g_flushCalls.size(), 2u);
    EXPECT_EQ(g_flushCalls[1].cachedState, -1);
    // Without fog only depth writes come back.
    ZD_EnableFog(0);
    Calls();
    Store(20, 20, 20, 1);
    ZD_FlushDeferred();
    EXPECT_EQ(Calls().back(), "SetRenderState(D3DRS_ZWRITEENABLE, 1)");
}

TEST_F(Deferred, FrameStart) {
    Record();
    Store(20, 20, 20, 1);
    zdLightState.activeLights.count = 3;
    zdRenderState.cachedState = 12;
    zdRenderState.boundMaterial = &zdMaterials.materials[material];
    zdRenderState.vertexProcessing = 1;
    ZD_TEXTURE records[2] = {};
    records[1].lastUsedFrame = 55;
    zdTextures.textureTable = records;
    zdTextures.textureCapacity = 2;
    zdTextures.frameCounter = 41;
    ZD_BeginFrame();
    EXPECT_EQ(Calls(), std::vector<std::string>{"BeginScene()"});
    EXPECT_EQ(zdEngine.deferredCount, 0);
    EXPECT_EQ(zdLightState.activeLights.count, 0);
    EXPECT_EQ(zdRenderState.cachedState, -1);
    EXPECT_EQ(zdRenderState.boundMaterial, nullptr);
    EXPECT_EQ(zdRenderState.vertexProcessing, -1);
    EXPECT_EQ(zdTextures.frameCounter, 42);
    EXPECT_EQ(records[1].lastUsedFrame, 55);
    ZD_EndScene();
    Calls();
    // The stamp restarts at 0 instead of running into negative frames, and every texture's
    // use stamp is forgotten.
    zdTextures.frameCounter = INT32_MAX;
    ZD_BeginFrame();
    EXPECT_EQ(zdTextures.frameCounter, 0);
    EXPECT_EQ(records[1].lastUsedFrame, 0);
    ZD_EndScene();
    zdTextures.textureTable = nullptr;
    zdTextures.textureCapacity = 0;
    // A failing BeginScene (already in a scene) is logged when verbose.
    zdSettings.verbose = 1;
    ZD_BeginFrame();
    ZD_BeginFrame();
    ZD_EndScene();
    std::vector<std::string> log = EngineLogMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) {
                               return l.find("File: deferred.cpp") != std::string::npos;
                           }),
              log.end());
}
