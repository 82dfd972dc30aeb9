// Entity classes: the registry, binding by type name, triggering, and each built-in class as a
// table of callbacks and their effects on instances built in code.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/materials/material.h"
#include "engine/core/work_steps.h"
#include "engine/scene/camera.h"
#include "engine/scene/object.h"
#include "level/drawing/instance_drawing.h"
#include "level/terrain/terrain.h"
#include "level/world/instance_editing.h"
#include "level_fixture.h"
#include "platform/dsound/audio_output.h"
#include "zdtest/sound_support.h"

namespace {

class EntityClassesTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        RegisterBuiltinEntityClasses();
    }
    // An instance of the type named in the description, with its parameter block.
    static OBJECT_INSTANCE* Make(OBJECT_TYPE* type, float x = 0) {
        OBJECT_INSTANCE* instance = CreateInstance(type, x, 0, 0);
        EXPECT_NE(instance, nullptr);
        return instance;
    }
    static void SetInt(OBJECT_INSTANCE* i, int offset, int32_t value) {
        memcpy(i->parameterBlock + offset, &value, 4);
    }
    static int32_t Int(const OBJECT_INSTANCE* i, int offset) {
        int32_t value;
        memcpy(&value, i->parameterBlock + offset, 4);
        return value;
    }
    static void SetText(OBJECT_INSTANCE* i, int offset, const char* text) {
        strcpy((char*)i->parameterBlock + offset, text);
    }
};

// A class of the tests: counts the triggers an instance receives.
std::vector<std::string> triggered;
void RecordTrigger(OBJECT_INSTANCE* instance, OBJECT_INSTANCE* source, const char* name) {
    char display[32];
    InstanceDisplayName(instance, display);
    triggered.push_back(std::string(display) + "<" + name + (source ? "" : "!"));
}
// The setup of a class of the tests whose instances answer triggers with `Trigger`.
template <void (*Trigger)(OBJECT_INSTANCE*, OBJECT_INSTANCE*, const char*)>
OBJECT_TYPE* TriggerSetup(OBJECT_TYPE* type) {
    type->callbacks.OnInstanceTrigger = Trigger;
    type->callbacks.mask = CALLBACK_TRIGGER;
    return type;
}
OBJECT_TYPE* (*const ProbeSetup)(OBJECT_TYPE*) = TriggerSetup<RecordTrigger>;

TEST_F(EntityClassesTest, RegistryHoldsTheBuiltinClassesInOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < entityClasses.count; ++i) names.push_back(entityClasses.classes[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"Counter", "Path", "Teleport", "JumpPad", "Ammo",
                                               "Armor", "AmbientSound", "Camera"}));
    // Registering again starts afresh.
    RegisterBuiltinEntityClasses();
    EXPECT_EQ(entityClasses.count, 8);
    // The table's end and names too long for an entry are refused.
    EXPECT_FALSE(RegisterEntityClass(std::string(32, 'n').c_str(), ProbeSetup));
    while (entityClasses.count < MAX_ENTITY_CLASSES)
        ASSERT_TRUE(RegisterEntityClass("Probe", ProbeSetup));
    EXPECT_FALSE(RegisterEntityClass("Late", ProbeSetup));
    EXPECT_EQ(entityClasses.count, MAX_ENTITY_CLASSES);
}

