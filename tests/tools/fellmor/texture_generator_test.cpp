// The Terrain Texture Generator dialog in the running editor: what it shows, the refusals before
// anything is generated, a whole 2048 x 2048 run decoded back with its tile map, the range
// texture chooser, and Exit, which saves and reloads the level without losing height edits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/images/jpeg_files.h"
#include "level/files/level_file.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "level/terrain/tile_map.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/height_tga.h"
#include "tools/fellmor/terrain_properties.h"
#include "tools/fellmor/terrain_texture_synthesis.h"
#include "tools/fellmor/texture_generator.h"
#include "zdtest/box_texts.h"
#include "zdtest/all_or_none.h"
#include "zdtest/second_disk.h"

namespace {

namespace fs = std::filesystem;

// A range texture of one colour.
void WriteRangeTexture(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    ASSERT_EQ(ZD_SaveJPG(path.c_str(), 95, rgba.data(), 16, 16), 1) << path;
}

class TextureGeneratorTest : public TerrainEditorTest {
  protected:
    // Opens a level of `side` cells with the new-level ranges and their three textures, and these
    // packages and objects.
    void OpenRangedLevel(int side, int multiplier = 16, std::vector<LevelPackage> packages = {},
                         std::vector<LevelObject> objects = {}) {
        LevelFolder level;
        level.side = side;
        level.packages = std::move(packages);
        level.objects = std::move(objects);
        // The settings of a new level, with the packages given, come first.
        level.settings = [multiplier](LEVEL_SETTINGS& s) {
            s.fractalMultiplier = multiplier;
            // The ranges of a new level.
            const int bounds[3][2] = {{0, 99}, {100, 199}, {200, 255}};
            for (int k = 0; k < 3; ++k) {
                s.ranges[k].enabled = 1;
                snprintf(s.ranges[k].textureFile, sizeof s.ranges[k].textureFile, "level%d.jpg",
                         k + 1);
                s.ranges[k].lowerHeight = (float)bounds[k][0] * 256;
                s.ranges[k].upperHeight = (float)bounds[k][1] * 256;
            }
        };
        const std::string project = WriteLevel("Moor", level);
        folder = startFolder + "/Moor";
        WriteRangeTexture(folder + "/level1.jpg", 60, 140, 50);
        WriteRangeTexture(folder + "/level2.jpg", 120, 110, 100);
        WriteRangeTexture(folder + "/level3.jpg", 240, 240, 245);
        ASSERT_EQ(LoadProject(project.c_str()), 1);
    }
    // Opens a level of 128 cells whose generator holds outputs of that size to write, made from
    // a small height field (so that they are made at once).
    TERRAIN_GENERATOR& OpenLevelWithOutputs() {
        OpenRangedLevel(128);
        EXPECT_TRUE(WriteHeightTga(folder + "/height.tga", 16, [](int r, int c) { return r + c; }));
        levelSettings.fractalMultiplier = 8;
        EXPECT_EQ(LoadGeneratorHeightfield("height.tga"), 1);
        TERRAIN_GENERATOR& g = terrainEditor.generator;
        EXPECT_EQ(g.outputSize, 128);
        g.colours = (uint32_t*)ZD_MALLOC((size_t)128 * 128 * sizeof(uint32_t));
        for (size_t p = 0; p < (size_t)128 * 128; ++p) g.colours[p] = (uint32_t)(p * 2654435761u);
        return g;
    }
    // Opens the generator with these steps.
    void Generator(std::vector<HeadlessStep> steps) {
        HeadlessScriptDialog(IDD_TEXTURE_GENERATOR, std::move(steps));
        Command(IDM_TEXTURE_GENERATOR);
    }
    static HeadlessStep Shows(int id, std::string text) {
        return HeadlessStep::Call([id, text](HWND dialog) {
            EXPECT_EQ(HeadlessReadControl(dialog, id).text, text) << id;
        });
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const HeadlessBox& box : HeadlessBoxes()) texts.push_back(box.text);
        return texts;
    }
    std::string folder;
};

TEST_F(TextureGeneratorTest, TheDialogShowsTheLevelsRangesAndTheGeneratorsSettings) {
    OpenRangedLevel(128);
    terrainEditor.generator.sun[0] = -2.5f;
    Generator(
        {Shows(IDC_ORIGINAL_SIZE, "128 by 128"), Shows(IDC_FINAL_SIZE, "2048 by 2048"),
         Shows(IDC_GENERATOR_STATUS, "Ready..."), Shows(rangeControls[0].lower, "0"),
         Shows(rangeControls[0].upper, "99"), Shows(rangeControls[2].lower, "200"),
         Shows(rangeControls[2].upper, "255"), Shows(rangeControls[1].name, "level2.jpg"),
         Shows(IDC_SUN_X, "-2"), Shows(IDC_SUN_Y, "1"), Shows(IDC_NOISE_AMOUNT, "64"),
         Shows(IDC_FRACTAL_MULTIPLIER, "16"), HeadlessStep::Call([](HWND dialog) {
             EXPECT_EQ(IsDlgButtonChecked(dialog, rangeControls[2].enable), (UINT)BST_CHECKED);
             EXPECT_EQ(IsDlgButtonChecked(dialog, rangeControls[3].enable), (UINT)BST_UNCHECKED);
             EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_ENABLE_SHADOWS), (UINT)BST_CHECKED);
         }),
         // Typing a multiplier shows the final size at once.
         HeadlessStep::SetTextOf(IDC_FRACTAL_MULTIPLIER, "8"),
         Shows(IDC_FINAL_SIZE, "1024 by 1024"), HeadlessStep::ClickOn(IDC_GENERATE_IMAGE),
         HeadlessStep::PressCancel()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text,
              "Change the fractal expansion multiplier so the final image dimensions are "
              "2048x2048.");
    EXPECT_EQ(HeadlessBoxes()[0].caption, "");
    // The sun was read back as it was shown.
    EXPECT_EQ(terrainEditor.generator.sun[0], -2.0f);
    EXPECT_EQ(levelSettings.fractalMultiplier, 8) << "saved with the level on Exit";
}

