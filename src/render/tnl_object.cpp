// The hardware-path data of objects and the index sets of entities.
#include "render/tnl_object.h"

#include <cmath>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shader_declaration.h"
#include "engine/shaders/shaders.h"
#include "render/shading_types.h"
#include "render/tnl_buffers.h"

namespace {

// The builder's work data; one build at a time.
struct TnlBuilder {
    ZD_TNL_WORK_VERTEX* vertices; // capacity entries
    int32_t* slotOf;              // per work vertex, its hash slot (-1: not hashed)
    int32_t* hash;                // per slot, work vertex + 1 (0: empty)
    int32_t capacity;             // the most vertices a node of this build can take
    uint32_t hashMask;            // slots - 1
    int32_t vertexCount;
    uint16_t* indices;
    int32_t indexCount;
    int32_t indexCapacity;
    int32_t layerCount; // the segment's extra sets + 1
    bool compareColour; // the group's type is pre-lit
    bool outOfMemory;   // an index list could not grow: the rest of the segment is left out
};

TnlBuilder builder;

const ZD_MATERIAL* TableMaterial(int32_t index) {
    if (index < 0 || index >= zdMaterials.materialCount || !zdMaterials.materials) return nullptr;
    return &zdMaterials.materials[index];
}

bool HardwareVertexShaders() {
    return (zdEngine.vertexShaderVersion & 0xFFFF) >= 0x0100;
}

// Buffers of a group of this material are made for software processing: it names a vertex
// shader the device cannot run.
int32_t SoftwareFlag(const ZD_MATERIAL* material) {
    return material && material->vertexShaderName[0] && !HardwareVertexShaders() ? 1 : 0;
}

// The bits of a float for hashing, with -0 as +0 so that values that compare equal hash alike.
uint32_t KeyBits(float f) {
    if (f == 0.0f) return 0;
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return bits;
}

// The fields two work vertices are compared by, in the order of the comparison. The normal is
// one of them: corners that meet at a hard edge (a box's corner, where the faces' texture
// coordinates agree) would otherwise all be lit by the normal of the first face.
int KeyFloats(const ZD_TNL_WORK_VERTEX& v, float* out) {
    int n = 0;
    out[n++] = v.x;
    out[n++] = v.y;
    out[n++] = v.z;
    out[n++] = v.nx;
    out[n++] = v.ny;
    out[n++] = v.nz;
    for (int layer = 0; layer < builder.layerCount; ++layer) {
        out[n++] = v.u[layer];
        out[n++] = v.v[layer];
    }
    return n;
}

// A hash of a work vertex's compared fields; false when one of them is not a number, which
// compares equal to nothing, so the vertex is never shared.
bool HashOf(const ZD_TNL_WORK_VERTEX& v, uint32_t* hash) {
    float keys[6 + 16];
    const int n = KeyFloats(v, keys);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int k = 0; k < n; ++k) {
        if (std::isnan(keys[k])) return false;
        h = (h ^ KeyBits(keys[k])) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    if (builder.compareColour) h = (h ^ v.colour) * 0x100000001B3ull;
    h ^= h >> 32;
    *hash = (uint32_t)h;
    return true;
}

bool SameVertex(const ZD_TNL_WORK_VERTEX& a, const ZD_TNL_WORK_VERTEX& b) {
    if (a.x != b.x || a.y != b.y || a.z != b.z) return false;
    if (a.nx != b.nx || a.ny != b.ny || a.nz != b.nz) return false;
    for (int layer = 0; layer < builder.layerCount; ++layer)
        if (a.u[layer] != b.u[layer] || a.v[layer] != b.v[layer]) return false;
    return !builder.compareColour || a.colour == b.colour;
}

// Appends an index to the current node's list, growing it by half again when full.
void AppendIndex(int32_t index) {
    if (builder.indexCount == builder.indexCapacity) {
        int32_t capacity =
            builder.indexCapacity ? builder.indexCapacity + builder.indexCapacity / 2 : 3 * 4096;
        uint16_t* grown = (uint16_t*)ZD_MALLOC((size_t)capacity * 2);
        if (!grown) {
            builder.outOfMemory = true;
            return;
        }
        if (builder.indices) {
            memcpy(grown, builder.indices, (size_t)builder.indexCount * 2);
            ZD_FREE(builder.indices);
        }
        builder.indices = grown;
        builder.indexCapacity = capacity;
    }
    builder.indices[builder.indexCount++] = (uint16_t)index;
}

// Forgets the current node's work vertices (their hash slots too) and indices.
void ClearNode() {
    for (int32_t i = 0; i < builder.vertexCount; ++i)
        if (builder.slotOf[i] >= 0) builder.hash[builder.slotOf[i]] = 0;
    builder.vertexCount = 0;
    builder.indexCount = 0;
}

// Whether a segment vertex index addresses one of the segment's vertices.
bool ValidCorner(const ZD_SEGMENT* seg, int32_t index) {
    return index >= 0 && index < seg->vertexCount;
}

// Bytes of the position field of an FVF code; -1 for a code the hardware path cannot draw.
int PositionBytes(DWORD fvf) {
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        return 12;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZB1:
        return 16;
    case D3DFVF_XYZB2:
        return 20;
    case D3DFVF_XYZB3:
        return 24;
    case D3DFVF_XYZB4:
        return 28;
    case D3DFVF_XYZB5:
        return 32;
    default:
        return -1;
    }
}

