// The software segment transform.
#include "render/segment_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/math/vertex.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/scene/object.h"
#include "engine/scene/segment_walk.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"

uint32_t zdOutcodeUnion;
float billboardRollOffset;

namespace {

// The current camera's near and far distances (0 and 65535 without a camera).
float NearDistance() {
    return zdCameraState.currentCamera ? zdCameraState.currentCamera->near : 0.0f;
}
float FarDistance() {
    return zdCameraState.currentCamera ? zdCameraState.currentCamera->far : 65535.0f;
}

// Outcode (and invZ) of a transformed work record: 0x20 alone nearer than the near plane.
void Outcode(ZD_SCREEN_VERTEX* w, float near, const float* far) {
    if (w->z < near)
        w->outcode = ZD_CLIP_NEAR;
    else
        ZD_ComputeOutcode(w, far);
}

// Screen position of a record inside the view, clamped into the viewport's pixel bounds; returns
// the projected (X, Y) of the scaled camera space.
void ProjectOnViewport(ZD_SCREEN_VERTEX* w, float* X, float* Y) {
    const ZD_VIEWPORT& vp = zdEngine.currentViewport;
    *X = w->camX * w->invZ;
    *Y = w->camY * w->invZ;
    float sx = vp.centreX + *X * vp.halfWidth;
    float sy = vp.centreY - *Y * vp.halfHeight;
    if (sx < (float)vp.left) sx = (float)vp.left;
    if (sx > (float)vp.right) sx = (float)vp.right;
    if (sy < (float)vp.top) sy = (float)vp.top;
    if (sy > (float)vp.bottom) sy = (float)vp.bottom;
    w->x = sx;
    w->y = sy;
}

} // namespace

namespace {

// Transforms vertices first .. last - 1; returns the union of their outcodes (near vertices not
// counted).
uint32_t TransformRange(const ZD_VERTEX* vertices, ZD_SCREEN_VERTEX* work, int32_t first,
                        int32_t last, const ZD_MATRIX* m) {
    const float near = NearDistance();
    const float far = FarDistance();
    const ZD_SETTINGS& s = zdSettings;
    uint32_t outcodes = 0;
    for (int32_t i = first; i < last; ++i) {
        ZD_SCREEN_VERTEX* w = &work[i];
        zdMath.ZD_TransformVertex(&vertices[i].x, m, w);
        w->lightStamp = 0xFBFF;
        if (w->z < near) {
            w->outcode = ZD_CLIP_NEAR;
            continue;
        }
        ZD_ComputeOutcode(w, &far);
        w->q = w->invZ;
        if (w->outcode) {
            outcodes |= w->outcode;
            continue;
        }
        float X, Y;
        ProjectOnViewport(w, &X, &Y);
        if (s.textureProjectionMode == 1) {
            w->u = X * s.projectionScaleU + s.projectionCentreU;
            w->v = s.projectionCentreV - Y * s.projectionScaleV;
        }
    }
    return outcodes;
}

// Large segments are transformed on the raster threads, which then sort and fill their faces.
constexpr int32_t kParallelVertices = 4096;
constexpr int32_t kVerticesPerTask = 1024;

} // namespace

void ZD_TransformVertices(const ZD_VERTEX* vertices, ZD_SCREEN_VERTEX* work, int32_t count,
                          const ZD_MATRIX* m) {
    const int threads = ZdRasterThreads();
    if (count < kParallelVertices || threads <= 1 || !zdEngine.device) {
        zdOutcodeUnion = TransformRange(vertices, work, 0, count, m);
        return;
    }
    const int tasks = (int)((count + kVerticesPerTask - 1) / kVerticesPerTask);
    static std::vector<uint32_t> unions;
    unions.assign((size_t)tasks, 0);
    ZdFreeRasterThreads(zdEngine.device);
    ZdParallelFor(tasks, std::min(tasks, threads), [&](int t, int) {
        const int32_t first = (int32_t)t * kVerticesPerTask;
        unions[(size_t)t] =
            TransformRange(vertices, work, first, std::min(count, first + kVerticesPerTask), m);
    });
    uint32_t all = 0;
    for (uint32_t u : unions) all |= u;
    zdOutcodeUnion = all;
}