TEST_F(EntityClassesTest, EachClassFillsItsSlotsAndMask) {
    using Init = void (*)(OBJECT_INSTANCE*);
    using Touch = void (*)(OBJECT_INSTANCE*, OBJECT_INSTANCE*);
    using Trigger = void (*)(OBJECT_INSTANCE*, OBJECT_INSTANCE*, const char*);
    const struct {
        const char* name;
        Init init;
        Init render;
        Touch touch;
        Trigger trigger;
        uint32_t mask;
    } rows[] = {
        {"Counter", nullptr, nullptr, nullptr, CounterTrigger, 32},
        {"Path", nullptr, PathRender, nullptr, nullptr, 8},
        {"Teleport", nullptr, nullptr, TeleportTouch, TeleportTrigger, 48},
        {"JumpPad", nullptr, nullptr, TeleportTouch, nullptr, 16},
        {"Ammo", nullptr, nullptr, AmmoTouch, nullptr, 16},
        {"Armor", nullptr, nullptr, ArmorTouch, nullptr, 16},
        {"AmbientSound", AmbientSoundInit, nullptr, nullptr, nullptr, 1},
        {"Camera", nullptr, CameraRender, nullptr, nullptr, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OBJECT_TYPE* type = Describe(std::string("NAME: ") + row.name + "\n\n");
        ApplyEntityClasses();
        const ENTITY_CALLBACKS& c = type->callbacks;
        EXPECT_EQ(c.OnInstanceInit, row.init);
        EXPECT_EQ(c.OnInstanceReserved, nullptr);
        EXPECT_EQ(c.OnInstanceUpdate, nullptr);
        EXPECT_EQ(c.OnInstanceRender, row.render);
        EXPECT_EQ(c.OnInstanceTouch, row.touch);
        EXPECT_EQ(c.OnInstanceTrigger, row.trigger);
        EXPECT_EQ(c.mask, row.mask);
        while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
    }
}

TEST_F(EntityClassesTest, TypesGetTheCallbacksOfTheirNameExactly) {
    OBJECT_TYPE* lower = Describe("NAME: counter\n\n");
    OBJECT_TYPE* counter = Describe("NAME: Counter\n\n");
    OBJECT_TYPE* teleport = Describe("NAME: Teleport\n\n");
    OBJECT_TYPE* sound = Describe("NAME: AmbientSound\n\n");
    ApplyEntityClasses();
    EXPECT_EQ(lower->callbacks.mask, 0u);
    EXPECT_EQ(counter->callbacks.mask, (uint32_t)CALLBACK_TRIGGER);
    EXPECT_EQ(counter->callbacks.OnInstanceTrigger, CounterTrigger);
    EXPECT_EQ(teleport->callbacks.mask, (uint32_t)(CALLBACK_TOUCH | CALLBACK_TRIGGER));
    EXPECT_EQ(teleport->callbacks.OnInstanceTouch, TeleportTouch);
    EXPECT_EQ(sound->callbacks.mask, (uint32_t)CALLBACK_INIT);
    // A later class of the same name writes the whole mask again.
    RegisterEntityClass("Teleport", ProbeSetup);
    ApplyEntityClasses();
    EXPECT_EQ(teleport->callbacks.mask, (uint32_t)CALLBACK_TRIGGER);
    EXPECT_EQ(teleport->callbacks.OnInstanceTrigger, RecordTrigger);
}

TEST_F(EntityClassesTest, TriggersReachEveryInstanceTaggedWithTheName) {
    RegisterEntityClass("Door", ProbeSetup);
    OBJECT_TYPE* door = Describe("NAME: Door\n\n");
    OBJECT_TYPE* wall = Describe("NAME: Wall\n\n");
    ApplyEntityClasses();
    OBJECT_INSTANCE* d1 = Make(door);
    OBJECT_INSTANCE* d2 = Make(door);
    OBJECT_INSTANCE* w = Make(wall);
    OBJECT_INSTANCE* untyped = AppendInstance(&instanceList);
    for (OBJECT_INSTANCE* i : {d1, d2, w, untyped}) strcpy(i->eventTag, "open");
    strcpy(d2->eventTag, "open");
    triggered.clear();
    TriggerByName(w, "open");
    EXPECT_EQ(triggered, (std::vector<std::string>{"Door1<open", "Door2<open"}));
    triggered.clear();
    TriggerByName(w, "Open");
    TriggerByName(w, "");
    EXPECT_TRUE(triggered.empty());
}

// Built-in classes: one row per behaviour, on instances of a type with the class's layout.
struct ClassCase {
    const char* name;
    const char* description;
    std::function<void(OBJECT_INSTANCE* self, OBJECT_INSTANCE* other)> act;
};

constexpr const char* kCounter = "NAME: Counter\nINTEGER: count\nINTEGER: limit\nSTRING: note\n"
                                 "INTEGER: once\nINTEGER: done\n\n";

TEST_F(EntityClassesTest, CounterFiresOnItsLimitAndCountsAgain) {
    RegisterEntityClass("Door", ProbeSetup);
    OBJECT_TYPE* counter = Describe(kCounter);
    OBJECT_TYPE* door = Describe("NAME: Door\n\n");
    ApplyEntityClasses();
    OBJECT_INSTANCE* c = Make(counter);
    OBJECT_INSTANCE* d = Make(door);
    strcpy(c->eventTag, "switch");
    strcpy(c->eventName, "open");
    strcpy(d->eventTag, "open");
    SetInt(c, 4, 3);
    triggered.clear();
    std::vector<size_t> fired;
    for (int i = 0; i < 7; ++i) {
        TriggerByName(nullptr, "switch");
        fired.push_back(triggered.size());
    }
    EXPECT_EQ(fired, (std::vector<size_t>{0, 0, 1, 1, 1, 2, 2}));
    EXPECT_EQ(triggered[0], "Door1<open");
    EXPECT_EQ(Int(c, 0), 1);

    // Once: a single firing, then it ignores every trigger.
    SetInt(c, 0, 0);
    SetInt(c, 136, 1);
    triggered.clear();
    for (int i = 0; i < 9; ++i) TriggerByName(nullptr, "switch");
    EXPECT_EQ(triggered.size(), 1u);
    EXPECT_EQ(Int(c, 140), 1);
    EXPECT_EQ(Int(c, 0), 0);
}

TEST_F(EntityClassesTest, CountersThatAnswerTheirOwnEventsEnd) {
    OBJECT_TYPE* counter = Describe(kCounter);
    ApplyEntityClasses();
    OBJECT_INSTANCE* a = Make(counter);
    OBJECT_INSTANCE* b = Make(counter);
    // A fires B, B fires A, each on every trigger.
    strcpy(a->eventTag, "ping");
    strcpy(a->eventName, "pong");
    strcpy(b->eventTag, "pong");
    strcpy(b->eventName, "ping");
    SetInt(a, 4, 1);
    SetInt(b, 4, 1);
    TriggerByName(nullptr, "ping");
    EXPECT_EQ(Int(a, 0), 0);
    EXPECT_EQ(Int(b, 0), 0);
}

// A class of the tests: counts the triggers its instances receive.
int rung;
void Ring(OBJECT_INSTANCE*, OBJECT_INSTANCE*, const char*) {
    ++rung;
}
OBJECT_TYPE* (*const BellSetup)(OBJECT_TYPE*) = TriggerSetup<Ring>;

TEST_F(EntityClassesTest, CountersThatFireEachOtherStopWithinABudgetOfTheLevel) {
    RegisterEntityClass("Bell", BellSetup);
    OBJECT_TYPE* counter = Describe(kCounter);
    OBJECT_TYPE* bell = Describe("NAME: Bell\n\n");
    ApplyEntityClasses();
    // Counters of limit 1 that answer the very name they fire, and a bell that answers it too:
    // every firing reaches all of them again.
    for (int counters : {2, 3}) {
        SCOPED_TRACE(counters);
        for (int i = 0; i < counters; ++i) {
            OBJECT_INSTANCE* c = Make(counter);
            strcpy(c->eventTag, "loop");
            strcpy(c->eventName, "loop");
            SetInt(c, 4, 1);
        }
        strcpy(Make(bell)->eventTag, "loop");
        const uint64_t instances = (uint64_t)counters + 1;
        rung = 0;
        const uint64_t before = zdWorkSteps;
        TriggerByName(nullptr, "loop");
        EXPECT_GT(rung, 0);
        EXPECT_LE((uint64_t)rung, 16 * (instances + 1));
        EXPECT_LE(zdWorkSteps - before, 3 * 16 * (instances + 1));
        while (instanceList) RemoveInstanceAt(0, &instanceList);
    }
    // Events that loop nowhere fire as they always did: one name reaching 40 counters, each of
    // which rings the bell once.
    for (int i = 0; i < 40; ++i) {
        OBJECT_INSTANCE* c = Make(counter);
        strcpy(c->eventTag, "go");
        strcpy(c->eventName, "ring");
        SetInt(c, 4, 1);
    }
    strcpy(Make(bell)->eventTag, "ring");
    rung = 0;
    TriggerByName(nullptr, "go");
    EXPECT_EQ(rung, 40);
}

// Chains of events that loop nowhere are delivered whole however far they fan out; a chain that
// comes back to an event still being delivered stops there, after one round, however many
// counters take part; and a chain that fans out at every step stops at the bound of one trigger.
TEST_F(EntityClassesTest, TriggersStopWhereTheyLoopAndDeliverAllThatDoesNot) {
    RegisterEntityClass("Bell", BellSetup);
    OBJECT_TYPE* counter = Describe(kCounter);
    OBJECT_TYPE* bell = Describe("NAME: Bell\n\n");
    ApplyEntityClasses();
    const auto addCounter = [&](const char* tag, const char* name) {
        OBJECT_INSTANCE* c = Make(counter);
        strcpy(c->eventTag, tag);
        strcpy(c->eventName, name);
        SetInt(c, 4, 1);
    };
    // Counters on "go" that fire "ring", and bells on "ring".
    for (int n : {40, 100}) {
        SCOPED_TRACE(n);
        for (int i = 0; i < n; ++i) addCounter("go", "ring");
        for (int i = 0; i < n; ++i) strcpy(Make(bell)->eventTag, "ring");
        rung = 0;
        TriggerByName(nullptr, "go");
        EXPECT_EQ(rung, n * n);
        while (instanceList) RemoveInstanceAt(0, &instanceList);
    }
    // Counters that answer the name they fire, with a bell on it: each counter fires once, and
    // its firing reaches no one, the name being delivered already.
    for (int n : {3, 4, 6, 50}) {
        SCOPED_TRACE(n);
        for (int i = 0; i < n; ++i) addCounter("loop", "loop");
        strcpy(Make(bell)->eventTag, "loop");
        rung = 0;
        const uint64_t before = zdWorkSteps;
        TriggerByName(nullptr, "loop");
        EXPECT_EQ(rung, 1);
        EXPECT_LE(zdWorkSteps - before, 4u * (uint64_t)(n + 1));
        while (instanceList) RemoveInstanceAt(0, &instanceList);
    }
    // A ring of three names through counters, and a bell on each name: one round.
    addCounter("a", "b");
    addCounter("b", "c");
    addCounter("c", "a");
    for (const char* name : {"a", "b", "c"}) strcpy(Make(bell)->eventTag, name);
    rung = 0;
    TriggerByName(nullptr, "a");
    EXPECT_EQ(rung, 3);
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    // Five names, each reached by 20 counters of the one before: 20^5 deliveries that loop
    // nowhere, cut at the bound of one trigger.
    const char* const chain[] = {"e0", "e1", "e2", "e3", "e4", "e5"};
    for (int step = 0; step < 5; ++step)
        for (int i = 0; i < 20; ++i) addCounter(chain[step], chain[step + 1]);
    strcpy(Make(bell)->eventTag, "e5");
    rung = 0;
    const uint64_t before = zdWorkSteps;
    TriggerByName(nullptr, "e0");
    EXPECT_GT(rung, 0);
    EXPECT_LE(zdWorkSteps - before, 2u * TRIGGER_MAX_VISITS);
}

// Chains of events that loop nowhere are delivered whole however deep they run, and a chain that
// loops after a long way delivers all of it once. Step s has its counters on "e<s>" firing
// "e<s + 1>" (the last step's firing `loopTo` instead, when given); bells answer the last name, or
// every name.
TEST_F(EntityClassesTest, ChainsThatDoNotLoopAreDeliveredAtAnyDepth) {
    RegisterEntityClass("Bell", BellSetup);
    OBJECT_TYPE* counter = Describe(kCounter);
    OBJECT_TYPE* bell = Describe("NAME: Bell\n\n");
    ApplyEntityClasses();
    const struct {
        const char* what;
        int steps, countersPerStep, bellsAtEnd, loopTo;
        bool bellOnEveryName;
        int rings;
    } cases[] = {
        {"16 counters in a row", 16, 1, 1, -1, false, 1},
        {"17 counters in a row", 17, 1, 1, -1, false, 1},
        {"5,000 counters in a row", 5000, 1, 1, -1, false, 1},
        {"17 steps of 2 counters", 17, 2, 2, -1, false, 262144},
        {"300 counters in a row, the last firing the 150th again", 300, 1, 0, 150, true, 300},
    };
    const auto name = [](int step) { return "e" + std::to_string(step); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int step = 0; step < c.steps; ++step)
            for (int k = 0; k < c.countersPerStep; ++k) {
                OBJECT_INSTANCE* i = Make(counter);
                strcpy(i->eventTag, name(step).c_str());
                const bool last = step == c.steps - 1 && c.loopTo >= 0;
                strcpy(i->eventName, name(last ? c.loopTo : step + 1).c_str());
                SetInt(i, 4, 1);
            }
        for (int k = 0; k < c.bellsAtEnd; ++k) strcpy(Make(bell)->eventTag, name(c.steps).c_str());
        for (int step = 0; c.bellOnEveryName && step <= c.steps; ++step)
            strcpy(Make(bell)->eventTag, name(step).c_str());
        rung = 0;
        TriggerByName(nullptr, "e0");
        EXPECT_EQ(rung, c.rings);
        while (instanceList) RemoveInstanceAt(0, &instanceList);
    }
}

