// The ZDO object writer. The file is built in memory, each chunk's length filled in when the
// chunk closes, so every length is the exact size of what was written; the bytes then replace
// the file in one step. What the reader refuses the writer refuses too, before a byte reaches
// the disk: a value the reader takes only as a finite number, a count or name beyond its limits,
// a corner, collapse entry, hardware vertex or index outside its array, a hierarchy that is not a
// set of trees. The same walk without the bytes checks an object for the importers.
#include "import/zdo_writer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/files/zdo_chunks.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/segment_tree.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shaders.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/replacement_file.h"

namespace {

// Longest string a reader keeps, without its terminator.
constexpr size_t kMaxString = ZD_ZDO_MAX_STRING - 1;

// The file being built: little-endian values and chunks whose lengths are filled in at End. The
// buffer is not cleared as it grows: every byte of it is written before it is read. In check mode
// only the layout is followed: sizes and the values the reader checks, no bytes.
struct ZdoOut {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    size_t capacity = 0;
    bool checkOnly = false;
    std::vector<uint8_t> scratch; // check mode: where records are assembled and dropped
    struct Open {
        size_t start;
        uint16_t id;
    };
    std::vector<Open> open;
    // The first chunk that would hold a number the reader refuses, and the segment it belongs to.
    uint16_t badChunk = 0;
    const char* segment = nullptr; // the segment being written, null outside one
    int32_t segmentIndex = -1;
    std::string badSegment; // how a message names that segment: by its name, else its position

    // Room for n more bytes; returns where they go and counts them as written.
    uint8_t* Grow(size_t n) {
        if (checkOnly) {
            if (scratch.size() < n) scratch.resize(n);
            size += n;
            return scratch.data();
        }
        if (size + n > capacity) {
            size_t more = capacity ? capacity * 2 : 4096;
            while (more < size + n) more *= 2;
            std::unique_ptr<uint8_t[]> bigger(new uint8_t[more]);
            if (size) memcpy(bigger.get(), data.get(), size);
            data = std::move(bigger);
            capacity = more;
        }
        uint8_t* at = data.get() + size;
        size += n;
        return at;
    }
    void Reserve(size_t n) {
        if (n > capacity && !checkOnly) {
            const size_t written = size;
            Grow(n - size);
            size = written;
        }
    }
    void Put(const void* bytes, size_t n) {
        if (checkOnly) {
            size += n;
            return;
        }
        uint8_t* at = Grow(n);
        if (n) memcpy(at, bytes, n);
    }
    void Zeros(size_t n) {
        if (checkOnly) {
            size += n;
            return;
        }
        memset(Grow(n), 0, n);
    }
    void U8(uint8_t v) { Put(&v, 1); }
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void I32(int32_t v) { Put(&v, 4); }
    void F32(float v) { Put(&v, 4); }
    void Floats(const float* v, int n) { Put(v, sizeof(float) * (size_t)n); }
    // Notes the first value the reader would refuse as no finite number, with its chunk.
    void CheckNumbers(const float* v, int n) {
        if (badChunk) return;
        for (int i = 0; i < n; i++)
            if (!std::isfinite(v[i])) {
                badChunk = open.empty() ? 0 : open.back().id;
                if (segment && segment[0])
                    badSegment = std::string("segment \"") + segment + "\"";
                else if (segment)
                    badSegment = "segment " + std::to_string(segmentIndex);
                return;
            }
    }
    // Values the reader takes only as finite numbers (geometry, keys, boxes, the camera).
    void Numbers(const float* v, int n) {
        CheckNumbers(v, n);
        Floats(v, n);
    }
    void Number(float v) { Numbers(&v, 1); }
    // The text (at most the reader's 79 characters) and its NUL; null is the empty string.
    void String(const char* text) {
        const size_t n = text ? strnlen(text, kMaxString) : 0;
        Put(text, n);
        U8(0);
    }
    void Begin(uint16_t id) {
        open.push_back({size, id});
        U16(id);
        U32(0);
    }
    void End() {
        const size_t start = open.back().start;
        open.pop_back();
        if (checkOnly) return;
        const uint32_t length = (uint32_t)(size - start);
        memcpy(data.get() + start + 2, &length, 4);
    }
};

// Why the last save or check refused its object.
char saveError[400] = "";

// Notes why the object cannot be written, the first reason kept; returns false.
bool Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Refuse(const char* format, ...) {
    if (saveError[0]) return false;
    va_list args;
    va_start(args, format);
    vsnprintf(saveError, sizeof(saveError), format, args);
    va_end(args);
    return false;
}

// The writer's state during one call: the textures and materials written, in file order, and per
// table entry its file position + 1 (0 for entries not written).
struct Writer {
    ZD_OBJECT* obj;
    int32_t option;
    const ZD_CAMERA* camera; // written into the file; null for none
    std::vector<int32_t> textures;
    std::vector<int32_t> textureMap;
    std::vector<int32_t> materials;
    std::vector<int32_t> materialMap;
    ZdoOut out;
};

const ZD_MATERIAL* TableMaterial(int32_t index) {
    if (!zdMaterials.materials || index < 0 || index >= zdMaterials.materialCount) return nullptr;
    return &zdMaterials.materials[index];
}

const ZD_TEXTURE* TableTexture(int32_t index) {
    if (!zdTextures.textureTable || index < 0 || index >= zdTextures.textureCapacity)
        return nullptr;
    return &zdTextures.textureTable[index];
}

// Takes a material when it has a name and is not taken yet.
void AddSavedMaterial(Writer& w, int32_t index) {
    const ZD_MATERIAL* m = TableMaterial(index);
    if (!m || !m->name[0] || w.materialMap[index]) return;
    w.materialMap[index] = (int32_t)w.materials.size() + 1;
    w.materials.push_back(index);
}

// Takes a texture when it has a name and is not taken yet.
void ZD_AddSavedTexture(Writer& w, int32_t index) {
    const ZD_TEXTURE* t = TableTexture(index);
    if (!t || !t->name || w.textureMap[index]) return;
    w.textureMap[index] = (int32_t)w.textures.size() + 1;
    w.textures.push_back(index);
}

// The materials the faces use (for a segment without faces, its hardware groups'), in first-use
// order, then the textures of their stages.
void ZD_CollectUsedMaterials(Writer& w) {
    const ZD_OBJECT* obj = w.obj;
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        const ZD_SEGMENT* seg = &obj->segments[s];
        if (seg->faceCount > 0 && seg->faces) {
            for (int32_t f = 0; f < seg->faceCount; f++) {
                AddSavedMaterial(w, seg->faces[f].material);
                if (seg->faces[f].material2 != seg->faces[f].material)
                    AddSavedMaterial(w, seg->faces[f].material2);
            }
        } else if (obj->tnl) {
            const ZD_TNL_SEGMENT* t = &obj->tnl[s];
            for (int32_t g = 0; g < t->groupCount && t->groups; g++)
                AddSavedMaterial(w, t->groups[g].material);
        }
    }
    for (size_t i = 0; i < w.materials.size(); i++)
        for (int32_t stage = 0; stage < ZD_MATERIAL_STAGES; stage++)
            ZD_AddSavedTexture(w, zdMaterials.materials[w.materials[i]].textures[stage]);
}

