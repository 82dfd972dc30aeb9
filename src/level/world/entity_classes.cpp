// Entity classes: the registry, the binding of classes to types by name, triggering by event
// name, and the eight built-in classes. Each built-in class states the parameter layout it
// reads and checks it against the instance's type before reading, so a type whose description
// declares other parameters gets no behaviour instead of reading the wrong bytes.
#include "level/world/entity_classes.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <iterator>

#include "chars/character.h"
#include "audio/sound_3d.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/scene/entity.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "level/world/world_state.h"
#include "render/triangle_submission.h"

namespace {

// One trigger sets off others when a class fires an event from its trigger callback (a Counter
// reaching its limit). Such a chain loops exactly when an event is fired again while it is still
// being delivered: a counter answering the event it fires, or counters firing each other round a
// ring, would deliver it again and again; such a firing is dropped, so a looping chain ends after
// one round of deliveries. A chain that does not loop is delivered whole, however far it fans out
// and however deep it runs (a row of thousands of counters, each firing the next), up to the
// total of visits of one trigger (TRIGGER_MAX_VISITS, about a million). So that depth costs no
// stack, the events go through a work list instead of recursion: an event fired by a callback
// waits until that callback returns and is then delivered whole before the delivery that fired it
// goes on, which is the order a nested call would give.
std::vector<TRIGGER_DELIVERY>& triggerWork = levelWorldState.triggerWork;
std::vector<uint8_t>& triggerDelivering = levelWorldState.triggerDelivering;
bool& triggerRunning = levelWorldState.triggerRunning;
int64_t& triggerVisitsLeft = levelWorldState.triggerVisitsLeft;

// Ends the delivery on top of the work list.
void EndDelivery() {
    if (triggerWork.back().first >= 0) triggerDelivering[(size_t)triggerWork.back().first] = 0;
    triggerWork.pop_back();
}

// The next instance the delivery on top of the work list reaches, or null when it is done. Its
// first step marks the event as being delivered, or finds that it already is (the chain loops).
OBJECT_INSTANCE* NextDeliveredInstance() {
    TRIGGER_DELIVERY& d = triggerWork.back();
    if (d.first >= 0) return NextTaggedInstance(&d.cursor);
    OBJECT_INSTANCE* instance = FirstTaggedInstance(d.eventName, &d.cursor);
    if (!instance) return nullptr;
    const size_t entry = (size_t)d.cursor;
    if (entry >= triggerDelivering.size()) triggerDelivering.resize(entry + 1, 0);
    if (triggerDelivering[entry]) {
        if (zdSettings.verbose)
            ZD_Log("Event %s not fired again: it loops back to itself\n", d.eventName);
        return nullptr;
    }
    triggerDelivering[entry] = 1;
    d.first = d.cursor;
    return instance;
}

// Delivers the work list until it is empty or the trigger has made its visits.
void DeliverTriggerWork() {
    while (!triggerWork.empty()) {
        OBJECT_INSTANCE* instance = NextDeliveredInstance();
        if (!instance) {
            EndDelivery();
            continue;
        }
        if (triggerVisitsLeft <= 0) {
            if (zdSettings.verbose)
                ZD_Log("Event %s not fired: its triggers set off too many others\n",
                       triggerWork.back().eventName);
            while (!triggerWork.empty()) EndDelivery();
            return;
        }
        --triggerVisitsLeft;
        const OBJECT_TYPE* type = instance->type;
        if (!type || !(type->callbacks.mask & CALLBACK_TRIGGER) ||
            !type->callbacks.OnInstanceTrigger)
            continue;
        // The callback may fire events, which grow the list under the delivery's record.
        const size_t fired = triggerWork.size();
        TRIGGER_DELIVERY delivery = triggerWork.back();
        type->callbacks.OnInstanceTrigger(instance, delivery.source, delivery.eventName);
        // What it fired goes out in the order it fired it: the first on top.
        std::reverse(triggerWork.begin() + (ptrdiff_t)fired, triggerWork.end());
    }
}

// What a class expects at one offset of the parameter block: a kind, or any text (string or
// node) with kind 0.
struct EXPECTED_PARAMETER {
    int32_t offset;
    uint8_t kind;
};
#define TEXT_PARAMETER 0

const EXPECTED_PARAMETER kCounterLayout[] = {{0, PARAMETER_INTEGER},
                                             {4, PARAMETER_INTEGER},
                                             {136, PARAMETER_INTEGER},
                                             {140, PARAMETER_INTEGER}};
const EXPECTED_PARAMETER kPathLayout[] = {{0, TEXT_PARAMETER}};
const EXPECTED_PARAMETER kTeleportLayout[] = {{0, TEXT_PARAMETER}, {128, PARAMETER_INTEGER}};
const EXPECTED_PARAMETER kAmmoLayout[] = {{0, PARAMETER_INTEGER}, {4, PARAMETER_INTEGER}};
const EXPECTED_PARAMETER kArmorLayout[] = {{4, PARAMETER_INTEGER}};
const EXPECTED_PARAMETER kAmbientSoundLayout[] = {
    {0, PARAMETER_FLOAT}, {4, PARAMETER_FLOAT}, {8, PARAMETER_FLOAT}, {12, TEXT_PARAMETER}};
const EXPECTED_PARAMETER kCameraLayout[] = {{0, PARAMETER_INTEGER}, {4, TEXT_PARAMETER}};

// The token of the instance's type that starts at offset, or null. Offsets rise in declaration
// order, so the search ends at the first token past it (a few tokens in for every class's
// layout, however many the type declares).
const PARAMETER_TOKEN* TokenAt(const OBJECT_TYPE* type, int32_t offset) {
    for (int32_t i = 0; i < type->parameterTokenCount; ++i) {
        if (type->parameterTokens[i].offset == offset) return &type->parameterTokens[i];
        if (type->parameterTokens[i].offset > offset) break;
    }
    return nullptr;
}

int32_t SlotSize(uint8_t kind) {
    return kind == PARAMETER_STRING ? PARAMETER_STRING_SIZE
           : kind == PARAMETER_NODE ? PARAMETER_NODE_SIZE
                                    : 4;
}

// True when the instance has a parameter block laid out as the class expects.
template <size_t N>
bool HasLayout(const OBJECT_INSTANCE* instance, const EXPECTED_PARAMETER (&layout)[N]) {
    const OBJECT_TYPE* type = instance->type;
    if (!instance->parameterBlock || !type || !type->parameterTokens) return false;
    for (const EXPECTED_PARAMETER& expected : layout) {
        const PARAMETER_TOKEN* token = TokenAt(type, expected.offset);
        if (!token) return false;
        bool text = token->kind == PARAMETER_STRING || token->kind == PARAMETER_NODE;
        if (expected.kind == TEXT_PARAMETER ? !text : token->kind != expected.kind) return false;
        if ((int64_t)token->offset + SlotSize(token->kind) > type->parameterBlockSize) return false;
    }
    return true;
}

int32_t IntegerAt(const OBJECT_INSTANCE* instance, int32_t offset) {
    int32_t value;
    memcpy(&value, instance->parameterBlock + offset, 4);
    return value;
}

void SetIntegerAt(OBJECT_INSTANCE* instance, int32_t offset, int32_t value) {
    memcpy(instance->parameterBlock + offset, &value, 4);
}

float FloatAt(const OBJECT_INSTANCE* instance, int32_t offset) {
    float value;
    memcpy(&value, instance->parameterBlock + offset, 4);
    return value;
}

// The text at offset, bounded by its slot, into a buffer of PARAMETER_STRING_SIZE bytes.
void TextAt(const OBJECT_INSTANCE* instance, int32_t offset, char* text) {
    const PARAMETER_TOKEN* token = TokenAt(instance->type, offset);
    size_t slot = (size_t)SlotSize(token->kind);
    size_t length = strnlen((const char*)instance->parameterBlock + offset, slot - 1);
    memcpy(text, instance->parameterBlock + offset, length);
    text[length] = 0;
}

// The instance named by the text at offset, or null.
OBJECT_INSTANCE* NamedInstance(const OBJECT_INSTANCE* instance, int32_t offset) {
    char name[PARAMETER_STRING_SIZE];
    TextAt(instance, offset, name);
    return FindInstanceByName(name, instanceList);
}

// Puts an instance at a position: its record and whatever shows it.
void PlaceInstance(OBJECT_INSTANCE* instance, const float position[3]) {
    memcpy(instance->position, position, sizeof(float) * 3);
    if (instance->character)
        CHR_SetCharacterPosition(instance->character, position[0], position[1], position[2]);
    if (instance->meshEntity)
        ZD_SetEntityPosition(instance->meshEntity, position[0], position[1], position[2]);
}

// A link line of the editor between two instances, each end moved near the camera.
void DrawLinkLine(const OBJECT_INSTANCE* from, const OBJECT_INSTANCE* to, int red, int green,
                  int blue) {
    float a[3], b[3];
    memcpy(a, from->position, sizeof(a));
    memcpy(b, to->position, sizeof(b));
    WrapPointNearCamera(a);
    WrapPointNearCamera(b);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(red, green, blue));
    ZDGFX_Draw3DLine(a, b);
}

