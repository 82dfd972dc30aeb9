// Scene-camera key playback, the camera's name and the image depth.
#include "import/camera_keys.h"

#include <cctype>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/scene/entity.h"

ZD_HERMITE_CACHE zdHermite = {-1.0f, {0, 0, 0, 0}};

namespace {

// The eight interpolated channels of a key: position x, y, z, target x, y, z, field of view,
// roll.
constexpr int kChannels = 8;

// Channel indices 0-2 read the position, 3-5 the target, 6 the field of view and 7 (or any larger
// index) the roll, so the loops below can treat a key as eight floats in that order.
float Channel(const ZD_CAMERA_KEY& key, int c) {
    if (c < 3) return key.position[c];
    if (c < 6) return key.target[c - 3];
    return c == 6 ? key.fov : key.roll;
}

// Δ / span, or 0 when the span is empty (keys that share a frame).
float SpanFactor(float delta, int32_t span) {
    return span != 0 ? delta / (float)span : 0.0f;
}

// The target segment's position when the camera takes its target from an entity, else null.
const float* SegmentTarget(const ZD_CAMERA* cam) {
    // The segment is looked up only with the flag set. An entity without an object or transforms,
    // or a segment index (kept in reserved[1]) outside the object's segment count, returns null,
    // and the caller then uses the interpolated target.
    if (!(cam->flags & ZD_CAMERA_TARGET_SEGMENT)) return nullptr;
    const ZD_ENTITY* e = cam->targetEntity;
    const int32_t index = cam->reserved[1];
    if (!e || !e->object || !e->transforms || index < 0 || index >= e->object->segmentCount)
        return nullptr;
    // The pointer aims into the entity's transform array. ZD_EvalCameraKeys copies from it at
    // once.
    return e->transforms[index].position;
}

} // namespace

void ZD_HermiteBasis(float t, float* h1, float* h2, float* h3, float* h4) {
    const float t2 = t * t, t3 = t2 * t;
    *h1 = 2 * t3 - 3 * t2 + 1;
    *h2 = 3 * t2 - 2 * t3;
    *h3 = t3 - 2 * t2 + t;
    *h4 = t3 - t2;
    zdHermite.t = t;
    zdHermite.h[0] = *h1;
    zdHermite.h[1] = *h2;
    zdHermite.h[2] = *h3;
    zdHermite.h[3] = *h4;
}

float ZD_Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