// Every named material and texture of the tables, in table order.
void CollectTables(Writer& w) {
    for (int32_t i = 0; i < zdMaterials.materialCount && zdMaterials.materials; i++)
        AddSavedMaterial(w, i);
    for (int32_t i = 0; i < zdTextures.textureCapacity && zdTextures.textureTable; i++)
        ZD_AddSavedTexture(w, i);
}

bool WithinLimits(const Writer& w) {
    return w.textures.size() <= ZD_ZDO_MAX_TEXTURES && w.materials.size() <= ZD_ZDO_MAX_MATERIALS;
}

void Reset(Writer& w) {
    w.textures.clear();
    w.materials.clear();
    w.textureMap.assign(w.textureMap.size(), 0);
    w.materialMap.assign(w.materialMap.size(), 0);
}

// Chooses what goes into the file; false (the reason noted) when even the object's own set is
// beyond a file.
bool ChooseMaterials(Writer& w) {
    if (w.option == ZD_SAVE_BOTH) {
        ZD_CollectUsedMaterials(w);
    } else {
        CollectTables(w);
        // Tables larger than a file holds: the object's own materials still fit in one.
        if (!WithinLimits(w)) {
            Reset(w);
            ZD_CollectUsedMaterials(w);
        }
    }
    if (w.textures.size() > ZD_ZDO_MAX_TEXTURES)
        return Refuse("The object uses %zu textures, and a ZDO file holds at most %d.",
                      w.textures.size(), ZD_ZDO_MAX_TEXTURES);
    if (w.materials.size() > ZD_ZDO_MAX_MATERIALS)
        return Refuse("The object uses %zu materials, and a ZDO file holds at most %d.",
                      w.materials.size(), ZD_ZDO_MAX_MATERIALS);
    for (int32_t t : w.textures)
        if (strlen(zdTextures.textureTable[t].name) > kMaxString)
            return Refuse("The texture name \"%.60s...\" is longer than the %zu characters a ZDO "
                          "file keeps.",
                          zdTextures.textureTable[t].name, kMaxString);
    return true;
}

// File positions; what the file does not hold is written as position 0.
int32_t TexturePosition(const Writer& w, int32_t index) {
    return TableTexture(index) && w.textureMap[index] ? w.textureMap[index] - 1 : 0;
}

int32_t MaterialPosition(const Writer& w, int32_t index) {
    return TableMaterial(index) && w.materialMap[index] ? w.materialMap[index] - 1 : 0;
}

// One byte of every written texture, as chunk `id`.
template <typename Field> void WriteTextureBytes(Writer& w, uint16_t id, Field field) {
    w.out.Begin(id);
    w.out.U16((uint16_t)w.textures.size());
    for (int32_t t : w.textures) w.out.U8(field(zdTextures.textureTable[t]));
    w.out.End();
}

