// The texture, multitexturing, sprite and progressive-mesh dialogs as Qt shows them
// (offscreen), each filled from tables made here, photographed beside the test output and
// checked to show those values.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <string>

#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "zdtest/dialog_photograph.h"
#include "zdtest/zdo_builder.h"
#include "tools/morvane/edit_textures.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/multitexturing.h"
#include "tools/morvane/progressive_mesh_dialog.h"
#include "tools/morvane/sprite_dialog.h"

namespace {

// The current text of each drop-down list of the dialog, in the order Qt holds them.
std::vector<std::string> ComboTexts(HWND dialog) {
    std::vector<std::string> texts;
    // findChildren searches the whole widget tree, so drop-downs inside nested group widgets count
    // too; a drop-down with no items adds an empty string.
    for (QComboBox* c : QtWidgetOf(dialog)->findChildren<QComboBox*>())
        texts.push_back(c->currentText().toStdString());
    return texts;
}

// Only whole-string equality counts, so "lamp" is not found in a list holding only "lamp.tga".
bool HoldsText(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Each test starts on the Qt backend with fresh editor state, a freshly tracked memory pool and
// three material slots named "stone", "" and "lamp"; the test itself sets the editor variables and
// opens one dialog from the registered resources.
class TextureDialogsOnQt : public testing::Test {
  protected:
    void SetUp() override {
        InstallQtBackend();
        InitObjectEditorState();
        module = ZdRegisterModule("morvane-texture-dialogs-qt", MorvaneResources());
        ZD_MemInit();
        ZD_InitMaterials(3);
        const char* names[3] = {"stone", "", "lamp"}; // a free slot between them
        for (int m = 0; m < 3; m++) ZD_SetMaterialName(&zdMaterials.materials[m], names[m]);
    }
    void TearDown() override {
        // Only handles still set are destroyed, so a test that opened one dialog leaves the other
        // three null and untouched.
        for (HWND* handle : {&editor.editMultitexturingDialog, &editor.editTexturesDialog,
                             &editor.spriteDialog, &editor.progressiveMeshDialog})
            if (*handle) DestroyWindow(*handle);
        if (object) ZD_FreeObject(object);
        Settle();
        InitObjectEditorState();
        ZD_FreeMaterials();
        ZDGFX_FreeAllTextures();
        // Every block taken from the tracked pool since SetUp must be gone by now, after the
        // dialogs, object, materials and textures have all been freed.
        EXPECT_EQ(ZD_MemBlockCount(), 0);
        ZD_MemShutdown();
    }
    HINSTANCE module = nullptr;
    ZD_OBJECT* object = nullptr;
};

TEST_F(TextureDialogsOnQt, EditMultitexturing) {
    // Material 2 is "lamp", past the unnamed slot, so the material drop-down must show "lamp";
    // three stages appear as "3" and the scale of 8 as "8.00", with two decimals.
    editor.currentMaterial = 2;
    editor.multitextureStages = 3;
    editor.multitextureScale = 8.0f;
    editor.editMultitexturingDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_MULTITEXTURING), nullptr, MultitexturingDlgProc);
    const DialogShot shot = Photograph(editor.editMultitexturingDialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    const std::vector<std::string> combos = ComboTexts(editor.editMultitexturingDialog);
    EXPECT_TRUE(HoldsText(combos, "lamp")) << shot.png;
    EXPECT_TRUE(HoldsText(combos, "3")) << shot.png;
    QLineEdit* scale = QtWidgetOf(editor.editMultitexturingDialog)->findChild<QLineEdit*>();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->text().toStdString(), "8.00");
}

TEST_F(TextureDialogsOnQt, EditTextures) {
    // Four texture slots hold three names; setting stage, format and multitexture flag straight in
    // the table on "bump.tga" must come through as the drop-downs "1" and "(15) BUMPMAP_U8V8".
    ZDGFX_InitTextures(4);
    for (const char* name : {"stone.tga", "lamp.tga", "bump.tga"}) ZD_AllocateTextureSlot(name);
    editor.currentTexture = ZD_FindTexture("bump.tga");
    zdTextures.textureTable[editor.currentTexture].stage = 1;
    zdTextures.textureTable[editor.currentTexture].format = 15;
    zdTextures.textureTable[editor.currentTexture].multiTexture = 1;
    editor.editTexturesDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_EDIT_TEXTURES), nullptr, EditTexturesDlgProc);
    const DialogShot shot = Photograph(editor.editTexturesDialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    const std::vector<std::string> combos = ComboTexts(editor.editTexturesDialog);
    for (const char* text : {"bump.tga", "1", "(15) BUMPMAP_U8V8"})
        EXPECT_TRUE(HoldsText(combos, text)) << text << " " << shot.png;
}

TEST_F(TextureDialogsOnQt, ReplaceSegmentWithSprite) {
    ZdoObject file;
    file.segments = {ZdoGridSegment("hull", 1, 1), ZdoGridSegment("lantern", 1, 1)};
    // Materials and textures are skipped when the object is built, so it adds nothing to the
    // tables made in SetUp; only its segment names reach the dialog.
    object = ZdoLoadObject(file, ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
    ASSERT_NE(object, nullptr);
    // Putting the object in file slot 0 lets the dialog list its segments, where segment 1 is
    // "lantern".
    sceneView.objectFiles[0] = {OBJECT_FILE_OBJECT, "SHIP.ZDO", object, 0};
    editor.spriteMaterial = 2;
    editor.spriteSegment = 1;
    editor.spriteScale = 2.0f;
    editor.spriteDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_REPLACE_WITH_SPRITE), nullptr, MakeSPR);
    const DialogShot shot = Photograph(editor.spriteDialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    const std::vector<std::string> combos = ComboTexts(editor.spriteDialog);
    EXPECT_TRUE(HoldsText(combos, "lamp")) << shot.png;
    EXPECT_TRUE(HoldsText(combos, "lantern")) << shot.png;
    QLineEdit* scale = QtWidgetOf(editor.spriteDialog)->findChild<QLineEdit*>();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->text().toStdString(), "2.00");
}

TEST_F(TextureDialogsOnQt, ProgressiveMeshOptions) {
    // A factor of 0.35 must come out as the slider position 35.
    zdRenderState.lodFactor = 0.35f;
    editor.progressiveMeshDialog = CreateDialog(module, MAKEINTRESOURCE(IDD_PROGRESSIVE_MESH),
                                                nullptr, ProgressiveMeshDlgProc);
    const DialogShot shot = Photograph(editor.progressiveMeshDialog);
    // The shared factor is put back to 1.0 straight after the photograph, before any check runs,
    // so the tests that follow start from 1.0.
    zdRenderState.lodFactor = 1.0f;
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    EXPECT_EQ(SliderValues(editor.progressiveMeshDialog), std::vector<int>{35}) << shot.png;
}

} // namespace
