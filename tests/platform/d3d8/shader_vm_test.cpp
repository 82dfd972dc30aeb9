// The vertex-shader interpreter: every instruction, macro and operand form against values
// computed by hand, register aliasing, reads through a0, and the declaration parser.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/d3d8/pipeline/15_shader_vm.h"
#include "platform/d3d8/pipeline/16_vertex_shader.h"
#include "platform/d3dx8/d3dx8.h"
#include "zdtest/shader_text.h"

namespace {

struct Vec4 {
    float v[4];
};

// The constant registers of the cases below.
void FillConstants(float (*c)[4]) {
    // Zeroes every constant register first, so any register not listed below (c4, c8, c9, c14 and
    // up) reads as (0, 0, 0, 0).
    memset(c, 0, sizeof(float) * 4 * kVsConstants);
    const float values[][4] = {
        {2, 3, 4, 5},          // c0
        {1, 0, -1, 0.5f},      // c1
        {1, 3, 2, 4},          // c2
        {4, 3, 0, 0},          // c3
        {0, 0, 0, 0},          // c4
        {2.5f, 10, -1.25f, 0}, // c5
        {0.5f, 0.25f, 0, 2},   // c6
        {-0.5f, 0.25f, 0, 2},  // c7
    };
    // Copies c0 to c7 in order; sizeof values is eight rows of four floats.
    memcpy(c, values, sizeof values);
    const float rows[][4] = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}};
    // c10 to c13 form a matrix whose first three rows scale x, y and z by 1, 2 and 3 and whose
    // fourth row sums all components, so m4x4 of v0 = (1, 2, 3, 4) gives (1, 4, 9, 10).
    memcpy(c[10], rows, sizeof rows);
}

// A register file laid out as the device lays out its own.
struct RegisterFile {
    // Indexed [row][lane]: a row holds one component of one register for kVsBlock vertices side by
    // side. RunShader uses only lane 0, while AllLanesRunIndependently fills every lane.
    alignas(64) float reg[256][kVsBlock];
    // Handed to ZdBindVsProgram and ZdRunVsProgram together with reg; no test here reads it
    // directly.
    float values[256][4];
    float constants[kVsConstants][4];
};
// Base rows of each register kind inside reg. A register spans four consecutive rows x, y, z and
// w, so v1 starts at input + 4.
const ZdVsRowMap kRows = ZdVertexShaderRows();

int TexRow(int set) {
    // Each texture set takes four rows after texCoord, so oT7 starts at texCoord + 28.
    return kRows.texCoord + 4 * set;
}

