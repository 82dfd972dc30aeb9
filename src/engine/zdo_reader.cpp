// The ZDO object reader. Every chunk is read through the engine's bounded byte cursor, inside its
// own bounds: counts are checked against what is left of the chunk in 64 bits before anything is
// allocated, indices against the arrays they index, strings against their chunk, and positions,
// texture coordinates, keys, boxes and the camera must be finite numbers. A file that breaks any
// of these is damaged: the load frees what it built and returns null, and the reason names the
// chunk.
#include "engine/zdo_reader.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/files/byte_cursor.h"
#include "engine/files/zdo_chunks.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/render_links.h"
#include "engine/scene/segment_tree.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shader_declaration.h"
#include "engine/shaders/shaders.h"
#include "engine/textures/texture_table.h"

namespace {

// Sizes of the file-to-table maps.
constexpr int kMaxTextures = 256;
constexpr int kMaxMaterials = 512;
constexpr int kMaxExtraUVSets = 7;

// Array chunks a segment may carry once each.
enum SegmentPart : uint32_t {
    kPartVertices = 1,
    kPartFaces = 2,
    kPartExtraUV = 4,
    kPartTnl = 8,
    kPartLod = 16,
    kPartRotationKeys = 32,
    kPartPositionKeys = 64,
    kPartScaleKeys = 128,
};

// What the load remembers of each segment until it checks the object as a whole.
struct SegmentLoad {
    uint32_t parts;   // SegmentPart bits read
    int32_t lodCount; // entries of the collapse tables, 0 without
    int32_t links[3]; // child, sibling, parent indices, -1 none
};

// The reason the last load refused its file, and the start of the file being read (for the
// byte offsets the reason gives).
char zdoError[256] = "";
const uint8_t* fileStart = nullptr;

// Notes why the file is refused; the first reason found, the innermost, is kept.
void Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Refuse(const char* format, ...) {
    if (zdoError[0]) return;
    va_list args;
    va_start(args, format);
    vsnprintf(zdoError, sizeof(zdoError), format, args);
    va_end(args);
}

long long Offset(const uint8_t* at) {
    return fileStart ? (long long)(at - fileStart) : 0;
}

// Why a chunk's reader failed.
enum ChunkDamage : uint8_t {
    kChunkSound,     // no read failed
    kChunkOverrun,   // a read past the chunk's end: a count, length or string that does not fit
    kChunkNotFinite, // a position, key, box or camera value that is infinite or not a number
};

// Reads the payload of one chunk through the engine's bounded cursor, never past its end. The
// first read that fails marks the chunk damaged and every read after it yields zeros, so that a
// reader may read a record whole and check once.
struct ChunkCursor : ZD_BYTE_CURSOR {
    ChunkDamage damage;

    bool ok() const { return damage == kChunkSound; }
    const uint8_t* Here() const { return data + at; }
    const uint8_t* End() const { return data + size; }
    // Marks the chunk damaged, the first reason kept; false.
    bool Fail(ChunkDamage why) {
        if (damage == kChunkSound) damage = why;
        return false;
    }
    // The next n bytes, or null (the chunk marked damaged) when they are not all there.
    const uint8_t* Bytes(int64_t n) {
        const uint8_t* bytes = ok() ? Take(n) : nullptr;
        if (!bytes) Fail(kChunkOverrun);
        return bytes;
    }
    // Whether count records of recordSize bytes are left, checked before anything is made for
    // them; marks the chunk damaged when not. Counts are 32-bit and records small, so the
    // product does not overflow.
    bool Fits(uint64_t count, uint64_t recordSize) {
        if (ok() && count * recordSize <= (uint64_t)Left()) return true;
        return Fail(kChunkOverrun);
    }
    uint8_t ReadU8() {
        const uint8_t* p = Bytes(1);
        return p ? p[0] : 0;
    }
    uint32_t ReadU16() { return Field(&ZD_BYTE_CURSOR::U16); }
    uint32_t ReadU32() { return Field(&ZD_BYTE_CURSOR::U32); }
    int32_t ReadI32() { return (int32_t)ReadU32(); }
    // A float as stored, whatever its bits (material and shader values).
    float ReadF32() {
        float value = 0;
        if (ok() && !F32(&value)) Fail(kChunkOverrun);
        return value;
    }
    // A float that must be a finite number (geometry, keys, boxes, the camera).
    float ReadNumber() {
        const float value = ReadF32();
        if (std::isfinite(value)) return value;
        Fail(kChunkNotFinite);
        return 0;
    }
    void ReadFloats(float* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = ReadF32();
    }
    void ReadNumbers(float* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = ReadNumber();
    }
    // A NUL-terminated string inside the chunk, copied with at most size - 1 characters and
    // always terminated; an unterminated one fails the chunk.
    void ReadString(char* out, size_t size) {
        out[0] = 0;
        if (!ok()) return;
        const uint8_t* nul = (const uint8_t*)memchr(Here(), 0, (size_t)Left());
        if (!nul) {
            Fail(kChunkOverrun);
            return;
        }
        const size_t length = (size_t)(nul - Here());
        const size_t kept = length < size - 1 ? length : size - 1;
        memcpy(out, Here(), kept);
        out[kept] = 0;
        Take((int64_t)length + 1);
    }

