// The scenes of the object frame benchmarks drawn on any number of raster threads: every frame
// must be the one a single thread draws, in colour and depth.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/d3d8/software_device.h"

#include "zdtest/object_frame_scene.h"
#include "zdtest/small_triangles_scene.h"
#include "zdtest/thread_identity.h"

namespace {

// A 4 x 2 frame whose depth at (2, 1) is other with four threads than with any other number.
std::vector<DrawnFrame> FrameMarkedByFourThreads() {
    DrawnFrame frame;
    frame.width = 4, frame.height = 2;
    frame.colour.assign(8, 0xFF102030);
    frame.depth.assign(8, 0.5f);
    if (ZdRasterThreads() == 4) frame.depth[6] = 0.25f;
    return {frame};
}

// The check itself: a single value that the number of threads changes fails it, and the failure
// says how many values differ and where the first one is.
TEST(ThreadIdentityCheck, CatchesOneValueThatTheNumberOfThreadsChanges) {
    EXPECT_NONFATAL_FAILURE(ExpectSameOnAnyNumberOfThreads(FrameMarkedByFourThreads),
                            "1 values differ, the first at (2, 1)");
}

struct ObjectFrameCase {
    const char* name;
    float depth;
    bool hardware;
};

class ObjectFrameOnThreads : public testing::TestWithParam<ObjectFrameCase> {};

// The 50,000-triangle object small and filling the view, in both pipelines, turning a little
// from frame to frame.
TEST_P(ObjectFrameOnThreads, IsTheSameOnAnyNumberOfRasterThreads) {
    const ObjectFrameCase& c = GetParam();
    const std::vector<DrawnFrame> frames = ExpectSameOnAnyNumberOfThreads([&] {
        std::vector<DrawnFrame> drawn;
        ObjectFrameScene scene(c.depth, c.hardware);
        EXPECT_TRUE(scene.Loaded(c.hardware));
        for (int k = 0; k < 3; ++k) {
            scene.Turn(7.0f * (float)k);
            scene.Frame();
            drawn.push_back(ReadDrawnFrame(zdEngine.device));
        }
        return drawn;
    });
    ASSERT_EQ(frames.size(), 3u);
    for (const DrawnFrame& frame : frames) {
        ASSERT_EQ(frame.width, ObjectFrameScene::kWidth);
        ASSERT_EQ(frame.depth.size(), frame.colour.size());
        // The object covers the centre, lit and textured in many shades, nearer than the far
        // plane; the corners show the clear colour.
        const int centre = frame.height / 2 * frame.width + frame.width / 2;
        EXPECT_NE(frame.colour[centre] & 0xFFFFFF, 0x203040u);
        EXPECT_LT(frame.depth[centre], 1.0f);
        EXPECT_EQ(frame.colour[0] & 0xFFFFFF, 0x203040u);
        EXPECT_GT(DistinctColours(frame), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ObjectFrameOnThreads,
    testing::Values(ObjectFrameCase{"SoftwareSmall", ObjectFrameScene::kSmallDepth, false},
                    ObjectFrameCase{"SoftwareFull", ObjectFrameScene::kFullDepth, false},
                    ObjectFrameCase{"HardwareSmall", ObjectFrameScene::kSmallDepth, true}),
    [](const testing::TestParamInfo<ObjectFrameCase>& info) { return info.param.name; });

// Triangles of about 15 pixels, one per draw call, over the whole target; the grid slides by a
// fraction of a pixel from frame to frame so that the edges fall differently on the pixels.
TEST(SmallTrianglesOnThreads, AreTheSameOnAnyNumberOfRasterThreads) {
    const std::vector<DrawnFrame> frames = ExpectSameOnAnyNumberOfThreads([] {
        std::vector<DrawnFrame> drawn;
        small_triangles::Scene scene;
        for (int k = 0; k < 3; ++k) {
            for (ZD_SCREEN_VERTEX& v : scene.work) {
                v.x += 0.37f * (float)k;
                v.y += 0.21f * (float)k;
            }
            scene.Draw();
            drawn.push_back(ReadDrawnFrame(zdEngine.device));
        }
        return drawn;
    });
    ASSERT_EQ(frames.size(), 3u);
    for (const DrawnFrame& frame : frames) {
        ASSERT_EQ(frame.width, (int)small_triangles::kWidth);
        const int centre = frame.height / 2 * frame.width + frame.width / 2;
        EXPECT_NE(frame.colour[centre] & 0xFFFFFF, 0x102030u);
        // Depths of 10 to 59 of a projection with near 1 and far 1000: well short of the far plane.
        EXPECT_LT(frame.depth[centre], 1.0f);
        EXPECT_GT(DistinctColours(frame), 100);
    }
}

} // namespace
