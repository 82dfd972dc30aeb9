// The terrain editor's main routine: start-up of the engine, the level runtime, the camera and
// the sun, the frame loop that draws the open level about sixty times a second while the user
// edits (with no level it clears and prints the frame rate), and the orderly shutdown.
#pragma once

#include "platform/win32/windows.h"

// Start-up, the frame loop until Exit, shutdown; returns 0. A project file named as the first
// argument opens at start.
int TerrainEditorMain(int argumentCount, char** arguments);

// Start-up in the order the engine needs it, with the splash box shown for its wait.
void TerrainEditorStartup();
// One pass of the frame loop: messages, the wait for a tick, the camera rules on a terrain level,
// the level's update and drawing, the frame rate and the presentation.
void TerrainEditorFrame();
// The level's update and drawing for one frame of `ticks` ticks.
void UpdateLevelFrame(int ticks);
// Everything the editor made is freed, the level runtime's state and the editor's record put back
// to their start values, and the engine shut down (with its leak report).
void TerrainEditorShutdown();

// How the splash box waits (4000 ms of Sleep), the field of the editor's record; tests put a
// shorter wait in its place before start-up.
extern void (*&splashWait)(DWORD milliseconds);
// How long the splash box shows.
#define SPLASH_MILLISECONDS 4000