TEST_F(TextureGeneratorTest, AWholeRunWritesTheTextureAndTheTileMapOfItsPages) {
    OpenRangedLevel(128);
    // A file written anew is a new file (a rewrite is told by that, not by the clock).
    const auto before = InodeOf(folder + "/terrain.jpg");
    terrainEditor.generator.random.seed = 42;
    Generator({HeadlessStep::ClickOn(IDC_GENERATE_IMAGE),
               Shows(IDC_GENERATOR_STATUS, "Terrain Generated..."), HeadlessStep::Call([](HWND) {
                   // The progress bar is gone again.
                   const HeadlessWindowRecord* bar = HeadlessFindWindowRecord("msctls_progress32");
                   ASSERT_NE(bar, nullptr);
                   EXPECT_TRUE(bar->destroyed);
                   EXPECT_EQ(bar->text, "Progress");
               }),
               HeadlessStep::PressCancel()});
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
    EXPECT_NE(InodeOf(folder + "/terrain.jpg"), before);

    // The tile map: 128 x 128 cells, 8 x 8 cells a page, pages 1 to 256 row by row.
    SetCurrentDirectory(folder.c_str());
    uint16_t* tiles = ReadTileMap(0, "map1.jmm");
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tileMapSizes[0].columns, 128);
    EXPECT_EQ(tileMapSizes[0].rows, 128);
    for (int i = 0; i < 128; ++i)
        for (int j = 0; j < 128; ++j)
            ASSERT_EQ(tiles[i * 128 + j], j / 8 + (i / 8) * 16 + 1) << i << ", " << j;
    ZD_FREE(tiles);

    // The texture is the synthesis of the same draws, row R of the grid as image row R.
    int width = 0, height = 0;
    uint8_t* picture = ZD_LoadJPG("terrain.jpg", &width, &height);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(width, 2048);
    EXPECT_EQ(height, 2048);
    LoadGeneratorHeightfield("height.tga");
    ASSERT_EQ(LoadRangeTextures(), 1);
    terrainEditor.generator.random.seed = 42;
    terrainEditor.generator.threads = 2;
    ASSERT_EQ(GenerateHeightData(), 1);
    ASSERT_EQ(GenerateTerrainTexture(), 1);
    double difference = 0;
    for (size_t p = 0; p < (size_t)2048 * 2048; ++p)
        for (int k = 0; k < 3; ++k)
            difference += std::abs((int)picture[p * 4 + k] -
                                   (int)(terrainEditor.generator.colours[p] >> (8 * k) & 0xFF));
    EXPECT_LT(difference / (2048.0 * 2048 * 3), 2.5);
    ZD_FREE(picture);
    FreeTerrainGeneratorGrids();
}

