// An engine started on the software device with the renderer registered, a material table, a
// camera looking down +z with a 90-degree view (so camera space is the scaled space: the view
// pyramid is abs(x) <= z, abs(y) <= z) and a viewport over the whole back buffer. Tests can wrap
// the device in the recording device and install small methods of their own for a type.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/deferred_triangle.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/device/viewport.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/object.h"
#include "platform/d3d8/recording.h"
#include "render/renderer.h"
#include "render/segment_transform.h"
#include "render/shading_types.h"
#include "render/triangle_submission.h"
#include "zdtest/engine_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/png_writer.h"

// One call of a test method: the flags it was called with.
struct MethodCall {
    int type;
    int setStates;
    int computeVertexData;
    int pass;
};

inline std::vector<MethodCall> g_methodCalls;

// An application shading type the suites draw with RecordingMethod.
constexpr int kRecordingType = 150;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A method that records its calls and, when asked to fill, gives the three corners the
// material's colour and alpha (the way an unlit method would).
inline void RecordingMethod() {
    ZD_RENDER_STATE& rs = zdRenderState;
    g_methodCalls.push_back({rs.type, rs.setStates, rs.computeVertexData, rs.pass});
    if (!rs.computeVertexData) return;
    for (int k = 0; k < 3; ++k) {
        ZD_SCREEN_VERTEX* v = rs.sv[k];
        v->r = rs.material->colour[0];
        v->g = rs.material->colour[1];
        v->b = rs.material->colour[2];
        v->alpha = rs.material->colour[3];
        v->u = rs.faceUV[k];
        v->v = rs.faceUV[3 + k];
    }
}

// The cube pictures' scene: "cube.tga", an 8 x 8 texture of white and light grey squares of 4
// texels, in the current folder, no ambient light and in `lights` one white directional light
// above, left of and in front of the origin.
inline void CubeSceneTextureAndLight(ZD_LIGHT_SET* lights) {
    TgaBuilder tga(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t c = ((x / 4) ^ (y / 4)) ? 150 : 255;
            tga.Pixel({c, c, c, 255});
        }
    WriteFileBytes("cube.tga", AsText(tga.bytes));
    ZD_SetAmbientLight(0, 0, 0);
    ZD_InitLightSet(lights, 1);
    lights->count = 1;
    ZD_SetLightType(lights, 0, ZD_LIGHT_DIRECTIONAL);
    ZD_SetLightColor(lights, 0, 1, 1, 1);
    ZD_SetLightPosition(lights, 0, -30, 40, -80);
    lights->lights[0].intensity = 1.0f / 1024;
    ZD_EnableLight(lights, 0);
}

class RenderFixture : public EngineFixture {
  protected:
    static constexpr int kWidth = 64, kHeight = 64;

    void SetUp() override {
        EngineFixture::SetUp();
        g_methodCalls.clear();
        ZD_RegisterRenderer();
        Start(ZdDefaultDeviceProfile(), frameWidth, frameHeight);
        ASSERT_TRUE(zdEngine.device);
        ZD_InitMaterials(8);
        camera = ZD_InitCamera(ZD_AllocCamera());
        camera->fov = 1.5707963267948966f;
        camera->aspect = 1.0f;
        camera->near = 1.0f;
        camera->far = 1000.0f;
        ZD_SetCameraPosition(camera, 0, 0, 0);
        ZD_SetCameraTarget(camera, 0, 0, 1);
        ZD_AddCamera(camera);
        ZD_SetCamera(camera);
        ZD_VIEWPORT viewport;
        ZD_InitViewport(&viewport, 0, 0, frameWidth - 1, frameHeight - 1, 8);
        ZD_SetViewport(&viewport);
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }

    void TearDown() override {
        StopRecording();
        ZD_FreeMaterials();
        EngineFixture::TearDown();
    }

    // Wraps the engine's device in the recording device.
    void Record() {
        device = zdEngine.device;
        recorder = ZdCreateRecordingDevice(device);
        zdEngine.device = recorder;
    }
    void StopRecording() {
        if (!recorder) return;
        zdEngine.device = device;
        recorder->Release();
        recorder = nullptr;
    }
    // The calls recorded so far (as text), and forget them.
    std::vector<std::string> Calls() {
        std::vector<std::string> texts;
        for (const ZdRecordedCall& c : *ZdRecordedCalls(recorder)) texts.push_back(c.text);
        ZdClearRecordedCalls(recorder);
        return texts;
    }
    // The recorded DrawPrimitiveUP calls with their vertex bytes.
    std::vector<ZdRecordedCall> Draws() {
        std::vector<ZdRecordedCall> draws;
        for (const ZdRecordedCall& c : *ZdRecordedCalls(recorder))
            if (c.method == "DrawPrimitiveUP") draws.push_back(c);
        return draws;
    }

    // Adds a material of a type and colour, and returns its index.
    int AddMaterial(const char* name, int type, float r = 255, float g = 255, float b = 255,
                    uint8_t alpha = 255, uint8_t twoSided = 0) {
        ZD_MATERIAL m = {};
        ZD_SetMaterialName(&m, name);
        ZD_SetMaterialType(&m, type);
        ZD_SetMaterialColor(&m, r, g, b);
        ZD_SetMaterialAlpha(&m, alpha);
        ZD_SetMaterialTwoSided(&m, twoSided);
        return ZD_AddMaterial(&m);
    }

