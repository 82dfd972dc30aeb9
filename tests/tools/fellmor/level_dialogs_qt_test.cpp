// The level's own sheets and dialogs as Qt shows them (offscreen): each is made with values of
// its own, photographed and written as a PNG beside the test output, and checked to show them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "engine/core/memory.h"
#include "engine/math/math_table.h"
#include "level/drawing/instance_drawing.h"
#include "level/level_state.h"
#include "level/objects/level_settings.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/level_dialogs.h"
#include "tools/fellmor/lod_settings.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/terrain_properties.h"
#include "zdtest/dialog_photograph.h"
#include "zdtest/test_folder.h"

namespace {

// Each test makes one dialog from the registered fellmor resources, reading its values from the
// shared level and editor state, and keeps its handle in `dialog` so TearDown can remove it.
class LevelDialogsOnQt : public testing::Test {
  protected:
    // The Qt backend is installed before the module is registered and before any dialog is made
    // from it; the level and editor state start reset, so each test sees only the values it sets.
    void SetUp() override {
        InstallQtBackend();
        ZD_MemInit();
        ZD_InstallMathSet(false);
        module = ZdRegisterModule("fellmor-level-dialogs-qt", FellmorResources());
        ResetLevelState();
        ResetTerrainEditorState();
    }
    void TearDown() override {
        // The IsWindow check skips a dialog that has already closed. Settle() runs before the
        // state is reset, and the current folder goes back to the test folder before memory is
        // shut down.
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        Settle();
        ResetLevelState();
        ResetTerrainEditorState();
        SetCurrentDirectory(TestFolder().c_str());
        ZD_MemShutdown();
    }
    // Searches every descendant of type W under the Qt widget behind the handle and needs an exact
    // text match. It returns true at the first match and false if none matches.
    template <class W> static bool ShowsText(HWND dialog, const char* text) {
        for (W* w : QtWidgetOf(dialog)->findChildren<W*>())
            if (w->text() == text) return true;
        return false;
    }
    HINSTANCE module = nullptr;
    HWND dialog = nullptr;
};

TEST_F(LevelDialogsOnQt, LodSettings) {
    // The quarter is cut to a whole position: 1001 gives 250.25, shown at 250, and 65532 gives
    // exactly 16383. The labels show each distance itself.
    const float distances[4] = {1001, 4000, 20000, 65532};
    std::copy(distances, distances + 4, lodDistances);
    dialog = CreateDialog(module, MAKEINTRESOURCE(IDD_LOD_SETTINGS), nullptr, LodSettingsDlgProc);
    const DialogShot shot = Photograph(dialog);
    // More than four colours means the rendering is not blank or flat. The PNG path is printed
    // with a failure, so the picture can be looked at.
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    for (const char* label : {"1001", "4000", "20000", "65532"})
        EXPECT_TRUE(ShowsText<QLabel>(dialog, label)) << label;
    // The distances show as a quarter of their value.
    ExpectSliders(dialog, {SLIDER(IDC_LOD1_SLIDER, 250), SLIDER(IDC_LOD2_SLIDER, 1000),
                           SLIDER(IDC_LOD3_SLIDER, 5000), SLIDER(IDC_LOD4_SLIDER, 16383)});
}

TEST_F(LevelDialogsOnQt, LensFlare) {
    LENS_FLARE& flare = levelSettings.lensFlare;
    // Only slot 2 is filled, and lensFlareNumber is 2, so the dialog must open on that slot to
    // show these values. "   3.500" is 3.5 padded to eight characters, and -2500.000 needs nine.
    snprintf(flare.textureNames[2], sizeof flare.textureNames[2], "halo.tga");
    flare.scales[2] = 3.5f;
    flare.distances[2] = 0.6f;
    flare.sunLocation[0] = 1000;
    flare.sunLocation[1] = 4000;
    flare.sunLocation[2] = -2500;
    flare.enable = 1;
    terrainEditor.lensFlareNumber = 2;
    dialog = CreateDialog(module, MAKEINTRESOURCE(IDD_LENS_FLARE), nullptr, LensFlareDlgProc);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    EXPECT_TRUE(ShowsText<QLineEdit>(dialog, "halo.tga"));
    EXPECT_TRUE(ShowsText<QLineEdit>(dialog, "   3.500"));
    EXPECT_TRUE(ShowsText<QLineEdit>(dialog, "-2500.000"));
    QComboBox* list = QtWidgetOf(dialog)->findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    // The list holds eight flare numbers, and the current one is the slot chosen above.
    EXPECT_EQ(list->count(), 8);
    EXPECT_EQ(list->currentText(), "2");
    bool enabled = false;
    for (QCheckBox* box : QtWidgetOf(dialog)->findChildren<QCheckBox*>())
        if (box->text() == "Enable") enabled = box->isChecked();
    EXPECT_TRUE(enabled);
}

TEST_F(LevelDialogsOnQt, LevelProperties) {
    LEVEL_SETTINGS& s = levelSettings;
    // A music type of LEVEL_MUSIC_FILE must show as the checked "MP3 Music" radio button, and the
    // CD track 3 shows as the text "3" in its own edit field.
    s.musicType = LEVEL_MUSIC_FILE;
    s.cdTrack = 3;
    snprintf(s.musicFile, sizeof s.musicFile, "valley.mp3");
    s.detailTexturing = 1;
    s.detailScale = 8;
    snprintf(s.screenshot, sizeof s.screenshot, "valley.jpg");
    snprintf(s.longName, sizeof s.longName, "The Green Valley");
    snprintf(s.author, sizeof s.author, "Fellmoor team");
    snprintf(s.description, sizeof s.description, "Rolling hills around a lake.");
    dialog = CreateDialog(module, MAKEINTRESOURCE(IDD_LEVEL_PROPERTIES), nullptr,
                          LevelPropertiesDlgProc);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    for (const char* text : {"valley.mp3", "valley.jpg", "The Green Valley", "Fellmoor team", "3"})
        EXPECT_TRUE(ShowsText<QLineEdit>(dialog, text)) << text;
    bool mp3 = false;
    for (QRadioButton* b : QtWidgetOf(dialog)->findChildren<QRadioButton*>())
        if (b->text() == "MP3 Music") mp3 = b->isChecked();
    EXPECT_TRUE(mp3);
}

TEST_F(LevelDialogsOnQt, TerrainProperties) {
    LEVEL_SETTINGS& s = levelSettings;
    // Scales and radius show as edit text. The fog colour bytes show as they are on both labels
    // and sliders, while near and far sliders sit at a quarter: 2000 gives 500, 30000 gives 7500.
    s.tileScale = 512;
    s.heightScale = 24;
    s.visibilityRadius = 48;
    s.fogRed = 180;
    s.fogGreen = 200;
    s.fogBlue = 230;
    s.fogEnable = 1;
    s.fogNear = 2000;
    s.fogFar = 30000;
    dialog = CreateDialog(module, MAKEINTRESOURCE(IDD_TERRAIN_PROPERTIES), nullptr,
                          TerrainPropertiesDlgProc);
    const DialogShot shot = Photograph(dialog);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    for (const char* text : {"512", "24", "48"})
        EXPECT_TRUE(ShowsText<QLineEdit>(dialog, text)) << text;
    for (const char* label : {"180", "200", "230", "2000", "30000"})
        EXPECT_TRUE(ShowsText<QLabel>(dialog, label)) << label;
    ExpectSliders(dialog, {SLIDER(IDC_TERRAIN_FOG_RED, 180), SLIDER(IDC_TERRAIN_FOG_GREEN, 200),
                           SLIDER(IDC_TERRAIN_FOG_BLUE, 230), SLIDER(IDC_TERRAIN_FOG_NEAR, 500),
                           SLIDER(IDC_TERRAIN_FOG_FAR, 7500)});
}

} // namespace
