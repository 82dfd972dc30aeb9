// A software device for tests: a windowed device with a small back buffer, helpers to draw
// pre-transformed primitives and to read pixels back.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/profiles.h"

// A pre-transformed vertex with diffuse, specular and one coordinate pair (FVF 0x1C4).
struct TestVertex {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u, v;
};
constexpr DWORD kTestVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

class TestDevice {
  public:
    // A device of width x height in `format`, with a depth buffer when `depth` is not UNKNOWN.
    TestDevice(UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8,
               D3DFORMAT depth = D3DFMT_UNKNOWN,
               const ZdDeviceProfile& profile = ZdDefaultDeviceProfile());
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    IDirect3DDevice8* operator->() const { return device; }
    // Draws a triangle list of TestVertex (states as they are; sets the FVF).
    HRESULT Draw(const std::vector<TestVertex>& vertices,
                 D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST);
    // Two triangles covering x0..x1, y0..y1 (right and bottom exclusive) with coordinates 0..1.
    HRESULT Quad(float x0, float y0, float x1, float y1, DWORD diffuse, DWORD specular = 0,
                 float z = 0.5f, float rhw = 1.0f);
    // The back buffer (or the current render target) as ARGB.
    std::vector<DWORD> Pixels();
    DWORD Pixel(int x, int y);
    // Writes the back buffer as a PNG named for the running test (WriteTestPng); the path.
    std::string SaveFrame(const std::string& tag = "");
    // Makes a texture of the given format from raw texel bytes, level by level (tightly
    // packed rows; compressed formats in blocks).
    IDirect3DTexture8* Texture(UINT width, UINT height, D3DFORMAT format,
                               const std::vector<std::vector<BYTE>>& levels);

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    UINT width, height;
};

// Packs r, g, b, a bytes as a D3DCOLOR.
inline DWORD Argb(int a, int r, int g, int b) {
    return D3DCOLOR_ARGB(a, r, g, b);
}
