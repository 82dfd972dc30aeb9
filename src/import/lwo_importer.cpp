// The LWO2 importer: a walk over the file's IFF chunks that collects points, triangles, tags,
// clips and surfaces, then builds the object's one segment and finishes it.
#include "import/lwo_importer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/memory.h"
#include "engine/files/byte_cursor.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/textures/texture_table.h"
#include "import/import_state.h"
#include "import/object_fixups.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// The quarter turn of the projections, as the importer has always stored it (not pi / 2).
constexpr float kQuarterTurn = 1.57075f;
// Most points and triangles one object holds: each array stays one allocation.
constexpr int64_t kMaxPoints = ZD_MEM_MAX_BLOCK / sizeof(ZD_SCREEN_VERTEX);
constexpr int64_t kMaxTriangles = ZD_MEM_MAX_BLOCK / sizeof(ZD_FACE);
// Tag and surface names are cut to this many characters.
constexpr size_t kNameLength = 18;
// Materials a face can name (its material field has 16 bits).
constexpr int32_t kMaxFaceMaterial = 0xFFFF;

// A chunk or sub-chunk: its tag and a cursor over its data. Every part of the file is read
// through such a cursor, which keeps each read inside the chunk it belongs to.
struct Chunk {
    char tag[5];
    ZD_BYTE_CURSOR data;
};

enum class Next { kChunk, kEnd, kOverrun };

// An image block's mapping of the faces of its material: the projection as the block left it
// and the texture's scales. `sequence` orders it among the file's image blocks.
struct Mapping {
    ZD_LWO_PROJECTION projection;
    float uScale, vScale;
    int32_t sequence;
};

// A clip table entry whose image was not asked for yet.
constexpr int kClipNotLoaded = INT32_MIN;

// What one load collects before the object is built.
struct Load {
    std::vector<float> points;  // x, y, z per point, as the file gives them (not scaled)
    std::vector<ZD_FACE> faces; // corners by index; pointers are set when the segment is built
    // Image blocks map the faces that have their material when the block is read. Each block
    // would cost a pass over every point and face, so only the last block of each material is
    // kept, and a face takes it when the face is built or before its material changes, if the
    // block came after the face got its material (the face's sequence number).
    std::vector<int32_t> faceSince;
    std::unordered_map<int32_t, Mapping> mappings; // by material slot
    int32_t sequence = 0;                          // image blocks read so far
    // Every point known when the last image block was read takes its mapping.
    ZD_LWO_PROJECTION pointProjection = {};
    size_t mappedPoints = 0;
    std::vector<int> clipTexture = std::vector<int>(ZD_IMPORT_CLIPS, kClipNotLoaded);
    int32_t layerFirst = 0;                // first point of the last point list
    int32_t layerCount = 0;                // points of the last point list
    bool facePolygons = false;             // the last polygon list held faces
    std::vector<int32_t> polygonFirst;     // per polygon of that list, its first triangle
    std::vector<int32_t> polygonTriangles; // and its triangle count
    int32_t fileTags = 0;                  // tags the file listed; the table keeps 256
    std::vector<int32_t> addedMaterials;   // slots this load added
    std::vector<std::pair<int32_t, ZD_MATERIAL>> changedMaterials; // slots it changed, as they were
    bool failed = false;
};

bool ReadU16(ZD_BYTE_CURSOR& s, uint16_t* v) {
    uint32_t word;
    if (!s.U16BE(&word)) return false;
    *v = (uint16_t)word;
    return true;
}

// n floats, or none when they are not all there.
bool ReadFloats(ZD_BYTE_CURSOR& s, float* v, int64_t n) {
    const uint8_t* bytes = s.Take(4 * n);
    if (!bytes) return false;
    for (int64_t i = 0; i < n; i++) v[i] = ZD_GetF32BE(bytes + 4 * i);
    return true;
}

