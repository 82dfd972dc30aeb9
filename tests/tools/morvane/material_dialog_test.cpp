// The Edit Material dialog, its name dialog and the Bump and Detail wizards through the
// headless user, on a model opened through File > Open with its materials and textures: what
// the controls show, what each change writes into the material, and the wizards' set-ups with
// the textures loaded again from the model's folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/material_model.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_files.h"
#include "tools/scene_view/background_fog.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

namespace fs = std::filesystem;

// The four texture files of the model, in the order their indices count in the ZDO: 0 base, 1
// bump, 2 env, 3 detail.
const char* const kTextures[] = {"base.tga", "bump.tga", "env.tga", "detail.tga"};

// Writes a 4 x 4, 32-bit TGA of one colour; 16 pixels fill it.
void WriteTga(const std::string& path, Rgba colour) {
    TgaBuilder tga(4, 4, 32);
    for (int i = 0; i < 16; i++) tga.Pixel(colour);
    WriteFileBytes(path, AsText(tga.bytes));
}

// A model of two segments: "stone" (type 44, a type the list shows as TEXTURED) on the first,
// "glass" (user type 200, every value set) on the second; four textures beside it.
std::string WriteModel(const std::string& folder) {
    // Texture t gets red 60 * t, so the four files differ.
    ZdoObject object;
    for (int t = 0; t < 4; t++) {
        WriteTga(folder + "/" + kTextures[t], {(uint8_t)(60 * t), 128, 0, 255});
        ZdoTexture texture;
        texture.name = kTextures[t];
        object.textures.push_back(texture);
    }
    // stone keeps the builder's defaults except its type; glass sets every field the dialog shows.
    ZdoMaterial stone;
    stone.name = "stone";
    stone.type = 44;
    ZdoMaterial glass;
    glass.name = "glass";
    glass.type = 200;
    // glass uses bump.tga on stage 0 and env.tga on stage 2, with environment mapping on stage 0
    // about axis 1 (Y); axis 7 on stage 2 is shown as Z.
    glass.textures[0] = 1;
    glass.textures[2] = 2;
    glass.envMap[0] = 1;
    glass.envAxis[0] = 1;
    glass.envAxis[2] = 7;
    const float colour[4] = {10, 20, 30, 40};
    memcpy(glass.colour, colour, sizeof colour);
    // bump holds the scale and then the 2 x 2 matrix: 0.5, then 1.5, -1.5, 0 and 4.5; specular
    // holds red, green, blue, alpha and power.
    const float bump[5] = {0.5f, 1.5f, -1.5f, 0.0f, 4.5f};
    memcpy(glass.bump, bump, sizeof bump);
    const float specular[5] = {1, 2, 3, 4, 5};
    memcpy(glass.specular, specular, sizeof specular);
    glass.twoSided = 1;
    glass.vertexShader = "vs_glass";
    glass.pixelShader = "ps_glass";
    object.materials = {stone, glass};
    // Segment 0 is a 2 x 1 grid in material 0 (stone), segment 1 a 1 x 1 grid in material 1
    // (glass); ZdoSave returns the path handed to the file chooser.
    object.segments.push_back(ZdoGridSegment("stone", 2, 1, 0));
    object.segments.push_back(ZdoGridSegment("glass", 1, 1, 1));
    return ZdoSave(folder + "/model.zdo", object.Build());
}

// Opens the two-material model through File > Open before each test and finds both materials by
// name, so the tests use table indices.
class EditMaterial : public ObjectEditorTest {
  protected:
    void SetUp() override {
        ObjectEditorTest::SetUp();
        folder = (fs::path(TestFolder()) / "model").string();
        fs::create_directories(folder);
        HeadlessAnswerNextChooser(WriteModel(folder));
        Command(IDM_OPEN);
        stone = ZD_FindMaterial("stone");
        glass = ZD_FindMaterial("glass");
        ASSERT_GE(stone, 0);
        ASSERT_GE(glass, 0);
        model = sceneView.objectFiles[sceneView.currentObjectSlot].object;
        ASSERT_NE(model, nullptr);
    }
    // Sets the current material first, because the Edit Materials command shows the current
    // material, then returns the dialog the command made.
    HWND Open(int32_t material) {
        editor.currentMaterial = material;
        Command(IDM_EDIT_MATERIALS);
        return editor.editMaterialDialog;
    }
    ZD_MATERIAL& Material(int32_t index) { return zdMaterials.materials[index]; }
    // Linear search of the texture table by name; free slots have a null name and are skipped; -1
    // when no entry matches.
    static int32_t TextureIndex(const char* name) {
        for (int32_t t = 0; t < zdTextures.textureCapacity; t++)
            if (zdTextures.textureTable[t].name && !strcmp(zdTextures.textureTable[t].name, name))
                return t;
        return -1;
    }
    // Text of the selected line, or an empty string when nothing is selected (selection -1).
    static std::string SelectedText(HWND dialog, int id) {
        const HeadlessControl control = HeadlessReadControl(dialog, id);
        return control.selection < 0 ? "" : control.items[control.selection];
    }
    std::string folder;
    int32_t stone = -1, glass = -1;
    ZD_OBJECT* model = nullptr;
};

