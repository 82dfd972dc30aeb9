// The shader assembler: texts to code words, texts to errors with their line, the buffer objects,
// and the two matrix helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/shader_code.h"
#include "platform/d3dx8/d3dx8.h"
#include "zdtest/soft_device.h"
#include "zdtest/tween_shade.h"

namespace {

// Holds the result of one assembly call as plain values so that tests can compare it directly. The
// two flags record whether each buffer came back at all, because an empty vector or string cannot
// tell a null buffer from an empty one.
struct Assembled {
    HRESULT hr;
    std::vector<DWORD> code;
    std::string errors;
    bool codeIsNull, errorsAreNull;
};

// Passes the text with its explicit length and no constants buffer, copies out whatever code and
// error buffers come back, then releases both. Each call therefore leaves no references behind,
// and later Release counts elsewhere are not disturbed.
Assembled Assemble(const std::string& text, DWORD flags = 0) {
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    Assembled a;
    // The length is given explicitly, so the text does not need a terminating zero; the test of
    // length and terminator below relies on this.
    a.hr = D3DXAssembleShader(text.data(), (UINT)text.size(), flags, nullptr, &code, &errors);
    a.codeIsNull = code == nullptr;
    a.errorsAreNull = errors == nullptr;
    if (code) {
        const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
        // The code is copied as whole DWORD words, the buffer size divided by four, in the order
        // the assembler wrote them.
        a.code.assign(words, words + code->GetBufferSize() / 4);
        code->Release();
    }
    if (errors) {
        const char* chars = static_cast<const char*>(errors->GetBufferPointer());
        // The error text must end in a zero byte. The std::string copy below reads up to the first
        // zero, so this check keeps that read inside the buffer.
        EXPECT_EQ(chars[errors->GetBufferSize() - 1], '\0');
        a.errors = chars;
        errors->Release();
    }
    return a;
}

// Thin wrappers over the shared word builders. Their default arguments give the plain form, so
// Src(V, 0) is an input register with no swizzle and no modifier, which keeps the expected word
// lists short.
DWORD Op(WORD opcode, int params, bool coissue = false) {
    return ZdShaderInstructionWord(opcode, params, coissue);
}
DWORD Dst(int type, int number, DWORD mask = D3DSP_WRITEMASK_ALL, bool sat = false, int shift = 0) {
    return ZdShaderDestWord(type, number, mask, sat, shift);
}
DWORD Src(int type, int number, DWORD swizzle = D3DSP_NOSWIZZLE, int mod = D3DSPSM_NONE,
          bool relative = false) {
    return ZdShaderSourceWord(type, number, swizzle, mod, relative);
}
// Reinterprets the float's bits as a DWORD through memcpy, which is how def stores each of its
// four values. For example, Bits(1.0f) is 0x3F800000, and Bits(-0.0f) differs from Bits(0.0f) only
// in the sign bit.
DWORD Bits(float f) {
    DWORD d;
    memcpy(&d, &f, 4);
    return d;
}

// One write-mask bit per component. RGB is the three-component mask that pixel shaders write as
// .rgb.
constexpr DWORD X = D3DSP_WRITEMASK_0, Y = D3DSP_WRITEMASK_1, Z = D3DSP_WRITEMASK_2,
                W = D3DSP_WRITEMASK_3;
constexpr DWORD RGB = X | Y | Z;
// Replicate swizzles, with component indices 0 to 3 standing for x to w. For example, a source
// written ".y" is expected as kYYYY because a short swizzle repeats its last component.
const DWORD kXXXX = ZdShaderSwizzle(0, 0, 0, 0), kYYYY = ZdShaderSwizzle(1, 1, 1, 1),
            kZZZZ = ZdShaderSwizzle(2, 2, 2, 2), kWWWW = ZdShaderSwizzle(3, 3, 3, 3);
const DWORD VS11 = D3DVS_VERSION(1, 1), VS10 = D3DVS_VERSION(1, 0);
constexpr DWORD END = D3DSIO_END;

} // namespace

