// Shader objects on the software device: creation, handles, deletion, the current shaders,
// constants, versions against the caps profile, and code the device refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d8/pipeline/14_shader_decode.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/shader_text.h"
#include "zdtest/soft_device.h"

namespace {

// A device with hardware vertex processing on a profile.
IDirect3DDevice8* HardwareDevice(IDirect3D8* d3d) {
    // Builds an 8x8 windowed A8R8G8B8 back buffer with a discard swap effect and no auto depth
    // buffer; only the hardware vertex-processing flag sets these devices apart from TestDevice's.
    D3DPRESENT_PARAMETERS pp;
    memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = pp.BackBufferHeight = 8;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    HWND window = reinterpret_cast<HWND>((uintptr_t)0x1000);
    IDirect3DDevice8* device = nullptr;
    // The result of CreateDevice is not checked here; device starts null, so a failed creation
    // that writes nothing hands null back to the caller.
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    return device;
}

} // namespace

// These are the default profile's limits that the later tests lean on: 96 vertex constants make
// c95 the last valid one, and ps.1.4 is the highest pixel version the default device accepts.
TEST(ShaderObjects, CapsReportTheShaderVersions) {
    TestDevice t(8, 8);
    D3DCAPS8 caps;
    ASSERT_EQ(t->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, (DWORD)D3DVS_VERSION(1, 1));
    EXPECT_EQ(caps.MaxVertexShaderConst, 96u);
    EXPECT_EQ(caps.PixelShaderVersion, (DWORD)D3DPS_VERSION(1, 4));
    EXPECT_EQ(caps.MaxPixelShaderValue, 8.0f);
}

