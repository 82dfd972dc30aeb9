// The 3DS importer on files built in code: axes, scale, winding and mirroring, material groups
// and mapping, the keyframer's hierarchy, dummies, pivots and tracks, cameras and their keys,
// refused files, and a table of damaged files that must import or be refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/textures/texture_table.h"
#include "import/import_state.h"
#include "import/importer_3ds.h"
#include "import_fixture.h"
#include "zdtest/hostile_files.h"
#include "zdtest/other_programs_models.h"
#include "zdtest/tds_builder.h"
#include "zdtest/test_folder.h"

namespace {

constexpr float kPi = 3.14159265f;

TdsObject Triangle(const std::string& name, std::array<float, 3> a, std::array<float, 3> b,
                   std::array<float, 3> c) {
    TdsObject o;
    o.name = name;
    TdsMesh m;
    m.vertices = {a, b, c};
    m.faces = {{0, 1, 2, 7}};
    o.meshes = {m};
    return o;
}

TdsKey Key(uint32_t frame, std::array<float, 4> value, uint16_t flags = 0) {
    TdsKey k;
    k.frame = frame;
    k.flags = flags;
    for (int i = 0; i < 4; i++) k.value[i] = value[i];
    return k;
}

TdsNode Node(int32_t id, const std::string& name, uint16_t parent = 0xFFFF) {
    TdsNode n;
    n.id = id;
    n.name = name;
    n.parent = parent;
    return n;
}

class Import3dsTest : public ImportFixture {
  protected:
    ZD_OBJECT* LoadBytes(std::vector<uint8_t> bytes, float scale = 1.0f, int32_t options = 0) {
        return ImportBytes(ZD_Load3DSMemFile, std::move(bytes), scale, options);
    }
    ZD_OBJECT* Load(const TdsFile& f, float scale = 1.0f, int32_t options = 0) {
        return LoadBytes(f.Build(), scale, options);
    }
    const ZD_SEGMENT& Seg(int i) const { return obj->segments[i]; }
    // Every cut of a whole file is refused with its reason. Cut anywhere, the main chunk is
    // longer than what is left. Cut inside one of the main chunk's children, with the main
    // chunk's length mended to the cut as a careless tool would, that child runs past it.
    void ExpectCutsRefused(const std::vector<uint8_t>& whole, const std::string& what) {
        for (size_t cut = 0; cut < whole.size(); cut++) {
            std::vector<uint8_t> bytes(whole.begin(), whole.begin() + (long)cut);
            ASSERT_EQ(LoadBytes(bytes), nullptr) << what << " cut at " << cut;
            const std::string reason = ZD_ImportError();
            ASSERT_TRUE(reason.find("cut short") != std::string::npos ||
                        (cut < 6 && reason.find("not a 3DS file") != std::string::npos))
                << what << " cut at " << cut << ": " << reason;
        }
        uint32_t mainLength;
        memcpy(&mainLength, &whole[2], 4);
        for (size_t child = 6; child + 6 <= mainLength;) {
            uint32_t length;
            memcpy(&length, &whole[child + 2], 4);
            for (size_t cut = child + 1; cut < child + length; cut++) {
                std::vector<uint8_t> bytes(whole.begin(), whole.begin() + (long)cut);
                const uint32_t mended = (uint32_t)cut;
                memcpy(&bytes[2], &mended, 4);
                ASSERT_EQ(LoadBytes(bytes), nullptr) << what << " mended cut at " << cut;
                EXPECT_NE(std::string(ZD_ImportError()).find("damaged"), std::string::npos)
                    << what << " mended cut at " << cut << ": " << ZD_ImportError();
            }
            child += length;
        }
        ASSERT_NE(LoadBytes(whole), nullptr) << what << ": " << ZD_ImportError();
    }
};

void ExpectVertex(const ZD_VERTEX& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4) << what;
    EXPECT_NEAR(v.y, y, 1e-4) << what;
    EXPECT_NEAR(v.z, z, 1e-4) << what;
}

// File z is the engine's y; positions are scaled; the winding is reversed so that a face keeps
// facing where it faced: a triangle counter-clockwise about file +z faces the engine's +y.
TEST_F(Import3dsTest, AxesScaleAndWinding) {
    TdsFile f;
    f.objects = {Triangle("Floor", {0, 0, 0}, {1, 0, 0}, {0, 1, 0.5f})};
    ASSERT_NE(Load(f, 2.0f), nullptr) << ZD_ImportError();
    EXPECT_STREQ(ZD_ImportError(), "");
    ASSERT_EQ(obj->segmentCount, 1);
    const ZD_SEGMENT& s = Seg(0);
    EXPECT_STREQ(s.name, "Floor");
    EXPECT_EQ(s.index, 0);
    ASSERT_EQ(s.vertexCount, 3);
    ExpectVertex(s.vertices[1], 2, 0, 0, "x");
    ExpectVertex(s.vertices[2], 0, 1, 2, "y and z exchanged");
    for (int i = 0; i < 3; i++) EXPECT_EQ(s.vertices[i].work, &s.work[i]);
    ASSERT_EQ(s.faceCount, 1);
    const ZD_FACE& face = s.faces[0];
    const int32_t corners[3] = {2, 1, 0};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(face.cornerIndex[k], corners[k]);
        EXPECT_EQ(face.corner[k], &s.vertices[corners[k]]);
    }
    EXPECT_EQ(face.flags, ZD_FACE_EDGE_01 | ZD_FACE_EDGE_12 | ZD_FACE_EDGE_20 | 0x02);
    EXPECT_EQ(face.extra, 7);
    EXPECT_EQ(face.material, 0);
    EXPECT_EQ(face.normal[0], 0);
    EXPECT_GT(face.normal[1], 900);
    EXPECT_NEAR(s.vertices[0].normal[1], face.normal[1], 1);
    EXPECT_EQ(obj->lastKeyFrame, -1);
    EXPECT_FLOAT_EQ(obj->box.maxX, 2);
    EXPECT_FLOAT_EQ(obj->box.maxZ, 2);
}