// The command makes the dialog once; it shows every value of the material, and a type the list
// lacks is shown (and stored) as the listed type that draws the same way.
TEST_F(EditMaterial, ShowsTheMaterial) {
    HWND dialog = Open(glass);
    ASSERT_NE(dialog, nullptr);
    // A second Edit Materials command must return the same window.
    Command(IDM_EDIT_MATERIALS);
    EXPECT_EQ(editor.editMaterialDialog, dialog) << "made once";

    EXPECT_EQ(SelectedText(dialog, IDC_MATERIAL_LIST), "glass");
    const HeadlessControl methods = HeadlessReadControl(dialog, IDC_MATERIAL_METHOD);
    ASSERT_EQ(methods.items.size(), 199u);
    EXPECT_EQ(methods.items[4], "(4) TEXTURED");
    EXPECT_EQ(methods.items[74], "(74) TEX_BUMP_DOT3_MOD");
    EXPECT_EQ(methods.selection, 143);
    EXPECT_EQ(methods.items[143], "(143) User Defined");
    // Eight stages; stage 0 is shown first, so the texture list shows glass's stage-0 texture,
    // bump.tga.
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MATERIAL_STAGE).items.size(), 8u);
    EXPECT_EQ(SelectedText(dialog, IDC_MATERIAL_TEXTURE), "bump.tga");

    struct Shown {
        int slider, position, minimum, maximum, label;
        const char* text;
    };
    // Colours and specular show their values; bump values show at value x 100, on 0 to 100 for the
    // factor and -400 to 400 for the matrix: 0.5 is 50, 1.5 is 150.
    const Shown shown[] = {
        {IDC_MATERIAL_RED, 10, 0, 255, IDC_MATERIAL_RED_LABEL, "10"},
        {IDC_MATERIAL_ALPHA, 40, 0, 255, IDC_MATERIAL_ALPHA_LABEL, "40"},
        {IDC_SPECULAR_RED, 1, 0, 255, IDC_SPECULAR_RED_LABEL, "1"},
        {IDC_SPECULAR_ALPHA, 4, 0, 255, IDC_SPECULAR_ALPHA_LABEL, "4"},
        {IDC_SPECULAR_POWER, 5, 0, 255, IDC_SPECULAR_POWER_LABEL, "5"},
        {IDC_BUMP_FACTOR, 50, 0, 100, IDC_BUMP_FACTOR_LABEL, "0.50 "},
        {IDC_BUMP_MATRIX_00, 150, -400, 400, IDC_BUMP_MATRIX_00_LABEL, "1.50 "},
        {IDC_BUMP_MATRIX_01, -150, -400, 400, IDC_BUMP_MATRIX_01_LABEL, "-1.50"},
        {IDC_BUMP_MATRIX_10, 0, -400, 400, IDC_BUMP_MATRIX_10_LABEL, "0.00"},
        // beyond the trackbar's range: the thumb at its end, the label the value
        {IDC_BUMP_MATRIX_11, 400, -400, 400, IDC_BUMP_MATRIX_11_LABEL, "4.50"},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.slider);
        const HeadlessControl slider = HeadlessReadControl(dialog, s.slider);
        EXPECT_EQ(slider.position, s.position);
        EXPECT_EQ(slider.rangeMin, s.minimum);
        EXPECT_EQ(slider.rangeMax, s.maximum);
        EXPECT_EQ(HeadlessReadControl(dialog, s.label).text, s.text);
    }
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_ENVMAP_ENABLE).checked, BST_CHECKED);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_ENVMAP_Y).checked, BST_CHECKED);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_TWO_SIDED).checked, BST_CHECKED);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_VERTEX_SHADER_NAME).text, "vs_glass");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_PIXEL_SHADER_NAME).text, "ps_glass");

    // Stage 2: no environment map, an axis above 1 shows as Z.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_MATERIAL_STAGE, 2)));
    EXPECT_EQ(editor.currentStage, 2);
    EXPECT_EQ(SelectedText(dialog, IDC_MATERIAL_TEXTURE), "env.tga");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_ENVMAP_ENABLE).checked, BST_UNCHECKED);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_ENVMAP_Z).checked, BST_CHECKED);

    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(IDC_MATERIAL_LIST, "stone")));
    EXPECT_EQ(editor.currentMaterial, stone);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MATERIAL_METHOD).selection, 4);
    EXPECT_EQ(Material(stone).shadingType, 8) << "type 44 is stored as TEXTURED";

    // Type 68 has no entry and no stand-in: left alone, nothing selected.
    Material(stone).shadingType = 68;
    // FillEditMaterialDialog refills every control from the current material without a command.
    FillEditMaterialDialog(dialog);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MATERIAL_METHOD).selection, -1);
    EXPECT_EQ(Material(stone).shadingType, 68);

    // An index outside the table shows the first material.
    editor.currentMaterial = 5000;
    FillEditMaterialDialog(dialog);
    EXPECT_EQ(editor.currentMaterial, 0);
}

