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

// Where set-up finds the values it interpolates in a pre-transformed vertex of a format, for
// one draw state: value 0 is z, value 1 rhw, value 2 + i varying i. Each is a float `offset`
// bytes into one of three places: the vertex itself, its colours converted as
// ZdFetchTransformed converts them (diffuse R, G, B, A then specular R, G, B, A) or
// kFetchConstants, which stand for the elements the format lacks.
enum ZdFetchBase : BYTE { ZD_FETCH_VERTEX, ZD_FETCH_COLOURS, ZD_FETCH_CONSTANTS };
constexpr int kFetchValues = 2 + kMaxVaryings;
struct ZdTransformedFetch {
    const ZdFvfLayout* layout;
    uint32_t parts;        // the parts of ZdFetchTransformed the draw state reads
    int diffuse, specular; // byte offsets of the colours in the vertex; -1 where absent
    bool colours;          // whether a value comes from the colours
    bool pairs;            // whether values 2i and 2i + 1 lie side by side below valueCount
    int valueCount;        // 2 + the draw state's varyings
    // One spare value (a constant) lets values go in pairs.
    struct Source {
        ZdFetchBase base;
        int offset;
    } values[kFetchValues + 2];
    // All ones where a value is multiplied by rhw before interpolation.
    alignas(16) uint64_t perspective[kFetchValues + 2];
    // The values that are the same over a triangle: the flat vertex's.
    int flatCount;
    BYTE flat[kMaxVaryings];
};
// The values of the elements a format lacks: 0 and 1.
extern const float kFetchConstants[2];

// Finds where the values of `state` lie in vertices of `layout` (which must outlive `fetch`).
void ZdPlanTransformedFetch(const ZdFvfLayout& layout, const ZdDrawState& state, uint32_t parts,
                            ZdTransformedFetch* fetch);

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
    // The i-th corner in the caller's memory.
    const BYTE* At(UINT i) const { return vertices + (size_t)Index(i) * stride; }
    // The processed vertex the primitive's i-th corner takes.
    void Fetch(UINT i, ZdVertex* out) const {
        ZdFetchTransformed(*layout, At(i), stride, 1, out, parts);
    }
};
