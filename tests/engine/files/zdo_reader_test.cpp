// The ZDO reader: small files from the builder, one per chunk kind and rule (textures,
// materials with inherited fields, flags, reused materials, coordinate scaling, keys and the
// last frame, hierarchy, detail tables, hardware-path groups, camera), and a hostile table of
// damaged files that are all refused cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/device/d3d_driver.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/render_links.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shaders.h"
#include "zdtest/texture_fixture.h"
#include "engine/zdo_reader.h"
#include "zdtest/hostile_files.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/shader_lists.h"
#include "zdtest/zdo_builder.h"

namespace {

// One triangle of three vertices in material m.
ZdoSegment Triangle(const std::string& name = "tri", uint16_t m = 0) {
    ZdoSegment s;
    s.name = name;
    s.vertices.resize(3);
    s.vertices[1].x = 1;
    s.vertices[2].y = 1;
    ZdoFace f;
    f.material = f.material2 = m;
    // With no named texture, these coordinates are read as 255 and 127.5, as SegmentGeometry
    // checks.
    f.u[1] = 1;
    f.v[2] = 0.5f;
    s.faces.push_back(f);
    return s;
}

// Each test starts with 256 by 256 power-of-two textures, missing textures not fatal, extra
// texture coordinates not scaled, the transform mode at 0 and no render links. That means no
// buildObjectTnl hook is left over from an earlier test.
class ZdoReaderTest : public TextureTest {
  protected:
    void SetUp() override {
        TextureTest::SetUp();
        zdSettings.maxTextureWidth = 256;
        zdSettings.maxTextureHeight = 256;
        zdSettings.pow2Textures = 1;
        // A missing texture must not stop a load, because HostileBase names missing.bmp and has to
        // load undamaged.
        zdSettings.missingTextureFatal = 0;
        zdSettings.scaleExtraUVs = 0;
        zdRenderState.transformMode = 0;
        zdRenderLinks = ZD_RENDER_LINKS{};
        ZD_InstallD3DDriver();
        ZDGFX_InitTextures(5);
        ZD_ResetMaterialState();
        ZD_InitMaterials(4);
        ZD_ResetCameraState();
        ZD_ResetShaderState();
    }
    void TearDown() override {
        // The last loaded object is freed first, then the shader lists, the cameras, the materials
        // and the textures, and finally the driver table.
        if (obj) ZD_FreeObject(obj);
        FreeShaderLists();
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        ZD_FreeMaterials();
        zdRenderState.transformMode = 0;
        zdRenderLinks = ZD_RENDER_LINKS{};
        TextureTest::TearDown();
        ZD_ResetDriverTable();
    }
    // Frees every texture that the tests or the loads put in the table.
    void ReleaseTable() override { ZDGFX_FreeAllTextures(); }

    // Writes the file and loads it; the object is freed by the fixture.
    ZD_OBJECT* Load(const std::vector<uint8_t>& bytes, int32_t flags = 0) {
        // At most one loaded object exists at a time, and the fixture frees it.
        if (obj) ZD_FreeObject(obj);
        ZdoSave("test.zdo", bytes);
        // The file is written to disk and read back by path, so every load goes through the
        // file-reading path.
        obj = LoadZDO("test.zdo", flags);
        return obj;
    }
    ZD_OBJECT* Load(const ZdoObject& file, int32_t flags = 0) { return Load(file.Build(), flags); }
    // Writes a 4 x 4 BMP texture file.
    static void WriteTexture(const char* path) {
        // A 4 by 4, 8-bit BMP with two palette colours, where each pixel uses index 1.
        BmpBuilder bmp(4, 4, 8);
        bmp.colours = {{0, 0, 0, 0}, {252, 0, 0, 0}};
        bmp.rows.assign(16, 1);
        WriteFileBytes(path, AsText(bmp.Build()));
    }
    static const ZD_MATERIAL& Material(int32_t index) { return zdMaterials.materials[index]; }
    // A material of a name with the given stage-0 texture (file index).
    static ZdoMaterial NamedMaterial(const std::string& name, uint32_t texture = 0) {
        ZdoMaterial m;
        m.name = name;
        // This index points into the file's texture list, not into the engine's texture table.
        m.textures[0] = texture;
        return m;
    }
    ZD_OBJECT* obj = nullptr;
};

TEST_F(ZdoReaderTest, OnlyTheFileChunkGivesAnEmptyObject) {
    ZdoWriter w;
    // A file chunk with no sub-chunks gives an object with no segments, no name, a radius of 0 and
    // -1 as its last key frame.
    w.Begin(0x0303).End();
    ASSERT_NE(Load(w.bytes), nullptr);
    EXPECT_EQ(obj->segmentCount, 0);
    EXPECT_EQ(obj->lastKeyFrame, -1);
    EXPECT_EQ(obj->name, nullptr);
    EXPECT_EQ(obj->box.radius, 0);
}

TEST_F(ZdoReaderTest, NotAZdoFile) {
    EXPECT_EQ(LoadZDO("missing.zdo", 0), nullptr);
    ZdoWriter w;
    // Any id other than 0x0303 for the file chunk is refused.
    w.Begin(0x0304).End();
    EXPECT_EQ(Load(w.bytes), nullptr);
    // Two bytes hold an id but no length, so the file is refused.
    EXPECT_EQ(Load(std::vector<uint8_t>{0x03, 0x03}), nullptr);
}

TEST_F(ZdoReaderTest, SegmentGeometry) {
    ZdoObject file;
    file.name = "Crate";
    ZdoSegment s = Triangle("lid");
    s.flags = ZD_SEGMENT_TURN_NORMALS | ZD_SEGMENT_HARDWARE;
    // Vertex 2 is at (2, 3, 4) with normal (10, -20, 1023).
    s.vertices[2] = {2, 3, 4, {10, -20, 1023}};
    // The corner order 2, 0, 1 checks that each corner is resolved by its own index.
    s.faces[0].corner[0] = 2, s.faces[0].corner[1] = 0, s.faces[0].corner[2] = 1;
    s.faces[0].colour[1] = 0x11223344;
    s.faces[0].normal[0] = -1024;
    s.faces[0].flags = ZD_FACE_TWO_SIDED | ZD_FACE_EDGE_12;
    s.faces[0].extra = 0xBEEF;
    s.pivot[0] = 7;
    s.local[12] = 5, s.local[14] = -6;
    s.box[0] = 1000; // the file's box is computed afresh
    file.segments = {s, Triangle("hinge")};
    file.box[0] = 1000;
    // Materials are skipped so the face keeps its file material index and no material table is
    // involved.
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_MATERIALS), nullptr);
    EXPECT_STREQ(obj->name, "Crate");
    ASSERT_EQ(obj->segmentCount, 2);
    const ZD_SEGMENT& seg = obj->segments[0];
    EXPECT_STREQ(seg.name, "lid");
    EXPECT_EQ(obj->segments[1].index, 1);
    EXPECT_EQ(seg.flags, (uint32_t)ZD_SEGMENT_TURN_NORMALS) << "the hardware flag is cleared";
    ASSERT_EQ(seg.vertexCount, 3);
    EXPECT_EQ(seg.vertices[2].z, 4);
    EXPECT_EQ(seg.vertices[2].normal[1], -20);
    // Each vertex points at the work entry of the same index.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(seg.vertices[i].work, &seg.work[i]);
    ASSERT_EQ(seg.faceCount, 1);
    const ZD_FACE& f = seg.faces[0];
    // Corner indices become pointers into the segment's own vertices, and the index is also kept
    // in cornerIndex.
    EXPECT_EQ(f.corner[0], &seg.vertices[2]);
    EXPECT_EQ(f.cornerIndex[0], 2);
    EXPECT_EQ(f.corner[2], &seg.vertices[1]);
    // Without a named texture the coordinates are scaled by 255.
    EXPECT_EQ(f.u[1], 255);
    EXPECT_EQ(f.v[2], 127.5f);
    EXPECT_EQ(f.colour[1], 0x11223344u);
    EXPECT_EQ(f.normal[0], -1024);
    EXPECT_EQ(f.flags, ZD_FACE_TWO_SIDED | ZD_FACE_EDGE_12);
    EXPECT_EQ(f.extra, 0xBEEF);
    EXPECT_EQ(seg.pivot[0], 7);
    EXPECT_EQ(seg.local.m[12], 5);
    EXPECT_EQ(seg.local.m[14], -6);
    // The segment box is computed from the vertices: min x is 0 from vertex 0, and max z is 4 from
    // vertex 2.
    EXPECT_EQ(seg.box.minX, 0);
    EXPECT_EQ(seg.box.maxZ, 4);
    // The object box covers both segments. Its max x of 2 and max y of 3 come from the lid's
    // vertex 2, and the file's 1000 plays no part.
    EXPECT_EQ(obj->box.maxX, 2);
    EXPECT_EQ(obj->box.maxY, 3);
    EXPECT_EQ(obj->lastKeyFrame, -1);
    // No segment gets hardware-path data, because the file has none and transformMode is 0.
    EXPECT_EQ(obj->tnl, nullptr);
}