// A 32-bit integer of a game's data block, or null when the block does not reach it.
int32_t* GameInteger(OBJECT_INSTANCE* instance, int64_t offset) {
    if (!instance->gameData || offset < 0 || offset + 4 > instance->gameDataSize) return nullptr;
    return (int32_t*)((uint8_t*)instance->gameData + offset);
}

// The callbacks and mask each built-in class gives its types, in registration order.
const struct {
    const char* name;
    ENTITY_CALLBACKS callbacks;
} kBuiltinClasses[] = {
    {"Counter", {nullptr, nullptr, nullptr, nullptr, nullptr, CounterTrigger, CALLBACK_TRIGGER}},
    {"Path", {nullptr, nullptr, nullptr, PathRender, nullptr, nullptr, CALLBACK_RENDER}},
    {"Teleport",
     {nullptr, nullptr, nullptr, nullptr, TeleportTouch, TeleportTrigger,
      CALLBACK_TOUCH | CALLBACK_TRIGGER}},
    {"JumpPad", {nullptr, nullptr, nullptr, nullptr, TeleportTouch, nullptr, CALLBACK_TOUCH}},
    {"Ammo", {nullptr, nullptr, nullptr, nullptr, AmmoTouch, nullptr, CALLBACK_TOUCH}},
    {"Armor", {nullptr, nullptr, nullptr, nullptr, ArmorTouch, nullptr, CALLBACK_TOUCH}},
    {"AmbientSound",
     {AmbientSoundInit, nullptr, nullptr, nullptr, nullptr, nullptr, CALLBACK_INIT}},
    {"Camera", {nullptr, nullptr, nullptr, CameraRender, nullptr, nullptr, CALLBACK_RENDER}},
};

