// Clipping against the view pyramid.
#include "render/clipping.h"

#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/object.h"
#include "render/deferred.h"
#include "render/segment_transform.h"
#include "render/triangle_submission.h"

// Written only by TestPiece, so it keeps its old value when every piece is dropped;
// ZD_ClipWireframeTriangle clears it first.
int32_t zdClipVisible;

namespace {

// The current camera's near and far distances.
struct Depths {
    float near, far;
};

// With no current camera, near is 0 and far is 65535.
Depths CameraDepths() {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!camera) return {0.0f, 65535.0f};
    return {camera->near, camera->far};
}

// Signed distance of a vertex from a plane, of opposite signs on the two sides.
float PlaneDistance(int32_t plane, const ZD_SCREEN_VERTEX* v, const Depths& d) {
    // Side planes are camX = ±z and camY = ±z. Near and the four sides are positive inside, while
    // far (the default case) is negative inside. CrossingWeight's ratio is the same under either
    // sign, so the mix is harmless.
    switch (plane) {
    case ZD_CLIP_NEAR:
        return v->z - d.near;
    case ZD_CLIP_RIGHT:
        return v->z - v->camX;
    case ZD_CLIP_LEFT:
        return v->camX + v->z;
    case ZD_CLIP_TOP:
        return v->z - v->camY;
    case ZD_CLIP_BOTTOM:
        return v->camY + v->z;
    default:
        return v->z - d.far;
    }
}

// The outcode of a cut point: the planes after `plane` beyond which it lies, and "not projected".
uint16_t LaterOutcode(int32_t plane, const ZD_SCREEN_VERTEX* v, const Depths& d) {
    // A bit is added only for planes whose value is below `plane`, the ones Clip still visits as
    // it halves the plane. Near, visited first, is never added. ZD_CLIP_NEW tells Projected to
    // compute the screen position.
    uint16_t code = ZD_CLIP_NEW;
    if (plane > ZD_CLIP_RIGHT && v->camX > v->z) code |= ZD_CLIP_RIGHT;
    if (plane > ZD_CLIP_LEFT && v->camX < -v->z) code |= ZD_CLIP_LEFT;
    if (plane > ZD_CLIP_TOP && v->camY > v->z) code |= ZD_CLIP_TOP;
    if (plane > ZD_CLIP_BOTTOM && v->camY < -v->z) code |= ZD_CLIP_BOTTOM;
    if (plane > ZD_CLIP_FAR && v->z > d.far) code |= ZD_CLIP_FAR;
    return code;
}

// The weight of the outside end at the crossing.
float CrossingWeight(int32_t plane, const ZD_SCREEN_VERTEX* p, const ZD_SCREEN_VERTEX* q,
                     const Depths& d) {
    const float dp = PlaneDistance(plane, p, d), dq = PlaneDistance(plane, q, d);
    // Fraction of the way from p to q at which the plane lies. For example, with near 1, p.z = 3
    // and q.z = -1: dp = 2 and dq = -2, so t = 0.5.
    return dp / (dp - dq);
}

// The screen-vertex part of a cut point; returns the weight of the outside end.
float SplitScreenPart(int32_t plane, const ZD_SCREEN_VERTEX* inside,
                      const ZD_SCREEN_VERTEX* outside, ZD_SCREEN_VERTEX* out) {
    const Depths d = CameraDepths();
    const float t = CrossingWeight(plane, inside, outside, d);
    const float w[2] = {t, 1.0f - t};
    zdMath.ZD_LerpScreenVertex(w, inside, outside, out);
    // The cut point lies on `plane` but may still be outside later planes, so its outcode is
    // rebuilt rather than copied.
    out->outcode = LaterOutcode(plane, out, d);
    return t;
}

// Overloads let Clip pick the split that matches the vertex type; both pass the inside end first.
void Split(int32_t plane, const ZD_SCREEN_VERTEX* p, const ZD_SCREEN_VERTEX* q,
           ZD_SCREEN_VERTEX* out) {
    ZD_SplitEdge(plane, p, q, out);
}

void Split(int32_t plane, const ZD_LAYER_VERTEX* p, const ZD_LAYER_VERTEX* q,
           ZD_LAYER_VERTEX* out) {
    ZD_SplitLayerEdge(plane, p, q, out);
}

