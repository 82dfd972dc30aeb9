// Headless presentation: the last frame presented to each window, kept for tests.
#include <cstring>
#include <map>

#include "platform/win32/headless/headless.h"
#include "platform/win32/present.h"

namespace {
// One entry per window, created on first present and dropped only when HeadlessInstallFrames
// clears the map.
std::map<HWND, HeadlessFrame> g_frames;

BOOL HeadlessPresent(HWND window, const ZdPresentedFrame& frame) {
    HeadlessFrame& kept = g_frames[window];
    kept.width = frame.width;
    kept.height = frame.height;
    // A null dest means the whole client area, recorded as a rect the size of the frame.
    kept.dest = frame.dest ? *frame.dest : RECT{0, 0, frame.width, frame.height};
    kept.wholeClient = frame.dest == nullptr;
    kept.pixels.resize((size_t)frame.width * (size_t)frame.height);
    // Rows are copied one by one because the source pitch can exceed width times 4; for example,
    // with width 3 and pitch 16, 12 bytes are kept per row and 4 are skipped.
    for (int y = 0; y < frame.height; ++y) {
        const BYTE* row = reinterpret_cast<const BYTE*>(frame.pixels) + (size_t)y * frame.pitch;
        memcpy(kept.pixels.data() + (size_t)y * frame.width, row, (size_t)frame.width * 4);
    }
    // The count keeps growing across presents until the next install.
    ++kept.count;
    return TRUE;
}
} // namespace

void HeadlessInstallFrames() {
    g_frames.clear();
    ZdSetPresentHandler(HeadlessPresent);
}

const HeadlessFrame* HeadlessLastFrame(HWND window) {
    auto it = g_frames.find(window);
    return it == g_frames.end() ? nullptr : &it->second;
}
