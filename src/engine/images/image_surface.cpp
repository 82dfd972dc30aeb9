// Image surfaces, the 2D target with its clip rectangle, rectangle copies, the 8-bit stretch
// and formatted text.
#include "engine/images/image_surface.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"

ZD_TARGET_STATE zdTarget;

// A linear search of a fixed table: D3DFMT_R5G6B5 gives 16, and any format not in the table gives
// 0, which makes targetPixelBytes 0 in ZD_SetTargetSurface.
int ZD_FormatBits(int format) {
    static constexpr struct {
        int format;
        int bits;
    } kBits[] = {
        {D3DFMT_R3G3B2, 8},    {D3DFMT_A8, 8},         {D3DFMT_P8, 8},        {D3DFMT_L8, 8},
        {D3DFMT_A4L4, 8},      {D3DFMT_R5G6B5, 16},    {D3DFMT_X1R5G5B5, 16}, {D3DFMT_A1R5G5B5, 16},
        {D3DFMT_A4R4G4B4, 16}, {D3DFMT_A8R3G3B2, 16},  {D3DFMT_X4R4G4B4, 16}, {D3DFMT_A8P8, 16},
        {D3DFMT_A8L8, 16},     {D3DFMT_V8U8, 16},      {D3DFMT_L6V5U5, 16},   {D3DFMT_R8G8B8, 24},
        {D3DFMT_A8R8G8B8, 32}, {D3DFMT_X8R8G8B8, 32},  {D3DFMT_X8L8V8U8, 32}, {D3DFMT_Q8W8V8U8, 32},
        {D3DFMT_V16U16, 32},   {D3DFMT_W11V11U10, 32},
    };
    for (const auto& entry : kBits)
        if (entry.format == format) return entry.bits;
    return 0;
}

IDirect3DSurface8* ZD_CreateSurface(int width, int height, D3DFORMAT format) {
    // The request is logged before the size and device checks, so refused requests appear in the
    // log too.
    if (zdSettings.verbose) ZD_Log("Allocate Surface: w %i  h %i", width, height);
    if (width <= 0 || height <= 0 || !zdEngine.device) return nullptr;
    IDirect3DSurface8* surface = nullptr;
    HRESULT hr = zdEngine.device->CreateImageSurface((UINT)width, (UINT)height, format, &surface);
    if (FAILED(hr)) {
        ZD_LOG_D3D(hr);
        return nullptr;
    }
    return surface;
}

// The surface's description, or false for null or when it cannot be read.
static bool Describe(IDirect3DSurface8* surface, D3DSURFACE_DESC* desc) {
    // GetDesc fills desc only on success, so callers read desc only when this returns true.
    return surface && SUCCEEDED(surface->GetDesc(desc));
}

int ZD_SurfaceWidth(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc;
    return Describe(surface, &desc) ? (int)desc.Width : 0;
}

int ZD_SurfaceHeight(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc;
    return Describe(surface, &desc) ? (int)desc.Height : 0;
}

void ZD_FreeSurface(IDirect3DSurface8* surface) {
    if (!surface) return;
    // The target is forgotten before the release, so zdTarget never keeps a pointer to a surface
    // that has been released.
    ZD_ForgetTargetSurface(surface);
    surface->Release();
}

// Locks a whole surface; a failure (a null surface too) ends the program.
static void* LockWhole(IDirect3DSurface8* surface, int* pitch) {
    D3DLOCKED_RECT locked;
    // A null surface is turned into a failed call, so it takes the same error path as a refused
    // lock.
    HRESULT hr = surface ? surface->LockRect(&locked, nullptr, 0) : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        ZD_LOG_D3D(hr);
        ZD_FatalError("Can't lock surface", ZD_D3DErrorString(hr));
    }
    if (pitch) *pitch = locked.Pitch;
    return locked.pBits;
}

void* ZD_LockSurface(IDirect3DSurface8* surface, int* pitch) {
    return LockWhole(surface, pitch);
}

void ZD_UnlockSurface(IDirect3DSurface8* surface) {
    if (surface) surface->UnlockRect();
}

void ZD_SetTargetSurface(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc;
    // When the description cannot be read, the previous target and its sizes stay, and the clip
    // below is still reset to those sizes.
    if (Describe(surface, &desc)) {
        zdTarget.targetSurface = surface;
        zdTarget.targetWidth = (int)desc.Width;
        zdTarget.targetHeight = (int)desc.Height;
        zdTarget.targetPixelBytes = ZD_FormatBits(desc.Format) / 8;
    }
    zdTarget.clipLeft = 0;
    zdTarget.clipTop = 0;
    // The clip is inclusive, so a 640x480 target gets a clip of 0..639 by 0..479.
    zdTarget.clipRight = zdTarget.targetWidth - 1;
    zdTarget.clipBottom = zdTarget.targetHeight - 1;
}

void ZD_ForgetTargetSurface(IDirect3DSurface8* surface) {
    if (!surface || zdTarget.targetSurface != surface) return;
    zdTarget.targetSurface = nullptr;
    zdTarget.targetBits = nullptr;
}