TEST_F(ZdoReaderTest, UnknownChunksAreSkippedAtEveryLevel) {
    ZdoObject file;
    file.extraChunks = {{0x7777, {1, 2, 3}}, {0x0000, {0, 0, 0x20, 0x40}}, {0x0101, {0, 0, 0, 0}}};
    ZdoSegment s = Triangle();
    // Two extra chunks go into the segment: ids 0x1999 and 0x1022, the second with 244 zero bytes.
    s.extraChunks = {{0x1999, {9, 9}}, {0x1022, std::vector<uint8_t>(244, 0)}};
    file.segments = {s};
    ZdoMaterial m = NamedMaterial("plain");
    file.materials = {m};
    std::vector<uint8_t> bytes = file.Build();
    // An unknown sub-chunk inside the material run, and one before the first segment.
    size_t marker = ZdoFindChunk(bytes, 0x2199), first = ZdoFindChunk(bytes, 0x1010);
    // The bytes 0x20, 0x10 read little-endian as 0x1020, the segment flags chunk. Its length 10 is
    // a 6-byte header plus the 4-byte flags 0xFFFFFFFF, and it is placed before the first
    // segment's 0x1010 chunk.
    bytes.insert(bytes.begin() + (long)first, {0x20, 0x10, 10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    // A chunk with id 0x2155 and length 7, which is a 6-byte header plus one byte, goes inside the
    // material run.
    bytes.insert(bytes.begin() + (long)marker, {0x55, 0x21, 7, 0, 0, 0, 1});
    for (uint16_t id : {0x0303, 0x2100, 0x1000}) {
        size_t at = ZdoFindChunk(bytes, id);
        uint32_t length;
        memcpy(&length, &bytes[at + 2], 4);
        // The chunks around the inserts grow by what went into them. 0x1000 grows by 10 and 0x2100
        // by 7. The file chunk 0x0303 holds both inserts, so it grows by 7 + 10 = 17.
        ZdoPatchU32(bytes, at + 2, length + (id == 0x1000 ? 10 : 7) + (id == 0x0303 ? 10 : 0));
    }
    ASSERT_NE(Load(bytes, ZD_ZDO_SKIP_TEXTURES), nullptr);
    ASSERT_EQ(obj->segmentCount, 1);
    // The all-ones flags came before any segment began, so the segment keeps 0.
    EXPECT_EQ(obj->segments[0].flags, 0u) << "flags before the first segment belong to none";
    EXPECT_EQ(obj->segments[0].faceCount, 1);
    // The stray chunk inside the material run does not stop the material from being added.
    EXPECT_GE(ZD_FindMaterial("plain"), 0);
}

TEST_F(ZdoReaderTest, MaterialsInheritFieldsAndMapFaces) {
    ZdoObject file;
    ZdoMaterial a = NamedMaterial("Shiny");
    a.type = 7;
    a.colour[0] = 10;
    a.specular[4] = 8;
    a.bump[0] = 0.5f, a.bump[4] = 2;
    a.envMap[0] = 1, a.envAxis[0] = 2, a.envMap[3] = 1, a.envAxis[3] = 1;
    a.twoSided = 1;
    a.stageCount = 3;
    a.toolByte = 9, a.toolValue = 99;
    a.vertexShader = "Wave";
    a.pixelShader = "Glow";
    // The second carries no shader names, colour or type: it keeps the first one's, while its
    // name clears the two-sided flag.
    ZdoMaterial b = NamedMaterial("Dull");
    b.omit = {0x2102, 0x2109, 0x2115, 0x2116, 0x2117};
    ZdoMaterial c = NamedMaterial("Third");
    file.materials = {a, b, c};
    ZdoSegment s = Triangle("tri", 2);
    ZdoFace far = s.faces[0];
    far.material = 600;
    far.material2 = 1;
    s.faces.push_back(far);
    file.segments = {s};
    // Two materials in the table already: the file's go after them.
    ZD_MATERIAL existing = {};
    ZD_SetMaterialName(&existing, "first");
    ZD_AddMaterial(&existing);
    ZD_SetMaterialName(&existing, "second");
    ZD_AddMaterial(&existing);
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_TEXTURES), nullptr);
    // Lookups ignore case: "shiny" finds the material named Shiny.
    int32_t shiny = ZD_FindMaterial("shiny"), dull = ZD_FindMaterial("dull");
    int32_t third = ZD_FindMaterial("third");
    // Indices 2, 3 and 4 follow the two materials already in the table, in file order.
    EXPECT_EQ(shiny, 2);
    EXPECT_EQ(dull, 3);
    EXPECT_EQ(third, 4);
    const ZD_MATERIAL& m = Material(shiny);
    EXPECT_EQ(m.shadingType, 7);
    EXPECT_EQ(m.colour[0], 10);
    EXPECT_EQ(m.colour[3], 255);
    EXPECT_EQ(m.specularPower, 8);
    EXPECT_EQ(m.bumpScale, 0.5f);
    EXPECT_EQ(m.bumpMatrix[3], 2);
    EXPECT_EQ(m.envMapAxis[0], 2);
    EXPECT_EQ(m.envMap[3], 1);
    EXPECT_EQ(m.envMapAxis[3], 1);
    EXPECT_EQ(m.twoSided, 1);
    EXPECT_EQ(m.stageCount, 3);
    EXPECT_EQ(m.toolValue, 99);
    EXPECT_STREQ(m.vertexShaderName, "Wave");
    const ZD_MATERIAL& n = Material(dull);
    EXPECT_EQ(n.shadingType, 7);
    EXPECT_EQ(n.colour[0], 10);
    EXPECT_EQ(n.twoSided, 0);
    EXPECT_STREQ(n.vertexShaderName, "Wave");
    EXPECT_STREQ(n.pixelShaderName, "Glow");
    // File materials 0, 1, 2 map to the table; 600 is past the map and becomes 0.
    const ZD_FACE* f = obj->segments[0].faces;
    // File material 2 is Third, which sits at table index 4.
    EXPECT_EQ(f[0].material, third);
    EXPECT_EQ(f[1].material, 0);
    EXPECT_EQ(f[1].material2, dull);
}

