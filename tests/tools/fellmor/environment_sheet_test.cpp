// The Environment Properties sheet in the running editor: one modeless sheet with the pages Sky
// and Water; what its pages show of the settings; sliders and Use Modulation storing at once;
// OK storing the opened pages only and building the environment again; Cancel storing nothing;
// numbers the settings cannot hold refused naming the field; file names of 31 characters.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/materials/material.h"
#include "level/environment/environment.h"
#include "level/objects/level_settings.h"
#include "shell/message_pump.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/environment_sheet.h"
#include "tools/fellmor/fellmor_resources.h"

namespace {

using Step = HeadlessStep;

class EnvironmentSheetTest : public TerrainEditorTest {
  protected:
    // Opens the sheet by its command; the sheet, or null.
    HWND OpenSheet() {
        Command(IDM_ENVIRONMENT_PROPERTIES);
        return shellState.environmentSheet;
    }
    // Lets the main loop's pump see the closed sheet.
    void Pump() {
        PostMessage(window, WM_NULL, 0, 0);
        PumpMessages();
    }
    static std::string Text(HWND sheet, int id) { return HeadlessReadControl(sheet, id).text; }
};

// Materials of this name in the material table.
int MaterialsNamed(const char* name) {
    int count = 0;
    for (int i = 0; i < zdMaterials.materialCount; ++i)
        count += strcmp(zdMaterials.materials[i].name, name) == 0;
    return count;
}

// The command opens the sheet once, with or without a level; OK closes it and the pump destroys
// it, after which the command opens a new one, also before the pump has destroyed the old one.
TEST_F(EnvironmentSheetTest, TheCommandOpensOneSheetWithTwoPages) {
    HWND sheet = OpenSheet();
    ASSERT_TRUE(IsWindow(sheet)) << "no level is needed";
    char caption[64] = "";
    GetWindowText(sheet, caption, sizeof caption);
    EXPECT_STREQ(caption, ENVIRONMENT_SHEET_CAPTION);
    ASSERT_EQ(ZdSheetPageCount(sheet), 2);
    EXPECT_STREQ(ZdSheetPageTitle(sheet, 0), "Sky");
    EXPECT_STREQ(ZdSheetPageTitle(sheet, 1), "Water");
    EXPECT_EQ(HeadlessFindControl(sheet, ID_APPLY_NOW), nullptr) << "no Apply button";
    EXPECT_EQ(OpenSheet(), sheet) << "one sheet";
    EXPECT_EQ(ZdSheetCurrentPage(sheet), 0);

    const LEVEL_SETTINGS before = levelSettings;
    ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(1)));
    ASSERT_TRUE(HeadlessDo(sheet, Step::PressOk()));
    EXPECT_EQ(memcmp(&before, &levelSettings, sizeof before), 0) << "nothing typed, nothing stored";
    Pump();
    EXPECT_FALSE(IsWindow(sheet));
    EXPECT_EQ(shellState.environmentSheet, nullptr);
    HWND again = OpenSheet();
    EXPECT_TRUE(IsWindow(again));
    EXPECT_NE(again, sheet);

    // The command comes before the pump has seen the closed sheet: a new sheet opens all the same.
    ASSERT_TRUE(HeadlessDo(again, Step::PressCancel()));
    HWND third = OpenSheet();
    EXPECT_FALSE(IsWindow(again));
    ASSERT_TRUE(IsWindow(third));
    EXPECT_NE(PropSheet_GetCurrentPageHwnd(third), nullptr);
}

