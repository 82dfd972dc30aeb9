// The texture image chooser.
#include "tools/scene_view/texture_chooser.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/files.h"
#include "shell/file_chooser.h"
#include "tools/scene_view/scene_view.h"

namespace {

// The image types a texture loads from.
constexpr char kTextureFilter[] = "JPG Files (*.jpg)\0*.jpg\0"
                                  "PCX Files (*.pcx)\0*.pcx\0"
                                  "TGA Files (*.tga)\0*.tga\0"
                                  "DDS Files (*.dds)\0*.dds\0"
                                  "BMP Files (*.bmp)\0*.bmp\0";

} // namespace

bool ChooseTextureFile(HWND owner, const char* title, char* file) {
    return ChooseTextureFile(owner, title, file, kTextureFilter);
}

bool ChooseTextureFile(HWND owner, const char* title, char* file, const char* filter) {
    char drive[_MAX_DRIVE], folder[_MAX_DIR];
    _splitpath(sceneView.currentFilePath, drive, folder, nullptr, nullptr);
    // The first pattern follows its text and the text's terminator.
    const char* pattern = filter + strlen(filter) + 1;
    // A folder too long for the pattern starts the chooser in its own default place.
    if (snprintf(file, TEXTURE_FILE_SIZE, "%s%s%s", drive, folder, pattern) >= TEXTURE_FILE_SIZE)
        snprintf(file, TEXTURE_FILE_SIZE, "%s", pattern);
    return ChooseFile(owner, file, title, filter) && file[0];
}
