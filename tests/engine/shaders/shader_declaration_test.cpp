// Vertex layouts of shaders: the vertex-format text, the declaration text and the default
// declarations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shaders/shader_declaration.h"

namespace {

struct FvfCase {
    const char* text;
    DWORD code;
    int size;
};

TEST(ShaderDeclaration, VertexFormatTable) {
    const FvfCase cases[] = {
        {nullptr, 0x52, 28},
        {"", 0x52, 28},
        {"D3DFVF_XYZ\nD3DFVF_NORMAL\nD3DFVF_TEX2", 0x212, 40},
        {"\n\nD3DFVF_XYZ\r\n\r\n  \nD3DFVF_NORMAL\nD3DFVF_TEX2\n\n", 0x212, 40},
        {"d3dfvf_xyz\nd3dfvf_diffuse extra words\nD3DFVF_SPECULAR", 0xC2, 20},
        {"D3DFVF_XYZ\nD3DFVF_PSIZE\nD3DFVF_UNKNOWN\nXYZ", 0x22, 16},
        // The position is one field: blend weights replace the plain position whichever comes
        // first, and the size is 12 + 4 per weight.
        {"D3DFVF_XYZ\nD3DFVF_XYZB2\nD3DFVF_NORMAL", 0x18, 32},
        {"D3DFVF_XYZB2\nD3DFVF_XYZ", 0x8, 20},
        {"D3DFVF_XYZB1", 0x6, 16},
        {"D3DFVF_XYZ\nD3DFVF_XYZB5", 0xE, 32},
        // So is the number of coordinate sets: the largest listed.
        {"D3DFVF_XYZ\nD3DFVF_TEX1\nD3DFVF_TEX3", 0x302, 36},
        {"D3DFVF_XYZ\nD3DFVF_TEX8", 0x802, 76},
        // A text of blank lines lists nothing.
        {"\n \n", 0, 0},
    };
    for (const FvfCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        int size = -1;
        EXPECT_EQ(ZD_ParseFVF(c.text, &size), c.code);
        EXPECT_EQ(size, c.size);
    }
}

struct DeclarationCase {
    const char* text;
    std::vector<DWORD> tokens;
};

TEST(ShaderDeclaration, DeclarationTextTable) {
    const DeclarationCase cases[] = {
        {"STREAM 0\nREG 0 FLOAT3\nREG 3 ubyte4\nEND",
         {0x20000000, 0x40020000, 0x40050003, 0xFFFFFFFF}},
        {"\nSTREAM 0\n\n\nREG 0 FLOAT3\r\n\nREG 3 ubyte4\n\nEND\n",
         {0x20000000, 0x40020000, 0x40050003, 0xFFFFFFFF}},
        // Every statement, numbers in decimal, hexadecimal and octal.
        {"stream 0x1\nskip 2\ntessuv 010\ntessnormal 1 2\nstreamtess\nreg 1 float1\n"
         "reg 2 FLOAT2\nreg 3 float4\nreg 4 d3dcolor\nend",
         {0x20000001, 0x50020000, 0x70010008, 0x60120002, 0x30000000, 0x40000001, 0x40010002,
          0x40030003, 0x40040004, 0xFFFFFFFF}},
        // Unknown statements and types add nothing.
        {"STREAM 0\nREG 0 FLOAT9\nREG 1\nFOO 3\nREG 2 FLOAT3\nEND",
         {0x20000000, 0x40020002, 0xFFFFFFFF}},
        // The tokens always end: a text without END gets one, and nothing after END counts.
        {"STREAM 0\nREG 0 FLOAT3", {0x20000000, 0x40020000, 0xFFFFFFFF}},
        {"STREAM 0\nEND\nREG 0 FLOAT3\nEND", {0x20000000, 0xFFFFFFFF}},
        {"", {0xFFFFFFFF}},
        {nullptr, {0xFFFFFFFF}},
    };
    for (const DeclarationCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        std::vector<DWORD> tokens(ZD_MAX_DECLARATION_TOKENS, 0xAAAAAAAA);
        int count = ZD_ParseShaderDeclaration(c.text, tokens.data());
        ASSERT_EQ(count, (int)c.tokens.size());
        EXPECT_EQ(std::vector<DWORD>(tokens.begin(), tokens.begin() + count), c.tokens);
        EXPECT_EQ(tokens[count], 0xAAAAAAAAu);
    }
}

TEST(ShaderDeclaration, LongTextsStopWithinTheTokenRoom) {
    std::string text;
    for (int i = 0; i < 700; i++) text += "REG " + std::to_string(i % 16) + " FLOAT3\n";
    // One guard token after the room the engine's callers give.
    std::vector<DWORD> tokens(ZD_MAX_DECLARATION_TOKENS + 1, 0xAAAAAAAA);
    EXPECT_EQ(ZD_ParseShaderDeclaration(text.c_str(), tokens.data()), ZD_MAX_DECLARATION_TOKENS);
    EXPECT_EQ(tokens[ZD_MAX_DECLARATION_TOKENS - 2], 0x4002000Eu); // register 510 % 16
    EXPECT_EQ(tokens[ZD_MAX_DECLARATION_TOKENS - 1], 0xFFFFFFFFu);
    EXPECT_EQ(tokens[ZD_MAX_DECLARATION_TOKENS], 0xAAAAAAAAu);
}

TEST(ShaderDeclaration, DefaultDeclarationsForOneToEightSets) {
    EXPECT_EQ(ZD_DefaultShaderDeclaration(0), nullptr);
    EXPECT_EQ(ZD_DefaultShaderDeclaration(9), nullptr);
    EXPECT_EQ(ZD_DefaultShaderDeclaration(15), nullptr);
    const DWORD* two = ZD_DefaultShaderDeclaration(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(std::vector<DWORD>(two, two + 7),
              (std::vector<DWORD>{0x20000000, 0x40020000, 0x40020001, 0x40040002, 0x40010003,
                                  0x40010004, 0xFFFFFFFF}));
    // Only the low four bits count.
    EXPECT_EQ(ZD_DefaultShaderDeclaration(0x32), two);
    const DWORD* eight = ZD_DefaultShaderDeclaration(8);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight[11], 0x4001000Au);
    EXPECT_EQ(eight[12], 0xFFFFFFFFu);
}

// The streams a declaration reads: a stream named but given no data is not read, skipped bytes
// are, and the values a constant token carries are not taken for tokens.
TEST(ShaderDeclaration, StreamsReadTable) {
    const DWORD constValue = D3DVSD_STREAM(5); // a float whose bits look like a stream token
    const struct {
        const char* what;
        std::vector<DWORD> tokens;
        uint32_t streams;
    } cases[] = {
        {"the default declaration", {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()},
         0x1},
        {"two streams",
         {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_STREAM(1),
          D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_END()},
         0x3},
        {"a stream named without data",
         {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_STREAM(3), D3DVSD_END()}, 0x1},
        {"skipped bytes", {D3DVSD_STREAM(2), D3DVSD_SKIP(2), D3DVSD_END()}, 0x4},
        {"a constant's values",
         {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
          (DWORD)(D3DVSD_TOKEN_CONSTMEM << D3DVSD_TOKENTYPESHIFT) | (1u << 25), constValue,
          D3DVSD_REG(1, D3DVSDT_FLOAT3), constValue, constValue, D3DVSD_END()},
         0x1},
        {"nothing", {D3DVSD_END()}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZD_DeclarationStreams(c.tokens.data()), c.streams);
    }
    EXPECT_EQ(ZD_DeclarationStreams(nullptr), 0u);
}

} // namespace
