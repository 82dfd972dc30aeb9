// Image surfaces: system-memory images of the device (decoded texture images, work images),
// created, measured, locked and released.
#pragma once

#include "platform/d3d8/d3d8.h"

// A new image surface of the device, or null for a side of 0 or less, no device or a failed
// creation (logged).
IDirect3DSurface8* ZD_CreateSurface(int width, int height, D3DFORMAT format);
// The surface's width or height; 0 for null or when its description cannot be read.
int ZD_SurfaceWidth(IDirect3DSurface8* surface);
int ZD_SurfaceHeight(IDirect3DSurface8* surface);
// Releases a surface; null does nothing.
void ZD_FreeSurface(IDirect3DSurface8* surface);
// Locks the whole surface and returns its first pixel, with the bytes per row in pitch. A
// failure is fatal ("Can't lock surface").
void* ZD_LockSurface(IDirect3DSurface8* surface, int* pitch);
// Unlocks a surface; null does nothing.
void ZD_UnlockSurface(IDirect3DSurface8* surface);
