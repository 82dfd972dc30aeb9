// The software pipeline's per-vertex work record and its multi-layer form.
#pragma once

#include <cstdint>

// One per segment vertex in the segment's work array; the clipper makes temporary copies.
struct ZD_SCREEN_VERTEX {
    float x; // screen x in pixels
    float y; // screen y in pixels (down)
    float z; // camera-space depth
    float r; // vertex colour 0-255, filled by the rendering method
    float g;
    float b;
    uint16_t lightStamp; // material index the vertex was last lit for (0xFBFF, 0xFFFF: light again)
    uint16_t outcode;    // clip bits; 0x80 marks a clipper vertex not yet projected
    float alpha;         // 0-255
    float invZ;          // 1/z
    float u;             // base texture coordinates
    float v;
    float q;    // copy of invZ, interpolated by the clipper
    float camX; // camera-space x
    float camY; // camera-space y
};

// A screen vertex followed by eight (u, v) pairs: uv[0] repeats the base coordinates, uv[1] to
// uv[7] hold the segment's extra coordinate sets.
struct ZD_LAYER_VERTEX : ZD_SCREEN_VERTEX {
    float uv[8][2];
};

// out = a x w[1] + b x w[0] for camX, camY, z, r, g, b, alpha, u, v and q; the other fields of out
// are left alone. Slot 24 of the math table, shared by both routine sets.
void ZD_LerpScreenVertex(const float w[2], const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                         ZD_SCREEN_VERTEX* out);