TEST(ShaderObjects, VertexShaderLifetime) {
    TestDevice t(8, 8);
    std::vector<DWORD> declaration = TweenShadeDeclaration();
    std::vector<DWORD> code = ShaderCode(TweenShadeText());
    DWORD handle = 0;
    ASSERT_EQ(t->CreateVertexShader(declaration.data(), code.data(), &handle, 0), D3D_OK);
    EXPECT_EQ(handle & 1, 1u); // never an FVF code
    DWORD second = 0;
    ASSERT_EQ(t->CreateVertexShader(declaration.data(), code.data(), &second, 0), D3D_OK);
    // Identical declaration and code still yield a distinct handle, so deleting one later must
    // leave the other usable.
    EXPECT_NE(second, handle);
    ASSERT_EQ(t->SetVertexShader(handle), D3D_OK);
    DWORD current = 0;
    t->GetVertexShader(&current);
    EXPECT_EQ(current, handle);
    // The stored declaration and code come back.
    DWORD size = 0;
    // A null buffer asks only for the size, in bytes: code.size() words times 4.
    ASSERT_EQ(t->GetVertexShaderFunction(handle, nullptr, &size), D3D_OK);
    EXPECT_EQ(size, code.size() * 4);
    std::vector<DWORD> back(code.size());
    // A 4-byte buffer holds one word, fewer than the code needs, so the call reports
    // D3DERR_MOREDATA instead of copying a truncated shader.
    size = 4;
    EXPECT_EQ(t->GetVertexShaderFunction(handle, back.data(), &size), D3DERR_MOREDATA);
    size = (DWORD)back.size() * 4;
    ASSERT_EQ(t->GetVertexShaderFunction(handle, back.data(), &size), D3D_OK);
    EXPECT_EQ(back, code);
    size = 0;
    t->GetVertexShaderDeclaration(handle, nullptr, &size);
    EXPECT_EQ(size, declaration.size() * 4);
    // FVF codes still work alongside, and deleting the current shader unsets it.
    EXPECT_EQ(t->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    EXPECT_EQ(t->SetVertexShader(handle), D3D_OK);
    EXPECT_EQ(t->DeleteVertexShader(handle), D3D_OK);
    t->GetVertexShader(&current);
    EXPECT_EQ(current, 0u);
    // After deletion the handle is stale: deleting, binding or querying it again is refused.
    EXPECT_EQ(t->DeleteVertexShader(handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->SetVertexShader(handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->GetVertexShaderFunction(handle, nullptr, &size), D3DERR_INVALIDCALL);
    // The second shader, made from the same code, survives deletion of the first.
    EXPECT_EQ(t->SetVertexShader(second), D3D_OK);
}

TEST(ShaderObjects, PixelShaderLifetime) {
    TestDevice t(8, 8);
    std::vector<DWORD> code = ShaderCode("ps.1.1\ndef c2, 0.25, 0.5, 0.75, 1\nmov r0, c2");
    DWORD handle = 0;
    ASSERT_EQ(t->CreatePixelShader(code.data(), &handle), D3D_OK);
    EXPECT_NE(handle, 0u);
    // def loads its constant when the shader is set.
    float before[4] = {9, 9, 9, 9};
    t->SetPixelShaderConstant(2, before, 1);
    ASSERT_EQ(t->SetPixelShader(handle), D3D_OK);
    float c2[4];
    t->GetPixelShaderConstant(2, c2, 1);
    // def set c2 to (0.25, 0.5, 0.75, 1), so component 1 reads 0.5.
    EXPECT_EQ(c2[1], 0.5f);
    DWORD current = 0;
    t->GetPixelShader(&current);
    EXPECT_EQ(current, handle);
    DWORD size = 0;
    ASSERT_EQ(t->GetPixelShaderFunction(handle, nullptr, &size), D3D_OK);
    EXPECT_EQ(size, code.size() * 4);
    EXPECT_EQ(t->DeletePixelShader(handle), D3D_OK);
    t->GetPixelShader(&current);
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(t->SetPixelShader(handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->DeletePixelShader(handle), D3DERR_INVALIDCALL);
    // Handle 0 is accepted and leaves no pixel shader bound.
    EXPECT_EQ(t->SetPixelShader(0), D3D_OK);
}

TEST(ShaderObjects, CommentsAreSkippedAndKeptWithTheCode) {
    TestDevice t(8, 8);
    // A comment right before the end word, one of whose words has the end word's bits below
    // bit 16 but not above.
    std::vector<DWORD> code = ShaderCode("ps.1.1\nmov r0, v0");
    // Inserting at end() - 1 places the three words ahead of the end word. In 0x0002FFFE the low
    // half FFFE opens a comment and the upper half 2 counts the two words that follow, so
    // 0x0001FFFF must be skipped as comment data rather than taken as the end.
    code.insert(code.end() - 1, {0x0002FFFEu, 0x6E6F6F6Du, 0x0001FFFFu});
    DWORD handle = 0;
    ASSERT_EQ(t->CreatePixelShader(code.data(), &handle), D3D_OK);
    DWORD size = 0;
    ASSERT_EQ(t->GetPixelShaderFunction(handle, nullptr, &size), D3D_OK);
    // size is in bytes, so size / 4 words are needed to hold the code.
    std::vector<DWORD> back(size / 4);
    ASSERT_EQ(t->GetPixelShaderFunction(handle, back.data(), &size), D3D_OK);
    // The comment words come back unchanged, so the device stores the code exactly as given.
    EXPECT_EQ(back, code);
    EXPECT_EQ(t->DeletePixelShader(handle), D3D_OK);
}

TEST(ShaderObjects, ConstantRanges) {
    TestDevice t(8, 8);
    float values[96][4];
    for (int i = 0; i < 96; ++i)
        for (int c = 0; c < 4; ++c) values[i][c] = (float)(i * 4 + c);
    EXPECT_EQ(t->SetVertexShaderConstant(0, values, 96), D3D_OK);
    // Start 95 with count 2 would reach c96, one past the 96 registers, so the whole call is
    // refused.
    EXPECT_EQ(t->SetVertexShaderConstant(95, values, 2), D3DERR_INVALIDCALL);
    float back[4];
    ASSERT_EQ(t->GetVertexShaderConstant(95, back, 1), D3D_OK);
    // Still 383 rather than values[0]'s 3, so the refused call wrote nothing at all, not even the
    // register inside range.
    EXPECT_EQ(back[3], 383.0f);
    EXPECT_EQ(t->SetPixelShaderConstant(0, values, 8), D3D_OK);
    // Pixel constants stop at c7: 7 + 2 = 9 exceeds 8. Reading c8 at the next line is refused the
    // same way.
    EXPECT_EQ(t->SetPixelShaderConstant(7, values, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->GetPixelShaderConstant(8, back, 1), D3DERR_INVALIDCALL);
    // Constants in a declaration load when the shader is set.
    std::vector<DWORD> declaration = {D3DVSD_STREAM(0),
                                      D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                      (4u << 29) | (1u << 25) | 40u,
                                      0x3f800000u,
                                      0,
                                      0,
                                      0x40000000u,
                                      D3DVSD_END()};
    // The declaration's third word has 4 in its top bits and 1 at bit 25 with 40 in its low bits,
    // loading one register at c40 from the four words after it: 0x3f800000 for x and 0x40000000
    // for w, which read back as 1.0 and 2.0.
    std::vector<DWORD> code = ShaderCode("vs.1.1\ndef c41, 5, 6, 7, 8\nmov oPos, v0");
    DWORD handle = 0;
    ASSERT_EQ(t->CreateVertexShader(declaration.data(), code.data(), &handle, 0), D3D_OK);
    ASSERT_EQ(t->SetVertexShader(handle), D3D_OK);
    // c40 comes from the declaration and c41 from the def (5, 6, 7, 8), whose third value is 7.
    t->GetVertexShaderConstant(40, back, 1);
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[3], 2.0f);
    t->GetVertexShaderConstant(41, back, 1);
    EXPECT_EQ(back[2], 7.0f);
}

TEST(ShaderObjects, VersionsFollowTheProfile) {
    std::vector<DWORD> ps14 = ShaderCode("ps.1.4\ntexld r0, t0");
    std::vector<DWORD> ps11 = ShaderCode("ps.1.1\nmov r0, v0");
    std::vector<DWORD> vs = ShaderCode("vs.1.1\nmov oPos, v0");
    std::vector<DWORD> declaration = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                      D3DVSD_END()};
    // A card with ps.1.1 and no vertex shaders in hardware.
    IDirect3D8* d3d =
        ZdCreateDirect3DWithProfile(ZdProfileWithShaderVersions(0, D3DPS_VERSION(1, 1)));
    // This profile reports vertex shader version 0 and pixel shader 1.1.
    IDirect3DDevice8* device = HardwareDevice(d3d);
    ASSERT_NE(device, nullptr);
    // Starting the handle at 7 makes the reset to 0 on refusal observable.
    DWORD handle = 7;
    // ps.1.4 is above this profile's pixel version and is refused.
    EXPECT_EQ(device->CreatePixelShader(ps14.data(), &handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(device->CreatePixelShader(ps11.data(), &handle), D3D_OK);
    // With hardware vertex processing and no vertex shader version in the profile, a vertex shader
    // without the software flag is refused.
    EXPECT_EQ(device->CreateVertexShader(declaration.data(), vs.data(), &handle, 0),
              D3DERR_INVALIDCALL);
    // Software vertex processing runs it.
    EXPECT_EQ(device->CreateVertexShader(declaration.data(), vs.data(), &handle,
                                         D3DUSAGE_SOFTWAREPROCESSING),
              D3D_OK);
    // The device is released before the Direct3D object that created it.
    device->Release();
    d3d->Release();
    // No pixel shaders at all.
    d3d = ZdCreateDirect3DWithProfile(ZdProfileWithShaderVersions(D3DVS_VERSION(1, 1), 0));
    device = HardwareDevice(d3d);
    // A pixel version of 0 refuses even ps.1.1, while vs.1.1 code is now accepted without the
    // software flag.
    EXPECT_EQ(device->CreatePixelShader(ps11.data(), &handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexShader(declaration.data(), vs.data(), &handle, 0), D3D_OK);
    device->Release();
    d3d->Release();
}

TEST(ShaderObjects, RefusedCodeGivesNoHandle) {
    TestDevice t(8, 8);
    const DWORD vs11 = D3DVS_VERSION(1, 1), ps11 = D3DPS_VERSION(1, 1);
    // The lambdas wrap the word builders so that each case below fits on one line; src always uses
    // the identity swizzle.
    auto op = [](WORD opcode, int params, bool coissue = false) {
        return ZdShaderInstructionWord(opcode, params, coissue);
    };
    auto dst = [](int type, int number, DWORD mask = D3DSP_WRITEMASK_ALL) {
        return ZdShaderDestWord(type, number, mask);
    };
    auto src = [](int type, int number, int mod = 0, bool relative = false) {
        return ZdShaderSourceWord(type, number, D3DSP_NOSWIZZLE, mod, relative);
    };
    // Every case but the last ends with this word and holds no words after it.
    const DWORD END = D3DSIO_END;
    const DWORD OPOS = dst(D3DSPR_RASTOUT, 0), V0 = src(D3DSPR_INPUT, 0);
    struct Case {
        // what is streamed with each expectation so a failing case names itself.
        const char* what;
        // vertex chooses CreateVertexShader with the shared declaration over CreatePixelShader.
        bool vertex;
        std::vector<DWORD> code;
    } cases[] = {
        {"a pixel version for a vertex shader", true, {ps11, END}},
        {"a vertex version for a pixel shader", false, {vs11, END}},
        {"vs.2.0", true, {D3DVS_VERSION(2, 0), END}},
        {"an unknown opcode", true, {vs11, op(99, 2), OPOS, V0, END}},
        {"a pixel instruction in a vertex shader", true, {vs11, op(D3DSIO_TEX, 1), OPOS, END}},
        {"too few parameters", true, {vs11, op(D3DSIO_ADD, 2), OPOS, V0, END}},
        {"a parameter word without bit 31",
         true,
         {vs11, op(D3DSIO_MOV, 2), OPOS, 0x10000000u, END}},
        {"a temporary beyond r11", true, {vs11, op(D3DSIO_MOV, 2), dst(D3DSPR_TEMP, 12), V0, END}},
        {"a constant beyond c95",
         true,
         {vs11, op(D3DSIO_MOV, 2), OPOS, src(D3DSPR_CONST, 96), END}},
        {"an input as destination", true, {vs11, op(D3DSIO_MOV, 2), dst(D3DSPR_INPUT, 0), V0, END}},
        {"an output as source", true, {vs11, op(D3DSIO_MOV, 2), OPOS, src(D3DSPR_RASTOUT, 0), END}},
        {"an empty write mask", true, {vs11, op(D3DSIO_MOV, 2), dst(D3DSPR_TEMP, 0, 0), V0, END}},
        {"a pixel modifier in a vertex shader",
         true,
         {vs11, op(D3DSIO_MOV, 2), OPOS, src(D3DSPR_INPUT, 0, D3DSPSM_BIAS), END}},
        {"co-issue in a vertex shader",
         true,
         {vs11, op(D3DSIO_MOV, 2), OPOS, V0, op(D3DSIO_MOV, 2, true), OPOS, V0, END}},
        {"a0 relative in a pixel shader",
         false,
         {ps11, op(D3DSIO_MOV, 2), dst(D3DSPR_TEMP, 0), src(D3DSPR_CONST, 0, 0, true), END}},
        {"r2 in ps.1.1",
         false,
         {ps11, op(D3DSIO_MOV, 2), dst(D3DSPR_TEMP, 2), src(D3DSPR_INPUT, 0), END}},
        {"texm3x2tex on t0",
         false,
         {ps11, op(D3DSIO_TEXM3x2TEX, 2), dst(D3DSPR_TEXTURE, 0), src(D3DSPR_TEXTURE, 0), END}},
        {"tex into a temporary", false, {ps11, op(D3DSIO_TEX, 1), dst(D3DSPR_TEMP, 0), END}},
        {"a modifier code beyond the table",
         false,
         {ps11, op(D3DSIO_MOV, 2), dst(D3DSPR_TEMP, 0), src(D3DSPR_INPUT, 0, 11), END}},
        // Each holds exactly its words, so a read past the end word is caught.
        {"a comment running past the end word", true, {vs11, 0x0010FFFEu, END}},
        {"a comment running into the end word", false, {ps11, 0x0001FFFEu, END}},
        {"constant values running past the end word",
         false,
         {ps11, op(D3DSIO_DEF, 5), dst(D3DSPR_CONST, 0), END}},
        {"sources running past the end word", true, {vs11, op(D3DSIO_ADD, 3), OPOS, V0, END}},
        {"no end word", true, std::vector<DWORD>(kZdMaxShaderWords + 8, D3DSIO_NOP)},
    };
    // The last case is kZdMaxShaderWords + 8 NOPs; replacing its first word with a valid version
    // token leaves the missing end word within the word limit as the only fault.
    cases[std::size(cases) - 1].code[0] = vs11;
    std::vector<DWORD> declaration = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                      D3DVSD_END()};
    for (const Case& c : cases) {
        // A non-zero start value makes the clearing of the handle on refusal observable.
        DWORD handle = 12345;
        HRESULT hr = c.vertex ? t->CreateVertexShader(declaration.data(), c.code.data(), &handle, 0)
                              : t->CreatePixelShader(c.code.data(), &handle);
        EXPECT_EQ(hr, D3DERR_INVALIDCALL) << c.what;
        EXPECT_EQ(handle, 0u) << c.what;
    }
    // Missing pointers and declarations.
    std::vector<DWORD> good = ShaderCode("vs.1.1\nmov oPos, v0");
    DWORD handle = 0;
    // Each call drops exactly one required pointer: the declaration, the code, then the handle.
    EXPECT_EQ(t->CreateVertexShader(nullptr, good.data(), &handle, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->CreateVertexShader(declaration.data(), nullptr, &handle, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->CreateVertexShader(declaration.data(), good.data(), nullptr, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(t->CreatePixelShader(nullptr, &handle), D3DERR_INVALIDCALL);
    // The middle token has 3 in its top three bits, the tessellator token kind, which the device
    // refuses.
    std::vector<DWORD> tessellated = {D3DVSD_STREAM(0), 0x70010000u, D3DVSD_END()};
    EXPECT_EQ(t->CreateVertexShader(tessellated.data(), good.data(), &handle, 0),
              D3DERR_INVALIDCALL);
    // The same register layout is refused once it is placed on stream 2.
    std::vector<DWORD> thirdStream = {D3DVSD_STREAM(2), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                      D3DVSD_END()};
    EXPECT_EQ(t->CreateVertexShader(thirdStream.data(), good.data(), &handle, 0),
              D3DERR_INVALIDCALL);
}

TEST(ShaderObjects, GarbageTextGivesAnErrorAndNoHandle) {
    TestDevice t(8, 8);
    const char* garbage = "this is not a shader\nmov r0,, v9\n";
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    // The assembler refuses the text with D3DXERR_INVALIDDATA, hands back no code buffer and fills
    // an error buffer instead.
    EXPECT_EQ(D3DXAssembleShader(garbage, (UINT)strlen(garbage), 0, nullptr, &code, &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("line 1"),
              std::string::npos);
    errors->Release();
    // The same bytes handed to the device as code.
    DWORD handle = 99;
    // The raw text bytes read as shader words form no accepted shader, so creation fails and the
    // handle, which started at 99, is cleared to 0.
    EXPECT_EQ(t->CreatePixelShader(reinterpret_cast<const DWORD*>(garbage), &handle),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(handle, 0u);
}