bool ReadId(ZD_BYTE_CURSOR& s, char id[5]) {
    const uint8_t* p = s.Take(4);
    if (!p) return false;
    memcpy(id, p, 4);
    id[4] = 0;
    return true;
}

// A variable-length index: two bytes, or four when the first is 0xFF (the value is then the
// last three).
bool ReadIndex(ZD_BYTE_CURSOR& s, uint32_t* v) {
    const uint8_t* first = s.Peek(1);
    const bool wide = first && first[0] == 0xFF;
    const uint8_t* p = s.Take(wide ? 4 : 2);
    if (!p) return false;
    *v = wide ? ZD_GetU32BE(p) & 0xFFFFFF : ZD_GetU16BE(p);
    return true;
}

// A NUL-terminated string padded to an even length; the first 79 characters are kept (the
// buffer has room for the 'N' that name cleaning may put in front). A string without its NUL
// takes the rest of the span.
void ReadString(ZD_BYTE_CURSOR& s, char out[ZD_IMPORT_NAME_SIZE + 1]) {
    const int64_t start = s.at;
    strcpy(out, ZD_ImportTakeString(&s));
    if ((s.at - start) & 1) s.Take(1); // the pad byte, when the span has it
}

// The next chunk of the span (header of 8 bytes: u32 size) or sub-chunk (6 bytes: u16 size).
// The span moves past it and its pad byte. A few bytes too short for a header end the span.
Next NextChunk(ZD_BYTE_CURSOR& parent, int32_t headerSize, Chunk* c) {
    const uint8_t* header = parent.Peek(headerSize);
    if (!header) return Next::kEnd;
    memcpy(c->tag, header, 4);
    c->tag[4] = 0;
    const int64_t size = headerSize == 8 ? ZD_GetU32BE(header + 4) : ZD_GetU16BE(header + 4);
    ZD_BYTE_CURSOR after = parent;
    after.Take(headerSize);
    if (!after.Part(size, &c->data)) return Next::kOverrun;
    // The pad byte, when the span still has it.
    if (size & 1) after.Take(1);
    parent = after;
    return Next::kChunk;
}

bool Is(const Chunk& c, const char* tag) {
    return memcmp(c.tag, tag, 4) == 0;
}

// Hands each sub-chunk of the span to `handle`; one that runs past the span ends the walk.
template <typename Handler> void WalkSubChunks(Load& load, ZD_BYTE_CURSOR s, Handler&& handle) {
    Chunk c = {};
    while (!load.failed && NextChunk(s, 6, &c) == Next::kChunk) handle(c);
}

// Refuses the file with the first reason found.
__attribute__((format(printf, 2, 3))) void Fail(Load& load, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ZD_SetFirstImportError(&load.failed, format, args);
    va_end(args);
}

// A file's tag or surface name as a material name.
void MaterialName(char name[ZD_IMPORT_NAME_SIZE + 1]) {
    ZD_CleanImportName(name);
    if (strlen(name) > kNameLength) name[kNameLength] = 0;
}

// A clip's image path without its folders.
void KeepFileName(char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    memmove(path, name, strlen(name) + 1);
}

// Keeps the material as it was before this load first changes it, so a refused file can put it
// back.
void RememberMaterial(Load& load, int32_t slot) {
    for (int32_t added : load.addedMaterials)
        if (added == slot) return;
    for (const auto& changed : load.changedMaterials)
        if (changed.first == slot) return;
    load.changedMaterials.emplace_back(slot, zdMaterials.materials[slot]);
}

// Calls `each` with every tag index whose material is the slot.
template <typename Each> void ForTagsOf(int32_t slot, Each&& each) {
    for (int32_t i = 0; i < zdImport.tagCount; i++)
        if (zdImport.tagMaterial[i] == slot) each(i);
}

void MapFace(Load& load, size_t f);

// ---- Geometry ------------------------------------------------------------------------------