    // Writes the back buffer as a PNG named after the running test.
    void SaveFrame(const std::string& suffix = "") {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
        for (char& c : name)
            if (c == '/') c = '_';
        EXPECT_FALSE(
            WriteTestPng(name, BackBuffer(), zdEngine.screenWidth, zdEngine.screenHeight).empty());
    }

    // The back buffer's size; a suite may choose another before SetUp.
    int frameWidth = kWidth, frameHeight = kHeight;
    ZD_CAMERA* camera = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DDevice8* recorder = nullptr;
};

// The device states of a switch to the software pipeline, as the recording device shows them.
inline std::vector<std::string> SoftwarePipelineStates() {
    std::vector<std::string> calls = {"SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE)",
                                      "SetRenderState(D3DRS_NORMALIZENORMALS, 0)",
                                      "SetPixelShader(0x00000000)"};
    for (int stage = 0; stage < 8; ++stage)
        calls.push_back("SetTextureStageState(" + std::to_string(stage) +
                        ", D3DTSS_TEXCOORDINDEX, " + std::to_string(stage) + ")");
    calls.push_back("SetRenderState(D3DRS_SPECULARENABLE, 0)");
    return calls;
}

// A segment built in camera space: its vertices are transformed by the identity, so they are
// where they are put. Faces wind clockwise on the screen (front-facing) when their corners are
// given right, then down.
struct TestMesh {
    std::vector<ZD_VERTEX> vertices;
    std::vector<ZD_SCREEN_VERTEX> work;
    std::vector<ZD_FACE> faces;
    std::vector<std::vector<float>> sets; // extra coordinate sets, six floats per face
    float* setPointers[7] = {};

    int Point(float x, float y, float z) {
        ZD_VERTEX v = {};
        v.x = x;
        v.y = y;
        v.z = z;
        v.normal[2] = -1024;
        vertices.push_back(v);
        return (int)vertices.size() - 1;
    }
    // A face with per-corner coordinates (u0, v0, u1, v1, u2, v2).
    ZD_FACE& Face(int a, int b, int c, int material, uint8_t flags = 0,
                  std::initializer_list<float> uv = {0, 0, 1, 0, 0, 1}) {
        ZD_FACE f = {};
        f.material = f.material2 = (uint16_t)material;
        f.cornerIndex[0] = a;
        f.cornerIndex[1] = b;
        f.cornerIndex[2] = c;
        f.flags = flags;
        const float* t = uv.begin();
        for (int k = 0; k < 3; ++k) {
            f.u[k] = t[2 * k];
            f.v[k] = t[2 * k + 1];
        }
        faces.push_back(f);
        return faces.back();
    }
    // Adds an extra coordinate set: one (u0, v0, u1, v1, u2, v2) group per face.
    // Stored per face as u[3] then v[3].
    void Set(const std::vector<std::vector<float>>& perFace) {
        std::vector<float> set;
        for (const std::vector<float>& uv : perFace) {
            for (int k = 0; k < 3; ++k) set.push_back(uv[2 * k]);
            for (int k = 0; k < 3; ++k) set.push_back(uv[2 * k + 1]);
        }
        sets.push_back(set);
    }
    // Links the records and transforms the vertices (identity: camera space).
    void Transform() {
        work.assign(vertices.size(), ZD_SCREEN_VERTEX{});
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i].work = &work[i];
        for (ZD_FACE& f : faces)
            for (int k = 0; k < 3; ++k) f.corner[k] = &vertices[(size_t)f.cornerIndex[k]];
        ZD_MATRIX identity = {};
        identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1;
        ZD_TransformVertices(vertices.data(), work.data(), (int)vertices.size(), &identity);
    }
    // Draws every face through driver slot 31, as the segment drawing hands them over.
    void Draw() {
        ZD_RENDER_STATE& rs = zdRenderState;
        for (size_t i = 0; i < sets.size(); ++i) setPointers[i] = sets[i].data();
        rs.layerSetCount = (int)sets.size();
        rs.layerSets = sets.empty() ? nullptr : setPointers;
        rs.collapseMap = nullptr;
        rs.collapseOrder = nullptr;
        ZD_SetVertexFormat(ZD_FVF_TLVERTEX);
        zdDriver.ZD_RenderFaceList(faces.data(), vertices.data(), work.data(), (int)faces.size());
    }
    // A front-facing quad of two faces from (x0, y0) right to x1 and down to y1 at depth z, with
    // coordinates 0..1 across it.
    void Quad(float x0, float y0, float x1, float y1, float z, int material) {
        const int a = Point(x0, y0, z), b = Point(x1, y0, z), c = Point(x1, y1, z),
                  d = Point(x0, y1, z);
        Face(a, b, d, material, 0, {0, 0, 1, 0, 0, 1});
        Face(b, c, d, material, 0, {1, 0, 1, 1, 0, 1});
    }
};

// A screen vertex at a camera-space point, projected the way the segment transform does it.
inline ZD_SCREEN_VERTEX CameraPoint(float x, float y, float z) {
    ZD_VERTEX vertex = {};
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    ZD_SCREEN_VERTEX work = {};
    ZD_MATRIX identity = {};
    identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1;
    ZD_TransformVertices(&vertex, &work, 1, &identity);
    return work;
}
