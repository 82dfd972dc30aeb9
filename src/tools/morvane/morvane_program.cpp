// The object editor's values for the tool shell, with its tool bar.
#include "tools/morvane/morvane_program.h"

#include <iterator>

#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_editor_window.h"

const SHELL_PROGRAM morvaneProgram = {
    .moduleName = "morvane",
    .resources = MorvaneResources,
    .title = "Morvane",
    .width = 700,
    .height = 640,
    .mainRoutine = ObjectEditorMain,
    .windowProcedure = ObjectEditorWndProc,
    .helpFile = "morvane.chm>Mainwin",
    .toolbarButtons = objectEditorToolbarButtons,
    .toolbarButtonCount = (int)std::size(objectEditorToolbarButtons),
};
