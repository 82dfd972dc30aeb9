// Pixel shaders drawn by the software device: every arithmetic and texture instruction of
// ps.1.0 to ps.1.4 with their modifiers against hand-computed colours, co-issue, phases, killed
// pixels, and the fixed stages (fog, depth) around a shader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/d3d8/software_device.h"
#include "zdtest/shader_text.h"
#include "zdtest/soft_device.h"

namespace {

// A pre-transformed vertex with both colours and four sets of four coordinates.
struct PsVertex {
    // Screen position already transformed; DrawQuad sets rhw to 1 and takes z from Attributes.
    float x, y, z, rhw;
    DWORD diffuse, specular;
    // Four coordinate sets of four floats each, matching the TEXCOORDSIZE4 entries of kPsFvf, so
    // shaders can read z and w as well as u and v.
    float t[4][4];
};
// The FVF must list position, both colours and four 4-float sets in the same order as PsVertex's
// fields, because DrawQuad hands the raw array to DrawPrimitiveUP with sizeof(PsVertex) as the
// stride.
constexpr DWORD kPsFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX4 |
                         D3DFVF_TEXCOORDSIZE4(0) | D3DFVF_TEXCOORDSIZE4(1) |
                         D3DFVF_TEXCOORDSIZE4(2) | D3DFVF_TEXCOORDSIZE4(3);

// What every vertex of the quad carries.
struct Attributes {
    // The expected colours of the arithmetic cases are computed from these channels, each being
    // value / 255 (204 / 255 = .8), rounded back to the nearest byte.
    DWORD diffuse = Argb(153, 204, 51, 102); // r .8, g .2, b .4, a .6
    DWORD specular = Argb(0, 51, 102, 0);    // r .2, g .4, b 0, a 0
    // All coordinates start at zero; each case sets only the components its instructions read.
    float t[4][4] = {};
    // Draw clears depth to 1, so a quad at .5 lies in front of the cleared buffer.
    float z = 0.5f;
};

// Draw clears to this colour first, so it is the expected value wherever the shader or a test kept
// a pixel from being written.
const DWORD kClear = Argb(255, 1, 2, 3);

int Channel(DWORD c, int shift) {
    return (int)((c >> shift) & 255);
}

::testing::AssertionResult Near(DWORD actual, DWORD expected) {
    // Passes when every one of the four 8-bit channels is within one step of the expected one,
    // which absorbs the rounding of hand-computed values: expecting 102 accepts 101 to 103 but not
    // 104.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > 1) {
            char text[64];
            snprintf(text, sizeof text, "0x%08x is not near 0x%08x", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

void Set4(float* d, float x, float y, float z, float w) {
    d[0] = x;
    d[1] = y;
    d[2] = z;
    d[3] = w;
}

// Each ARGB word becomes four bytes lowest first (blue, green, red, alpha), the memory layout of
// an A8R8G8B8 texel; texels are listed row by row.
std::vector<BYTE> Texels(std::initializer_list<DWORD> argb) {
    std::vector<BYTE> bytes;
    for (DWORD c : argb)
        for (int i = 0; i < 4; ++i) bytes.push_back((BYTE)(c >> (8 * i)));
    return bytes;
}

const DWORD kRed = Argb(255, 255, 0, 0), kGreen = Argb(255, 0, 255, 0),
            kBlue = Argb(255, 0, 0, 255), kWhiteHalf = Argb(128, 255, 255, 255);

// Constants c0 to c6 of the arithmetic cases.
const float kConstants[7][4] = {
    {0.5f, 0.25f, 1.0f, 0.75f},  {0.5f, 0.5f, 0.5f, 0.5f},     {0, 0, 0, 0},
    {0.5f, -0.5f, 0.0f, -1.0f},  {0.05f, 0.05f, 0.05f, 0.05f}, {0.75f, 0.25f, 0.6f, 0.5f},
    {0.25f, 0.25f, 0.25f, 0.5f},
};

// Every test gets a fresh 8 by 8 device with an A8R8G8B8 target and a 16-bit depth buffer, with c0
// to c6 loaded from kConstants; constants or render states a test changes last only to the end of
// that test.
class PixelShaders : public ::testing::Test {
  protected:
    PixelShaders() : t(8, 8, D3DFMT_A8R8G8B8, D3DFMT_D16) {
        t->SetPixelShaderConstant(0, kConstants, 7);
    }
    // Textures made by Bind stay alive until the test ends, since stages keep them bound across
    // draws; they are released here.
    ~PixelShaders() override {
        for (IDirect3DTexture8* texture : textures)
            if (texture) texture->Release();
    }

    // Binds a texture made of the given texels to a stage.
    void Bind(DWORD stage, UINT w, UINT h, D3DFORMAT format, std::vector<BYTE> bytes) {
        // One level only, so no mipmaps come into play.
        IDirect3DTexture8* texture = t.Texture(w, h, format, {bytes});
        // A failed assertion here returns from Bind only, not from the calling test.
        ASSERT_NE(texture, nullptr);
        textures.push_back(texture);
        t->SetTexture(stage, texture);
    }
    // Top-left red, top-right green, bottom-left blue, bottom-right white with alpha 128. The
    // coordinates .25 and .75 are texel centres, so sampling there returns one texel unmixed
    // whatever the filter: (.75, .25) gives green, (.25, .75) blue.
    void Quadrants(DWORD stage) {
        Bind(stage, 2, 2, D3DFMT_A8R8G8B8, Texels({kRed, kGreen, kBlue, kWhiteHalf}));
    }

    // Draws the quad over the whole target with a shader text; the centre pixel.
    DWORD Draw(const char* text, const Attributes& a) {
        std::vector<DWORD> code = ShaderCode(text);
        // When assembly yields no code nothing is drawn and 0 is returned, leaving the case's
        // expectation to decide the result.
        if (code.empty()) return 0;
        DWORD handle = 0;
        EXPECT_EQ(t->CreatePixelShader(code.data(), &handle), D3D_OK) << text;
        t->SetPixelShader(handle);
        // Each case starts from the same buffers: colour kClear and depth 1.
        t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        DrawQuad(a);
        // The shader is unbound before it is deleted, so the next draw does not refer to a deleted
        // handle.
        t->SetPixelShader(0);
        t->DeletePixelShader(handle);
        // All four corners carry the same attributes, so every covered pixel gets the same inputs
        // and the centre one stands for the quad.
        return t.Pixel(4, 4);
    }
    // Covers columns x0 to x1 over the full height of 8; the defaults cover the whole target.
    void DrawQuad(const Attributes& a, float x0 = 0, float x1 = 8) {
        PsVertex v{x0, 0, a.z, 1, a.diffuse, a.specular, {}};
        memcpy(v.t, a.t, sizeof v.t);
        PsVertex quad[4] = {v, v, v, v};
        // Corners go (x0,0), (x1,0), (x1,8), (x0,8), so the fan's two triangles share the diagonal
        // from the first corner to the third.
        quad[1].x = quad[2].x = x1;
        quad[2].y = quad[3].y = 8;
        // In Direct3D 8 an FVF code passed here selects fixed-function processing of these
        // pre-transformed vertices.
        t->SetVertexShader(kPsFvf);
        EXPECT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PsVertex)), D3D_OK);
    }

