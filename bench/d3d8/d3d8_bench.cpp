// Frames drawn by the software device into an 800 x 640 X8R8G8B8 target: two screen-covering
// layers of 40 x 40 pixel quads, one pre-transformed triangle per draw call as the engine's
// software pipeline submits them. Items are shaded pixels; each benchmark runs on 1, 2, 4
// and all cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "zdbench/bench_cores.h"
#include "zdtest/frame_device.h"
#include "zdbench/thread_times.h"

namespace {

// Each layer holds 800 / 40 = 20 columns by 640 / 40 = 16 rows of quads, which is 320 quads or 640
// triangles; two layers make 1,280 draw calls a frame.
constexpr UINT kWidth = 800, kHeight = 640, kQuad = 40;
constexpr int kLayers = 2;

// Fields follow the order of kFvf: pre-transformed position with rhw, diffuse and specular
// colours, then coordinate sets 0 and 1.
struct Vertex {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u0, v0, u1, v1;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

enum class Scene { Gouraud, TexturedDepth, TwoStageBlend, Bump };

// A multiplicative hash whose low 24 bits become the colour, with alpha forced to 0xff; Mix(1) =
// 0xff000000 | (2654435761 & 0xffffff) = 0xff3779b1.
DWORD Mix(UINT i) {
    i = i * 2654435761u;
    return 0xff000000u | (i & 0x00ffffff);
}

struct Frame {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DSurface8* back = nullptr;
    std::vector<IDirect3DTexture8*> textures;
    std::vector<Vertex> triangles; // three vertices each

