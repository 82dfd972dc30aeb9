// The object editor's main routine and frame loop.
#include "tools/morvane/object_editor_main.h"

#include <cstring>

#include "chars/character.h"
#include "chars/character_types.h"
#include "chars/particles.h"
#include "chars/sound_3d.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_timer.h"
#include "engine/core/render_state.h"
#include "engine/core/startup.h"
#include "engine/device/device_setup.h"
#include "engine/device/draw_2d.h"
#include "engine/device/driver_table.h"
#include "engine/device/viewport.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/textures/texture_table.h"
#include "import/camera_keys.h"
#include "import/import_state.h"
#include "import/progressive_mesh.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/renderer.h"
#include "render/triangle_submission.h"
#include "render/object_drawing.h"
#include "shell/device_resize.h"
#include "shell/program_entry.h"
#include "shell/renderer_selection.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/shader_editor.h"

namespace {

// The editor's viewport over the whole screen.
ZD_VIEWPORT g_viewport;

// The background: the chosen image stretched over the view, or the clear colour.
void DrawBackground() {
    if (editor.backgroundMode == 1 && editor.backgroundTexture >= 0) {
        zdDriver.ZDGFX_ClearScreen();
        ZD_SetImageDepth(zdCameraState.currentCamera->near + 1.0f);
        ZDGFX_SetZEnable(0);
        ZDGFX_SetZWrite(0);
        zdDriver.ZDGFX_DrawTextureRect(0, 0, (int)g_viewport.width, (int)g_viewport.height,
                                       editor.backgroundTexture, 0);
        ZDGFX_SetZWrite(1);
        ZDGFX_SetZEnable(1);
    } else {
        const int* c = editor.backgroundColor;
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(c[0], c[1], c[2]));
        zdDriver.ZDGFX_ClearScreen();
    }
}

void ApplyFog() {
    if (!editor.fogEnabled) {
        ZD_EnableFog(0);
        return;
    }
    const int* c = editor.fogColor;
    ZD_SetFogColor((uint32_t)zdDriver.ZDGFX_MakeColor(c[0], c[1], c[2]));
    ZD_SetFogRange((float)editor.fogNear, (float)editor.fogFar);
    ZD_EnableFog(1);
}

// Angles grow by the spin every frame, paused or not.
void Spin(INSTANCE_SLOT& instance) {
    for (int axis = 0; axis < 3; ++axis) instance.angle[axis] += instance.spin[axis];
}

void DrawInstances(int ticks) {
    for (INSTANCE_SLOT& instance : editor.instances) {
        if (CHR_CHARACTER* character = instance.character) {
            if (character->motion == CHR_MOTION_ENDED) CHR_SetMotion(character, instance.motion);
            Spin(instance);
            CHR_SetCharacterRotation(character, instance.angle[0], instance.angle[1],
                                     instance.angle[2]);
            character->updatePose = 1;
            if (!editor.paused) CHR_AnimateCharacter(character, (int)(ticks * editor.speedFactor));
            CHR_DrawCharacter(character);
        }
        if (ZD_ENTITY* entity = instance.entity) {
            if (editor.lastFrame > 0) ZD_SetEntityFrame(entity, (int)editor.frame);
            Spin(instance);
            ZD_SetEntityRotation(entity, instance.angle[0], instance.angle[1], instance.angle[2]);
            ZD_TransformEntity(entity);
            ZD_DrawEntity(entity);
        }
    }
}

// The whole client area is drawn and presentation squeezes it into the view below the control
// bar: a camera shows objects in their proportions with the view's width over its height, not
// the client area's (the shell's resize gives it that) nor its initial aspect, which the window
// had no chance to change before the camera was made.
void FitCameraToView(ZD_CAMERA* camera) {
    const RECT& view = zdEngine.presentDestRect;
    if (camera && view.bottom > view.top && view.right > view.left)
        camera->aspect = (float)(view.right - view.left) / (float)(view.bottom - view.top);
}

void FreeSceneCameras() {
    // Cameras the imports listed stay until the end; the engine does not free its list.
    while (ZD_CAMERA* camera = ZD_GetCameraList()) ZD_DeleteCamera(camera);
    editor.sceneCamera = nullptr;
}

} // namespace

