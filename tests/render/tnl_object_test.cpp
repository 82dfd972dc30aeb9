// The hardware path's buffers and streams, the object data built from faces (groups, shared
// vertices, node splits, vertex formats, the bytes written), data read from object files, the
// entities' index sets and their level-of-detail rewrite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/shaders/shaders.h"
#include "tnl_fixture.h"

namespace {

class TnlBuffers : public TnlFixture {};

// Checks the vertex-buffer ceiling. 65535 vertices at a 36-byte stride give a managed buffer of 36
// × 65535 = 2,359,260 bytes with the asked format. Asking for 65536 returns null, and the empty
// call list after Record shows the device was never asked.
TEST_F(TnlBuffers, VertexBuffersStopAt65535VerticesWithoutAskingTheDevice) {
    IDirect3DVertexBuffer8* largest = MakeVertexBuffer(0x152, 36, 65535, 0);
    ASSERT_NE(largest, nullptr);
    D3DVERTEXBUFFER_DESC desc;
    largest->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 36u * 65535);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.FVF, 0x152u);
    // The buffer is released before recording starts, so its release calls are not counted among
    // the calls checked below.
    ZD_ReleaseBuffer(largest);
    Record();
    EXPECT_EQ(MakeVertexBuffer(0x152, 36, 65536, 0), nullptr);
    EXPECT_TRUE(Calls().empty());
}

// Software processing is used when the device lacks hardware transform-and-lighting or the caller
// passes the software flag. The write-only usage comes only from the setting. Index buffers share
// the vertex buffers' usage rule.
TEST_F(TnlBuffers, UsageFollowsTheDeviceTheSoftwareFlagAndTheWriteOnlyOption) {
    struct Case {
        int hardwareTnL, software, writeOnly;
        DWORD usage;
    } cases[] = {
        {1, 0, 0, 0},
        {1, 1, 0, D3DUSAGE_SOFTWAREPROCESSING},
        {0, 0, 0, D3DUSAGE_SOFTWAREPROCESSING},
        {0, 1, 1, D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_WRITEONLY},
        {1, 0, 1, D3DUSAGE_WRITEONLY},
    };
    for (const Case& c : cases) {
        zdEngine.hardwareTnL = c.hardwareTnL;
        zdSettings.writeOnlyBuffers = (uint8_t)c.writeOnly;
        IDirect3DVertexBuffer8* vb = MakeVertexBuffer(0x112, 32, 3, c.software);
        IDirect3DIndexBuffer8* ib = MakeIndexBuffer(7, c.software);
        D3DVERTEXBUFFER_DESC vd;
        D3DINDEXBUFFER_DESC id;
        vb->GetDesc(&vd);
        ib->GetDesc(&id);
        EXPECT_EQ(vd.Usage, c.usage) << c.hardwareTnL << c.software << c.writeOnly;
        EXPECT_EQ(id.Usage, c.usage);
        // The index buffer was made for 7 indices: 7 × 2 bytes of D3DFMT_INDEX16 give 14.
        EXPECT_EQ(id.Size, 14u);
        EXPECT_EQ(id.Format, D3DFMT_INDEX16);
        EXPECT_EQ(id.Pool, D3DPOOL_MANAGED);
        ZD_ReleaseBuffer(vb);
        ZD_ReleaseBuffer(ib);
    }
    // zdSettings outlives the test, so the write-only option is put back for the suites that
    // follow.
    zdSettings.writeOnlyBuffers = 0;
}

// EXPECT_EXIT runs each block in a child process. The stderr redirection is set inside the block
// so that it takes effect in the child whose output is matched. The sizes ask for far more than
// the device gives: 1 MiB × 65535 vertices, and 2^28 indices of 2 bytes.
TEST_F(TnlBuffers, ABufferTheDeviceRefusesEndsTheProgramWithTheResultsName) {
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            MakeVertexBuffer(0x112, 1 << 20, 65535, 0);
        },
        testing::ExitedWithCode(1), "\\[D3DERR_OUTOFVIDEOMEMORY\\] \\[MakeVertexBuffer\\]");
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            MakeIndexBuffer(1 << 28, 0);
        },
        testing::ExitedWithCode(1), "\\[D3DERR_OUTOFVIDEOMEMORY\\] \\[MakeIndexBuffer\\]");
}

