// Drawing entities in the hardware pipeline: what reaches the device per entity, segment, group
// and node, the lights of a segment, level-of-detail draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/scene/light.h"
#include "engine/shaders/shaders.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/timing.h"
#include "render/deferred.h"
#include "render/object_drawing.h"
#include "tnl_fixture.h"

namespace {

constexpr int kRecordingType = 150; // an application type with the recording method

// A camera-facing segment as a sprite object has it: the centre, then corners at +-half in x and
// y in the segment's plane; two faces of the material, the texture whole across them.
ZdoSegment SpriteSegment(const std::string& name, float half, uint16_t material) {
    ZdoSegment s;
    s.name = name;
    s.flags = ZD_SEGMENT_FACING;
    const float xy[5][2] = {{0, 0}, {-half, -half}, {half, -half}, {half, half}, {-half, half}};
    const float uv[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const auto& p : xy) {
        ZdoVertex v;
        v.x = p[0], v.y = p[1];
        s.vertices.push_back(v);
    }
    const uint32_t corners[2][3] = {{2, 1, 3}, {3, 1, 4}};
    for (const auto& c : corners) {
        ZdoFace face;
        face.material = face.material2 = material;
        face.flags = 6;
        for (int k = 0; k < 3; ++k) {
            face.corner[k] = c[k];
            face.u[k] = uv[c[k]][0];
            face.v[k] = uv[c[k]][1];
        }
        s.faces.push_back(face);
    }
    return s;
}

class TnlDraw : public TnlFixture {
  protected:
    void SetUp() override {
        TnlFixture::SetUp();
        ZD_SetRenderMethod(kRecordingType, RecordingMethod, 0);
    }
    void TearDown() override {
        ZD_FreeLightSet(&zdLightState.activeLights);
        TnlFixture::TearDown();
    }
    // An entity of a one-quad object of a material type, its segment visible at the world
    // matrix `scale` x identity.
    ZD_ENTITY* Quad(uint32_t type, float scale = 1) {
        ZdoObject description;
        description.materials = {TnlMaterial(("t" + std::to_string(type)).c_str(), type)};
        description.segments = {ZdoGridSegment("q", 1, 1)};
        ZD_OBJECT* obj = Load(description);
        ZD_ENTITY* e = obj ? Entity(obj) : nullptr;
        if (!e) return nullptr;
        ZD_SEGMENT& seg = obj->segments[0];
        seg.flags |= ZD_SEGMENT_VISIBLE;
        ZD_MatrixIdentity(&seg.world);
        for (int i = 0; i < 3; ++i) seg.world.m[5 * i] = scale;
        return e;
    }
    // The recorded calls of a draw of the entity.
    std::vector<std::string> DrawCalls(ZD_ENTITY* e) {
        Record();
        ZD_DrawEntityTnl(e);
        std::vector<std::string> calls = Calls();
        StopRecording();
        return calls;
    }
    static std::vector<std::string> Only(const std::vector<std::string>& calls,
                                         const std::string& method) {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind(method + "(", 0) == 0) out.push_back(c);
        return out;
    }
    // n enabled lights of a type in the active table, far from the quad.
    void Lights(int n, int type, float z = -100) {
        ZD_InitLightSet(&zdLightState.activeLights, n);
        zdLightState.activeLights.count = n;
        for (int i = 0; i < n; ++i) {
            ZD_SetLightType(&zdLightState.activeLights, i, type);
            ZD_SetLightPosition(&zdLightState.activeLights, i, (float)i, 0, z);
            ZD_EnableLight(&zdLightState.activeLights, i);
        }
    }
};

