/*
 * Checks that a frame comes out bit for bit the same however many raster threads draw it. The draw
 * callback runs once for each thread count in {1, 2, 4, 13}. The single-thread pass runs first and
 * becomes the reference; its frames are written as PNGs. Every later pass's colour and depth are
 * compared against that reference by Differences. ReadDrawnFrame is how callbacks are expected to
 * capture each frame, and the thread setting goes back to 0 when done.
 */
#include "zdtest/thread_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d8/software_device.h"
#include "zdtest/png_writer.h"

DrawnFrame ReadDrawnFrame(IDirect3DDevice8* device) {
    DrawnFrame frame;
    IDirect3DSurface8* surface = nullptr;
    // If there is no back buffer, width, height and colour stay empty. Depth is read separately,
    // so a device without a depth surface leaves depth empty while colour is still filled.
    if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface) == D3D_OK) {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        frame.width = (int)desc.Width;
        frame.height = (int)desc.Height;
        ZdReadSurface(surface, &frame.colour);
        surface->Release();
    }
    if (device->GetDepthStencilSurface(&surface) == D3D_OK) {
        ZdReadDepth(surface, &frame.depth);
        surface->Release();
    }
    return frame;
}

namespace {

// How many values of two equally long lists differ bit for bit, and where the first one is.
template <typename T>
std::string Differences(const std::vector<T>& one, const std::vector<T>& other, int width) {
    if (one.size() != other.size())
        return "sizes " + std::to_string(one.size()) + " and " + std::to_string(other.size());
    size_t count = 0, first = 0;
    for (size_t i = 0; i < one.size(); ++i)
        if (std::memcmp(&one[i], &other[i], sizeof(T)) != 0 && count++ == 0) first = i;
    if (count == 0) return "";
    // The index is turned into a pixel position: with width 4 and first 9 the text ends "(1, 2)".
    // A width of 0 reports the raw index and 0.
    return std::to_string(count) + " values differ, the first at (" +
           std::to_string(width ? first % (size_t)width : first) + ", " +
           std::to_string(width ? first / (size_t)width : 0) + ")";
}

} // namespace

std::vector<DrawnFrame>
ExpectSameOnAnyNumberOfThreads(const std::function<std::vector<DrawnFrame>()>& draw,
                               const std::string& tag) {
    std::vector<DrawnFrame> one;
    for (int threads : {1, 2, 4, 13}) {
        ZdSetRasterThreads(threads);
        std::vector<DrawnFrame> frames = draw();
        // 1 is first in the list, so the reference exists before any comparison; those frames are
        // moved, not compared.
        if (threads == 1) {
            one = std::move(frames);
            for (size_t i = 0; i < one.size(); ++i)
                WriteTestPng(TestPngName(tag + (tag.empty() ? "" : "-") + std::to_string(i)),
                             one[i].colour, one[i].width, one[i].height);
            continue;
        }
        EXPECT_EQ(frames.size(), one.size()) << threads << " threads";
        // Bounded by both sizes, so a count mismatch, already reported above, does not index past
        // the shorter list.
        for (size_t i = 0; i < frames.size() && i < one.size(); ++i) {
            EXPECT_EQ(Differences(frames[i].colour, one[i].colour, one[i].width), "")
                << "colour of frame " << i << " with " << threads << " threads " << tag;
            EXPECT_EQ(Differences(frames[i].depth, one[i].depth, one[i].width), "")
                << "depth of frame " << i << " with " << threads << " threads " << tag;
        }
    }
    ZdSetRasterThreads(0);
    return one;
}

int DistinctColours(const DrawnFrame& frame) {
    std::vector<DWORD> colours = frame.colour;
    std::sort(colours.begin(), colours.end());
    // Sorting puts equal colours together, so unique's end counts them: {5, 3, 5} sorts to {3, 5,
    // 5} and gives 2.
    return (int)(std::unique(colours.begin(), colours.end()) - colours.begin());
}