void ZD_WriteZDOMultitextureFlags(Writer& w) {
    WriteTextureBytes(w, ZD_ZDO_MULTI_TEXTURE, [](const ZD_TEXTURE& t) { return t.multiTexture; });
}

void ZD_WriteZDOTextureNames(Writer& w) {
    w.out.Begin(ZD_ZDO_TEXTURE_NAMES);
    w.out.U16((uint16_t)w.textures.size());
    for (int32_t t : w.textures) w.out.String(zdTextures.textureTable[t].name);
    w.out.End();
}

void ZD_WriteZDOMaterials(Writer& w) {
    ZdoOut& o = w.out;
    o.Begin(ZD_ZDO_MATERIALS);
    for (int32_t index : w.materials) {
        const ZD_MATERIAL& m = zdMaterials.materials[index];
        o.Begin(ZD_ZDO_MATERIAL_NAME);
        o.String(m.name);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_SHADING_TYPE);
        o.I32(m.shadingType);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_STAGE_COUNT);
        o.U32(m.stageCount);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_TEXTURE);
        o.I32(TexturePosition(w, m.textures[0]));
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_STAGE_TEXTURES);
        for (int s = 1; s < ZD_MATERIAL_STAGES; s++) o.I32(TexturePosition(w, m.textures[s]));
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_TOOL_BYTE);
        o.U8(m.toolByte);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_TOOL_VALUE);
        o.I32(m.toolValue);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_ENV_MAP);
        o.U8(m.envMap[0]);
        o.U8(m.envMapAxis[0]);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_STAGE_ENV_MAPS);
        for (int s = 1; s < ZD_MATERIAL_STAGES; s++) {
            o.U8(m.envMap[s]);
            o.U8(m.envMapAxis[s]);
        }
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_UNUSED);
        o.Zeros(ZD_ZDO_MATERIAL_UNUSED_BYTES);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_COLOUR);
        o.Floats(m.colour, 4);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_BUMP);
        o.F32(m.bumpScale);
        o.Floats(m.bumpMatrix, 4);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_SPECULAR);
        o.Floats(m.specular, 4);
        o.F32(m.specularPower);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_TWO_SIDED);
        o.U8(m.twoSided);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_VERTEX_SHADER);
        o.String(m.vertexShaderName);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_PIXEL_SHADER);
        o.String(m.pixelShaderName);
        o.End();
        o.Begin(ZD_ZDO_MATERIAL_END);
        o.End();
    }
    o.End();
}

// A text with its length in front (the text's terminator is counted in its stored size).
void WriteSizedText(ZdoOut& o, const char* text, int32_t size) {
    if (!text || size < 0) size = 0;
    o.U32((uint32_t)size);
    o.Put(text, (size_t)size);
}

void WriteConstants(ZdoOut& o, const ZD_SHADER_CONSTANT* constants, int32_t count) {
    if (!constants || count < 0) count = 0;
    o.U32((uint32_t)count);
    for (int32_t i = 0; i < count; i++) {
        o.I32(constants[i].registerIndex);
        o.I32(constants[i].type);
        o.Floats(constants[i].value, 4);
    }
}

// One record per written material whose shader exists, so a shared shader is written once per
// material (the reader creates the first of a name). Vertex shaders also carry their
// vertex-format and declaration texts.
template <typename Shader>
void WriteShaders(Writer& w, uint16_t id, Shader* (*lookUp)(const ZD_MATERIAL*)) {
    std::vector<const Shader*> shaders;
    for (int32_t index : w.materials)
        if (const Shader* s = lookUp(&zdMaterials.materials[index])) shaders.push_back(s);
    ZdoOut& o = w.out;
    o.Begin(id);
    o.U16((uint16_t)shaders.size());
    for (const Shader* s : shaders) {
        o.String(s->name);
        o.U32(s->flags);
        WriteSizedText(o, s->source, s->sourceSize);
        if constexpr (std::is_same_v<Shader, ZD_VERTEX_SHADER>) {
            WriteSizedText(o, s->vertexFormatText, s->vertexFormatSize);
            WriteSizedText(o, s->declarationText, s->declarationSize);
        }
        WriteConstants(o, s->constants, s->constantCount);
    }
    o.End();
}

void ZD_WriteZDOVertexShaders(Writer& w) {
    WriteShaders(w, ZD_ZDO_VERTEX_SHADERS, ZD_MaterialVertexShader);
}

void ZD_WriteZDOPixelShaders(Writer& w) {
    WriteShaders(w, ZD_ZDO_PIXEL_SHADERS, ZD_MaterialPixelShader);
}

// The factors that take a stage's texture scale back out of a face's coordinates: 1 / (255 x
// scale), or 1 / 255 when the stage has no named texture (or its scale is 0).
void StageFactors(int32_t material, int stage, float* fu, float* fv) {
    *fu = *fv = 1.0f / 255.0f;
    const ZD_MATERIAL* m = TableMaterial(material);
    const ZD_TEXTURE* t = m ? TableTexture(m->textures[stage]) : nullptr;
    if (!t || !t->name) return;
    if (t->uScale != 0.0f) *fu = 1.0f / (255.0f * t->uScale);
    if (t->vScale != 0.0f) *fv = 1.0f / (255.0f * t->vScale);
}

