// The 3DS importer: a walk over the file's chunk tree that builds the object's segments,
// materials, cameras, hierarchy and key tracks, then the fix-ups that finish the object.
#include "import/importer_3ds.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/files/byte_cursor.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/textures/texture_table.h"
#include "import/camera_keys.h"
#include "import/import_state.h"
#include "import/object_fixups.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;

// Chunk ids of the file.
enum : uint16_t {
    kColourFloat = 0x0010,
    kColourBytes = 0x0011,
    kEditor = 0x3D3D,
    kNamedObject = 0x4000,
    kMesh = 0x4100,
    kVertices = 0x4110,
    kFaces = 0x4120,
    kFaceGroup = 0x4130,
    kMapping = 0x4140,
    kMeshMatrix = 0x4160,
    kCamera = 0x4700,
    kMain = 0x4D4D,
    kMapName = 0xA300,
    kMaterialName = 0xA000,
    kDiffuse = 0xA020,
    kTextureMap = 0xA200,
    kReflectionMap = 0xA220,
    kMaterial = 0xAFFF,
    kKeyframer = 0xB000,
    kObjectNode = 0xB002,
    kCameraNode = 0xB003,
    kTargetNode = 0xB004,
    kKeyframerHeader = 0xB00A,
    kNodeHeader = 0xB010,
    kPivot = 0xB013,
    kPositionTrack = 0xB020,
    kRotationTrack = 0xB021,
    kScaleTrack = 0xB022,
    kFovTrack = 0xB023,
    kRollTrack = 0xB024,
    kNodeId = 0xB030,
};

// One chunk: its id, the file offset of its header, and a cursor over its data and children
// (whose offsets are the file's, and whose size is the chunk's end). Every read of the file goes
// through such a cursor, so it never leaves the chunk it belongs to.
struct Chunk {
    uint16_t id;
    int32_t start;
    ZD_BYTE_CURSOR bytes;
};

// What one load keeps beside the shared import state. The keyframer's lookups go through
// indexes, so that a hierarchy of thousands of nodes costs n log n, not n squared: segments by
// name and by node id, the last child of each segment, and the tree each segment is in.
struct Load {
    int32_t capacity = 0;            // segment records allocated for the object
    std::vector<int32_t> nodeIds;    // per segment: its keyframer node id, -1 none
    std::vector<uint8_t> keyed;      // per segment: a keyframer node selected it
    std::vector<ZD_CAMERA*> cameras; // cameras this load added to the list
    std::unordered_map<std::string, int32_t> firstNamed; // the first segment of each name
    std::set<std::pair<int32_t, int32_t>> byNodeId;      // (node id, segment) for ids not -1
    std::vector<int32_t> lastChild;                      // per segment: its last child, -1 none
    // Per segment: a union-find link towards the representative of its tree, and for each
    // representative the tree's root segment.
    std::vector<int32_t> treeLink;
    std::vector<int32_t> treeRoot;
    bool failed = false;
};

// Per mesh: the mapping coordinates read and the import material of each face (-1 none).
struct MeshScratch {
    std::vector<float> uv;
    std::vector<int16_t> faceMaterial;
};

// The file offset of the chunk's end.
int32_t End(const Chunk& c) {
    return (int32_t)c.bytes.size;
}

// Bytes of the chunk after the read position.
int32_t BytesLeft(const Chunk& c) {
    return (int32_t)c.bytes.Left();
}

bool Has(const Chunk& c, int32_t bytes) {
    return BytesLeft(c) >= bytes;
}

// The next `bytes` bytes of the chunk, consumed; the caller made sure they are there.
const uint8_t* Take(Chunk& c, int32_t bytes) {
    return c.bytes.Take(bytes);
}

// Typed reads of the chunk's next field; past its end they give 0 (callers check first).
uint16_t ReadWord(Chunk& c) {
    uint32_t value = 0;
    c.bytes.U16(&value);
    return (uint16_t)value;
}

uint32_t ReadDword(Chunk& c) {
    uint32_t value = 0;
    c.bytes.U32(&value);
    return value;
}

float ReadFloat(Chunk& c) {
    float value = 0;
    c.bytes.F32(&value);
    return value;
}

float FloatAt(const uint8_t* p, int i) {
    return ZD_GetF32LE(p + 4 * i);
}

uint16_t WordAt(const uint8_t* p, int i) {
    return (uint16_t)ZD_GetU16LE(p + 2 * i);
}

// Refuses the file with the first reason found (printf-style); returns false.
__attribute__((format(printf, 2, 3))) bool Fail(Load& load, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ZD_SetFirstImportError(&load.failed, format, args);
    va_end(args);
    return false;
}

// Refuses the chunk unless its n values are finite numbers: an object file holds no others.
// Values that the import's scale multiplied (`scaled`) may be infinite although the file's are
// finite: the scale is named then.
bool Finite(Load& load, const Chunk& c, const float* v, int n, bool scaled = false) {
    for (int i = 0; i < n; i++) {
        if (std::isfinite(v[i])) continue;
        if (scaled)
            return Fail(load,
                        "The 3DS file cannot be imported at the scale %g: chunk 0x%04X at byte %d "
                        "holds a value that becomes infinite at that scale.",
                        zdImport.scale, c.id, c.start);
        return Fail(load,
                    "The 3DS file is damaged: chunk 0x%04X at byte %d holds a number that is "
                    "infinite or not a number.",
                    c.id, c.start);
    }
    return true;
}