TEST_F(TextureGeneratorTest, SourcesAndRangesThatCannotBeUsedAreRefusedBeforeAnythingIsMade) {
    OpenRangedLevel(128);
    const std::vector<uint8_t> texture = ReadFileBytes(folder + "/terrain.jpg");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<HeadlessStep> steps;
        const char* says;
        const char* caption;
    } cases[] = {
        {"no range enabled",
         [] {},
         {HeadlessStep::CheckBox(rangeControls[0].enable, false),
          HeadlessStep::CheckBox(rangeControls[1].enable, false),
          HeadlessStep::CheckBox(rangeControls[2].enable, false)},
         "Enable at least one height range",
         ""},
        {"a missing range texture",
         [this] { fs::remove(folder + "/level2.jpg"); },
         {HeadlessStep::CheckBox(rangeControls[0].enable, true),
          HeadlessStep::CheckBox(rangeControls[1].enable, true),
          HeadlessStep::CheckBox(rangeControls[2].enable, true)},
         "Cannot open the range texture level2.jpg: No such file or directory.",
         ""},
        {"a height field that is not square",
         [this] {
             LevelFolder wide;
             wide.side = 96;
             WriteLevelFolder(folder + "/wide", wide);
             fs::copy_file(folder + "/wide/height.tga", folder + "/height.tga",
                           fs::copy_options::overwrite_existing);
         },
         {HeadlessStep::ClickOn(IDC_RELOAD_HEIGHTFIELD), Shows(IDC_ORIGINAL_SIZE, "96 by 96")},
         "height.tga is 96 x 96 cells; a terrain needs a square map of 16, 32, 64, 128, 256, 512, "
         "1024 or 2048 cells.",
         ""},
        // 8 divides 2048, but no level has a height map of 8 cells: the texture and tile map
        // made from it would leave the level unable to load.
        {"a height field smaller than a terrain's",
         [this] {
             LevelFolder tiny;
             tiny.side = 8;
             WriteLevelFolder(folder + "/tiny", tiny);
             fs::copy_file(folder + "/tiny/height.tga", folder + "/height.tga",
                           fs::copy_options::overwrite_existing);
         },
         {HeadlessStep::ClickOn(IDC_RELOAD_HEIGHTFIELD), Shows(IDC_ORIGINAL_SIZE, "8 by 8"),
          HeadlessStep::SetTextOf(IDC_FRACTAL_MULTIPLIER, "256")},
         "height.tga is 8 x 8 cells; a terrain needs a square map of 16,",
         ""},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        c.arrange();
        std::vector<HeadlessStep> steps = c.steps;
        steps.push_back(HeadlessStep::ClickOn(IDC_GENERATE_IMAGE));
        steps.push_back(Shows(IDC_GENERATOR_STATUS, "Ready..."));
        steps.push_back(HeadlessStep::Call([](HWND dialog) { EndDialog(dialog, 0); }));
        Generator(steps);
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.what;
        EXPECT_NE(HeadlessBoxes()[0].text.find(c.says), std::string::npos)
            << c.what << ": " << HeadlessBoxes()[0].text;
        EXPECT_EQ(HeadlessBoxes()[0].caption, c.caption) << c.what;
        EXPECT_EQ(ReadFileBytes(folder + "/terrain.jpg"), texture) << c.what;
    }
}

// A field outside the limits the help gives is refused when Generate Image is pressed, naming the
// field and its range, with the focus on it: nothing is taken, nothing is made, and the level
// saved on Exit keeps its ranges. So is a checked range that begins above its end.
TEST_F(TextureGeneratorTest, FieldsOutsideTheirLimitsAreRefusedAndNeverSaved) {
    OpenRangedLevel(128);
    const std::vector<uint8_t> texture = ReadFileBytes(folder + "/terrain.jpg");
    const struct {
        int control;
        const char* typed;
        const char* message;
    } cases[] = {
        {IDC_NOISE_AMOUNT, "999", "Random Noise Amount must be a whole number from 0 to 255."},
        {IDC_NOISE_AMOUNT, "-1", "Random Noise Amount must be a whole number from 0 to 255."},
        {IDC_SUN_Y, "inf", "Sun Position y must be a number from -1000 to 1000."},
        {IDC_SUN_X, "1001", "Sun Position x must be a number from -1000 to 1000."},
        {rangeControls[0].lower, "300", "Range 1 Lower must be a whole number from 0 to 255."},
        {rangeControls[7].upper, "256", "Range 8 Upper must be a whole number from 0 to 255."},
        {rangeControls[0].lower, "150",
         "Range 1 must not begin above its end: its Lower, 150, is above its Upper, 99."},
        {IDC_FRACTAL_MULTIPLIER, "0",
         "Fractal Expansion Multiplier must be a whole number from 1 to 2048."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        HeadlessReset();
        const int control = c.control;
        Generator({HeadlessStep::SetTextOf(c.control, c.typed),
                   HeadlessStep::ClickOn(IDC_GENERATE_IMAGE),
                   Shows(IDC_GENERATOR_STATUS, "Ready..."), HeadlessStep::Call([control](HWND d) {
                       EXPECT_EQ(GetFocus(), GetDlgItem(d, control));
                   }),
                   HeadlessStep::PressCancel()});
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        EXPECT_EQ(HeadlessBoxes()[0].text, c.message);
        EXPECT_EQ(HeadlessBoxes()[0].caption, "Terrain Texture Generator");
        EXPECT_EQ(ReadFileBytes(folder + "/terrain.jpg"), texture) << "nothing was made";
        EXPECT_EQ(terrainEditor.generator.noise, 64);
        EXPECT_EQ(terrainEditor.generator.sun[1], 1.0f);
        EXPECT_EQ(levelSettings.fractalMultiplier, 16);
        // Exit saved the level and loaded it again: its ranges are as they were.
        ASSERT_NE(levelTerrain, nullptr);
        EXPECT_EQ(levelSettings.ranges[0].lowerHeight, 0.0f);
        EXPECT_EQ(levelSettings.ranges[0].upperHeight, 99.0f * 256);
        EXPECT_EQ(levelSettings.ranges[7].upperHeight, 0.0f);
    }
}

TEST_F(TextureGeneratorTest, AMissingHeightFileIsAMessageAndExitWithoutATextureWarns) {
    OpenRangedLevel(128);
    fs::rename(folder + "/height.tga", folder + "/height.bak");
    fs::rename(folder + "/terrain.jpg", folder + "/terrain.bak");
    Generator({HeadlessStep::ClickOn(IDC_RELOAD_HEIGHTFIELD), Shows(IDC_ORIGINAL_SIZE, "0 by 0"),
               HeadlessStep::PressCancel()});
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Cannot open heightfield height.tga: No such file or "
                                        "directory.",
                                        "You must generate the terrain at least once."}));
    EXPECT_EQ(HeadlessBoxes()[0].caption, "Terrain Texture Generator");
    // The dialog closed; the level was neither saved nor reloaded.
    EXPECT_EQ(HeadlessModals().size(), 1u);
    EXPECT_NE(levelTerrain, nullptr);
    EXPECT_EQ(terrainEditor.levelOpen, 1);
}

