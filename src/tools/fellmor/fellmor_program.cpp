// The terrain editor's values for the tool shell, with its tool bar and tooltips.
#include "tools/fellmor/fellmor_program.h"

#include <iterator>

#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/terrain_editor_commands.h"
#include "tools/fellmor/terrain_editor_main.h"
#include "tools/fellmor/view_mouse.h"

namespace {

// Image n of bitmap 119 belongs to entry n; a separator's width is its position.
constexpr TBBUTTON Button(int position, int command, BYTE style = TBSTYLE_BUTTON) {
    // The position is also the image index, so entry n shows the image kToolImages draws at place
    // n in the resources; moving a button means moving its drawing there as well.
    return {position, command, TBSTATE_ENABLED, style, {}, 0, 0};
}
constexpr TBBUTTON Separator(int position) {
    // The position doubles as the width here, so Separator(3) is a 3-wide gap and the pair at 13
    // and 14 together leave a 27-wide one.
    return {position, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0};
}

// Positions run from 0 to 18 without a gap, matching the 19 entries of kToolImages. The three
// TBSTYLE_CHECKGROUP buttons form one group in which pressing one releases the others; help is a
// lone toggle.
constexpr TBBUTTON kToolbarButtons[] = {
    Button(0, IDM_NEW_LEVEL),
    Button(1, IDM_OPEN_LEVEL),
    Button(2, IDM_SAVE_LEVEL),
    Separator(3),
    Button(4, IDM_DRAG_CAMERA),
    Button(5, IDM_DRAG_OBJECTS),
    Separator(6),
    Button(7, IDM_TEXTURE_GENERATOR),
    Button(8, IDM_TERRAIN_PROPERTIES),
    Button(9, IDM_ENVIRONMENT_PROPERTIES),
    Button(10, IDM_LOD_SETTINGS),
    Separator(11),
    Button(12, IDM_OBJECT_LIBRARY),
    Separator(13),
    Separator(14),
    Button(15, IDM_HIDE_OBJECTS, TBSTYLE_CHECKGROUP),
    Button(16, IDM_VIEW_OBJECTS_AS_ICONS, TBSTYLE_CHECKGROUP),
    Button(17, IDM_VIEW_OBJECTS_AS_MESHES, TBSTYLE_CHECKGROUP),
    Button(18, IDM_HELP_CONTENTS, TBSTYLE_CHECK),
};

// Keyed by command, not by position. Drag Camera, Drag Objects and Contents have buttons but no
// entry here.
constexpr SHELL_TOOLTIP kTooltips[] = {
    {IDM_SAVE_LEVEL, "Save Level"},
    {IDM_OPEN_LEVEL, "Open Level"},
    {IDM_TERRAIN_PROPERTIES, "Terrain Properties"},
    {IDM_NEW_LEVEL, "New Level"},
    {IDM_ENVIRONMENT_PROPERTIES, "Environment Properties"},
    {IDM_HIDE_OBJECTS, "Hide Objects"},
    {IDM_OBJECT_LIBRARY, "Object Manager"},
    {IDM_VIEW_OBJECTS_AS_ICONS, "View Objects as Icons"},
    {IDM_VIEW_OBJECTS_AS_MESHES, "View Objects as Meshes"},
    {IDM_LOD_SETTINGS, "Level Of Detail Settings"},
    {IDM_TEXTURE_GENERATOR, "Texture Generator"},
};

} // namespace

// Both counts come from std::size, so adding an entry to either table keeps its count right.
const SHELL_PROGRAM fellmorProgram = {
    .moduleName = "fellmor",
    .resources = FellmorResources,
    .title = "Fellmoor Vistrel 4",
    .width = 800,
    .height = 640,
    .classStyle = CS_HREDRAW | CS_VREDRAW,
    .initializeCom = 1,
    .mainRoutine = TerrainEditorMain,
    .helpFile = "fellmor.chm>Mainwin",
    .toolbarButtons = kToolbarButtons,
    .toolbarButtonCount = (int)std::size(kToolbarButtons),
    .tooltips = kTooltips,
    .tooltipCount = (int)std::size(kTooltips),
    .command = OnEditorCommand,
    .mouseMove = OnViewMouseMove,
    .leftButtonDown = OnViewLButtonDown,
    .leftButtonUp = OnViewLButtonUp,
    .rightButtonDown = OnViewRButtonDown,
    .rightButtonUp = OnViewRButtonUp,
    // Closing the window frees the level and shuts the engine down in order before the process
    // ends, as Exit does.
    .closing = TerrainEditorShutdown,
};
