// The chooser of an image file for a texture, shared by the dialogs that load textures.
#pragma once

#include "platform/win32/windows.h"

// Size of the buffer ChooseTextureFile fills.
#define TEXTURE_FILE_SIZE MAX_PATH

// Lets the user choose a JPG, PCX, TGA, DDS or BMP image, starting in the folder of the current
// model. `file` holds TEXTURE_FILE_SIZE characters and receives the chosen path. False when the
// user cancelled.
bool ChooseTextureFile(HWND owner, const char* title, char* file);
// The same chooser offering only the image types of `filter` (pairs of text and pattern, as the
// file chooser takes them); its first pattern is where the chooser starts.
bool ChooseTextureFile(HWND owner, const char* title, char* file, const char* filter);