// A corner made by the clipper, projected onto the current viewport into `copy`; other corners
// as they are.
template <typename V> const V* Projected(const V* v, V* copy) {
    // Only the copy is written; the stored vertex keeps its camera-space data. For example,
    // halfWidth 320, centreX 320, camX 1 and z 2 give invZ 0.5 and x = 320 × 1 × 0.5 + 320 = 480.
    // A larger camY gives a smaller y.
    if (!(v->outcode & ZD_CLIP_NEW)) return v;
    const ZD_VIEWPORT& vp = zdEngine.currentViewport;
    *copy = *v;
    copy->invZ = 1.0f / v->z;
    copy->x = vp.halfWidth * v->camX * copy->invZ + vp.centreX;
    copy->y = vp.centreY - vp.halfHeight * v->camY * copy->invZ;
    copy->outcode = 0;
    return copy;
}

// Cuts (a, b, c) at `plane` and hands the pieces, wound like the triangle, to the next plane;
// at plane 0 the leaf gets them.
template <typename V, typename Leaf>
void Clip(const V* a, const V* b, const V* c, int32_t plane, Leaf& leaf) {
    // The projected copies live only for this call, so a leaf that keeps a piece must copy it, as
    // the deferred store does.
    if (plane == 0) {
        V pa, pb, pc;
        leaf(Projected(a, &pa), Projected(b, &pb), Projected(c, &pc));
        return;
    }
    // Planes are single bits walked downwards, for example 32, 16, …, 1, then 0 for the leaf.
    const int32_t next = plane >> 1;
    const bool oa = a->outcode & plane, ob = b->outcode & plane, oc = c->outcode & plane;
    // All corners outside drops the triangle; all inside passes it on uncut.
    if (oa && ob && oc) return;
    if (!oa && !ob && !oc) {
        Clip(a, b, c, next, leaf);
        return;
    }
    V x, y;
    // With one corner inside, it keeps its slot and the two cut points fill the others, so the
    // winding stays a-b-c.
    if (!oa && ob && oc) {
        Split(plane, a, b, &x);
        Split(plane, a, c, &y);
        Clip(a, &x, &y, next, leaf);
    } else if (oa && !ob && oc) {
        Split(plane, b, a, &x);
        Split(plane, b, c, &y);
        Clip(&x, b, &y, next, leaf);
    } else if (oa && ob && !oc) {
        Split(plane, c, a, &x);
        Split(plane, c, b, &y);
        Clip(c, &x, &y, next, leaf);
    } else if (oa) {
        Split(plane, b, a, &x);
        Split(plane, c, a, &y);
        Clip(&x, b, c, next, leaf);
        Clip(&x, c, &y, next, leaf);
    } else if (ob) {
        Split(plane, a, b, &x);
        Split(plane, c, b, &y);
        Clip(a, &x, c, next, leaf);
        Clip(&x, &y, c, next, leaf);
    } else {
        Split(plane, a, c, &x);
        Split(plane, b, c, &y);
        Clip(&x, a, b, next, leaf);
        Clip(&x, b, &y, next, leaf);
    }
}

// Leaves: draw a piece now, or store it with its own key when the triangle is deferred.
struct DrawPiece {
    void operator()(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                    const ZD_SCREEN_VERTEX* c) const {
        // Back-facing pieces are dropped. While setStates is 0, pieces are stored in the deferred
        // list instead of drawn; DrawDeferredList sets it to 1 before drawing them.
        if (ZD_CullTriangle(a, b, c)) return;
        if (zdRenderState.setStates) {
            ZDGFX_SetTriangleVertices(a, b, c);
            ZD_DrawSharedTriangle();
        } else {
            ZD_StoreDeferredTriangle(a, b, c);
        }
    }
};

struct DrawLayerPiece {
    // A positive pass draws just that layer pass; 0 draws all layers as one multi-texture
    // triangle.
    int32_t pass; // 0: all layers in one draw
    void operator()(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                    const ZD_LAYER_VERTEX* c) const {
        if (ZD_CullTriangle(a, b, c)) return;
        if (!zdRenderState.setStates)
            ZD_StoreDeferredLayerTriangle(a, b, c);
        else if (pass)
            ZDGFX_DrawSortedTriangleLayer(a, b, c, pass);
        else
            ZDGFX_DrawSortedMultiTexTriangle(a, b, c);
    }
};

struct TestPiece {
    void operator()(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                    const ZD_SCREEN_VERTEX* c) const {
        // Each piece that reaches the leaf overwrites the flag, so the last one decides.
        zdClipVisible = ZD_CullTriangle(a, b, c) ? 0 : 1;
    }
};

} // namespace