// "PNTS": a new point list; the polygons after it index it from 0.
void ReadPoints(Load& load, ZD_BYTE_CURSOR s) {
    const int64_t first = (int64_t)load.points.size() / 3;
    const int64_t n = s.Left() / 12;
    if (first + n > kMaxPoints)
        return Fail(load, "The object has more than %lld points.", (long long)kMaxPoints);
    load.layerFirst = (int32_t)first;
    load.layerCount = (int32_t)n;
    load.points.resize((size_t)(first + n) * 3);
    float* p = load.points.data() + first * 3;
    ReadFloats(s, p, n * 3);
    for (int64_t i = 0; i < n * 3; i++)
        if (!std::isfinite(p[i] * zdImport.scale))
            return Fail(load,
                        "Point %lld of a point list is not a finite position at the scale %g "
                        "(PNTS chunk).",
                        (long long)(i / 3), zdImport.scale);
}

// "POLS": face polygons become triangle fans (p0, pi, pi+1); any other kind of polygon makes
// no faces, and the surface tags after it are skipped.
void ReadPolygons(Load& load, ZD_BYTE_CURSOR s) {
    load.polygonFirst.clear();
    load.polygonTriangles.clear();
    char type[5];
    load.facePolygons = ReadId(s, type) && strcmp(type, "FACE") == 0;
    if (!load.facePolygons) return;
    uint32_t corners[0x400];
    // Triangles and quads of two-byte indices take 8 and 10 bytes, one triangle in 5 bytes at
    // the most: sized from the chunk, the arrays do not grow polygon by polygon through a large
    // mesh, whose page faults cost as much as the rest of the import.
    const int64_t bytes = s.Left();
    const int64_t triangles = std::min<int64_t>(bytes / 5, kMaxTriangles);
    load.faces.reserve(load.faces.size() + (size_t)triangles);
    load.faceSince.reserve(load.faceSince.size() + (size_t)triangles);
    load.polygonFirst.reserve((size_t)(bytes / 8));
    load.polygonTriangles.reserve((size_t)(bytes / 8));
    while (s.Left() > 0) {
        const size_t polygon = load.polygonFirst.size();
        uint16_t word;
        if (!ReadU16(s, &word))
            return Fail(load, "The polygon list ends inside polygon %zu.", polygon);
        const int n = word & 0x3FF; // the upper six bits are flags
        for (int k = 0; k < n; k++) {
            if (!ReadIndex(s, &corners[k]))
                return Fail(load, "The polygon list ends inside polygon %zu.", polygon);
            if (corners[k] >= (uint32_t)load.layerCount)
                return Fail(load, "Polygon %zu names point %u of a point list of %d.", polygon,
                            corners[k], load.layerCount);
        }
        const int32_t first = (int32_t)load.faces.size();
        const int32_t count = n >= 3 ? n - 2 : 0;
        if (first + (int64_t)count > kMaxTriangles)
            return Fail(load, "The object has more than %lld triangles.", (long long)kMaxTriangles);
        for (int i = 1; i + 1 < n; i++) {
            ZD_FACE face = {};
            face.cornerIndex[0] = load.layerFirst + (int32_t)corners[0];
            face.cornerIndex[1] = load.layerFirst + (int32_t)corners[i];
            face.cornerIndex[2] = load.layerFirst + (int32_t)corners[i + 1];
            load.faces.push_back(face);
            load.faceSince.push_back(load.sequence);
        }
        load.polygonFirst.push_back(first);
        load.polygonTriangles.push_back(count);
    }
}

