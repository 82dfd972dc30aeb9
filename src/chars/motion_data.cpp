// Motion data readers (ANM, ANB, MRP), skin weights, and the morph frames' vertex buffers.
// Every count is checked against the bytes left before anything is allocated for it, so a
// damaged file is refused with its name instead of being read past its end.
#include "chars/motion_data.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "chars/character_script.h"
#include "chars/character_types.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/files/byte_cursor.h"
#include "engine/math/math_table.h"
#include "engine/scene/tnl_data.h"

namespace {

const char kWrongMagic[] = "Incorrect Motion data file";
const char kCannotOpen[] = "Cannot open file";
const char kShort[] = "File is shorter than its counts";
const char kNegative[] = "Negative count";
const char kFrameOrder[] = "Frame numbers not ascending";
const char kNoMemory[] = "Not enough memory for the file's data";
const char kMorphCopies[] = "Morph frames too many for the mesh's vertex buffer";

// The frames' copies of the mesh's vertex buffer may take this many bytes a byte of the morph
// file (a sound file needs at most about 60: three buffer vertices of 92 bytes to each 9-byte
// frame vertex), and a megabyte besides.
constexpr long long kMorphCopiesPerByte = 128;
constexpr long long kMorphCopiesFixed = 1 << 20;

// Sizes of the records in the files.
constexpr int32_t kMotionHeaderSize = CHR_MOTION_NAME_SIZE + 4 + 4;
constexpr int32_t kTrackMinimumSize = 3 * 4;
constexpr int32_t kAnmRotationKeySize = 42;
constexpr int32_t kAnmVectorKeySize = 38;
constexpr int32_t kAnbRotationKeySize = 20;
constexpr int32_t kAnbVectorKeySize = 16;
constexpr int32_t kMorphVertexSize = 9;
constexpr int32_t kInfluenceSize = 20;

// Reading position in a motion data file that keeps the first reason the file is refused: the
// reader reports it once, when it gives the file up.
struct MotionCursor : ZD_BYTE_CURSOR {
    const char* error; // null while all is well

