// Character types: the type table, the load sequence that fills an entry from a package, and
// freeing.
#include "chars/character_types.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "chars/character.h"
#include "chars/character_script.h"
#include "chars/motion_data.h"
#include "chars/motion_events.h"
#include "chars/particle_file.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/files/library_handlers.h"
#include "engine/math/matrix.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"

CHR_TYPE_TABLE chrTypes;
CHR_LOAD_ERROR chrLoadError;

namespace {

void UpperCase(char* s) {
    for (; *s; ++s) *s = (char)toupper((unsigned char)*s);
}

// Frees a key array and clears its pointer and count.
template <typename Key> void FreeKeys(Key*& keys, int32_t& count) {
    if (keys) ZD_FREE(keys);
    keys = nullptr;
    count = 0;
}

// Frees the motion table with the events of its motions.
void FreeMotionTable(CHR_MOTION_TABLE* table) {
    if (!table) return;
    for (CHR_MOTION& motion : table->motions)
        if (motion.events) ZD_FREE(motion.events);
    ZD_FREE(table);
}

// An object of the package, or null after a report naming the file.
ZD_OBJECT* LoadLayerObject(const char* fileName) {
    ZD_OBJECT* object = LoadZDO(fileName, 0);
    if (!object) CHR_ReportLoadError("Cannot load zdo file", fileName);
    return object;
}

// Whether layer j of type t names the file of `keyword` that it needs; 0 after a report
// naming the layer, the keyword and the script when it names none: the load of a file without a
// name would say only "()".
int LayerNames(int t, int j, const char* name, const char* keyword) {
    if (name[0]) return 1;
    const CHR_TYPE* type = &chrTypes.types[t];
    char text[96], script[32];
    snprintf(text, sizeof(text), "Layer %d of the %d that NUM_LAYERS declares names no %s", j,
             (int)type->numLayers, keyword);
    snprintf(script, sizeof(script), "%s.scr", type->name);
    return CHR_ReportLoadError(text, script);
}

// Steps of the load that an ANB layer adds: the mesh in its rest pose, the bones object with
// buffers for the keys of its motions, and the weights that tie the two.
int LoadSkin(int t, int j, CHR_LAYER* layer) {
    ZD_OBJECT* mesh = layer->mesh;
    if (!LayerNames(t, j, layer->bonesFile, "BONES_FILE") ||
        !LayerNames(t, j, layer->weightFile, "WEIGHT_FILE"))
        return 0;
    for (int32_t k = 0; k < mesh->segmentCount; ++k) ZD_MatrixIdentity(&mesh->segments[k].local);
    layer->bones = LoadLayerObject(layer->bonesFile);
    if (!layer->bones) return 0;
    layer->weights = CHR_LoadWeights(layer->weightFile);
    if (!layer->weights) return 0;
    const CHR_MOTION_DATA* data = (const CHR_MOTION_DATA*)layer->motionData;
    if (!CHR_CheckMotionTracks(data, layer->bones, layer->animFile)) return 0;
    if (!CHR_CheckWeights(layer->weights, mesh, layer->bones, layer->weightFile)) return 0;
    CHR_FreeObjectKeyframes(layer->bones);
    if (!CHR_AllocBoneKeyBuffers(layer->bones, data))
        return CHR_ReportLoadError("Not enough memory for the bone keys", layer->bonesFile);
    return 1;
}

// Skinned and attached layers hang from layer 0's bones: a type that has them has a skinned
// layer 0. 0 (reported with the script's name) for any other layout.
int CheckLayerLayout(int t) {
    const CHR_TYPE* type = &chrTypes.types[t];
    for (int32_t j = 1; j < type->numLayers; ++j) {
        int animation = type->layers[j].animationType;
        if ((animation == CHR_ANIM_ANB || animation == CHR_ANIM_ATTACHED) &&
            type->layers[0].animationType != CHR_ANIM_ANB) {
            char script[32];
            snprintf(script, sizeof(script), "%s.scr", type->name);
            return CHR_ReportLoadError("Skinned and attached layers need a skinned layer 0",
                                       script);
        }
    }
    return 1;
}

// Finds the bone an attached layer hangs from in layer 0's bones object, as instances will.
int FindAttachBone(int t, CHR_LAYER* layer) {
    ZD_ENTITY probe = {};
    probe.object = chrTypes.types[t].layers[0].bones;
    ZD_SEGMENT* bone = ZD_FindSegment(&probe, layer->attachBone);
    if (!bone) return CHR_ReportLoadError("Cannot find requested bone", layer->attachBone);
    layer->attachBoneIndex = (int32_t)(bone - probe.object->segments);
    return 1;
}

// Loads what layer j of type t names, in the order the files depend on each other.
int LoadLayer(int t, int j) {
    CHR_LAYER* layer = &chrTypes.types[t].layers[j];
    bool attached = layer->animationType == CHR_ANIM_ATTACHED;
    layer->motions = (CHR_MOTION_TABLE*)ZD_MALLOC(sizeof(CHR_MOTION_TABLE));
    if (!layer->motions) return CHR_ReportLoadError("Not enough memory for the motions", "");
    if (!attached && !CHR_LoadMotionScript(layer->motFile, t, j)) return 0;

    ZD_SetTextureFormat(0);
    ZD_SetTextureStage(0);
    if (!LayerNames(t, j, layer->meshFile, "MESH_FILE")) return 0;
    layer->mesh = LoadLayerObject(layer->meshFile);
    if (!layer->mesh) return 0;
    chrTypes.types[t].index = t;
    layer->motionKeyCache = -1;
    // Boxes beyond the 256 the layer holds do not exist, whatever the mesh's segment count.
    for (int32_t k = 0; k < layer->mesh->segmentCount && k < CHR_MAX_BOXES; ++k)
        if (layer->bbox[k].set)
            CHR_SetSegmentBoundingBox(&layer->mesh->segments[k], &layer->bbox[k]);
    if (attached) return FindAttachBone(t, layer);

    // Morph frames are written into layer 0's mesh, so only layer 0 can morph.
    if (layer->animationType == CHR_ANIM_MRP && j != 0)
        return CHR_ReportLoadError("MRP data is accepted on layer 0 only", layer->animFile);
    // From now on an ANM mesh's keys come from the motion data. (Freed before the data is read,
    // so that a layer given up half way never mistakes the mesh's own keys for borrowed ones.)
    if (layer->animationType == CHR_ANIM_ANM) CHR_FreeObjectKeyframes(layer->mesh);
    const bool hasMotionData = layer->animationType == CHR_ANIM_ANM ||
                               layer->animationType == CHR_ANIM_MRP ||
                               layer->animationType == CHR_ANIM_ANB;
    if (hasMotionData && !LayerNames(t, j, layer->animFile, "ANIM_FILE")) return 0;
    if (!CHR_LoadMotionData(layer->animationType, &layer->motionData, layer->animFile, t)) return 0;
    if (layer->animationType == CHR_ANIM_ANM &&
        !CHR_CheckMotionTracks((const CHR_MOTION_DATA*)layer->motionData, layer->mesh,
                               layer->animFile))
        return 0;
    if (layer->animationType == CHR_ANIM_ANB && !LoadSkin(t, j, layer)) return 0;
    if (!LayerNames(t, j, layer->partFile, "PART_FILE") ||
        !CHR_LoadParticleFile(t, j, layer->partFile))
        return 0;
    CHR_ResolveMotionData(t, j);
    return CHR_CheckMotionEvents(t, j);
}

// Frees what one layer owns.
void FreeLayer(CHR_LAYER* layer) {
    switch (layer->animationType) {
    case CHR_ANIM_ANM:
        CHR_FreeMotionData((CHR_MOTION_DATA*)layer->motionData);
        // The mesh's keys were the motion data's.
        if (layer->mesh) {
            for (int32_t k = 0; k < layer->mesh->segmentCount; ++k) {
                ZD_SEGMENT* segment = &layer->mesh->segments[k];
                segment->rotationKeys = nullptr;
                segment->positionKeys = nullptr;
                segment->scaleKeys = nullptr;
                segment->rotationKeyCount = segment->positionKeyCount = 0;
                segment->scaleKeyCount = 0;
            }
        }
        break;
    case CHR_ANIM_ANB:
        CHR_FreeMotionData((CHR_MOTION_DATA*)layer->motionData);
        break;
    case CHR_ANIM_MRP:
        CHR_FreeMorphData((CHR_MORPH_DATA*)layer->motionData, layer->mesh);
        break;
    default:
        break;
    }
    layer->motionData = nullptr;
    if (layer->bones) {
        // Its key buffers are freed whatever their counts, which ZD_FreeObject would not do.
        CHR_FreeObjectKeyframes(layer->bones);
        ZD_FreeObject(layer->bones);
        layer->bones = nullptr;
    }
    CHR_FreeWeights(layer->weights);
    layer->weights = nullptr;
    CHR_FreeParticleSystem(layer->particleSystem);
    layer->particleSystem = nullptr;
    ZD_FreeObject(layer->mesh);
    layer->mesh = nullptr;
    FreeMotionTable(layer->motions);
    layer->motions = nullptr;
}

} // namespace

