// The three programs' main windows as the shell makes them from each program's values: the
// title and size of the window, the help file Help > Contents opens, the tool bar of the
// control bar (commands, images, tooltips, separators and check groups) and the commands of the
// menu bar, one table for all three, by command name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/headless/headless.h"
#include "platform/win32/user_input.h"
#include "platform/win32/window_backend.h"
#include "tools/fellmor/fellmor_program.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/morvane/morvane_program.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/tavrine/tavrine_program.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/program_run.h"

namespace {

// A command by its id, with its name for the messages of a failing case.
struct Command {
    // The value the tool bar and menus report for the entry; 0 marks a separator in both checks
    // below.
    int id;
    const char* name;
};
// Stringizes its argument, so COMMAND(IDM_PLAY) becomes Command{IDM_PLAY, "IDM_PLAY"}; pass the
// constant itself, since an expression would become its own text as the name.
#define COMMAND(id)                                                                                \
    Command {                                                                                      \
        id, #id                                                                                    \
    }
// Id 0 is what the tool-bar loop treats as a separator: the image and tooltip checks are skipped
// for it, and only its width may be checked.
constexpr Command kSeparator{0, "separator"};

// A tool-bar entry in order: its command, its tooltip ("" for none) and, for a separator, its
// width. Entry n shows image n of the strip.
struct ToolButton {
    Command command;
    // Compared with what ZdToolbarTooltip reports for the command, so "" requires the button to
    // have no tooltip text at all.
    const char* tooltip = "";
    // 0 leaves the width unchecked; only a nonzero width is compared with the item's rectangle.
    int separatorWidth = 0;
};

// A command of a menu and its text.
struct MenuEntry {
    Command command;
    // Compared with GetMenuString looked up by this command's id.
    const char* text;
};

// A menu of the menu bar: its title and its commands in order, separators left out.
struct MenuCase {
    // Compared with the bar's item at the same position as this menu in menuBar.
    const char* title;
    std::vector<MenuEntry> commands;
};

// One row per program; both tests build a window from it and check it against every field.
struct ProgramCase {
    // Passed to SCOPED_TRACE, so each failure says which program it came from.
    const char* name;
    // The program's values that HeadlessProgramWindow builds the main window from.
    const SHELL_PROGRAM* program;
    const char* title;
    // The outer size that GetWindowRect gives, frame included, not the client area.
    int width, height;
    // Compared with the file of the shell record that Help > Contents adds.
    const char* helpFile;
    std::vector<ToolButton> toolBar;
    std::vector<MenuCase> menuBar;
    // Tool-bar buttons pressed in turn, then those that are down and those that are up.
    std::vector<Command> pressed, down, up;
};

// Builds the table afresh on each call, so each test gets its own copy. Tavrine's pressed, down
// and up lists are empty, so it has no check group to test.
std::vector<ProgramCase> Programs() {
    // Separator widths are checked only where given: morvane's at index 2 expects 2, fellmor's at
    // 3, 6, 11, 13 and 14 expect those widths, and tavrine's is left unchecked.
    return {
        {"morvane",
         &morvaneProgram,
         "Morvane",
         700,
         640,
         "morvane.chm",
         {{COMMAND(IDM_DRAG_MOVE)},
          {COMMAND(IDM_DRAG_ROTATE)},
          {kSeparator, "", 2},
          {COMMAND(IDM_PLAY)},
          {COMMAND(IDM_PAUSE)},
          {COMMAND(IDM_STOP)},
          {COMMAND(IDM_PREVIOUS_FRAME)},
          {COMMAND(IDM_NEXT_FRAME)}},
         {{"File",
           {{COMMAND(IDM_OPEN), "Open"},
            {COMMAND(IDM_NEW_SCENE), "New Scene"},
            {COMMAND(IDM_SAVE), "Save"},
            {COMMAND(IDM_SAVE_AS), "Save As"},
            {COMMAND(IDM_EXIT), "Exit"}}},
          {"Edit",
           {{COMMAND(IDM_EDIT_MATERIALS), "Edit Materials"},
            {COMMAND(IDM_EDIT_TEXTURES), "Edit Textures"},
            {COMMAND(IDM_EDIT_MULTITEXTURING), "Edit Multitexturing"},
            {COMMAND(IDM_REPLACE_WITH_SPRITE), "Replace Segment with Sprite"},
            {COMMAND(IDM_EDIT_PROGRESSIVE_MESH), "Edit Progressive Mesh Data"}}},
          {"View",
           {{COMMAND(IDM_SCENE_CAMERA), "Scene Camera"},
            {COMMAND(IDM_USER_CAMERA), "User Camera"},
            {COMMAND(IDM_RESET_CAMERA), "Reset Camera"},
            {COMMAND(IDM_RESET_OBJECT), "Reset Object"},
            {COMMAND(IDM_FLY_MODE), "Fly Mode"},
            {COMMAND(IDM_ROTATION_INERTIA), "Rotation Inertia"},
            {COMMAND(IDM_BACKGROUND_PROPERTIES), "Background Properties"},
            {COMMAND(IDM_FOG_PROPERTIES), "Fog Properties"},
            {COMMAND(IDM_USE_D3D_PIPELINE), "Use D3D Pipeline"},
            {COMMAND(IDM_ENABLE_VERTEX_SHADERS), "Enable Vertex Shaders"},
            {COMMAND(IDM_ENABLE_PIXEL_SHADERS), "Enable Pixel Shaders"}}},
          {"Scene",
           {{COMMAND(IDM_SCENE_MANAGER), "Scene Manager"},
            {COMMAND(IDM_LOAD_SCENE), "Load Scene"},
            {COMMAND(IDM_SAVE_SCENE), "Save Scene"}}},
          {"Lights",
           {{COMMAND(IDM_EDIT_LIGHTS), "Edit Lights"},
            {COMMAND(IDM_LOAD_LIGHTS), "Load Lights"},
            {COMMAND(IDM_SAVE_LIGHTS), "Save Lights"},
            {COMMAND(IDM_CLEAR_ALL_LIGHTS), "Clear all lights"}}},
          {"Statistics",
           {{COMMAND(IDM_SCENE_STATS), "Scene Stats"},
            {COMMAND(IDM_VIEW_HIERARCHY), "View Hierarchy"}}},
          {"Help", {{COMMAND(IDM_HELP_CONTENTS), "Contents"}, {COMMAND(IDM_ABOUT), "About"}}}},
         // Move and rotate are one group.
         {COMMAND(IDM_DRAG_ROTATE)},
         {COMMAND(IDM_DRAG_ROTATE)},
         {COMMAND(IDM_DRAG_MOVE)}},
        {"tavrine",
         &tavrineProgram,
         "Tavrine",
         700,
         640,
         "tavrine.chm",
         {{COMMAND(IDM_DRAG_MOVE)},
          {COMMAND(IDM_DRAG_ROTATE)},
          {kSeparator},
          {COMMAND(IDM_PLAY)},
          {COMMAND(IDM_PAUSE)},
          {COMMAND(IDM_STOP)},
          {COMMAND(IDM_STEP)}},
         {{"File",
           {{COMMAND(IDM_NEW_CHARACTER), "New Character"},
            {COMMAND(IDM_OPEN), "Open"},
            {COMMAND(IDM_EXIT), "Exit"}}},
          {"Edit",
           {{COMMAND(IDM_BUILD_CHARACTER), "Build Character"},
            {COMMAND(IDM_CHARACTER_SETTINGS), "Character Settings"},
            {COMMAND(IDM_EDIT_LAYER), "Edit Layer"},
            {COMMAND(IDM_EDIT_MOTIONS), "Edit Motions"},
            {COMMAND(IDM_MOTION_LIST), "Motion List"}}},
          {"View",
           {{COMMAND(IDM_RESET_CAMERA), "Reset Camera"},
            {COMMAND(IDM_RESET_OBJECT), "Reset Object"},
            {COMMAND(IDM_FLY_MODE), "Fly Mode"},
            {COMMAND(IDM_ROTATION_INERTIA), "Rotation Inertia"},
            {COMMAND(IDM_BACKGROUND_PROPERTIES), "Background Properties"},
            {COMMAND(IDM_FOG_PROPERTIES), "Fog Properties"}}},
          {"Help", {{COMMAND(IDM_HELP_CONTENTS), "Contents"}, {COMMAND(IDM_ABOUT), "About"}}}},
         {},
         {},
         {}},
        {"fellmor",
         &fellmorProgram,
         "Fellmoor Vistrel 4",
         800,
         640,
         "fellmor.chm",
         {{COMMAND(IDM_NEW_LEVEL), "New Level"},
          {COMMAND(IDM_OPEN_LEVEL), "Open Level"},
          {COMMAND(IDM_SAVE_LEVEL), "Save Level"},
          // A separator is as wide as its place in the bar.
          {kSeparator, "", 3},
          {COMMAND(IDM_DRAG_CAMERA)},
          {COMMAND(IDM_DRAG_OBJECTS)},
          {kSeparator, "", 6},
          {COMMAND(IDM_TEXTURE_GENERATOR), "Texture Generator"},
          {COMMAND(IDM_TERRAIN_PROPERTIES), "Terrain Properties"},
          {COMMAND(IDM_ENVIRONMENT_PROPERTIES), "Environment Properties"},
          {COMMAND(IDM_LOD_SETTINGS), "Level Of Detail Settings"},
          {kSeparator, "", 11},
          {COMMAND(IDM_OBJECT_LIBRARY), "Object Manager"},
          {kSeparator, "", 13},
          {kSeparator, "", 14},
          {COMMAND(IDM_HIDE_OBJECTS), "Hide Objects"},
          {COMMAND(IDM_VIEW_OBJECTS_AS_ICONS), "View Objects as Icons"},
          {COMMAND(IDM_VIEW_OBJECTS_AS_MESHES), "View Objects as Meshes"},
          {COMMAND(IDM_HELP_CONTENTS)}},
         // The drag modes of the tool bar are in no menu.
         {{"File",
           {{COMMAND(IDM_NEW_LEVEL), "New Level"},
            {COMMAND(IDM_OPEN_LEVEL), "Open"},
            {COMMAND(IDM_SAVE_LEVEL), "Save"},
            {COMMAND(IDM_EXIT), "Exit"}}},
          {"Edit",
           {{COMMAND(IDM_LEVEL_PROPERTIES), "Level Properties"},
            {COMMAND(IDM_TERRAIN_PROPERTIES), "Terrain Properties"},
            {COMMAND(IDM_ENVIRONMENT_PROPERTIES), "Environment Properties"},
            {COMMAND(IDM_LOD_SETTINGS), "LOD Settings"},
            {COMMAND(IDM_LENS_FLARE_PROPERTIES), "Lens Flare Properties"},
            {COMMAND(IDM_OBJECT_LIBRARY), "Object Library"},
            {COMMAND(IDM_HEIGHTFIELD), "Heightfield"},
            {COMMAND(IDM_TEXTURE_GENERATOR), "Texture Generator"}}},
          {"View",
           {{COMMAND(IDM_HIDE_OBJECTS), "Hide Objects"},
            {COMMAND(IDM_VIEW_OBJECTS_AS_ICONS), "View Objects As Icons"},
            {COMMAND(IDM_VIEW_OBJECTS_AS_MESHES), "View Objects as Meshes"},
            {COMMAND(IDM_VIEW_COLLISION_WIREFRAMES), "View Collision Wireframes"},
            {COMMAND(IDM_ALLOW_UNDERGROUND_MOVEMENT), "Allow Underground Movement"}}},
          {"Packages",
           {{COMMAND(IDM_BUILD_PACKAGE), "Build Package"},
            {COMMAND(IDM_PACKAGE_MANAGER), "Package Manager"}}},
          {"Help", {{COMMAND(IDM_HELP_CONTENTS), "Contents"}, {COMMAND(IDM_ABOUT), "About"}}}},
         // Hide, icons and meshes are one group: the last pressed stays down.
         {COMMAND(IDM_HIDE_OBJECTS), COMMAND(IDM_VIEW_OBJECTS_AS_MESHES),
          COMMAND(IDM_VIEW_OBJECTS_AS_ICONS)},
         {COMMAND(IDM_VIEW_OBJECTS_AS_ICONS)},
         {COMMAND(IDM_HIDE_OBJECTS), COMMAND(IDM_VIEW_OBJECTS_AS_MESHES)}},
    };
}

// Each program opens in a fresh headless window, whose text, outer size and Help > Contents
// handling are checked in turn.
TEST(ProgramCommands, EachProgramsWindowHasItsTitleSizeAndHelpFile) {
    for (const ProgramCase& c : Programs()) {
        SCOPED_TRACE(c.name);
        HeadlessProgramWindow program(*c.program);
        // A 64-byte buffer: a title of 64 characters or more would come back cut and fail the
        // comparison.
        char title[64] = "";
        GetWindowText(program.window, title, (int)sizeof(title));
        EXPECT_STREQ(title, c.title);
        RECT place = {};
        GetWindowRect(program.window, &place);
        EXPECT_EQ(place.right - place.left, c.width);
        EXPECT_EQ(place.bottom - place.top, c.height);
        // The count taken before the command singles out the record this command adds from those
        // that earlier windows left.
        const size_t before = HeadlessShellCalls().size();
        SendMessage(program.window, WM_COMMAND, IDM_HELP_CONTENTS, 0);
        // ASSERT rather than EXPECT, so back() is never read when no record was added.
        ASSERT_EQ(HeadlessShellCalls().size(), before + 1);
        const HeadlessShellRecord& help = HeadlessShellCalls().back();
        EXPECT_EQ(help.kind, "help");
        EXPECT_EQ(help.file, c.helpFile);
        // Every program is expected to ask for the same window type, whatever its help file.
        EXPECT_EQ(help.windowType, "Mainwin");
    }
}

// Checks the tool bar entry by entry, then the menu bar menu by menu, then the check groups, in
// one window per program.
TEST(ProgramCommands, ToolBarsAndMenusHoldEachProgramsCommands) {
    for (const ProgramCase& c : Programs()) {
        SCOPED_TRACE(c.name);
        HeadlessProgramWindow program(*c.program);
        // The shell keeps the tool bar of the window it made last, which is the window opened on
        // the line above.
        HWND toolbar = shellState.toolbar;
        // Asserted first, so that TB_GETBUTTON and TB_GETITEMRECT below are only asked for
        // positions the bar has.
        ASSERT_EQ(SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0), (LRESULT)c.toolBar.size());
        for (size_t i = 0; i < c.toolBar.size(); ++i) {
            const ToolButton& entry = c.toolBar[i];
            TBBUTTON button = {};
            SendMessage(toolbar, TB_GETBUTTON, (WPARAM)i, (LPARAM)&button);
            EXPECT_EQ(button.idCommand, entry.command.id) << i << ": " << entry.command.name;
            // Separators have no image or tooltip to check, so they leave the loop here once their
            // width is measured.
            if (entry.command.id == 0) {
                RECT place = {};
                SendMessage(toolbar, TB_GETITEMRECT, (WPARAM)i, (LPARAM)&place);
                if (entry.separatorWidth) {
                    EXPECT_EQ(place.right - place.left, entry.separatorWidth) << i;
                }
                continue;
            }
            // Separators count in the index: morvane's IDM_PLAY sits at index 3, after two buttons
            // and a separator, so it must show image 3.
            EXPECT_EQ(button.iBitmap, (int)i) << entry.command.name << ": image n for entry n";
            EXPECT_EQ(ZdToolbarTooltip(toolbar, entry.command.id), entry.tooltip)
                << entry.command.name;
        }
        // The menu bar, menu by menu and command by command in order.
        HMENU bar = GetMenu(program.window);
        // Asserted so that the positions m used below exist on the bar.
        ASSERT_EQ(GetMenuItemCount(bar), (int)c.menuBar.size());
        for (size_t m = 0; m < c.menuBar.size(); ++m) {
            const MenuCase& expected = c.menuBar[m];
            char title[64] = "";
            // By position, because the bar's items are the menus themselves.
            GetMenuString(bar, (UINT)m, title, (int)sizeof(title), MF_BYPOSITION);
            EXPECT_STREQ(title, expected.title) << m;
            HMENU menu = GetSubMenu(bar, (int)m);
            ASSERT_NE(menu, nullptr) << expected.title;
            std::vector<int> shown;
            // Separators report id 0 and are dropped here, matching MenuCase, which leaves them
            // out.
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                if (GetMenuItemID(menu, i) != 0) shown.push_back((int)GetMenuItemID(menu, i));
            // Asserted before indexing expected.commands with positions taken from shown.
            ASSERT_EQ(shown.size(), expected.commands.size()) << expected.title;
            for (size_t i = 0; i < shown.size(); ++i) {
                const MenuEntry& entry = expected.commands[i];
                EXPECT_EQ(shown[i], entry.command.id) << expected.title << " " << i << ": "
                                                      << entry.command.name;
                char text[64] = "";
                // Looked up by command id, not position: i counts commands only, while positions
                // in the menu also count its separators.
                GetMenuString(menu, (UINT)entry.command.id, text, (int)sizeof(text),
                              MF_BYCOMMAND);
                EXPECT_STREQ(text, entry.text) << entry.command.name;
            }
        }
        // Presses go in list order; for fellmor, hide, meshes, then icons leaves icons down and
        // the other two up, and for morvane, pressing rotate leaves move up.
        for (const Command& command : c.pressed) ZdUserPressToolbarButton(toolbar, command.id);
        // TB_ISBUTTONCHECKED takes the command id, not a position on the bar.
        for (const Command& command : c.down)
            EXPECT_TRUE(SendMessage(toolbar, TB_ISBUTTONCHECKED, (WPARAM)command.id, 0))
                << command.name;
        for (const Command& command : c.up)
            EXPECT_FALSE(SendMessage(toolbar, TB_ISBUTTONCHECKED, (WPARAM)command.id, 0))
                << command.name;
    }
}

} // namespace
