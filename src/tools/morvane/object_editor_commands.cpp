// The object editor's menu and tool-bar commands.
#include <iterator>

#include "chars/character.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "render/fog.h"
#include "shell/about_box.h"
#include "shell/program_entry.h"
#include "shell/program_help.h"
#include "shell/shell_resources.h"
#include "tools/morvane/background_fog.h"
#include "tools/morvane/edit_material.h"
#include "tools/morvane/edit_textures.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/multitexturing.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/progressive_mesh_dialog.h"
#include "tools/morvane/sprite_dialog.h"
#include "tools/morvane/scene_commands.h"
#include "tools/morvane/scene_manager.h"
#include "tools/morvane/scene_statistics.h"

namespace {

// A modeless dialog of a command: made from its template once, kept by handle until it closes
// itself. Dialogs whose procedure is null are not part of the editor yet.
struct MODELESS_DIALOG {
    int command;
    int templateId;
    HWND OBJECT_EDITOR_STATE::*handle;
    DLGPROC procedure;
};

constexpr MODELESS_DIALOG kModelessDialogs[] = {
    {IDM_EDIT_MATERIALS, IDD_EDIT_MATERIAL, &OBJECT_EDITOR_STATE::editMaterialDialog,
     EditMaterialDlgProc},
    {IDM_EDIT_MULTITEXTURING, IDD_MULTITEXTURING, &OBJECT_EDITOR_STATE::editMultitexturingDialog,
     MultitexturingDlgProc},
    {IDM_EDIT_TEXTURES, IDD_EDIT_TEXTURES, &OBJECT_EDITOR_STATE::editTexturesDialog,
     EditTexturesDlgProc},
    {IDM_EDIT_LIGHTS, IDD_EDIT_LIGHTS, &OBJECT_EDITOR_STATE::editLightsDialog, EditLightsDlgProc},
    {IDM_BACKGROUND_PROPERTIES, IDD_BACKGROUND, &OBJECT_EDITOR_STATE::backgroundDialog,
     BackgroundDlgProc},
    {IDM_FOG_PROPERTIES, IDD_FOG_PROPERTIES, &OBJECT_EDITOR_STATE::fogDialog, FogPropertiesDlgProc},
    {IDM_REPLACE_WITH_SPRITE, IDD_REPLACE_WITH_SPRITE, &OBJECT_EDITOR_STATE::spriteDialog, MakeSPR},
    {IDM_SCENE_MANAGER, IDD_SCENE_MANAGER, &OBJECT_EDITOR_STATE::sceneManagerDialog,
     SceneManagerDlgProc},
    {IDM_EDIT_PROGRESSIVE_MESH, IDD_PROGRESSIVE_MESH, &OBJECT_EDITOR_STATE::progressiveMeshDialog,
     ProgressiveMeshDlgProc},
};

// Opens the command's modeless dialog unless it is open already. False when the command has
// none.
bool OpenModelessDialog(HWND window, int command) {
    for (const MODELESS_DIALOG& dialog : kModelessDialogs) {
        if (dialog.command != command) continue;
        HWND& handle = editor.*dialog.handle;
        if (!handle && dialog.procedure) {
            handle = CreateDialog(shellState.instance, MAKEINTRESOURCE(dialog.templateId), window,
                                  dialog.procedure);
            InvalidateRect(window, nullptr, FALSE);
        }
        return true;
    }
    return false;
}

// A menu item's check mark from a flag.
void CheckItem(HWND window, int command, int on) {
    CheckMenuItem(GetMenu(window), (UINT)command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void MoveTrackbarToFrame() {
    SendMessage(editor.frameTrackbar, TBM_SETPOS, TRUE, (LPARAM)(int)editor.frame);
}

void TogglePipeline(HWND window) {
    ZD_SetTransformMode(!zdRenderState.transformMode);
    CheckItem(window, IDM_USE_D3D_PIPELINE, zdRenderState.transformMode);
}

// The switches that menu items toggle, their check marks following them.
struct TOGGLE {
    int command;
    int* flag;
};

constexpr TOGGLE kToggles[] = {
    {IDM_FLY_MODE, &editor.flyMode},
    {IDM_ROTATION_INERTIA, &editor.rotationInertia},
    // Whether the hardware pipeline draws materials with their own shaders.
    {IDM_ENABLE_VERTEX_SHADERS, &zdEngine.useVertexShaders},
    {IDM_ENABLE_PIXEL_SHADERS, &zdEngine.usePixelShaders},
};

// Toggles the command's switch. False when the command has none.
bool Toggle(HWND window, int command) {
    for (const TOGGLE& toggle : kToggles)
        if (toggle.command == command) {
            *toggle.flag = !*toggle.flag;
            CheckItem(window, command, *toggle.flag);
            return true;
        }
    return false;
}

void ResetCameraCommand(HWND) {
    ResetCamera();
    ZD_SetCameraTarget(editor.userCamera, 0, 0, 0);
    float* angles = editor.userCamera->angles;
    angles[0] = angles[1] = angles[2] = 0.0f;
}

void ResetObject(HWND) {
    INSTANCE_SLOT& instance = editor.instances[editor.currentInstance];
    if (instance.entity) {
        ZD_SetEntityPosition(instance.entity, 0, 0, 0);
        ZD_SetEntityRotation(instance.entity, 0, 0, 0);
    } else if (instance.character) {
        CHR_SetCharacterPosition(instance.character, 0, 0, 0);
        CHR_SetCharacterRotation(instance.character, 0, 0, 0);
    }
    for (int axis = 0; axis < 3; ++axis) instance.angle[axis] = instance.spin[axis] = 0.0f;
}

void Play(HWND) {
    editor.paused = 0;
}

void Pause(HWND) {
    editor.paused = !editor.paused;
}

void Stop(HWND) {
    editor.paused = 1;
    editor.frame = 0.0f;
    MoveTrackbarToFrame();
}

void PreviousFrame(HWND) {
    editor.frame -= 1.0f;
    if (editor.frame < 0.0f) editor.frame = 0.0f;
    MoveTrackbarToFrame();
}

void NextFrame(HWND) {
    editor.frame += 1.0f;
    if (editor.frame >= (float)editor.lastFrame) editor.frame = (float)editor.lastFrame;
    MoveTrackbarToFrame();
}

// The commands that act directly, by id.
struct COMMAND {
    int id;
    void (*action)(HWND window);
};

constexpr COMMAND kCommands[] = {
    {IDM_SAVE, [](HWND) { SaveObject(); }},
    {IDM_EXIT, [](HWND) { editor.quitRequested = 1; }},
    {IDM_SCENE_CAMERA, [](HWND) { editor.sceneCameraMode = 1; }},
    {IDM_USER_CAMERA, [](HWND) { editor.sceneCameraMode = 0; }},
    {IDM_OPEN, [](HWND) { LoadMeshFile(); }},
    {IDM_NEW_SCENE, [](HWND) { NewScene(); }},
    {IDM_SAVE_AS, [](HWND) { SaveObjectAs(); }},
    {IDM_RESET_CAMERA, ResetCameraCommand},
    {IDM_ABOUT, ShowAboutBox},
    {IDM_RESET_OBJECT, ResetObject},
    {IDM_LOAD_LIGHTS, [](HWND) { LoadLightFile(); }},
    {IDM_SAVE_LIGHTS, [](HWND) { SaveLightFile(); }},
    {IDM_CLEAR_ALL_LIGHTS, [](HWND) { ClearAllLights(); }},
    {IDM_HELP_CONTENTS, OpenProgramHelp},
    {IDM_USE_D3D_PIPELINE, TogglePipeline},
    {IDM_PLAY, Play},
    {IDM_PAUSE, Pause},
    {IDM_STOP, Stop},
    {IDM_PREVIOUS_FRAME, PreviousFrame},
    {IDM_NEXT_FRAME, NextFrame},
    {IDM_DRAG_MOVE, [](HWND) { editor.dragMode = 0; }},
    {IDM_DRAG_ROTATE, [](HWND) { editor.dragMode = 1; }},
    {IDM_SCENE_STATS, [](HWND) { ShowSceneStats(); }},
    {IDM_VIEW_HIERARCHY, [](HWND) { CreateHierarchyTree(); }},
    {IDM_LOAD_SCENE, [](HWND) { LoadSceneFile(); }},
    {IDM_SAVE_SCENE, [](HWND) { SaveSceneFile(); }},
};

} // namespace

bool ObjectEditorDialogMessage(MSG* message) {
    for (const MODELESS_DIALOG& dialog : kModelessDialogs) {
        HWND handle = editor.*dialog.handle;
        if (handle && IsDialogMessage(handle, message)) return true;
    }
    return false;
}

void ObjectEditorCommand(HWND window, int id, HWND, int) {
    if (OpenModelessDialog(window, id) || Toggle(window, id)) return;
    for (const COMMAND& command : kCommands)
        if (command.id == id) {
            command.action(window);
            return;
        }
}