// Assembles and decodes a vertex shader; false on failure.
bool Build(const std::string& text, ZdVsProgram* program) {
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    // Assembles with no flags and no includes; the tokens land in code and any messages land in
    // errors.
    HRESULT hr = D3DXAssembleShader(text.data(), (UINT)text.size(), 0, nullptr, &code, &errors);
    // Any text in the error buffer fails the test, printed after the shader source, even when the
    // assembly itself returned success.
    if (errors) {
        ADD_FAILURE() << text << "\n" << static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    // code is only touched after a successful assembly.
    if (FAILED(hr)) return false;
    ZdDecodedShader decoded;
    // Decodes as version 1.1, which matches the "vs.1.1" header that RunShader prepends.
    bool ok = ZdDecodeShader(static_cast<const DWORD*>(code->GetBufferPointer()), true,
                             D3DVS_VERSION(1, 1), &decoded);
    code->Release();
    EXPECT_TRUE(ok) << text;
    if (!ok) return false;
    // Builds the program with the same row map the tests use to read outputs, so the rows the
    // program writes are the rows checked.
    ZdBuildVsProgram(decoded, kRows, program);
    return true;
}

// Binds and runs a program over a register file.
void Execute(const ZdVsProgram& program, RegisterFile& f, WORD fetched) {
    // Binding has to come before running. fetched is a mask of the input registers whose rows hold
    // fetched data: RunShader passes 3 for v0 and v1, and a clear bit makes the register read (0,
    // 0, 0, 1).
    ZdBindVsProgram(program, f.constants, fetched, f.reg, f.values);
    ZdRunVsProgram(program, {f.reg, f.values, f.constants});
}

// Runs a shader on one vertex with v0 = (1, 2, 3, 4), v1 = (0.5, -1, 2, -3); returns four
// rows from `row` (by default oT0).
Vec4 RunShader(const std::string& body, int row = kRows.texCoord) {
    ZdVsProgram program;
    // NaN start values make a failed build fail every EXPECT_NEAR, because NaN compares unequal to
    // everything.
    Vec4 out = {{NAN, NAN, NAN, NAN}};
    if (!Build("vs.1.1\n" + body, &program)) return out;
    // make_unique value-initialises the aggregate, so every row, value and constant starts at
    // zero.
    auto f = std::make_unique<RegisterFile>();
    FillConstants(f->constants);
    const float v0[4] = {1, 2, 3, 4}, v1[4] = {0.5f, -1, 2, -3};
    for (int c = 0; c < 4; ++c) {
        // v0 goes into input rows 0 to 3 and v1 into rows 4 to 7, in lane 0 only.
        f->reg[kRows.input + c][0] = v0[c];
        f->reg[kRows.input + 4 + c][0] = v1[c];
    }
    Execute(program, *f, 3);
    // Reads four consecutive rows, one register's x to w, from lane 0.
    for (int c = 0; c < 4; ++c) out.v[c] = f->reg[row + c][0];
    return out;
}

// 2^x and log2 x with the low 8 mantissa bits cleared, as expp and logp give them.
float Partial(float f) {
    DWORD bits;
    memcpy(&bits, &f, 4);
    // A float has 23 mantissa bits, so this keeps the top 15 and truncates toward zero. For
    // example, exp2(2.5) ≈ 5.657 comes out slightly smaller.
    bits &= 0xffffff00u;
    memcpy(&f, &bits, 4);
    return f;
}

} // namespace

