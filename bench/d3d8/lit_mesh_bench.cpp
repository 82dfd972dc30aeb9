// Frames of a lit, textured mesh drawn by the software device from vertex and index buffers
// into an 800 x 640 X8R8G8B8 target with a depth buffer: a sphere of 50,000 triangles and
// 25,326 vertices (position, normal, one coordinate set) in one indexed triangle list, lit by a
// directional and a point light with specular highlights, its texture filtered bilinearly and
// modulated by the lit colour, back faces culled. Items are vertices through transform and
// lighting; each benchmark runs on 1, 2, 4 and all cores. The near mesh fills most of the
// screen; the distant one covers about 120 x 120 pixels, so that vertex work dominates. The mesh
// behind the eye is transformed and lit and then wholly clipped: the frame's cost without set-up
// and rasterization.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "zdbench/bench_cores.h"
#include "zdtest/frame_device.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 640;
constexpr int kStacks = 125, kSlices = 200; // 2 x 125 x 200 = 50,000 triangles
constexpr UINT kVertexCount = (kStacks + 1) * (kSlices + 1);
constexpr UINT kTriangleCount = 2 * kStacks * kSlices;

struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

D3DMATRIX Matrix(std::initializer_list<float> rowMajor) {
    D3DMATRIX m;
    int i = 0;
    for (float v : rowMajor) m.m[i / 4][i % 4] = v, ++i;
    return m;
}

struct LitMeshFrame {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DSurface8* back = nullptr;
    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;

    explicit LitMeshFrame(float distance) {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        device = CreateFrameDevice(d3d, kWidth, kHeight, D3DCREATE_HARDWARE_VERTEXPROCESSING);
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        BuildMesh();
        BuildTexture();
        SetStates(distance);
    }

    ~LitMeshFrame() {
        device->SetTexture(0, nullptr);
        device->SetStreamSource(0, nullptr, 0);
        device->SetIndices(nullptr, 0);
        indices->Release();
        vertices->Release();
        texture->Release();
        back->Release();
        device->Release();
        d3d->Release();
    }

    void BuildMesh() {
        device->CreateVertexBuffer(kVertexCount * sizeof(MeshVertex), D3DUSAGE_WRITEONLY, kFvf,
                                   D3DPOOL_MANAGED, &vertices);
        BYTE* bytes = nullptr;
        vertices->Lock(0, 0, &bytes, 0);
        auto* v = reinterpret_cast<MeshVertex*>(bytes);
        for (int i = 0; i <= kStacks; ++i) {
            float theta = 3.14159265f * (float)i / kStacks;
            for (int j = 0; j <= kSlices; ++j) {
                float phi = 2 * 3.14159265f * (float)j / kSlices;
                float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta),
                      nz = std::sin(theta) * std::sin(phi);
                *v++ = {
                    nx, ny, nz, nx, ny, nz, 4.0f * (float)j / kSlices, 2.0f * (float)i / kStacks};
            }
        }
        vertices->Unlock();
        device->CreateIndexBuffer(kTriangleCount * 3 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &indices);
        indices->Lock(0, 0, &bytes, 0);
        auto* index = reinterpret_cast<WORD*>(bytes);
        for (int i = 0; i < kStacks; ++i)
            for (int j = 0; j < kSlices; ++j) {
                WORD a = (WORD)(i * (kSlices + 1) + j), b = (WORD)(a + kSlices + 1);
                // Clockwise seen from outside.
                for (WORD k : {a, (WORD)(a + 1), b, b, (WORD)(a + 1), (WORD)(b + 1)}) *index++ = k;
            }
        indices->Unlock();
    }

    void BuildTexture() {
        device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        for (UINT y = 0; y < 256; ++y) {
            DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) +
                                                  (size_t)y * locked.Pitch);
            for (UINT x = 0; x < 256; ++x)
                row[x] = ((x / 32 + y / 32) & 1) ? 0xffe0c080 : 0xff4060a0 + ((x ^ y) & 15);
        }
        texture->UnlockRect(0);
    }

    void SetStates(float distance) {
        D3DMATRIX view = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, distance, 1});
        // 60 degree vertical field of view, aspect 800 / 640, near 0.5, far 100.
        float h = 1.0f / std::tan(3.14159265f / 6), w = h * kHeight / kWidth;
        float q = 100.0f / (100.0f - 0.5f);
        D3DMATRIX projection = Matrix({w, 0, 0, 0, 0, h, 0, 0, 0, 0, q, 1, 0, 0, -0.5f * q, 0});
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
        D3DMATERIAL8 m;
        memset(&m, 0, sizeof m);
        m.Diffuse = {0.9f, 0.9f, 0.9f, 1};
        m.Ambient = {1, 1, 1, 1};
        m.Specular = {0.5f, 0.5f, 0.5f, 1};
        m.Power = 16;
        device->SetMaterial(&m);
        D3DLIGHT8 sun;
        memset(&sun, 0, sizeof sun);
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Diffuse = {0.8f, 0.8f, 0.7f, 1};
        sun.Specular = {1, 1, 1, 1};
        sun.Direction = {-0.5f, -1, 0.7f};
        D3DLIGHT8 lamp;
        memset(&lamp, 0, sizeof lamp);
        lamp.Type = D3DLIGHT_POINT;
        lamp.Diffuse = {0.2f, 0.4f, 0.9f, 1};
        lamp.Position = {2, 1, -2};
        lamp.Range = 50;
        lamp.Attenuation0 = 0.5f;
        lamp.Attenuation1 = 0.1f;
        device->SetLight(0, &sun);
        device->SetLight(1, &lamp);
        device->LightEnable(0, TRUE);
        device->LightEnable(1, TRUE);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetVertexShader(kFvf);
        device->SetStreamSource(0, vertices, sizeof(MeshVertex));
        device->SetIndices(indices, 0);
    }

    void Draw() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff102030, 1.0f, 0);
        device->BeginScene();
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kVertexCount, 0, kTriangleCount);
        device->EndScene();
        // Locking the back buffer finishes the frame's rasterization.
        D3DLOCKED_RECT locked;
        back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        back->UnlockRect();
    }
};

void RunLitMesh(benchmark::State& state, float distance) {
    ZdSetRasterThreads((int)state.range(0));
    LitMeshFrame frame(distance);
    for (auto _ : state) frame.Draw();
    state.SetItemsProcessed((int64_t)state.iterations() * kVertexCount);
    state.counters["frames/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    ZdSetRasterThreads(0);
}

void RegisterLitMesh(const char* name, float distance) {
    WithCoreCounts(benchmark::RegisterBenchmark(name, RunLitMesh, distance))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// Registered before the program's main runs the benchmarks.
const bool kRegistered = [] {
    RegisterLitMesh("LitMesh_TwoLights_Specular_Textured", 2.2f);
    RegisterLitMesh("LitMesh_TwoLights_Specular_Textured_Distant", 9.0f);
    RegisterLitMesh("LitMesh_TwoLights_Specular_Textured_BehindTheEye", -9.0f);
    return true;
}();

} // namespace
