// The terrain editor's command table.
#include "tools/fellmor/terrain_editor_commands.h"

#include "level/drawing/instance_drawing.h"
#include "level/environment/shadows.h"
#include "level/level_loading.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "level/world/instance_editing.h"
#include "shell/about_box.h"
#include "shell/program_entry.h"
#include "shell/program_help.h"
#include "shell/shell_resources.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/new_level.h"
#include "tools/fellmor/object_properties.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/texture_generator.h"
#include "tools/fellmor/view_picking.h"

namespace {

// Makes a modeless window once: nothing while its handle is set.
void OpenModeless(HWND* handle, HWND (*create)(HWND owner), HWND owner) {
    // A handle still set after its window was destroyed fails IsWindow, so a new window is made.
    // An open window is left as it is and is not brought forward. When `create` fails, the handle
    // stays null and the next use of the command tries again.
    if (*handle && IsWindow(*handle)) return;
    *handle = create(owner);
}

// Flips a View menu switch and its check mark.
void Toggle(HWND window, int id, int32_t* flag) {
    *flag = !*flag;
    // The flag is flipped before the check mark is set, so the mark shows the new state; any
    // nonzero value becomes 0 and 0 becomes 1.
    CheckMenuItem(GetMenu(window), (UINT)id, MF_BYCOMMAND | (*flag ? MF_CHECKED : MF_UNCHECKED));
}

// Makes the height field dialog from its resource without waiting for it to close; CreateDialog
// gives null when it cannot, and OpenModeless then keeps the handle as closed.
HWND CreateHeightfieldDialog(HWND owner) {
    return CreateDialog(shellState.instance, MAKEINTRESOURCE(IDD_EDIT_HEIGHTFIELD), owner,
                        EditHeightfieldDlgProc);
}

void NewLevel(HWND window) {
    RunNewLevelDialog(window);
}
void Open(HWND) {
    OpenLevel();
}
void Save(HWND) {
    SaveLevel();
}
void Exit(HWND) {
    // Only raises the flag: TerrainEditorFrame tests it right after its message pump, so no
    // further frame is drawn and the main routine goes on to shut down.
    terrainEditor.quit = 1;
}
void TerrainProperties(HWND window) {
    OpenModeless(&terrainEditor.terrainPropertiesDialog, CreateTerrainPropertiesDialog, window);
}
void EnvironmentProperties(HWND window) {
    HWND& sheet = shellState.environmentSheet;
    // A sheet its user has closed waits for the pump to destroy it: it is done with already.
    if (sheet && IsWindow(sheet) && !PropSheet_GetCurrentPageHwnd(sheet)) {
        // Destroyed here because OpenModeless checks only IsWindow: left in place, the finished
        // sheet would count as open and no new one would be made.
        DestroyWindow(sheet);
        sheet = nullptr;
    }
    OpenModeless(&sheet, CreateEnvironmentSheet, window);
}
void LodSettings(HWND window) {
    OpenModeless(&terrainEditor.lodSettingsDialog, CreateLodSettingsDialog, window);
}
void ObjectLibrary(HWND window) {
    OpenModeless(&terrainEditor.objectLibraryDialog, CreateObjectLibraryDialog, window);
}
void Heightfield(HWND window) {
    OpenModeless(&terrainEditor.heightEdit.dialog, CreateHeightfieldDialog, window);
}
void HideObjects(HWND) {
    SetObjectDisplayMode(DISPLAY_HIDDEN);
}
void ObjectsAsIcons(HWND) {
    SetObjectDisplayMode(DISPLAY_ICONS);
}
void ObjectsAsMeshes(HWND) {
    SetObjectDisplayMode(DISPLAY_MESHES);
}
void CollisionWireframes(HWND window) {
    Toggle(window, IDM_VIEW_COLLISION_WIREFRAMES, &collisionWireframes);
}
void UndergroundMovement(HWND window) {
    Toggle(window, IDM_ALLOW_UNDERGROUND_MOVEMENT, &terrainEditor.allowUnderground);
}
void About(HWND window) {
    ShowAboutBox(window);
}
void Contents(HWND window) {
    OpenProgramHelp(window);
}
void ObjectProperties(HWND window) {
    // The sheet shows one object: without a selected one there is nothing to show.
    CurrentInstance = GetFirstSelectedInstance();
    // A new place or shadow kind shows in the baked shadows.
    if (CurrentInstance && EntityPropertiesSheet(window) == 1) RebakeShadows();
}
void ResetProperties(HWND) {}
void SelectSimilar(HWND) {
    SelectSimilarInstances();
    RebakeShadows();
}
void SelectAll(HWND) {
    SelectAllInstances();
    RebakeShadows();
}
void SelectNone(HWND) {
    ClearSelection();
    RebakeShadows();
}
void Duplicate(HWND) {
    DuplicateSelectedInstances();
}
void Delete(HWND) {
    DeleteSelectedInstances();
    RebakeShadows();
}
void AddObjectHere(HWND) {
    // The right click that opened the menu found no ground: there is no place to put it.
    if (!terrainEditor.view.pickFound) return;
    // The three components of the ground point found by that pick, handed in order to
    // CreateInstance for a new object of CurrentObjectType.
    const float* at = terrainEditor.view.pickPoint;
    CreateInstance(CurrentObjectType, at[0], at[1], at[2]);
    RebakeShadows();
}
void SelectType(HWND window) {
    OpenModeless(&terrainEditor.selectTypeDialog, CreateSelectTypeDialog, window);
    RebakeShadows();
}
void DragCamera(HWND) {
    // Drag Camera chooses DRAG_MOVE and Drag Objects chooses DRAG_ROTATE; the view reads the mode
    // when a Ctrl-drag is made.
    terrainEditor.dragMode = DRAG_MOVE;
}
void DragObjects(HWND) {
    terrainEditor.dragMode = DRAG_ROTATE;
}

// The first and last ids the dispatcher looks up.
constexpr int kFirstCommand = 40003;
// Ids outside 40003 to 40106 are turned away before the table is searched, so a command whose id
// lies outside them never runs unless these bounds are widened.
constexpr int kLastCommand = 40106;

} // namespace