// A list keeps the table index of each line: free slots between named materials do not shift
// what a selection stands for.
TEST_F(EditMaterial, ListLinesKeepTheirTableIndices) {
    // Free a named slot before "glass": the list has one line less before it.
    ZD_MATERIAL gap = {};
    // gap and last take neighbouring indices; deleting gap leaves a free slot below last, so list
    // lines and table indices no longer match.
    ZD_SetMaterialName(&gap, "gap");
    const int32_t gapIndex = ZD_AddMaterial(&gap);
    ZD_MATERIAL last = {};
    ZD_SetMaterialName(&last, "last");
    const int32_t lastIndex = ZD_AddMaterial(&last);
    ASSERT_EQ(lastIndex, gapIndex + 1);
    ZD_DeleteMaterial("gap");
    HWND dialog = Open(lastIndex);
    EXPECT_EQ(SelectedText(dialog, IDC_MATERIAL_LIST), "last");
    const HeadlessControl list = HeadlessReadControl(dialog, IDC_MATERIAL_LIST);
    // last's line lies below its table index, yet selecting a line by name gives the right index
    // both ways.
    EXPECT_LT(list.selection, lastIndex) << "the free slot has no line";
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(IDC_MATERIAL_LIST, "glass")));
    EXPECT_EQ(editor.currentMaterial, glass);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(IDC_MATERIAL_LIST, "last")));
    EXPECT_EQ(editor.currentMaterial, lastIndex);

    // The same for textures: a freed texture leaves no line and no shift.
    ZDGFX_FreeTexture(TextureIndex("bump.tga"));
    ZD_DeleteTextureIndex(TextureIndex("bump.tga"));
    editor.currentMaterial = glass;
    FillEditMaterialDialog(dialog);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(IDC_MATERIAL_TEXTURE, "detail.tga")));
    EXPECT_EQ(Material(glass).textures[0], TextureIndex("detail.tga"));
}

