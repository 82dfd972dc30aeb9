// The preview: the built character package loaded as a character type, one character of it in an
// instance slot that the main loop animates, and the restart of the character and sound system
// so that a rebuilt package is read afresh.
#pragma once

#include <string>

// The character editor's sizes of sound and characters: 3D sound, 128 samples, 32 sound
// instances, 128 character types, 5000 particles and 500 emitters.
void StartCharacterSystem();
// Stops sound and characters and frees every character type.
void StopCharacterSystem();
// Loads a character package (".CHR") into a free object-file slot, which becomes current, and
// returns the slot, or -1 when none is free or the type does not load (reported; the character
// system keeps running and the slot stays empty).
int LoadPreviewFile(const char* path);
// The same, a failure given to the caller in `why` instead of a message box.
int LoadPreviewFile(const char* path, std::string* why);
// Makes the current instance slot show the current object-file slot.
void CreateSlotInstance();
// Loads "%s.chr" of the current folder and shows it at the origin, paused at frame 0 on its first
// motion; false when nothing could be shown.
bool LoadPreviewCharacter();
// The same for the character `name`; a failure is given in `why` when the caller passes one, else
// reported in a message box.
bool LoadPreviewCharacter(const char* name, std::string* why);
// Why the last character type did not load: the loader's reason, its file and line.
std::string CharacterLoadReason();
// Empties every slot, closes the dialogs that show scene data, restarts the character system and
// gives the texture and material tables a fresh start.
void ResetCharacterScene();
// ResetCharacterScene, then the background image chosen in Background Properties is loaded
// again into the fresh texture table, so the view keeps it; the "Frame:" band shows frame 0.
void ResetPreviewScene();
