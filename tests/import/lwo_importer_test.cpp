// The LWO2 importer on files built in code: fan triangulation, scale and surface tags, tags as
// materials and surface colours, every projection on every axis, layers merged, variable-length
// indices, clips and old-style images, refused form types, and a table of damaged files that are
// refused with a reason and leave the material table as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "import/lwo_importer.h"
#include "import_fixture.h"
#include "zdtest/lwo_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

LwoSurface Surface(const std::string& name, float r, float g, float b) {
    LwoSurface s;
    s.name = name;
    s.colour[0] = r, s.colour[1] = g, s.colour[2] = b;
    return s;
}

class LwoTest : public ImportFixture {
  protected:
    ZD_OBJECT* LoadBytes(std::vector<uint8_t> bytes, float scale = 1.0f, int32_t options = 0) {
        return ImportBytes(ZD_LoadLWOMemFile, std::move(bytes), scale, options);
    }
    ZD_OBJECT* Load(const LwoFile& f, float scale = 1.0f, int32_t options = 0) {
        return LoadBytes(f.Build(), scale, options);
    }
    const ZD_SEGMENT& Seg() const { return obj->segments[0]; }
    const ZD_MATERIAL& Material(const char* name) const {
        const int32_t i = ZD_FindMaterial(name);
        EXPECT_GE(i, 0) << name;
        return zdMaterials.materials[i < 0 ? 0 : i];
    }
};

void ExpectCorners(const ZD_FACE& f, int32_t a, int32_t b, int32_t c, const std::string& what) {
    EXPECT_EQ(f.cornerIndex[0], a) << what;
    EXPECT_EQ(f.cornerIndex[1], b) << what;
    EXPECT_EQ(f.cornerIndex[2], c) << what;
}

// Polygons of n corners become the fan (p0, pi, pi+1): n - 2 triangles, none below three
// corners, and no holes in pentagons and hexagons.
TEST_F(LwoTest, PolygonsBecomeTriangleFans) {
    const struct {
        int corners;
        std::vector<std::array<int32_t, 3>> triangles;
    } cases[] = {
        {1, {}},
        {2, {}},
        {3, {{0, 1, 2}}},
        {4, {{0, 1, 2}, {0, 2, 3}}},
        {5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {6, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.corners) + " corners";
        std::vector<std::array<float, 3>> points;
        std::vector<uint32_t> polygon;
        for (int i = 0; i < c.corners; i++) {
            const float a = 6.2831853f * (float)i / (float)c.corners;
            points.push_back({std::cos(a), std::sin(a), 0});
            polygon.push_back((uint32_t)i);
        }
        LwoFile f;
        f.layers = {LwoPolygonLayer(points, {polygon})};
        ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
        ASSERT_EQ(Seg().faceCount, (int32_t)c.triangles.size()) << what;
        for (size_t t = 0; t < c.triangles.size(); t++) {
            const auto& tri = c.triangles[t];
            ExpectCorners(Seg().faces[t], tri[0], tri[1], tri[2], what);
        }
    }
}

// Points are scaled in the file's own axes; faces keep the file's winding, point at their
// vertices, get face flag 0x02 and normals; the one segment has no name and rests at the origin.
TEST_F(LwoTest, PointsFacesAndFinishing) {
    LwoFile f;
    f.layers = {LwoPolygonLayer({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 3, 2}})};
    ASSERT_NE(Load(f, 2.0f), nullptr) << ZD_ImportError();
    EXPECT_STREQ(ZD_ImportError(), "");
    EXPECT_EQ(obj->lastKeyFrame, -1);
    ASSERT_EQ(obj->segmentCount, 1);
    const ZD_SEGMENT& s = Seg();
    EXPECT_EQ(s.name, nullptr);
    EXPECT_EQ(s.index, 0);
    EXPECT_EQ(s.local.m[0], 1.0f);
    EXPECT_EQ(s.local.m[12], 0.0f);
    ASSERT_EQ(s.vertexCount, 4);
    EXPECT_EQ(s.vertices[3].x, 2.0f);
    EXPECT_EQ(s.vertices[3].y, 2.0f);
    for (int i = 0; i < 4; i++) EXPECT_EQ(s.vertices[i].work, &s.work[i]);
    ASSERT_EQ(s.faceCount, 2);
    for (int i = 0; i < 2; i++) {
        const ZD_FACE& face = s.faces[i];
        for (int k = 0; k < 3; k++) EXPECT_EQ(face.corner[k], &s.vertices[face.cornerIndex[k]]);
        EXPECT_EQ(face.flags & 0x02, 0x02);
        // Clockwise seen from -z, as LightWave's fronts are: the normal points to -z.
        EXPECT_EQ(face.normal[2], -1024);
    }
    EXPECT_EQ(s.vertices[0].normal[2], -1024);
    EXPECT_EQ(obj->box.maxX, 2.0f);
}

