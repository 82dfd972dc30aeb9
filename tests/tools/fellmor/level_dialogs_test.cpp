// The level's own dialogs in the running editor: Level Of Detail Settings (sliders that move the
// level-of-detail distances at once), Terrain Properties, Lens Flare Properties and Level
// Properties.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "level/drawing/instance_drawing.h"
#include "level/files/level_file.h"
#include "level/objects/level_settings.h"
#include "level/terrain/terrain.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/height_tga.h"
#include "tools/fellmor/level_dialogs.h"
#include "tools/fellmor/lod_settings.h"
#include "tools/fellmor/terrain_properties.h"

namespace {

// The editor's start-up and shutdown put the level distances and the flare number back.
class LevelDialogsTest : public FlatLevelTest {};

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
    const Case cases[4] = {
        {1001, 250, "1001"}, {0, 0, "0"}, {65532, 16383, "65532"}, {90000, 16383, "90000"}};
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
    const Case cases[] = {{0, 16383, 65532, "65532"},
                          {1, 250, 1000, "1000"},
                          {2, 1, 4, "4"},
                          {3, 0, 0, "0"},
                          {1, 0, 0, "0"},
                          {3, 7, 28, "28"}};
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

// Three flares named in the level; the dialog opens on flare 0 with the fields as "%8.3f".
void NameThreeFlares(LENS_FLARE& flare) {
    const char* names[3] = {"flare0.tga", "flare1.tga", "flare2.tga"};
    for (int k = 0; k < 3; ++k) {
        snprintf(flare.textureNames[k], sizeof flare.textureNames[k], "%s", names[k]);
        flare.scales[k] = 1.5f + (float)k;
        flare.distances[k] = 0.25f * (float)k;
    }
    flare.sunLocation[0] = 100;
    flare.sunLocation[1] = 2000;
    flare.sunLocation[2] = -300;
    flare.count = 3;
    flare.enable = 1;
}

// Choosing another flare keeps the edits of the one left behind; OK stores every edit and
// builds the flare from the new names; the chosen flare stays current for the next opening.
TEST_F(LevelDialogsTest, LensFlareEditsOfEveryFlareReachTheLevelOnOk) {
    OpenFlat();
    NameThreeFlares(levelSettings.lensFlare);
    HeadlessScriptDialog(
        IDD_LENS_FLARE,
        {HeadlessStep::Call([](HWND dialog) {
             const HeadlessControl list = HeadlessReadControl(dialog, IDC_FLARE_NUMBER);
             EXPECT_EQ(list.items,
                       (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
             EXPECT_EQ(list.selection, 0);
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_TEXTURE).text, "flare0.tga");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_SCALE).text, "   1.500");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_DISTANCE).text, "   0.000");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_SUN_LOCATION_Y).text, "2000.000");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_SUN_LOCATION_Z).text, "-300.000");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_ENABLE).checked, BST_CHECKED);
         }),
         HeadlessStep::SetTextOf(IDC_FLARE_TEXTURE, "sun.tga"),
         HeadlessStep::SetTextOf(IDC_FLARE_SCALE, "4.25"),
         HeadlessStep::SetTextOf(IDC_SUN_LOCATION_X, "-50"),
         HeadlessStep::SelectIndex(IDC_FLARE_NUMBER, 5), HeadlessStep::Call([](HWND dialog) {
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_TEXTURE).text, "");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_SCALE).text, "   0.000");
         }),
         HeadlessStep::SetTextOf(IDC_FLARE_TEXTURE, "ring.tga"),
         HeadlessStep::SetTextOf(IDC_FLARE_DISTANCE, "0.75"),
         HeadlessStep::SelectIndex(IDC_FLARE_NUMBER, 0), HeadlessStep::Call([](HWND dialog) {
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_TEXTURE).text, "sun.tga");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_SCALE).text, "   4.250");
         }),
         HeadlessStep::SelectIndex(IDC_FLARE_NUMBER, 5), HeadlessStep::PressOk()});
    Command(IDM_LENS_FLARE_PROPERTIES);
    const LENS_FLARE& flare = levelSettings.lensFlare;
    EXPECT_STREQ(flare.textureNames[0], "sun.tga");
    EXPECT_EQ(flare.scales[0], 4.25f);
    EXPECT_STREQ(flare.textureNames[1], "flare1.tga") << "untouched";
    EXPECT_STREQ(flare.textureNames[5], "ring.tga");
    EXPECT_EQ(flare.distances[5], 0.75f);
    EXPECT_EQ(flare.sunLocation[0], -50.0f);
    EXPECT_EQ(flare.sunLocation[1], 2000.0f);
    EXPECT_EQ(flare.count, 3) << "built anew from the stored names, up to the first without one";
    EXPECT_EQ(terrainEditor.lensFlareNumber, 5);
    HeadlessScriptDialog(IDD_LENS_FLARE,
                         {HeadlessStep::Call([](HWND dialog) {
                              EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_NUMBER).selection, 5);
                              EXPECT_EQ(HeadlessReadControl(dialog, IDC_FLARE_TEXTURE).text,
                                        "ring.tga");
                          }),
                          HeadlessStep::PressOk()});
    Command(IDM_LENS_FLARE_PROPERTIES);
}

