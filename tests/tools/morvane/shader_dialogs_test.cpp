// The shader dialogs through the headless user: the managers adding, editing and deleting
// shaders, the code dialogs assembling what was typed, and the one constants dialog of both
// kinds keeping what the user typed and nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/materials/material.h"
#include "platform/win32/headless/headless.h"
#include "shell/program_entry.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/shader_dialogs.h"
#include "zdtest/shader_fixture.h"

namespace {

using Step = HeadlessStep;

std::vector<std::string> Names(const ZD_PIXEL_SHADER* s) {
    std::vector<std::string> names;
    for (; s; s = s->next) names.push_back(s->name);
    return names;
}

// Checks a control's text or entries while a dialog is open.
Step Expect(int id, std::string text) {
    return Step::Call([id, text](HWND dialog) {
        EXPECT_EQ(HeadlessReadControl(dialog, id).text, text) << "control " << id;
    });
}
Step ExpectItems(int id, std::vector<std::string> items, int selection) {
    return Step::Call([id, items, selection](HWND dialog) {
        const HeadlessControl control = HeadlessReadControl(dialog, id);
        EXPECT_EQ(control.items, items) << "control " << id;
        EXPECT_EQ(control.selection, selection) << "control " << id;
    });
}

class ShaderDialogs : public ShaderTest {
  protected:
    void SetUp() override {
        ShaderTest::SetUp();
        Start();
        module = ZdRegisterModule("morvane-shader-dialogs", MorvaneResources());
        savedInstance = shellState.instance;
        shellState.instance = module;
    }
    void TearDown() override {
        HeadlessCheckScriptsUsed();
        shellState.instance = savedInstance;
        ShaderTest::TearDown();
    }
    // Three materials, naming the shaders given.
    static void Materials(const std::vector<const char*>& pixelNames) {
        ZD_FreeMaterials();
        ZD_InitMaterials((int)pixelNames.size());
        for (size_t i = 0; i < pixelNames.size(); i++) {
            ZD_SetMaterialName(&zdMaterials.materials[i], "m");
            ZD_SetMaterialPixelShader(&zdMaterials.materials[i], pixelNames[i]);
        }
    }
    HINSTANCE module = nullptr;
    HINSTANCE savedInstance = nullptr;
};

// Add New Shader makes "NewPShader" and opens its code; what assembles gets a device shader,
// what does not keeps its text, says so once and is listed all the same. Edit Shader opens the
// selected one; Delete Shader removes it and clears it from the materials.
TEST_F(ShaderDialogs, PixelShaderManagerAddsEditsAndDeletes) {
    ZD_PIXEL_SHADER* tint = PixelShader("Tint", TintPixelShader());
    Materials({"newpshader", "Tint", "Plain"});
    HeadlessScriptDialog(IDD_PIXEL_SHADER_CODE,
                         {Expect(1180, "NewPShader"), Expect(1183, ""),
                          Step::SetTextOf(1180, "Plain"),
                          Step::SetTextOf(1183, "ps.1.1\r\nmov r0, v0\r\n"), Step::PressOk()});
    HeadlessScriptDialog(
        IDD_PIXEL_SHADER_CODE,
        {Step::SetTextOf(1183, "ps.1.1\r\nnot an instruction\r\n"), Step::PressOk()});
    // the shader's text is shown with CR LF line ends; closing unchanged keeps its own
    HeadlessScriptDialog(
        IDD_PIXEL_SHADER_CODE,
        {Expect(1180, "Tint"), Expect(1183, "ps.1.1\r\nmul r0, v0, c1\r\n"), Step::PressOk()});
    HeadlessScriptDialog(IDD_PIXEL_SHADER_MANAGER,
                         {ExpectItems(1184, {"Tint"}, 0), Step::ClickOn(1185),
                          ExpectItems(1184, {"Tint", "Plain"}, 0), Step::ClickOn(1185),
                          ExpectItems(1184, {"Tint", "Plain", "NewPShader"}, 0),
                          Step::SelectIndex(1184, 0), Step::ClickOn(1187),
                          ExpectItems(1184, {"Tint", "Plain", "NewPShader"}, 0),
                          Step::SelectEntry(1184, "NewPShader"), Step::ClickOn(1186),
                          ExpectItems(1184, {"Tint", "Plain"}, 0), Step::PressOk()});
    EditPixelShaders(nullptr);

    EXPECT_EQ(Names(zdShaders.pixelShaders), (std::vector<std::string>{"Tint", "Plain"}));
    EXPECT_STREQ(tint->source, TintPixelShader()) << "an unchanged text is kept byte for byte";
    EXPECT_NE(tint->handle, 0u);
    const ZD_PIXEL_SHADER* plain = ZD_FindPixelShader("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->source, "ps.1.1\nmov r0, v0\n");
    EXPECT_EQ(plain->sourceSize, (int32_t)strlen(plain->source) + 1);
    EXPECT_NE(plain->handle, 0u);
    ASSERT_EQ(HeadlessBoxes().size(), 1u) << "the assembler's error, once";
    EXPECT_EQ(HeadlessBoxes()[0].caption, "Pixel Shader Compiler Error");
    EXPECT_STREQ(zdMaterials.materials[0].pixelShaderName, "");
    EXPECT_STREQ(zdMaterials.materials[1].pixelShaderName, "Tint");
    EXPECT_STREQ(zdMaterials.materials[2].pixelShaderName, "Plain");
}

// With no shader listed, Edit and Delete open and change nothing (an unscripted code dialog
// would fail the test); Escape closes the manager.
TEST_F(ShaderDialogs, WithoutASelectionEditAndDeleteDoNothing) {
    struct Kind {
        int manager, list, deleteButton, editButton;
        void (*open)(HWND);
    };
    const Kind kinds[] = {{IDD_PIXEL_SHADER_MANAGER, 1184, 1186, 1187, EditPixelShaders},
                          {IDD_VERTEX_SHADER_MANAGER, 1138, 1140, 1141, EditVertexShaders}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.manager);
        HeadlessScriptDialog(kind.manager,
                             {ExpectItems(kind.list, {}, -1), Step::ClickOn(kind.editButton),
                              Step::ClickOn(kind.deleteButton), Step::PressCancel()});
        kind.open(nullptr);
        EXPECT_EQ(HeadlessModals().size(), 1u);
        HeadlessReset();
    }
}

// The constants dialog keeps what was typed into the shown constant whichever way another is
// shown (a line chosen, New Constant, Delete Constant), and writes every value nobody touched
// back bit for bit.
TEST_F(ShaderDialogs, PixelConstantsKeepWhatWasTyped) {
    const float third = 1.0f / 3;
    ZD_PIXEL_SHADER* shader =
        PixelShader("Tint", TintPixelShader(),
                    {Constant(10, 1, 1.0f, third), Constant(11, 0, 2.0f), Constant(13, 1, 1e-7f)});
    HeadlessScriptDialog(
        IDD_PIXEL_SHADER_CONSTANTS,
        {ExpectItems(
             1171,
             {"Constant 0: Register 10", "Constant 1: Register 11", "Constant 2: Register 13"}, 0),
         ExpectItems(1173, {"Nothing", "Custom Values"}, 1), Expect(1174, "1.000000"),
         Expect(1175, "0.333333"), Step::SetTextOf(1174, "0.5"), Step::SelectIndex(1171, 2),
         Expect(1174, "0.000000"), Expect(1172, "13"), Step::SetTextOf(1172, "12"),
         Step::ClickOn(1178),
         ExpectItems(1171,
                     {"Constant 0: Register 10", "Constant 1: Register 11",
                      "Constant 2: Register 12", "Constant 3: Register 0"},
                     3),
         Expect(1176, "0.000000"), Step::SetTextOf(1175, "7"), Step::SelectIndex(1173, 1),
         Step::SelectIndex(1171, 1), Step::ClickOn(1179),
         ExpectItems(
             1171, {"Constant 0: Register 10", "Constant 1: Register 12", "Constant 2: Register 0"},
             0),
         Expect(1174, "0.500000"), Step::PressOk()});
    EditPixelShaderConstants(nullptr, shader);

    ASSERT_EQ(shader->constantCount, 3);
    const ZD_SHADER_CONSTANT* c = shader->constants;
    EXPECT_EQ(c[0].registerIndex, 10);
    EXPECT_EQ(c[0].value[0], 0.5f);
    EXPECT_EQ(c[0].value[1], third) << "untouched: not read back from 0.333333";
    EXPECT_EQ(c[1].registerIndex, 12);
    EXPECT_EQ(c[1].value[0], 1e-7f);
    EXPECT_EQ(c[2].type, 1);
    EXPECT_EQ(c[2].value[1], 7.0f);

    // Escape leaves the shader's constants as they were
    HeadlessScriptDialog(IDD_PIXEL_SHADER_CONSTANTS,
                         {Step::ClickOn(1179), Step::ClickOn(1179), Step::PressCancel()});
    EditPixelShaderConstants(nullptr, shader);
    EXPECT_EQ(shader->constantCount, 3);
}

// New Constant stops at the kind's limit; without constants the fields are disabled and Close
// writes none.
TEST_F(ShaderDialogs, NewConstantStopsAtTheLimit) {
    struct Case {
        int dialog, list, newButton, limit;
    };
    const Case cases[] = {{IDD_PIXEL_SHADER_CONSTANTS, 1171, 1178, 8},
                          {IDD_VERTEX_SHADER_CONSTANTS, 1151, 1148, 96}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dialog);
        std::vector<ZD_SHADER_CONSTANT> almost;
        for (int i = 0; i < k.limit - 1; i++) almost.push_back(Constant(i, 0, (float)i));
        int32_t* count;
        if (k.dialog == IDD_PIXEL_SHADER_CONSTANTS) {
            ZD_PIXEL_SHADER* s = PixelShader("P", TintPixelShader(), almost);
            HeadlessScriptDialog(k.dialog, {Step::ClickOn(k.newButton), Step::ClickOn(k.newButton),
                                            Step::PressOk()});
            EditPixelShaderConstants(nullptr, s);
            count = &s->constantCount;
        } else {
            ZD_VERTEX_SHADER* s = VertexShader("V", PassThroughVertexShader(), 1, "", almost);
            HeadlessScriptDialog(k.dialog, {Step::ClickOn(k.newButton), Step::ClickOn(k.newButton),
                                            Step::PressOk()});
            EditVertexShaderConstants(nullptr, s);
            count = &s->constantCount;
        }
        EXPECT_EQ(*count, k.limit);
    }
    ZD_PIXEL_SHADER* empty = PixelShader("Empty", TintPixelShader());
    HeadlessScriptDialog(IDD_PIXEL_SHADER_CONSTANTS,
                         {Step::Call([](HWND dialog) {
                              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1174)));
                              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1179)));
                          }),
                          Step::PressOk()});
    EditPixelShaderConstants(nullptr, empty);
    EXPECT_EQ(empty->constantCount, 0);
    EXPECT_EQ(empty->constants, nullptr);
}

