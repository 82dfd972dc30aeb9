// Vertex shaders: the morph shader "TweenShade" of the character importer (two streams, two key
// frames blended) over a 10,000-vertex mesh. Items are vertices.
//   TweenShadeInterpreter   the interpreter alone: fetch of both streams and the shader, in
//                           blocks, as the device's vertex stage runs it
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/shader_decode.h"
#include "platform/d3d8/vertex_shader.h"
#include "platform/d3dx8/d3dx8.h"

namespace {

constexpr UINT kVertices = 10000;

const char* kTweenShade = "vs.1.0\r\n"
                          "mul r1, v0, c[9].y\r\n"
                          "mad r1, v4, c[9].x, r1\r\n"
                          "mul r2, v1, c[9].y\r\n"
                          "mad r2, v5, c[9].x, r2\r\n"
                          "dp4 oPos.x, r1, c[0]\r\n"
                          "dp4 oPos.y, r1, c[1]\r\n"
                          "dp4 oPos.z, r1, c[2]\r\n"
                          "dp4 oPos.w, r1, c[3]\r\n"
                          "dp3 r0.x, r2, c[4]\r\n"
                          "dp3 r0.y, r2, c[5]\r\n"
                          "dp3 r0.z, r2, c[6]\r\n"
                          "dp3 oD0, r0, -c[8]\r\n"
                          "mov oT0.xy, v3\r\n";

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
    std::vector<DWORD> code = Assemble(kTweenShade);
    DWORD declarationTokens[] = {D3DVSD_STREAM(0),
                                 D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(1, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
                                 D3DVSD_REG(3, D3DVSDT_FLOAT2),
                                 D3DVSD_STREAM(1),
                                 D3DVSD_REG(4, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(5, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(6, D3DVSDT_D3DCOLOR),
                                 D3DVSD_REG(7, D3DVSDT_FLOAT2),
                                 D3DVSD_END()};
    ZdVertexShader shader;
    ZdParseVertexDeclaration(declarationTokens, &shader.declaration);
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

} // namespace

BENCHMARK_MAIN();