// Each page shows its settings: texts whole up to 31 characters, decimals in their formats,
// sliders at their values held to 0..255 with the value beside them, the check boxes.
TEST_F(EnvironmentSheetTest, PagesShowTheSettings) {
    ASSERT_TRUE(OpenDemo());
    LEVEL_SETTINGS& s = levelSettings;
    snprintf(s.skyCubeFile, sizeof s.skyCubeFile, "%s", "a_sky_cube_of_25_letters.");
    snprintf(s.skyPlaneFile, sizeof s.skyPlaneFile, "%s", "clouds.zdo");
    s.skyCubeScale = 1.5f;
    s.skyPlaneHeight = -3.125f;
    s.cloudScrollU = 0.25f;
    s.cloudScrollV = -0.0000005f;
    s.skyCubeRed = 17;
    s.skyPlaneAlpha = 300;
    s.skyPlaneBlue = 255;
    s.skyModulate = 1;
    s.waterHeight = -12.5f;
    s.waveSpeedZ = 2;
    s.waterAlpha = -4;
    s.washGreen = 200;
    s.bumpWater = 1;
    struct Case {
        int page, id;
        const char* text;
    };
    const Case texts[] = {
        {0, IDC_SKY_CUBE_FILE, "a_sky_cube_of_25_letters."},
        {0, IDC_SKY_PLANE_FILE, "clouds.zdo"},
        {0, IDC_SKY_CUBE_SCALE, "  1.50"},
        {0, IDC_SKY_PLANE_HEIGHT, " -3.12"},
        {0, IDC_CLOUD_SCROLL_U, "0.250000"},
        {0, IDC_CLOUD_SCROLL_V, "-0.000000"},
        {0, IDC_SKY_CUBE_RED_LABEL, "17"},
        {0, IDC_SKY_PLANE_ALPHA_LABEL, "255"},
        {0, IDC_SKY_PLANE_BLUE_LABEL, "255"},
        {1, IDC_WATER_HEIGHT, "-12.50"},
        {1, IDC_WAVE_SPEED_Z, "2.000000"},
        {1, IDC_WATER_ALPHA_LABEL, "0"},
        {1, IDC_WASH_GREEN_LABEL, "200"},
    };
    const Case sliders[] = {{0, IDC_SKY_CUBE_RED, "17"},
                            {0, IDC_SKY_PLANE_ALPHA, "255"},
                            {0, IDC_SKY_PLANE_BLUE, "255"},
                            {1, IDC_WATER_ALPHA, "0"},
                            {1, IDC_WASH_GREEN, "200"}};
    const Case checks[] = {{0, IDC_USE_MODULATION, "1"}, {1, IDC_USE_BUMP_WATER, "1"}};
    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(page)));
        for (const Case& c : texts) {
            if (c.page != page) continue;
            EXPECT_EQ(Text(sheet, c.id), c.text) << c.id;
        }
        for (const Case& c : sliders) {
            if (c.page != page) continue;
            const HeadlessControl slider = HeadlessReadControl(sheet, c.id);
            EXPECT_EQ(slider.rangeMin, 0) << c.id;
            EXPECT_EQ(slider.rangeMax, 255) << c.id;
            EXPECT_EQ(std::to_string(slider.position), c.text) << c.id;
        }
        for (const Case& c : checks) {
            if (c.page != page) continue;
            EXPECT_EQ(HeadlessReadControl(sheet, c.id).checked, BST_CHECKED) << c.id;
        }
    }
}

// Sliders and Use Modulation store while the user works; Use Bump Mapped Water waits for OK.
TEST_F(EnvironmentSheetTest, SlidersAndModulationStoreAtOnce) {
    ASSERT_TRUE(OpenDemo());
    LEVEL_SETTINGS& s = levelSettings;
    s.skyModulate = 2; // other bits than bit 0 stay
    s.bumpWater = 0;
    struct Case {
        int page, id, position;
        std::function<float()> stored;
        int label;
    };
    const Case cases[] = {
        {0, IDC_SKY_CUBE_GREEN, 40, [&] { return (float)s.skyCubeGreen; },
         IDC_SKY_CUBE_GREEN_LABEL},
        {0, IDC_SKY_PLANE_ALPHA, 255, [&] { return s.skyPlaneAlpha; }, IDC_SKY_PLANE_ALPHA_LABEL},
        {0, IDC_SKY_PLANE_RED, 0, [&] { return (float)s.skyPlaneRed; }, IDC_SKY_PLANE_RED_LABEL},
        {1, IDC_WATER_ALPHA, 128, [&] { return s.waterAlpha; }, IDC_WATER_ALPHA_LABEL},
        {1, IDC_WASH_BLUE, 7, [&] { return (float)s.washBlue; }, IDC_WASH_BLUE_LABEL},
    };
    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    for (const Case& c : cases) {
        ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(c.page)));
        ASSERT_TRUE(HeadlessDo(sheet, Step::DragTo(c.id, c.position)));
        EXPECT_EQ(c.stored(), (float)c.position) << c.id;
        EXPECT_EQ(Text(sheet, c.label), std::to_string(c.position)) << c.id;
    }
    ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(0)));
    ASSERT_TRUE(HeadlessDo(sheet, Step::ClickOn(IDC_USE_MODULATION)));
    EXPECT_EQ(s.skyModulate, 3);
    ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(1)));
    ASSERT_TRUE(HeadlessDo(sheet, Step::ClickOn(IDC_USE_BUMP_WATER)));
    EXPECT_EQ(s.bumpWater, 0) << "stored on OK";
    ASSERT_TRUE(HeadlessDo(sheet, Step::PressOk()));
    EXPECT_EQ(s.bumpWater, 1);
}

