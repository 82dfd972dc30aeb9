// The Background Properties and Fog Properties dialogs through the headless user: what they
// show, what their trackbars, buttons and the image chooser change, and how they close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "zdtest/test_folder.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/scene_view/background_fog.h"

namespace {

// The driver's texture loading, faked: "good" images load as texture 7, others fail.
std::vector<std::string> loaded;
std::vector<int> freed;
// Records every name asked for, then returns 7 for any name containing "good" and -4 for any
// other. For example, ".../good.jpg" gives 7, and ".../broken.jpg" gives -4, which the dialog
// stores as a background texture of -1 and reports in a box.
int FakeLoadTexture(const char* name) {
    loaded.push_back(name);
    return std::string(name).find("good") != std::string::npos ? 7 : -4;
}
// Only records the index. The chooser test expects exactly {7} here after its second choice, so
// the dialog must release the old texture before loading the next.
void FakeFreeTexture(int index) {
    freed.push_back(index);
}

// Each test runs against a freshly reset headless user and editor state, with the driver's texture
// load and free replaced by the fakes above. TearDown puts everything back so later suites see the
// real driver.
class BackgroundFogDialogs : public testing::Test {
  protected:
    void SetUp() override {
        HeadlessReset();
        InitObjectEditorState();
        module = ZdRegisterModule("morvane-background-test", MorvaneResources());
        // The whole table is copied before two of its pointers are overwritten. TearDown restores
        // the copy; without it, later tests would still call the fakes.
        savedDriver = zdDriver;
        zdDriver.ZDGFX_LoadTexture = FakeLoadTexture;
        zdDriver.ZDGFX_FreeTexture = FakeFreeTexture;
        // These vectors are namespace globals and outlive a test, so they are emptied for each
        // one.
        loaded.clear();
        freed.clear();
    }
    void TearDown() override {
        // A dialog closed with OK has already cleared its handle. Only a test that stopped early
        // leaves one here to destroy.
        if (sceneView.backgroundDialog) DestroyWindow(sceneView.backgroundDialog);
        if (sceneView.fogDialog) DestroyWindow(sceneView.fogDialog);
        zdDriver = savedDriver;
        HeadlessCheckScriptsUsed();
        InitObjectEditorState();
    }
    HWND OpenBackground() {
        // The handle goes into sceneView because the dialog's own code clears
        // sceneView.backgroundDialog when OK closes it.
        sceneView.backgroundDialog =
            CreateDialog(module, MAKEINTRESOURCE(IDD_BACKGROUND), nullptr, BackgroundDlgProc);
        return sceneView.backgroundDialog;
    }
    HWND OpenFog() {
        sceneView.fogDialog = CreateDialog(module, MAKEINTRESOURCE(IDD_FOG_PROPERTIES), nullptr,
                                           FogPropertiesDlgProc);
        return sceneView.fogDialog;
    }
    HINSTANCE module = nullptr;
    ZD_DRIVER_TABLE savedDriver;
};

TEST_F(BackgroundFogDialogs, BackgroundShowsAndSetsTheClearColour) {
    // The channels are 10, 20 and 30, so channel c is expected at 10 * (c + 1) in the loop below,
    // both as a trackbar position and as label text.
    sceneView.backgroundColor[0] = 10, sceneView.backgroundColor[1] = 20,
    sceneView.backgroundColor[2] = 30;
    snprintf(sceneView.backgroundTextureName, sizeof(sceneView.backgroundTextureName),
             "C:\\SKY.JPG");
    HWND dialog = OpenBackground();
    ASSERT_NE(dialog, nullptr);
    const int sliders[3] = {IDC_BACKGROUND_RED, IDC_BACKGROUND_GREEN, IDC_BACKGROUND_BLUE},
              labels[3] = {IDC_BACKGROUND_RED_LABEL, IDC_BACKGROUND_GREEN_LABEL,
                           IDC_BACKGROUND_BLUE_LABEL};
    for (int c = 0; c < 3; c++) {
        const HeadlessControl slider = HeadlessReadControl(dialog, sliders[c]);
        EXPECT_EQ(slider.rangeMax, 255);
        EXPECT_EQ(slider.position, 10 * (c + 1));
        EXPECT_EQ(HeadlessReadControl(dialog, labels[c]).text, std::to_string(10 * (c + 1)));
    }
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_USE_COLOR).checked, BST_CHECKED);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_IMAGE_NAME).text, "C:\\SKY.JPG");

    // Dragging one trackbar writes only its own channel at once, without waiting for OK. Green
    // becomes 222 while red stays 10.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(IDC_BACKGROUND_GREEN, 222)));
    EXPECT_EQ(sceneView.backgroundColor[1], 222);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_BACKGROUND_GREEN_LABEL).text, "222");
    EXPECT_EQ(sceneView.backgroundColor[0], 10);
    // The radio buttons change backgroundMode as soon as they are clicked.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_USE_TEXTURE)));
    EXPECT_EQ(sceneView.backgroundMode, BACKGROUND_TEXTURE);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_USE_COLOR)));
    EXPECT_EQ(sceneView.backgroundMode, BACKGROUND_COLOUR);
    // Neither Escape nor the close box closes it; OK does, and forgets it.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressKey(VK_ESCAPE)));
    // Pumping runs any posted messages, so a close that was only queued would already have
    // happened before IsWindow is checked.
    HeadlessPump();
    EXPECT_TRUE(IsWindow(dialog));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CloseBox()));
    HeadlessPump();
    EXPECT_TRUE(IsWindow(dialog));
    // OK destroys the window and clears the stored handle; the values set while it was open stay,
    // with nothing rolled back.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(sceneView.backgroundDialog, nullptr);
    EXPECT_EQ(sceneView.backgroundColor[1], 222);
}