// Each case assembles and runs on its own, starting from a fresh zeroed register file.
TEST(VertexShaderMachine, EveryInstruction) {
    // The expected result of rcp on c0.y = 3.
    const float third = 1.0f / 3.0f;
    struct Case {
        const char* body;
        Vec4 expected; // oT0; unwritten components keep (0, 0, 0, 1)
    } cases[] = {
        {"mov oT0, v0", {{1, 2, 3, 4}}},
        {"mov oT0, v1", {{0.5f, -1, 2, -3}}},
        {"mov oT0.xz, -v0.y", {{-2, 0, -2, 1}}},
        {"mov oT0, v0.wzyx", {{4, 3, 2, 1}}},
        {"mov oT0, v0.yz", {{2, 3, 3, 3}}},
        {"nop\nmov oT0.y, c0", {{0, 3, 0, 1}}},
        {"add oT0, v0, c0", {{3, 5, 7, 9}}},
        {"sub oT0, v0, c0", {{-1, -1, -1, -1}}},
        {"mul oT0, v0, c1", {{1, 0, -3, 2}}},
        {"mad oT0, v0, c0, c0", {{4, 9, 16, 25}}},
        {"mad oT0, v0, -c0, v0", {{-1, -4, -9, -16}}},
        {"rcp oT0, c0.y", {{third, third, third, third}}},
        {"rcp oT0, c0", {{0.2f, 0.2f, 0.2f, 0.2f}}}, // no swizzle: w
        {"rcp oT0, c4.x", {{INFINITY, INFINITY, INFINITY, INFINITY}}},
        {"rsq oT0, c3.x", {{0.5f, 0.5f, 0.5f, 0.5f}}},
        {"rsq oT0, -c3.x", {{0.5f, 0.5f, 0.5f, 0.5f}}},
        {"dp3 oT0, v0, c0", {{20, 20, 20, 20}}},
        {"dp3 oT0.x, -v0, c0", {{-20, 0, 0, 1}}},
        {"dp4 oT0, v0, c0", {{40, 40, 40, 40}}},
        {"min oT0, v0, c1", {{1, 0, -1, 0.5f}}},
        {"max oT0, v0, c1", {{1, 2, 3, 4}}},
        {"slt oT0, v0, c2", {{0, 1, 0, 0}}},
        {"sge oT0, v0, c2", {{1, 0, 1, 1}}},
        {"exp oT0, c3.y", {{8, 8, 8, 8}}},
        {"log oT0, c3.x", {{2, 2, 2, 2}}},
        {"log oT0, c4.x", {{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}}},
        {"expp oT0, c5.x", {{4, 0.5f, Partial(std::exp2(2.5f)), 1}}},
        {"logp oT0, c5.y", {{3, 1.25f, Partial(std::log2(10.0f)), 1}}},
        {"logp oT0, c4.x", {{-FLT_MAX, 1, -FLT_MAX, 1}}},
        {"lit oT0, c6", {{1, 0.5f, 0.0625f, 1}}},
        {"lit oT0, c7", {{1, 0, 0, 1}}},
        {"dst oT0, v0, c0", {{1, 6, 3, 5}}},
        {"frc oT0.xy, c5", {{0.5f, 0, 0, 1}}},
        {"frc oT0, c5.z", {{0.75f, 0.75f, 0.75f, 0.75f}}},
        {"m4x4 oT0, v0, c10", {{1, 4, 9, 10}}},
        {"m4x3 oT0, v0, c10", {{1, 4, 9, 1}}},
        {"m3x4 oT0, v0, c10", {{1, 4, 9, 6}}},
        {"m3x3 oT0, v0, c10", {{1, 4, 9, 1}}},
        {"m3x2 oT0, v0, c10", {{1, 4, 0, 1}}},
        {"m4x4 oT0.yw, v0, c10", {{0, 4, 0, 10}}},
        // Reads through a0: the address is floored; outside the constants a read gives 0.
        {"mov a0.x, c3.y\nmov oT0, c[a0.x + 10]", {{1, 1, 1, 1}}},
        {"mov a0.x, c5.z\nmov oT0, c[a0.x + 12]", {{1, 0, 0, 0}}},
        {"mov a0.x, c3.y\nmov oT0, c[a0.x + 95]", {{0, 0, 0, 0}}},
        {"mov a0.x, c0.x\nmov oT0, -c[a0.x]", {{-1, -3, -2, -4}}},
        {"mov a0.x, c3.y\nm4x4 oT0, v0, c[a0.x + 7]", {{1, 4, 9, 10}}},
        // A destination that is also a source.
        {"mov r0, v0\nmov r0.yz, r0.xzyw\nmov oT0, r0", {{1, 3, 2, 4}}},
        {"mov r0, v0\nmov r0, r0.wzyx\nmov oT0, r0", {{4, 3, 2, 1}}},
        {"mov r1, v0\nm4x4 r1, r1, c10\nmov oT0, r1", {{1, 4, 9, 10}}},
        {"mov r1, v0\nmad r1, r1, c0, r1\nmov oT0, r1", {{3, 8, 15, 24}}},
        // The two-stream blend of the morph shader: v0 x 0.25 + v1 x 0.5.
        {"mul r1, v0, c6.y\nmad r1, v1, c6.x, r1\nmov oT0, r1", {{0.5f, 0, 1.75f, -0.5f}}},
    };
    // Every case builds a new program and register file, so no case sees state left by an earlier
    // one.
    for (const Case& c : cases) {
        Vec4 out = RunShader(c.body);
        for (int k = 0; k < 4; ++k) {
            // Infinities and -FLT_MAX are compared exactly. EXPECT_NEAR subtracts, and infinity
            // minus infinity is NaN, which would fail even a correct result.
            if (std::isinf(c.expected.v[k]) || c.expected.v[k] == -FLT_MAX)
                EXPECT_EQ(out.v[k], c.expected.v[k]) << c.body << " component " << k;
            else
                EXPECT_NEAR(out.v[k], c.expected.v[k], 1e-5f) << c.body << " component " << k;
        }
    }
}

