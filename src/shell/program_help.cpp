// The program's help file.
#include "shell/program_help.h"

#include "engine/core/engine_state.h"
#include "shell/program_entry.h"

void OpenProgramHelp(HWND owner) {
    ZD_SaveUserPath();
    // The help file is opened from the start folder, then the folder saved just before is put
    // back.
    ZD_SwitchToStartPath();
    HtmlHelp(owner, shellProgram->helpFile, HH_DISPLAY_TOPIC, 0);
    ZD_SwitchToUserPath();
}