// Floats of texture-coordinate set k of an FVF code.
int CoordinateFloats(DWORD fvf, int k) {
    static constexpr int kFloats[4] = {2, 3, 4, 1};
    return kFloats[(fvf >> (16 + 2 * k)) & 3];
}

// Bytes per vertex of an FVF code; -1 for one the hardware path cannot draw (no position,
// reserved bits, more than 8 coordinate sets).
int FvfBytes(DWORD fvf) {
    int bytes = PositionBytes(fvf);
    const int sets = (int)((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (bytes < 0 || (fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) || sets > 8) return -1;
    if (fvf & D3DFVF_NORMAL) bytes += 12;
    if (fvf & D3DFVF_PSIZE) bytes += 4;
    if (fvf & D3DFVF_DIFFUSE) bytes += 4;
    if (fvf & D3DFVF_SPECULAR) bytes += 4;
    for (int k = 0; k < sets; ++k) bytes += 4 * CoordinateFloats(fvf, k);
    return bytes;
}

// Writes one work vertex in the FVF's field order; fields that would end past the stride are
// left out.
void WriteVertex(uint8_t* out, DWORD fvf, int32_t stride, const ZD_TNL_WORK_VERTEX& w) {
    int offset = 0;
    auto put = [&](const void* data, int bytes) {
        if (offset + bytes <= stride) memcpy(out + offset, data, (size_t)bytes);
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    const float xyz[3] = {w.x, w.y, w.z};
    if (position != D3DFVF_XYZRHW) put(xyz, 12);
    offset += PositionBytes(fvf);
    if (fvf & D3DFVF_NORMAL) {
        const float n[3] = {w.nx, w.ny, w.nz};
        put(n, 12);
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        put(&w.colour, 4);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    const int sets = (int)((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (int k = 0; k < sets; ++k) {
        const int floats = CoordinateFloats(fvf, k);
        if (k < builder.layerCount) {
            const float uv[2] = {w.u[k], w.v[k]};
            put(uv, floats < 2 ? 4 : 8);
        }
        offset += 4 * floats;
    }
}

// The FVF code and stride of a group's vertices: the material's vertex-shader format, or
// position, normal, colour and one coordinate pair per layer.
DWORD NodeFormat(const ZD_MATERIAL* material, int32_t* stride) {
    const ZD_VERTEX_SHADER* shader = ZD_MaterialVertexShader(material);
    const bool emptyText = shader && shader->vertexFormatText && !shader->vertexFormatText[0];
    if (shader && !emptyText) {
        int size = 0;
        DWORD fvf = ZD_ParseFVF(shader->vertexFormatText, &size);
        *stride = size;
        return fvf;
    }
    const int layers = builder.layerCount;
    *stride = 28 + 8 * layers;
    if (layers >= 1 && layers <= 8)
        return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE |
               ((DWORD)layers << D3DFVF_TEXCOUNT_SHIFT);
    return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
}

// The work arrays of a build for segments of at most `faces` faces: a node holds no more than
// three vertices a face, nor more than a node can take. The hash has a power of two of slots, at
// least twice the vertices, so probes stay short. False when memory runs out.
bool StartBuild(int64_t faces) {
    builder = TnlBuilder{};
    const int64_t most = 3 * faces;
    builder.capacity = (int32_t)(most < 1                          ? 1
                                 : most > ZD_TNL_MAX_NODE_VERTICES ? ZD_TNL_MAX_NODE_VERTICES
                                                                   : most);
    uint32_t slots = 16;
    while (slots < 2 * (uint32_t)builder.capacity) slots *= 2;
    builder.hashMask = slots - 1;
    builder.vertices =
        (ZD_TNL_WORK_VERTEX*)ZD_MALLOC(sizeof(ZD_TNL_WORK_VERTEX) * (size_t)builder.capacity);
    builder.slotOf = (int32_t*)ZD_MALLOC(sizeof(int32_t) * (size_t)builder.capacity);
    builder.hash = (int32_t*)ZD_MALLOC(sizeof(int32_t) * slots);
    return builder.vertices && builder.slotOf && builder.hash;
}

void EndBuild() {
    if (builder.vertices) ZD_FREE(builder.vertices);
    if (builder.slotOf) ZD_FREE(builder.slotOf);
    if (builder.hash) ZD_FREE(builder.hash);
    if (builder.indices) ZD_FREE(builder.indices);
    builder = TnlBuilder{};
}

// Makes a node of the current work and counts it into the segment.
void FlushNode(ZD_TNL_SEGMENT* tnl, ZD_TNL_GROUP* group) {
    ZD_MakeTnlNode(group, tnl->vertexCount);
    tnl->triangleCount += builder.indexCount / 3;
    tnl->vertexCount += builder.vertexCount;
    ClearNode();
}

// Exchanges faces i and j with their entries in the extra coordinate sets.
void SwapFaces(ZD_SEGMENT* seg, int32_t i, int32_t j) {
    ZD_FACE face = seg->faces[i];
    seg->faces[i] = seg->faces[j];
    seg->faces[j] = face;
    for (int32_t s = 0; s < seg->extraUVCount && s < 7; ++s) {
        float* set = seg->extraUV[s];
        if (!set) continue;
        float entry[6];
        memcpy(entry, set + 6 * (size_t)i, sizeof(entry));
        memcpy(set + 6 * (size_t)i, set + 6 * (size_t)j, sizeof(entry));
        memcpy(set + 6 * (size_t)j, entry, sizeof(entry));
    }
}

// Creates an index-set chain parallel to a group's nodes.
ZD_TNL_INDEX_SET* MakeSetChain(const ZD_TNL_GROUP& group) {
    const int32_t software = SoftwareFlag(TableMaterial(group.material));
    ZD_TNL_INDEX_SET* head = nullptr;
    ZD_TNL_INDEX_SET** link = &head;
    for (const ZD_TNL_NODE* node = group.nodes; node; node = node->next) {
        ZD_TNL_INDEX_SET* set = (ZD_TNL_INDEX_SET*)ZD_MALLOC(sizeof(ZD_TNL_INDEX_SET));
        if (!set) break;
        if (node->indexCount > 0) set->indexBuffer = MakeIndexBuffer(node->indexCount, software);
        *link = set;
        link = &set->next;
    }
    return head;
}

// Frees one table of an entity.
void FreeSetTable(ZD_ENTITY* e, int table) {
    ZD_TNL_INDEX_SET*** sets = e->indexSets[table];
    if (!sets) return;
    const ZD_OBJECT* obj = e->object;
    for (int32_t s = 0; obj && obj->tnl && s < obj->segmentCount; ++s) {
        if (!sets[s]) continue;
        for (int32_t g = 0; g < obj->tnl[s].groupCount; ++g) {
            for (ZD_TNL_INDEX_SET* set = sets[s][g]; set;) {
                ZD_TNL_INDEX_SET* next = set->next;
                ZD_ReleaseBuffer(set->indexBuffer);
                ZD_FREE(set);
                set = next;
            }
        }
        ZD_FREE(sets[s]);
    }
    ZD_FREE(sets);
    e->indexSets[table] = nullptr;
}

void BuildSegment(ZD_SEGMENT* seg, ZD_TNL_SEGMENT* tnl);

} // namespace

bool ZD_TypeIsPrelit(int32_t type) {
    const ZD_SHADING_TYPE_INFO* info = ZD_ShadingTypeInfo(type);
    return info && info->name && strstr(info->name, "RGB") != nullptr;
}

void ZD_SortFacesByMaterial(ZD_SEGMENT* seg) {
    const int32_t n = seg->faceCount;
    if (!seg->faces) return;
    for (int32_t gap = n / 2; gap >= 1; gap /= 2) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (int32_t i = 0; i < n - gap; ++i) {
                if (seg->faces[i].material > seg->faces[i + gap].material) {
                    SwapFaces(seg, i, i + gap);
                    exchanged = true;
                }
            }
        }
    }
}

int32_t ZD_AddTnlVertex(const ZD_TNL_WORK_VERTEX* vertex) {
    uint32_t hash = 0;
    const bool hashed = HashOf(*vertex, &hash);
    uint32_t slot = hash & builder.hashMask;
    if (hashed) {
        // Linear probing: the first equal vertex is the one a scan from the first would find,
        // since a vertex is only added when no equal one exists.
        for (; builder.hash[slot]; slot = (slot + 1) & builder.hashMask) {
            const int32_t index = builder.hash[slot] - 1;
            if (SameVertex(builder.vertices[index], *vertex)) return index;
        }
    }
    const int32_t index = builder.vertexCount++;
    builder.vertices[index] = *vertex;
    builder.slotOf[index] = hashed ? (int32_t)slot : -1;
    if (hashed) builder.hash[slot] = index + 1;
    return index;
}

void ZD_AddTnlFace(ZD_SEGMENT* seg, int32_t faceIndex) {
    const ZD_FACE& face = seg->faces[faceIndex];
    int32_t corners[3];
    for (int k = 0; k < 3; ++k) {
        // A corner that names no vertex of the segment leaves the face out.
        corners[k] = face.corner[k] ? (int32_t)(face.corner[k] - seg->vertices) : -1;
        if (!ValidCorner(seg, corners[k])) return;
    }
    int32_t indices[3];
    for (int k = 0; k < 3; ++k) {
        const ZD_VERTEX& vertex = seg->vertices[corners[k]];
        ZD_TNL_WORK_VERTEX w = {};
        w.x = vertex.x;
        w.y = vertex.y;
        w.z = vertex.z;
        w.nx = vertex.normal[0] / 1024.0f;
        w.ny = vertex.normal[1] / 1024.0f;
        w.nz = vertex.normal[2] / 1024.0f;
        const uint32_t c = face.colour[k];
        w.colour = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        w.u[0] = face.u[k];
        w.v[0] = face.v[k];
        for (int32_t s = 0; s + 1 < builder.layerCount; ++s) {
            const float* set = seg->extraUV[s];
            if (!set) continue;
            w.u[s + 1] = set[6 * (size_t)faceIndex + k];
            w.v[s + 1] = set[6 * (size_t)faceIndex + 3 + k];
        }
        w.segmentVertex = corners[k];
        indices[k] = ZD_AddTnlVertex(&w);
    }
    for (int k = 0; k < 3; ++k) AppendIndex(indices[k]);
}

void ZD_MakeTnlNode(ZD_TNL_GROUP* group, int32_t baseVertex) {
    const ZD_MATERIAL* material = TableMaterial(group->material);
    const int32_t count = builder.vertexCount, indices = builder.indexCount;
    ZD_TNL_NODE* node = (ZD_TNL_NODE*)ZD_MALLOC(sizeof(ZD_TNL_NODE));
    if (!node) return;
    int32_t stride = 0;
    node->fvf = NodeFormat(material, &stride);
    node->stride = stride;
    node->vertexCount = count;
    node->indexCount = indices;
    node->baseVertex = baseVertex;
    node->softwareProcessing = SoftwareFlag(material);
    node->indexCopy = (uint16_t*)ZD_MALLOC((size_t)(indices > 0 ? indices : 1) * 2);
    node->segmentVertex = (int32_t*)ZD_MALLOC((size_t)(count > 0 ? count : 1) * 4);
    if (node->indexCopy) memcpy(node->indexCopy, builder.indices, (size_t)indices * 2);
    node->vertexBuffer = MakeVertexBuffer(node->fvf, stride, count, node->softwareProcessing);
    node->indexBuffer = MakeIndexBuffer(indices, node->softwareProcessing);
    if (void* data = ZD_LockIndexBuffer(node->indexBuffer, indices * 2)) {
        memcpy(data, builder.indices, (size_t)indices * 2);
        ZD_UnlockBuffer(node->indexBuffer);
    }
    if (uint8_t* data = (uint8_t*)ZD_LockVertexBuffer(node->vertexBuffer)) {
        for (int32_t i = 0; i < count; ++i) {
            WriteVertex(data + (size_t)i * stride, node->fvf, stride, builder.vertices[i]);
            if (node->segmentVertex) node->segmentVertex[i] = builder.vertices[i].segmentVertex;
        }
        ZD_UnlockBuffer(node->vertexBuffer);
    }
    ZD_TNL_NODE** link = &group->nodes;
    while (*link) link = &(*link)->next;
    *link = node;
}

void ZD_BuildSegmentTnl(ZD_SEGMENT* seg, ZD_TNL_SEGMENT* tnl) {
    // Called alone, the build of one segment gets work data of its own.
    const bool ownWork = !builder.vertices;
    if (ownWork && !StartBuild(seg->faceCount)) {
        EndBuild();
        return;
    }
    builder.outOfMemory = false;
    BuildSegment(seg, tnl);
    if (ownWork) EndBuild();
}

namespace {

// The steps of ZD_BuildSegmentTnl with the work data in place.
void BuildSegment(ZD_SEGMENT* seg, ZD_TNL_SEGMENT* tnl) {
    ZD_SortFacesByMaterial(seg);
    int32_t groups = 0;
    for (int32_t f = 0; f < seg->faceCount; ++f)
        if (f == 0 || seg->faces[f].material != seg->faces[f - 1].material) ++groups;
    tnl->vertexCount = 0;
    tnl->triangleCount = 0;
    if (groups > 0) {
        tnl->groups = (ZD_TNL_GROUP*)ZD_MALLOC(sizeof(ZD_TNL_GROUP) * (size_t)groups);
        if (!tnl->groups) return;
        tnl->groupCount = groups;
    }
    const int32_t sets =
        seg->extraUVCount < 0 ? 0 : (seg->extraUVCount > 7 ? 7 : seg->extraUVCount);
    builder.layerCount = sets + 1;
    int32_t group = -1;
    for (int32_t f = 0; f < seg->faceCount && !builder.outOfMemory; ++f) {
        if (f == 0 || seg->faces[f].material != seg->faces[f - 1].material) {
            if (builder.vertexCount > 0) FlushNode(tnl, &tnl->groups[group]);
            ClearNode();
            ++group;
            tnl->groups[group].material = seg->faces[f].material;
            const ZD_MATERIAL* material = TableMaterial(seg->faces[f].material);
            builder.compareColour = material && ZD_TypeIsPrelit(material->shadingType);
        }
        ZD_AddTnlFace(seg, f);
        if (builder.vertexCount >= ZD_TNL_NODE_FLUSH) FlushNode(tnl, &tnl->groups[group]);
    }
    if (builder.vertexCount > 0 && !builder.outOfMemory) FlushNode(tnl, &tnl->groups[group]);
    ClearNode();
    seg->flags |= ZD_SEGMENT_HARDWARE;
}

} // namespace

void ZD_BuildObjectTnl(ZD_OBJECT* obj) {
    if (!obj || obj->segmentCount <= 0 || !obj->segments) return;
    obj->tnl = (ZD_TNL_SEGMENT*)ZD_MALLOC(sizeof(ZD_TNL_SEGMENT) * (size_t)obj->segmentCount);
    if (!obj->tnl) return;
    int64_t faces = 0;
    for (int32_t s = 0; s < obj->segmentCount; ++s)
        if (obj->segments[s].faceCount > faces) faces = obj->segments[s].faceCount;
    if (!StartBuild(faces)) {
        EndBuild();
        return;
    }
    for (int32_t s = 0; s < obj->segmentCount; ++s)
        ZD_BuildSegmentTnl(&obj->segments[s], &obj->tnl[s]);
    EndBuild();
}

void ZD_MakeTnlBuffers(ZD_OBJECT* obj) {
    if (!obj || !obj->tnl) return;
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        const ZD_TNL_SEGMENT& tnl = obj->tnl[s];
        for (int32_t g = 0; tnl.groups && g < tnl.groupCount; ++g) {
            for (ZD_TNL_NODE* node = tnl.groups[g].nodes; node; node = node->next) {
                if (!node->vertexData) continue;
                // A format the file got wrong would make the device read past each vertex: such
                // a node gets no buffers and is not drawn.
                const int bytes = FvfBytes(node->fvf);
                const bool usable = node->vertexCount > 0 && node->indexCount > 0 && bytes > 0 &&
                                    bytes <= node->stride;
                if (usable) {
                    node->vertexBuffer = MakeVertexBuffer(
                        node->fvf, node->stride, node->vertexCount, node->softwareProcessing);
                    if (void* data = ZD_LockVertexBuffer(node->vertexBuffer)) {
                        memcpy(data, node->vertexData,
                               (size_t)node->vertexCount * (size_t)node->stride);
                        ZD_UnlockBuffer(node->vertexBuffer);
                    }
                    node->indexBuffer = MakeIndexBuffer(node->indexCount, node->softwareProcessing);
                    if (void* data = ZD_LockIndexBuffer(node->indexBuffer, node->indexCount * 2)) {
                        memcpy(data, node->indexCopy, (size_t)node->indexCount * 2);
                        ZD_UnlockBuffer(node->indexBuffer);
                    }
                } else if (zdSettings.verbose) {
                    ZD_Log("LoadZDO: segment %d: a hardware-path node of format 0x%X and stride %d "
                           "is not drawn",
                           s, node->fvf, node->stride);
                }
                ZD_FREE(node->vertexData);
                node->vertexData = nullptr;
            }
        }
    }
}

void ZD_CreateEntityTnl(ZD_ENTITY* e) {
    if (!e || !e->object || !e->object->tnl) return;
    const ZD_OBJECT* obj = e->object;
    e->lodFactor = 0;
    for (int table = 0; table < 2; ++table) {
        ZD_TNL_INDEX_SET*** sets =
            (ZD_TNL_INDEX_SET***)ZD_MALLOC(sizeof(ZD_TNL_INDEX_SET**) * (size_t)obj->segmentCount);
        if (!sets) return;
        e->indexSets[table] = sets;
        for (int32_t s = 0; s < obj->segmentCount; ++s) {
            const ZD_TNL_SEGMENT& tnl = obj->tnl[s];
            if (tnl.groupCount <= 0 || !tnl.groups) continue;
            sets[s] =
                (ZD_TNL_INDEX_SET**)ZD_MALLOC(sizeof(ZD_TNL_INDEX_SET*) * (size_t)tnl.groupCount);
            if (!sets[s]) continue;
            for (int32_t g = 0; g < tnl.groupCount; ++g) sets[s][g] = MakeSetChain(tnl.groups[g]);
        }
    }
}

void ZD_FreeEntityTnl(ZD_ENTITY* e) {
    if (!e) return;
    e->lodFactor = 0;
    FreeSetTable(e, 0);
    FreeSetTable(e, 1);
}
