// Vertex input: the layout of a flexible vertex format and the fetch of pre-transformed
// vertices into processed vertices.
#pragma once

#include "platform/d3d8/pipeline.h"

// Where each element of a flexible vertex format sits in a vertex (byte offsets; -1 absent).
struct ZdFvfLayout {
    UINT size;
    bool transformed; // XYZRHW: screen position and reciprocal w
    int weights;      // blend weights after the position (XYZB1 .. XYZB5)
    int normal, pointSize, diffuse, specular;
    int texCount;
    int tex[8];
    int texSize[8]; // coordinates per set (1 to 4)
};

// Decodes a flexible vertex format; false for codes Direct3D refuses.
bool ZdParseFvf(DWORD fvf, ZdFvfLayout* layout);

// Fetches `count` pre-transformed vertices starting at `data`, `stride` bytes apart. Missing
// diffuse colours are opaque white, missing specular colours and coordinates are 0.
void ZdFetchTransformed(const ZdFvfLayout& layout, const BYTE* data, UINT stride, UINT count,
                        ZdVertex* out);