TEST_F(ZdoReaderTest, ExistingMaterialsAreReusedUnchanged) {
    ZD_MATERIAL mine = {};
    ZD_SetMaterialName(&mine, "STONE");
    ZD_SetMaterialType(&mine, 42);
    // STONE is added with shading type 42 before the load.
    int32_t index = ZD_AddMaterial(&mine);
    ZdoObject file;
    ZdoMaterial m = NamedMaterial("stone");
    m.type = 3;
    file.materials = {m};
    file.segments = {Triangle()};
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_TEXTURES), nullptr);
    // The file's "stone" matches STONE, so the existing material keeps type 42 and the file's type
    // 3 is not applied.
    EXPECT_EQ(Material(index).shadingType, 42);
    // The face's file material 0 maps to the existing index.
    EXPECT_EQ(obj->segments[0].faces[0].material, index);
    EXPECT_EQ(ZD_FindMaterial("nothing"), ZD_MATERIAL_NOT_FOUND);
}

TEST_F(ZdoReaderTest, SkippingMaterialsKeepsTheFilesIndices) {
    ZdoObject file;
    file.materials = {NamedMaterial("a"), NamedMaterial("b")};
    file.segments = {Triangle("tri", 1)};
    // An earlier load read materials; this one does not, and maps nothing.
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_TEXTURES), nullptr);
    ZD_DeleteMaterial("a");
    ZD_DeleteMaterial("b");
    file.segments[0].faces[0].material = 3;
    // With materials skipped, nothing is added to the table and faces keep their raw index, so 3
    // stays 3.
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES), nullptr);
    EXPECT_EQ(ZD_FindMaterial("a"), ZD_MATERIAL_NOT_FOUND);
    EXPECT_EQ(obj->segments[0].faces[0].material, 3);
}

TEST_F(ZdoReaderTest, TexturesLoadWithTheirOptionsAndScaleCoordinates) {
    WriteTexture("wood.bmp");
    WriteTexture("leaf.bmp");
    // A texture already in the table with half scales: faces of materials on it scale by 127.5.
    int wood = ZDGFX_LoadTexture("wood.bmp");
    zdTextures.textureTable[wood].uScale = 0.5f;
    zdTextures.textureTable[wood].vScale = 0.25f;
    ZdoObject file;
    // File texture 2 is WOOD.BMP, which is found as the wood.bmp already in the table.
    file.textures = {{"missing.bmp"}, {"leaf.bmp", 1, 2, 255, 1}, {"WOOD.BMP"}};
    // The second material inherits the first's stage textures: mapped once each, not twice.
    ZdoMaterial a = NamedMaterial("leafy", 1);
    a.textures[1] = 2;
    ZdoMaterial b = NamedMaterial("inherits");
    b.omit = {0x2103, 0x2111};
    ZdoMaterial c = NamedMaterial("lost", 0);
    ZdoMaterial d = NamedMaterial("woody", 2);
    file.materials = {a, b, c, d};
    ZdoSegment s = Triangle("tri", 3);
    // The second face uses file material 2, "lost", whose texture missing.bmp does not load.
    s.faces.push_back(Triangle("", 2).faces[0]);
    // One extra set holds 12 values, a u and v per corner of the two faces: 1s for the first face
    // and 2s for the second.
    s.extraUV = {{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}};
    file.segments = {s};
    // Extra sets are scaled only when this setting is on.
    zdSettings.scaleExtraUVs = 1;
    ASSERT_NE(Load(file), nullptr);
    int leaf = ZD_FindTexture("leaf.bmp");
    ASSERT_GE(leaf, 0);
    EXPECT_EQ(zdTextures.textureTable[leaf].colourKey, 1);
    EXPECT_EQ(zdTextures.textureTable[leaf].multiTexture, 1);
    EXPECT_EQ(zdTextures.textureTable[leaf].stage, 2);
    EXPECT_EQ(zdTextures.textureTable[leaf].format, 1) << "a colour key asks for format 1";
    const ZD_MATERIAL& leafy = Material(ZD_FindMaterial("leafy"));
    EXPECT_EQ(leafy.textures[0], leaf);
    // Stage 1 of leafy is file texture 2, which resolves to the wood texture loaded before.
    EXPECT_EQ(leafy.textures[1], wood);
    const ZD_MATERIAL& inherits = Material(ZD_FindMaterial("inherits"));
    EXPECT_EQ(inherits.textures[0], leaf);
    EXPECT_EQ(inherits.textures[1], wood);
    // A texture that did not load keeps its name in a record without image, never the
    // table's texture 0; its faces are scaled as for a loaded image.
    const int lost = Material(ZD_FindMaterial("lost")).textures[0];
    EXPECT_EQ(lost, ZD_FindTexture("missing.bmp"));
    EXPECT_TRUE(ZD_TextureWithoutImage(lost));
    const ZD_FACE* f = obj->segments[0].faces;
    EXPECT_EQ(f[0].material, ZD_FindMaterial("woody"));
    // Woody's face is scaled by 255 times wood's scales: u = 1 * 255 * 0.5 = 127.5 and v = 0.5 *
    // 255 * 0.25.
    EXPECT_EQ(f[0].u[1], 127.5f);
    EXPECT_EQ(f[0].v[2], 0.5f * 255 * 0.25f);
    EXPECT_EQ(f[1].u[1], 1) << "a face on a material whose texture did not load";
    // Extra set 0 scales by the texture of stage 0 of each face's material.
    EXPECT_EQ(obj->segments[0].extraUV[0][0], 127.5f);
    EXPECT_EQ(obj->segments[0].extraUV[0][3], 255 * 0.25f);
    // Index 6 starts the second face, on lost, and stays 2 like that face's u.
    EXPECT_EQ(obj->segments[0].extraUV[0][6], 2);
    EXPECT_EQ(obj->segments[0].extraUVCount, 1);
}

TEST_F(ZdoReaderTest, SkippingTexturesLeavesStageTexturesAtZero) {
    WriteTexture("leaf.bmp");
    ZdoObject file;
    file.textures = {{"leaf.bmp"}};
    file.materials = {NamedMaterial("leafy", 0)};
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_TEXTURES), nullptr);
    // With textures skipped, leaf.bmp never enters the table and the stage texture stays 0.
    EXPECT_EQ(ZD_FindTexture("leaf.bmp"), ZD_ERR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(Material(ZD_FindMaterial("leafy")).textures[0], 0);
}