bool OutOfMemory(Load& load) {
    return Fail(load, "Not enough memory to read the 3DS file.");
}

// Reads the header of the parent's next child; false at the parent's end. A child shorter than
// its own header, one that runs past its parent's end, or stray bytes too few for a header
// mean a damaged or cut file: it is refused with the place, as a silent end of the walk would
// open it as an object missing what followed. Strings inside the child are not read past its
// end.
bool NextChild(Load& load, Chunk& parent, Chunk* c) {
    const int32_t at = (int32_t)parent.bytes.at;
    if (parent.bytes.Left() <= 0) return false;
    const uint8_t* header = parent.bytes.Peek(6);
    if (!header)
        return Fail(load,
                    "The 3DS file is damaged: chunk 0x%04X at byte %d ends in %d stray bytes at "
                    "byte %d.",
                    parent.id, parent.start, BytesLeft(parent), at);
    c->id = (uint16_t)ZD_GetU16LE(header);
    const uint32_t length = ZD_GetU32LE(header + 2);
    if (length < 6)
        return Fail(load,
                    "The 3DS file is damaged: chunk 0x%04X at byte %d gives a length of %u bytes, "
                    "less than its own header.",
                    c->id, at, length);
    if (!parent.bytes.Part(length, &c->bytes))
        return Fail(load,
                    "The 3DS file is damaged: chunk 0x%04X at byte %d is %u bytes long and runs "
                    "past the end of chunk 0x%04X at byte %d.",
                    c->id, at, length, parent.id, End(parent));
    c->start = at;
    c->bytes.Take(6);
    return true;
}

// Hands each child of the chunk (from the read position on) to `handle`; the chunk's position
// is then past the child, whatever the handler read of it.
template <typename Handler> void Walk(Load& load, Chunk& parent, Handler&& handle) {
    Chunk c = {};
    while (!load.failed && NextChild(load, parent, &c)) handle(c);
}

// A string of the chunk, cleaned into an identifier (the buffer has room for the 'N' a leading
// digit gets).
void ReadCleanName(Chunk& c, char out[ZD_IMPORT_NAME_SIZE + 1]) {
    strcpy(out, ZD_ImportTakeString(&c.bytes));
    ZD_CleanImportName(out);
}

