// The object editor's main routine and frame loop.
#include "tools/morvane/object_editor_main.h"

#include <cstring>

#include "chars/character.h"
#include "chars/character_system.h"
#include "chars/character_types.h"
#include "chars/particles.h"
#include "audio/sound_3d.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_timer.h"
#include "engine/core/render_state.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"
#include "engine/device/draw_2d.h"
#include "engine/device/viewport.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/startup.h"
#include "engine/textures/texture_table.h"
#include "import/camera_keys.h"
#include "import/import_state.h"
#include "import/progressive_mesh.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/object_drawing.h"
#include "render/renderer.h"
#include "render/triangle_submission.h"
#include "shell/device_resize.h"
#include "shell/program_entry.h"
#include "shell/renderer_selection.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/shader_model.h"
#include "tools/scene_view/view_camera.h"
#include "tools/scene_view/view_window.h"

namespace {

// Sound without 3D, and room for the characters a user opens.
constexpr CHARACTER_SYSTEM_SIZES kObjectEditorSizes = {
    .sound3D = 0,
    .samples = 128,
    .soundInstances = 32,
    .distanceFactor = 3000.0f,
    .dopplerFactor = 100.0f,
    .characterTypes = 128,
    .particles = 500,
    .emitters = 50,
};

// Angles grow by the spin every frame, paused or not.
void Spin(INSTANCE_SLOT& instance) {
    // One step per call on each of the three axes; the spin is added per frame, not per tick, so
    // the turn rate follows the frame rate.
    for (int axis = 0; axis < 3; ++axis) instance.angle[axis] += instance.spin[axis];
}

// ticks is the count ZD_WaitTicks gave this frame; characters animate by it, while entities take
// the shared sceneView.frame instead.
void DrawInstances(int ticks) {
    for (INSTANCE_SLOT& instance : sceneView.instances) {
        if (CHR_CHARACTER* character = instance.character) {
            // A character whose motion ran out starts the instance's motion again, so motions
            // loop.
            if (character->motion == CHR_MOTION_ENDED) CHR_SetMotion(character, instance.motion);
            Spin(instance);
            // Rotation is applied every frame even while paused, so a spin given by inertia keeps
            // turning a paused model.
            CHR_SetCharacterRotation(character, instance.angle[0], instance.angle[1],
                                     instance.angle[2]);
            character->updatePose = 1;
            // Ticks are scaled by the speed and truncated: 3 ticks at 0.25 gives 0, and 4 ticks
            // gives 1.
            if (!sceneView.paused)
                CHR_AnimateCharacter(character, (int)(ticks * editor.speedFactor));
            CHR_DrawCharacter(character);
        }
        if (ZD_ENTITY* entity = instance.entity) {
            // A model without key frames keeps its frame untouched; the float frame is truncated,
            // so 12.7 draws frame 12.
            if (editor.lastFrame > 0) ZD_SetEntityFrame(entity, (int)sceneView.frame);
            Spin(instance);
            ZD_SetEntityRotation(entity, instance.angle[0], instance.angle[1], instance.angle[2]);
            // Transformed after the frame and rotation are set, so the draw uses this frame's
            // pose.
            ZD_TransformEntity(entity);
            ZD_DrawEntity(entity);
        }
    }
}

} // namespace

// The loop ends once quitRequested is set by Exit; the close box never returns here, because its
// own shutdown ends the process.
int ObjectEditorMain(int, char**) {
    ObjectEditorStartup();
    while (!sceneView.quitRequested) ObjectEditorFrame();
    ObjectEditorShutdown();
    return 0;
}

void ObjectEditorStartup() {
    ZD_RegisterRenderer();
    zdSettings.windowed = 1;
    zdSettings.memoryVerbose = 0;
    UseDirect3D();
    ZD_InitializeEngine(10000);
    ObjectEditorSelectRenderer();
    ZD_InitMaterials(1);
    zdDriver.ZDGFX_InitTextures(1);
    zdSettings.verbose = 0;
    // Materials' vertex shaders wait for View > Enable Vertex Shaders.
    zdEngine.useVertexShaders = 0;
    zdDriver.ZD_SetMode(640, 480, 60);

    UpdateObjectEditorViewRectangle(shellState.mainWindow);
    // The viewport spans the whole screen the engine reports, corners inclusive: 640 by 480 gives
    // 0..639 and 0..479.
    ZD_InitViewport(&editor.viewport, 0, 0, zdEngine.screenWidth - 1, zdEngine.screenHeight - 1, 8);
    ZD_SetViewport(&editor.viewport);
    // The transform mode and its menu check both start as on, so TogglePipeline's later flips keep
    // them matching.
    ZD_SetTransformMode(1);
    CheckMenuItem(GetMenu(shellState.mainWindow), IDM_USE_D3D_PIPELINE, MF_BYCOMMAND | MF_CHECKED);

    CreateViewCameraAndLights();

    ZD_EnableProgressiveMesh(1);
    zdDriver.ZDGFX_SetActivePage(1);
    ZD_InitTimer(60);
    ShowWindow(sceneView.rebar, SW_SHOWNORMAL);
    UpdateWindow(sceneView.rebar);
    BringWindowToTop(sceneView.rebar);
    ZD_SetFogRange(5000.0f, 10000.0f);
    zdImport.materialBase = 0;
    ObjectEditorInitSoundAndCharacters();
    // The slot tables start empty, before any file can be opened into them.
    memset(sceneView.instances, 0, sizeof(sceneView.instances));
    memset(sceneView.objectFiles, 0, sizeof(sceneView.objectFiles));

    // Without its icon the editor still runs; the lights are then not shown.
    if (!CreateLightIcon())
        MessageBox(shellState.mainWindow, "Cannot find pointer.zdo", "Oops!",
                   MB_OK | MB_ICONEXCLAMATION);
}