    // Fails the file with a reason (the first one is kept); returns false.
    bool Fail(const char* reason) {
        if (!error) error = reason;
        return false;
    }
    // The next size bytes, or null (the file failed as shorter than its counts).
    const uint8_t* Bytes(int64_t size) {
        if (error) return nullptr;
        const uint8_t* bytes = Take(size);
        if (!bytes) Fail(kShort);
        return bytes;
    }
    int32_t I32() {
        const uint8_t* bytes = Bytes(4);
        return bytes ? ZD_GetI32LE(bytes) : 0;
    }
    // A count of records of at least recordSize bytes each that the rest of the file can hold.
    bool Count(int32_t* count, int64_t recordSize) {
        *count = I32();
        if (error) return false;
        if (*count < 0) return Fail(kNegative);
        if ((int64_t)*count * recordSize > Left()) return Fail(kShort);
        return true;
    }
    // A zeroed array of count records, or null (nothing needed, or out of memory: failed).
    template <typename T> T* Array(int32_t count) {
        if (error || count <= 0) return nullptr;
        int64_t bytes = (int64_t)count * (int64_t)sizeof(T);
        T* array = bytes <= ZD_MEM_MAX_BLOCK ? (T*)ZD_MALLOC(bytes) : nullptr;
        if (!array) Fail(kNoMemory);
        return array;
    }
};

// A cursor over the whole of an open file.
MotionCursor FileCursor(const ZD_MEMFILE* file) {
    return {{(const uint8_t*)file->data, file->size, file->position}, nullptr};
}

// Whether the file begins with the three magic bytes; a file too short to hold them has not.
bool HasMagic(MotionCursor& c, const char magic[3]) {
    const uint8_t* bytes = c.Take(3);
    return bytes && memcmp(bytes, magic, 3) == 0;
}

// Frames of a key array must rise from key to key.
template <typename Key> bool FramesAscend(const Key* keys, int32_t count) {
    for (int32_t i = 1; i < count; ++i)
        if (keys[i].frame <= keys[i - 1].frame) return false;
    return true;
}

// One ANM key's frame, flags and spline values into an engine key.
template <typename Key> void ReadKeyHeader(const uint8_t* p, Key* key) {
    key->frame = ZD_GetI32LE(p);
    key->flags = (int32_t)ZD_GetU16LE(p + 4);
    key->tension = ZD_GetF32LE(p + 6);
    key->continuity = ZD_GetF32LE(p + 10);
    key->bias = ZD_GetF32LE(p + 14);
    key->easeTo = ZD_GetF32LE(p + 18);
    key->easeFrom = ZD_GetF32LE(p + 22);
}

// Reads a key count and that many keys of Size bytes, each made by parse (bytes, keys, index),
// and checks that their frames rise.
template <int32_t Size, typename Key, typename Parse>
bool ReadKeys(MotionCursor& f, int32_t* count, Key** keys, Parse parse) {
    if (!f.Count(count, Size)) return false;
    *keys = f.Array<Key>(*count);
    for (int32_t i = 0; i < *count && !f.error; ++i) {
        const uint8_t* p = f.Bytes(Size);
        if (!p) break;
        parse(p, *keys, i);
    }
    if (!f.error && !FramesAscend(*keys, *count)) f.Fail(kFrameOrder);
    return !f.error;
}

void ParseAnmRotation(const uint8_t* p, ZD_ROTATION_KEY* keys, int32_t i) {
    ZD_ROTATION_KEY* key = &keys[i];
    ReadKeyHeader(p, key);
    key->delta = {ZD_GetF32LE(p + 26), ZD_GetF32LE(p + 30), ZD_GetF32LE(p + 34),
                  ZD_GetF32LE(p + 38)};
    // Each key's rotation is relative to the one before.
    if (i == 0)
        key->absolute = key->delta;
    else
        zdMath.ZD_QuatMultiply(&key->absolute, &keys[i - 1].absolute, &key->delta);
}

void ParseAnmVector(const uint8_t* p, ZD_VECTOR_KEY* keys, int32_t i) {
    ReadKeyHeader(p, &keys[i]);
    for (int c = 0; c < 3; ++c) keys[i].value[c] = ZD_GetF32LE(p + 26 + 4 * c);
}

void ParseAnbRotation(const uint8_t* p, CHR_BONE_ROTATION_KEY* keys, int32_t i) {
    keys[i].frame = ZD_GetI32LE(p);
    for (int c = 0; c < 4; ++c) keys[i].quaternion[c] = ZD_GetF32LE(p + 4 + 4 * c);
}

void ParseAnbVector(const uint8_t* p, CHR_BONE_VECTOR_KEY* keys, int32_t i) {
    keys[i].frame = ZD_GetI32LE(p);
    for (int c = 0; c < 3; ++c) keys[i].value[c] = ZD_GetF32LE(p + 4 + 4 * c);
}

bool ReadTrack(MotionCursor& f, CHR_MOTION_TRACK* t, bool bones) {
    if (bones)
        return ReadKeys<kAnbRotationKeySize>(f, &t->rotationCount, &t->boneRotations,
                                             ParseAnbRotation) &&
               ReadKeys<kAnbVectorKeySize>(f, &t->positionCount, &t->bonePositions,
                                           ParseAnbVector) &&
               ReadKeys<kAnbVectorKeySize>(f, &t->scaleCount, &t->boneScales, ParseAnbVector);
    return ReadKeys<kAnmRotationKeySize>(f, &t->rotationCount, &t->rotationKeys,
                                         ParseAnmRotation) &&
           ReadKeys<kAnmVectorKeySize>(f, &t->positionCount, &t->positionKeys, ParseAnmVector) &&
           ReadKeys<kAnmVectorKeySize>(f, &t->scaleCount, &t->scaleKeys, ParseAnmVector);
}

template <typename T> void Raise(int32_t* maximum, T value) {
    if (value > *maximum) *maximum = value;
}

bool ReadMotion(MotionCursor& f, CHR_MOTION_KEYS* motion, CHR_MOTION_DATA* data) {
    const uint8_t* name = f.Bytes(CHR_MOTION_NAME_SIZE);
    if (!name) return false;
    memcpy(motion->name, name, CHR_MOTION_NAME_SIZE);
    // The name field is 25 bytes whatever the name: a longer one keeps its first 24 characters.
    motion->name[CHR_MOTION_NAME_SIZE - 1] = 0;
    if (!f.Count(&motion->trackCount, kTrackMinimumSize)) return false;
    motion->frames = f.I32();
    motion->tracks = f.Array<CHR_MOTION_TRACK>(motion->trackCount);
    for (int32_t t = 0; t < motion->trackCount && !f.error; ++t) {
        CHR_MOTION_TRACK* track = &motion->tracks[t];
        if (!ReadTrack(f, track, data->bones)) break;
        if (data->bones) {
            Raise(&data->maxRotationKeys, track->rotationCount);
            Raise(&data->maxPositionKeys, track->positionCount);
            Raise(&data->maxScaleKeys, track->scaleCount);
        }
    }
    return !f.error;
}

// Reads an ANM (bones 0) or ANB (bones 1) file.
CHR_MOTION_DATA* ReadMotionData(ZD_MEMFILE* file, const char* fileName, bool bones) {
    MotionCursor f = FileCursor(file);
    if (!HasMagic(f, bones ? "ANB" : "ANM")) {
        CHR_ReportLoadError(kWrongMagic, fileName);
        return nullptr;
    }
    CHR_MOTION_DATA* data = f.Array<CHR_MOTION_DATA>(1);
    if (data) {
        data->bones = bones;
        if (f.Count(&data->motionCount, kMotionHeaderSize)) {
            data->motions = f.Array<CHR_MOTION_KEYS>(data->motionCount);
            for (int32_t m = 0; m < data->motionCount && !f.error; ++m)
                ReadMotion(f, &data->motions[m], data);
        }
    }
    if (!f.error) return data;
    CHR_FreeMotionData(data);
    CHR_ReportLoadError(f.error, fileName);
    return nullptr;
}

// Opens a motion data file, or reports it missing.
ZD_MEMFILE* OpenDataFile(const char* fileName) {
    ZD_MEMFILE* file = CHR_OpenFile(fileName);
    if (!file) CHR_ReportLoadError(kCannotOpen, fileName);
    return file;
}

int LoadKeyData(CHR_MOTION_DATA** destination, const char* fileName, bool bones) {
    *destination = nullptr;
    ZD_MEMFILE* file = OpenDataFile(fileName);
    if (!file) return 0;
    *destination = ReadMotionData(file, fileName, bones);
    ZD_MemFileClose(file);
    return *destination != nullptr;
}

// Reads the frames of an MRP file whose header is behind f.
bool ReadMorphFrames(MotionCursor& f, CHR_MORPH_DATA* data) {
    int64_t frameSize = 4 + (int64_t)data->vertexCount * kMorphVertexSize;
    if (data->frameCount > 0 && frameSize > f.Left() / data->frameCount) return f.Fail(kShort);
    data->frames = f.Array<CHR_MORPH_FRAME>(data->frameCount);
    for (int32_t k = 0; k < data->frameCount && !f.error; ++k) {
        CHR_MORPH_FRAME* frame = &data->frames[k];
        frame->frame = f.I32();
        if (k > 0 && frame->frame <= data->frames[k - 1].frame) return f.Fail(kFrameOrder);
        frame->vertices = f.Array<ZD_VERTEX>(data->vertexCount);
        for (int32_t j = 0; j < data->vertexCount && !f.error; ++j) {
            const uint8_t* p = f.Bytes(kMorphVertexSize);
            if (!p) break;
            ZD_VERTEX* v = &frame->vertices[j];
            v->x = (float)ZD_GetI16LE(p);
            v->y = (float)ZD_GetI16LE(p + 2);
            v->z = (float)ZD_GetI16LE(p + 4);
            // 127 becomes 1016, near the engine's 1024 for 1.0.
            for (int c = 0; c < 3; ++c) v->normal[c] = (int16_t)((int8_t)p[6 + c] * 8);
        }
    }
    return !f.error;
}

// Whether the copies of the mesh's first buffer chunk that the frames get stay within what a
// morph file of that size can need: a file of many small frames over a large chunk would
// otherwise ask for the chunk many times over.
bool MorphCopiesFit(const CHR_MORPH_DATA* data, ZD_OBJECT* mesh, long long fileSize) {
    const ZD_TNL_NODE* chunk = CHR_MorphChunk(mesh);
    if (!chunk || !chunk->vertexBuffer) return true;
    const long long copies = (long long)data->frameCount * chunk->vertexCount * chunk->stride;
    return copies <= kMorphCopiesPerByte * fileSize + kMorphCopiesFixed;
}

ZD_OBJECT* LayerZeroMesh(int typeIndex) {
    if (!chrTypes.types || typeIndex < 0 || typeIndex >= chrTypes.capacity) return nullptr;
    const CHR_TYPE& type = chrTypes.types[typeIndex];
    return type.numLayers > 0 && type.layers ? type.layers[0].mesh : nullptr;
}

} // namespace