void ZD_TransformPoints(const float points[][3], float out[][3], uint32_t* outcodes, int32_t count,
                        const ZD_MATRIX* m) {
    const float near = NearDistance();
    const float far = FarDistance();
    for (int32_t i = 0; i < count; ++i) {
        ZD_SCREEN_VERTEX w = {};
        zdMath.ZD_TransformVertex(points[i], m, &w);
        out[i][0] = w.camX;
        out[i][1] = w.camY;
        out[i][2] = w.z;
        Outcode(&w, near, &far);
        outcodes[i] = w.outcode;
    }
}

namespace {

// out = first x second: a point goes through `first`, then `second`.
void Then(const ZD_MATRIX* first, const ZD_MATRIX* second, ZD_MATRIX* out) {
    zdMath.ZD_MatrixMultiply(second, first, out);
}

// Moves the segment's own lights into camera space through its world-view matrix and adds the
// enabled ones to the frame's active lights.
void TransformSegmentLights(ZD_SEGMENT* seg, const ZD_MATRIX* worldView) {
    ZD_LIGHT_SET& set = seg->lights;
    for (int32_t i = 0; i < set.count && i < set.capacity; ++i) {
        ZD_SCREEN_VERTEX w = {};
        zdMath.ZD_TransformVertex(set.lights[i].position, worldView, &w);
        set.lights[i].viewPosition[0] = w.camX;
        set.lights[i].viewPosition[1] = w.camY;
        set.lights[i].viewPosition[2] = w.z;
    }
    ZD_AddActiveLights(&set);
}

// Whether the segment's box lies wholly beyond one plane of the view; the box corners in camera
// space are kept in box.viewCorner.
bool BoxOutsideView(ZD_SEGMENT* seg, const ZD_MATRIX* worldView) {
    ZD_BOX& box = seg->box;
    uint32_t outcodes[8];
    ZD_TransformPoints(box.corner, box.viewCorner, outcodes, 8, worldView);
    uint32_t common = 0xFFFFFFFFu;
    for (int i = 0; i < 8; ++i) common &= outcodes[i];
    return common != 0;
}

// What the transform keeps of a segment while its children are transformed: its world matrix
// and its rotation, which they take as their parent's (a child of a turned segment turns its
// normals with it; handing it the parent's rotation alone would light it as if the segment had
// not turned), and whether it is a camera-facing sprite.
struct PlacedSegment {
    ZD_MATRIX world;
    ZD_MATRIX rotation;
    bool facing;
};

// W = Translation(-pivot) x Scale x rotation x Translation(pivot) x Translation(position) x A:
// the animated rotation and scale act about the pivot.
void PlaceTreeSegment(const ZD_ENTITY* e, const ZD_SEGMENT* seg, const ZD_MATRIX* parentWorld,
                      const ZD_MATRIX* parentRotation, PlacedSegment* placed) {
    const ZD_SEGMENT_TRANSFORM* t = &e->transforms[seg->index];
    ZD_MATRIX toPivot, scale, fromPivot, position, a, b, c, d;
    ZD_MatrixTranslation(&toPivot, -seg->pivot[0], -seg->pivot[1], -seg->pivot[2]);
    ZD_MatrixScale(&scale, t->scale[0], t->scale[1], t->scale[2]);
    ZD_MatrixTranslation(&fromPivot, seg->pivot[0], seg->pivot[1], seg->pivot[2]);
    ZD_MatrixTranslation(&position, t->position[0], t->position[1], t->position[2]);
    Then(&toPivot, &scale, &a);
    Then(&a, &t->rotation, &b);
    Then(&b, &fromPivot, &c);
    Then(&c, &position, &d);
    Then(&d, parentWorld, &placed->world);
    Then(&t->rotation, parentRotation, &placed->rotation);
}

// No pivot and no scale of its own: a sprite is sized by the entity's scale when it is finished.
void PlaceBillboardSegment(const ZD_ENTITY* e, const ZD_SEGMENT* seg, const ZD_MATRIX* parentWorld,
                           const ZD_MATRIX* parentRotation, PlacedSegment* placed) {
    const ZD_SEGMENT_TRANSFORM* t = &e->transforms[seg->index];
    ZD_MATRIX position, a;
    ZD_MatrixTranslation(&position, t->position[0], t->position[1], t->position[2]);
    Then(&t->rotation, &position, &a);
    Then(&a, parentWorld, &placed->world);
    Then(&t->rotation, parentRotation, &placed->rotation);
}

// What both kinds do once the children are done: the world matrix kept, the world-view matrix
// made and the segment's lights moved with it.
void KeepPlacement(ZD_SEGMENT* seg, const PlacedSegment* placed, const ZD_MATRIX* view,
                   ZD_MATRIX* worldView) {
    Then(&placed->world, view, worldView);
    seg->world = placed->world;
    TransformSegmentLights(seg, worldView);
}

// Culls the segment by its box, then transforms its vertices (and normals when it asks).
void FinishTreeSegment(ZD_SEGMENT* seg, const PlacedSegment* placed, const ZD_MATRIX* view) {
    ZD_MATRIX worldView;
    KeepPlacement(seg, placed, view, &worldView);
    if (BoxOutsideView(seg, &worldView) && !(seg->flags & ZD_SEGMENT_NEVER_CULL)) {
        seg->flags &= ~ZD_SEGMENT_VISIBLE;
        return;
    }
    seg->flags |= ZD_SEGMENT_VISIBLE;
    if ((seg->flags & ZD_SEGMENT_HARDWARE) && zdRenderState.transformMode == 1) return;

    int32_t n = seg->vertexCount;
    if (seg->collapseMap) n = (int32_t)((float)seg->vertexCount * zdRenderState.lodFactor);
    if (n < 0) n = 0;
    if (n > seg->vertexCount) n = seg->vertexCount;
    zdRenderState.lodLimit = n;
    ZD_TransformVertices(seg->vertices, seg->work, n, &worldView);
    seg->flags &= ~ZD_SEGMENT_INSIDE_VIEW;
    if (zdOutcodeUnion == 0) seg->flags |= ZD_SEGMENT_INSIDE_VIEW;
    if (seg->flags & ZD_SEGMENT_TURN_NORMALS) ZD_TurnNormals(seg->vertices, n, &placed->rotation);
}

// Places the sprite's centre and turns its corners to the camera in the centre's plane.
void FinishBillboardSegment(ZD_ENTITY* e, ZD_SEGMENT* seg, const PlacedSegment* placed,
                            const ZD_MATRIX* view) {
    ZD_MATRIX worldView;
    KeepPlacement(seg, placed, view, &worldView);
    if (seg->vertexCount < 5 || !seg->vertices || !seg->work) {
        seg->flags &= ~ZD_SEGMENT_VISIBLE;
        return;
    }
    const ZD_SEGMENT_TRANSFORM* t = &e->transforms[seg->index];

    ZD_SCREEN_VERTEX* centre = seg->vertices[0].work;
    zdMath.ZD_TransformVertex(&seg->vertices[0].x, &worldView, centre);
    seg->box.viewCentre[0] = centre->camX;
    seg->box.viewCentre[1] = centre->camY;
    seg->box.viewCentre[2] = centre->z;
    const float near = NearDistance();
    const float far = FarDistance();
    const float radius = seg->box.radius;
    if (!(seg->flags & ZD_SEGMENT_NEVER_CULL) &&
        !(centre->z + radius > near && centre->z - radius < far)) {
        seg->flags &= ~ZD_SEGMENT_VISIBLE;
        return;
    }
    seg->flags |= ZD_SEGMENT_VISIBLE;

    // M = Q x Scale(entity x, entity y, 1) x projectionScale, Q the turn by the camera roll and
    // the segment's facing angle.
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    const float roll = camera ? camera->roll : 0.0f;
    const float angle = (roll - billboardRollOffset + t->facingAngle) * 0.017453292519943295f;
    float sc[2];
    zdMath.ZD_SinCos(angle, sc);
    ZD_MATRIX turn, entityScale, m1, m;
    ZD_MatrixIdentity(&turn);
    turn.m[0] = sc[0]; // cos
    turn.m[1] = sc[1]; // sin
    turn.m[4] = -sc[1];
    turn.m[5] = sc[0];
    ZD_MatrixScale(&entityScale, e->scale[0], e->scale[1], 1.0f);
    Then(&turn, &entityScale, &m1);
    Then(&m1, &zdCameraState.projectionScale, &m);

    for (int i = 1; i <= 4; ++i) {
        const ZD_VERTEX& v = seg->vertices[i];
        ZD_SCREEN_VERTEX* w = v.work;
        w->camX = v.x * m.m[0] + v.y * m.m[4] + centre->camX;
        w->camY = v.x * m.m[1] + v.y * m.m[5] + centre->camY;
        w->z = centre->z;
        w->lightStamp = 0xFBFF;
        Outcode(w, near, &far);
        if (w->outcode == ZD_CLIP_NEAR) continue;
        w->q = w->invZ;
        if (w->outcode == 0) {
            float X, Y;
            ProjectOnViewport(w, &X, &Y);
        }
    }
}

// Puts a segment on the walk, a sprite or not by its flag.
void PushSegment(SegmentWalk<PlacedSegment>& walk, ZD_SEGMENT* seg, int32_t parent) {
    if (walk.Push(seg, parent))
        walk.frames[walk.Top()].data.facing = (seg->flags & ZD_SEGMENT_FACING) != 0;
}

// The transform of a segment, its sibling chain and their children, in the order of a recursion
// that first hands each segment its parent's rotation, then transforms the segment's sibling
// with the same parent, then places the segment, transforms its children under it, and finishes
// it (lights, culling, vertices). The first segment is a sprite or not by the caller's choice,
// every other one by its flag.
void TransformHierarchy(ZD_ENTITY* e, ZD_SEGMENT* first, bool firstFacing,
                        const ZD_MATRIX* parentWorld, const ZD_MATRIX* parentRotation,
                        const ZD_MATRIX* view) {
    if (!e || !e->object || !first) return;
    SegmentWalk<PlacedSegment> walk(e->object->segmentCount);
    if (!walk.Push(first, -1)) return;
    walk.frames[0].data.facing = firstFacing;
    while (walk.depth > 0) {
        const int32_t at = walk.Top();
        auto* f = &walk.frames[at];
        ZD_SEGMENT* seg = f->seg;
        const PlacedSegment* up = walk.DataOf(f->parent);
        const ZD_MATRIX* world = up ? &up->world : parentWorld;
        const ZD_MATRIX* rotation = up ? &up->rotation : parentRotation;
        switch (f->step++) {
        case 0:
            seg->parentRotation = *rotation;
            if (seg->sibling) PushSegment(walk, seg->sibling, f->parent);
            break;
        case 1:
            if (f->data.facing)
                PlaceBillboardSegment(e, seg, world, rotation, &f->data);
            else
                PlaceTreeSegment(e, seg, world, rotation, &f->data);
            if (seg->child) PushSegment(walk, seg->child, at);
            break;
        default:
            if (f->data.facing)
                FinishBillboardSegment(e, seg, &f->data, view);
            else
                FinishTreeSegment(seg, &f->data, view);
            walk.Pop();
        }
    }
}

} // namespace