// "PTAG" of type "SURF": the triangles of each listed polygon take its tag's material.
void ReadPolygonTags(Load& load, ZD_BYTE_CURSOR s) {
    char type[5];
    if (!ReadId(s, type) || strcmp(type, "SURF") != 0 || !load.facePolygons) return;
    while (s.Left() > 0) {
        uint32_t polygon;
        uint16_t tag;
        if (!ReadIndex(s, &polygon) || !ReadU16(s, &tag))
            return Fail(load, "The surface tag list ends inside an entry.");
        if (polygon >= load.polygonFirst.size())
            return Fail(load, "A surface tag names polygon %u of a list of %zu.", polygon,
                        load.polygonFirst.size());
        if (tag >= load.fileTags)
            return Fail(load, "Polygon %u names tag %u of %d.", polygon, tag, load.fileTags);
        if (tag >= zdImport.tagCount || zdImport.tagMaterial[tag] < 0) continue;
        const int32_t first = load.polygonFirst[polygon];
        for (int32_t t = 0; t < load.polygonTriangles[polygon]; t++) {
            const size_t f = (size_t)(first + t);
            MapFace(load, f);
            load.faces[f].material = (uint16_t)zdImport.tagMaterial[tag];
            load.faceSince[f] = load.sequence;
        }
    }
}

// ---- Tags, clips and surfaces ----------------------------------------------------------------

// The material of one tag: found by name, or added white and Gouraud-shaded; -1 for a tag whose
// name cleans to nothing or a material faces cannot name.
int32_t TagMaterial(Load& load, char name[ZD_IMPORT_NAME_SIZE + 1]) {
    MaterialName(name);
    if (!name[0]) return -1;
    int32_t slot = ZD_FindMaterial(name);
    if (slot < 0) {
        ZD_MATERIAL m = {};
        m.shadingType = 5; // T_GOURAUD
        m.colour[0] = m.colour[1] = m.colour[2] = 255.0f;
        strcpy(m.name, name);
        slot = ZD_AddMaterial(&m);
        if (slot < 0) {
            Fail(load, "Not enough memory for the object's materials.");
            return -1;
        }
        load.addedMaterials.push_back(slot);
    }
    return slot <= kMaxFaceMaterial ? slot : -1;
}

// "TAGS": one material per tag; the first 256 tags are kept in the tag table.
void ReadTags(Load& load, ZD_BYTE_CURSOR s) {
    while (!load.failed && s.Left() > 0) {
        char name[ZD_IMPORT_NAME_SIZE + 1];
        ReadString(s, name);
        const int32_t i = load.fileTags++;
        if (i >= ZD_IMPORT_MATERIALS) continue;
        const int32_t slot = TagMaterial(load, name);
        zdImport.tagMaterial[i] = slot;
        zdImport.materialSlot[i] = slot;
        zdImport.tagCount = i + 1;
        // A new tag's material is white until its surface says otherwise.
        const int32_t entry = zdImport.paletteStart + i;
        if (entry >= 0 && entry < 256) memset(zdImport.palette[entry], 63, 3);
    }
    zdImport.importMaterialCount = zdImport.tagCount;
}

// "CLIP": a still image's file name under the clip's index (the first 256 clips are kept).
void ReadClip(Load& load, ZD_BYTE_CURSOR s) {
    uint32_t index;
    if (!s.U32BE(&index)) return;
    WalkSubChunks(load, s, [&](Chunk& c) {
        if (!Is(c, "STIL") || zdImport.clipCount >= ZD_IMPORT_CLIPS) return;
        ZD_LWO_CLIP& clip = zdImport.clips[zdImport.clipCount++];
        clip.index = (int32_t)index;
        ReadString(c.data, clip.name);
        KeepFileName(clip.name);
    });
}

// A coordinate's repeat: with a repeat other than 1 the coordinate's fraction times the repeat.
float Repeat(float c, float r) {
    if (r == 1.0f) return c;
    float f = c - std::round(c);
    if (f < 0) f += 1.0f;
    return f * r;
}