ZD_TNL_NODE* CHR_MorphChunk(ZD_OBJECT* mesh) {
    if (!mesh || !mesh->tnl || mesh->segmentCount < 1) return nullptr;
    ZD_TNL_SEGMENT* segment = &mesh->tnl[0];
    if (segment->groupCount < 1 || !segment->groups) return nullptr;
    return segment->groups[0].nodes;
}

int CHR_LoadMotionData(int animationType, void** destination, const char* fileName, int typeIndex) {
    switch (animationType) {
    case CHR_ANIM_ANM:
        return CHR_LoadANM((CHR_MOTION_DATA**)destination, fileName);
    case CHR_ANIM_MRP:
        return CHR_LoadMRP((CHR_MORPH_DATA**)destination, fileName, typeIndex);
    case CHR_ANIM_ANB:
        return CHR_LoadANB((CHR_MOTION_DATA**)destination, fileName);
    default:
        return 1;
    }
}

int CHR_LoadANM(CHR_MOTION_DATA** destination, const char* fileName) {
    return LoadKeyData(destination, fileName, false);
}

int CHR_LoadANB(CHR_MOTION_DATA** destination, const char* fileName) {
    return LoadKeyData(destination, fileName, true);
}

int CHR_LoadMRP(CHR_MORPH_DATA** destination, const char* fileName, int typeIndex) {
    *destination = nullptr;
    ZD_MEMFILE* file = OpenDataFile(fileName);
    if (!file) return 0;
    MotionCursor f = FileCursor(file);
    if (!HasMagic(f, "MRP")) {
        ZD_MemFileClose(file);
        return CHR_ReportLoadError(kWrongMagic, fileName);
    }
    CHR_MORPH_DATA* data = f.Array<CHR_MORPH_DATA>(1);
    if (data) {
        data->frameCount = f.I32();
        data->vertexCount = f.I32();
        if (!f.error && (data->frameCount < 0 || data->vertexCount < 0)) f.Fail(kNegative);
        // Frames are written over segment 0 of layer 0's mesh, vertex for vertex.
        ZD_OBJECT* mesh = LayerZeroMesh(typeIndex);
        if (!f.error &&
            (!mesh || mesh->segmentCount < 1 || mesh->segments[0].vertexCount != data->vertexCount))
            f.Fail("Vertex count differs from the mesh of layer 0");
        if (!f.error) ReadMorphFrames(f, data);
        if (!f.error && !MorphCopiesFit(data, mesh, file->size)) f.Fail(kMorphCopies);
    }
    ZD_MemFileClose(file);
    if (!f.error && !CHR_BuildMorphFrames(data, typeIndex))
        f.Fail("Morph frames do not fit the mesh's vertex buffer");
    if (f.error) {
        CHR_FreeMorphData(data, LayerZeroMesh(typeIndex));
        return CHR_ReportLoadError(f.error, fileName);
    }
    *destination = data;
    return 1;
}

