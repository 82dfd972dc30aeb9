// Entities: creation and release, placement, orientation, the world transform's start and
// key-frame posing (slerp of cumulative rotations, Kochanek-Bartels splines for positions and
// scales, blends from a captured pose).
#include "engine/scene/entity.h"

#include <cctype>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/render_links.h"
#include "engine/scene/tnl_data.h"

namespace {

// Rotations between re-orthonormalisations of an entity's orientation.
constexpr int32_t kReorthoInterval = 2000;

// The spline basis last computed, shared by all pose calls (u = -1: none).
struct HermiteCache {
    float u = -1.0f;
    float h[4] = {};
} g_hermite;

// A tracked array of count elements, or null when it would be larger than the tracker's blocks.
void* AllocArray(int32_t count, size_t size) {
    if ((uint64_t)count * size > ZD_MEM_MAX_BLOCK) return nullptr;
    return ZD_MALLOC((int)(count * size));
}

// out = first x second: a point goes through first, then second.
void Product(const ZD_MATRIX* first, const ZD_MATRIX* second, ZD_MATRIX* out) {
    zdMath.ZD_MatrixMultiply(second, first, out);
}

// (a - b) as a float without integer overflow, for key frame differences.
float FrameSpan(int32_t a, int32_t b) {
    return (float)((int64_t)a - (int64_t)b);
}

// The keys i (last at or before f; 0 when f lies before every key) and j = min(i + 1, n - 1) of
// a track of n > 0 keys sorted by frame.
template <typename Key>
void FindKeys(const Key* keys, int32_t n, int32_t f, int32_t* i, int32_t* j) {
    int32_t lo = 0;
    if (n > 1) {
        int32_t hi = n;
        while (hi - lo > 1) {
            int32_t mid = (lo + hi) / 2;
            if (keys[mid].frame > f) {
                hi = mid;
            } else {
                lo = mid;
                if (keys[mid].frame == f) break;
            }
        }
    }
    *i = lo;
    *j = lo + 1 < n ? lo + 1 : n - 1;
}

// The fraction of the way from frame a to frame b at f; 0 when the frames are equal.
float KeyFraction(int32_t f, int32_t a, int32_t b) {
    return a == b ? 0.0f : FrameSpan(f, a) / FrameSpan(b, a);
}

// The four Hermite weights at u, recomputed only when u changes.
const float* HermiteWeights(float u) {
    if (u != g_hermite.u) {
        float u2 = u * u, u3 = u2 * u;
        g_hermite.h[1] = 3 * u2 - 2 * u3;
        g_hermite.h[0] = 1 - g_hermite.h[1];
        g_hermite.h[2] = u3 - 2 * u2 + u;
        g_hermite.h[3] = u3 - u2;
        g_hermite.u = u;
    }
    return g_hermite.h;
}

// Normalises the columns of the orientation's 3x3 part and makes them perpendicular again.
void Reorthonormalise(ZD_MATRIX* o) {
    float* m = o->m;
    ZD_VECTOR c1 = {m[1], m[5], m[9]}, c2 = {m[2], m[6], m[10]}, c0;
    zdMath.ZD_Normalize(&c2);
    zdMath.ZD_Normalize(&c1);
    zdMath.ZD_VectorCross(&c0, &c1, &c2);
    zdMath.ZD_VectorCross(&c1, &c2, &c0);
    const ZD_VECTOR* columns[3] = {&c0, &c1, &c2};
    for (int c = 0; c < 3; ++c) {
        m[c] = columns[c]->x;
        m[4 + c] = columns[c]->y;
        m[8 + c] = columns[c]->z;
    }
}

// Makes the object's rotation keys cumulative: absolute k = absolute k-1 (x) delta k.
void AccumulateRotationKeys(ZD_OBJECT* obj) {
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        ZD_SEGMENT* seg = &obj->segments[s];
        if (seg->rotationKeyCount <= 0 || !seg->rotationKeys) continue;
        ZD_ROTATION_KEY* keys = seg->rotationKeys;
        keys[0].absolute = keys[0].delta;
        for (int32_t k = 1; k < seg->rotationKeyCount; ++k)
            zdMath.ZD_QuatMultiply(&keys[k].absolute, &keys[k - 1].absolute, &keys[k].delta);
    }
}

