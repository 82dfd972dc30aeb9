// Presented frames: the Direct3D-style device copies each finished frame into a window's client
// area through here. The headless backend keeps the last frame of each window for tests; the Qt
// backend paints it.
#pragma once

#include "platform/win32/win_types.h"

// A frame as 32-bit X8R8G8B8 pixels, rows top to bottom, `pitch` bytes apart. `dest` is the
// rectangle of the client area it covers (null for the whole client area).
struct ZdPresentedFrame {
    const DWORD* pixels;
    int width;
    int height;
    int pitch;
    const RECT* dest;
};

typedef BOOL (*ZdPresentHandler)(HWND window, const ZdPresentedFrame& frame);
void ZdSetPresentHandler(ZdPresentHandler handler);

// Hands a frame to the active backend; TRUE when it was taken (always, with no backend).
BOOL ZdPresentFrame(HWND window, const ZdPresentedFrame& frame);