char* CopyString(const char* text) {
    const size_t length = strlen(text);
    char* copy = (char*)ZD_MALLOC(length + 1);
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

ZD_SEGMENT* Segment(int32_t index) {
    return &zdImport.object->segments[index];
}

// Makes room for one more segment. The array moves, so every link is re-pointed to the record
// of the same index.
bool GrowSegments(Load& load) {
    ZD_OBJECT* obj = zdImport.object;
    const int32_t capacity = load.capacity ? load.capacity * 2 : 16;
    ZD_SEGMENT* fresh = (ZD_SEGMENT*)ZD_MALLOC((size_t)capacity * sizeof(ZD_SEGMENT));
    if (!fresh) return OutOfMemory(load);
    ZD_SEGMENT* old = obj->segments;
    if (old) {
        memcpy(fresh, old, (size_t)obj->segmentCount * sizeof(ZD_SEGMENT));
        auto move = [&](ZD_SEGMENT*& link) {
            if (link) link = fresh + (link - old);
        };
        for (int32_t i = 0; i < obj->segmentCount; i++) {
            move(fresh[i].child);
            move(fresh[i].sibling);
            move(fresh[i].parent);
        }
        move(zdImport.currentSegment);
        ZD_FREE(old);
    }
    obj->segments = fresh;
    load.capacity = capacity;
    return true;
}

// A new zeroed segment at the end of the object's array with the name, identity matrices and no
// node id; -1 when the object has its most segments or memory runs out.
int32_t AppendSegment(Load& load, const char* name) {
    ZD_OBJECT* obj = zdImport.object;
    if (obj->segmentCount >= ZD_IMPORT_MAX_SEGMENTS) return -1;
    if (obj->segmentCount == load.capacity && !GrowSegments(load)) return -1;
    const int32_t index = obj->segmentCount;
    ZD_SEGMENT* seg = Segment(index);
    memset(seg, 0, sizeof(*seg));
    obj->segmentCount++;
    load.nodeIds.push_back(-1);
    load.keyed.push_back(0);
    load.lastChild.push_back(-1);
    load.treeLink.push_back(index);
    load.treeRoot.push_back(index);
    load.firstNamed.emplace(name, index);
    seg->index = index;
    ZD_MatrixIdentity(&seg->world);
    ZD_MatrixIdentity(&seg->local);
    seg->name = CopyString(name);
    if (!seg->name) {
        OutOfMemory(load);
        return -1;
    }
    return index;
}

// Zeroed arrays of n vertices and their work records, each vertex pointing at its record.
bool AllocVertices(Load& load, ZD_SEGMENT* seg, int32_t n) {
    if (seg->vertices) ZD_FREE(seg->vertices);
    if (seg->work) ZD_FREE(seg->work);
    seg->vertices = nullptr;
    seg->work = nullptr;
    seg->vertexCount = 0;
    if (n <= 0) return true;
    seg->vertices = (ZD_VERTEX*)ZD_MALLOC((size_t)n * sizeof(ZD_VERTEX));
    seg->work = (ZD_SCREEN_VERTEX*)ZD_MALLOC((size_t)n * sizeof(ZD_SCREEN_VERTEX));
    if (!seg->vertices || !seg->work) return OutOfMemory(load);
    seg->vertexCount = n;
    for (int32_t i = 0; i < n; i++) seg->vertices[i].work = &seg->work[i];
    return true;
}

// ---- Editor data -------------------------------------------------------------------------

void ReadVertices(Load& load, ZD_SEGMENT* seg, Chunk& c) {
    if (!Has(c, 2)) return;
    int32_t n = ReadWord(c);
    if (n > BytesLeft(c) / 12) n = BytesLeft(c) / 12;
    if (!AllocVertices(load, seg, n)) return;
    const uint8_t* p = Take(c, n * 12);
    for (int32_t i = 0; i < n; i++) {
        ZD_VERTEX& v = seg->vertices[i];
        v.x = FloatAt(p, 3 * i);
        v.y = FloatAt(p, 3 * i + 1);
        v.z = FloatAt(p, 3 * i + 2);
        if (!Finite(load, c, &v.x, 3)) return;
    }
}

// The table slot and import index of a group's material: this import's own material of that
// name first, then any material of the table; material 0 when there is none.
void FindGroupMaterial(const char* name, int32_t* slot, int32_t* importIndex) {
    *importIndex = -1;
    for (int32_t i = 0; i < zdImport.importMaterialCount && i < ZD_IMPORT_MATERIALS; i++) {
        const int32_t s = zdImport.materialSlot[i];
        if (s >= 0 && strcasecmp(zdMaterials.materials[s].name, name) == 0) {
            *slot = s;
            *importIndex = i;
            return;
        }
    }
    const int32_t found = ZD_FindMaterial(name);
    *slot = found >= 0 ? found : 0;
}

void ReadFaceGroup(ZD_SEGMENT* seg, MeshScratch& scratch, Chunk& c) {
    char name[ZD_IMPORT_NAME_SIZE + 1];
    ReadCleanName(c, name);
    name[ZD_MATERIAL_NAME_LENGTH] = 0; // as the material's record was named
    if (!Has(c, 2)) return;
    int32_t slot, importIndex;
    FindGroupMaterial(name, &slot, &importIndex);
    int32_t n = ReadWord(c);
    if (n > BytesLeft(c) / 2) n = BytesLeft(c) / 2;
    const uint8_t* p = Take(c, n * 2);
    for (int32_t i = 0; i < n; i++) {
        const uint16_t f = WordAt(p, i);
        if (f >= seg->faceCount) continue; // names no face of this mesh
        seg->faces[f].material = seg->faces[f].material2 = (uint16_t)slot;
        scratch.faceMaterial[f] = (int16_t)importIndex;
    }
}

void ReadFaces(Load& load, ZD_SEGMENT* seg, MeshScratch& scratch, Chunk& c) {
    if (!Has(c, 2)) return;
    int32_t n = ReadWord(c);
    if (n > BytesLeft(c) / 8) n = BytesLeft(c) / 8;
    if (seg->faces) ZD_FREE(seg->faces);
    seg->faces = nullptr;
    seg->faceCount = 0;
    scratch.faceMaterial.assign((size_t)n, -1);
    if (n > 0) {
        seg->faces = (ZD_FACE*)ZD_MALLOC((size_t)n * sizeof(ZD_FACE));
        if (!seg->faces) {
            OutOfMemory(load);
            return;
        }
    }
    seg->faceCount = n;
    const uint8_t* p = Take(c, n * 8);
    for (int32_t i = 0; i < n; i++) {
        ZD_FACE& f = seg->faces[i];
        const uint16_t flags = WordAt(p, 4 * i + 3);
        for (int k = 0; k < 3; k++) f.cornerIndex[k] = WordAt(p, 4 * i + k);
        f.flags =
            (uint8_t)(((flags & 4) ? ZD_FACE_EDGE_12 : 0) | ((flags & 2) ? ZD_FACE_EDGE_01 : 0) |
                      ((flags & 1) ? ZD_FACE_EDGE_20 : 0));
        f.extra = flags;
    }
    Walk(load, c, [&](Chunk& child) {
        if (child.id == kFaceGroup) ReadFaceGroup(seg, scratch, child);
    });
}

void ReadMapping(Load& load, MeshScratch& scratch, Chunk& c) {
    if (!Has(c, 2)) return;
    int32_t n = ReadWord(c);
    if (n > BytesLeft(c) / 8) n = BytesLeft(c) / 8;
    const uint8_t* p = Take(c, n * 8);
    scratch.uv.resize((size_t)n * 2);
    for (int32_t i = 0; i < n; i++) {
        scratch.uv[2 * i] = FloatAt(p, 2 * i);
        scratch.uv[2 * i + 1] = 1.0f - FloatAt(p, 2 * i + 1);
        if (!Finite(load, c, &scratch.uv[2 * i], 2)) return;
    }
}

void ReadMeshMatrix(Load& load, ZD_SEGMENT* seg, Chunk& c) {
    if (!Has(c, 48)) return;
    const uint8_t* p = Take(c, 48);
    ZD_MatrixIdentity(&seg->world);
    for (int r = 0; r < 4; r++)
        for (int k = 0; k < 3; k++) seg->world.m[4 * r + k] = FloatAt(p, 3 * r + k);
    if (!Finite(load, c, seg->world.m, 16)) return;
    ZD_MatrixInverse(&seg->local, &seg->world);
}

// The texture of a material's texture map, or null.
const ZD_TEXTURE* MapTexture(int32_t importIndex) {
    if (importIndex < 0) return nullptr;
    const int32_t t = zdImport.textureMap[importIndex];
    if (t < 0 || t >= zdTextures.textureCapacity || !zdTextures.textureTable) return nullptr;
    return &zdTextures.textureTable[t];
}

// Checks the corners against the vertices and points the faces at them; puts the mapping
// coordinates into the work records and onto the faces of textured materials.
bool FinishMesh(Load& load, ZD_SEGMENT* seg, MeshScratch& scratch) {
    for (int32_t i = 0; i < seg->faceCount; i++) {
        ZD_FACE& f = seg->faces[i];
        for (int k = 0; k < 3; k++) {
            if (f.cornerIndex[k] >= seg->vertexCount)
                return Fail(
                    load, "The mesh \"%s\" has a face whose corner %d names vertex %d of only %d.",
                    seg->name, k, f.cornerIndex[k], seg->vertexCount);
            f.corner[k] = &seg->vertices[f.cornerIndex[k]];
        }
    }
    const int32_t mapped = (int32_t)(scratch.uv.size() / 2);
    for (int32_t v = 0; v < seg->vertexCount && v < mapped; v++) {
        seg->work[v].u = scratch.uv[2 * v];
        seg->work[v].v = scratch.uv[2 * v + 1];
    }
    // Faces outside every group, or in a group of no material of this import, show material 0:
    // they are mapped by this import's material in slot 0, when there is one.
    int16_t slotZero = -1;
    for (int32_t i = 0; i < zdImport.importMaterialCount && i < ZD_IMPORT_MATERIALS; i++)
        if (zdImport.materialSlot[i] == 0) slotZero = (int16_t)i;
    for (int32_t i = 0; i < seg->faceCount; i++) {
        ZD_FACE& f = seg->faces[i];
        int32_t material = scratch.faceMaterial[i];
        if (material < 0 && f.material == 0) material = slotZero;
        const ZD_TEXTURE* texture = MapTexture(material);
        if (!texture) continue;
        for (int k = 0; k < 3; k++) {
            const ZD_SCREEN_VERTEX* w = f.corner[k]->work;
            f.u[k] = w->u * texture->uScale * 255.0f;
            f.v[k] = w->v * texture->vScale * 255.0f;
        }
    }
    return true;
}

void ReadMesh(Load& load, Chunk& mesh) {
    const int32_t index = AppendSegment(load, zdImport.objectName);
    if (index < 0) return;
    zdImport.currentSegment = Segment(index);
    MeshScratch scratch;
    Walk(load, mesh, [&](Chunk& c) {
        ZD_SEGMENT* seg = Segment(index);
        switch (c.id) {
        case kVertices:
            ReadVertices(load, seg, c);
            break;
        case kFaces:
            ReadFaces(load, seg, scratch, c);
            break;
        case kMapping:
            ReadMapping(load, scratch, c);
            break;
        case kMeshMatrix:
            ReadMeshMatrix(load, seg, c);
            break;
        }
    });
    if (!load.failed) FinishMesh(load, Segment(index), scratch);
}

void ReadCamera(Load& load, Chunk& c) {
    if (!Has(c, 24)) return;
    const uint8_t* p = Take(c, 24);
    float place[6], scaled[6];
    for (int i = 0; i < 6; i++) {
        place[i] = FloatAt(p, i);
        scaled[i] = place[i] * zdImport.scale;
    }
    if (!Finite(load, c, place, 6) || !Finite(load, c, scaled, 6, true)) return;
    ZD_CAMERA* cam = ZD_AllocCamera();
    if (!cam) {
        OutOfMemory(load);
        return;
    }
    ZD_InitCamera(cam);
    cam->flags = ZD_CAMERA_TARGET_MODE;
    ZD_SetCameraName(cam, zdImport.objectName);
    // Like its keys and every mesh, the camera is turned from the file's z-up axes into the
    // engine's y-up ones: in file axis order it would not look at what the file shows it.
    const float s = zdImport.scale;
    ZD_SetCameraPosition(cam, FloatAt(p, 0) * s, FloatAt(p, 2) * s, FloatAt(p, 1) * s);
    ZD_SetCameraTarget(cam, FloatAt(p, 3) * s, FloatAt(p, 5) * s, FloatAt(p, 4) * s);
    ZD_UpdateCameraDirection(cam);
    ZD_AddCamera(cam);
    load.cameras.push_back(cam);
    zdImport.currentCamera = cam;
}

void ReadNamedObject(Load& load, Chunk& object) {
    char name[ZD_IMPORT_NAME_SIZE + 1];
    ReadCleanName(object, name);
    strcpy(zdImport.objectName, name);
    Walk(load, object, [&](Chunk& c) {
        if (c.id == kMesh)
            ReadMesh(load, c);
        else if (c.id == kCamera)
            ReadCamera(load, c);
    });
}

// ---- Materials -------------------------------------------------------------------------

void NameMaterial(Load& load, int32_t n, Chunk& c) {
    char name[ZD_IMPORT_NAME_SIZE + 1];
    ReadCleanName(c, name);
    if (zdImport.options & ZD_IMPORT_NO_MATERIAL_NAMES) return;
    name[ZD_MATERIAL_NAME_LENGTH] = 0; // the record's name field
    if (!name[0]) return;              // a nameless record would be a free slot
    if (zdImport.materialSlot[n] >= 0) {
        ZD_SetMaterialName(&zdMaterials.materials[zdImport.materialSlot[n]], name);
        return;
    }
    ZD_MATERIAL m = {};
    ZD_SetMaterialName(&m, name);
    m.colour[0] = m.colour[1] = m.colour[2] = 255.0f;
    const int32_t slot = ZD_AddMaterial(&m);
    if (slot < 0) {
        OutOfMemory(load);
        return;
    }
    zdImport.materialSlot[n] = slot;
}

void ReadDiffuse(Load& load, int32_t n, Chunk& diffuse) {
    const int32_t entry = zdImport.paletteStart + n;
    Walk(load, diffuse, [&](Chunk& c) {
        if (entry < 0 || entry > 255) return;
        uint8_t* colour = zdImport.palette[entry];
        if (c.id == kColourBytes && Has(c, 3)) {
            const uint8_t* p = Take(c, 3);
            for (int k = 0; k < 3; k++) colour[k] = p[k] / 4;
        } else if (c.id == kColourFloat && Has(c, 12)) {
            const uint8_t* p = Take(c, 12);
            for (int k = 0; k < 3; k++) {
                float v = FloatAt(p, k) * 255.0f;
                // Out-of-range and non-numeric components are kept inside the byte.
                v = v >= 0.0f ? (v <= 255.0f ? v : 255.0f) : 0.0f;
                colour[k] = (uint8_t)((int)v / 4);
            }
        }
    });
}

// Loads the map named by each 0xA300 child; returns the last texture index (-1 none).
int32_t ReadMap(Load& load, Chunk& map, bool stageZero) {
    int32_t result = -1;
    Walk(load, map, [&](Chunk& c) {
        if (c.id != kMapName) return;
        char name[ZD_IMPORT_NAME_SIZE];
        strcpy(name, ZD_ImportTakeString(&c.bytes));
        if (zdImport.options & ZD_IMPORT_NO_TEXTURE_MAPS) return;
        ZD_ReplaceImportExtension(name);
        if (stageZero) ZD_SetTextureStage(0);
        // A map the user's file names but the disk lacks never ends the program: the material
        // keeps the map's name in a record without image, so a save does not drop it.
        const uint8_t fatal = zdSettings.missingTextureFatal;
        zdSettings.missingTextureFatal = 0;
        result = ZD_LoadTextureKeepingName(name);
        zdSettings.missingTextureFatal = fatal;
    });
    return result;
}

void ReadMaterial(Load& load, Chunk& material) {
    const int32_t n = zdImport.importMaterialCount;
    // The import's tables end here: later materials are read past.
    if (n >= ZD_IMPORT_MATERIALS) return;
    Walk(load, material, [&](Chunk& c) {
        switch (c.id) {
        case kMaterialName:
            NameMaterial(load, n, c);
            break;
        case kDiffuse:
            ReadDiffuse(load, n, c);
            break;
        case kTextureMap:
            zdImport.textureMap[n] = ReadMap(load, c, true);
            break;
        case kReflectionMap:
            zdImport.reflectionMap[n] = ReadMap(load, c, false);
            if (zdImport.currentSegment) zdImport.currentSegment->flags |= ZD_SEGMENT_TURN_NORMALS;
            break;
        }
    });
    zdImport.importMaterialCount = n + 1;
}

void ReadEditor(Load& load, Chunk& editor) {
    Walk(load, editor, [&](Chunk& c) {
        if (c.id == kNamedObject)
            ReadNamedObject(load, c);
        else if (c.id == kMaterial)
            ReadMaterial(load, c);
    });
}

// ---- Keyframer -------------------------------------------------------------------------

// A key's frame, flags and the tension, continuity, bias and ease values its flags announce.
struct KeyHeader {
    int32_t frame;
    int32_t flags;
    float tcb[5];
};

// Reads one key header and checks that `values` floats follow it inside the chunk; a header
// whose values are no finite numbers refuses the file.
bool ReadKeyHeader(Load& load, Chunk& c, KeyHeader* k, int values) {
    if (!Has(c, 6)) return false;
    k->frame = (int32_t)ReadDword(c);
    k->flags = ReadWord(c);
    int extra = 0;
    for (int b = 0; b < 5; b++) extra += (k->flags >> b) & 1;
    if (!Has(c, 4 * (extra + values))) return false;
    for (int b = 0; b < 5; b++) k->tcb[b] = (k->flags & (1 << b)) ? ReadFloat(c) : 0.0f;
    if (!Finite(load, c, k->tcb, 5)) return false;
    if (k->frame > zdImport.maxKeyFrame) zdImport.maxKeyFrame = k->frame;
    return true;
}

// Reads n values of a key, refusing the file unless they are finite numbers.
bool ReadKeyValues(Load& load, Chunk& c, float* out, int n) {
    for (int i = 0; i < n; i++) out[i] = ReadFloat(c);
    return Finite(load, c, out, n);
}

// Reads a track's head and gives its key count, kept to what the chunk can hold.
int32_t ReadTrackHead(Chunk& c, int values) {
    if (!Has(c, 14)) return 0;
    ReadWord(c);
    ReadDword(c);
    ReadDword(c);
    const uint32_t n = ReadDword(c);
    const uint32_t most = (uint32_t)BytesLeft(c) / (uint32_t)(6 + 4 * values);
    return (int32_t)(n < most ? n : most);
}

template <typename Key> void CopyHeader(Key& key, const KeyHeader& h) {
    key.frame = h.frame;
    key.flags = h.flags;
    key.tension = h.tcb[0];
    key.continuity = h.tcb[1];
    key.bias = h.tcb[2];
    key.easeTo = h.tcb[3];
    key.easeFrom = h.tcb[4];
}

// A new key array of n records for one of the segment's tracks, the old one freed.
template <typename Key> Key* ReplaceTrack(Load& load, Key*& keys, int32_t& count, int32_t n) {
    if (count > 0 && keys) ZD_FREE(keys);
    keys = nullptr;
    count = 0;
    if (n <= 0) return nullptr;
    keys = (Key*)ZD_MALLOC((size_t)n * sizeof(Key));
    if (!keys) OutOfMemory(load);
    return keys;
}

// Ends a track after `read` keys; an array without keys goes, as the segment owns key arrays
// only while their count is positive.
template <typename Key> void EndTrack(Key*& keys, int32_t& count, int32_t read) {
    count = read;
    if (read > 0) return;
    ZD_FREE(keys);
    keys = nullptr;
}

void ReadVectorTrack(Load& load, ZD_SEGMENT* seg, Chunk& c, bool position) {
    const int32_t n = ReadTrackHead(c, 3);
    int32_t& count = position ? seg->positionKeyCount : seg->scaleKeyCount;
    ZD_VECTOR_KEY*& keys = position ? seg->positionKeys : seg->scaleKeys;
    if (!ReplaceTrack(load, keys, count, n)) return;
    const float s = position ? zdImport.scale : 1.0f;
    float offset[3] = {0, 0, 0};
    if (position && seg->parent) memcpy(offset, seg->parent->pivot, sizeof(offset));
    int32_t read = 0;
    KeyHeader h;
    float xyz[3];
    while (read < n && ReadKeyHeader(load, c, &h, 3) && ReadKeyValues(load, c, xyz, 3)) {
        ZD_VECTOR_KEY& k = keys[read++];
        CopyHeader(k, h);
        k.value[0] = xyz[0] * s + offset[0];
        k.value[1] = xyz[2] * s + offset[1];
        k.value[2] = xyz[1] * s + offset[2];
        if (!Finite(load, c, k.value, 3, true)) break;
    }
    EndTrack(keys, count, read);
}

void ReadRotationTrack(Load& load, ZD_SEGMENT* seg, Chunk& c) {
    const int32_t n = ReadTrackHead(c, 4);
    if (!ReplaceTrack(load, seg->rotationKeys, seg->rotationKeyCount, n)) return;
    int32_t read = 0;
    KeyHeader h;
    float values[4];
    while (read < n && ReadKeyHeader(load, c, &h, 4) && ReadKeyValues(load, c, values, 4)) {
        ZD_ROTATION_KEY& k = seg->rotationKeys[read++];
        CopyHeader(k, h);
        ZD_VECTOR axis;
        axis.x = values[1];
        axis.z = values[2];
        axis.y = values[3];
        ZD_QuatFromAxisAngle(&k.delta, &axis, -values[0]);
    }
    EndTrack(seg->rotationKeys, seg->rotationKeyCount, read);
}

// The representative of the tree a segment is in.
int32_t TreeOf(Load& load, int32_t index) {
    std::vector<int32_t>& link = load.treeLink;
    while (link[(size_t)index] != index) {
        link[(size_t)index] = link[(size_t)link[(size_t)index]];
        index = link[(size_t)index];
    }
    return index;
}

// Gives a segment a node id, or takes its id away (-1).
void SetNodeId(Load& load, int32_t index, int32_t nodeId) {
    int32_t& id = load.nodeIds[(size_t)index];
    if (id != -1) load.byNodeId.erase({id, index});
    id = nodeId;
    if (id != -1) load.byNodeId.insert({id, index});
}

// Appends the segment as the last child of the first segment with that node id. A parent id
// that no segment has leaves it a root; a segment that has a parent already is not moved, and a
// segment never goes under itself or one of its own descendants.
void LinkToParent(Load& load, int32_t index, int32_t parentId) {
    ZD_CountWorkSteps(1);
    const auto first = load.byNodeId.lower_bound({parentId, INT32_MIN});
    if (first == load.byNodeId.end() || first->first != parentId) return;
    const int32_t p = first->second;
    ZD_SEGMENT *seg = Segment(index), *parent = Segment(p);
    // Without a parent the segment is the root of its tree: the parent lies under it exactly when
    // the parent's tree is the segment's.
    if (seg->parent) return;
    const int32_t tree = TreeOf(load, p);
    if (load.treeRoot[(size_t)tree] == index) return;
    const int32_t last = load.lastChild[(size_t)p];
    if (last < 0)
        parent->child = seg;
    else
        Segment(last)->sibling = seg;
    load.lastChild[(size_t)p] = index;
    seg->parent = parent;
    seg->flags |= ZD_SEGMENT_HAS_PARENT;
    load.treeLink[(size_t)TreeOf(load, index)] = tree;
}

// A dummy node's segment: one vertex at the origin, no faces.
int32_t AppendDummy(Load& load, const char* name) {
    const int32_t index = AppendSegment(load, name);
    if (index < 0 || !AllocVertices(load, Segment(index), 1)) return -1;
    return index;
}

// The node header selects (or, for a dummy, makes) the node's segment; -1 for none.
int32_t ReadNodeHeader(Load& load, Chunk& c, int32_t nodeId) {
    char name[ZD_IMPORT_NAME_SIZE + 1];
    ReadCleanName(c, name);
    int32_t parentId = -1;
    if (Has(c, 6)) {
        ReadWord(c);
        ReadWord(c);
        parentId = (int16_t)ReadWord(c);
    }
    ZD_CountWorkSteps(1);
    int32_t index = -1;
    if (strcmp(name, "___dummy") == 0 || strcmp(name, "___DUMMY") == 0) {
        index = AppendDummy(load, name);
    } else {
        const auto found = load.firstNamed.find(name);
        if (found != load.firstNamed.end()) index = found->second;
    }
    if (index < 0) return -1;
    SetNodeId(load, index, nodeId);
    load.keyed[index] = 1;
    if (parentId != -1) LinkToParent(load, index, parentId);
    zdImport.currentSegment = Segment(index);
    return index;
}

void ReadObjectNode(Load& load, Chunk& node) {
    int32_t nodeId = -1;
    int32_t index = -1;
    Walk(load, node, [&](Chunk& c) {
        if (c.id == kNodeId) {
            if (Has(c, 2)) nodeId = (int16_t)ReadWord(c);
            return;
        }
        if (c.id == kNodeHeader) {
            index = ReadNodeHeader(load, c, nodeId);
            return;
        }
        if (index < 0) return; // the node selects no segment: its data is ignored
        ZD_SEGMENT* seg = Segment(index);
        switch (c.id) {
        case kPivot:
            if (nodeId >= 0 && Has(c, 12)) {
                const uint8_t* p = Take(c, 12);
                const float s = zdImport.scale;
                const float file[3] = {FloatAt(p, 0), FloatAt(p, 1), FloatAt(p, 2)};
                seg->pivot[0] = file[0] * s;
                seg->pivot[1] = file[2] * s;
                seg->pivot[2] = file[1] * s;
                if (Finite(load, c, file, 3)) Finite(load, c, seg->pivot, 3, true);
            }
            break;
        case kPositionTrack:
            ReadVectorTrack(load, seg, c, true);
            break;
        case kRotationTrack:
            ReadRotationTrack(load, seg, c);
            break;
        case kScaleTrack:
            ReadVectorTrack(load, seg, c, false);
            break;
        }
    });
}

// Which channel a camera track fills.
enum CameraChannel { kCamPosition, kCamTarget, kCamFov, kCamRoll };

// Grows the camera's key array to n keys (the new ones zeroed); the camera keeps the longest
// track's count.
bool GrowCameraKeys(Load& load, ZD_CAMERA* cam, int32_t n) {
    if (n <= cam->keyCount) return true;
    ZD_CAMERA_KEY* keys = (ZD_CAMERA_KEY*)ZD_MALLOC((size_t)n * sizeof(ZD_CAMERA_KEY));
    if (!keys) return OutOfMemory(load);
    if (cam->keys) {
        memcpy(keys, cam->keys, (size_t)cam->keyCount * sizeof(ZD_CAMERA_KEY));
        ZD_FREE(cam->keys);
    }
    cam->keys = keys;
    cam->keyCount = n;
    return true;
}

void ReadCameraTrack(Load& load, ZD_CAMERA* cam, Chunk& c, CameraChannel channel) {
    const int values = channel == kCamPosition || channel == kCamTarget ? 3 : 1;
    const int32_t n = ReadTrackHead(c, values);
    if (!GrowCameraKeys(load, cam, n)) return;
    const float s = zdImport.scale;
    KeyHeader h;
    float file[3];
    for (int32_t i = 0;
         i < n && ReadKeyHeader(load, c, &h, values) && ReadKeyValues(load, c, file, values); i++) {
        ZD_CAMERA_KEY& k = cam->keys[i];
        CopyHeader(k, h);
        if (values == 3) {
            float* out = channel == kCamPosition ? k.position : k.target;
            out[0] = file[0] * s;
            out[1] = file[2] * s;
            out[2] = file[1] * s;
            if (!Finite(load, c, out, 3, true)) break;
        } else if (channel == kCamFov) {
            k.fov = file[0] * kDegreesToRadians;
        } else {
            k.roll = file[0];
        }
    }
}

void ReadCameraNode(Load& load, Chunk& node, bool target) {
    // Camera tracks without a camera object have nowhere to go.
    ZD_CAMERA* cam = zdImport.currentCamera;
    if (!cam) return;
    Walk(load, node, [&](Chunk& c) {
        switch (c.id) {
        case kPositionTrack:
            ReadCameraTrack(load, cam, c, target ? kCamTarget : kCamPosition);
            break;
        case kFovTrack:
            ReadCameraTrack(load, cam, c, kCamFov);
            break;
        case kRollTrack:
            ReadCameraTrack(load, cam, c, kCamRoll);
            break;
        }
    });
}

void ReadKeyframer(Load& load, Chunk& keyframer) {
    bool first = true;
    Walk(load, keyframer, [&](Chunk& c) {
        if (first) {
            first = false;
            if (c.id != kKeyframerHeader) Fail(load, "Error parsing the keyframe animation");
            return;
        }
        if (c.id == kObjectNode)
            ReadObjectNode(load, c);
        else if (c.id == kCameraNode || c.id == kTargetNode)
            ReadCameraNode(load, c, c.id == kTargetNode);
    });
    zdImport.currentSegment = nullptr;
}

// ---- Finishing -------------------------------------------------------------------------

// Row vector times matrix, divided by the resulting w unless it is 0.
void TransformImportPoint(ZD_VERTEX* v, const ZD_MATRIX* m) {
    const float* e = m->m;
    const float x = v->x, y = v->y, z = v->z;
    float ox = x * e[0] + y * e[4] + z * e[8] + e[12];
    float oy = x * e[1] + y * e[5] + z * e[9] + e[13];
    float oz = x * e[2] + y * e[6] + z * e[10] + e[14];
    const float w = x * e[3] + y * e[7] + z * e[11] + e[15];
    if (w != 0.0f && w != 1.0f) {
        ox /= w;
        oy /= w;
        oz /= w;
    }
    v->x = ox;
    v->y = oy;
    v->z = oz;
}

float Determinant3(const ZD_MATRIX* m) {
    const float* e = m->m;
    return e[0] * (e[5] * e[10] - e[6] * e[9]) - e[1] * (e[4] * e[10] - e[6] * e[8]) +
           e[2] * (e[4] * e[9] - e[5] * e[8]);
}

// Every segment's vertices into its own space, mirrored back when its matrix mirrors, then
// into the engine's axes and scale; faces flipped to keep their front side.
void Finish3DSObject(Load& load) {
    ZD_OBJECT* obj = zdImport.object;
    const float s = zdImport.scale;
    for (int32_t i = 0; i < obj->segmentCount; i++) {
        ZD_SEGMENT* seg = Segment(i);
        // The keyframer places a segment that a node selects. One it never selects keeps its
        // vertices where the file put them and rests at the origin: taken into its own space,
        // it would be drawn at the inverse of its place.
        const bool placed = load.keyed[i] != 0;
        if (!placed) ZD_MatrixIdentity(&seg->local);
        const bool mirrored = placed && Determinant3(&seg->world) < 0.0f;
        for (int32_t v = 0; v < seg->vertexCount; v++) {
            ZD_VERTEX* vertex = &seg->vertices[v];
            if (placed) TransformImportPoint(vertex, &seg->local);
            if (mirrored) vertex->x = -vertex->x;
            const float y = vertex->y;
            vertex->x *= s;
            vertex->y = vertex->z * s;
            vertex->z = y * s;
        }
        const float t = seg->local.m[13];
        seg->local.m[13] = seg->local.m[14];
        seg->local.m[14] = t;
    }
    ZD_FlipObjectFaces(obj);
}

// Takes back what a refused import added: the object, its cameras and its materials.
void Discard(Load& load) {
    ZD_FreeObject(zdImport.object);
    for (ZD_CAMERA* cam : load.cameras) ZD_DeleteCamera(cam);
    for (int32_t i = 0; i < zdImport.importMaterialCount && i < ZD_IMPORT_MATERIALS; i++) {
        const int32_t slot = zdImport.materialSlot[i];
        if (slot >= 0 && slot < zdMaterials.materialCount) zdMaterials.materials[slot].name[0] = 0;
        zdImport.materialSlot[i] = -1;
    }
    ZD_MaterialRecordsChanged();
    zdImport.importMaterialCount = 0;
    zdImport.currentCamera = nullptr;
}

} // namespace

