// New levels: the "Create New Level" dialog makes a folder for the level in the start folder. A
// landscape level starts as a copy of the start folder's DefaultLevel with the default settings,
// saved at once, goes through the texture generator and opens; a BSP-only level gets an empty
// folder and one placed object, the first type of its BSP package. Also the folder chooser of
// Build Package.
#pragma once

#include <cstddef>

#include "platform/win32/windows.h"

// Most characters of a new level's name and of its BSP package's name.
#define NEW_LEVEL_NAME_MAX 19
// The start folder's folder that new landscape levels copy.
#define DEFAULT_LEVEL_FOLDER "DefaultLevel"

// Dialog 138. OK ends it with 1 once the level's folder and files are made; the command then
// calls FinishNewLevel.
INT_PTR CALLBACK NewLevelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs dialog 138 and, on OK, finishes the new level.
void RunNewLevelDialog(HWND owner);

// True for a name a new level may have: 1 to 19 letters, digits, '_', '-' or '.', and not "."
// or "..". With a reason for the user in `why` when false.
bool ValidNewLevelName(const char* name, char* why, size_t whySize);
// Closes the open level and makes the new one's folder and files in the start folder: for a
// landscape level a copy of DefaultLevel with the defaults saved, for a BSP-only level an empty
// folder. 1, or 0 after telling the user what failed (no level is open then).
int CreateNewLevel(const char* name, int bspOnly, const char* bspFile);
// After CreateNewLevel: a landscape level goes through the texture generator and opens; a
// BSP-only level loads its package and gets an object of its first type.
void FinishNewLevel();

// Creates the level's folder in the current folder (an existing one is reused), makes it current
// and copies every file of the start folder's DefaultLevel into it. 1, or 0 after telling why.
int CopyDefaultLevel();
// Creates the level's folder in the current folder and makes it current. 1, or 0 after telling
// why.
int CreateLevelFolder();
// The default settings of a new level: everything starts afresh, with an empty package list.
// The name, folder and BSP fields are the caller's to set.
void ApplyNewLevelDefaults();
// Applies the defaults (keeping the level's name, folder and BSP fields) and saves the project.
// 1, or 0 when the project could not be saved (the user was told).
int SetNewLevelDefaults();

// The folder browser owned by the dialog's parent, the current folder preselected; the chosen
// folder into `path` (at least _MAX_PATH bytes) and `path` returned, or null.
char* SelectFolder(HWND dialog, char* path);
