// Entity classes: behaviour given to the instances of the object types that bear a class's name,
// as callbacks that run when an instance is initialised, updated, drawn, touched or triggered.
#pragma once

#include <cstdint>

struct OBJECT_TYPE;
struct OBJECT_INSTANCE;

#define MAX_ENTITY_CLASSES 64

// One entry of the registry.
struct ENTITY_CLASS {
    char name[32];
    OBJECT_TYPE* (*setup)(OBJECT_TYPE* type); // fills the type's callbacks; returns the type
};

// The registry: a fixed table filled in registration order.
struct ENTITY_CLASS_REGISTRY {
    ENTITY_CLASS classes[MAX_ENTITY_CLASSES];
    int32_t count;
};

extern ENTITY_CLASS_REGISTRY& entityClasses;

// Appends a class; false (logged) when the registry is full or the name does not fit.
bool RegisterEntityClass(const char* name, OBJECT_TYPE* (*setup)(OBJECT_TYPE* type));
// Empties the registry and registers "Counter", "Path", "Teleport", "JumpPad", "Ammo", "Armor",
// "AmbientSound" and "Camera", in this order.
void RegisterBuiltinEntityClasses();
// Gives every type of the level the callbacks of the classes named exactly as the type.
void ApplyEntityClasses();
// One trigger, with all the triggers it sets off, visits at most this many tagged instances.
#define TRIGGER_MAX_VISITS (1 << 20)
// Calls the trigger callback of every instance whose event tag is exactly eventName. A trigger
// set off by a trigger callback is delivered whole once that callback returns, however deep the
// chain runs, unless its event is still being delivered: then it is dropped (the chain of events
// loops there).
void TriggerByName(OBJECT_INSTANCE* source, const char* eventName);

// Byte offsets in a game's data block that the Ammo and Armor classes add to.
#define GAME_DATA_ARMOR 8
#define GAME_DATA_AMMO 9368

// The built-in callbacks.
void CounterTrigger(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* source, const char* eventName);
void PathRender(OBJECT_INSTANCE* instance);
void CameraRender(OBJECT_INSTANCE* instance);
void TeleportTouch(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* toucher);
void TeleportTrigger(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* source, const char* eventName);
void AmmoTouch(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* toucher);
void ArmorTouch(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* toucher);
void AmbientSoundInit(OBJECT_INSTANCE* instance);
