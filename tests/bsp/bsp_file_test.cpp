// Reading BSP.DAT and SHADERS.DAT: the room as written, the damage that refuses a model (with the
// reason, and nothing kept of it), what a file may leave out, and the shared shader table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_textures.h"
#include "bsp/bsp_trace.h"
#include "bsp_fixture.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/materials/material.h"
#include "zdtest/bsp_first_frames.h"
#include "zdtest/hostile_files.h"

namespace {

// Adds nothing to BspFixture, so each test starts with the engine started afresh and the level
// textures written, and the fixture frees every model that Load keeps.
class BspFile : public BspFixture {};

TEST_F(BspFile, TheRoomLoadsEveryArrayAndItsVisibility) {
    BspRoomFaces f;
    // LoadRoom fills f with the indexes of the room's named faces, so the checks below can pick
    // out the patch face without knowing the order in which the builder wrote the faces.
    BSP_MODEL* m = LoadRoom(&f);
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    EXPECT_STREQ(m->prefix, "rm");
    EXPECT_EQ(m->faceCount, 9);
    EXPECT_EQ(m->brushCount, 7);
    EXPECT_EQ(m->nodeCount, 1);
    EXPECT_EQ(m->leafCount, 2);
    EXPECT_EQ(m->shaderCount, 5);
    EXPECT_EQ(m->lightmapCount, 1);
    EXPECT_EQ(m->clusterCount, 1);
    EXPECT_EQ(m->rowBytes, 1);
    EXPECT_EQ(m->cameraCluster, -3);
    EXPECT_EQ(m->faces[f.patch].type, BSP_FACE_PATCH);
    // Follows the node's plane index into the plane array, which shows that the index and the
    // array were both read into the model.
    EXPECT_FLOAT_EQ(m->planes[m->nodes[0].plane].normal[0], 1.0f);
    EXPECT_EQ(bspEngine.loadError.message[0], 0);
}

// One damage to the room's file and what the refusal says.
struct Damage {
    // Printed by PrintTo and used as the test's name suffix, so it must be unique within the
    // table.
    const char* name;
    // Changes one field of a well-formed room before the package is written; everything else stays
    // valid, so the refusal can only come from this change.
    std::function<void(BspBuilder&)> damage;
    // A substring of the expected error, checked after the "BSP.DAT: " prefix.
    const char* message;
};

// Gives gtest a readable name for a parameter that holds a std::function, instead of a dump of its
// bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class BspFileDamage : public BspFixture, public testing::WithParamInterface<Damage> {};

TEST_P(BspFileDamage, IsRefusedWithItsReasonAndNothingKept) {
    BspRoomFaces f;
    BspBuilder bsp = BspRoom(&f);
    GetParam().damage(bsp);
    // Snapshots are taken after the damage and just before the load, so only blocks the failed
    // load leaves behind would change the count.
    const int blocks = ZD_MemBlockCount();
    const int materials = zdMaterials.materialCount;
    EXPECT_EQ(Load(bsp), nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), blocks);
    // A refused model must also leave behind no materials made for its faces before the damage was
    // found.
    EXPECT_EQ(zdMaterials.materialCount, materials);
    // Load writes to "room.zbs" unless given another name, so the error names the package, not the
    // entry inside it.
    EXPECT_STREQ(bspEngine.loadError.file, "room.zbs");
    const std::string message = bspEngine.loadError.message;
    // rfind with a start position of 0 can only match at index 0, which makes this a starts-with
    // test.
    EXPECT_EQ(message.rfind("BSP.DAT: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
}

// A tree of n nodes in one chain, each node's front child a leaf of its own (empty after the
// room's two) and its back child the next node, the last one's a last leaf.
void Chain(BspBuilder& b, int n) {
    // Each chain node copies the room's only node, so it keeps a valid plane and bounds; only the
    // children change.
    const BSP_NODE root = b.nodes[0];
    b.nodes.clear();
    for (int i = 0; i < n; ++i) {
        BSP_NODE node = root;
        // A negative child names leaf -(child + 1), so node i's front child is leaf i; for n = 3
        // the fronts are -1, -2, -3, the backs 1, 2 and -4, and leaf 3 ends the chain.
        node.front = -(i + 1);
        node.back = i + 1 < n ? i + 1 : -(n + 1);
        b.nodes.push_back(node);
    }
    // Copies leaf 0 with its lists emptied, so each added leaf is valid but lists nothing.
    BSP_LEAF empty = b.leaves[0];
    empty.leafFaceCount = empty.leafBrushCount = 0;
    // resize keeps the room's two leaves and adds n - 1 empty ones, for the n + 1 leaves the chain
    // names.
    b.leaves.resize((size_t)n + 1, empty);
}

const Damage kDamages[] = {
    {"PlaneCountPastTheEnd", [](BspBuilder& b) { b.countOverride[kBspPlanes] = 100000; },
     "100000 planes do not fit"},
    {"FaceCountOfAllBits", [](BspBuilder& b) { b.countOverride[kBspFaces] = 0xFFFFFFFFu; },
     "faces do not fit"},
    {"MeshIndexesShort", [](BspBuilder& b) { b.countOverride[kBspMeshIndexes] = 55; },
     "mesh indexes do not fit"},
    {"LightmapCountCut", [](BspBuilder& b) { b.cut = 2; }, "count of lightmaps is cut short"},
    {"TooManyLightmaps", [](BspBuilder& b) { b.lightmapCountOverride = 70000; }, "70000 lightmaps"},
    {"PrefixNotTerminated", [](BspBuilder& b) { b.prefix = "abcd"; },
     "name prefix is not terminated"},
    {"ShaderNameNotTerminated", [](BspBuilder& b) { memset(b.shaders[2].name, 'a', 64); },
     "name of shader 2 is not terminated"},
    {"NoNodes", [](BspBuilder& b) { b.nodes.clear(); }, "no nodes"},
    {"NodePlaneOutside", [](BspBuilder& b) { b.nodes[0].plane = 9999; }, "names plane 9999"},
    {"NodeChildNodeOutside", [](BspBuilder& b) { b.nodes[0].front = 4; }, "child 4 outside"},
    {"NodeChildLeafOutside", [](BspBuilder& b) { b.nodes[0].back = -3; }, "child -3 outside"},
    {"NodeItsOwnChild", [](BspBuilder& b) { b.nodes[0].front = 0; }, "child 0 outside"},
    {"NodeOfTwoParents",
     [](BspBuilder& b) {
         // After the chain, node 2 is already the back child of node 1; making it node 0's front
         // child as well gives it two parents without leaving any index out of range.
         Chain(b, 3);
         b.nodes[0].front = 2;
     },
     "node 2 is the child of two nodes"},
    {"TreeTooDeep", [](BspBuilder& b) { Chain(b, 2100); }, "deeper than 2048"},
    {"LeafClusterPastTheRows", [](BspBuilder& b) { b.leaves[1].cluster = 1; },
     "leaf 1 is in cluster 1 of 1"},
    {"LeafFacesPastTheList", [](BspBuilder& b) { b.leaves[0].leafFaceCount = 40; },
     "leaf 0 lists faces outside"},
    {"LeafFacesBeforeTheList", [](BspBuilder& b) { b.leaves[1].firstLeafFace = -1; },
     "leaf 1 lists faces outside"},
    {"LeafBrushesPastTheList", [](BspBuilder& b) { b.leaves[1].leafBrushCount = 0x7FFFFFFF; },
     "leaf 1 lists brushes outside"},
    {"LeafFaceNamesNoFace", [](BspBuilder& b) { b.leafFaces[3] = 9; }, "names face 9 of 9"},
    {"LeafBrushNamesNoBrush", [](BspBuilder& b) { b.leafBrushes[0] = -2; }, "names brush -2 of 7"},
    {"BrushSidesPastTheList", [](BspBuilder& b) { b.brushes[6].firstSide = 40; },
     "brush 6 names sides outside"},
    {"BrushShaderOutside", [](BspBuilder& b) { b.brushes[0].shader = 5; },
     "brush 0 names shader 5 of 5"},
    {"BrushSidePlaneOutside", [](BspBuilder& b) { b.brushSides[7].plane = -1; },
     "brush side 7 names plane -1"},
    {"FaceVerticesOutside", [](BspBuilder& b) { b.faces[1].firstVertex = 60; },
     "face 1 names vertices outside"},
    {"FaceMeshIndexesOutside", [](BspBuilder& b) { b.faces[0].firstMeshIndex = 45; },
     "face 0 names mesh indexes outside"},
    {"MeshIndexPastItsFace", [](BspBuilder& b) { b.meshIndexes[4] = 4; },
     "face 0 names vertex 4 of its 4"},
    {"MeshIndexNegative", [](BspBuilder& b) { b.meshIndexes[7] = -1; },
     "face 1 names vertex -1 of its 4"},
    {"PatchOfEvenWidth", [](BspBuilder& b) { b.faces[6].patchSize[0] = 4; },
     "patch face 6 has 4 x 3"},
    {"PatchPastTheGrid", [](BspBuilder& b) { b.faces[6].patchSize[1] = 19; },
     "patch face 6 has 3 x 19"},
    {"PatchOfOneRow", [](BspBuilder& b) { b.faces[6].patchSize[1] = 1; }, "patch face 6 has 3 x 1"},
    {"PatchShortOfVertices", [](BspBuilder& b) { b.faces[6].patchSize[0] = 5; },
     "patch face 6 has 9 vertices for 5 x 3"},
    {"LightmapRectanglePastTheImage", [](BspBuilder& b) { b.faces[2].lightmapStart[0] = 120; },
     "face 2 has a lightmap rectangle outside 128 x 128"},
    {"LightmapRectangleNegative", [](BspBuilder& b) { b.faces[3].lightmapSize[1] = -1; },
     "face 3 has a lightmap rectangle"},
    {"LightmapRectangleOfAnIndexPastTheCount",
     [](BspBuilder& b) {
         // The start of 126 pushes the rectangle past the 128 rows of the lightmap used in its
         // place, so an index past the count does not skip the rectangle check.
         b.faces[2].lightmap = 9; // drawn with lightmap 0
         b.faces[2].lightmapStart[1] = 126;
     },
     "face 2 has a lightmap rectangle outside 128 x 128"},
    {"LightmapRectanglesCoveringMoreThanTheLightmap",
     [](BspBuilder& b) {
         // At x 0 and 128 by 128, face 1's rectangle fits inside the image alone but covers all
         // 16384 texels, so any other face lit from lightmap 0 pushes the sum past the image.
         b.faces[1].lightmapStart[0] = 0;
         b.faces[1].lightmapSize[0] = b.faces[1].lightmapSize[1] = 128;
     },
     "the rectangles of lightmap 0 cover more than its 128 x 128 texels"},
    {"FacesWithoutShaders",
     [](BspBuilder& b) {
         // Brushes also name shaders and would be refused first as BrushShaderOutside, so brushes
         // and leaf brushes go too, and every leaf points at the empty list; only the faces'
         // shader indexes remain to fail.
         b.shaders.clear();
         b.brushes.clear();
         b.leafBrushes.clear();
         for (BSP_LEAF& l : b.leaves) l.leafBrushCount = l.firstLeafBrush = 0;
     },
     "the faces name no shaders"},
};

// The generator turns each entry's name into the test's name, so every name must be unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Room, BspFileDamage, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BspFile, WhatTheFileMayLeaveOutOrGetWrongIsToleratedAsFaultsOfTheConverter) {
    // A lightmap beyond the count means lightmap 0; a shader beyond the list means shader 0; a
    // file that ends after its mesh indexes has no visibility and no lightmaps.
    BspRoomFaces f;
    BspBuilder bsp = BspRoom(&f);
    // The room has one lightmap, so index 7 is past the count and is read as lightmap 0 rather
    // than refused.
    bsp.faces[(size_t)f.floor].lightmap = 7;
    // Shader 12 is past the room's five shaders, so the face falls back to shader 0.
    bsp.faces[(size_t)f.wallPlusX].shader = 12;
    BSP_MODEL* m = Load(bsp);
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    // The floor still gets a modulated, lightmapped material, which shows the lightmap fell back
    // rather than being dropped.
    EXPECT_EQ(zdMaterials.materials[m->surfaces[f.floor].material].shadingType, T_TEX_MODULATE);
    // Equal first textures are how the test sees that the wall took the fallback shader's texture.
    EXPECT_EQ(zdMaterials.materials[m->surfaces[f.wallPlusX].material].textures[0],
              zdMaterials.materials[m->surfaces[f.floor].material].textures[0]);
    EXPECT_EQ(zdMaterials.materials[m->surfaces[f.ceiling].material].shadingType, T_TEX_MODULATE);

    BspBuilder cut = BspRoom();
    // Cutting exactly these bytes is accepted as a file with no visibility or lightmaps, while
    // cutting only 2 bytes, as in LightmapCountCut, is refused.
    cut.cut = 4 + 4 + 12; // the lightmap count and the visibility
    BSP_MODEL* shortModel = Load(cut, BspRoomShaders(), {}, "cut.zbs");
    ASSERT_NE(shortModel, nullptr) << bspEngine.loadError.message;
    EXPECT_EQ(shortModel->visibilityCount, 0);
    EXPECT_EQ(shortModel->clusterCount, 0);
    EXPECT_EQ(shortModel->lightmapCount, 0);
}

// The hostile table's BSP.DAT files: small files whose records name one range many times over,
// so that loading, every frame or every trace would go through it again and again. Each is
// refused with its reason before it costs more than its size allows, and keeps nothing.
TEST_F(BspFile, FilesNamingOneRangeManyTimesAreRefusedWithinTheBoundsOfTheirSize) {
    const struct {
        const char* what;
        std::vector<uint8_t> data;
        const char* message;
    } cases[] = {
        {"polygon faces copying one mesh-index range", HostileBspSharedMeshIndexes(100),
         "the faces make 6553500 vertices, more than the 273348 bytes of the file allow"},
        {"patch faces sharing one bent grid", HostileBspSharedPatch(10000),
         "the faces make 2890000 vertices, more than the 1080672 bytes"},
        {"nodes naming one leaf", HostileBspSharedLeaf(511, false),
         "leaf 0 is the child of two nodes"},
        {"leaves listing one range", HostileBspSharedLeaf(300, true),
         "the leaves list 19726336 faces, more than the 65536 of the leaf-face list"},
        {"brushes naming one range of sides", HostileBspSharedBrushSides(2000),
         "the brushes name 131072042 sides, more than the 65578 of the side list"},
        {"lightmaps the package does not hold", HostileBspLightmapCount(),
         "65535 lightmaps are more than the 3 files of the package"},
        {"faces lit over the whole of one lightmap", HostileBspFullLightmapFaces(10000),
         "the rectangles of lightmap 0 cover more than its 128 x 128 texels"},
    };
    // Every case reuses the room's SHADERS.DAT, so only BSP.DAT differs between cases.
    const std::vector<uint8_t> shaders = BuildShadersDat(BspRoomShaders());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBspFirstFramesPackage("hostile.zbs", c.data, shaders);
        const int blocks = ZD_MemBlockCount();
        const long long before = ZD_MemBytesInUse();
        const uint64_t steps = zdWorkSteps;
        // Resetting the peak makes ZD_MemPeakBytes measure this load alone; before is subtracted
        // to count only what the load adds.
        ZD_MemResetPeak();
        BSP_MODEL* m = LoadBspModel("hostile.zbs");
        EXPECT_EQ(m, nullptr);
        FreeBspModel(m);
        EXPECT_NE(std::string(bspEngine.loadError.message).find(c.message), std::string::npos)
            << bspEngine.loadError.message;
        // The bounds of the fuzz replays: 128 bytes a byte and 8 MB, two steps a byte and 4096.
        const long long size = (long long)c.data.size();
        // For the 273348-byte file the bound is 128 * 273348 + 8388608 = 43377152 bytes, far below
        // the 6553500 vertices its faces claim.
        EXPECT_LE(ZD_MemPeakBytes() - before, 128 * size + (8 << 20));
        // For the same file, 2 * 273348 + 4096 = 550792 steps; a refusal must come from counting,
        // not from walking every repeated range.
        EXPECT_LE((long long)(zdWorkSteps - steps), 2 * size + 4096);
        EXPECT_EQ(ZD_MemBlockCount(), blocks);
    }
}

