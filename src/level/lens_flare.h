// The lens flare and the pointer icons that mark the level's lights and sound sources in the
// editor. They are not made yet: nothing is drawn, and these are the places the level calls.
#pragma once

struct LENS_FLARE;

void DrawLensFlare(LENS_FLARE* flare);
// Frees the flare's sprites, textures and materials.
void FreeLensFlare(LENS_FLARE* flare);
// The pointer icon of the start folder's pointer.zdo, made after a level opens and freed when it
// closes.
void CreatePointerIcon();
void FreePointerIcon();
// Whether the pointer icon exists and the editor shows it.
bool PointerIconsShown();
void DrawPointerIcons();