void WriteVertices(ZdoOut& o, const ZD_SEGMENT* seg) {
    const int32_t n = seg->vertices ? seg->vertexCount : 0;
    o.Begin(ZD_ZDO_VERTICES);
    o.U32((uint32_t)(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; i++) {
        uint8_t* record = o.Grow(ZD_ZDO_VERTEX_RECORD);
        const ZD_VERTEX& v = seg->vertices[i];
        o.CheckNumbers(&v.x, 3);
        memcpy(record, &v.x, 4);
        memcpy(record + 4, &v.y, 4);
        memcpy(record + 8, &v.z, 4);
        memcpy(record + 12, v.normal, 6);
    }
    o.End();
}

// What a face record needs of its first material: its file position and the factors of its
// stage-0 texture. Faces come in runs of a few materials, so the last two are kept.
struct FaceMaterial {
    int32_t material = -1;
    uint16_t position = 0;
    float fu = 0, fv = 0;
};

const FaceMaterial& LookUpFaceMaterial(const Writer& w, FaceMaterial cache[2], int32_t material) {
    if (cache[0].material == material) return cache[0];
    if (cache[1].material != material) {
        cache[1].material = material;
        cache[1].position = (uint16_t)MaterialPosition(w, material);
        StageFactors(material, 0, &cache[1].fu, &cache[1].fv);
    }
    std::swap(cache[0], cache[1]);
    return cache[0];
}

// False (the reason noted) when a face's corner lies outside the segment's vertices.
bool WriteFaces(Writer& w, const ZD_SEGMENT* seg) {
    ZdoOut& o = w.out;
    const int32_t n = seg->faces ? seg->faceCount : 0;
    o.Begin(ZD_ZDO_FACES);
    o.U32((uint32_t)(n > 0 ? n : 0));
    FaceMaterial cache[2];
    for (int32_t i = 0; i < n; i++) {
        const ZD_FACE& f = seg->faces[i];
        const FaceMaterial& m = LookUpFaceMaterial(w, cache, f.material);
        uint8_t* record = o.Grow(ZD_ZDO_FACE_RECORD);
        const uint16_t materials[2] = {
            m.position,
            f.material2 == f.material ? m.position : (uint16_t)MaterialPosition(w, f.material2)};
        memcpy(record, materials, 4);
        for (int c = 0; c < 3; c++) {
            const ptrdiff_t v = f.corner[c] - seg->vertices;
            if (!f.corner[c] || !seg->vertices || v < 0 || v >= seg->vertexCount)
                return Refuse("Face %d of segment \"%s\" names a vertex outside the segment's %d "
                              "vertices (faces chunk 0x%04X).",
                              (int)i, seg->name ? seg->name : "", (int)seg->vertexCount,
                              ZD_ZDO_FACES);
            const int32_t index = (int32_t)v;
            const float uv[2] = {f.u[c] * m.fu, f.v[c] * m.fv};
            o.CheckNumbers(uv, 2);
            const float u = uv[0], vv = uv[1];
            memcpy(record + 4 + 4 * c, &index, 4);
            memcpy(record + 16 + 4 * c, &u, 4);
            memcpy(record + 28 + 4 * c, &vv, 4);
        }
        memcpy(record + 40, f.colour, 12);
        memcpy(record + 52, f.normal, 6);
        record[58] = f.flags;
        memcpy(record + 59, &f.extra, 2);
    }
    o.End();
    return true;
}

// Extra coordinate sets, each scaled like the main coordinates by its own stage's texture when
// the reader will scale them back (the driver's coordinate-scaling option), else as they are.
void WriteExtraUVs(ZdoOut& o, const ZD_SEGMENT* seg) {
    int32_t sets = seg->extraUVCount;
    if (sets < 0 || seg->faceCount <= 0 || !seg->faces) sets = 0;
    if (sets > 7) sets = 7;
    for (int32_t k = 0; k < sets; k++)
        if (!seg->extraUV[k]) sets = k;
    o.Begin(ZD_ZDO_EXTRA_UVS);
    o.U32((uint32_t)sets);
    for (int32_t k = 0; k < sets; k++) {
        const float* set = seg->extraUV[k];
        for (int32_t i = 0; i < seg->faceCount; i++) {
            float fu = 1, fv = 1;
            if (zdSettings.scaleExtraUVs) StageFactors(seg->faces[i].material, k, &fu, &fv);
            float record[6];
            for (int c = 0; c < 3; c++) {
                record[c] = set[6 * i + c] * fu;
                record[3 + c] = set[6 * i + 3 + c] * fv;
            }
            o.Numbers(record, 6);
        }
    }
    o.End();
}

// A node's vertices: the copy the object file gave, else read from its vertex buffer.
void WriteNodeVertices(ZdoOut& o, const ZD_TNL_NODE* node) {
    const size_t bytes = (size_t)node->vertexCount * (size_t)node->stride;
    if (node->vertexData) {
        o.Put(node->vertexData, bytes);
        return;
    }
    BYTE* data = nullptr;
    if (node->vertexBuffer && node->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY) == D3D_OK &&
        data) {
        o.Put(data, bytes);
        node->vertexBuffer->Unlock();
        return;
    }
    o.Zeros(bytes); // nothing to read: zeros keep the record's size
}

