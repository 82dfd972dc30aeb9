// Motion data harness helpers.
#include "motion_fuzz.h"

#include <cstring>

#include "chars/character_types.h"
#include "engine/core/memory.h"
#include "engine/math/math_table.h"
#include "fuzz_support.h"

namespace {

// These objects are static and never allocated, so they stay out of the tracker's block count;
// MotionFuzzSetUp fills them in once.
ZD_SEGMENT g_meshSegments[2];
ZD_SEGMENT g_boneSegments[3];
ZD_OBJECT g_mesh;
ZD_OBJECT g_bones;
CHR_LAYER g_layer;
CHR_TYPE g_type;

template <typename Key> void CheckRising(const Key* keys, int32_t count) {
    for (int32_t i = 1; i < count; ++i) FUZZ_CHECK(keys[i].frame > keys[i - 1].frame);
}

// Key-track data of a file of `size` bytes: counts within the file, names terminated, frames
// rising. Frees the data.
void CheckKeyData(CHR_MOTION_DATA* data, size_t size) {
    // These are the bytes per key in each file kind: ANB takes 20 for a rotation and 16 for a
    // position or scale, and ANM takes 42 and 38. On top of a fixed 7, each motion adds 33 and
    // each track 12. An ANB motion with one track of two rotations and one position needs 7 + 33 +
    // 12 + 40 + 16 = 108 bytes.
    const long long rotationSize = data->bones ? 20 : 42, vectorSize = data->bones ? 16 : 38;
    long long bytes = 7;
    FUZZ_CHECK(data->motionCount >= 0);
    for (int32_t m = 0; m < data->motionCount; ++m) {
        const CHR_MOTION_KEYS& motion = data->motions[m];
        FUZZ_CHECK(memchr(motion.name, 0, sizeof(motion.name)) != nullptr);
        FUZZ_CHECK(motion.trackCount >= 0);
        bytes += 33;
        for (int32_t t = 0; t < motion.trackCount; ++t) {
            const CHR_MOTION_TRACK& track = motion.tracks[t];
            // This is counted only when the three kinds together hold more than one key.
            if (track.rotationCount + track.positionCount + track.scaleCount > 1)
                FuzzReached("a track of keys");
            bytes += 12 + track.rotationCount * rotationSize +
                     (track.positionCount + track.scaleCount) * vectorSize;
            if (data->bones) {
                CheckRising(track.boneRotations, track.rotationCount);
                CheckRising(track.bonePositions, track.positionCount);
                CheckRising(track.boneScales, track.scaleCount);
                // Only rotations and scales are held to the data's maxima.
                FUZZ_CHECK(track.rotationCount <= data->maxRotationKeys);
                FUZZ_CHECK(track.scaleCount <= data->maxScaleKeys);
            } else {
                CheckRising(track.rotationKeys, track.rotationCount);
                CheckRising(track.positionKeys, track.positionCount);
                CheckRising(track.scaleKeys, track.scaleCount);
            }
        }
    }
    // The counts read can claim no more keys than the file has bytes for.
    FUZZ_CHECK(bytes <= (long long)size);
    // The data is freed here, so CheckNothingLeft then finds the tracker empty.
    CHR_FreeMotionData(data);
}

} // namespace

void MotionFuzzSetUp() {
    // The statics are wired up once, but every call still clears the last load error and begins
    // the input's cost.
    static bool done = false;
    if (!done) {
        FuzzSetUp();
        ZD_InstallMathSet(false);
        g_meshSegments[0].vertexCount = 2;
        g_meshSegments[1].vertexCount = 1;
        g_mesh.segments = g_meshSegments;
        g_mesh.segmentCount = 2;
        g_bones.segments = g_boneSegments;
        g_bones.segmentCount = 3;
        g_layer.animationType = CHR_ANIM_MRP;
        g_layer.mesh = &g_mesh;
        g_type.numLayers = 1;
        g_type.layers = &g_layer;
        // The global type table points at the one static type, so nothing of it is freed or
        // counted.
        chrTypes.types = &g_type;
        chrTypes.capacity = 1;
        chrTypes.count = 1;
        done = true;
    }
    CHR_ClearLoadError();
    FuzzBeginCost();
}

void WriteMotionInput(const char* name, const uint8_t* data, size_t size) {
    FuzzWriteFile(name, data, size);
}

void CheckRefused(const char* name) {
    FUZZ_CHECK(chrLoadError.message[0] != 0);
    FUZZ_CHECK(strcmp(chrLoadError.file, name) == 0);
}

ZD_OBJECT* FuzzMesh() {
    return &g_mesh;
}

ZD_OBJECT* FuzzBones() {
    return &g_bones;
}

void CheckNothingLeft(size_t size) {
    FuzzCheckCost(size);
    FUZZ_CHECK(ZD_MemBlockCount() == 0);
}

void RunKeyInput(const uint8_t* data, size_t size, bool bones) {
    MotionFuzzSetUp();
    const char* name = bones ? "input.anb" : "input.anm";
    WriteMotionInput(name, data, size);
    CHR_MOTION_DATA* keys = nullptr;
    int read = bones ? CHR_LoadANB(&keys, name) : CHR_LoadANM(&keys, name);
    // A nonzero read must come with keys, and a zero read must come without them.
    FUZZ_CHECK(read == (keys != nullptr));
    if (keys) {
        FuzzReached("key tracks read");
        CheckKeyData(keys, size);
    } else {
        CheckRefused(name);
    }
    CheckNothingLeft(size);
}