TEST_F(TextureGeneratorTest, ChosenTexturesFromElsewhereAreCopiedIntoTheLevelFolder) {
    OpenRangedLevel(128);
    WriteRangeTexture(startFolder + "/Rock Face.jpg", 90, 90, 90);
    WriteRangeTexture(startFolder + "/level1.jpg", 1, 2, 3);
    HeadlessAnswerNextChooser(startFolder + "/Rock Face.jpg");
    HeadlessAnswerNextChooser(folder + "/level3.jpg");
    HeadlessAnswerNextChooser(startFolder + "/level1.jpg");
    Generator({HeadlessStep::ClickOn(rangeControls[3].choose),
               Shows(rangeControls[3].name, "ROCK FACE.JPG"),
               HeadlessStep::ClickOn(rangeControls[4].choose),
               Shows(rangeControls[4].name, "LEVEL3.JPG"),
               HeadlessStep::ClickOn(rangeControls[5].choose), Shows(rangeControls[5].name, ""),
               HeadlessStep::Call([](HWND dialog) { EndDialog(dialog, 0); })});
    ASSERT_EQ(HeadlessChoosers().size(), 3u);
    EXPECT_EQ(HeadlessChoosers()[0].title, "Choose JPEG File");
    EXPECT_EQ(HeadlessChoosers()[0].initialName, "*.jpg");
    EXPECT_EQ(ReadFileBytes(folder + "/ROCK FACE.JPG"),
              ReadFileBytes(startFolder + "/Rock Face.jpg"));
    EXPECT_STREQ(levelSettings.ranges[3].textureFile, "ROCK FACE.JPG");
    EXPECT_STREQ(levelSettings.ranges[4].textureFile, "LEVEL3.JPG");
    // A name the level folder has already is refused, and its file kept.
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    // Named as it lies in the level folder, not as the chosen file's name was upper-cased.
    EXPECT_NE(HeadlessBoxes()[0].text.find("already has a file level1.jpg"), std::string::npos)
        << HeadlessBoxes()[0].text;
    EXPECT_STREQ(levelSettings.ranges[5].textureFile, "");
    EXPECT_NE(ReadFileBytes(folder + "/level1.jpg"), ReadFileBytes(startFolder + "/level1.jpg"));
}

// A chosen file the generator cannot read as a JPEG is refused at once with its name and why:
// the range keeps its texture and nothing is copied into the level folder.
TEST_F(TextureGeneratorTest, ChosenFilesThatAreNoReadableJpegAreRefused) {
    OpenRangedLevel(128);
    WriteRangeTexture(startFolder + "/whole.jpg", 1, 2, 3);
    const std::vector<uint8_t> jpeg = ReadFileBytes(startFolder + "/whole.jpg");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"PICTURE.JPG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"EMPTY.JPG", ""},
        {"NOTES.JPG", "grass and rock\n"},
        {"HEADER.JPG", std::string(jpeg.begin(), jpeg.begin() + 20)},
    };
    for (const auto& c : cases) {
        WriteFileBytes(startFolder + "/" + c.name, c.bytes);
        HeadlessAnswerNextChooser(startFolder + "/" + c.name);
    }
    std::vector<HeadlessStep> steps;
    for (size_t k = 0; k < std::size(cases); ++k) {
        steps.push_back(HeadlessStep::ClickOn(rangeControls[k].choose));
        steps.push_back(Shows(rangeControls[k].name, levelSettings.ranges[k].textureFile));
    }
    steps.push_back(HeadlessStep::Call([](HWND dialog) { EndDialog(dialog, 0); }));
    const TEXTURE_RANGE before = levelSettings.ranges[0];
    Generator(std::move(steps));
    ASSERT_EQ(HeadlessBoxes().size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string& text = HeadlessBoxes()[k].text;
        EXPECT_NE(text.find(cases[k].name), std::string::npos) << text;
        EXPECT_NE(text.find("not a JPEG image the generator can read"), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(folder + "/" + cases[k].name)) << cases[k].name;
    }
    EXPECT_STREQ(levelSettings.ranges[0].textureFile, before.textureFile);
    EXPECT_EQ(levelSettings.ranges[3].textureFile[0], 0);
}

