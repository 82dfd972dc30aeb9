// The character editor's main routine and preview loop.
#include "tools/tavrine/character_editor_main.h"

#include "audio/sound_3d.h"
#include "chars/character.h"
#include "chars/particles.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_timer.h"
#include "engine/core/render_state.h"
#include "engine/device/d3d_driver.h"
#include "engine/startup.h"
#include "engine/device/device_setup.h"
#include "engine/device/viewport.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/startup.h"
#include "engine/textures/texture_table.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/renderer.h"
#include "shell/program_entry.h"
#include "shell/renderer_selection.h"
#include "tools/scene_view/scene_view.h"
#include "tools/scene_view/view_camera.h"
#include "tools/scene_view/view_window.h"
#include "tools/tavrine/character_editor_window.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/preview_slots.h"
#include "tools/tavrine/tavrine_program.h"

namespace {

// For each slot that holds a character: a motion that has ended is set again from the slot's
// chosen motion, so the preview loops. The slot's spin is added to its angle on every pass, paused
// or not, so spin is per frame, not per tick. Only the animation and the frame display wait for
// Play; the character is rotated and drawn on every pass.
void DrawInstances(int ticks) {
    for (INSTANCE_SLOT& instance : sceneView.instances) {
        CHR_CHARACTER* character = instance.character;
        if (!character) continue;
        if (character->motion == CHR_MOTION_ENDED) CHR_SetMotion(character, instance.motion);
        for (int axis = 0; axis < 3; ++axis) instance.angle[axis] += instance.spin[axis];
        CHR_SetCharacterRotation(character, instance.angle[0], instance.angle[1],
                                 instance.angle[2]);
        // Raised on every pass, paused or not, before the character is drawn.
        character->updatePose = 1;
        if (!sceneView.paused) {
            CHR_AnimateCharacter(character, ticks);
            // Shows sceneView.frame, which CharacterEditorFrame copied from slot 0's character
            // before this loop. Every slot therefore shows the same number: slot 0's frame before
            // this pass animated it.
            ShowFrameNumber((int)sceneView.frame);
        }
        CHR_DrawCharacter(character);
    }
}

} // namespace

// The scene view is reset first and then the editor's record. The dialog hook is set after both
// resets, so it is in place whatever they left.
void InitCharacterEditorState() {
    InitSceneViewState();
    ResetCharacterEditorState();
    sceneView.dialogMessage = CharacterEditorDialogMessage;
}

// The arguments are ignored. The loop ends only when quitRequested is raised, for example by Exit,
// and shutdown then runs here.
int CharacterEditorMain(int, char**) {
    CharacterEditorStartup();
    while (!sceneView.quitRequested) CharacterEditorFrame();
    CharacterEditorShutdown();
    return 0;
}

// The order matters. The renderer and the settings come before the engine starts, and the driver
// before materials and textures. The 640×480 mode is set before the view rectangle and the
// viewport are taken from the screen size. The character system starts last, once everything it
// draws with exists.
void CharacterEditorStartup() {
    ZD_RegisterRenderer();
    zdSettings.windowed = 1;
    zdSettings.agpTexturesWanted = 1;
    UseDirect3D();
    ZD_InitializeEngine(10000);
    zdEngine.renderMode = EnumDisplaymodes();
    ZD_InstallD3DDriver();
    ZD_InitMaterials(1024);
    zdDriver.ZDGFX_InitTextures(1024);
    zdDriver.ZD_SetMode(640, 480, 60);

    UpdateObjectEditorViewRectangle(shellState.mainWindow);
    // The corners are inclusive, so the last pixel is one less than the screen's width and height.
    ZD_InitViewport(&characterEditor.viewport, 0, 0, zdEngine.screenWidth - 1,
                    zdEngine.screenHeight - 1, 8);
    ZD_SetViewport(&characterEditor.viewport);
    ZD_SetTransformMode(1);
    CreateViewCameraAndLights();

    zdDriver.ZDGFX_SetActivePage(1);
    ZD_InitTimer(60);
    ShowWindow(sceneView.rebar, SW_SHOWNORMAL);
    UpdateWindow(sceneView.rebar);
    BringWindowToTop(sceneView.rebar);
    ZD_SetFogRange(5000.0f, 10000.0f);
    StartCharacterSystem();
}

// Messages are handled before anything is drawn, so a quit from the pump skips the frame. One tick
// count drives the animation, the emitters and the particles alike, so they stay in step.
void CharacterEditorFrame() {
    ObjectEditorPumpMessages();
    // A close box or Exit handled by the pump ends the loop before anything is drawn.
    if (sceneView.quitRequested) return;
    zdDriver.ZDGFX_SetActivePage(1);
    DrawViewBackground((int)characterEditor.viewport.width, (int)characterEditor.viewport.height);
    ZD_BeginFrame();
    ZD_SetTransformMode(1);
    ApplyViewFog();
    ZD_SetCamera(sceneView.userCamera);
    const int ticks = ZD_WaitTicks();
    CHR_CHARACTER* shown = sceneView.instances[0].character;
    // The copy is made only while playing. When paused, the value stays where Step or Stop left
    // it.
    if (!sceneView.paused && shown) sceneView.frame = (float)shown->frame;
    PlaceHeadLight();
    DrawInstances(ticks);
    CHR_UpdateEmitters(ticks);
    CHR_UpdateParticles(ticks);
    SND_UpdateSound();
    zdDriver.ZD_EndScene();
    zdDriver.ZDGFX_Flip();
}

// Shutdown runs roughly in the reverse order of start-up. The scene is emptied and the character
// system stopped before the camera, lights, textures and materials they use are freed, and the
// engine is shut down last.
void CharacterEditorShutdown() {
    ResetCharacterScene();
    StopCharacterSystem();
    FreeViewCameraAndLights();
    zdDriver.ZDGFX_FreeAllTextures();
    ZD_FreeMaterials();
    // The editor's record goes back to its start values, its project and dialogs with it.
    ResetCharacterEditorState();
    ZD_ShutdownEngine();
}
