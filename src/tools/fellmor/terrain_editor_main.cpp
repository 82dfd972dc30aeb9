// The terrain editor's main routine and frame loop.
#include "tools/fellmor/terrain_editor_main.h"

#include <cstring>

#include "audio/level_music.h"
#include "audio/sound_3d.h"
#include "bsp/bsp_engine.h"
#include "chars/particles.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_timer.h"
#include "engine/device/draw_2d.h"
#include "engine/images/image_surface.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/startup.h"
#include "level/drawing/instance_drawing.h"
#include "level/drawing/level_frame.h"
#include "level/drawing/pointer_icons.h"
#include "level/environment/lens_flare.h"
#include "level/environment/shadows.h"
#include "level/level_loading.h"
#include "level/level_state.h"
#include "level/objects/object_instances.h"
#include "level/runtime_startup.h"
#include "level/terrain/terrain.h"
#include "platform/win32/process.h"
#include "render/fog.h"
#include "shell/about_box.h"
#include "shell/device_resize.h"
#include "shell/main_window.h"
#include "shell/message_pump.h"
#include "shell/program_entry.h"
#include "shell/renderer_selection.h"
#include "shell/shell_resources.h"
#include "tools/fellmor/editor_camera.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/texture_generator.h"
#include "tools/fellmor/view_picking.h"

namespace {

// Shows the splash box for its wait; no messages are handled meanwhile.
void ShowSplash() {
    // Made only when none is open; if CreateDialog fails, the wait still takes place with nothing
    // shown.
    if (!terrainEditor.splashBox)
        terrainEditor.splashBox = CreateDialog(shellState.instance, MAKEINTRESOURCE(IDD_SPLASH),
                                               shellState.mainWindow, SplashDlgProc);
    if (terrainEditor.splashBox) UpdateWindow(terrainEditor.splashBox);
    // With the default Sleep, the thread blocks for the full 4000 ms; a wait put in splashWait
    // before start-up shortens it.
    splashWait(SPLASH_MILLISECONDS);
    if (terrainEditor.splashBox) DestroyWindow(terrainEditor.splashBox);
    // Cleared so that a later call makes a fresh box instead of using a destroyed handle.
    terrainEditor.splashBox = nullptr;
}

void CreateCameraAndSun() {
    ZD_CAMERA* camera = ZD_AllocCamera();
    ZD_InitCamera(camera);
    ZD_SetCameraTarget(camera, 0, 0, 0);
    ZD_SetCameraFlags(camera, 0);
    if (camera) camera->near = 10.0f;
    ZD_SetCamera(camera);
    terrainEditor.camera = camera;

    // The engine's active set holds up to 8 lights; UpdateLevelFrame empties it after each frame
    // is drawn.
    ZD_InitLightSet(&zdLightState.activeLights, 8);
    ZD_LIGHT_SET& sun = terrainEditor.lights;
    ZD_InitLightSet(&sun, 1);
    ZD_SetLightPosition(&sun, 0, 4000, 4000, 4000);
    ZD_EnableLight(&sun, 0);
    ZD_SetLightType(&sun, 0, ZD_LIGHT_DIRECTIONAL);
    ZD_SetLightColor(&sun, 0, 1, 1, 1);
    ZD_SetLightIntensity(&sun, 0, 1.0f);
    // The sun counts as one light only when the set got room for one, so a failed allocation
    // leaves it empty.
    sun.count = sun.capacity > 0 ? 1 : 0;
    // The level's drawing reads the sun through this pointer; shutdown nulls it before the set is
    // freed.
    levelSceneLights = &sun;
}

// The rate of the last interval of just over a second, printed in the corner.
void PrintFrameRate(int ticks) {
    TERRAIN_EDITOR_STATE& e = terrainEditor;
    e.tickAccumulator += ticks;
    // At one tick a frame and 60 ticks a second: frames 1 to 60 raise frameCount to 60 while the
    // ticks sum to 60. Frame 61 brings the sum to 61, which is above 60, so 60 is printed. The
    // frame that crosses the mark is not counted.
    if (e.tickAccumulator > 60) {
        e.framesPerSecond = e.frameCount;
        e.frameCount = 0;
        e.tickAccumulator = 0;
    } else {
        ++e.frameCount;
    }
    ZDGFX_SetTextColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
    ZDGFX_SetTextMode(0);
    ZD_PrintText(0, 0, "FPS: %i", e.framesPerSecond);
}

} // namespace