// A class of the tests: fires "x" and then "y".
void Relay(OBJECT_INSTANCE* instance, OBJECT_INSTANCE*, const char*) {
    TriggerByName(instance, "x");
    TriggerByName(instance, "y");
}
OBJECT_TYPE* (*const RelaySetup)(OBJECT_TYPE*) = TriggerSetup<Relay>;

// Events fired by one callback go out in the order it fired them, each with all it sets off
// before the next, from the instance that fired them.
TEST_F(EntityClassesTest, EventsFiredByACallbackGoOutInTurn) {
    RegisterEntityClass("Door", ProbeSetup);
    RegisterEntityClass("Relay", RelaySetup);
    OBJECT_TYPE* relay = Describe("NAME: Relay\n\n");
    OBJECT_TYPE* door = Describe("NAME: Door\n\n");
    OBJECT_TYPE* counter = Describe(kCounter);
    ApplyEntityClasses();
    strcpy(Make(relay)->eventTag, "go");
    strcpy(Make(door)->eventTag, "x");
    OBJECT_INSTANCE* c = Make(counter);
    strcpy(c->eventTag, "x");
    strcpy(c->eventName, "z");
    SetInt(c, 4, 1);
    strcpy(Make(door)->eventTag, "z");
    strcpy(Make(door)->eventTag, "y");
    triggered.clear();
    TriggerByName(nullptr, "go");
    EXPECT_EQ(triggered, (std::vector<std::string>{"Door1<x", "Door2<z", "Door3<y"}));
}

