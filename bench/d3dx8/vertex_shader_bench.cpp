// Vertex shaders: the morph shader "TweenShade" of the character importer (two streams, two key
// frames blended) over a 10,000-vertex mesh. Items are vertices.
//   TweenShadeInterpreter   the interpreter alone: fetch of both streams and the shader, in
//                           blocks, as the device's vertex stage runs it
//   TweenShadeDrawn         frames of the mesh drawn by the software device through the shader
//                           from two vertex buffers (one indexed triangle list)
//   FixedFunctionDrawn      the same mesh from one vertex buffer through the fixed-function
//                           transform and lighting (one directional light), for comparison
// The drawn mesh is a 100 x 100 grid (19,602 triangles) over about 120 x 120 pixels of a
// 256 x 256 target, one raster thread. With culled:1 every triangle faces away and is culled
// after the vertex stage, so the figure is the vertex stage's rate with primitive assembly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/pipeline/14_shader_decode.h"
#include "platform/d3d8/pipeline/16_vertex_shader.h"
#include "platform/d3d8/software_device.h"
#include "platform/d3dx8/d3dx8.h"
#include "zdtest/frame_device.h"
#include "zdtest/tween_shade.h"

namespace {

constexpr UINT kVertices = 10000;

// The vertex of one key frame in a stream.
struct FrameVertex {
    float position[3];
    float normal[3];
    DWORD colour;
    float uv[2];
};

std::vector<DWORD> Assemble(const char* text) {
    LPD3DXBUFFER code = nullptr;
    D3DXAssembleShader(text, (UINT)strlen(text), 0, nullptr, &code, nullptr);
    const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
    std::vector<DWORD> out(words, words + code->GetBufferSize() / 4);
    code->Release();
    return out;
}

std::vector<FrameVertex> KeyFrame(float phase) {
    std::vector<FrameVertex> v(kVertices);
    for (UINT i = 0; i < kVertices; ++i) {
        float a = (float)i * 0.01f + phase;
        v[i] = {{std::cos(a) * 50.0f, (float)(i % 100), std::sin(a) * 50.0f},
                {std::cos(a), 0.0f, std::sin(a)},
                0xffffffffu,
                {(float)(i % 64) / 64.0f, (float)(i / 64) / 160.0f}};
    }
    return v;
}

void TweenShadeInterpreter(benchmark::State& state) {
    std::vector<DWORD> code = Assemble(TweenShadeText());
    std::vector<DWORD> declarationTokens = TweenShadeDeclaration();
    ZdVertexShader shader;
    ZdParseVertexDeclaration(declarationTokens.data(), &shader.declaration);
    ZdDecodeShader(code.data(), true, D3DVS_VERSION(1, 1), &shader.code);
    ZdBuildVsProgram(shader.code, ZdVertexShaderRows(), &shader.program);
    static float constants[kVsConstants][4];
    for (int i = 0; i < kVsConstants; ++i)
        for (int c = 0; c < 4; ++c) constants[i][c] = (i % 5 == c) ? 1.0f : 0.1f;
    constants[9][0] = 0.25f;
    constants[9][1] = 0.75f;
    std::vector<FrameVertex> k0 = KeyFrame(0.0f), k1 = KeyFrame(0.5f);
    ZdStreamData streams[2] = {{reinterpret_cast<const BYTE*>(k0.data()), sizeof(FrameVertex)},
                               {reinterpret_cast<const BYTE*>(k1.data()), sizeof(FrameVertex)}};
    struct alignas(64) File {
        float reg[256][kVsBlock];
    };
    auto file = std::make_unique<File>();
    std::vector<float> values(4 * shader.program.constantSources.size() + 4);
    auto* table = reinterpret_cast<float(*)[4]>(values.data());
    float sum = 0.0f;
    const int position = ZdVertexShaderRows().position;
    for (auto _ : state) {
        ZdBindVsProgram(shader.program, constants, 0xff, file->reg, table);
        const ZdVsContext context = {file->reg, table, constants};
        for (UINT first = 0; first < kVertices; first += kVsBlock) {
            const int count = (int)std::min<UINT>(kVsBlock, kVertices - first);
            ZdFetchVsInputs(shader.declaration, streams, first, count, file->reg, 0);
            ZdRunVsProgram(shader.program, context);
            sum += file->reg[position][0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kVertices);
}
BENCHMARK(TweenShadeInterpreter);

constexpr int kGrid = 100; // vertices per side: 10,000 vertices
constexpr UINT kGridTriangles = 2 * (kGrid - 1) * (kGrid - 1);
constexpr DWORD kFrameFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A key frame of the grid: a rippled sheet in x and y, its phase moving the ripples.
std::vector<FrameVertex> GridFrame(float phase) {
    std::vector<FrameVertex> v;
    v.reserve(kGrid * kGrid);
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            float x = (float)j / (kGrid - 1) * 2 - 1, y = (float)i / (kGrid - 1) * 2 - 1;
            float z = 0.1f * std::sin(6 * x + phase) * std::cos(6 * y);
            float nx = -0.6f * std::cos(6 * x + phase) * std::cos(6 * y);
            float len = std::sqrt(nx * nx + 1);
            v.push_back({{x, y, z},
                         {nx / len, 0, -1 / len},
                         0xffffffffu,
                         {(float)j / (kGrid - 1), (float)i / (kGrid - 1)}});
        }
    return v;
}

// Row-major 4 x 4 product a x b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[r][k] * b.m[k][c];
            m.m[r][c] = s;
        }
    return m;
}