int CHR_BuildMorphFrames(CHR_MORPH_DATA* data, int typeIndex) {
    ZD_OBJECT* mesh = LayerZeroMesh(typeIndex);
    ZD_TNL_NODE* chunk = CHR_MorphChunk(mesh);
    if (!data || data->frameCount < 1 || !chunk || !chunk->vertexBuffer || !zdEngine.device)
        return 1;
    // The slots follow the collapse order of the segment's hardware vertices when it has one.
    const ZD_TNL_SEGMENT* hardware = &mesh->tnl[0];
    const int32_t* order = hardware->collapseOrder;
    // Every buffer vertex must come from a vertex of the frames and land in a slot of the buffer,
    // and each slot must hold a position and a normal.
    if (chunk->vertexCount < 0 || chunk->stride < 6 * (int32_t)sizeof(float)) return 0;
    for (int32_t j = 0; j < chunk->vertexCount; ++j) {
        int32_t source = chunk->segmentVertex ? chunk->segmentVertex[j] : j;
        if (source < 0 || source >= data->vertexCount) return 0;
        if (!order) continue;
        if (j >= hardware->vertexCount) return 0;
        if (order[j] < 0 || order[j] >= chunk->vertexCount) return 0;
    }
    UINT length = (UINT)((long long)chunk->vertexCount * chunk->stride);
    BYTE* meshData = nullptr;
    if (FAILED(chunk->vertexBuffer->Lock(0, 0, &meshData, D3DLOCK_READONLY))) return 0;
    // The chunk borrows the frames' buffers while posing; its own comes back when the type goes.
    data->frames[0].meshBuffer = chunk->vertexBuffer;
    DWORD usage = zdEngine.vertexShaderVersion < 0x0100 ? D3DUSAGE_SOFTWAREPROCESSING : 0;
    int built = 1;
    for (int32_t k = 0; k < data->frameCount && built; ++k) {
        CHR_MORPH_FRAME* frame = &data->frames[k];
        frame->node = (ZD_TNL_NODE*)ZD_MALLOC(sizeof(ZD_TNL_NODE));
        if (!frame->node) {
            built = 0;
            break;
        }
        *frame->node = *chunk;
        frame->node->next = nullptr;
        frame->node->vertexBuffer = nullptr;
        IDirect3DVertexBuffer8* buffer = nullptr;
        BYTE* out = nullptr;
        if (FAILED(zdEngine.device->CreateVertexBuffer(length, usage, chunk->fvf, D3DPOOL_MANAGED,
                                                       &buffer))) {
            built = 0;
            break;
        }
        frame->node->vertexBuffer = buffer;
        if (FAILED(buffer->Lock(0, 0, &out, 0))) {
            built = 0;
            break;
        }
        memcpy(out, meshData, length);
        for (int32_t j = 0; j < chunk->vertexCount; ++j) {
            int32_t source = chunk->segmentVertex ? chunk->segmentVertex[j] : j;
            int32_t slot = order ? order[j] : j;
            const ZD_VERTEX& v = frame->vertices[source];
            const float values[6] = {
                v.x, v.y, v.z, v.normal[0] / 1024.0f, v.normal[1] / 1024.0f, v.normal[2] / 1024.0f};
            memcpy(out + (size_t)slot * chunk->stride, values, sizeof(values));
        }
        buffer->Unlock();
    }
    chunk->vertexBuffer->Unlock();
    return built;
}

