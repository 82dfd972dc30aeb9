// The pixel pipeline: texture-stage operations and arguments, bump mapping, specular, fog,
// alpha and depth tests, blending, write masks, 16-bit targets, addressing, filtering,
// mipmap selection and palettes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/d3d8/names.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/soft_device.h"

namespace {

// Returns the 8-bit channel that starts at bit `shift` of a packed 0xAARRGGBB colour: shift 0 is
// blue, 8 green, 16 red and 24 alpha.
int Channel(DWORD c, int shift) {
    return (int)((c >> shift) & 255);
}

// Colours within one step per channel (float rounding of the pipeline).
::testing::AssertionResult Near(DWORD actual, DWORD expected, int tolerance = 1) {
    // Checks all four channels, alpha included. One channel off by more than `tolerance` fails the
    // whole colour, so 0x80808080 against 0x80818080 passes at the default of 1, but 0x80838080
    // does not.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not near 0x" << expected;
    return ::testing::AssertionSuccess();
}

float FloatArg(DWORD bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// Float render and stage states such as FOGSTART or BUMPENVMAT00 are passed as a DWORD holding the
// float's bit pattern. memcpy copies the bits unchanged where a cast would convert the value.
DWORD Bits(float f) {
    DWORD d;
    memcpy(&d, &f, sizeof d);
    return d;
}

// Writes each colour low byte first, so 0xff112233 becomes the bytes 33 22 11 ff. That is the
// blue, green, red, alpha memory order of an A8R8G8B8 texel row.
std::vector<BYTE> Texels(std::initializer_list<DWORD> argb) {
    std::vector<BYTE> bytes;
    for (DWORD c : argb)
        for (int i = 0; i < 4; ++i) bytes.push_back((BYTE)(c >> (8 * i)));
    return bytes;
}

// Colours chosen so that every operation below gives whole numbers away from .5.
const DWORD kTexel = Argb(204, 102, 153, 255);  // a .8, r .4, g .6, b 1
const DWORD kDiffuse = Argb(153, 204, 51, 102); // a .6, r .8, g .2, b .4
const DWORD kSpecular = Argb(0, 51, 102, 0);    // r .2, g .4, b 0
const DWORD kFactor = Argb(51, 0, 255, 51);     // a .2, r 0, g 1, b .2

// Only colourOp must be given. `{D3DTOP_DISABLE}` disables the colour operation, takes texture and
// current as arguments, and leaves alpha disabled.
struct StageSetting {
    DWORD colourOp;
    DWORD colourArg1 = D3DTA_TEXTURE, colourArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_DISABLE;
    DWORD alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
};

// Sets all six states every time, so a stage keeps nothing from an earlier setting.
void SetStage(TestDevice& t, DWORD stage, const StageSetting& s) {
    t->SetTextureStageState(stage, D3DTSS_COLOROP, s.colourOp);
    t->SetTextureStageState(stage, D3DTSS_COLORARG1, s.colourArg1);
    t->SetTextureStageState(stage, D3DTSS_COLORARG2, s.colourArg2);
    t->SetTextureStageState(stage, D3DTSS_ALPHAOP, s.alphaOp);
    t->SetTextureStageState(stage, D3DTSS_ALPHAARG1, s.alphaArg1);
    t->SetTextureStageState(stage, D3DTSS_ALPHAARG2, s.alphaArg2);
}

// Short argument names keep the case tables on one line each.
constexpr DWORD TEX = D3DTA_TEXTURE, DIF = D3DTA_DIFFUSE, CUR = D3DTA_CURRENT, TFC = D3DTA_TFACTOR,
                SPC = D3DTA_SPECULAR;

// Stage 0 passes the vertex diffuse colour and alpha through unchanged. Tests that use it see
// their quad colour go straight into fog, the alpha and depth tests, and blending.
void DiffuseOnly(TestDevice& t) {
    SetStage(t, 0, {D3DTOP_SELECTARG1, DIF, CUR, D3DTOP_SELECTARG1, DIF, CUR});
}

} // namespace

TEST(Pixels, TextureStageOperations) {
    // Worked cases. In modulate, red .4 x .8 = .32 → 81.6 → 82, green .6 x .2 = .12 → 31, blue 1 x
    // .4 → 102, and alpha selects the texel's 204. In "second stage reads current", stage 1 adds
    // the factor to that result: red .32 + 0 → 82, green .12 + 1 clamps to 255, blue .4 + .2 →
    // 153, and alpha .8 x .2 = .16 → 41. In "complement", red (1 - .4) x .8 = .48 → 122 and alpha
    // 1 - .6 → 102.
    struct Case {
        const char* name;
        StageSetting stage0, stage1;
        bool bindTexture;
        DWORD expected;
    } cases[] = {
        {"modulate",
         {D3DTOP_MODULATE, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF},
         {D3DTOP_DISABLE},
         true,
         Argb(204, 82, 31, 102)},
        {"modulate 2x",
         {D3DTOP_MODULATE2X, TEX, DIF, D3DTOP_MODULATE, TEX, DIF},
         {D3DTOP_DISABLE},
         true,
         Argb(122, 163, 61, 204)},
        {"modulate 4x",
         {D3DTOP_MODULATE4X, TEX, DIF, D3DTOP_MODULATE2X, TEX, DIF},
         {D3DTOP_DISABLE},
         true,
         Argb(245, 255, 122, 255)},
        {"add",
         {D3DTOP_ADD, TEX, DIF, D3DTOP_ADD, TEX, DIF},
         {D3DTOP_DISABLE},
         true,
         Argb(255, 255, 204, 255)},
        {"select arg 2",
         {D3DTOP_SELECTARG2, TEX, DIF, D3DTOP_SELECTARG2, TEX, DIF},
         {D3DTOP_DISABLE},
         true,
         kDiffuse},
        {"texture factor",
         {D3DTOP_SELECTARG1, TFC, DIF, D3DTOP_SELECTARG1, TFC, DIF},
         {D3DTOP_DISABLE},
         true,
         kFactor},
        {"specular, alpha passes",
         {D3DTOP_ADD, DIF, SPC, D3DTOP_DISABLE, TEX, DIF},
         {D3DTOP_DISABLE},
         true,
         Argb(153, 255, 153, 102)},
        {"complement",
         {D3DTOP_MODULATE, TEX | D3DTA_COMPLEMENT, DIF, D3DTOP_SELECTARG1, DIF | D3DTA_COMPLEMENT,
          DIF},
         {D3DTOP_DISABLE},
         true,
         Argb(102, 122, 20, 0)},
        {"alpha replicate",
         {D3DTOP_SELECTARG1, TEX | D3DTA_ALPHAREPLICATE, DIF, D3DTOP_SELECTARG1, TEX, DIF},
         {D3DTOP_DISABLE},
         true,
         Argb(204, 204, 204, 204)},
        // saturate(4 x ((.3)^2 + (-.3)^2 + (-.1)^2)) = .76, into alpha as well.
        {"dot product",
         {D3DTOP_DOTPRODUCT3, DIF, DIF, D3DTOP_SELECTARG1, TEX, DIF},
         {D3DTOP_DISABLE},
         true,
         Argb(194, 194, 194, 194)},
        {"second stage reads current",
         {D3DTOP_MODULATE, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF},
         {D3DTOP_ADD, CUR, TFC, D3DTOP_MODULATE, CUR, TFC},
         true,
         Argb(41, 82, 255, 153)},
        {"colour disable ends the cascade",
         {D3DTOP_DISABLE, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF},
         {D3DTOP_SELECTARG1, TFC, DIF, D3DTOP_SELECTARG1, TFC, DIF},
         true,
         kDiffuse},
        {"unknown operation draws as disable",
         {D3DTOP_SUBTRACT, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF},
         {D3DTOP_SELECTARG1, TFC, DIF, D3DTOP_SELECTARG1, TFC, DIF},
         true,
         kDiffuse},
        {"unbound texture reads opaque black",
         {D3DTOP_SELECTARG1, TEX, DIF, D3DTOP_SELECTARG1, TEX, DIF},
         {D3DTOP_DISABLE},
         false,
         Argb(255, 0, 0, 0)},
        {"unbound texture in stage 1",
         {D3DTOP_SELECTARG1, DIF, DIF, D3DTOP_SELECTARG1, DIF, DIF},
         {D3DTOP_ADD, TEX, CUR, D3DTOP_MODULATE, TEX, CUR},
         true,
         Argb(153, 204, 51, 102)},
    };
    // Each case gets a new 2 x 2 device, so no stage or render state carries over from the
    // previous case.
    for (const Case& c : cases) {
        TestDevice t(2, 2);
        // The texture is created even when the case leaves it unbound, so every iteration can
        // release it the same way.
        IDirect3DTexture8* texture = t.Texture(1, 1, D3DFMT_A8R8G8B8, {Texels({kTexel})});
        if (c.bindTexture) t->SetTexture(0, texture);
        t->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
        SetStage(t, 0, c.stage0);
        SetStage(t, 1, c.stage1);
        // The quad covers the whole target with the same diffuse and specular colour at every
        // corner. Pixel (1, 1) is therefore a single, interpolation-free sample.
        ASSERT_EQ(t.Quad(0, 0, 2, 2, kDiffuse, kSpecular), D3D_OK);
        // Near allows a difference of one per channel, because a fraction such as .32 x 255 = 81.6
        // may round either way.
        EXPECT_TRUE(Near(t.Pixel(1, 1), c.expected)) << c.name;
        texture->Release();
    }
}

// Stage 0 reads the bump texel and offsets stage 1's coordinates. Stage 1 then samples the
// four-colour strip at the moved position, so the colour seen shows how far the lookup shifted.
TEST(Pixels, BumpMapOffsetsTheNextStagesLookup) {
    TestDevice t(8, 1);
    // Stage 1 texture: four texels along u, point sampled.
    IDirect3DTexture8* colours = t.Texture(
        4, 1, D3DFMT_A8R8G8B8, {Texels({0xff000000, 0xffff0000, 0xff00ff00, 0xff0000ff})});
    // Bump map: du = 64 / 127 everywhere, dv = 0.
    IDirect3DTexture8* bump = t.Texture(1, 1, D3DFMT_V8U8, {{64, 0}});
    // A format the device refuses gives a null texture. Stopping here keeps the texture from being
    // bound or released.
    ASSERT_TRUE(colours && bump);
    t->SetTexture(0, bump);
    t->SetTexture(1, colours);
    SetStage(t, 0, {D3DTOP_BUMPENVMAP, TEX, CUR, D3DTOP_SELECTARG1, DIF, CUR});
    SetStage(t, 1, {D3DTOP_SELECTARG1, TEX, CUR, D3DTOP_SELECTARG1, CUR, CUR});
    // Stage 1 reads the same coordinate set as stage 0, so the bump offset is the only thing that
    // separates its lookup from a plain one.
    t->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    // u offset = 00 x du = 0.5 x 0.504 = 0.252: each pixel lands one texel further right.
    t->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, Bits(0.5f));
    // With u = x / 8 at pixel x, pixel 0 samples u .252 (texel 1, red). Pixel 2 samples .25 + .252
    // = .502 (texel 2, green) and pixel 4 samples .752 (texel 3, blue).
    t.Quad(0, 0, 8, 1, 0xffffffff);
    EXPECT_EQ(t.Pixel(0, 0), 0xffff0000u);
    EXPECT_EQ(t.Pixel(2, 0), 0xff00ff00u);
    EXPECT_EQ(t.Pixel(4, 0), 0xff0000ffu);
    // Without the matrix the coordinates stay.
    t->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, Bits(0.0f));
    // Pixel 0 now samples u 0 (texel 0, black) and pixel 2 samples u .25 (texel 1, red).
    t.Quad(0, 0, 8, 1, 0xffffffff);
    EXPECT_EQ(t.Pixel(0, 0), 0xff000000u);
    EXPECT_EQ(t.Pixel(2, 0), 0xffff0000u);
    // The matrix maps dv onto u through element 10.
    IDirect3DTexture8* bumpV = t.Texture(1, 1, D3DFMT_V8U8, {{0, 0xc0}}); // dv = -64 / 127
    t->SetTexture(0, bumpV);
    // Element 00 is still 0 here, so only dv contributes to u: -0.504 x -0.5 = +0.252. Pixel 0
    // again lands on the red texel.
    t->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, Bits(-0.5f));
    t.Quad(0, 0, 8, 1, 0xffffffff);
    EXPECT_EQ(t.Pixel(0, 0), 0xffff0000u);
    colours->Release();
    bump->Release();
    bumpV->Release();
}