TEST_F(EntityClassesTest, ClassesReadOnlyTheLayoutTheyExpect) {
    const char* wrong[] = {
        "NAME: Counter\nFLOAT: count\nINTEGER: limit\n\n",   // wrong kind
        "NAME: Counter\nINTEGER: count\nINTEGER: limit\n\n", // block too short
        "NAME: Counter\n\n",                                 // no parameters at all
    };
    for (const char* text : wrong) {
        SCOPED_TRACE(text);
        OBJECT_TYPE* counter = Describe(text);
        ApplyEntityClasses();
        OBJECT_INSTANCE* c = Make(counter);
        strcpy(c->eventTag, "go");
        strcpy(c->eventName, "go");
        TriggerByName(nullptr, "go");
        if (c->parameterBlock) {
            EXPECT_EQ(Int(c, 0), 0);
        }
        while (instanceList) RemoveInstanceAt(0, &instanceList);
        while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
    }
}

TEST_F(EntityClassesTest, TouchAndTriggerClasses) {
    OBJECT_TYPE* teleport = Describe("NAME: Teleport\nSTRING: to\nINTEGER: active\n\n");
    OBJECT_TYPE* pad = Describe("NAME: JumpPad\nNODE: to\n\n");
    OBJECT_TYPE* ammo = Describe("NAME: Ammo\nINTEGER: slot\nINTEGER: amount\n\n");
    OBJECT_TYPE* armor = Describe("NAME: Armor\nINTEGER: unused\nINTEGER: amount\n\n");
    OBJECT_TYPE* mark = Describe("NAME: Mark\n\n");
    ApplyEntityClasses();
    OBJECT_INSTANCE* gate = Make(teleport);
    OBJECT_INSTANCE* jump = Make(pad);
    OBJECT_INSTANCE* box = Make(ammo);
    OBJECT_INSTANCE* vest = Make(armor);
    OBJECT_INSTANCE* target = Make(mark, 500);
    OBJECT_INSTANCE* player = Make(mark, 1);
    SetText(gate, 0, "Mark1");
    SetText(jump, 0, "Mark1");
    strcpy(gate->eventTag, "beam");

    // An inactive teleport ignores triggers; its touch still moves the toucher.
    TriggerByName(player, "beam");
    EXPECT_EQ(player->position[0], 1);
    TeleportTouch(gate, player);
    EXPECT_EQ(player->position[0], 500);
    player->position[0] = 1;
    SetInt(gate, 128, 1);
    TriggerByName(player, "beam");
    EXPECT_EQ(player->position[0], 500);
    player->position[0] = 1;
    jump->type->callbacks.OnInstanceTouch(jump, player);
    EXPECT_EQ(player->position[0], 500);
    // A destination that does not exist moves nobody.
    player->position[0] = 1;
    SetText(jump, 0, "Mark9");
    TeleportTouch(jump, player);
    EXPECT_EQ(player->position[0], 1);

    // Ammunition and armour go into the toucher's game data, within its size.
    SetInt(box, 0, 2);
    SetInt(box, 4, 5);
    SetInt(vest, 4, 30);
    AmmoTouch(box, player); // no game data: nothing
    player->gameDataSize = 9368 + 4 * 3;
    player->gameData = ZD_MALLOC(player->gameDataSize);
    AmmoTouch(box, player);
    AmmoTouch(box, player);
    ArmorTouch(vest, player);
    int32_t value;
    memcpy(&value, (uint8_t*)player->gameData + 9368 + 8, 4);
    EXPECT_EQ(value, 10);
    memcpy(&value, (uint8_t*)player->gameData + 8, 4);
    EXPECT_EQ(value, 30);
    for (int32_t slot : {3, -1, 1 << 30, INT32_MIN}) {
        SetInt(box, 0, slot);
        AmmoTouch(box, player); // past the block: nothing written
    }
    EXPECT_EQ(target->position[0], 500);
}

