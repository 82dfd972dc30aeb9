// The face-list renderer: which faces are drawn, clipped, culled, deferred or skipped, the
// passes, the layers and the level-of-detail collapse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "render/face_list.h"
#include "render/triangle_submission.h"
#include "zdtest/render_fixture.h"

namespace {

class FaceList : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ZD_SetRenderMethod(kRecordingType, RecordingMethod, 0);
        oneSided = AddMaterial("one", kRecordingType);
        twoSided = AddMaterial("two", kRecordingType, 255, 255, 255, 255, 1);
    }
    int CountDraws(D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST) {
        const char* name = type == D3DPT_LINELIST ? "D3DPT_LINELIST" : "D3DPT_TRIANGLELIST";
        int n = 0;
        for (const ZdRecordedCall& c : Draws()) n += c.text.find(name) != std::string::npos;
        return n;
    }
    int oneSided = 0, twoSided = 0;
};

} // namespace

TEST_F(FaceList, CasesOverOutcodesTwoSidednessAndMirroring) {
    struct Point {
        float x, y, z;
    };
    const Point front[3] = {{-5, 5, 10}, {5, 5, 10}, {-5, -5, 10}};     // right, then down
    const Point back[3] = {{-5, 5, 10}, {-5, -5, 10}, {5, 5, 10}};      // down, then right
    const Point line[3] = {{-5, 5, 10}, {0, 0, 10}, {5, -5, 10}};       // no area: cross is +0
    const Point below[3] = {{-5, -15, 10}, {5, -15, 10}, {0, -20, 10}}; // all 0x02
    const Point tall[3] = {{-5, 15, 10}, {5, 0, 10}, {-5, -15, 10}};    // 0x04, 0, 0x02
    const Point nearTwo[3] = {{-0.2f, 0.2f, 0.5f}, {0.2f, 0.2f, 0.5f}, {-5, -5, 10}}; // 32, 32, 0
    const Point farOne[3] = {{-5, 5, 10}, {5, 5, 2000}, {-5, -5, 10}};                // 0, 1, 0
    const struct {
        const char* what;
        const Point* corners;
        bool twoSided;
        bool mirrored;
        int methodCalls;
        int draws;
    } cases[] = {
        {"inside, facing", front, false, false, 1, 1},
        {"inside, facing away", back, false, false, 0, 0},
        {"inside, facing away, two-sided", back, true, false, 1, 1},
        {"inside, facing, mirrored", front, false, true, 0, 0},
        {"inside, facing away, mirrored", back, false, true, 1, 1},
        {"inside, facing, two-sided, mirrored", front, true, true, 1, 1},
        {"zero area", line, false, false, 1, 1},
        {"zero area, mirrored", line, false, true, 0, 0},
        {"all below the view", below, false, false, 0, 0},
        {"across the top and bottom planes", tall, false, false, 1, 4},
        {"across the top and bottom planes, facing away", tall, false, true, 1, 0},
        {"two corners before the near plane", nearTwo, false, false, 1, 1},
        {"one corner beyond the far plane", farOne, false, false, 1, 2},
    };
    Record();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMesh mesh;
        for (int k = 0; k < 3; ++k) mesh.Point(c.corners[k].x, c.corners[k].y, c.corners[k].z);
        mesh.Face(0, 1, 2, c.twoSided ? twoSided : oneSided);
        mesh.Transform();
        // Corners before the near plane are not projected: give them screen points that would
        // fail the back-face test, which must not be run on such a face.
        for (ZD_SCREEN_VERTEX& w : mesh.work)
            if (w.outcode == 0x20) {
                w.x = (&w - mesh.work.data()) == 0 ? 0.0f : 60.0f;
                w.y = 60.0f;
            }
        zdSettings.mirroredView = c.mirrored;
        g_methodCalls.clear();
        Calls();
        mesh.Draw();
        EXPECT_EQ((int)g_methodCalls.size(), c.methodCalls);
        EXPECT_EQ(CountDraws(), c.draws);
    }
}