// Mode 1 is software processing, sent as D3DRS_SOFTWAREVERTEXPROCESSING 1. A shader on a device of
// version 0.0 yields result 0 unless forced, and forcing gives mode 1.
TEST_F(TnlBuffers, VertexProcessingIsSentOnlyOnAChangeAndRebindsTheRecordedStreams) {
    struct Case {
        int hardwareTnL;
        DWORD shaderVersion;
        int shader, force;
        int result, mode;
    } cases[] = {
        {1, D3DVS_VERSION(1, 1), 0, 0, 1, 0}, {1, D3DVS_VERSION(1, 1), 0, 1, 1, 1},
        {0, D3DVS_VERSION(1, 1), 0, 0, 1, 1}, {1, D3DVS_VERSION(1, 1), 1, 0, 1, 0},
        {1, D3DVS_VERSION(0, 0), 1, 0, 0, 0}, {1, D3DVS_VERSION(0, 0), 1, 1, 1, 1},
    };
    IDirect3DVertexBuffer8* vb = MakeVertexBuffer(0x112, 32, 3, 0);
    for (const Case& c : cases) {
        zdEngine.hardwareTnL = c.hardwareTnL;
        zdEngine.vertexShaderVersion = (int)c.shaderVersion;
        // -1 matches no mode, so the first select of each case always sends the render state.
        zdRenderState.vertexProcessing = -1;
        // Stream 0 is bound before recording, so its rebind after the mode change shows up as the
        // second recorded call.
        ZD_SetStreamSource(0, vb, 32);
        Record();
        EXPECT_EQ(ZD_SelectVertexProcessing(c.shader, c.force), c.result);
        // The repeated call with unchanged inputs must send nothing; the two-call count below
        // proves it.
        EXPECT_EQ(ZD_SelectVertexProcessing(c.shader, c.force), c.result);
        EXPECT_EQ(zdRenderState.vertexProcessing, c.mode);
        std::vector<std::string> calls = Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], std::string("SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, ") +
                                (c.mode ? "1)" : "0)"));
        EXPECT_EQ(calls[1].rfind("SetStreamSource(0, ", 0), 0u) << calls[1];
        StopRecording();
    }
    ZD_ReleaseBuffer(vb);
}

// Freeing the object's hardware data clears stream 0's record. A later mode change therefore
// rebinds no buffer that has already been released.
TEST_F(TnlBuffers, AReleasedBufferIsNeverBoundAgain) {
    ZdoObject description;
    description.materials = {TnlMaterial("grey", T_GOURAUD)};
    description.segments = {ZdoGridSegment("grid", 2, 1)};
    ZD_OBJECT* obj = Load(description);
    ASSERT_TRUE(obj && obj->tnl);
    ZD_TNL_NODE* node = Nodes(obj)[0];
    ZD_SetStreamSource(0, node->vertexBuffer, node->stride);
    ZD_FreeObjectTnl(obj);
    EXPECT_EQ(zdStreamSources[0].buffer, nullptr);
    zdRenderState.vertexProcessing = -1;
    Record();
    ZD_SelectVertexProcessing(0, 0);
    for (const std::string& call : Calls())
        EXPECT_EQ(call.find("SetStreamSource"), std::string::npos);
}

// 51 / 255 gives the diffuse green of 0.2. Specular is enabled only for a nonzero power: 0 sends 0
// and 8 sends 1, as the second of the two recorded calls.
TEST_F(TnlBuffers, TheDeviceMaterialAndSpecularFollowTheEngineMaterial) {
    ZD_MATERIAL m = {};
    m.colour[0] = 255;
    m.colour[1] = 51;
    m.colour[2] = 0;
    m.colour[3] = 255;
    m.specular[0] = m.specular[1] = m.specular[2] = 255;
    for (float power : {0.0f, 8.0f}) {
        m.specularPower = power;
        Record();
        ZD_SetD3DMaterial(&m);
        std::vector<std::string> calls = Calls();
        StopRecording();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1], power ? "SetRenderState(D3DRS_SPECULARENABLE, 1)"
                                  : "SetRenderState(D3DRS_SPECULARENABLE, 0)");
        D3DMATERIAL8 got;
        zdEngine.device->GetMaterial(&got);
        EXPECT_FLOAT_EQ(got.Diffuse.g, 0.2f);
        EXPECT_FLOAT_EQ(got.Ambient.r, 1.0f);
        EXPECT_FLOAT_EQ(got.Ambient.a, 0.0f);
        EXPECT_FLOAT_EQ(got.Power, power);
    }
}