TEST_F(EntityClassesTest, AmbientSoundWithoutItsSamplePlaysNothing) {
    OBJECT_TYPE* sound =
        Describe("NAME: AmbientSound\nFLOAT: volume\nFLOAT: near\nFLOAT: far\nSTRING: sample\n\n");
    ApplyEntityClasses();
    SND_CreateInstanceTable(2);
    OBJECT_INSTANCE* s = Make(sound);
    SetText(s, 12, "wind.wav");
    AmbientSoundInit(s);
    EXPECT_EQ(sndState.instances[0].used, 0);
    EXPECT_EQ(sndState.instances[1].used, 0);
    SND_FreeInstanceTable();
}

TEST_F(EntityClassesTest, AmbientSoundPlaysItsSampleLoopingAtTheInstance) {
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
    ASSERT_EQ(SND_InitializeSound(), 1);
    SND_CreateInstanceTable(2);
    WavSpec wav;
    wav.data = SampleBytes(SineSamples(256, 0.5f));
    WriteFileBytes("wind.wav", Text(BuildWav(wav)));
    char wind[] = "wind.wav";
    ASSERT_GE(SND_LoadWav(wind), 0);
    OBJECT_TYPE* type =
        Describe("NAME: AmbientSound\nFLOAT: volume\nFLOAT: near\nFLOAT: far\nSTRING: sample\n\n");
    type->iconSprite = ZD_CreateSpriteObject(0);
    ApplyEntityClasses();
    OBJECT_INSTANCE* s = Make(type); // no sample named yet: nothing plays
    EXPECT_EQ(sndState.instances[0].used, 0);
    float volume = 0.5f, near = 10, far = 700;
    memcpy(s->parameterBlock, &volume, 4);
    memcpy(s->parameterBlock + 4, &near, 4);
    memcpy(s->parameterBlock + 8, &far, 4);
    SetText(s, 12, "wind.wav");
    type->callbacks.OnInstanceInit(s);
    const SND_INSTANCE& played = sndState.instances[0];
    EXPECT_EQ(played.used, 1);
    EXPECT_EQ(played.looping, 1);
    EXPECT_EQ(played.source, s->meshEntity);
    EXPECT_EQ(played.maxDistanceSquared, 700.0f * 700.0f);
    // The instance goes; its sound stays where it was.
    RemoveInstance(s);
    EXPECT_EQ(played.used, 1);
    EXPECT_EQ(played.source, nullptr);
    SND_FreeInstanceTable();
    SND_ShutdownSound();
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
}

