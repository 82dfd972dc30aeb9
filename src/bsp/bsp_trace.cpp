// Traces through the brushes of placed BSP models.
#include "bsp/bsp_trace.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "engine/core/work_steps.h"
#include "engine/math/matrix.h"

namespace {

// Each trace gets this many clips to slide along the planes it hits.
constexpr int kSlideSteps = 4;

// The trace under way.
BSP_TRACE_STATE& trace = bspEngine.trace;

// A swept bound truncated to an integer, held within the range of the boxes' integers.
int32_t Truncate(float value) {
    // NaN becomes 0, and values at or beyond ±2e9 are pinned to ±2000000000. Anything else is
    // truncated toward zero, so -5.7 gives -5.
    if (!(value > -2e9f)) return value != value ? 0 : -2000000000;
    if (value > 2e9f) return 2000000000;
    return (int32_t)value;
}

// The box's integers are scaled by the model's scale before the comparison, and a box that only
// touches the swept bounds still counts. For example, max 10 at scale 2 against lowInt 20
// overlaps.
bool Overlaps(const int32_t min[3], const int32_t max[3]) {
    for (int i = 0; i < 3; ++i)
        if ((float)max[i] * trace.scale < (float)trace.lowInt[i] ||
            (float)min[i] * trace.scale > (float)trace.highInt[i])
            return false;
    return true;
}

// Whether a brush is solid for traces: it has sides, and its shader is neither marked
// pass-through nor a sky.
bool SolidBrush(const BSP_MODEL* m, const BSP_BRUSH& b) {
    // A brush with no sides could never clip a segment.
    if (b.sideCount <= 0) return false;
    if (m->shaders[b.shader].surfaceFlags & BSP_SURFACE_PASS_THROUGH) return false;
    // A model without shader entries is treated as having plain textures, so only the pass-through
    // flag can exclude its brushes.
    const int32_t entry = m->shaderEntries ? m->shaderEntries[b.shader] : BSP_PLAIN_TEXTURE;
    if (entry >= 0 && entry < BSP_MAX_SHADERS) {
        const BSP_COMPILED_SHADER* shader = bspEngine.shaders.entries[entry].shader;
        if (shader && (shader->flags & SHADER_SKY)) return false;
    }
    return true;
}

// Each brush has one bit in traceVisited; brush 19, for example, is bit 3 of byte 2. The bit is
// set before the solidity test, so a brush shared by several leaves is considered only once per
// trace, solid or not.
void GatherLeafBrushes(int32_t leaf) {
    BSP_MODEL* m = trace.model;
    const BSP_LEAF& l = m->leaves[leaf];
    if (!Overlaps(l.min, l.max)) return;
    ZD_CountWorkSteps(1 + (uint64_t)l.leafBrushCount);
    for (int32_t i = 0; i < l.leafBrushCount; ++i) {
        const int32_t brush = m->leafBrushes[l.firstLeafBrush + i];
        uint8_t& bits = m->traceVisited[brush >> 3];
        const uint8_t bit = (uint8_t)(1u << (brush & 7));
        if (bits & bit) continue;
        bits |= bit;
        // Brushes the traces pass through are left out here rather than at every clip.
        if (!SolidBrush(m, m->brushes[brush])) continue;
        m->traceBrushes[trace.brushCount++] = brush;
        // The clips test its sides.
        ZD_CountWorkSteps((uint64_t)m->brushes[brush].sideCount);
    }
}

// A negative child is a leaf numbered -(child + 1), so -1 is leaf 0 and -4 is leaf 3. Front
// children are recursed into and back children are followed in the loop. A node whose box misses
// ends the walk of its whole subtree.
void GatherNodeBrushes(int32_t node) {
    const BSP_MODEL* m = trace.model;
    while (node >= 0) {
        ZD_CountWorkSteps(1);
        const BSP_NODE& n = m->nodes[node];
        if (!Overlaps(n.min, n.max)) return;
        if (n.front < 0)
            GatherLeafBrushes(-(n.front + 1));
        else
            GatherNodeBrushes(n.front);
        node = n.back;
    }
    // The loop ends only on a negative index, which is always a leaf.
    GatherLeafBrushes(-(node + 1));
}

float Dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float Length(const float v[3]) {
    const float squared = Dot(v, v);
    // A zero or NaN squared length gives 0, not the square root of it.
    return squared > 0 ? std::sqrt(squared) : 0.0f;
}

// The slide phase: up to four clips, each continuing along the plane the last one hit. The
// start receives the straight clip of the whole move.
int32_t SlideBspMove(const BSP_MODEL* m, float start[3], const float delta[3]) {
    // back is a fallback position just short of the last clip's end; a later step that starts
    // inside a brush restarts from it.
    int32_t result = BSP_TRACE_MISS;
    float pos[3], back[3], vel[3], target[3];
    int32_t lastSide = -1;
    for (int i = 0; i < 3; ++i) {
        pos[i] = back[i] = start[i];
        vel[i] = delta[i];
        target[i] = pos[i] + vel[i];
    }
    for (int step = 0; step < kSlideSteps; ++step) {
        const BSP_TRACE_CLIP clip = ClipSegmentToBrushes(m, pos, target);
        if (clip.startInside) {
            if (step == 0) return BSP_TRACE_START_INSIDE;
            memcpy(pos, back, sizeof pos);
        } else {
            float move[3] = {target[0] - pos[0], target[1] - pos[1], target[2] - pos[2]};
            const float length = Length(move);
            // For a move longer than 1, back sits 0.1 units short of the end: a move of 10 gives k
            // = 0.01. Shorter moves step back half their length.
            const float k = length > 1.0f ? 0.1f / length : 0.5f;
            for (int i = 0; i < 3; ++i) back[i] = clip.end[i] - move[i] * k;
            // A fraction of 1 means nothing was in the way, so the slide is over.
            if (clip.fraction == 1.0f) break;
            result = BSP_TRACE_HIT;
            const float* n = m->planes[m->brushSides[clip.side].plane].normal;
            // The unused part of the velocity is kept, its component along the hit normal is
            // removed, and tiny components are zeroed. This leaves motion along the plane only.
            for (int i = 0; i < 3; ++i) vel[i] *= 1.0f - clip.fraction;
            const float along = Dot(n, vel);
            for (int i = 0; i < 3; ++i) {
                vel[i] -= n[i] * along;
                if (vel[i] > -0.1f && vel[i] < 0.1f) vel[i] = 0;
            }
            // A slide that turns back against the original move is stopped rather than allowed to
            // reverse.
            if (Dot(vel, delta) < 0) vel[0] = vel[1] = vel[2] = 0;
            // The next clip starts 0.1 units off the plane, so it does not begin on the surface it
            // just hit.
            for (int i = 0; i < 3; ++i) pos[i] = clip.end[i] + n[i] * 0.1f;
            lastSide = clip.side;
        }
        for (int i = 0; i < 3; ++i) target[i] = pos[i] + vel[i];
    }
    const float end[3] = {start[0] + delta[0], start[1] + delta[1], start[2] + delta[2]};
    const BSP_TRACE_CLIP straight = ClipSegmentToBrushes(m, start, end);
    memcpy(start, straight.end, sizeof straight.end);
    // With no side hit, trace.hitNormal keeps whatever the previous trace left there.
    if (lastSide >= 0 && lastSide < m->brushSideCount)
        memcpy(trace.hitNormal, m->planes[m->brushSides[lastSide].plane].normal,
               sizeof trace.hitNormal);
    // START_INSIDE can only come from the first step; later steps restart from back instead.
    return result;
}

} // namespace