// Each trackbar writes its value (bump values x 0.01) and its label at once; a bump value makes
// the next draw set the material again.
TEST_F(EditMaterial, SlidersWriteTheirValues) {
    // Each case drags one trackbar on stone and checks the value written (bump positions x 0.01,
    // so -150 is -1.5 and 400 is 4.0) and the label text.
    HWND dialog = Open(stone);
    struct Case {
        int slider, position;
        float (*field)(const ZD_MATERIAL&);
        float value;
        int label;
        const char* text;
        bool bump;
    };
    const Case cases[] = {
        {IDC_MATERIAL_RED, 200, [](const ZD_MATERIAL& m) { return m.colour[0]; }, 200.0f,
         IDC_MATERIAL_RED_LABEL, "200", false},
        {IDC_MATERIAL_BLUE, 3, [](const ZD_MATERIAL& m) { return m.colour[2]; }, 3.0f,
         IDC_MATERIAL_BLUE_LABEL, "3", false},
        {IDC_MATERIAL_ALPHA, 17, [](const ZD_MATERIAL& m) { return m.colour[3]; }, 17.0f,
         IDC_MATERIAL_ALPHA_LABEL, "17", false},
        {IDC_SPECULAR_GREEN, 99, [](const ZD_MATERIAL& m) { return m.specular[1]; }, 99.0f,
         IDC_SPECULAR_GREEN_LABEL, "99", false},
        {IDC_SPECULAR_ALPHA, 255, [](const ZD_MATERIAL& m) { return m.specular[3]; }, 255.0f,
         IDC_SPECULAR_ALPHA_LABEL, "255", false},
        {IDC_SPECULAR_POWER, 64, [](const ZD_MATERIAL& m) { return m.specularPower; }, 64.0f,
         IDC_SPECULAR_POWER_LABEL, "64", false},
        {IDC_BUMP_FACTOR, 75, [](const ZD_MATERIAL& m) { return m.bumpScale; }, 0.75f,
         IDC_BUMP_FACTOR_LABEL, "0.75", true},
        {IDC_BUMP_MATRIX_00, 25, [](const ZD_MATERIAL& m) { return m.bumpMatrix[0]; }, 0.25f,
         IDC_BUMP_MATRIX_00_LABEL, "0.25", true},
        {IDC_BUMP_MATRIX_01, -150, [](const ZD_MATERIAL& m) { return m.bumpMatrix[1]; }, -1.5f,
         IDC_BUMP_MATRIX_01_LABEL, "-1.50", true},
        {IDC_BUMP_MATRIX_10, 400, [](const ZD_MATERIAL& m) { return m.bumpMatrix[2]; }, 4.0f,
         IDC_BUMP_MATRIX_10_LABEL, "4.00", true},
        {IDC_BUMP_MATRIX_11, -400, [](const ZD_MATERIAL& m) { return m.bumpMatrix[3]; }, -4.0f,
         IDC_BUMP_MATRIX_11_LABEL, "-4.00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        // A copy of glass checks afterwards that nothing but stone changed.
        ZD_MATERIAL other = Material(glass);
        // Seeded render cache: a bump change sets cachedState to -1 and boundMaterial to nullptr,
        // so the next draw sets the material again; every other change leaves both as seeded.
        zdRenderState.cachedState = 5;
        zdRenderState.boundMaterial = &Material(stone);
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(c.slider, c.position)));
        EXPECT_FLOAT_EQ(c.field(Material(stone)), c.value);
        EXPECT_EQ(HeadlessReadControl(dialog, c.label).text, c.text);
        EXPECT_EQ(zdRenderState.cachedState, c.bump ? -1 : 5);
        EXPECT_EQ(zdRenderState.boundMaterial, c.bump ? nullptr : &Material(stone));
        EXPECT_EQ(memcmp(&other, &Material(glass), sizeof other), 0) << "only the shown material";
    }
}