// The lines handed to the face-list renderer: their two ends' x.
std::vector<std::pair<float, float>> lines;
int lineRuns;
void RecordLine(ZD_FACE* faces, ZD_VERTEX*, ZD_SCREEN_VERTEX*, int count) {
    ++lineRuns;
    for (int i = 0; i < count; ++i)
        lines.emplace_back(faces[i].corner[0]->x, faces[i].corner[1]->x);
}

TEST_F(EntityClassesTest, LinkLinesNeedTheirNamedInstance) {
    OBJECT_TYPE* path = Describe("NAME: Path\nNODE: next\n\n");
    OBJECT_TYPE* camera = Describe("NAME: Camera\nINTEGER: show\nNODE: target\n\n");
    ApplyEntityClasses();
    zdDriver.ZD_RenderFaceList = RecordLine;
    lines.clear();
    // A terrain of 128 cells of 100 units (a period of 12800) and the camera at x 10000.
    TERRAIN terrain = {};
    terrain.spacing = 100;
    terrain.width = terrain.height = 128;
    levelTerrain = &terrain;
    ZD_CAMERA view = {};
    view.position[0] = 10000;
    ZD_CAMERA* const savedCamera = zdCameraState.currentCamera;
    zdCameraState.currentCamera = &view;
    OBJECT_INSTANCE* p = Make(path);
    OBJECT_INSTANCE* c = Make(camera);
    SetText(p, 0, "Path7");
    SetText(c, 4, "Path1");
    PathRender(p);   // no Path7
    CameraRender(c); // show is 0
    EXPECT_TRUE(lines.empty());
    EXPECT_LT(ZD_FindMaterial("3DLineMat"), 0);

    // Drawn: each end moved within half a period of the camera (the first one period on, the
    // other where it is), a line in the class's colour.
    OBJECT_INSTANCE* q = Make(path, 7780);
    SetText(p, 0, "Path2");
    PathRender(p);
    int line = ZD_FindMaterial("3DLineMat");
    ASSERT_GE(line, 0);
    const float* colour = zdMaterials.materials[line].colour;
    EXPECT_EQ(std::vector<float>(colour, colour + 3), (std::vector<float>{0, 255, 0}));
    SetInt(c, 0, 1);
    SetText(c, 4, "Path2");
    CameraRender(c);
    EXPECT_EQ(std::vector<float>(colour, colour + 3), (std::vector<float>{255, 255, 0}));
    EXPECT_EQ(lines, (std::vector<std::pair<float, float>>{{12800, 7780}, {12800, 7780}}));
    zdCameraState.currentCamera = savedCamera;
    levelTerrain = nullptr;
    (void)q;
}

