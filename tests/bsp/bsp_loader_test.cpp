// Building a model's draw records: the engine vertices and triangles of polygon faces, how faces
// share vertex buffers, the materials of plain textures and shader scripts, and freeing.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "bsp/bsp_textures.h"
#include "bsp_fixture.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_formats.h"
#include "zdtest/buffer_readback.h"
#include "zdtest/image_builders.h"

namespace {

// Adds to the shared fixture only a lookup from a face to the engine material of its surface;
// surfaces are indexed like faces, so a face number serves as the surface number.
class BspLoader : public BspFixture {
  protected:
    // Returns a reference into the engine's material table, indexed by the material number the
    // loader stored on the face's surface.
    const ZD_MATERIAL& Material(const BSP_MODEL* m, int face) {
        return zdMaterials.materials[m->surfaces[face].material];
    }
};

// The stride of 44 bytes is eleven 4-byte slots per vertex, matching the eleven floats read back
// below.
TEST_F(BspLoader, PolygonVerticesEnterWithAxesExchangedAndTrianglesKeepTheirFacing) {
    BspRoomFaces f;
    BSP_MODEL* m = LoadRoom(&f);
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    const BSP_SURFACE& s = m->surfaces[f.ceiling];
    ASSERT_NE(s.buffer, nullptr);
    EXPECT_EQ(s.triangleCount, 2);
    EXPECT_EQ(s.buffer->vertexFormat, 0x252u);
    EXPECT_EQ(s.buffer->stride, 44);
    // The file's triangles (0, 1, 2), (0, 2, 3) are stored (0, 2, 1), (0, 3, 2); each index is a
    // vertex of its own.
    const std::vector<uint16_t> indices =
        IndexBufferIndices(s.buffer->indexBuffer, s.buffer->indexCount);
    // A surface's vertices start at firstVertex within a buffer that other faces may share, so the
    // expected indices are offsets from it: the file's (0, 1, 2), (0, 2, 3) become v, v+2, v+1 and
    // then v+3, v+5, v+4, since the second triangle's three vertices are written after the
    // first's.
    const uint16_t v = (uint16_t)s.firstVertex;
    // Only the six indices from the surface's firstIndex are compared; the rest of the index
    // buffer belongs to other faces.
    EXPECT_EQ(
        std::vector<uint16_t>(indices.begin() + s.firstIndex, indices.begin() + s.firstIndex + 6),
        (std::vector<uint16_t>{v, (uint16_t)(v + 2), (uint16_t)(v + 1), (uint16_t)(v + 3),
                               (uint16_t)(v + 5), (uint16_t)(v + 4)}));
    // The ceiling's file corner 1 (-128, 128, 128) is the third vertex written (index 2 of
    // the first triangle): engine (-128, 128, 128) with normal (0, -1, 0) after the exchange.
    const std::vector<uint8_t> bytes = VertexBufferBytes(s.buffer->vertexBuffer);
    // Slots as the checks below read them: position at 0 to 2, the normal's y in slot 4, a packed
    // 32-bit colour in slot 6, texture coordinates from slot 7 and lightmap coordinates ending at
    // slot 10.
    float vertex[11];
    // (v + 2) * 44 is the byte offset of the third vertex this surface wrote.
    memcpy(vertex, bytes.data() + (size_t)(v + 2) * 44, sizeof vertex);
    const BSP_VERTEX& file = m->vertices[m->faces[f.ceiling].firstVertex + 2];
    EXPECT_FLOAT_EQ(vertex[0], file.position[0]);
    // The y and z axes are exchanged on the way in: engine y is the record's third coordinate and
    // engine z its second.
    EXPECT_FLOAT_EQ(vertex[1], file.position[2]);
    EXPECT_FLOAT_EQ(vertex[2], file.position[1]);
    // The ceiling's normal points down into the room after the exchange.
    EXPECT_FLOAT_EQ(vertex[4], -1.0f);
    uint32_t colour;
    memcpy(&colour, &vertex[6], 4);
    // The colour slot holds all bits set: white and opaque.
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(vertex[7], file.texture[0]);
    EXPECT_FLOAT_EQ(vertex[10], file.lightmap[1]);
}

// A model of faces with the given mesh index counts, each a fan over three vertices.
BspBuilder FacesOf(const std::vector<int>& counts, int patches = 0) {
    BspBuilder b;
    const int shader = b.Shader("textures/room/floor");
    std::vector<int> faces;
    for (int n : counts) {
        BSP_FACE f = {};
        f.shader = shader;
        f.type = BSP_FACE_POLYGON;
        f.firstVertex = (int32_t)b.vertices.size();
        f.vertexCount = 3;
        f.firstMeshIndex = (int32_t)b.meshIndexes.size();
        f.meshIndexCount = n;
        f.lightmap = -1;
        // Indexes cycle 0, 1, 2, so every whole triangle is the same fan; with n = 4 the fourth
        // index begins no triangle.
        for (int k = 0; k < n; ++k) b.meshIndexes.push_back(k % 3);
        for (int k = 0; k < 3; ++k) {
            BSP_VERTEX v = {};
            v.position[0] = (float)k;
            b.vertices.push_back(v);
        }
        b.faces.push_back(f);
        faces.push_back((int)b.faces.size() - 1);
    }
    // Patches follow the polygon faces, so their face numbers come after every polygon face.
    for (int p = 0; p < patches; ++p)
        faces.push_back(b.Patch(shader, 3, 3,
                                {{0, 0, 0},
                                 {1, 0, 0},
                                 {2, 0, 0},
                                 {0, 1, 0},
                                 {1, 1, 0},
                                 {2, 1, 0},
                                 {0, 2, 0},
                                 {1, 2, 0},
                                 {2, 2, 0}}));
    // One split at x = 0; the first leaf lists every face and the second lists none.
    b.Node(b.Plane(1, 0, 0, 0), -1, -2, {-8, -8, -8}, {8, 8, 8});
    b.Leaf(-1, {0, -8, -8}, {8, 8, 8}, faces, {});
    b.Leaf(-1, {-8, -8, -8}, {0, 8, 8}, {}, {});
    return b;
}

// Vertex counts here equal index counts because each index becomes a vertex of its own, as the
// first test shows.
TEST_F(BspLoader, FacesShareBuffersOf4000VerticesAndBigFacesGetTheirOwn) {
    const struct {
        std::vector<int> counts;
        std::vector<int> bufferOfFace; // 0-based, in list order
        std::vector<int> bufferVertices;
    } cases[] = {
        {{3, 3996}, {0, 0}, {3999}},
        {{3, 3999}, {0, 1}, {3, 3999}}, // 3 + 3999 reaches 4000
        {{4002, 3}, {0, 1}, {4002, 3}}, // alone in a buffer of its size
        {{3, 4500, 3}, {0, 1, 2}, {3, 4500, 3}},
        {{3, 0, 4}, {0, -1, 0}, {6}}, // no triangle: no buffer; a fourth index is dropped
    };
    // Each case loads under a file name of its own.
    int n = 0;
    for (const auto& c : cases) {
        BSP_MODEL* m = Load(FacesOf(c.counts), {}, {}, "faces" + std::to_string(n++) + ".zbs");
        ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
        std::vector<const BSPBuffer*> buffers;
        // Buffers form a linked list in creation order, which is the order bufferOfFace refers to.
        for (const BSPBuffer* b = m->buffers; b; b = b->next) buffers.push_back(b);
        ASSERT_EQ(buffers.size(), c.bufferVertices.size());
        for (size_t i = 0; i < buffers.size(); ++i) {
            EXPECT_EQ(buffers[i]->vertexCount, c.bufferVertices[i]);
            EXPECT_EQ(buffers[i]->indexCount, c.bufferVertices[i]);
        }
        for (size_t f = 0; f < c.counts.size(); ++f) {
            const BSP_SURFACE& s = m->surfaces[f];
            if (c.bufferOfFace[f] < 0) {
                EXPECT_EQ(s.buffer, nullptr);
                continue;
            }
            EXPECT_EQ(s.buffer, buffers[(size_t)c.bufferOfFace[f]]);
            // Integer division: a face of 4 indexes counts 4 / 3 = 1 triangle, and one of 3996
            // counts 1332.
            EXPECT_EQ(s.triangleCount, c.counts[f] / 3);
        }
    }
}

TEST_F(BspLoader, APatchsMeshIndexCountIsNotRead) {
    // Only polygon and mesh faces have mesh indexes: a patch's count, whatever it holds, sizes
    // nothing.
    BspRoomFaces f;
    BspBuilder room = BspRoom(&f);
    // A count that, read as mesh indexes, would need far more memory than the 8 MiB the peak is
    // held under.
    room.faces[(size_t)f.patch].meshIndexCount = 0x0D000000;
    // The peak is reset after the current usage is taken, so the difference is what the load
    // itself added at its highest.
    const long long before = ZD_MemBytesInUse();
    ZD_MemResetPeak();
    ASSERT_NE(Load(room), nullptr) << bspEngine.loadError.message;
    EXPECT_LT(ZD_MemPeakBytes() - before, 8 << 20);
}

// Both faces are patches, which tessellate into meshes of their own: a flat 3 x 3 grid stays at
// level 0, giving 2 x 2 cells of two triangles each, so 8.
TEST_F(BspLoader, AModelOfPatchesAloneHasNoSharedBuffer) {
    BSP_MODEL* m = Load(FacesOf({}, 2), {}, {}, "patches.zbs");
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    EXPECT_EQ(m->buffers, nullptr);
    EXPECT_NE(m->surfaces[0].curve, nullptr);
    EXPECT_EQ(m->surfaces[0].triangleCount, 8);
}

TEST_F(BspLoader, PlainTexturesMakeOneMaterialPerTextureAndLightmap) {
    // A bump texture beside the wall texture turns its lightmapped material into type 249.
    PcxBuilder pcx(8, 8, 8);
    pcx.Rows(std::vector<uint8_t>(64, 1), 8, 8, 8).Palette(ImageBytes(768, 128));
    WriteFileBytes(TestFolder() + "/leveltex/wall_b.pcx", AsText(pcx.bytes));
    // The bump texture is only usable when the device offers the U8V8 format, which the checks
    // below rely on.
    ASSERT_GE(zdTextureFormats.formatU8V8, 0);
    BspRoomFaces f;
    BspBuilder room = BspRoom(&f);
    // Without a lightmap the ceiling's material holds its texture in both of the first two stages.
    room.faces[(size_t)f.ceiling].lightmap = -1;
    BSP_MODEL* m = Load(room);
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    const int lightmap = m->lightmapTextures[0];
    ASSERT_GE(lightmap, 0);
    const int floorTexture = m->shaderTextures[0], wallTexture = m->shaderTextures[1];
    const int ceilingTexture = m->shaderTextures[2];
    const int bump = ZD_FindTexture("wall_b.pcx");
    ASSERT_GE(bump, 0);
    EXPECT_EQ(zdTextures.textureTable[bump].format, ZD_TEXFMT_BUMPMAP_U8V8);
    const struct {
        int face, type, stage0, stage1, stage2;
    } cases[] = {
        {f.ceiling, T_TEXTURED, ceilingTexture, ceilingTexture, 0},
        {f.floor, T_TEX_MODULATE, floorTexture, lightmap, 0},
        {f.wallPlusX, BSP_LIGHTMAP_BUMP_TYPE, wallTexture, bump, lightmap},
    };
    for (const auto& c : cases) {
        const ZD_MATERIAL& mat = Material(m, c.face);
        EXPECT_EQ(mat.shadingType, c.type) << c.face;
        EXPECT_EQ(mat.textures[0], c.stage0) << c.face;
        EXPECT_EQ(mat.textures[1], c.stage1) << c.face;
        EXPECT_EQ(mat.textures[2], c.stage2) << c.face;
        EXPECT_EQ(mat.twoSided, 1);
        EXPECT_EQ(mat.colour[3], 255.0f);
        EXPECT_EQ(mat.envMap[0], 0);
    }
    // The bump stage's matrix has 0.25 on its diagonal and a scale of 1.
    EXPECT_FLOAT_EQ(Material(m, f.wallPlusX).bumpMatrix[0], 0.25f);
    EXPECT_FLOAT_EQ(Material(m, f.wallPlusX).bumpMatrix[3], 0.25f);
    EXPECT_FLOAT_EQ(Material(m, f.wallPlusX).bumpScale, 1.0f);
    // Every wall shares one material: same texture, same lightmap.
    EXPECT_EQ(m->surfaces[f.wallMinusY].material, m->surfaces[f.wallPlusX].material);
    // Texture materials are named from the texture and lightmap numbers, so finding by name, or
    // asking MakeBspTextureMaterial for the same pair, returns the existing material rather than
    // adding one.
    char name[32];
    snprintf(name, sizeof name, "rmt%dl%d", wallTexture, lightmap);
    EXPECT_EQ(ZD_FindMaterial(name), m->surfaces[f.wallPlusX].material);
    EXPECT_EQ(MakeBspTextureMaterial(m, wallTexture, lightmap), m->surfaces[f.wallPlusX].material);
}

// A package of a lightmap for each face: every lightmap is a texture of its own and every face a
// material of its own, in texture and material tables grown past 100 twice over; a second load
// of the package finds every texture and material again and adds none.
TEST_F(BspLoader, ManyLightmapsEachLightAFaceOfTheirOwnAndASecondLoadFindsThemAll) {
    // The lightmap room adds kLightmaps - 1 tile faces after the plain room's faces; tile face
    // firstTile + l - 1 uses lightmap l, and lightmap 0 gets no tile.
    constexpr int kLightmaps = 250;
    const int firstTile = (int)BspRoom().faces.size();
    const std::vector<std::vector<uint8_t>> images(kLightmaps,
                                                   BspRunLengthLightmapTga(128, 128, 128));
    BSP_MODEL* m = Load(BspLightmapRoom(kLightmaps), BspRoomShaders(), images);
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    ASSERT_EQ(m->faceCount, firstTile + kLightmaps - 1);
    const int floor = m->shaderTextures[0];
    for (int l = 0; l < kLightmaps; ++l) {
        SCOPED_TRACE(l);
        const int texture = m->lightmapTextures[l];
        ASSERT_GE(texture, 0);
        EXPECT_EQ(zdTextures.textureTable[texture].name, "rmlm" + std::to_string(l) + ".tga");
        // The same name in capitals finds the texture, so the lookup ignores case.
        EXPECT_EQ(ZD_FindTexture(("RMLM" + std::to_string(l) + ".TGA").c_str()), texture);
        if (l == 0) continue;
        const int face = firstTile + l - 1;
        EXPECT_EQ(Material(m, face).textures[0], floor);
        EXPECT_EQ(Material(m, face).textures[1], texture);
        char name[32];
        snprintf(name, sizeof name, "rmt%dl%d", floor, texture);
        EXPECT_EQ(ZD_FindMaterial(name), m->surfaces[face].material);
    }
    std::set<int> tileMaterials;
    for (int face = firstTile; face < m->faceCount; ++face)
        tileMaterials.insert(m->surfaces[face].material);
    // 249 tiles, 249 different materials: no two tiles share a lightmap.
    EXPECT_EQ((int)tileMaterials.size(), kLightmaps - 1);
    EXPECT_GE(zdTextures.textureCapacity, 300);

    // Table sizes before the second load; finding every texture and material again must leave both
    // unchanged.
    const int textures = zdTextures.textureCapacity, materials = zdMaterials.materialCount;
    BSP_MODEL* again = LoadBspModel("room.zbs");
    ASSERT_NE(again, nullptr) << bspEngine.loadError.message;
    models.push_back(again);
    for (int l = 0; l < kLightmaps; ++l)
        EXPECT_EQ(again->lightmapTextures[l], m->lightmapTextures[l]) << l;
    for (int face = 0; face < m->faceCount; ++face)
        EXPECT_EQ(again->surfaces[face].material, m->surfaces[face].material) << face;
    EXPECT_EQ(zdTextures.textureCapacity, textures);
    EXPECT_EQ(zdMaterials.materialCount, materials);
}

TEST_F(BspLoader, ALightmapIndexAtOrPastTheCountTakesLightmapZero) {
    BspRoomFaces f;
    BspBuilder room = BspRoom(&f);
    // The walls in the floor's texture, which has no bump texture.
    snprintf(room.shaders[1].name, 64, "textures/room/floor");
    room.lightmapCount = 2;
    // Index 2 equals the count of 2, so it is out of range and is replaced by 0, like 70000; 1 is
    // in range and stays.
    room.faces[(size_t)f.floor].lightmap = 2; // the count
    room.faces[(size_t)f.ceiling].lightmap = 70000;
    room.faces[(size_t)f.wallPlusX].lightmap = 1;
    // A negative index means no lightmap: the material falls back to its texture in both stages,
    // and the index is kept as it is.
    room.faces[(size_t)f.wallMinusX].lightmap = -4; // negative: none
    BSP_MODEL* m = Load(room);
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    ASSERT_GE(m->lightmapTextures[0], 0);
    ASSERT_GE(m->lightmapTextures[1], 0);
    const struct {
        int face, index, type, lightmap;
    } cases[] = {
        {f.floor, 0, T_TEX_MODULATE, m->lightmapTextures[0]},
        {f.ceiling, 0, T_TEX_MODULATE, m->lightmapTextures[0]},
        {f.wallPlusX, 1, T_TEX_MODULATE, m->lightmapTextures[1]},
        {f.wallMinusX, -4, T_TEXTURED, m->shaderTextures[1]},
    };
    for (const auto& c : cases) {
        // The face itself names lightmap 0 from then on, for its shader stages and the lights.
        EXPECT_EQ(m->faces[c.face].lightmap, c.index) << c.face;
        EXPECT_EQ(Material(m, c.face).shadingType, c.type) << c.face;
        EXPECT_EQ(Material(m, c.face).textures[1], c.lightmap) << c.face;
    }
    // A model without lightmaps has no lightmap 0 to take.
    BspBuilder dark = BspRoom(&f);
    // With no lightmaps at all there is no lightmap 0 to fall back on, so even the floor's
    // in-range index leaves it unlit.
    dark.lightmapCount = 0;
    BSP_MODEL* d = Load(dark, BspRoomShaders(), {}, "dark.zbs");
    ASSERT_NE(d, nullptr) << bspEngine.loadError.message;
    EXPECT_EQ(Material(d, f.floor).shadingType, T_TEXTURED);
}

TEST_F(BspLoader, ShaderMaterialsTakeTheirStagesTexturesAndTheLightmap) {
    std::vector<ShaderRecordSpec> shaders = BspRoomShaders();
    ShaderRecordSpec one, none;
    one.name = "textures/room/one";
    one.stages = {ShaderStageSpec{}};
    one.stages[0].frames = {"glow2.tga"};
    none.name = "textures/room/none";
    shaders.push_back(one);
    shaders.push_back(none);
    BspRoomFaces f;
    BspBuilder room = BspRoom(&f);
    // The floor has a lightmap in the room, but its index is set to -1 below, so the single stage
    // is used twice.
    snprintf(room.shaders[0].name, 64, "textures/room/one");  // the floor, lightmapped
    snprintf(room.shaders[2].name, 64, "textures/room/none"); // the ceiling
    room.faces[(size_t)f.floor].lightmap = -1;
    BSP_MODEL* m = Load(room, shaders);
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    const int glow1 = ZD_FindTexture("glow1.tga"), glow2 = ZD_FindTexture("glow2.tga");
    const int lightmap = m->lightmapTextures[0];
    ASSERT_GE(glow1, 0);
    ASSERT_GE(glow2, 0);
    const struct {
        int face, stage0, stage1;
    } cases[] = {
        {f.glow, glow1, 0},      // two stages: the first frame of each (a lightmap stage)
        {f.floor, glow2, glow2}, // one stage without lightmap: its texture twice
        {f.ceiling, 0, 0},       // no stage: no texture
    };
    for (const auto& c : cases) {
        const ZD_MATERIAL& mat = Material(m, c.face);
        EXPECT_EQ(mat.shadingType, BSP_SHADER_TYPE);
        EXPECT_EQ(mat.textures[0], c.stage0) << c.face;
        EXPECT_EQ(mat.textures[1], c.stage1) << c.face;
    }
    // Equal arguments return equal material numbers: a shader material is made once and found
    // afterwards.
    EXPECT_EQ(MakeBspShaderMaterial(m, m->shaderEntries[0], lightmap),
              MakeBspShaderMaterial(m, m->shaderEntries[0], lightmap));
    EXPECT_EQ(Material(m, f.floor).textures[1], glow2);
    // Asked with a lightmap, the same shader gives a material whose second stage is the lightmap,
    // unlike the floor's own material.
    EXPECT_EQ(
        zdMaterials.materials[MakeBspShaderMaterial(m, m->shaderEntries[0], lightmap)].textures[1],
        lightmap);
}

TEST_F(BspLoader, FreeingAModelGivesBackAllItOwns) {
    // Loading and freeing once first puts the room's textures and materials into the engine
    // tables, so the counts taken below already include them.
    ASSERT_NE(LoadRoom(), nullptr);
    FreeBspModel(models.back());
    models.clear();
    // The textures and materials stay in the engine's tables; a second load finds them.
    const int blocks = ZD_MemBlockCount();
    const int materials = zdMaterials.materialCount;
    BSP_MODEL* again = LoadBspModel("room.zbs");
    ASSERT_NE(again, nullptr);
    BSP_ENTITY* e = CreateBspEntity(again);
    FreeBspEntity(e);
    FreeBspModel(again);
    // The second load, entity, and both frees leave the block count where it was, so every block
    // they took was given back; the material count shows the reload found its materials instead of
    // adding new ones.
    EXPECT_EQ(ZD_MemBlockCount(), blocks);
    EXPECT_EQ(zdMaterials.materialCount, materials);
}

} // namespace
