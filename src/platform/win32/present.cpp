// Routes presented frames to the active backend.
#include "platform/win32/present.h"

namespace {
ZdPresentHandler g_present = nullptr;
}

void ZdSetPresentHandler(ZdPresentHandler handler) { g_present = handler; }

BOOL ZdPresentFrame(HWND window, const ZdPresentedFrame& frame) {
    if (!g_present) return TRUE;
    return g_present(window, frame);
}
