// The object editor's main routine.
#include "shell/stand_in.h"
#include "tools/morvane/morvane_program.h"

// Until the editor itself is written: the engine runs an empty view.
int ObjectEditorMain(int, char**) {
    return RunStandInFrameLoop(10000, 40, 40, 48);
}