// One shader writes every kind of output; it is run again for each output row that is read.
TEST(VertexShaderMachine, OutputRegistersAndDefaults) {
    const std::string body = "mov oPos, v0\nmov oD0, c1\nmov oD1, c0\nmov oFog, c3.y\n"
                             "mov oPts, c3.x\nmov oT7, v1";
    Vec4 position = RunShader(body, kRows.position), diffuse = RunShader(body, kRows.diffuse);
    Vec4 specular = RunShader(body, kRows.specular), tex7 = RunShader(body, TexRow(7));
    Vec4 tex6 = RunShader(body, TexRow(6));
    const float c1[4] = {1, 0, -1, 0.5f}, v1[4] = {0.5f, -1, 2, -3};
    for (int c = 0; c < 4; ++c) {
        // oPos copies v0 = (1, 2, 3, 4), so component c is c + 1.
        EXPECT_EQ(position.v[c], (float)(c + 1));
        EXPECT_EQ(diffuse.v[c], c1[c]);
        EXPECT_EQ(tex7.v[c], v1[c]);
        // oT6 is never written and keeps (0, 0, 0, 1).
        EXPECT_EQ(tex6.v[c], c == 3 ? 1.0f : 0.0f);
    }
    // The specular colour's alpha row carries the fog value; oD1.w and oPts are dropped.
    EXPECT_EQ(specular.v[0], 2.0f);
    // x and z of oD1 come from c0 = (2, 3, 4, 5); y is not checked.
    EXPECT_EQ(specular.v[2], 4.0f);
    // The w row holds oFog = c3.y = 3, not c0.w = 5.
    EXPECT_EQ(specular.v[3], 3.0f);
    // What a shader does not write keeps its default.
    Vec4 white = RunShader("mov oPos, v0", kRows.diffuse);
    Vec4 black = RunShader("mov oPos, v0", kRows.specular);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(white.v[c], 1.0f);
        EXPECT_EQ(black.v[c], c < 3 ? 0.0f : 1.0f); // no oFog: fog value 1
    }
    Vec4 position2 = RunShader("mov oT0, v0", kRows.position);
    // Even without an oPos write, position w reads 1.
    EXPECT_EQ(position2.v[3], 1.0f);
}

// Lane i sets a0 from its own v0.x and so reads its own constant. For lane 7: a0 = 7, c7 = (70,
// 71, 72, 73), r0 = (490, 497, 504, 511), and adding v1 = (0, 1, 2, 3) gives (490, 498, 506, 514).
TEST(VertexShaderMachine, AllLanesRunIndependently) {
    ZdVsProgram program;
    ASSERT_TRUE(Build("vs.1.1\nmov a0.x, v0.x\nmul r0, v0, c[a0.x]\nadd oT0, r0, v1", &program));
    auto f = std::make_unique<RegisterFile>();
    // This test sets c[i] = (10i, 10i + 1, 10i + 2, 10i + 3) in place of FillConstants.
    for (int i = 0; i < kVsConstants; ++i)
        for (int c = 0; c < 4; ++c) f->constants[i][c] = (float)(i * 10 + c);
    for (int i = 0; i < kVsBlock; ++i)
        for (int c = 0; c < 4; ++c) {
            // Input values and addresses run 0 to 89 and repeat from lane 90 on.
            f->reg[kRows.input + c][i] = (float)(i % 90);
            f->reg[kRows.input + 4 + c][i] = (float)c;
        }
    Execute(program, *f, 3);
    for (int i = 0; i < kVsBlock; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(f->reg[TexRow(0) + c][i],
                      (float)(i % 90) * (float)((i % 90) * 10 + c) + (float)c);
}

TEST(VertexShaderMachine, InputsNotFetchedReadAsZeroZeroZeroOne) {
    ZdVsProgram program;
    ASSERT_TRUE(Build("vs.1.1\nmov oT0, v9", &program));
    auto f = std::make_unique<RegisterFile>();
    // v9 starts at input row 36 (9 × 4). These rows hold 7, yet mask 1 leaves v9 unfetched, so the
    // shader must see (0, 0, 0, 1).
    for (int c = 0; c < 4; ++c) f->reg[kRows.input + 36 + c][0] = 7.0f;
    Execute(program, *f, 1);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f->reg[TexRow(0) + c][0], c == 3 ? 1.0f : 0.0f);
}

