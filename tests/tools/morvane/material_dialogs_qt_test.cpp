// The Edit Material dialog, its name dialog and the two wizards as Qt shows them (offscreen),
// filled from tables made here, photographed beside the test output and checked to show those
// values. The modal dialogs are made modeless for their picture: the same template and procedure.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <cstring>
#include <string>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_table.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/morvane_resources.h"
#include "zdtest/dialog_photograph.h"

namespace {

// The current text of each drop-down list of the dialog, in the order Qt holds them.
std::vector<std::string> ComboTexts(HWND dialog) {
    // findChildren searches recursively by default, so drop-down lists nested inside group boxes
    // or other child widgets are collected too.
    std::vector<std::string> texts;
    for (QComboBox* c : QtWidgetOf(dialog)->findChildren<QComboBox*>())
        texts.push_back(c->currentText().toStdString());
    return texts;
}

// Matches whole strings only and ignores position, so a test needs no knowledge of which list
// shows which value, only that some list shows it.
bool HoldsText(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Collects every line edit's text the same way; the tests look here for the shader names and the
// material name.
std::vector<std::string> EditTexts(HWND dialog) {
    std::vector<std::string> texts;
    for (QLineEdit* e : QtWidgetOf(dialog)->findChildren<QLineEdit*>())
        texts.push_back(e->text().toStdString());
    return texts;
}

// Each test gets two materials and three named textures, with material 1 ("glass") current and
// filled with distinct values, so a picture or check can tell which field shows which value.
class MaterialDialogsOnQt : public testing::Test {
  protected:
    void SetUp() override {
        InstallQtBackend();
        InitObjectEditorState();
        module = ZdRegisterModule("morvane-material-dialogs-qt", MorvaneResources());
        // Memory is started before any material or texture allocation, so the block count checked
        // in TearDown covers everything this fixture allocates.
        ZD_MemInit();
        ZD_InitMaterials(2);
        ZD_MATERIAL& glass = zdMaterials.materials[1];
        ZD_SetMaterialName(&zdMaterials.materials[0], "stone");
        ZD_SetMaterialName(&glass, "glass");
        glass.shadingType = 100;
        // Each channel gets a different value, so a slider showing the wrong channel fails its
        // check.
        const float colour[4] = {200, 120, 40, 180};
        memcpy(glass.colour, colour, sizeof colour);
        const float specular[4] = {10, 20, 30, 60};
        memcpy(glass.specular, specular, sizeof specular);
        glass.specularPower = 32;
        // Slider expectations scale these by a hundred: 0.5 gives 50, and the matrix below gives
        // 25, -150, 75 and -200.
        glass.bumpScale = 0.5f;
        const float bump[4] = {0.25f, -1.5f, 0.75f, -2.0f};
        memcpy(glass.bumpMatrix, bump, sizeof bump);
        glass.envMap[0] = 1;
        glass.envMapAxis[0] = 1;
        // Index 1 in the texture table built below is "bump.tga", the name the EditMaterial test
        // expects in a list.
        glass.textures[0] = 1;
        ZD_SetMaterialVertexShader(&glass, "vs_glass");
        ZD_SetMaterialPixelShader(&glass, "ps_glass");
        // Named textures without images are enough for the lists.
        ZDGFX_InitTextures(3);
        const char* names[3] = {"base.tga", "bump.tga", "env.tga"};
        for (int t = 0; t < 3; t++) {
            // Names are copied into ZD_MALLOC blocks, so they are part of the block count that
            // TearDown expects back at zero.
            char* name = (char*)ZD_MALLOC(strlen(names[t]) + 1);
            strcpy(name, names[t]);
            zdTextures.textureTable[t].name = name;
        }
        // Points the dialogs at "glass" rather than "stone".
        editor.currentMaterial = 1;
    }
    void TearDown() override {
        // Covers both the edit dialog kept in editor state and the one made by Make; the null and
        // IsWindow checks skip a handle that was never made or is already gone.
        for (HWND dialog : {editor.editMaterialDialog, other})
            if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        Settle();
        // Clears editor state again so the next test does not start with this test's dialog
        // handle.
        InitObjectEditorState();
        ZD_FreeMaterials();
        ZDGFX_FreeAllTextures();
        EXPECT_EQ(ZD_MemBlockCount(), 0);
        ZD_MemShutdown();
    }
    // Keeping the handle in `other` lets TearDown destroy it whichever wizard or dialog the test
    // made.
    HWND Make(int id, DLGPROC procedure) {
        other = CreateDialog(module, MAKEINTRESOURCE(id), nullptr, procedure);
        ShowWindow(other, SW_SHOW);
        return other;
    }
    HINSTANCE module = nullptr;
    HWND other = nullptr;
};

TEST_F(MaterialDialogsOnQt, EditMaterial) {
    // Stored in editor state rather than `other`, so TearDown destroys it through that field.
    editor.editMaterialDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_EDIT_MATERIAL), nullptr, EditMaterialDlgProc);
    const DialogShot shot = Photograph(editor.editMaterialDialog);
    EXPECT_GT(shot.image.width(), 500);
    // Requiring many distinct colours rejects a blank or single-colour picture; the PNG path is
    // printed so a failure can be inspected.
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    // Bump values show a hundred times their value.
    ExpectSliders(editor.editMaterialDialog,
                  {SLIDER(IDC_MATERIAL_RED, 200), SLIDER(IDC_MATERIAL_GREEN, 120),
                   SLIDER(IDC_MATERIAL_BLUE, 40), SLIDER(IDC_MATERIAL_ALPHA, 180),
                   SLIDER(IDC_SPECULAR_RED, 10), SLIDER(IDC_SPECULAR_GREEN, 20),
                   SLIDER(IDC_SPECULAR_BLUE, 30), SLIDER(IDC_SPECULAR_ALPHA, 60),
                   SLIDER(IDC_SPECULAR_POWER, 32), SLIDER(IDC_BUMP_FACTOR, 50),
                   SLIDER(IDC_BUMP_MATRIX_00, 25), SLIDER(IDC_BUMP_MATRIX_01, -150),
                   SLIDER(IDC_BUMP_MATRIX_10, 75), SLIDER(IDC_BUMP_MATRIX_11, -200)});
    const std::vector<std::string> combos = ComboTexts(editor.editMaterialDialog);
    for (const char* text : {"glass", "bump.tga", "0", "(43) RGBTEX_BUMP_ADD"})
        EXPECT_TRUE(HoldsText(combos, text)) << text << " " << shot.png;
    const std::vector<std::string> edits = EditTexts(editor.editMaterialDialog);
    EXPECT_TRUE(HoldsText(edits, "vs_glass"));
    EXPECT_TRUE(HoldsText(edits, "ps_glass"));
}