// OK stores the pages the user opened and builds the environment again from the new names: a sky
// cube that is no file leaves no sky cube, a water file that is no file leaves no water, and the
// user is told once an OK which files did not load. A page never opened stores nothing. Typed names
// are cut to 31 characters; a longer one read from the level file is kept whole.
TEST_F(EnvironmentSheetTest, OkStoresTheOpenedPagesAndBuildsTheEnvironmentAgain) {
    ASSERT_TRUE(OpenDemo());
    LEVEL_SETTINGS& s = levelSettings;
    ASSERT_NE(s.skyCubeObject, nullptr);
    ASSERT_NE(s.waterObject, nullptr);
    const std::string water = s.waterFile;
    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    const char* kLong = "nosky_with_a_name_longer_than_31_letters.zdo";
    for (const Step& step :
         {Step::SetTextOf(IDC_SKY_CUBE_FILE, kLong), Step::SetTextOf(IDC_SKY_CUBE_SCALE, "2.5"),
          Step::SetTextOf(IDC_CLOUD_SCROLL_U, "-0.125"),
          Step::SetTextOf(IDC_SKY_TEXTURE_SCALE, "1e2"), Step::PressOk()})
        ASSERT_TRUE(HeadlessDo(sheet, step));
    EXPECT_EQ(std::string(s.skyCubeFile), std::string(kLong, 31));
    EXPECT_EQ(s.skyCubeScale, 2.5f);
    EXPECT_EQ(s.cloudScrollU, -0.125f);
    EXPECT_EQ(s.skyPlaneTextureScale, 100.0f);
    EXPECT_EQ(s.skyCubeObject, nullptr) << "built again from a name that is no file";
    EXPECT_NE(s.skyPlaneObject, nullptr);
    EXPECT_NE(s.waterObject, nullptr);
    EXPECT_EQ(s.waterFile, water) << "the Water page was never opened";
    // The user hears which file did not load.
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(
        HeadlessBoxes()[0].text.find("so it shows without them: " + std::string(kLong, 31) + "."),
        std::string::npos)
        << HeadlessBoxes()[0].text;
    Pump();

    // A longer name from the level file is shown and kept whole when the user leaves it.
    const std::string kStored = "a_bump_water_file_named_in_forty_letters";
    snprintf(s.bumpWaterFile, sizeof s.bumpWaterFile, "%s", kStored.c_str());
    sheet = OpenSheet();
    ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(1)));
    EXPECT_EQ(Text(sheet, IDC_BUMP_WATER_FILE), kStored);
    ASSERT_TRUE(HeadlessDo(sheet, Step::SetTextOf(IDC_NORMAL_WATER_FILE, "nowater.zdo")));
    ASSERT_TRUE(HeadlessDo(sheet, Step::SetTextOf(IDC_WAVE_PERIOD_X, "12.75")));
    // Both pages opened: each builds the environment again, and one message names the files.
    ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(0)));
    ASSERT_TRUE(HeadlessDo(sheet, Step::PressOk()));
    ASSERT_EQ(HeadlessBoxes().size(), 2u);
    EXPECT_NE(HeadlessBoxes()[1].text.find("nowater.zdo, " + std::string(kLong, 31) + "."),
              std::string::npos)
        << HeadlessBoxes()[1].text;
    EXPECT_STREQ(s.waterFile, "nowater.zdo");
    EXPECT_EQ(s.bumpWaterFile, kStored);
    EXPECT_EQ(s.wavePeriodX, 12.75f);
    EXPECT_EQ(s.waterObject, nullptr);
    EXPECT_TRUE(ExitWithoutLeak());
}