// A reference to the record's own field: setting splashWait writes terrainEditor.splashWait, which
// ResetTerrainEditorState puts back to Sleep.
void (*&splashWait)(DWORD milliseconds) = terrainEditor.splashWait;

int TerrainEditorMain(int argumentCount, char** arguments) {
    TerrainEditorStartup();
    // A missing, null or empty first argument starts the editor with no level.
    if (argumentCount > 1 && arguments[1] && arguments[1][0]) LoadProject(arguments[1]);
    while (!terrainEditor.quit) TerrainEditorFrame();
    TerrainEditorShutdown();
    return 0;
}

void TerrainEditorStartup() {
    // The editor starts from the one reset of its record, but for the splash wait the program's
    // entry chose.
    void (*const wait)(DWORD) = splashWait;
    ResetTerrainEditorState();
    splashWait = wait;
    SetTerrainEditorConfig();
    zdSettings.windowed = 1;
    zdSettings.verbose = 0;
    UseDirect3D();
    zdSettings.agpTexturesWanted = 1;
    // The settings above are filled in before the engine is initialized, and the renderer, terrain
    // and BSP engines are started after it.
    ZD_InitializeEngine(4000);
    SelectRenderer();
    InitTerrainEngine();
    InitBspEngine(20000, 180000);
    ShowSplash();
    UpdateViewRectangle(shellState.mainWindow);
    // The device gets the current viewport's width and height, read after UpdateViewRectangle has
    // run on the main window.
    ResizeDevice((int)zdEngine.currentViewport.width, (int)zdEngine.currentViewport.height);
    CreateCameraAndSun();
    zdDriver.ZDGFX_SetActivePage(1);
    // 60 ticks a second, the unit of ZD_WaitTicks and of the frame rate's one-second interval.
    ZD_InitTimer(60);
    ShowWindow(shellState.rebar, SW_SHOWNORMAL);
    UpdateWindow(shellState.rebar);
    BringWindowToTop(shellState.rebar);
    InitSoundAndCharacters();
    ZD_SetTransformMode(1);
    zdEngine.useVertexShaders = 1;
    zdEngine.usePixelShaders = 1;
}

void TerrainEditorFrame() {
    PumpMessages();
    // Exit or the close box, handled by the pump, end the loop before anything is drawn.
    if (terrainEditor.quit) return;
    const int ticks = ZD_WaitTicks();
    zdDriver.ZDGFX_SetActivePage(1);
    if (levelTerrain) {
        // The camera is held above the ground unless Allow Underground Movement is checked; on a
        // terrain level it is always wrapped into the terrain and its direction updated.
        if (!terrainEditor.allowUnderground)
            ClampCameraAboveGround(terrainEditor.camera, levelTerrain);
        WrapCameraIntoTerrain(terrainEditor.camera, levelTerrain);
        ZD_UpdateCameraDirection(terrainEditor.camera);
    }
    UpdateLevelFrame(ticks);
    PrintFrameRate(ticks);
    zdDriver.ZDGFX_Flip();
}

void UpdateLevelFrame(int ticks) {
    MUS_LoopFile();
    if (levelTerrain) BakeDynamicShadows();
    ZD_SetCamera(terrainEditor.camera);
    CHR_UpdateEmitters(ticks);
    UpdateInstances(instanceList, ticks);
    if (levelTerrain) UpdateTerrainWindow(levelTerrain);
    RenderLevelFrame(ticks);
    // Lights the frame added to the active set are dropped once it is drawn, so they do not build
    // up from frame to frame.
    zdLightState.activeLights.count = 0;
    SND_UpdateSound();
}

void TerrainEditorShutdown() {
    FreeGeneratorSource();
    FreePointerIcon();
    CloseLevel();
    ShutdownSoundAndCharacters();
    FreeHeightCapture();
    // Nulled before the sun's set is freed, so nothing reads the freed lights through it.
    levelSceneLights = nullptr;
    ZD_FreeLightSet(&terrainEditor.lights);
    ZD_FreeLightSet(&zdLightState.activeLights);
    ZD_FreeCamera(terrainEditor.camera);
    terrainEditor.camera = nullptr;
    // Called only when the driver provides this entry.
    if (zdDriver.ZDGFX_FreeAllTextures) zdDriver.ZDGFX_FreeAllTextures();
    ZD_FreeMaterials();
    ShutdownBspEngine();
    // The level runtime and the editor's record go back to their start values.
    ResetLevelState();
    // Also frees any height capture, already freed above, and puts splashWait back to Sleep.
    ResetTerrainEditorState();
    ZD_ShutdownEngine();
}