// A device with the grid's buffers, a camera five units back and one directional light.
struct GridFrameScene {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DSurface8* back = nullptr;
    IDirect3DVertexBuffer8* frames[2] = {};
    IDirect3DIndexBuffer8* indices = nullptr;
    DWORD shader = 0;

    GridFrameScene(bool tween, D3DCULL cull) {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        device = CreateFrameDevice(d3d, 256, 256, D3DCREATE_HARDWARE_VERTEXPROCESSING);
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        for (int f = 0; f < 2; ++f) {
            std::vector<FrameVertex> v = GridFrame(f * 0.7f);
            device->CreateVertexBuffer((UINT)(v.size() * sizeof(FrameVertex)), D3DUSAGE_WRITEONLY,
                                       kFrameFvf, D3DPOOL_MANAGED, &frames[f]);
            BYTE* bytes = nullptr;
            frames[f]->Lock(0, 0, &bytes, 0);
            memcpy(bytes, v.data(), v.size() * sizeof(FrameVertex));
            frames[f]->Unlock();
        }
        device->CreateIndexBuffer(kGridTriangles * 3 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &indices);
        BYTE* bytes = nullptr;
        indices->Lock(0, 0, &bytes, 0);
        auto* index = reinterpret_cast<WORD*>(bytes);
        for (int i = 0; i + 1 < kGrid; ++i)
            for (int j = 0; j + 1 < kGrid; ++j) {
                WORD a = (WORD)(i * kGrid + j), b = (WORD)(a + kGrid);
                for (WORD k : {a, (WORD)(a + 1), b, b, (WORD)(a + 1), (WORD)(b + 1)}) *index++ = k;
            }
        indices->Unlock();

        D3DMATRIX world, view, projection;
        memset(&world, 0, sizeof world);
        world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1;
        view = world;
        view.m[3][2] = 5;
        // 45 degree field of view, near 0.5, far 100.
        float h = 1.0f / std::tan(3.14159265f / 8), q = 100.0f / (100.0f - 0.5f);
        memset(&projection, 0, sizeof projection);
        projection.m[0][0] = projection.m[1][1] = h;
        projection.m[2][2] = q;
        projection.m[2][3] = 1;
        projection.m[3][2] = -0.5f * q;
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_CULLMODE, cull);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        const float direction[3] = {0.3f, -0.4f, 0.866f};
        device->SetIndices(indices, 0);
        device->SetStreamSource(0, frames[0], sizeof(FrameVertex));
        if (tween) {
            std::vector<DWORD> code = Assemble(TweenShadeText());
            std::vector<DWORD> declaration = TweenShadeDeclaration();
            device->CreateVertexShader(declaration.data(), code.data(), &shader, 0);
            device->SetVertexShader(shader);
            device->SetStreamSource(1, frames[1], sizeof(FrameVertex));
            // The transformation and the world matrix transposed, the light, the tween factor.
            D3DMATRIX all = Multiply(Multiply(world, view), projection);
            float c[10][4] = {};
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) {
                    c[r][k] = all.m[k][r];
                    c[4 + r][k] = world.m[k][r];
                }
            for (int k = 0; k < 3; ++k) c[8][k] = direction[k];
            c[9][0] = 0.3f;
            c[9][1] = 0.7f;
            device->SetVertexShaderConstant(0, c, 10);
        } else {
            device->SetVertexShader(kFrameFvf);
            device->SetRenderState(D3DRS_LIGHTING, TRUE);
            D3DMATERIAL8 m;
            memset(&m, 0, sizeof m);
            m.Diffuse = {1, 1, 1, 1};
            device->SetMaterial(&m);
            device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
            D3DLIGHT8 sun;
            memset(&sun, 0, sizeof sun);
            sun.Type = D3DLIGHT_DIRECTIONAL;
            sun.Diffuse = {1, 1, 1, 1};
            sun.Direction = {direction[0], direction[1], direction[2]};
            device->SetLight(0, &sun);
            device->LightEnable(0, TRUE);
        }
    }

    ~GridFrameScene() {
        device->SetStreamSource(0, nullptr, 0);
        device->SetStreamSource(1, nullptr, 0);
        device->SetIndices(nullptr, 0);
        if (shader) device->DeleteVertexShader(shader);
        indices->Release();
        frames[1]->Release();
        frames[0]->Release();
        back->Release();
        device->Release();
        d3d->Release();
    }

    void Draw() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff102030, 1.0f, 0);
        device->BeginScene();
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kGrid * kGrid, 0, kGridTriangles);
        device->EndScene();
        // Locking the back buffer finishes the frame's rasterization.
        D3DLOCKED_RECT locked;
        back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        back->UnlockRect();
    }
};

void RunGridFrames(benchmark::State& state, bool tween) {
    ZdSetRasterThreads(1);
    GridFrameScene scene(tween, state.range(0) ? D3DCULL_CCW : D3DCULL_NONE);
    for (auto _ : state) scene.Draw();
    state.SetItemsProcessed((int64_t)state.iterations() * kGrid * kGrid);
    ZdSetRasterThreads(0);
}

void TweenShadeDrawn(benchmark::State& state) {
    RunGridFrames(state, true);
}
BENCHMARK(TweenShadeDrawn)->ArgName("culled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void FixedFunctionDrawn(benchmark::State& state) {
    RunGridFrames(state, false);
}
BENCHMARK(FixedFunctionDrawn)->ArgName("culled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
