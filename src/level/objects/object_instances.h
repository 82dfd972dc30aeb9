// Object instances: the placed objects of a level, kept in one list in creation order (the order
// in which they are saved), with their names and numbers, creation from a type and freeing.
#pragma once

#include <cstdint>

#include "level/objects/display_modes.h"

struct ZD_ENTITY;
struct CHR_CHARACTER;
struct BSP_ENTITY;
struct OBJECT_TYPE;

struct OBJECT_INSTANCE {
    char typeName[16];
    int32_t number; // display name: type name followed by the number ("Tree3")
    uint16_t flags; // the type's flags plus the instance bits (OBJECT_*)
    uint8_t visibilityClass;
    int32_t frame; // current key frame of an animated mesh
    float animationSpeed;
    float position[3];
    float rotation[3]; // degrees
    float scale[3];
    float spin[3];
    uint8_t lodMode;
    float lodBias;
    int32_t physicsMode;
    float hoverHeight;
    float collisionBottom, collisionTop, collisionRadius;
    ZD_ENTITY* meshEntity;    // of LOD mesh 1 or of the icon sprite (owned)
    CHR_CHARACTER* character; // for character types (owned)
    OBJECT_TYPE* type;        // null while the type is not loaded
    BSP_ENTITY* bspEntity;    // for BSP types (owned)
    void* gameData;           // a game's own block (owned); gameDataSize bytes
    uint8_t* parameterBlock;  // the type's parameter values (owned), or null
    char eventName[32];       // the name under which this instance fires events
    char eventTag[32];        // the name of the events this instance answers to
    OBJECT_INSTANCE* next;
    int32_t gameDataSize; // bytes of gameData, so a copy can be made
    float frameFraction;  // how far the animation has moved past `frame`, below 1
    // The parameter chunks of an instance whose type is not loaded, as the file held them, so a
    // save writes them back unchanged (owned).
    uint8_t* storedParameters;
    int32_t storedParametersSize;
};

// The level's instance list, the instance the editor's dialogs work on, and the display mode.
extern OBJECT_INSTANCE*& instanceList;
extern OBJECT_INSTANCE*& CurrentInstance;
extern int32_t& objectDisplayMode;

// Appends a zero-filled instance to the list and returns it; null when memory runs out.
OBJECT_INSTANCE* AppendInstance(OBJECT_INSTANCE** head);
// Frees an instance and everything it owns; sounds placed by its entities stay where they are.
void FreeInstance(OBJECT_INSTANCE* instance);
// Unlink and free: the n-th instance of a list (nothing when there is none), or an instance of
// the level's list.
void RemoveInstanceAt(int n, OBJECT_INSTANCE** head);
void RemoveInstance(OBJECT_INSTANCE* instance);
// The link of the level's list that leads to the instance (the head or the next field of the
// instance before it), or null when the list does not hold it.
OBJECT_INSTANCE** FindInstanceLink(const OBJECT_INSTANCE* instance);
// Unlinks and frees the instance a link of the level's list leads to, which then leads to its
// successor: a walk that keeps the link it came by removes without walking from the head again.
void RemoveLinkedInstance(OBJECT_INSTANCE** link);
// Unlinks and frees every instance of the level's list that has any of the flags, in list order,
// in one walk.
void RemoveFlaggedInstances(uint16_t flags);
// How many instances have been removed so far: a link kept across calls that may remove instances
// (the one before it among them) is good only while this count stays the same.
uint64_t InstanceRemovals();
// The n-th instance (from 0), the last one, the first selected one of the level, or null.
OBJECT_INSTANCE* GetInstanceByIndex(int n, OBJECT_INSTANCE* head);
OBJECT_INSTANCE* GetLastInstance(OBJECT_INSTANCE* head);
OBJECT_INSTANCE* GetFirstSelectedInstance();
int CountSelectedInstances(OBJECT_INSTANCE* head);
// Writes the instance's display name into a buffer of at least 32 bytes.
void InstanceDisplayName(const OBJECT_INSTANCE* instance, char* buffer);
// The first instance whose display name is exactly name, or null. The level's own list is looked
// up through an index of its display names kept from one lookup to the next: it takes in the
// instances appended since the last lookup and starts again after a removal, so an instance's
// type name and number are set before it is next looked up and change only with its removal.
OBJECT_INSTANCE* FindInstanceByName(const char* name, OBJECT_INSTANCE* head);

// Walks that look many instances up by tag (a frame's link lines, one trigger and all it sets
// off) open an index of the level's tags for their length, so that each lookup costs the same
// however many instances the level has. The index shows the list as it stands when first used; a
// walk adds, removes and renames no instance and changes no tag. Walks nest.
void BeginInstanceWalk();
void EndInstanceWalk();
// The instances of the level whose event tag is exactly tag, in list order: the first (null when
// none) and, with the cursor it set, each next one. A walk must be open.
OBJECT_INSTANCE* FirstTaggedInstance(const char* tag, int32_t* cursor);
OBJECT_INSTANCE* NextTaggedInstance(int32_t* cursor);
// The first number from start up (never 0) whose display name no instance of the list uses; it
// becomes the next instance number of the type of that name.
int32_t NextInstanceNumber(const char* typeName, int32_t start, OBJECT_INSTANCE* head);
// Gives every type of the level the next instance number its first search from 0 would stop
// before, as a level is loaded: the first placement fills the lowest free number as before, and
// the searches after it go on from there instead of from 1 through every instance of the type.
void SetNextInstanceNumbers();
// Gives an instance loaded or copied from a record its character, BSP entity or mesh entity,
// posed from the record's position, rotation and scale.
void CreateRecordEntities(OBJECT_INSTANCE* instance, OBJECT_TYPE* type);
// Gives every instance of the type new entities made from the type's loaded objects as they
// stand now, posed from the records; the old entities go first. Called after a type's files
// changed and before the objects they showed are freed.
void RebuildTypeInstances(OBJECT_TYPE* type);
// Stores the object display mode the instance drawing uses (DISPLAY_*).
void SetObjectDisplayMode(int mode);
// The BSP entities of BSP instances: placed models of the BSP engine. An instance whose type has
// no model (its package was refused) keeps its record and has no entity to make, place, turn or
// free.
// Makes the instance's BSP entity of its type's model, placed, turned and scaled (uniformly by
// scale x) from the record.
void CreateInstanceBspEntity(OBJECT_INSTANCE* instance, OBJECT_TYPE* type);
void FreeInstanceBspEntity(OBJECT_INSTANCE* instance);
// Moves the BSP entity by the delta; sets its position and adds angles to its turn.
void MoveInstanceBspEntity(OBJECT_INSTANCE* instance, float dx, float dy, float dz);
void TurnInstanceBspEntity(OBJECT_INSTANCE* instance, const float position[3],
                           const float angles[3]);
// The BSP entity's position and angles; false when the instance has none.
bool InstanceBspPlacement(const OBJECT_INSTANCE* instance, float position[3], float angles[3]);
