// The device the frame benchmarks (and the tests of their scenes) draw with: a windowed software
// device with a lockable X8R8G8B8 back buffer and a D24S8 depth buffer.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/d3d8/d3d8.h"

// Creates the device on `d3d` with the given back-buffer size and vertex processing flag.
inline IDirect3DDevice8* CreateFrameDevice(IDirect3D8* d3d, UINT width, UINT height,
                                           DWORD vertexProcessing) {
    D3DPRESENT_PARAMETERS pp;
    memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = reinterpret_cast<HWND>((uintptr_t)1);
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, vertexProcessing, &pp, &device);
    return device;
}
