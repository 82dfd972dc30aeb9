// The terrain editor's commands: every item of the menus and every tool-bar button reaches a
// command of the table and nothing else does; the switches of the View menu and the tool bar with
// their check marks; Exit; commands that need a terrain; and ids that name no command.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "level/drawing/instance_drawing.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/terrain_editor_commands.h"

namespace {

// The command ids of a menu and its submenus.
void MenuCommands(HMENU menu, std::set<int>* ids) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            MenuCommands(sub, ids);
        else if (const UINT id = GetMenuItemID(menu, i); id != 0 && id != (UINT)-1)
            ids->insert((int)id);
    }
}

using EditorCommandsTest = FlatLevelTest;

// The table holds exactly the commands of the main menu, the two pop-up menus and the tool bar;
// the four that work on the terrain are marked.
TEST_F(EditorCommandsTest, TheTableHoldsEveryCommandOfTheMenusAndTheToolBar) {
    std::set<int> offered;
    MenuCommands(GetMenu(window), &offered);
    for (int id : {IDR_OBJECT_MENU, IDR_ADD_MENU}) {
        HMENU menu = LoadMenu(shellState.instance, MAKEINTRESOURCE(id));
        ASSERT_NE(menu, nullptr) << id;
        MenuCommands(menu, &offered);
        DestroyMenu(menu);
    }
    const int buttons = (int)SendMessage(shellState.toolbar, TB_BUTTONCOUNT, 0, 0);
    for (int i = 0; i < buttons; ++i) {
        TBBUTTON button = {};
        SendMessage(shellState.toolbar, TB_GETBUTTON, (WPARAM)i, (LPARAM)&button);
        if (button.idCommand) offered.insert(button.idCommand);
    }
    std::set<int> table, needsTerrain;
    for (int i = 0; i < editorCommandCount; ++i) {
        EXPECT_TRUE(table.insert(editorCommands[i].id).second) << editorCommands[i].id << " twice";
        if (editorCommands[i].needsTerrain) needsTerrain.insert(editorCommands[i].id);
        EXPECT_GE(editorCommands[i].id, IDM_SAVE_LEVEL);
        EXPECT_LE(editorCommands[i].id, IDM_DRAG_OBJECTS);
    }
    EXPECT_EQ(table, offered);
    EXPECT_EQ(table.size(), 32u);
    const std::set<int> terrainCommands = {IDM_TERRAIN_PROPERTIES, IDM_LENS_FLARE_PROPERTIES,
                                           IDM_HEIGHTFIELD, IDM_TEXTURE_GENERATOR};
    EXPECT_EQ(needsTerrain, terrainCommands);
}

// The View menu's switches flip their flag and check mark, the display buttons set the display
// mode, the drag buttons the drag mode, and Exit the quit flag.
TEST_F(EditorCommandsTest, SwitchesSetTheirFlagsAndCheckMarks) {
    struct Case {
        int id;
        const int32_t* flag;
        int32_t value;
        int checkedItem; // the menu item whose check mark shows the flag, or 0
    };
    const Case cases[] = {
        {IDM_VIEW_OBJECTS_AS_ICONS, &objectDisplayMode, DISPLAY_ICONS, 0},
        {IDM_HIDE_OBJECTS, &objectDisplayMode, DISPLAY_HIDDEN, 0},
        {IDM_VIEW_OBJECTS_AS_MESHES, &objectDisplayMode, DISPLAY_MESHES, 0},
        {IDM_DRAG_OBJECTS, &terrainEditor.dragMode, DRAG_ROTATE, 0},
        {IDM_DRAG_CAMERA, &terrainEditor.dragMode, DRAG_MOVE, 0},
        {IDM_VIEW_COLLISION_WIREFRAMES, &collisionWireframes, 1, IDM_VIEW_COLLISION_WIREFRAMES},
        {IDM_VIEW_COLLISION_WIREFRAMES, &collisionWireframes, 0, IDM_VIEW_COLLISION_WIREFRAMES},
        {IDM_ALLOW_UNDERGROUND_MOVEMENT, &terrainEditor.allowUnderground, 1,
         IDM_ALLOW_UNDERGROUND_MOVEMENT},
        {IDM_ALLOW_UNDERGROUND_MOVEMENT, &terrainEditor.allowUnderground, 0,
         IDM_ALLOW_UNDERGROUND_MOVEMENT},
        {IDM_EXIT, &terrainEditor.quit, 1, 0},
    };
    EXPECT_EQ(collisionWireframes, 0);
    EXPECT_EQ(terrainEditor.allowUnderground, 0);
    for (const Case& c : cases) {
        Command(c.id);
        EXPECT_EQ(*c.flag, c.value) << c.id;
        if (c.checkedItem) {
            const UINT state = GetMenuState(GetMenu(window), (UINT)c.checkedItem, MF_BYCOMMAND);
            EXPECT_EQ((state & MF_CHECKED) != 0, c.value != 0) << c.id;
        }
    }
    TerrainEditorFrame();
    EXPECT_EQ(terrainEditor.quit, 1) << "the loop ends after the pass";
}

// The Heightfield dialog needs a terrain and opens once; ids the table does not list, and Reset
// to Default Properties, change nothing.
TEST_F(EditorCommandsTest, CommandsThatCannotRunDoNothing) {
    Command(IDM_HEIGHTFIELD);
    EXPECT_EQ(terrainEditor.heightEdit.dialog, nullptr) << "no level";
    OpenFlat(128, 1024, {{.type = "Cube", .number = 1, .position = {5000, kGround, 6000}}},
             {CubePackage("cubes.dat", "Cube")});
    Command(IDM_HEIGHTFIELD);
    const HWND dialog = terrainEditor.heightEdit.dialog;
    ASSERT_NE(dialog, nullptr);
    Command(IDM_HEIGHTFIELD);
    EXPECT_EQ(terrainEditor.heightEdit.dialog, dialog) << "one dialog";

    instanceList->flags |= OBJECT_SELECTED;
    // What a command could change: the editor's switches and windows, height editing, the object.
    auto snapshot = [] {
        const TERRAIN_EDITOR_STATE& e = terrainEditor;
        const OBJECT_INSTANCE* i = instanceList;
        return std::vector<double>{(double)e.quit,
                                   (double)e.allowUnderground,
                                   (double)e.dragMode,
                                   (double)e.levelOpen,
                                   (double)(uintptr_t)e.terrainPropertiesDialog,
                                   (double)(uintptr_t)e.objectLibraryDialog,
                                   (double)(uintptr_t)e.selectTypeDialog,
                                   (double)(uintptr_t)e.lodSettingsDialog,
                                   (double)(uintptr_t)shellState.environmentSheet,
                                   (double)terrainEditor.heightEdit.mode,
                                   (double)terrainEditor.heightEdit.brushSize,
                                   (double)terrainEditor.heightEdit.heightfieldChanged,
                                   (double)(uintptr_t)terrainEditor.heightEdit.dialog,
                                   (double)objectDisplayMode,
                                   (double)collisionWireframes,
                                   (double)(uintptr_t)i,
                                   (double)(uintptr_t)i->next,
                                   (double)i->flags,
                                   i->position[0],
                                   i->position[1],
                                   i->position[2],
                                   i->rotation[0],
                                   i->rotation[1],
                                   i->rotation[2]};
    };
    const std::vector<double> before = snapshot();
    for (int id : {1, 2, 40002, 40005, 40050, IDM_RESET_PROPERTIES, 40107, 50000}) {
        Command(id);
        EXPECT_EQ(snapshot(), before) << id;
    }
}

} // namespace