// A box as the file stores it. Its view-space corners and centre are what the last frame's
// transform left there (the reader measures every box again): they are stored as 0, so that what a
// save writes depends neither on the view nor on the camera of a model opened before, and holds
// no value that is no number.
void WriteBox(ZdoOut& o, const ZD_BOX& box) {
    ZD_BOX stored = box;
    for (auto& corner : stored.viewCorner)
        for (float& v : corner) v = 0;
    for (float& v : stored.viewCentre) v = 0;
    o.Numbers(&stored.minX, ZD_ZDO_BOX_FLOATS);
}

// Whether every entry of a collapse map names one of its n vertices, as the reader requires.
bool CollapseMapFits(const int32_t* map, int32_t n) {
    for (int32_t i = 0; i < n; i++)
        if ((uint32_t)map[i] >= (uint32_t)n) return false;
    return true;
}

// Whether a segment's hardware data holds together as the reader requires: nodes within the
// buffer sizes, indices and segment vertices inside their nodes and segment, collapse tables
// over all of the segment's hardware vertices. `segmentVertices` is the vertex count the file
// gives the segment (0 when its vertices are not written, and then they are not checked).
bool TnlSegmentFits(const ZD_TNL_SEGMENT* t, const char* name, int32_t segmentVertices) {
    const auto refuse = [name](const char* what) {
        return Refuse("The hardware vertex groups of segment \"%s\" (chunk 0x%04X) %s.", name,
                      ZD_ZDO_TNL_GROUPS, what);
    };
    int64_t vertices = 0;
    for (int32_t g = 0; t->groups && g < t->groupCount; g++)
        for (const ZD_TNL_NODE* n = t->groups[g].nodes; n; n = n->next) {
            if (n->vertexCount < 0 || n->vertexCount > ZD_TNL_MAX_NODE_VERTICES ||
                n->indexCount < 0)
                return refuse("have a buffer of more vertices than one may hold");
            if (n->vertexCount > 0 && n->stride <= 0)
                return refuse("have a buffer whose vertices have no size");
            for (int32_t i = 0; n->indexCopy && i < n->indexCount; i++)
                if (n->indexCopy[i] >= n->vertexCount)
                    return refuse("name a vertex outside their buffer");
            for (int32_t i = 0; n->segmentVertex && i < n->vertexCount; i++)
                if (n->segmentVertex[i] < 0 ||
                    (segmentVertices > 0 && n->segmentVertex[i] >= segmentVertices))
                    return refuse("name a vertex outside the segment");
            vertices += n->vertexCount;
        }
    if (vertices > INT32_MAX) return refuse("have more vertices than a file holds");
    const bool collapse = t->collapseMap && t->collapseOrder && t->vertexCount > 0;
    if (collapse &&
        (t->vertexCount != vertices || !CollapseMapFits(t->collapseMap, t->vertexCount)))
        return refuse("have level-of-detail tables that do not cover their vertices");
    return true;
}

void WriteTnlGroups(Writer& w, int32_t s) {
    ZdoOut& o = w.out;
    const ZD_TNL_SEGMENT* t = &w.obj->tnl[s];
    o.Begin(ZD_ZDO_TNL_GROUPS);
    const bool collapse = t->collapseMap && t->collapseOrder && t->vertexCount > 0;
    o.U32(collapse ? (uint32_t)t->vertexCount : 0);
    if (collapse) {
        o.Put(t->collapseMap, (size_t)t->vertexCount * 4);
        o.Put(t->collapseOrder, (size_t)t->vertexCount * 4);
        o.U32((uint32_t)t->collapseOrdered);
    }
    const int32_t groups = t->groups && t->groupCount > 0 ? t->groupCount : 0;
    o.U32((uint32_t)groups);
    for (int32_t g = 0; g < groups; g++) {
        o.I32(MaterialPosition(w, t->groups[g].material));
        uint32_t nodes = 0;
        for (const ZD_TNL_NODE* n = t->groups[g].nodes; n; n = n->next) nodes++;
        o.U32(nodes);
        for (const ZD_TNL_NODE* n = t->groups[g].nodes; n; n = n->next) {
            o.U32((uint32_t)n->vertexCount);
            o.U32((uint32_t)n->indexCount);
            o.U32(n->fvf);
            o.U32((uint32_t)n->stride);
            if (n->segmentVertex)
                o.Put(n->segmentVertex, (size_t)n->vertexCount * 4);
            else
                o.Zeros((size_t)n->vertexCount * 4);
            if (o.checkOnly)
                o.Put(nullptr, (size_t)n->vertexCount * (size_t)n->stride);
            else
                WriteNodeVertices(o, n);
            if (n->indexCopy)
                o.Put(n->indexCopy, (size_t)n->indexCount * 2);
            else
                o.Zeros((size_t)n->indexCount * 2);
        }
    }
    o.End();
}