// Tags become white Gouraud materials (a name already in the table is reused); the surface of a
// tag zeroes and re-fills its material: colour 1.0 is 255, the palette entry takes 6 bits, and a
// surface tag gives every triangle of its polygon the material.
TEST_F(LwoTest, TagsSurfacesAndPolygonTags) {
    ZD_MATERIAL existing = {};
    strcpy(existing.name, "WOOD");
    existing.shadingType = 45;
    existing.colour[3] = 17;
    const int32_t wood = ZD_AddMaterial(&existing);
    LwoFile f;
    f.tags = {"1 red", "wood", "\"Plain\" "};
    LwoLayer layer = LwoPolygonLayer({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
                                     {{0, 1, 2}, {0, 1, 2, 3}, {1, 2, 3}});
    layer.surfaceTags = {{0, 1}, {1, 0}, {2, 2}};
    f.layers = {layer};
    f.surfaces = {Surface("1 red", 1.0f, 0.5f, 0.0f), Surface("wood", 0.25f, 2.0f, -1.0f)};
    ASSERT_NE(Load(f), nullptr) << ZD_ImportError();

    const int32_t red = ZD_FindMaterial("N1_red");
    const int32_t plain = ZD_FindMaterial("Plain");
    ASSERT_GE(red, 0);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(ZD_FindMaterial("wood"), wood);
    EXPECT_EQ(NamedMaterials(), 3);
    EXPECT_EQ(zdImport.importMaterialCount, 3);
    EXPECT_EQ(zdImport.materialSlot[0], red);
    EXPECT_EQ(zdImport.materialSlot[1], wood);

    const ZD_MATERIAL& r = zdMaterials.materials[red];
    EXPECT_EQ(r.shadingType, 5);
    EXPECT_EQ(r.toolValue, 32);
    EXPECT_FLOAT_EQ(r.colour[0], 255.0f);
    EXPECT_FLOAT_EQ(r.colour[1], 127.5f);
    EXPECT_FLOAT_EQ(r.colour[2], 0.0f);
    EXPECT_FLOAT_EQ(r.colour[3], 255.0f);
    EXPECT_EQ(zdImport.palette[0][0], 63);
    EXPECT_EQ(zdImport.palette[0][1], 31);
    EXPECT_EQ(zdImport.palette[0][2], 0);
    // The existing material was zeroed and re-filled; colours are clamped to 0..255.
    const ZD_MATERIAL& w = zdMaterials.materials[wood];
    EXPECT_STREQ(w.name, "wood");
    EXPECT_EQ(w.shadingType, 5);
    EXPECT_FLOAT_EQ(w.colour[0], 63.75f);
    EXPECT_FLOAT_EQ(w.colour[1], 255.0f);
    EXPECT_FLOAT_EQ(w.colour[2], 0.0f);
    EXPECT_EQ(zdImport.palette[1][0], 15);
    // A tag without a surface stays white.
    const ZD_MATERIAL& p = zdMaterials.materials[plain];
    EXPECT_EQ(p.shadingType, 5);
    EXPECT_FLOAT_EQ(p.colour[0], 255.0f);
    EXPECT_EQ(zdImport.palette[2][0], 63);

    ASSERT_EQ(Seg().faceCount, 4);
    EXPECT_EQ(Seg().faces[0].material, wood);
    EXPECT_EQ(Seg().faces[1].material, red);
    EXPECT_EQ(Seg().faces[2].material, red) << "both triangles of the quad";
    EXPECT_EQ(Seg().faces[3].material, plain);
    for (int i = 0; i < 4; i++) EXPECT_EQ(Seg().faces[i].material2, 0);
}

struct ProjectionCase {
    const char* name;
    uint16_t projection, axis;
    std::array<float, 3> centre, size, point;
    float u, v;
};

// Every projection on every axis: the mapping of the first corner of a triangle, with a texture
// whose scales make face coordinates the mapping itself.
TEST_F(LwoTest, ProjectionsOnEveryAxis) {
    const float quarter = 1.0f - 1.57075f / 6.2831853f; // u of a heading of -1.57075
    const ProjectionCase cases[] = {
        {"planar z (the edge case)", 0, 2, {0, 0, 0}, {2, 2, 2}, {1, 1, 0}, 1.0f, 0.0f},
        {"planar x", 0, 0, {0, 0, 0}, {2, 4, 8}, {1, 1, 2}, 0.75f, 0.25f},
        {"planar y", 0, 1, {0, 0, 0}, {2, 4, 8}, {1, 1, 2}, 1.0f, 0.25f},
        {"planar z with a centre", 0, 2, {0.5f, 0, 0}, {2, 4, 8}, {1, 1, 2}, 0.75f, 0.25f},
        {"cylindrical y (the edge case)", 1, 1, {0, 0, 0}, {2, 2, 2}, {0, 0, 1}, 1.0f, 0.5f},
        {"cylindrical y on the side", 1, 1, {0, 0, 0}, {2, 2, 2}, {1, 1, 0}, quarter, 0.0f},
        {"cylindrical x", 1, 0, {0, 0, 0}, {2, 2, 2}, {0.5f, -1, 1}, 1.125f, 0.25f},
        {"cylindrical z", 1, 2, {0, 0, 0}, {2, 2, 2}, {1, 1, 0.5f}, 0.625f, 0.25f},
        {"spherical y at the pole",
         2,
         1,
         {0, 0, 0},
         {1, 1, 1},
         {0, 1, 0},
         1.0f,
         0.5f - 1.57075f / 3.14159265f},
        {"spherical y on the equator", 2, 1, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, 0.75f, 0.5f},
        {"spherical x", 2, 0, {0, 0, 0}, {1, 1, 1}, {0, 0, 1}, 1.25f, 0.5f},
        {"spherical z", 2, 2, {0, 0, 0}, {1, 1, 1}, {0, 1, 1}, 0.5f, 0.25f},
        {"spherical about a centre", 2, 2, {0, 1, 0}, {1, 1, 1}, {0, 2, 1}, 0.5f, 0.25f},
    };
    AddTextureRecord("map.tga", 1.0f / 255.0f, 1.0f / 255.0f);
    for (const ProjectionCase& c : cases) {
        LwoFile f;
        f.tags = {"skin"};
        LwoLayer layer = LwoPolygonLayer({c.point, {5, 0, 0}, {0, 5, 0}}, {{0, 1, 2}});
        layer.surfaceTags = {{0, 0}};
        f.layers = {layer};
        f.clips = {{7, "map.tga"}};
        LwoSurface s = Surface("skin", 1, 1, 1);
        LwoBlock b;
        b.projection = c.projection;
        b.axis = c.axis;
        memcpy(b.centre, c.centre.data(), sizeof b.centre);
        memcpy(b.size, c.size.data(), sizeof b.size);
        b.image = 7;
        s.blocks = {b};
        f.surfaces = {s};
        ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
        const ZD_FACE& face = Seg().faces[0];
        EXPECT_NEAR(face.u[0], c.u, 1e-4) << c.name;
        EXPECT_NEAR(face.v[0], c.v, 1e-4) << c.name;
        EXPECT_NEAR(Seg().work[0].u, c.u, 1e-4) << c.name << ": kept in the work record";
        EXPECT_EQ(Material("skin").shadingType, 8) << c.name;
    }
    EXPECT_EQ(ImportTextureLoads().size(), std::size(cases));
}

// The texture's scales multiply the mapping (times 255); only faces of the textured material get
// coordinates; the mapping follows the file's positions, not the import scale.
TEST_F(LwoTest, MappingScalesAndMaterials) {
    const int32_t texture = AddTextureRecord("wood.tga", 0.5f, 0.25f);
    LwoFile f;
    f.tags = {"wood", "bare"};
    LwoLayer layer = LwoPolygonLayer({{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}}, {{0, 1, 2}, {2, 1, 0}});
    layer.surfaceTags = {{0, 0}, {1, 1}};
    f.layers = {layer};
    f.clips = {{1, "Images\\wood.tga"}};
    LwoSurface s = Surface("wood", 1, 1, 1);
    LwoBlock b;
    b.size[0] = b.size[1] = b.size[2] = 2;
    s.blocks = {b};
    f.surfaces = {s, Surface("bare", 1, 1, 1)};
    for (float scale : {1.0f, 10.0f}) {
        ASSERT_NE(Load(f, scale), nullptr) << ZD_ImportError();
        const ZD_FACE& wood = Seg().faces[0];
        EXPECT_FLOAT_EQ(wood.u[0], 1.0f * 0.5f * 255.0f) << scale;
        EXPECT_FLOAT_EQ(wood.v[0], 0.0f) << scale;
        EXPECT_FLOAT_EQ(wood.u[1], 0.0f) << scale;
        EXPECT_FLOAT_EQ(wood.v[2], 1.0f * 0.25f * 255.0f) << scale;
        const ZD_FACE& bare = Seg().faces[1];
        for (int k = 0; k < 3; k++) EXPECT_EQ(bare.u[k], 0.0f) << scale;
    }
    EXPECT_EQ(ImportTextureLoads().back(), "wood.tga") << "the clip's folders are dropped";
    EXPECT_EQ(Material("wood").textures[0], texture);
    EXPECT_EQ(Material("bare").textures[0], 0);
    EXPECT_EQ(zdImport.textureMap[0], texture);
    EXPECT_EQ(zdImport.textureMap[1], -1);
}

// An image block maps the faces that have its material when it is read: a later block of the
// same material replaces the mapping, a face tagged away afterwards keeps it, faces made or
// tagged after the block get none, and every point known then keeps the last block's mapping in
// its work record. Each clip's image is asked for once per import, however many blocks name it.
TEST_F(LwoTest, ImageBlocksMapTheFacesTheirMaterialHasThen) {
    AddTextureRecord("map.tga", 1.0f / 255.0f, 1.0f / 255.0f);
    ZD_MATERIAL base = {};
    strcpy(base.name, "base");
    ASSERT_EQ(ZD_AddMaterial(&base), 0);
    LwoFile f;
    f.tags = {"skin", "other"};
    LwoLayer layer =
        LwoPolygonLayer({{1, 1, 0}, {5, 0, 0}, {0, 5, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
    layer.surfaceTags = {{0, 0}, {1, 0}, {2, 1}};
    f.layers = {layer};
    f.clips = {{1, "map.tga"}, {2, "missing.tga"}};
    LwoSurface skin = Surface("skin", 1, 1, 1);
    LwoBlock wide, narrow;
    wide.size[0] = 2;
    narrow.size[0] = 4;
    skin.blocks = {wide, narrow};
    LwoSurface other = Surface("other", 1, 1, 1);
    LwoBlock missing;
    missing.image = 2;
    other.blocks = {missing, missing, missing};
    f.surfaces = {skin, other};
    // After the surfaces: polygon 1 is tagged "other", and a new layer's triangle "skin".
    const auto tag = [](uint32_t polygon, uint16_t t) {
        return LwoChunk("PTAG", LwoWriter().Id("SURF").VX(polygon).U16(t).bytes);
    };
    LwoWriter points, polygons;
    points.Floats(std::array<float, 9>{1, 1, 0, 5, 0, 0, 0, 5, 0}.data(), 9);
    polygons.Id("FACE").U16(3).VX(0).VX(1).VX(2);
    f.trailing = {tag(1, 1), LwoChunk("PNTS", points.bytes), LwoChunk("POLS", polygons.bytes),
                  tag(0, 0)};
    ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
    const int32_t skinSlot = ZD_FindMaterial("skin"), otherSlot = ZD_FindMaterial("other");
    const struct {
        int32_t material;
        float u;
    } faces[] = {
        {skinSlot, 0.75f},  // the second block: 1 / 4 + 0.5
        {otherSlot, 0.75f}, // tagged away after the block
        {otherSlot, 1.5f},  // its material's image is missing: mapped as if it were there
        {skinSlot, 0.0f},   // made and tagged after the blocks
    };
    ASSERT_EQ(Seg().faceCount, 4);
    for (size_t i = 0; i < std::size(faces); i++) {
        EXPECT_EQ(Seg().faces[i].material, faces[i].material) << "face " << i;
        EXPECT_FLOAT_EQ(Seg().faces[i].u[0], faces[i].u) << "face " << i;
    }
    EXPECT_FLOAT_EQ(Seg().work[0].u, 1.5f) << "the mapping of the last block, the missing image's";
    EXPECT_FLOAT_EQ(Seg().work[3].u, 0.0f) << "a point read after the blocks";
    EXPECT_EQ(ImportTextureLoads(), (std::vector<std::string>{"map.tga", "missing.tga"}));
}

// A block of another kind and a clip index without a clip leave the material untextured and
// the faces without coordinates. A clip whose image does not load keeps the image's name as
// the material's texture, a record without image, so a save does not drop it.
TEST_F(LwoTest, BlocksThatGiveNoTexture) {
    AddTextureRecord("map.tga", 1, 1);
    const struct {
        const char* name;
        std::string header;
        uint32_t image;
        std::string still;
    } cases[] = {
        {"missing image", "IMAP", 1, "missing.tga"},
        {"procedural block", "PROC", 1, "map.tga"},
        {"gradient block", "GRAD", 1, "map.tga"},
        {"no such clip", "IMAP", 2, "map.tga"},
    };
    for (const auto& c : cases) {
        LwoFile f;
        f.tags = {"skin"};
        LwoLayer layer = LwoPolygonLayer({{1, 1, 0}, {5, 0, 0}, {0, 5, 0}}, {{0, 1, 2}});
        layer.surfaceTags = {{0, 0}};
        f.layers = {layer};
        f.clips = {{1, c.still}};
        LwoSurface s = Surface("skin", 1, 1, 1);
        LwoBlock b;
        b.header = c.header;
        b.image = c.image;
        s.blocks = {b};
        f.surfaces = {s};
        ASSERT_NE(Load(f), nullptr) << c.name << ": " << ZD_ImportError();
        if (c.still == "missing.tga") {
            const int32_t missing = ZD_FindTexture("missing.tga");
            EXPECT_TRUE(ZD_TextureWithoutImage(missing));
            EXPECT_EQ(Material("skin").shadingType, 8);
            EXPECT_EQ(Material("skin").textures[0], missing);
            continue;
        }
        EXPECT_EQ(Material("skin").shadingType, 5) << c.name;
        EXPECT_EQ(Material("skin").textures[0], 0) << c.name;
        EXPECT_EQ(Seg().faces[0].u[0], 0.0f) << c.name;
    }
}

// After the import, the palette step keeps a textured surface's texture and gives the others
// their surface colours.
TEST_F(LwoTest, PaletteMaterialsKeepTheTextures) {
    const int32_t texture = AddTextureRecord("map.tga", 1, 1);
    LwoFile f;
    f.tags = {"skin", "paint"};
    f.layers = {LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})};
    f.clips = {{1, "map.tga"}};
    LwoSurface skin = Surface("skin", 1, 1, 1);
    skin.blocks = {LwoBlock{}};
    f.surfaces = {skin, Surface("paint", 0, 1, 0)};
    ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
    ZD_MakePaletteMaterials();
    EXPECT_EQ(Material("skin").shadingType, 45);
    EXPECT_EQ(Material("skin").textures[0], texture);
    EXPECT_EQ(Material("paint").shadingType, 5);
    EXPECT_FLOAT_EQ(Material("paint").colour[0], 0.0f);
    EXPECT_FLOAT_EQ(Material("paint").colour[1], 252.0f);
}

// Every layer's points and faces are kept: a layer's polygons index its own points, and its
// surface tags reach its own polygons; polygons that are no faces make none, and their tags are
// skipped.
TEST_F(LwoTest, LayersAreMerged) {
    LwoFile f;
    f.tags = {"first", "second"};
    LwoLayer a = LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    a.surfaceTags = {{0, 0}};
    LwoLayer b = LwoPolygonLayer({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}}, {{3, 1, 2}});
    b.surfaceTags = {{0, 1}};
    LwoLayer patches = LwoPolygonLayer({{9, 9, 9}, {8, 8, 8}, {7, 7, 7}}, {{0, 1, 2}});
    patches.polygonType = "PTCH";
    patches.surfaceTags = {{0, 0}};
    LwoLayer noLayr = LwoPolygonLayer({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, {{2, 1, 0}});
    noLayr.hasLayr = false;
    f.layers = {a, b, patches, noLayr};
    ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
    const ZD_SEGMENT& s = Seg();
    ASSERT_EQ(s.vertexCount, 13);
    ASSERT_EQ(s.faceCount, 3);
    ExpectCorners(s.faces[0], 0, 1, 2, "first layer");
    ExpectCorners(s.faces[1], 6, 4, 5, "second layer");
    ExpectCorners(s.faces[2], 12, 11, 10, "a point list without LAYR");
    EXPECT_EQ(s.faces[1].corner[0]->z, 5.0f);
    EXPECT_EQ(s.faces[0].material, ZD_FindMaterial("first"));
    EXPECT_EQ(s.faces[1].material, ZD_FindMaterial("second"));
    EXPECT_EQ(s.faces[2].material, 0);
}

// Point and polygon indices in their 4-byte form, also above 0xFF00 where the 2-byte form ends.
TEST_F(LwoTest, VariableLengthIndices) {
    LwoFile f;
    f.tags = {"far"};
    std::vector<std::array<float, 3>> points(0xFF10, std::array<float, 3>{0, 0, 0});
    points[0xFF05] = {1, 2, 3};
    LwoLayer layer = LwoPolygonLayer(points, {{0, 1, 0xFF05}});
    layer.polygons.resize(0xFF02, layer.polygons[0]);
    layer.surfaceTags = {{0xFF01, 0}};
    f.layers = {layer};
    for (bool wide : {false, true}) {
        f.wideIndices = wide;
        ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
        ASSERT_EQ(Seg().faceCount, 0xFF02);
        EXPECT_EQ(Seg().faces[0xFF01].cornerIndex[2], 0xFF05);
        EXPECT_EQ(Seg().faces[0xFF01].corner[2]->z, 3.0f);
        EXPECT_EQ(Seg().faces[0xFF01].material, ZD_FindMaterial("far"));
        EXPECT_EQ(Seg().faces[0xFF00].material, 0);
    }
}

// The tag table holds 256 tags and the clip table 256 clips; the rest are read past, and a
// polygon tagged beyond the table keeps its material.
TEST_F(LwoTest, TagAndClipTablesAreBounded) {
    LwoFile f;
    for (int i = 0; i < 300; i++) f.tags.push_back("t" + std::to_string(i));
    LwoLayer layer = LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}});
    layer.surfaceTags = {{0, 255}, {1, 280}};
    f.layers = {layer};
    for (uint32_t i = 0; i < 300; i++) f.clips.push_back({i, "c" + std::to_string(i) + ".tga"});
    AddTextureRecord("c10.tga", 1, 1);
    AddTextureRecord("c280.tga", 1, 1);
    LwoSurface near = Surface("t255", 1, 1, 1), far = Surface("t0", 1, 1, 1);
    near.blocks = {LwoBlock{}};
    near.blocks[0].image = 10;
    far.blocks = {LwoBlock{}};
    far.blocks[0].image = 280;
    f.surfaces = {near, far};
    ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
    EXPECT_EQ(zdImport.importMaterialCount, 256);
    EXPECT_EQ(zdImport.clipCount, 256);
    EXPECT_EQ(NamedMaterials(), 256);
    EXPECT_LT(ZD_FindMaterial("t280"), 0);
    EXPECT_EQ(Seg().faces[0].material, ZD_FindMaterial("t255"));
    EXPECT_EQ(Seg().faces[1].material, 0);
    EXPECT_EQ(Material("t255").shadingType, 8);
    EXPECT_EQ(Material("t0").shadingType, 5) << "clip 280 is beyond the table";
}