TEST(Pixels, SpecularAddAndFog) {
    TestDevice t(4, 1);
    DiffuseOnly(t);
    t->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    t.Quad(0, 0, 4, 1, kDiffuse, kSpecular);
    EXPECT_TRUE(Near(t.Pixel(1, 0), Argb(153, 255, 153, 102)));
    // Vertex fog: the specular alpha is the fog factor (0.25 of the colour stays).
    t->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // Vertex fog mixes toward blue. For red, 204 x 64 / 255 = 51.2 → 51. For blue, 0 stays 0 and
    // the fog colour adds 255 x (1 - 0.251) → 191.
    t->SetRenderState(D3DRS_FOGENABLE, TRUE);
    t->SetRenderState(D3DRS_FOGCOLOR, Argb(255, 0, 0, 255));
    t.Quad(0, 0, 4, 1, Argb(255, 204, 204, 0), Argb(64, 0, 0, 0));
    float f = 64.0f / 255.0f;
    EXPECT_TRUE(Near(t.Pixel(1, 0), Argb(255, (int)std::lround(204 * f), (int)std::lround(204 * f),
                                         (int)std::lround(255 * (1 - f)))));
    // Table fog, linear over z from 0.25 to 0.75; the quad at z 0.5 is half fogged.
    t->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    t->SetRenderState(D3DRS_FOGSTART, Bits(0.25f));
    t->SetRenderState(D3DRS_FOGEND, Bits(0.75f));
    // This quad's specular is 0, which as a vertex fog factor would fog it completely. Half fog
    // shows the table mode replaces the vertex factor: (.75 - .5) / (.75 - .25) = .5, so red 204 →
    // 102 and blue 255 x .5 = 127.5 → 128.
    t.Quad(0, 0, 4, 1, Argb(255, 204, 204, 0), 0, 0.5f);
    EXPECT_TRUE(Near(t.Pixel(1, 0), Argb(255, 102, 102, 128)));
}

