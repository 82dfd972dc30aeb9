// Fuzz harness of the shader assembler and the software device's shaders: any bytes as shader
// text (as users type it and object files store it). The assembler gives code or an error text,
// never both; code it gives is taken by the device and draws. The same bytes as code words,
// followed by an end word, are either refused by the device or drawn: the device's calls take no
// length, so the code ends at its first end word and the device reads nothing past it (a comment
// or an instruction that would run over it is refused).
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "platform/d3d8/shader_code.h"
#include "platform/d3dx8/d3dx8.h"
#include "zdtest/soft_device.h"

namespace {

// Vertices of the vertex shaders: v0 .. v15 as four floats each from stream 0.
struct ShaderVertex {
    float v[16][4];
};

struct Scene {
    TestDevice device{16, 16};
    IDirect3DVertexBuffer8* vertices = nullptr;
    DWORD declaration[18];

    Scene() {
        declaration[0] = D3DVSD_STREAM(0);
        for (DWORD r = 0; r < 16; ++r) declaration[1 + r] = D3DVSD_REG(r, D3DVSDT_FLOAT4);
        declaration[17] = D3DVSD_END();
        ShaderVertex v[3];
        for (int i = 0; i < 3; ++i)
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 4; ++c) v[i].v[r][c] = (float)((i + 1) * (c - r)) * 0.125f;
        device->CreateVertexBuffer(sizeof v, 0, 0, D3DPOOL_MANAGED, &vertices);
        BYTE* bytes = nullptr;
        vertices->Lock(0, 0, &bytes, 0);
        memcpy(bytes, v, sizeof v);
        vertices->Unlock();
    }

