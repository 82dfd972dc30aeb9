// The wide (AVX2) pixel steps and the base (SSE2) ones give the same bits: every pixel-program
// family the engine sets (stage operations and arguments, filters and addressing, fog, alpha
// and depth tests, blend factors and operations, targets, pixel shaders) is drawn through both
// and the colour and depth buffers compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "platform/d3d8/names.h"
#include "platform/d3d8/pipeline/50_pixel_pipeline.h"
#include "platform/d3d8/pipeline/52_pixel_stages.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/png_writer.h"
#include "zdtest/shader_text.h"
#include "zdtest/soft_device.h"

namespace {

constexpr int kRender = -1; // Setting::stage of a render state

// One state of a program: a render state (stage kRender) or a texture-stage state.
struct Setting {
    int stage;
    DWORD type, value;
};

struct Program {
    std::string name;
    std::vector<Setting> settings;
    D3DFORMAT target = D3DFMT_A8R8G8B8;
    D3DFORMAT depth = D3DFMT_D24S8;
    bool bump = false;            // stage 0 takes the bump map, stage 1 the colour texture
    UINT textureSize = 16;        // of the colour texture
    const char* shader = nullptr; // pixel shader text, in place of the texture stages
};

DWORD Bits(float f) {
    DWORD d;
    memcpy(&d, &f, sizeof d);
    return d;
}

constexpr DWORD TEX = D3DTA_TEXTURE, DIF = D3DTA_DIFFUSE, CUR = D3DTA_CURRENT, TFC = D3DTA_TFACTOR,
                SPC = D3DTA_SPECULAR;

// Stage `s` as colour op (a1, a2) and alpha op (b1, b2), filtered bilinearly.
std::vector<Setting> Stage(int s, DWORD op, DWORD a1, DWORD a2, DWORD alphaOp, DWORD b1, DWORD b2) {
    return {{s, D3DTSS_COLOROP, op},
            {s, D3DTSS_COLORARG1, a1},
            {s, D3DTSS_COLORARG2, a2},
            {s, D3DTSS_ALPHAOP, alphaOp},
            {s, D3DTSS_ALPHAARG1, b1},
            {s, D3DTSS_ALPHAARG2, b2},
            {s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
            {s, D3DTSS_MINFILTER, D3DTEXF_LINEAR}};
}

std::vector<Setting> operator+(std::vector<Setting> a, const std::vector<Setting>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Stage 0 modulating the texture and the diffuse colour.
const std::vector<Setting> kTextured =
    Stage(0, D3DTOP_MODULATE, TEX, DIF, D3DTOP_MODULATE, TEX, DIF);

// Every stage operation and argument, two stages, bump mapping.
std::vector<Program> StagePrograms() {
    std::vector<Program> p;
    p.push_back({"gouraud", Stage(0, D3DTOP_SELECTARG1, DIF, CUR, D3DTOP_SELECTARG1, DIF, CUR)});
    p.push_back({"gouraud, no depth test",
                 Stage(0, D3DTOP_SELECTARG1, DIF, CUR, D3DTOP_SELECTARG1, DIF, CUR) +
                     std::vector<Setting>{{kRender, D3DRS_ZENABLE, D3DZB_FALSE}}});
    struct Op {
        const char* name;
        DWORD op;
    } ops[] = {{"select arg 1", D3DTOP_SELECTARG1}, {"select arg 2", D3DTOP_SELECTARG2},
               {"modulate", D3DTOP_MODULATE},       {"modulate 2x", D3DTOP_MODULATE2X},
               {"modulate 4x", D3DTOP_MODULATE4X},  {"add", D3DTOP_ADD},
               {"dot product", D3DTOP_DOTPRODUCT3}};
    for (const Op& op : ops)
        p.push_back({std::string("colour and alpha ") + op.name,
                     Stage(0, op.op, TEX, DIF,
                           op.op == D3DTOP_DOTPRODUCT3 ? (DWORD)D3DTOP_ADD : op.op, TEX, DIF)});
    p.push_back({"texture factor, specular and current in stage 1",
                 kTextured + Stage(1, D3DTOP_ADD, CUR, TFC, D3DTOP_MODULATE, CUR, TFC) +
                     Stage(2, D3DTOP_MODULATE2X, CUR, SPC, D3DTOP_ADD, CUR, SPC) +
                     std::vector<Setting>{{kRender, D3DRS_TEXTUREFACTOR, 0x80c04020}}});
    p.push_back({"complement and alpha replicate",
                 Stage(0, D3DTOP_MODULATE, TEX | D3DTA_COMPLEMENT, DIF | D3DTA_ALPHAREPLICATE,
                       D3DTOP_MODULATE, TEX | D3DTA_COMPLEMENT, DIF)});
    p.push_back({"two textures",
                 kTextured + Stage(1, D3DTOP_MODULATE, TEX, CUR, D3DTOP_SELECTARG2, TEX, CUR)});
    Program bump{"bump map", Stage(0, D3DTOP_BUMPENVMAP, TEX, CUR, D3DTOP_SELECTARG1, DIF, CUR) +
                                 Stage(1, D3DTOP_MODULATE, TEX, DIF, D3DTOP_SELECTARG1, CUR, CUR) +
                                 std::vector<Setting>{{0, D3DTSS_BUMPENVMAT00, Bits(0.3f)},
                                                      {0, D3DTSS_BUMPENVMAT01, Bits(-0.1f)},
                                                      {0, D3DTSS_BUMPENVMAT10, Bits(0.2f)},
                                                      {0, D3DTSS_BUMPENVMAT11, Bits(0.25f)}}};
    bump.bump = true;
    p.push_back(bump);
    return p;
}

// Point, bilinear and mipmap filters, level selection and every addressing mode.
std::vector<Program> SamplerPrograms() {
    std::vector<Program> p;
    p.push_back({"point", kTextured + std::vector<Setting>{{0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
                                                           {0, D3DTSS_MINFILTER, D3DTEXF_POINT}}});
    p.push_back(
        {"point mipmaps", kTextured + std::vector<Setting>{{0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
                                                           {0, D3DTSS_MINFILTER, D3DTEXF_POINT},
                                                           {0, D3DTSS_MIPFILTER, D3DTEXF_POINT}}});
    p.push_back(
        {"trilinear", kTextured + std::vector<Setting>{{0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR}}});
    p.push_back({"linear minification, point magnification",
                 kTextured + std::vector<Setting>{{0, D3DTSS_MAGFILTER, D3DTEXF_POINT}}});
    p.push_back({"level bias and largest level",
                 kTextured + std::vector<Setting>{{0, D3DTSS_MIPFILTER, D3DTEXF_POINT},
                                                  {0, D3DTSS_MIPMAPLODBIAS, Bits(-0.7f)},
                                                  {0, D3DTSS_MAXMIPLEVEL, 1}}});
    struct Address {
        const char* name;
        DWORD mode;
    } addresses[] = {{"wrap", D3DTADDRESS_WRAP},
                     {"mirror", D3DTADDRESS_MIRROR},
                     {"clamp", D3DTADDRESS_CLAMP},
                     {"border", D3DTADDRESS_BORDER},
                     {"mirror once", D3DTADDRESS_MIRRORONCE}};
    for (const Address& u : addresses)
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
            p.push_back(
                {std::string(u.name) + (filter == D3DTEXF_POINT ? " point" : " linear"),
                 kTextured + std::vector<Setting>{{0, D3DTSS_ADDRESSU, u.mode},
                                                  {0, D3DTSS_ADDRESSV,
                                                   u.mode == D3DTADDRESS_WRAP ? D3DTADDRESS_CLAMP
                                                                              : D3DTADDRESS_WRAP},
                                                  {0, D3DTSS_BORDERCOLOR, 0x7f10e080},
                                                  {0, D3DTSS_MAGFILTER, filter},
                                                  {0, D3DTSS_MINFILTER, filter}}});
    return p;
}

// Specular, fog, flat shading, alpha and depth tests, depth formats.
std::vector<Program> ShadingAndTestPrograms() {
    std::vector<Program> p;
    p.push_back(
        {"specular", kTextured + std::vector<Setting>{{kRender, D3DRS_SPECULARENABLE, TRUE}}});
    p.push_back(
        {"flat", kTextured + std::vector<Setting>{{kRender, D3DRS_SHADEMODE, D3DSHADE_FLAT}}});
    p.push_back(
        {"vertex fog", kTextured + std::vector<Setting>{{kRender, D3DRS_FOGENABLE, TRUE},
                                                        {kRender, D3DRS_FOGCOLOR, 0xff405060}}});
    for (DWORD mode : {D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2})
        p.push_back({"table fog " + ZdRenderStateValue(D3DRS_FOGTABLEMODE, mode),
                     kTextured + std::vector<Setting>{{kRender, D3DRS_FOGENABLE, TRUE},
                                                      {kRender, D3DRS_FOGCOLOR, 0xff405060},
                                                      {kRender, D3DRS_FOGTABLEMODE, mode},
                                                      {kRender, D3DRS_FOGSTART, Bits(0.2f)},
                                                      {kRender, D3DRS_FOGEND, Bits(0.9f)},
                                                      {kRender, D3DRS_FOGDENSITY, Bits(1.7f)}}});
    // Alpha and depth tests.
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
        p.push_back({"alpha test " + ZdRenderStateValue(D3DRS_ALPHAFUNC, func),
                     kTextured + std::vector<Setting>{{kRender, D3DRS_ALPHATESTENABLE, TRUE},
                                                      {kRender, D3DRS_ALPHAFUNC, func},
                                                      {kRender, D3DRS_ALPHAREF, 0x60}}});
        p.push_back({"depth test " + ZdRenderStateValue(D3DRS_ZFUNC, func),
                     kTextured + std::vector<Setting>{{kRender, D3DRS_ZFUNC, func}}});
    }
    for (D3DFORMAT depth : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32}) {
        Program d{"depth format " + ZdFormatText(depth), kTextured};
        d.depth = depth;
        p.push_back(d);
    }
    p.push_back({"no depth writes",
                 kTextured + std::vector<Setting>{{kRender, D3DRS_ZWRITEENABLE, FALSE}}});
    return p;
}

// Pixel shaders with the fixed stages around them: blending, fog, killed pixels, replaced depth.
std::vector<Program> ShaderPrograms() {
    std::vector<Program> p;
    Program modulate{"shader modulating texture, diffuse and specular",
                     {{kRender, D3DRS_ALPHABLENDENABLE, TRUE},
                      {kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                      {kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                      {kRender, D3DRS_FOGENABLE, TRUE},
                      {kRender, D3DRS_FOGCOLOR, 0xff405060}}};
    modulate.shader = "ps.1.1\ntex t0\nmul r0, t0, v0\nadd r0.rgb, r0, v1";
    p.push_back(modulate);
    Program kill{"shader killing pixels", {}};
    kill.shader = "ps.1.1\ntexkill t0\nmov r0, v0";
    p.push_back(kill);
    Program depth{"shader replacing the depth", {}};
    depth.shader = "ps.1.4\ntexld r0, t0\ntexdepth r5";
    p.push_back(depth);
    return p;
}

// The textured program blending with the given factors and operation.
std::vector<Setting> Blend(DWORD src, DWORD dst, DWORD op) {
    return kTextured + std::vector<Setting>{{kRender, D3DRS_ALPHABLENDENABLE, TRUE},
                                            {kRender, D3DRS_SRCBLEND, src},
                                            {kRender, D3DRS_DESTBLEND, dst},
                                            {kRender, D3DRS_BLENDOP, op}};
}

// Every blend factor on either side, every operation, the fused common pairs.
std::vector<Program> BlendPrograms() {
    std::vector<Program> p;
    for (DWORD f = D3DBLEND_ZERO; f <= D3DBLEND_BOTHINVSRCALPHA; ++f) {
        p.push_back({"source blend " + ZdRenderStateValue(D3DRS_SRCBLEND, f),
                     Blend(f, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD)});
        p.push_back({"destination blend " + ZdRenderStateValue(D3DRS_DESTBLEND, f),
                     Blend(D3DBLEND_DESTALPHA, f, D3DBLENDOP_ADD)});
    }
    const DWORD fused[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                              {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                              {D3DBLEND_ONE, D3DBLEND_ONE},
                              {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                              {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                              {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR}};
    for (const auto& f : fused)
        p.push_back({"blend " + ZdRenderStateValue(D3DRS_SRCBLEND, f[0]) + " " +
                         ZdRenderStateValue(D3DRS_DESTBLEND, f[1]),
                     Blend(f[0], f[1], D3DBLENDOP_ADD)});
    for (DWORD op = D3DBLENDOP_SUBTRACT; op <= D3DBLENDOP_MAX; ++op)
        p.push_back({"blend operation " + ZdRenderStateValue(D3DRS_BLENDOP, op),
                     Blend(D3DBLEND_SRCALPHA, D3DBLEND_SRCCOLOR, op)});
    return p;
}

// Every target format, with and without blending, and write masks.
std::vector<Program> TargetPrograms() {
    std::vector<Program> p;
    for (D3DFORMAT target : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                             D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4}) {
        Program t{"target " + ZdFormatText(target),
                  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD)};
        t.target = target;
        p.push_back(t);
        Program plain{"target " + ZdFormatText(target) + " without blending", kTextured};
        plain.target = target;
        p.push_back(plain);
    }
    p.push_back({"write mask", kTextured + std::vector<Setting>{{kRender, D3DRS_COLORWRITEENABLE,
                                                                 D3DCOLORWRITEENABLE_RED |
                                                                     D3DCOLORWRITEENABLE_ALPHA}}});
    p.push_back(
        {"write mask and blending",
         Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD) +
             std::vector<Setting>{{kRender, D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN}}});
    return p;
}

// The commonest textured draws, which run as one specialised step, and near ones that do not:
// (program, whether it takes the step).
std::vector<std::pair<Program, bool>> SpecialisedSpanPrograms() {
    std::vector<std::pair<Program, bool>> p;
    auto add = [&](Program program, bool taken) { p.push_back({program, taken}); };
    const std::vector<Setting> kOpaque =
        Stage(0, D3DTOP_MODULATE, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF);
    add({"texture alpha", kOpaque}, true);
    add({"modulated alpha", kTextured}, true);
    add({"diffuse alpha", Stage(0, D3DTOP_MODULATE, DIF, TEX, D3DTOP_SELECTARG2, TEX, CUR)}, true);
    add({"alpha disabled", Stage(0, D3DTOP_MODULATE, DIF, TEX, D3DTOP_DISABLE, TEX, DIF)}, true);
    add({"point", kOpaque + std::vector<Setting>{{0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
                                                 {0, D3DTSS_MINFILTER, D3DTEXF_POINT}}},
        true);
    add({"clamp", kOpaque + std::vector<Setting>{{0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
                                                 {0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP}}},
        true);
    add({"less", kOpaque + std::vector<Setting>{{kRender, D3DRS_ZFUNC, D3DCMP_LESS}}}, true);
    add({"no depth writes", kOpaque + std::vector<Setting>{{kRender, D3DRS_ZWRITEENABLE, FALSE}}},
        true);
    add({"alpha test always",
         kOpaque + std::vector<Setting>{{kRender, D3DRS_ALPHATESTENABLE, TRUE},
                                        {kRender, D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}}},
        true);
    for (D3DFORMAT depth : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32}) {
        Program d{"depth format " + ZdFormatText(depth), kOpaque};
        d.depth = depth;
        add(d, true);
    }
    Program opaqueTarget{"target X8R8G8B8", kOpaque};
    opaqueTarget.target = D3DFMT_X8R8G8B8;
    add(opaqueTarget, true);
    // Textures drawn smaller than they are, and of sizes other than powers of two, with the
    // lanes' texels far apart or wrapping.
    for (UINT size : {64u, 24u, 17u}) {
        Program sized{"texture of " + std::to_string(size), kOpaque};
        sized.textureSize = size;
        add(sized, true);
        Program clamped{"clamped texture of " + std::to_string(size),
                        kOpaque + std::vector<Setting>{{0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
                                                       {0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP}}};
        clamped.textureSize = size;
        add(clamped, true);
    }
    Program small{"texture of 8", kOpaque};
    small.textureSize = 8;
    add(small, true);
    // Near misses: each runs the separate steps.
    add({"greater", kOpaque + std::vector<Setting>{{kRender, D3DRS_ZFUNC, D3DCMP_GREATER}}}, false);
    add({"blended", Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD)}, false);
    add({"alpha test", kOpaque + std::vector<Setting>{{kRender, D3DRS_ALPHATESTENABLE, TRUE},
                                                      {kRender, D3DRS_ALPHAFUNC, D3DCMP_GREATER},
                                                      {kRender, D3DRS_ALPHAREF, 0x60}}},
        false);
    add({"mipmaps", kOpaque + std::vector<Setting>{{0, D3DTSS_MIPFILTER, D3DTEXF_POINT}}}, false);
    add({"mirror", kOpaque + std::vector<Setting>{{0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR},
                                                  {0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR}}},
        false);
    add({"wrap and clamp", kOpaque + std::vector<Setting>{{0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP}}},
        false);
    add({"specular", kOpaque + std::vector<Setting>{{kRender, D3DRS_SPECULARENABLE, TRUE}}}, false);
    add({"fog", kOpaque + std::vector<Setting>{{kRender, D3DRS_FOGENABLE, TRUE}}}, false);
    add({"flat", kOpaque + std::vector<Setting>{{kRender, D3DRS_SHADEMODE, D3DSHADE_FLAT}}}, false);
    add({"no depth test", kOpaque + std::vector<Setting>{{kRender, D3DRS_ZENABLE, D3DZB_FALSE}}},
        false);
    add({"texture factor alpha", Stage(0, D3DTOP_MODULATE, TEX, DIF, D3DTOP_SELECTARG1, TFC, DIF)},
        false);
    add({"complemented texture",
         Stage(0, D3DTOP_MODULATE, TEX | D3DTA_COMPLEMENT, DIF, D3DTOP_SELECTARG1, TEX, DIF)},
        false);
    add({"modulate 2x", Stage(0, D3DTOP_MODULATE2X, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF)}, false);
    add({"two stages", kOpaque + Stage(1, D3DTOP_MODULATE, TEX, CUR, D3DTOP_SELECTARG2, TEX, CUR)},
        false);
    Program sixteen{"target R5G6B5", kOpaque};
    sixteen.target = D3DFMT_R5G6B5;
    add(sixteen, false);
    return p;
}

constexpr UINT kWidth = 130, kHeight = 70;

// A texture of random texels with its full chain of levels.
IDirect3DTexture8* RandomTexture(TestDevice& t, std::mt19937& random, UINT size) {
    std::vector<std::vector<BYTE>> levels;
    for (UINT s = size; s >= 1; s /= 2) {
        std::vector<BYTE> texels(s * s * 4);
        for (BYTE& b : texels) b = (BYTE)random();
        levels.push_back(texels);
    }
    return t.Texture(size, size, D3DFMT_A8R8G8B8, levels);
}

IDirect3DTexture8* RandomBumpMap(TestDevice& t, std::mt19937& random, UINT size) {
    std::vector<BYTE> texels(size * size * 2);
    for (BYTE& b : texels) b = (BYTE)random();
    return t.Texture(size, size, D3DFMT_V8U8, {texels});
}

// Large, small and tiny triangles at random depths and perspective, over several tiles, so that
// spans are long and short, alone and gathered, with every lane count.
std::vector<TestVertex> Scene() {
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<TestVertex> v;
    for (int i = 0; i < 120; ++i) {
        const float radius = i < 12 ? 40.0f : i < 60 ? 9.0f : 2.0f;
        const float x = kWidth * unit(random), y = kHeight * unit(random);
        const float turn = 6.2832f * unit(random);
        for (int k = 0; k < 3; ++k) {
            const float a = turn + 2.0944f * ((float)k + 0.3f * unit(random));
            v.push_back({x + radius * std::cos(a), y + radius * std::sin(a), unit(random),
                         0.25f + unit(random), (DWORD)random(), (DWORD)random(),
                         -1.5f + 4.0f * unit(random), -1.5f + 4.0f * unit(random)});
        }
    }
    return v;
}

struct Frame {
    std::vector<DWORD> colour;
    std::vector<float> depth;
};

// Draws the scene with a program through the base or the wide steps, and for draws without a
// pixel shader on fixed-point colours or on floats, with the commonest textured draws as one
// specialised step or not.
Frame Draw(const Program& program, bool base, bool fixedPoint = true, bool specialised = true) {
    ZdUseBasePixelSteps(base);
    ZdSetFixedPointColour(fixedPoint);
    ZdSetSpecialisedSpans(specialised);
    TestDevice t(kWidth, kHeight, program.target, program.depth);
    EXPECT_TRUE(t.device) << program.name;
    if (!t.device) return {};
    std::mt19937 random(7);
    IDirect3DTexture8* colours = RandomTexture(t, random, program.textureSize);
    IDirect3DTexture8* bump = RandomBumpMap(t, random, 8);
    t->SetTexture(0, program.bump ? bump : colours);
    t->SetTexture(1, colours);
    t->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (const Setting& s : program.settings) {
        if (s.stage == kRender)
            t->SetRenderState((D3DRENDERSTATETYPE)s.type, s.value);
        else
            t->SetTextureStageState(s.stage, (D3DTEXTURESTAGESTATETYPE)s.type, s.value);
    }
    DWORD shader = 0;
    if (program.shader) {
        const std::vector<DWORD> code = ShaderCode(program.shader);
        EXPECT_EQ(t->CreatePixelShader(code.data(), &shader), D3D_OK) << program.name;
        t->SetPixelShader(shader);
    }
    t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80604020, 0.6f, 0);
    t.Draw(Scene());
    Frame f;
    f.colour = t.Pixels();
    IDirect3DSurface8* z = nullptr;
    t->GetDepthStencilSurface(&z);
    ZdReadDepth(z, &f.depth);
    z->Release();
    if (shader) {
        t->SetPixelShader(0);
        t->DeletePixelShader(shader);
    }
    colours->Release();
    bump->Release();
    ZdUseBasePixelSteps(false);
    ZdSetFixedPointColour(true);
    ZdSetSpecialisedSpans(true);
    return f;
}

// Draws every program through both paths and compares the colour and depth buffers.
void ExpectPathsEqual(const std::vector<Program>& programs) {
    ZdUseBasePixelSteps(false);
    if (!ZdWidePixelSteps()) GTEST_SKIP() << "the processor has no AVX2";
    for (const Program& program : programs) {
        const Frame wide = Draw(program, false), base = Draw(program, true);
        ASSERT_EQ(wide.colour.size(), base.colour.size());
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < wide.colour.size(); ++i)
            if (wide.colour[i] != base.colour[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << program.name << ": first at (" << first % kWidth << ", "
                              << first / kWidth << "), wide 0x" << std::hex << wide.colour[first]
                              << ", base 0x" << base.colour[first];
        ASSERT_EQ(wide.depth.size(), base.depth.size());
        EXPECT_EQ(0,
                  memcmp(wide.depth.data(), base.depth.data(), sizeof(float) * wide.depth.size()))
            << program.name;
        if (program.name == "trilinear")
            WriteTestPng("pixel_paths_trilinear", wide.colour, kWidth, kHeight);
    }
}

// The largest difference of one channel of two ARGB words.
int ChannelDistance(DWORD a, DWORD b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs((int)((a >> shift) & 255) - (int)((b >> shift) & 255)));
    return most;
}

} // namespace

// Draws without a pixel shader run on fixed-point colours where their stages allow: each
// operation keeps 8 bits below the 8-bit step and the write rounds to nearest, so every channel
// lies within one step of the float result (itself the exact value rounded to nearest), the
// depth is the same, and both instruction sets give the same bits (the tests above). Blending
// reads back written values: over the scene's layers the difference may grow by a step a layer
// at most, and the frame stays within three.
TEST(PixelPaths, FixedPointColoursLieWithinAStepOfTheFloatOnes) {
    std::vector<Program> single;
    for (auto family : {StagePrograms, SamplerPrograms, ShadingAndTestPrograms, TargetPrograms})
        for (const Program& p : family())
            // An alpha test near its reference may keep a pixel on one path and not the other.
            if (p.name.find("alpha test") == std::string::npos &&
                p.name.find("blend") == std::string::npos &&
                p.name.find("target") == std::string::npos)
                single.push_back(p);
    size_t differing = 0;
    auto compare = [&](const std::vector<Program>& programs, int bound) {
        for (const Program& program : programs) {
            const Frame fixed = Draw(program, false, true), exact = Draw(program, false, false);
            ASSERT_EQ(fixed.colour.size(), exact.colour.size());
            int most = 0;
            for (size_t i = 0; i < fixed.colour.size(); ++i) {
                const int d = ChannelDistance(fixed.colour[i], exact.colour[i]);
                most = std::max(most, d);
                differing += d != 0;
            }
            EXPECT_LE(most, bound) << program.name;
            EXPECT_TRUE(fixed.depth == exact.depth) << program.name;
        }
    };
    compare(single, 1);
    std::vector<Program> blended;
    for (const Program& p : BlendPrograms())
        if (p.name.find("blend operation") == std::string::npos) blended.push_back(p);
    Program opaque{"target X8R8G8B8 blended",
                   Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD)};
    opaque.target = D3DFMT_X8R8G8B8;
    blended.push_back(opaque);
    compare(blended, 3);
    // The two paths are distinct: rounding tells them apart somewhere.
    EXPECT_GT(differing, 0u);
}

// The commonest textured draws run as one step that does the work of the separate steps pixel
// by pixel: the same bits on either instruction set, and only for the states it serves.
TEST(PixelPaths, SpecialisedTexturedSpansGiveTheBitsOfTheSeparateSteps) {
    ZdUseBasePixelSteps(false);
    const bool wide = ZdWidePixelSteps();
    for (const auto& [program, taken] : SpecialisedSpanPrograms()) {
        const int before = ZdSpecialisedSpanStates();
        const Frame one = Draw(program, false, true, true);
        EXPECT_EQ(ZdSpecialisedSpanStates() > before, taken) << program.name;
        const Frame separate = Draw(program, false, true, false);
        std::vector<Frame> frames = {one};
        if (wide) frames.push_back(Draw(program, true, true, true));
        for (const Frame& f : frames) {
            ASSERT_EQ(f.colour.size(), separate.colour.size()) << program.name;
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < f.colour.size(); ++i)
                if (f.colour[i] != separate.colour[i] && differ++ == 0) first = i;
            EXPECT_EQ(differ, 0u) << program.name << ": first at (" << first % kWidth << ", "
                                  << first / kWidth << "), one step 0x" << std::hex
                                  << f.colour[first] << ", separate 0x" << separate.colour[first];
            EXPECT_TRUE(f.depth == separate.depth) << program.name;
        }
        if (program.name == "texture of 24")
            WriteTestPng("pixel_paths_specialised_span", one.colour, kWidth, kHeight);
    }
}

TEST(PixelPaths, StageOperationsAndArguments) {
    ExpectPathsEqual(StagePrograms());
}

TEST(PixelPaths, FiltersAndAddressing) {
    ExpectPathsEqual(SamplerPrograms());
}

TEST(PixelPaths, ShadingFogAlphaAndDepthTests) {
    ExpectPathsEqual(ShadingAndTestPrograms());
}

TEST(PixelPaths, BlendFactorsAndOperations) {
    ExpectPathsEqual(BlendPrograms());
}

TEST(PixelPaths, PixelShadersAndTheStagesAroundThem) {
    ExpectPathsEqual(ShaderPrograms());
}

TEST(PixelPaths, TargetFormatsAndWriteMasks) {
    ExpectPathsEqual(TargetPrograms());
}

TEST(PixelPaths, SceneCoversMostOfTheTarget) {
    // The comparison means something only where the programs drew: most pixels differ from
    // the clear colour.
    Program gouraud{"gouraud", {}};
    const Frame f = Draw(gouraud, true);
    size_t drawn = 0;
    for (DWORD c : f.colour) drawn += c != 0x80604020;
    EXPECT_GT(drawn, f.colour.size() * 3 / 4);
}
