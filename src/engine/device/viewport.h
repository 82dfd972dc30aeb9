// Viewports: pixel rectangles of the back buffer into which the engine projects and draws.
#pragma once

#include "engine/core/engine_state.h"

// Fills a viewport record and sets the 2D clip rectangle to it; it does not become current.
void ZD_InitViewport(ZD_VIEWPORT* viewport, int left, int top, int right, int bottom,
                     int userValue);
// Re-fills a viewport with a new rectangle, keeping its user value, and makes it current.
void ZD_ResizeViewport(ZD_VIEWPORT* viewport, int left, int top, int right, int bottom);
// Makes a filled viewport current and sets the device viewport to its rectangle.
void ZD_SetViewport(const ZD_VIEWPORT* viewport);
