// The lens flare, a row of additive sprites on the line from the sun's screen position through
// the screen centre, faded by the sun's distance from the centre.
#pragma once

#include <cstdint>

struct LENS_FLARE;
struct ZD_OBJECT;
struct ZD_ENTITY;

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