TEST_F(ZdoReaderTest, KeysAndTheLastFrame) {
    ZdoObject file;
    ZdoSegment s = Triangle();
    ZdoRotationKey r0, r1;
    r1.frame = 30;
    // 0x8080 has its top bit set, which checks that it is not read as a negative 16-bit value.
    r1.flags = 0x8080;
    r1.delta[2] = 0.5f;
    r1.matrix[5] = 3;
    s.rotationKeys = {r0, r1};
    ZdoVectorKey p0, p1;
    p1.frame = 45;
    p1.tension = 0.25f;
    p1.value[1] = 9;
    s.positionKeys = {p0, p1};
    ZdoVectorKey k;
    k.frame = 12;
    s.scaleKeys = {k};
    file.segments = {s, Triangle("still")};
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_MATERIALS), nullptr);
    // The last key frame is the largest frame over every key of every segment: 30, 45 and 12 give
    // 45.
    EXPECT_EQ(obj->lastKeyFrame, 45);
    const ZD_SEGMENT& seg = obj->segments[0];
    ASSERT_EQ(seg.rotationKeyCount, 2);
    EXPECT_EQ(seg.rotationKeys[1].frame, 30);
    EXPECT_EQ(seg.rotationKeys[1].flags, 0x8080) << "widened without sign";
    EXPECT_EQ(seg.rotationKeys[1].delta.z, 0.5f);
    EXPECT_EQ(seg.rotationKeys[1].matrix.m[5], 3);
    ASSERT_EQ(seg.positionKeyCount, 2);
    EXPECT_EQ(seg.positionKeys[1].tension, 0.25f);
    EXPECT_EQ(seg.positionKeys[1].value[1], 9);
    EXPECT_EQ(seg.scaleKeyCount, 1);
    // A segment without keys has no rotation keys.
    EXPECT_EQ(obj->segments[1].rotationKeyCount, 0);
}

TEST_F(ZdoReaderTest, HierarchyAndDetailTables) {
    ZdoObject file;
    ZdoSegment body = Triangle("body"), arm = Triangle("arm"), hand = Triangle("hand");
    body.child = 1;
    // Arm and hand are children of body and are linked as siblings, arm to hand.
    arm.parent = 0, arm.sibling = 2, arm.flags = ZD_SEGMENT_HAS_PARENT;
    hand.parent = 0, hand.flags = ZD_SEGMENT_HAS_PARENT;
    arm.collapseMap = {0, 0, 1};
    arm.collapseOrder = {2, 1, 0};
    arm.lodValue = 1;
    file.segments = {body, arm, hand};
    std::vector<uint8_t> bytes = file.Build();
    // n = 1 is the second detail chunk, arm's, because body has a 0x1060 chunk as well.
    size_t lod = ZdoFindChunk(bytes, 0x1060, 1);
    EXPECT_EQ(bytes[lod + 2], 38) << "n = 3: length 8 n + 14";
    ASSERT_NE(Load(bytes, ZD_ZDO_SKIP_MATERIALS), nullptr);
    ZD_SEGMENT* s = obj->segments;
    // File indices become pointers into obj->segments, and the links left unset become null.
    EXPECT_EQ(s[0].child, &s[1]);
    EXPECT_EQ(s[0].parent, nullptr);
    EXPECT_EQ(s[1].parent, &s[0]);
    EXPECT_EQ(s[1].sibling, &s[2]);
    EXPECT_EQ(s[2].sibling, nullptr);
    ASSERT_NE(s[1].collapseMap, nullptr);
    EXPECT_EQ(s[1].collapseMap[2], 1);
    EXPECT_EQ(s[1].collapseOrder[0], 2);
    // Arm's lodValue of 1 is read as collapseOrdered.
    EXPECT_EQ(s[1].collapseOrdered, 1);
    // A segment without detail tables has a null map.
    EXPECT_EQ(s[0].collapseMap, nullptr);
}

// A hardware-path node of n vertices of stride 12 and the given indices.
ZdoTnlNode Node(uint32_t n, std::vector<uint16_t> indices, uint8_t fill) {
    ZdoTnlNode node;
    node.fvf = 0x002;
    node.stride = 12;
    node.vertexCount = n;
    // Segment vertices cycle 0, 1, 2, so each names one of the triangle's three vertices.
    for (uint32_t i = 0; i < n; ++i) node.segmentVertex.push_back((int32_t)(i % 3));
    // Each vertex takes stride 12 bytes, all set to fill.
    node.vertexData.assign((size_t)n * 12, fill);
    node.indices = std::move(indices);
    return node;
}

TEST_F(ZdoReaderTest, HardwarePathGroupsAreKept) {
    ZdoObject file;
    file.materials = {NamedMaterial("a"), NamedMaterial("b")};
    ZdoSegment s = Triangle();
    s.flags = ZD_SEGMENT_HARDWARE;
    s.hasTnl = true;
    s.tnl.collapseMap = {0, 0, 1, 2, 3, 4};
    s.tnl.collapseOrder = {5, 4, 3, 2, 1, 0};
    s.tnl.ordered = 1;
    // One group on file material 1, "b", with two nodes: 4 vertices and 6 indices, then 2 vertices
    // and 3 indices.
    s.tnl.groups = {{1, {Node(4, {0, 1, 2, 1, 2, 3}, 0xAA), Node(2, {0, 1, 1}, 0xBB)}}};
    ZdoSegment older = Triangle("older");
    older.hasTnl = true;
    older.tnl.older = true;
    older.tnl.groups = {{0, {Node(3, {2, 1, 0}, 0xCC)}}};
    file.segments = {s, older};
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_TEXTURES), nullptr);
    ASSERT_NE(obj->tnl, nullptr);
    // Having read the file's hardware data, the reader leaves the segment on the software flags.
    EXPECT_EQ(obj->segments[0].flags & ZD_SEGMENT_HARDWARE, 0u) << "software pipeline";
    const ZD_TNL_SEGMENT& t = obj->tnl[0];
    EXPECT_EQ(t.collapseOrdered, 1);
    EXPECT_EQ(t.collapseMap[5], 4);
    // 4 + 2 vertices, and (6 + 3) / 3 = 3 triangles, over the two nodes.
    EXPECT_EQ(t.vertexCount, 6);
    EXPECT_EQ(t.triangleCount, 3);
    ASSERT_EQ(t.groupCount, 1);
    // The group's file material index is mapped to the table like a face's.
    EXPECT_EQ(t.groups[0].material, ZD_FindMaterial("b"));
    const ZD_TNL_NODE* first = t.groups[0].nodes;
    ASSERT_NE(first, nullptr);
    const ZD_TNL_NODE* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(first->baseVertex, 0);
    EXPECT_EQ(second->baseVertex, 4) << "after the first node's vertices";
    EXPECT_EQ(first->fvf, 0x002u);
    EXPECT_EQ(first->stride, 12);
    EXPECT_EQ(first->indexCount, 6);
    // indexCopy keeps the node's indices; index 5 is the last of 0, 1, 2, 1, 2, 3.
    EXPECT_EQ(first->indexCopy[5], 3);
    // Segment vertex 3 is 3 % 3 = 0.
    EXPECT_EQ(first->segmentVertex[3], 0);
    // The first node holds 4 * 12 = 48 bytes, so byte 47 is its last.
    EXPECT_EQ(first->vertexData[47], 0xAA);
    EXPECT_EQ(second->vertexData[0], 0xBB);
    EXPECT_EQ(first->vertexBuffer, nullptr) << "the hardware path makes the buffers";
    const ZD_TNL_NODE* old = obj->tnl[1].groups[0].nodes;
    EXPECT_EQ(old->segmentVertex[1], 0) << "the older form has no segment vertices";
    // 3 * 12 = 36 bytes, so byte 35 is the older node's last.
    EXPECT_EQ(old->vertexData[35], 0xCC);
    // The older segment has no collapse tables.
    EXPECT_EQ(obj->tnl[1].collapseMap, nullptr);
}

