// Small pre-transformed triangles submitted one per DrawPrimitiveUP call by the face-list
// renderer, as the software pipeline draws a detailed object: a grid of cells over an 800 x 640
// target, each cell two textured, depth-tested triangles of about 15 pixels. The scene of the
// small-triangle benchmark and of the test that draws it on any number of raster threads.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/device/d3d_driver.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/object.h"
#include "engine/startup.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "platform/d3d8/d3d8.h"
#include "render/face_list.h"
#include "render/renderer.h"
#include "render/shading_types.h"
#include "render/triangle_submission.h"
#include "zdtest/frame_device.h"

namespace small_triangles {

constexpr UINT kWidth = 800, kHeight = 640;
constexpr int kCellWidth = 6, kCellHeight = 5; // two triangles of 15 pixels per cell
constexpr int kType = 150;

inline IDirect3DTexture8* g_texture;

// The method of a textured type: its states once per frame (the cache keeps them), the
// vertices' colour and coordinates from the face.
inline void TexturedMethod() {
    ZD_RENDER_STATE& rs = zdRenderState;
    if (rs.setStates && rs.cachedState != kType) {
        IDirect3DDevice8* device = zdEngine.device;
        device->SetTexture(0, g_texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        rs.cachedState = kType;
    }
    if (!rs.computeVertexData) return;
    for (int k = 0; k < 3; ++k) {
        ZD_SCREEN_VERTEX* v = rs.sv[k];
        v->r = 255;
        v->g = 224;
        v->b = 192;
        v->alpha = 255;
        v->u = rs.faceUV[k];
        v->v = rs.faceUV[3 + k];
    }
}

struct Scene {
    IDirect3D8* d3d = nullptr;
    IDirect3DSurface8* back = nullptr;
    std::vector<ZD_VERTEX> vertices;
    std::vector<ZD_SCREEN_VERTEX> work;
    std::vector<ZD_FACE> faces;

    Scene() {
        ZD_InitializeMath();
        ZD_MemInit();
        ZD_RegisterRenderer();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        zdEngine.device =
            CreateFrameDevice(d3d, kWidth, kHeight, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
        zdEngine.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        zdEngine.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        zdEngine.device->SetRenderState(D3DRS_LIGHTING, FALSE);
        MakeTexture();
        // Start-up validates the methods against the device with its own test textures.
        ZD_InstallD3DDriver();
        ZD_FindDefaultTextureFormats();
        ZDGFX_InitTextures(4);
        zdSettings.renderMethodsBuilt = 0;
        ZD_InitRenderMethods();
        ZD_SetRenderMethod(kType, TexturedMethod, 0);
        ZD_InitMaterials(1);
        ZD_MATERIAL material = {};
        ZD_SetMaterialName(&material, "bench");
        ZD_SetMaterialType(&material, kType);
        ZD_AddMaterial(&material);
        // Depth terms of a projection with near 1 and far 1000.
        zdCameraState.projectionMatrix.m[10] = 1000.0f / 999.0f;
        zdCameraState.projectionMatrix.m[14] = -1000.0f / 999.0f;
        zdRenderState.cachedState = -1;
        BuildMesh();
    }

    // Gives back everything, the tables of the engine's memory included, so that the scene can
    // be made again.
    ~Scene() {
        zdEngine.device->SetTexture(0, nullptr);
        ZDGFX_FreeAllTextures();
        g_texture->Release();
        back->Release();
        zdEngine.device->Release();
        zdEngine.device = nullptr;
        d3d->Release();
        ZD_FreeMaterials();
        ZD_MemShutdown();
    }

    void MakeTexture() {
        zdEngine.device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       &g_texture);
        D3DLOCKED_RECT locked;
        g_texture->LockRect(0, &locked, nullptr, 0);
        for (UINT y = 0; y < 256; ++y)
            for (UINT x = 0; x < 256; ++x)
                reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
                    0xFF000000u | ((x * 7) & 255) << 16 | ((y * 5) & 255) << 8 | ((x ^ y) & 255);
        g_texture->UnlockRect(0);
    }

    // A grid of cells over the whole target, each cell two front-facing triangles at depths
    // that vary across the screen.
    void BuildMesh() {
        const int columns = kWidth / kCellWidth, rows = kHeight / kCellHeight;
        const int stride = columns + 1;
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                ZD_SCREEN_VERTEX s = {};
                s.x = (float)(c * kCellWidth);
                s.y = (float)(r * kCellHeight);
                s.z = 10.0f + (float)((c * 7 + r * 3) % 50);
                s.invZ = 1.0f / s.z;
                s.q = s.invZ;
                s.lightStamp = 0xFBFF;
                work.push_back(s);
                vertices.push_back(ZD_VERTEX{});
            }
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i].work = &work[i];
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int a = r * stride + c, b = a + 1, d = a + stride, e = d + 1;
                AddFace(a, b, d, {0, 1, 0}, {0, 0, 1});
                AddFace(b, e, d, {1, 1, 0}, {0, 1, 1});
            }
    }

    void AddFace(int a, int b, int c, std::initializer_list<float> u,
                 std::initializer_list<float> v) {
        ZD_FACE f = {};
        const int corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            f.cornerIndex[k] = corners[k];
            f.corner[k] = &vertices[(size_t)corners[k]];
            f.u[k] = u.begin()[k] * 0.03f + (float)(faces.size() % 97) * 0.01f;
            f.v[k] = v.begin()[k] * 0.03f;
        }
        faces.push_back(f);
    }

    void Draw() {
        IDirect3DDevice8* device = zdEngine.device;
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
        device->BeginScene();
        zdRenderState.cachedState = -1;
        zdRenderState.layerSetCount = 0;
        zdRenderState.collapseMap = nullptr;
        ZD_SetVertexFormat(ZD_FVF_TLVERTEX);
        ZD_RenderFaceList(faces.data(), vertices.data(), work.data(), (int)faces.size());
        device->EndScene();
        // Locking the back buffer finishes the frame's rasterization.
        D3DLOCKED_RECT locked;
        back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        back->UnlockRect();
    }
};

} // namespace small_triangles
