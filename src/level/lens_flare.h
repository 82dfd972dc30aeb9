// The lens flare, a row of additive sprites on the line from the sun's screen position through
// the screen centre, faded by the sun's distance from the centre; and the pointer icon the
// terrain editor shows on every cell of its selection while heights are edited.
#pragma once

#include <cstdint>

struct LENS_FLARE;
struct ZD_OBJECT;
struct ZD_ENTITY;

// The pointer icon's mesh and entity; both null until CreatePointerIcon.
struct POINTER_ICON_STATE {
    ZD_OBJECT* mesh;
    ZD_ENTITY* entity;
};

extern POINTER_ICON_STATE pointerIcon;

// Makes a sprite, a material (baseName followed by the flare's number) and a texture for each
// flare named before the first empty name; a flare whose texture cannot be loaded is left out.
void CreateLensFlare(LENS_FLARE* flare, const char* baseName);
// Frees the sprites, textures and materials that CreateLensFlare made (and nothing else: a flare
// never built, or names edited since, free nothing more).
void FreeLensFlare(LENS_FLARE* flare);
// Draws the flares for the current camera and viewport; nothing while the sun is behind.
void DrawLensFlare(LENS_FLARE* flare);
// The brightness (0 to 255) of a sun dx, dy pixels from the centre of a viewport of half sizes
// w and h.
int32_t LensFlareBrightness(float dx, float dy, float w, float h);

// Loads the start folder's pointer.zdo and makes its entity; a missing mesh is fatal. The
// current folder is kept.
void CreatePointerIcon();
void FreePointerIcon();
// Whether the pointer icon exists and the editor shows it: in the editor, over a terrain, once a
// cell selection was made.
bool PointerIconsShown();
// Places the pointer on every cell of the editor's cell selection: the cells the height
// operations change, the wrap seam crossed the shorter way.
void DrawPointerIcons();
