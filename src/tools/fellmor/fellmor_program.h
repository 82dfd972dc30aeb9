// The terrain editor as the tool shell runs it: its window values, tool bar and routines.
#pragma once

#include "shell/program_entry.h"

extern const SHELL_PROGRAM fellmorProgram;
