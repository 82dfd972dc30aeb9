// The object editor's main routine: start-up, the frame loop that draws the scene about sixty
// times a second while the user edits, and the orderly shutdown.
#pragma once

#include "tools/scene_view/view_window.h"

// Start-up, the frame loop until Exit, shutdown; returns 0. The arguments open nothing.
int ObjectEditorMain(int argumentCount, char** arguments);

// Start-up: the engine with its device, view, camera, head light, timer, sound and characters,
// the light icon (a missing icon is reported), and empty slot tables.
void ObjectEditorStartup();
// One pass of the frame loop: messages, background, fog, the wait for a tick, the animation
// frame, camera, lighting, every instance, particles and sound, light icons, presentation.
void ObjectEditorFrame();
// The animation frame after `ticks` ticks: advanced by ticks x speed unless paused, back to 0 once
// it reaches the last frame, with the frame trackbar following it.
void ObjectEditorStepFrame(int ticks);
// Everything the editor made is freed and the engine shut down (with its leak report). Also the
// teardown of closing the window.
void ObjectEditorShutdown();

// The render mode from the device enumeration, and the Direct3D driver installed.
void ObjectEditorSelectRenderer();
// Sound (without 3D sound) and characters with the editor's table sizes, and their release.
void ObjectEditorInitSoundAndCharacters();
void ObjectEditorShutdownSoundAndCharacters();