// Three single-pixel quads carry alpha one below, equal to and one above the reference 0x80. Each
// comparison function therefore has a row of three pass or fail results.
TEST(Pixels, AlphaTestFunctions) {
    struct Case {
        D3DCMPFUNC func;
        bool below, equal, above;
    } cases[] = {
        {D3DCMP_NEVER, false, false, false},      {D3DCMP_LESS, true, false, false},
        {D3DCMP_EQUAL, false, true, false},       {D3DCMP_LESSEQUAL, true, true, false},
        {D3DCMP_GREATER, false, false, true},     {D3DCMP_NOTEQUAL, true, false, true},
        {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
    };
    for (const Case& c : cases) {
        // The third and fourth arguments are the colour and depth formats; this test needs a depth
        // buffer to check the writes.
        TestDevice t(3, 1, D3DFMT_A8R8G8B8, D3DFMT_D16);
        DiffuseOnly(t);
        t->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        t->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        t->SetRenderState(D3DRS_ALPHAREF, 0x80);
        t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        // The target is cleared to 0, and every quad is white with nonzero alpha, so a pixel that
        // is nonzero was drawn.
        t.Quad(0, 0, 1, 1, Argb(0x7f, 255, 255, 255), 0, 0.25f);
        t.Quad(1, 0, 2, 1, Argb(0x80, 255, 255, 255), 0, 0.25f);
        t.Quad(2, 0, 3, 1, Argb(0x81, 255, 255, 255), 0, 0.25f);
        EXPECT_EQ(t.Pixel(0, 0) != 0, c.below) << ZdRenderStateValue(D3DRS_ALPHAFUNC, c.func);
        EXPECT_EQ(t.Pixel(1, 0) != 0, c.equal) << ZdRenderStateValue(D3DRS_ALPHAFUNC, c.func);
        EXPECT_EQ(t.Pixel(2, 0) != 0, c.above) << ZdRenderStateValue(D3DRS_ALPHAFUNC, c.func);
        // Pixels that fail the alpha test leave the depth buffer alone.
        IDirect3DSurface8* z = nullptr;
        t->GetDepthStencilSurface(&z);
        std::vector<float> depth;
        ZdReadDepth(z, &depth);
        z->Release();
        // Only pixel 0 is read back. It holds 0.25 only when its quad passed the alpha test;
        // otherwise it keeps the cleared 1.0.
        EXPECT_NEAR(depth[0], c.below ? 0.25f : 1.0f, 1e-4f);
    }
}

// Each depth format is tried with every comparison function. Quads in front of, at and behind the
// cleared depth 0.5 give three pass or fail results per function.
TEST(Pixels, DepthTestFunctionsAndWrites) {
    struct Case {
        D3DCMPFUNC func;
        bool nearer, same, farther;
    } cases[] = {
        {D3DCMP_NEVER, false, false, false},      {D3DCMP_LESS, true, false, false},
        {D3DCMP_EQUAL, false, true, false},       {D3DCMP_LESSEQUAL, true, true, false},
        {D3DCMP_GREATER, false, false, true},     {D3DCMP_NOTEQUAL, true, false, true},
        {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
    };
    for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32}) {
        for (const Case& c : cases) {
            TestDevice t(3, 1, D3DFMT_X8R8G8B8, format);
            DiffuseOnly(t);
            t->SetRenderState(D3DRS_ZFUNC, c.func);
            // With the depth buffer cleared to 0.5, the middle quad compares equal, and the outer
            // quads are nearer (0.25) and farther (0.75).
            t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
            t.Quad(0, 0, 1, 1, 0xffffffff, 0, 0.25f);
            t.Quad(1, 0, 2, 1, 0xffffffff, 0, 0.5f);
            t.Quad(2, 0, 3, 1, 0xffffffff, 0, 0.75f);
            std::string what = ZdFormatText(format) + " " + ZdRenderStateValue(D3DRS_ZFUNC, c.func);
            // The top byte is masked off because an X8R8G8B8 target does not store alpha. Even the
            // cleared pixel may read back with a nonzero top byte.
            EXPECT_EQ((t.Pixel(0, 0) & 0xffffff) != 0, c.nearer) << what;
            EXPECT_EQ((t.Pixel(1, 0) & 0xffffff) != 0, c.same) << what;
            EXPECT_EQ((t.Pixel(2, 0) & 0xffffff) != 0, c.farther) << what;
            IDirect3DSurface8* z = nullptr;
            t->GetDepthStencilSurface(&z);
            std::vector<float> depth;
            ZdReadDepth(z, &depth);
            z->Release();
            // A passing pixel writes its own depth. A failing one leaves 0.5, which shows writes
            // follow the test result.
            EXPECT_NEAR(depth[0], c.nearer ? 0.25f : 0.5f, 1e-4f) << what;
            EXPECT_NEAR(depth[2], c.farther ? 0.75f : 0.5f, 1e-4f) << what;
        }
    }
    // Without depth writes the buffer keeps its value; without the z-buffer nothing is tested.
    TestDevice t(2, 1, D3DFMT_X8R8G8B8, D3DFMT_D24S8);
    DiffuseOnly(t);
    t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    // Pixel 0 at 0.25 is drawn but does not store its depth, so depth[0] stays 0.5.
    t->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    t.Quad(0, 0, 1, 1, 0xffffffff, 0, 0.25f);
    // With the z-buffer off, pixel 1 at 0.75 is drawn although it lies behind 0.5, and it leaves
    // depth[1] alone.
    t->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    t.Quad(1, 0, 2, 1, 0xffffffff, 0, 0.75f);
    EXPECT_NE(t.Pixel(0, 0) & 0xffffff, 0u);
    EXPECT_NE(t.Pixel(1, 0) & 0xffffff, 0u);
    IDirect3DSurface8* z = nullptr;
    t->GetDepthStencilSurface(&z);
    std::vector<float> depth;
    ZdReadDepth(z, &depth);
    z->Release();
    EXPECT_NEAR(depth[0], 0.5f, 1e-4f);
    EXPECT_NEAR(depth[1], 0.5f, 1e-4f);
}

