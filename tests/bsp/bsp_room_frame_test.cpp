// The rooms of the BSP frame benchmark drawn on any number of raster threads while the camera
// walks through them: every frame must be the one a single thread draws, in colour and depth.
#include <gtest/gtest.h>

#include "zdtest/bsp_room_scene.h"
#include "zdtest/thread_identity.h"

namespace {

TEST(BspRoomsOnThreads, AreTheSameOnAnyNumberOfRasterThreads) {
    int visible = 0;
    const std::vector<DrawnFrame> frames = ExpectSameOnAnyNumberOfThreads([&] {
        std::vector<DrawnFrame> drawn;
        BspScene scene;
        EXPECT_TRUE(scene.Load()) << bspEngine.loadError.message;
        if (!scene.entity) return drawn;
        // Steps along the middle row of rooms, through a doorway and on.
        for (int k : {0, 15, 30}) {
            scene.Walk(k);
            scene.Frame();
            visible = bspEngine.visibleCount;
            drawn.push_back(ReadDrawnFrame(zdEngine.device));
        }
        return drawn;
    });
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_GT(visible, 50);
    for (const DrawnFrame& frame : frames) {
        ASSERT_EQ(frame.width, BspScene::kWidth);
        ASSERT_EQ(frame.depth.size(), frame.colour.size());
        // Walls, floors and ceilings cover most of the view: the clear colour shows only far
        // off through the doorways.
        int cleared = 0;
        for (DWORD c : frame.colour) cleared += (c & 0xFFFFFF) == 0x203040;
        EXPECT_LT(cleared, frame.width * frame.height / 10);
        EXPECT_GT(DistinctColours(frame), 100);
    }
    // The camera walked on: the view changed.
    EXPECT_NE(frames[0].colour, frames[2].colour);
}

} // namespace