void CHR_InitCharacterTypes(int capacity) {
    // A table made twice would lose the first with every type in it.
    if (chrTypes.types) CHR_FreeAllCharacterTypes();
    chrTypes.capacity = 0;
    if (capacity <= 0) return;
    long long bytes = (long long)capacity * (long long)sizeof(CHR_TYPE);
    if (bytes > ZD_MEM_MAX_BLOCK) return;
    chrTypes.types = (CHR_TYPE*)ZD_MALLOC(bytes);
    if (chrTypes.types) chrTypes.capacity = capacity;
}

int CHR_LoadCharacterType(char* name) {
    if (!name) return -1;
    CHR_ClearLoadError();
    // The package is the file of the name as given: the look-up upper-cases the name in place.
    char package[32], script[32];
    snprintf(package, sizeof(package), "%s.chr", name);
    snprintf(script, sizeof(script), "%s.scr", name);
    int found = CHR_FindCharacterType(name);
    if (found >= 0) return found;
    if (strlen(name) >= sizeof(CHR_TYPE::name))
        return CHR_ReportLoadError("Character type name longer than 15 characters", name) - 1;

    ZD_OpenLibrary(package);
    int size = ZD_LibraryEntrySize(script);
    ZD_MEMFILE* file = CHR_OpenFile(script);
    if (!file) {
        ZD_CloseLibrary();
        return CHR_ReportLoadError("Cannot open file", script) - 1;
    }
    int t = CHR_LoadCharacterScript(file, name, size);
    if (t >= 0 && !CheckLayerLayout(t)) {
        CHR_DiscardType(t);
        t = -1;
    }
    for (int j = 0; t >= 0 && j < chrTypes.types[t].numLayers; ++j) {
        if (LoadLayer(t, j)) continue;
        CHR_DiscardType(t);
        t = -1;
    }
    ZD_CloseLibrary();
    return t;
}