TEST(Pixels, EveryBlendFactor) {
    // Source a .6 r .2 g .4 b .8 over destination a .4 r .8 g .2 b .6.
    const double src[4] = {0.2, 0.4, 0.8, 0.6}, dst[4] = {0.8, 0.2, 0.6, 0.4};
    // Computes each blend factor from the source and destination fractions. Channel index c runs
    // red, green, blue, alpha, with alpha at index 3.
    auto factor = [&](D3DBLEND f, int c) -> double {
        switch (f) {
        case D3DBLEND_ZERO:
            return 0;
        case D3DBLEND_ONE:
            return 1;
        case D3DBLEND_SRCCOLOR:
            return src[c];
        case D3DBLEND_INVSRCCOLOR:
            return 1 - src[c];
        case D3DBLEND_SRCALPHA:
            return src[3];
        case D3DBLEND_INVSRCALPHA:
            return 1 - src[3];
        case D3DBLEND_DESTALPHA:
            return dst[3];
        case D3DBLEND_INVDESTALPHA:
            return 1 - dst[3];
        case D3DBLEND_DESTCOLOR:
            return dst[c];
        case D3DBLEND_INVDESTCOLOR:
            return 1 - dst[c];
        case D3DBLEND_SRCALPHASAT:
            // The saturate factor is min(.6, 1 - .4) = .6 for the colour channels and 1 for alpha.
            return c == 3 ? 1 : std::min(src[3], 1 - dst[3]);
        default:
            return 0;
        }
    };
    // Blends one channel at a time, clamps to 0 .. 1 and scales to bytes. For SRCCOLOR with ZERO,
    // red is .2 x .2 = .04 → 10.2 → 10.
    auto expected = [&](D3DBLEND s, D3DBLEND d) {
        int out[4];
        for (int c = 0; c < 4; ++c) {
            double v = src[c] * factor(s, c) + dst[c] * factor(d, c);
            out[c] = (int)std::lround(std::min(1.0, std::max(0.0, v)) * 255);
        }
        return Argb(out[3], out[0], out[1], out[2]);
    };
    // Every call builds a new 1 x 1 device, so each factor pair starts from the same cleared
    // destination.
    auto draw = [&](D3DBLEND s, D3DBLEND d) {
        TestDevice t(1, 1);
        DiffuseOnly(t);
        // This clear colour is the destination in `dst` and the quad colour below is `src`, both
        // written as alpha first.
        t->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(102, 204, 51, 153), 1.0f, 0);
        t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        t->SetRenderState(D3DRS_SRCBLEND, s);
        t->SetRenderState(D3DRS_DESTBLEND, d);
        t.Quad(0, 0, 1, 1, Argb(153, 51, 102, 204));
        return t.Pixel(0, 0);
    };
    // The D3DBLEND values from ZERO to SRCALPHASAT are consecutive. Each factor is tried once as
    // source with a ZERO destination and once as destination with a ZERO source.
    for (int f = D3DBLEND_ZERO; f <= D3DBLEND_SRCALPHASAT; ++f) {
        D3DBLEND b = (D3DBLEND)f;
        EXPECT_TRUE(Near(draw(b, D3DBLEND_ZERO), expected(b, D3DBLEND_ZERO)))
            << "source " << ZdRenderStateValue(D3DRS_SRCBLEND, f);
        EXPECT_TRUE(Near(draw(D3DBLEND_ZERO, b), expected(D3DBLEND_ZERO, b)))
            << "destination " << ZdRenderStateValue(D3DRS_DESTBLEND, f);
    }
    // Both-alpha factors set the destination factor too.
    EXPECT_TRUE(Near(draw(D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO),
                     expected(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA)));
    // DESTBLEND is set to ONE here, yet the result matches INVSRCALPHA and SRCALPHA. The
    // both-alpha source factor replaces whatever destination factor was set.
    EXPECT_TRUE(Near(draw(D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ONE),
                     expected(D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA)));
}