    TestDevice t;
    std::vector<IDirect3DTexture8*> textures;
};

} // namespace

// Each case draws with default Attributes, v0 = (.8, .2, .4, .6) and v1 = (.2, .4, 0, 0) as r, g,
// b, a. For mul r0, v0, c0 with c0 = (.5, .25, 1, .75): r .4 gives 102, g .05 gives 13, b .4 gives
// 102, a .45 gives 115, hence Argb(115, 102, 13, 102).
TEST_F(PixelShaders, ArithmeticInstructionsAndModifiers) {
    // For cmp each channel takes v0 where c3 is at least 0 and v1 otherwise: c3 = (.5, -.5, 0, -1)
    // gives r .8, g .4, b .4, a 0, so Argb(0, 204, 102, 102). For ps.1.1 cnd on r0.a, c0.a = .75
    // selects v0 and c6.a = .5 selects v1.
    struct Case {
        const char* text;
        DWORD expected;
    } cases[] = {
        {"ps.1.0\nmov r0, v0", Argb(153, 204, 51, 102)},
        {"ps.1.1\nnop\nmov r0, v1", Argb(0, 51, 102, 0)},
        {"ps.1.1\nadd r0, v0, v1", Argb(153, 255, 153, 102)},
        {"ps.1.1\nsub r0, v0, v1", Argb(153, 153, 0, 102)},
        {"ps.1.1\nmul r0, v0, c0", Argb(115, 102, 13, 102)},
        {"ps.1.1\nmad r0, v0, c0, v1", Argb(115, 153, 115, 102)},
        {"ps.1.1\nlrp r0, c0, v0, v1", Argb(115, 128, 89, 102)},
        {"ps.1.1\ndp3 r0, v0, c0", Argb(217, 217, 217, 217)},
        {"ps.1.2\ndp4 r0, v0, c6", Argb(166, 166, 166, 166)},
        {"ps.1.1\nmov r0, c0\ncnd r0, r0.a, v0, v1", Argb(153, 204, 51, 102)},
        {"ps.1.1\nmov r0, c6\ncnd r0, r0.a, v0, v1", Argb(0, 51, 102, 0)},
        {"ps.1.2\ncmp r0, c3, v0, v1", Argb(0, 204, 102, 102)},
        {"ps.1.4\ncnd r0, c5, v0, v1", Argb(0, 204, 102, 102)},
        // Source selectors and modifiers.
        {"ps.1.1\nmov r0, v0.a", Argb(153, 153, 153, 153)},
        {"ps.1.1\nmov r0, v0.b", Argb(102, 102, 102, 102)},
        {"ps.1.4\nmov r0, v0.r", Argb(204, 204, 204, 204)},
        {"ps.1.4\nmov r0, v0.g", Argb(51, 51, 51, 51)},
        {"ps.1.1\nmov r0, 1-v0", Argb(102, 51, 204, 153)},
        {"ps.1.1\nmov r0, v0_bias", Argb(26, 77, 0, 0)},
        {"ps.1.1\nmov r0, -v0_bias", Argb(0, 0, 77, 26)},
        {"ps.1.1\nmov r0, v0_bx2", Argb(51, 153, 0, 0)},
        {"ps.1.1\nmov r0, -v0_bx2", Argb(0, 0, 153, 51)},
        {"ps.1.4\nmov r0, v0_x2", Argb(255, 255, 102, 204)},
        {"ps.1.4\nadd r0, c1, -v0_x2", Argb(0, 0, 26, 0)},
        // Instruction modifiers.
        {"ps.1.1\nmul_x2 r0, v0, c0", Argb(230, 204, 26, 204)},
        {"ps.1.1\nmul_x4 r0, v0, c0", Argb(255, 255, 51, 255)},
        {"ps.1.1\nmov_d2 r0, v0", Argb(77, 102, 26, 51)},
        {"ps.1.4\nmul_x8 r0, v0, c4", Argb(61, 82, 20, 41)},
        {"ps.1.4\nmov_d4 r0, v0", Argb(38, 51, 13, 26)},
        {"ps.1.4\nmov_d8 r0, v0", Argb(19, 26, 6, 13)},
        {"ps.1.1\nadd_sat r0, v0, v0\nsub r0, r0, c1", Argb(128, 128, 0, 77)},
        // Without _sat the intermediate keeps values above 1.
        {"ps.1.1\nadd r0, v0, v0\nsub r0, r0, c1", Argb(179, 255, 0, 77)},
        // Write masks; components never written read 0.
        {"ps.1.4\nmov r0, v1\nmov r0.rb, v0", Argb(0, 204, 102, 102)},
        {"ps.1.4\nmov r0.r, v0", Argb(0, 204, 0, 0)},
        {"ps.1.1\nmov r0, v1\nmov r0.a, v0", Argb(153, 51, 102, 0)},
        // A co-issued pair reads its sources before either writes.
        {"ps.1.1\nmov r0, v1\nmov r0.rgb, v0\n+mov r0.a, r0.b", Argb(0, 204, 51, 102)},
        // def, and constants limited to [-1, 1].
        {"ps.1.1\ndef c7, 0.2, 0.4, 0.6, 0.8\nmov r0, c7", Argb(204, 51, 102, 153)},
        {"ps.1.1\ndef c7, 2, -2, 0.5, 1\nmov r0, c7_bias", Argb(128, 128, 0, 0)},
        // Two phases.
        {"ps.1.4\nmov r1, c0\nphase\nmov r0, r1", Argb(191, 128, 64, 255)},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(Draw(c.text, Attributes()), c.expected)) << c.text;
}