  private:
    uint32_t Field(bool (ZD_BYTE_CURSOR::*read)(uint32_t*)) {
        uint32_t value = 0;
        if (ok() && !(this->*read)(&value)) Fail(kChunkOverrun);
        return value;
    }
};

// Whether every one of n floats is a finite number.
bool AllFinite(const float* values, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// The state of one load.
struct ZdoLoad {
    int32_t flags;
    int32_t largestKeyFrame;
    int32_t textureMap[kMaxTextures];
    uint8_t colourKey[kMaxTextures];
    uint8_t stage[kMaxTextures];
    uint8_t format[kMaxTextures];
    uint8_t multiTexture[kMaxTextures];
    int32_t materialMap[kMaxMaterials];
    int32_t materialsRead;
    ZD_OBJECT* obj;
    SegmentLoad* segments; // one per segment of the object
    int32_t segmentsNamed; // new-segment chunks read
    ZD_CAMERA* cameras;    // cameras read, chained by next, listed only when the load succeeds
};

// Calls handle(id, payload) for each chunk of [begin, end); false when a chunk header or length
// does not fit (a length below 6 or past the end of its parent) or a handler fails. Every
// damaged chunk of the file is reported here, the chunk named.
template <typename Handler>
bool ForEachChunk(const uint8_t* begin, const uint8_t* end, Handler&& handle) {
    ZD_BYTE_CURSOR level = {begin, end - begin, 0};
    while (level.Left() > 0) {
        const uint8_t* at = level.data + level.at;
        const long long left = (long long)level.Left();
        uint32_t id = 0, length = 0;
        if (!level.U16(&id) || !level.U32(&length)) {
            Refuse("The file is damaged: %lld stray bytes at byte %lld are too few for a chunk.",
                   left, Offset(at));
            return false;
        }
        ChunkCursor payload = {{}, kChunkSound};
        if (!level.Part((int64_t)length - ZD_ZDO_HEADER_SIZE, &payload)) {
            Refuse("The file is damaged or cut short: the %s chunk (0x%04X) at byte %lld is %u "
                   "bytes long, but only %lld bytes are left for it.",
                   ZD_ZDOChunkWhat((uint16_t)id), id, Offset(at), length, left);
            return false;
        }
        if (!handle((uint16_t)id, payload)) {
            if (payload.damage == kChunkNotFinite)
                Refuse("The file is damaged: the %s chunk (0x%04X) at byte %lld holds a number "
                       "that is infinite or not a number.",
                       ZD_ZDOChunkWhat((uint16_t)id), id, Offset(at));
            else
                Refuse("The file is damaged: the %s chunk (0x%04X) at byte %lld holds a count, "
                       "index, length or string that does not fit.",
                       ZD_ZDOChunkWhat((uint16_t)id), id, Offset(at));
            return false;
        }
    }
    return true;
}

// A tracked array of count elements of size bytes, or null; count 0 gives null.
void* AllocArray(uint64_t count, size_t size) {
    if (count == 0 || count * size > ZD_MEM_MAX_BLOCK) return nullptr;
    return ZD_MALLOC((int)(count * size));
}

// A tracked copy of a string.
char* CopyString(const char* text) {
    size_t length = strlen(text);
    char* copy = (char*)ZD_MALLOC(length + 1);
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

// The table material that a face or group of this file names: through the material map when
// this load read materials, else the file's own index; -1 for an index past the map.
int32_t MapMaterial(const ZdoLoad& load, uint32_t fileIndex) {
    if (load.materialsRead <= 0) return (int32_t)fileIndex;
    return fileIndex < kMaxMaterials ? load.materialMap[fileIndex] : -1;
}

// The material record of a table index, or null.
const ZD_MATERIAL* TableMaterial(int32_t index) {
    if (index < 0 || index >= zdMaterials.materialCount || !zdMaterials.materials) return nullptr;
    return &zdMaterials.materials[index];
}

// 255 times the u and v scales of the texture of a material's stage; 255 when there is no
// named texture.
void StageScale(int32_t material, int stage, float* us, float* vs) {
    *us = *vs = 255;
    const ZD_MATERIAL* m = TableMaterial(material);
    if (!m) return;
    int32_t t = m->textures[stage];
    if (t < 0 || t >= zdTextures.textureCapacity || !zdTextures.textureTable) return;
    const ZD_TEXTURE* texture = &zdTextures.textureTable[t];
    if (!texture->name) return;
    *us = 255 * texture->uScale;
    *vs = 255 * texture->vScale;
}

// One of the four per-texture byte lists (0x2011 to 0x2014).
bool ZD_ReadZDOTextureBytes(ChunkCursor& r, uint8_t* list) {
    const int16_t count = (int16_t)r.ReadU16();
    if (count > kMaxTextures || !r.Fits(count > 0 ? count : 0, 1)) return false;
    if (count > 0) memcpy(list, r.Bytes(count), (size_t)count);
    return r.ok();
}

// Texture names (0x2010): each loaded into the texture table with its load options.
bool ZD_ReadZDOTextures(ZdoLoad& load, ChunkCursor& r) {
    const int16_t count = (int16_t)r.ReadU16();
    if (count > kMaxTextures || !r.Fits(count > 0 ? count : 0, 1)) return false;
    for (int i = 0; i < count; ++i) {
        char name[ZD_ZDO_MAX_STRING];
        r.ReadString(name, sizeof(name));
        if (!r.ok()) return false;
        int format = load.colourKey[i] ? 1 : load.format[i];
        ZD_SetTextureFormat(format);
        ZD_SetTextureStage(load.stage[i]);
        ZD_SetTextureMultiFlag(load.multiTexture[i]);
        // The format has no "no texture" for a material's stage: a texture dropped here would
        // come back from a save as another one, so one that does not load keeps its name.
        int index = ZD_LoadTextureKeepingName(name);
        if (index >= 0 && index < zdTextures.textureCapacity) {
            load.textureMap[i] = index;
            zdTextures.textureTable[index].colourKey = load.colourKey[i];
            zdTextures.textureTable[index].multiTexture = load.multiTexture[i];
        } else {
            // Only when memory ran out: no texture, never the table's texture 0.
            load.textureMap[i] = -1;
        }
    }
    return true;
}

// Whether every stage texture of a material is an index of the texture map.
bool StageTexturesFit(const ZD_MATERIAL& m) {
    for (int32_t t : m.textures)
        if (t < 0 || t >= kMaxTextures) return false;
    return true;
}

// One material's stage textures from file indices to table indices.
void MapStageTextures(const ZdoLoad& load, ZD_MATERIAL* m) {
    for (int32_t& t : m->textures) t = load.textureMap[t];
}

// The end of one material (0x2199): the table's material of that name, or a new one.
bool EndMaterial(ZdoLoad& load, const ZD_MATERIAL& record, int32_t counter) {
    // Materials of no name would land in a free slot of the table and be overwritten.
    if (counter >= kMaxMaterials || record.name[0] == 0 || !StageTexturesFit(record)) return false;
    int32_t index = ZD_FindMaterial(record.name);
    if (index == ZD_MATERIAL_NOT_FOUND) {
        // Mapped on a copy: the record is carried into the next material, whose inherited
        // stage textures are still file indices.
        ZD_MATERIAL mapped = record;
        MapStageTextures(load, &mapped);
        index = ZD_AddMaterial(&mapped);
        if (index < 0) return false;
    }
    load.materialMap[counter] = index;
    return true;
}

// Materials (0x2100): a run of sub-chunks per material, each closed by 0x2199.
bool ZD_ReadZDOMaterial(ZdoLoad& load, ChunkCursor& r) {
    ZD_MATERIAL record = {};
    for (float& c : record.colour) c = 255;
    record.stageCount = 1;
    int32_t counter = 0;
    bool ok = ForEachChunk(r.Here(), r.End(), [&](uint16_t id, ChunkCursor& s) {
        char text[ZD_ZDO_MAX_STRING];
        switch (id) {
        case ZD_ZDO_MATERIAL_NAME:
            s.ReadString(text, sizeof(text));
            ZD_SetMaterialName(&record, text);
            record.twoSided = 0;
            break;
        case ZD_ZDO_MATERIAL_SHADING_TYPE:
            record.shadingType = s.ReadI32();
            break;
        case ZD_ZDO_MATERIAL_TEXTURE:
            record.textures[0] = s.ReadI32();
            break;
        case ZD_ZDO_MATERIAL_TOOL_BYTE:
            record.toolByte = s.ReadU8();
            break;
        case ZD_ZDO_MATERIAL_TOOL_VALUE:
            record.toolValue = s.ReadI32();
            break;
        case ZD_ZDO_MATERIAL_ENV_MAP:
            record.envMap[0] = s.ReadU8();
            record.envMapAxis[0] = s.ReadU8();
            break;
        case ZD_ZDO_MATERIAL_COLOUR:
            s.ReadFloats(record.colour, 4);
            break;
        case ZD_ZDO_MATERIAL_STAGE_COUNT:
            record.stageCount = (uint8_t)s.ReadU32();
            break;
        case ZD_ZDO_MATERIAL_STAGE_TEXTURES:
            for (int k = 1; k < ZD_MATERIAL_STAGES; ++k) record.textures[k] = s.ReadI32();
            break;
        case ZD_ZDO_MATERIAL_STAGE_ENV_MAPS:
            for (int k = 1; k < ZD_MATERIAL_STAGES; ++k) {
                record.envMap[k] = s.ReadU8();
                record.envMapAxis[k] = s.ReadU8();
            }
            break;
        case ZD_ZDO_MATERIAL_BUMP:
            record.bumpScale = s.ReadF32();
            s.ReadFloats(record.bumpMatrix, 4);
            break;
        case ZD_ZDO_MATERIAL_SPECULAR:
            s.ReadFloats(record.specular, 4);
            record.specularPower = s.ReadF32();
            break;
        case ZD_ZDO_MATERIAL_TWO_SIDED:
            record.twoSided = s.ReadU8();
            break;
        case ZD_ZDO_MATERIAL_VERTEX_SHADER:
            s.ReadString(text, sizeof(text));
            ZD_SetMaterialVertexShader(&record, text);
            break;
        case ZD_ZDO_MATERIAL_PIXEL_SHADER:
            s.ReadString(text, sizeof(text));
            ZD_SetMaterialPixelShader(&record, text);
            break;
        case ZD_ZDO_MATERIAL_END:
            if (!EndMaterial(load, record, counter)) return false;
            ++counter;
            break;
        default:
            break; // 0x2106, 0x2108 and unknown ids change nothing
        }
        return s.ok();
    });
    load.materialsRead = counter;
    return ok;
}

// A text of a shader record as the file holds it: its stored length (the NUL included) and
// where its bytes are.
struct ShaderText {
    const uint8_t* bytes;
    uint32_t length;
};

// One shader record read whole, before anything is made from it.
struct ShaderRecord {
    char name[ZD_ZDO_MAX_STRING];
    uint32_t flags;      // pixel shaders: the number
    ShaderText texts[3]; // source, vertex format, declaration
    uint32_t constantCount;
    const uint8_t* constants;
};

ShaderText ReadShaderText(ChunkCursor& r) {
    ShaderText text;
    text.length = r.ReadU32();
    text.bytes = r.Bytes(text.length);
    return text;
}

// Copies a name into a field of size bytes, cut short to fit.
void CopyName(char* field, size_t size, const char* name) {
    size_t length = strnlen(name, size - 1);
    memcpy(field, name, length);
    field[length] = 0;
}

// A tracked copy of a text with its terminator forced in; its size (the NUL included) into
// *size. Null for an empty text.
char* CopyShaderText(const ShaderText& text, int32_t* size) {
    *size = 0;
    if (text.length == 0) return nullptr;
    char* copy = (char*)ZD_MALLOC((int)text.length + 1);
    if (!copy) return nullptr;
    memcpy(copy, text.bytes, text.length);
    copy[text.length] = 0;
    *size = (int32_t)strlen(copy) + 1;
    return copy;
}

// The constant items of a record as a tracked array.
ZD_SHADER_CONSTANT* CopyShaderConstants(const ShaderRecord& record) {
    if (record.constantCount == 0) return nullptr;
    auto* constants =
        (ZD_SHADER_CONSTANT*)AllocArray(record.constantCount, sizeof(ZD_SHADER_CONSTANT));
    if (!constants) return nullptr;
    for (uint32_t i = 0; i < record.constantCount; ++i) {
        const uint8_t* p = record.constants + (size_t)i * ZD_ZDO_SHADER_CONSTANT_RECORD;
        constants[i].registerIndex = ZD_GetI32LE(p);
        constants[i].type = ZD_GetI32LE(p + 4);
        for (int k = 0; k < 4; ++k) constants[i].value[k] = ZD_GetF32LE(p + 8 + 4 * k);
    }
    return constants;
}

// Reads one record; texts counts the texts it has (1, or 3 for vertex shaders with texts).
bool ReadShaderRecord(ChunkCursor& r, int texts, ShaderRecord* record) {
    r.ReadString(record->name, sizeof(record->name));
    record->flags = r.ReadU32();
    for (int k = 0; k < 3; ++k) record->texts[k] = ShaderText{nullptr, 0};
    for (int k = 0; k < texts; ++k) record->texts[k] = ReadShaderText(r);
    record->constantCount = r.ReadU32();
    record->constants = nullptr;
    if (r.Fits(record->constantCount, ZD_ZDO_SHADER_CONSTANT_RECORD))
        record->constants = r.Bytes((int64_t)record->constantCount * ZD_ZDO_SHADER_CONSTANT_RECORD);
    return r.ok();
}

// Makes a vertex shader of a record unless one of its name exists.
void MakeVertexShader(const ShaderRecord& record, bool withTexts) {
    if (ZD_FindVertexShader(record.name)) return;
    ZD_VERTEX_SHADER* shader = ZD_NewVertexShader();
    if (!shader) return;
    CopyName(shader->name, sizeof(shader->name), record.name);
    shader->flags = record.flags;
    shader->source = CopyShaderText(record.texts[0], &shader->sourceSize);
    shader->vertexFormatText = CopyShaderText(record.texts[1], &shader->vertexFormatSize);
    shader->declarationText = CopyShaderText(record.texts[2], &shader->declarationSize);
    shader->constants = CopyShaderConstants(record);
    shader->constantCount = shader->constants ? (int32_t)record.constantCount : 0;
    DWORD tokens[ZD_MAX_DECLARATION_TOKENS];
    const DWORD* declaration = ZD_DefaultShaderDeclaration(record.flags);
    if (withTexts && shader->declarationText && shader->declarationText[0]) {
        ZD_ParseShaderDeclaration(shader->declarationText, tokens);
        declaration = tokens;
    }
    ZD_CreateVertexShader(shader, declaration);
}

// Makes a pixel shader of a record unless one of its name exists.
void MakePixelShader(const ShaderRecord& record) {
    if (ZD_FindPixelShader(record.name)) return;
    ZD_PIXEL_SHADER* shader = ZD_NewPixelShader();
    if (!shader) return;
    CopyName(shader->name, sizeof(shader->name), record.name);
    shader->flags = record.flags;
    shader->source = CopyShaderText(record.texts[0], &shader->sourceSize);
    shader->constants = CopyShaderConstants(record);
    shader->constantCount = shader->constants ? (int32_t)record.constantCount : 0;
    ZD_CreatePixelShader(shader);
}

// Vertex shaders (0x3100 older, 0x3101) and pixel shaders (0x3200): each record is read whole
// and checked before a shader is made from it; a shader of the same name is kept as it is.
bool ReadShaders(ChunkCursor& r, bool vertex, bool withTexts) {
    const int16_t count = (int16_t)r.ReadU16();
    for (int i = 0; i < count; ++i) {
        ShaderRecord record;
        if (!ReadShaderRecord(r, vertex && withTexts ? 3 : 1, &record)) return false;
        if (vertex)
            MakeVertexShader(record, withTexts);
        else
            MakePixelShader(record);
    }
    return r.ok();
}

bool ZD_ReadZDOVertexShaders(ChunkCursor& r) {
    return ReadShaders(r, true, false);
}

bool ZD_ReadZDOVertexShadersDecl(ChunkCursor& r) {
    return ReadShaders(r, true, true);
}

bool ZD_ReadZDOPixelShaders(ChunkCursor& r) {
    return ReadShaders(r, false, false);
}

// Vertices (0x1030): positions, normals and one work record each.
bool ZD_ReadZDOVertices(ZD_SEGMENT* seg, ChunkCursor& r) {
    const uint32_t n = r.ReadU32();
    if (!r.Fits(n, ZD_ZDO_VERTEX_RECORD) || n > INT32_MAX) return false;
    if (n == 0) return true;
    seg->vertices = (ZD_VERTEX*)AllocArray(n, sizeof(ZD_VERTEX));
    seg->work = (ZD_SCREEN_VERTEX*)AllocArray(n, sizeof(ZD_SCREEN_VERTEX));
    if (!seg->vertices || !seg->work) return false;
    seg->vertexCount = (int32_t)n;
    const uint8_t* p = r.Bytes((int64_t)n * ZD_ZDO_VERTEX_RECORD);
    for (uint32_t i = 0; i < n; ++i, p += ZD_ZDO_VERTEX_RECORD) {
        ZD_VERTEX* v = &seg->vertices[i];
        v->x = ZD_GetF32LE(p);
        v->y = ZD_GetF32LE(p + 4);
        v->z = ZD_GetF32LE(p + 8);
        if (!AllFinite(&v->x, 3)) return r.Fail(kChunkNotFinite);
        for (int k = 0; k < 3; ++k) v->normal[k] = (int16_t)ZD_GetI16LE(p + 12 + 2 * k);
        v->work = &seg->work[i];
    }
    return true;
}

// Faces (0x1040): corners checked against the vertices, materials mapped, coordinates scaled by
// the stage-0 texture of each face's material.
bool ZD_ReadZDOFaces(const ZdoLoad& load, ZD_SEGMENT* seg, ChunkCursor& r) {
    const uint32_t n = r.ReadU32();
    if (!r.Fits(n, ZD_ZDO_FACE_RECORD) || n > INT32_MAX) return false;
    if (n == 0) return true;
    seg->faces = (ZD_FACE*)AllocArray(n, sizeof(ZD_FACE));
    if (!seg->faces) return false;
    seg->faceCount = (int32_t)n;
    int32_t lastMaterial = -2;
    float us = 255, vs = 255;
    const uint8_t* p = r.Bytes((int64_t)n * ZD_ZDO_FACE_RECORD);
    for (uint32_t i = 0; i < n; ++i, p += ZD_ZDO_FACE_RECORD) {
        ZD_FACE* f = &seg->faces[i];
        int32_t material = MapMaterial(load, ZD_GetU16LE(p));
        int32_t material2 = MapMaterial(load, ZD_GetU16LE(p + 2));
        // Past the map a face takes material 0, as it always has.
        f->material = (uint16_t)(material < 0 ? 0 : material);
        f->material2 = (uint16_t)(material2 < 0 ? 0 : material2);
        for (int c = 0; c < 3; ++c) {
            uint32_t corner = ZD_GetU32LE(p + 4 + 4 * c);
            if (corner >= (uint32_t)seg->vertexCount) return false;
            f->cornerIndex[c] = (int32_t)corner;
            f->corner[c] = &seg->vertices[corner];
        }
        for (int c = 0; c < 3; ++c) {
            f->u[c] = ZD_GetF32LE(p + 16 + 4 * c);
            f->v[c] = ZD_GetF32LE(p + 28 + 4 * c);
            f->colour[c] = ZD_GetU32LE(p + 40 + 4 * c);
            f->normal[c] = (int16_t)ZD_GetI16LE(p + 52 + 2 * c);
        }
        if (!AllFinite(f->u, 3) || !AllFinite(f->v, 3)) return r.Fail(kChunkNotFinite);
        f->flags = p[58];
        f->extra = (uint16_t)ZD_GetU16LE(p + 59);
        if (f->material != lastMaterial) {
            lastMaterial = f->material;
            StageScale(f->material, 0, &us, &vs);
        }
        for (int c = 0; c < 3; ++c) {
            f->u[c] *= us;
            f->v[c] *= vs;
        }
    }
    return true;
}

// Extra texture-coordinate sets (0x4000): six floats per face and set.
bool ZD_ReadZDOExtraUVs(ZD_SEGMENT* seg, ChunkCursor& r) {
    const uint32_t sets = r.ReadU32();
    if (sets > kMaxExtraUVSets) return false;
    uint64_t floats = (uint64_t)seg->faceCount * 6;
    if (!r.Fits((uint64_t)sets * seg->faceCount, ZD_ZDO_EXTRA_UV_RECORD)) return false;
    seg->extraUVCount = (int32_t)sets;
    for (uint32_t k = 0; k < sets && seg->faceCount > 0; ++k) {
        float* set = (float*)AllocArray(floats, sizeof(float));
        if (!set) return false;
        seg->extraUV[k] = set;
        r.ReadNumbers(set, (int)floats);
        if (!zdSettings.scaleExtraUVs) continue;
        int32_t lastMaterial = -2;
        float us = 255, vs = 255;
        for (int32_t i = 0; i < seg->faceCount; ++i) {
            if (seg->faces[i].material != lastMaterial) {
                lastMaterial = seg->faces[i].material;
                StageScale(lastMaterial, (int)k, &us, &vs);
            }
            for (int c = 0; c < 3; ++c) {
                set[6 * i + c] *= us;
                set[6 * i + 3 + c] *= vs;
            }
        }
    }
    return r.ok();
}

// Reads the fields every key record starts with; the flags are widened without sign.
template <typename Key> void ReadKeyHead(ChunkCursor& r, Key* k) {
    k->frame = r.ReadI32();
    k->flags = (int32_t)r.ReadU16();
    k->tension = r.ReadNumber();
    k->continuity = r.ReadNumber();
    k->bias = r.ReadNumber();
    k->easeTo = r.ReadNumber();
    k->easeFrom = r.ReadNumber();
}

// Rotation keys (0x1F20).
bool ZD_ReadZDORotationKeys(ZdoLoad& load, ZD_SEGMENT* seg, ChunkCursor& r) {
    const uint32_t n = r.ReadU32();
    if (!r.Fits(n, ZD_ZDO_ROTATION_KEY_RECORD) || n > INT32_MAX) return false;
    if (n == 0) return true;
    seg->rotationKeys = (ZD_ROTATION_KEY*)AllocArray(n, sizeof(ZD_ROTATION_KEY));
    if (!seg->rotationKeys) return false;
    seg->rotationKeyCount = (int32_t)n;
    for (uint32_t i = 0; i < n; ++i) {
        ZD_ROTATION_KEY* k = &seg->rotationKeys[i];
        ReadKeyHead(r, k);
        r.ReadNumbers(&k->delta.x, 4);
        r.ReadNumbers(k->matrix.m, 16);
        r.ReadNumbers(&k->absolute.x, 4);
        if (k->frame > load.largestKeyFrame) load.largestKeyFrame = k->frame;
    }
    return r.ok();
}

// Position and scale keys (0x1F30, 0x1F40).
bool ZD_ReadZDOVectorKeys(ZdoLoad& load, ChunkCursor& r, int32_t* count, ZD_VECTOR_KEY** keys) {
    const uint32_t n = r.ReadU32();
    if (!r.Fits(n, ZD_ZDO_VECTOR_KEY_RECORD) || n > INT32_MAX) return false;
    if (n == 0) return true;
    *keys = (ZD_VECTOR_KEY*)AllocArray(n, sizeof(ZD_VECTOR_KEY));
    if (!*keys) return false;
    *count = (int32_t)n;
    for (uint32_t i = 0; i < n; ++i) {
        ZD_VECTOR_KEY* k = &(*keys)[i];
        ReadKeyHead(r, k);
        r.ReadNumbers(k->value, 3);
        if (const uint8_t* rest = r.Bytes(sizeof(k->reserved)))
            memcpy(k->reserved, rest, sizeof(k->reserved));
        if (k->frame > load.largestKeyFrame) load.largestKeyFrame = k->frame;
    }
    return r.ok();
}

bool ZD_ReadZDOPositionKeys(ZdoLoad& load, ZD_SEGMENT* seg, ChunkCursor& r) {
    return ZD_ReadZDOVectorKeys(load, r, &seg->positionKeyCount, &seg->positionKeys);
}

bool ZD_ReadZDOScaleKeys(ZdoLoad& load, ZD_SEGMENT* seg, ChunkCursor& r) {
    return ZD_ReadZDOVectorKeys(load, r, &seg->scaleKeyCount, &seg->scaleKeys);
}

// Collapse map and order of n entries; every map entry names one of the n vertices.
bool ReadCollapseTables(ChunkCursor& r, uint32_t n, int32_t** map, int32_t** order) {
    if (!r.Fits(n, 8) || n > INT32_MAX) return false;
    *map = (int32_t*)AllocArray(n, sizeof(int32_t));
    *order = (int32_t*)AllocArray(n, sizeof(int32_t));
    if (!*map || !*order) return false;
    for (uint32_t i = 0; i < n; ++i) (*map)[i] = r.ReadI32();
    for (uint32_t i = 0; i < n; ++i) (*order)[i] = r.ReadI32();
    for (uint32_t i = 0; i < n; ++i)
        if ((uint32_t)(*map)[i] >= n) return false;
    return r.ok();
}

// Level-of-detail tables (0x1060).
bool ReadLodTables(SegmentLoad& info, ZD_SEGMENT* seg, ChunkCursor& r) {
    const uint32_t n = r.ReadU32();
    if (n == 0) return r.ok();
    if (!ReadCollapseTables(r, n, &seg->collapseMap, &seg->collapseOrder)) return false;
    info.lodCount = (int32_t)n;
    seg->collapseOrdered = r.ReadI32();
    return r.ok();
}

// Whether a group's material names a vertex shader that this device cannot run.
bool NeedsSoftwareShader(int32_t material) {
    const ZD_MATERIAL* m = TableMaterial(material);
    return m && m->vertexShaderName[0] && (zdEngine.vertexShaderVersion & 0xFFFF) < 0x0100;
}

// One buffer node of a group, appended to the group's chain; the vertex data is kept for the
// hardware path to make its buffer from.
bool ReadTnlNode(ChunkCursor& r, bool withSegmentVertices, ZD_TNL_SEGMENT* t, ZD_TNL_NODE** link,
                 int32_t software) {
    const uint32_t v = r.ReadU32(), indices = r.ReadU32(), fvf = r.ReadU32(), stride = r.ReadU32();
    if (!r.ok() || v > ZD_TNL_MAX_NODE_VERTICES || (v > 0 && stride == 0)) return false;
    const uint64_t bytes =
        (withSegmentVertices ? 4ull * v : 0) + (uint64_t)v * stride + 2ull * indices;
    if (!r.Fits(bytes, 1) || indices > INT32_MAX) return false;
    if ((uint64_t)t->vertexCount + v > INT32_MAX) return false;
    ZD_TNL_NODE* node = (ZD_TNL_NODE*)ZD_MALLOC(sizeof(ZD_TNL_NODE));
    if (!node) return false;
    *link = node;
    node->vertexCount = (int32_t)v;
    node->indexCount = (int32_t)indices;
    node->fvf = fvf;
    node->stride = (int32_t)stride;
    node->softwareProcessing = software;
    node->baseVertex = t->vertexCount;
    node->segmentVertex = (int32_t*)AllocArray(v, sizeof(int32_t));
    node->vertexData = (uint8_t*)AllocArray((uint64_t)v * stride, 1);
    node->indexCopy = (uint16_t*)AllocArray(indices, sizeof(uint16_t));
    if ((v > 0 && (!node->segmentVertex || !node->vertexData)) || (indices > 0 && !node->indexCopy))
        return false;
    if (withSegmentVertices) {
        for (uint32_t i = 0; i < v; ++i) node->segmentVertex[i] = r.ReadI32();
        for (uint32_t i = 0; i < v; ++i)
            if (node->segmentVertex[i] < 0) return false;
    }
    // The vertex data is in the node's own format, copied as it is.
    const uint8_t* data = r.Bytes((int64_t)v * stride);
    if (data && v > 0) memcpy(node->vertexData, data, (size_t)v * stride);
    for (uint32_t i = 0; i < indices; ++i) node->indexCopy[i] = (uint16_t)r.ReadU16();
    for (uint32_t i = 0; i < indices; ++i)
        if (node->indexCopy[i] >= v) return false;
    t->triangleCount += (int32_t)(indices / 3);
    t->vertexCount += (int32_t)v;
    return r.ok();
}

// Hardware-path groups (0x1050 older, 0x1051) of the current segment.
bool ReadTnlGroups(ZdoLoad& load, int32_t s, ChunkCursor& r, bool withLod) {
    ZD_OBJECT* obj = load.obj;
    if (!obj->tnl) {
        obj->tnl = (ZD_TNL_SEGMENT*)AllocArray(obj->segmentCount, sizeof(ZD_TNL_SEGMENT));
        if (!obj->tnl) return false;
    }
    ZD_TNL_SEGMENT* t = &obj->tnl[s];
    const uint32_t n = r.ReadU32();
    if (n > 0) {
        if (!ReadCollapseTables(r, n, &t->collapseMap, &t->collapseOrder)) return false;
        if (withLod) t->collapseOrdered = r.ReadI32();
    }
    const uint32_t groups = r.ReadU32();
    if (!r.Fits(groups, 8)) return false;
    if (groups > 0) {
        t->groups = (ZD_TNL_GROUP*)AllocArray(groups, sizeof(ZD_TNL_GROUP));
        if (!t->groups) return false;
        t->groupCount = (int32_t)groups;
    }
    int32_t software = 0;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t fileMaterial = r.ReadU32();
        int32_t material = MapMaterial(load, fileMaterial);
        if (material < 0) return false;
        t->groups[g].material = material;
        if (NeedsSoftwareShader(material)) software = 1;
        const uint32_t nodes = r.ReadU32();
        if (!r.Fits(nodes, 16)) return false;
        ZD_TNL_NODE** link = &t->groups[g].nodes;
        for (uint32_t k = 0; k < nodes; ++k) {
            if (!ReadTnlNode(r, withLod, t, link, software)) return false;
            link = &(*link)->next;
        }
    }
    // The collapse tables number the segment's hardware vertices and must cover all of them.
    return r.ok() && (n == 0 || n == (uint32_t)t->vertexCount);
}

bool ZD_ReadZDOTnlGroups(ZdoLoad& load, int32_t s, ChunkCursor& r) {
    return ReadTnlGroups(load, s, r, false);
}

bool ZD_ReadZDOTnlGroupsLod(ZdoLoad& load, int32_t s, ChunkCursor& r) {
    return ReadTnlGroups(load, s, r, true);
}

// Hierarchy links (0x1F50): each -1 or another segment of the object.
bool ReadLinks(ZdoLoad& load, int32_t s, ChunkCursor& r) {
    ZD_OBJECT* obj = load.obj;
    ZD_SEGMENT* seg = &obj->segments[s];
    ZD_SEGMENT** targets[3] = {&seg->child, &seg->sibling, &seg->parent};
    for (int k = 0; k < 3; ++k) {
        const int32_t link = r.ReadI32();
        if (link != -1 && (link < 0 || link >= obj->segmentCount || link == s)) return false;
        load.segments[s].links[k] = link;
        *targets[k] = link < 0 ? nullptr : &obj->segments[link];
    }
    return r.ok();
}

// Marks a segment part read; false when the segment already has it.
bool FirstPart(SegmentLoad& info, uint32_t part) {
    if (info.parts & part) return false;
    info.parts |= part;
    return true;
}

// One sub-chunk of the segments chunk.
bool ReadSegmentChunk(ZdoLoad& load, uint16_t id, ChunkCursor& r) {
    ZD_OBJECT* obj = load.obj;
    if (id == ZD_ZDO_SEGMENT) {
        if (load.segmentsNamed >= obj->segmentCount) return false;
        int32_t s = load.segmentsNamed++;
        ZD_SEGMENT* seg = &obj->segments[s];
        char name[ZD_ZDO_MAX_STRING];
        r.ReadString(name, sizeof(name));
        if (!r.ok() || !(seg->name = CopyString(name))) return false;
        seg->index = s;
        seg->extraUVCount = 0;
        return true;
    }
    // Sub-chunks before the first segment belong to none.
    if (load.segmentsNamed == 0) return true;
    int32_t s = load.segmentsNamed - 1;
    ZD_SEGMENT* seg = &obj->segments[s];
    SegmentLoad& info = load.segments[s];
    switch (id) {
    case ZD_ZDO_SEGMENT_FLAGS:
        seg->flags = r.ReadU32();
        return r.ok();
    case ZD_ZDO_SEGMENT_BOX:
        r.ReadNumbers(&seg->box.minX, ZD_ZDO_BOX_FLOATS);
        return r.ok();
    case ZD_ZDO_PIVOT:
        r.ReadNumbers(seg->pivot, 3);
        return r.ok();
    case ZD_ZDO_LOCAL_MATRIX:
        r.ReadNumbers(seg->local.m, 16);
        return r.ok();
    case ZD_ZDO_SEGMENT_LINKS:
        return ReadLinks(load, s, r);
    case ZD_ZDO_LOD_TABLES:
        return FirstPart(info, kPartLod) && ReadLodTables(info, seg, r);
    case ZD_ZDO_VERTICES:
        // Faces point into the vertex array: it cannot change under them.
        return !(info.parts & kPartFaces) && FirstPart(info, kPartVertices) &&
               ZD_ReadZDOVertices(seg, r);
    case ZD_ZDO_FACES:
        // Extra sets hold one record per face: read after the faces, never before.
        return !(info.parts & kPartExtraUV) && FirstPart(info, kPartFaces) &&
               ZD_ReadZDOFaces(load, seg, r);
    case ZD_ZDO_EXTRA_UVS:
        return FirstPart(info, kPartExtraUV) && ZD_ReadZDOExtraUVs(seg, r);
    case ZD_ZDO_ROTATION_KEYS:
        return FirstPart(info, kPartRotationKeys) && ZD_ReadZDORotationKeys(load, seg, r);
    case ZD_ZDO_POSITION_KEYS:
        return FirstPart(info, kPartPositionKeys) && ZD_ReadZDOPositionKeys(load, seg, r);
    case ZD_ZDO_SCALE_KEYS:
        return FirstPart(info, kPartScaleKeys) && ZD_ReadZDOScaleKeys(load, seg, r);
    case ZD_ZDO_TNL_GROUPS_OLDER:
        return FirstPart(info, kPartTnl) && ZD_ReadZDOTnlGroups(load, s, r);
    case ZD_ZDO_TNL_GROUPS:
        return FirstPart(info, kPartTnl) && ZD_ReadZDOTnlGroupsLod(load, s, r);
    default:
        return true;
    }
}

// The new-segment chunks (0x1010) among the sub-chunks of [begin, end), as far as their headers
// hold together.
uint32_t CountSegmentChunks(const uint8_t* begin, const uint8_t* end) {
    uint32_t named = 0;
    ForEachChunk(begin, end, [&](uint16_t id, ChunkCursor&) {
        if (id == ZD_ZDO_SEGMENT) ++named;
        return true;
    });
    return named;
}

// Segments (0x1000): the announced count, then the segments' sub-chunks.
bool ZD_ReadZDOSegments(ZdoLoad& load, ChunkCursor& r) {
    ZD_OBJECT* obj = load.obj;
    // A second segment list would orphan the first.
    if (obj->segments || load.segments) return false;
    const uint32_t count = r.ReadU32();
    // Every segment has its new-segment chunk, and a segment record costs a hundred times the
    // bytes of the smallest one: the count is checked against the chunks before the records are
    // made, so that a count the file does not back allocates nothing.
    if (!r.ok() || count != CountSegmentChunks(r.Here(), r.End())) return false;
    if (count > 0) {
        obj->segments = (ZD_SEGMENT*)AllocArray(count, sizeof(ZD_SEGMENT));
        load.segments = (SegmentLoad*)AllocArray(count, sizeof(SegmentLoad));
        if (!obj->segments || !load.segments) return false;
        obj->segmentCount = (int32_t)count;
        for (uint32_t s = 0; s < count; ++s) {
            SegmentLoad& info = load.segments[s];
            info.links[0] = info.links[1] = info.links[2] = -1;
        }
    }
    return ForEachChunk(r.Here(), r.End(),
                        [&](uint16_t id, ChunkCursor& s) { return ReadSegmentChunk(load, id, s); });
}

// Camera (0x3000) and its keys; the camera waits in the load until the object is accepted.
bool ZD_ReadZDOCamera(ZdoLoad& load, ChunkCursor& r) {
    if (!r.Fits(ZD_ZDO_CAMERA_RECORD, 1)) return false;
    ZD_CAMERA* cam = ZD_AllocCamera();
    if (!cam) return false;
    ZD_InitCamera(cam);
    cam->next = load.cameras;
    load.cameras = cam;
    r.ReadU32(); // the run-time name pointer
    r.ReadNumbers(cam->position, 3);
    r.ReadNumbers(cam->target, 3);
    cam->roll = r.ReadNumber();
    cam->targetDistance = r.ReadNumber();
    r.ReadNumbers(cam->up, 3);
    r.ReadNumbers(cam->direction, 3);
    r.ReadNumbers(cam->angles, 3);
    cam->flags = r.ReadU8();
    r.ReadU32(); // the run-time next pointer
    cam->aspect = r.ReadNumber();
    cam->fov = r.ReadNumber();
    cam->near = r.ReadNumber();
    cam->far = r.ReadNumber();
    r.ReadU32();
    cam->reserved[0] = 0;
    cam->reserved[1] = r.ReadI32();
    r.ReadU32(); // last key frame, found again from the keys
    const uint32_t n = r.ReadU32();
    r.ReadU32(); // the run-time key pointer
    if (!r.Fits(n, ZD_ZDO_CAMERA_KEY_RECORD) || n > INT32_MAX) return false;
    cam->lastKeyFrame = 0;
    if (n == 0) return r.ok();
    cam->keys = (ZD_CAMERA_KEY*)AllocArray(n, sizeof(ZD_CAMERA_KEY));
    if (!cam->keys) return false;
    cam->keyCount = (int32_t)n;
    for (uint32_t i = 0; i < n; ++i) {
        ZD_CAMERA_KEY* k = &cam->keys[i];
        ReadKeyHead(r, k);
        // Target, then roll, then field of view.
        r.ReadNumbers(k->position, 3);
        r.ReadNumbers(k->target, 3);
        k->roll = r.ReadNumber();
        k->fov = r.ReadNumber();
        if (i == 0 || k->frame > cam->lastKeyFrame) cam->lastKeyFrame = k->frame;
    }
    return r.ok();
}

// The top-level chunks inside the file chunk.
bool ZD_ReadZDOChunks(ZdoLoad& load, const uint8_t* begin, const uint8_t* end) {
    ZD_OBJECT* obj = load.obj;
    bool textures = !(load.flags & ZD_ZDO_SKIP_TEXTURES);
    return ForEachChunk(begin, end, [&](uint16_t id, ChunkCursor& r) {
        char name[ZD_ZDO_MAX_STRING];
        switch (id) {
        case ZD_ZDO_OBJECT_NAME:
            r.ReadString(name, sizeof(name));
            if (!r.ok()) return false;
            if (obj->name) ZD_FREE(obj->name);
            return (obj->name = CopyString(name)) != nullptr;
        case ZD_ZDO_TEXTURE_NAMES:
            return !textures || ZD_ReadZDOTextures(load, r);
        case ZD_ZDO_COLOUR_KEYS:
            return !textures || ZD_ReadZDOTextureBytes(r, load.colourKey);
        case ZD_ZDO_TEXTURE_STAGES:
            return !textures || ZD_ReadZDOTextureBytes(r, load.stage);
        case ZD_ZDO_TEXTURE_FORMATS:
            return !textures || ZD_ReadZDOTextureBytes(r, load.format);
        case ZD_ZDO_MULTI_TEXTURE:
            return !textures || ZD_ReadZDOTextureBytes(r, load.multiTexture);
        case ZD_ZDO_MATERIALS:
            return (load.flags & ZD_ZDO_SKIP_MATERIALS) || ZD_ReadZDOMaterial(load, r);
        case ZD_ZDO_SEGMENTS:
            return ZD_ReadZDOSegments(load, r);
        case ZD_ZDO_CAMERA:
            return ZD_ReadZDOCamera(load, r);
        case ZD_ZDO_OBJECT_BOX:
            r.ReadNumbers(&obj->box.minX, ZD_ZDO_BOX_FLOATS);
            return r.ok();
        case ZD_ZDO_VERTEX_SHADERS_OLDER:
            return ZD_ReadZDOVertexShaders(r);
        case ZD_ZDO_VERTEX_SHADERS:
            return ZD_ReadZDOVertexShadersDecl(r);
        case ZD_ZDO_PIXEL_SHADERS:
            return ZD_ReadZDOPixelShaders(r);
        default:
            return true; // 0x0000, 0x0101 and unknown ids
        }
    });
}

// Checks that need the whole object: detail tables that cover the vertices, hardware vertices
// that name segment vertices, parents without cycles and a tree of child and sibling links.
bool ObjectIsSound(ZdoLoad& load) {
    ZD_OBJECT* obj = load.obj;
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        const ZD_SEGMENT* seg = &obj->segments[s];
        if (seg->collapseMap && seg->vertexCount > 0 &&
            load.segments[s].lodCount != seg->vertexCount) {
            Refuse("The file is damaged: the level-of-detail tables of segment %d have %d "
                   "entries for %d vertices.",
                   (int)s, (int)load.segments[s].lodCount, (int)seg->vertexCount);
            return false;
        }
        if (!obj->tnl || seg->vertexCount == 0) continue;
        const ZD_TNL_SEGMENT* t = &obj->tnl[s];
        for (int32_t g = 0; g < t->groupCount; ++g)
            for (const ZD_TNL_NODE* node = t->groups[g].nodes; node; node = node->next)
                for (int32_t i = 0; i < node->vertexCount; ++i)
                    if (node->segmentVertex[i] >= seg->vertexCount) {
                        Refuse("The file is damaged: a hardware vertex of segment %d names "
                               "vertex %d of %d.",
                               (int)s, (int)node->segmentVertex[i], (int)seg->vertexCount);
                        return false;
                    }
    }
    const SegmentLoad* info = load.segments;
    ZD_CountWorkSteps((uint64_t)obj->segmentCount);
    switch (ZD_CheckSegmentTree(obj->segments, obj->segmentCount,
                                [info](int32_t s, int k) { return info[s].links[k]; })) {
    case ZD_TREE_SOUND:
        return true;
    case ZD_TREE_PARENT_CIRCLE:
        Refuse("The file is damaged: its segment hierarchy runs in a circle.");
        return false;
    default:
        Refuse("The file is damaged: a segment is reached twice in its hierarchy.");
        return false;
    }
}

// Frees the cameras a refused load read.
void FreePendingCameras(ZD_CAMERA* cam) {
    while (cam) {
        ZD_CAMERA* next = cam->next;
        ZD_FreeCamera(cam);
        cam = next;
    }
}

} // namespace