TEST(Pixels, BlendOperationsAndWriteMask) {
    struct Case {
        D3DBLENDOP op;
        DWORD expected;
    } cases[] = {
        {D3DBLENDOP_ADD, Argb(255, 255, 153, 255)},   {D3DBLENDOP_SUBTRACT, Argb(51, 0, 51, 51)},
        {D3DBLENDOP_REVSUBTRACT, Argb(0, 153, 0, 0)}, {D3DBLENDOP_MIN, Argb(102, 51, 51, 102)},
        {D3DBLENDOP_MAX, Argb(153, 204, 102, 153)},
    };
    for (const Case& c : cases) {
        TestDevice t(1, 1);
        DiffuseOnly(t);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(102, 204, 51, 102), 1.0f, 0);
        t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        t->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        t->SetRenderState(D3DRS_BLENDOP, c.op);
        t.Quad(0, 0, 1, 1, Argb(153, 51, 102, 153));
        EXPECT_TRUE(Near(t.Pixel(0, 0), c.expected)) << ZdRenderStateValue(D3DRS_BLENDOP, c.op);
    }
    TestDevice t(1, 1);
    DiffuseOnly(t);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(1, 2, 3, 4), 1.0f, 0);
    // Only red and alpha take the quad's values. Green and blue keep the cleared 3 and 4.
    t->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
    t.Quad(0, 0, 1, 1, Argb(200, 100, 150, 250));
    EXPECT_EQ(t.Pixel(0, 0), Argb(200, 100, 3, 4));
}

// Each colour is drawn into a target of the given format and read back as 8 bits per channel. The
// expected values match each channel keeping its top bits and repeating them into the low bits.
// Green 128 keeps 32 of 6 bits and reads 32 << 2 | 32 >> 4 = 130, or keeps 16 of 5 bits and reads
// 132. A4R4G4B4 values that are multiples of 17 survive exactly. Formats without stored alpha, or
// with 1 bit of it, read 255.
TEST(Pixels, SixteenBitTargets) {
    struct Case {
        D3DFORMAT format;
        DWORD drawn, readBack;
    } cases[] = {
        {D3DFMT_R5G6B5, Argb(255, 255, 128, 8), Argb(255, 255, 130, 8)},
        {D3DFMT_X1R5G5B5, Argb(0, 255, 128, 8), Argb(255, 255, 132, 8)},
        {D3DFMT_A1R5G5B5, Argb(200, 0, 255, 66), Argb(255, 0, 255, 66)},
        {D3DFMT_A4R4G4B4, Argb(136, 17, 34, 255), Argb(136, 17, 34, 255)},
        {D3DFMT_X8R8G8B8, Argb(7, 1, 2, 3), Argb(255, 1, 2, 3)},
    };
    // Pixel 1 lies inside the 2 x 1 quad, and every case uses a new device with a target in that
    // case's format.
    for (const Case& c : cases) {
        TestDevice t(2, 1, c.format);
        DiffuseOnly(t);
        t.Quad(0, 0, 2, 1, c.drawn);
        EXPECT_EQ(t.Pixel(1, 0), c.readBack) << ZdFormatText(c.format);
    }
}

// At pixel x, u = -0.75 + x / 2, which gives -0.75, -0.25, 0.25, 0.75, 1.25 and 1.75. For example,
// WRAP brings -0.75 to 0.25 (red), MIRROR reflects it to 0.75 (green), and BORDER returns the blue
// border colour for the four values outside 0 .. 1.
TEST(Pixels, AddressingModes) {
    // A 2 x 1 texture (red, green) over 6 pixels with u from -1 to 2: texel per half unit.
    struct Case {
        D3DTEXTUREADDRESS mode;
        DWORD expected[6];
    } cases[] = {
        {D3DTADDRESS_WRAP,
         {0xffff0000, 0xff00ff00, 0xffff0000, 0xff00ff00, 0xffff0000, 0xff00ff00}},
        {D3DTADDRESS_CLAMP,
         {0xffff0000, 0xffff0000, 0xffff0000, 0xff00ff00, 0xff00ff00, 0xff00ff00}},
        {D3DTADDRESS_MIRROR,
         {0xff00ff00, 0xffff0000, 0xffff0000, 0xff00ff00, 0xff00ff00, 0xffff0000}},
        {D3DTADDRESS_BORDER,
         {0xff0000ff, 0xff0000ff, 0xffff0000, 0xff00ff00, 0xff0000ff, 0xff0000ff}},
    };
    for (const Case& c : cases) {
        TestDevice t(6, 1);
        IDirect3DTexture8* texture =
            t.Texture(2, 1, D3DFMT_A8R8G8B8, {Texels({0xffff0000, 0xff00ff00})});
        t->SetTexture(0, texture);
        SetStage(t, 0, {D3DTOP_SELECTARG1, TEX, CUR, D3DTOP_SELECTARG1, TEX, CUR});
        t->SetTextureStageState(0, D3DTSS_ADDRESSU, c.mode);
        // The border colour is set for every mode but only the BORDER case reads it.
        t->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xff0000ff);
        // Pixel centres sit at x = 0 .. 5: u = -1 + x / 2 + 1 / 4 samples each texel's middle.
        std::vector<TestVertex> v = {
            {-0.5f, 0, 0.5f, 1, 0, 0, -1.0f, 0.5f}, {5.5f, 0, 0.5f, 1, 0, 0, 2.0f, 0.5f},
            {5.5f, 1, 0.5f, 1, 0, 0, 2.0f, 0.5f},   {-0.5f, 0, 0.5f, 1, 0, 0, -1.0f, 0.5f},
            {5.5f, 1, 0.5f, 1, 0, 0, 2.0f, 0.5f},   {-0.5f, 1, 0.5f, 1, 0, 0, -1.0f, 0.5f},
        };
        // The two triangles cover all six pixels, with u running from -1 at the left edge to 2 at
        // the right.
        t.Draw(v);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(t.Pixel(x, 0), c.expected[x])
                << ZdStageStateValue(D3DTSS_ADDRESSU, c.mode) << " at " << x;
        texture->Release();
    }
}