TEST_F(PixelShaders, TextureInstructionsOf1x) {
    // One texel of r 1, g about .5, b 0, used as the vector that matrix and dot-product
    // instructions multiply: texdp3 with t1 = (.25, .5, 0) gives .25 + .25 = .5, so 128 in every
    // channel.
    auto normal = [this](DWORD stage) {
        Bind(stage, 1, 1, D3DFMT_A8R8G8B8, Texels({Argb(255, 255, 128, 0)}));
    };
    const float identity[4] = {1, 0, 0, 1};
    // Sets the 2 by 2 bump matrix to identity, relying on the four matrix states being consecutive
    // from D3DTSS_BUMPENVMAT00; each float goes in as its bit pattern because stage states are
    // DWORDs.
    auto bumpMatrix = [this, &identity](DWORD stage) {
        for (int i = 0; i < 4; ++i) {
            DWORD bits;
            memcpy(&bits, &identity[i], 4);
            t->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)(D3DTSS_BUMPENVMAT00 + i),
                                    bits);
        }
    };
    struct Case {
        const char* text;
        std::function<void(Attributes&)> setup;
        DWORD expected;
    } cases[] = {
        {"ps.1.1\ntex t0\nmov r0, t0",
         [&](Attributes& a) {
             Quadrants(0);
             a.t[0][0] = 0.75f, a.t[0][1] = 0.25f;
         },
         kGreen},
        {"ps.1.1\ntexcoord t0\nmov r0, t0",
         [&](Attributes& a) { Set4(a.t[0], 0.2f, 0.4f, 1.5f, 7); }, Argb(255, 51, 102, 255)},
        {"ps.1.1\ntexkill t0\nmov r0, v0",
         [&](Attributes& a) { Set4(a.t[0], 0.5f, -0.1f, 0.5f, 1); }, kClear},
        {"ps.1.1\ntexkill t0\nmov r0, v0",
         [&](Attributes& a) { Set4(a.t[0], 0.5f, 0.1f, 0.5f, -1); }, Argb(153, 204, 51, 102)},
        {"ps.1.1\ntex t0\ntexbem t1, t0\nmov r0, t1",
         [&](Attributes& a) {
             // The V8U8 texel's first byte is u = 64, about .5, and v = 0; through the identity
             // matrix it moves t1's (.25, .25) to (.75, .25), the green texel.
             Bind(0, 1, 1, D3DFMT_V8U8, {64, 0});
             Quadrants(1);
             bumpMatrix(1);
             a.t[1][0] = a.t[1][1] = 0.25f;
         },
         kGreen},
        {"ps.1.1\ntex t0\ntexbeml t1, t0\nmov r0, t1",
         [&](Attributes& a) {
             // Bytes u 64, v 0, luminance 128; with scale 1 and offset 0 the luminance, about .5,
             // multiplies the looked-up green, so 255 becomes 128 while alpha stays 255.
             Bind(0, 1, 1, D3DFMT_X8L8V8U8, {64, 0, 128, 0});
             Quadrants(1);
             bumpMatrix(1);
             float one = 1.0f;
             DWORD bits;
             memcpy(&bits, &one, 4);
             t->SetTextureStageState(1, D3DTSS_BUMPENVLSCALE, bits);
             t->SetTextureStageState(1, D3DTSS_BUMPENVLOFFSET, 0);
             a.t[1][0] = a.t[1][1] = 0.25f;
         },
         Argb(255, 0, 128, 0)},
        {"ps.1.1\ntex t0\ntexreg2ar t1, t0\nmov r0, t1",
         [&](Attributes&) {
             // texreg2ar takes alpha (191, about .75) as u and red (64, about .25) as v, landing
             // on green; the gb and rgb cases below do the same with green and blue, and with red
             // and green.
             Bind(0, 1, 1, D3DFMT_A8R8G8B8, Texels({Argb(191, 64, 0, 0)}));
             Quadrants(1);
         },
         kGreen},
        {"ps.1.1\ntex t0\ntexreg2gb t1, t0\nmov r0, t1",
         [&](Attributes&) {
             Bind(0, 1, 1, D3DFMT_A8R8G8B8, Texels({Argb(0, 0, 191, 64)}));
             Quadrants(1);
         },
         kGreen},
        {"ps.1.2\ntex t0\ntexreg2rgb t1, t0\nmov r0, t1",
         [&](Attributes&) {
             Bind(0, 1, 1, D3DFMT_A8R8G8B8, Texels({Argb(0, 64, 191, 0)}));
             Quadrants(1);
         },
         kBlue},
        {"ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2",
         [&](Attributes& a) {
             // Rows t1 = (.25, 0, 0) and t2 = (0, 1.5, 0) against the texel (1, .5, 0) give u =
             // .25 and v = .75, the blue texel.
             normal(0);
             Quadrants(2);
             a.t[1][0] = 0.25f;
             a.t[2][1] = 1.5f;
         },
         kBlue},
        {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3",
         [&](Attributes& a) {
             normal(0);
             Quadrants(3);
             // Here the rows give u = .75 and v = .75, the bottom-right texel.
             a.t[1][0] = 0.75f;
             a.t[2][1] = 1.5f;
         },
         kWhiteHalf},
        {"ps.1.2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3",
         [&](Attributes& a) {
             normal(0);
             // The three rows give .25, .25 and .5, written out as Argb(255, 64, 64, 128) with
             // alpha 1.
             a.t[1][0] = 0.25f;
             a.t[2][1] = 0.5f;
             a.t[3][0] = 0.5f;
         },
         Argb(255, 64, 64, 128)},
        {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c2\n"
         "mov r0, t3",
         [&](Attributes& a) {
             // With t1 and t2 zero and t3 = (0, 0, 1), the blue texel yields the normal (0, 0, 1);
             // reflecting the eye vector (-.25, -.75, 1) from c2 about it gives (.25, .75, 1),
             // whose u and v select the blue texel.
             Bind(0, 1, 1, D3DFMT_A8R8G8B8, Texels({kBlue}));
             Quadrants(3);
             const float eye[4] = {-0.25f, -0.75f, 1, 0};
             t->SetPixelShaderConstant(2, eye, 1);
             a.t[3][2] = 1;
         },
         kBlue},
        {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3vspec t3, t0\n"
         "mov r0, t3",
         [&](Attributes& a) {
             Bind(0, 1, 1, D3DFMT_A8R8G8B8, Texels({kBlue}));
             Quadrants(3);
             // Here the eye vector comes from the w of the three sets, (-.25, -.75, 1) as in the
             // case above, so the same blue texel results.
             a.t[1][3] = -0.25f;
             a.t[2][3] = -0.75f;
             a.t[3][2] = a.t[3][3] = 1;
         },
         kBlue},
        {"ps.1.2\ntex t0\ntexdp3 t1, t0\nmov r0, t1",
         [&](Attributes& a) {
             normal(0);
             a.t[1][0] = 0.25f;
             a.t[1][1] = 0.5f;
         },
         Argb(128, 128, 128, 128)},
        {"ps.1.2\ntex t0\ntexdp3tex t1, t0\nmov r0, t1",
         [&](Attributes& a) {
             normal(0);
             Quadrants(1);
             // texdp3tex looks up at (dot, 0): .75 × 1 = .75 for u gives the top-right green
             // texel.
             a.t[1][0] = 0.75f;
         },
         kGreen},
        {"ps.1.3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\nmov r0, v0",
         [&](Attributes&) { normal(0); }, Argb(153, 204, 51, 102)},
    };
    for (const Case& c : cases) {
        Attributes a;
        // Clears every stage so a texture bound by an earlier case cannot be sampled by a later
        // one.
        for (DWORD s = 0; s < 8; ++s) t->SetTexture(s, nullptr);
        c.setup(a);
        EXPECT_TRUE(Near(Draw(c.text, a), c.expected)) << c.text;
    }
}