TEST_F(TnlDraw, EachNodeIsOneIndexedDrawAfterTheGroupsMethodSetItsStates) {
    ZD_ENTITY* e = Quad(kRecordingType);
    ASSERT_TRUE(e);
    g_methodCalls.clear();
    std::vector<std::string> calls = DrawCalls(e);
    ASSERT_EQ(g_methodCalls.size(), 1u);
    EXPECT_EQ(g_methodCalls[0].setStates, 1);
    EXPECT_EQ(g_methodCalls[0].computeVertexData, 0);
    EXPECT_EQ(g_methodCalls[0].pass, 1);
    EXPECT_EQ(calls.front(), "SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW)");
    EXPECT_EQ(calls.back(), "SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE)");
    EXPECT_EQ(Only(calls, "DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2)"}));
    EXPECT_EQ(Only(calls, "SetVertexShader"),
              (std::vector<std::string>{"SetVertexShader(0x00000152)"}));
    EXPECT_EQ(Only(calls, "SetPixelShader").size(), 1u);
    EXPECT_EQ(zdRenderState.boundMaterial, nullptr);
    EXPECT_EQ(zdStreamSources[0].buffer, e->object->tnl[0].groups[0].nodes->vertexBuffer);
    EXPECT_EQ(zdStreamSources[0].stride, 36u);
}

// A camera-facing segment is not drawn from its buffers, which hold its quad in its own plane,
// but through the face list from the corners its transform turned to the camera, after the
// other segments, with no pixel shader: culling is off and the hardware pipeline on afterwards.
TEST_F(TnlDraw, ACameraFacingSegmentIsDrawnFromItsTurnedCorners) {
    ZdoObject description;
    description.materials = {TnlMaterial("rec", kRecordingType)};
    description.segments = {ZdoGridSegment("q", 1, 1), SpriteSegment("flare", 1, 0)};
    ZD_OBJECT* obj = Load(description);
    ASSERT_TRUE(obj && obj->tnl);
    ASSERT_GT(obj->tnl[1].groupCount, 0) << "the sprite has buffers of its own";
    ZD_ENTITY* e = Entity(obj);
    ASSERT_TRUE(e);
    ZD_SetEntityPosition(e, 0, 0, 10);
    ZD_TransformEntity(e);
    const ZD_SEGMENT& sprite = obj->segments[1];
    ASSERT_TRUE(sprite.flags & ZD_SEGMENT_VISIBLE);

    g_methodCalls.clear();
    std::vector<std::string> calls = DrawCalls(e);
    EXPECT_EQ(Only(calls, "DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2)"}))
        << "only the quad's node";
    const std::vector<std::string> faces = Only(calls, "DrawPrimitiveUP");
    EXPECT_EQ(faces.size(), 2u) << "the sprite's two faces";
    EXPECT_EQ(g_methodCalls.size(), 3u) << "the quad's group, then each sprite face";
    ASSERT_FALSE(faces.empty());
    const auto firstFace = std::find(calls.begin(), calls.end(), faces.front());
    const auto lastIndexed =
        std::find_if(std::make_reverse_iterator(firstFace), calls.rend(), [](const auto& c) {
            return c.rfind("DrawIndexedPrimitive(", 0) == 0;
        }).base();
    ASSERT_NE(lastIndexed, calls.begin()) << "the quad is drawn first";
    const auto clear = std::find(lastIndexed, firstFace, "SetPixelShader(0x00000000)");
    EXPECT_NE(clear, firstFace) << "no pixel shader left for the sprite";
    EXPECT_NE(std::find(clear, firstFace, "SetVertexShader(0x000001C4)"), firstFace)
        << "the pre-transformed format before the faces";
    EXPECT_EQ(calls.back(), "SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE)");
    EXPECT_EQ(zdRenderState.transformMode, 1);

    // Out of view (or hidden) the sprite costs no switch of pipeline.
    e->object->segments[1].flags &= ~(uint32_t)ZD_SEGMENT_VISIBLE;
    calls = DrawCalls(e);
    EXPECT_TRUE(Only(calls, "DrawPrimitiveUP").empty());
    EXPECT_TRUE(Only(calls, "SetTextureStageState").empty());
    e->flags |= ZD_ENTITY_HIDDEN;
    e->object->segments[1].flags |= ZD_SEGMENT_VISIBLE;
    EXPECT_TRUE(DrawCalls(e).empty());
}

