// Image surfaces in system memory and the 2D target: the one surface into which the software 2D
// routines write (the back buffer during a frame, a work surface while images are fitted).
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// Bits per pixel of a Direct3D format as the mode table counts them (0 for formats it does not
// know).
int ZD_FormatBits(int format);

// The 2D target and its clip rectangle (inclusive). Not part of the engine state: start-up
// leaves it alone.
struct ZD_TARGET_STATE {
    IDirect3DSurface8* targetSurface;
    int targetWidth;
    int targetHeight;
    uint8_t* targetBits; // first pixel while the target is locked, else null
    int targetPitch;     // bytes per row
    int clipLeft;
    int clipTop;
    int clipRight;
    int clipBottom;
    int targetPixelBytes; // bytes per pixel of the target's format
};

extern ZD_TARGET_STATE zdTarget;

// A new image surface of that size and format on the device, or null (size 0 or less, or the
// device refuses).
IDirect3DSurface8* ZD_CreateSurface(int width, int height, D3DFORMAT format);
// The surface's size; 0 for null or when its description cannot be read.
int ZD_SurfaceWidth(IDirect3DSurface8* surface);
int ZD_SurfaceHeight(IDirect3DSurface8* surface);
// Releases a surface; null is allowed.
void ZD_FreeSurface(IDirect3DSurface8* surface);
// Locks the whole surface and returns its first pixel, the pitch through `pitch`. A failure is
// fatal.
void* ZD_LockSurface(IDirect3DSurface8* surface, int* pitch);
// Unlocks a surface; null is allowed.
void ZD_UnlockSurface(IDirect3DSurface8* surface);

// Makes a surface the 2D target (null keeps the current one) and resets the clip rectangle to
// the target's size.
void ZD_SetTargetSurface(IDirect3DSurface8* surface);
// Forgets the 2D target when it is this surface (its owner is about to release it).
void ZD_ForgetTargetSurface(IDirect3DSurface8* surface);
// Locks the 2D target (slot 1); null when there is no target. A failed lock is fatal.
void* ZD_LockTarget();
// Unlocks the 2D target (slot 2).
void ZD_UnlockTarget();

// Draws an 8-bit surface scaled into the rectangle of the locked 8-bit target, nearest pixel;
// with `transparent`, source value 0 is not written.
void ZD_StretchSurface(int x1, int y1, int x2, int y2, IDirect3DSurface8* source, int transparent);
// Copies the rectangle x1..x2, y1..y2 (inclusive, corners in any order) of one surface to
// (dx, dy) of another through the device.
void ZD_CopySurfaceRect(int x1, int y1, int x2, int y2, IDirect3DSurface8* source, int dx, int dy,
                        IDirect3DSurface8* destination);
// Formatted text (at most 251 characters) in the built-in font through slot 11.
void ZD_PrintText(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The 2D writers' clip: the clip rectangle cut to the target's own size. False when nothing of
// the target can be written (no target locked, or a pixel size other than `pixelBytes`; 0
// accepts any size).
struct ZD_CLIP_BOX {
    int left, top, right, bottom;
};
bool ZD_TargetClip(int pixelBytes, ZD_CLIP_BOX* box);