// A black and a white texel, read at u = x / 8, show the point and linear filters side by side.
TEST(Pixels, PointAndBilinearFiltering) {
    TestDevice t(8, 1);
    IDirect3DTexture8* texture =
        t.Texture(2, 1, D3DFMT_A8R8G8B8, {Texels({0xff000000, 0xffffffff})});
    t->SetTexture(0, texture);
    SetStage(t, 0, {D3DTOP_SELECTARG1, TEX, CUR, D3DTOP_SELECTARG1, TEX, CUR});
    // Clamping keeps pixel 0 (u 0) and pixel 7 (u .875) from reaching the texel on the far side,
    // which wrapping would blend in.
    t->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    // u = x / 8 at pixel x (the quad spans 0 .. 8 with u 0 .. 1).
    t.Quad(0, 0, 8, 1, 0xffffffff);
    // Under point sampling, u .375 still reads texel 0 and u .5 already reads texel 1.
    EXPECT_EQ(t.Pixel(3, 0), 0xff000000u);
    EXPECT_EQ(t.Pixel(4, 0), 0xffffffffu);
    t->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    t->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    t.Quad(0, 0, 8, 1, 0xffffffff);
    // Texel centres at u = .25 and .75: u = .5 is halfway, u = .375 a quarter of the way.
    EXPECT_EQ(t.Pixel(0, 0), 0xff000000u);
    // u .375 is a quarter of the way from the centre at .25 to the one at .75: .25 x 255 ≈ 64 =
    // 0x40. Pixel 4 at the halfway point gives 127.5 → 0x80.
    EXPECT_TRUE(Near(t.Pixel(3, 0), 0xff404040));
    EXPECT_TRUE(Near(t.Pixel(4, 0), 0xff808080));
    EXPECT_EQ(t.Pixel(7, 0), 0xffffffffu);
    texture->Release();
}

// The four levels are 8, 4, 2 and 1 texels wide, each filled with its own colour. The colour drawn
// names the level that was sampled.
TEST(Pixels, MipmapSelection) {
    TestDevice t(16, 16);
    const DWORD levelColours[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
    std::vector<std::vector<BYTE>> levels;
    for (int l = 0; l < 4; ++l) {
        // Level l is 8 >> l texels on a side, so its texel data is (8 >> l)² colours.
        int size = 8 >> l;
        std::vector<BYTE> texels;
        for (int i = 0; i < size * size; ++i) {
            std::vector<BYTE> one = Texels({levelColours[l]});
            texels.insert(texels.end(), one.begin(), one.end());
        }
        levels.push_back(texels);
    }
    IDirect3DTexture8* texture = t.Texture(8, 8, D3DFMT_A8R8G8B8, levels);
    t->SetTexture(0, texture);
    SetStage(t, 0, {D3DTOP_SELECTARG1, TEX, CUR, D3DTOP_SELECTARG1, TEX, CUR});
    t->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    struct Case {
        float size; // pixels the 8 texels cover
        DWORD maxMip;
        DWORD expected;
    } cases[] = {
        {16, 0, levelColours[0]}, {8, 0, levelColours[0]}, {4, 0, levelColours[1]},
        {2, 0, levelColours[2]},  {1, 0, levelColours[3]}, {8, 2, levelColours[2]},
    };
    // A quad of `size` pixels spreads 8 texels over it, giving 8 / size texels per pixel. Size 16
    // magnifies and reads level 0. Sizes 4, 2 and 1 need 2, 4 and 8 texels per pixel and read
    // levels 1, 2 and 3. With MAXMIPLEVEL 2, the size-8 quad cannot use levels above 2 and reads
    // level 2 instead of 0.
    for (const Case& c : cases) {
        // MAXMIPLEVEL is set in every case, so the limit of 2 from one case cannot stay for the
        // next.
        t->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, c.maxMip);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        t.Quad(0, 0, c.size, c.size, 0xffffffff);
        EXPECT_EQ(t.Pixel(0, 0), c.expected) << c.size << " max " << c.maxMip;
    }
    // Linear mip filtering between levels 0 and 1 at a scale of 1.5 mixes both.
    t->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
    // MAXMIPLEVEL is reset first, or the last case's limit of 2 would force level 2 here.
    t->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    // At 1.5 texels per pixel the level lies between 0 and 1, so red from level 0 and green from
    // level 1 both exceed 64 in the mix.
    t.Quad(0, 0, 8 / 1.5f, 8 / 1.5f, 0xffffffff);
    DWORD mixed = t.Pixel(1, 1);
    EXPECT_GT(Channel(mixed, 16), 64);
    EXPECT_GT(Channel(mixed, 8), 64);
    texture->Release();
}

// Pixels 0 to 3 come from four draws with different palettes or textures. Each pixel shows the
// palette that was current when its draw was made, not when the frame was read.
TEST(Pixels, PalettesAreTakenWhenEachDrawIsMade) {
    TestDevice t(4, 1);
    IDirect3DTexture8* texture = t.Texture(1, 1, D3DFMT_P8, {{1}});
    // The two bytes are a palette index and an alpha of 0x40 for the single A8P8 texel.
    IDirect3DTexture8* alpha = t.Texture(1, 1, D3DFMT_A8P8, {{2, 0x40}});
    ASSERT_TRUE(texture && alpha);
    t->SetTexture(0, texture);
    SetStage(t, 0, {D3DTOP_SELECTARG1, TEX, CUR, D3DTOP_SELECTARG1, TEX, CUR});
    // The entries are red, green, blue and flags. Entry 1 is red and entry 2 is blue, and every
    // other entry is zero.
    PALETTEENTRY palette[256] = {};
    palette[1] = {255, 0, 0, 0};
    palette[2] = {0, 0, 255, 0};
    ASSERT_EQ(t->SetCurrentTexturePalette(3), D3D_OK); // current before its entries are set
    ASSERT_EQ(t->SetPaletteEntries(3, palette), D3D_OK);
    t.Quad(0, 0, 1, 1, 0xffffffff);
    // A new palette changes later draws only, even while the first is still queued.
    palette[1] = {0, 255, 0, 0};
    t->SetPaletteEntries(3, palette);
    t.Quad(1, 0, 2, 1, 0xffffffff);
    t->SetTexture(0, alpha);
    t.Quad(2, 0, 3, 1, 0xffffffff);
    PALETTEENTRY other[256] = {};
    other[1] = {9, 9, 9, 0};
    t->SetPaletteEntries(4, other);
    t->SetCurrentTexturePalette(4);
    t->SetTexture(0, texture);
    t.Quad(3, 0, 4, 1, 0xffffffff);
    EXPECT_EQ(t.Pixel(0, 0), 0xffff0000u);
    EXPECT_EQ(t.Pixel(1, 0), 0xff00ff00u);
    // Blue comes from palette entry 2 and the alpha of 0x40 from the texel itself.
    EXPECT_EQ(t.Pixel(2, 0), 0x400000ffu);
    EXPECT_EQ(t.Pixel(3, 0), 0xff090909u);
    texture->Release();
    alpha->Release();
}

