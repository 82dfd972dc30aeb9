// Software-path triangle submission: every triangle of the software pipeline reaches the device
// as three pre-transformed vertices in one DrawPrimitiveUP call. Also the depth-state helpers of
// the level runtime and the 3D line the editors draw through the renderer.
#pragma once

#include <cstdint>

#include "engine/math/screen_vertex.h"
#include "platform/d3d8/d3d8.h"

// A pre-transformed vertex with one coordinate pair (format 0x1C4, 32 bytes).
struct ZD_TL_VERTEX {
    float x, y, z, rhw;
    uint32_t diffuse;  // ARGB
    uint32_t specular; // ARGB; the alpha carries the vertex fog factor
    float u, v;
};
static_assert(sizeof(ZD_TL_VERTEX) == 32);

// Bytes of a pre-transformed vertex with n coordinate pairs.
constexpr int ZD_TLVertexStride(int pairs) {
    return 32 + 8 * (pairs - 1);
}

// Fills the shared one-pair array from three screen vertices; nothing is drawn.
void ZDGFX_SetTriangleVertices(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                               const ZD_SCREEN_VERTEX* c);
// The same fill into the caller's array; it reads the engine's settings only, so threads may
// fill side by side.
void ZD_FillTriangleVertices(ZD_TL_VERTEX out[3], const ZD_SCREEN_VERTEX* a,
                             const ZD_SCREEN_VERTEX* b, const ZD_SCREEN_VERTEX* c);
// The shared one-pair array, as the last fill left it.
const ZD_TL_VERTEX* ZD_SharedTriangleVertices();
// Draws the shared one-pair array as one triangle, first setting the format 0x1C4 when the
// device holds another.
HRESULT ZD_DrawSharedTriangle();
// Fills the shared array from (a, b, b), sets the format 0x1C4 and draws one line.
HRESULT ZD_DrawLine(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b);
// Sets a vertex format and notes it in the render state (the segment drawing sets 0x1C4 this
// way before it hands a segment's faces over).
void ZD_SetVertexFormat(uint32_t fvf);
// Sets a vertex format unless the device is known to hold it already.
void ZD_UseVertexFormat(uint32_t fvf);

// All layers of the current triangle in one draw: the base coordinates, then the current face's
// extra sets (from set 1 with the bump slot), the format of the current layer count.
HRESULT ZDGFX_DrawMultiTexTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                                   const ZD_SCREEN_VERTEX* c);
// The same from layer vertices (deferred and clipped triangles).
HRESULT ZDGFX_DrawSortedMultiTexTriangle(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                                         const ZD_LAYER_VERTEX* c);
// One layer per pass (pass 1 first) with format 0x1C4.
HRESULT ZDGFX_DrawTriangleLayer(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                                const ZD_SCREEN_VERTEX* c, int pass);
// The same from layer vertices: layer uv[pass - 1].
HRESULT ZDGFX_DrawSortedTriangleLayer(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                                      const ZD_LAYER_VERTEX* c, int pass);

// Depth comparison by engine code 0 to 7 (never, less, equal, less-or-equal, greater,
// not-equal, greater-or-equal, always); other codes change nothing.
void ZDGFX_SetZFunc(int code);
// 0 turns the depth buffer off, 1 and 2 on; other codes change nothing.
void ZDGFX_SetZEnable(int code);
// Depth writes on or off.
void ZDGFX_SetZWrite(int flag);
// A line between two world points in the 2D drawing colour, through the face-list renderer.
void ZDGFX_Draw3DLine(const float p0[3], const float p1[3]);
// `count` such lines at once, from six floats each (start x, y, z, end x, y, z): the face-list
// renderer draws them in runs of a few hundred.
void ZDGFX_Draw3DLines(const float* ends, int32_t count);
