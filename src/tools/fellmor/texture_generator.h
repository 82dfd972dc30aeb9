// The terrain texture generator as the rest of the editor uses it: its source image (the height
// field), the textures of its height ranges and its dialog. The generator is not made yet: the
// loads keep nothing, the dialog shows nothing and a level keeps the terrain.jpg it has; these
// are the places the editor calls.
#pragma once

#include "platform/win32/windows.h"

// Loads the level's height file of the current folder as the generator's source image.
void LoadGeneratorHeightfield(const char* fileName);
// Loads the textures of the level's enabled height ranges from the current folder.
void LoadRangeTextures();
// Frees the source image and the range textures (at program end).
void FreeGeneratorSource();
// The modal Terrain Texture Generator dialog, owned by `owner`.
void ShowTextureGeneratorDialog(HWND owner);