// The vertex code dialog: the texture count with the hardware-only switch makes the flags, an
// empty declaration takes the default one, and Edit Constants opens the vertex constants with
// the engine's type names (Light 3 Position on register 12).
TEST_F(ShaderDialogs, VertexShaderCodeAndConstants) {
    ZD_VERTEX_SHADER* shader = VertexShader("Pass", PassThroughVertexShader(), 1);
    HeadlessScriptDialog(
        IDD_VERTEX_SHADER_CONSTANTS,
        {Step::Call([](HWND dialog) {
             const HeadlessControl types = HeadlessReadControl(dialog, 1152);
             ASSERT_EQ(types.items.size(), 37u);
             EXPECT_EQ(types.items[19], "Light 3 Position");
             EXPECT_EQ(types.items[36], "Material Color");
         }),
         Step::ClickOn(1148), Step::SelectEntry(1152, "Light 3 Position"),
         Step::SetTextOf(1153, "12"), Step::ClickOn(1148),
         ExpectItems(1151, {"Constant 0: Register 12", "Constant 1: Register 0"}, 1),
         Step::PressOk()});
    HeadlessScriptDialog(IDD_VERTEX_SHADER_CODE,
                         {Expect(1137, "Pass"), Expect(1188, "1"), Expect(1149, ""),
                          Step::SetTextOf(1188, "2"), Step::CheckBox(1147, true),
                          Step::ClickOn(1146), Step::PressOk()});
    HeadlessScriptDialog(IDD_VERTEX_SHADER_MANAGER,
                         {ExpectItems(1138, {"Pass"}, 0), Step::ClickOn(1141), Step::PressOk()});
    EditVertexShaders(nullptr);
    EXPECT_EQ(shader->flags, 0x22u);
    EXPECT_NE(shader->handle, 0u) << "the default declaration for two sets";
    ASSERT_EQ(shader->constantCount, 2);
    EXPECT_EQ(shader->constants[0].type, 19);
    EXPECT_EQ(shader->constants[0].registerIndex, 12);

    // unchecked: 2; a declaration of its own is kept with the line ends it was typed with
    HeadlessScriptDialog(IDD_VERTEX_SHADER_CODE,
                         {Step::CheckBox(1147, false), Expect(1188, "2"),
                          Step::SetTextOf(1149, "STREAM 0\r\nREG 0 FLOAT3\r\nEND\r\n"),
                          Step::SetTextOf(1145, "D3DFVF_XYZ"), Step::PressOk()});
    EditVertexShaderCode(nullptr, shader);
    EXPECT_EQ(shader->flags, 0x2u);
    EXPECT_STREQ(shader->declarationText, "STREAM 0\nREG 0 FLOAT3\nEND\n");
    EXPECT_STREQ(shader->vertexFormatText, "D3DFVF_XYZ");
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// A new vertex shader is "NewVShader", flags 0 and no texts until its code dialog closes.
TEST_F(ShaderDialogs, VertexShaderManagerAddsNewVShader) {
    HeadlessScriptDialog(IDD_VERTEX_SHADER_CODE, {Expect(1137, "NewVShader"), Expect(1188, "0"),
                                                  Step::SetTextOf(1148, PassThroughVertexShader()),
                                                  Step::SetTextOf(1188, "1"), Step::PressOk()});
    HeadlessScriptDialog(
        IDD_VERTEX_SHADER_MANAGER,
        {Step::ClickOn(1139), ExpectItems(1138, {"NewVShader"}, 0), Step::PressOk()});
    EditVertexShaders(nullptr);
    ZD_VERTEX_SHADER* shader = ZD_FindVertexShader("NewVShader");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->flags, 1u);
    EXPECT_NE(shader->handle, 0u);
    EXPECT_EQ(shader->constantCount, 0);
}