int CHR_FindCharacterType(char* name) {
    if (!name) return -1;
    UpperCase(name);
    for (int i = 0; i < chrTypes.capacity && chrTypes.types; ++i) {
        const CHR_TYPE& type = chrTypes.types[i];
        if (type.name[0] && strcasecmp(type.name, name) == 0) return i;
    }
    return -1;
}

void CHR_FreeCharacterType(int index) {
    if (!chrTypes.types || index < 0 || index >= chrTypes.capacity) return;
    CHR_TYPE* type = &chrTypes.types[index];
    // A freed type is no longer found by its name: loading the name again reads the package
    // into a new entry instead of handing out the emptied one.
    type->name[0] = 0;
    if (!type->layers) return;
    for (int32_t j = 0; j < type->numLayers; ++j) FreeLayer(&type->layers[j]);
    ZD_FREE(type->layers);
    type->layers = nullptr;
    type->numLayers = 0;
}

void CHR_DiscardType(int index) {
    if (!chrTypes.types || index < 0 || index >= chrTypes.capacity) return;
    CHR_FreeCharacterType(index);
    memset(&chrTypes.types[index], 0, sizeof(CHR_TYPE));
    if (index == chrTypes.count - 1) --chrTypes.count;
}

void CHR_FreeAllCharacterTypes() {
    if (!chrTypes.types) return;
    for (int i = 0; i < chrTypes.capacity; ++i) CHR_FreeCharacterType(i);
    chrTypes.count = 0;
    chrTypes.capacity = 0;
    ZD_FREE(chrTypes.types);
    chrTypes.types = nullptr;
}

