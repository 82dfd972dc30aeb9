// New levels: the "Create New Level" dialog makes a folder for the level in the start folder. A
// landscape level starts as a copy of the start folder's DefaultLevel with the default settings,
// saved at once, goes through the texture generator and opens; a BSP-only level gets an empty
// folder and one placed object, the first type of its BSP package. Also the folder chooser of
// Build Package.
#pragma once

#include <cstddef>
#include <string>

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
// landscape level a copy of DefaultLevel with its settings under the defaults saved, for a
// BSP-only level an empty
// folder. 1, or 0 after telling the user what failed (the level that was open is open again, as
// it was).
int CreateNewLevel(const char* name, int bspOnly, const char* bspFile);
// After CreateNewLevel: a landscape level goes through the texture generator and opens; a
// BSP-only level loads its package and gets an object of its first type. A landscape level that
// does not open puts the level that was open before back.
void FinishNewLevel();

// Creates the level's folder in the current folder (an existing one is reused), makes it current
// and copies every file of the start folder's DefaultLevel into it, into the caller's set of
// files. 1; or 0 after telling why nothing can be written, or with the copy that failed in
// *failed (errno at the reason) for the caller to tell.
int CopyDefaultLevel(std::string* failed);
// Creates the level's folder in the current folder and makes it current. 1, or 0 after telling
// why.
int CreateLevelFolder();
// The default settings of a new level over the level settings: tile, height and view scales,
// fog, water height and scale, sky cube scale and the texture generator's ranges and multiplier.
// Every other field keeps its value.
void ApplyNewLevelDefaults();
// In the level's folder, a copy of the default level: its settings, packages and objects with the
// defaults over them (keeping the level's name, folder and BSP fields), saved as the project into
// the caller's set of files. 1; or 0 after telling the user that the default level's file cannot
// be read or the project may not be written, or with the file that failed in *failed (errno at
// the reason) for the caller to tell.
int SetNewLevelDefaults(std::string* failed);

// The folder browser owned by the dialog's parent, the current folder preselected; the chosen
// folder into `path` (at least _MAX_PATH bytes) and `path` returned, or null.
char* SelectFolder(HWND dialog, char* path);