// Environment map on stage 0 with axis 1 and a bump matrix. The transform mode is set to 1 for the
// call and put back afterwards, since the render state is global.
TEST_F(TnlBuffers, PixelShaderMaterialsMapTheEnvironmentByTheStagesAxis) {
    ZD_MATERIAL m = {};
    m.envMap[0] = 1;
    m.envMapAxis[0] = 1;
    m.bumpMatrix[1] = 0.5f;
    zdRenderState.material = &m;
    zdRenderState.transformMode = 1;
    Record();
    ZD_SetupPixelShaderMaterial(1);
    std::vector<std::string> calls = Calls();
    StopRecording();
    zdRenderState.transformMode = 0;
    auto has = [&](const std::string& text) {
        return std::find(calls.begin(), calls.end(), text) != calls.end();
    };
    EXPECT_TRUE(
        has("SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL|0)"));
    EXPECT_TRUE(has("SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1)"));
    EXPECT_TRUE(has("SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW)"));
    EXPECT_TRUE(has("SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)"));
    EXPECT_EQ(zdRenderState.boundMaterial, &m);
    // -1 leaves the cached state unknown, so the next state set is sent again.
    EXPECT_EQ(zdRenderState.cachedState, -1);
    // The stage-0 matrix turns a camera-space normal into u = 0.5 + 0.5 nx, v = 0.5 - 0.5 nz.
    D3DMATRIX t;
    zdEngine.device->GetTransform(D3DTS_TEXTURE0, &t);
    // A worked normal (0.6, 0, 0.8) should give u = 0.5 + 0.3 = 0.8 and v = 0.5 - 0.4 = 0.1.
    const float n[4] = {0.6f, 0.0f, 0.8f, 1.0f};
    float uv[2];
    for (int c = 0; c < 2; ++c)
        uv[c] = n[0] * t.m[0][c] + n[1] * t.m[1][c] + n[2] * t.m[2][c] + n[3] * t.m[3][c];
    EXPECT_FLOAT_EQ(uv[0], 0.5f + 0.5f * 0.6f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f - 0.5f * 0.8f);
    DWORD bump = 0;
    zdEngine.device->GetTextureStageState(2, D3DTSS_BUMPENVMAT01, &bump);
    float value;
    // Texture-stage states carry floats as raw DWORD bits, so the bits are copied into a float
    // rather than converted.
    memcpy(&value, &bump, 4);
    EXPECT_EQ(value, 0.5f);
}

// ---- Object data ----

class TnlBuild : public TnlFixture {};

// Only materials 5 and 2 are used, so two groups result, ordered by material number. The faces are
// reordered in place to match.
TEST_F(TnlBuild, FacesAreSortedIntoOneGroupPerMaterialWithTheirExtraSets) {
    ZdoObject description;
    for (int m = 0; m < 6; ++m)
        description.materials.push_back(TnlMaterial(("m" + std::to_string(m)).c_str(), T_GOURAUD));
    ZdoSegment seg;
    for (int i = 0; i < 4; ++i) seg.vertices.push_back({(float)i, 0, 10, {0, 0, -1024}});
    const uint16_t materials[4] = {5, 2, 5, 2};
    std::vector<float> set;
    for (int f = 0; f < 4; ++f) {
        seg.faces.push_back(TnlFace(0, 1, 2, materials[f]));
        for (int k = 0; k < 6; ++k) set.push_back((float)(f * 10 + k) / 255.0f);
    }
    seg.extraUV = {set};
    description.segments = {seg};
    // Loading in the software pipeline builds no hardware data, so ZD_BuildObjectTnl is called
    // explicitly on the loaded object.
    ZD_OBJECT* obj = Load(description, false);
    ASSERT_TRUE(obj);
    ZD_SEGMENT& s = obj->segments[0];
    ZD_BuildObjectTnl(obj);
    const ZD_TNL_SEGMENT& tnl = obj->tnl[0];
    ASSERT_EQ(tnl.groupCount, 2);
    EXPECT_EQ(tnl.groups[0].material, 2);
    EXPECT_EQ(tnl.groups[1].material, 5);
    EXPECT_TRUE(s.flags & ZD_SEGMENT_HARDWARE);
    std::vector<int> order;
    for (int f = 0; f < 4; ++f) order.push_back(s.faces[f].material);
    EXPECT_EQ(order, (std::vector<int>{2, 2, 5, 5}));
    // Each face keeps its own entry of the extra set: the entry's first value names its face.
    std::vector<int> owners;
    // The loader scales set values by 255 here, so a face's first entry reads 10 × its original
    // index. For example, 10 gives owner 1, whose material is 2.
    for (int f = 0; f < 4; ++f) owners.push_back((int)std::lround(s.extraUV[0][6 * f] / 10));
    for (int f = 0; f < 4; ++f) EXPECT_EQ(materials[owners[f]], s.faces[f].material);
}