// Reload Heightfield and Open read the same height.tga: a damaged one gets one reason from both,
// naming the file as it lies in the level folder (here in upper case, as the level's name for
// it is not).
TEST_F(TextureGeneratorTest, ReloadHeightfieldAndOpenGiveOneReasonForADamagedHeightField) {
    OpenRangedLevel(128);
    const std::string project = folder + "/Moor.fmx";
    const std::vector<uint8_t> whole = ReadFileBytes(folder + "/height.tga");
    ASSERT_EQ(whole.size(), 18u + 128 * 128 * 3);
    const std::string grey = std::string("\0\0\3\0\0\0\0\0\0\0\0\0\x80\0\x80\0\x08\x20", 18) +
                             std::string(128 * 128, '@');
    const struct {
        const char* what;
        std::string bytes; // none: no height field at all
        const char* says;
    } cases[] = {
        {"cut short", std::string(whole.begin(), whole.begin() + 5000),
         "Cannot open heightfield HEIGHT.TGA: it is cut short: its 128 x 128 pixels of 24 bits "
         "need 49170 bytes, and the file has 5000."},
        {"shorter than a header", std::string(whole.begin(), whole.begin() + 10),
         "Cannot open heightfield HEIGHT.TGA: it is 10 bytes long, shorter than a TGA's 18-byte "
         "header."},
        {"a grey picture", grey,
         "Cannot open heightfield HEIGHT.TGA: it is no height map the terrain can read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        fs::remove(folder + "/height.tga");
        fs::remove(folder + "/HEIGHT.TGA");
        WriteFileBytes(folder + "/HEIGHT.TGA", c.bytes);
        Generator({HeadlessStep::ClickOn(IDC_RELOAD_HEIGHTFIELD),
                   Shows(IDC_ORIGINAL_SIZE, "0 by 0"), HeadlessStep::ClickOn(IDC_GENERATE_IMAGE),
                   HeadlessStep::Call([](HWND dialog) { EndDialog(dialog, 0); })});
        ASSERT_EQ(HeadlessBoxes().size(), 2u);
        const std::string reload = HeadlessBoxes()[0].text;
        EXPECT_EQ(reload.find(c.says), 0u) << reload;
        EXPECT_EQ(HeadlessBoxes()[1].text, reload) << "Generate Image gives the same reason";

        // Open of the same level: its message holds the same sentence.
        HeadlessReset();
        EXPECT_EQ(LoadProject(project.c_str()), 0);
        ASSERT_FALSE(HeadlessBoxes().empty());
        EXPECT_NE(HeadlessBoxes()[0].text.find(reload), std::string::npos)
            << HeadlessBoxes()[0].text;

        // The level opens again once its height field is whole.
        fs::remove(folder + "/HEIGHT.TGA");
        WriteFileBytes(folder + "/height.tga", std::string(whole.begin(), whole.end()));
        HeadlessReset();
        ASSERT_EQ(LoadProject(project.c_str()), 1)
            << (HeadlessBoxes().empty() ? "" : HeadlessBoxes()[0].text);
    }
}

// The texture and the tile map over it are written as one set: whichever fails, while it is
// written or while the two are put in place, both files of the level stay as they were, and so do
// the tile map's size and the page step in memory, and one message names the file and the reason.
// The source is a height field reloaded at another size than the level's map; its picture is
// small, as the writing does not depend on the picture's size.
TEST_F(TextureGeneratorTest, TheTextureAndTheTileMapAreWrittenBothOrNeither) {
    TERRAIN_GENERATOR& g = OpenLevelWithOutputs();
    const TILE_MAP_SIZE loaded = tileMapSizes[0];
    const int32_t step = terrainState.pageStep;
    ASSERT_EQ(loaded.columns, 128);
    const auto stillAsItWas = [&] {
        EXPECT_EQ(tileMapSizes[0].columns, loaded.columns);
        EXPECT_EQ(tileMapSizes[0].rows, loaded.rows);
        EXPECT_EQ(terrainState.pageStep, step);
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        // The file as it exists in the level's folder.
        bool named = false;
        for (const char* file : {"terrain.jpg", "map1.jmm"})
            for (const int error : {ENOSPC, EFBIG, EIO})
                named = named || HeadlessBoxes()[0].text ==
                                     "Could not write " + fs::canonical(folder).string() + "/" +
                                         file + ": " + strerror(error) +
                                         ". Nothing was changed: the level keeps the texture and "
                                         "the tile map it had.";
        EXPECT_TRUE(named) << HeadlessBoxes()[0].text;
    };
    const auto reset = [&] {
        HeadlessReset();
        tileMapSizes[0] = loaded;
        terrainState.pageStep = step;
    };
    EXPECT_EQ(ExpectAllOrNone(
                  {folder}, reset, [this] { WriteGeneratorOutputs(window); }, stillAsItWas),
              2);
    ExpectKeptOldFilesAreNamed(
        reset, [this] { WriteGeneratorOutputs(window); }, HeadlessBoxTexts);
    ZD_FREE(g.colours);
    g.colours = nullptr;
}

// Exit saves the level file and reloads the level; the height edits go with the reload in
// memory and reach height.tga only when the user saves.
TEST_F(TextureGeneratorTest, ExitSavesAndReloadsTheLevelKeepingItsHeightEdits) {
    OpenRangedLevel(256, 16);
    const std::vector<uint8_t> before = ReadFileBytes(folder + "/height.tga");
    AddHeightCell(10, 20, 77);
    Generator({HeadlessStep::SetTextOf(IDC_FRACTAL_MULTIPLIER, "8"),
               HeadlessStep::SetTextOf(rangeControls[0].upper, "90"),
               HeadlessStep::ClickOn(IDC_GENERATE_IMAGE),
               Shows(IDC_GENERATOR_STATUS, "Terrain Generated..."), HeadlessStep::PressCancel()});
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_NE(levelTerrain, nullptr);
    EXPECT_EQ(terrainEditor.levelOpen, 1);
    // The level file has the new multiplier and range, the terrain the edit; Save writes it.
    EXPECT_EQ(levelSettings.fractalMultiplier, 8);
    EXPECT_EQ(levelSettings.ranges[0].upperHeight, 90.0f * 256);
    EXPECT_EQ(ReadFileBytes(folder + "/height.tga"), before);
    EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 10, 20, levelTerrain->heightSurface),
              std::min(255, DefaultLevelHeight(10, 20) + 77));
    Command(IDM_SAVE_LEVEL);
    const std::vector<uint8_t> heights = ReadFileBytes(folder + "/height.tga");
    ASSERT_EQ(heights.size(), 18u + 256 * 256 * 3);
    const int stored = heights[18 + (10 * 256 + 20) * 3];
    EXPECT_EQ(stored, std::min(255, DefaultLevelHeight(10, 20) + 77));
    TerrainEditorFrame();
    EXPECT_TRUE(ExitWithoutLeak());
}