// A captured pose to blend from (null: no blend) and where to capture the key pose (null each:
// nothing captured).
struct PoseBlend {
    const ZD_QUATERNION* rotations;
    const ZD_VECTOR* positions;
    const ZD_VECTOR* scales;
    float f;
};
struct PoseCapture {
    ZD_QUATERNION* rotations;
    ZD_VECTOR* positions;
    ZD_VECTOR* scales;
};

// The frame a segment's tracks are read at: the frame itself within the tracks, else wrapped
// (looping segments) or held at the end.
int32_t EffectiveFrame(const ZD_SEGMENT* seg, int32_t frame) {
    int32_t length = 0;
    if (seg->rotationKeyCount > 0) length = seg->rotationKeys[seg->rotationKeyCount - 1].frame;
    if (seg->positionKeyCount > 0 && seg->positionKeys[seg->positionKeyCount - 1].frame > length)
        length = seg->positionKeys[seg->positionKeyCount - 1].frame;
    if (seg->scaleKeyCount > 0 && seg->scaleKeys[seg->scaleKeyCount - 1].frame > length)
        length = seg->scaleKeys[seg->scaleKeyCount - 1].frame;
    if (frame <= length || length <= 0) return frame;
    return (seg->flags & ZD_SEGMENT_LOOP_KEYS) ? frame % length : length;
}

// The value of a position or scale track of n keys at frame f, captured into captured[s] and
// then blended from from[s] by blendF where those arrays are given.
void TrackValue(const ZD_VECTOR_KEY* keys, int32_t n, int32_t f, int32_t s, const ZD_VECTOR* from,
                float blendF, ZD_VECTOR* captured, float out[3]) {
    int32_t i, j;
    FindKeys(keys, n, f, &i, &j);
    ZD_InterpolateKey(keys, f, i, j, out, n - 1);
    if (captured) captured[s] = {out[0], out[1], out[2]};
    if (!from) return;
    const float start[3] = {from[s].x, from[s].y, from[s].z};
    for (int c = 0; c < 3; ++c) out[c] = start[c] + blendF * (out[c] - start[c]);
}

// Poses every segment of the entity at the frame, blending from and capturing into the arrays
// given.
void PoseEntity(ZD_ENTITY* e, int32_t frame, const PoseBlend* blend, const PoseCapture* capture) {
    if (!e || !e->object || !e->transforms) return;
    g_hermite.u = -1.0f;
    ZD_OBJECT* obj = e->object;
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        ZD_SEGMENT* seg = &obj->segments[s];
        ZD_SEGMENT_TRANSFORM* t = &e->transforms[s];
        int32_t f = EffectiveFrame(seg, frame);
        int32_t i, j;
        if (seg->rotationKeyCount > 0) {
            const ZD_ROTATION_KEY* keys = seg->rotationKeys;
            FindKeys(keys, seg->rotationKeyCount, f, &i, &j);
            // Before the first key the fraction is negative and the slerp extrapolates.
            float u = KeyFraction(f, keys[i].frame, keys[j].frame);
            ZD_QUATERNION q, r;
            ZD_QuatSlerp(&q, &keys[i].absolute, &keys[j].absolute, u, 0);
            if (capture && capture->rotations) capture->rotations[s] = q;
            if (blend && blend->rotations)
                q = *ZD_QuatSlerp(&r, &blend->rotations[s], &q, blend->f, 0);
            ZD_QuatToMatrix(&q, &t->rotation);
        }
        float v[3];
        if (seg->positionKeyCount > 0) {
            TrackValue(seg->positionKeys, seg->positionKeyCount, f, s, blend ? blend->positions : nullptr,
                       blend ? blend->f : 0, capture ? capture->positions : nullptr, v);
            ZD_SetSegmentPosition(e, s, v[0] - seg->pivot[0], v[1] - seg->pivot[1],
                                  v[2] - seg->pivot[2]);
        }
        if (seg->scaleKeyCount > 0) {
            TrackValue(seg->scaleKeys, seg->scaleKeyCount, f, s, blend ? blend->scales : nullptr,
                       blend ? blend->f : 0, capture ? capture->scales : nullptr, v);
            ZD_SetSegmentScale(e, s, v[0], v[1], v[2]);
        }
    }
}

} // namespace