TEST_F(TnlDraw, HiddenEntitiesAndInvisibleSegmentsSendNothing) {
    ZD_ENTITY* e = Quad(kRecordingType);
    ASSERT_TRUE(e);
    Lights(2, ZD_LIGHT_POINT);
    e->flags |= ZD_ENTITY_HIDDEN;
    EXPECT_TRUE(DrawCalls(e).empty());
    e->flags &= ~(uint32_t)ZD_ENTITY_HIDDEN;
    e->object->segments[0].flags &= ~(uint32_t)ZD_SEGMENT_VISIBLE;
    std::vector<std::string> calls = DrawCalls(e);
    EXPECT_EQ(calls.size(), 4u); // the entity's three states and culling off
    EXPECT_TRUE(Only(calls, "LightEnable").empty());
}

TEST_F(TnlDraw, AScaledWorldMatrixNormalisesNormalsForItsSegmentOnly) {
    for (float scale : {1.0f, 2.0f}) {
        ZD_ENTITY* e = Quad(kRecordingType, scale);
        ASSERT_TRUE(e);
        std::vector<std::string> calls = DrawCalls(e);
        std::vector<std::string> states;
        for (const std::string& c : calls)
            if (c.find("NORMALIZENORMALS") != std::string::npos) states.push_back(c);
        if (scale == 1.0f) {
            EXPECT_TRUE(states.empty());
        } else {
            EXPECT_EQ(states,
                      (std::vector<std::string>{"SetRenderState(D3DRS_NORMALIZENORMALS, 1)",
                                                "SetRenderState(D3DRS_NORMALIZENORMALS, 0)"}));
        }
    }
}

TEST_F(TnlDraw, TypeZeroDrawsNothingAndLightMapAddGivesDepthWritesBack) {
    ZD_ENTITY* none = Quad(NULL_TYPE);
    ASSERT_TRUE(none);
    EXPECT_TRUE(Only(DrawCalls(none), "DrawIndexedPrimitive").empty());
    ZD_ENTITY* lightmap = Quad(T_LIGHTMAP_ADD);
    ASSERT_TRUE(lightmap);
    std::vector<std::string> calls = DrawCalls(lightmap);
    auto draw = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.rfind("DrawIndexedPrimitive", 0) == 0;
    });
    ASSERT_NE(draw, calls.end());
    EXPECT_NE(std::find(draw, calls.end(), "SetRenderState(D3DRS_ZWRITEENABLE, 1)"), calls.end());
}

TEST_F(TnlDraw, LightsTakeCompactDeviceIndicesUpToTheDevicesMaximum) {
    ZD_ENTITY* e = Quad(kRecordingType);
    ASSERT_TRUE(e);
    ASSERT_EQ(zdSettings.maxActiveLights, 8);
    Lights(10, ZD_LIGHT_POINT);
    zdLightState.activeLights.lights[1].enabled = 0;
    std::vector<std::string> calls = DrawCalls(e);
    std::vector<std::string> set = Only(calls, "SetLight");
    ASSERT_EQ(set.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(set[i], "SetLight(" + std::to_string(i) + ", 1)");
    // Lights 0, 2, 3 ... 8 fill device lights 0 to 7; light 9 is beyond the maximum.
    D3DLIGHT8 light;
    zdEngine.device->GetLight(1, &light);
    EXPECT_EQ(light.Position.x, 2.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Only(calls, "LightEnable")[8 + i], "LightEnable(" + std::to_string(i) + ", 1)");
}

TEST_F(TnlDraw, ADirectionalLightAtTheSegmentIsNotSet) {
    ZD_ENTITY* e = Quad(kRecordingType);
    ASSERT_TRUE(e);
    Lights(2, ZD_LIGHT_DIRECTIONAL);
    const float* at = e->transforms[0].position;
    ZD_SetLightPosition(&zdLightState.activeLights, 0, at[0], at[1], at[2]);
    ZD_SetLightPosition(&zdLightState.activeLights, 1, at[0], at[1], at[2] - 100);
    std::vector<std::string> set = Only(DrawCalls(e), "SetLight");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0], "SetLight(0, 3)"); // D3DLIGHT_DIRECTIONAL
    D3DLIGHT8 light;
    zdEngine.device->GetLight(0, &light);
    EXPECT_FLOAT_EQ(light.Direction.z, 1.0f); // from the light at z -100 towards the segment
    EXPECT_FLOAT_EQ(zdLightState.activeLights.lights[1].distance, 100.0f);
}

