// Every object command of the terrain editor on big levels: the demo level with 5,000 or 20,000
// more objects spread over its map, of the demo's Pine or of as many types as objects (one
// package describing them all, each showing one small cube), placed, saved and opened again as
// the editor does, so that the level is the one Open makes. Each object fires or answers one
// event of a pair. The commands run as the menus run them (the shadow re-bake included); what a
// command changes is undone between the runs, out of the timing.
//   ObjectCommand_SelectAll      Select All
//   ObjectCommand_SelectSimilar  Select All Similar Objects with the first object selected
//   ObjectCommand_Delete         Delete of every other object (the level is made whole again by
//                                duplicating the rest)
//   ObjectCommand_Duplicate      Duplicate of the first 1,000 objects
//   ObjectCommand_Place          Add Object Here, of the first object's type
//   ObjectCommand_Move           every object moved one step of a Ctrl-drag (50 units)
//   ObjectCommand_Turn           every object turned by 5 degrees about y around their middle
//   ObjectCommand_Save           Save
//   ObjectCommand_Open           the level opened again from its project file, as Open opens it
//   ObjectCommand_Frame          one pass of the frame loop, objects drawn by the device
//   ObjectCommand_Trigger        the first object firing its event
// The arguments are the objects and the types added. A command linear in the level takes about
// 4 times as long on 20,000 objects as on 5,000; one that walks the level for each object 16.
// Run on one core (taskset -c N).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "engine/core/render_state.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_packages.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "level/world/entity_classes.h"
#include "level/world/instance_editing.h"
#include "platform/d3d8/profiles.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "render/fog.h"
#include "shell/program_entry.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/start_folder_content.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_folder.h"
#include "zdtest/terrain_editor_start.h"
#include "zdtest/zdo_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCopied = 1000;
constexpr char kManyTypes[] = "MANY.DAT";

// A start folder of its own in a scratch folder: the build's default level, object package,
// character package and pointer icon linked in, a copy of the demo level, and (for many types) a
// package of `types` descriptions.
struct StartFolder {
    std::string path;
    std::string project;
    explicit StartFolder(int types) {
        char pattern[] = "/tmp/zd-object-commands-XXXXXX";
        path = mkdtemp(pattern);
        const fs::path program = FELLMOR_PROGRAM_DIR, folder = path;
        std::error_code ec;
        fs::create_directory_symlink(program / CONTENT_DEFAULT_LEVEL,
                                     folder / CONTENT_DEFAULT_LEVEL, ec);
        fs::create_directories(folder / CONTENT_PACKAGES);
        for (const char* package : {CONTENT_OBJECT_PACKAGE, CONTENT_CHARACTER_PACKAGE})
            fs::create_symlink(program / CONTENT_PACKAGES / package,
                               folder / CONTENT_PACKAGES / package, ec);
        fs::create_symlink(program / CONTENT_POINTER, folder / CONTENT_POINTER, ec);
        fs::copy(program / CONTENT_DEMO_LEVEL, folder / CONTENT_DEMO_LEVEL,
                 fs::copy_options::recursive, ec);
        project =
            (folder / CONTENT_DEMO_LEVEL / (std::string(CONTENT_DEMO_LEVEL) + ".fmx")).string();
        if (types <= 1) return;
        const std::vector<uint8_t> cube = ZdoCubeObject(20).Build();
        JmxBuilder package;
        package.Entry("CUBE.ZDO", std::string(cube.begin(), cube.end()));
        for (int i = 0; i < types; ++i)
            package.Entry(
                "T" + std::to_string(i) + ".FM",
                DescriptionText({"NAME: T" + std::to_string(i), "LODMESH1: CUBE.ZDO",
                                 "FLAGS: HARDWARETNL SHADOW_STATIC", "COLLISION_BOTTOMHEIGHT: 0"}));
        package.Save((folder / CONTENT_PACKAGES / kManyTypes).string());
    }
    ~StartFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The editor on the demo level with the objects added, saved and opened again.
struct BigLevel {
    StartFolder start;
    HINSTANCE module = nullptr;
    HWND window = nullptr;
    bool opened = false;

    BigLevel(int objects, int types) : start(types) {
        HeadlessInstall();
        ZdSetDeviceProfile(ZdDefaultDeviceProfile());
        module = terrain_editor_fixture::StartTerrainEditor(start.path);
        if (!module) return;
        window = shellState.mainWindow;
        if (LoadProject(start.project.c_str()) != 1 || !levelTerrain) return;
        if (types > 1) {
            LEVEL_SETTINGS& s = levelSettings;
            snprintf(s.packages[s.packageCount++], sizeof s.packages[0], "%s", kManyTypes);
            LoadObjectPackage((start.path + "/" + CONTENT_PACKAGES + "/" + kManyTypes).c_str());
        }
        OBJECT_TYPE* pine = FindTypeByName("Pine", objectTypeList);
        const TERRAIN* t = levelTerrain;
        for (int i = 0; i < objects; ++i) {
            OBJECT_TYPE* type =
                types > 1
                    ? FindTypeByName(("T" + std::to_string(i % types)).c_str(), objectTypeList)
                    : pine;
            const float x = ((float)(i % 141) + 0.5f) * t->worldSizeX / 141;
            const float z = ((float)(i / 141 % 141) + 0.5f) * t->worldSizeZ / 141;
            OBJECT_INSTANCE* instance = CreateInstance(type, x, 0, z);
            if (!instance) return;
            snprintf(i % 2 ? instance->eventTag : instance->eventName, 32, "link%d", i / 2);
        }
        Command(IDM_SAVE_LEVEL);
        opened = LoadProject(start.project.c_str()) == 1;
        ZD_SetTransformMode(1);
        for (int i = 0; i < 3; ++i) TerrainEditorFrame();
    }
    ~BigLevel() {
        if (module) terrain_editor_fixture::StopTerrainEditor(module, true);
    }
    void Command(int id) { SendMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
};

// The first object added to the demo level (the one that fires "link0").
OBJECT_INSTANCE* FirstAdded() {
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        if (strcmp(i->eventName, "link0") == 0) return i;
    return instanceList;
}

int CountInstances() {
    int count = 0;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) ++count;
    return count;
}

// Selects every other object.
void SelectEveryOther() {
    ClearSelection();
    int k = 0;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next, ++k)
        if (k % 2) i->flags |= OBJECT_SELECTED;
}