// What is typed is held to what the record keeps: a name of 31 characters at most, a text that
// is no number reads as 0, and a number that is not finite is refused naming the field, the
// dialog staying open. The enable box is stored when clicked; a disabled flare is not built
// again on OK.
TEST_F(LevelDialogsTest, LensFlareKeepsItsFieldsWithinTheRecord) {
    OpenFlat();
    NameThreeFlares(levelSettings.lensFlare);
    levelSettings.lensFlare.count = 0; // not built: OK with the flare disabled leaves it so
    const std::string longName(40, 'n');
    HeadlessScriptDialog(IDD_LENS_FLARE,
                         {HeadlessStep::SetTextOf(IDC_FLARE_TEXTURE, longName),
                          HeadlessStep::SetTextOf(IDC_FLARE_SCALE, "abc"),
                          HeadlessStep::SetTextOf(IDC_SUN_LOCATION_Z, "inf"),
                          HeadlessStep::ClickOn(IDC_FLARE_ENABLE), HeadlessStep::Call([](HWND) {
                              EXPECT_EQ(levelSettings.lensFlare.enable & 1, 0)
                                  << "stored when clicked";
                          }),
                          HeadlessStep::PressOk(), HeadlessStep::Call([](HWND dialog) {
                              EXPECT_TRUE(IsWindow(dialog));
                              EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SUN_LOCATION_Z));
                              EXPECT_STREQ(levelSettings.lensFlare.textureNames[0], "flare0.tga");
                          }),
                          HeadlessStep::SetTextOf(IDC_SUN_LOCATION_Z, "-1000000000"),
                          HeadlessStep::PressOk()});
    Command(IDM_LENS_FLARE_PROPERTIES);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text,
              "Location Z must be a number from -1000000000 to 1000000000.");
    EXPECT_EQ(HeadlessBoxes()[0].caption, "Lens Flare Properties");
    const LENS_FLARE& flare = levelSettings.lensFlare;
    EXPECT_EQ(strnlen(flare.textureNames[0], 32), 31u);
    EXPECT_EQ(std::string(flare.textureNames[0]), longName.substr(0, 31));
    EXPECT_EQ(flare.scales[0], 0.0f);
    EXPECT_EQ(flare.sunLocation[2], -1e9f);
    EXPECT_EQ(flare.count, 0) << "a disabled flare is not built";
}

// The music type shows as its button, any value past MP3 as DirectMusic; OK stores the checked
// button's type.
TEST_F(LevelDialogsTest, LevelPropertiesShowAndStoreTheMusicType) {
    struct Case {
        int32_t stored;
        int shown;
        int clicked; // 0: none
        int32_t afterOk;
    };
    const Case cases[] = {
        {0, IDC_NO_MUSIC, 0, 0},
        {1, IDC_CD_MUSIC, 0, 1},
        {2, IDC_FILE_MUSIC, 0, 2},
        {3, IDC_SEGMENT_MUSIC, 0, 3},
        {7, IDC_SEGMENT_MUSIC, 0, 3},
        {-1, IDC_SEGMENT_MUSIC, 0, 3},
        {0, IDC_NO_MUSIC, IDC_FILE_MUSIC, 2},
        {3, IDC_SEGMENT_MUSIC, IDC_CD_MUSIC, 1},
    };
    for (const Case& c : cases) {
        levelSettings.musicType = c.stored;
        std::vector<HeadlessStep> steps = {HeadlessStep::Call([c](HWND dialog) {
            for (int id = IDC_NO_MUSIC; id <= IDC_SEGMENT_MUSIC; ++id)
                EXPECT_EQ(HeadlessReadControl(dialog, id).checked,
                          id == c.shown ? BST_CHECKED : BST_UNCHECKED)
                    << c.stored << " " << id;
        })};
        if (c.clicked) steps.push_back(HeadlessStep::ClickOn(c.clicked));
        steps.push_back(HeadlessStep::PressOk());
        HeadlessScriptDialog(IDD_LEVEL_PROPERTIES, steps);
        Command(IDM_LEVEL_PROPERTIES);
        EXPECT_EQ(levelSettings.musicType, c.afterOk) << c.stored << " " << c.clicked;
    }
}

