// The software device for tests.
#include "zdtest/soft_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/formats.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/png_writer.h"

namespace {
// The same handle value goes into the present parameters as the device window and into
// CreateDevice as its focus window.
HWND TestWindow() {
    return reinterpret_cast<HWND>((uintptr_t)0x1000);
}
} // namespace

TestDevice::TestDevice(UINT w, UINT h, D3DFORMAT format, D3DFORMAT depth,
                       const ZdDeviceProfile& profile)
    : width(w), height(h) {
    // d3d is kept as a member so the destructor can release it after the device it creates.
    d3d = ZdCreateDirect3DWithProfile(profile);
    D3DPRESENT_PARAMETERS pp;
    // Zeroing leaves every present parameter not set below, such as the refresh rate and
    // multisample type, at zero.
    memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = TestWindow();
    pp.Windowed = TRUE;
    // A depth stencil buffer is made only when a depth format is given; D3DFMT_UNKNOWN, the
    // default, means none.
    pp.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    pp.AutoDepthStencilFormat = depth;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // The result is not checked; device starts as nullptr, and the lines below and the destructor
    // test it before use.
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                      &device);
    if (device) {
        // With culling off, triangles draw whatever their winding; with lighting off, the vertex
        // colours are used as given.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
    }
}

// Releases the device before the Direct3D object that made it; either may be null.
TestDevice::~TestDevice() {
    if (device) device->Release();
    if (d3d) d3d->Release();
}

HRESULT TestDevice::Draw(const std::vector<TestVertex>& v, D3DPRIMITIVETYPE type) {
    // Draw sets only the vertex format and leaves every other state as the test left it.
    device->SetVertexShader(kTestVertexFvf);
    UINT count = 0;
    // Primitive count from vertex count: 6 vertices make 2 triangles in a list, 3 lines in a line
    // list and 5 segments in a strip. The default covers strips and fans, where 6 vertices make 4
    // triangles. Vertices past the last whole primitive are not drawn, so 7 in a list still give 2
    // triangles.
    switch (type) {
    case D3DPT_TRIANGLELIST:
        count = (UINT)v.size() / 3;
        break;
    case D3DPT_LINELIST:
        count = (UINT)v.size() / 2;
        break;
    case D3DPT_POINTLIST:
        count = (UINT)v.size();
        break;
    case D3DPT_LINESTRIP:
        count = (UINT)v.size() - 1;
        break;
    default:
        count = (UINT)v.size() - 2;
        break;
    }
    return device->DrawPrimitiveUP(type, count, v.data(), sizeof(TestVertex));
}

HRESULT TestDevice::Quad(float x0, float y0, float x1, float y1, DWORD diffuse, DWORD specular,
                         float z, float rhw) {
    // Two triangles, (x0,y0)(x1,y0)(x1,y1) and (x0,y0)(x1,y1)(x0,y1), share the diagonal; u and v
    // run from 0 to 1 across the corners.
    std::vector<TestVertex> v = {
        {x0, y0, z, rhw, diffuse, specular, 0, 0}, {x1, y0, z, rhw, diffuse, specular, 1, 0},
        {x1, y1, z, rhw, diffuse, specular, 1, 1}, {x0, y0, z, rhw, diffuse, specular, 0, 0},
        {x1, y1, z, rhw, diffuse, specular, 1, 1}, {x0, y1, z, rhw, diffuse, specular, 0, 1},
    };
    return Draw(v);
}

// Reads whatever render target is current, not necessarily the back buffer; GetRenderTarget adds a
// reference, which Release drops.
std::vector<DWORD> TestDevice::Pixels() {
    IDirect3DSurface8* target = nullptr;
    device->GetRenderTarget(&target);
    std::vector<DWORD> pixels;
    ZdReadSurface(target, &pixels);
    target->Release();
    return pixels;
}

// Reads the whole target and picks one value; on a 64-wide target, pixel (3, 2) is index 2 * 64 +
// 3 = 131.
DWORD TestDevice::Pixel(int x, int y) {
    IDirect3DSurface8* target = nullptr;
    device->GetRenderTarget(&target);
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    std::vector<DWORD> pixels;
    ZdReadSurface(target, &pixels);
    target->Release();
    // A test that reads outside the target is wrong itself: stop it with a clear line.
    if (x < 0 || y < 0 || (UINT)x >= desc.Width || (UINT)y >= desc.Height) {
        fprintf(stderr, "pixel %d,%d is outside the %u x %u target\n", x, y, desc.Width,
                desc.Height);
        abort();
    }
    return pixels[(size_t)y * desc.Width + x];
}

IDirect3DTexture8* TestDevice::Texture(UINT w, UINT h, D3DFORMAT format,
                                       const std::vector<std::vector<BYTE>>& levels) {
    IDirect3DTexture8* texture = nullptr;
    // The mip level count is the number of byte vectors given; if creation fails the caller gets
    // null.
    if (FAILED(
            device->CreateTexture(w, h, (UINT)levels.size(), 0, format, D3DPOOL_MANAGED, &texture)))
        return nullptr;
    const ZdFormatInfo& info = *ZdFindFormat(format);
    for (UINT level = 0; level < levels.size(); ++level) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        UINT pitch, rows, size;
        // ZdLevelSize supplies how many rows of this level are copied.
        ZdLevelSize(info, desc.Width, desc.Height, &pitch, &rows, &size);
        // Source rows are tightly packed: a compressed row is one row of 4-pixel blocks, rounded
        // up, so a 10-wide level holds 3 blocks; an uncompressed 16-wide level at 4 bytes per
        // pixel holds 64 bytes.
        size_t rowBytes = info.kind == ZD_FORMAT_COMPRESSED
                              ? (size_t)((desc.Width + 3) / 4) * info.blockBytes
                              : (size_t)desc.Width * info.bytesPerPixel;
        D3DLOCKED_RECT locked;
        texture->LockRect(level, &locked, nullptr, 0);
        // Copying stops at the first row the given bytes do not wholly cover; destination rows
        // step by the locked pitch.
        for (UINT y = 0; y < rows && (y + 1) * rowBytes <= levels[level].size(); ++y)
            memcpy(static_cast<BYTE*>(locked.pBits) + (size_t)y * locked.Pitch,
                   levels[level].data() + y * rowBytes, rowBytes);
        texture->UnlockRect(level);
    }
    return texture;
}

std::string TestDevice::SaveFrame(const std::string& tag) {
    // width and height are the constructor's back buffer size, whatever target Pixels reads.
    return WriteTestPng(TestPngName(tag), Pixels(), (int)width, (int)height);
}