// Must run before any clip, because it fills trace and the brush list that ClipSegmentToBrushes
// reads.
void BeginBspTrace(BSP_MODEL* m, float scale, float radius, const float boxMin[3],
                   const float boxMax[3], const float start[3], const float delta[3]) {
    trace.model = m;
    trace.scale = scale;
    trace.radius = radius;
    for (int i = 0; i < 3; ++i) {
        // The swept bounds cover the box at both ends of the move. With start 0, box -16..16 and
        // delta 100, they run from -16 to 116; with delta -100, from -116 to 16.
        if (delta[i] > 0) {
            trace.low[i] = start[i] + boxMin[i];
            trace.high[i] = start[i] + boxMax[i] + delta[i];
        } else {
            trace.high[i] = start[i] + boxMax[i];
            trace.low[i] = start[i] + boxMin[i] + delta[i];
        }
        trace.lowInt[i] = Truncate(trace.low[i]);
        trace.highInt[i] = Truncate(trace.high[i]);
    }
    trace.brushCount = 0;
    // The visited bits take (brushCount + 7) / 8 bytes, so 20 brushes clear 3 bytes.
    if (m->brushCount > 0) memset(m->traceVisited, 0, (size_t)(m->brushCount + 7) / 8);
    GatherNodeBrushes(0);
}

