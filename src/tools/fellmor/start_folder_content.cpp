// The terrain editor's start-folder content, drawn and modelled in code.
#include "tools/fellmor/start_folder_content.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <vector>

#include "engine/core/memory.h"
#include "engine/zdo_reader.h"
#include "engine/files/byte_fields.h"
#include "engine/files/package_writer.h"
#include "engine/images/jpeg_files.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "import/object_fixups.h"
#include "import/zdo_writer.h"
#include "level/environment/environment.h"
#include "level/files/level_file.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_description.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain_geometry.h"
#include "level/terrain/tile_map.h"
#include "level/world/instance_editing.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "render/shading_types.h"
#include "tools/fellmor/height_tga.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/new_level.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Noise and colour

// A repeatable value in [0, 1) for a lattice point and a seed.
float Hash(int x, int y, int seed) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (float)(h & 0xFFFFFF) / 16777216.0f;
}

// Smooth value noise with the given period (lattice cells wrap every `period` steps).
float Noise(float x, float y, int period, int seed) {
    const int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    const float fx = x - (float)x0, fy = y - (float)y0;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int ix, int iy) {
        return Hash(((ix % period) + period) % period, ((iy % period) + period) % period, seed);
    };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

// Noise of several octaves over a tile of `side` units that repeats seamlessly, about 0 .. 1.
float TileNoise(float x, float y, float side, int cells, int octaves, int seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        const int period = cells << o;
        sum +=
            amplitude * Noise(x / side * (float)period, y / side * (float)period, period, seed + o);
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

uint8_t Byte(float v) {
    return (uint8_t)std::clamp((int)std::lround(v), 0, 255);
}

using TexelColour = std::function<Colour(int x, int y)>;

bool WriteJpg(const std::string& path, int width, int height, const TexelColour& colour,
              std::string* why) {
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour c = colour(x, y);
            uint8_t* p = &rgba[4 * ((size_t)y * width + x)];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = 255;
        }
    if (ZD_SaveJPG(path.c_str(), 90, rgba.data(), width, height)) return true;
    *why = "cannot write " + path;
    return false;
}