CHR_WEIGHTS* CHR_LoadWeights(const char* fileName) {
    ZD_MEMFILE* file = OpenDataFile(fileName);
    if (!file) return nullptr;
    MotionCursor f = FileCursor(file);
    CHR_WEIGHTS* weights = f.Array<CHR_WEIGHTS>(1);
    if (weights && f.Count(&weights->segmentCount, 4)) {
        weights->segments = f.Array<CHR_WEIGHT_SEGMENT>(weights->segmentCount);
        for (int32_t k = 0; k < weights->segmentCount && !f.error; ++k) {
            CHR_WEIGHT_SEGMENT* segment = &weights->segments[k];
            if (!f.Count(&segment->vertexCount, 4)) break;
            segment->vertices = f.Array<CHR_WEIGHT_VERTEX>(segment->vertexCount);
            for (int32_t j = 0; j < segment->vertexCount && !f.error; ++j) {
                CHR_WEIGHT_VERTEX* vertex = &segment->vertices[j];
                if (!f.Count(&vertex->influenceCount, kInfluenceSize)) break;
                vertex->influences = f.Array<CHR_INFLUENCE>(vertex->influenceCount);
                for (int32_t i = 0; i < vertex->influenceCount && !f.error; ++i) {
                    const uint8_t* p = f.Bytes(kInfluenceSize);
                    if (!p) break;
                    CHR_INFLUENCE* influence = &vertex->influences[i];
                    influence->bone = ZD_GetI32LE(p);
                    influence->x = ZD_GetF32LE(p + 4);
                    influence->y = ZD_GetF32LE(p + 8);
                    influence->z = ZD_GetF32LE(p + 12);
                    influence->weight = ZD_GetF32LE(p + 16);
                }
            }
        }
    }
    ZD_MemFileClose(file);
    if (!f.error) return weights;
    CHR_FreeWeights(weights);
    CHR_ReportLoadError(f.error, fileName);
    return nullptr;
}