// The commands that load the open level again from its files (Texture Generator Exit, Terrain
// Properties with new dimensions), when a file of the level no longer loads: the level stays
// open as it was, put back from memory with its unsaved height edits, objects, selection and
// current type (its height field and tile map from memory too), and one message gives the
// loader's reason and says so. Save then writes the edits. With a terrain texture that no longer
// reads, which only the folder holds, the level cannot be put back, and the message says so.
TEST_F(TextureGeneratorTest, ALevelThatDoesNotLoadAgainStaysOpenWithItsEdits) {
    const auto cut = [](const std::string& path, size_t size) {
        std::vector<uint8_t> bytes = ReadFileBytes(path);
        bytes.resize(size);
        WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    };
    const struct {
        const char* what;
        std::function<void(const std::string&)> damage;
        const char* says;
        bool putBack;
    } damages[] = {
        {"a height field cut short", [&](const std::string& f) { cut(f + "/height.tga", 1000); },
         "Cannot open heightfield height.tga: it is cut short", true},
        {"no height field", [](const std::string& f) { fs::remove(f + "/height.tga"); },
         "Cannot open heightfield height.tga: No such file or directory.", true},
        {"a height field of another size",
         [](const std::string& f) { WriteHeightTga(f + "/height.tga", 64, DefaultLevelHeight); },
         "map1.jmm is 128 x 128 cells; the height map is 64 x 64.", true},
        {"a damaged tile map", [](const std::string& f) { WriteFileBytes(f + "/map1.jmm", "x"); },
         "map1.jmm: Invalid map header", true},
        {"a terrain texture that is no picture",
         [](const std::string& f) { WriteFileBytes(f + "/terrain.jpg", "not a picture"); },
         "Cannot open terrain.jpg: it is no JPEG picture that can be read", false},
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"Texture Generator Exit", [this] { Generator({HeadlessStep::PressCancel()}); }},
        {"Terrain Properties",
         [this] {
             Command(IDM_TERRAIN_PROPERTIES);
             HWND dialog = terrainEditor.terrainPropertiesDialog;
             ASSERT_NE(dialog, nullptr);
             ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_TILE_SCALE, "512")));
             ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
         }},
    };
    for (const auto& command : commands)
        for (const auto& damage : damages) {
            SCOPED_TRACE(std::string(command.what) + ", " + damage.what);
            HeadlessReset();
            OpenRangedLevel(128, 16,
                            {CubePackage("Moor.dat", "Cube"), CubePackage("Rocks.dat", "Rock")},
                            {{.type = "Cube", .number = 1, .position = {500, 0, 700}},
                             {.type = "Rock", .number = 2, .position = {900, 0, 700}}});
            ASSERT_NE(levelTerrain, nullptr);
            const int raised = std::min(
                255, GetTerrainHeightByte(levelTerrain, 10, 20, levelTerrain->heightSurface) + 77);
            AddHeightCell(10, 20, 77);
            ASSERT_NE(instanceList, nullptr);
            ASSERT_NE(instanceList->next, nullptr);
            instanceList->next->flags |= OBJECT_SELECTED;
            CurrentObjectType = GetTypeByIndex(1, objectTypeList);
            CurrentObjectTypeIndex = 1;
            ASSERT_NE(CurrentObjectType, nullptr);
            const std::string type = CurrentObjectType->name;
            damage.damage(folder);

            command.run();
            ASSERT_EQ(HeadlessBoxes().size(), 1u);
            const std::string& text = HeadlessBoxes()[0].text;
            EXPECT_EQ(HeadlessBoxes()[0].caption, "File Open Error");
            EXPECT_EQ(text.find("The level could not be loaded again.\n\n"), 0u) << text;
            EXPECT_NE(text.find(damage.says), std::string::npos) << text;
            if (!damage.putBack) {
                EXPECT_NE(text.find("The level is closed, and its unsaved edits are lost."),
                          std::string::npos)
                    << text;
                EXPECT_EQ(terrainEditor.levelOpen, 0);
                EXPECT_EQ(levelTerrain, nullptr);
                continue;
            }
            EXPECT_NE(text.find("The level stays open as it was: its unsaved edits are kept."),
                      std::string::npos)
                << text;
            EXPECT_EQ(terrainEditor.levelOpen, 1);
            EXPECT_STREQ(levelSettings.levelName, "Moor");
            ASSERT_NE(levelTerrain, nullptr);
            EXPECT_EQ(levelTerrain->width, 128);
            EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 10, 20, levelTerrain->heightSurface),
                      raised);
            EXPECT_EQ(GetTerrainTile(levelTerrain, 9, 17, levelTerrain->tileMap),
                      DefaultLevelTile(9, 17, 128));
            EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 1);
            int objects = 0;
            for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) ++objects;
            EXPECT_EQ(objects, 2);
            EXPECT_EQ(CountSelectedInstances(instanceList), 1);
            ASSERT_NE(instanceList->next, nullptr);
            EXPECT_TRUE(instanceList->next->flags & OBJECT_SELECTED);
            ASSERT_NE(CurrentObjectType, nullptr);
            EXPECT_EQ(CurrentObjectType->name, type);
            EXPECT_EQ(fs::current_path(), fs::canonical(folder));
            for (int frame = 0; frame < 2; ++frame) TerrainEditorFrame();

            // Save writes the edits: the height field is whole again, with the raised cell.
            HeadlessReset();
            Command(IDM_SAVE_LEVEL);
            EXPECT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
            const std::vector<uint8_t> heights = ReadFileBytes(folder + "/height.tga");
            ASSERT_EQ(heights.size(), (size_t)HEIGHT_TGA_HEADER_SIZE + 128 * 128 * 3);
            EXPECT_EQ(heights[HEIGHT_TGA_HEADER_SIZE + 3 * (10 * 128 + 20)], raised);
        }
}

