// Character types: what all characters of one kind share (layers with their meshes, motion
// tables, motion data, skin weights and particle systems), loaded once from a character package
// into a fixed table that lives as long as the character system.
#pragma once

#include <cstdint>

#include "engine/scene/object.h"

struct CHR_MOTION_DATA;
struct CHR_PARTICLE_SYSTEM;
struct CHR_WEIGHTS;

// Animation types of a layer.
#define CHR_ANIM_ANM 0      // key tracks per mesh segment
#define CHR_ANIM_ANS 1      // static: nothing loaded or animated
#define CHR_ANIM_MRP 2      // whole-mesh vertex frames
#define CHR_ANIM_ANB 3      // skinned to a bones object
#define CHR_ANIM_ATTACHED 4 // follows a bone of layer 0

// Event types.
#define CHR_EVENT_SOUND 0
#define CHR_EVENT_EMITTER 1
#define CHR_EVENT_COLLISION 2
#define CHR_EVENT_SPEED 3
#define CHR_EVENT_TRAIL_COLOR 4
#define CHR_EVENT_TRAIL 5

#define CHR_MAX_MOTIONS 64
#define CHR_MAX_BOXES 256
// Largest counts a character script and a motion script may give: every layer and event is
// allocated when its count is read, before the lines that describe it (the character editor
// writes at most 10 layers and 64 events a motion).
#define CHR_MAX_LAYERS 256
#define CHR_MAX_EVENTS 1024

// A replacement box for one mesh segment.
struct CHR_BBOX {
    float minX, maxX, minY, maxY, minZ, maxZ;
    int32_t set; // 1 = the segment's box is replaced at load
};

// One event of a motion. The fields after the frame share storage by type: every type's first
// field is the same word.
struct CHR_EVENT {
    int32_t type;
    int32_t frame;
    union {
        struct {
            char soundName[20]; // upper case; compared ignoring case
            float minDistance;
            float maxDistance;
        } sound;
        struct {
            int32_t emitterType;
            float location[3];
            float velocity[3];
            int32_t opposite;
        } emitter;
        struct {
            int32_t height; // 1 LOW, 2 MED, 3 HIGH
            float hitDistance;
            float damage;
        } collision;
        struct {
            float speed[3];
        } speed;
        struct {
            int32_t colour; // r + 256 g + 65536 b
        } trailColor;
        struct {
            int32_t active;
            int32_t segment1;
            int32_t vertex1;
            int32_t segment2;
            int32_t vertex2;
        } trail;
    };
};

struct CHR_MOTION {
    char name[28]; // matched against the names in the layer's motion data
    int32_t input; // always 0; for game code
    int32_t startFrame;
    int32_t endFrame; // ANM and ANB: replaced by the motion data's frames when started
    int32_t numEvents;
    int32_t blockFlag;
    int32_t blockFrame;
    float minDistance; // for game code, like the three below
    float maxDistance;
    float strength;
    char reactName[20];
    CHR_EVENT* events; // numEvents events, or null
    int32_t dataIndex; // the motion data of this name in the layer (ANM, ANB); -1 none
};

// A layer's motions; motion numbers index the array.
struct CHR_MOTION_TABLE {
    int32_t count;
    CHR_MOTION motions[CHR_MAX_MOTIONS];
};

struct CHR_LAYER {
    int32_t active;
    char meshFile[20];
    char bonesFile[20];
    char animFile[20];
    char partFile[20];
    char motFile[20];
    char weightFile[20];
    char attachBone[32];
    int32_t attachBoneIndex; // found when the first instance is created
    int32_t animationType;   // CHR_ANIM_*
    void* motionData;        // CHR_MOTION_DATA (ANM, ANB) or CHR_MORPH_DATA (MRP), else null
    CHR_PARTICLE_SYSTEM* particleSystem;
    ZD_OBJECT* mesh;  // shared by every instance of the type
    ZD_OBJECT* bones; // ANB: one segment per bone
    CHR_WEIGHTS* weights;
    CHR_MOTION_TABLE* motions;
    int32_t motionKeyCache; // motion data whose keys the mesh or bones hold; -1 none
    float meshLocationOffset[3];
    CHR_BBOX bbox[CHR_MAX_BOXES];
};

// One entry of the type table.
struct CHR_TYPE {
    char name[16]; // upper case; empty = unused entry
    int32_t index;
    float scale[3];
    float rotation[3]; // degrees
    float maxHealth;   // for game code
    int32_t numLayers;
    CHR_LAYER* layers;
};

// The type table: entries are handed out in order and reused only after the whole table is freed.
struct CHR_TYPE_TABLE {
    CHR_TYPE* types;
    int32_t capacity;
    int32_t count; // entries handed out
};

extern CHR_TYPE_TABLE chrTypes;

// Why the last type load failed: the message, the file it concerns and, for scripts, the line.
struct CHR_LOAD_ERROR {
    char message[96];
    char file[32];
    int32_t line; // 0 when not a script line
};

extern CHR_LOAD_ERROR chrLoadError;

// Creates the zeroed table of capacity entries; the count is left as it is.
void CHR_InitCharacterTypes(int capacity);
// Loads the package <name>.chr into the next entry and returns its index, or the index of the
// type already loaded under that name. The name is upper-cased in place. -1 when the package
// holds no <name>.scr, when any of its files is missing or damaged (chrLoadError names it; no
// entry is used) or when the table is full.
int CHR_LoadCharacterType(char* name);
// The loaded type of that name (ignoring case; upper-cased in place), or -1 (also for null).
int CHR_FindCharacterType(char* name);
// Frees what the type owns and forgets its name; the entry stays handed out.
void CHR_FreeCharacterType(int index);
// Frees the type and empties its entry; the last entry handed out is handed out again next.
void CHR_DiscardType(int index);
// Frees every entry and the table; count and capacity become 0.
void CHR_FreeAllCharacterTypes();
// Frees every segment's key arrays, whatever their counts, and sets the counts to 0.
void CHR_FreeObjectKeyframes(ZD_OBJECT* object);
// Replaces the segment's box extents and corners by the box's; the centre stays, the radius is
// that of the new box.
void CHR_SetSegmentBoundingBox(ZD_SEGMENT* segment, const CHR_BBOX* box);
// Gives every bone (segment) of the bones object key arrays for the longest of its own tracks of
// each kind in the motion data (counts stay 0); a kind of key no motion gives a bone gets no
// array. Sized by the bone's own tracks, the buffers take no more than the keys the file holds.
// 0 when memory runs out (the arrays made so far stay with the segments).
int CHR_AllocBoneKeyBuffers(ZD_OBJECT* bones, const CHR_MOTION_DATA* data);

// Records why a load fails (the first report of a load wins), logs it and returns 0.
int CHR_ReportLoadError(const char* message, const char* fileName, int line = 0);
// Clears chrLoadError.
void CHR_ClearLoadError();