// Lists, check boxes and radio buttons write into the shown material and stage.
TEST_F(EditMaterial, ListsAndSwitchesWriteIntoTheMaterial) {
    HWND dialog = Open(stone);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_MATERIAL_METHOD, 80)));
    EXPECT_EQ(Material(stone).shadingType, 137);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_MATERIAL_METHOD, 43)));
    EXPECT_EQ(Material(stone).shadingType, 100);

    // On stage 3 the texture list, the axis radios (X 0, Y 1, Z 2) and the environment check box
    // write only that stage's entries.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_MATERIAL_STAGE, 3)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(IDC_MATERIAL_TEXTURE, "env.tga")));
    EXPECT_EQ(Material(stone).textures[3], TextureIndex("env.tga"));
    EXPECT_EQ(Material(stone).textures[0], TextureIndex("base.tga")) << "stage 0 untouched";
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_ENVMAP_X)));
    EXPECT_EQ(Material(stone).envMapAxis[3], 0);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_ENVMAP_Y)));
    EXPECT_EQ(Material(stone).envMapAxis[3], 1);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_ENVMAP_Z)));
    EXPECT_EQ(Material(stone).envMapAxis[3], 2);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CheckBox(IDC_ENVMAP_ENABLE, true)));
    EXPECT_EQ(Material(stone).envMap[3], 1);
    EXPECT_EQ(Material(stone).envMap[0], 0);

    // Environment mapping of stage 0 makes the segments using the material turn their normals.
    ZD_SEGMENT& stoneSegment = model->segments[0];
    // stone's segment 0 gains ZD_SEGMENT_TURN_NORMALS when environment mapping is switched on for
    // stage 0 and loses it when it is switched off.
    EXPECT_FALSE(stoneSegment.flags & ZD_SEGMENT_TURN_NORMALS);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(IDC_MATERIAL_STAGE, 0)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CheckBox(IDC_ENVMAP_ENABLE, true)));
    EXPECT_TRUE(stoneSegment.flags & ZD_SEGMENT_TURN_NORMALS);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CheckBox(IDC_ENVMAP_ENABLE, false)));
    EXPECT_FALSE(stoneSegment.flags & ZD_SEGMENT_TURN_NORMALS);

    // Two sided writes 1 and 0.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CheckBox(IDC_TWO_SIDED, true)));
    EXPECT_EQ(Material(stone).twoSided, 1);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CheckBox(IDC_TWO_SIDED, false)));
    EXPECT_EQ(Material(stone).twoSided, 0);
}

// The typed shader names are taken by Close and when another material is chosen, not by the
// close box.
TEST_F(EditMaterial, ShaderNamesAreTakenByCloseAndBySwitching) {
    // Typed names stay in the edit boxes until the material changes or Close is pressed.
    HWND dialog = Open(stone);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_VERTEX_SHADER_NAME, "vs_one")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_PIXEL_SHADER_NAME, "ps_one")));
    EXPECT_STREQ(Material(stone).vertexShaderName, "") << "typing alone stores nothing";
    // Choosing glass stores stone's typed names first, then shows glass's own.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(IDC_MATERIAL_LIST, "glass")));
    EXPECT_STREQ(Material(stone).vertexShaderName, "vs_one");
    EXPECT_STREQ(Material(stone).pixelShaderName, "ps_one");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_VERTEX_SHADER_NAME).text, "vs_glass");

    // The close box drops the typed text, so glass keeps vs_glass.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_VERTEX_SHADER_NAME, "lost")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CloseBox()));
    HeadlessPump();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(editor.editMaterialDialog, nullptr);
    EXPECT_STREQ(Material(glass).vertexShaderName, "vs_glass");

    // With Close (IDOK) both typed names are taken, the empty pixel name as an empty string.
    dialog = Open(glass);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_VERTEX_SHADER_NAME, "kept")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_PIXEL_SHADER_NAME, "")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
    EXPECT_EQ(editor.editMaterialDialog, nullptr);
    EXPECT_STREQ(Material(glass).vertexShaderName, "kept");
    EXPECT_STREQ(Material(glass).pixelShaderName, "") << "an empty name names no shader";
}

// Edit name: OK takes at most 18 characters, Cancel nothing; an empty name would free the
// material's slot under its faces and is refused.
TEST_F(EditMaterial, EditNameRenamesTheMaterial) {
    HWND dialog = Open(stone);
    // The script runs when the name dialog opens; its first step checks the current name is shown.
    HeadlessScriptDialog(IDD_MATERIAL_NAME,
                         {HeadlessStep::Call([](HWND name) {
                              EXPECT_EQ(HeadlessReadControl(name, IDC_MATERIAL_NAME).text, "stone");
                          }),
                          HeadlessStep::SetTextOf(IDC_MATERIAL_NAME, "granite_with_a_long_name"),
                          HeadlessStep::PressOk()});
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_EDIT_MATERIAL_NAME)));
    // 24 typed characters are cut to the first 18, and the material list shows the new name.
    EXPECT_STREQ(Material(stone).name, "granite_with_a_lon");
    EXPECT_EQ(SelectedText(dialog, IDC_MATERIAL_LIST), "granite_with_a_lon");

    HeadlessScriptDialog(IDD_MATERIAL_NAME, {HeadlessStep::SetTextOf(IDC_MATERIAL_NAME, "other"),
                                             HeadlessStep::PressCancel()});
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_EDIT_MATERIAL_NAME)));
    EXPECT_STREQ(Material(stone).name, "granite_with_a_lon");

    // The empty name is refused with a box while the name dialog stays open, so the script presses
    // Cancel after OK to end it.
    HeadlessScriptDialog(IDD_MATERIAL_NAME, {HeadlessStep::SetTextOf(IDC_MATERIAL_NAME, ""),
                                             HeadlessStep::PressOk(), HeadlessStep::PressCancel()});
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_EDIT_MATERIAL_NAME)));
    EXPECT_STREQ(Material(stone).name, "granite_with_a_lon");
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "A material needs a name.");
}

