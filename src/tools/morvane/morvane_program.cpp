// The object editor's values for the tool shell, with its tool bar.
#include "tools/morvane/morvane_program.h"

#include <iterator>

#include "shell/stand_in.h"
#include "tools/morvane/morvane_resources.h"

namespace {

// Image n of bitmap 119 belongs to entry n.
constexpr TBBUTTON kToolbarButtons[] = {
    {0, IDM_DRAG_MOVE, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
    {1, IDM_DRAG_ROTATE, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
    {2, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
    {3, IDM_PLAY, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {4, IDM_PAUSE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {5, IDM_STOP, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {6, IDM_PREVIOUS_FRAME, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {7, IDM_NEXT_FRAME, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
};

} // namespace

const SHELL_PROGRAM morvaneProgram = {
    .moduleName = "morvane",
    .resources = MorvaneResources,
    .title = "Morvane",
    .width = 700,
    .height = 640,
    .mainRoutine = ObjectEditorMain,
    .helpFile = "morvane.chm>Mainwin",
    .toolbarButtons = kToolbarButtons,
    .toolbarButtonCount = (int)std::size(kToolbarButtons),
    // Until the editor's window, commands and view exist, the shell's window procedure runs it
    // and the stand-in answers Exit, About and Contents and shuts the engine down on close.
    .command = StandInCommand,
    .closing = StandInClosing,
};