float Divide(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

// The angle about an axis of the pair (a, b), as the projections measure it.
float Heading(float a, float b) {
    if (a == 0.0f && b == 0.0f) return 0.0f;
    if (b == 0.0f) return a >= 0.0f ? -kQuarterTurn : kQuarterTurn;
    const float t = std::atan(a / b);
    return b >= 0.0f ? -t : kPi - t;
}

// The mapping (u, v) of a point by the projection settings.
void ProjectPoint(const ZD_LWO_PROJECTION& p, const float point[3], float* u, float* v) {
    const float x = point[0] - p.centre[0];
    const float y = point[1] - p.centre[1];
    const float z = point[2] - p.centre[2];
    const float* size = p.size;
    *u = *v = 0.0f;
    if (p.projection == 0) {
        if (p.axis == 0) {
            *u = Divide(z, size[2]) + 0.5f;
            *v = 0.5f - Divide(y, size[1]);
        } else if (p.axis == 1) {
            *u = Divide(x, size[0]) + 0.5f;
            *v = 0.5f - Divide(z, size[2]);
        } else {
            *u = Divide(x, size[0]) + 0.5f;
            *v = 0.5f - Divide(y, size[1]);
        }
    } else if (p.projection == 1) {
        float h, t;
        if (p.axis == 0) {
            h = Heading(z, -y);
            t = Divide(x, size[0]);
        } else if (p.axis == 1) {
            h = Heading(-x, z);
            t = Divide(y, size[1]);
        } else {
            h = Heading(-x, -y);
            t = Divide(z, size[2]);
        }
        *u = Repeat(1.0f - h / (2.0f * kPi), p.widthRepeat);
        *v = 0.5f - t;
    } else if (p.projection == 2) {
        float a, b, c;
        if (p.axis == 0) {
            a = z, b = x, c = -y;
        } else if (p.axis == 1) {
            a = -x, b = y, c = z;
        } else {
            a = -x, b = z, c = -y;
        }
        float h = 0.0f, pitch;
        if (a == 0.0f && c == 0.0f) {
            pitch = b == 0.0f ? 0.0f : b < 0.0f ? -kQuarterTurn : kQuarterTurn;
        } else {
            h = Heading(a, c);
            const float d = std::sqrt(a * a + c * c);
            pitch = d != 0.0f ? std::atan(b / d) : b < 0.0f ? -kQuarterTurn : kQuarterTurn;
        }
        *u = Repeat(1.0f - h / (2.0f * kPi), p.widthRepeat);
        *v = Repeat(0.5f - pitch / kPi, p.heightRepeat);
    }
    // Settings that overflow give no mapping rather than coordinates no face can use.
    if (!std::isfinite(*u) || !std::isfinite(*v)) *u = *v = 0.0f;
}

// Gives the face the mapping of the last image block of its material, when that block came after
// the face got the material.
void MapFace(Load& load, size_t f) {
    ZD_FACE& face = load.faces[f];
    const auto it = load.mappings.find(face.material);
    if (it == load.mappings.end() || it->second.sequence <= load.faceSince[f]) return;
    const Mapping& m = it->second;
    for (int k = 0; k < 3; k++) {
        float u, v;
        ProjectPoint(m.projection, &load.points[(size_t)face.cornerIndex[k] * 3], &u, &v);
        face.u[k] = u * m.uScale;
        face.v[k] = v * m.vScale;
        if (!std::isfinite(face.u[k]) || !std::isfinite(face.v[k])) face.u[k] = face.v[k] = 0;
    }
}

// The texture of a clip table entry, loaded once per import.
int ClipTexture(Load& load, int32_t entry) {
    int& texture = load.clipTexture[(size_t)entry];
    if (texture == kClipNotLoaded) {
        ZD_SetTextureStage(0);
        ZD_SetTextureFormat(0);
        ZD_SetTextureMultiFlag(0);
        // An image the disk lacks stays the material's texture by name, so a save keeps it.
        texture = ZD_LoadTextureKeepingName(zdImport.clips[entry].name);
    }
    return texture;
}

// "IMAG" of an image block: the clip's image becomes the material's stage-0 texture, and the
// material's faces get coordinates by the block's projection (every point keeps its mapping in
// its work record).
void ApplyImage(Load& load, int32_t slot, uint32_t clipIndex) {
    int32_t entry = -1;
    for (int32_t i = 0; i < zdImport.clipCount && entry < 0; i++)
        if ((uint32_t)zdImport.clips[i].index == clipIndex) entry = i;
    if (entry < 0) return;
    const int texture = ClipTexture(load, entry);
    if (texture < 0) return;
    ZD_MATERIAL* m = &zdMaterials.materials[slot];
    m->textures[0] = texture;
    m->shadingType = 8; // T_TEXTURED
    ForTagsOf(slot, [&](int32_t tag) { zdImport.textureMap[tag] = texture; });
    if (!zdTextures.textureTable || texture >= zdTextures.textureCapacity) return;
    const ZD_TEXTURE& t = zdTextures.textureTable[texture];
    const int32_t sequence = ++load.sequence;
    load.mappings[slot] = {zdImport.projection, t.uScale * 255.0f, t.vScale * 255.0f, sequence};
    load.pointProjection = zdImport.projection;
    load.mappedPoints = load.points.size() / 3;
}

// A size read for a projection: both repeats become 1.
void SetSize(const float size[3]) {
    memcpy(zdImport.projection.size, size, sizeof(float) * 3);
    zdImport.projection.widthRepeat = zdImport.projection.heightRepeat = 1.0f;
}

// "BLOK" of a surface: an image map ("IMAP" header) with its projection and image; other blocks
// (procedural textures, gradients, shaders) are skipped.
void ReadBlock(Load& load, int32_t slot, ZD_BYTE_CURSOR s) {
    Chunk header = {};
    if (NextChunk(s, 6, &header) != Next::kChunk || !Is(header, "IMAP")) return;
    char ordinal[ZD_IMPORT_NAME_SIZE + 1];
    ReadString(header.data, ordinal);
    ZD_LWO_PROJECTION& p = zdImport.projection;
    p.centre[0] = p.centre[1] = p.centre[2] = 0.0f;
    WalkSubChunks(load, s, [&](Chunk& c) {
        uint16_t word;
        uint32_t index;
        float v[3];
        if (Is(c, "PROJ") && ReadU16(c.data, &word)) {
            p.projection = word;
        } else if (Is(c, "AXIS") && ReadU16(c.data, &word)) {
            p.axis = word;
        } else if (Is(c, "TMAP")) {
            WalkSubChunks(load, c.data, [&](Chunk& t) {
                if (Is(t, "CNTR") && ReadFloats(t.data, v, 3)) memcpy(p.centre, v, sizeof v);
                if (Is(t, "SIZE") && ReadFloats(t.data, v, 3)) SetSize(v);
            });
        } else if (Is(c, "IMAG") && ReadIndex(c.data, &index)) {
            ApplyImage(load, slot, index);
        }
    });
}

// "TIMG", the old surface image: loaded under its file name with the import's texture extension
// but not attached; with ZD_IMPORT_NO_TEXTURE_MAPS the material's stage-0 texture becomes 0.
void ReadOldImage(int32_t slot, ZD_BYTE_CURSOR s) {
    if (zdImport.options & ZD_IMPORT_NO_TEXTURE_MAPS) {
        zdMaterials.materials[slot].textures[0] = 0;
        return;
    }
    char name[ZD_IMPORT_NAME_SIZE + 1];
    ReadString(s, name);
    KeepFileName(name);
    ZD_ReplaceImportExtension(name);
    if (name[0]) zdDriver.ZDGFX_LoadTexture(name);
}

// "COLR": the material's colour (1.0 is 255) and its tags' palette entries (6 bits each).
void SetSurfaceColour(int32_t slot, const float rgb[3]) {
    ZD_MATERIAL* m = &zdMaterials.materials[slot];
    uint8_t entry[3];
    for (int i = 0; i < 3; i++) {
        float c = rgb[i] * 255.0f;
        c = c > 0.0f ? (c < 255.0f ? c : 255.0f) : 0.0f; // NaN reads as 0
        m->colour[i] = c;
        entry[i] = (uint8_t)(((int)c >> 2) & 63);
    }
    m->colour[3] = 255.0f;
    ForTagsOf(slot, [&](int32_t tag) {
        const int32_t at = zdImport.paletteStart + tag;
        if (at >= 0 && at < 256) memcpy(zdImport.palette[at], entry, 3);
    });
}

// "SURF": the settings of the material of that name; a surface no tag named is ignored.
void ReadSurface(Load& load, ZD_BYTE_CURSOR s) {
    char name[ZD_IMPORT_NAME_SIZE + 1], source[ZD_IMPORT_NAME_SIZE + 1];
    ReadString(s, name);
    ReadString(s, source);
    MaterialName(name);
    MaterialName(source);
    if (!name[0]) return;
    const int32_t slot = ZD_FindMaterial(name);
    if (slot < 0) return;
    RememberMaterial(load, slot);
    ZD_MATERIAL& m = zdMaterials.materials[slot];
    m = ZD_MATERIAL{};
    strcpy(m.name, name);
    m.shadingType = 5; // T_GOURAUD
    m.toolValue = 32;
    WalkSubChunks(load, s, [&](Chunk& c) {
        float v[3];
        if (Is(c, "COLR") && ReadFloats(c.data, v, 3)) {
            SetSurfaceColour(slot, v);
        } else if (Is(c, "TSIZ") && ReadFloats(c.data, v, 3)) {
            SetSize(v);
            memset(zdImport.projection.centre, 0, sizeof(float) * 3);
        } else if (Is(c, "TCTR") && ReadFloats(c.data, v, 3)) {
            memcpy(zdImport.projection.centre, v, sizeof v);
        } else if (Is(c, "TIMG")) {
            ReadOldImage(slot, c.data);
        } else if (Is(c, "BLOK")) {
            ReadBlock(load, slot, c.data);
        }
    });
}

// ---- The object ------------------------------------------------------------------------------

// The one segment of the object from what the load collected; null when memory runs out.
ZD_OBJECT* BuildObject(Load& load) {
    const int32_t vertexCount = (int32_t)(load.points.size() / 3);
    const int32_t faceCount = (int32_t)load.faces.size();
    ZD_OBJECT* obj = ZD_AllocObject();
    ZD_SEGMENT* seg = obj ? ZD_AllocSegment() : nullptr;
    if (seg) {
        obj->segments = seg;
        obj->segmentCount = 1;
        if (vertexCount > 0) {
            seg->vertices = (ZD_VERTEX*)ZD_MALLOC((size_t)vertexCount * sizeof(ZD_VERTEX));
            seg->work =
                (ZD_SCREEN_VERTEX*)ZD_MALLOC((size_t)vertexCount * sizeof(ZD_SCREEN_VERTEX));
        }
        if (faceCount > 0) seg->faces = (ZD_FACE*)ZD_MALLOC((size_t)faceCount * sizeof(ZD_FACE));
    }
    if (!seg || (vertexCount > 0 && (!seg->vertices || !seg->work)) ||
        (faceCount > 0 && !seg->faces)) {
        ZD_FreeObject(obj);
        Fail(load, "Not enough memory to read the LWO2 file.");
        return nullptr;
    }
    obj->lastKeyFrame = -1;
    seg->vertexCount = vertexCount;
    seg->faceCount = faceCount;
    ZD_MatrixIdentity(&seg->local);
    ZD_MatrixIdentity(&seg->world);
    for (size_t f = 0; f < load.faces.size(); f++) MapFace(load, f);
    const float s = zdImport.scale;
    for (int32_t i = 0; i < vertexCount; i++) {
        ZD_VERTEX& v = seg->vertices[i];
        v.x = load.points[(size_t)i * 3] * s;
        v.y = load.points[(size_t)i * 3 + 1] * s;
        v.z = load.points[(size_t)i * 3 + 2] * s;
        v.work = &seg->work[i];
        seg->work[i].u = seg->work[i].v = 0.0f;
        if ((size_t)i < load.mappedPoints)
            ProjectPoint(load.pointProjection, &load.points[(size_t)i * 3], &seg->work[i].u,
                         &seg->work[i].v);
    }
    for (int32_t f = 0; f < faceCount; f++) {
        ZD_FACE& face = seg->faces[f];
        face = load.faces[(size_t)f];
        for (int k = 0; k < 3; k++) face.corner[k] = &seg->vertices[face.cornerIndex[k]];
    }
    return obj;
}

// Takes back what a refused file did to the material table and the import state.
void Discard(Load& load) {
    for (auto it = load.changedMaterials.rbegin(); it != load.changedMaterials.rend(); ++it)
        zdMaterials.materials[it->first] = it->second;
    for (int32_t slot : load.addedMaterials) zdMaterials.materials[slot].name[0] = 0;
    ZD_MaterialRecordsChanged();
    for (int32_t i = 0; i < ZD_IMPORT_MATERIALS; i++) {
        zdImport.materialSlot[i] = -1;
        zdImport.textureMap[i] = -1;
        zdImport.tagMaterial[i] = -1;
    }
    zdImport.tagCount = 0;
    zdImport.importMaterialCount = 0;
}

// True for an IFF file of form type "LWO2", the file then read past its 12-byte head; otherwise
// the file is refused with the reason.
bool ReadFormType(Load& load, ZD_BYTE_CURSOR& file) {
    const uint8_t* form = file.Peek(4);
    if (!form || memcmp(form, "FORM", 4) != 0) {
        Fail(load, "This is not a LightWave object: the file does not begin with FORM.");
        return false;
    }
    // The size after "FORM" is not trusted: the chunks are read to the end of the file.
    const uint8_t* head = file.Take(12);
    if (head && memcmp(head + 8, "LWOB", 4) == 0) {
        Fail(load, "Invalid file format!  The file is using the old LWO format which is no "
                   "longer supported.");
        return false;
    }
    if (!head || memcmp(head + 8, "LWO2", 4) != 0) {
        Fail(load, "Unknown file format!");
        return false;
    }
    return true;
}

} // namespace