// One command on the level: `before` readies it and `after` undoes it, both out of the timing.
struct ObjectCommand {
    const char* name;
    int iterations;
    std::function<void(BigLevel&)> before, run, after;
};

const ObjectCommand kCommands[] = {
    {"SelectAll", 20, [](BigLevel&) { ClearSelection(); },
     [](BigLevel& level) { level.Command(IDM_SELECT_ALL); }, nullptr},
    {"SelectSimilar", 20,
     [](BigLevel&) {
         ClearSelection();
         FirstAdded()->flags |= OBJECT_SELECTED;
     },
     [](BigLevel& level) { level.Command(IDM_SELECT_SIMILAR); }, nullptr},
    {"Delete", 5, [](BigLevel&) { SelectEveryOther(); },
     [](BigLevel& level) { level.Command(IDM_DELETE_OBJECTS); },
     [](BigLevel&) {
         SelectAllInstances();
         DuplicateSelectedInstances();
         ClearSelection();
     }},
    {"Duplicate", 20,
     [](BigLevel&) {
         ClearSelection();
         int selected = 0;
         for (OBJECT_INSTANCE* i = instanceList; i && selected < kCopied; i = i->next, ++selected)
             i->flags |= OBJECT_SELECTED;
     },
     [](BigLevel& level) { level.Command(IDM_DUPLICATE_OBJECTS); },
     [](BigLevel&) {
         DeleteSelectedInstances();
         // As after a deletion in the editor: the names are indexed again at the next lookup.
         benchmark::DoNotOptimize(FindInstanceByName("Pine1", instanceList));
     }},
    {"Place", 20,
     [](BigLevel&) {
         CurrentObjectType = FirstAdded()->type;
         terrainEditor.view.pickFound = 1;
         terrainEditor.view.pickPoint[0] = levelTerrain->worldSizeX / 2;
         terrainEditor.view.pickPoint[2] = levelTerrain->worldSizeZ / 3;
     },
     [](BigLevel& level) { level.Command(IDM_ADD_OBJECT_HERE); },
     [](BigLevel&) { RemoveInstance(GetLastInstance(instanceList)); }},
    {"Move", 20, [](BigLevel&) { SelectAllInstances(); },
     [](BigLevel&) {
         static float step = 50;
         MoveSelectedInstances(step, 0, 0);
         step = -step;
     },
     nullptr},
    {"Turn", 20, [](BigLevel&) { SelectAllInstances(); },
     [](BigLevel&) {
         static float turn = 5;
         RotateSelectedInstances(0, turn, 0);
         turn = -turn;
     },
     nullptr},
    {"Save", 5, [](BigLevel&) { ClearSelection(); },
     [](BigLevel& level) { level.Command(IDM_SAVE_LEVEL); }, nullptr},
    {"Open", 3, nullptr,
     [](BigLevel& level) { level.opened = LoadProject(level.start.project.c_str()) == 1; },
     nullptr},
    {"Frame", 20, [](BigLevel&) { ClearSelection(); }, [](BigLevel&) { TerrainEditorFrame(); },
     nullptr},
    {"Trigger", 20, nullptr, [](BigLevel&) { TriggerByName(FirstAdded(), "link0"); }, nullptr},
};

void RunObjectCommand(benchmark::State& state, const ObjectCommand& command) {
    const int objects = (int)state.range(0), types = (int)state.range(1);
    BigLevel level(objects, types);
    if (!level.opened) state.SkipWithError("the level did not open");
    const int before = level.opened ? CountInstances() : 0;
    for (auto _ : state) {
        if (!level.opened) break;
        state.PauseTiming();
        if (command.before) command.before(level);
        state.ResumeTiming();
        command.run(level);
        state.PauseTiming();
        if (command.after) command.after(level);
        state.ResumeTiming();
    }
    if (level.opened && CountInstances() != before) state.SkipWithError("the level changed size");
    state.counters["objects"] = before;
}

// Each command on the level sizes in turn.
bool RegisterObjectCommands() {
    for (const ObjectCommand& command : kCommands)
        benchmark::RegisterBenchmark(
            (std::string("ObjectCommand_") + command.name).c_str(),
            [&command](benchmark::State& state) { RunObjectCommand(state, command); })
            ->ArgNames({"objects", "types"})
            ->Args({5000, 1})
            ->Args({20000, 1})
            ->Args({5000, 5000})
            ->Args({20000, 20000})
            ->Iterations(command.iterations)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}

[[maybe_unused]] const bool registered = RegisterObjectCommands();

} // namespace
