// What a program's entry point runs until the program's own main routine is written: the engine
// starts as in every program, a frame loop clears the view, prints the frame rate and presents,
// and the engine shuts down in order when Exit is chosen or the window is closed.
#pragma once

#include "platform/win32/windows.h"

// Starts the engine with a deferred-triangle capacity, runs the frame loop clearing to a colour
// until Exit is chosen (or the main window is gone), shuts the engine down; returns 0.
int RunStandInFrameLoop(int deferredCapacity, int red, int green, int blue);
// The commands the stand-in acts on: Exit, About and Help > Contents. Others do nothing yet.
void StandInCommand(HWND window, int id, HWND control, int notification);
// Closing the window: the engine shuts down (with its leak report) before the process ends.
void StandInClosing();