bool ZD_CullTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                     const ZD_SCREEN_VERTEX* c) {
    return ZD_CullFace(zdRenderState.material, a, b, c);
}

bool ZD_CullFace(const ZD_MATERIAL* material, const ZD_SCREEN_VERTEX* a,
                 const ZD_SCREEN_VERTEX* b, const ZD_SCREEN_VERTEX* c) {
    if (material->twoSided) return false;
    // 2D cross product of the screen edges. For a(0,0), b(1,0), c(0,1), it is 1 × 1 − 0 × 0 = 1. A
    // positive sign is kept in a normal view and culled in a mirrored one.
    const float cross = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
    return std::signbit(cross) != (zdSettings.mirroredView != 0);
}

void ZD_SplitEdge(int32_t plane, const ZD_SCREEN_VERTEX* inside, const ZD_SCREEN_VERTEX* outside,
                  ZD_SCREEN_VERTEX* out) {
    SplitScreenPart(plane, inside, outside, out);
}

void ZD_SplitLayerEdge(int32_t plane, const ZD_LAYER_VERTEX* inside, const ZD_LAYER_VERTEX* outside,
                       ZD_LAYER_VERTEX* out) {
    const float t = SplitScreenPart(plane, inside, outside, out);
    // At most 8 layers' coordinates are interpolated.
    const int layers = zdRenderState.layerCount < 8 ? zdRenderState.layerCount : 8;
    for (int i = 0; i < layers; ++i) {
        // t weights the outside end, as CrossingWeight returns it. For t = 0.5 the coordinates
        // land halfway.
        out->uv[i][0] = inside->uv[i][0] * (1.0f - t) + outside->uv[i][0] * t;
        out->uv[i][1] = inside->uv[i][1] * (1.0f - t) + outside->uv[i][1] * t;
    }
}

void ZD_ClipTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                     const ZD_SCREEN_VERTEX* c, int32_t plane) {
    DrawPiece leaf;
    Clip(a, b, c, plane, leaf);
}

void ZD_ClipLayerTriangle(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                          const ZD_LAYER_VERTEX* c, int32_t plane) {
    DrawLayerPiece leaf{0};
    Clip(a, b, c, plane, leaf);
}

void ZD_ClipLayerTrianglePass(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                              const ZD_LAYER_VERTEX* c, int32_t plane, int32_t pass) {
    // A pass below 1 becomes 1, so a per-pass call never takes the single-draw branch.
    DrawLayerPiece leaf{pass > 0 ? pass : 1};
    Clip(a, b, c, plane, leaf);
}

void ZD_ClipTriangleVisible(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                            const ZD_SCREEN_VERTEX* c, int32_t plane) {
    TestPiece leaf;
    Clip(a, b, c, plane, leaf);
}

// Same plane walk as Clip with two ends. The inside end is passed first to ZD_SplitEdge, and the
// kept segment starts from it.
void ZD_ClipLine(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b, int32_t plane) {
    if (plane == 0) {
        ZD_SCREEN_VERTEX pa, pb;
        ZD_DrawLine(Projected(a, &pa), Projected(b, &pb));
        return;
    }
    const int32_t next = plane >> 1;
    const bool oa = a->outcode & plane, ob = b->outcode & plane;
    if (oa && ob) return;
    ZD_SCREEN_VERTEX x;
    if (oa) {
        ZD_SplitEdge(plane, b, a, &x);
        ZD_ClipLine(b, &x, next);
    } else if (ob) {
        ZD_SplitEdge(plane, a, b, &x);
        ZD_ClipLine(a, &x, next);
    } else {
        ZD_ClipLine(a, b, next);
    }
}

void ZD_ClipWireframeTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                              const ZD_SCREEN_VERTEX* c, int32_t plane) {
    // Cleared first because TestPiece never writes it when every piece is dropped.
    zdClipVisible = 0;
    ZD_ClipTriangleVisible(a, b, c, plane);
    if (!zdClipVisible) return;
    const uint8_t flags = zdRenderState.face->flags;
    // Each flagged edge is clipped on its own from the same starting plane.
    if (flags & ZD_FACE_EDGE_01) ZD_ClipLine(a, b, plane);
    if (flags & ZD_FACE_EDGE_12) ZD_ClipLine(b, c, plane);
    if (flags & ZD_FACE_EDGE_20) ZD_ClipLine(c, a, plane);
}