TEST_F(TnlDraw, ASpotLightAimsAtItsTargetAndKeepsTheSoftwarePathsDirection) {
    ZD_ENTITY* e = Quad(kRecordingType);
    ASSERT_TRUE(e);
    Lights(1, ZD_LIGHT_SPOT);
    ZD_LIGHT& spot = zdLightState.activeLights.lights[0];
    spot.position[0] = 3, spot.position[1] = 4, spot.position[2] = 0;
    spot.target[0] = 3, spot.target[1] = 4, spot.target[2] = 10;
    spot.innerCone = 0.5f;
    spot.outerCone = 1.0f;
    // The frame's camera-space direction, as the light transform left it for the software path.
    spot.spotDirection[0] = 0, spot.spotDirection[1] = -1, spot.spotDirection[2] = 0;
    EXPECT_EQ(Only(DrawCalls(e), "SetLight"), (std::vector<std::string>{"SetLight(0, 2)"}));
    D3DLIGHT8 light;
    zdEngine.device->GetLight(0, &light);
    EXPECT_FLOAT_EQ(light.Direction.z, 1.0f);
    EXPECT_FLOAT_EQ(light.Theta, 0.5f);
    EXPECT_FLOAT_EQ(light.Phi, 1.0f);
    EXPECT_FLOAT_EQ(light.Falloff, 1.0f);
    EXPECT_EQ(spot.spotDirection[1], -1.0f);
}

TEST_F(TnlDraw, TheDetailDrawUsesTheEntitysSetsWithTheNodesVertexCount) {
    ZD_ENTITY* e = Quad(kRecordingType);
    ASSERT_TRUE(e);
    ZD_OBJECT* obj = e->object;
    // Collapse tables that remove vertex 3 into 0 first.
    ZD_TNL_SEGMENT& tnl = obj->tnl[0];
    ASSERT_EQ(tnl.vertexCount, 4);
    tnl.collapseMap = (int32_t*)ZD_MALLOC(16);
    tnl.collapseOrder = (int32_t*)ZD_MALLOC(16);
    const int32_t map[4] = {0, 0, 1, 0}, order[4] = {0, 1, 2, 3};
    memcpy(tnl.collapseMap, map, 16);
    memcpy(tnl.collapseOrder, order, 16);
    ZD_CreateEntityTnl(e);
    zdRenderState.lodFactor = 0.75f;
    ZD_UpdateEntityLOD(e, 0);
    zdRenderState.lodFactor = 1.0f;
    const ZD_TNL_INDEX_SET* set = e->indexSets[0][0][0];
    ASSERT_EQ(set->liveCount, 3);
    std::vector<std::string> calls = DrawCalls(e);
    EXPECT_EQ(Only(calls, "DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1)"}));
    // Like the plain draw, the detail draw clears the pixel shader of a material without one.
    EXPECT_EQ(Only(calls, "SetPixelShader").size(), 1u);
    // Table 1 was never updated: its empty sets draw nothing.
    ZD_SelectEntityIndexSet(1);
    EXPECT_TRUE(Only(DrawCalls(e), "DrawIndexedPrimitive").empty());
    ZD_SelectEntityIndexSet(0);
    zdRenderState.lodEnabled = 0;
    EXPECT_EQ(Only(DrawCalls(e), "DrawIndexedPrimitive").size(), 1u);
    EXPECT_EQ(Only(DrawCalls(e), "DrawIndexedPrimitive")[0],
              "DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2)");
    zdRenderState.lodEnabled = 1;
}

