// The places of the terrain texture generator until it is made.
#include "tools/fellmor/texture_generator.h"

void LoadGeneratorHeightfield(const char*) {}
void LoadRangeTextures() {}
void FreeGeneratorSource() {}
void ShowTextureGeneratorDialog(HWND) {}
