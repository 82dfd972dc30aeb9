// Object types: everything that can be placed in a level, read from the object descriptions
// (.FM entries) of object packages, kept in one list in load order.
#pragma once

#include <cstdint>

#include "level/objects/parameter_tokens.h"

struct ZD_OBJECT;
struct ZD_ENTITY;
struct BSP_MODEL;
struct OBJECT_INSTANCE;

// Flags of types and instances (one value space; instances start with their type's flags).
#define OBJECT_HIDDEN 0x0001
#define OBJECT_HARDWARE_TNL 0x0002
#define OBJECT_ANIMATE 0x0004
#define OBJECT_ON_SCREEN 0x0008 // instance: a segment was visible in the last draw
#define OBJECT_SHADOW_NONE 0x0020
#define OBJECT_SHADOW_DYNAMIC 0x0040
#define OBJECT_SHADOW_STATIC 0x0080
#define OBJECT_SELECTED 0x0100  // instance
#define OBJECT_CHARACTER 0x0200 // type: LOD mesh 1 names a character package
#define OBJECT_BSP 0x0400       // type: LOD mesh 1 names a BSP library
#define OBJECT_COLLISION_SOLID 0x1000
#define OBJECT_NO_COLLISION 0x2000
#define OBJECT_REMOVE 0x4000   // instance: removed at the next update
#define OBJECT_IN_RANGE 0x8000 // instance: within the visibility radius of the camera
// The instance bits that only a running level sets: the level file neither keeps nor takes them.
#define OBJECT_RUNNING_FLAGS (OBJECT_ON_SCREEN | OBJECT_REMOVE | OBJECT_IN_RANGE)

// Visibility classes.
#define VISIBLE_OUTDOORS 1
#define VISIBLE_INDOORS 2
#define VISIBLE_BOTH 3

// Level-of-detail modes.
#define LOD_NONE 1
#define LOD_DYNAMIC 2
#define LOD_FIXED 4

// Physics modes.
#define PHYSICS_NONE 0
#define PHYSICS_GROUND 1
#define PHYSICS_MATCH_SLOPE 2
#define PHYSICS_FLOAT 3
#define PHYSICS_FLOAT_WAVE 4
#define PHYSICS_BOUNCE 5

// Slots of OBJECT_TYPE.fileNames.
#define TYPE_FILE_LOD1 0 // LOD meshes 1 to 5 are 0 to 4
#define TYPE_FILE_ICON 5
#define TYPE_FILE_SHADOW 6
#define TYPE_FILE_COLLISION 7
#define TYPE_FILE_COUNT 8
#define TYPE_LOD_MESHES 5

// Callback mask bits of ENTITY_CALLBACKS: a slot is called only when its bit is set.
#define CALLBACK_INIT 1
#define CALLBACK_RESERVED 2
#define CALLBACK_UPDATE 4
#define CALLBACK_RENDER 8
#define CALLBACK_TOUCH 16
#define CALLBACK_TRIGGER 32

// The behaviour an entity class gives the instances of a type.
struct ENTITY_CALLBACKS {
    void (*OnInstanceInit)(OBJECT_INSTANCE* instance);
    void (*OnInstanceReserved)(OBJECT_INSTANCE* instance);
    void (*OnInstanceUpdate)(OBJECT_INSTANCE* instance, int32_t ticks);
    void (*OnInstanceRender)(OBJECT_INSTANCE* instance);
    void (*OnInstanceTouch)(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* toucher);
    void (*OnInstanceTrigger)(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* source,
                              const char* eventName);
    uint32_t mask; // CALLBACK_*
};

struct OBJECT_TYPE {
    char name[16];                       // at most 15 characters; unique in the list
    char fileNames[TYPE_FILE_COUNT][32]; // entries of the package, by TYPE_FILE_*
    int32_t nextInstanceNumber;          // last number given to an instance of this type
    uint16_t flags;
    uint8_t visibilityClass;
    float animationSpeed; // frames per tick
    float position[3];
    float rotation[3]; // degrees
    float scale[3];
    float spin[3]; // degrees added per tick
    uint8_t lodMode;
    float lodBias;
    int32_t physicsMode;
    float hoverHeight;
    int32_t parameterTokenCount;
    PARAMETER_TOKEN* parameterTokens; // owned
    int32_t parameterBlockSize;
    float collisionBottom, collisionTop, collisionRadius;
    // Loaded objects (owned).
    ZD_OBJECT* lodMeshes[TYPE_LOD_MESHES];
    ZD_OBJECT* iconSprite;
    ZD_ENTITY* iconEntity;
    ZD_OBJECT* shadowMesh;
    ZD_OBJECT* collisionMesh;
    BSP_MODEL* bspModel;
    char package[32]; // the package the type came from
    uint8_t loaded;   // 1 once the description has been read
    ENTITY_CALLBACKS callbacks;
    OBJECT_TYPE* next;
};

// The level's type list, and the type the editor's object dialogs work on (the readers use the
// same record while reading).
extern OBJECT_TYPE*& objectTypeList;
extern OBJECT_TYPE*& CurrentObjectType;
extern int32_t& CurrentObjectTypeIndex;

// The last type of the level's list, found through the type list's index; null for an empty list.
OBJECT_TYPE* LastListedType();
// Gives up one use of a type's LOD mesh, or of its icon (sprite and entity): what types of one
// package share is freed with its last user, anything else at once.
void ReleaseTypeMesh(ZD_OBJECT* mesh);
void ReleaseTypeIcon(ZD_OBJECT* sprite, ZD_ENTITY* entity);
// 1 when the name's extension is ".CHR" (any case); 0 for an empty name or another extension.
int IsCharacterFile(const char* fileName);
// 1 when the name's extension is ".ZBS" (any case).
int IsBspFile(const char* fileName);

// Loads one of the type's files into its slot: LOD mesh index 0 to 4, the icon (a sprite and its
// entity), the shadow and the collision mesh. A file that does not load leaves the slot empty.
void LoadTypeLodMesh(OBJECT_TYPE* type, int index);
void LoadTypeIcon(OBJECT_TYPE* type);
void LoadTypeShadowMesh(OBJECT_TYPE* type);
void LoadTypeCollisionMesh(OBJECT_TYPE* type);
// Whether a mesh can stand in for a type's first LOD mesh in that mesh's entities: the same
// segments in the same hierarchy.
bool LodMeshFits(const ZD_OBJECT* base, const ZD_OBJECT* mesh);

// The first type named exactly name, or null. The level's own list is looked up and appended to
// through an index of its names kept for as long as the list lives, so that loading packages,
// placing and copying cost the same however many types the level has: it takes in the types
// appended since its last use and starts again after a removal, so a type's name is set before
// it is next looked up (a type renamed in place is found by its new name once the index has
// started again).
OBJECT_TYPE* FindTypeByName(const char* name, OBJECT_TYPE* head);
// The n-th type (from 0), or null.
OBJECT_TYPE* GetTypeByIndex(int n, OBJECT_TYPE* head);
// The last type, or null.
OBJECT_TYPE* GetLastType(OBJECT_TYPE* head);
// Appends a new type (scale 1, animation speed 1, everything else 0) and returns it; null when
// memory runs out.
OBJECT_TYPE* AppendType(OBJECT_TYPE** head);
// Unlinks the n-th type and frees it with everything it owns; nothing when there is none.
void RemoveTypeAt(int n, OBJECT_TYPE** head);