// Pixel 0 is drawn before the texel changes and pixel 1 after, so each pixel must show the texel
// as it was at its own draw.
TEST(Pixels, TextureChangesReachLaterDrawsOnly) {
    TestDevice t(2, 1);
    IDirect3DTexture8* texture = t.Texture(1, 1, D3DFMT_A8R8G8B8, {Texels({0xff112233})});
    t->SetTexture(0, texture);
    SetStage(t, 0, {D3DTOP_SELECTARG1, TEX, CUR, D3DTOP_SELECTARG1, TEX, CUR});
    t.Quad(0, 0, 1, 1, 0xffffffff);
    D3DLOCKED_RECT locked;
    // The 1 x 1 level 0 has one texel, so a single DWORD write to pBits replaces it.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<DWORD*>(locked.pBits) = 0xff445566;
    texture->UnlockRect(0);
    t.Quad(1, 0, 2, 1, 0xffffffff);
    EXPECT_EQ(t.Pixel(0, 0), 0xff112233u);
    EXPECT_EQ(t.Pixel(1, 0), 0xff445566u);
    texture->Release();
    (void)FloatArg;
}

// One triangle per draw, the way the software pipeline submits: a state changed between two
// such draws reaches the second, whatever the device kept from the first.
TEST(Pixels, OneTriangleDrawsTakeEveryStateChange) {
    // Pixel 1 starts cleared to opaque black, so a draw that is culled or rejected leaves kClear.
    constexpr DWORD kRed = 0xffff0000, kBlue = 0xff0000ff, kClear = 0xff000000;
    // A triangle that covers the centre of pixel (x, 0) alone, in any vertex layout whose
    // position comes first; `fill` writes the rest of corner k.
    auto drawOne = [](TestDevice& t, int x, UINT stride,
                      const std::function<void(BYTE*, int)>& fill) {
        // At y 0.5 the slanted edge runs through x + 0.7125, so the centre x + 0.5 is inside and
        // the centres x - 0.5 and x + 1.5 are outside. On screen the corners run clockwise, which
        // is what the CW cull case removes.
        const float corners[3][2] = {{x - 0.1f, -1.0f}, {x + 1.2f, -1.0f}, {x - 0.1f, 3.0f}};
        std::vector<BYTE> bytes(3 * stride);
        for (int k = 0; k < 3; ++k) {
            const float position[4] = {corners[k][0], corners[k][1], 0.5f, 1.0f};
            memcpy(&bytes[k * stride], position, sizeof position);
            // Each vertex starts with the position x, y, z, rhw in 16 bytes. `fill` writes after
            // it, at offsets that depend on the layout.
            fill(&bytes[k * stride], k);
        }
        return t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, bytes.data(), stride);
    };
    // The usual vertex with the given colours at every corner (first corner apart).
    auto plain = [&](TestDevice& t, int x, DWORD diffuse, DWORD specular = 0, DWORD first = 0) {
        // Each call sets its own vertex format, so a case that changed it in between cannot affect
        // a later plain draw.
        t->SetVertexShader(kTestVertexFvf);
        return drawOne(t, x, sizeof(TestVertex), [&](BYTE* v, int k) {
            TestVertex* vertex = reinterpret_cast<TestVertex*>(v);
            // A nonzero `first` colours corner 0 only, which only flat shading can make visible as
            // a single colour.
            vertex->diffuse = k == 0 && first ? first : diffuse;
            vertex->specular = specular;
            // u and v of .25 hit the centre of texel 0 of either texture.
            vertex->u = vertex->v = 0.25f;
        });
    };
    // Each case gets its own device with a D16 depth buffer and two textures. The destructor
    // unbinds stage 0 before releasing them.
    struct Fixture {
        TestDevice t{2, 1, D3DFMT_A8R8G8B8, D3DFMT_D16};
        IDirect3DTexture8* textures[2] = {
            t.Texture(1, 1, D3DFMT_A8R8G8B8, {Texels({0xff112233})}),
            t.Texture(2, 1, D3DFMT_A8R8G8B8, {Texels({0xff445566, 0xff778899})})};
        ~Fixture() {
            t->SetTexture(0, nullptr);
            for (IDirect3DTexture8* texture : textures) texture->Release();
        }
    };
    using Step = std::function<void(Fixture&)>;
    // Binds one of the two textures and has stage 0 output its texel unchanged.
    auto textured = [](Fixture& f, int texture) {
        f.t->SetTexture(0, f.textures[texture]);
        SetStage(f.t, 0, {D3DTOP_SELECTARG1, TEX, CUR, D3DTOP_SELECTARG1, TEX, CUR});
    };
    // `before` runs ahead of the red draw of pixel 0, `change` between the two draws, and `second`
    // in place of the blue draw of pixel 1.
    struct Case {
        const char* name;
        Step before, change, second; // second: null for a plain blue triangle
        DWORD expected;              // pixel 1 after the second draw
        DWORD first = kRed;          // pixel 0, from the first draw
    };
    const Case cases[] = {
        {"nothing changed", nullptr, nullptr, nullptr, kBlue},
        {"a format without colours is white", nullptr, nullptr,
         [&](Fixture& f) {
             // With position alone in the vertex, the diffuse that stage 0 selects comes out
             // white.
             f.t->SetVertexShader(D3DFVF_XYZRHW);
             drawOne(f.t, 1, 16, [](BYTE*, int) {});
         },
         0xffffffff},
        {"texels written into the bound texture", [&](Fixture& f) { textured(f, 0); },
         [](Fixture& f) {
             D3DLOCKED_RECT locked;
             // The change is made with the first draw possibly still pending. The expected
             // 0xff112233 in pixel 0 shows that draw kept the old texel.
             f.textures[0]->LockRect(0, &locked, nullptr, 0);
             *static_cast<DWORD*>(locked.pBits) = 0xffabcdef;
             f.textures[0]->UnlockRect(0);
         },
         nullptr, 0xffabcdef, 0xff112233},
        {"another texture", [&](Fixture& f) { textured(f, 0); },
         [&](Fixture& f) { f.t->SetTexture(0, f.textures[1]); }, nullptr, 0xff445566, 0xff112233},
        {"the stage's operation", nullptr,
         [](Fixture& f) {
             // The stage switch is the only thing that changes pixel 1 to the factor's green.
             f.t->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ff00);
             SetStage(f.t, 0, {D3DTOP_SELECTARG1, TFC, CUR, D3DTOP_SELECTARG1, TFC, CUR});
         },
         nullptr, 0xff00ff00},
        {"flat shading takes the first corner", nullptr,
         [](Fixture& f) { f.t->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT); },
         [&](Fixture& f) { plain(f.t, 1, kBlue, 0, 0xff00ff00); }, 0xff00ff00},
        {"specular added", nullptr,
         [](Fixture& f) { f.t->SetRenderState(D3DRS_SPECULARENABLE, TRUE); },
         [&](Fixture& f) { plain(f.t, 1, kRed, 0xff00ff00); }, 0xffffff00},
        {"clockwise triangles culled", nullptr,
         [](Fixture& f) { f.t->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW); }, nullptr, kClear},
        {"a depth test that never passes", nullptr,
         [](Fixture& f) { f.t->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER); }, nullptr, kClear},
        {"a viewport without the pixel", nullptr,
         [](Fixture& f) {
             // The 1 x 1 viewport at the origin keeps pixel 0, whose draw came earlier, but
             // excludes pixel 1.
             D3DVIEWPORT8 viewport = {0, 0, 1, 1, 0.0f, 1.0f};
             f.t->SetViewport(&viewport);
         },
         nullptr, kClear},
        {"coordinates from the second set", [&](Fixture& f) { textured(f, 1); },
         [](Fixture& f) { f.t->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1); },
         [&](Fixture& f) {
             // Two coordinate sets follow the 16-byte position, giving a stride of 32. Set 0 at u
             // .25 reads texel 0 and set 1 at u .75 reads texel 1, 0xff778899.
             f.t->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX2);
             drawOne(f.t, 1, 32, [](BYTE* v, int) {
                 const float uv[4] = {0.25f, 0.5f, 0.75f, 0.5f};
                 memcpy(v + 16, uv, sizeof uv);
             });
         },
         0xff778899, 0xff445566},
        {"vertices farther apart than their size", nullptr, nullptr,
         [&](Fixture& f) {
             f.t->SetVertexShader(kTestVertexFvf);
             // Twelve extra bytes separate the vertices, so the draw must step by the given stride
             // rather than by the vertex size.
             drawOne(f.t, 1, sizeof(TestVertex) + 12, [](BYTE* v, int) {
                 TestVertex* vertex = reinterpret_cast<TestVertex*>(v);
                 vertex->diffuse = 0xff00ffff;
                 vertex->specular = 0;
                 vertex->u = vertex->v = 0;
             });
         },
         0xff00ffff},
    };
    // Every case starts from the same state: a cleared target and depth, diffuse-only shading, and
    // a depth test that always passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        DiffuseOnly(f.t);
        // The depth test is turned on but made to pass everything, so the ZFUNC NEVER case only
        // changes the function.
        f.t->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        f.t->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        if (c.before) c.before(f);
        ASSERT_EQ(plain(f.t, 0, kRed), D3D_OK);
        if (c.change) c.change(f);
        if (c.second)
            c.second(f);
        else
            ASSERT_EQ(plain(f.t, 1, kBlue), D3D_OK);
        std::string tag = c.name;
        // Spaces become hyphens so the case name can serve as the frame's tag.
        std::replace(tag.begin(), tag.end(), ' ', '-');
        f.t.SaveFrame(tag);
        // Pixel 0 checks that no change reached back to the draw made before it.
        EXPECT_EQ(f.t.Pixel(0, 0), c.first);
        EXPECT_EQ(f.t.Pixel(1, 0), c.expected);
    }
}