// Close tells the user when the typed code could not be assembled: the assembler's error, or
// that a shader with no declaration and no texture count gets none to be assembled for. The
// typed text is kept either way.
TEST_F(ShaderDialogs, VertexShaderCodeThatIsNotAssembledSaysWhy) {
    struct Case {
        const char* name;
        std::string code, sets, declaration;
        const char* caption; // of the one box, or null for none
        bool assembled;
    };
    const Case cases[] = {
        {"no declaration, no texture count", PassThroughVertexShader(), "0", "",
         "Vertex Shader Code", false},
        {"a declaration of its own", PassThroughVertexShader(), "0",
         "STREAM 0\r\nREG 0 FLOAT3\r\nEND\r\n", nullptr, true},
        {"the default declaration", PassThroughVertexShader(), "1", "", nullptr, true},
        {"a syntax error", "vs.1.1\r\nnot an instruction\r\n", "1", "",
         "Vertex Shader Compiler Error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        ZD_VERTEX_SHADER* shader = VertexShader("Typed", "", 0);
        HeadlessScriptDialog(IDD_VERTEX_SHADER_CODE,
                             {Step::SetTextOf(1148, c.code), Step::SetTextOf(1188, c.sets),
                              Step::SetTextOf(1149, c.declaration), Step::PressOk()});
        EditVertexShaderCode(nullptr, shader);
        EXPECT_EQ(shader->handle != 0, c.assembled);
        EXPECT_NE(std::string(shader->source).find("vs.1.1"), std::string::npos);
        if (c.caption) {
            ASSERT_EQ(HeadlessBoxes().size(), 1u);
            EXPECT_EQ(HeadlessBoxes()[0].caption, c.caption);
        } else {
            EXPECT_TRUE(HeadlessBoxes().empty()) << HeadlessBoxes()[0].text;
        }
        ZD_DeleteVertexShader(shader);
    }
}

// Edit Material opens both managers. The names typed before are taken into the material first,
// and a shader deleted in the manager leaves the dialog and the material without its name (Close
// does not write it back).
TEST_F(ShaderDialogs, EditMaterialOpensTheManagers) {
    InitObjectEditorState();
    Materials({"Tint"});
    PixelShader("Tint", TintPixelShader());
    HWND dialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_EDIT_MATERIAL), nullptr, EditMaterialDlgProc);
    ASSERT_NE(dialog, nullptr);
    editor.editMaterialDialog = dialog;
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_PIXEL_SHADER_NAME).text, "Tint");
    ASSERT_TRUE(HeadlessDo(dialog, Step::SetTextOf(IDC_VERTEX_SHADER_NAME, "Pass")));
    HeadlessScriptDialog(IDD_PIXEL_SHADER_MANAGER,
                         {Step::SelectEntry(1184, "Tint"), Step::ClickOn(1186), Step::PressOk()});
    ASSERT_TRUE(HeadlessDo(dialog, Step::ClickOn(IDC_EDIT_PIXEL_SHADERS)));
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_PIXEL_SHADER_NAME).text, "");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_VERTEX_SHADER_NAME).text, "Pass");
    EXPECT_STREQ(zdMaterials.materials[0].vertexShaderName, "Pass");
    HeadlessScriptDialog(IDD_VERTEX_SHADER_MANAGER, {ExpectItems(1138, {}, -1), Step::PressOk()});
    ASSERT_TRUE(HeadlessDo(dialog, Step::ClickOn(IDC_EDIT_VERTEX_SHADERS)));
    ASSERT_TRUE(HeadlessDo(dialog, Step::PressOk()));
    EXPECT_EQ(editor.editMaterialDialog, nullptr);
    EXPECT_STREQ(zdMaterials.materials[0].pixelShaderName, "");
    EXPECT_EQ(HeadlessModals().size(), 2u);
}

} // namespace