// Each case gives a token list, whether it must parse, and how many elements it yields.
TEST(VertexDeclaration, TokensToElementsOrRefusal) {
    const DWORD END = D3DVSD_END();
    struct Case {
        std::vector<DWORD> tokens;
        bool ok;
        size_t elements;
    } cases[] = {
        // The morph shader's two streams.
        {{D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3),
          D3DVSD_REG(2, D3DVSDT_D3DCOLOR), D3DVSD_REG(3, D3DVSDT_FLOAT2), D3DVSD_STREAM(1),
          D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_FLOAT3),
          D3DVSD_REG(6, D3DVSDT_D3DCOLOR), D3DVSD_REG(7, D3DVSDT_FLOAT2), END},
         true,
         8},
        {{D3DVSD_STREAM(0), D3DVSD_SKIP(2), D3DVSD_REG(0, D3DVSDT_UBYTE4), D3DVSD_NOP(), END},
         true,
         1},
        {{END}, true, 0},
        {{D3DVSD_STREAM(0), 0x30000000u, END}, false, 0},                 // tessellator stream
        {{D3DVSD_STREAM(0), 0x70010000u | 3, END}, false, 0},             // tessellator coordinates
        {{D3DVSD_STREAM(0), 0x60020000u | (1 << 20) | 2, END}, false, 0}, // tessellator normal
        {{D3DVSD_REG(0, D3DVSDT_FLOAT3), END}, false, 0}, // no stream before the data
        {{D3DVSD_STREAM(0), D3DVSD_REG(16, D3DVSDT_FLOAT3), END}, false, 0},
        {{D3DVSD_STREAM(0), D3DVSD_REG(0, 8), END}, false, 0}, // unknown data type
        {{D3DVSD_STREAM(0), D3DVSD_REG(1, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT2), END},
         false,
         0},
        {{0xC0000000u, END}, false, 0}, // unknown token type
        {{D3DVSD_STREAM(0), 0x12345u, END}, false, 0},
    };
    for (const Case& c : cases) {
        ZdVertexDeclaration d;
        // On failure the first token is printed in hex to identify the case.
        EXPECT_EQ(ZdParseVertexDeclaration(c.tokens.data(), &d), c.ok) << std::hex << c.tokens[0];
        if (c.ok) {
            EXPECT_EQ(d.elements.size(), c.elements);
            // The parsed declaration keeps its own copy of the tokens, including END.
            EXPECT_EQ(d.tokens, c.tokens);
        }
    }
    // Offsets follow the data types; skips count DWORDs.
    DWORD tokens[] = {D3DVSD_STREAM(1), D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_SKIP(1),
                      D3DVSD_REG(0, D3DVSDT_SHORT4), END};
    ZdVertexDeclaration d;
    // In stream 1, FLOAT3 v3 takes 12 bytes at offset 0 and one skipped DWORD adds 4, so SHORT4 v0
    // starts at 16. The stride is 12 + 4 + 8 = 24.
    ASSERT_TRUE(ZdParseVertexDeclaration(tokens, &d));
    ASSERT_EQ(d.elements.size(), 2u);
    EXPECT_EQ(d.elements[1].offset, 16);
    EXPECT_EQ(d.elements[1].stream, 1);
    EXPECT_EQ(d.streamBytes[1], 24u);
    // One bit per stream used; stream 1 alone gives 2.
    EXPECT_EQ(d.streamMask, 2);
    // Constants in the declaration, and no end within the limit.
    DWORD constants[] = {(4u << 29) | (2u << 25) | 5u, 0, 0, 0, 0, 0x3f800000u, 0, 0, 0, END};
    // The leading token asks for two constant registers from c5, four data DWORDs each. The second
    // register is therefore c6, and its first DWORD is expected to read 1.0f.
    ASSERT_TRUE(ZdParseVertexDeclaration(constants, &d));
    // Parsing into the reused d replaces what the earlier declaration left in it.
    ASSERT_EQ(d.constants.size(), 2u);
    EXPECT_EQ(d.constants[1].first, 6);
    EXPECT_EQ(d.constants[1].second[0], 1.0f);
    std::vector<DWORD> endless(5000, D3DVSD_NOP());
    // 5000 NOPs with no END: the parser must stop at its own limit and refuse.
    EXPECT_FALSE(ZdParseVertexDeclaration(endless.data(), &d));
}