TEST(Assembler, TextsToCode) {
    // Short names for the register types so that each expected word list fits on a few lines.
    const DWORD T = D3DSPR_TEMP, V = D3DSPR_INPUT, C = D3DSPR_CONST, TX = D3DSPR_TEXTURE;
    // Pairs a shader text with the exact words it must produce: the version word, then for each
    // instruction its opcode word followed by its destination and source words, then the end word.
    struct Case {
        const char* text;
        std::vector<DWORD> code;
    } cases[] = {
        {"vs.1.1\nmov oPos, v0\n",
         {VS11, Op(D3DSIO_MOV, 2), Dst(D3DSPR_RASTOUT, 0), Src(V, 0), END}},
        // Case, CR LF, comments and blank lines.
        {"VS.1.0\r\n; a comment\r\n\r\n  MOV oD1 , V3 // another\r\n",
         {VS10, Op(D3DSIO_MOV, 2), Dst(D3DSPR_ATTROUT, 1), Src(V, 3), END}},
        // Masks, swizzles (a short one repeats its last component), negation, c[n].
        {"vs.1.1\nmul r1.xw, -v0.yx, c[9].y",
         {VS11, Op(D3DSIO_MUL, 3), Dst(T, 1, X | W), Src(V, 0, ZdShaderSwizzle(1, 0, 0, 0), 1),
          Src(C, 9, kYYYY), END}},
        // Relative constants, both orders, and the address register.
        {"vs.1.1\nmov a0.x, r0.x\nmov r0, c[a0.x + 5]\nmov r1, c[ 7+a0.x ]\nmov r2, -c[a0.x]",
         {VS11, Op(D3DSIO_MOV, 2), Dst(D3DSPR_ADDR, 0, X), Src(T, 0, kXXXX), Op(D3DSIO_MOV, 2),
          Dst(T, 0), Src(C, 5, D3DSP_NOSWIZZLE, 0, true), Op(D3DSIO_MOV, 2), Dst(T, 1),
          Src(C, 7, D3DSP_NOSWIZZLE, 0, true), Op(D3DSIO_MOV, 2), Dst(T, 2),
          Src(C, 0, D3DSP_NOSWIZZLE, 1, true), END}},
        // Output registers, macros and def.
        {"vs.1.1\ndef c95, 1.0, -0.5, 2, 0.25f\nm4x4 oT7, v15, c4\nmov oFog.x, r11.z\n"
         "mov oPts, v1.w",
         {VS11, Op(D3DSIO_DEF, 5), Dst(C, 95), Bits(1.0f), Bits(-0.5f), Bits(2.0f), Bits(0.25f),
          Op(D3DSIO_M4x4, 3), Dst(D3DSPR_TEXCRDOUT, 7), Src(V, 15), Src(C, 4), Op(D3DSIO_MOV, 2),
          Dst(D3DSPR_RASTOUT, 1, X), Src(T, 11, kZZZZ), Op(D3DSIO_MOV, 2), Dst(D3DSPR_RASTOUT, 2),
          Src(V, 1, kWWWW), END}},
        // Denormal constants are written as zero: one of them has the bits of the end word.
        {"ps.1.1\ndef c0, 9.18341e-41, -1e-40, 1e-37, 0\nmov r0, c0",
         {D3DPS_VERSION(1, 1), Op(D3DSIO_DEF, 5), Dst(C, 0), Bits(0.0f), Bits(-0.0f), Bits(1e-37f),
          Bits(0.0f), Op(D3DSIO_MOV, 2), Dst(T, 0), Src(C, 0), END}},
        // ps.1.1: texture then arithmetic, instruction and source modifiers, co-issue.
        {"ps.1.1\ntex t0\ntexm3x2pad t1, t0_bx2\ntexm3x2tex t2, t0_bx2\n"
         "mul_x2 r0.rgb, t0, v0\n+mad_sat r0.a, 1-t2.a, -c0_bias, v1_bx2.b",
         {D3DPS_VERSION(1, 1), Op(D3DSIO_TEX, 1), Dst(TX, 0), Op(D3DSIO_TEXM3x2PAD, 2), Dst(TX, 1),
          Src(TX, 0, D3DSP_NOSWIZZLE, D3DSPSM_SIGN), Op(D3DSIO_TEXM3x2TEX, 2), Dst(TX, 2),
          Src(TX, 0, D3DSP_NOSWIZZLE, D3DSPSM_SIGN), Op(D3DSIO_MUL, 3), Dst(T, 0, RGB, false, 1),
          Src(TX, 0), Src(V, 0), Op(D3DSIO_MAD, 4, true), Dst(T, 0, W, true),
          Src(TX, 2, kWWWW, D3DSPSM_COMP), Src(C, 0, D3DSP_NOSWIZZLE, D3DSPSM_BIASNEG),
          Src(V, 1, kZZZZ, D3DSPSM_SIGN), END}},
        // Shifts down and cnd on r0.a.
        {"ps.1.0\ntex t0\nmov_d2 r0, t0\ncnd r0, r0.a, t0, v0",
         {D3DPS_VERSION(1, 0), Op(D3DSIO_TEX, 1), Dst(TX, 0), Op(D3DSIO_MOV, 2),
          Dst(T, 0, D3DSP_WRITEMASK_ALL, false, -1), Src(TX, 0), Op(D3DSIO_CND, 4), Dst(T, 0),
          Src(T, 0, kWWWW), Src(TX, 0), Src(V, 0), END}},
        // ps.1.4: two phases, texld and texcrd with their modifiers, _x8 and replicate swizzles.
        {"ps.1.4\ntexld r0, t0\ntexcrd r1.rgb, t1_dw.xyw\nphase\ntexld r2, r1_dz\n"
         "mul_x8 r0, r0, r2.g\ncmp r0.rb, -v0_x2, c7, r0",
         {D3DPS_VERSION(1, 4),
          Op(D3DSIO_TEX, 2),
          Dst(T, 0),
          Src(TX, 0),
          Op(D3DSIO_TEXCOORD, 2),
          Dst(T, 1, RGB),
          Src(TX, 1, ZdShaderSwizzle(0, 1, 3, 3), D3DSPSM_DW),
          Op(D3DSIO_PHASE, 0),
          Op(D3DSIO_TEX, 2),
          Dst(T, 2),
          Src(T, 1, D3DSP_NOSWIZZLE, D3DSPSM_DZ),
          Op(D3DSIO_MUL, 3),
          Dst(T, 0, D3DSP_WRITEMASK_ALL, false, 3),
          Src(T, 0),
          Src(T, 2, kYYYY),
          Op(D3DSIO_CMP, 4),
          Dst(T, 0, X | Z),
          Src(V, 0, D3DSP_NOSWIZZLE, D3DSPSM_X2NEG),
          Src(C, 7),
          Src(T, 0),
          END}},
    };
    // Every case must succeed and return no error buffer at all, not merely an empty one. The
    // words must match exactly, so any change in order, count or bit layout fails the case.
    for (const Case& c : cases) {
        Assembled a = Assemble(c.text);
        EXPECT_EQ(a.hr, D3D_OK) << c.text << "\n" << a.errors;
        EXPECT_TRUE(a.errorsAreNull) << c.text;
        EXPECT_EQ(a.code, c.code) << c.text;
    }
}

