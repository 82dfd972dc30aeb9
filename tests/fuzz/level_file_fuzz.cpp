// Fuzz harness of the level file: any bytes as terrain.lvl through both reading passes. A file
// is refused whole or read into settings and instances whose texts end within their fields and
// whose counts stay within their tables; the level is then played as the terrain editor plays it
// (a trigger, a frame's update, render callbacks and link lines, and its object commands), at
// a cost in proportion to its size (a trigger within its own bound).
// What was read is written again, and that file reads back and writes to the same bytes: every
// file taken (its settings within the ranges the editor's dialogs take) can be saved and opened
// again.
// Nothing is left behind. The replay fails when its seeds never draw the lines of a path, of a
// camera and of an event link, or miss a trigger, a placement or a round trip of instances.
#include <cstring>
#include <string>

#include "bsp_fuzz.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/viewport.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "fuzz_support.h"
#include "level/files/level_file.h"
#include "level/files/setting_limits.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/world/entity_classes.h"
#include "render/deferred.h"
#include "render/renderer.h"
#include "zdtest/bsp_first_frames.h"
#include "zdtest/hostile_files.h"
#include "zdtest/hostile_level.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_builder.h"

namespace {

// The engine of the BSP harnesses with the renderer's links, a material table, a viewport of the
// whole device and a camera that sees the seeds' instances, on which the level's lines are drawn.
void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    BspFuzzSetUp();
    ZD_RegisterRenderer();
    ZD_InstallD3DDriver();
    ZD_ResetMaterialState();
    ZD_InitMaterials(16);
    ZD_VIEWPORT viewport;
    ZD_InitViewport(&viewport, 0, 0, 15, 15, 0);
    ZD_SetViewport(&viewport);
    ZD_CAMERA* camera = ZD_InitCamera(ZD_AllocCamera());
    ZD_SetCameraPosition(camera, 0, 40, -150);
    ZD_SetCamera(camera);
    LoadHostileLevelTypes();
}

// The level's frame as the terrain editor draws it, counting the pixels of each kind of line:
// a path's green and a camera's yellow from the render callbacks, the event links' white.
void DrawLevelFrame() {
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    ZD_BeginFrame();
    DrawHostileLevel();
    ZD_EndScene();
    for (uint32_t pixel : EngineBackBufferPixels()) {
        switch (pixel & 0xFFFFFF) {
        case 0x00FF00:
            FuzzReached("a path's line drawn");
            break;
        case 0xFFFF00:
            FuzzReached("a camera's line drawn");
            break;
        case 0xFFFFFF:
            FuzzReached("an event link's line drawn");
            break;
        }
    }
}

// The instances' positions and parameter blocks, in list order: what a trigger may change.
std::vector<uint8_t> InstanceState() {
    std::vector<uint8_t> state;
    for (const OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        const uint8_t* position = (const uint8_t*)i->position;
        state.insert(state.end(), position, position + sizeof i->position);
        if (i->parameterBlock && i->type)
            state.insert(state.end(), i->parameterBlock,
                         i->parameterBlock + i->type->parameterBlockSize);
    }
    return state;
}

int CountInstances() {
    int n = 0;
    for (const OBJECT_INSTANCE* i = instanceList; i; i = i->next) ++n;
    return n;
}

bool Terminated(const char* field, size_t size) {
    return memchr(field, 0, size) != nullptr;
}

void CheckSettings(const LEVEL_SETTINGS& s) {
    FUZZ_CHECK(s.packageCount >= 0 && s.packageCount <= LEVEL_MAX_PACKAGES);
    for (int i = 0; i < s.packageCount; ++i) FUZZ_CHECK(Terminated(s.packages[i], 32));
    FUZZ_CHECK(s.visibilityRadius >= 0);
    FUZZ_CHECK(s.lensFlare.count >= 0 && s.lensFlare.count <= LEVEL_MAX_FLARES);
    FUZZ_CHECK(s.scrolledCloudU == 0 && s.scrolledCloudV == 0);
    FUZZ_CHECK(Terminated(s.bspFile, 32) && Terminated(s.description, 1024));
    FUZZ_CHECK(Terminated(s.skyPlaneFile, 128) && Terminated(s.ranges[7].slopeTextureFile, 32));
    // Every setting a dialog edits lies within the range the dialog takes.
    int element = 0;
    FUZZ_CHECK(LevelSettingOutsideLimit(s, 0, sizeof s, &element) == nullptr);
}

