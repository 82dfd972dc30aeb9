// The lens flare and the pointer icons that mark the level's lights and sound sources in the
// editor. They are not made yet: nothing is drawn, and these are the places the level calls.
#pragma once

struct LENS_FLARE;

void DrawLensFlare(LENS_FLARE* flare);
// Whether the pointer icon exists and the editor shows it.
bool PointerIconsShown();
void DrawPointerIcons();