// A lit, textured cube in a 128 x 128 frame, drawn by either pipeline.
class TnlPicture : public TnlFixture {
  protected:
    TnlPicture() { frameWidth = frameHeight = 128; }
    void SetUp() override {
        TnlFixture::SetUp();
        ZDGFX_InitTextures(4);
        zdSettings.maxTextureWidth = zdSettings.maxTextureHeight = 256;
        ZD_SetTextureFormat(ZD_TEXFMT_ARGB_8888);
        CubeSceneTextureAndLight(&lights);
        ZD_InitLightSet(&zdLightState.activeLights, 4);
        // The camera keeps its target when a frame sets it again.
        ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
        ZD_SetCameraTarget(camera, 0, 0, 1);
    }
    void TearDown() override {
        ZD_FreeLightSet(&lights);
        ZD_FreeLightSet(&zdLightState.activeLights);
        for (ZD_ENTITY* e : entities) ZD_FreeEntity(e);
        for (ZD_OBJECT* o : objects) ZD_FreeObject(o);
        entities.clear();
        objects.clear();
        ZDGFX_FreeAllTextures();
        TnlFixture::TearDown();
    }
    // The cube turned so that its top (+y), +x and -z faces look at the camera; loaded in the
    // hardware pipeline, so that it has both pipelines' data.
    ZD_ENTITY* Cube() {
        ZD_OBJECT* obj = Load(ZdoCubeObject(T_GOURAUD_TEXTURED8));
        ZD_ENTITY* e = obj ? Entity(obj) : nullptr;
        if (!e) return nullptr;
        ZD_SetEntityPosition(e, 0, 0, 4.5f);
        ZD_SetEntityRotation(e, -30, 40, 0);
        return e;
    }
    // A frame of a program's loop: camera, lights, the entity transformed and drawn, the end of
    // the scene; the back buffer afterwards.
    std::vector<DWORD> Frame(ZD_ENTITY* e, int pipeline) {
        ZD_SetTransformMode(pipeline);
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        ZD_SetCamera(camera);
        ZD_BeginFrame();
        ZD_TransformLights(&lights);
        ZD_TransformEntity(e);
        ZD_DrawEntity(e);
        ZD_EndScene();
        return BackBuffer();
    }
    // The largest difference of one colour channel between two frames, and the pixels that
    // differ by more than `tolerance`.
    static int Differences(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int tolerance,
                           int* largest) {
        int beyond = 0;
        *largest = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            int worst = 0;
            for (int shift : {0, 8, 16})
                worst = std::max(
                    worst, std::abs((int)((a[i] >> shift) & 0xFF) - (int)((b[i] >> shift) & 0xFF)));
            *largest = std::max(*largest, worst);
            beyond += worst > tolerance;
        }
        return beyond;
    }
    ZD_LIGHT_SET lights = {};
};

TEST_F(TnlPicture, ALitTexturedObjectMatchesTheSoftwarePipeline) {
    ZD_ENTITY* e = Cube();
    ASSERT_TRUE(e && e->object->tnl);
    const std::vector<DWORD> software = Frame(e, 0);
    SaveFrame(".software");
    const std::vector<DWORD> hardware = Frame(e, 1);
    SaveFrame(".hardware");
    // The device lit the faces by their own colours: the top's point on a white texel is lit
    // green at the cosine 0.78, as the software pipeline draws it.
    const DWORD top = hardware[53 * 128 + 62];
    EXPECT_NEAR((int)((top >> 8) & 0xFF), 199, 6);
    EXPECT_LE((int)(top & 0xFF), 2);
    EXPECT_LE((int)((top >> 16) & 0xFF), 2);
    // Pixel by pixel the two agree within a few steps; only some pixels along the faces' edges,
    // where the pipelines round the corners apart, may differ more.
    int largest = 0;
    const int beyond = Differences(software, hardware, 6, &largest);
    EXPECT_LE(beyond, 128 * 128 / 100) << "largest difference " << largest;
    int background = 0;
    for (DWORD p : hardware) background += (p & 0xFFFFFF) == 0x203040u;
    EXPECT_LT(background, 128 * 128 - 1000); // the cube is there
}