// A grey palette (index = grey level).
void GreyPalette(uint8_t palette[768]) {
    for (int i = 0; i < 256; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = (uint8_t)i;
}

bool WritePcxFile(const std::string& path, int width, int height,
                  const std::function<uint8_t(int, int)>& index, const uint8_t palette[768],
                  std::string* why) {
    std::vector<uint8_t> pixels((size_t)width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[(size_t)y * width + x] = index(x, y);
    if (WritePcx8(path.c_str(), pixels.data(), width, height, palette)) return true;
    *why = "cannot write " + path;
    return false;
}

bool MakeFolder(const std::string& path, std::string* why) {
    // The content is written only into folders of its own: one that is a link would lead the
    // writes to another folder's files.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        *why = "the folder " + path +
               " is a symbolic link, and the start folder's content is made "
               "only in folders of its own";
        return false;
    }
    if (PathExists(path.c_str()) || CreateDirectory(path.c_str(), nullptr)) return true;
    *why = "cannot make the folder " + path;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Meshes

// The texture table the written meshes name: entries with a name and unit scale, no image.
struct NamedTextures {
    std::vector<std::string> names;
    int Add(const char* name) {
        names.push_back(name);
        return (int)names.size() - 1;
    }
};

struct MeshFace {
    int corner[3];
    int material;
    float u[3], v[3];
};

// One segment being modelled: corners and faces; every face's corners are its own, so each
// face is lit flat unless the caller shares corners.
struct MeshPart {
    std::string name;
    std::vector<ZD_VECTOR> corners;
    std::vector<MeshFace> faces;

    int Corner(float x, float y, float z) {
        corners.push_back({x, y, z});
        return (int)corners.size() - 1;
    }
    void Triangle(int a, int b, int c, int material, const float uv[6] = nullptr) {
        MeshFace f = {{a, b, c}, material, {0, 0, 0}, {0, 0, 0}};
        if (uv)
            for (int k = 0; k < 3; ++k) {
                f.u[k] = uv[2 * k];
                f.v[k] = uv[2 * k + 1];
            }
        faces.push_back(f);
    }
    // Corners a, b, c, d in order around the quad.
    void Quad(int a, int b, int c, int d, int material, float uRepeat = 0, float vRepeat = 0) {
        const float first[6] = {0, 0, uRepeat, 0, uRepeat, vRepeat};
        const float second[6] = {0, 0, uRepeat, vRepeat, 0, vRepeat};
        Triangle(a, b, c, material, first);
        Triangle(a, c, d, material, second);
    }
};

// Faces seen from outside are wound as the engine's own models are: clockwise seen from the
// front. A box from min to max, optionally seen from inside.
void AddBox(MeshPart& part, ZD_VECTOR lo, ZD_VECTOR hi, int material, bool inside = false,
            float repeat = 0) {
    const ZD_VECTOR c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                            {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                            {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    static constexpr int kSides[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3},
                                         {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    for (const auto& side : kSides) {
        int k[4];
        for (int i = 0; i < 4; ++i) k[i] = part.Corner(c[side[i]].x, c[side[i]].y, c[side[i]].z);
        if (inside)
            part.Quad(k[3], k[2], k[1], k[0], material, repeat, repeat);
        else
            part.Quad(k[0], k[1], k[2], k[3], material, repeat, repeat);
    }
}

// A cone (or a cylinder when top > 0) standing on y = base with `sides` sides.
void AddCone(MeshPart& part, float base, float height, float radius, float top, int sides,
             int material, float twist = 0) {
    const float kTurn = 6.2831853f;
    for (int s = 0; s < sides; ++s) {
        const float a0 = kTurn * (float)s / (float)sides + twist;
        const float a1 = kTurn * (float)(s + 1) / (float)sides + twist;
        const int b0 = part.Corner(radius * std::cos(a0), base, radius * std::sin(a0));
        const int b1 = part.Corner(radius * std::cos(a1), base, radius * std::sin(a1));
        if (top > 0) {
            const int t0 = part.Corner(top * std::cos(a0), base + height, top * std::sin(a0));
            const int t1 = part.Corner(top * std::cos(a1), base + height, top * std::sin(a1));
            part.Quad(b0, t0, t1, b1, material);
        } else {
            const int apex = part.Corner(0, base + height, 0);
            part.Triangle(b0, apex, b1, material);
        }
        const int centre = part.Corner(0, base, 0);
        part.Triangle(b1, centre, b0, material);
    }
}

// A lumpy rock: an octahedron split twice, its corners pushed in and out by noise.
void AddRock(MeshPart& part, float radius, int material, int seed) {
    std::vector<ZD_VECTOR> points = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                     {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    std::vector<std::array<int, 3>> faces = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0},
                                             {4, 3, 0}, {1, 3, 4}, {5, 3, 1}, {0, 3, 5}};
    for (int round = 0; round < 2; ++round) {
        std::vector<std::array<int, 3>> next;
        for (const auto& f : faces) {
            int mid[3];
            for (int e = 0; e < 3; ++e) {
                const ZD_VECTOR& a = points[f[e]];
                const ZD_VECTOR& b = points[f[(e + 1) % 3]];
                ZD_VECTOR m = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
                const float l = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
                points.push_back({m.x / l, m.y / l, m.z / l});
                mid[e] = (int)points.size() - 1;
            }
            next.push_back({f[0], mid[0], mid[2]});
            next.push_back({mid[0], f[1], mid[1]});
            next.push_back({mid[2], mid[1], f[2]});
            next.push_back({mid[0], mid[1], mid[2]});
        }
        faces = next;
    }
    auto bump = [&](const ZD_VECTOR& p) {
        // Corners at the same place get the same push, so the rock stays closed.
        const int kx = (int)std::lround(p.x * 64), ky = (int)std::lround(p.y * 64),
                  kz = (int)std::lround(p.z * 64);
        return 0.75f + 0.5f * Hash(kx * 31 + kz, ky, seed);
    };
    for (const auto& f : faces) {
        int k[3];
        for (int e = 0; e < 3; ++e) {
            const ZD_VECTOR& p = points[f[e]];
            const float r = radius * bump(p);
            // Flattened underneath, so it sits on the ground.
            k[e] = part.Corner(p.x * r, std::max(p.y * r * 0.7f, -radius * 0.15f), p.z * r);
        }
        part.Triangle(k[0], k[2], k[1], material);
    }
}

// Builds an object of the parts, each a segment; null when memory runs out.
ZD_OBJECT* BuildObject(const char* name, const std::vector<MeshPart>& parts) {
    ZD_OBJECT* obj = ZD_AllocObject();
    if (!obj) return nullptr;
    obj->lastKeyFrame = -1;
    obj->name = (char*)ZD_MALLOC(strlen(name) + 1);
    obj->segments = (ZD_SEGMENT*)ZD_MALLOC(sizeof(ZD_SEGMENT) * parts.size());
    if (!obj->name || !obj->segments) {
        ZD_FreeObject(obj);
        return nullptr;
    }
    strcpy(obj->name, name);
    obj->segmentCount = (int32_t)parts.size();
    for (size_t s = 0; s < parts.size(); ++s) {
        const MeshPart& part = parts[s];
        ZD_SEGMENT* seg = &obj->segments[s];
        seg->index = (int32_t)s;
        const size_t vertices = part.corners.size(), faces = part.faces.size();
        seg->name = (char*)ZD_MALLOC(part.name.size() + 1);
        seg->vertices = (ZD_VERTEX*)ZD_MALLOC(sizeof(ZD_VERTEX) * vertices);
        seg->work = (ZD_SCREEN_VERTEX*)ZD_MALLOC(sizeof(ZD_SCREEN_VERTEX) * vertices);
        seg->faces = (ZD_FACE*)ZD_MALLOC(sizeof(ZD_FACE) * faces);
        if (!seg->name || !seg->vertices || !seg->work || !seg->faces) {
            ZD_FreeObject(obj);
            return nullptr;
        }
        strcpy(seg->name, part.name.c_str());
        ZD_MatrixIdentity(&seg->local);
        seg->vertexCount = (int32_t)vertices;
        seg->faceCount = (int32_t)faces;
        for (size_t i = 0; i < vertices; ++i) {
            seg->vertices[i].x = part.corners[i].x;
            seg->vertices[i].y = part.corners[i].y;
            seg->vertices[i].z = part.corners[i].z;
            seg->vertices[i].work = &seg->work[i];
        }
        for (size_t f = 0; f < faces; ++f) {
            const MeshFace& in = part.faces[f];
            ZD_FACE& face = seg->faces[f];
            face.material = face.material2 = (uint16_t)in.material;
            for (int c = 0; c < 3; ++c) {
                face.cornerIndex[c] = in.corner[c];
                face.corner[c] = &seg->vertices[in.corner[c]];
                face.colour[c] = 0xFFFFFF;
                // The object file stores coordinates divided by 255 x the texture's scale (1).
                face.u[c] = in.u[c] * 255.0f;
                face.v[c] = in.v[c] * 255.0f;
            }
        }
    }
    ZD_CalcFaceNormals(obj);
    ZD_CalcVertexNormals(obj);
    ZD_ComputeObjectBox(obj);
    return obj;
}

// The material and texture tables of one written mesh: made before it, freed after it.
struct MeshTables {
    NamedTextures textures;
    std::vector<ZD_MATERIAL> materials;

    int Colour(const char* name, int r, int g, int b, int type = T_GOURAUD) {
        ZD_MATERIAL m = {};
        ZD_SetMaterialName(&m, name);
        ZD_SetMaterialType(&m, type);
        ZD_SetMaterialColor(&m, (float)r, (float)g, (float)b);
        ZD_SetMaterialAlpha(&m, 255);
        m.stageCount = 1;
        for (int32_t& t : m.textures) t = -1;
        materials.push_back(m);
        return (int)materials.size() - 1;
    }
    int Textured(const char* name, const char* texture, int type, bool twoSided = false) {
        const int index = Colour(name, 255, 255, 255, type);
        materials[(size_t)index].textures[0] = textures.Add(texture);
        if (twoSided) ZD_SetMaterialTwoSided(&materials[(size_t)index], 1);
        return index;
    }
};

// Writes the parts as a ZDO file with the tables' materials and textures.
bool SaveMesh(const std::string& path, const MeshTables& tables, const std::vector<MeshPart>& parts,
              std::string* why) {
    ZD_FreeMaterials();
    ZD_InitMaterials(1);
    for (const ZD_MATERIAL& m : tables.materials) ZD_AddMaterial((ZD_MATERIAL*)&m);
    // Named entries without images: the file names the textures, the level loads them.
    const int count = (int)tables.textures.names.size();
    ZD_TEXTURE* table = count ? (ZD_TEXTURE*)ZD_MALLOC(sizeof(ZD_TEXTURE) * count) : nullptr;
    for (int t = 0; t < count; ++t) {
        const std::string& name = tables.textures.names[(size_t)t];
        table[t].name = (char*)ZD_MALLOC(name.size() + 1);
        strcpy(table[t].name, name.c_str());
        table[t].uScale = table[t].vScale = 1.0f;
    }
    ZD_TEXTURE* keptTable = zdTextures.textureTable;
    const int32_t keptCapacity = zdTextures.textureCapacity;
    zdTextures.textureTable = table;
    zdTextures.textureCapacity = count;

    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    ZD_OBJECT* obj = BuildObject(base.c_str(), parts);
    const int saved = obj ? SaveZDO(path.c_str(), obj, ZD_SAVE_BOTH) : 0;
    ZD_FreeObject(obj);

    zdTextures.textureTable = keptTable;
    zdTextures.textureCapacity = keptCapacity;
    for (int t = 0; t < count; ++t) ZD_FREE(table[t].name);
    ZD_FREE(table);
    ZD_FreeMaterials();
    ZD_InitMaterials(1);
    if (!saved) *why = "cannot write " + path;
    return saved != 0;
}

// ---------------------------------------------------------------------------------------------
// The models

bool WritePointer(const std::string& path, std::string* why) {
    MeshTables tables;
    const int red = tables.Colour("pointer", 255, 40, 30);
    MeshPart part{"pointer", {}, {}};
    // An arrow pointing down at the cell: a square pyramid standing on its tip at the origin.
    const float w = 40, h = 120;
    const ZD_VECTOR ring[4] = {{-w, h, -w}, {w, h, -w}, {w, h, w}, {-w, h, w}};
    for (int s = 0; s < 4; ++s) {
        const ZD_VECTOR a = ring[s], b = ring[(s + 1) % 4];
        const int tip = part.Corner(0, 0, 0), k1 = part.Corner(a.x, a.y, a.z),
                  k2 = part.Corner(b.x, b.y, b.z);
        part.Triangle(tip, k2, k1, red);
    }
    int top[4];
    for (int s = 0; s < 4; ++s) top[s] = part.Corner(ring[s].x, ring[s].y, ring[s].z);
    part.Quad(top[0], top[1], top[2], top[3], red);
    return SaveMesh(path, tables, {part}, why);
}

bool WritePine(const std::string& path, std::string* why) {
    MeshTables tables;
    const int bark = tables.Colour("pinebark", 110, 78, 50);
    const int needles = tables.Colour("pineneedles", 40, 110, 55);
    MeshPart part{"pine", {}, {}};
    AddCone(part, 0, 260, 60, 45, 6, bark);
    AddCone(part, 200, 700, 420, 0, 8, needles);
    AddCone(part, 600, 600, 320, 0, 8, needles, 0.4f);
    AddCone(part, 1000, 500, 200, 0, 8, needles, 0.8f);
    return SaveMesh(path, tables, {part}, why);
}

bool WriteBoulder(const std::string& path, std::string* why) {
    MeshTables tables;
    const int stone = tables.Colour("boulderstone", 140, 135, 128);
    MeshPart part{"boulder", {}, {}};
    AddRock(part, 260, stone, 7);
    return SaveMesh(path, tables, {part}, why);
}

bool WriteHut(const std::string& path, std::string* why) {
    MeshTables tables;
    const int wall = tables.Colour("hutwall", 170, 130, 85);
    const int roof = tables.Colour("hutroof", 150, 50, 40);
    const int door = tables.Colour("hutdoor", 70, 45, 30);
    MeshPart part{"hut", {}, {}};
    AddBox(part, {-400, 0, -300}, {400, 450, 300}, wall);
    AddBox(part, {-90, 0, -310}, {90, 260, -300}, door);
    // The roof: two slopes and two gable ends.
    const float e = 40;
    const int a = part.Corner(-400 - e, 450, -300 - e), b = part.Corner(400 + e, 450, -300 - e),
              c = part.Corner(400 + e, 720, 0), d = part.Corner(-400 - e, 720, 0);
    part.Quad(a, d, c, b, roof);
    const int f = part.Corner(-400 - e, 450, 300 + e), g = part.Corner(400 + e, 450, 300 + e),
              h = part.Corner(400 + e, 720, 0), i = part.Corner(-400 - e, 720, 0);
    part.Quad(f, g, h, i, roof);
    const int l0 = part.Corner(-400, 450, -300), l1 = part.Corner(-400, 720, 0),
              l2 = part.Corner(-400, 450, 300);
    part.Triangle(l0, l2, l1, wall);
    const int r0 = part.Corner(400, 450, -300), r1 = part.Corner(400, 720, 0),
              r2 = part.Corner(400, 450, 300);
    part.Triangle(r0, r1, r2, wall);
    return SaveMesh(path, tables, {part}, why);
}

// The water plane: a square 1000 wide on y = 0 with its texture repeated; the level scales it by
// the water texture scale.
bool WriteWaterMesh(const std::string& path, std::string* why) {
    MeshTables tables;
    const int water = tables.Textured("water", "WATER.JPG", T_TEXTURED, true);
    MeshPart part{"water", {}, {}};
    const int a = part.Corner(-500, 0, -500), b = part.Corner(-500, 0, 500),
              c = part.Corner(500, 0, 500), d = part.Corner(500, 0, -500);
    part.Quad(a, b, c, d, water, 40, 40);
    return SaveMesh(path, tables, {part}, why);
}

// The sky texture is a gradient from its top row (overhead) to its bottom row (the horizon and
// below), so the cube's walls take v from the height of each corner and u along the wall; the
// roof samples the top row and the floor the bottom row. Half a texel in from either edge keeps
// filtering from wrapping to the opposite end of the gradient.
void MapSkyGradient(MeshPart& part, float half) {
    const float edge = 0.5f / 256.0f;
    const auto along = [&](float x) { return (x + half) / (2 * half); };
    for (MeshFace& f : part.faces) {
        const ZD_VECTOR& p0 = part.corners[f.corner[0]];
        const ZD_VECTOR& p1 = part.corners[f.corner[1]];
        const ZD_VECTOR& p2 = part.corners[f.corner[2]];
        const bool level = p0.y == p1.y && p1.y == p2.y;
        const bool facesZ = p0.z == p1.z && p1.z == p2.z;
        for (int k = 0; k < 3; ++k) {
            const ZD_VECTOR& p = part.corners[f.corner[k]];
            if (level) {
                f.u[k] = along(p.x);
                f.v[k] = p.y > 0 ? edge : 1 - edge;
            } else {
                f.u[k] = along(facesZ ? p.x : p.z);
                f.v[k] = std::clamp(1 - along(p.y), edge, 1 - edge);
            }
        }
    }
}

// The sky cube, seen from inside; the level scales it by the sky cube scale.
bool WriteSkyMesh(const std::string& path, std::string* why) {
    MeshTables tables;
    const int sky = tables.Textured("sky", "SKY.JPG", T_TEXTURED, true);
    MeshPart part{"sky", {}, {}};
    AddBox(part, {-3000, -3000, -3000}, {3000, 3000, 3000}, sky, true, 1);
    MapSkyGradient(part, 3000);
    return SaveMesh(path, tables, {part}, why);
}

// The cloud plane overhead, seen from below. Its material is drawn by the level's cloud-plane
// routine, which adds the clouds to the sky behind them by the level's sky plane alpha; drawn as
// a plain textured face it would hide the sky, black where the clouds are dark. The plane is a
// grid of squares, not one square: the device fogs by vertex, and the fog that fades the far
// clouds must follow the distance across the plane.
bool WriteCloudMesh(const std::string& path, std::string* why) {
    constexpr int kSquares = 16;
    constexpr float kHalf = 3000, kRepeats = 4;
    MeshTables tables;
    const int clouds = tables.Textured("clouds", "CLOUDS.JPG", CLOUD_PLANE_SHADING_TYPE, true);
    MeshPart part{"clouds", {}, {}};
    const auto grid = [](int k) { return (float)k / kSquares; };
    for (int i = 0; i <= kSquares; ++i)
        for (int j = 0; j <= kSquares; ++j)
            part.Corner(-kHalf + 2 * kHalf * grid(j), 0, -kHalf + 2 * kHalf * grid(i));
    for (int i = 0; i < kSquares; ++i)
        for (int j = 0; j < kSquares; ++j) {
            const int a = i * (kSquares + 1) + j, b = a + 1, c = b + kSquares + 1, d = c - 1;
            const float u0 = kRepeats * grid(j), u1 = kRepeats * grid(j + 1);
            const float v0 = kRepeats * grid(i), v1 = kRepeats * grid(i + 1);
            const float first[6] = {u0, v0, u1, v0, u1, v1};
            const float second[6] = {u0, v0, u1, v1, u0, v1};
            part.Triangle(a, b, c, clouds, first);
            part.Triangle(a, c, d, clouds, second);
        }
    return SaveMesh(path, tables, {part}, why);
}

// The demo character's figure, one segment standing on y = 0: legs, a body, arms, a lumpy head
// and a pointed hat.
bool WriteCharacterMesh(const std::string& path, std::string* why) {
    MeshTables tables;
    const int cloth = tables.Colour("walkercloth", 60, 90, 150);
    const int skin = tables.Colour("walkerskin", 225, 180, 140);
    const int hat = tables.Colour("walkerhat", 170, 40, 40);
    MeshPart part{"walker", {}, {}};
    AddBox(part, {-60, 0, -30}, {-15, 300, 30}, cloth);
    AddBox(part, {15, 0, -30}, {60, 300, 30}, cloth);
    AddCone(part, 300, 350, 90, 70, 12, cloth);
    AddBox(part, {-130, 360, -25}, {-90, 620, 25}, skin);
    AddBox(part, {90, 360, -25}, {130, 620, 25}, skin);
    const size_t headFrom = part.corners.size();
    AddRock(part, 70, skin, 5);
    for (size_t k = headFrom; k < part.corners.size(); ++k) part.corners[k].y += 720;
    AddCone(part, 780, 120, 90, 0, 10, hat);
    return SaveMesh(path, tables, {part}, why);
}

// The character's one bone at its feet.
bool WriteCharacterBones(const std::string& path, std::string* why) {
    MeshTables tables;
    const int bone = tables.Colour("bone", 255, 255, 255);
    MeshPart part{"root", {}, {}};
    part.Triangle(part.Corner(0, 0, 0), part.Corner(0, 10, 0), part.Corner(10, 0, 0), bone);
    return SaveMesh(path, tables, {part}, why);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why) {
    ZdReplacement file;
    if (ZdReplacementOpen(&file, path.c_str()) &&
        ZdReplacementWrite(&file, bytes.data(), bytes.size()) && ZdReplacementCommit(&file))
        return true;
    *why = "cannot write " + path;
    return false;
}

// The weights binding every vertex of the written mesh wholly to bone 0, at the place the mesh
// file holds it (read back, so the order is the file's).
bool WriteCharacterWeights(const std::string& meshPath, const std::string& path, std::string* why) {
    ZD_OBJECT* mesh = LoadZDO(meshPath.c_str(), 0);
    if (!mesh) {
        *why = "cannot read back " + meshPath;
        return false;
    }
    std::vector<uint8_t> bytes;
    ZD_PutI32LE(bytes, mesh->segmentCount);
    // The records run from the last mesh segment to the first.
    for (int32_t s = mesh->segmentCount - 1; s >= 0; --s) {
        const ZD_SEGMENT& segment = mesh->segments[s];
        ZD_PutI32LE(bytes, segment.vertexCount);
        for (int32_t v = 0; v < segment.vertexCount; ++v) {
            ZD_PutI32LE(bytes, 1);
            ZD_PutI32LE(bytes, 0);
            ZD_PutF32LE(bytes, segment.vertices[v].x);
            ZD_PutF32LE(bytes, segment.vertices[v].y);
            ZD_PutF32LE(bytes, segment.vertices[v].z);
            ZD_PutF32LE(bytes, 1.0f);
        }
    }
    ZD_FreeObject(mesh);
    return WriteBytes(path, bytes, why);
}

// One motion of the one bone as a ".zdb" file: the bone unturned, at the given places (frame,
// x, y, z); the motion lasts until the last key.
bool WriteBoneMotion(const std::string& path, const std::vector<std::array<float, 4>>& places,
                     std::string* why) {
    std::vector<uint8_t> bytes;
    ZD_PutI32LE(bytes, 1);
    ZD_PutI32LE(bytes, (int32_t)places.back()[0]);
    ZD_PutI32LE(bytes, 1);
    ZD_PutI32LE(bytes, 0);
    for (float q : {0.0f, 0.0f, 0.0f, 1.0f}) ZD_PutF32LE(bytes, q);
    ZD_PutI32LE(bytes, (int32_t)places.size());
    for (const auto& place : places) {
        ZD_PutI32LE(bytes, (int32_t)place[0]);
        for (int a = 1; a < 4; ++a) ZD_PutF32LE(bytes, place[(size_t)a]);
    }
    ZD_PutI32LE(bytes, 0);
    return WriteBytes(path, bytes, why);
}

// ---------------------------------------------------------------------------------------------
// Images

const Colour kSand = {196, 178, 128};
const Colour kGrass = {92, 140, 60};
const Colour kDarkGrass = {58, 102, 44};
const Colour kRock = {122, 112, 100};
const Colour kSnow = {240, 243, 248};

// A range texture: a base colour with fine grain, 256 texels that repeat.
bool WriteRangeTexture(const std::string& path, Colour base, Colour other, int seed,
                       std::string* why) {
    return WriteJpg(
        path, 256, 256,
        [&](int x, int y) {
            const float n = TileNoise((float)x, (float)y, 256, 8, 4, seed);
            const float grain = Hash(x, y, seed) * 0.12f + 0.94f;
            return Scale(Mix(base, other, n * 1.4f - 0.2f), grain);
        },
        why);
}

bool WriteWaterTexture(const std::string& path, std::string* why) {
    return WriteJpg(
        path, 256, 256,
        [](int x, int y) {
            const float n = TileNoise((float)x, (float)y, 256, 4, 4, 31);
            const float ripple = 0.5f + 0.5f * std::sin((float)(x + y) * 0.1963495f + n * 6);
            return Mix(Colour{30, 70, 120}, Colour{70, 130, 170}, ripple * 0.6f + n * 0.4f);
        },
        why);
}

bool WriteSkyTexture(const std::string& path, std::string* why) {
    return WriteJpg(
        path, 256, 256,
        [](int, int y) {
            return Mix(Colour{70, 120, 200}, Colour{190, 215, 240}, (float)y / 255.0f);
        },
        why);
}

bool WriteCloudTexture(const std::string& path, std::string* why) {
    return WriteJpg(
        path, 256, 256,
        [](int x, int y) {
            const float n = TileNoise((float)x, (float)y, 256, 4, 5, 41);
            return Mix(Colour{0, 0, 0}, Colour{255, 255, 255}, (n - 0.45f) * 3.0f);
        },
        why);
}

// The wash over the reflection: a soft blue-green tint.
bool WriteWash(const std::string& path, std::string* why) {
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = (uint8_t)(i * 60 / 255);
        palette[3 * i + 1] = (uint8_t)(i * 110 / 255);
        palette[3 * i + 2] = (uint8_t)(i * 130 / 255);
    }
    return WritePcxFile(
        path, 64, 64, [](int, int) { return (uint8_t)200; }, palette, why);
}

// The detail texture: fine grey grain around the middle grey, so it darkens and lightens alike.
bool WriteDetail(const std::string& path, std::string* why) {
    uint8_t palette[768];
    GreyPalette(palette);
    return WritePcxFile(
        path, 256, 256,
        [](int x, int y) {
            const float n = TileNoise((float)x, (float)y, 256, 16, 3, 51);
            return (uint8_t)std::clamp((int)(100 + 56 * n), 0, 255);
        },
        palette, why);
}

// The shade map, loaded with the terrain and read by nothing: all zero.
bool WriteShade(const std::string& path, int side, std::string* why) {
    uint8_t palette[768];
    GreyPalette(palette);
    return WritePcxFile(
        path, side, side, [](int, int) { return (uint8_t)0; }, palette, why);
}

// ---------------------------------------------------------------------------------------------
// Levels

using HeightFunction = int (*)(int row, int column);

// Cells of the demo's lake and mountain. The camera starts at the map's corner looking along
// falling columns, so the lake lies ahead of it across the wrap seam.
constexpr int kDemoLake[2] = {4, 236};
constexpr int kDemoMountain[2] = {200, 170};

// The distance between two cells along one axis of the demo, the short way round the seam.
float DemoDistance(int a, int b) {
    const int d = std::abs(a - b) % DEMO_LEVEL_SIDE;
    return (float)std::min(d, DEMO_LEVEL_SIDE - d);
}

// A cell at an offset from the lake's centre, wrapped into the map.
int DemoCell(int centre, int offset) {
    return ((centre + offset) % DEMO_LEVEL_SIDE + DEMO_LEVEL_SIDE) % DEMO_LEVEL_SIDE;
}

bool WriteHeights(const std::string& path, int side, HeightFunction height, std::string* why) {
    std::vector<uint8_t> bytes((size_t)side * side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) bytes[(size_t)r * side + c] = (uint8_t)height(r, c);
    if (WriteHeightBytesTga(path.c_str(), bytes.data(), side, side, side)) return true;
    *why = "cannot write " + path;
    return false;
}

// The tile map as the texture generator writes it: every cell names its texture page.
bool WriteTiles(const std::string& path, int side, std::string* why) {
    std::vector<uint16_t> tiles((size_t)side * side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) tiles[(size_t)r * side + c] = TerrainPageTile(r, c, side);
    const TILE_MAP_SIZE kept = tileMapSizes[0];
    tileMapSizes[0] = {(int16_t)side, (int16_t)side};
    const uint8_t record[TILE_MAP_RECORD_SIZE] = {};
    const int written = WriteTileMap(0, path.c_str(), tiles.data(), nullptr, record, 1);
    tileMapSizes[0] = kept;
    if (written) return true;
    *why = "cannot write " + path;
    return false;
}

// A height map's bytes as floats, row by row.
struct HeightGrid {
    int side;
    std::vector<float> cells;
    HeightGrid(int side, HeightFunction height) : side(side), cells((size_t)side * side) {
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) cells[(size_t)r * side + c] = (float)height(r, c);
    }
    float At(int r, int c) const {
        return cells[(size_t)(((r % side) + side) % side) * side + (((c % side) + side) % side)];
    }
    // The height at a fractional cell, between the four cells around it (wrapping).
    float Between(float row, float column) const {
        const int r0 = (int)std::floor(row), c0 = (int)std::floor(column);
        const float fr = row - (float)r0, fc = column - (float)c0;
        const float top = At(r0, c0) + (At(r0, c0 + 1) - At(r0, c0)) * fc;
        const float bottom = At(r0 + 1, c0) + (At(r0 + 1, c0 + 1) - At(r0 + 1, c0)) * fc;
        return top + (bottom - top) * fr;
    }
};

// terrain.jpg for a height map: sand by the water, grass, rock on steep or high ground, snow on
// the peaks, lit from the sun's side. Texel row y and column x cover cell row y / k, column x / k.
bool WriteTerrainTexture(const std::string& path, int side, HeightFunction height,
                         std::string* why) {
    const HeightGrid grid(side, height);
    const float k = (float)TERRAIN_TEXTURE_SIZE / (float)side;
    return WriteJpg(
        path, TERRAIN_TEXTURE_SIZE, TERRAIN_TEXTURE_SIZE,
        [&](int x, int y) {
            const float row = (float)y / k, column = (float)x / k;
            const float h = grid.Between(row, column);
            const float dr = grid.Between(row + 0.5f, column) - grid.Between(row - 0.5f, column);
            const float dc = grid.Between(row, column + 0.5f) - grid.Between(row, column - 0.5f);
            const float steep = std::sqrt(dr * dr + dc * dc);
            const float n = TileNoise((float)x, (float)y, (float)TERRAIN_TEXTURE_SIZE, 16, 4, 61);
            const float grain = 0.92f + 0.16f * Hash(x, y, 62);
            Colour c = Mix(kGrass, kDarkGrass, n * 2.0f - 0.5f);
            c = Mix(kSand, c, (h - 17.0f) / 5.0f);
            c = Mix(c, kRock, std::max((h - 150.0f) / 40.0f, (steep - 5.0f) / 4.0f));
            c = Mix(c, kSnow, (h + n * 30.0f - 200.0f) / 12.0f);
            // Light from the side of decreasing rows and columns.
            const float light = std::clamp(1.0f + (dr + dc) * 0.09f, 0.45f, 1.3f);
            return Scale(c, light * grain);
        },
        why);
}

// The files every terrain level folder of the start folder shares: range textures, detail,
// wash, water and sky.
bool WriteSharedLevelFiles(const std::string& folder, std::string* why) {
    return WriteRangeTexture(folder + "/level1.jpg", kGrass, kSand, 71, why) &&
           WriteRangeTexture(folder + "/level2.jpg", kRock, kDarkGrass, 72, why) &&
           WriteRangeTexture(folder + "/level3.jpg", kSnow, kRock, 73, why) &&
           WriteDetail(folder + "/detail.pcx", why) && WriteWash(folder + "/wash.pcx", why) &&
           WriteWaterTexture(folder + "/water.jpg", why) &&
           WriteWaterMesh(folder + "/water.zdo", why) &&
           WriteSkyTexture(folder + "/sky.jpg", why) && WriteSkyMesh(folder + "/sky.zdo", why) &&
           WriteCloudTexture(folder + "/clouds.jpg", why) &&
           WriteCloudMesh(folder + "/clouds.zdo", why);
}

// The object descriptions of the package: entry name and text.
struct DESCRIPTION {
    const char* entry;
    const char* text;
};
const DESCRIPTION kDescriptions[] = {
    {"PINE.FM", "NAME: Pine\nLODMESH1: PINE.ZDO\nFLAGS: HARDWARETNL SHADOW_STATIC "
                "VISIBLE_OUTDOORS\nPHYSICS: PHYSICS_GROUND\nLODMODE: LOD_NONE\n"
                "COLLISION_RADIUS: 120\nCOLLISION_TOPHEIGHT: 1500\nCOLLISION_BOTTOMHEIGHT: 0\n"
                "SCALE: 1 1 1\n\n"},
    {"BOULDER.FM", "NAME: Boulder\nLODMESH1: BOULDER.ZDO\nFLAGS: HARDWARETNL SHADOW_STATIC "
                   "COLLISION_SOLID\nPHYSICS: PHYSICS_MATCH_SLOPE\nLODMODE: LOD_NONE\n"
                   "COLLISION_RADIUS: 260\nCOLLISION_TOPHEIGHT: 300\nSCALE: 1 1 1\n\n"},
    {"HUT.FM", "NAME: Hut\nLODMESH1: HUT.ZDO\nFLAGS: HARDWARETNL SHADOW_STATIC COLLISION_SOLID\n"
               "PHYSICS: PHYSICS_GROUND\nLODMODE: LOD_NONE\nCOLLISION_RADIUS: 450\n"
               "COLLISION_TOPHEIGHT: 720\nSCALE: 1 1 1\n\n"},
    // An entity class: "Path" draws a line from each node to the node it names.
    {"PATH.FM", "NAME: Path\nICON: PATH.JPG\nFLAGS: SHADOW_NONE NO_COLLISION\n"
                "PHYSICS: PHYSICS_GROUND\nHOVERHEIGHT: 200\nNODE: NextNode\n\n"},
};

// The Path icon: a white flag on a dark disc.
bool WritePathIcon(const std::string& path, std::string* why) {
    return WriteJpg(
        path, 32, 32,
        [](int x, int y) {
            const float dx = (float)x - 15.5f, dy = (float)y - 15.5f;
            if (dx * dx + dy * dy > 225) return Colour{0, 0, 0};
            const bool pole = x >= 10 && x <= 11 && y >= 6 && y <= 26;
            const bool flag = x >= 12 && x <= 23 && y >= 6 && y <= 14;
            return pole || flag ? Colour{250, 250, 250} : Colour{40, 120, 60};
        },
        why);
}

// Reads the package's descriptions into the type list (without loading their files), for the
// demo's placed objects.
void ReadDescriptionTypes() {
    for (const DESCRIPTION& d : kDescriptions)
        ReadObjectDescriptionText(d.text, (int32_t)strlen(d.text), CONTENT_OBJECT_PACKAGE);
}

void FreeLevelLists() {
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
}

// The default level's settings: the new-level defaults with the water, sky and clouds of its
// files and the object package.
void DefaultLevelSettings(const std::string& folder, const char* name) {
    levelSettings = LEVEL_SETTINGS{};
    ApplyNewLevelDefaults();
    LEVEL_SETTINGS& s = levelSettings;
    snprintf(s.levelName, sizeof s.levelName, "%s", name);
    snprintf(s.levelFolder, sizeof s.levelFolder, "%s", folder.c_str());
    s.waterHeight = 400.0f;
    s.waterTextureScale = 150.0f;
    s.waterScrollU = 0.0005f;
    s.waterScrollV = 0.0003f;
    s.waterAlpha = 170.0f;
    s.washRed = 60;
    s.washGreen = 110;
    s.washBlue = 130;
    snprintf(s.waterFile, sizeof s.waterFile, "water.zdo");
    snprintf(s.skyCubeFile, sizeof s.skyCubeFile, "sky.zdo");
    snprintf(s.skyPlaneFile, sizeof s.skyPlaneFile, "clouds.zdo");
    s.skyCubeScale = 10.0f;
    s.skyCubeRed = s.skyCubeGreen = s.skyCubeBlue = 255;
    s.skyPlaneRed = s.skyPlaneGreen = s.skyPlaneBlue = 255;
    s.skyPlaneHeight = 9000.0f;
    s.skyPlaneScale = 10.0f;
    s.skyPlaneAlpha = 140.0f;
    s.skyPlaneTextureScale = 1.0f;
    s.cloudScrollU = 0.0002f;
    snprintf(s.packages[0], sizeof s.packages[0], "%s", CONTENT_OBJECT_PACKAGE);
    s.packageCount = 1;
}

// The demo's settings: the default level's with haze and words about it.
void DemoSettings(const std::string& folder) {
    DefaultLevelSettings(folder, CONTENT_DEMO_LEVEL);
    LEVEL_SETTINGS& s = levelSettings;
    s.fogEnable = 1;
    s.fogRed = 170;
    s.fogGreen = 195;
    s.fogBlue = 225;
    s.fogNear = 12000.0f;
    s.fogFar = 30000.0f;
    snprintf(s.longName, sizeof s.longName, "Demo valley");
    snprintf(s.description, sizeof s.description,
             "A valley with a lake, pines, boulders and huts, and a path of three nodes.");
    // The generator makes its 2048 x 2048 picture from the demo's larger height field.
    s.fractalMultiplier = TERRAIN_TEXTURE_SIZE / DEMO_LEVEL_SIDE;
}

// Writes the level file of the settings and objects in memory into a folder; false when it
// cannot be written.
bool WriteLevelFileInto(const std::string& folder) {
    char current[_MAX_PATH] = "";
    GetCurrentDirectory(sizeof current, current);
    SetCurrentDirectory(folder.c_str());
    const bool written = WriteLevelFile("terrain.lvl") == 1;
    SetCurrentDirectory(current);
    return written;
}

// The character's object description as its build wrote it beside its sources; empty when the
// character was not built.
std::string BuiltCharacterDescription(const std::string& startFolder) {
    const std::string package =
        startFolder + "/" + CONTENT_PACKAGES + "/" + CONTENT_CHARACTER_PACKAGE;
    if (!PathExists(package.c_str())) return "";
    FILE* file = ZdFileOpen(
        (CharacterSourceFolder(startFolder) + "/" CONTENT_CHARACTER ".fm").c_str(), "rb");
    if (!file) return "";
    std::string text;
    char block[1024];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    fclose(file);
    return text;
}

// An object of the named type on the demo's ground at a cell, or `lift` above it.
OBJECT_INSTANCE* PlaceOnCell(const char* typeName, int row, int column, float turn = 0,
                             float lift = 0) {
    OBJECT_TYPE* type = FindTypeByName(typeName, objectTypeList);
    const float spacing = (float)levelSettings.tileScale;
    const float y = (float)(DemoHeightAt(row, column) * levelSettings.heightScale) + lift;
    OBJECT_INSTANCE* instance =
        CreateInstance(type, (float)row * spacing, y, (float)column * spacing);
    if (instance) instance->rotation[1] = turn;
    return instance;
}

// Whether the demo's ground of a height byte is the grass around the lake: clear of the water
// (byte 24 lies at 576, the water at 400) and below the mountains' rock.
bool OnTheGrass(int h) {
    return h >= 24 && h <= 140;
}

// The cell an object by the shore stands on: the first cell on the grass going out from the
// lake's centre through the cell at (row, column) from it, so that it never stands in the water.
std::array<int, 2> ShoreCell(int row, int column) {
    const float length = std::sqrt((float)(row * row + column * column));
    for (float d = length; d < length + 40; d += 0.5f) {
        const int r = (int)std::lround((float)row * d / length),
                  c = (int)std::lround((float)column * d / length);
        const std::array<int, 2> cell = {DemoCell(kDemoLake[0], r), DemoCell(kDemoLake[1], c)};
        if (OnTheGrass(DemoHeightAt(cell[0], cell[1]))) return cell;
    }
    return {DemoCell(kDemoLake[0], row), DemoCell(kDemoLake[1], column)};
}

// How high the path's nodes stand above the ground: the editor draws the lines between them with
// the depth test, and a line at the height of the ground would flicker in and out of it.
constexpr float kPathNodeLift = 128.0f;

// The demo's placed objects: pines on the grass around the lake, boulders, two huts by the
// shore and a path of three nodes around the lake, each naming the next.
void PlaceDemoObjects() {
    int placed = 0;
    for (int i = 0; placed < 48 && i < 4000; ++i) {
        const int dr = (int)(Hash(i, 1, 81) * 80) - 40, dc = (int)(Hash(i, 2, 81) * 80) - 40;
        const int r = DemoCell(kDemoLake[0], dr), c = DemoCell(kDemoLake[1], dc);
        const int h = DemoHeightAt(r, c);
        if (!OnTheGrass(h) || dr * dr + dc * dc > 40 * 40) continue;
        OBJECT_INSTANCE* pine = PlaceOnCell("Pine", r, c, Hash(i, 3, 81) * 360.0f);
        if (pine) {
            const float size = 0.7f + 0.6f * Hash(i, 4, 81);
            for (float& s : pine->scale) s = size;
        }
        ++placed;
    }
    const int boulders[][2] = {{-16, 12}, {-10, 18}, {12, -20}, {18, 22},
                               {-23, -8}, {22, 2},   {3, 28},   {-8, -24}};
    for (size_t b = 0; b < std::size(boulders); ++b)
        PlaceOnCell("Boulder", DemoCell(kDemoLake[0], boulders[b][0]),
                    DemoCell(kDemoLake[1], boulders[b][1]), (float)b * 47.0f);
    const std::array<int, 2> huts[2] = {ShoreCell(-6, 18), ShoreCell(14, 12)};
    PlaceOnCell("Hut", huts[0][0], huts[0][1], 30.0f);
    PlaceOnCell("Hut", huts[1][0], huts[1][1], 200.0f);
    const int nodes[3][2] = {{-14, 0}, {6, -14}, {8, 16}};
    OBJECT_INSTANCE* path[3] = {};
    for (int n = 0; n < 3; ++n) {
        const std::array<int, 2> cell = ShoreCell(nodes[n][0], nodes[n][1]);
        path[n] = PlaceOnCell("Path", cell[0], cell[1], 0, kPathNodeLift);
    }
    for (int n = 0; n < 3; ++n) {
        OBJECT_INSTANCE* node = path[n];
        OBJECT_INSTANCE* next = path[(n + 1) % 3];
        if (!node || !next || !node->parameterBlock) continue;
        InstanceDisplayName(next, (char*)node->parameterBlock);
    }
}

} // namespace

int DefaultLevelHeightAt(int row, int column) {
    const float n = TileNoise((float)row, (float)column, DEFAULT_LEVEL_SIDE, 4, 4, 11);
    return std::clamp((int)std::lround(30 + 110 * n), 0, 255);
}

int DemoHeightAt(int row, int column) {
    const float side = DEMO_LEVEL_SIDE;
    const float hills = TileNoise((float)row, (float)column, side, 4, 5, 21);
    const float ridges =
        1.0f - std::fabs(TileNoise((float)row, (float)column, side, 8, 3, 22) * 2 - 1);
    // A lake just ahead of where the camera starts, mountains off to one side.
    const float lr = DemoDistance(row, kDemoLake[0]), lc = DemoDistance(column, kDemoLake[1]);
    const float lake = std::exp(-(lr * lr + lc * lc) / (2 * 16.0f * 16.0f));
    const float mr = DemoDistance(row, kDemoMountain[0]),
                mc = DemoDistance(column, kDemoMountain[1]);
    const float mountain = std::exp(-(mr * mr + mc * mc) / (2 * 30.0f * 30.0f));
    const float h = 44 + 190 * (hills - 0.5f) + 36 * ridges - 80 * lake +
                    190 * mountain * (0.6f + 0.5f * ridges);
    return std::clamp((int)std::lround(h), 2, 250);
}

bool WritePcx8(const char* fileName, const uint8_t* pixels, int width, int height,
               const uint8_t palette[768]) {
    if (!pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    const int bytesPerLine = width + (width & 1);
    uint8_t header[128] = {};
    header[0] = 10; // manufacturer
    header[1] = 5;  // version with a 256-colour palette
    header[2] = 1;  // run-length rows
    header[3] = 8;
    header[8] = (uint8_t)(width - 1);
    header[9] = (uint8_t)((width - 1) >> 8);
    header[10] = (uint8_t)(height - 1);
    header[11] = (uint8_t)((height - 1) >> 8);
    header[12] = header[14] = 72; // dots per inch
    header[65] = 1;
    header[66] = (uint8_t)bytesPerLine;
    header[67] = (uint8_t)(bytesPerLine >> 8);
    header[68] = 1;
    std::vector<uint8_t> out(header, header + sizeof header);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + (size_t)y * width;
        for (int x = 0; x < bytesPerLine;) {
            const uint8_t value = x < width ? row[x] : 0;
            int run = 1;
            while (x + run < bytesPerLine && run < 63 &&
                   (x + run < width ? row[x + run] : 0) == value)
                ++run;
            // A single byte below 0xC0 stands for itself; anything else is a counted run.
            if (run > 1 || value >= 0xC0) out.push_back((uint8_t)(0xC0 | run));
            out.push_back(value);
            x += run;
        }
    }
    out.push_back(0x0C);
    out.insert(out.end(), palette, palette + 768);
    ZdReplacement file;
    if (!ZdReplacementOpen(&file, fileName)) return false;
    ZdReplacementWrite(&file, out.data(), out.size());
    return ZdReplacementCommit(&file);
}

bool WritePointerIcon(const std::string& startFolder, std::string* why) {
    return MakeFolder(startFolder, why) && WritePointer(startFolder + "/" + CONTENT_POINTER, why);
}

bool WriteDefaultLevel(const std::string& startFolder, std::string* why) {
    const std::string folder = startFolder + "/" + CONTENT_DEFAULT_LEVEL;
    if (!MakeFolder(startFolder, why) || !MakeFolder(folder, why) ||
        !WriteHeights(folder + "/height.tga", DEFAULT_LEVEL_SIDE, DefaultLevelHeightAt, why) ||
        !WriteTiles(folder + "/map1.jmm", DEFAULT_LEVEL_SIDE, why) ||
        !WriteTerrainTexture(folder + "/terrain.jpg", DEFAULT_LEVEL_SIDE, DefaultLevelHeightAt,
                             why) ||
        !WriteShade(folder + "/shade1.pcx", DEFAULT_LEVEL_SIDE, why) ||
        !WriteSharedLevelFiles(folder, why))
        return false;
    // The settings new levels start from: its water, sky and clouds, and the object package.
    const LEVEL_SETTINGS kept = levelSettings;
    DefaultLevelSettings(folder, CONTENT_DEFAULT_LEVEL);
    const bool written = WriteLevelFileInto(folder);
    levelSettings = kept;
    if (!written) *why = "cannot write the default level's level file in " + folder;
    return written;
}

bool MakeWorkFolder(const std::string& path, std::string* why) {
    if (mkdir(path.c_str(), 0777) == 0) return true;
    const int error = errno;
    struct stat st;
    if (error == EEXIST && lstat(path.c_str(), &st) == 0)
        *why = "the folder " + path +
               (S_ISLNK(st.st_mode) ? " is a symbolic link" : " is there already") +
               ", and the start folder's content is made only in work folders of its own, "
               "which are removed with all they hold once their files are packed: move it away";
    else
        *why = "cannot make the folder " + path + ": " + strerror(error);
    return false;
}

bool WriteObjectPackage(const std::string& startFolder, std::string* why) {
    const std::string folder = startFolder + "/" + CONTENT_PACKAGES;
    const std::string work = folder + "/nature.parts";
    if (!MakeFolder(startFolder, why) || !MakeFolder(folder, why) || !MakeWorkFolder(work, why))
        return false;
    bool written = WritePine(work + "/PINE.ZDO", why) && WriteBoulder(work + "/BOULDER.ZDO", why) &&
                   WriteHut(work + "/HUT.ZDO", why) && WritePathIcon(work + "/PATH.JPG", why);
    for (const DESCRIPTION& d : kDescriptions) {
        if (!written) break;
        ZdReplacement file;
        written = ZdReplacementOpen(&file, (work + "/" + d.entry).c_str()) &&
                  ZdReplacementWrite(&file, d.text, strlen(d.text)) && ZdReplacementCommit(&file);
        if (!written) *why = std::string("cannot write ") + d.entry;
    }
    const char* entries[] = {"PINE.ZDO", "BOULDER.ZDO", "HUT.ZDO", "PATH.JPG"};
    if (written) {
        // The package writer takes its files from the current folder.
        char kept[_MAX_PATH] = "";
        GetCurrentDirectory(sizeof kept, kept);
        SetCurrentDirectory(work.c_str());
        snprintf(packageFilePath, sizeof packageFilePath, "%s/%s", folder.c_str(),
                 CONTENT_OBJECT_PACKAGE);
        written = CreatePackageFile(packageFilePath);
        for (const char* entry : entries) written = written && AddOrReplacePackageEntry(entry);
        for (const DESCRIPTION& d : kDescriptions)
            written = written && AddOrReplacePackageEntry(d.entry);
        SetCurrentDirectory(kept);
        if (!written) *why = std::string("cannot write the package ") + packageFilePath;
    }
    // The work folder is this call's own: it goes again, also after a failure.
    for (const char* entry : entries) DeleteFile((work + "/" + entry).c_str());
    for (const DESCRIPTION& d : kDescriptions) DeleteFile((work + "/" + d.entry).c_str());
    RemoveDirectory(work.c_str());
    return written;
}

std::string CharacterSourceFolder(const std::string& startFolder) {
    return startFolder + "/" + CONTENT_PACKAGES + "/" + CONTENT_CHARACTER_SOURCES;
}

bool WriteCharacterSources(const std::string& startFolder, std::string* why, bool* made) {
    const std::string folder = CharacterSourceFolder(startFolder);
    if (!MakeFolder(startFolder, why) || !MakeFolder(startFolder + "/" + CONTENT_PACKAGES, why) ||
        !MakeWorkFolder(folder, why))
        return false;
    if (made) *made = true;
    const std::string mesh = folder + "/" CONTENT_CHARACTER ".zdo";
    return WriteCharacterMesh(mesh, why) && WriteCharacterBones(folder + "/bones.zdo", why) &&
           WriteCharacterWeights(mesh, folder + "/weights.dat", why) &&
           WriteBoneMotion(folder + "/IDLE.zdb", {{0, 0, 0, 0}, {15, 0, 40, 0}, {30, 0, 0, 0}},
                           why) &&
           WriteBoneMotion(folder + "/STEP.zdb", {{0, 0, 0, 0}, {20, 150, 0, 0}, {40, 0, 0, 0}},
                           why);
}

bool WriteDemoLevel(const std::string& startFolder, std::string* why) {
    const std::string folder = startFolder + "/" + CONTENT_DEMO_LEVEL;
    if (!MakeFolder(startFolder, why) || !MakeFolder(folder, why) ||
        !WriteHeights(folder + "/height.tga", DEMO_LEVEL_SIDE, DemoHeightAt, why) ||
        !WriteTiles(folder + "/map1.jmm", DEMO_LEVEL_SIDE, why) ||
        !WriteTerrainTexture(folder + "/terrain.jpg", DEMO_LEVEL_SIDE, DemoHeightAt, why) ||
        !WriteShade(folder + "/shade1.pcx", DEMO_LEVEL_SIDE, why) ||
        !WriteSharedLevelFiles(folder, why))
        return false;
    // The level file and the project through the editor's own writers, from settings and objects
    // made in memory.
    const LEVEL_SETTINGS kept = levelSettings;
    DemoSettings(folder);
    ReadDescriptionTypes();
    PlaceDemoObjects();
    // The character type, with its package, and one of it standing by the first hut.
    const std::string character = BuiltCharacterDescription(startFolder);
    bool characterPlaced = true;
    if (!character.empty()) {
        LEVEL_SETTINGS& s = levelSettings;
        snprintf(s.packages[s.packageCount], sizeof s.packages[0], "%s", CONTENT_CHARACTER_PACKAGE);
        ++s.packageCount;
        ReadObjectDescriptionText(character.data(), (int32_t)character.size(),
                                  CONTENT_CHARACTER_PACKAGE);
        characterPlaced = FindTypeByName(CONTENT_CHARACTER, objectTypeList) &&
                          PlaceOnCell(CONTENT_CHARACTER, DemoCell(kDemoLake[0], -9),
                                      DemoCell(kDemoLake[1], 15), 120.0f);
    }
    bool written = characterPlaced && WriteLevelFileInto(folder);
    if (written) {
        const std::string project = ProjectFileText();
        ZdReplacement file;
        written = ZdReplacementOpen(&file, (folder + "/" CONTENT_DEMO_LEVEL ".fmx").c_str()) &&
                  ZdReplacementWrite(&file, project.data(), project.size()) &&
                  ZdReplacementCommit(&file);
    }
    FreeLevelLists();
    levelSettings = kept;
    if (!written) *why = "cannot write the demo's level file or project in " + folder;
    return written;
}

bool WriteStartFolderContent(const std::string& startFolder, std::string* why) {
    return WritePointerIcon(startFolder, why) && WriteDefaultLevel(startFolder, why) &&
           WriteObjectPackage(startFolder, why) && WriteDemoLevel(startFolder, why);
}
