// The terrain editor as the tool shell runs it: its window values, tool bar and routines.
#pragma once

#include "shell/program_entry.h"

extern const SHELL_PROGRAM fellmorProgram;

// The terrain editor's main routine, called by WinMain once the main window exists; returns 0
// when the program quits through Exit.
int TerrainEditorMain(int argumentCount, char** arguments);
