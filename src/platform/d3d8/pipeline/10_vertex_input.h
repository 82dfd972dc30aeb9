// Vertex input: the layout of a flexible vertex format and the fetch of pre-transformed
// vertices into processed vertices.
#pragma once

#include <cstring>

#include "platform/d3d8/pipeline/00_pipeline.h"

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

// The parts of a processed vertex beside its position: the diffuse colour, the specular colour
// and coordinate set k (ZD_PART_TEX0 << k).
enum : uint32_t {
    ZD_PART_DIFFUSE = 1,
    ZD_PART_SPECULAR = 2,
    ZD_PART_TEX0 = 4,
    ZD_PART_ALL = 0x3ff,
};

// The parts that hold the given components (a bit per ZD_VERTEX_... component).
uint32_t ZdPartsOfComponents(uint64_t components);

// Fetches `count` pre-transformed vertices starting at `data`, `stride` bytes apart. Missing
// diffuse colours are opaque white, missing specular colours and coordinates are 0. Only the
// position and the given parts are written: a draw reads no others.
void ZdFetchTransformed(const ZdFvfLayout& layout, const BYTE* data, UINT stride, UINT count,
                        ZdVertex* out, uint32_t parts = ZD_PART_ALL);

// The vertices of a draw in the caller's memory, reached directly or through 16- or 32-bit
// indices (checked by the caller).
struct ZdVertexSource {
    const ZdFvfLayout* layout;
    const BYTE* vertices;
    UINT stride;
    const BYTE* indices; // null: the i-th vertex is vertex i
    UINT indexBytes;
    uint32_t parts = ZD_PART_ALL; // what Fetch writes besides the position

    UINT Index(UINT i) const {
        if (!indices) return i;
        if (indexBytes == 2) {
            WORD index;
            memcpy(&index, indices + 2 * (size_t)i, 2);
            return index;
        }
        DWORD index;
        memcpy(&index, indices + 4 * (size_t)i, 4);
        return index;
    }
    // The processed vertex the primitive's i-th corner takes.
    void Fetch(UINT i, ZdVertex* out) const {
        ZdFetchTransformed(*layout, vertices + (size_t)Index(i) * stride, stride, 1, out, parts);
    }
};