ZD_ENTITY* ZD_CreateEntity(ZD_OBJECT* obj, const char* name) {
    if (!obj) return nullptr;
    ZD_ENTITY* e = (ZD_ENTITY*)ZD_MALLOC(sizeof(ZD_ENTITY));
    if (!e) return nullptr;
    ZD_MatrixIdentity(&e->orientation);
    e->object = obj;
    int32_t count = obj->segments && obj->segmentCount > 0 ? obj->segmentCount : 0;
    bool failed = false;
    if (name) {
        size_t length = strlen(name);
        e->name = (char*)ZD_MALLOC(length + 1);
        if (e->name) {
            for (size_t k = 0; k < length; ++k) e->name[k] = (char)tolower((unsigned char)name[k]);
        } else {
            failed = true;
        }
    }
    if (!failed)
        e->transforms = (ZD_SEGMENT_TRANSFORM*)AllocArray(count, sizeof(ZD_SEGMENT_TRANSFORM));
    if (e->transforms) e->perSegment = (int32_t*)AllocArray(count, sizeof(int32_t));
    if (failed || !e->transforms || !e->perSegment) {
        // Nothing half-made reaches the caller.
        if (e->name) ZD_FREE(e->name);
        if (e->transforms) ZD_FREE(e->transforms);
        if (e->perSegment) ZD_FREE(e->perSegment);
        ZD_FREE(e);
        return nullptr;
    }
    for (int32_t s = 0; s < count; ++s) {
        ZD_SEGMENT_TRANSFORM* t = &e->transforms[s];
        ZD_MatrixIdentity(&t->rotation);
        memcpy(t->position, &obj->segments[s].local.m[12], sizeof(t->position));
        t->scale[0] = t->scale[1] = t->scale[2] = 1;
    }
    e->scale[0] = e->scale[1] = e->scale[2] = 1;
    if (obj->lastKeyFrame >= 0) {
        AccumulateRotationKeys(obj);
        ZD_SetEntityFrame(e, 0);
    }
    if (obj->tnl && count > 0 && obj->tnl[0].collapseMap && zdRenderLinks.createEntityTnl) {
        zdRenderLinks.createEntityTnl(e);
        if (zdRenderLinks.updateEntityLOD) zdRenderLinks.updateEntityLOD(e, 0);
    }
    return e;
}

void ZD_FreeEntity(ZD_ENTITY* e) {
    if (!e) return;
    if (e->indexSets[0] && zdRenderLinks.freeEntityTnl) zdRenderLinks.freeEntityTnl(e);
    if (e->perSegment) ZD_FREE(e->perSegment);
    if (e->transforms) ZD_FREE(e->transforms);
    if (e->name) ZD_FREE(e->name);
    memset(e, 0, sizeof(*e));
    ZD_FREE(e);
}

void ZD_MoveEntity(ZD_ENTITY* e, float dx, float dy, float dz) {
    e->position[0] += dx;
    e->position[1] += dy;
    e->position[2] += dz;
}

void ZD_SetEntityPosition(ZD_ENTITY* e, float x, float y, float z) {
    e->position[0] = x;
    e->position[1] = y;
    e->position[2] = z;
}

void ZD_RotateEntity(ZD_ENTITY* e, float dx, float dy, float dz) {
    e->angles[0] += dx;
    e->angles[1] += dy;
    e->angles[2] += dz;
    ZD_MATRIX rx, ry, rz, zx, zxy, turned;
    ZD_MatrixRotation(&rx, dx, 0, 0);
    ZD_MatrixRotation(&ry, 0, dy, 0);
    ZD_MatrixRotation(&rz, 0, 0, dz);
    Product(&rz, &rx, &zx);
    Product(&zx, &ry, &zxy);
    Product(&zxy, &e->orientation, &turned);
    e->orientation = turned;
    if (--e->reorthoCountdown <= 0) {
        Reorthonormalise(&e->orientation);
        e->reorthoCountdown = kReorthoInterval;
    }
}

void ZD_SetEntityRotation(ZD_ENTITY* e, float ax, float ay, float az) {
    ZD_MatrixRotation(&e->orientation, ax, ay, az);
    e->angles[0] = ax;
    e->angles[1] = ay;
    e->angles[2] = az;
}

void ZD_ScaleEntity(ZD_ENTITY* e, float sx, float sy, float sz) {
    e->scale[0] *= sx;
    e->scale[1] *= sy;
    e->scale[2] *= sz;
}