// The mesh matrix takes a mesh that a keyframer node places into its own space; a mesh that no
// node places stays where the file has it and rests at the origin.
TEST_F(Import3dsTest, MeshMatrixAndPlacement) {
    struct Case {
        const char* what;
        bool node;
        float matrix[12];
        float vertex[3]; // expected, engine axes
        float rest[3];   // expected local-matrix translation
    } cases[] = {
        {"unplaced", false, {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}, {11, 30, 20}, {0, 0, 0}},
        {"placed", true, {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}, {1, 0, 0}, {-10, -30, -20}},
        {"placed and mirrored",
         true,
         {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
         {11, 30, 20},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        TdsFile f;
        f.objects = {Triangle("Part", {11, 20, 30}, {10, 21, 30}, {10, 20, 31})};
        TdsMesh& m = f.objects[0].meshes[0];
        m.hasMatrix = true;
        memcpy(m.matrix, c.matrix, sizeof(m.matrix));
        if (c.node) {
            f.hasKeyframer = true;
            f.nodes = {Node(0, "Part")};
        }
        ASSERT_NE(Load(f), nullptr) << c.what;
        ExpectVertex(Seg(0).vertices[0], c.vertex[0], c.vertex[1], c.vertex[2], c.what);
        for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(Seg(0).local.m[12 + k], c.rest[k]) << c.what;
        // Mirrored or not, the faces are flipped like every other.
        EXPECT_EQ(Seg(0).faces[0].cornerIndex[0], 2) << c.what;
    }
}

TEST_F(Import3dsTest, TwoMeshesOfOneNamedObjectAreTwoSegmentsOfThatName) {
    TdsFile f;
    f.objects = {Triangle("Lamp", {0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    f.objects[0].meshes.push_back(f.objects[0].meshes[0]);
    f.objects.push_back(Triangle("12 legs", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ASSERT_NE(Load(f), nullptr);
    ASSERT_EQ(obj->segmentCount, 3);
    EXPECT_STREQ(Seg(0).name, "Lamp");
    EXPECT_STREQ(Seg(1).name, "Lamp");
    EXPECT_EQ(Seg(1).index, 1);
    EXPECT_STREQ(Seg(2).name, "N12_legs");
}

// Groups give faces this import's materials, even where the table already holds another
// material of the same name; unknown names give material 0; names are cleaned and cut to the
// record's field.
TEST_F(Import3dsTest, MaterialGroups) {
    ZD_MATERIAL earlier = {};
    ZD_SetMaterialName(&earlier, "Red_Paint");
    earlier.shadingType = 99;
    ASSERT_EQ(ZD_AddMaterial(&earlier), 0);

    TdsFile f;
    f.materials = {{"Red Paint", true, {1, 0, 0}, "", ""},
                   {"2sided", false, {0, 0.5f, 1}, "", ""},
                   {"A_material_name_of_thirty_chars", true, {0, 1, 0}, "", ""}};
    TdsObject o = Triangle("Thing", {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    TdsMesh& m = o.meshes[0];
    m.faces = {{0, 1, 2, 0}, {0, 2, 1, 0}, {1, 2, 0, 0}, {2, 0, 1, 0}};
    m.groups = {{"Red Paint", {0, 40}},
                {"2sided", {1}},
                {"nosuch", {2}},
                {"A_material_name_of_thirty_chars", {3}}};
    f.objects = {o};
    ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
    EXPECT_EQ(zdImport.importMaterialCount, 3);
    EXPECT_STREQ(zdMaterials.materials[1].name, "Red_Paint");
    EXPECT_STREQ(zdMaterials.materials[2].name, "N2sided");
    EXPECT_STREQ(zdMaterials.materials[3].name, "A_material_name_of_");
    EXPECT_EQ(zdMaterials.materials[3].name[19], 0);
    const int32_t expected[4] = {1, 2, 0, 3};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(Seg(0).faces[i].material, expected[i]) << i;
        EXPECT_EQ(Seg(0).faces[i].material2, expected[i]) << i;
    }
    EXPECT_EQ(zdMaterials.materials[0].shadingType, 99);

    // The palette step shades this import's three materials in their file colours.
    ZD_MakePaletteMaterials();
    EXPECT_EQ(zdMaterials.materials[1].colour[0], 252.0f);
    EXPECT_EQ(zdMaterials.materials[2].colour[1], 124.0f);
    EXPECT_EQ(zdMaterials.materials[2].colour[2], 252.0f);
    EXPECT_EQ(zdMaterials.materials[3].shadingType, 5);
    EXPECT_EQ(zdMaterials.materials[0].shadingType, 99);

    // Without names from the file the import makes no table records.
    ZD_FreeMaterials();
    ZD_InitMaterials(100);
    ASSERT_NE(Load(f, 1, ZD_IMPORT_NO_MATERIAL_NAMES), nullptr);
    EXPECT_EQ(NamedMaterials(), 0);
    EXPECT_EQ(zdImport.importMaterialCount, 3);
    EXPECT_EQ(Seg(0).faces[0].material, 0);
}

// The import keeps palette colours, maps and slots for 256 materials: later ones are read past,
// and their groups find no material of this import.
TEST_F(Import3dsTest, MaterialsBeyondTheImportTables) {
    TdsFile f;
    for (int i = 0; i < 300; i++)
        f.materials.push_back({"m" + std::to_string(i), true, {1, 1, 1}, "", ""});
    TdsObject o = Triangle("Box", {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    o.meshes[0].groups = {{"m299", {0}}};
    f.objects = {o};
    ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
    EXPECT_EQ(zdImport.importMaterialCount, ZD_IMPORT_MATERIALS);
    EXPECT_EQ(NamedMaterials(), ZD_IMPORT_MATERIALS);
    EXPECT_EQ(ZD_FindMaterial("m255"), zdImport.materialSlot[255]);
    EXPECT_LT(ZD_FindMaterial("m256"), 0);
    EXPECT_EQ(Seg(0).faces[0].material, 0);
    ZD_MakePaletteMaterials(); // every one shaded, with no palette entries left for ramps
    EXPECT_EQ(zdMaterials.materials[zdImport.materialSlot[255]].shadingType, 5);
    EXPECT_EQ(zdMaterials.materials[zdImport.materialSlot[255]].colour[0], 252.0f);
}

// Mapping coordinates (u, 1 - v) are scaled into the faces of materials with a texture map; the
// map name takes the chosen extension; option bit 2 loads no map.
TEST_F(Import3dsTest, TextureAndReflectionMaps) {
    const int32_t wood = AddTextureRecord("WOOD.JPG", 1.0f / 255.0f, 1.0f / 255.0f);
    const int32_t sky = AddTextureRecord("sky.jpg", 1.0f / 128.0f, 1.0f / 64.0f);
    strcpy(zdImport.textureExtension, "JPG");
    TdsFile f;
    f.materials = {{"wood", true, {1, 1, 1}, "wood.gif", ""},
                   {"chrome", true, {1, 1, 1}, "", "SKY.TGA"},
                   {"plain", true, {1, 1, 1}, "", ""},
                   {"lost", true, {1, 1, 1}, "gone.gif", ""}};
    TdsObject o = Triangle("Box", {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    TdsMesh& m = o.meshes[0];
    m.uv = {{0.25f, 0.75f}, {1, 1}, {0.5f, 0}, {9, 9}}; // one entry more than the vertices
    m.faces = {{0, 1, 2, 0}, {0, 1, 2, 0}, {0, 1, 2, 0}, {0, 1, 2, 0}};
    m.groups = {{"wood", {0}}, {"chrome", {1}}, {"plain", {2}}, {"lost", {3}}};
    f.objects = {o};
    zdSettings.missingTextureFatal = 1; // a missing map never ends the program
    ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
    EXPECT_EQ(zdSettings.missingTextureFatal, 1);
    EXPECT_EQ(zdImport.textureMap[0], wood);
    EXPECT_EQ(zdImport.reflectionMap[1], sky);
    // A map that could not be loaded stays the material's texture by its name, without image.
    const int32_t gone = zdImport.textureMap[3];
    EXPECT_EQ(gone, ZD_FindTexture("gone.JPG"));
    EXPECT_TRUE(ZD_TextureWithoutImage(gone));
    const ZD_SEGMENT& s = Seg(0);
    // Materials read before any mesh mark none.
    EXPECT_EQ(s.flags & ZD_SEGMENT_TURN_NORMALS, 0u);
    // Face 0 after the flip: corners 2, 1, 0 with coordinates (0.5, 1), (1, 0), (0.25, 0.25).
    const ZD_FACE& w = s.faces[0];
    EXPECT_FLOAT_EQ(w.u[2], 0.25f);
    EXPECT_FLOAT_EQ(w.v[2], 0.25f);
    EXPECT_FLOAT_EQ(w.u[0], 0.5f);
    EXPECT_FLOAT_EQ(w.v[0], 1.0f);
    EXPECT_FLOAT_EQ(s.work[0].u, 0.25f);
    // Reflection maps and no material leave u and v at 0; a map that could not be loaded maps
    // the face as one that did.
    for (int i = 1; i < 3; i++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(s.faces[i].u[k] + s.faces[i].v[k], 0.0f) << i;
    for (int k = 0; k < 3; k++) EXPECT_EQ(s.faces[3].u[k], w.u[k]) << k;

    ZD_MakePaletteMaterials();
    const ZD_MATERIAL& chrome = zdMaterials.materials[s.faces[1].material];
    EXPECT_EQ(chrome.shadingType, 8);
    EXPECT_EQ(chrome.textures[0], sky);
    EXPECT_EQ(zdMaterials.materials[s.faces[0].material].shadingType, 45);
    const ZD_MATERIAL& lost = zdMaterials.materials[s.faces[3].material];
    EXPECT_EQ(lost.shadingType, 45);
    EXPECT_EQ(lost.textures[0], gone);

    ASSERT_NE(Load(f, 1, ZD_IMPORT_NO_TEXTURE_MAPS), nullptr);
    EXPECT_EQ(zdImport.textureMap[0], -1);
    EXPECT_EQ(zdImport.reflectionMap[1], -1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(Seg(0).faces[0].u[k], 0.0f);

    // A reflection map read after a mesh marks that mesh: its normals turn with it.
    f.materialsLast = true;
    ASSERT_NE(Load(f), nullptr);
    EXPECT_EQ(Seg(0).flags & ZD_SEGMENT_TURN_NORMALS, (uint32_t)ZD_SEGMENT_TURN_NORMALS);
}

// Sixteen meshes fill the first segment array; the dummy node makes it grow after the links
// are made, and every link still points into the object's array.
TEST_F(Import3dsTest, KeyframerHierarchyDummiesAndPivots) {
    TdsFile f;
    for (int i = 0; i < 16; i++)
        f.objects.push_back(Triangle("M" + std::to_string(i), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    f.hasKeyframer = true;
    TdsNode body = Node(0, "M0");
    body.hasPivot = true;
    body.pivot[0] = 1, body.pivot[1] = 2, body.pivot[2] = 3;
    TdsNode arm = Node(1, "M1", 0);
    arm.position.present = true;
    arm.position.keys = {Key(10, {1, 2, 3}, 0x07), Key(20, {4, 5, 6}, 0x18)};
    arm.position.keys[0].tcb[0] = 0.5f, arm.position.keys[0].tcb[1] = -0.5f;
    arm.position.keys[0].tcb[2] = 0.25f;
    arm.position.keys[1].tcb[3] = 0.75f, arm.position.keys[1].tcb[4] = 0.125f;
    TdsNode dummy = Node(2, "$$$DUMMY", 1);
    dummy.instance = "Hinge";
    f.nodes = {body,
               arm,
               dummy,
               Node(3, "M2", 2),    // under the dummy
               Node(9, "M5", 0),    // M1's sibling
               Node(4, "M0", 3),    // would close a loop: M0 stays the root
               Node(5, "M1", 4),    // has its parent already
               Node(6, "Ghost", 0), // no such segment
               Node(7, "M3", 99),   // no such parent: a root
               Node(8, "M4", 8)};   // its own parent: a root
    ASSERT_NE(Load(f, 2.0f), nullptr) << ZD_ImportError();
    ASSERT_EQ(obj->segmentCount, 17);
    ZD_SEGMENT* s = obj->segments;
    const ZD_SEGMENT& d = s[16];
    EXPECT_STREQ(d.name, "___DUMMY");
    EXPECT_EQ(d.index, 16);
    EXPECT_EQ(d.vertexCount, 1);
    EXPECT_EQ(d.faceCount, 0);
    ExpectVertex(d.vertices[0], 0, 0, 0, "dummy vertex");

    EXPECT_EQ(s[0].parent, nullptr);
    EXPECT_EQ(s[0].child, &s[1]);
    EXPECT_EQ(s[1].sibling, &s[5]);
    EXPECT_EQ(s[5].parent, &s[0]);
    EXPECT_EQ(s[1].parent, &s[0]);
    EXPECT_EQ(s[1].child, &s[16]);
    EXPECT_EQ(d.parent, &s[1]);
    EXPECT_EQ(d.child, &s[2]);
    EXPECT_EQ(s[2].parent, &s[16]);
    EXPECT_EQ(s[3].parent, nullptr);
    EXPECT_EQ(s[4].parent, nullptr);
    EXPECT_EQ(s[0].flags & ZD_SEGMENT_HAS_PARENT, 0u);
    EXPECT_EQ(s[2].flags & ZD_SEGMENT_HAS_PARENT, (uint32_t)ZD_SEGMENT_HAS_PARENT);

    EXPECT_FLOAT_EQ(s[0].pivot[1], 6);
    EXPECT_FLOAT_EQ(s[0].pivot[2], 4);
    ASSERT_EQ(s[1].positionKeyCount, 2);
    const ZD_VECTOR_KEY& k0 = s[1].positionKeys[0];
    EXPECT_EQ(k0.frame, 10);
    EXPECT_EQ(k0.flags, 0x07);
    EXPECT_EQ(k0.tension, 0.5f);
    EXPECT_EQ(k0.continuity, -0.5f);
    EXPECT_EQ(k0.bias, 0.25f);
    // (x, z, y) x scale, plus the parent's pivot.
    EXPECT_FLOAT_EQ(k0.value[0], 2 + 2);
    EXPECT_FLOAT_EQ(k0.value[1], 6 + 6);
    EXPECT_FLOAT_EQ(k0.value[2], 4 + 4);
    const ZD_VECTOR_KEY& k1 = s[1].positionKeys[1];
    EXPECT_EQ(k1.easeTo, 0.75f);
    EXPECT_EQ(k1.easeFrom, 0.125f);
    EXPECT_EQ(k1.tension, 0.0f);
    EXPECT_FLOAT_EQ(k1.value[0], 8 + 2);
    EXPECT_EQ(obj->lastKeyFrame, 20);
}

// 8,000 meshes selected by name in one chain of nodes, then 8,000 dummies below the first node:
// each node costs a lookup and a link, however long the chain or the list of children grows.
TEST_F(Import3dsTest, AKeyframerOfThousandsOfNodesTakesAFewStepsANode) {
    constexpr int kNodes = 16000, kMeshes = kNodes / 2;
    const uint64_t before = zdWorkSteps;
    ASSERT_NE(LoadBytes(HostileKeyframer3ds(kNodes)), nullptr) << ZD_ImportError();
    EXPECT_LE(zdWorkSteps - before, 2u * kNodes);
    ASSERT_EQ(obj->segmentCount, kNodes);
    EXPECT_EQ(Seg(0).parent, nullptr);
    for (int i = 1; i < kMeshes; i++) ASSERT_EQ(Seg(i).parent, &Seg(i - 1)) << i;
    EXPECT_EQ(Seg(kMeshes - 1).child, nullptr);
    // The first node's children in the order of their nodes: mesh 1, then every dummy.
    EXPECT_EQ(Seg(0).child, &Seg(1));
    EXPECT_EQ(Seg(1).sibling, &Seg(kMeshes));
    for (int i = kMeshes; i + 1 < kNodes; i++) ASSERT_EQ(Seg(i).sibling, &Seg(i + 1)) << i;
    EXPECT_EQ(Seg(kNodes - 1).sibling, nullptr);
    EXPECT_EQ(Seg(kNodes - 1).parent, &Seg(0));
}

TEST_F(Import3dsTest, RotationAndScaleKeys) {
    TdsFile f;
    f.objects = {Triangle("Wheel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    f.hasKeyframer = true;
    TdsNode n = Node(0, "Wheel");
    n.rotation.present = true;
    n.rotation.keys = {Key(0, {0, 0, 0, 1}), Key(30, {kPi / 2, 0, 0, 1}, 0x01)};
    n.rotation.keys[1].tcb[0] = 0.5f;
    n.scale.present = true;
    n.scale.keys = {Key(5, {1, 2, 3})};
    f.nodes = {n};
    ASSERT_NE(Load(f, 10.0f), nullptr);
    const ZD_SEGMENT& s = Seg(0);
    ASSERT_EQ(s.rotationKeyCount, 2);
    // A quarter turn about file z is one about the engine's y, the angle negated.
    const ZD_ROTATION_KEY& r = s.rotationKeys[1];
    EXPECT_EQ(r.frame, 30);
    EXPECT_EQ(r.tension, 0.5f);
    EXPECT_NEAR(r.delta.x, 0, 1e-6);
    EXPECT_NEAR(r.delta.y, -0.70710678f, 1e-6);
    EXPECT_NEAR(r.delta.z, 0, 1e-6);
    EXPECT_NEAR(r.delta.w, 0.70710678f, 1e-6);
    EXPECT_NEAR(s.rotationKeys[0].delta.w, 1, 1e-6);
    ASSERT_EQ(s.scaleKeyCount, 1);
    EXPECT_FLOAT_EQ(s.scaleKeys[0].value[0], 1); // scale keys are not scaled
    EXPECT_FLOAT_EQ(s.scaleKeys[0].value[1], 3);
    EXPECT_FLOAT_EQ(s.scaleKeys[0].value[2], 2);
    EXPECT_EQ(obj->lastKeyFrame, 30);
}

// The camera object and its keys share the engine's axes: the camera looks at the point of the
// mesh the file shows it looking at. The key array grows to the longest track.
TEST_F(Import3dsTest, CameraAndItsKeys) {
    TdsFile f;
    f.objects = {Triangle("Target", {10, 20, 30}, {11, 20, 30}, {10, 21, 30})};
    TdsObject cam;
    cam.name = "Cam 01";
    cam.hasCamera = true;
    cam.camera.position[0] = 0, cam.camera.position[1] = -100, cam.camera.position[2] = 50;
    cam.camera.target[0] = 10, cam.camera.target[1] = 20, cam.camera.target[2] = 30;
    f.objects.push_back(cam);
    f.hasKeyframer = true;
    TdsNode eye = Node(-1, "Cam 01");
    eye.kind = TDS_CAMERA_NODE;
    eye.position.present = true;
    eye.position.keys = {Key(0, {1, 2, 3}), Key(50, {4, 5, 6})};
    eye.fov.present = true;
    eye.fov.keys = {Key(0, {60})};
    eye.roll.present = true;
    eye.roll.keys = {Key(0, {5}), Key(50, {-5})};
    TdsNode aim = Node(-1, "Cam 01");
    aim.kind = TDS_TARGET_NODE;
    aim.position.present = true;
    aim.position.keys = {Key(0, {7, 8, 9}), Key(50, {7, 8, 9}), Key(80, {0, 0, 1}, 0x80)};
    f.nodes = {eye, aim};
    ASSERT_NE(Load(f, 2.0f), nullptr) << ZD_ImportError();

    ZD_CAMERA* c = ZD_GetCameraList();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_STREQ(c->name, "cam_01");
    EXPECT_EQ(c->flags, ZD_CAMERA_TARGET_MODE);
    EXPECT_EQ(zdImport.currentCamera, c);
    ExpectVertex(Seg(0).vertices[0], 20, 60, 40, "the mesh point");
    EXPECT_FLOAT_EQ(c->target[0], 20);
    EXPECT_FLOAT_EQ(c->target[1], 60);
    EXPECT_FLOAT_EQ(c->target[2], 40);
    EXPECT_FLOAT_EQ(c->position[1], 100);
    EXPECT_FLOAT_EQ(c->position[2], -200);
    EXPECT_GT(c->direction[2], 0.9f);

    ASSERT_EQ(c->keyCount, 3);
    EXPECT_FLOAT_EQ(c->keys[1].position[1], 12);
    EXPECT_FLOAT_EQ(c->keys[1].target[2], 16);
    EXPECT_NEAR(c->keys[0].fov, 60 * kPi / 180, 1e-6);
    EXPECT_EQ(c->keys[1].fov, 0.0f);
    EXPECT_EQ(c->keys[1].roll, -5.0f);
    EXPECT_EQ(c->keys[2].frame, 80);
    EXPECT_EQ(c->keys[2].flags, 0x80);
    EXPECT_FLOAT_EQ(c->keys[2].target[1], 2);
    EXPECT_EQ(c->keys[2].position[0], 0.0f); // the position track has two keys
    EXPECT_EQ(c->lastKeyFrame, 80);
    EXPECT_EQ(obj->lastKeyFrame, 80);
}

TEST_F(Import3dsTest, CameraTracksWithoutACameraAreIgnored) {
    TdsFile f;
    f.objects = {Triangle("Floor", {0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    f.hasKeyframer = true;
    TdsNode eye = Node(-1, "Cam");
    eye.kind = TDS_CAMERA_NODE;
    eye.position.present = true;
    eye.position.keys = {Key(40, {1, 2, 3})};
    f.nodes = {eye};
    ASSERT_NE(Load(f), nullptr);
    EXPECT_EQ(ZD_GetCameraList(), nullptr);
    EXPECT_EQ(obj->lastKeyFrame, -1);
}

// Refused files give null, a reason, and leave nothing behind: no object, camera, material or
// memory block.
TEST_F(Import3dsTest, RefusedFilesLeaveNothingBehind) {
    TdsFile good;
    good.materials = {{"paint", true, {1, 0, 0}, "", ""}};
    good.objects = {Triangle("Box", {0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    TdsObject cam;
    cam.name = "Cam";
    cam.hasCamera = true;
    good.objects.push_back(cam);

    TdsFile noHeader = good;
    noHeader.hasKeyframer = true;
    noHeader.keyframerHeader = false;
    noHeader.nodes = {Node(0, "Box")};
    TdsFile badCorner = good;
    badCorner.objects[0].meshes[0].faces[0].b = 3;
    std::vector<uint8_t> notMain = good.Build();
    notMain[0] = 0x3D;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"keyframer without its header", noHeader.Build(), "Error parsing the keyframe animation"},
        {"corner beyond the vertices", badCorner.Build(), "face whose corner 1 names vertex 3"},
        {"first chunk not the main chunk", notMain, "not a 3DS file"},
        {"shorter than a chunk header", {0x4D, 0x4D, 6, 0}, "not a 3DS file"},
        {"empty", {}, "not a 3DS file"},
    };
    const int32_t blocks = ZD_MemBlockCount();
    for (const Case& c : cases) {
        EXPECT_EQ(LoadBytes(c.bytes), nullptr) << c.what;
        EXPECT_NE(std::string(ZD_ImportError()).find(c.reason), std::string::npos)
            << c.what << ": " << ZD_ImportError();
        EXPECT_EQ(ZD_GetCameraList(), nullptr) << c.what;
        EXPECT_EQ(NamedMaterials(), 0) << c.what;
        EXPECT_EQ(ZD_MemBlockCount(), blocks) << c.what;
    }
    EXPECT_EQ(ZD_Load3DS((TestFolder() + "/missing.3ds").c_str(), 1, 0), nullptr);
    EXPECT_NE(std::string(ZD_ImportError()).find("missing.3ds"), std::string::npos);

    // The same file from disk imports.
    const std::string path = TestFolder() + "/good.3ds";
    TdsSave(path, good.Build());
    obj = ZD_Load3DS(path.c_str(), 1, 0);
    ASSERT_NE(obj, nullptr) << ZD_ImportError();
    EXPECT_EQ(obj->segmentCount, 1);
    EXPECT_EQ(zdImport.file, nullptr);
}

// Little-endian builders of raw chunks for damaged files.
std::vector<uint8_t> Chunk(uint16_t id, std::vector<uint8_t> payload, int64_t length = -1) {
    TdsWriter w;
    w.U16(id).U32(length >= 0 ? (uint32_t)length : (uint32_t)(payload.size() + 6)).Raw(payload);
    return w.bytes;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    TdsWriter w;
    for (uint16_t v : words) w.U16(v);
    return w.bytes;
}

std::vector<uint8_t> Text(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end() + 1);
}

// main(editor(named object(mesh(children)))).
std::vector<uint8_t> MeshFile(std::vector<uint8_t> meshChildren) {
    return Chunk(0x4D4D,
                 Chunk(0x3D3D, Chunk(0x4000, Cat({Text("m"), Chunk(0x4100, meshChildren)}))));
}

// Damaged and unusual files: each imports (segments as given) or is refused with a reason, and
// none crashes or hangs. A chunk that does not fit its parent, or a file shorter than its main
// chunk, is refused: what is missing could be any part of the model.
TEST_F(Import3dsTest, HostileFiles) {
    TdsFile good;
    good.objects = {Triangle("Box", {0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    good.hasKeyframer = true;
    good.nodes = {Node(0, "Box")};
    good.nodes[0].position.present = true;
    good.nodes[0].position.keys = {Key(3, {1, 1, 1})};
    const std::vector<uint8_t> sound = good.Build();

    // Big-endian: every length is read byte-swapped and far too long.
    std::vector<uint8_t> bigEndian = sound;
    for (size_t i = 0; i + 6 <= bigEndian.size();) {
        uint32_t length;
        memcpy(&length, &bigEndian[i + 2], 4);
        uint32_t swapped = __builtin_bswap32(length);
        memcpy(&bigEndian[i + 2], &swapped, 4);
        i += 6; // headers only: the walk of a swapped file reaches none of them anyway
    }
    std::vector<uint8_t> truncated(sound.begin(), sound.begin() + (long)sound.size() / 2);
    TdsFile hugeTrack = good;
    hugeTrack.nodes[0].position.countOverride = 0xFFFFFFFFll;
    TdsFile tcbPastTheEnd = good;
    tcbPastTheEnd.nodes[0].position.keys[0].flags = 0xFFFF; // five values, the rest ignored
    std::vector<uint8_t> unterminated =
        Chunk(0x4D4D, Chunk(0x3D3D, Chunk(0x4000, std::vector<uint8_t>(90, 'a'))));
    std::vector<uint8_t> nested = Chunk(0x1234, {});
    for (int i = 0; i < 2000; i++) nested = Chunk(0x3D3D, nested);
    std::vector<uint8_t> manyMeshes = Text("many");
    for (int i = 0; i < ZD_IMPORT_MAX_SEGMENTS + 100; i++) {
        std::vector<uint8_t> mesh = Chunk(0x4100, {});
        manyMeshes.insert(manyMeshes.end(), mesh.begin(), mesh.end());
    }
    const float nan = std::nanf(""), inf = INFINITY;
    TdsWriter weird;
    weird.U16(3).F32(nan).F32(0).F32(0).F32(inf).F32(-inf).F32(1).F32(1e38f).F32(1e38f).F32(0);
    TdsWriter weirdMatrix;
    for (int i = 0; i < 12; i++) weirdMatrix.F32(i % 2 ? nan : 1e30f);

    // A track of one key whose flags announce five values more than the chunk holds.
    const std::vector<uint8_t> shortKey = Chunk(
        0x4D4D,
        Cat({Chunk(0x3D3D, Chunk(0x4000, Cat({Text("m"), Chunk(0x4100, {})}))),
             Chunk(0xB000,
                   Cat({Chunk(0xB00A, {}),
                        Chunk(0xB002,
                              Cat({Chunk(0xB010, Cat({Text("m"), Words({0, 0, 0xFFFF})})),
                                   Chunk(0xB020, Cat({Words({0, 0, 0, 0, 0, 1, 0, 5, 0, 0x1F}),
                                                      std::vector<uint8_t>(12, 0)}))}))}))}));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t segments; // -1: refused
    } cases[] = {
        {"a key cut short", shortKey, 1},
        {"as built", sound, 1},
        {"big-endian lengths", bigEndian, -1},
        {"cut in half", truncated, -1},
        {"main chunk longer than the file", Cat({Chunk(0x4D4D, {}, 1 << 30)}), -1},
        {"zero-length chunk",
         MeshFile(Cat({Chunk(0x4110, Cat({Words({1}), std::vector<uint8_t>(12, 0)})),
                       Chunk(0x4120, {}, 0), Chunk(0x4120, Words({1, 0, 0, 0, 0}))})),
         -1},
        {"child longer than its parent",
         MeshFile(Cat({Chunk(0x4110, Words({1, 0, 0, 0, 0, 0, 0}), 400)})), -1},
        {"vertex count beyond the data",
         MeshFile(Chunk(0x4110, Cat({Words({0xFFFF}), std::vector<uint8_t>(25, 1)}))), 1},
        {"face count beyond the data",
         MeshFile(Cat({Chunk(0x4110, Cat({Words({3}), std::vector<uint8_t>(36, 0)})),
                       Chunk(0x4120, Words({0xFFFF, 0, 1, 2, 0}))})),
         1},
        {"stray bytes after the faces, too few for a chunk",
         MeshFile(Cat({Chunk(0x4110, Cat({Words({3}), std::vector<uint8_t>(36, 0)})),
                       Chunk(0x4120, Words({0xFFFF, 0, 1, 2, 0, 2}))})),
         -1},
        {"faces without vertices", MeshFile(Chunk(0x4120, Words({1, 0, 1, 2, 0}))), -1},
        {"group names faces that do not exist",
         MeshFile(Cat(
             {Chunk(0x4110, Cat({Words({3}), std::vector<uint8_t>(36, 0)})),
              Chunk(0x4120, Cat({Words({1, 0, 1, 2, 0}),
                                 Chunk(0x4130, Cat({Text("x"), Words({3, 9, 0xFFFF, 0})}))}))})),
         1},
        {"mapping count beyond the data", MeshFile(Chunk(0x4140, Words({0xFFFF, 0, 0}))), 1},
        {"short matrix", MeshFile(Chunk(0x4160, Words({1, 2, 3}))), 1},
        // Refused: an object file holds no such number.
        {"infinite and missing numbers",
         MeshFile(Cat({Chunk(0x4110, weird.bytes), Chunk(0x4160, weirdMatrix.bytes),
                       Chunk(0x4120, Words({1, 0, 1, 2, 0}))})),
         -1},
        {"key count beyond the data", hugeTrack.Build(), 1},
        {"key flags with every bit set", tcbPastTheEnd.Build(), 1},
        {"string without its end", unterminated, 0},
        {"unknown chunks nested deep", Chunk(0x4D4D, nested), 0},
        {"more meshes than segments", Chunk(0x4D4D, Chunk(0x3D3D, Chunk(0x4000, manyMeshes))),
         ZD_IMPORT_MAX_SEGMENTS},
        {"keyframer before the editor",
         Cat({Chunk(
             0x4D4D,
             Cat({Chunk(0xB000, Cat({Chunk(0xB00A, {}),
                                     Chunk(0xB002, Chunk(0xB010, Cat({Text("$$$DUMMY"),
                                                                      Words({0, 0, 0xFFFF})})))})),
                  Chunk(0x3D3D, {})}))}),
         1},
        {"camera chunk too short",
         Chunk(0x4D4D,
               Chunk(0x3D3D, Chunk(0x4000, Cat({Text("c"), Chunk(0x4700, Words({1, 2}))})))),
         0},
    };
    for (const Case& c : cases) {
        ZD_OBJECT* o = LoadBytes(c.bytes);
        if (c.segments < 0) {
            EXPECT_EQ(o, nullptr) << c.what;
            EXPECT_STRNE(ZD_ImportError(), "") << c.what;
            continue;
        }
        ASSERT_NE(o, nullptr) << c.what << ": " << ZD_ImportError();
        EXPECT_EQ(o->segmentCount, c.segments) << c.what;
        for (int32_t s = 0; s < o->segmentCount; s++) {
            const ZD_SEGMENT& seg = o->segments[s];
            for (int32_t i = 0; i < seg.faceCount; i++)
                for (int k = 0; k < 3; k++)
                    EXPECT_TRUE(seg.faces[i].corner[k] >= seg.vertices &&
                                seg.faces[i].corner[k] < seg.vertices + seg.vertexCount)
                        << c.what;
        }
    }
}

// A file cut anywhere, even one whose main chunk was mended to its new length, is refused with
// the reason instead of opening as an object without what was cut off.
TEST_F(Import3dsTest, CutFilesAreRefused) {
    TdsFile f;
    f.objects = {Triangle("Box", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                 Triangle("Lid", {0, 0, 1}, {1, 0, 1}, {0, 1, 1})};
    f.hasKeyframer = true;
    f.nodes = {Node(0, "Box"), Node(1, "Lid", 0)};
    f.nodes[1].position.present = true;
    f.nodes[1].position.keys = {Key(3, {1, 1, 1})};
    ExpectCutsRefused(f.Build(), "built file");
    // The case the user met: 20 bytes of a larger file.
    const std::vector<uint8_t> whole = f.Build();
    EXPECT_EQ(LoadBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + 20)), nullptr);
    EXPECT_NE(std::string(ZD_ImportError()).find("cut short"), std::string::npos)
        << ZD_ImportError();
}

// 3DS files written by other programs (the Debian package assimp-testmodels): each imports
// whole or is refused with a reason. Skipped when the package is not installed.
TEST_F(Import3dsTest, FilesOfOtherPrograms) {
    namespace fs = std::filesystem;
    if (!fs::is_directory(kOtherProgramsModels))
        GTEST_SKIP() << kOtherProgramsModels << " (assimp-testmodels) is absent";
    const std::vector<fs::path> files = OtherProgramsModels({".3ds"});
    ASSERT_FALSE(files.empty());
    int imported = 0;
    for (const fs::path& path : files) {
        const std::string name = path.string();
        ZD_FreeObject(obj);
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        obj = ZD_Load3DS(name.c_str(), 0.5f, 0);
        if (!obj) {
            EXPECT_STRNE(ZD_ImportError(), "") << name;
            continue;
        }
        imported++;
        {
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), {});
            ExpectCutsRefused(whole, name);
            ZD_FreeObject(obj);
            while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
            obj = ZD_Load3DS(name.c_str(), 0.5f, 0);
            ASSERT_NE(obj, nullptr) << name;
        }
        int32_t faces = 0;
        for (int32_t s = 0; s < obj->segmentCount; s++) {
            const ZD_SEGMENT& seg = obj->segments[s];
            faces += seg.faceCount;
            for (int32_t i = 0; i < seg.faceCount; i++)
                for (int k = 0; k < 3; k++) {
                    const ZD_FACE& face = seg.faces[i];
                    ASSERT_LT(face.cornerIndex[k], seg.vertexCount) << name;
                    EXPECT_EQ(face.corner[k], &seg.vertices[face.cornerIndex[k]]) << name;
                }
            for (int32_t v = 0; v < seg.vertexCount; v++)
                EXPECT_TRUE(
                    std::isfinite(seg.vertices[v].x + seg.vertices[v].y + seg.vertices[v].z))
                    << name;
        }
        EXPECT_GT(faces, 0) << name;
        // The animated scenes keep their tracks, and their cameras their keys.
        if (name.find("Anim") != std::string::npos || name.find("Rotating") != std::string::npos) {
            EXPECT_GT(obj->lastKeyFrame, 0) << name;
        }
        if (name.find("Camera") != std::string::npos) {
            const ZD_CAMERA* cam = ZD_GetCameraList();
            ASSERT_NE(cam, nullptr) << name;
            EXPECT_GT(cam->keyCount, 0) << name;
        }
    }
    EXPECT_GE(imported, 9);
    // A file of no bytes is refused as no 3DS file.
    EXPECT_EQ(ZD_Load3DS((fs::path(kOtherProgramsModels) / "invalid/empty.3ds").c_str(), 1, 0),
              nullptr);
    EXPECT_NE(std::string(ZD_ImportError()).find("not a 3DS file"), std::string::npos);
}

} // namespace

// What an object file cannot hold is refused as damage, the chunk named, whatever the scale: a
// number of the file that is infinite or no number, a finite one that the caller's scale makes
// infinite, and a scale that is no finite number. Nothing stays behind; the sound file imports.
TEST_F(Import3dsTest, ValuesAnObjectFileCannotHoldAreRefused) {
    TdsFile sound;
    TdsObject box = Triangle("Box", {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    box.meshes[0].uv = {{0, 0}, {1, 0}, {0, 1}};
    box.meshes[0].hasMatrix = true;
    TdsObject cam;
    cam.name = "Cam";
    cam.hasCamera = true;
    sound.objects = {box, cam};
    sound.hasKeyframer = true;
    TdsNode node = Node(0, "Box");
    node.hasPivot = true;
    node.position.present = node.rotation.present = true;
    node.position.keys = {Key(0, {1, 2, 3}, 0x01)};
    node.rotation.keys = {Key(0, {0.5f, 0, 0, 1})};
    TdsNode eye = Node(-1, "Cam");
    eye.kind = TDS_CAMERA_NODE;
    eye.fov.present = true;
    eye.fov.keys = {Key(0, {45})};
    sound.nodes = {node, eye};

    const float kNaN = NAN, kHuge = 1e30f;
    struct Case {
        const char* what;
        void (*damage)(TdsFile& f, float value);
        float value;
        float scale;
        const char* reason;
    };
    const Case cases[] = {
        {"a vertex", [](TdsFile& f, float v) { f.objects[0].meshes[0].vertices[1][2] = v; }, kNaN,
         1, "chunk 0x4110"},
        {"a mapping coordinate", [](TdsFile& f, float v) { f.objects[0].meshes[0].uv[2][0] = v; },
         INFINITY, 1, "chunk 0x4140"},
        {"the mesh matrix", [](TdsFile& f, float v) { f.objects[0].meshes[0].matrix[9] = v; }, kNaN,
         1, "chunk 0x4160"},
        {"the camera", [](TdsFile& f, float v) { f.objects[1].camera.target[2] = v; }, kNaN, 1,
         "chunk 0x4700"},
        {"a pivot", [](TdsFile& f, float v) { f.nodes[0].pivot[1] = v; }, kNaN, 1, "chunk 0xB013"},
        {"a key's tension", [](TdsFile& f, float v) { f.nodes[0].position.keys[0].tcb[0] = v; },
         -INFINITY, 1, "chunk 0xB020"},
        {"a rotation key's angle",
         [](TdsFile& f, float v) { f.nodes[0].rotation.keys[0].value[0] = v; }, kNaN, 1,
         "chunk 0xB021"},
        {"a camera key's field of view",
         [](TdsFile& f, float v) { f.nodes[1].fov.keys[0].value[0] = v; }, kNaN, 1, "chunk 0xB023"},
        {"a vertex the scale makes infinite",
         [](TdsFile& f, float v) { f.objects[0].meshes[0].vertices[1][0] = v; }, kHuge, kHuge,
         "at the scale 1e+30: The vertices chunk (0x1030) of segment \"Box\""},
        {"a camera the scale makes infinite",
         [](TdsFile& f, float v) { f.objects[1].camera.position[0] = v; }, kHuge, kHuge,
         "at the scale 1e+30: chunk 0x4700"},
        {"a position key the scale makes infinite",
         [](TdsFile& f, float v) { f.nodes[0].position.keys[0].value[1] = v; }, kHuge, kHuge,
         "at the scale 1e+30: chunk 0xB020"},
        {"a scale that is no number", [](TdsFile&, float) {}, 0, kNaN,
         "The scale nan is not a finite number"},
        {"an infinite scale", [](TdsFile&, float) {}, 0, INFINITY,
         "The scale inf is not a finite number"},
    };
    const int32_t blocks = ZD_MemBlockCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TdsFile damaged = sound;
        c.damage(damaged, c.value);
        EXPECT_EQ(LoadBytes(damaged.Build(), c.scale), nullptr);
        EXPECT_NE(std::string(ZD_ImportError()).find(c.reason), std::string::npos)
            << ZD_ImportError();
        EXPECT_EQ(ZD_GetCameraList(), nullptr);
        EXPECT_EQ(NamedMaterials(), 0);
        EXPECT_EQ(ZD_MemBlockCount(), blocks);
    }
    // The turning cube whose rotation keys were overwritten with 0xFF bytes, and the rock a
    // caller imports at a scale that is no number.
    EXPECT_EQ(LoadBytes(HostileDamagedCube3ds()), nullptr);
    EXPECT_NE(std::string(ZD_ImportError()).find("chunk 0xB021"), std::string::npos)
        << ZD_ImportError();
    EXPECT_EQ(LoadBytes(HostileRock3ds(), kNaN), nullptr);
    ASSERT_NE(LoadBytes(HostileRock3ds(), 1), nullptr) << ZD_ImportError();
    EXPECT_EQ(obj->segments[0].faceCount, 768);
    ASSERT_NE(LoadBytes(sound.Build(), 1000), nullptr) << ZD_ImportError();
    EXPECT_EQ(obj->segments[0].positionKeyCount, 1);
}