// Stream 0 holds FLOAT1, FLOAT2, D3DCOLOR, UBYTE4 and SHORT2 in the order of struct A; stream 1
// holds FLOAT4 and SHORT4 as in struct B.
TEST(VertexDeclaration, FetchConvertsEachType) {
    DWORD tokens[] = {D3DVSD_STREAM(0),
                      D3DVSD_REG(0, D3DVSDT_FLOAT1),
                      D3DVSD_REG(1, D3DVSDT_FLOAT2),
                      D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
                      D3DVSD_REG(3, D3DVSDT_UBYTE4),
                      D3DVSD_REG(4, D3DVSDT_SHORT2),
                      D3DVSD_STREAM(1),
                      D3DVSD_REG(5, D3DVSDT_FLOAT4),
                      D3DVSD_REG(6, D3DVSDT_SHORT4),
                      D3DVSD_END()};
    ZdVertexDeclaration d;
    ASSERT_TRUE(ZdParseVertexDeclaration(tokens, &d));
    // Fields follow the declaration order with no padding: 4 + 8 + 4 + 4 + 4 = 24 bytes per
    // vertex.
    struct A {
        float f1, f2[2];
        DWORD colour;
        BYTE ub[4];
        int16_t s2[2];
    } a[2] = {{7, {1, 2}, 0x80ff3300u, {1, 2, 3, 250}, {-5, 6}},
              {8, {3, 4}, 0xff000000u, {0, 0, 0, 0}, {0, 0}}};
    struct B {
        float f4[4];
        int16_t s4[4];
    } b[2] = {{{1, 2, 3, 4}, {-1, -2, 3, 4}}, {{5, 6, 7, 8}, {0, 0, 0, 0}}};
    // Each stream's stride is its struct size, so vertex n starts at n × 24 bytes.
    ZdStreamData streams[2] = {{reinterpret_cast<const BYTE*>(a), sizeof(A)},
                               {reinterpret_cast<const BYTE*>(b), sizeof(B)}};
    auto f = std::make_unique<RegisterFile>();
    // Every row starts at 5 so that registers the fetch leaves alone, such as v7, can be told
    // apart.
    for (auto& row : f->reg)
        for (float& v : row) v = 5.0f;
    // Fetches vertices 0 and 1 into lanes 0 and 1 of the input rows.
    ZdFetchVsInputs(d, streams, 0, 2, f->reg, kRows.input);
    auto v = [&](int reg, int lane) {
        // Register reg starts four rows per register after the input base.
        const int r = kRows.input + 4 * reg;
        return Vec4{
            {f->reg[r][lane], f->reg[r + 1][lane], f->reg[r + 2][lane], f->reg[r + 3][lane]}};
    };
    struct Case {
        int reg, lane;
        Vec4 expected;
    } cases[] = {
        {0, 0, {{7, 0, 0, 1}}},
        {1, 1, {{3, 4, 0, 1}}},
        {2, 0, {{1, 0.2f, 0, 128.0f / 255.0f}}}, // red, green, blue, alpha
        {3, 0, {{1, 2, 3, 250}}},
        {4, 0, {{-5, 6, 0, 1}}},
        {5, 1, {{5, 6, 7, 8}}},
        {6, 0, {{-1, -2, 3, 4}}},
        {7, 0, {{5, 5, 5, 5}}}, // not in the declaration: untouched
    };
    for (const Case& c : cases) {
        Vec4 got = v(c.reg, c.lane);
        // Types with fewer than four components are expected to fill the rest with (0, 0, 1),
        // while UBYTE4 keeps raw byte values such as 250.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got.v[k], c.expected.v[k], 1e-6f) << c.reg;
    }
}

