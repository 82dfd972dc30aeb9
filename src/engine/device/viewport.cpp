// Viewports and the current viewport.
#include "engine/device/viewport.h"

#include "engine/core/driver_table.h"

// Bounds are inclusive. With left 0 and right 639 the width is 640. A hardware device gets a
// halfWidth of 320 and a centreX of 320; otherwise halfWidth is 639*0.5+0.3 = 319.8, and centreX
// is the same.
void ZD_InitViewport(ZD_VIEWPORT* viewport, int left, int top, int right, int bottom,
                     int userValue) {
    viewport->left = left;
    viewport->top = top;
    viewport->right = right;
    viewport->bottom = bottom;
    viewport->userValue = userValue;
    viewport->width = (float)(right - left + 1);
    viewport->height = (float)(bottom - top + 1);
    const int choice = zdEngine.deviceChoice >= 0 && zdEngine.deviceChoice < ZD_MAX_DEVICES
                           ? zdEngine.deviceChoice
                           : 0;
    if (zdEngine.devices[choice].hardware) {
        viewport->halfWidth = viewport->width * 0.5f;
        viewport->halfHeight = viewport->height * 0.5f;
    } else {
        viewport->halfWidth = (float)(right - left) * 0.5f + 0.3f;
        viewport->halfHeight = (float)(bottom - top) * 0.5f + 0.3f;
    }
    viewport->centreX = (float)left + viewport->halfWidth;
    viewport->centreY = (float)top + viewport->halfHeight;
    zdDriver.ZDGFX_SetClipRect(left, top, right, bottom);
}

void ZD_ResizeViewport(ZD_VIEWPORT* viewport, int left, int top, int right, int bottom) {
    // The viewport's own userValue is passed back in, so only the rectangle changes.
    ZD_InitViewport(viewport, left, top, right, bottom, viewport->userValue);
    ZD_SetViewport(viewport);
}

void ZD_SetViewport(const ZD_VIEWPORT* viewport) {
    // The record is copied, so later changes to the caller's viewport do not touch the current one
    // until it is set again.
    zdEngine.currentViewport = *viewport;
    // The adapter is the one ZD_SelectDevice made current.
    ZD_ADAPTER& adapter = zdEngine.adapters[zdEngine.currentAdapter];
    adapter.deviceViewport.X = (DWORD)viewport->left;
    adapter.deviceViewport.Y = (DWORD)viewport->top;
    // Width and height are truncated from float to int.
    adapter.deviceViewport.Width = (DWORD)(int)viewport->width;
    adapter.deviceViewport.Height = (DWORD)(int)viewport->height;
    // A viewport the device refuses leaves the device's own as it was.
    if (adapter.device) adapter.device->SetViewport(&adapter.deviceViewport);
}