// The old surface image is loaded under its file name with the import's texture extension and
// not attached; with option bit 2 the material's stage-0 texture becomes 0 and nothing loads.
TEST_F(LwoTest, OldStyleSurfaceImage) {
    strcpy(zdImport.textureExtension, "PCX");
    LwoFile f;
    f.tags = {"skin"};
    f.layers = {LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})};
    LwoSurface s = Surface("skin", 1, 1, 1);
    s.oldImage = "C:\\maps\\skin.iff";
    s.extra = {LwoSubChunk("RTEX", {'I', 'm', 'a', 'g', 'e', 0})};
    f.surfaces = {s};
    ASSERT_NE(Load(f), nullptr) << ZD_ImportError();
    ASSERT_EQ(ImportTextureLoads().size(), 1u);
    EXPECT_EQ(ImportTextureLoads()[0], "skin.PCX");
    EXPECT_EQ(Material("skin").shadingType, 5);
    ImportTextureLoads().clear();
    ASSERT_NE(Load(f, 1.0f, ZD_IMPORT_NO_TEXTURE_MAPS), nullptr) << ZD_ImportError();
    EXPECT_TRUE(ImportTextureLoads().empty());
    EXPECT_EQ(Material("skin").textures[0], 0);
}

// Files that are no LWO2 objects are refused with the reason, never ended on.
TEST_F(LwoTest, FormTypesAndMissingFiles) {
    const struct {
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {{}, "does not begin with FORM"},
        {{'F', 'O', 'R'}, "does not begin with FORM"},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'L', 'W', 'O', '2'}, "does not begin with FORM"},
        {{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W', 'O', 'B'},
         "Invalid file format!  The file is using the old LWO format which is no longer "
         "supported."},
        {{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W', 'L', 'O'}, "Unknown file format!"},
        {{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}, "Unknown file format!"},
        {{'F', 'O', 'R', 'M', 0, 0, 0, 0}, "Unknown file format!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadBytes(c.bytes), nullptr) << c.reason;
        EXPECT_NE(strstr(ZD_ImportError(), c.reason), nullptr) << ZD_ImportError();
    }
    EXPECT_EQ(ZD_LoadLWO("no such file.lwo", 1, 0), nullptr);
    EXPECT_STREQ(ZD_ImportError(), "Cannot open the file no such file.lwo.");
    // An empty LWO2 form is an object without vertices.
    ASSERT_NE(LoadBytes({'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W', 'O', '2'}), nullptr);
    EXPECT_EQ(Seg().vertexCount, 0);
    EXPECT_EQ(Seg().faceCount, 0);
    // And the file on disk.
    LwoFile f;
    f.layers = {LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})};
    ZD_FreeObject(obj);
    obj = ZD_LoadLWO(ZdoSave("tri.lwo", f.Build()).c_str(), 1, 0);
    ASSERT_NE(obj, nullptr) << ZD_ImportError();
    EXPECT_EQ(Seg().faceCount, 1);
}

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
    LwoWriter w;
    for (float v : values) w.F32(v);
    return w.bytes;
}