void ZD_TransformSegmentTree(ZD_ENTITY* e, ZD_SEGMENT* seg, const ZD_MATRIX* parentWorld,
                             const ZD_MATRIX* parentRotation, const ZD_MATRIX* view) {
    TransformHierarchy(e, seg, false, parentWorld, parentRotation, view);
}

void ZD_TransformBillboardSegment(ZD_ENTITY* e, ZD_SEGMENT* seg, const ZD_MATRIX* parentWorld,
                                  const ZD_MATRIX* parentRotation, const ZD_MATRIX* view) {
    TransformHierarchy(e, seg, true, parentWorld, parentRotation, view);
}

namespace {

// A rounded normal component, kept inside the 16-bit range.
int16_t NormalComponent(double value) {
    value = std::nearbyint(value);
    if (!(value > -32768.0)) return -32768;
    if (value > 32767.0) return 32767;
    return (int16_t)value;
}

} // namespace

void ZD_TurnNormals(ZD_VERTEX* vertices, int32_t count, const ZD_MATRIX* rotation) {
    // Segment rotation, then the camera's rotation (the view without its projection scale).
    const float* r = rotation->m;
    const float* c = zdCameraState.cameraMatrix.m;
    double t[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            t[3 * row + col] = (double)r[4 * row] * c[col] + (double)r[4 * row + 1] * c[4 + col] +
                               (double)r[4 * row + 2] * c[8 + col];
    for (int32_t i = 0; i < count; ++i) {
        ZD_VERTEX& v = vertices[i];
        const double nx = v.normal[0], ny = v.normal[1], nz = v.normal[2];
        for (int col = 0; col < 3; ++col)
            v.turnedNormal[col] = NormalComponent(nx * t[col] + ny * t[3 + col] + nz * t[6 + col]);
    }
}