template <typename Key> void WriteKeyHead(ZdoOut& o, const Key& k) {
    o.I32(k.frame);
    o.U16((uint16_t)k.flags);
    o.Number(k.tension);
    o.Number(k.continuity);
    o.Number(k.bias);
    o.Number(k.easeTo);
    o.Number(k.easeFrom);
}

void WriteVectorKeys(ZdoOut& o, uint16_t id, const ZD_VECTOR_KEY* keys, int32_t count) {
    if (!keys || count < 0) count = 0;
    o.Begin(id);
    o.U32((uint32_t)count);
    for (int32_t i = 0; i < count; i++) {
        WriteKeyHead(o, keys[i]);
        o.Numbers(keys[i].value, 3);
        o.Put(keys[i].reserved, sizeof(keys[i].reserved));
    }
    o.End();
}

void WriteRotationKeys(ZdoOut& o, const ZD_ROTATION_KEY* keys, int32_t count) {
    if (!keys || count < 0) count = 0;
    o.Begin(ZD_ZDO_ROTATION_KEYS);
    o.U32((uint32_t)count);
    for (int32_t i = 0; i < count; i++) {
        WriteKeyHead(o, keys[i]);
        o.Numbers(&keys[i].delta.x, 4);
        o.Numbers(keys[i].matrix.m, 16);
        o.Numbers(&keys[i].absolute.x, 4);
    }
    o.End();
}

int32_t SegmentIndex(const ZD_OBJECT* obj, const ZD_SEGMENT* link) {
    if (!link) return -1;
    const ptrdiff_t i = link - obj->segments;
    return i >= 0 && i < obj->segmentCount ? (int32_t)i : -1;
}

// The hierarchy as the file will hold it: per segment its child, sibling and parent index. A
// segment that names itself, or links that are not a set of trees, are refused as the reader
// refuses them.
bool HierarchyFits(const ZD_OBJECT* obj, int32_t count, std::vector<int32_t>* links) {
    links->assign((size_t)count * 3, -1);
    for (int32_t s = 0; s < count; s++) {
        const ZD_SEGMENT* seg = &obj->segments[s];
        const ZD_SEGMENT* targets[3] = {seg->child, seg->sibling, seg->parent};
        for (int k = 0; k < 3; k++) {
            const int32_t to = SegmentIndex(obj, targets[k]);
            if (to == s)
                return Refuse("Segment \"%s\" names itself in its hierarchy (chunk 0x%04X).",
                              seg->name ? seg->name : "", ZD_ZDO_SEGMENT_LINKS);
            (*links)[(size_t)s * 3 + (size_t)k] = to;
        }
    }
    const int32_t* table = links->data();
    switch (ZD_CheckSegmentTree(obj->segments, count,
                                [table](int32_t s, int k) { return table[s * 3 + k]; })) {
    case ZD_TREE_SOUND:
        return true;
    case ZD_TREE_PARENT_CIRCLE:
        return Refuse("The object's segment hierarchy runs in a circle.");
    default:
        return Refuse("A segment is reached twice in the object's segment hierarchy.");
    }
}