// Damaged files: each is refused with its reason, and the material table is left as it was
// (an existing material a surface re-filled is put back, added ones are freed).
TEST_F(LwoTest, DamagedFilesAreRefused) {
    LwoFile base;
    base.tags = {"wood", "new"};
    LwoLayer layer = LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    layer.surfaceTags = {{0, 1}};
    base.layers = {layer};
    base.surfaces = {Surface("wood", 0, 0, 0)};
    const auto cut = [](std::vector<uint8_t> bytes, size_t n) {
        bytes.resize(bytes.size() - n);
        return bytes;
    };
    const auto with = [&](auto change) {
        LwoFile f = base;
        change(f);
        return f.Build();
    };
    const LwoWriter farPoint = LwoWriter().U16(3).U16(0).U16(1).U16(3);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"last chunk cut short", cut(base.Build(), 3), "ends inside its SURF chunk"},
        {"polygon names a missing point",
         with([](LwoFile& f) { f.layers[0].polygons[0].points[2] = 3; }),
         "Polygon 0 names point 3 of a point list of 3"},
        {"polygon before any points", with([&](LwoFile& f) {
             f.afterTags = {LwoChunk("POLS", LwoWriter().Id("FACE").Raw(farPoint.bytes).bytes)};
         }),
         "names point 0 of a point list of 0"},
        {"polygon list ends inside a polygon", with([](LwoFile& f) {
             f.trailing = {LwoChunk("POLS", {'F', 'A', 'C', 'E', 0, 3, 0, 0})};
         }),
         "ends inside polygon 0"},
        {"surface tag names a missing polygon", with([](LwoFile& f) {
             f.layers[0].surfaceTags = {{1, 0}};
         }),
         "names polygon 1 of a list of 1"},
        {"surface tag names a missing tag", with([](LwoFile& f) {
             f.layers[0].surfaceTags = {{0, 2}};
         }),
         "Polygon 0 names tag 2 of 2"},
        {"surface tag list ends inside an entry", with([](LwoFile& f) {
             f.trailing = {LwoChunk("PTAG", {'S', 'U', 'R', 'F', 0, 0, 0})};
         }),
         "ends inside an entry"},
        {"point is not finite", with([](LwoFile& f) { f.layers[0].points[1][1] = std::nanf(""); }),
         "Point 1 of a point list is not a finite position"},
        {"infinite point", with([](LwoFile& f) {
             f.afterTags = {LwoChunk("PNTS", Floats({0, 0, INFINITY}))};
         }),
         "Point 0 of a point list"},
        // Finite points whose box is not: the object file would refuse it.
        {"points too far apart to measure", with([](LwoFile& f) {
             f.layers[0].points = {{-3e38f, 0, 0}, {3e38f, 0, 0}, {0, 1, 0}};
         }),
         "The segment box chunk (0x1022) of segment 0 would hold a number"},
    };
    ZD_MATERIAL wood = {};
    strcpy(wood.name, "Wood");
    wood.shadingType = 45;
    wood.colour[0] = 12;
    const int32_t slot = ZD_AddMaterial(&wood);
    for (const auto& c : cases) {
        zdImport.palette[0][0] = 5;
        EXPECT_EQ(LoadBytes(c.bytes), nullptr) << c.name;
        EXPECT_NE(strstr(ZD_ImportError(), c.reason), nullptr)
            << c.name << ": " << ZD_ImportError();
        EXPECT_EQ(NamedMaterials(), 1) << c.name;
        EXPECT_STREQ(zdMaterials.materials[slot].name, "Wood") << c.name;
        EXPECT_EQ(zdMaterials.materials[slot].shadingType, 45) << c.name;
        EXPECT_EQ(zdMaterials.materials[slot].colour[0], 12.0f) << c.name;
        EXPECT_EQ(zdImport.importMaterialCount, 0) << c.name;
    }
    // A scale that is no finite number makes no model of it.
    for (float scale : {NAN, -INFINITY}) {
        EXPECT_EQ(LoadBytes(base.Build(), scale), nullptr) << scale;
        EXPECT_NE(strstr(ZD_ImportError(), "is not a finite number"), nullptr) << ZD_ImportError();
        EXPECT_EQ(NamedMaterials(), 1) << scale;
    }
    // The same file undamaged imports.
    ASSERT_NE(LoadBytes(base.Build()), nullptr) << ZD_ImportError();
    EXPECT_EQ(NamedMaterials(), 2);
}