// Every field is shown from the level and read back on OK; texts are held to their fields'
// sizes, a detail scale that is no number reads as 0, and a CD track no disc has is refused.
TEST_F(LevelDialogsTest, LevelPropertiesReadEveryFieldOnOk) {
    LEVEL_SETTINGS& s = levelSettings;
    s.cdTrack = 12;
    snprintf(s.musicFile, sizeof s.musicFile, "theme.mp3");
    s.detailTexturing = 1;
    s.detailScale = 2.5f;
    snprintf(s.screenshot, sizeof s.screenshot, "shot.jpg");
    snprintf(s.longName, sizeof s.longName, "The Valley");
    snprintf(s.author, sizeof s.author, "A. Builder");
    snprintf(s.description, sizeof s.description, "Hills\r\nand a lake");
    const std::string longText(2000, 'd');
    HeadlessScriptDialog(
        IDD_LEVEL_PROPERTIES,
        {HeadlessStep::Call([](HWND dialog) {
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_CD_TRACK).text, "12");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_MUSIC_FILE).text, "theme.mp3");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_USE_DETAIL_TEXTURING).checked, BST_CHECKED);
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_DETAIL_SCALE).text, "2.500000");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_LEVEL_SCREENSHOT).text, "shot.jpg");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_LONG_LEVEL_NAME).text, "The Valley");
             EXPECT_EQ(HeadlessReadControl(dialog, IDC_LEVEL_AUTHOR).text, "A. Builder");
             EXPECT_FALSE(HeadlessReadControl(dialog, IDC_DISABLE_SHADOWS).enabled);
             EXPECT_FALSE(HeadlessReadControl(dialog, IDC_DISABLE_WORLD_WRAPPING).enabled);
         }),
         HeadlessStep::SetTextOf(IDC_CD_TRACK, "100"),
         HeadlessStep::SetTextOf(IDC_DETAIL_SCALE, "x"),
         HeadlessStep::ClickOn(IDC_USE_DETAIL_TEXTURING),
         HeadlessStep::SetTextOf(IDC_LONG_LEVEL_NAME, "Lake Country"),
         HeadlessStep::SetTextOf(IDC_LEVEL_DESCRIPTION, longText), HeadlessStep::PressOk(),
         HeadlessStep::Call([](HWND dialog) {
             EXPECT_TRUE(IsWindow(dialog)) << "refused";
             EXPECT_STREQ(levelSettings.longName, "The Valley") << "nothing stored";
         }),
         HeadlessStep::SetTextOf(IDC_CD_TRACK, "7"), HeadlessStep::PressOk()});
    Command(IDM_LEVEL_PROPERTIES);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "CD Track # must be a whole number from 0 to 99.");
    EXPECT_EQ(s.cdTrack, 7);
    EXPECT_EQ(s.detailScale, 0.0f);
    EXPECT_EQ(s.detailTexturing, 0);
    EXPECT_STREQ(s.longName, "Lake Country");
    EXPECT_STREQ(s.author, "A. Builder");
    EXPECT_STREQ(s.musicFile, "theme.mp3");
    EXPECT_EQ(strnlen(s.description, sizeof s.description), 1023u);
}

// The fog sliders store at once: colour bytes as they are, near and far four units a step; the
// check box when clicked. OK with the dimensions unchanged keeps the level as it is loaded.
TEST_F(LevelDialogsTest, TerrainPropertiesFogChangesAtOnceAndOkKeepsTheLevel) {
    OpenFlat(128, 64);
    levelSettings.fogNear = 1001;
    Command(IDM_TERRAIN_PROPERTIES);
    HWND dialog = terrainEditor.terrainPropertiesDialog;
    ASSERT_NE(dialog, nullptr);
    Command(IDM_TERRAIN_PROPERTIES);
    EXPECT_EQ(terrainEditor.terrainPropertiesDialog, dialog) << "one dialog";
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_TILE_SCALE).text, "64");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_HEIGHT_SCALE).text, "24");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_VISIBILITY_RADIUS).text, "32");
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_TERRAIN_FOG_NEAR).position, 250);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_TERRAIN_FOG_NEAR_LABEL).text, "1001");
    struct Case {
        int slider, position, label;
        const char* shown;
    };
    const Case cases[] = {{IDC_TERRAIN_FOG_RED, 200, IDC_TERRAIN_FOG_RED_LABEL, "200"},
                          {IDC_TERRAIN_FOG_GREEN, 255, IDC_TERRAIN_FOG_GREEN_LABEL, "255"},
                          {IDC_TERRAIN_FOG_BLUE, 7, IDC_TERRAIN_FOG_BLUE_LABEL, "7"},
                          {IDC_TERRAIN_FOG_FAR, 16383, IDC_TERRAIN_FOG_FAR_LABEL, "65532"},
                          {IDC_TERRAIN_FOG_NEAR, 10, IDC_TERRAIN_FOG_NEAR_LABEL, "40"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::DragTo(c.slider, c.position)));
        EXPECT_EQ(HeadlessReadControl(dialog, c.label).text, c.shown);
    }
    const LEVEL_SETTINGS& s = levelSettings;
    EXPECT_EQ(s.fogRed, 200);
    EXPECT_EQ(s.fogGreen, 255);
    EXPECT_EQ(s.fogBlue, 7);
    EXPECT_EQ(s.fogFar, 65532.0f);
    EXPECT_EQ(s.fogNear, 40.0f);
    const int32_t fogBefore = s.fogEnable;
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_TERRAIN_FOG_ENABLE)));
    EXPECT_EQ(s.fogEnable & 1, (fogBefore & 1) ^ 1);
    const TERRAIN* terrain = levelTerrain;
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
    EXPECT_EQ(terrainEditor.terrainPropertiesDialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(levelTerrain, terrain) << "not reloaded";
    EXPECT_EQ(s.fogFar, 65532.0f);
}