TEST_F(ZdoReaderTest, HardwarePipelineBuildsOnlyWhatTheFileLacks) {
    static int builds;
    builds = 0;
    // The hook counts its calls and flags every segment as hardware, which makes the build visible
    // on the segment.
    zdRenderLinks.buildObjectTnl = [](ZD_OBJECT* o) {
        ++builds;
        for (int32_t s = 0; s < o->segmentCount; ++s) o->segments[s].flags |= ZD_SEGMENT_HARDWARE;
    };
    // With transformMode 1, a file without hardware data has it built through the hook.
    zdRenderState.transformMode = 1;
    ZdoObject file;
    ZdoSegment s = Triangle();
    file.segments = {s};
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_MATERIALS), nullptr);
    EXPECT_EQ(builds, 1);
    EXPECT_NE(obj->segments[0].flags & ZD_SEGMENT_HARDWARE, 0u);
    s.hasTnl = true;
    s.flags = ZD_SEGMENT_HARDWARE;
    s.tnl.groups = {{0, {Node(3, {0, 1, 2}, 1)}}};
    file.segments = {s};
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_MATERIALS), nullptr);
    EXPECT_EQ(builds, 1) << "the file's data is used as it is";
    // The file's own hardware data is used, the hook is not called, and the flag read from the
    // file stays cleared.
    EXPECT_EQ(obj->segments[0].flags & ZD_SEGMENT_HARDWARE, 0u);
}

TEST_F(ZdoReaderTest, CameraWithKeysJoinsTheList) {
    ZdoObject file;
    file.hasCamera = true;
    ZdoCamera& c = file.camera;
    c.position[0] = 1, c.target[2] = 5, c.roll = 15, c.targetDistance = 300;
    c.up[1] = 1, c.direction[2] = 1, c.angles[1] = 90, c.flags = ZD_CAMERA_TARGET_MODE;
    c.aspect = 1.25f, c.fov = 0.75f, c.near = 2, c.far = 900;
    c.reserved[0] = 7, c.reserved[1] = 8;
    ZdoCameraKey k0, k1;
    k0.frame = 40;
    // Keys are listed out of frame order. The last key frame is the largest, 40, not the last
    // listed, 25.
    k1.frame = 25;
    k1.flags = 0x0080;
    k1.position[1] = 3;
    k1.target[2] = 6;
    k1.roll = 45;
    k1.fov = 0.5f;
    c.keys = {k0, k1};
    std::vector<uint8_t> bytes = file.Build();
    size_t at = ZdoFindChunk(bytes, 0x3000);
    uint32_t length;
    memcpy(&length, &bytes[at + 2], 4);
    // The camera chunk is 119 bytes plus 58 per key: 119 + 116 for two keys.
    EXPECT_EQ(length, 119u + 2 * 58);
    ASSERT_NE(Load(bytes), nullptr);
    ZD_CAMERA* cam = ZD_GetCameraList();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->next, nullptr);
    EXPECT_EQ(cam->name, nullptr);
    EXPECT_EQ(cam->position[0], 1);
    EXPECT_EQ(cam->target[2], 5);
    EXPECT_EQ(cam->roll, 15);
    EXPECT_EQ(cam->targetDistance, 300);
    EXPECT_EQ(cam->angles[1], 90);
    EXPECT_EQ(cam->flags, ZD_CAMERA_TARGET_MODE);
    EXPECT_EQ(cam->aspect, 1.25f);
    EXPECT_EQ(cam->fov, 0.75f);
    EXPECT_EQ(cam->near, 2);
    EXPECT_EQ(cam->far, 900);
    // The file's reserved[0] of 7 reads as 0, while reserved[1] keeps its 8.
    EXPECT_EQ(cam->reserved[0], 0);
    EXPECT_EQ(cam->reserved[1], 8);
    EXPECT_EQ(cam->lastKeyFrame, 40);
    ASSERT_EQ(cam->keyCount, 2);
    const ZD_CAMERA_KEY& key = cam->keys[1];
    EXPECT_EQ(key.flags, 0x80);
    EXPECT_EQ(key.position[1], 3);
    EXPECT_EQ(key.target[2], 6);
    EXPECT_EQ(key.roll, 45);
    EXPECT_EQ(key.fov, 0.5f);
}

TEST_F(ZdoReaderTest, ShadersAreMadeOnceEach) {
    // Vertex shader version 1.1 is set so the reader makes the shaders.
    zdEngine.vertexShaderVersion = (int)D3DVS_VERSION(1, 1);
    const std::string source = "vs.1.1\nmov oPos, v0\nmov oD0, v2\n";
    ZdoVertexShader wave = {
        "Wave", 1, source, "", "STREAM 0\nREG 0 FLOAT3\nREG 2 D3DCOLOR\n", {{4, 25, {1, 2, 3, 4}}}};
    ZdoObject file;
    // Listed twice, as the writer stores a shader once per material that uses it.
    file.vertexShaders = {wave, wave};
    file.pixelShaders = {{"Tint", 3, "ps.1.1\nmov r0, v0\n", {{1, 1, {0.5f, 0, 0, 1}}}}};
    ASSERT_NE(Load(file), nullptr);
    ZD_VERTEX_SHADER* vs = zdShaders.vertexShaders;
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->next, nullptr) << "made once";
    EXPECT_STREQ(vs->name, "Wave");
    EXPECT_EQ(vs->flags, 1u);
    EXPECT_EQ(std::string(vs->source), source);
    // sourceSize counts the terminating NUL: 7 + 13 + 12 = 32 characters give 33.
    EXPECT_EQ(vs->sourceSize, (int32_t)source.size() + 1);
    EXPECT_STREQ(vs->declarationText, "STREAM 0\nREG 0 FLOAT3\nREG 2 D3DCOLOR\n");
    ASSERT_EQ(vs->constantCount, 1);
    EXPECT_EQ(vs->constants[0].registerIndex, 4);
    EXPECT_EQ(vs->constants[0].type, 25);
    EXPECT_EQ(vs->constants[0].value[3], 4);
    // A nonzero handle shows the shader was made.
    EXPECT_NE(vs->handle, 0u);
    // Pixel shaders are found by name regardless of case.
    ZD_PIXEL_SHADER* ps = ZD_FindPixelShader("tint");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->flags, 3u);
    EXPECT_EQ(ps->constants[0].value[0], 0.5f);
    EXPECT_NE(ps->handle, 0u);
    // A shader of a name that exists is kept as it is; the older form takes the default
    // declaration of its flags.
    ZdoObject second;
    second.olderVertexShaders = true;
    // WAVE matches the existing Wave, so its different source is dropped and vs keeps the first
    // source.
    second.vertexShaders = {{"WAVE", 1, "vs.1.1\nmov oPos, v1\n", "", "", {}},
                            {"Old", 1, source, "", "", {}}};
    ASSERT_NE(Load(second), nullptr);
    EXPECT_EQ(std::string(vs->source), source);
    ZD_VERTEX_SHADER* old = ZD_FindVertexShader("old");
    ASSERT_NE(old, nullptr);
    // The older form stores no declaration text.
    EXPECT_EQ(old->declarationText, nullptr);
    EXPECT_NE(old->handle, 0u);
}

// One damaged file: a change to the description and then to the bytes.
struct HostileCase {
    const char* what;
    std::function<void(ZdoObject&)> describe;
    std::function<void(std::vector<uint8_t>&)> damage;
};

// The length field of the n-th chunk with this id.
size_t LengthAt(const std::vector<uint8_t>& bytes, uint16_t id, int n = 0) {
    // The length field follows the chunk's 2-byte id.
    return ZdoFindChunk(bytes, id, n) + 2;
}