// Damage that is read past: chunks and sub-chunks of other kinds, a sub-chunk running past its
// surface, odd sizes with their pad bytes, a form size that does not match, stray bytes at the
// end and a polygon's flag bits.
TEST_F(LwoTest, OddLayoutsAreReadPast) {
    LwoFile f;
    f.tags = {"skin"};
    LwoLayer layer = LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    layer.polygons[0].flags = 0x3F;
    layer.surfaceTags = {{0, 0}};
    f.layers = {layer};
    f.afterTags = {LwoChunk("VMAP", {'T', 'X', 'U', 'V', 0, 2, 'u', 'v', 0, 0, 0}),
                   LwoChunk("BBOX", Floats({0, 0, 0, 1, 1, 1})), LwoChunk("ODD!", {1, 2, 3})};
    LwoSurface s = Surface("skin", 0.5f, 0.5f, 0.5f);
    s.extra = {LwoSubChunk("SIDE", {0, 3}), LwoSubChunk("ODD!", {7})};
    f.surfaces = {s};
    std::vector<uint8_t> bytes = f.Build();
    // A last sub-chunk whose size runs past the surface: the surface ends there.
    std::vector<uint8_t> broken =
        LwoChunk("SURF", {'s', 'k', 'i', 'n', 0, 0, 0, 0, 'C', 'O', 'L', 'R', 0, 40, 0, 0});
    bytes.insert(bytes.end(), broken.begin(), broken.end());
    bytes.insert(bytes.end(), {0, 1, 2});
    bytes[7] = 4; // the form's size, ignored
    ASSERT_NE(LoadBytes(bytes), nullptr) << ZD_ImportError();
    EXPECT_EQ(Seg().faceCount, 1);
    EXPECT_EQ(Seg().faces[0].material, ZD_FindMaterial("skin"));
    EXPECT_EQ(Material("skin").colour[3], 0.0f) << "the second surface zeroed it";
    EXPECT_EQ(Material("skin").colour[0], 0.0f);
}

} // namespace