TEST_F(EntityClassesTest, PathsFindTheirNextPointsThroughAnIndexOfNames) {
    OBJECT_TYPE* path = Describe("NAME: Path\nNODE: next\n\n");
    ApplyEntityClasses();
    zdDriver.ZD_RenderFaceList = RecordLine;
    lines.clear();
    // A chain of paths, each naming the next, the last one a point that is not there.
    constexpr int kPaths = 2000;
    OBJECT_INSTANCE** tail = &instanceList;
    for (int i = 1; i <= kPaths; ++i) {
        OBJECT_INSTANCE* p = AppendInstance(tail);
        tail = &p->next;
        strcpy(p->typeName, "Path");
        p->number = i;
        p->type = path;
        p->visibilityClass = VISIBLE_BOTH;
        p->position[0] = (float)i;
        p->parameterBlock = (uint8_t*)ZD_MALLOC(path->parameterBlockSize);
        snprintf((char*)p->parameterBlock, 64, "Path%d", i + 1);
    }
    const uint64_t before = zdWorkSteps;
    DrawInstances(instanceList);
    ASSERT_EQ(lines.size(), (size_t)kPaths - 1);
    EXPECT_EQ(lines[10], (std::pair<float, float>{11, 12}));
    EXPECT_EQ(lines.back(), (std::pair<float, float>{kPaths - 1, kPaths}));
    // A step for each path's lookup, none for walking the list.
    EXPECT_LE(zdWorkSteps - before, 2u * kPaths);
    // Out of a frame the list is walked as before.
    EXPECT_EQ(FindInstanceByName("Path2000", instanceList), GetLastInstance(instanceList));
}

} // namespace
