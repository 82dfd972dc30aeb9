// The level's own dialogs in the running editor: Level Of Detail Settings (sliders that move the
// level-of-detail distances at once).
#include <gtest/gtest.h>

#include <string>

#include "level/instance_drawing.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/lod_settings.h"

namespace {

class LevelDialogsTest : public TerrainEditorTest {
  protected:
    void SetUp() override {
        for (float& d : lodDistances) d = 0;
        TerrainEditorTest::SetUp();
    }
    void TearDown() override {
        TerrainEditorTest::TearDown();
        for (float& d : lodDistances) d = 0;
    }
};

constexpr int kSliders[4] = {IDC_LOD1_SLIDER, IDC_LOD2_SLIDER, IDC_LOD3_SLIDER, IDC_LOD4_SLIDER};
constexpr int kLabels[4] = {IDC_LOD1_LABEL, IDC_LOD2_LABEL, IDC_LOD3_LABEL, IDC_LOD4_LABEL};

// Distances set elsewhere, as the dialog shows them when it opens: a quarter of each, cut to a
// whole position and held inside the slider's range, and the distance itself as a whole number.
TEST_F(LevelDialogsTest, OpeningShowsEachDistanceAsSliderAndLabel) {
    struct Case {
        float distance;
        int position;
        const char* label;
    };
    const Case cases[4] = {{1001, 250, "1001"}, {0, 0, "0"}, {65532, 16383, "65532"},
                           {90000, 16383, "90000"}};
    for (int k = 0; k < 4; ++k) lodDistances[k] = cases[k].distance;
    Command(IDM_LOD_SETTINGS);
    HWND dialog = terrainEditor.lodSettingsDialog;
    ASSERT_NE(dialog, nullptr);
    for (int k = 0; k < 4; ++k) {
        const HeadlessControl slider = HeadlessReadControl(dialog, kSliders[k]);
        EXPECT_EQ(slider.rangeMin, 0) << k;
        EXPECT_EQ(slider.rangeMax, LOD_SLIDER_HIGH) << k;
        EXPECT_EQ(slider.position, cases[k].position) << k;
        EXPECT_EQ(HeadlessReadControl(dialog, kLabels[k]).text, cases[k].label) << k;
        EXPECT_EQ(lodDistances[k], cases[k].distance) << "opening changes nothing";
    }
}

// Each slider sets its own distance at once, four per position, whatever the others hold: the
// four are not kept in order.
TEST_F(LevelDialogsTest, ASliderSetsItsDistanceAtOnceAndAlone) {
    Command(IDM_LOD_SETTINGS);
    HWND dialog = terrainEditor.lodSettingsDialog;
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int row, position;
        float distance;
        const char* label;
    };
    const Case cases[] = {{0, 16383, 65532, "65532"}, {1, 250, 1000, "1000"}, {2, 1, 4, "4"},
                          {3, 0, 0, "0"},             {1, 0, 0, "0"},         {3, 7, 28, "28"}};
    float expected[4] = {0, 0, 0, 0};
    for (const Case& c : cases) {
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(kSliders[c.row], c.position)));
        expected[c.row] = c.distance;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(lodDistances[k], expected[k]) << "after row " << c.row << ": " << k;
        EXPECT_EQ(HeadlessReadControl(dialog, kLabels[c.row]).text, c.label);
    }
    EXPECT_GT(lodDistances[0], lodDistances[2]);
}

// The command opens one dialog; OK closes it and forgets it, and the distances stay for the
// next opening.
TEST_F(LevelDialogsTest, TheLodDialogExistsOnceAndOkKeepsTheDistances) {
    Command(IDM_LOD_SETTINGS);
    HWND dialog = terrainEditor.lodSettingsDialog;
    ASSERT_NE(dialog, nullptr);
    Command(IDM_LOD_SETTINGS);
    EXPECT_EQ(terrainEditor.lodSettingsDialog, dialog) << "one dialog";
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(IDC_LOD2_SLIDER, 300)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
    EXPECT_EQ(terrainEditor.lodSettingsDialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(lodDistances[1], 1200.0f);
    Command(IDM_LOD_SETTINGS);
    HWND again = terrainEditor.lodSettingsDialog;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(HeadlessReadControl(again, IDC_LOD2_SLIDER).position, 300);
    EXPECT_EQ(HeadlessReadControl(again, IDC_LOD2_LABEL).text, "1200");
}

} // namespace