ZD_OBJECT* ZD_LoadZDOMemFile(ZD_MEMFILE* file, int32_t flags) {
    zdoError[0] = 0;
    const uint8_t* data = file ? (const uint8_t*)file->data : nullptr;
    ZD_BYTE_CURSOR whole = {data, data ? file->size : 0, 0};
    uint32_t id = 0, length = 0;
    if (!whole.U16(&id) || id != ZD_ZDO_FILE || !whole.U32(&length)) {
        Refuse("This is not a ZDO file: it does not start with the file chunk 0x%04X.",
               ZD_ZDO_FILE);
        return nullptr;
    }
    if (length < ZD_ZDO_HEADER_SIZE || length > (uint32_t)file->size) {
        Refuse("The file is cut short or damaged: its file chunk is %u bytes long, but the file "
               "has %d bytes.",
               length, file->size);
        return nullptr;
    }
    ZdoLoad* load = (ZdoLoad*)ZD_MALLOC(sizeof(ZdoLoad));
    if (!load) {
        Refuse("There is not enough memory to read the file.");
        return nullptr;
    }
    load->flags = flags;
    load->largestKeyFrame = -1;
    memset(load->format, 255, sizeof(load->format));
    load->obj = ZD_AllocObject();
    if (!load->obj) Refuse("There is not enough memory to read the file.");
    fileStart = data;
    bool ok = load->obj && ZD_ReadZDOChunks(*load, data + ZD_ZDO_HEADER_SIZE, data + length) &&
              ObjectIsSound(*load);
    fileStart = nullptr;
    ZD_OBJECT* obj = load->obj;
    if (load->segments) ZD_FREE(load->segments);
    if (!ok) {
        FreePendingCameras(load->cameras);
        ZD_FreeObject(obj);
        ZD_FREE(load);
        return nullptr;
    }
    // The cameras join the list in file order.
    ZD_CAMERA* reversed = nullptr;
    for (ZD_CAMERA* cam = load->cameras; cam;) {
        ZD_CAMERA* next = cam->next;
        cam->next = reversed;
        reversed = cam;
        cam = next;
    }
    for (ZD_CAMERA* cam = reversed; cam;) {
        ZD_CAMERA* next = cam->next;
        ZD_AddCamera(cam);
        cam = next;
    }
    obj->lastKeyFrame = load->largestKeyFrame;
    ZD_FREE(load);
    ZD_ComputeObjectBox(obj);
    if (obj->tnl && zdRenderLinks.makeTnlBuffers) zdRenderLinks.makeTnlBuffers(obj);
    if (zdRenderState.transformMode && !obj->tnl && zdRenderLinks.buildObjectTnl) {
        zdRenderLinks.buildObjectTnl(obj);
    } else {
        for (int32_t s = 0; s < obj->segmentCount; ++s)
            obj->segments[s].flags &= ~(uint32_t)ZD_SEGMENT_HARDWARE;
    }
    return obj;
}

ZD_OBJECT* LoadZDO(const char* name, int32_t flags) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) {
        zdoError[0] = 0;
        Refuse("The file cannot be read: it is missing, a folder, or not readable.");
        return nullptr;
    }
    ZD_OBJECT* obj = ZD_LoadZDOMemFile(file, flags);
    bool zdoFile =
        file->size >= ZD_ZDO_HEADER_SIZE && ZD_GetU16LE((const uint8_t*)file->data) == ZD_ZDO_FILE;
    if (!obj && zdoFile && zdSettings.verbose) ZD_Log("LoadZDO: %s: Error in file format", name);
    ZD_MemFileClose(file);
    return obj;
}

const char* ZD_ZDOLoadError() {
    return zdoError;
}