// The Bump Wizard refuses textures that are not all different and stays open; then it loads the
// three textures again for stages 0, 1 (as a bump map) and 2 and sets up the material, the
// segments using it get coordinates for three stages, and Edit Material shows the result.
TEST_F(EditMaterial, BumpWizardSetsUpTheMaterial) {
    HWND dialog = Open(stone);
    // glass's stage texture names are kept to check it still names the same textures after the
    // wizard loads them again.
    const ZD_MATERIAL glassBefore = Material(glass);
    std::string glassNames[ZD_MATERIAL_STAGES];
    for (int stage = 0; stage < ZD_MATERIAL_STAGES; stage++)
        glassNames[stage] = zdTextures.textureTable[glassBefore.textures[stage]].name;
    HeadlessScriptDialog(IDD_BUMP_WIZARD,
                         {HeadlessStep::Call([](HWND wizard) {
                              EXPECT_EQ(SelectedText(wizard, IDC_BUMP_BASE_TEXTURE), "base.tga");
                              const HeadlessControl methods =
                                  HeadlessReadControl(wizard, IDC_BUMP_METHOD);
                              ASSERT_EQ(methods.items.size(), 20u);
                              EXPECT_EQ(methods.selection, 0);
                              EXPECT_EQ(methods.items[19], "(19) FOG_LIGHTMAP_ADD_BUMP_ADD");
                          }),
                          HeadlessStep::SelectEntry(IDC_BUMP_BASE_TEXTURE, "base.tga"),
                          HeadlessStep::SelectEntry(IDC_BUMP_BUMP_TEXTURE, "base.tga"),
                          HeadlessStep::SelectEntry(IDC_BUMP_ENVIRONMENT_TEXTURE, "env.tga"),
                          HeadlessStep::PressOk(), // refused: still open
                          HeadlessStep::SelectEntry(IDC_BUMP_BUMP_TEXTURE, "bump.tga"),
                          HeadlessStep::SelectIndex(IDC_BUMP_METHOD, 4), HeadlessStep::PressOk()});
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_BUMP_WIZARD)));
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "You must have unique textures for each stage.");
    EXPECT_EQ(HeadlessBoxes()[0].owner, nullptr);

    const ZD_MATERIAL& m = Material(stone);
    EXPECT_EQ(m.shadingType, 100) << "RGBTEX_BUMP_ADD";
    const char* names[3] = {"base.tga", "bump.tga", "env.tga"};
    const int formats[3] = {ZD_TEXFMT_RGB_565, ZD_TEXFMT_BUMPMAP_U8V8, ZD_TEXFMT_RGB_565};
    for (int stage = 0; stage < 3; stage++) {
        SCOPED_TRACE(stage);
        ASSERT_GE(m.textures[stage], 0);
        const ZD_TEXTURE& texture = zdTextures.textureTable[m.textures[stage]];
        ASSERT_NE(texture.name, nullptr);
        EXPECT_STREQ(texture.name, names[stage]);
        EXPECT_EQ(texture.stage, stage);
        EXPECT_EQ(texture.format, formats[stage]);
        EXPECT_EQ(m.envMap[stage], stage == 2 ? 1 : 0);
    }
    EXPECT_EQ(m.envMapAxis[2], 2);
    // Bump scale 1 and the identity matrix are set.
    EXPECT_FLOAT_EQ(m.bumpScale, 1.0f);
    const float identity[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(m.bumpMatrix[i], identity[i]);
    // glass follows its reloaded textures to their new indices; nothing else of it changed
    ZD_MATERIAL glassAfter = Material(glass);
    // Each of glass's stage indices is checked by name, then set back to its old value so memcmp
    // can show nothing else changed; glass's stage 0 (bump.tga) now shares the index stone uses on
    // stage 1.
    for (int stage = 0; stage < ZD_MATERIAL_STAGES; stage++) {
        EXPECT_STREQ(zdTextures.textureTable[glassAfter.textures[stage]].name,
                     glassNames[stage].c_str());
        glassAfter.textures[stage] = glassBefore.textures[stage];
    }
    EXPECT_EQ(Material(glass).textures[0], m.textures[1]);
    EXPECT_EQ(memcmp(&glassAfter, &glassBefore, sizeof glassAfter), 0);

    // Three stages give two extra coordinate sets on stone's segment, while glass's segment gets
    // none; at scale 1 the stage-2 set copies the face's own u.
    EXPECT_EQ(model->segments[0].extraUVCount, 2) << "three stages";
    EXPECT_EQ(editor.multitextureSingle, 1);
    EXPECT_EQ(editor.multitextureMaterial, stone);
    EXPECT_EQ(editor.multitextureStages, 3);
    EXPECT_FLOAT_EQ(editor.multitextureScale, 1.0f);
    EXPECT_EQ(model->segments[1].extraUVCount, 0) << "another material's segment";
    EXPECT_FLOAT_EQ(model->segments[0].extraUV[1][2], model->segments[0].faces[0].u[2]);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MATERIAL_METHOD).selection, 43);
    EXPECT_EQ(SelectedText(dialog, IDC_MATERIAL_TEXTURE), "base.tga");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_BUMP_FACTOR).position, 100);
}

