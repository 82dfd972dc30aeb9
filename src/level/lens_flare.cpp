// The lens-flare and pointer-icon calls of the level frame, which draw nothing yet.
#include "level/lens_flare.h"

void DrawLensFlare(LENS_FLARE*) {}

void FreeLensFlare(LENS_FLARE*) {}

void CreatePointerIcon() {}

void FreePointerIcon() {}

bool PointerIconsShown() {
    return false;
}

void DrawPointerIcons() {}