// Checks only that assembly succeeds, not the words. The pixel shader texts are split because the
// texm3x2 and texm3x3 instructions must appear as complete pad-then-final sequences, each within
// its own limit of texture instructions.
TEST(Assembler, EveryInstructionOfEachVersionAssembles) {
    const char* texts[] = {
        "vs.1.0\nnop\nmov r0, v0\nadd r0, r0, c0\nsub r0, r0, v1\nmad r1, r0, c1, r0\n"
        "mul r1, r1, r1\nrcp r2.x, r1.w\nrsq r2.y, r1.x\ndp3 r3.x, r1, r2\ndp4 r3.y, r1, c2\n"
        "min r4, r1, r2\nmax r4, r4, c3\nslt r5, r1, r2\nsge r5, r1, r2\nexp r6, r1.w\n"
        "log r6, r1.z\nlit r7, r1\ndst r7, r1, r2\nfrc r8.xy, r1\nm4x4 r9, v0, c4\n"
        "m4x3 r9.xyz, v0, c4\nm3x4 r9, v0, c4\nm3x3 r9.xyz, v0, c4\nm3x2 r9.xy, v0, c4\n"
        "expp r10, r1.w\nlogp r10, r1.w\nmov a0.x, r1.x\nmov oPos, c[a0.x + 10]\n",
        "ps.1.0\ntex t0\ntexcoord t1\ntexbem t2, t0\ntexbeml t3, t2\n"
        "add r0, t0, t1\nsub r1, t2, v0\nmad r0, r0, r1, c0\nlrp r0, v0, r0, c1\n"
        "dp3 r0, r0_bx2, v1_bx2\ncnd r0, r0.a, t0, t1\nmul r0.rgb, r0, t3\n+mov r0.a, v0\nnop\n",
        "ps.1.1\ntex t0\ntexreg2ar t1, t0\ntexreg2gb t2, t0\ntexkill t3\nmov r0, t1\n",
        "ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n",
        "ps.1.1\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\n"
        "texm3x3spec t3, t0_bx2, c0\nmov r0, t3\n",
        "ps.1.1\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\n"
        "texm3x3vspec t3, t0_bx2\nmov r0, t3\n",
        "ps.1.2\ntex t0\ntexreg2rgb t1, t0\ntexdp3 t2, t0\ntexdp3tex t3, t0\n"
        "dp4 r0, t1, t2\ncmp r0, r0, t3, c0\n",
        "ps.1.2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3\n",
        "ps.1.3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\nmov r0, t0\n",
        "ps.1.4\ntexld r1, t0\ntexcrd r2.rg, t1\nbem r2.rg, r2, r1\nphase\ntexld r0, r2\n"
        "texkill t1\ntexdepth r5\nmul r0, r0, v0\ncnd r0, r0, v0, v1\nlrp_sat r0, c0.b, r0, v1\n",
    };
    // Errors are streamed with the text, so a failure shows which version's list broke and why.
    for (const char* text : texts) {
        Assembled a = Assemble(text);
        EXPECT_EQ(a.hr, D3D_OK) << text << "\n" << a.errors;
    }
}

