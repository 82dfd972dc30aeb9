// The image files a character's textures come from: the kinds Build Character packs into the
// package, and, for a file that does not load, the reason in the user's words.
#pragma once

#include <string>

// The image files Build Character packs from the project folder, in the order it adds them.
constexpr const char* kPackedImagePatterns[] = {"*.jpg", "*.pcx", "*.tga"};
// The file chooser's filter of those kinds.
#define PACKED_IMAGE_FILTER                                                                        \
    "JPG Files (*.jpg)\0*.jpg\0"                                                                   \
    "PCX Files (*.pcx)\0*.pcx\0"                                                                   \
    "TGA Files (*.tga)\0*.tga\0"

// Whether Build Character packs a file of this name.
bool PackedImageFile(const char* name);
// Why the image file of the current folder does not load as a texture, said as the end of a
// sentence ("it is cut short", "it is a grey TGA, an image type the reader does not take");
// empty when it loads.
std::string ImageFileRefusal(const char* name);