// The count that follows the header of the n-th chunk with this id.
size_t CountAt(const std::vector<uint8_t>& bytes, uint16_t id, int n = 0) {
    // The count is the first payload field, after the 2-byte id and the 4-byte length.
    return ZdoFindChunk(bytes, id, n) + 6;
}

// The file every hostile case damages: it loads as it is.
ZdoObject HostileBase() {
    // Every damaged case starts from this file, so it carries each chunk they damage: a texture, a
    // material, both shader kinds, a hierarchy, detail tables, an extra set, keys, a hardware node
    // and a camera with a key.
    ZdoObject file;
    file.name = "hostile";
    file.textures = {{"missing.bmp"}};
    ZdoMaterial m;
    m.name = "m";
    file.materials = {m};
    file.vertexShaders = {{"vs", 1, "vs.1.1\nmov oPos, v0\n", "", "", {}}};
    file.pixelShaders = {{"ps", 0, "ps.1.1\nmov r0, v0\n", {}}};
    ZdoSegment a = Triangle("tri");
    a.child = 1;
    a.collapseMap = {0, 1, 1};
    a.collapseOrder = {0, 1, 2};
    a.extraUV = {std::vector<float>(6, 0.5f)};
    ZdoRotationKey r;
    a.rotationKeys = {r, r};
    ZdoVectorKey p;
    a.positionKeys = {p};
    ZdoSegment b = Triangle("two");
    b.parent = 0;
    b.flags = ZD_SEGMENT_HAS_PARENT;
    b.hasTnl = true;
    b.tnl.groups = {{0, {Node(3, {0, 1, 2}, 7)}}};
    file.segments = {a, b};
    file.hasCamera = true;
    file.camera.keys = {ZdoCameraKey{}};
    return file;
}

TEST_F(ZdoReaderTest, DamagedFilesAreRefusedCleanly) {
    // Shader chunks are read only with a vertex shader version set, which makes "shader text past
    // the chunk" reach its check.
    zdEngine.vertexShaderVersion = (int)D3DVS_VERSION(1, 1);
    auto none = [](ZdoObject&) {};
    auto intact = [](std::vector<uint8_t>&) {};
    const HostileCase cases[] = {
        {"truncated by one byte", none, [](auto& b) { b.pop_back(); }},
        {"truncated in a face", none, [](auto& b) { b.resize(ZdoFindChunk(b, 0x1040) + 40); }},
        {"file chunk longer than the file", none,
         [](auto& b) { ZdoPatchU32(b, 2, (uint32_t)b.size() + 1); }},
        {"chunk length 0", none, [](auto& b) { ZdoPatchU32(b, LengthAt(b, 0x1020), 0); }},
        {"chunk length 5", none, [](auto& b) { ZdoPatchU32(b, LengthAt(b, 0x0100), 5); }},
        {"chunk past its parent", none,
         [](auto& b) { ZdoPatchU32(b, LengthAt(b, 0x1F00), 0x1000); }},
        {"material past its chunk", none,
         [](auto& b) { ZdoPatchU32(b, LengthAt(b, 0x2199), 0x100); }},
        {"bytes left after the last chunk", none,
         [](auto& b) {
             // Three bytes are too few for a 6-byte chunk header. The file chunk's length is
             // raised to cover them, so they lie inside it without forming a chunk.
             b.insert(b.end(), {1, 2, 3});
             ZdoPatchU32(b, 2, (uint32_t)b.size());
         }},
        {"vertex count past the chunk", none,
         [](auto& b) { ZdoPatchU32(b, CountAt(b, 0x1030), 4); }},
        {"vertex count huge", none,
         [](auto& b) { ZdoPatchU32(b, CountAt(b, 0x1030), 0xFFFFFFFF); }},
        {"face count past the chunk", none, [](auto& b) { ZdoPatchU32(b, CountAt(b, 0x1040), 2); }},
        {"rotation key count past the chunk", none,
         [](auto& b) { ZdoPatchU32(b, CountAt(b, 0x1F20), 3); }},
        {"position key count past the chunk", none,
         [](auto& b) { ZdoPatchU32(b, CountAt(b, 0x1F30), 0x80000000); }},
        {"segment count past the chunk", none,
         [](auto& b) { ZdoPatchU32(b, CountAt(b, 0x1000), 0x7FFFFFFF); }},
        {"texture count past the chunk", none,
         [](auto& b) { ZdoPatchU16(b, CountAt(b, 0x2011), 2); }},
        {"more than 256 textures", none, [](auto& b) { ZdoPatchU16(b, CountAt(b, 0x2012), 300); }},
        {"detail table count past the chunk", none,
         [](auto& b) { ZdoPatchU32(b, CountAt(b, 0x1060), 5); }},
        {"camera key count past the chunk", none,
         [](auto& b) { ZdoPatchU32(b, ZdoFindChunk(b, 0x3000) + 6 + 105, 2); }},
        {"shader text past the chunk", none,
         [](auto& b) { ZdoPatchU32(b, ZdoFindChunk(b, 0x3200) + 15, 1000); }},
        {"extra sets past the chunk", none, [](auto& b) { ZdoPatchU32(b, CountAt(b, 0x4000), 2); }},
        {"eight extra sets",
         [](ZdoObject& f) { f.segments[0].extraUV.assign(8, std::vector<float>(6)); }, intact},
        {"face corner past the vertices",
         [](ZdoObject& f) { f.segments[0].faces[0].corner[2] = 3; }, intact},
        {"vertices again after the faces",
         [](ZdoObject& f) {
             ZdoSegment& s = f.segments[0];
             s.extraChunks = {
                 {0x1030, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}};
         },
         intact},
        {"a second face list after extra sets",
         [](ZdoObject& f) {
             f.segments[0].extraChunks = {{0x1040, {0, 0, 0, 0}}};
         },
         intact},
        {"stage texture past the texture map",
         [](ZdoObject& f) { f.materials[0].textures[3] = 256; }, intact},
        {"material without a name", [](ZdoObject& f) { f.materials[0].name = ""; }, intact},
        {"more than 512 materials", [](ZdoObject& f) { f.materials.assign(513, f.materials[0]); },
         intact},
        {"link to itself", [](ZdoObject& f) { f.segments[1].child = 1; }, intact},
        {"link past the segments", [](ZdoObject& f) { f.segments[0].sibling = 2; }, intact},
        {"link below -1", [](ZdoObject& f) { f.segments[0].parent = -2; }, intact},
        {"cyclic children",
         [](ZdoObject& f) {
             f.segments[0].child = 1;
             f.segments[1].child = 0;
         },
         intact},
        {"cyclic child and sibling",
         [](ZdoObject& f) {
             f.segments[0].sibling = 1;
             f.segments[1].child = 0;
         },
         intact},
        {"cyclic parents",
         [](ZdoObject& f) {
             f.segments[0].parent = 1;
             f.segments[1].parent = 0;
         },
         intact},
        {"more segments than announced", [](ZdoObject& f) { f.segmentCount = 1; }, intact},
        {"fewer segments than announced", [](ZdoObject& f) { f.segmentCount = 3; }, intact},
        {"collapse entry past the table",
         [](ZdoObject& f) {
             f.segments[0].collapseMap = {0, 1, 3};
         },
         intact},
        {"collapse tables shorter than the vertices",
         [](ZdoObject& f) {
             f.segments[0].collapseMap = {0, 1};
             f.segments[0].collapseOrder = {0, 1};
         },
         intact},
        {"hardware index past its node",
         [](ZdoObject& f) { f.segments[1].tnl.groups[0].nodes[0].indices[1] = 3; }, intact},
        {"hardware node of 65536 vertices",
         [](ZdoObject& f) { f.segments[1].tnl.groups[0].nodes[0].vertexCount = 65536; }, intact},
        {"hardware node of stride 0",
         [](ZdoObject& f) {
             ZdoTnlNode& n = f.segments[1].tnl.groups[0].nodes[0];
             n.stride = 0;
             n.vertexData.clear();
         },
         intact},
        {"hardware segment vertex past the vertices",
         [](ZdoObject& f) { f.segments[1].tnl.groups[0].nodes[0].segmentVertex[0] = 3; }, intact},
        {"hardware group material past the map",
         [](ZdoObject& f) { f.segments[1].tnl.groups[0].material = 512; }, intact},
        {"hardware collapse tables not covering the vertices",
         [](ZdoObject& f) {
             f.segments[1].tnl.collapseMap = {0, 0};
             f.segments[1].tnl.collapseOrder = {1, 0};
         },
         intact},
        {"unterminated object name",
         [](ZdoObject& f) {
             f.extraChunks = {{0x0100, {'a', 'b'}}};
         },
         intact},
        {"unterminated segment name", none,
         [](auto& b) {
             size_t at = ZdoFindChunk(b, 0x1010);
             b[at + 6 + 3] = 'x'; // the NUL of "tri"
         }},
        {"unterminated texture name", none,
         [](auto& b) { b[ZdoFindChunk(b, 0x2010) + 8 + 11] = 'x'; }},
    };
    // The undamaged base must load first, so each refusal below comes from its own damage alone.
    ASSERT_NE(Load(HostileBase()), nullptr) << "the undamaged file loads";
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    // The object is freed and the pointer cleared so the next Load does not free it again.
    ZD_FreeObject(obj);
    obj = nullptr;
    for (const HostileCase& c : cases) {
        // Each case damages a fresh copy of the base.
        ZdoObject file = HostileBase();
        c.describe(file);
        std::vector<uint8_t> bytes = file.Build();
        c.damage(bytes);
        // The count taken before the load is compared afterwards, so a refused load must free all
        // it made.
        int blocks = ZD_MemBlockCount();
        EXPECT_EQ(Load(bytes), nullptr) << c.what;
        const std::string reason = ZD_ZDOLoadError();
        // Every refusal must give a reason mentioning damage or a cut-short file.
        EXPECT_TRUE(reason.find("damaged") != std::string::npos ||
                    reason.find("cut short") != std::string::npos)
            << c.what << ": the reason given is \"" << reason << "\"";
        EXPECT_EQ(ZD_MemBlockCount(), blocks) << c.what << ": the refused load left blocks";
        // A refused file must not add its camera to the list.
        EXPECT_EQ(ZD_GetCameraList(), nullptr) << c.what << ": a refused file adds no camera";
    }
    // The undamaged file loads.
    ZdoObject file;
    file.segments = {Triangle()};
    EXPECT_NE(Load(file), nullptr);
    // A successful load clears the reason to an empty string.
    EXPECT_STREQ(ZD_ZDOLoadError(), "");
}