// The shader text comes from the shared test header. The exact word count pins its size: the
// version word, 53 words for 13 instructions, and the end word.
TEST(Assembler, TweenShadeAssembles) {
    Assembled a = Assemble(TweenShadeText());
    ASSERT_EQ(a.hr, D3D_OK) << a.errors;
    ASSERT_EQ(a.code.size(), 55u); // the version, 13 instructions in 53 words, the end
    EXPECT_EQ(a.code[0], VS10);
    // "dp3 oD0, r0, -c[8]": the negated constant.
    const DWORD dp3[] = {Op(D3DSIO_DP3, 3), Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_TEMP, 0),
                         Src(D3DSPR_CONST, 8, D3DSP_NOSWIZZLE, D3DSPSM_NEG)};
    // std::search finds the four words anywhere in the code, so only that one instruction is fixed
    // and not its position.
    EXPECT_TRUE(std::search(a.code.begin(), a.code.end(), std::begin(dp3), std::end(dp3)) !=
                a.code.end());
}

TEST(Assembler, TextsToErrors) {
    struct Case {
        const char* text;
        const char* error; // a part of the error text, with its line
    } cases[] = {
        {"", "holds no shader"},
        {"; only a comment\n", "holds no shader"},
        {"mov r0, v0", "line 1: the shader must start with a version"},
        {"\n\nvs.2.0", "line 3: version \"vs.2.0\" is not supported"},
        {"vs.1.1 r0", "line 1: unexpected \"r0\" after the version"},
        {"vs.1.1\nvs.1.1", "line 2: a second version statement"},
        {"vs.1.1\nmovv r0, v0", "line 2: unknown instruction \"movv\""},
        {"vs.1.1\nmov r12, v0", "line 2: register \"r12\" does not exist in vs.1.1"},
        {"vs.1.1\nmov r0, c96", "register \"c96\" does not exist"},
        {"vs.1.1\nmov r0, v16", "register \"v16\" does not exist"},
        {"vs.1.1\nmov oT8, v0", "register \"oT8\" does not exist"},
        {"vs.1.1\nmov r0, x0", "line 2: unknown register in \"x0\""},
        {"vs.1.1\nmov r0, t0", "line 2: unknown register in \"t0\""},
        {"ps.1.1\nmov oPos, v0", "line 2: unknown register in \"oPos\""},
        {"ps.1.1\nmov r0, a0", "line 2: unknown register in \"a0\""},
        {"vs.1.1\nmov r0, v", "missing register number"},
        {"vs.1.1\nadd r0, v0", "line 2: \"add\" takes 3 operands, not 2"},
        {"vs.1.1\nmov r0, ", "operand 2 of \"mov\" is missing"},
        {"vs.1.1\nmov r0.yx, v0", "line 2: bad write mask in \"r0.yx\""},
        {"vs.1.1\nmov r0.xx, v0", "bad write mask"},
        {"vs.1.1\nmov r0, v0.xyzwx", "bad swizzle"},
        {"vs.1.1\nmov r0, v0.q", "bad swizzle"},
        {"vs.1.1\nmov r0, v0 v1", "unexpected \"v1\" in \"v0 v1\""},
        {"vs.1.1\nadd r0, c0, c1", "line 2: an instruction reads only one constant register"},
        {"vs.1.1\nmad r0, v0, v1, r0", "only one input register"},
        {"vs.1.1\nmov v0, r0", "line 2: register \"v0\" cannot be written"},
        {"vs.1.1\nmov r0, oPos", "register \"oPos\" cannot be read"},
        {"vs.1.1\nmov r0, a0", "register \"a0\" cannot be read"},
        {"vs.1.1\nadd a0.x, r0, r1", "a0 is written only as a0.x by \"mov\""},
        {"vs.1.1\nmov r0, c[a0.y]", "bad register index"},
        {"vs.1.1\nmov r0, c[a0.x + 96]", "register \"c[a0.x + 96]\" does not exist"},
        {"vs.1.1\nmov r0, r[1]", "only constant registers take an index"},
        {"vs.1.1\nmov c[a0.x], r0", "cannot be addressed through a0"},
        {"vs.1.1\nmov_sat r0, v0", "do not exist in vertex shaders"},
        {"vs.1.1\nmov r0, v0_bx2", "source modifiers such as \"_bx2\" do not exist"},
        {"vs.1.1\n+mov r0, v0", "co-issue"},
        {"vs.1.1\ntex t0", "line 2: \"tex\" does not exist in vs.1.1"},
        {"vs.1.1\ndef r0, 1, 2, 3, 4", "\"def\" defines a constant register"},
        {"vs.1.1\ndef c0, 1, 2, x, 4", "\"x\" is not a number"},
        {"ps.1.1\ntexld r0, t0\nmov r0, r0", "line 2: \"texld\" does not exist in ps.1.1"},
        {"ps.1.1\nmov r0, t1", "\"t1\" is read before a texture instruction writes it"},
        {"ps.1.1\nmov r0, v0\ntex t0", "line 3: texture instructions come before arithmetic"},
        {"ps.1.1\nmov r1, v0", "line 2: the shader never writes r0"},
        {"ps.1.1\nmov_x8 r0, v0", "the modifier \"_x8\" does not exist in ps.1.1"},
        {"ps.1.1\nmov_x2_x4 r0, v0", "more than one scaling modifier"},
        {"ps.1.1\nmov_y2 r0, v0", "unknown instruction modifier \"_y2\""},
        {"ps.1.1\nmov r0, v0_foo", "unknown source modifier \"_foo\""},
        {"ps.1.1\nmov r0, 1-v0_bx2", "\"1-\" cannot be combined"},
        {"ps.1.1\nmov r0.rg, v0", "write mask of \"r0.rg\" not allowed"},
        {"ps.1.1\nmov r0, v0.r", "swizzle of \"v0.r\" not allowed in ps.1.1"},
        {"ps.1.1\nmov r0, v0_x2", "_x2 does not exist in ps.1.1"},
        {"ps.1.1\nmov r2, v0", "register \"r2\" does not exist in ps.1.1"},
        {"ps.1.1\nmov r0, t4", "register \"t4\" does not exist"},
        {"ps.1.1\nmov v0, r0", "\"mov\" cannot write that register: \"v0\""},
        {"ps.1.1\nmad r0, c0, c1, c2", "at most two constant registers"},
        {"ps.1.1\ncnd r0, r1.a, v0, v1", "the first source of \"cnd\" is r0.a"},
        {"ps.1.1\ntex r0", "\"tex\" writes a texture register"},
        {"ps.1.1\ntex t0\ntexbem t1, v0", "\"texbem\" reads a texture register"},
        {"ps.1.1\ntex t1\ntexbem t0, t1", "reads a texture register below its destination"},
        {"ps.1.1\ntex t0\ntexm3x2tex t1, t0\nmov r0, t1", "follows \"texm3x2pad\""},
        {"ps.1.1\ntex t0\ntexm3x2pad t1, t0\nmov r0, t1", "is followed by \"texm3x2tex\""},
        {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3tex t2, t0\nmov r0, t2",
         "line 3: \"texm3x3pad\" comes twice"},
        {"ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\ntexkill t3\nmov r0, t0",
         "line 6: too many texture instructions (at most 4)"},
        {"ps.1.1\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\n"
         "mov r0, v0\nmov r0, v0\nmov r0, v0",
         "line 10: too many arithmetic instructions (at most 8)"},
        {"ps.1.1\nmov r0, v0\n+mov r0.a, v1", "line 3: co-issued instructions write .rgb and .a"},
        {"ps.1.1\n+mov r0.a, v1", "'+' pairs an arithmetic instruction"},
        {"ps.1.1\ntex_sat t0\nmov r0, t0", "\"tex\" takes no instruction modifier"},
        {"ps.1.2\ntex t0\ntexm3x2depth t1, t0\nmov r0, t0",
         "\"texm3x2depth\" does not exist in ps.1.2"},
        {"ps.1.4\ntexld r0, r1", "reads a temporary register only in the second phase"},
        {"ps.1.4\nmov r0, t0", "texture registers are read only by texld and texcrd"},
        {"ps.1.4\nmov r0, v0\nphase\nmov r0, v0", "line 2: colour registers are read only in"},
        {"ps.1.4\nphase\nphase\nmov r0, v0", "line 3: a second \"phase\""},
        {"ps.1.4\ntexld r0, t0_bx2", "\"texld\" takes only _dz or _dw"},
        {"ps.1.4\ntexld r0, t0.xyx", "takes .xyz or .xyw"},
        {"ps.1.4\ntexcrd r0, t0_dz.xyw\nmov r0, r0", "_dz goes with .xyz"},
        {"ps.1.4\ntexld t0, t0", "\"texld\" writes a temporary register"},
        {"ps.1.4\ntexdepth r4\nmov r0, v0", "\"texdepth\" writes r5"},
        {"ps.1.4\nmov r0, v0_dz", "_dz and _dw apply only to texld and texcrd"},
        {"ps.1.4\nphase\nbem r0.rg, r1, r2", "\"bem\" exists only in the first phase"},
        {"ps.1.4\ntexld r0, t0\nphase\ntexld r1, t1", "never writes r0, its result (in the second"},
        // Several errors are reported, each with its line.
        {"vs.1.1\nfoo\nmov r0, v0\nbar r0", "line 4: unknown instruction \"bar\""},
        // Not a shader text at all.
        {"\x01\x02garbage\xff text", "line 1: "},
    };
    // Every failing text must return D3DXERR_INVALIDDATA and no code buffer, and its error text
    // must contain the expected part.
    for (const Case& c : cases) {
        Assembled a = Assemble(c.text);
        EXPECT_EQ(a.hr, D3DXERR_INVALIDDATA) << c.text;
        EXPECT_TRUE(a.codeIsNull) << c.text;
        EXPECT_NE(a.errors.find(c.error), std::string::npos)
            << c.text << "\nexpected: " << c.error << "\ngot: " << a.errors;
    }
}

