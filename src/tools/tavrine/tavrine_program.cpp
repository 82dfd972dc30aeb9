// The character editor's values for the tool shell, with its tool bar.
#include "tools/tavrine/tavrine_program.h"

#include <iterator>

#include "tools/tavrine/character_editor_window.h"
#include "tools/tavrine/tavrine_resources.h"

namespace {

// Image n of bitmap 119 belongs to entry n.
constexpr TBBUTTON kToolbarButtons[] = {
    {0, IDM_DRAG_MOVE, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
    {1, IDM_DRAG_ROTATE, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
    {2, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
    {3, IDM_PLAY, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {4, IDM_PAUSE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {5, IDM_STOP, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {6, IDM_STEP, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
};

} // namespace

const SHELL_PROGRAM tavrineProgram = {
    .moduleName = "tavrine",
    .resources = TavrineResources,
    .title = "Tavrine",
    .width = 700,
    .height = 640,
    .mainRoutine = CharacterEditorMain,
    .windowProcedure = CharacterEditorWndProc,
    .helpFile = "tavrine.chm>Mainwin",
    .toolbarButtons = kToolbarButtons,
    .toolbarButtonCount = (int)std::size(kToolbarButtons),
};