TEST_F(FaceList, PassesDeferralAndTypesWithoutMethods) {
    Record();
    TestMesh mesh;
    mesh.Quad(-5, 5, 5, -5, 10, oneSided);
    mesh.Transform();
    mesh.faces.resize(1);

    // Two passes: the method fills in the first only; the triangle is drawn after each.
    zdEngine.passCount[kRecordingType] = 2;
    mesh.Draw();
    ASSERT_EQ(g_methodCalls.size(), 2u);
    EXPECT_EQ(g_methodCalls[0].computeVertexData, 1);
    EXPECT_EQ(g_methodCalls[1].computeVertexData, 0);
    EXPECT_EQ(g_methodCalls[1].pass, 2);
    EXPECT_EQ(g_methodCalls[0].setStates, 1);
    EXPECT_EQ(CountDraws(), 2);
    Calls();

    // Deferred: the method prepares the vertices without states in both passes, the triangle
    // is stored once and nothing is drawn now.
    ZD_SetRenderMethod(kRecordingType, RecordingMethod, 1);
    g_methodCalls.clear();
    zdEngine.deferredCount = 0;
    mesh.Draw();
    ASSERT_EQ(g_methodCalls.size(), 2u);
    EXPECT_EQ(g_methodCalls[0].setStates, 0);
    EXPECT_EQ(g_methodCalls[1].setStates, 0);
    EXPECT_EQ(zdEngine.deferredCount, 1);
    EXPECT_EQ(CountDraws(), 0);
    EXPECT_EQ(zdEngine.deferredRecords[0].materialIndex, oneSided);
    EXPECT_EQ(zdEngine.deferredRecords[0].vertex[1].x, mesh.work[1].x);

    // Type 0, a type nobody registered and a material outside the table draw nothing; the
    // missing method is reported once.
    zdSettings.verbose = 1;
    g_methodCalls.clear();
    const int none = AddMaterial("none", NULL_TYPE);
    const int unregistered = AddMaterial("unregistered", 200);
    mesh.faces[0].material = (uint16_t)none;
    mesh.Draw();
    mesh.faces[0].material = (uint16_t)unregistered;
    mesh.Draw();
    mesh.Draw();
    mesh.faces[0].material = 4000;
    mesh.Draw();
    EXPECT_TRUE(g_methodCalls.empty());
    EXPECT_EQ(CountDraws(), 0);
    std::vector<std::string> log = EngineLogMessages();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "Shading type 200 (unregistered) has no rendering method: its faces "
                         "are not drawn"),
              1);
}

// Type 0 is never drawn, even with a routine registered for it, drawn at once or deferred.
TEST_F(FaceList, TypeZeroStaysUndrawnWhateverIsRegistered) {
    Record();
    TestMesh mesh;
    mesh.Quad(-5, 5, 5, -5, 10, oneSided);
    mesh.Transform();
    const int none = AddMaterial("none", NULL_TYPE);
    for (const int deferred : {0, 1}) {
        SCOPED_TRACE(deferred ? "deferred" : "at once");
        ZD_SetRenderMethod(NULL_TYPE, RecordingMethod, deferred);
        for (ZD_FACE& f : mesh.faces) f.material = (uint16_t)none;
        g_methodCalls.clear();
        zdEngine.deferredCount = 0;
        Calls();
        mesh.Draw();
        EXPECT_TRUE(g_methodCalls.empty());
        EXPECT_EQ(zdEngine.deferredCount, 0);
        EXPECT_EQ(CountDraws(), 0);
    }
}

TEST_F(FaceList, LayersFollowTheTypeAndTheCursorsAdvanceOverSkippedFaces) {
    ZD_SetRenderMethod(T_TRANSTEX_BUMP_ADD, RecordingMethod, 0); // type 104, layered
    ZD_SetRenderMethod(T_XTRANSLUCENT_TEXTURED, RecordingMethod, 0);
    const int layered = AddMaterial("layered", T_TRANSTEX_BUMP_ADD);
    const int single = AddMaterial("single", T_XTRANSLUCENT_TEXTURED);
    Record();
    TestMesh mesh;
    // Face 0 faces away and is skipped; face 1 is layered; face 2 is of a one-layer type.
    const int a = mesh.Point(-5, 5, 10), b = mesh.Point(5, 5, 10), c = mesh.Point(-5, -5, 10);
    mesh.Face(a, c, b, layered);
    mesh.Face(a, b, c, layered);
    mesh.Face(a, b, c, single);
    mesh.Set({{10, 11, 12, 13, 14, 15}, {20, 21, 22, 23, 24, 25}, {30, 31, 32, 33, 34, 35}});
    mesh.Set({{40, 41, 42, 43, 44, 45}, {50, 51, 52, 53, 54, 55}, {60, 61, 62, 63, 64, 65}});
    mesh.Transform();
    mesh.Draw();
    EXPECT_EQ(zdMaterials.materials[layered].stageCount, 3);
    EXPECT_EQ(zdMaterials.materials[single].stageCount, 1);
    EXPECT_EQ(zdRenderState.layerUV[0], mesh.sets[0].data() + 18);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls, (std::vector<std::string>{"SetVertexShader(0x000001C4)",
                                               "SetVertexShader(0x000003C4)",
                                               "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 48)",
                                               "SetVertexShader(0x000001C4)",
                                               "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 32)"}));
    // Face 1's layers are its own entries of each set, given as (u, v) pairs per corner.
    mesh.faces.erase(mesh.faces.begin());
    for (std::vector<float>& set : mesh.sets) set.erase(set.begin(), set.begin() + 6);
    mesh.faces.resize(1);
    mesh.Draw();
    std::vector<ZdRecordedCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    float corner1[12];
    memcpy(corner1, draws[0].data.data() + 48, 48);
    EXPECT_EQ(corner1[8], 22.0f);  // set 0: u of corner 1
    EXPECT_EQ(corner1[9], 23.0f);  // set 0: v of corner 1
    EXPECT_EQ(corner1[10], 52.0f); // set 1: u of corner 1
    Calls();

    // No faces: nothing drawn, the cursors stay at the sets.
    zdRenderState.layerSetCount = 2;
    zdDriver.ZD_RenderFaceList(mesh.faces.data(), mesh.vertices.data(), mesh.work.data(), 0);
    EXPECT_EQ(zdRenderState.layerUV[1], mesh.setPointers[1]);
    EXPECT_EQ(Draws().size(), 0u);

    // A segment that counts extra sets without their array has none: one layer. The device
    // still holds the layered format of the last segment's last triangle, so the one-pair
    // format is set again.
    zdRenderState.layerSets = nullptr;
    zdDriver.ZD_RenderFaceList(mesh.faces.data(), mesh.vertices.data(), mesh.work.data(), 1);
    EXPECT_EQ(zdRenderState.layerSetCount, 0);
    EXPECT_EQ(zdMaterials.materials[layered].stageCount, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVertexShader(0x000001C4)",
                                                 "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 32)"}));
}

