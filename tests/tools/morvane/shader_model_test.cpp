// The shader dialogs' model: the constants working copy (limits, deleting, writing back as
// read), the code dialogs' apply step and deleting a shader named by materials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/materials/material.h"
#include "tools/morvane/shader_model.h"
#include "zdtest/shader_fixture.h"

namespace {

// Adds nothing to ShaderTest, so each test here runs with that fixture's setup under this suite's
// name.
class ShaderEditorTest : public ShaderTest {};

// Fields show each value with six decimals, so a stored value must come from the float it started
// as unless its text was changed; reading "0.000000" back would turn 1e-7 into 0.
TEST_F(ShaderEditorTest, UntouchedConstantsAreWrittenBackBitForBit) {
    Start();
    // values "%f" would round: 1e-7 shows as 0.000000, 1/3 as 0.333333
    ZD_PIXEL_SHADER* ps =
        PixelShader("Tint", TintPixelShader(),
                    {Constant(1, 1, 1e-7f, 1.0f / 3, -2.5f, 123456.789f), Constant(2, 0, 0.1f)});
    SHADER_CONSTANTS_EDIT edit;
    // The constants are copied into edit.working, and ps is only written by FinishConstantsEdit,
    // which returns 1 when it succeeds.
    BeginConstantsEdit(&edit, ps->constants, ps->constantCount, PIXEL_CONSTANT_LIMIT, 2);
    SHADER_CONSTANT_FIELDS shown = ShowConstant(&edit, 0);
    EXPECT_EQ(shown.valueText[0], "0.000000");
    EXPECT_EQ(ConstantLine(edit, 1), "Constant 1: Register 2");
    // switching lines stores the shown constant first
    StoreConstant(&edit, shown);
    ShowConstant(&edit, 1);
    // edit.shownFields holds what ShowConstant filled in, so storing it unchanged must leave
    // constant 1 exactly as it was read.
    StoreConstant(&edit, edit.shownFields);
    ASSERT_EQ(FinishConstantsEdit(&edit, &ps->constants, &ps->constantCount), 1);
    ASSERT_EQ(ps->constantCount, 2);
    EXPECT_EQ(ps->constants[0].value[0], 1e-7f);
    EXPECT_EQ(ps->constants[0].value[1], 1.0f / 3);
    EXPECT_EQ(ps->constants[0].value[3], 123456.789f);
    EXPECT_EQ(ps->constants[1].value[0], 0.1f);

    // an edited field is read from its text, the others stay
    BeginConstantsEdit(&edit, ps->constants, ps->constantCount, PIXEL_CONSTANT_LIMIT, 2);
    SHADER_CONSTANT_FIELDS f = ShowConstant(&edit, 0);
    f.valueText[2] = "0.25";
    f.registerText = "5";
    // Type 7 is not taken for a pixel constant, so the type it was read with, 1, stays.
    f.type = 7; // not a pixel type: kept
    StoreConstant(&edit, f);
    // The list line shows the new register as soon as the fields are stored, before anything is
    // written back.
    EXPECT_EQ(ConstantLine(edit, 0), "Constant 0: Register 5");
    ASSERT_EQ(FinishConstantsEdit(&edit, &ps->constants, &ps->constantCount), 1);
    EXPECT_EQ(ps->constants[0].registerIndex, 5);
    EXPECT_EQ(ps->constants[0].type, 1);
    EXPECT_EQ(ps->constants[0].value[2], 0.25f);
    // Only value[2] had its text changed; value[1] keeps the exact 1/3 it was read with.
    EXPECT_EQ(ps->constants[0].value[1], 1.0f / 3);
}

TEST_F(ShaderEditorTest, ConstantsAreAddedAndDeletedWithinTheLimit) {
    Start();
    for (const int limit : {PIXEL_CONSTANT_LIMIT, VERTEX_CONSTANT_LIMIT}) {
        SCOPED_TRACE(limit);
        SHADER_CONSTANTS_EDIT edit;
        // An empty working copy shows an empty line for index 0 rather than failing.
        BeginConstantsEdit(&edit, nullptr, 0, limit, 2);
        EXPECT_EQ(ShowConstant(&edit, 0).registerText, "");
        // Each NewConstant returns 1 and shows the line it added, so after `limit` additions the
        // shown line is limit - 1.
        for (int i = 0; i < limit; i++) ASSERT_EQ(NewConstant(&edit), 1);
        EXPECT_EQ(edit.shown, limit - 1);
        // One more than the limit returns 0 and leaves the size at the limit.
        EXPECT_EQ(NewConstant(&edit), 0);
        EXPECT_EQ((int)edit.working.size(), limit);
    }
    // deleting constant 1 of 3 keeps 0 and 2, listed as 0 and 1
    SHADER_CONSTANTS_EDIT edit;
    const ZD_SHADER_CONSTANT three[] = {Constant(10, 1, 1), Constant(11, 1, 2), Constant(12, 1, 3)};
    BeginConstantsEdit(&edit, three, 3, PIXEL_CONSTANT_LIMIT, 2);
    // Deleting index 1 of 3 succeeds and renumbers the rest; index 5 is out of range, returns 0
    // and changes nothing.
    EXPECT_EQ(DeleteConstant(&edit, 1), 1);
    EXPECT_EQ(DeleteConstant(&edit, 5), 0);
    EXPECT_EQ(ConstantLine(edit, 0), "Constant 0: Register 10");
    EXPECT_EQ(ConstantLine(edit, 1), "Constant 1: Register 12");
    EXPECT_EQ(edit.shown, 0);
}

// A shader read with more constants than the pixel limit keeps them all when written back; only
// adding more is refused.
TEST_F(ShaderEditorTest, ConstantsBeyondTheLimitAreKept) {
    Start();
    std::vector<ZD_SHADER_CONSTANT> many;
    for (int i = 0; i < 12; i++) many.push_back(Constant(i, 1, (float)i));
    ZD_PIXEL_SHADER* ps = PixelShader("Many", TintPixelShader(), many);
    SHADER_CONSTANTS_EDIT edit;
    BeginConstantsEdit(&edit, ps->constants, ps->constantCount, PIXEL_CONSTANT_LIMIT, 2);
    EXPECT_EQ(NewConstant(&edit), 0);
    ShowConstant(&edit, 11);
    StoreConstant(&edit, edit.shownFields);
    ASSERT_EQ(FinishConstantsEdit(&edit, &ps->constants, &ps->constantCount), 1);
    ASSERT_EQ(ps->constantCount, 12);
    EXPECT_EQ(ps->constants[11].value[0], 11.0f);
}

TEST_F(ShaderEditorTest, CodeIsReplacedAndAssembledAgain) {
    Start();
    ZD_PIXEL_SHADER* ps = ZD_NewPixelShader();
    // The name is set, the source is copied with its terminating NUL (sourceSize is strlen + 1),
    // and the text is assembled into a nonzero handle.
    ASSERT_EQ(ApplyPixelShaderCode(ps, "NewPShader", TintPixelShader()), 1);
    EXPECT_STREQ(ps->name, "NewPShader");
    EXPECT_EQ(ps->sourceSize, (int32_t)strlen(TintPixelShader()) + 1);
    EXPECT_NE(ps->handle, 0u);
    // a text longer than the old 4096-byte buffer is kept whole
    std::string longText = std::string("ps.1.1\n") + std::string(5000, ';') + "\nmov r0, v0\n";
    // Names longer than 31 characters are cut to 31.
    ASSERT_EQ(ApplyPixelShaderCode(ps, "Long name that is more than thirty-one characters",
                                   longText.c_str()),
              1);
    EXPECT_EQ(std::string(ps->source), longText);
    EXPECT_EQ(strlen(ps->name), 31u);
    // a text that does not assemble keeps the text and has no device shader
    HeadlessReset();
    // Apply still returns 1 when the text fails to assemble; the failure shows only as handle 0
    // and the box.
    ASSERT_EQ(ApplyPixelShaderCode(ps, "Bad", "not a shader"), 1);
    EXPECT_STREQ(ps->source, "not a shader");
    EXPECT_EQ(ps->handle, 0u);
    EXPECT_EQ(HeadlessBoxes().size(), 1u);
}

// One row per sets text: the hardware-only switch and the flags expected after applying.
struct FlagsCase {
    const char* sets;
    int hardwareOnly;
    uint32_t flags;
};

TEST_F(ShaderEditorTest, VertexShaderFlagsAndDeclaration) {
    Start();
    // The low four bits hold the set count and 0x20 is hardware-only. "2" with hardware gives 0x2
    // | 0x20 = 0x22, "15" is held to 8, and "-3", "x" and "" give no sets, so only 0x20 remains
    // for "-3".
    const FlagsCase cases[] = {
        {"2", 1, 0x22},  {"2", 0, 0x2}, {"8", 0, 0x8}, {"15", 0, 0x8},
        {"-3", 1, 0x20}, {"x", 0, 0x0}, {"", 0, 0x0},
    };
    ZD_VERTEX_SHADER* vs = ZD_NewVertexShader();
    for (const FlagsCase& c : cases) {
        SCOPED_TRACE(c.sets);
        ASSERT_EQ(ApplyVertexShaderCode(vs, "V", c.sets, PassThroughVertexShader(), "", "",
                                        c.hardwareOnly),
                  1);
        EXPECT_EQ(vs->flags, c.flags);
        // an empty declaration takes the default one, which exists for 1 to 8 sets
        EXPECT_EQ(vs->handle != 0, (c.flags & 15) >= 1);
    }
    // a declaration text of its own
    ASSERT_EQ(ApplyVertexShaderCode(vs, "V", "0", PassThroughVertexShader(), "D3DFVF_XYZ",
                                    "STREAM 0\nREG 0 FLOAT3\nREG 2 D3DCOLOR\nREG 3 FLOAT2\nEND", 0),
              1);
    // With a declaration text given, a shader with zero sets still gets a handle.
    EXPECT_NE(vs->handle, 0u);
    EXPECT_STREQ(vs->vertexFormatText, "D3DFVF_XYZ");
    // declarationSize counts the terminating NUL, like sourceSize.
    EXPECT_EQ(vs->declarationSize, (int32_t)strlen(vs->declarationText) + 1);
}

TEST_F(ShaderEditorTest, DeletingAShaderClearsItFromEveryMaterial) {
    Start();
    ZD_FreeMaterials();
    ZD_InitMaterials(3);
    const char* pixelNames[] = {"Tint", "tint", "Other"};
    for (int i = 0; i < 3; i++) {
        ZD_SetMaterialName(&zdMaterials.materials[i], "m");
        ZD_SetMaterialPixelShader(&zdMaterials.materials[i], pixelNames[i]);
        ZD_SetMaterialVertexShader(&zdMaterials.materials[i], "Pass");
    }
    PixelShader("Tint", TintPixelShader());
    PixelShader("Other", TintPixelShader());
    VertexShader("Pass", PassThroughVertexShader());
    // A null, empty or unknown name deletes nothing and returns 0.
    EXPECT_EQ(DeletePixelShaderNamed(nullptr), 0);
    EXPECT_EQ(DeletePixelShaderNamed(""), 0);
    EXPECT_EQ(DeletePixelShaderNamed("Nothing"), 0);
    // Names match without regard to case, so materials naming "Tint" and "tint" both lose it,
    // while "Other" keeps its own.
    EXPECT_EQ(DeletePixelShaderNamed("TINT"), 1);
    EXPECT_EQ(ZD_FindPixelShader("Tint"), nullptr);
    EXPECT_STREQ(zdMaterials.materials[0].pixelShaderName, "");
    EXPECT_STREQ(zdMaterials.materials[1].pixelShaderName, "");
    EXPECT_STREQ(zdMaterials.materials[2].pixelShaderName, "Other");
    EXPECT_EQ(DeleteVertexShaderNamed("pass"), 1);
    for (int i = 0; i < 3; i++) EXPECT_STREQ(zdMaterials.materials[i].vertexShaderName, "");
}

// Texts are shown with CR LF line ends and come back with the line ends they had.
TEST(ShaderTextLines, TextsKeepTheirLineEnds) {
    struct Case {
        const char* original;
        const char* shown;
    };
    // A null text is shown as "" and comes back as "". Bare line feeds are shown as CR LF, and
    // text that already has CR LF is shown unchanged.
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"ps.1.1\nmov r0, v0\n", "ps.1.1\r\nmov r0, v0\r\n"},
        {"ps.1.1\r\nmov r0, v0", "ps.1.1\r\nmov r0, v0"},
        {"a\n\nb", "a\r\n\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original ? c.original : "null");
        EXPECT_EQ(TextForEdit(c.original), c.shown);
        // The original text is passed back in so the shown CR LF can be turned back into the line
        // ends it had.
        EXPECT_EQ(TextFromEdit(c.shown, c.original), c.original ? c.original : "");
    }
    // what is typed into a text with bare line feeds gets bare line feeds
    EXPECT_EQ(TextFromEdit("x\r\ny\r\n", "old\n"), "x\ny\n");
    // An original that already used CR LF keeps what was typed as it is.
    EXPECT_EQ(TextFromEdit("x\r\ny", "old\r\n"), "x\r\ny");
}

} // namespace