// A height field and tile map the user gave another size on disk are what the level loads again:
// the height edits of the old size cannot be laid over them, and the user hears that they are
// lost; without edits nothing is said.
TEST_F(TextureGeneratorTest, MapsOfAnotherSizeOnDiskAreWhatTheLevelLoadsAgain) {
    for (const bool edited : {true, false}) {
        SCOPED_TRACE(edited ? "edited" : "not edited");
        HeadlessReset();
        OpenRangedLevel(128);
        if (edited) AddHeightCell(10, 20, 50);
        ASSERT_TRUE(WriteHeightTga(folder + "/height.tga", 64, [](int, int) { return 33; }));
        ASSERT_TRUE(WriteTileMapFile(folder + "/map1.jmm", 64,
                                     [](int r, int c) { return DefaultLevelTile(r, c, 64); }));
        Generator({HeadlessStep::PressCancel()});
        EXPECT_EQ(terrainEditor.levelOpen, 1);
        ASSERT_NE(levelTerrain, nullptr);
        EXPECT_EQ(levelTerrain->width, 64);
        EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 10, 20, levelTerrain->heightSurface), 33);
        if (!edited) {
            EXPECT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
            continue;
        }
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        EXPECT_EQ(HeadlessBoxes()[0].text,
                  "The level was loaded again with its height field height.tga, which is now 64 x "
                  "64 cells: the unsaved height edits of the 128 x 128 height field it had could "
                  "not be laid over it, and are lost.");
    }
}

// A level on a disk of its own that fills up, or is mounted read-only: the texture and the tile
// map, a range texture copied into the level folder and the level file Exit writes are each named
// by their file there with the disk's reason (a disk mounted read-only is no read-only file), and
// the level keeps every file it had.
TEST_F(TextureGeneratorTest, ALevelOnAFullOrReadOnlyDiskNamesItsFilesWithTheDisksReason) {
    SecondDisk disk(startFolder + "/Moor");
    if (!disk.why.empty()) GTEST_SKIP() << disk.why;
    TERRAIN_GENERATOR& g = OpenLevelWithOutputs();
    const std::string there = fs::canonical(folder).string();
    const std::string chosen = startFolder + "/rock.jpg";
    WriteRangeTexture(chosen, 90, 90, 90);
    ASSERT_TRUE(disk.Fill());
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        if (readOnly) {
            disk.Free();
            ASSERT_TRUE(disk.MakeReadOnly()) << strerror(errno);
        }
        const std::string reason = readOnly ? "the disk is read-only" : strerror(ENOSPC);
        const auto before = FilesUnder(folder);
        HeadlessReset();
        EXPECT_EQ(WriteGeneratorOutputs(window), 0);
        HeadlessAnswerNextChooser(chosen);
        Generator({HeadlessStep::ClickOn(rangeControls[3].choose), HeadlessStep::PressCancel()});
        const std::vector<std::string> said = {
            "Could not write " + there + "/terrain.jpg: " + reason +
                (readOnly ? ". The level keeps the texture and the tile map it had."
                          : ". Nothing was changed: the level keeps the texture and the tile map "
                            "it had."),
            chosen + " could not be copied into the level folder as " + there +
                "/ROCK.JPG: " + reason + ".",
            "Error saving the level: " + there + "/terrain.lvl could not be written: " + reason +
                ". Nothing was changed: the level keeps the level file it had."};
        EXPECT_EQ(BoxTexts(), said);
        EXPECT_EQ(ChangedFiles(before, FilesUnder(folder)), "");
        EXPECT_EQ(levelSettings.ranges[3].textureFile[0], 0);
        EXPECT_EQ(terrainEditor.levelOpen, 1);
    }
    ZD_FREE(g.colours);
    g.colours = nullptr;
}