int ObjectEditorMain(int, char**) {
    ObjectEditorStartup();
    while (!editor.quitRequested) ObjectEditorFrame();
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
    ZD_InitViewport(&g_viewport, 0, 0, zdEngine.screenWidth - 1, zdEngine.screenHeight - 1, 8);
    ZD_SetViewport(&g_viewport);
    ZD_SetTransformMode(1);
    CheckMenuItem(GetMenu(shellState.mainWindow), IDM_USE_D3D_PIPELINE, MF_BYCOMMAND | MF_CHECKED);

    editor.userCamera = ZD_InitCamera(ZD_AllocCamera());
    ResetCamera();
    ZD_SetCameraTarget(editor.userCamera, 0, 0, 0);
    ZD_SetCameraFlags(editor.userCamera, 0);
    editor.userCamera->near = kUserCameraNear;
    FitCameraToView(editor.userCamera);
    ZD_SetCamera(editor.userCamera);

    ZD_InitLightSet(&zdLightState.activeLights, ACTIVE_LIGHT_CAPACITY);
    ZD_InitLightSet(&editor.headLight, 1);
    ZD_SetLightPosition(&editor.headLight, 0, 0, 0, 4000.0f);
    ZD_EnableLight(&editor.headLight, 0);
    ZD_SetLightType(&editor.headLight, 0, ZD_LIGHT_DIRECTIONAL);
    ZD_SetLightColor(&editor.headLight, 0, 1.0f, 1.0f, 1.0f);
    ZD_SetLightIntensity(&editor.headLight, 0, 1.0f);
    editor.headLight.count = 1;

    ZD_EnableProgressiveMesh(1);
    zdDriver.ZDGFX_SetActivePage(1);
    ZD_InitTimer(60);
    ShowWindow(editor.rebar, SW_SHOWNORMAL);
    UpdateWindow(editor.rebar);
    BringWindowToTop(editor.rebar);
    ZD_SetFogRange(5000.0f, 10000.0f);
    zdImport.materialBase = 0;
    ObjectEditorInitSoundAndCharacters();
    memset(editor.instances, 0, sizeof(editor.instances));
    memset(editor.objectFiles, 0, sizeof(editor.objectFiles));

    // Without its icon the editor still runs; the lights are then not shown.
    if (!CreateLightIcon())
        MessageBox(shellState.mainWindow, "Cannot find pointer.zdo", "Oops!",
                   MB_OK | MB_ICONEXCLAMATION);
}

void ObjectEditorFrame() {
    ObjectEditorPumpMessages();
    // A close box or Exit handled by the pump ends the loop before anything is drawn.
    if (editor.quitRequested) return;
    zdDriver.ZDGFX_SetActivePage(1);
    DrawBackground();
    ZD_BeginFrame();
    ApplyFog();
    const int ticks = ZD_WaitTicks();
    ObjectEditorStepFrame(ticks);

    if (editor.sceneCamera && editor.sceneCameraMode == 1) {
        ZD_SetCameraFrame(editor.sceneCamera, (int)editor.frame);
        ZD_SetCamera(editor.sceneCamera);
    } else {
        ZD_SetCamera(editor.userCamera);
    }
    if (editor.recalculateLighting)
        for (INSTANCE_SLOT& instance : editor.instances)
            if (instance.entity) {
                BeginVertexLighting(instance.entity);
                CalculateVertexLighting(instance.entity);
                EndVertexLighting(instance.entity);
            }
    zdLightState.activeLights.count = 0;
    const float* eye = editor.userCamera->position;
    ZD_SetLightPosition(&editor.headLight, 0, eye[0], eye[1], eye[2]);
    ZD_TransformLights(&editor.headLight);

    DrawInstances(ticks);
    CHR_UpdateEmitters(ticks);
    CHR_UpdateParticles(ticks);
    SND_UpdateSound();
    if (editor.recalculateLighting) DrawLightIcons();
    zdDriver.ZD_EndScene();
    zdDriver.ZDGFX_Flip();
}

void ObjectEditorStepFrame(int ticks) {
    if (editor.paused) return;
    editor.frame += (float)ticks * editor.speedFactor;
    if ((float)editor.lastFrame <= editor.frame) editor.frame = 0.0f;
    SendMessage(editor.frameTrackbar, TBM_SETPOS, TRUE, (LPARAM)(int)editor.frame);
}

void ObjectEditorShutdown() {
    NewScene();
    ObjectEditorShutdownSoundAndCharacters();
    FreeLightIcon();
    ZD_FreeLightSet(&editor.editorLightSet);
    ZD_FreeLightSet(&editor.headLight);
    ZD_FreeLightSet(&zdLightState.activeLights);
    ZD_FreeCamera(editor.userCamera);
    editor.userCamera = nullptr;
    FreeSceneCameras();
    zdDriver.ZDGFX_FreeAllTextures();
    ZD_FreeMaterials();
    FreeAllShaders();
    ZD_ShutdownEngine();
}

void ObjectEditorSelectRenderer() {
    zdEngine.renderMode = EnumDisplaymodes();
    ZD_InstallD3DDriver();
}

void ObjectEditorInitSoundAndCharacters() {
    snd3DSound = 0;
    SND_InitializeSound();
    if (snd3DSound) SND_DetectEAX();
    SND_CreateSampleTable(128);
    SND_CreateInstanceTable(32);
    SND_SetDistanceFactor(3000.0f);
    SND_SetListenerPosition(0, 100.0f, 500.0f);
    SND_SetDopplerFactor(100.0f);
    if (sndState.eaxProperties) SND_SetEAXEnvironment(18);
    CHR_InitCharacterTypes(128);
    CHR_InitParticlePool(500);
    CHR_InitEmitterPool(50);
}

void ObjectEditorShutdownSoundAndCharacters() {
    SND_FreeInstanceTable();
    SND_FreeSampleTable();
    SND_ShutdownSound();
    CHR_FreeParticlePool();
    CHR_FreeEmitterPool();
    CHR_FreeAllCharacterTypes();
}

void ObjectEditorPumpMessages() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (ObjectEditorDialogMessage(&message)) continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

void ObjectEditorResizeDevice(int width, int height) {
    zdRenderState.cachedState = -1;
    zdRenderState.boundMaterial = nullptr;
    // The shell's resize: the viewport, the device reset (a failed one leaves the device lost
    // for presentation to recover) and the camera's aspect.
    ResizeDevice(width, height);
    FitCameraToView(zdCameraState.currentCamera);
    if (editor.userCamera != zdCameraState.currentCamera) FitCameraToView(editor.userCamera);
}
