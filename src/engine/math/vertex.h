// A segment vertex: position and normal in segment coordinates and its work record.
#pragma once

#include <cstdint>

#include "engine/math/screen_vertex.h"

struct ZD_VERTEX {
    float x;
    float y;
    float z;
    int16_t normal[3];       // 1024 = 1.0
    ZD_SCREEN_VERTEX* work;  // the vertex's record in the segment's work array
    int16_t turnedNormal[3]; // normal turned into camera space (segment flag 0x20 only)
};
