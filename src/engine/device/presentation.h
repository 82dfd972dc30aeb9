// Presentation of frames with recovery from a lost device, and the default device states every
// new or reset device receives.
#pragma once

// Slot 20: page 1 makes the back buffer the 2D target (and, full screen, the render target
// again); every page is recorded in activePage.
void ZDGFX_SetActivePage(int page);
// Slot 21: presents the back buffer, resets a lost device when it can be, and toggles the page
// flag, which it returns.
int ZDGFX_Flip();
// Dithering, culling, depth, texture wrapping, vertex processing, per-stage coordinates,
// addressing and filters, and the default matrices.
void ZD_SetDefaultRenderStates();
// World and view identity, the default projection.
void ZD_SetDefaultMatrices();

// Most one-second waits for a lost device (each followed by a reset attempt) per flip.
#define ZD_LOST_DEVICE_ATTEMPTS 3
