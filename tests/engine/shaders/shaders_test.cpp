// Shader records: lists and lookup, creation from text on the recording device with its message
// boxes, and constants sent by type.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/shaders/shader_declaration.h"
#include "platform/win32/headless/headless.h"
#include "zdtest/shader_fixture.h"

namespace {

TEST_F(ShaderTest, RecordsAreAppendedAndFoundByNameInAnyCase) {
    // Records are appended in creation order, and lookup is a case-insensitive match on the whole
    // name. The duplicate "TWEENSHADE" is listed, but the earlier record is found first.
    Start();
    EXPECT_EQ(ZD_FindVertexShader("a"), nullptr);
    ZD_VERTEX_SHADER* first = VertexShader("TweenShade", PassThroughVertexShader());
    ZD_VERTEX_SHADER* second = VertexShader("Other", PassThroughVertexShader());
    ZD_VERTEX_SHADER* twin = VertexShader("TWEENSHADE", PassThroughVertexShader());
    EXPECT_EQ(zdShaders.vertexShaders, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, twin);
    EXPECT_EQ(ZD_FindVertexShader("tweenshade"), first);
    EXPECT_EQ(ZD_FindVertexShader("OTHER"), second);
    // Unlike segment lookup, a prefix does not match.
    EXPECT_EQ(ZD_FindVertexShader("Tween"), nullptr);
    EXPECT_EQ(ZD_FindVertexShader(""), nullptr);
    EXPECT_EQ(ZD_FindVertexShader(nullptr), nullptr);
    ZD_PIXEL_SHADER* pixel = PixelShader("Tint", TintPixelShader());
    // Pixel shaders are looked up in their own list, so a vertex shader's name finds nothing
    // there.
    EXPECT_EQ(ZD_FindPixelShader("tINT"), pixel);
    EXPECT_EQ(ZD_FindPixelShader("TweenShade"), nullptr);

    // Materials find their shaders by name whenever they ask.
    ZD_MATERIAL material = {};
    EXPECT_EQ(ZD_MaterialVertexShader(&material), nullptr);
    // The material keeps only a name, and each query repeats the lookup. After renaming to
    // "Missing" the query gives null, not the earlier record.
    ZD_SetMaterialVertexShader(&material, "other");
    ZD_SetMaterialPixelShader(&material, "tint");
    EXPECT_EQ(ZD_MaterialVertexShader(&material), second);
    EXPECT_EQ(ZD_MaterialPixelShader(&material), pixel);
    ZD_SetMaterialVertexShader(&material, "Missing");
    EXPECT_EQ(ZD_MaterialVertexShader(&material), nullptr);
    EXPECT_EQ(ZD_MaterialVertexShader(nullptr), nullptr);
}

// A deleted record leaves its list and the device, with everything it owned; a record that is
// not listed is left alone.
TEST_F(ShaderTest, DeletedShadersLeaveTheirListAndTheDevice) {
    Start();
    // Taken after Start, so only the shader records made below are counted.
    const int blocks = ZD_MemBlockCount();
    ZD_VERTEX_SHADER* a = VertexShader("A", PassThroughVertexShader(), 1, "",
                                       {{0, ZD_VS_CONSTANT_CUSTOM, {1, 2, 3, 4}}});
    ZD_VERTEX_SHADER* b = VertexShader("B", PassThroughVertexShader());
    ZD_VERTEX_SHADER* c = VertexShader("C", PassThroughVertexShader());
    ZD_PIXEL_SHADER* p = PixelShader("P", TintPixelShader(), {{1, 1, {0, 0, 0, 1}}});
    // Only b and p are created on the device. a and c stay unlisted there and have handle 0.
    ZD_CreateVertexShader(b, ZD_DefaultShaderDeclaration(b->flags));
    ZD_CreatePixelShader(p);
    const DWORD vertexHandle = b->handle, pixelHandle = p->handle;
    ASSERT_NE(vertexHandle, 0u);
    // Recording starts after creation, so only the delete calls are captured.
    Record();
    ZD_DeleteVertexShader(b);
    ZD_DeletePixelShader(p);
    char expected[2][40];
    // The recorded text shows the handle as eight hex digits.
    snprintf(expected[0], sizeof(expected[0]), "DeleteVertexShader(0x%08X)",
             (unsigned)vertexHandle);
    snprintf(expected[1], sizeof(expected[1]), "DeletePixelShader(0x%08X)", (unsigned)pixelHandle);
    EXPECT_EQ(Calls(), (std::vector<std::string>{expected[0], expected[1]}));
    // The device itself now refuses the deleted handles.
    EXPECT_NE(real->SetVertexShader(vertexHandle), D3D_OK);
    EXPECT_NE(real->SetPixelShader(pixelHandle), D3D_OK);
    // b is unlinked from between a and c, and the only pixel record is gone.
    EXPECT_EQ(zdShaders.vertexShaders, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(zdShaders.pixelShaders, nullptr);
    EXPECT_EQ(ZD_FindVertexShader("B"), nullptr);

    // The head, then the last record.
    ZD_DeleteVertexShader(a);
    EXPECT_EQ(zdShaders.vertexShaders, c);
    ZD_DeleteVertexShader(c);
    EXPECT_EQ(zdShaders.vertexShaders, nullptr);
    // Back to the starting count, so a's constant array was freed with it.
    EXPECT_EQ(ZD_MemBlockCount(), blocks);

    // Records never listed, and null, change nothing.
    ZD_VERTEX_SHADER listed = {};
    ZD_VERTEX_SHADER* kept = VertexShader("Kept", PassThroughVertexShader());
    // A stack record that is not in the list, and null, leave the list untouched.
    ZD_DeleteVertexShader(&listed);
    ZD_DeleteVertexShader(nullptr);
    ZD_PIXEL_SHADER loose = {};
    ZD_DeletePixelShader(&loose);
    ZD_DeletePixelShader(nullptr);
    EXPECT_EQ(zdShaders.vertexShaders, kept);
    EXPECT_EQ(kept->next, nullptr);
}

TEST_F(ShaderTest, ShadersAreCreatedFromTheirText) {
    Start();
    // Recording before creation captures the device's create calls.
    Record();
    ZD_VERTEX_SHADER* vs = VertexShader("Pass", PassThroughVertexShader());
    ZD_PIXEL_SHADER* ps = PixelShader("Tint", TintPixelShader());
    // flags is passed as the stage count, giving the default declaration for that many coordinate
    // sets.
    ZD_CreateVertexShader(vs, ZD_DefaultShaderDeclaration(vs->flags));
    ZD_CreatePixelShader(ps);
    EXPECT_NE(vs->handle, 0u);
    EXPECT_NE(ps->handle, 0u);
    // The default profile runs vertex shaders on the card: no usage flags.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CreateVertexShader(0)", "CreatePixelShader()"}));
    EXPECT_TRUE(HeadlessBoxes().empty());
    // The device took the shader as assembled.
    EXPECT_EQ(real->SetVertexShader(vs->handle), D3D_OK);
    EXPECT_EQ(real->SetPixelShader(ps->handle), D3D_OK);

    // Nothing happens without a declaration or a record.
    ZdClearRecordedCalls(recorder);
    // A flags value of 0 gets no default declaration (null), so creation is skipped: no device
    // call, no box, and the handle stays 0.
    ZD_VERTEX_SHADER* none = VertexShader("None", PassThroughVertexShader(), 0);
    ZD_CreateVertexShader(none, ZD_DefaultShaderDeclaration(none->flags));
    ZD_CreateVertexShader(nullptr, ZD_DefaultShaderDeclaration(1));
    ZD_CreatePixelShader(nullptr);
    EXPECT_EQ(none->handle, 0u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(HeadlessBoxes().empty());
}

TEST_F(ShaderTest, WithoutVertexShadersOnTheCardTheyRunInSoftware) {
    // A profile with vertex shader version 0 has no hardware vertex shaders.
    Start(ZdProfileWithShaderVersions(0, D3DPS_VERSION(1, 4)));
    Record();
    ZD_VERTEX_SHADER* vs = VertexShader("Pass", PassThroughVertexShader());
    ZD_CreateVertexShader(vs, ZD_DefaultShaderDeclaration(1));
    EXPECT_NE(vs->handle, 0u);
    // Usage 16 is the software-processing flag.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CreateVertexShader(16)"}));
}

struct BadShaderCase {
    const char* what;
    bool vertex;
    const char* text;
    const char* caption;
    const char* boxText; // a part of the box's text
};

TEST_F(ShaderTest, TextsThatDoNotAssembleShowTheErrorAndLeaveNoHandle) {
    const BadShaderCase cases[] = {
        {"garbage vertex text", true, "this is not a shader", "Vertex Shader Compiler Error",
         "line 1"},
        {"garbage pixel text", false, "ps.1.1\nmul r0, v0, q9\n", "Pixel Shader Compiler Error",
         "line 2"},
        {"empty vertex text", true, "", "Vertex Shader Compiler Error", "no text"},
        {"empty pixel text", false, "", "Pixel Shader Compiler Error", "no text"},
    };
    Start();
    Record();
    for (const BadShaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes and calls are cleared per case, so the counts below belong to this case alone.
        HeadlessReset();
        ZdClearRecordedCalls(recorder);
        uint32_t handle = 1;
        if (c.vertex) {
            ZD_VERTEX_SHADER* s = VertexShader("Bad", c.text);
            // A failed creation resets the handle to 0 rather than keeping 77.
            s->handle = 77; // a stale handle from before is not kept
            ZD_CreateVertexShader(s, ZD_DefaultShaderDeclaration(1));
            handle = s->handle;
        } else {
            ZD_PIXEL_SHADER* s = PixelShader("Bad", c.text);
            ZD_CreatePixelShader(s);
            handle = s->handle;
        }
        EXPECT_EQ(handle, 0u);
        EXPECT_TRUE(Calls().empty()); // the device is never asked
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        const HeadlessBox& box = HeadlessBoxes()[0];
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_NE(box.text.find(c.boxText), std::string::npos) << box.text;
        EXPECT_EQ(box.owner, window);
        // The box is raised system-modal and brought to the foreground, owned by the fixture's
        // window.
        EXPECT_EQ(box.flags & (MB_SYSTEMMODAL | MB_SETFOREGROUND),
                  (UINT)(MB_SYSTEMMODAL | MB_SETFOREGROUND));
    }
}

TEST_F(ShaderTest, ACodeTheDeviceRefusesShowsInvalidShader) {
    // A card of pixel shader 1.1 refuses a 1.4 shader that assembles.
    Start(ZdProfileWithShaderVersions(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1)));
    // The text assembles, so the failure comes from the device: the box shows a fixed text, with
    // the error name as its caption.
    ZD_PIXEL_SHADER* ps = PixelShader("New", "ps.1.4\ntexld r0, t0\n");
    ZD_CreatePixelShader(ps);
    EXPECT_EQ(ps->handle, 0u);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "Invalid Shader!");
    EXPECT_EQ(HeadlessBoxes()[0].caption, "D3DERR_INVALIDCALL");
}

// The four floats of each register a recorded constant call sent.
std::vector<float> SentFloats(const ZdRecordedCall& call) {
    // Each register is four floats, so the byte count divided by 4 gives the float count.
    std::vector<float> values(call.data.size() / 4);
    memcpy(values.data(), call.data.data(), values.size() * 4);
    return values;
}

struct ConstantCase {
    int32_t type;
    int32_t registerIndex;
    std::vector<float> sent; // empty: nothing is sent
};

TEST_F(ShaderTest, VertexConstantsAreSentByType) {
    Start();
    // World: the numbers 1 to 16 row by row; view: a scale of 2 with x moved by 5 per w;
    // projection: z halved.
    D3DMATRIX world, view = {}, projection = {};
    // World m[i/4][i%4] = i+1. World times view gives row 0 as (2·1 + 5·4, 4, 6, 4) = (22, 4, 6,
    // 4), which is sent transposed as the first column 22, 50, 78, 106.
    for (int i = 0; i < 16; i++) world.m[i / 4][i % 4] = (float)(i + 1);
    view.m[0][0] = view.m[1][1] = view.m[2][2] = 2;
    view.m[3][0] = 5;
    view.m[3][3] = 1;
    projection.m[0][0] = projection.m[1][1] = projection.m[3][3] = 1;
    projection.m[2][2] = 0.5f;
    zdEngine.device->SetTransform(D3DTS_WORLD, &world);
    zdEngine.device->SetTransform(D3DTS_VIEW, &view);
    zdEngine.device->SetTransform(D3DTS_PROJECTION, &projection);
    // Two active lights; the first with a direction in the engine's normal scale.
    ZD_LIGHT_SET& active = zdLightState.activeLights;
    ZD_InitLightSet(&active, 2);
    active.count = 2;
    // 1024 is one unit in the engine's normal scale, so (1024, 0, -512) is sent as (1, 0, -0.5).
    active.lights[0].direction[0] = 1024;
    active.lights[0].direction[2] = -512;
    active.lights[0].colour[0] = 255;
    active.lights[0].colour[1] = 128;
    active.lights[0].colour[2] = 0;
    active.lights[1].position[0] = 1;
    active.lights[1].position[1] = 2;
    active.lights[1].position[2] = 3;
    ZD_CAMERA camera = {};
    camera.position[0] = 4;
    camera.position[1] = 5;
    camera.position[2] = 6;
    zdCameraState.currentCamera = &camera;
    ZD_InitMaterials(2);
    // Colour channels are sent divided by 255: (255, 0, 127.5) becomes (1, 0, 0.5).
    ZD_SetMaterialColor(&zdMaterials.materials[1], 255, 0, 127.5f);
    zdRenderState.material = &zdMaterials.materials[1];

    const ConstantCase cases[] = {
        {ZD_VS_CONSTANT_NOTHING, 0, {}},
        // The fourth float of a light value keeps what the register held (7 from the custom
        // values just before).
        {ZD_VS_CONSTANT_CUSTOM, 20, {9, 9, 9, 7}},
        {1, 20, {1, 0, -0.5f, 7}},
        {9, 21, {255, 128, 0, 0}},
        {18, 22, {1, 2, 3, 0}},
        // A light the active table does not hold sends zeros.
        {3, 20, {0, 0, 0, 7}},
        {24, 23, {0, 0, 0, 0}},
        {ZD_VS_CONSTANT_TRANSFORMATION,
         0,
         {22, 50, 78, 106, 4, 12, 20, 28, 3, 7, 11, 15, 4, 8, 12, 16}},
        {ZD_VS_CONSTANT_WORLD, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {ZD_VS_CONSTANT_VIEW, 8, {2, 0, 0, 5, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}},
        {ZD_VS_CONSTANT_PROJECTION, 12, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}},
        // "Inverse World Matrix" is the world matrix transposed, not inverted.
        {ZD_VS_CONSTANT_INVERSE_WORLD, 4, {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}},
        {ZD_VS_CONSTANT_WORLD_VIEW,
         16,
         {22, 50, 78, 106, 4, 12, 20, 28, 6, 14, 22, 30, 4, 8, 12, 16}},
        {ZD_VS_CONSTANT_CAMERA_LOCATION, 10, {4, 5, 6, 0}},
        {ZD_VS_CONSTANT_SEGMENT_LOCATION, 11, {0, 0, 0, 0}},
        {ZD_VS_CONSTANT_HALF_VECTOR, 30, {}},
        {ZD_VS_CONSTANT_EYE_VECTOR, 31, {}},
        {ZD_VS_CONSTANT_MATERIAL_COLOR, 95, {1, 0, 0.5f, 0}},
        // Registers that leave the 96 staging registers send nothing.
        {ZD_VS_CONSTANT_WORLD, 93, {}},
        {ZD_VS_CONSTANT_CUSTOM, 96, {}},
        {ZD_VS_CONSTANT_CUSTOM, -1, {}},
        {ZD_VS_CONSTANT_TYPES, 0, {}},
    };
    std::vector<ZD_SHADER_CONSTANT> constants;
    for (const ConstantCase& c : cases)
        constants.push_back({c.registerIndex, c.type, {9, 9, 9, 7}});
    ZD_VERTEX_SHADER* vs =
        VertexShader("Constants", PassThroughVertexShader(), 1, "", std::move(constants));
    Record();
    for (int n = 0; n < (int)std::size(cases); n++) {
        const ConstantCase& c = cases[n];
        SCOPED_TRACE("type " + std::to_string(c.type) + " in register " +
                     std::to_string(c.registerIndex));
        ZdClearRecordedCalls(recorder);
        // Cases run in table order, so a later case sees the registers earlier ones set.
        ZD_ApplyVertexShaderConstant(vs, n);
        // Matrices are read back from the device first.
        std::vector<ZdRecordedCall> calls;
        // Only the send calls are kept, since matrix types also read transforms back from the
        // device.
        for (const ZdRecordedCall& call : *ZdRecordedCalls(recorder))
            if (call.method == "SetVertexShaderConstant") calls.push_back(call);
        if (c.sent.empty()) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        // The recorded text gives the start register and the register count, which is the floats
        // divided by 4.
        EXPECT_EQ(calls[0].text, "SetVertexShaderConstant(" + std::to_string(c.registerIndex) +
                                     ", " + std::to_string(c.sent.size() / 4) + ")");
        EXPECT_EQ(SentFloats(calls[0]), c.sent);
    }
    // Constant numbers outside the record send nothing.
    ZdClearRecordedCalls(recorder);
    // One past the last record, -1 and a null shader all send nothing.
    ZD_ApplyVertexShaderConstant(vs, (int32_t)std::size(cases));
    ZD_ApplyVertexShaderConstant(vs, -1);
    ZD_ApplyVertexShaderConstant(nullptr, 0);
    EXPECT_TRUE(Calls().empty());
    // The device holds what was sent last: the camera location changed register 10 only.
    float registers[12][4];
    // Reads registers 8 to 19 back from the device, with view at 8 to 11 and the camera location
    // written over register 10.
    real->GetVertexShaderConstant(8, registers, 12);
    EXPECT_EQ(std::vector<float>(registers[2], registers[2] + 4), (std::vector<float>{4, 5, 6, 0}));
    // The view matrix's rows around it are intact.
    EXPECT_EQ(std::vector<float>(registers[0], registers[0] + 4), (std::vector<float>{2, 0, 0, 5}));
    EXPECT_EQ(std::vector<float>(registers[1], registers[1] + 4), (std::vector<float>{0, 2, 0, 0}));
    // Restores the globals this test pointed at stack and fixture data.
    zdCameraState.currentCamera = nullptr;
    ZD_FreeLightSet(&active);
    zdRenderState.material = nullptr;
    ZD_FreeMaterials();
}

TEST_F(ShaderTest, PixelConstantsSendOnlyCustomValues) {
    Start();
    ZD_PIXEL_SHADER* ps = PixelShader("Tint", TintPixelShader(),
                                      {{1, ZD_PS_CONSTANT_CUSTOM, {0.5f, 0.25f, 1, 1}},
                                       {2, ZD_PS_CONSTANT_NOTHING, {1, 1, 1, 1}},
                                       {8, ZD_PS_CONSTANT_CUSTOM, {1, 1, 1, 1}},
                                       {7, ZD_PS_CONSTANT_CUSTOM, {1, 2, 3, 4}}});
    Record();
    // Index 4 is past the four records. Only CUSTOM records are sent, so register 2 (NOTHING) is
    // skipped. Register 8 is not sent while 7 is.
    for (int n = 0; n < 5; n++) ZD_ApplyPixelShaderConstant(ps, n);
    const std::vector<ZdRecordedCall>& calls = *ZdRecordedCalls(recorder);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "SetPixelShaderConstant(1, 1)");
    EXPECT_EQ(SentFloats(calls[0]), (std::vector<float>{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(calls[1].text, "SetPixelShaderConstant(7, 1)");
    EXPECT_EQ(SentFloats(calls[1]), (std::vector<float>{1, 2, 3, 4}));

    // Values of the caller's own go straight to the device.
    ZdClearRecordedCalls(recorder);
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two registers starting at 40, so all eight floats are sent in one call.
    ZD_SetVertexShaderConstant(40, values, 2);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], "SetVertexShaderConstant(40, 2)");
    EXPECT_EQ(SentFloats(ZdRecordedCalls(recorder)->at(0)), std::vector<float>(values, values + 8));
}

} // namespace
