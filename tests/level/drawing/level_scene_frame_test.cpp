// The frames of the level benchmarks drawn on any number of raster threads while the camera flies
// over the hills: a hundred shrubs in fog, in both pipelines, and the reflective water with its
// reflection pass. Every frame must be the one a single thread draws, in colour and depth.
#include <gtest/gtest.h>

#include "zdtest/level_scene.h"
#include "zdtest/thread_identity.h"

namespace {

using level_scene::Extra;
using level_scene::LevelScene;

struct LevelSceneCase {
    const char* name;
    bool hardware;
    Extra extra;
};

class LevelSceneOnThreads : public testing::TestWithParam<LevelSceneCase> {};

TEST_P(LevelSceneOnThreads, IsTheSameOnAnyNumberOfRasterThreads) {
    const LevelSceneCase& c = GetParam();
    int drawnShrubs = 0;
    const std::vector<DrawnFrame> frames = ExpectSameOnAnyNumberOfThreads([&] {
        std::vector<DrawnFrame> drawn;
        LevelScene scene(c.hardware, c.extra);
        const bool loaded = scene.Load();
        EXPECT_TRUE(loaded) << levelLoadMessage;
        if (!loaded) return drawn;
        EXPECT_EQ(ReflectiveWaterActive(), c.extra == Extra::reflectiveWater);
        for (int k = 0; k < 3; ++k) {
            const float z = 12000.0f + 150.0f * (float)k;
            ZD_SetCameraPosition(scene.camera, 12800 + 40.0f * (float)k, 1800, z);
            ZD_SetCameraTarget(scene.camera, 12800, 0, z + 4000);
            ZD_SetCamera(scene.camera);
            scene.Frame();
            drawn.push_back(ReadDrawnFrame(zdEngine.device));
        }
        drawnShrubs = 0;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
            drawnShrubs += (i->flags & OBJECT_ON_SCREEN) != 0;
        return drawn;
    });
    // The shrubs stand lower than the reflective water, which hides them.
    if (c.extra == Extra::none) {
        EXPECT_GT(drawnShrubs, 10);
    }
    ASSERT_EQ(frames.size(), 3u);
    for (const DrawnFrame& frame : frames) {
        ASSERT_EQ(frame.width, level_scene::kWidth);
        ASSERT_EQ(frame.depth.size(), frame.colour.size());
        EXPECT_GT(DistinctColours(frame), 100);
        // The ground fills the bottom row, nearer than the far plane.
        const size_t bottom = (size_t)(frame.height - 1) * (size_t)frame.width + frame.width / 2;
        EXPECT_LT(frame.depth[bottom], 1.0f);
    }
    EXPECT_NE(frames[0].colour, frames[2].colour);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, LevelSceneOnThreads,
    testing::Values(LevelSceneCase{"Software", false, Extra::none},
                    LevelSceneCase{"Hardware", true, Extra::none},
                    LevelSceneCase{"ReflectiveWater", true, Extra::reflectiveWater}),
    [](const testing::TestParamInfo<LevelSceneCase>& info) { return info.param.name; });

} // namespace
