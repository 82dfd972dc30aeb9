// Help > Contents of every program.
#pragma once

#include "platform/win32/windows.h"

// Opens the program's help file (in the program's folder) at its main topic, and leaves the
// current folder as it found it.
void OpenProgramHelp(HWND owner);