// The setup function of built-in class N: stores the class's callbacks in their slots and
// writes the whole mask.
template <int N> OBJECT_TYPE* BuiltinSetup(OBJECT_TYPE* type) {
    const ENTITY_CALLBACKS& from = kBuiltinClasses[N].callbacks;
    ENTITY_CALLBACKS& to = type->callbacks;
    if (from.OnInstanceInit) to.OnInstanceInit = from.OnInstanceInit;
    if (from.OnInstanceUpdate) to.OnInstanceUpdate = from.OnInstanceUpdate;
    if (from.OnInstanceRender) to.OnInstanceRender = from.OnInstanceRender;
    if (from.OnInstanceTouch) to.OnInstanceTouch = from.OnInstanceTouch;
    if (from.OnInstanceTrigger) to.OnInstanceTrigger = from.OnInstanceTrigger;
    to.mask = from.mask;
    return type;
}

OBJECT_TYPE* (*const kBuiltinSetups[])(OBJECT_TYPE*) = {
    BuiltinSetup<0>, BuiltinSetup<1>, BuiltinSetup<2>, BuiltinSetup<3>,
    BuiltinSetup<4>, BuiltinSetup<5>, BuiltinSetup<6>, BuiltinSetup<7>,
};
static_assert(std::size(kBuiltinSetups) == std::size(kBuiltinClasses));

} // namespace

bool RegisterEntityClass(const char* name, OBJECT_TYPE* (*setup)(OBJECT_TYPE* type)) {
    if (!name || !setup || strlen(name) >= sizeof(entityClasses.classes[0].name) ||
        entityClasses.count >= MAX_ENTITY_CLASSES) {
        if (zdSettings.verbose) ZD_Log("Entity class %s not registered\n", name ? name : "");
        return false;
    }
    ENTITY_CLASS& entry = entityClasses.classes[entityClasses.count++];
    snprintf(entry.name, sizeof(entry.name), "%s", name);
    entry.setup = setup;
    return true;
}

void RegisterBuiltinEntityClasses() {
    entityClasses.count = 0;
    for (size_t i = 0; i < std::size(kBuiltinClasses); ++i)
        RegisterEntityClass(kBuiltinClasses[i].name, kBuiltinSetups[i]);
}