void* ZD_LockTarget() {
    // Without a target (before the first page selection, after a failed device reset) there is
    // nothing to lock; the callers skip their drawing.
    if (!zdTarget.targetSurface) return nullptr;
    int pitch = 0;
    void* bits = LockWhole(zdTarget.targetSurface, &pitch);
    // targetBits is only replaced by a non-null pointer, while the pitch is stored in every case.
    if (bits) zdTarget.targetBits = (uint8_t*)bits;
    zdTarget.targetPitch = pitch;
    return bits;
}

void ZD_UnlockTarget() {
    if (!zdTarget.targetSurface) return;
    zdTarget.targetSurface->UnlockRect();
    // Writing through the pointer after the unlock would reach a surface nobody holds locked.
    zdTarget.targetBits = nullptr;
}

bool ZD_TargetClip(int pixelBytes, ZD_CLIP_BOX* box) {
    // A target that is set but not locked has no bits to write through, so both fields are
    // checked.
    if (!zdTarget.targetSurface || !zdTarget.targetBits) return false;
    // ZD_StretchSurface passes 1 here, so it draws only into targets with one byte per pixel.
    if (pixelBytes && zdTarget.targetPixelBytes != pixelBytes) return false;
    box->left = std::max(zdTarget.clipLeft, 0);
    box->top = std::max(zdTarget.clipTop, 0);
    // The clip rectangle is cut to the surface: a clip of 600..700 on a 640-wide target becomes
    // 600..639.
    box->right = std::min(zdTarget.clipRight, zdTarget.targetWidth - 1);
    box->bottom = std::min(zdTarget.clipBottom, zdTarget.targetHeight - 1);
    // The result is empty, and drawing is skipped, when the clip lies wholly outside the target.
    return box->left <= box->right && box->top <= box->bottom;
}

void ZD_StretchSurface(int x1, int y1, int x2, int y2, IDirect3DSurface8* source, int transparent) {
    if (!source) {
        if (zdSettings.verbose) ZD_Log("ERROR - Attempt to resize NULL Surface");
        return;
    }
    // The width counts both end columns, so x1 10 and x2 19 give 10.
    const int width = std::abs(x2 - x1) + 1;
    const int height = std::abs(y2 - y1) + 1;
    // This is a 16.16 fixed-point step in source pixels per target pixel: a 64-wide source drawn
    // 128 wide gives 32768, so target column n reads source column n / 2.
    const int64_t xStep = (int64_t)ZD_SurfaceWidth(source) * 65536 / width;
    const int64_t yStep = (int64_t)ZD_SurfaceHeight(source) * 65536 / height;
    int sourcePitch = 0;
    // The source is locked before the clip check and unlocked after it, so it is released even
    // when nothing is drawn.
    const uint8_t* sourceBits = (const uint8_t*)ZD_LockSurface(source, &sourcePitch);
    ZD_CLIP_BOX clip;
    if (ZD_TargetClip(1, &clip)) {
        // Rows and columns cut off at the left or top are skipped in the source as well.
        const int firstRow = std::max(y1, clip.top), lastRow = std::min(y2, clip.bottom);
        const int firstColumn = std::max(x1, clip.left), lastColumn = std::min(x2, clip.right);
        for (int y = firstRow; y <= lastRow; ++y) {
            // The shift picks the lower source row, so with yStep 32768 a row 5 below y1 reads
            // source row 2.
            const uint8_t* sourceRow = sourceBits + ((y - y1) * yStep >> 16) * sourcePitch;
            uint8_t* row = zdTarget.targetBits + (size_t)y * zdTarget.targetPitch;
            for (int x = firstColumn; x <= lastColumn; ++x) {
                uint8_t value = sourceRow[(x - x1) * xStep >> 16];
                // A skipped pixel leaves the target's existing value showing through.
                if (transparent && value == 0) continue;
                row[x] = value;
            }
        }
    }
    ZD_UnlockSurface(source);
}

void ZD_CopySurfaceRect(int x1, int y1, int x2, int y2, IDirect3DSurface8* source, int dx, int dy,
                        IDirect3DSurface8* destination) {
    if (!source || !destination || !zdEngine.device) return;
    // The corners are put in ascending order so the RECT built below never has a negative size.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, ZD_SurfaceWidth(source) - 1);
    y2 = std::min(y2, ZD_SurfaceHeight(source) - 1);
    // RECT's right and bottom are exclusive, hence the +1: columns 10..19 become left 10 and right
    // 20.
    RECT rect = {x1, y1, x2 + 1, y2 + 1};
    POINT point = {dx, dy};
    HRESULT hr = zdEngine.device->CopyRects(source, &rect, 1, destination, &point);
    // A failure is only logged, and only in verbose mode; the caller gets no result.
    if (FAILED(hr) && zdSettings.verbose) {
        ZD_Log("Source (%d,%d,%d,%d)     Dest (%d,%d)", (int)rect.left, (int)rect.top,
               (int)rect.right, (int)rect.bottom, dx, dy);
        ZD_LOG_D3D(hr);
    }
}

void ZD_PrintText(int x, int y, const char* format, ...) {
    char text[252];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer text at 251 characters plus the terminator, so the buffer is not
    // overrun.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    zdDriver.ZDGFX_OutText(x, y, nullptr, text);
}