void ObjectEditorFrame() {
    ObjectEditorPumpMessages();
    // A close box or Exit handled by the pump ends the loop before anything is drawn.
    if (sceneView.quitRequested) return;
    // Page 1 is made active each frame before the background is drawn onto it.
    zdDriver.ZDGFX_SetActivePage(1);
    DrawViewBackground((int)editor.viewport.width, (int)editor.viewport.height);
    ZD_BeginFrame();
    ApplyViewFog();
    // The wait returns the ticks since the last frame; the same count drives the animation frame,
    // characters, emitters and particles.
    const int ticks = ZD_WaitTicks();
    ObjectEditorStepFrame(ticks);

    // The scene's camera is used only when a loaded file listed one and the user chose it;
    // otherwise the user camera is used, so Scene Camera with none loaded still shows the view.
    if (editor.sceneCamera && editor.sceneCameraMode == VIEW_SCENE_CAMERA) {
        // The camera follows the animation frame, truncated as the entities' frame is.
        ZD_SetCameraFrame(editor.sceneCamera, (int)sceneView.frame);
        ZD_SetCamera(editor.sceneCamera);
    } else {
        ZD_SetCamera(sceneView.userCamera);
    }
    if (editor.recalculateLighting)
        for (INSTANCE_SLOT& instance : sceneView.instances)
            if (instance.entity) {
                // Begin, calculate and end for each entity, redone every frame while lighting is
                // on, so a change to the lights shows on the next frame.
                BeginVertexLighting(instance.entity);
                CalculateVertexLighting(instance.entity);
                EndVertexLighting(instance.entity);
            }
    PlaceHeadLight();

    DrawInstances(ticks);
    CHR_UpdateEmitters(ticks);
    CHR_UpdateParticles(ticks);
    SND_UpdateSound();
    // Light icons are drawn only while lighting is recalculated.
    if (editor.recalculateLighting) DrawLightIcons();
    // The scene is ended and the page shown last, after every draw of the frame.
    zdDriver.ZD_EndScene();
    zdDriver.ZDGFX_Flip();
}

void ObjectEditorStepFrame(int ticks) {
    // While paused, the frame and trackbar stay put; the ticks are dropped, not saved up.
    if (sceneView.paused) return;
    sceneView.frame += (float)ticks * editor.speedFactor;
    // Wraps to 0 without the overshoot: with lastFrame 30, frame 29 plus 2 ticks at speed 1 gives
    // 31, then 0; with lastFrame 0 the frame is held at 0.
    if ((float)editor.lastFrame <= sceneView.frame) sceneView.frame = 0.0f;
    SendMessage(editor.frameTrackbar, TBM_SETPOS, TRUE, (LPARAM)(int)sceneView.frame);
}

void ObjectEditorShutdown() {
    // NewScene clears the scene first, and it restarts the sound, tables and light icon; the calls
    // after it free those for good.
    NewScene();
    ObjectEditorShutdownSoundAndCharacters();
    FreeLightIcon();
    ZD_FreeLightSet(&editor.editorLightSet);
    FreeViewCameraAndLights();
    zdDriver.ZDGFX_FreeAllTextures();
    ZD_FreeMaterials();
    // The engine goes last, after everything made from it is freed.
    ZD_ShutdownEngine();
}

void ObjectEditorSelectRenderer() {
    // The display modes are enumerated before the driver is installed, and the mode they give is
    // stored as the render mode.
    zdEngine.renderMode = EnumDisplaymodes();
    ZD_InstallD3DDriver();
}

void ObjectEditorInitSoundAndCharacters() {
    // The same sizes on every start, so NewScene's restart gives the same tables as start-up.
    StartSoundAndCharacters(kObjectEditorSizes);
}

void ObjectEditorShutdownSoundAndCharacters() {
    StopSoundAndCharacters();
}