// A chosen image becomes the background texture without changing the mode; an image that does
// not load leaves none, and says so.
TEST_F(BackgroundFogDialogs, ChooseImageLoadsTheBackgroundTexture) {
    // The chooser starts in the model's folder.
    const std::string models = TestFolder() + "/MODELS";
    std::filesystem::create_directories(models);
    snprintf(sceneView.currentFilePath, sizeof(sceneView.currentFilePath), "%s/CAR.3DS",
             models.c_str());
    HWND dialog = OpenBackground();
    // The chooser takes existing files only.
    const std::string good = TestFolder() + "/good.jpg", broken = TestFolder() + "/broken.jpg";
    // Both files get the same content. Whether a file loads is decided by the fake loader from the
    // name alone.
    std::ofstream(good) << "image";
    std::ofstream(broken) << "image";
    // The answer is queued before the click that opens the chooser.
    HeadlessAnswerNextChooser(good);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    ASSERT_EQ(HeadlessChoosers().size(), 1u);
    const HeadlessChooserRecord& chooser = HeadlessChoosers()[0];
    EXPECT_FALSE(chooser.save);
    EXPECT_EQ(chooser.title, "Load Background Texture");
    ASSERT_EQ(chooser.filters.size(), 5u);
    EXPECT_EQ(chooser.filters[0].first, "JPG Files (*.jpg)");
    EXPECT_EQ(chooser.filters[4].second, "*.bmp");
    EXPECT_EQ(chooser.initialName, models + "/*.jpg");
    EXPECT_EQ(chooser.initialFolder, models);
    // The result is 7 because the chosen path contains "good".
    EXPECT_EQ(sceneView.backgroundTexture, 7);
    EXPECT_EQ(sceneView.backgroundTextureName, good);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_IMAGE_NAME).text, good);
    EXPECT_EQ(sceneView.backgroundMode, BACKGROUND_COLOUR)
        << "the mode stays until Use texture is chosen";
    EXPECT_TRUE(freed.empty());

    HeadlessAnswerNextChooser(broken);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    EXPECT_EQ(freed, std::vector<int>{7}) << "the old image is released first";
    // The fake's -4 for the broken image is kept as -1, and one box naming the file reports the
    // failure.
    EXPECT_EQ(sceneView.backgroundTexture, -1);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find(broken), std::string::npos);

    HeadlessCancelNextChooser();
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    // Only good.jpg and broken.jpg were loaded, so the count stays at 2.
    EXPECT_EQ(loaded.size(), 2u) << "a cancelled chooser loads nothing";
}

TEST_F(BackgroundFogDialogs, FogShowsAndSetsColourAndRange) {
    // The near distance of 400 shows as trackbar position 100, a quarter, while its label shows
    // the full 400. The range of 16383 lets a distance reach 65532.
    sceneView.fogNear = 400;
    sceneView.fogEnabled = 1;
    HWND dialog = OpenFog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_ENABLE_FOG).checked, BST_CHECKED);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_NEAR).position, 100);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_NEAR).rangeMax, 16383);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_NEAR_LABEL).text, "400");

    // A red fog: red, green and blue beside their trackbars, whatever the background.
    sceneView.backgroundColor[1] = 90;
    // Background green was just set to 90, but the fog's green label still reads 0. The fog labels
    // come from fogColor alone.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(IDC_FOG_RED, 255)));
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_RED_LABEL).text, "255");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_GREEN_LABEL).text, "0");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_BLUE_LABEL).text, "0");
    EXPECT_EQ(sceneView.fogColor[0], 255);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(IDC_FOG_BLUE, 9)));
    EXPECT_EQ(sceneView.fogColor[2], 9);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_BLUE_LABEL).text, "9");

    // Position 10000 becomes fogFar 40000, four times the position, and the label shows the
    // distance rather than the position.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(IDC_FOG_FAR, 10000)));
    EXPECT_EQ(sceneView.fogFar, 40000);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_FAR_LABEL).text, "40000");
    // One click clears fog that started enabled.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_ENABLE_FOG)));
    EXPECT_EQ(sceneView.fogEnabled, 0);
    // OK is the only way out: Escape and the close box leave it open.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressKey(VK_ESCAPE)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::CloseBox()));
    HeadlessPump();
    EXPECT_TRUE(IsWindow(dialog));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
    EXPECT_EQ(sceneView.fogDialog, nullptr);

    // On reopening, the controls are filled from sceneView again: 40000 / 4 gives position 10000,
    // and red is still 255.
    dialog = OpenFog();
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_FAR).position, 10000)
        << "reopened where it was left";
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_FOG_RED).position, 255);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_ENABLE_FOG).checked, BST_UNCHECKED);
}

} // namespace