// The search stops at the first entry with a given id, so a repeated id would run only its first
// entry. A 1 in the second column marks Terrain Properties, Lens Flare, Heightfield and Texture
// Generator as needing a terrain.
const EDITOR_COMMAND editorCommands[] = {
    {IDM_NEW_LEVEL, 0, NewLevel},
    {IDM_OPEN_LEVEL, 0, Open},
    {IDM_SAVE_LEVEL, 0, Save},
    {IDM_EXIT, 0, Exit},
    {IDM_LEVEL_PROPERTIES, 0, ShowLevelPropertiesDialog},
    {IDM_TERRAIN_PROPERTIES, 1, TerrainProperties},
    {IDM_ENVIRONMENT_PROPERTIES, 0, EnvironmentProperties},
    {IDM_LOD_SETTINGS, 0, LodSettings},
    {IDM_LENS_FLARE_PROPERTIES, 1, ShowLensFlareDialog},
    {IDM_OBJECT_LIBRARY, 0, ObjectLibrary},
    {IDM_HEIGHTFIELD, 1, Heightfield},
    {IDM_TEXTURE_GENERATOR, 1, ShowTextureGeneratorDialog},
    {IDM_HIDE_OBJECTS, 0, HideObjects},
    {IDM_VIEW_OBJECTS_AS_ICONS, 0, ObjectsAsIcons},
    {IDM_VIEW_OBJECTS_AS_MESHES, 0, ObjectsAsMeshes},
    {IDM_VIEW_COLLISION_WIREFRAMES, 0, CollisionWireframes},
    {IDM_ALLOW_UNDERGROUND_MOVEMENT, 0, UndergroundMovement},
    {IDM_BUILD_PACKAGE, 0, ShowBuildPackageDialog},
    {IDM_PACKAGE_MANAGER, 0, ShowPackageManagerDialog},
    {IDM_ABOUT, 0, About},
    {IDM_HELP_CONTENTS, 0, Contents},
    {IDM_OBJECT_PROPERTIES, 0, ObjectProperties},
    {IDM_RESET_PROPERTIES, 0, ResetProperties},
    {IDM_SELECT_SIMILAR, 0, SelectSimilar},
    {IDM_SELECT_ALL, 0, SelectAll},
    {IDM_SELECT_NONE, 0, SelectNone},
    {IDM_DUPLICATE_OBJECTS, 0, Duplicate},
    {IDM_DELETE_OBJECTS, 0, Delete},
    {IDM_ADD_OBJECT_HERE, 0, AddObjectHere},
    {IDM_SELECT_TYPE, 0, SelectType},
    {IDM_DRAG_CAMERA, 0, DragCamera},
    {IDM_DRAG_OBJECTS, 0, DragObjects},
};
// Taken from the array's size, so it follows entries added or removed.
const int editorCommandCount = (int)(sizeof editorCommands / sizeof editorCommands[0]);

// The frame loop bakes only the dynamic shadows, and only on a terrain level; the static ones
// change only through this call.
void RebakeShadows() {
    BakeStaticShadows();
    BakeDynamicShadows();
}

// The control handle and notification code are not used, so a menu item, an accelerator and a
// tool-bar button with one id act the same.
void OnEditorCommand(HWND window, int id, HWND, int) {
    if (id < kFirstCommand || id > kLastCommand) return;
    for (const EDITOR_COMMAND& command : editorCommands) {
        if (command.id != id) continue;
        // A command that needs a terrain returns here with no message when no height field is
        // loaded; the search does not continue.
        if (command.needsTerrain && !levelTerrain) return;
        command.run(window);
        return;
    }
}