ZD_OBJECT* ZD_Load3DSMemFile(ZD_MEMFILE* file, float scale, int32_t options) {
    ZD_BeginImport(file, scale, options);
    Load load;
    ZD_BYTE_CURSOR whole = {(const uint8_t*)file->data, file->size, 0};
    const uint8_t* header = whole.Peek(6);
    const uint16_t id = header ? (uint16_t)ZD_GetU16LE(header) : 0;
    const uint32_t length = header ? ZD_GetU32LE(header + 2) : 0;
    // A main chunk that claims more than the file holds is a file cut short: what is missing
    // may be any part of the model, so it is not opened as if whole.
    Chunk main = {kMain, 0, {}};
    if (!ZD_ImportScaleUsable(scale))
        load.failed = true;
    else if (!header || id != kMain || length < 6)
        Fail(load, "This is not a 3DS file: it does not start with the main chunk.");
    else if (!whole.Part(length, &main.bytes))
        Fail(load,
             "The 3DS file is cut short: its main chunk is %u bytes long, but the file has only "
             "%d bytes.",
             length, file->size);
    ZD_OBJECT* obj = load.failed ? nullptr : ZD_AllocObject();
    if (!obj) {
        OutOfMemory(load);
        zdImport.file = nullptr;
        return nullptr;
    }
    main.bytes.Take(6);
    obj->lastKeyFrame = -1;
    zdImport.object = obj;

    Walk(load, main, [&](Chunk& c) {
        if (c.id == kEditor)
            ReadEditor(load, c);
        else if (c.id == kKeyframer)
            ReadKeyframer(load, c);
    });
    if (load.failed) {
        Discard(load);
        zdImport.object = nullptr;
        zdImport.file = nullptr;
        return nullptr;
    }

    Finish3DSObject(load);
    obj->lastKeyFrame = zdImport.maxKeyFrame;
    if (zdImport.currentCamera) zdImport.currentCamera->lastKeyFrame = zdImport.maxKeyFrame;
    ZD_FinishImportedObject(obj);
    if (!ZD_ImportedObjectFits(obj, load.cameras.data(), load.cameras.size())) {
        Discard(load);
        zdImport.object = nullptr;
        zdImport.file = nullptr;
        return nullptr;
    }
    zdImport.object = nullptr;
    zdImport.currentSegment = nullptr;
    zdImport.file = nullptr;
    return obj;
}

ZD_OBJECT* ZD_Load3DS(const char* name, float scale, int32_t options) {
    return ZD_ImportFile(name, scale, options, ZD_Load3DSMemFile);
}
