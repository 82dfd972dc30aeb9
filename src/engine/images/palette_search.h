// Palette search of the texture code.
#pragma once

#include <cstdint>

// The index of the first of the palette's 256 red, green, blue entries nearest to the colour.
// Distances go through the math table's square root.
int ZD_NearestPaletteIndex(int red, int green, int blue, const uint8_t* palette);
