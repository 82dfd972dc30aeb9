// Scene-camera key playback, the camera's name and the image depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/scene/entity.h"
#include "import/camera_keys.h"

namespace {

// A key whose every channel holds `value` (the field of view and roll too).
ZD_CAMERA_KEY Key(int32_t frame, float value, int32_t flags = 0) {
    ZD_CAMERA_KEY k = {};
    k.frame = frame;
    k.flags = flags;
    for (int i = 0; i < 3; i++) k.position[i] = k.target[i] = value;
    k.fov = k.roll = value;
    return k;
}

class CameraKeysTest : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        cam = ZD_CAMERA{};
        cam.position[0] = cam.target[0] = -7;
        cam.fov = cam.roll = -7;
    }
    void TearDown() override {
        if (cam.name) ZD_FREE(cam.name);
        ZD_MemShutdown();
    }
    void Track(std::vector<ZD_CAMERA_KEY> track) {
        keys = std::move(track);
        cam.keys = keys.data();
        cam.keyCount = (int32_t)keys.size();
    }
    // Poses the camera and checks that every channel equals `value`.
    void ExpectAt(int32_t frame, float value, const char* what) {
        ZD_SetCameraFrame(&cam, frame);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(cam.position[i], value, 1e-4) << what << " frame " << frame;
            EXPECT_NEAR(cam.target[i], value, 1e-4) << what << " frame " << frame;
        }
        EXPECT_NEAR(cam.fov, value, 1e-4) << what << " frame " << frame;
        EXPECT_NEAR(cam.roll, value, 1e-4) << what << " frame " << frame;
    }
    ZD_CAMERA cam;
    std::vector<ZD_CAMERA_KEY> keys;
};

TEST_F(CameraKeysTest, HermiteBasisAndLerp) {
    float h[4];
    ZD_HermiteBasis(0.5f, &h[0], &h[1], &h[2], &h[3]);
    EXPECT_FLOAT_EQ(h[0], 0.5f);
    EXPECT_FLOAT_EQ(h[1], 0.5f);
    EXPECT_FLOAT_EQ(h[2], 0.125f);
    EXPECT_FLOAT_EQ(h[3], -0.125f);
    EXPECT_EQ(zdHermite.t, 0.5f);
    ZD_HermiteBasis(0.0f, &h[0], &h[1], &h[2], &h[3]);
    EXPECT_EQ(h[0], 1.0f);
    EXPECT_EQ(h[1] + h[2] + h[3], 0.0f);
    EXPECT_EQ(ZD_Lerp(2, 6, 0.25f), 3.0f);
}

TEST_F(CameraKeysTest, NoKeysLeaveTheCameraAlone) {
    ZD_SetCameraFrame(&cam, 10);
    EXPECT_EQ(cam.position[0], -7.0f);
    EXPECT_EQ(cam.roll, -7.0f);
    ZD_SetCameraFrame(nullptr, 10);
}

TEST_F(CameraKeysTest, OneKeyHoldsItsValues) {
    Track({Key(20, 3)});
    ExpectAt(0, 3, "before");
    ExpectAt(500, 3, "after");
}

// Constant speed through unevenly spaced keys stays constant: the tangents are scaled by the
// spans around each key.
TEST_F(CameraKeysTest, SplineKeepsConstantSpeedThroughUnevenKeys) {
    Track({Key(0, 0), Key(10, 10), Key(40, 40), Key(50, 50)});
    for (int32_t f : {0, 3, 5, 10, 17, 25, 39, 44, 50}) ExpectAt(f, (float)f, "constant speed");
}

TEST_F(CameraKeysTest, TwoKeysMeetHalfWay) {
    Track({Key(0, 10), Key(100, 30)});
    ExpectAt(50, 20, "midpoint");
    ExpectAt(0, 10, "start");
    ExpectAt(100, 30, "end");
}

// Full tension flattens the tangents: the track eases in and out.
TEST_F(CameraKeysTest, TensionEasesInAndOut) {
    ZD_CAMERA_KEY a = Key(0, 0), b = Key(100, 64);
    a.tension = b.tension = 1;
    Track({a, b});
    ExpectAt(25, 64 * 0.15625f, "eased");
    ExpectAt(50, 32, "middle");
}

