// The open-file chooser of every file command.
#pragma once

#include "platform/win32/windows.h"

// Lets the user choose an existing file. `file` holds at least 256 characters: on entry the
// initial name or a wildcard pattern, afterwards the chosen file's full path. `filter` is pairs
// of strings (description, pattern) ended by an empty string. Returns `file`, or null when the
// user cancelled (or the chooser failed); a chosen path too long for the buffer is reported in a
// message box and also gives null.
char* ChooseFile(HWND owner, char* file, const char* title, const char* filter);
// The save chooser of the editors: the same request for a file to write, with an overwrite
// prompt and the filter's first pattern giving the extension of a name typed without one.
// Returns `file` holding the chosen path, or null when the user cancelled.
char* ChooseSaveFile(HWND owner, char* file, const char* title, const char* filter);