// Two faces sharing corners 1 and 2; the second face's coordinates, colours and normal vary by
// case. A box's faces meet at corners of one position and, often, the same coordinates: each
// face must keep its own normal there, or the box is lit by one face's normal all round.
TEST_F(TnlBuild, VerticesAreSharedByPositionNormalCoordinatesAndForPrelitTypesColour) {
    // Six corners sit over five file vertices. The count is 4 when vertex 4 merges with vertex 1
    // and 5 when it stays apart. Colour splits only the pre-lit type, while a normal splits both.
    struct Case {
        const char* name;
        uint32_t type;
        float u1;         // the second face's u at the shared corner 1
        uint32_t colour1; // its colour there
        int16_t normalX1; // x of the normal of its copy of corner 1 (the same position)
        float x0;         // x of vertex 0 (NaN: never equal)
        int vertices;
    } cases[] = {
        {"equal", T_GOURAUD_TEXTURED8, 1, 0, 0, 0, 4},
        {"other uv", T_GOURAUD_TEXTURED8, 0.5f, 0, 0, 0, 5},
        {"other colour, lit type", T_GOURAUD_TEXTURED8, 1, 0x00FF00, 0, 0, 4},
        {"other colour, pre-lit type", T_RGB_TEXTURED, 1, 0x00FF00, 0, 0, 5},
        {"other normal, lit type", T_GOURAUD_TEXTURED8, 1, 0, 1024, 0, 5},
        {"other normal, pre-lit type", T_RGB_TEXTURED, 1, 0, -1024, 0, 5},
        {"not a number", T_GOURAUD_TEXTURED8, 1, 0, 0, NAN, 4},
    };
    for (const Case& c : cases) {
        ZdoObject description;
        // Materials of a name already in the table keep their type: a name per case.
        description.materials = {TnlMaterial(c.name, c.type)};
        ZdoSegment seg;
        seg.vertices = {{c.x0, 0, 10}, {1, 0, 10}, {0, 1, 10}, {1, 1, 10}, {1, 0, 10}};
        seg.vertices[4].normal[0] = c.normalX1;
        if (c.normalX1) seg.vertices[4].normal[2] = 0;
        // Corner 1 of face 0 is vertex 1, corner 0 of face 1 its copy, vertex 4; both faces
        // share vertex 2.
        seg.faces = {TnlFace(0, 1, 2, 0, {0, 0, 1, 0, 0, 1}),
                     TnlFace(4, 3, 2, 0, {c.u1, 0, 1, 1, 0, 1})};
        // colour[0] is face 1's corner 0, which is vertex 4, the copy of vertex 1. Face 0 gives
        // vertex 1 the coordinates (1, 0), so u1 = 1 lets the two merge.
        seg.faces[1].colour[0] = c.colour1;
        // The reader refuses a file whose positions are no numbers: a NaN corner comes from the
        // program, after the load.
        const bool notANumber = std::isnan(c.x0);
        description.segments = {seg};
        // The file keeps a finite 0; loading in the software pipeline builds nothing, so the build
        // after the NaN is set is the first one.
        if (notANumber) description.segments[0].vertices[0].x = 0;
        ZD_OBJECT* obj = Load(description, !notANumber);
        if (notANumber && obj) {
            obj->segments[0].vertices[0].x = NAN;
            ZD_BuildObjectTnl(obj);
        }
        ASSERT_TRUE(obj && obj->tnl) << c.name;
        ZD_TNL_NODE* node = Nodes(obj)[0];
        // A NaN corner is never shared, but it is only used once here: the other corners are.
        EXPECT_EQ(node->vertexCount, c.vertices) << c.name;
        EXPECT_EQ(node->indexCount, 6);
        EXPECT_EQ(obj->tnl[0].triangleCount, 2);
    }
}