    // Textures are created while the states are set, so SetStates must run after the device and
    // back buffer exist.
    explicit Frame(Scene scene) {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        device = CreateFrameDevice(d3d, kWidth, kHeight, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        SetStates(scene);
        BuildTriangles();
    }

    // All eight stages are unbound before the textures are released, so the device holds none of
    // them when they go.
    ~Frame() {
        for (int s = 0; s < 8; ++s) device->SetTexture(s, nullptr);
        for (IDirect3DTexture8* t : textures) t->Release();
        back->Release();
        device->Release();
        d3d->Release();
    }

    // Builds a one-level managed texture of size x size and keeps it for the destructor; rows are
    // stepped by Pitch, not by width. V8U8 texels get offsets of 0 to 63, and others get a hashed
    // colour whose alpha, 0xff & 0xc0, is always 0xc0.
    IDirect3DTexture8* Texture(D3DFORMAT format, UINT size) {
        IDirect3DTexture8* t = nullptr;
        device->CreateTexture(size, size, 1, 0, format, D3DPOOL_MANAGED, &t);
        D3DLOCKED_RECT locked;
        t->LockRect(0, &locked, nullptr, 0);
        for (UINT y = 0; y < size; ++y) {
            BYTE* row = static_cast<BYTE*>(locked.pBits) + (size_t)y * locked.Pitch;
            for (UINT x = 0; x < size; ++x) {
                if (format == D3DFMT_V8U8) {
                    row[2 * x] = (BYTE)((x * 7) & 63);
                    row[2 * x + 1] = (BYTE)((y * 5) & 63);
                } else {
                    reinterpret_cast<DWORD*>(row)[x] = Mix(x * 131 + y * 977) & 0xc0ffffff;
                }
            }
        }
        t->UnlockRect(0);
        textures.push_back(t);
        return t;
    }

    // Sets the colour and alpha operations and their arguments for one stage, always with bilinear
    // filtering for both magnification and minification.
    void Stage(DWORD stage, DWORD op, DWORD a1, DWORD a2, DWORD alphaOp, DWORD b1, DWORD b2) {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, op);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, a1);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, a2);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, b1);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, b2);
        device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    }

    void SetStates(Scene scene) {
        // Culling is off, so winding never drops a triangle; only the Gouraud scene draws without
        // a depth test.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, scene == Scene::Gouraud ? D3DZB_FALSE : D3DZB_TRUE);
        device->SetVertexShader(kFvf);
        switch (scene) {
        case Scene::Gouraud:
            Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
                  D3DTA_DIFFUSE, D3DTA_CURRENT);
            break;
        case Scene::TexturedDepth:
            device->SetTexture(0, Texture(D3DFMT_A8R8G8B8, 256));
            Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
                  D3DTA_TEXTURE, D3DTA_DIFFUSE);
            break;
        case Scene::TwoStageBlend:
            device->SetTexture(0, Texture(D3DFMT_A8R8G8B8, 256));
            device->SetTexture(1, Texture(D3DFMT_A8R8G8B8, 128));
            // Stage 1 reads coordinate set 1, which repeats twice as often; both textures have
            // alpha 0xc0, so the blend uses 192 x 192 / 255, about 144, as source alpha.
            device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
            Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
                  D3DTA_TEXTURE, D3DTA_DIFFUSE);
            Stage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE,
                  D3DTA_CURRENT);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            break;
        case Scene::Bump:
            device->SetTexture(0, Texture(D3DFMT_V8U8, 64));
            device->SetTexture(1, Texture(D3DFMT_A8R8G8B8, 256));
            device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
            Stage(0, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
                  D3DTA_DIFFUSE, D3DTA_CURRENT);
            Stage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
                  D3DTA_CURRENT, D3DTA_CURRENT);
            // Texture stage states take a DWORD, so the float 0.05 is passed bit for bit through
            // memcpy and not converted.
            float m = 0.05f;
            DWORD bits;
            memcpy(&bits, &m, sizeof bits);
            device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, bits);
            device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, bits);
            break;
        }
    }

    // Layers drawn back to front, so every covered pixel is shaded.
    void BuildTriangles() {
        // n numbers every vertex, so each gets its own Mix colour; layer 0 lies at z 0.75 and
        // layer 1 at z 0.25, nearer, so the second layer passes the depth test over the first.
        UINT n = 0;
        for (int layer = 0; layer < kLayers; ++layer) {
            float z = 0.75f - 0.5f * (float)layer;
            for (UINT qy = 0; qy < kHeight / kQuad; ++qy)
                for (UINT qx = 0; qx < kWidth / kQuad; ++qx) {
                    float x0 = (float)(qx * kQuad), y0 = (float)(qy * kQuad);
                    float x1 = x0 + kQuad, y1 = y0 + kQuad;
                    // Perspective varies a little across the screen; textures repeat over the
                    // screen at about one texel per pixel.
                    float w0 = 1.0f + 0.0005f * x0, w1 = 1.0f + 0.0005f * x1;
                    // Dividing by 256 maps a 256-texel texture to 256 pixels, about one texel per
                    // pixel; set 1 takes twice these values.
                    float u0 = x0 / 256, u1 = x1 / 256, v0 = y0 / 256, v1 = y1 / 256;
                    Vertex c[4] = {
                        {x0, y0, z, 1 / w0, Mix(n++), 0, u0, v0, 2 * u0, 2 * v0},
                        {x1, y0, z, 1 / w1, Mix(n++), 0, u1, v0, 2 * u1, 2 * v0},
                        {x1, y1, z, 1 / w1, Mix(n++), 0, u1, v1, 2 * u1, 2 * v1},
                        {x0, y1, z, 1 / w0, Mix(n++), 0, u0, v1, 2 * u0, 2 * v1},
                    };
                    // Each quad becomes the triangles 0-1-2 and 0-2-3.
                    for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(c[i]);
                }
        }
    }

    void Draw() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff102030, 1.0f, 0);
        device->BeginScene();
        // One triangle per call, as the engine's software pipeline submits them.
        for (size_t i = 0; i < triangles.size(); i += 3)
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &triangles[i], sizeof(Vertex));
        device->EndScene();
        // Locking the back buffer finishes the frame's rasterization.
        D3DLOCKED_RECT locked;
        back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        back->UnlockRect();
    }
};

// The raster thread count is set before the device is made and put back to 0 at the end;
// ThreadTimes starts after set-up, so only the timed frames are reported.
void RunFrames(benchmark::State& state, Scene scene) {
    const int threads = (int)state.range(0);
    ZdSetRasterThreads(threads);
    Frame frame(scene);
    const ThreadTimes times;
    for (auto _ : state) frame.Draw();
    times.Report(state, threads);
    // Each frame shades 2 x 800 x 640 = 1,024,000 pixels.
    state.SetItemsProcessed((int64_t)state.iterations() * kLayers * kWidth * kHeight);
    state.counters["frames/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    ZdSetRasterThreads(0);
}

void Register(const char* name, Scene scene) {
    WithCoreCounts(benchmark::RegisterBenchmark(name, RunFrames, scene))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

// Benchmarks are registered before Initialize, so command-line filters see all four of them.
int main(int argc, char** argv) {
    Register("Gouraud", Scene::Gouraud);
    Register("TexturedGouraud_DepthTest", Scene::TexturedDepth);
    Register("TwoStageModulate_AlphaBlend_DepthTest", Scene::TwoStageBlend);
    Register("BumpEnvMap_TexturedGouraud_DepthTest", Scene::Bump);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