// The Detail Wizard: base and detail for stages 0 and 1 with Z-axis mapping, coordinates eight
// times as fine, the environment map of stage 1 from its check box; Cancel changes nothing.
TEST_F(EditMaterial, DetailWizardSetsUpTheMaterial) {
    HWND dialog = Open(glass);
    const ZD_MATERIAL before = Material(glass);
    HeadlessScriptDialog(IDD_DETAIL_WIZARD,
                         {HeadlessStep::SelectEntry(IDC_DETAIL_DETAIL_TEXTURE, "detail.tga"),
                          HeadlessStep::PressCancel()});
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_DETAIL_WIZARD)));
    // Cancel must leave glass byte for byte as it was and add no coordinates.
    EXPECT_EQ(memcmp(&before, &Material(glass), sizeof before), 0);
    EXPECT_EQ(model->segments[1].extraUVCount, 0);

    HeadlessScriptDialog(
        IDD_DETAIL_WIZARD,
        {HeadlessStep::Call([](HWND wizard) {
             EXPECT_EQ(SelectedText(wizard, IDC_DETAIL_BASE_TEXTURE), "bump.tga");
             EXPECT_EQ(HeadlessReadControl(wizard, IDC_DETAIL_METHOD).items.size(), 12u);
         }),
         HeadlessStep::SelectEntry(IDC_DETAIL_BASE_TEXTURE, "detail.tga"),
         HeadlessStep::SelectEntry(IDC_DETAIL_DETAIL_TEXTURE, "detail.tga"),
         HeadlessStep::PressOk(), // refused
         HeadlessStep::SelectEntry(IDC_DETAIL_BASE_TEXTURE, "base.tga"),
         HeadlessStep::CheckBox(IDC_DETAIL_ENVMAP, true),
         HeadlessStep::SelectIndex(IDC_DETAIL_METHOD, 3), HeadlessStep::PressOk()});
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_DETAIL_WIZARD)));
    EXPECT_EQ(HeadlessBoxes().size(), 1u);
    const ZD_MATERIAL& m = Material(glass);
    EXPECT_EQ(m.shadingType, 110) << "GOURTEX_MODULATE";
    EXPECT_STREQ(zdTextures.textureTable[m.textures[0]].name, "base.tga");
    EXPECT_STREQ(zdTextures.textureTable[m.textures[1]].name, "detail.tga");
    EXPECT_EQ(zdTextures.textureTable[m.textures[1]].stage, 1);
    EXPECT_EQ(m.envMapAxis[0], 2);
    EXPECT_EQ(m.envMapAxis[1], 2);
    EXPECT_EQ(m.envMap[1], 1);
    // Two stages give one extra set, each coordinate eight times the face's own; the row holds the
    // three u values and then the three v values, so indices 2 and 5 are corner 2.
    const ZD_SEGMENT& segment = model->segments[1];
    ASSERT_EQ(segment.extraUVCount, 1);
    EXPECT_EQ(editor.multitextureMaterial, glass);
    EXPECT_EQ(editor.multitextureStages, 2);
    EXPECT_FLOAT_EQ(editor.multitextureScale, 8.0f);
    EXPECT_FLOAT_EQ(segment.extraUV[0][2], 8.0f * segment.faces[0].u[2]);
    EXPECT_FLOAT_EQ(segment.extraUV[0][5], 8.0f * segment.faces[0].v[2]);
    EXPECT_TRUE(segment.flags & ZD_SEGMENT_TURN_NORMALS) << "stage 0 stays environment-mapped";
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MATERIAL_METHOD).selection, 53);
}