void CheckInstances() {
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        FUZZ_CHECK(Terminated(i->typeName, 16));
        FUZZ_CHECK(Terminated(i->eventName, 32) && Terminated(i->eventTag, 32));
        FUZZ_CHECK(i->flags == StoredInstanceFlags(i->flags));
        if (!i->parameterBlock) continue;
        FuzzReached("an instance's parameters");
        FUZZ_CHECK(i->type != nullptr && i->type->parameterBlockSize > 0);
        for (int32_t t = 0; t < i->type->parameterTokenCount; ++t) {
            const PARAMETER_TOKEN& token = i->type->parameterTokens[t];
            if (token.kind == PARAMETER_STRING || token.kind == PARAMETER_NODE)
                FUZZ_CHECK(Terminated((const char*)i->parameterBlock + token.offset,
                                      token.kind == PARAMETER_STRING ? 128 : 64));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    const int blocks = ZD_MemBlockCount();
    levelSettings = LEVEL_SETTINGS{};
    levelSettings.visibilityRadius = 1;
    static uint8_t before[sizeof(LEVEL_SETTINGS)];
    memcpy(before, &levelSettings, sizeof before);
    char error[256] = "";
    FuzzBeginCost();
    if (!ReadHostileLevel(data, size, error, sizeof(error))) {
        FuzzReached("a refused level");
        FUZZ_CHECK(error[0] != 0);
        // A refused file changes nothing.
        FUZZ_CHECK(memcmp(before, &levelSettings, sizeof before) == 0);
        FUZZ_CHECK(instanceList == nullptr);
        FUZZ_CHECK(ZD_MemBlockCount() == blocks);
        FuzzCheckCost(size);
        return 0;
    }
    CheckSettings(levelSettings);
    CheckInstances();
    FuzzCheckCost(size);
    // A trigger may visit up to its bound whatever the size: events that fan out at every step
    // of a chain reach that many with a few instances.
    const std::vector<uint8_t> untriggered = InstanceState();
    FuzzBeginCost();
    TriggerHostileLevel();
    FuzzCheckCost(size, kFuzzBytesPerByte, kFuzzStepsPerByte, kFuzzFixedSteps + TRIGGER_MAX_VISITS);
    if (InstanceState() != untriggered) FuzzReached("a trigger that changed an instance");
    FuzzBeginCost();
    DrawLevelFrame();
    const int instances = CountInstances();
    EditHostileLevel();
    FuzzCheckCost(size);
    if (CountInstances() > instances) FuzzReached("an object placed");

    if (instanceList) FuzzReached("a level of instances written and read again");
    FUZZ_CHECK(WriteLevelFile("written.lvl") == 1);
    std::vector<uint8_t> first = ReadFileBytes("written.lvl");
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    LEVEL_SETTINGS read = levelSettings;
    FUZZ_CHECK(ReadHostileLevel(first.data(), first.size(), error, sizeof(error)));
    FUZZ_CHECK(WriteLevelFile("written.lvl") == 1);
    FUZZ_CHECK(ReadFileBytes("written.lvl") == first);
    FUZZ_CHECK(levelSettings.packageCount == read.packageCount);
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    FUZZ_CHECK(ZD_MemBlockCount() == blocks);
    return 0;
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a refused level", "an instance's parameters",
                           "a trigger that changed an instance", "a path's line drawn",
                           "a camera's line drawn", "an event link's line drawn",
                           "an object placed", "a level of instances written and read again"});
}

// Slow inputs (each writes two files): spread the variants of longer seeds.
size_t FuzzReplayPositions() {
    return 300;
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    LevelFileBuilder full;
    full.Chunk(0x1001, LevelPayload().I32(256)).Chunk(0x1003, LevelPayload().I32(-4));
    full.Chunk(0x0500, LevelPayload().I32(0).Text("castle.zbs", 32));
    full.Chunk(0x1013, LevelPayload().F32(1).F32(2).F32(3).Text("flare", 32).Fill(333 - 44));
    full.Chunk(0x2500, LevelPayload().U32(2).Text("a.dat", 32).Text("b.dat", 32));
    full.Objects().Instance("Sign", 1);
    full.Chunk(0x3017, LevelPayload().Text("go", 32).Text("come", 32));
    full.Chunk(0x3012, LevelPayload().U16(0x0105).F32(1));
    full.IntegerParameter("a", 5).StringParameter("b", "text").NodeParameter("c", "Sign2");
    full.FloatParameter("d", 1.5f).IntegerParameter("b", 1);
    full.Instance("Sign", 2).Chunk(0x3019, LevelPayload().U8(2)).Instance("Other", 1);
    full.IntegerParameter("a", 9).End();
    // A level whose classes act: a counter that fires a teleport, paths and a camera, placed
    // apart before the harness's camera so that their lines are drawn.
    LevelFileBuilder play;
    play.Objects().Instance("Counter", 1).Placement(-40, 0, 20);
    play.Chunk(0x3017, LevelPayload().Text("fire", 32).Text("go", 32)).IntegerParameter("limit", 1);
    play.Instance("Teleport", 1).Placement(40, 0, 20);
    play.Chunk(0x3017, LevelPayload().Text("", 32).Text("fire", 32));
    play.StringParameter("to", "Path1").IntegerParameter("active", 1);
    play.Instance("Path", 1).Placement(-40, 0, 80).NodeParameter("next", "Path2");
    play.Instance("Path", 2).Placement(40, 0, 80).NodeParameter("next", "Path1");
    play.Instance("Camera", 1).Placement(0, 30, 0);
    play.IntegerParameter("show", 1).NodeParameter("target", "Teleport1");
    return {
        full.bytes,
        play.End().bytes,
        LevelFileBuilder().Objects().End().bytes,
        // Texts that fill their fields, beside numbers the dialogs take.
        LevelFileBuilder()
            .Chunk(0x2600, LevelPayload().I32(1).I32(5).I32(1).F32(4).Fill(1536, 'x'))
            .End()
            .bytes,
        LevelFileBuilder()
            .Chunk(0x1009, LevelPayload().Fill(648, 0x41).I32(16))
            .Instance("Sign", 3)
            .bytes,
        // A setting outside its dialog's range: refused.
        WithLevelSetting(InRangeLevelFile(), OutOfLimitLevelSettings()[0]),
    };
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_LEVEL);
}