int CHR_FindMotionData(char* name, int typeIndex, int layer) {
    if (!name) return -1;
    for (char* c = name; *c; ++c) *c = (char)toupper((unsigned char)*c);
    if (!chrTypes.types || typeIndex < 0 || typeIndex >= chrTypes.capacity) return -1;
    const CHR_TYPE& type = chrTypes.types[typeIndex];
    if (layer < 0 || layer >= type.numLayers || !type.layers) return -1;
    const CHR_LAYER& l = type.layers[layer];
    if (l.animationType != CHR_ANIM_ANM && l.animationType != CHR_ANIM_ANB) return -1;
    const CHR_MOTION_DATA* data = (const CHR_MOTION_DATA*)l.motionData;
    for (int32_t m = 0; data && m < data->motionCount; ++m)
        if (strcasecmp(data->motions[m].name, name) == 0) return m;
    return -1;
}

int CHR_CheckMotionTracks(const CHR_MOTION_DATA* data, const ZD_OBJECT* object,
                          const char* fileName) {
    for (int32_t m = 0; data && m < data->motionCount; ++m)
        if (data->motions[m].trackCount > object->segmentCount)
            return CHR_ReportLoadError(data->bones ? "More tracks than the bones object has bones"
                                                   : "More tracks than the mesh has segments",
                                       fileName);
    return 1;
}

int CHR_CheckWeights(const CHR_WEIGHTS* weights, const ZD_OBJECT* mesh, const ZD_OBJECT* bones,
                     const char* fileName) {
    if (weights->segmentCount != mesh->segmentCount)
        return CHR_ReportLoadError("Weights do not match the mesh's segments", fileName);
    for (int32_t k = 0; k < weights->segmentCount; ++k) {
        const CHR_WEIGHT_SEGMENT& record = weights->segments[k];
        // Records are stored last segment first.
        const ZD_SEGMENT& segment = mesh->segments[weights->segmentCount - 1 - k];
        if (record.vertexCount > segment.vertexCount)
            return CHR_ReportLoadError("More weighted vertices than the mesh segment has",
                                       fileName);
        for (int32_t j = 0; j < record.vertexCount; ++j) {
            const CHR_WEIGHT_VERTEX& vertex = record.vertices[j];
            for (int32_t i = 0; i < vertex.influenceCount; ++i) {
                int32_t bone = vertex.influences[i].bone;
                if (bone < 0 || bone >= bones->segmentCount)
                    return CHR_ReportLoadError("Bone outside the bones object", fileName);
            }
        }
    }
    return 1;
}

void CHR_FreeMotionData(CHR_MOTION_DATA* data) {
    if (!data) return;
    for (int32_t m = 0; m < data->motionCount && data->motions; ++m) {
        CHR_MOTION_KEYS* motion = &data->motions[m];
        for (int32_t t = 0; t < motion->trackCount && motion->tracks; ++t) {
            CHR_MOTION_TRACK* track = &motion->tracks[t];
            // The ANM and ANB pointers share storage; one free serves either.
            if (track->rotationKeys) ZD_FREE(track->rotationKeys);
            if (track->positionKeys) ZD_FREE(track->positionKeys);
            if (track->scaleKeys) ZD_FREE(track->scaleKeys);
        }
        if (motion->tracks) ZD_FREE(motion->tracks);
    }
    if (data->motions) ZD_FREE(data->motions);
    ZD_FREE(data);
}

void CHR_FreeMorphData(CHR_MORPH_DATA* data, ZD_OBJECT* mesh) {
    if (!data) return;
    ZD_TNL_NODE* chunk = CHR_MorphChunk(mesh);
    for (int32_t k = 0; k < data->frameCount && data->frames; ++k) {
        CHR_MORPH_FRAME* frame = &data->frames[k];
        if (frame->meshBuffer && chunk) chunk->vertexBuffer = frame->meshBuffer;
        if (frame->vertices) ZD_FREE(frame->vertices);
        if (frame->node) {
            if (frame->node->vertexBuffer) frame->node->vertexBuffer->Release();
            ZD_FREE(frame->node);
        }
    }
    if (data->frames) ZD_FREE(data->frames);
    ZD_FREE(data);
}

void CHR_FreeWeights(CHR_WEIGHTS* weights) {
    if (!weights) return;
    for (int32_t k = 0; k < weights->segmentCount && weights->segments; ++k) {
        CHR_WEIGHT_SEGMENT* segment = &weights->segments[k];
        for (int32_t j = 0; j < segment->vertexCount && segment->vertices; ++j)
            if (segment->vertices[j].influences) ZD_FREE(segment->vertices[j].influences);
        if (segment->vertices) ZD_FREE(segment->vertices);
    }
    if (weights->segments) ZD_FREE(weights->segments);
    ZD_FREE(weights);
}