// A texture whose file is gone cannot be loaded again: the wizard says so and ends, the
// material keeps its set-up and the dialog still lists what the table holds.
TEST_F(EditMaterial, AWizardTextureThatFailsToLoadIsReported) {
    HWND dialog = Open(stone);
    const ZD_MATERIAL before = Material(stone);
    // env.tga's file is removed before the wizard tries to load it again.
    fs::remove(folder + "/env.tga");
    HeadlessScriptDialog(IDD_BUMP_WIZARD,
                         {HeadlessStep::SelectEntry(IDC_BUMP_BASE_TEXTURE, "base.tga"),
                          HeadlessStep::SelectEntry(IDC_BUMP_BUMP_TEXTURE, "bump.tga"),
                          HeadlessStep::SelectEntry(IDC_BUMP_ENVIRONMENT_TEXTURE, "env.tga"),
                          HeadlessStep::PressOk()});
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_BUMP_WIZARD)));
    // One box, captioned Bump Wizard, and nothing of the set-up is applied.
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].caption, "Bump Wizard");
    const ZD_MATERIAL& m = Material(stone);
    EXPECT_EQ(m.shadingType, before.shadingType);
    EXPECT_EQ(m.envMap[2], 0);
    EXPECT_EQ(model->segments[0].extraUVCount, 0);
    // Stages 2 and scale 4 are the values left from before the wizard ran.
    EXPECT_EQ(editor.multitextureStages, 2) << "nothing applied";
    EXPECT_FLOAT_EQ(editor.multitextureScale, 4.0f);
    // The table's entry for env.tga stays, and each texture stone names still has a name.
    EXPECT_GE(TextureIndex("env.tga"), 0) << "the old texture stays";
    for (int32_t texture : m.textures) EXPECT_NE(zdTextures.textureTable[texture].name, nullptr);
    EXPECT_EQ(SelectedText(dialog, IDC_MATERIAL_TEXTURE), "base.tga");
}

// The dialog follows textures and models that arrive while it is open: a background image and a
// model opened through File > Open (which shows the opened model's material, not the light
// icon's).
TEST_F(EditMaterial, IsFilledAgainWhenTexturesOrModelsArrive) {
    HWND dialog = Open(glass);
    // The texture list grows by one when a background image is chosen in the background dialog.
    const size_t textures = HeadlessReadControl(dialog, IDC_MATERIAL_TEXTURE).items.size();
    const std::string sky = folder + "/sky.tga";
    WriteTga(sky, {0, 0, 255, 255});
    Command(IDM_BACKGROUND_PROPERTIES);
    HeadlessAnswerNextChooser(sky);
    ASSERT_TRUE(HeadlessDo(sceneView.backgroundDialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    ASSERT_GE(sceneView.backgroundTexture, 0);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MATERIAL_TEXTURE).items.size(), textures + 1);

    // Stage 3 is set to show that opening another model resets it to 0.
    editor.currentStage = 3;
    const std::string second = (fs::path(TestFolder()) / "second").string();
    fs::create_directories(second);
    HeadlessAnswerNextChooser(WriteModel(second));
    Command(IDM_OPEN);
    // After File > Open the current material is that of the new model's first face, so the list
    // shows stone, not the light icon's material.
    EXPECT_EQ(editor.currentMaterial, CurrentModel()->segments[0].faces[0].material);
    EXPECT_EQ(editor.currentStage, 0);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_MATERIAL_STAGE).selection, 0);
    EXPECT_EQ(SelectedText(dialog, IDC_MATERIAL_LIST), "stone");
}

} // namespace
