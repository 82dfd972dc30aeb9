// The character editor's main routine: start-up, the preview loop that animates and draws the
// characters of the instance slots about sixty times a second, and the orderly shutdown; and the
// reset of the editor's own state beside the scene view it shares with the object editor.
#pragma once

#include "tools/tavrine/character_editor_state.h"

// Puts the editor and its scene view at their start values (nothing loaded, no dialog open) and
// empties the project record. Handles and pointers are forgotten, not freed; a character system
// still running is stopped. The main window runs it when it is made and when it is gone.
void InitCharacterEditorState();

// Start-up, in the main window made from the start values (with empty slot tables): the engine
// with its device, view, camera, head light, timer, sound and characters.
void CharacterEditorStartup();
// One pass of the loop: messages, background, fog, the wait for a tick, every instance slot's
// character animated and drawn, particles, sound, presentation.
void CharacterEditorFrame();
// The preview scene emptied and everything the editor made freed, the editor's record back at its
// start values (ResetCharacterEditorState), the engine shut down.
void CharacterEditorShutdown();
