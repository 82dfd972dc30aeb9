// Image surfaces of the device.
#include "engine/image_surface.h"

#include "engine/engine_state.h"
#include "engine/log.h"

// The request is logged before any check, so a refused size or a missing device still appears in
// the verbose log.
IDirect3DSurface8* ZD_CreateSurface(int width, int height, D3DFORMAT format) {
    if (zdSettings.verbose) ZD_Log("Allocate Surface: w %i  h %i", width, height);
    if (width <= 0 || height <= 0 || !zdEngine.device) return nullptr;
    IDirect3DSurface8* surface = nullptr;
    HRESULT result =
        zdEngine.device->CreateImageSurface((UINT)width, (UINT)height, format, &surface);
    if (FAILED(result)) {
        ZD_LOG_D3D(result);
        return nullptr;
    }
    return surface;
}

// The description is read again on each call; 0 stands for both a null surface and a failed read.
int ZD_SurfaceWidth(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc;
    if (!surface || FAILED(surface->GetDesc(&desc))) return 0;
    return (int)desc.Width;
}

int ZD_SurfaceHeight(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc;
    if (!surface || FAILED(surface->GetDesc(&desc))) return 0;
    return (int)desc.Height;
}

void ZD_FreeSurface(IDirect3DSurface8* surface) {
    if (surface) surface->Release();
}

// A null surface takes the invalid-call code, so it reaches the same fatal error as a failed lock;
// pitch may be null when the caller needs only the pixels.
void* ZD_LockSurface(IDirect3DSurface8* surface, int* pitch) {
    D3DLOCKED_RECT locked;
    HRESULT result = surface ? surface->LockRect(&locked, nullptr, 0) : D3DERR_INVALIDCALL;
    if (FAILED(result)) {
        ZD_LOG_D3D(result);
        ZD_FatalError("Can't lock surface", ZD_D3DErrorString(result));
    }
    if (pitch) *pitch = locked.Pitch;
    return locked.pBits;
}

// Pairs with ZD_LockSurface; call it before the surface is freed or used by the device.
void ZD_UnlockSurface(IDirect3DSurface8* surface) {
    if (surface) surface->UnlockRect();
}