// A sprite segment of an object turned almost edge-on to the camera still faces it in the
// hardware pipeline: a whole square of the checkered texture above the cube, as the software
// pipeline draws it.
TEST_F(TnlPicture, ASpriteSegmentFacesTheCameraInEitherPipeline) {
    ZdoObject description = ZdoCubeObject(T_GOURAUD_TEXTURED8);
    ZdoMaterial flat;
    flat.name = "flare";
    flat.type = T_TEXTURED;
    flat.textures[0] = 0;
    description.materials.push_back(flat);
    description.segments.push_back(SpriteSegment("flare", 0.6f, 6));
    description.segments[1].local[13] = 1.8f;
    ZD_OBJECT* obj = Load(description);
    ASSERT_TRUE(obj && obj->tnl);
    ZD_ENTITY* e = Entity(obj);
    ASSERT_TRUE(e);
    ZD_SetEntityPosition(e, 0, 0, 4.5f);
    ZD_SetEntityRotation(e, 0, 80, 0);
    const std::vector<DWORD> software = Frame(e, 0);
    SaveFrame(".software");
    const std::vector<DWORD> hardware = Frame(e, 1);
    SaveFrame(".hardware");
    // The square's centre stands 1.8 x 64 / 4.5 = 25.6 pixels above the frame's, its half side
    // 0.6 x 64 / 4.5 = 8.5 pixels: its middle row is textured from edge to edge.
    for (int x : {57, 60, 64, 68, 71}) {
        SCOPED_TRACE(x);
        for (const std::vector<DWORD>* frame : {&software, &hardware}) {
            const DWORD pixel = (*frame)[38 * 128 + x];
            EXPECT_GE((int)(pixel & 0xFF), 145) << (frame == &hardware ? "hardware" : "software");
            EXPECT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF);
        }
    }
    EXPECT_EQ(hardware[38 * 128 + 52] & 0xFFFFFF, 0x203040u) << "background beside it";
    EXPECT_EQ(hardware[38 * 128 + 76] & 0xFFFFFF, 0x203040u);
    int largest = 0;
    EXPECT_LE(Differences(software, hardware, 6, &largest), 128 * 128 / 100)
        << "largest difference " << largest;
}

// A sprite object, as particles use, drawn in the hardware pipeline after an object whose
// material has a pixel shader shows its own texture: the software pipeline draws it without the
// shader the hardware path left bound.
TEST_F(TnlPicture, ASpriteObjectAfterAShadedObjectKeepsItsTexture) {
    ZD_OBJECT* cube = Load(ZdoCubeObject(T_GOURAUD_TEXTURED8));
    ASSERT_TRUE(cube && cube->tnl);
    ZD_PIXEL_SHADER* red = ZD_NewPixelShader();
    ASSERT_TRUE(red);
    strncpy(red->name, "Red", sizeof(red->name) - 1);
    const std::string source = "ps.1.1\ndef c0, 1, 0, 0, 1\nmov r0, c0\n";
    red->sourceSize = (int32_t)source.size() + 1;
    red->source = (char*)ZD_MALLOC(source.size() + 1);
    memcpy(red->source, source.c_str(), source.size() + 1);
    ZD_CreatePixelShader(red);
    ASSERT_NE(red->handle, 0u);
    zdEngine.usePixelShaders = 1;
    for (int32_t i = 0; i < zdMaterials.materialCount; ++i)
        strcpy(zdMaterials.materials[i].pixelShaderName, "Red");
    ZD_ENTITY* shaded = Entity(cube);
    ZD_SetEntityPosition(shaded, 0, 0, 4.5f);

    ZdoObject description;
    description.textures = ZdoCubeObject(T_GOURAUD_TEXTURED8).textures;
    ZdoMaterial flat;
    flat.name = "flare";
    flat.type = T_TEXTURED;
    flat.textures[0] = 0;
    description.materials = {flat};
    description.segments = {SpriteSegment("flare", 0.6f, 0)};
    ZD_OBJECT* sprite = Load(description, false); // in the software pipeline: no hardware data
    ASSERT_TRUE(sprite && !sprite->tnl);
    ZD_ENTITY* particle = Entity(sprite);
    ZD_SetEntityPosition(particle, 0, 1.8f, 4.5f);

    ZD_SetTransformMode(1);
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
    ZD_SetCamera(camera);
    ZD_BeginFrame();
    ZD_TransformLights(&lights);
    for (ZD_ENTITY* e : {shaded, particle}) {
        ZD_TransformEntity(e);
        ZD_DrawEntity(e);
    }
    ZD_EndScene();
    SaveFrame();
    const std::vector<DWORD> frame = BackBuffer();
    EXPECT_EQ(frame[64 * 128 + 64], 0xFFFF0000u) << "the cube through its shader";
    const DWORD pixel = frame[38 * 128 + 64];
    EXPECT_GE((int)(pixel & 0xFF), 145) << std::hex << pixel << ": the sprite's grey checker";
    EXPECT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF) << std::hex << pixel;
    ZD_DeletePixelShader(red);
}

