// Adapters, device records, display modes and device creation.
#pragma once

#include "platform/d3d8/d3d8.h"

// Render mode of the Direct3D back end.
#define ZD_RENDER_D3D 6

// Reads the chosen device's capabilities, rebuilds the device records and the table of usable
// display modes, sorted by area: ZD_RENDER_D3D, or 0 when there is no device record.
int EnumDisplaymodes();
// Rebuilds the two device records, "HAL" and "REF", and the device count.
void ZD_BuildDeviceList();
// Adds every display mode of the current adapter of at least 640 x 400 to the mode table (at
// most 255 modes).
void ZD_BuildModeTable();
// Copies the chosen device record's capabilities into the engine's flags and settings.
void ZD_ReadDeviceCaps();
// The first depth-stencil format (with or without stencil) that Direct3D accepts for the display
// format: 1 and the format through `format`, or 0. `bitsPerPixel` is not used.
int ZD_ChooseDepthFormat(UINT adapter, D3DDEVTYPE type, int bitsPerPixel, int stencil,
                         D3DFORMAT displayFormat, D3DFORMAT* format);
// Slot 0: creates the device for the main window (windowed: its client size) or for a full-screen
// mode, and prepares it for drawing. Returns 1; every failure is fatal.
int ZD_SetMode(int width, int height, int refreshRate);
// Makes an adapter's records current: `which` 0 the chosen adapter, non-zero the second-monitor
// choice; copies its Direct3D object, device and viewport into the engine state.
void ZD_SelectDevice(int which);
// Redirects rendering to a surface (null: nothing), keeping the depth buffer, and clears the depth
// of the current viewport.
void ZD_SetRenderTarget(IDirect3DSurface8* surface);
// Releases the engine's back buffer (forgetting it as the 2D target) and sets it to null.
void ZD_ReleaseBackBuffer();