// What real converters write stays within those bounds: faces of their own vertices that share
// one index list, and a patch bent enough for the finest grid, load.
TEST_F(BspFile, FacesSharingAnIndexListOverVerticesOfTheirOwnLoad) {
    BspBuilder b;
    const int shader = b.Shader("textures/room/floor");
    // One list of six indexes makes two triangles, 0-1-2 and 0-2-3, over any face's four vertices;
    // every face uses it from firstMeshIndex 0.
    b.meshIndexes = {0, 1, 2, 0, 2, 3};
    std::vector<int> faces;
    for (int i = 0; i < 300; ++i) {
        BSP_FACE f = {};
        f.shader = shader;
        f.type = BSP_FACE_POLYGON;
        f.firstVertex = (int32_t)b.vertices.size();
        f.vertexCount = 4;
        f.meshIndexCount = 6;
        f.lightmap = -1;
        for (int k = 0; k < 4; ++k) {
            BSP_VERTEX v = {};
            // Vertices 1 and 2 sit one unit further along x and vertices 2 and 3 one unit up, so
            // face i is the unit square from x = i to x = i + 1.
            v.position[0] = (float)(i + (k == 1 || k == 2));
            v.position[1] = (float)(k >= 2);
            b.vertices.push_back(v);
        }
        b.faces.push_back(f);
        faces.push_back(i);
    }
    std::vector<BspPoint> bent;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            bent.push_back({64.0f * col, 64.0f * row, row == 1 || col == 1 ? 4000.0f : 0.0f});
    // Patch returns the new face's index, 300, which joins the 300 polygons in leaf 0's face list.
    faces.push_back(b.Patch(shader, 3, 3, bent));
    // The plane x = 0 splits the bounds; child -1 is leaf 0 and child -2 is leaf 1.
    b.Node(b.Plane(1, 0, 0, 0), -1, -2, {-512, -512, -512}, {512, 512, 4096});
    b.Leaf(-1, {0, -512, -512}, {512, 512, 4096}, faces, {});
    b.Leaf(-1, {-512, -512, -512}, {0, 512, 4096}, {}, {});
    BSP_MODEL* m = Load(b, {}, {}, "shared.zbs");
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    // Surface 299 is the last polygon: six shared indexes give two triangles even though 299 faces
    // came before it on the same list.
    EXPECT_EQ(m->surfaces[299].triangleCount, 2);
    // 17 * 17 is 289 grid vertices for the one patch.
    EXPECT_EQ(m->surfaces[300].curve->vertexCount, 17 * 17);
}