void ZD_SetEntityScale(ZD_ENTITY* e, float sx, float sy, float sz) {
    e->scale[0] = sx;
    e->scale[1] = sy;
    e->scale[2] = sz;
}

void ZD_TransformEntity(ZD_ENTITY* e) {
    if (!e || (e->flags & ZD_ENTITY_FROZEN) || !e->object || !e->object->segments) return;
    ZD_MATRIX scale, translation, a, b, world;
    ZD_MatrixScale(&scale, e->scale[0], e->scale[1], e->scale[2]);
    ZD_MatrixTranslation(&translation, e->position[0], e->position[1], e->position[2]);
    Product(&scale, &e->orientation, &a);
    Product(&a, &translation, &b);
    Product(&b, &zdEngine.worldTransform, &world);
    ZD_OBJECT* obj = e->object;
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        ZD_SEGMENT* seg = &obj->segments[s];
        if (seg->flags & ZD_SEGMENT_HAS_PARENT) continue;
        auto transform = (seg->flags & ZD_SEGMENT_FACING) ? zdRenderLinks.transformBillboardSegment
                                                          : zdRenderLinks.transformSegmentTree;
        if (transform) transform(e, seg, &world, &e->orientation, &zdCameraState.viewMatrix);
    }
}

void ZD_SetEntityFrame(ZD_ENTITY* e, int32_t frame) {
    PoseEntity(e, frame, nullptr, nullptr);
}

void ZD_InterpolateKey(const ZD_VECTOR_KEY* keys, int32_t f, int32_t i, int32_t j, float out[3],
                       int32_t last) {
    if (last == 0) {
        memcpy(out, keys[0].value, 3 * sizeof(float));
        return;
    }
    const ZD_VECTOR_KEY &ki = keys[i], &kj = keys[j];
    float u = KeyFraction(f, ki.frame, kj.frame);
    if (kj.flags & ZD_KEY_LINEAR) {
        for (int c = 0; c < 3; ++c) out[c] = ki.value[c] + u * (kj.value[c] - ki.value[c]);
        return;
    }
    const float* h = HermiteWeights(u);
    float span = FrameSpan(kj.frame, ki.frame);
    float a0 = (1 - ki.tension) * (1 + ki.continuity) * (1 + ki.bias);
    float b0 = (1 - ki.tension) * (1 - ki.continuity) * (1 - ki.bias);
    float a1 = (1 - kj.tension) * (1 + kj.continuity) * (1 - kj.bias);
    float b1 = (1 - kj.tension) * (1 - kj.continuity) * (1 + kj.bias);
    // Keys sharing a frame give a zero span around them: their tangent is 0, not a division by
    // zero.
    float outSpan = i > 0 ? FrameSpan(kj.frame, keys[i - 1].frame) : 0;
    float inSpan = j < last ? FrameSpan(keys[j + 1].frame, ki.frame) : 0;
    for (int c = 0; c < 3; ++c) {
        float pi = ki.value[c], pj = kj.value[c];
        float outgoing, incoming;
        if (i == 0)
            outgoing = 0.5f * (a0 + b0) * (pj - pi);
        else
            outgoing = outSpan == 0
                           ? 0
                           : (a0 * (pi - keys[i - 1].value[c]) + b0 * (pj - pi)) * span / outSpan;
        if (j == last)
            incoming = 0.5f * (a1 + b1) * (pj - pi);
        else
            incoming = inSpan == 0
                           ? 0
                           : (a1 * (keys[j + 1].value[c] - pj) + b1 * (pj - pi)) * span / inSpan;
        out[c] = h[0] * pi + h[1] * pj + h[2] * outgoing + h[3] * incoming;
    }
}

void ZD_GetEntityFramePose(ZD_ENTITY* e, int32_t frame, ZD_QUATERNION* rotations,
                           ZD_VECTOR* positions, ZD_VECTOR* scales) {
    PoseCapture capture = {rotations, positions, scales};
    PoseEntity(e, frame, nullptr, &capture);
}

void ZD_BlendEntityFrame(ZD_ENTITY* e, int32_t frame, const ZD_QUATERNION* rotations,
                         const ZD_VECTOR* positions, const ZD_VECTOR* scales, float f) {
    PoseBlend blend = {rotations, positions, scales, f};
    PoseEntity(e, frame, &blend, nullptr);
}