    // Draws one triangle through a vertex shader, or a pre-transformed quad through a pixel
    // shader, and reads the result back; false when the device refuses the code.
    bool Draw(const DWORD* code, bool vertex) {
        IDirect3DDevice8* d = device.device;
        DWORD handle = 0;
        HRESULT hr = vertex ? d->CreateVertexShader(declaration, code, &handle, 0)
                            : d->CreatePixelShader(code, &handle);
        FUZZ_CHECK(SUCCEEDED(hr) == (handle != 0));
        if (FAILED(hr)) return false;
        const float constants[4] = {0.5f, -2.0f, 3.0f, 1.0f};
        if (vertex) {
            FUZZ_CHECK(d->SetVertexShader(handle) == D3D_OK);
            d->SetVertexShaderConstant(5, constants, 1);
            d->SetStreamSource(0, vertices, sizeof(ShaderVertex));
            FUZZ_CHECK(d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1) == D3D_OK);
            d->SetStreamSource(0, nullptr, 0);
            FUZZ_CHECK(d->DeleteVertexShader(handle) == D3D_OK);
        } else {
            FUZZ_CHECK(d->SetPixelShader(handle) == D3D_OK);
            d->SetPixelShaderConstant(1, constants, 1);
            FUZZ_CHECK(device.Quad(1, 1, 15, 15, 0xff8040c0, 0x20406080) == D3D_OK);
            d->SetPixelShader(0);
            FUZZ_CHECK(d->DeletePixelShader(handle) == D3D_OK);
        }
        device.Pixels();
        return true;
    }
};

} // namespace

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"an assembled vertex shader drawn", "an assembled pixel shader drawn",
                           "code words drawn as a vertex shader",
                           "code words drawn as a pixel shader"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    const char* texts[] = {
        "vs.1.0\r\nmul r1, v0, c[9].y\r\nmad r1, v4, c[9].x, r1\r\ndp4 oPos.x, r1, c[0]\r\n"
        "dp3 oD0, r1, -c[8]\r\nmov oT0.xy, v3\r\n",
        "vs.1.1\ndef c2, 1, 0.5, -1, 2\nmov a0.x, v1.x\nm4x4 oPos, v0, c[a0.x + 4]\n"
        "lit r0, v2\nexpp oT1, r0.y // comment\nmov oFog.x, r0.z\n",
        "ps.1.1\ntex t0\ntexbem t1, t0\nmul_x2 r0.rgb, t1, v0_bx2\n+mov_sat r0.a, 1-c0\n",
        "ps.1.3\ntex t0\ntexm3x2pad t1, t0_bx2\ntexm3x2depth t2, t0_bx2\ncnd r0, r0.a, t0, v1\n",
        "ps.1.4\ntexcrd r1.rgb, t1_dw.xyw\nbem r1.rg, r1, c0\nphase\ntexld r2, r1_dz\n"
        "cmp r0, -v0_x2, c7, r2.g\n",
        "ps.1.1\ndef c0, 9.18341e-41, 0, 1, 0\nmov r0, c0\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* text : texts) seeds.emplace_back(text, text + strlen(text));
    // Code words whose last instruction runs past the end word the harness puts after them: a
    // comment of 16 words once read beyond the caller's code, and so did a constant's values.
    const DWORD words[][3] = {
        {D3DVS_VERSION(1, 1), 0x0010FFFEu, 0},
        {D3DPS_VERSION(1, 1), 0x0010FFFEu, 0},
        {D3DPS_VERSION(1, 1), ZdShaderInstructionWord(D3DSIO_DEF, 5),
         ZdShaderDestWord(D3DSPR_CONST, 0)},
    };
    for (const auto& code : words) {
        const size_t count = code[2] ? 3 : 2;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(code);
        seeds.emplace_back(bytes, bytes + count * sizeof(DWORD));
    }
    // Code words the device takes and draws, of a vertex and of a pixel shader.
    for (const char* text : {"vs.1.1\nmov oPos, v0\nmov oD0, v1\n", "ps.1.1\nmov r0, v0\n"}) {
        LPD3DXBUFFER code = nullptr;
        D3DXAssembleShader(text, (UINT)strlen(text), 0, nullptr, &code, nullptr);
        if (!code) continue;
        const uint8_t* bytes = static_cast<const uint8_t*>(code->GetBufferPointer());
        seeds.emplace_back(bytes, bytes + code->GetBufferSize());
        code->Release();
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene* scene = new Scene();
    // As text.
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    HRESULT hr = D3DXAssembleShader(size ? data : nullptr, (UINT)size, 0, nullptr, &code, &errors);
    FUZZ_CHECK(SUCCEEDED(hr) == (code != nullptr));
    FUZZ_CHECK(SUCCEEDED(hr) == (errors == nullptr));
    if (errors) {
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        FUZZ_CHECK(errors->GetBufferSize() > 0 && text[errors->GetBufferSize() - 1] == '\0');
        FUZZ_CHECK(errors->Release() == 0);
    }
    if (code) {
        const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
        const bool vertex = (words[0] >> 16) == 0xFFFE;
        IDirect3DDevice8* d = scene->device.device;
        DWORD handle = 0;
        // Code the assembler gives is code the device takes.
        FUZZ_CHECK(SUCCEEDED(vertex ? d->CreateVertexShader(scene->declaration, words, &handle, 0)
                                    : d->CreatePixelShader(words, &handle)));
        FUZZ_CHECK(
            SUCCEEDED(vertex ? d->DeleteVertexShader(handle) : d->DeletePixelShader(handle)));
        FUZZ_CHECK(scene->Draw(words, vertex));
        FuzzReached(vertex ? "an assembled vertex shader drawn"
                           : "an assembled pixel shader drawn");
        FUZZ_CHECK(code->Release() == 0);
    }
    // As code words, ended by an end token.
    std::vector<DWORD> words(size / 4 + 1);
    if (size >= 4) memcpy(words.data(), data, size / 4 * 4);
    words.back() = D3DSIO_END;
    if (scene->Draw(words.data(), true)) FuzzReached("code words drawn as a vertex shader");
    if (scene->Draw(words.data(), false)) FuzzReached("code words drawn as a pixel shader");
    return 0;
}