// Exit writes the level file, and a disk that refuses it, while it is written or once it is,
// gets one message naming the file and the system's reason, as every other save says it: the
// level file stays as it was, and the open level stays open with its edits. So it is when New
// Level runs the generator before its level is open.
TEST_F(TextureGeneratorTest, ALevelFileExitCannotWriteIsNamedWithTheReason) {
    OpenRangedLevel(128);
    AddHeightCell(10, 20, 50);
    const int raised = GetTerrainHeightByte(levelTerrain, 10, 20, levelTerrain->heightSurface);
    const std::string nothing = ". Nothing was changed: the level keeps the level file it had.";
    const struct {
        bool writing; // fails while it is written, else once it is written
        int error;
    } cases[] = {{true, ENOSPC}, {false, ENOSPC}, {true, EFBIG}, {false, EIO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.writing ? "while written: " : "once written: ") +
                     strerror(c.error));
        HeadlessReset();
        const auto before = FilesUnder(folder);
        if (c.writing)
            ZdFailReplacementWriteAt(1, c.error);
        else
            ZdFailReplacementAt(1, c.error);
        Generator({HeadlessStep::PressCancel()});
        ZdFailReplacementAt(0, 0);
        EXPECT_EQ(ChangedFiles(before, FilesUnder(folder)), "");
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        EXPECT_EQ(HeadlessBoxes()[0].caption, "File Creation Error");
        EXPECT_EQ(HeadlessBoxes()[0].text,
                  "Error saving the level: " + fs::canonical(folder).string() +
                      "/terrain.lvl could not be written: " + strerror(c.error) + nothing);
        EXPECT_EQ(terrainEditor.levelOpen, 1);
        ASSERT_NE(levelTerrain, nullptr);
        EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 10, 20, levelTerrain->heightSurface), raised);
    }

    // New Level: the generator's Exit saves the new level's file before the level opens.
    HeadlessReset();
    HeadlessScriptDialog(IDD_TEXTURE_GENERATOR,
                         {HeadlessStep::Call([](HWND) { ZdFailReplacementAt(1, ENOSPC); }),
                          HeadlessStep::PressCancel()});
    HeadlessScriptDialog(IDD_NEW_LEVEL, {HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Valley"),
                                         HeadlessStep::PressOk()});
    Command(IDM_NEW_LEVEL);
    ZdFailReplacementAt(0, 0);
    ASSERT_FALSE(HeadlessBoxes().empty());
    EXPECT_EQ(HeadlessBoxes()[0].text,
              "Error saving the level: " + fs::canonical(startFolder).string() +
                  "/Valley/terrain.lvl could not be written: " + strerror(ENOSPC) + nothing);
    EXPECT_EQ(terrainEditor.levelOpen, 1) << "the level opens from the files it has";
}

} // namespace

namespace {

// New Level runs the generator before the level is open: what is set there is the new level's.
TEST_F(TextureGeneratorTest, SettingsOfANewLevelsGeneratorAreSavedWithIt) {
    HeadlessScriptDialog(IDD_TEXTURE_GENERATOR,
                         {Shows(IDC_ORIGINAL_SIZE, "128 by 128"),
                          HeadlessStep::SetTextOf(rangeControls[0].upper, "90"),
                          HeadlessStep::CheckBox(rangeControls[3].enable, true),
                          HeadlessStep::SetTextOf(rangeControls[3].lower, "250"),
                          HeadlessStep::SetTextOf(rangeControls[3].upper, "255"),
                          HeadlessStep::SetTextOf(IDC_FRACTAL_MULTIPLIER, "8"),
                          // Generate reads the ranges back (and refuses the 1024 x 1024 size).
                          HeadlessStep::ClickOn(IDC_GENERATE_IMAGE), HeadlessStep::PressCancel()});
    HeadlessScriptDialog(IDD_NEW_LEVEL, {HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Valley"),
                                         HeadlessStep::PressOk()});
    Command(IDM_NEW_LEVEL);
    ASSERT_EQ(terrainEditor.levelOpen, 1);
    // Read back from the level file by the open.
    EXPECT_EQ(levelSettings.ranges[0].upperHeight, 90.0f * 256);
    EXPECT_EQ(levelSettings.ranges[3].enabled, 1);
    EXPECT_EQ(levelSettings.ranges[3].lowerHeight, 250.0f * 256);
    EXPECT_EQ(levelSettings.fractalMultiplier, 8);
}

} // namespace