// Standard FVF sizes apply: 0x152 is XYZ, normal, diffuse and one pair (12 + 12 + 4 + 8 = 36). Two
// extra sets make it TEX3 (52). The shader's text XYZ, diffuse, TEX1 gives 12 + 4 + 8 = 24. Empty
// text keeps the default format.
TEST_F(TnlBuild, TheFormatHasOneCoordinatePairPerLayerUnlessTheShaderGivesOne) {
    struct Case {
        const char* shader; // null: the material names none
        const char* format; // the shader's vertex-format text
        int sets;
        DWORD fvf;
        int stride;
    } cases[] = {
        {nullptr, nullptr, 0, 0x152, 36},
        {nullptr, nullptr, 2, 0x352, 52},
        {"vs", "", 2, 0x352, 52},
        {"vs", "D3DFVF_XYZ\nD3DFVF_DIFFUSE\nD3DFVF_TEX1\n", 2, 0x142, 24},
    };
    for (const Case& c : cases) {
        ZdoObject description;
        // Each case's index makes a fresh material name, since a name already in the table keeps
        // its old type.
        const std::string name = "m" + std::to_string(&c - cases);
        ZdoMaterial m = TnlMaterial(name.c_str(), T_GOURTEX_SPEC_ADD);
        if (c.shader) {
            m.vertexShader = name;
            ZdoVertexShader vs;
            vs.name = name;
            vs.flags = 1;
            vs.source = "vs.1.1\nmov oPos, v0\n";
            vs.format = c.format;
            description.vertexShaders = {vs};
        }
        description.materials = {m};
        ZdoSegment seg = ZdoGridSegment("g", 1, 1);
        for (int s = 0; s < c.sets; ++s) seg.extraUV.push_back(std::vector<float>(12, 0.25f));
        description.segments = {seg};
        ZD_OBJECT* obj = Load(description);
        ASSERT_TRUE(obj && obj->tnl);
        ZD_TNL_NODE* node = Nodes(obj)[0];
        EXPECT_EQ(node->fvf, c.fvf) << c.sets << (c.format ? c.format : "-");
        EXPECT_EQ(node->stride, c.stride);
        D3DVERTEXBUFFER_DESC desc;
        node->vertexBuffer->GetDesc(&desc);
        // The buffer holds exactly stride × vertexCount bytes, with no padding.
        EXPECT_EQ(desc.Size, (UINT)(c.stride * node->vertexCount));
    }
}

// 0x252 is XYZ, normal, diffuse and two pairs: 12 + 12 + 4 + 16 = 44 bytes.
TEST_F(TnlBuild, AWrittenVertexHoldsPositionNormalColourAndEveryLayerInFormatOrder) {
    ZdoObject description;
    description.materials = {TnlMaterial("m", T_RGB_TEXTURED)};
    ZdoSegment seg;
    seg.vertices = {{1.5f, -2, 30, {0, 512, -1024}}, {4, 0, 30}, {0, 4, 30}};
    ZdoFace face = TnlFace(0, 1, 2, 0, {0.5f, 0.25f, 1, 0, 0, 1});
    face.colour[0] = 0x00332211; // red 0x11, green 0x22, blue 0x33
    seg.faces = {face};
    seg.extraUV = {{0.125f, 0, 0, 0.75f, 0, 0}};
    description.segments = {seg};
    ZD_OBJECT* obj = Load(description);
    ASSERT_TRUE(obj && obj->tnl);
    ZD_TNL_NODE* node = Nodes(obj)[0];
    ASSERT_EQ(node->fvf, 0x252u);
    ASSERT_EQ(node->stride, 44);
    std::vector<uint8_t> bytes = Bytes(node->vertexBuffer);
    // The file's coordinates are scaled by 255 (no texture), as the software path reads them.
    const float floats[6] = {1.5f, -2, 30, 0, 0.5f, -1};
    // The file colour 0x00332211 comes out with red and blue swapped and alpha set to 0xFF.
    const uint32_t colour = 0xFF112233;
    const float layers[4] = {0.5f * 255, 0.25f * 255, 0.125f * 255, 0.75f * 255};
    std::vector<uint8_t> expected(44);
    memcpy(&expected[0], floats, 24);
    memcpy(&expected[24], &colour, 4);
    memcpy(&expected[28], layers, 16);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 44), expected);
    // segmentVertex maps each node vertex back to its segment vertex.
    EXPECT_EQ(node->segmentVertex[0], 0);
    EXPECT_EQ(Indices(node->indexBuffer, 3), (std::vector<uint16_t>{0, 1, 2}));
}