bool ZD_WriteZDOSegments(Writer& w) {
    ZdoOut& o = w.out;
    const ZD_OBJECT* obj = w.obj;
    const int32_t count = obj->segments && obj->segmentCount > 0 ? obj->segmentCount : 0;
    const bool software = (w.option & ZD_SAVE_SOFTWARE) || !(w.option & ZD_SAVE_HARDWARE);
    const bool hardware = !(w.option & ZD_SAVE_SOFTWARE) && obj->tnl;
    std::vector<int32_t> links;
    if (!HierarchyFits(obj, count, &links)) return false;
    o.Begin(ZD_ZDO_SEGMENTS);
    o.U32((uint32_t)count);
    for (int32_t s = 0; s < count; s++) {
        const ZD_SEGMENT* seg = &obj->segments[s];
        const char* name = seg->name ? seg->name : "";
        o.segment = name;
        o.segmentIndex = s;
        o.Begin(ZD_ZDO_SEGMENT);
        o.String(seg->name);
        o.End();
        o.Begin(ZD_ZDO_SEGMENT_FLAGS);
        o.U32(ZD_StoredSegmentFlags(seg->flags));
        o.End();
        // A camera-facing segment keeps its centre and corners in every file: only they turn
        // it to the camera, in either pipeline.
        const bool geometry = software || (seg->flags & ZD_SEGMENT_FACING);
        if (geometry) {
            WriteVertices(o, seg);
            if (!WriteFaces(w, seg)) return false;
            WriteExtraUVs(o, seg);
        }
        if (hardware) {
            const int32_t vertices = geometry && seg->vertices ? seg->vertexCount : 0;
            if (!TnlSegmentFits(&obj->tnl[s], name, vertices)) return false;
            WriteTnlGroups(w, s);
        }
        o.Begin(ZD_ZDO_PIVOT);
        o.Numbers(seg->pivot, 3);
        o.End();
        o.Begin(ZD_ZDO_LOCAL_MATRIX);
        o.Numbers(seg->local.m, 16);
        o.End();
        WriteRotationKeys(o, seg->rotationKeys, seg->rotationKeyCount);
        WriteVectorKeys(o, ZD_ZDO_POSITION_KEYS, seg->positionKeys, seg->positionKeyCount);
        WriteVectorKeys(o, ZD_ZDO_SCALE_KEYS, seg->scaleKeys, seg->scaleKeyCount);
        o.Begin(ZD_ZDO_SEGMENT_LINKS);
        for (int k = 0; k < 3; k++) o.I32(links[(size_t)s * 3 + (size_t)k]);
        o.End();
        o.Begin(ZD_ZDO_LOD_TABLES);
        // The tables belong to the segment's vertices: without them in the file they would be
        // tables of nothing, which the next save of the file would not write again.
        const bool lod = geometry && seg->collapseMap && seg->collapseOrder && seg->vertexCount > 0;
        if (lod && !CollapseMapFits(seg->collapseMap, seg->vertexCount))
            return Refuse("The level-of-detail tables of segment \"%s\" (chunk 0x%04X) name a "
                          "vertex outside the segment.",
                          name, ZD_ZDO_LOD_TABLES);
        o.U32(lod ? (uint32_t)seg->vertexCount : 0);
        if (lod) {
            o.Put(seg->collapseMap, (size_t)seg->vertexCount * 4);
            o.Put(seg->collapseOrder, (size_t)seg->vertexCount * 4);
            o.U32((uint32_t)seg->collapseOrdered);
        }
        o.End();
        o.Begin(ZD_ZDO_SEGMENT_BOX);
        WriteBox(o, seg->box);
        o.End();
        o.segment = nullptr;
    }
    o.End();
    return true;
}

void WriteCameraKey(ZdoOut& o, const ZD_CAMERA_KEY& k) {
    WriteKeyHead(o, k);
    o.Numbers(k.position, 3);
    o.Numbers(k.target, 3);
    o.Number(k.roll);
    o.Number(k.fov);
}

// The last key frame of a camera's keys, as the reader finds it again from them: an importer
// may have given the camera the length of the whole scene instead, which no file keeps.
int32_t LastCameraKeyFrame(const ZD_CAMERA* cam) {
    int32_t last = 0;
    for (int32_t i = 0; i < cam->keyCount; i++)
        if (i == 0 || cam->keys[i].frame > last) last = cam->keys[i].frame;
    return last;
}

// The camera and its keys. A camera without keys is written with one key made of its pose; the
// camera itself is not changed.
void ZD_WriteZDOCamera(ZdoOut& o, const ZD_CAMERA* cam) {
    const bool hasKeys = cam->keys && cam->keyCount > 0;
    o.Begin(ZD_ZDO_CAMERA);
    o.U32(0); // the name's slot
    o.Numbers(cam->position, 3);
    o.Numbers(cam->target, 3);
    o.Number(cam->roll);
    o.Number(cam->targetDistance);
    o.Numbers(cam->up, 3);
    o.Numbers(cam->direction, 3);
    o.Numbers(cam->angles, 3);
    o.U8(cam->flags);
    o.U32(0); // the list link's slot
    o.Number(cam->aspect);
    o.Number(cam->fov);
    o.Number(cam->near);
    o.Number(cam->far);
    o.I32(0); // the target entity's slot, cleared by the reader
    o.I32(cam->reserved[1]);
    o.I32(hasKeys ? LastCameraKeyFrame(cam) : 0);
    o.U32(hasKeys ? (uint32_t)cam->keyCount : 1);
    o.U32(0); // the key list's slot
    if (hasKeys) {
        for (int32_t i = 0; i < cam->keyCount; i++) WriteCameraKey(o, cam->keys[i]);
    } else {
        ZD_CAMERA_KEY pose = {};
        memcpy(pose.position, cam->position, sizeof(pose.position));
        memcpy(pose.target, cam->target, sizeof(pose.target));
        pose.fov = cam->fov;
        pose.roll = cam->roll;
        WriteCameraKey(o, pose);
    }
    o.End();
}

// The reason for a number the reader would refuse, once the file is laid out.
bool NumbersFit(const ZdoOut& o) {
    if (!o.badChunk) return true;
    if (!o.badSegment.empty())
        return Refuse("The %s chunk (0x%04X) of %s would hold a number that is infinite or "
                      "not a number.",
                      ZD_ZDOChunkWhat(o.badChunk), o.badChunk, o.badSegment.c_str());
    return Refuse("The %s chunk (0x%04X) would hold a number that is infinite or not a number.",
                  ZD_ZDOChunkWhat(o.badChunk), o.badChunk);
}