// A fixed-size segment chunk cut short is refused with the name of what it holds.
TEST_F(ZdoReaderTest, AShortSegmentChunkIsNamedForWhatItHolds) {
    const struct {
        uint16_t id;
        const char* reason;
    } cases[] = {
        {0x1020, "the segment flags chunk (0x1020)"},
        {0x1022, "the segment box chunk (0x1022)"},
        {0x1F00, "the pivot chunk (0x1F00)"},
        {0x1F10, "the local matrix chunk (0x1F10)"},
        {0x1F50, "the segment hierarchy chunk (0x1F50)"},
    };
    for (const auto& c : cases) {
        ZdoObject f;
        f.segments = {Triangle()};
        // Each fixed-size chunk gets a 2-byte payload, shorter than any of these chunks need.
        f.segments[0].extraChunks.push_back({c.id, {1, 2}});
        EXPECT_EQ(Load(f.Build()), nullptr) << c.reason;
        // The reason names the chunk and its id.
        EXPECT_NE(std::string(ZD_ZDOLoadError()).find(c.reason), std::string::npos)
            << ZD_ZDOLoadError();
    }
}

// A refused file is refused with a reason that names what is wrong and where.
TEST_F(ZdoReaderTest, RefusedFilesSayWhy) {
    ZdoObject base;
    base.segments = {Triangle()};
    const std::vector<uint8_t> whole = base.Build();
    std::vector<uint8_t> wrongId = whole;
    // The file chunk's id is changed from 0x0303 to 0x0304.
    ZdoPatchU16(wrongId, 0, 0x0304);
    std::vector<uint8_t> badCorner;
    {
        ZdoObject f = base;
        // Corner index 3 with only 3 vertices.
        f.segments[0].faces[0].corner[2] = 3;
        badCorner = f.Build();
    }
    std::vector<uint8_t> cyclic;
    {
        ZdoObject f;
        f.segments = {Triangle(), Triangle()};
        // Each segment names the other as its parent.
        f.segments[0].parent = 1;
        f.segments[1].parent = 0;
        cyclic = f.Build();
    }
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"no file chunk", wrongId, "This is not a ZDO file"},
        {"two bytes", {0x03, 0x03}, "This is not a ZDO file"},
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 10), "cut short"},
        {"a face corner past the vertices", badCorner, "the faces chunk (0x1040) at byte "},
        {"a cyclic hierarchy", cyclic, "runs in a circle"},
    };
    for (const auto& c : cases) {
        // The reason must name the fault: for a bad corner, the chunk and the byte where it lies.
        EXPECT_EQ(Load(c.bytes), nullptr) << c.what;
        EXPECT_NE(std::string(ZD_ZDOLoadError()).find(c.reason), std::string::npos)
            << c.what << ": " << ZD_ZDOLoadError();
    }
    // A file that does not exist gives its own reason.
    EXPECT_EQ(LoadZDO("missing.zdo", 0), nullptr);
    EXPECT_NE(std::string(ZD_ZDOLoadError()).find("cannot be read"), std::string::npos);
    ASSERT_NE(Load(whole), nullptr);
    // The undamaged file loads and clears the reason.
    EXPECT_STREQ(ZD_ZDOLoadError(), "");
}