int32_t BspTraceBrushCount() {
    return trace.brushCount;
}

// A side is axial when its normal is exactly ±1 on one axis and exactly 0 on the other two. Bits 0
// to 2 mark the plus sides and bits 3 to 5 the minus sides. The first side found in each direction
// is kept.
void PrepareBspBrushBoxes(BSP_MODEL* m) {
    for (int32_t i = 0; i < m->brushCount; ++i) {
        const BSP_BRUSH& brush = m->brushes[i];
        BSP_BRUSH_BOX& box = m->brushBoxes[i];
        ZD_CountWorkSteps((uint64_t)brush.sideCount);
        int found = 0;
        for (int32_t k = 0; k < brush.sideCount; ++k) {
            const BSP_PLANE& plane = m->planes[m->brushSides[brush.firstSide + k].plane];
            for (int axis = 0; axis < 3; ++axis) {
                const float* n = plane.normal;
                const bool alongAxis = n[(axis + 1) % 3] == 0 && n[(axis + 2) % 3] == 0;
                if (!alongAxis) continue;
                if (n[axis] == 1.0f && !(found & (1 << axis))) {
                    box.plus[axis] = plane.distance;
                    found |= 1 << axis;
                } else if (n[axis] == -1.0f && !(found & (8 << axis))) {
                    box.minus[axis] = plane.distance;
                    found |= 8 << axis;
                }
            }
        }
        // Only a brush with all six axial sides, 63, gets the quick rejection.
        box.axial = found == 63;
    }
}

// Whether the segment a to b lies wholly beyond one of the brush's axial sides pushed out by the
// radius, computed as the side loop computes that side's distances, so the answer is the same.
bool MissesBrushBox(const BSP_BRUSH_BOX& box, const float a[3], const float b[3], float s,
                    float r) {
    for (int i = 0; i < 3; ++i) {
        // A minus side's normal is -1, so its dot product with a point is the negated coordinate.
        if (a[i] - s * box.plus[i] - r >= 0 && b[i] - s * box.plus[i] - r >= 0) return true;
        if (-a[i] - s * box.minus[i] - r >= 0 && -b[i] - s * box.minus[i] - r >= 0) return true;
    }
    return false;
}