TEST(VertexShaderMachine, TweenShadeBlendsTwoKeyFrames) {
    ZdVsProgram program;
    // The shader text is passed as given, without RunShader's header.
    ASSERT_TRUE(Build(TweenShadeText(), &program));
    ZdVertexDeclaration declaration;
    std::vector<DWORD> tokens = TweenShadeDeclaration();
    ASSERT_TRUE(ZdParseVertexDeclaration(tokens.data(), &declaration));
    // Key frame k and k + 1 of two vertices: position, normal, colour, coordinates.
    struct KeyVertex {
        float position[3], normal[3];
        DWORD colour;
        float uv[2];
    } k0[2] = {{{0, 0, 0}, {0, 0, 1}, 0xffffffffu, {0.5f, 0.25f}},
               {{-4, 0, 2}, {1, 0, 0}, 0xffffffffu, {1, 1}}},
      k1[2] = {{{4, 8, 0}, {0, 1, 0}, 0xff000000u, {0, 0}}, {{4, 0, 2}, {1, 0, 0}, 0, {0, 0}}};
    // Stream 0 carries key frame k and stream 1 carries k + 1, with the same layout and stride.
    ZdStreamData streams[2] = {{reinterpret_cast<const BYTE*>(k0), sizeof(KeyVertex)},
                               {reinterpret_cast<const BYTE*>(k1), sizeof(KeyVertex)}};
    auto f = std::make_unique<RegisterFile>();
    memset(f->constants, 0, sizeof f->constants);
    // c0-c3 the transposed transformation (a scale by 2 in x and y), c4-c6 the normal's
    // rotation (none), c8 the light's direction, c9 (t, 1 - t) with t = 0.25.
    const float c[10][4] = {{2, 0, 0, 0},  {0, 2, 0, 0},        {0, 0, 1, 0}, {0, 0, 0, 1},
                            {1, 0, 0, 0},  {0, 1, 0, 0},        {0, 0, 1, 0}, {0, 0, 0, 0},
                            {0, 0, -1, 0}, {0.25f, 0.75f, 0, 0}};
    // With t = 0.25, vertex 0's position is 0.75 × (0, 0, 0) + 0.25 × (4, 8, 0) = (1, 2, 0). Its
    // normal is 0.75 × (0, 0, 1) + 0.25 × (0, 1, 0) = (0, 0.25, 0.75), which dotted with the
    // negated light (0, 0, 1) gives 0.75.
    memcpy(f->constants, c, sizeof c);
    ZdFetchVsInputs(declaration, streams, 0, 2, f->reg, kRows.input);
    // Mask 0xff marks inputs v0 to v7 as fetched.
    Execute(program, *f, 0xff);
    // Vertex 0: position (1, 2, 0) scaled, normal (0, .25, .75) lit by (0, 0, 1).
    const float position0[4] = {2, 4, 0, 1}, diffuse0 = 0.75f;
    // Vertex 1: position (-2, 0, 2) scaled, normal (1, 0, 0) lit edge-on.
    const float position1[4] = {-4, 0, 2, 1}, diffuse1 = 0.0f;
    for (int comp = 0; comp < 4; ++comp) {
        // Lane 0 holds vertex 0 and lane 1 holds vertex 1. Vertex 1 is 0.75 × (-4, 0, 2) + 0.25 ×
        // (4, 0, 2) = (-2, 0, 2) before the scale.
        EXPECT_FLOAT_EQ(f->reg[kRows.position + comp][0], position0[comp]);
        EXPECT_FLOAT_EQ(f->reg[kRows.position + comp][1], position1[comp]);
        EXPECT_FLOAT_EQ(f->reg[kRows.diffuse + comp][0], diffuse0);
        EXPECT_FLOAT_EQ(f->reg[kRows.diffuse + comp][1], diffuse1);
    }
    // The coordinates come from key frame k; oT0.zw keep (0, 1).
    EXPECT_EQ(f->reg[TexRow(0)][0], 0.5f);
    EXPECT_EQ(f->reg[TexRow(0) + 1][0], 0.25f);
    EXPECT_EQ(f->reg[TexRow(0) + 2][0], 0.0f);
    EXPECT_EQ(f->reg[TexRow(0) + 3][1], 1.0f);
}
