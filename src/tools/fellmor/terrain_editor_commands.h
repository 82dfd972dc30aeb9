// The terrain editor's commands: the items of the main menu and of the view's two pop-up menus
// and the tool-bar buttons, each acting at once, opening a modal window or making one of the
// modeless ones (which exist at most once).
#pragma once

#include <cstdint>

#include "platform/win32/windows.h"

// One command: its id, whether it needs a terrain (a level with a height field), and what it
// does.
struct EDITOR_COMMAND {
    int id;
    uint8_t needsTerrain;
    void (*run)(HWND window);
};

// The table, in the order of the menus.
extern const EDITOR_COMMAND editorCommands[];
extern const int editorCommandCount;

// Runs the command of that id from the table; other ids do nothing. A command that needs a
// terrain does nothing without one, and one whose modeless window is open does nothing (the
// window is not brought forward).
void OnEditorCommand(HWND window, int id, HWND control, int notification);
// The static shadows and then the dynamic ones baked again (after the selection or the objects
// changed).
void RebakeShadows();
