// The terrain editor's frame of its benchmark drawn on any number of raster threads: the demo
// level's hills, water, sky, haze and objects must be drawn the same however many threads share
// the frame while the camera turns, in both pipelines.
#include <gtest/gtest.h>

#include "engine/core/engine_state.h"
#include "tools/fellmor/editor_camera.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "zdtest/terrain_demo_scene.h"
#include "zdtest/thread_identity.h"

namespace {

class TerrainFrameOnThreads : public testing::TestWithParam<int> {};

TEST_P(TerrainFrameOnThreads, IsTheSameOnAnyNumberOfRasterThreads) {
    const int hardware = GetParam();
    const std::vector<DrawnFrame> frames = ExpectSameOnAnyNumberOfThreads([&] {
        std::vector<DrawnFrame> drawn;
        DemoEditor editor(FELLMOR_PROGRAM_DIR, hardware);
        EXPECT_TRUE(editor.opened);
        EXPECT_EQ(zdRenderState.transformMode, hardware);
        if (!editor.opened) return drawn;
        for (int k = 0; k < 3; ++k) {
            ChangeCameraHeading(terrainEditor.camera, 12.0f * (float)k);
            TerrainEditorFrame();
            drawn.push_back(ReadDrawnFrame(zdEngine.device));
        }
        return drawn;
    });
    ASSERT_EQ(frames.size(), 3u);
    for (const DrawnFrame& frame : frames) {
        ASSERT_EQ(frame.depth.size(), frame.colour.size());
        EXPECT_GT(DistinctColours(frame), 100);
        // The ground fills the bottom row, nearer than the far plane.
        const size_t bottom = (size_t)(frame.height - 1) * (size_t)frame.width + frame.width / 2;
        EXPECT_LT(frame.depth[bottom], 1.0f);
    }
    // The camera turned: the view changed.
    EXPECT_NE(frames[0].colour, frames[2].colour);
}

INSTANTIATE_TEST_SUITE_P(BothPipelines, TerrainFrameOnThreads, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param ? "Hardware" : "Software";
                         });

} // namespace