TEST_F(FaceList, WireframeEdgesAsLines) {
    ZD_SetRenderMethod(T_WIREFRAME, RecordingMethod, 0);
    const int wire = AddMaterial("wire", T_WIREFRAME);
    Record();
    TestMesh mesh;
    mesh.Point(-5, 5, 10);
    mesh.Point(5, 5, 10);
    mesh.Point(-5, -5, 10);
    mesh.Face(0, 1, 2, wire, ZD_FACE_EDGE_01 | ZD_FACE_EDGE_20);
    mesh.Transform();
    mesh.Draw();
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "SetVertexShader(0x000001C4)", "SetVertexShader(0x000001C4)",
                           "DrawPrimitiveUP(D3DPT_LINELIST, 1, 32)", "SetVertexShader(0x000001C4)",
                           "DrawPrimitiveUP(D3DPT_LINELIST, 1, 32)"}));
}

TEST_F(FaceList, LevelOfDetailCollapse) {
    ZD_RENDER_STATE& rs = zdRenderState;
    // Vertices 4 and 5 collapse into 1, 3 into 0; in collapse order 0 1 2 3 4 5.
    int32_t map[6] = {0, 1, 2, 0, 1, 1};
    int32_t order[6] = {0, 1, 2, 3, 4, 5};
    rs.collapseMap = map;
    rs.collapseOrder = order;
    rs.lodVertexCount = 6;
    const struct {
        int32_t index, limit;
        uint8_t ordered;
        int32_t expected;
    } cases[] = {{5, 6, 1, 5}, {5, 5, 1, 1},  {3, 3, 1, 0}, {2, 3, 1, 2},
                 {4, 0, 1, 0}, {4, -1, 0, 0}, {5, 5, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index * 100 + c.limit);
        EXPECT_EQ(ZD_CollapseVertexIndex(c.index, c.limit, c.ordered), c.expected);
    }
    // A cycle in the map ends after as many steps as the segment has vertices.
    int32_t cycle[2] = {1, 0}, late[2] = {5, 5};
    rs.collapseMap = cycle;
    rs.collapseOrder = late;
    rs.lodVertexCount = 2;
    EXPECT_EQ(ZD_CollapseVertexIndex(0, 1, 0), 0);
    rs.lodVertexCount = 3;
    EXPECT_EQ(ZD_CollapseVertexIndex(0, 1, 0), 1);

    // Faces: (0 1 2) and (1 3 2) stay at limit 6; at limit 3, face (1 3 2) becomes (1 0 2) and
    // face (0 4 5) collapses into (0 1 1) and is skipped; at limit 0 everything collapses.
    Record();
    TestMesh mesh;
    mesh.Point(-5, 5, 10);
    mesh.Point(5, 5, 10);
    mesh.Point(-5, -5, 10);
    mesh.Point(5, -5, 10);
    mesh.Point(5, 5, 10);
    mesh.Point(5, 5, 10);
    mesh.Face(0, 1, 2, twoSided);
    mesh.Face(1, 3, 2, twoSided);
    mesh.Face(0, 4, 5, twoSided);
    mesh.Transform();
    const struct {
        int32_t limit;
        int draws;
    } limits[] = {{6, 3}, {3, 2}, {0, 0}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.limit);
        TestMesh& m = mesh;
        for (size_t i = 0; i < m.sets.size(); ++i) m.setPointers[i] = m.sets[i].data();
        rs.layerSetCount = 0;
        rs.collapseMap = map;
        rs.collapseOrder = order;
        rs.lodVertexCount = 6;
        rs.lodLimit = l.limit;
        rs.lodIndexOrdered = 1;
        zdDriver.ZD_RenderFaceList(m.faces.data(), m.vertices.data(), m.work.data(), 3);
        EXPECT_EQ(CountDraws(), l.draws);
        Calls();
    }
    // With level of detail off the face's own vertices are used.
    rs.lodEnabled = 0;
    zdDriver.ZD_RenderFaceList(mesh.faces.data(), mesh.vertices.data(), mesh.work.data(), 3);
    EXPECT_EQ(CountDraws(), 3);
}