// The whole file; false (the reason noted) when the object cannot be written as one the reader
// takes.
bool BuildFile(Writer& w) {
    ZdoOut& o = w.out;
    o.Begin(ZD_ZDO_FILE);
    o.Begin(ZD_ZDO_VERSION);
    o.F32(ZD_ZDO_FORMAT_VERSION);
    o.End();
    WriteTextureBytes(w, ZD_ZDO_COLOUR_KEYS, [](const ZD_TEXTURE& t) { return t.colourKey; });
    WriteTextureBytes(w, ZD_ZDO_TEXTURE_STAGES, [](const ZD_TEXTURE& t) { return t.stage; });
    WriteTextureBytes(w, ZD_ZDO_TEXTURE_FORMATS, [](const ZD_TEXTURE& t) { return t.format; });
    ZD_WriteZDOMultitextureFlags(w);
    ZD_WriteZDOTextureNames(w);
    ZD_WriteZDOMaterials(w);
    ZD_WriteZDOVertexShaders(w);
    ZD_WriteZDOPixelShaders(w);
    o.Begin(ZD_ZDO_OBJECT_NAME);
    o.String(w.obj->name);
    o.End();
    o.Begin(ZD_ZDO_OBJECT_VALUE);
    o.U32(0);
    o.End();
    if (!ZD_WriteZDOSegments(w)) return false;
    if (w.camera) ZD_WriteZDOCamera(o, w.camera);
    o.Begin(ZD_ZDO_OBJECT_BOX);
    WriteBox(o, w.obj->box);
    o.End();
    o.End();
    if (!NumbersFit(o)) return false;
    // The reader takes a file whose length fits its memory file's size.
    if (o.size > (size_t)INT32_MAX)
        return Refuse("The object is too large for a ZDO file (%zu bytes).", o.size);
    return true;
}

// Lays out the file of the object with the camera, keeping its bytes unless only checking;
// false (the reason noted) when the reader would refuse it.
bool LayOut(Writer& w, ZD_OBJECT* obj, int32_t option, const ZD_CAMERA* camera, bool checkOnly) {
    saveError[0] = 0;
    w.obj = obj;
    w.camera = camera;
    w.out.checkOnly = checkOnly;
    // Bit 2 wins over bit 1; other bits choose nothing.
    w.option = (option & ZD_SAVE_SOFTWARE)   ? ZD_SAVE_SOFTWARE
               : (option & ZD_SAVE_HARDWARE) ? ZD_SAVE_HARDWARE
                                             : ZD_SAVE_BOTH;
    w.textureMap.assign(zdTextures.textureTable && zdTextures.textureCapacity > 0
                            ? (size_t)zdTextures.textureCapacity
                            : 0,
                        0);
    w.materialMap.assign(zdMaterials.materials && zdMaterials.materialCount > 0
                             ? (size_t)zdMaterials.materialCount
                             : 0,
                         0);
    if (!ChooseMaterials(w)) return false;
    size_t estimate = 4096;
    for (int32_t i = 0; obj->segments && i < obj->segmentCount; i++)
        estimate += 2048 + (size_t)obj->segments[i].faceCount * 61 +
                    (size_t)obj->segments[i].vertexCount * 18;
    w.out.Reserve(estimate);
    return BuildFile(w);
}

// The last camera of the engine's list, which a save writes; null when there is none.
const ZD_CAMERA* LastCamera() {
    const ZD_CAMERA* cam = ZD_GetCameraList();
    while (cam && cam->next) cam = cam->next;
    return cam;
}

} // namespace

uint32_t ZD_StoredSegmentFlags(uint32_t flags) {
    return flags & ~(uint32_t)(ZD_SEGMENT_VISIBLE | ZD_SEGMENT_INSIDE_VIEW | ZD_SEGMENT_HARDWARE);
}

int32_t SaveZDO(const char* name, ZD_OBJECT* obj, int32_t option) {
    saveError[0] = 0;
    if (!name || !obj) return 0;
    Writer w;
    if (!LayOut(w, obj, option, LastCamera(), false)) return 0;
    ZdReplacement file;
    if (!ZdReplacementOpen(&file, name)) return 0;
    ZdReplacementWrite(&file, w.out.data.get(), w.out.size);
    return ZdReplacementCommit(&file) ? 1 : 0;
}

bool ZD_BuildZDOFile(ZD_OBJECT* obj, int32_t option, std::vector<uint8_t>* bytes) {
    saveError[0] = 0;
    bytes->clear();
    if (!obj) return false;
    Writer w;
    if (!LayOut(w, obj, option, LastCamera(), false)) return false;
    bytes->assign(w.out.data.get(), w.out.data.get() + w.out.size);
    return true;
}

bool ZD_CheckZDOObject(ZD_OBJECT* obj, const ZD_CAMERA* camera) {
    saveError[0] = 0;
    if (!obj) return false;
    Writer w;
    return LayOut(w, obj, ZD_SAVE_BOTH, camera, true);
}

bool ZD_CheckZDOCamera(const ZD_CAMERA* camera) {
    saveError[0] = 0;
    if (!camera) return true;
    ZdoOut o;
    o.checkOnly = true;
    ZD_WriteZDOCamera(o, camera);
    return NumbersFit(o);
}

const char* ZD_ZDOSaveError() {
    return saveError;
}