// Cancel stores nothing, and puts back what the sliders and Use Modulation stored.
TEST_F(EnvironmentSheetTest, CancelStoresNothing) {
    ASSERT_TRUE(OpenDemo());
    const LEVEL_SETTINGS before = levelSettings;
    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    for (const Step& step :
         {Step::SetTextOf(IDC_SKY_CUBE_FILE, "other.zdo"), Step::SetTextOf(IDC_SKY_CUBE_SCALE, "9"),
          Step::DragTo(IDC_SKY_CUBE_BLUE, 3), Step::ClickOn(IDC_USE_MODULATION), Step::ShowPage(1),
          Step::DragTo(IDC_WATER_ALPHA, 1), Step::DragTo(IDC_WASH_RED, 2),
          Step::ClickOn(IDC_USE_BUMP_WATER), Step::SetTextOf(IDC_WATER_HEIGHT, "77"),
          Step::PressCancel()})
        ASSERT_TRUE(HeadlessDo(sheet, step));
    EXPECT_EQ(memcmp(&before, &levelSettings, sizeof before), 0);
    EXPECT_EQ(levelSettings.skyCubeObject, before.skyCubeObject) << "not built again";
    Pump();
    EXPECT_EQ(shellState.environmentSheet, nullptr);
}

// A number the settings cannot hold is refused naming the field and its range, and the sheet
// stays open with nothing stored; put right, every field is stored, text that is no number (and
// an empty field) as 0.
TEST_F(EnvironmentSheetTest, NumbersTheSettingsCannotHoldAreRefused) {
    ASSERT_TRUE(OpenDemo());
    LEVEL_SETTINGS& s = levelSettings;
    s.waterHeight = 4;
    s.waveAmplitudeZ = 0.5f;
    s.waterTextureScale = 1;
    s.waveSpeedX = 2;
    HWND sheet = OpenSheet();
    ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(1)));
    for (const Step& step :
         {Step::SetTextOf(IDC_WATER_HEIGHT, "deep"), Step::SetTextOf(IDC_WAVE_AMPLITUDE_Z, ""),
          Step::SetTextOf(IDC_WATER_SCALE, "3"), Step::SetTextOf(IDC_WAVE_SPEED_X, "inf"),
          Step::PressOk()})
        ASSERT_TRUE(HeadlessDo(sheet, step));
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "X Speed must be a number from -1000000000 to 1000000000.");
    EXPECT_EQ(HeadlessBoxes()[0].caption, ENVIRONMENT_SHEET_CAPTION);
    EXPECT_EQ(s.waterHeight, 4.0f);
    EXPECT_EQ(s.waterTextureScale, 1.0f);
    EXPECT_EQ(s.waveSpeedX, 2.0f);
    EXPECT_EQ(Text(sheet, IDC_WAVE_SPEED_X), "inf") << "as typed, to mend";
    // Leaving the page is refused the same way.
    EXPECT_FALSE(ZdUserActivatePage(sheet, 0));
    EXPECT_EQ(ZdSheetCurrentPage(sheet), 1);
    ASSERT_EQ(HeadlessBoxes().size(), 2u);
    for (const Step& step : {Step::SetTextOf(IDC_WAVE_SPEED_X, "1e9"), Step::PressOk()})
        ASSERT_TRUE(HeadlessDo(sheet, step));
    EXPECT_EQ(HeadlessBoxes().size(), 2u);
    EXPECT_EQ(s.waterHeight, 0.0f);
    EXPECT_EQ(s.waveAmplitudeZ, 0.0f);
    EXPECT_EQ(s.waterTextureScale, 3.0f);
    EXPECT_EQ(s.waveSpeedX, 1e9f);
    Pump();
    EXPECT_EQ(shellState.environmentSheet, nullptr);
}

// With both pages opened the environment is built twice; the lens flare it builds is built once,
// and nothing is left over when the editor ends.
TEST_F(EnvironmentSheetTest, BuildingTwiceLeavesOneLensFlare) {
    ASSERT_TRUE(OpenDemo());
    LENS_FLARE& flare = levelSettings.lensFlare;
    snprintf(flare.textureNames[0], sizeof flare.textureNames[0], "%s", "sky.jpg");
    flare.textureNames[1][0] = 0;
    flare.scales[0] = 1;
    flare.enable = 1;
    HWND sheet = OpenSheet();
    ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(1)));
    ASSERT_TRUE(HeadlessDo(sheet, Step::PressOk()));
    EXPECT_NE(flare.entities[0], nullptr);
    EXPECT_EQ(MaterialsNamed("LENSFLARE0"), 1);
    Pump();
    EXPECT_TRUE(ExitWithoutLeak());
}

} // namespace