// A changed dimension is stored, written to terrain.lvl and the level loaded again with it; one
// the terrain cannot be made with is refused with a message and the dialog stays open.
TEST_F(LevelDialogsTest, TerrainPropertiesReloadWithNewDimensionsAndRefuseBadOnes) {
    OpenFlat(128, 64);
    Command(IDM_TERRAIN_PROPERTIES);
    HWND dialog = terrainEditor.terrainPropertiesDialog;
    ASSERT_NE(dialog, nullptr);
    struct Bad {
        int id;
        const char* text;
    };
    const Bad bad[] = {{IDC_TILE_SCALE, "0"},           {IDC_TILE_SCALE, "abc"},
                       {IDC_TILE_SCALE, "99999999"},    {IDC_HEIGHT_SCALE, "-3"},
                       {IDC_VISIBILITY_RADIUS, "2000"}, {IDC_VISIBILITY_RADIUS, "-1"}};
    for (const Bad& b : bad) {
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(b.id, b.text)));
        const size_t boxes = HeadlessBoxes().size();
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1) << b.text;
        EXPECT_NE(HeadlessBoxes().back().text.find("must be a whole number"), std::string::npos);
        EXPECT_EQ(terrainEditor.terrainPropertiesDialog, dialog) << b.text;
        EXPECT_EQ(levelSettings.tileScale, 64) << b.text;
        EXPECT_EQ(levelSettings.visibilityRadius, 32) << b.text;
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_TILE_SCALE, "64")));
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_HEIGHT_SCALE, "24")));
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_VISIBILITY_RADIUS, "32")));
    }
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_TILE_SCALE, "32")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
    EXPECT_EQ(terrainEditor.terrainPropertiesDialog, nullptr);
    ASSERT_NE(levelTerrain, nullptr);
    EXPECT_EQ(levelTerrain->spacing, 32) << "loaded again";
    levelSettings.tileScale = 0;
    ASSERT_EQ(ReadLevelSettings((std::string(levelSettings.levelFolder) + "/terrain.lvl").c_str()),
              1);
    EXPECT_EQ(levelSettings.tileScale, 32) << "written";
}

// The reload after new dimensions writes terrain.lvl only: the height edits stay in memory on the
// reloaded terrain, and reach height.tga at the next Save.
TEST_F(LevelDialogsTest, TerrainPropertiesLeaveTheHeightFieldToSave) {
    OpenFlat(128, 64);
    const std::string file = std::string(levelSettings.levelFolder) + "/height.tga";
    const std::vector<uint8_t> before = ReadFileBytes(file);
    AddHeightCell(4, 6, 30);
    Command(IDM_TERRAIN_PROPERTIES);
    HWND dialog = terrainEditor.terrainPropertiesDialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_TILE_SCALE, "32")));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
    ASSERT_NE(levelTerrain, nullptr);
    EXPECT_EQ(levelTerrain->spacing, 32) << "loaded again";
    EXPECT_EQ(ReadFileBytes(file), before) << "height.tga was written before Save";
    EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 4, 6, levelTerrain->heightSurface), 80)
        << "the edit went with the reload";
    TerrainEditorFrame();
    Command(IDM_SAVE_LEVEL);
    const std::vector<uint8_t> saved = ReadFileBytes(file);
    ASSERT_EQ(saved.size(), (size_t)HEIGHT_TGA_HEADER_SIZE + 128 * 128 * 3);
    EXPECT_EQ(saved[HEIGHT_TGA_HEADER_SIZE + 3 * (4 * 128 + 6)], 80);
}

} // namespace
