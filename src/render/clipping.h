// Clipping: a face that crosses the view volume is cut in camera space against the six planes of
// the view pyramid, one plane a level, and each piece that faces the viewer is drawn or deferred.
#pragma once

#include <cstdint>

#include "engine/math/screen_vertex.h"

struct ZD_MATERIAL;

// Set by ZD_ClipTriangleVisible: 1 when the last piece that reached the screen faces the viewer.
extern int32_t zdClipVisible;

// Whether a triangle of the current material is culled: its screen winding faces away (or, in a
// mirrored view, towards the viewer); two-sided materials are never culled.
bool ZD_CullTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                     const ZD_SCREEN_VERTEX* c);
// The same for a triangle of `material`, without the render state.
bool ZD_CullFace(const ZD_MATERIAL* material, const ZD_SCREEN_VERTEX* a,
                 const ZD_SCREEN_VERTEX* b, const ZD_SCREEN_VERTEX* c);

// The point where the edge from `inside` to `outside` crosses `plane`, with its outcode for the
// planes still to come.
void ZD_SplitEdge(int32_t plane, const ZD_SCREEN_VERTEX* inside, const ZD_SCREEN_VERTEX* outside,
                  ZD_SCREEN_VERTEX* out);
// The same with the layers' coordinates.
void ZD_SplitLayerEdge(int32_t plane, const ZD_LAYER_VERTEX* inside, const ZD_LAYER_VERTEX* outside,
                       ZD_LAYER_VERTEX* out);

// Clips a single-layer triangle from `plane` on (32, the near plane, first) and draws or defers
// its pieces.
void ZD_ClipTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                     const ZD_SCREEN_VERTEX* c, int32_t plane);
// The same for a multi-layer triangle drawn in one pass.
void ZD_ClipLayerTriangle(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                          const ZD_LAYER_VERTEX* c, int32_t plane);
// The same for one pass of a multi-layer triangle drawn in several.
void ZD_ClipLayerTrianglePass(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                              const ZD_LAYER_VERTEX* c, int32_t plane, int32_t pass);
// Draws the flagged edges of a wireframe face, clipped, when any piece of it faces the viewer.
void ZD_ClipWireframeTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                              const ZD_SCREEN_VERTEX* c, int32_t plane);
// Sets zdClipVisible from the back-face test of the triangle's clipped pieces (the last one to
// reach the screen decides); dropped pieces leave it alone.
void ZD_ClipTriangleVisible(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                            const ZD_SCREEN_VERTEX* c, int32_t plane);
// Clips and draws one line.
void ZD_ClipLine(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b, int32_t plane);
