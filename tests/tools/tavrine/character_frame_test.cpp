// The character editor's frame of its benchmark drawn on any number of raster threads: the
// skinned character waving and its sparks in the air must be drawn the same however many threads
// share the frame, in both pipelines.
#include <gtest/gtest.h>

#include "platform/d3d8/profiles.h"
#include "zdtest/character_frame_scene.h"
#include "zdtest/thread_identity.h"

namespace {

class CharacterFrameOnThreads : public testing::TestWithParam<bool> {};

TEST_P(CharacterFrameOnThreads, IsTheSameOnAnyNumberOfRasterThreads) {
    const bool hardware = GetParam();
    ZdDeviceProfile profile = ZdDefaultDeviceProfile();
    if (!hardware) profile.caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    ZdSetDeviceProfile(profile);
    int sparks = 0;
    const std::vector<DrawnFrame> frames = ExpectSameOnAnyNumberOfThreads([&] {
        std::vector<DrawnFrame> drawn;
        character_frame::EditorScene scene(TAVRINE_PROGRAM_DIR);
        EXPECT_TRUE(scene.BuildWaver("tavrine_frame_threads"));
        EXPECT_TRUE(scene.ViewIsRight());
        // The arm swings and the emitter fills the air: frames along the way.
        for (int i = 1; i <= 30; ++i) {
            CharacterEditorFrame();
            if (i % 10 == 0) drawn.push_back(ReadDrawnFrame(zdEngine.device));
        }
        sparks = chrParticlePool.liveCount;
        return drawn;
    });
    ZdSetDeviceProfile(ZdDefaultDeviceProfile());
    EXPECT_GT(sparks, 0);
    ASSERT_EQ(frames.size(), 3u);
    for (const DrawnFrame& frame : frames) {
        ASSERT_EQ(frame.depth.size(), frame.colour.size());
        EXPECT_GT(DistinctColours(frame), 100);
        // The character stands in the middle of the view, nearer than the far plane.
        const size_t centre = (size_t)(frame.height / 2) * (size_t)frame.width + frame.width / 2;
        EXPECT_LT(frame.depth[centre], 1.0f);
    }
    // The character moves: the frames are not all alike.
    EXPECT_NE(frames[0].colour, frames[2].colour);
}

INSTANTIATE_TEST_SUITE_P(BothPipelines, CharacterFrameOnThreads, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Hardware" : "Software";
                         });

} // namespace
