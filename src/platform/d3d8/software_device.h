// Controls of the software device outside the Direct3D API: the window layer's client-size
// hook, the number of raster threads, and what tests use (lost devices, surface read-back).
#pragma once

#include <functional>
#include <vector>

#include "platform/d3d8/d3d8.h"

// The client-area size of a window. Windowed devices created with a zero back-buffer size take
// it, and Present without a destination rectangle fills it. By default it is the window layer's
// client rectangle, or 640 x 480 for a handle the window layer does not know.
typedef BOOL (*ZdClientSizeHook)(HWND window, int* width, int* height);
// Installs the hook; null restores the default.
void ZdSetClientSizeHook(ZdClientSizeHook hook);
// Asks the hook (or the default) for a window's client size.
void ZdClientSize(HWND window, int* width, int* height);

// Threads that rasterize a frame: 0 (the default) takes the ZD_RASTER_THREADS environment
// variable when it holds a positive number, else one per processor the process may run on (its
// affinity mask). The output is the same for any count.
void ZdSetRasterThreads(int threads);
int ZdRasterThreads();
// Makes the raster threads free for a loop of the caller's (ZdParallelFor), which otherwise runs
// on its calling thread alone while they draw: the device's queued drawing is finished first.
// Nothing for other objects.
void ZdFreeRasterThreads(IDirect3DDevice8* device);

// Writes piece `piece` of a draw of filled triangles on raster thread `slot`: points *vertices at
// the piece's triangles (three vertices each, side by side, of the current vertex format) and
// returns how many there are. Pieces of one draw run at the same time on different threads.
using ZdTriangleFill = std::function<UINT(int piece, int slot, const BYTE** vertices)>;
// Draws a triangle list of pre-transformed vertices that the caller fills in pieces on the
// raster threads, each piece set up by the thread that filled it while its vertices are at hand:
// the same as one DrawPrimitiveUP of every piece's triangles in piece order, under the current
// states. False, with nothing called or drawn, when the device cannot draw it so (another
// device, no pre-transformed format, a vertex shader, a stream bound, a lost device).
bool ZdDrawFilledTriangles(IDirect3DDevice8* device, int pieces, const ZdTriangleFill& fill);

// Makes a device lost, as when another program takes the screen: Present fails with
// D3DERR_DEVICELOST and TestCooperativeLevel answers D3DERR_DEVICELOST `lostChecks` times,
// then D3DERR_DEVICENOTRESET until a Reset succeeds. D3DERR_INVALIDCALL for other objects.
HRESULT ZdLoseDevice(IDirect3DDevice8* device, int lostChecks);

// Reads a surface of any format as ARGB pixels, rows top to bottom, after the queued drawing
// is done (palette formats through the device's current texture palette). False for depth
// surfaces and other objects.
bool ZdReadSurface(IDirect3DSurface8* surface, std::vector<DWORD>* argb);
// Reads a depth surface as values 0..1. False for other surfaces.
bool ZdReadDepth(IDirect3DSurface8* surface, std::vector<float>* depth);
// Reads the stencil values of a depth surface. False for other surfaces and depth formats
// without stencil.
bool ZdReadStencil(IDirect3DSurface8* surface, std::vector<BYTE>* stencil);