ZD_OBJECT* ZD_LoadLWOMemFile(ZD_MEMFILE* file, float scale, int32_t options) {
    ZD_BeginImport(file, scale, options);
    Load load;
    ZD_BYTE_CURSOR body = {(const uint8_t*)file->data, file->size, 0};
    if (!ZD_ImportScaleUsable(scale) || !ReadFormType(load, body)) {
        zdImport.file = nullptr;
        return nullptr;
    }
    Chunk c = {};
    Next next;
    while (!load.failed && (next = NextChunk(body, 8, &c)) != Next::kEnd) {
        if (next == Next::kOverrun) {
            Fail(load, "The file ends inside its %s chunk.", c.tag);
            break;
        }
        if (Is(c, "PNTS"))
            ReadPoints(load, c.data);
        else if (Is(c, "POLS"))
            ReadPolygons(load, c.data);
        else if (Is(c, "PTAG"))
            ReadPolygonTags(load, c.data);
        else if (Is(c, "TAGS"))
            ReadTags(load, c.data);
        else if (Is(c, "CLIP"))
            ReadClip(load, c.data);
        else if (Is(c, "SURF"))
            ReadSurface(load, c.data);
    }
    ZD_OBJECT* obj = load.failed ? nullptr : BuildObject(load);
    if (!obj) {
        Discard(load);
        zdImport.file = nullptr;
        return nullptr;
    }
    ZD_FinishImportedObject(obj);
    if (!ZD_ImportedObjectFits(obj, nullptr, 0)) {
        ZD_FreeObject(obj);
        Discard(load);
        obj = nullptr;
    }
    zdImport.file = nullptr;
    return obj;
}

ZD_OBJECT* ZD_LoadLWO(const char* name, float scale, int32_t options) {
    return ZD_ImportFile(name, scale, options, ZD_LoadLWOMemFile);
}