// A wireframe material draws lines in its own colour, unlit, in either pipeline: the software
// pipeline the faces' marked edges, the hardware pipeline the edges of its triangles; the faces
// between them are not filled.
TEST_F(TnlPicture, AWireframeMaterialDrawsItsEdgesInItsColourInEitherPipeline) {
    ZdoObject description = ZdoCubeObject(T_WIREFRAME);
    for (ZdoFace& face : description.segments[0].faces) {
        face.flags = ZD_FACE_EDGE_01 | ZD_FACE_EDGE_12 | ZD_FACE_EDGE_20;
        // Corner words the software methods read as intensities, which the hardware path takes
        // as the vertices' colours.
        for (uint32_t& colour : face.colour) colour = 0x3F800000u;
    }
    ZD_OBJECT* obj = Load(description);
    ASSERT_TRUE(obj && obj->tnl);
    ZD_ENTITY* e = Entity(obj);
    ASSERT_TRUE(e);
    ZD_SetEntityPosition(e, 0, 0, 4.5f);
    ZD_SetEntityRotation(e, -30, 40, 0);
    const DWORD colours[] = {0xFF0000, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFFFF00, 0x0000FF};
    for (int pipeline : {0, 1}) {
        SCOPED_TRACE(pipeline ? "hardware" : "software");
        const std::vector<DWORD> frame = Frame(e, pipeline);
        SaveFrame(pipeline ? ".hardware" : ".software");
        int drawn = 0, materials = 0;
        for (DWORD p : frame) {
            if ((p & 0xFFFFFF) == 0x203040u) continue;
            ++drawn;
            materials += std::count(std::begin(colours), std::end(colours), p & 0xFFFFFF) > 0;
        }
        // The cube filled covers some 1,400 pixels of the frame, its edges some 300.
        EXPECT_GT(drawn, 200);
        EXPECT_LT(drawn, 700);
        EXPECT_EQ(materials, drawn) << "pixels not of a material's colour";
        // Inside the near (-z), the right (+x) and the top face, between their edges and
        // diagonals, the background shows.
        for (const auto& [x, y] : {std::pair{50, 70}, {80, 66}, {65, 50}})
            EXPECT_EQ(frame[y * 128 + x] & 0xFFFFFF, 0x203040u) << x << ", " << y;
    }
    // What is drawn next is filled, in its vertices' colours as the method of its type sets.
    DWORD fill = 0, argument = 0;
    zdEngine.device->GetRenderState(D3DRS_FILLMODE, &fill);
    zdEngine.device->GetTextureStageState(0, D3DTSS_COLORARG1, &argument);
    EXPECT_EQ(fill, (DWORD)D3DFILL_SOLID);
    EXPECT_EQ(argument, (DWORD)D3DTA_DIFFUSE);
}

TEST_F(TnlPicture, ALostDeviceRecoversWithTheObjectStillDrawn) {
    ZD_ENTITY* e = Cube();
    ASSERT_TRUE(e && e->object->tnl);
    const std::vector<DWORD> before = Frame(e, 1);
    ZdInstallFakeClock();
    ASSERT_EQ(ZdLoseDevice(zdEngine.device, 1), D3D_OK);
    // Frames on the lost device draw nothing and end nothing; presenting them waits until the
    // device can be reset, then resets it (the buffers are in the managed pool: they stay).
    for (int frame = 0; frame < 3 && zdEngine.device->TestCooperativeLevel() != D3D_OK; ++frame) {
        Frame(e, 1);
        zdDriver.ZDGFX_Flip();
    }
    ZdRemoveFakeClock();
    ASSERT_EQ(zdEngine.device->TestCooperativeLevel(), D3D_OK);
    const std::vector<DWORD> after = Frame(e, 1);
    SaveFrame();
    EXPECT_EQ(after, before);
}

} // namespace
