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
#include "tools/morvane/edit_textures.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/multitexturing.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/progressive_mesh_dialog.h"
#include "tools/morvane/scene_commands.h"
#include "tools/morvane/scene_manager.h"
#include "tools/morvane/scene_statistics.h"
#include "tools/morvane/sprite_dialog.h"
#include "tools/scene_view/background_fog.h"

namespace {

// A modeless dialog of a command: made from its template once, kept by handle until it closes
// itself. Dialogs whose procedure is null are not part of the editor yet.
struct MODELESS_DIALOG {
    // The menu or tool-bar command id that opens this dialog, compared with the id WM_COMMAND
    // carries.
    int command;
    int templateId;
    // Where the dialog's handle lives: null there means closed, and both the opening code and the
    // message routing test it.
    HWND* handle;
    DLGPROC procedure;
};

// Each entry pairs a command with its template, handle field and procedure;
// ObjectEditorDialogMessage walks the same table, so each dialog listed here also gets Tab, Enter
// and Escape handling.
constexpr MODELESS_DIALOG kModelessDialogs[] = {
    {IDM_EDIT_MATERIALS, IDD_EDIT_MATERIAL, &editor.editMaterialDialog, EditMaterialDlgProc},
    {IDM_EDIT_MULTITEXTURING, IDD_MULTITEXTURING, &editor.editMultitexturingDialog,
     MultitexturingDlgProc},
    {IDM_EDIT_TEXTURES, IDD_EDIT_TEXTURES, &editor.editTexturesDialog, EditTexturesDlgProc},
    {IDM_EDIT_LIGHTS, IDD_EDIT_LIGHTS, &editor.editLightsDialog, EditLightsDlgProc},
    {IDM_BACKGROUND_PROPERTIES, IDD_BACKGROUND, &sceneView.backgroundDialog, BackgroundDlgProc},
    {IDM_FOG_PROPERTIES, IDD_FOG_PROPERTIES, &sceneView.fogDialog, FogPropertiesDlgProc},
    {IDM_REPLACE_WITH_SPRITE, IDD_REPLACE_WITH_SPRITE, &editor.spriteDialog, MakeSPR},
    {IDM_SCENE_MANAGER, IDD_SCENE_MANAGER, &editor.sceneManagerDialog, SceneManagerDlgProc},
    {IDM_EDIT_PROGRESSIVE_MESH, IDD_PROGRESSIVE_MESH, &editor.progressiveMeshDialog,
     ProgressiveMeshDlgProc},
};

// Opens the command's modeless dialog unless it is open already. False when the command has
// none.
bool OpenModelessDialog(HWND window, int command) {
    for (const MODELESS_DIALOG& dialog : kModelessDialogs) {
        if (dialog.command != command) continue;
        // A reference, so the handle CreateDialog returns lands in the editor's own field and
        // later calls see the dialog as open.
        HWND& handle = *dialog.handle;
        // An open dialog is not made a second time, yet the command still counts as handled and
        // never falls through to the toggles or plain commands.
        if (!handle && dialog.procedure) {
            handle = CreateDialog(shellState.instance, MAKEINTRESOURCE(dialog.templateId), window,
                                  dialog.procedure);
            // The main window is redrawn whole once a new dialog appears over it.
            InvalidateRect(window, nullptr, FALSE);
        }
        return true;
    }
    return false;
}

// A menu item's check mark from a flag.
void CheckItem(HWND window, int command, int on) {
    // By command id rather than by position, so the item is found wherever it sits in the menu;
    // any nonzero flag checks it.
    CheckMenuItem(GetMenu(window), (UINT)command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// The thumb goes to the frame truncated toward zero: frame 12.7 shows as 12, and TRUE repaints it
// at once.
void MoveTrackbarToFrame() {
    SendMessage(editor.frameTrackbar, TBM_SETPOS, TRUE, (LPARAM)(int)sceneView.frame);
}

// The mode is switched through the engine call rather than by flipping a field, and the check mark
// then reads back the mode the engine holds.
void TogglePipeline(HWND window) {
    ZD_SetTransformMode(!zdRenderState.transformMode);
    CheckItem(window, IDM_USE_D3D_PIPELINE, zdRenderState.transformMode);
}

// The switches that menu items toggle, their check marks following them.
struct TOGGLE {
    int command;
    // An int flipped with !, so a flag holding 5 becomes 0, then 1.
    int* flag;
};

constexpr TOGGLE kToggles[] = {
    {IDM_FLY_MODE, &sceneView.flyMode},
    {IDM_ROTATION_INERTIA, &sceneView.rotationInertia},
    // Whether the hardware pipeline draws materials with their own shaders.
    {IDM_ENABLE_VERTEX_SHADERS, &zdEngine.useVertexShaders},
    {IDM_ENABLE_PIXEL_SHADERS, &zdEngine.usePixelShaders},
};

// Toggles the command's switch. False when the command has none.
bool Toggle(HWND window, int command) {
    // A linear search in which the first entry with the id wins.
    for (const TOGGLE& toggle : kToggles)
        if (toggle.command == command) {
            *toggle.flag = !*toggle.flag;
            // The mark is set from the value just written, so the menu shows the switch's new
            // state.
            CheckItem(window, command, *toggle.flag);
            return true;
        }
    return false;
}

// Play only clears the pause and keeps the current frame, unlike Stop.
void Play(HWND) {
    sceneView.paused = 0;
}

void Pause(HWND) {
    // Pause flips, so a second press resumes from the same frame.
    sceneView.paused = !sceneView.paused;
}

void Stop(HWND) {
    // Stop both pauses and rewinds, and the trackbar is moved to frame 0 to match.
    sceneView.paused = 1;
    sceneView.frame = 0.0f;
    MoveTrackbarToFrame();
}

void PreviousFrame(HWND) {
    sceneView.frame -= 1.0f;
    // Clamped at 0: from frame 0.4 a step back gives -0.6, which is held at 0.
    if (sceneView.frame < 0.0f) sceneView.frame = 0.0f;
    MoveTrackbarToFrame();
}

void NextFrame(HWND) {
    sceneView.frame += 1.0f;
    // Clamped at the last frame: with lastFrame 30, frame 29.5 steps to 30.5 and is held at 30;
    // with lastFrame 0 the frame stays 0.
    if (sceneView.frame >= (float)editor.lastFrame) sceneView.frame = (float)editor.lastFrame;
    MoveTrackbarToFrame();
}

// The commands that act directly, by id.
struct COMMAND {
    int id;
    // Every action takes the main window, so shell routines that want it sit in the table
    // directly, and the rest are wrapped in capture-free lambdas, which convert to this pointer
    // type.
    void (*action)(HWND window);
};

// Searched last: an id here runs only when neither the dialog table nor the toggle table claims
// it.
constexpr COMMAND kCommands[] = {
    {IDM_SAVE, [](HWND) { SaveObject(); }},
    {IDM_EXIT, [](HWND) { sceneView.quitRequested = 1; }},
    {IDM_SCENE_CAMERA, [](HWND) { editor.sceneCameraMode = VIEW_SCENE_CAMERA; }},
    {IDM_USER_CAMERA, [](HWND) { editor.sceneCameraMode = VIEW_USER_CAMERA; }},
    {IDM_OPEN, [](HWND) { LoadMeshFile(); }},
    {IDM_NEW_SCENE, [](HWND) { NewScene(); }},
    {IDM_SAVE_AS, [](HWND) { SaveObjectAs(); }},
    {IDM_RESET_CAMERA, [](HWND) { ResetViewCamera(); }},
    {IDM_ABOUT, ShowAboutBox},
    {IDM_RESET_OBJECT, [](HWND) { ResetCurrentObject(); }},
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
    {IDM_DRAG_MOVE, [](HWND) { sceneView.dragMode = DRAG_MOVE; }},
    {IDM_DRAG_ROTATE, [](HWND) { sceneView.dragMode = DRAG_ROTATE; }},
    {IDM_SCENE_STATS, [](HWND) { ShowSceneStats(); }},
    {IDM_VIEW_HIERARCHY, [](HWND) { CreateHierarchyTree(); }},
    {IDM_LOAD_SCENE, [](HWND) { LoadSceneFile(); }},
    {IDM_SAVE_SCENE, [](HWND) { SaveSceneFile(); }},
};

} // namespace

bool ObjectEditorDialogMessage(MSG* message) {
    // Each open dialog is offered the message in table order, and the first that claims it ends
    // the search.
    for (const MODELESS_DIALOG& dialog : kModelessDialogs) {
        HWND handle = *dialog.handle;
        // Closed dialogs have a null handle and are skipped.
        if (handle && IsDialogMessage(handle, message)) return true;
    }
    return false;
}

void ObjectEditorCommand(HWND window, int id, HWND, int) {
    if (OpenModelessDialog(window, id) || Toggle(window, id)) return;
    for (const COMMAND& command : kCommands)
        if (command.id == id) {
            // The control handle and notification code are not passed on; each action sees only
            // the window.
            command.action(window);
            return;
        }
}