TEST(Assembler, SeveralErrorsEachWithItsLine) {
    Assembled a = Assemble("vs.1.1\nfoo r0\nmov r0, v0\nmov r99, v0\n");
    EXPECT_EQ(a.errors, "line 2: unknown instruction \"foo\"\n"
                        "line 4: register \"r99\" does not exist in vs.1.1\n");
}

// With D3DXASM_SKIPVALIDATION, the version's ordering and result rules are dropped, but the
// register range check still runs; for example, r9 does not exist in ps.1.1.
TEST(Assembler, SkipValidationKeepsSyntaxChecks) {
    // The version's rules (r0 written, texture before arithmetic) are skipped on request...
    EXPECT_EQ(Assemble("ps.1.1\nmov r1, v0\ntex t0", D3DXASM_SKIPVALIDATION).hr, D3D_OK);
    // ...the syntax and the registers never are.
    EXPECT_EQ(Assemble("ps.1.1\nmov r9, v0", D3DXASM_SKIPVALIDATION).hr, D3DXERR_INVALIDDATA);
}

// "vs.1.1\n" is 7 characters and "mov oPos, v0\n" is 13, so find returns 20. Passing 20 as the
// length keeps "garbage" out of the text entirely.
TEST(Assembler, LengthAndTerminator) {
    // The length bounds the text; a zero byte ends it early.
    std::string text = "vs.1.1\nmov oPos, v0\ngarbage";
    LPD3DXBUFFER code = nullptr;
    // A null error pointer is accepted when the caller does not want error text.
    EXPECT_EQ(
        D3DXAssembleShader(text.data(), (UINT)text.find("garbage"), 0, nullptr, &code, nullptr),
        D3D_OK);
    ASSERT_NE(code, nullptr);
    // Release returning 0 shows the caller held the buffer's only reference.
    EXPECT_EQ(code->Release(), 0u);
    // Here the length covers "garbage", but the zero byte ends the text before it, so assembly
    // still succeeds.
    std::string withZero = std::string("vs.1.1\nmov oPos, v0\n") + '\0' + "garbage";
    EXPECT_EQ(
        D3DXAssembleShader(withZero.data(), (UINT)withZero.size(), 0, nullptr, &code, nullptr),
        D3D_OK);
    code->Release();
    // No text at all, and a null text with a length.
    EXPECT_EQ(D3DXAssembleShader(nullptr, 0, 0, nullptr, &code, nullptr), D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXAssembleShader(nullptr, 4, 0, nullptr, &code, nullptr), D3DERR_INVALIDCALL);
    // The code pointer still held the value of a released buffer before these calls. The failing
    // calls must leave it null, so callers never see a stale buffer.
    EXPECT_EQ(code, nullptr);
}

