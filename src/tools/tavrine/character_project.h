// The character project: the one character the editor works on, with up to ten layers, each
// with its files, its motions and their timed events, and its particle materials, particle types
// and emitter types. On disk a project is a folder with a three-line project file "%s.cpj" beside
// the sources and what Build Character writes (%s is the character name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chars/character_types.h"
#include "chars/particle_definitions.h"
#include "platform/win32/windows.h"

#define PROJECT_MAX_LAYERS 10
#define PROJECT_MAX_MOTIONS 128
#define PROJECT_MAX_EVENTS 64
#define PROJECT_MAX_PARTICLE_MATERIALS CHR_DEFINED_PARTICLE_MATERIALS
#define PROJECT_MAX_PARTICLES CHR_DEFINED_PARTICLES
#define PROJECT_MAX_EMITTERS CHR_DEFINED_EMITTERS
#define PROJECT_MAX_BOXES 256
// Character names fit the packages' 8.3 names: "%s.scr" must stay within 12 characters.
#define PROJECT_NAME_MAX 8
// The longest names the character's files give back whole: a motion's name (the motion data keeps
// 24 characters of it and the build finds its source file by it), the name of a file the package
// holds (its 8.3 entry names) and a particle material's name (the engine's material names).
#define PROJECT_MOTION_NAME_MAX 24
#define PROJECT_FILE_NAME_MAX 12
#define PROJECT_MATERIAL_NAME_MAX 19
// Damage and maximum health are whole numbers here but reals in the engine's files and types:
// within this magnitude every whole number reads back as itself.
#define PROJECT_EXACT_REAL_LIMIT 16777216

// Project types.
#define PROJECT_TYPE_SKINNED 0
#define PROJECT_TYPE_SEGMENTED 1
#define PROJECT_TYPE_MD2 2
#define PROJECT_TYPE_ZDM 3
#define PROJECT_TYPE_PARTICLE 4

// Event types (the engine's numbering).
#define PROJECT_EVENT_SOUND 0
#define PROJECT_EVENT_EMITTER 1
#define PROJECT_EVENT_COLLISION 2
#define PROJECT_EVENT_SPEED 3
#define PROJECT_EVENT_TRAIL_COLOR 4
#define PROJECT_EVENT_TRAIL 5

// Particle flags (the particle file's, which are the engine's CHR_PARTICLE_ flags).
#define PARTICLE_FLAG_MOVEMENT 0x1
#define PARTICLE_FLAG_GRAVITY 0x2
#define PARTICLE_FLAG_ALPHA 0x4
#define PARTICLE_FLAG_TIME_LIMIT 0x10
#define PARTICLE_FLAG_ANIMATION 0x20
#define PARTICLE_FLAG_LOOPING 0x40
#define PARTICLE_FLAG_SCALE 0x80
#define PARTICLE_FLAG_DRAG 0x100

// Emitter flags (likewise the engine's CHR_EMITTER_ flags).
#define EMITTER_FLAG_MOVEMENT 0x1
#define EMITTER_FLAG_ROTATION 0x2
#define EMITTER_FLAG_GRAVITY 0x4
#define EMITTER_FLAG_COLLISION 0x8
#define EMITTER_FLAG_RANDOM_DISTANCE 0x80
#define EMITTER_FLAG_RANDOM_VELOCITY 0x100
#define EMITTER_FLAG_TIME_LIMIT 0x400
#define EMITTER_FLAG_SPRAY 0x1000

struct PROJECT_EVENT {
    int32_t type;
    int32_t frame;
    HTREEITEM treeItem;
    // By type, from the first word; see the accessors below.
    union {
        int32_t data[32];
        char soundName[128];
        struct {
            int32_t emitterType;
            int32_t opposite;
            float location[3];
            float velocity[3];
        } emitter;
        struct {
            int32_t height; // 0 LOW, 1 MED, 2 HIGH
            int32_t damage;
            float hitDistance;
        } collision;
        struct {
            float speed[3];
        } speed;
        struct {
            int32_t red, green, blue;
        } trailColor;
        struct {
            int32_t active, segment1, vertex1, segment2, vertex2;
        } trail;
    };
    float soundMinDistance;
    float soundMaxDistance;
};

struct PROJECT_MOTION {
    char name[48];
    int32_t eventCount;
    PROJECT_EVENT events[PROJECT_MAX_EVENTS];
    HTREEITEM treeItem;
    int32_t startFrame;
    int32_t endFrame;
};

// A layer's particle definitions take the particle file's own records.
using PROJECT_PARTICLE_MATERIAL = CHR_DEFINED_PARTICLE_MATERIAL;
using PROJECT_PARTICLE = CHR_DEFINED_PARTICLE;
using PROJECT_EMITTER = CHR_DEFINED_EMITTER;

