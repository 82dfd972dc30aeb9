// The terrain editor's main routine.
#include "shell/stand_in.h"
#include "tools/fellmor/fellmor_program.h"

// Until the editor itself is written: the engine runs an empty view.
int TerrainEditorMain(int, char**) {
    return RunStandInFrameLoop(4000, 30, 42, 58);
}