void ApplyEntityClasses() {
    for (OBJECT_TYPE* type = objectTypeList; type; type = type->next)
        for (int32_t c = 0; c < entityClasses.count; ++c)
            if (strcmp(entityClasses.classes[c].name, type->name) == 0)
                entityClasses.classes[c].setup(type);
}

void TriggerByName(OBJECT_INSTANCE* source, const char* eventName) {
    // No tag is 32 characters or longer: such a name reaches no one.
    if (!eventName || strnlen(eventName, sizeof(TRIGGER_DELIVERY::eventName)) >=
                          sizeof(TRIGGER_DELIVERY::eventName))
        return;
    TRIGGER_DELIVERY delivery = {{}, source, -1, -1};
    memcpy(delivery.eventName, eventName, strlen(eventName) + 1);
    triggerWork.push_back(delivery);
    // Fired from a callback of the trigger that runs: delivered once that callback returns.
    if (triggerRunning) return;
    triggerRunning = true;
    triggerVisitsLeft = TRIGGER_MAX_VISITS;
    BeginInstanceWalk();
    DeliverTriggerWork();
    EndInstanceWalk();
    triggerRunning = false;
}

void CounterTrigger(OBJECT_INSTANCE* instance, OBJECT_INSTANCE*, const char*) {
    if (!HasLayout(instance, kCounterLayout) || IntegerAt(instance, 140)) return;
    int32_t count = (int32_t)((uint32_t)IntegerAt(instance, 0) + 1u);
    SetIntegerAt(instance, 0, count);
    if (count < IntegerAt(instance, 4)) return;
    // The counter is reset (and done) before it fires, so an event that comes back to it
    // counts from the start.
    SetIntegerAt(instance, 0, 0);
    if (IntegerAt(instance, 136)) SetIntegerAt(instance, 140, 1);
    char eventName[sizeof(instance->eventName)];
    memcpy(eventName, instance->eventName, sizeof(eventName));
    TriggerByName(instance, eventName);
}

void PathRender(OBJECT_INSTANCE* instance) {
    if (!HasLayout(instance, kPathLayout)) return;
    if (OBJECT_INSTANCE* next = NamedInstance(instance, 0)) DrawLinkLine(instance, next, 0, 255, 0);
}

void CameraRender(OBJECT_INSTANCE* instance) {
    if (!HasLayout(instance, kCameraLayout) || !IntegerAt(instance, 0)) return;
    if (OBJECT_INSTANCE* target = NamedInstance(instance, 4))
        DrawLinkLine(instance, target, 255, 255, 0);
}

void TeleportTouch(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* toucher) {
    if (!toucher || !HasLayout(instance, kPathLayout)) return;
    if (OBJECT_INSTANCE* destination = NamedInstance(instance, 0))
        PlaceInstance(toucher, destination->position);
}

void TeleportTrigger(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* source, const char*) {
    if (!source || !HasLayout(instance, kTeleportLayout) || !IntegerAt(instance, 128)) return;
    if (OBJECT_INSTANCE* destination = NamedInstance(instance, 0))
        PlaceInstance(source, destination->position);
}

void AmmoTouch(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* toucher) {
    if (!toucher || !HasLayout(instance, kAmmoLayout)) return;
    int32_t* ammunition =
        GameInteger(toucher, GAME_DATA_AMMO + 4 * (int64_t)IntegerAt(instance, 0));
    if (ammunition)
        *ammunition = (int32_t)((uint32_t)*ammunition + (uint32_t)IntegerAt(instance, 4));
}

void ArmorTouch(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* toucher) {
    if (!toucher || !HasLayout(instance, kArmorLayout)) return;
    if (int32_t* armour = GameInteger(toucher, GAME_DATA_ARMOR))
        *armour = (int32_t)((uint32_t)*armour + (uint32_t)IntegerAt(instance, 4));
}

void AmbientSoundInit(OBJECT_INSTANCE* instance) {
    if (!HasLayout(instance, kAmbientSoundLayout)) return;
    char sample[PARAMETER_STRING_SIZE];
    TextAt(instance, 12, sample);
    int index = SND_FindSample(sample);
    if (index < 0) return;
    SND_INSTANCE* sound = SND_CreateInstance(index, 1);
    if (!sound) return;
    if (snd3DSound) {
        SND_AttachInstance(sound, instance->meshEntity);
        SND_SetInstanceDistances(sound, FloatAt(instance, 4), FloatAt(instance, 8));
        SND_SetInstanceVolume(sound, FloatAt(instance, 0));
    }
    SND_PlayInstance(sound);
}