// The result starts at b with fraction 1. Each brush is clipped only against the part still left,
// a to clip.end, so later brushes can only shorten it.
BSP_TRACE_CLIP ClipSegmentToBrushes(const BSP_MODEL* m, const float a[3], const float b[3]) {
    BSP_TRACE_CLIP clip = {{b[0], b[1], b[2]}, 1.0f, -1, 0};
    const float s = trace.scale, r = trace.radius;
    for (int32_t i = 0; i < trace.brushCount; ++i) {
        const int32_t index = m->traceBrushes[i];
        const BSP_BRUSH& brush = m->brushes[index];
        if (m->brushBoxes && m->brushBoxes[index].axial &&
            MissesBrushBox(m->brushBoxes[index], a, clip.end, s, r))
            continue;
        float p[3] = {a[0], a[1], a[2]}, q[3] = {clip.end[0], clip.end[1], clip.end[2]};
        // fq starts at the current fraction, so interpolated fractions stay relative to the whole
        // segment a to b.
        float fp = 0, fq = clip.fraction;
        bool inside = true, missed = false;
        int32_t entered = -1;
        for (int32_t k = 0; k < brush.sideCount && !missed; ++k) {
            const int32_t side = brush.firstSide + k;
            const BSP_PLANE& plane = m->planes[m->brushSides[side].plane];
            // The plane is scaled with the model and pushed out by the radius, which grows the
            // brush by the trace's half-width.
            const float d1 = Dot(plane.normal, p) - s * plane.distance - r;
            const float d2 = Dot(plane.normal, q) - s * plane.distance - r;
            // Both ends lie outside one side, so the segment cannot enter this brush.
            if (d1 >= 0 && d2 >= 0) {
                missed = true;
            } else if (d1 >= 0 || d2 >= 0) {
                // The crossing is where the distance reaches zero: d1 = 3 and d2 = -1 give t =
                // 0.75. An outside start moves p in and records the side entered; otherwise q
                // moves back to the exit.
                const float t = d1 / (d1 - d2);
                float x[3];
                for (int c = 0; c < 3; ++c) x[c] = p[c] + (q[c] - p[c]) * t;
                const float f = fp + (fq - fp) * t;
                if (d1 >= 0) {
                    memcpy(p, x, sizeof p);
                    fp = f;
                    inside = false;
                    entered = side;
                } else {
                    memcpy(q, x, sizeof q);
                    fq = f;
                }
            }
        }
        if (missed) continue;
        // If no side ever had p outside, a starts inside this brush. That ends the clip with
        // fraction 0.
        if (inside) {
            memcpy(clip.end, a, sizeof clip.end);
            clip.fraction = 0;
            clip.side = -1;
            clip.startInside = 1;
            return clip;
        }
        // The entry point becomes the new end, so the nearest brush found so far wins.
        memcpy(clip.end, p, sizeof clip.end);
        clip.fraction = fp;
        clip.side = entered;
    }
    return clip;
}

int32_t TraceBspSegment(BSP_ENTITY* e, float start[3], float end[3], const float boxMin[3],
                        const float boxMax[3], float normal[3]) {
    // Without an entity or model, nothing is written and the trace misses.
    if (!e || !e->model) return BSP_TRACE_MISS;
    bspEngine.currentEntity = e;
    BSP_MODEL* m = e->model;
    // The entity's rotation, made once for the four conversions of a trace.
    ZD_MATRIX rotation;
    if (e->rotation[0] == 0 && e->rotation[1] == 0 && e->rotation[2] == 0)
        ZD_MatrixIdentity(&rotation);
    else
        ZD_MatrixRotation(&rotation, e->rotation[0], e->rotation[1], e->rotation[2]);
    // The points are made relative to the entity, rotated, and have y and z swapped into the
    // model's axes. Afterwards start is left holding the model-space stop with those axes.
    float a[3], b[3];
    const float fromStart[3] = {start[0] - e->position[0], start[1] - e->position[1],
                                start[2] - e->position[2]};
    const float fromEnd[3] = {end[0] - e->position[0], end[1] - e->position[1],
                              end[2] - e->position[2]};
    RotateByMatrix(&rotation, fromStart, a, true);
    RotateByMatrix(&rotation, fromEnd, b, true);
    std::swap(a[1], a[2]);
    std::swap(b[1], b[2]);
    memcpy(start, a, sizeof a);
    const float delta[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // The radius is half the box's width along x.
    BeginBspTrace(m, e->scale, (boxMax[0] - boxMin[0]) * 0.5f, boxMin, boxMax, start, delta);
    const int32_t result = SlideBspMove(m, start, delta);
    // The stop is turned back to world axes and moved by the entity's position, and the normal
    // gets the same swap and rotation without the move.
    const float stop[3] = {start[0], start[2], start[1]};
    RotateByMatrix(&rotation, stop, end, false);
    for (int i = 0; i < 3; ++i) end[i] += e->position[i];
    const float n[3] = {trace.hitNormal[0], trace.hitNormal[2], trace.hitNormal[1]};
    RotateByMatrix(&rotation, n, normal, false);
    return result;
}