// A position, texture coordinate, key, box or camera value that is not a finite number is
// damage like any other: the file is refused with the chunk named, nothing is left behind.
TEST_F(ZdoReaderTest, NumbersThatAreNotFiniteAreRefusedWithTheirChunk) {
    // 0xFFFFFFFF is a NaN bit pattern, with the exponent all ones and a nonzero fraction.
    constexpr uint32_t kNaN = 0xFFFFFFFF, kInfinity = 0x7F800000, kMinusInfinity = 0xFF800000;
    const struct {
        const char* what;
        uint16_t id;
        size_t offset; // of the float in the chunk's payload
        uint32_t bits;
        const char* chunk;
    } cases[] = {
        {"a vertex position", 0x1030, 4 + 18 + 4, kNaN, "the vertices chunk (0x1030)"},
        {"a texture coordinate", 0x1040, 4 + 16 + 4, kInfinity, "the faces chunk (0x1040)"},
        {"an extra texture coordinate", 0x4000, 4 + 8, kNaN,
         "the extra texture coordinates chunk (0x4000)"},
        {"a rotation key", 0x1F20, 4 + 122 + 26, kNaN, "the rotation keys chunk (0x1F20)"},
        {"a rotation key's tension", 0x1F20, 4 + 6, kInfinity, "the rotation keys chunk"},
        {"a position key", 0x1F30, 4 + 26 + 8, kMinusInfinity, "the position keys chunk (0x1F30)"},
        {"a segment box", 0x1022, 4, kNaN, "the segment box chunk (0x1022)"},
        {"the object box", 0x3010, 240, kInfinity, "the object box chunk (0x3010)"},
        {"a pivot", 0x1F00, 0, kNaN, "the pivot chunk (0x1F00)"},
        {"a local matrix", 0x1F10, 48, kNaN, "the local matrix chunk (0x1F10)"},
        {"the camera's position", 0x3000, 4, kNaN, "the camera chunk (0x3000)"},
        {"the camera's field of view", 0x3000, 81, kInfinity, "the camera chunk (0x3000)"},
        {"a camera key", 0x3000, 113 + 26 + 4, kNaN, "the camera chunk (0x3000)"},
    };
    // The undamaged file loads, and puts its textures, materials and shaders in their tables.
    ASSERT_NE(Load(HostileBase()), nullptr);
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    ZD_FreeObject(obj);
    obj = nullptr;
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = HostileBase().Build();
        // The 6-byte chunk header is skipped before the float's offset is applied.
        ZdoPatchU32(bytes, ZdoFindChunk(bytes, c.id) + 6 + c.offset, c.bits);
        const int blocks = ZD_MemBlockCount();
        EXPECT_EQ(Load(bytes), nullptr) << c.what;
        const std::string reason = ZD_ZDOLoadError();
        EXPECT_NE(reason.find(c.chunk), std::string::npos) << c.what << ": " << reason;
        // The reason also says why the number was refused.
        EXPECT_NE(reason.find("infinite or not a number"), std::string::npos) << reason;
        EXPECT_EQ(ZD_MemBlockCount(), blocks) << c.what;
        EXPECT_EQ(ZD_GetCameraList(), nullptr) << c.what;
    }
    // 400 bytes of 0xFF over the vertices of a grid: every position is not a number, while the
    // counts before them still hold.
    ZdoObject grid;
    grid.segments = {ZdoGridSegment("grid", 6, 4)};
    std::vector<uint8_t> bytes = grid.Build();
    // The first vertex comes after the 6-byte header and the 4-byte count.
    const size_t vertices = ZdoFindChunk(bytes, 0x1030) + 10;
    // The counts before the vertices are untouched, so only the non-finite positions can be the
    // reason for the refusal.
    std::fill(bytes.begin() + (long)vertices, bytes.begin() + (long)vertices + 400, 0xFF);
    EXPECT_EQ(Load(bytes), nullptr);
    EXPECT_NE(std::string(ZD_ZDOLoadError()).find("the vertices chunk (0x1030)"), std::string::npos)
        << ZD_ZDOLoadError();
    // The undamaged grid loads.
    ASSERT_NE(Load(grid), nullptr);
    EXPECT_STREQ(ZD_ZDOLoadError(), "");
}

// One hierarchy of bare segments: per segment its flags and its child, sibling and parent.
struct TreeCase {
    const char* what;
    std::vector<std::array<int32_t, 4>> segments;
    bool loads;
};

TEST_F(ZdoReaderTest, EverySegmentHasOnePlaceInTheTree) {
    constexpr int32_t P = ZD_SEGMENT_HAS_PARENT;
    const TreeCase cases[] = {
        {"a child chain", {{0, 1, -1, -1}, {P, 2, -1, 0}, {P, -1, -1, 1}}, true},
        {"children in a sibling list", {{0, 1, -1, -1}, {P, -1, 2, 0}, {P, -1, -1, 0}}, true},
        {"two roots", {{0, -1, -1, -1}, {0, -1, -1, -1}}, true},
        {"a segment no root reaches", {{0, -1, -1, -1}, {P, -1, -1, 0}}, true},
        {"child and sibling naming one segment", {{0, 1, 1, -1}, {P, -1, -1, 0}}, false},
        {"two segments naming one child",
         {{0, 1, -1, -1}, {P, 2, -1, 0}, {P, -1, -1, 0}, {0, 2, -1, -1}},
         false},
        {"a root named as a sibling", {{0, -1, 1, -1}, {0, -1, -1, -1}}, false},
        {"a root named as a child", {{0, 1, -1, -1}, {0, -1, -1, 0}}, false},
        {"a loop of siblings no root reaches",
         {{0, -1, -1, -1}, {P, -1, 2, 0}, {P, -1, 1, 0}},
         false},
    };
    for (const TreeCase& c : cases) {
        ZdoObject file;
        for (const auto& links : c.segments) {
            ZdoSegment s = Triangle();
            // links holds the flags, then the child, sibling and parent indices, with -1 for none.
            s.flags = (uint32_t)links[0];
            s.child = links[1], s.sibling = links[2], s.parent = links[3];
            file.segments.push_back(s);
        }
        // Each tree must load or be refused as the case says.
        EXPECT_EQ(Load(file) != nullptr, c.loads) << c.what;
    }
    // Segment i names segment i + 1 as its child and as its sibling: the transform would walk
    // 2^40 paths through 40 segments.
    EXPECT_EQ(Load(HostileSharedSubtreeZdo(40)), nullptr);
    // The same 40 segments linked only as a chain load.
    EXPECT_NE(Load(HostileDeepZdo(40, false)), nullptr) << "the same segments as a chain";
}

TEST_F(ZdoReaderTest, ASegmentCountTheFileDoesNotBackAllocatesNothing) {
    // A megabyte of empty chunks announcing a segment per 7 bytes: 150,000 segment records of
    // 704 bytes, were they made before the segments are found missing.
    std::vector<uint8_t> bytes = HostileSegmentCountZdo(1 << 20);
    // The bytes are loaded from memory, with no file on disk.
    ZD_MEMFILE file = {(char*)bytes.data(), (char*)bytes.data(), (int32_t)bytes.size(), 0};
    const long long before = ZD_MemBytesInUse();
    ZD_MemResetPeak();
    EXPECT_EQ(ZD_LoadZDOMemFile(&file, 0), nullptr);
    // 1 << 20 bytes at 7 bytes a segment announce about 150,000 segments. At 704 bytes each that
    // would be about 105.6 MB, but the peak may rise by less than 64 << 10 = 65536 bytes.
    EXPECT_LT(ZD_MemPeakBytes() - before, 64 << 10);
    // As many segments as announced load, a record each.
    ZdoObject named;
    named.segments.assign(3, Triangle());
    ASSERT_NE(Load(named), nullptr);
    // When the count is backed by the file, one record is made per segment.
    EXPECT_EQ(obj->segmentCount, 3);
}

TEST_F(ZdoReaderTest, GridSegmentsOfTheBuilder) {
    ZdoObject file;
    file.segments = {ZdoGridSegment("grid", 4, 3)};
    ASSERT_NE(Load(file, ZD_ZDO_SKIP_MATERIALS), nullptr);
    // A 4 by 3 grid has 5 * 4 = 20 vertices and 4 * 3 * 2 = 24 triangles.
    EXPECT_EQ(obj->segments[0].vertexCount, 20);
    EXPECT_EQ(obj->segments[0].faceCount, 24);
    // The box runs to the grid's far corner at x = 4 and y = 3.
    EXPECT_EQ(obj->box.maxX, 4);
    EXPECT_EQ(obj->box.maxY, 3);
}

} // namespace