TEST_F(BspFile, VisibilityShorterThanItsRowsLeavesEveryLeafVisible) {
    const struct {
        int clusters, rowBytes, units, kept;
    } cases[] = {
        {1, 1, 1, 1},   // 9 bytes of 12
        {16, 2, 4, 16}, // 40 bytes of 48
        {5, 1, 1, 0},   // five rows of one byte need 13 bytes
        {9, 1, 2, 0},   // nine clusters need two bytes a row
        {0, 1, 1, 0},   // no clusters
        {-1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        BspBuilder bsp = BspRoom();
        // Filled with 0xFF so any row kept marks every cluster visible; the first 8 bytes are then
        // overwritten with the count and the row width, little-endian.
        bsp.visibility.assign((size_t)c.units * 12, 0xFF);
        // Casting -1 to uint32_t writes 0xFFFFFFFF, which must be read back as a negative count
        // and dropped.
        PutLE(bsp.visibility, 0, (uint32_t)c.clusters, 4);
        PutLE(bsp.visibility, 4, (uint32_t)c.rowBytes, 4);
        // Each case writes its own package, for example "vis16.zbs" or "vis-1.zbs".
        const std::string name = "vis" + std::to_string(c.clusters) + ".zbs";
        BSP_MODEL* m = Load(bsp, BspRoomShaders(), {}, name);
        ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
        // A kept count of 0 is the model without visibility, as in the cut file above, rather than
        // a refusal.
        EXPECT_EQ(m->clusterCount, c.kept) << c.clusters << " clusters in " << c.units << " units";
    }
}

TEST_F(BspFile, MissingPackageOrBspDataIsRefusedAndMissingShadersAreNone) {
    EXPECT_EQ(LoadBspModel("absent.zbs"), nullptr);
    EXPECT_STREQ(bspEngine.loadError.message, "BSP.DAT: Cannot open BSP file!");
    EXPECT_STREQ(bspEngine.loadError.file, "absent.zbs");

    JmxBuilder empty;
    // The package opens but has no BSP.DAT entry, and gets the same message as a missing package.
    empty.Entry("OTHER.DAT", "x");
    empty.Save("empty.zbs");
    EXPECT_EQ(LoadBspModel("empty.zbs"), nullptr);
    EXPECT_STREQ(bspEngine.loadError.message, "BSP.DAT: Cannot open BSP file!");

    BspRoomFaces f;
    // An empty record list makes the fixture pass no SHADERS.DAT bytes, which loads with an empty
    // shader table instead of being refused.
    BSP_MODEL* m = Load(BspRoom(&f), {});
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    EXPECT_EQ(bspEngine.shaders.count, 0);
    // Without scripts the shader names resolve to level textures by their base names.
    EXPECT_EQ(m->surfaces[f.glow].shader, BSP_PLAIN_TEXTURE);
    EXPECT_EQ(m->surfaces[f.sky].shader, BSP_PLAIN_TEXTURE);
}

// One damage to the room's SHADERS.DAT.
struct ShaderDamage {
    // Printed and used as the test's name suffix.
    const char* name;
    // Changes one record, or the record count, which starts at -1; only CountPastTheEnd sets it,
    // to 3, more than the records the file holds.
    std::function<void(std::vector<ShaderRecordSpec>&, int64_t&)> damage;
    const char* message;
};

void PrintTo(const ShaderDamage& d, std::ostream* os) {
    *os << d.name;
}

class BspShadersDamage : public BspFixture, public testing::WithParamInterface<ShaderDamage> {};

TEST_P(BspShadersDamage, RefusesTheModelAndStoresNoShader) {
    std::vector<ShaderRecordSpec> records = BspRoomShaders();
    int64_t count = -1;
    GetParam().damage(records, count);
    // Written directly rather than through Load, so that the damaged count reaches
    // BuildShadersDat.
    WriteBspPackage("room.zbs", BspRoom(), BuildShadersDat(records, count));
    const int blocks = ZD_MemBlockCount();
    EXPECT_EQ(LoadBspModel("room.zbs"), nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), blocks);
    // The table stays empty even when the damage is in record 1, so record 0, read before it, must
    // not be kept either.
    EXPECT_EQ(bspEngine.shaders.count, 0);
    const std::string message = bspEngine.loadError.message;
    EXPECT_EQ(message.rfind("SHADERS.DAT: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
}

const ShaderDamage kShaderDamages[] = {
    {"CountPastTheEnd", [](auto&, int64_t& count) { count = 3; }, "3 shader records do not fit"},
    {"NameNotTerminated", [](auto& r, int64_t&) { r[1].unterminatedName = true; },
     "names of shader record 1 are not terminated"},
    {"NineStages", [](auto& r, int64_t&) { r[0].stageCountOverride = 9; }, "record 0 has 9 stages"},
    {"ElevenFrames", [](auto& r, int64_t&) { r[1].stages[0].frameCountOverride = 11; },
     "record 1 stage 0 has 11 frames"},
    {"NegativeFrames", [](auto& r, int64_t&) { r[1].stages[1].frameCountOverride = 0xFFFFFFFF; },
     "record 1 stage 1 has -1 frames"},
    {"FrameNameNotTerminated",
     [](auto& r, int64_t&) { r[1].stages[0].frames[1] = std::string(200, 'f'); },
     "stage 0 frame 1 is not terminated"},
    {"SourceBlendZero", [](auto& r, int64_t&) { r[1].stages[1].sourceBlend = 0; },
     "stage 1 blends 0, 1"},
    {"DestinationBlendPastTheValues",
     [](auto& r, int64_t&) { r[1].stages[0].destinationBlend = 14; }, "stage 0 blends 2, 14"},
    {"CompareFunctionPastTheValues", [](auto& r, int64_t&) { r[0].stages[0].depthFunction = 9; },
     "compares with 9"},
    {"UnknownAlphaFunction", [](auto& r, int64_t&) { r[1].stages[0].alphaFunction = 3; },
     "unknown alpha function"},
    {"UnknownColourGenerator", [](auto& r, int64_t&) { r[1].stages[0].colourGenerator = 8; },
     "unknown alpha function, colour generator"},
    {"DepthWriteOfTwo", [](auto& r, int64_t&) { r[1].stages[1].depthWrite = 2; }, "depth write"},
};

// Names each test by its entry, as for the BSP.DAT table.
INSTANTIATE_TEST_SUITE_P(Room, BspShadersDamage, testing::ValuesIn(kShaderDamages),
                         [](const testing::TestParamInfo<ShaderDamage>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BspFile, ShaderRecordsOfANameAlreadyLoadedAreNotStoredAgain) {
    ASSERT_NE(LoadRoom(), nullptr);
    ASSERT_EQ(bspEngine.shaders.count, 2);
    // The pointer to the compiled shader of entry 1 is kept, so the test can see that a second
    // package neither replaces nor recompiles it.
    const BSP_COMPILED_SHADER* glow = bspEngine.shaders.entries[1].shader;
    EXPECT_EQ(glow->stageCount, 2u);
    // A second package names the same shaders with other stages, and one new one twice.
    std::vector<ShaderRecordSpec> other = BspRoomShaders();
    // If the record were stored again, entry 1 would show one stage instead of two.
    other[1].stages.resize(1);
    ShaderRecordSpec fresh;
    fresh.name = "textures/room/fresh";
    other.push_back(fresh);
    // The same new name twice must give one entry, so the count rises only from 2 to 3.
    other.push_back(fresh);
    BspBuilder second = BspRoom();
    second.prefix = "two";
    ASSERT_NE(Load(second, other, {}, "two.zbs"), nullptr) << bspEngine.loadError.message;
    EXPECT_EQ(bspEngine.shaders.count, 3);
    EXPECT_EQ(bspEngine.shaders.entries[1].shader, glow);
    EXPECT_EQ(glow->stageCount, 2u);
    EXPECT_STREQ(bspEngine.shaders.entries[2].name, "textures/room/fresh");
    EXPECT_EQ(FindBspShader("textures/room/fresh"), 2);
    // Lookups compare names case by case, so a name differing only in letter case is not found.
    EXPECT_EQ(FindBspShader("textures/room/FRESH"), -1);
}

// A SHADERS.DAT of many records, some named twice and one of no name: each name is stored once, at
// the first free entry, and found there in its case only; the nameless record's entry is taken
// by the next record.
TEST_F(BspFile, ManyShaderRecordsAreStoredOnceEachAndFoundAtTheirEntries) {
    constexpr int kNames = 300;
    auto name = [](int i) { return "textures/many/s" + std::to_string(i); };
    std::vector<ShaderRecordSpec> records;
    for (int i = 0; i < kNames; ++i) {
        records.push_back({});
        records.back().name = name(i);
        // Adds a nameless record straight after s120, so s121 is the record that must take that
        // entry.
        if (i == 120) records.push_back({});
        // After s49, s99 and so on up to s299, a second record repeats the name ten earlier, for
        // example s39; 300 names arrive as 307 records.
        if (i % 50 == 49) {
            records.push_back({});
            records.back().name = name(i - 10);
        }
    }
    ASSERT_NE(Load(BspRoom(), records), nullptr) << bspEngine.loadError.message;
    EXPECT_EQ(bspEngine.shaders.count, kNames);
    for (int i = 0; i < kNames; ++i) {
        EXPECT_EQ(bspEngine.shaders.entries[i].name, name(i));
        EXPECT_EQ(FindBspShader(name(i).c_str()), i);
    }
    // Only the case differs from s5, so nothing is found.
    EXPECT_EQ(FindBspShader("textures/many/S5"), -1);
    // s300 is not yet in any package, so it is not found.
    EXPECT_EQ(FindBspShader(name(kNames).c_str()), -1);
    EXPECT_EQ(FindBspShader(""), -1);
    // A second package names them all again and one more, which takes the next entry.
    records.push_back({});
    records.back().name = name(kNames);
    BspBuilder second = BspRoom();
    second.prefix = "two";
    ASSERT_NE(Load(second, records, {}, "two.zbs"), nullptr) << bspEngine.loadError.message;
    EXPECT_EQ(bspEngine.shaders.count, kNames + 1);
    EXPECT_EQ(FindBspShader(name(kNames).c_str()), kNames);
}

TEST_F(BspFile, StartingTheEngineAgainForgetsTheShadersAndFreesThem) {
    ASSERT_NE(LoadRoom(), nullptr);
    // The models are freed first, so the block count compares only what the restart frees.
    for (BSP_MODEL* m : models) FreeBspModel(m);
    models.clear();
    const int blocks = ZD_MemBlockCount();
    // Called while the engine is still running, without ShutdownBspEngine first.
    InitBspEngine(100, 1000);
    EXPECT_EQ(bspEngine.shaders.count, 0);
    EXPECT_EQ(bspEngine.shaders.entries[0].name[0], 0);
    // The two compiled shaders are gone; the new visible list replaced the old one.
    EXPECT_EQ(ZD_MemBlockCount(), blocks - 2);
}

// Every part of the engine's state, whichever module keeps it, starts again from the same place
// whether the engine is started again or stopped.
TEST_F(BspFile, StartingOrStoppingTheEngineLeavesNoPartOfTheLastRunBehind) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to plain function pointers, which lets one table hold both
        // calls.
        void (*call)();
    };
    const Case cases[] = {{"started again", [] { InitBspEngine(100, 1000); }},
                          {"stopped", [] { ShutdownBspEngine(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts the engine itself, so the second case begins from a running engine
        // whatever the first case's call left behind.
        InitBspEngine(20000, 180000);
        ASSERT_NE(LoadRoom(), nullptr);
        for (BSP_MODEL* m : models) FreeBspModel(m);
        models.clear();
        // A failed load leaves an error message, which the call must then clear.
        ASSERT_EQ(LoadBspModel("missing.zbs"), nullptr);
        ASSERT_NE(bspEngine.loadError.message[0], 0);
        // A local entity whose address is used only as a non-null value the call must clear.
        BSP_ENTITY placed = {};
        bspEngine.currentEntity = &placed;
        bspEngine.visibleCount = 3;
        bspEngine.currentShader = bspEngine.currentStage = 2;
        AdvanceBspClock(90);
        bspEngine.lights.count = 1;
        bspEngine.lights.lights[0] = {{1, 2, 3}, 200, 255, 128, 64, 1, 3};
        bspEngine.lightmapRed[255] = 0xF800;
        bspEngine.lightPass = 7;
        bspEngine.drawRun.material = 4;
        bspEngine.trace.model = (BSP_MODEL*)&placed;
        bspEngine.trace.brushCount = 5;

        c.call();
        EXPECT_EQ(bspEngine.shaders.count, 0);
        EXPECT_EQ(bspEngine.shaders.entries[0].shader, nullptr);
        EXPECT_EQ(bspEngine.loadError.message[0], 0);
        EXPECT_EQ(bspEngine.currentEntity, nullptr);
        EXPECT_EQ(bspEngine.visibleCount, 0);
        EXPECT_EQ(bspEngine.currentShader, 0);
        EXPECT_EQ(bspEngine.currentStage, 0);
        EXPECT_EQ(bspEngine.clock, 0);
        EXPECT_EQ(bspEngine.lights.count, 0);
        EXPECT_EQ(bspEngine.lightmapRed[255], 0);
        EXPECT_EQ(bspEngine.lightPass, 0);
        // The reset value of the draw run's material is -1, not 0.
        EXPECT_EQ(bspEngine.drawRun.material, -1);
        EXPECT_EQ(bspEngine.trace.model, nullptr);
        EXPECT_EQ(BspTraceBrushCount(), 0);
    }
    // After the loop the last call was ShutdownBspEngine, so the list of visible faces is freed
    // and its capacity is zero.
    EXPECT_EQ(bspEngine.visibleFaces, nullptr);
    EXPECT_EQ(bspEngine.visibleCapacity, 0);
}

} // namespace