TEST(Pixels, StatesComingBackDrawAsBefore) {
    // Draw states are reused when a state recurs before the queue is rasterized.
    TestDevice t(4, 1);
    // The factor is green and the quads are red. Odd pixels select the factor and even ones the
    // diffuse, so the states alternate and each returns after being replaced.
    t->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ff00);
    for (int x = 0; x < 4; ++x) {
        DWORD arg = (x & 1) ? D3DTA_TFACTOR : D3DTA_DIFFUSE;
        SetStage(t, 0, {D3DTOP_SELECTARG1, arg, CUR, D3DTOP_SELECTARG1, arg, CUR});
        t.Quad((float)x, 0, (float)x + 1, 1, 0xffff0000);
    }
    // Pixels() reads the whole 4 x 1 target in order, so one comparison checks all four draws.
    EXPECT_EQ(t.Pixels(), (std::vector<DWORD>{0xffff0000, 0xff00ff00, 0xffff0000, 0xff00ff00}));
}

TEST(Pixels, RawStateValuesOutsideTheirRangesStaySafe) {
    // Level data sets blend and compare states as raw numbers; unknown values blend as ONE and
    // compare as ALWAYS.
    TestDevice t(2, 1, D3DFMT_A8R8G8B8, D3DFMT_D16);
    DiffuseOnly(t);
    // Depth is cleared to 0.0, so the quad at 0.9 only survives a depth test that passes
    // everything. The alpha reference is left at its default.
    t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Argb(0, 16, 16, 16), 0.0f, 0);
    t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // These values are not D3D enumerators, except D3DCULL_CW, which is absent from this list. The
    // quad is drawn anyway, and the result shows what each unknown value did.
    t->SetRenderState(D3DRS_SRCBLEND, 0);
    t->SetRenderState(D3DRS_DESTBLEND, 77);
    t->SetRenderState(D3DRS_ZFUNC, 0);
    t->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    t->SetRenderState(D3DRS_ALPHAFUNC, 1000);
    t->SetRenderState(D3DRS_BLENDOP, 9);
    t->SetRenderState(D3DRS_FILLMODE, 0);
    t->SetRenderState(D3DRS_CULLMODE, 12);
    t.Quad(0, 0, 2, 1, Argb(32, 64, 64, 64), 0, 0.9f);
    // Both factors act as ONE and the operation adds: red 64 + 16 = 80, and alpha 32 + 0 = 32.
    EXPECT_EQ(t.Pixel(1, 0), Argb(32, 80, 80, 80));
}