struct PROJECT_LAYER {
    int32_t motionCount;
    PROJECT_MOTION motions[PROJECT_MAX_MOTIONS];
    HTREEITEM treeItem;
    int32_t active;
    int32_t animationType; // CHR_ANIM_ANM, CHR_ANIM_MRP or CHR_ANIM_ANB
    char meshFile[32];
    char bonesFile[32];
    char weightsFile[32];
    char motionFile[32];
    char animationFile[32];
    char particleFile[32];
    char attachBone[32];
    char layerName[32];
    int32_t emitterCount;
    int32_t particleCount;
    int32_t particleMaterialCount;
    PROJECT_PARTICLE_MATERIAL particleMaterials[PROJECT_MAX_PARTICLE_MATERIALS];
    PROJECT_PARTICLE particles[PROJECT_MAX_PARTICLES];
    PROJECT_EMITTER emitters[PROJECT_MAX_EMITTERS];
    CHR_BBOX boxes[PROJECT_MAX_BOXES];
};

// The particle definitions of a layer, as the particle file is read into and written from.
inline CHR_PARTICLE_DEFINITIONS LayerParticleDefinitions(PROJECT_LAYER& layer) {
    return {&layer.particleMaterialCount, &layer.particleCount, &layer.emitterCount,
            layer.particleMaterials,      layer.particles,      layer.emitters};
}

struct CHARACTER_PROJECT {
    char name[32];
    char folder[256];
    int32_t projectFileType;
    int32_t type;
    int32_t layerCount;
    int32_t maxHealth;
    float scale[3];
    float rotation[3];
    PROJECT_LAYER layers[PROJECT_MAX_LAYERS];
    // The element the event commands and the particle dialogs act on.
    int32_t currentLayer;
    int32_t currentMotion;
    int32_t currentEvent;
    int32_t currentParticleMaterial;
    int32_t currentParticle;
    int32_t currentEmitter;
    // The boxes were measured for this project: the script then carries them.
    int32_t boxesComputed;
    // What each layer's boxes were measured on: the mesh segments they cover, and the mesh file's
    // name and a checksum of its bytes. Once a layer's mesh is another, the boxes are measured
    // again.
    int32_t boxSegments[PROJECT_MAX_LAYERS];
    char boxMesh[PROJECT_MAX_LAYERS][32];
    uint64_t boxMeshSum[PROJECT_MAX_LAYERS];
};

// What a project file names: the character, its folder (informative only) and its type.
struct PROJECT_FILE {
    char name[32];
    char folder[256];
    int32_t type;
};

// Empties the whole record: no name, no folder, no layers, nothing current.
void ClearCharacterProject();
// The project's layer count held inside the record's ten layers.
int ProjectLayerCount();

// File > Open: chooses a project file, reads it, loads its built package into the preview (the
// scene reset first) and rebuilds the record from the loaded character type and its particle
// files. A project file that cannot be read, or whose package does not load, is reported and
// changes nothing: the project open before stays, with its preview.
void OpenCharacterProject();
// Opens the project file at `path` as File > Open does once the file is chosen; false when it was
// refused (reported).
bool OpenCharacterProjectFile(const char* path);
// After an Open or a New Character that failed: the project open before shown again from its own
// package (when it was shown, and unless that is the package of `failedFolder`, which just
// failed); the current folder as it was before.
void ShowOpenProjectAgain(const char* previousFolder, const char* failedFolder, bool shown);
// Reads the particle files of the layers from the package "%s.chr" of the current folder.
void ReadProjectParticleFile();

// Writes the project file; false (reported) when it cannot be written.
bool WriteProjectFile(const char* path);
// Reads name, folder and type from a project file into the record. False, with the record
// unchanged, when the file is missing, damaged or holds a name that cannot name the character's
// files (the caller reports it).
bool ReadProjectFile(const char* path);
// The same, into `out` instead of the record; `why` says what is wrong with a refused file.
bool ReadProjectFile(const char* path, PROJECT_FILE* out);
bool ReadProjectFile(const char* path, PROJECT_FILE* out, std::string* why);

// A character name the packages can hold: 1 to 8 letters, digits, '_' or '-'.
bool ValidCharacterName(const char* name);
// Why a name given to what `label` names would not come back whole from the files it is written
// to: it is longer than `limit` characters or holds a blank (the files' readers end a name at its
// first blank). Empty when it comes back whole; an empty name does.
std::string NameRefusal(const char* label, const std::string& name, size_t limit);

// The motion lists of every layer in use from the *.ZDB or *.3DS files of the current folder.
void ScanBoneMotions();
void Scan3dsMotions();
// Loads every *.WAV of the current folder that is not loaded yet. Files that do not load are
// named to the user in one message, unless `report` is false (they were named already).
void LoadProjectSounds(bool report = true);
// No events in any motion of the current layer.
void ClearLayerEvents();
// Fills the record's layers, health, scale and rotation from a loaded character type. False, with
// the record unchanged, when the index names no loaded type.
bool ImportCharacterType(int typeIndex);