// No corner is shared, so there are 90,000 distinct vertices. The first node takes 21,844 faces
// (65,532 vertices) and the second the remaining 8,156 (24,468). Each face lies wholly in one
// node.
TEST_F(TnlBuild, AGroupIsSplitBelowTheBufferLimit) {
    // 30,000 faces with corners of their own: 90,000 work vertices.
    ZdoObject description;
    description.materials = {TnlMaterial("m", T_GOURAUD)};
    ZdoSegment seg;
    for (int f = 0; f < 30000; ++f) {
        const float x = (float)f;
        seg.vertices.push_back({x, 0, 10});
        seg.vertices.push_back({x, 1, 10});
        seg.vertices.push_back({x + 1, 0, 10});
        seg.faces.push_back(TnlFace(3 * f, 3 * f + 1, 3 * f + 2, 0));
    }
    description.segments = {seg};
    ZD_OBJECT* obj = Load(description);
    ASSERT_TRUE(obj && obj->tnl);
    std::vector<ZD_TNL_NODE*> nodes = Nodes(obj);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->vertexCount, 65532);
    EXPECT_EQ(nodes[0]->baseVertex, 0);
    EXPECT_EQ(nodes[1]->vertexCount, 90000 - 65532);
    EXPECT_EQ(nodes[1]->baseVertex, 65532);
    EXPECT_EQ(nodes[0]->indexCount + nodes[1]->indexCount, 90000);
    EXPECT_EQ(obj->tnl[0].vertexCount, 90000);
    EXPECT_EQ(obj->tnl[0].triangleCount, 30000);
    EXPECT_EQ(nodes[1]->segmentVertex[0], 65532);
    // Every set of the entity's tables has an index buffer sized for its own node.
    obj->tnl[0].collapseMap = (int32_t*)ZD_MALLOC(4 * 90000);
    obj->tnl[0].collapseOrder = (int32_t*)ZD_MALLOC(4 * 90000);
    ZD_ENTITY* e = Entity(obj);
    ASSERT_TRUE(e && e->indexSets[0] && e->indexSets[1]);
    for (int table = 0; table < 2; ++table) {
        // Each chain is walked in node order. Each link's buffer holds 2 bytes per index of its
        // own node, and the chain ends after the last node.
        const ZD_TNL_INDEX_SET* set = e->indexSets[table][0][0];
        for (ZD_TNL_NODE* node : nodes) {
            ASSERT_TRUE(set);
            D3DINDEXBUFFER_DESC desc;
            set->indexBuffer->GetDesc(&desc);
            EXPECT_EQ(desc.Size, (UINT)node->indexCount * 2);
            set = set->next;
        }
        EXPECT_EQ(set, nullptr);
    }
}

// The plain scan the hash stands in for: the first equal work vertex of the node.
struct ScanNode {
    std::vector<std::vector<float>> keys;
    std::vector<uint16_t> indices;
    int Add(const std::vector<float>& key) {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return (int)i;
        keys.push_back(key);
        return (int)keys.size() - 1;
    }
};

