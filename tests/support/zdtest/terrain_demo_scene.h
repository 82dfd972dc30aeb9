// The terrain editor over its demo level (256 x 256 cells with a lake, a mountain, water, sky,
// haze and the objects of the start folder's package), started as its main routine starts it on
// the headless screen with its 640 x 480 back buffer, the level opened as Open opens it and the
// camera where the level puts it: the scene of the terrain editor frame benchmarks and of the
// test that draws it on any number of raster threads.
#pragma once

#include <string>

#include "engine/core/render_state.h"
#include "level/level_loading.h"
#include "level/terrain/terrain.h"
#include "platform/d3d8/profiles.h"
#include "render/fog.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/start_folder_content.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "zdtest/terrain_editor_start.h"

// The editor started in the build's program folder, whose demo level it opens (and never saves).
struct DemoEditor {
    HINSTANCE module = nullptr;
    bool opened = false;

    // `programFolder` is the build's folder of the editor, with its start folder's content.
    DemoEditor(const char* programFolder, int hardware) {
        HeadlessInstall();
        ZdSetDeviceProfile(ZdDefaultDeviceProfile());
        module = terrain_editor_fixture::StartTerrainEditor(programFolder);
        if (!module) return;
        const std::string demo = std::string(programFolder) + "/" + CONTENT_DEMO_LEVEL + "/" +
                                 CONTENT_DEMO_LEVEL + ".fmx";
        opened = LoadProject(demo.c_str()) == 1 && levelTerrain;
        ZD_SetTransformMode(hardware);
        // The first frames load what the view first shows.
        for (int i = 0; i < 3; ++i) TerrainEditorFrame();
    }
    ~DemoEditor() {
        if (module) terrain_editor_fixture::StopTerrainEditor(module, true);
    }
};