void ZD_EvalCameraKeys(const ZD_CAMERA* cam, int32_t frame, int32_t a, int32_t b, float position[3],
                       float target[3], float* fov, float* roll, int32_t last) {
    const ZD_CAMERA_KEY* keys = cam->keys;
    float out[kChannels];
    // A track with one key (last 0) has nothing to interpolate, so that key's values are used at
    // every frame.
    if (last == 0) {
        for (int c = 0; c < kChannels; c++) out[c] = Channel(keys[0], c);
    } else {
        const ZD_CAMERA_KEY &ka = keys[a], &kb = keys[b];
        const int32_t span = kb.frame - ka.frame;
        const float delta = (float)span;
        // t is the frame's place in the span. Keys at frames 10 and 30 with frame 15 give t =
        // 0.25. Keys that share a frame give t = 0, which yields key a's values.
        const float t = span != 0 ? (float)(frame - ka.frame) / delta : 0.0f;
        // The linear flag is read from the later key b, so it governs the segment that leads into
        // that key.
        if (kb.flags & ZD_KEY_LINEAR) {
            for (int c = 0; c < kChannels; c++) out[c] = ZD_Lerp(Channel(ka, c), Channel(kb, c), t);
        } else {
            // The basis is recomputed only when t differs from the cached one. ZD_HermiteBasis
            // stores the new basis in zdHermite, and h reads it from there.
            if (t != zdHermite.t) {
                float h[4];
                ZD_HermiteBasis(t, &h[0], &h[1], &h[2], &h[3]);
            }
            const float* h = zdHermite.h;
            // Tension, continuity and bias weight the two chord differences that make each key's
            // tangent. With all three at 0, every weight is 1.
            const float wa1 = (1 - ka.tension) * (1 + ka.continuity) * (1 + ka.bias);
            const float wa2 = (1 - ka.tension) * (1 - ka.continuity) * (1 - ka.bias);
            const float wb1 = (1 - kb.tension) * (1 - kb.continuity) * (1 + kb.bias);
            const float wb2 = (1 - kb.tension) * (1 + kb.continuity) * (1 - kb.bias);
            // The first and last keys have no outer neighbour. Their tangent falls back to half
            // the summed weights times the chord, so with zero TCB values ra = d.
            const bool firstA = a == 0, lastB = b == last;
            // ea and eb scale the neighbour-based tangents by this span over the frames spanned by
            // the two intervals around the key. Keys that all share one frame give 0 through
            // SpanFactor.
            const float ea = firstA ? 0.0f : SpanFactor(delta, kb.frame - keys[a - 1].frame);
            const float eb = lastB ? 0.0f : SpanFactor(delta, keys[b + 1].frame - ka.frame);
            for (int c = 0; c < kChannels; c++) {
                const float pa = Channel(ka, c), pb = Channel(kb, c), d = pb - pa;
                const float ra = firstA ? (wa1 + wa2) * d * 0.5f
                                        : (d * wa2 + (pa - Channel(keys[a - 1], c)) * wa1) * ea;
                const float rb = lastB ? (wb1 + wb2) * d * 0.5f
                                       : (d * wb1 + (Channel(keys[b + 1], c) - pb) * wb2) * eb;
                // At t = 0 the basis is (1, 0, 0, 0) and the result is key a's value; at t = 1 it
                // is (0, 1, 0, 0) and the result is key b's value.
                out[c] = h[0] * pa + h[1] * pb + h[2] * ra + h[3] * rb;
            }
        }
    }
    memcpy(position, out, 3 * sizeof(float));
    const float* segmentTarget = SegmentTarget(cam);
    memcpy(target, segmentTarget ? segmentTarget : out + 3, 3 * sizeof(float));
    *fov = out[6];
    *roll = out[7];
}

void ZD_SetCameraFrame(ZD_CAMERA* cam, int32_t frame) {
    // Each pose starts with the cache marked as holding no basis.
    zdHermite.t = -1.0f;
    if (!cam || cam->keyCount <= 0 || !cam->keys) return;
    const int32_t n = cam->keyCount;
    const int32_t lastFrame = cam->keys[n - 1].frame;
    // With the loop flag, a last key at frame 100 and frame 250 give frame 50. Without the flag,
    // frame 250 poses at 100. A last key at frame 0 always gives frame 0.
    if (frame > lastFrame) {
        if (cam->flags & ZD_CAMERA_LOOP_KEYS)
            frame = lastFrame != 0 ? frame % lastFrame : 0;
        else
            frame = lastFrame;
    }
    int32_t a = 0, b = 0;
    if (n > 1) {
        while (a + 1 < n && cam->keys[a + 1].frame <= frame) a++;
        // Past the last key, b equals a, so the span and t are 0 and the pose is that key's
        // values.
        b = a + 1 < n ? a + 1 : n - 1;
    }
    float position[3], target[3], fov, roll;
    ZD_EvalCameraKeys(cam, frame, a, b, position, target, &fov, &roll, n - 1);
    memcpy(cam->position, position, sizeof(position));
    memcpy(cam->target, target, sizeof(target));
    cam->fov = fov;
    cam->roll = roll;
}

void ZD_SetCameraName(ZD_CAMERA* cam, const char* name) {
    if (!cam) return;
    if (cam->name) ZD_FREE(cam->name);
    cam->name = nullptr;
    // A null or empty name leaves the camera unnamed once the old name is freed. strnlen stops at
    // 31 characters.
    const size_t length = name ? strnlen(name, 31) : 0;
    if (length == 0) return;
    cam->name = (char*)ZD_MALLOC(length + 1);
    // A failed allocation also leaves the camera unnamed.
    if (!cam->name) return;
    for (size_t i = 0; i < length; i++) cam->name[i] = (char)tolower((unsigned char)name[i]);
    cam->name[length] = 0;
}

void ZD_SetImageDepth(float z) {
    // The reciprocal is stored, so z = 4 gives a depth of 0.25. A NaN z fails the test too and
    // keeps the old depth.
    if (z > 0.0f) zdEngine.textureRectDepth = 1.0f / z;
}