TEST_F(TnlBuild, TheHashSharesExactlyTheVerticesAScanWould) {
    // A fixed seed keeps the random faces the same on every run.
    std::mt19937 random(7);
    ZdoObject description;
    description.materials = {TnlMaterial("m", T_GOURAUD_TEXTURED8)};
    ZdoSegment seg;
    // 40 positions on a grid 7 wide, all at z = -0 except vertex 3 at +0. The hash must join them
    // as == does.
    for (int i = 0; i < 40; ++i) seg.vertices.push_back({(float)(i % 7), (float)(i / 7), -0.0f});
    seg.vertices[3].z = 0.0f; // +0 and -0 compare equal
    std::vector<float> set;
    ScanNode scan;
    for (int f = 0; f < 400; ++f) {
        ZdoFace face;
        for (int k = 0; k < 3; ++k) {
            face.corner[k] = random() % 40;
            face.u[k] = (float)(random() % 3) / 2;
            face.v[k] = (float)(random() % 2);
        }
        seg.faces.push_back(face);
        for (int k = 0; k < 6; ++k) set.push_back((float)(random() % 2));
    }
    seg.extraUV = {set};
    description.segments = {seg};
    ZD_OBJECT* obj = Load(description);
    ASSERT_TRUE(obj && obj->tnl);
    const ZD_SEGMENT& s = obj->segments[0];
    // Keys are read from the loaded segment, so they carry the loader's scaling and its face
    // order. A set entry's u is at 6f + k and its v at 6f + 3 + k.
    for (int f = 0; f < s.faceCount; ++f) {
        for (int k = 0; k < 3; ++k) {
            const ZD_VERTEX& v = s.vertices[s.faces[f].cornerIndex[k]];
            scan.indices.push_back(
                (uint16_t)scan.Add({v.x, v.y, v.z, s.faces[f].u[k], s.faces[f].v[k],
                                    s.extraUV[0][6 * f + k], s.extraUV[0][6 * f + 3 + k]}));
        }
    }
    ZD_TNL_NODE* node = Nodes(obj)[0];
    EXPECT_EQ(node->vertexCount, (int)scan.keys.size());
    // indexCopy is the node's own copy of its indices, compared in face-corner order with the
    // scan's.
    EXPECT_EQ(std::vector<uint16_t>(node->indexCopy, node->indexCopy + node->indexCount),
              scan.indices);
}

// The good node's bytes go into a vertex buffer and its vertexData is released. 0x552 needs 12 +
// 12 + 4 + 40 = 68 bytes against a stride of 32. The bad node therefore gets no buffers and is not
// drawn.
TEST_F(TnlBuild, DataFromAnObjectFileGetsItsBuffersAndABadFormatIsNotDrawn) {
    ZdoObject description;
    description.materials = {TnlMaterial("m", T_GOURAUD)};
    ZdoSegment seg;
    seg.geometry = true;
    seg.vertices = {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}};
    seg.faces = {TnlFace(0, 1, 2, 0)};
    seg.hasTnl = true;
    ZdoTnlNode good;
    good.fvf = 0x112;
    good.stride = 32;
    good.vertexCount = 3;
    good.segmentVertex = {0, 1, 2};
    good.vertexData.assign(96, 0);
    good.vertexData[0] = 0x7F;
    good.indices = {0, 1, 2};
    ZdoTnlNode bad = good;
    bad.fvf = 0x552; // five coordinate pairs do not fit 32 bytes
    // One group for material 0 holding both nodes, the good one first.
    seg.tnl.groups = {{0, {good, bad}}};
    description.segments = {seg};
    ZD_OBJECT* obj = Load(description);
    ASSERT_TRUE(obj && obj->tnl);
    std::vector<ZD_TNL_NODE*> nodes = Nodes(obj);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->vertexData, nullptr);
    ASSERT_TRUE(nodes[0]->vertexBuffer && nodes[0]->indexBuffer);
    EXPECT_EQ(Bytes(nodes[0]->vertexBuffer)[0], 0x7F);
    EXPECT_EQ(Indices(nodes[0]->indexBuffer, 3), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(nodes[1]->vertexData, nullptr);
    EXPECT_EQ(nodes[1]->vertexBuffer, nullptr);
    EXPECT_EQ(nodes[1]->indexBuffer, nullptr);
}

// ---- Level of detail ----