TEST_F(MaterialDialogsOnQt, EditMaterialName) {
    const DialogShot shot = Photograph(Make(IDD_MATERIAL_NAME, EditMaterialNameDlgProc));
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    EXPECT_TRUE(HoldsText(EditTexts(other), "glass")) << shot.png;
}

TEST_F(MaterialDialogsOnQt, BumpWizard) {
    // Points material 1's third texture slot at table entry 2, "env.tga", which the wizard is then
    // expected to list.
    zdMaterials.materials[1].textures[2] = 2;
    const DialogShot shot = Photograph(Make(IDD_BUMP_WIZARD, BumpWizardDlgProc));
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    const std::vector<std::string> combos = ComboTexts(other);
    // Exactly four lists are expected here and three in the detail wizard, so an extra or missing
    // list fails before the text checks.
    ASSERT_EQ(combos.size(), 4u);
    for (const char* text : {"bump.tga", "base.tga", "env.tga", "(0) GOURTEX_BUMP_ADD"})
        EXPECT_TRUE(HoldsText(combos, text)) << text << " " << shot.png;
}

TEST_F(MaterialDialogsOnQt, DetailWizard) {
    const DialogShot shot = Photograph(Make(IDD_DETAIL_WIZARD, DetailWizardDlgProc));
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    const std::vector<std::string> combos = ComboTexts(other);
    ASSERT_EQ(combos.size(), 3u);
    for (const char* text : {"bump.tga", "base.tga", "(0) GOURTEX_SPEC_ADD"})
        EXPECT_TRUE(HoldsText(combos, text)) << text << " " << shot.png;
}

} // namespace