// ps.1.4 texld samples the stage numbered by its destination register, taking coordinates from any
// source.
TEST_F(PixelShaders, TextureInstructionsOf14) {
    const float identity[4] = {1, 0, 0, 1};
    struct Case {
        const char* text;
        std::function<void(Attributes&)> setup;
        DWORD expected;
    } cases[] = {
        {"ps.1.4\ntexld r0, t0",
         [&](Attributes& a) {
             Quadrants(0);
             a.t[0][0] = 0.25f, a.t[0][1] = 0.75f;
         },
         kBlue},
        // The stage is the destination's number; the coordinates may come from any set.
        {"ps.1.4\ntexld r0, t1",
         [&](Attributes& a) {
             Quadrants(0);
             a.t[1][0] = a.t[1][1] = 0.75f;
         },
         kWhiteHalf},
        {"ps.1.4\ntexld r0, t0_dz",
         [&](Attributes& a) {
             // _dz divides x and y by z: (.125, .375) / .5 = (.25, .75), the blue texel.
             Quadrants(0);
             Set4(a.t[0], 0.125f, 0.375f, 0.5f, 1);
         },
         kBlue},
        {"ps.1.4\ntexcrd r0.rgb, t0\nmov r0.a, c1",
         [&](Attributes& a) { Set4(a.t[0], 0.2f, 0.4f, 0.6f, 0.8f); }, Argb(128, 51, 102, 153)},
        {"ps.1.4\ntexcrd r0.rg, t0_dw.xyw\nmov r0.ba, c1",
         [&](Attributes& a) { Set4(a.t[0], 0.2f, 0.4f, 0.6f, 0.5f); }, Argb(128, 102, 204, 128)},
        {"ps.1.4\ntexcrd r1.rgb, t1\nphase\ntexld r0, r1",
         [&](Attributes& a) {
             // Phase one copies t1 into r1; after the phase r1 serves as coordinates (.75, .25),
             // the green texel.
             Quadrants(0);
             a.t[1][0] = 0.75f, a.t[1][1] = 0.25f;
         },
         kGreen},
        {"ps.1.4\ntexld r1, t1\ntexcrd r0.rgb, t0\nbem r0.rg, r0, r1\nphase\ntexld r0, r0",
         [&](Attributes& a) {
             Quadrants(0);
             // Stage 1 holds the bump offset (about .5, 0); bem r0 takes its matrix from stage 0,
             // its destination's number, so the identity goes there and (.25, .25) moves to (.75,
             // .25) before the dependent read.
             Bind(1, 1, 1, D3DFMT_V8U8, {64, 0});
             for (int i = 0; i < 4; ++i) {
                 DWORD bits;
                 memcpy(&bits, &identity[i], 4);
                 t->SetTextureStageState(0, (D3DTEXTURESTAGESTATETYPE)(D3DTSS_BUMPENVMAT00 + i),
                                         bits);
             }
             a.t[0][0] = a.t[0][1] = 0.25f;
         },
         kGreen},
        {"ps.1.4\ntexcrd r1.rgb, t0\ntexkill r1\nmov r0, v0",
         [&](Attributes& a) { Set4(a.t[0], 0.5f, -0.1f, 0.5f, 1); }, kClear},
        {"ps.1.4\ntexkill t0\nmov r0, v0",
         [&](Attributes& a) { Set4(a.t[0], -0.5f, 0.1f, 0.5f, 1); }, kClear},
        {"ps.1.4\ntexkill t0\nmov r0, v0",
         [&](Attributes& a) { Set4(a.t[0], 0.5f, 0.1f, 0.5f, -1); }, Argb(153, 204, 51, 102)},
        {"ps.1.4\ntexld r0, t0\ntexdepth r5", [&](Attributes&) { Quadrants(0); }, kRed},
        // A stage without a texture samples black.
        {"ps.1.4\ntexld r0, t0", [&](Attributes&) {}, Argb(255, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        Attributes a;
        for (DWORD s = 0; s < 8; ++s) t->SetTexture(s, nullptr);
        c.setup(a);
        EXPECT_TRUE(Near(Draw(c.text, a), c.expected)) << c.text;
    }
}

TEST_F(PixelShaders, FixedStagesAroundTheShader) {
    // Fog still blends after the shader; the specular colour is not added to it.
    t->SetRenderState(D3DRS_FOGENABLE, TRUE);
    t->SetRenderState(D3DRS_FOGCOLOR, 0xffffffff);
    t->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    Attributes fogged;
    fogged.specular = Argb(128, 51, 102, 0); // fog factor .5
    // Vertex fog from specular alpha 128 moves v0's (204, 51, 102) half way to white: 229.5, 153
    // and 178.5 round to 230, 153, 179; alpha stays 153 and the specular (51, 102, 0) is not
    // added.
    EXPECT_TRUE(Near(Draw("ps.1.1\nmov r0, v0", fogged), Argb(153, 230, 153, 179)));
    t->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Alpha test on the shader's alpha.
    t->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // v0's alpha 153 exceeds 128 and passes; c0.a is .75, so 1 - r0 gives .25, about 64, which
    // fails and leaves kClear.
    t->SetRenderState(D3DRS_ALPHAREF, 128);
    t->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    EXPECT_TRUE(Near(Draw("ps.1.1\nmov r0, v0", Attributes()), Argb(153, 204, 51, 102)));
    EXPECT_TRUE(Near(Draw("ps.1.1\nmov r0, c0.a\nmov r0, 1-r0", Attributes()), kClear));
    t->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // A killed pixel writes no depth: a farther quad drawn after it still shows.
    std::vector<DWORD> kill = ShaderCode("ps.1.1\ntexkill t0\nmov r0, v0");
    std::vector<DWORD> plain = ShaderCode("ps.1.1\nmov r0, v1");
    DWORD killHandle = 0, plainHandle = 0;
    ASSERT_EQ(t->CreatePixelShader(kill.data(), &killHandle), D3D_OK);
    ASSERT_EQ(t->CreatePixelShader(plain.data(), &plainHandle), D3D_OK);
    t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    // The near quad's t0.y of -1 kills every pixel; had it written its depth .25, the far quad at
    // .75 would be hidden behind it.
    Attributes near;
    near.z = 0.25f;
    near.t[0][1] = -1;
    t->SetPixelShader(killHandle);
    DrawQuad(near);
    Attributes far;
    far.z = 0.75f;
    t->SetPixelShader(plainHandle);
    DrawQuad(far);
    EXPECT_TRUE(Near(t.Pixel(4, 4), Argb(0, 51, 102, 0)));
    // Constants set while a shader is current reach the next draw.
    std::vector<DWORD> constant = ShaderCode("ps.1.1\nmov r0, c3");
    DWORD constantHandle = 0;
    ASSERT_EQ(t->CreatePixelShader(constant.data(), &constantHandle), D3D_OK);
    t->SetPixelShader(constantHandle);
    for (float value : {0.2f, 0.6f}) {
        const float c3[4] = {value, value, value, value};
        t->SetPixelShaderConstant(3, c3, 1);
        DrawQuad(Attributes());
        // The value rounded to a byte: .2 gives 51, .6 gives 153.
        int expected = (int)(value * 255.0f + 0.5f);
        EXPECT_TRUE(Near(t.Pixel(4, 4), Argb(expected, expected, expected, expected)));
    }
    // Draws queued together keep their own shader and constants.
    t->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    const float low[4] = {0.2f, 0.2f, 0.2f, 0.2f}, high[4] = {0.6f, 0.6f, 0.6f, 0.6f};
    t->SetPixelShaderConstant(3, low, 1);
    // Four 2-pixel strips: c3 at .2, c3 at .6, the plain shader, and a new shader reading c0; each
    // must keep the shader and constants current when it was drawn.
    DrawQuad(Attributes(), 0, 2);
    t->SetPixelShaderConstant(3, high, 1);
    DrawQuad(Attributes(), 2, 4);
    t->SetPixelShader(plainHandle);
    DrawQuad(Attributes(), 4, 6);
    // The first two strips' shader is deleted before the last strip is drawn and before any pixel
    // is read, yet those strips must still show its output.
    t->DeletePixelShader(constantHandle);
    std::vector<DWORD> other = ShaderCode("ps.1.1\nmov r0, c0");
    DWORD otherHandle = 0;
    ASSERT_EQ(t->CreatePixelShader(other.data(), &otherHandle), D3D_OK);
    t->SetPixelShader(otherHandle);
    DrawQuad(Attributes(), 6, 8);
    // Strip centres lie at x 1, 3, 5 and 7; the last reads c0 = (.5, .25, 1, .75), giving
    // Argb(191, 128, 64, 255).
    EXPECT_TRUE(Near(t.Pixel(1, 4), Argb(51, 51, 51, 51)));
    EXPECT_TRUE(Near(t.Pixel(3, 4), Argb(153, 153, 153, 153)));
    EXPECT_TRUE(Near(t.Pixel(5, 4), Argb(0, 51, 102, 0)));
    EXPECT_TRUE(Near(t.Pixel(7, 4), Argb(191, 128, 64, 255)));
    t->SetPixelShader(0);
    // Without a shader the texture cascade is back.
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    t->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    t->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    DrawQuad(Attributes());
    EXPECT_TRUE(Near(t.Pixel(4, 4), Argb(153, 204, 51, 102)));
    // With a shader current, ValidateDevice must succeed and report a single pass.
    DWORD passes = 0;
    t->SetPixelShader(plainHandle);
    EXPECT_EQ(t->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
}

TEST_F(PixelShaders, ShadersThatReplaceTheDepth) {
    // The quad lies at depth .75; the shaders put it at .25 (texdepth: r5.r / r5.g; texm3x2depth:
    // the first dot product over the second).
    struct Case {
        const char* text;
        // Coordinates x of sets t1 and t2, read only by texm3x2depth: against the texel (1, .5, 0)
        // they give .25 and 1, so depth .25 / 1.
        float t1x, t2x;
    } cases[] = {
        {"ps.1.4\ndef c7, 0.25, 1, 0, 0\nmov r5, c7\nphase\ntexdepth r5\nmov r0, v0", 0, 0},
        {"ps.1.3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\nmov r0, v0", 0.25f, 1.0f},
    };
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(t->GetDepthStencilSurface(&depth), D3D_OK);
    t->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    for (const Case& c : cases) {
        // A new texture per case, bound at stage 0 for tex t0; all are released when the fixture
        // ends.
        Bind(0, 1, 1, D3DFMT_A8R8G8B8, Texels({Argb(255, 255, 128, 0)}));
        std::vector<DWORD> code = ShaderCode(c.text);
        DWORD handle = 0;
        ASSERT_EQ(t->CreatePixelShader(code.data(), &handle), D3D_OK) << c.text;
        t->SetPixelShader(handle);
        // Against a buffer at .5 the quad passes only at its replaced depth, which it writes.
        t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 0.5f, 0);
        Attributes a;
        a.z = 0.75f;
        a.t[1][0] = c.t1x;
        a.t[2][0] = c.t2x;
        DrawQuad(a);
        EXPECT_TRUE(Near(t.Pixel(4, 4), Argb(153, 204, 51, 102))) << c.text;
        std::vector<float> z;
        ASSERT_TRUE(ZdReadDepth(depth, &z));
        // Row 4 × width 8 + column 4 is the centre pixel; the tolerance allows for the 16-bit
        // depth format.
        EXPECT_NEAR(z[4 * 8 + 4], 0.25f, 1e-3f) << c.text;
        // A buffer nearer than .25 keeps the pixel away.
        t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 0.2f, 0);
        DrawQuad(a);
        EXPECT_TRUE(Near(t.Pixel(4, 4), kClear)) << c.text;
        t->SetPixelShader(0);
        t->DeletePixelShader(handle);
    }
    // Releases the reference that GetDepthStencilSurface added.
    depth->Release();
}