class TnlLod : public TnlFixture {
  protected:
    // A strip of four triangles over six vertices (0-1-2, 1-3-2, 2-3-4, 3-5-4) whose collapse
    // tables remove vertices 5, 4, 3, 2, 1 in that order, each into the one before it.
    ZD_ENTITY* Strip(uint32_t ordered) {
        ZdoObject description;
        description.materials = {TnlMaterial("m", T_GOURAUD)};
        ZdoSegment seg;
        seg.vertices = {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}, {1, 1, 10}, {0, 2, 10}, {1, 2, 10}};
        seg.faces = {TnlFace(0, 1, 2, 0), TnlFace(1, 3, 2, 0), TnlFace(2, 3, 4, 0),
                     TnlFace(3, 5, 4, 0)};
        seg.hasTnl = true;
        ZdoTnlNode node;
        node.fvf = 0x112;
        node.stride = 32;
        node.vertexCount = 6;
        node.segmentVertex = {0, 1, 2, 3, 4, 5};
        node.vertexData.assign(6 * 32, 0);
        node.indices = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
        seg.tnl.groups = {{0, {node}}};
        // The map sends vertex i to i - 1, and vertex 0 to itself. The order lists the vertices
        // unchanged.
        seg.tnl.collapseMap = {0, 0, 1, 2, 3, 4};
        seg.tnl.collapseOrder = {0, 1, 2, 3, 4, 5};
        seg.tnl.ordered = ordered;
        description.segments = {seg};
        ZD_OBJECT* obj = Load(description);
        return obj ? Entity(obj) : nullptr;
    }
    // Reads only the live indices, liveCount of them, from the first index set of the given table.
    std::vector<uint16_t> Live(ZD_ENTITY* e, int table = 0) {
        const ZD_TNL_INDEX_SET* set = e->indexSets[table][0][0];
        return Indices(set->indexBuffer, set->liveCount);
    }
};

// Both values of ordered must give the same index sets. At 1.0 all 12 indices stay.
TEST_F(TnlLod, IndexSetsAtFactorsZeroHalfAndOne) {
    struct Case {
        float factor;
        std::vector<uint16_t> live;
    } cases[] = {
        {1.0f, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}},
        // d = 3: vertices 3, 4 and 5 walk down to 2, leaving the first triangle alone.
        {0.5f, {0, 1, 2}},
        {0.0f, {}},
    };
    for (uint32_t ordered : {0u, 1u}) {
        ZD_ENTITY* e = Strip(ordered);
        ASSERT_TRUE(e && e->indexSets[0]);
        for (const Case& c : cases) {
            zdRenderState.lodFactor = c.factor;
            ZD_UpdateEntityLOD(e, 0);
            // The factor is stored on the entity as well as applied.
            EXPECT_EQ(e->lodFactor, c.factor);
            EXPECT_EQ(Live(e), c.live) << "factor " << c.factor << " ordered " << ordered;
        }
    }
    // The factor is global render state, so it is put back for later tests.
    zdRenderState.lodFactor = 1.0f;
}

TEST_F(TnlLod, TheSoftwarePipelineOnlyStoresTheFactorAndACycleEndsTheWalk) {
    ZD_ENTITY* e = Strip(1);
    ASSERT_TRUE(e);
    // Created entities start with table 0 at the current factor (1).
    EXPECT_EQ(Live(e).size(), 12u);
    // In the software pipeline the update stores the factor but leaves the index set untouched.
    ZD_SetTransformMode(0);
    zdRenderState.lodFactor = 0.0f;
    ZD_UpdateEntityLOD(e, 0);
    EXPECT_EQ(e->lodFactor, 0.0f);
    EXPECT_EQ(Live(e).size(), 12u);
    ZD_SetTransformMode(1);
    // 5 -> 4 -> 5 ... never reaches the limit: each walk stops after six steps where it is, so
    // the last triangle keeps its two cycling corners.
    e->object->tnl[0].collapseMap[4] = 5;
    zdRenderState.lodFactor = 0.5f;
    // The second argument chooses the table written; table 1 is read back below.
    ZD_UpdateEntityLOD(e, 1);
    EXPECT_EQ(Live(e, 1), (std::vector<uint16_t>{0, 1, 2, 2, 5, 4}));
    zdRenderState.lodFactor = 1.0f;
}

} // namespace