TEST_F(CameraKeysTest, LinearFlagOnTheEndKeyMakesItsSpanLinear) {
    ZD_CAMERA_KEY a = Key(0, 0), b = Key(100, 64, ZD_KEY_LINEAR);
    a.tension = b.tension = 1; // would ease without the flag
    Track({a, b, Key(200, 0)});
    ExpectAt(25, 16, "linear span");
    ZD_SetCameraFrame(&cam, 150);
    EXPECT_GT(cam.roll, 32.0f); // the next span is a spline again
}

TEST_F(CameraKeysTest, FramesPastTheLastKeyLoopOrHold) {
    Track({Key(0, 0), Key(100, 100)});
    cam.flags = ZD_CAMERA_LOOP_KEYS;
    ExpectAt(130, 30, "loop");
    ExpectAt(200, 0, "loop to the start");
    cam.flags = 0;
    ExpectAt(130, 100, "hold");
    // A looping track whose last key sits at frame 0 stays there.
    Track({Key(0, 5)});
    cam.flags = ZD_CAMERA_LOOP_KEYS;
    ExpectAt(77, 5, "loop of one frame");
}

// A track that ends on two keys of one frame: at its end the span and the factor before it are
// both empty, which gives the key's value instead of 0 / 0.
TEST_F(CameraKeysTest, KeysOnOneFrameGiveNumbers) {
    Track({Key(0, 0), Key(10, 10), Key(10, 20)});
    for (int32_t f : {0, 5, 10, 15}) {
        ZD_SetCameraFrame(&cam, f);
        EXPECT_TRUE(std::isfinite(cam.position[0])) << f;
        EXPECT_TRUE(std::isfinite(cam.fov)) << f;
    }
    ExpectAt(10, 20, "the last key");
    ExpectAt(15, 20, "held at the last key");
}

TEST_F(CameraKeysTest, TargetFromAnEntitySegment) {
    ZD_SEGMENT segments[2] = {};
    ZD_OBJECT obj = {};
    obj.segments = segments;
    obj.segmentCount = 2;
    ZD_SEGMENT_TRANSFORM transforms[2] = {};
    transforms[1].position[0] = 100;
    transforms[1].position[2] = -5;
    ZD_ENTITY entity = {};
    entity.object = &obj;
    entity.transforms = transforms;
    Track({Key(0, 0), Key(10, 10)});
    cam.flags = ZD_CAMERA_TARGET_SEGMENT;
    cam.targetEntity = &entity;
    cam.reserved[1] = 1;
    ZD_SetCameraFrame(&cam, 5);
    EXPECT_NEAR(cam.position[0], 5, 1e-4);
    EXPECT_NEAR(cam.fov, 5, 1e-4);
    EXPECT_EQ(cam.target[0], 100.0f);
    EXPECT_EQ(cam.target[2], -5.0f);
    // A segment index the object lacks, or no entity: the keys give the target.
    for (int32_t index : {2, -1}) {
        cam.reserved[1] = index;
        ExpectAt(5, 5, "missing segment");
    }
    cam.reserved[1] = 1;
    cam.targetEntity = nullptr;
    ExpectAt(5, 5, "no entity");
}

TEST_F(CameraKeysTest, NamesAreLowerCasedCopiesOfAtMost31Characters) {
    std::string name = "Camera_With_A_Name_Of_Forty_Characters!!";
    ASSERT_EQ(name.size(), 40u);
    const std::string original = name;
    ZD_SetCameraName(&cam, name.c_str());
    EXPECT_STREQ(cam.name, "camera_with_a_name_of_forty_cha");
    EXPECT_EQ(name, original); // the caller's string is not cut
    ZD_SetCameraName(&cam, "Short");
    EXPECT_STREQ(cam.name, "short");
    ZD_SetCameraName(&cam, "");
    EXPECT_EQ(cam.name, nullptr);
    ZD_SetCameraName(&cam, nullptr);
    EXPECT_EQ(cam.name, nullptr);
    ZD_SetCameraName(nullptr, "x");
    EXPECT_EQ(ZD_MemBlockCount(), 0);
}

TEST_F(CameraKeysTest, ImageDepth) {
    zdEngine.textureRectDepth = 1;
    ZD_SetImageDepth(11);
    EXPECT_FLOAT_EQ(zdEngine.textureRectDepth, 1.0f / 11);
    ZD_SetImageDepth(0);
    ZD_SetImageDepth(-3);
    EXPECT_FLOAT_EQ(zdEngine.textureRectDepth, 1.0f / 11);
    zdEngine.textureRectDepth = 1;
}

} // namespace