// A vertex shader's def statements are also returned in the constants buffer. One def gives 20
// bytes, five words: a header word whose low bits hold 3, the register number of c3, followed by
// the four values.
TEST(Assembler, ConstantsBufferHoldsVertexDefs) {
    const char* text = "vs.1.1\ndef c3, 1, 2, 3, 4\nmov oPos, c3";
    LPD3DXBUFFER constants = nullptr, code = nullptr;
    ASSERT_EQ(D3DXAssembleShader(text, (UINT)strlen(text), 0, &constants, &code, nullptr), D3D_OK);
    ASSERT_NE(constants, nullptr);
    const DWORD* words = static_cast<const DWORD*>(constants->GetBufferPointer());
    ASSERT_EQ(constants->GetBufferSize(), 20u);
    EXPECT_EQ(words[0], 0x80000000u | (1u << 25) | 3u);
    // Words 1 and 4 check the first and last of the four defined values in order.
    EXPECT_EQ(words[1], Bits(1.0f));
    EXPECT_EQ(words[4], Bits(4.0f));
    constants->Release();
    code->Release();
}

// A new buffer has exactly the requested size, and its bytes are all zero.
TEST(Assembler, BufferObjects) {
    LPD3DXBUFFER buffer = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(12, &buffer), D3D_OK);
    EXPECT_EQ(buffer->GetBufferSize(), 12u);
    const BYTE* bytes = static_cast<const BYTE*>(buffer->GetBufferPointer());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], 0);
    IUnknown* unknown = nullptr;
    // A successful QueryInterface adds a reference, so the Release that follows returns 1 and the
    // buffer stays alive.
    ASSERT_EQ(buffer->QueryInterface(IID_IUnknown, (void**)&unknown), S_OK);
    EXPECT_EQ(unknown->Release(), 1u);
    void* other = nullptr;
    // An interface the buffer does not implement is refused with E_NOINTERFACE.
    EXPECT_EQ(buffer->QueryInterface(IID_IDirect3D8, &other), E_NOINTERFACE);
    // The reference count goes 1, 2, 1, 0, and the last Release frees the buffer.
    EXPECT_EQ(buffer->AddRef(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
    // A null output pointer is rejected rather than written through.
    EXPECT_EQ(D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
}

// Matrix a holds 1 to 16 in row-major order. Matrix b holds values from -2 to 2; for example, i=1
// gives 7%5-2=0 and i=2 gives 14%5-2=2.
TEST(MatrixHelpers, MultiplyAndTranspose) {
    D3DXMATRIX a, b, out;
    for (int i = 0; i < 16; ++i) {
        a.m[i / 4][i % 4] = (float)(i + 1);
        b.m[i / 4][i % 4] = (float)((i * 7) % 5 - 2);
    }
    // The expected product is built with the plain row-by-column sum. Every value is a small
    // integer, so each product and sum is exact in float, and memcmp can demand identical bits
    // whatever order the library adds in.
    D3DXMATRIX expected;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            expected.m[i][j] = sum;
        }
    // D3DXMatrixMultiply returns its output pointer, so calls can be chained.
    EXPECT_EQ(D3DXMatrixMultiply(&out, &a, &b), &out);
    EXPECT_EQ(memcmp(&out, &expected, sizeof out), 0);
    // Row vectors: a translation after a scale moves the scaled point.
    D3DXMATRIX scale{}, move{};
    scale._11 = scale._22 = scale._33 = 2;
    scale._44 = 1;
    move._11 = move._22 = move._33 = move._44 = 1;
    move._41 = 10;
    // The output aliases the first input, so the multiply must not overwrite values it still needs
    // to read.
    D3DXMatrixMultiply(&scale, &scale, &move); // the output may be an input
    EXPECT_EQ(scale._11, 2.0f);
    EXPECT_EQ(scale._41, 10.0f);
    // Transposes in place. a._12 becomes the old a._21, which is 5; the old a._12, which is 2,
    // moves to a._21; and the diagonal entry _44 stays 16.
    D3DXMatrixTranspose(&a, &a);
    EXPECT_EQ(a._12, 5.0f);
    EXPECT_EQ(a._21, 2.0f);
    EXPECT_EQ(a._44, 16.0f);
}

// What the assembler takes, the device creates: programs near the edge of the rules, each either
// refused by the assembler with the line of the fault or created by the device, with and without
// validation. The first was found by fuzzing: a co-issued "phase" the device refuses.
TEST(Assembler, WhatAssemblesTheDeviceCreates) {
    // A null refusal means the text must assemble and then be created by the device. Otherwise the
    // assembler must refuse the text, with an error text containing the given line.
    const struct {
        const char* text;
        const char* refusal; // null: assembles
    } cases[] = {
        {"ps.1.4\ntexcrd r0.rgb, t1_dw.xyw\nbem r1.rg, r1, c0\n+phase\ntexld r3, r3;dz\n"
         "cmp r0, -r0_x2, c7, r2.w",
         "line 4: \"phase\" cannot be co-issued"},
        {"ps.1.1\ndef c0, 1, 0, 0, 1\n+def c1, 0, 1, 0, 1\nmov r0, c0", "line 3: \"def\" cannot be"},
        {"ps.1.4\ntexcrd r0.rgb, t1_dw.xyw\nphase\ntexld r3, r0\nmov r0, r3", nullptr},
        {"ps.1.1\ntex t0\nmov r0.rgb, t0\n+mov r0.a, v0", nullptr},
        {"ps.1.4\ntexkill r0\nmov r0, v0", nullptr},
    };
    // One test device is shared by every case and both flag settings.
    TestDevice device(4, 4);
    for (const auto& c : cases) {
        // Each text runs both with and without validation. Refusals must hold under both settings,
        // so they come from checks that D3DXASM_SKIPVALIDATION does not drop.
        for (DWORD flags : {(DWORD)0, (DWORD)D3DXASM_SKIPVALIDATION}) {
            // SCOPED_TRACE tags every failure with the text and whether validation was off.
            SCOPED_TRACE(std::string(c.text) + (flags ? " (no validation)" : ""));
            Assembled a = Assemble(c.text, flags);
            if (c.refusal) {
                EXPECT_EQ(a.hr, D3DXERR_INVALIDDATA);
                EXPECT_NE(a.errors.find(c.refusal), std::string::npos) << a.errors;
                // A refused text yields no code to give the device.
                continue;
            }
            ASSERT_EQ(a.hr, D3D_OK) << a.errors;
            DWORD handle = 0;
            // The handle starts at 0, so it is deleted only when creation actually set one.
            EXPECT_EQ(device->CreatePixelShader(a.code.data(), &handle), D3D_OK);
            if (handle) device->DeletePixelShader(handle);
        }
    }
}
