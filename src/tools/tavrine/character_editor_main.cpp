// The character editor's main routine.
#include "shell/stand_in.h"
#include "tools/tavrine/tavrine_program.h"

// Until the editor itself is written: the engine runs an empty view.
int CharacterEditorMain(int, char**) {
    return RunStandInFrameLoop(10000, 44, 36, 56);
}