void CHR_FreeObjectKeyframes(ZD_OBJECT* object) {
    if (!object || !object->segments) return;
    for (int32_t k = 0; k < object->segmentCount; ++k) {
        ZD_SEGMENT* segment = &object->segments[k];
        FreeKeys(segment->rotationKeys, segment->rotationKeyCount);
        FreeKeys(segment->positionKeys, segment->positionKeyCount);
        FreeKeys(segment->scaleKeys, segment->scaleKeyCount);
    }
}

void CHR_SetSegmentBoundingBox(ZD_SEGMENT* segment, const CHR_BBOX* box) {
    ZD_BOX* b = &segment->box;
    b->minX = box->minX;
    b->maxX = box->maxX;
    b->minY = box->minY;
    b->maxY = box->maxY;
    b->minZ = box->minZ;
    b->maxZ = box->maxZ;
    const float xs[2] = {box->minX, box->maxX}, ys[2] = {box->minY, box->maxY};
    const float zs[2] = {box->minZ, box->maxZ};
    // (minX,minY), (maxX,minY), (maxX,maxY), (minX,maxY): first at minZ, then at maxZ.
    static constexpr int kX[4] = {0, 1, 1, 0}, kY[4] = {0, 0, 1, 1};
    for (int c = 0; c < 8; ++c) {
        b->corner[c][0] = xs[kX[c % 4]];
        b->corner[c][1] = ys[kY[c % 4]];
        b->corner[c][2] = zs[c / 4];
    }
    b->radius = ZD_BoxRadius(b);
}

int CHR_AllocBoneKeyBuffers(ZD_OBJECT* bones, const CHR_MOTION_DATA* data) {
    if (!bones || !bones->segments || !data) return 1;
    const int32_t n = bones->segmentCount;
    if (n <= 0) return 1;
    // Per bone the most rotation, position and scale keys of its own track in any motion.
    int32_t* most = (int32_t*)ZD_MALLOC(3 * (long long)n * sizeof(int32_t));
    if (!most) return 0;
    for (int32_t m = 0; m < data->motionCount; ++m) {
        const CHR_MOTION_KEYS& motion = data->motions[m];
        for (int32_t j = 0; j < motion.trackCount && j < n; ++j) {
            const CHR_MOTION_TRACK& track = motion.tracks[j];
            const int32_t counts[3] = {track.rotationCount, track.positionCount, track.scaleCount};
            for (int k = 0; k < 3; ++k)
                if (counts[k] > most[3 * j + k]) most[3 * j + k] = counts[k];
        }
    }
    int ok = 1;
    for (int32_t j = 0; j < n && ok; ++j) {
        ZD_SEGMENT* segment = &bones->segments[j];
        const int32_t rotations = most[3 * j], positions = most[3 * j + 1],
                      scales = most[3 * j + 2];
        if (rotations > 0)
            segment->rotationKeys =
                (ZD_ROTATION_KEY*)ZD_MALLOC((long long)rotations * sizeof(ZD_ROTATION_KEY));
        if (positions > 0)
            segment->positionKeys =
                (ZD_VECTOR_KEY*)ZD_MALLOC((long long)positions * sizeof(ZD_VECTOR_KEY));
        if (scales > 0)
            segment->scaleKeys =
                (ZD_VECTOR_KEY*)ZD_MALLOC((long long)scales * sizeof(ZD_VECTOR_KEY));
        if ((rotations > 0 && !segment->rotationKeys) ||
            (positions > 0 && !segment->positionKeys) || (scales > 0 && !segment->scaleKeys))
            ok = 0;
    }
    ZD_FREE(most);
    return ok;
}

int CHR_ReportLoadError(const char* message, const char* fileName, int line) {
    if (chrLoadError.message[0]) return 0;
    snprintf(chrLoadError.message, sizeof(chrLoadError.message), "%s", message ? message : "");
    snprintf(chrLoadError.file, sizeof(chrLoadError.file), "%s", fileName ? fileName : "");
    chrLoadError.line = line;
    if (zdSettings.verbose) {
        if (line > 0)
            ZD_Log("%s (%s, line %d)", chrLoadError.message, chrLoadError.file, line);
        else
            ZD_Log("%s (%s)", chrLoadError.message, chrLoadError.file);
    }
    ZD_ErrorLog(chrLoadError.message, chrLoadError.file);
    return 0;
}

void CHR_ClearLoadError() {
    memset(&chrLoadError, 0, sizeof(chrLoadError));
}
