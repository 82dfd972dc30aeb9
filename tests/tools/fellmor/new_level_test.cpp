// New Level in the running editor: the names the dialog takes and refuses, the landscape level
// made from the default level, an existing folder, a level made while another is open, the
// BSP-only level and a default level that has no files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "level/environment/terrain_pages.h"
#include "level/files/level_file.h"
#include "level/files/setting_limits.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/new_level.h"
#include "tools/fellmor/texture_generator.h"
#include "zdtest/box_texts.h"
#include "zdtest/all_or_none.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_folder.h"
#include "zdtest/second_disk.h"

namespace {

namespace fs = std::filesystem;

class NewLevelTest : public TerrainEditorTest {
  protected:
    // Runs New Level with the dialog's steps.
    void NewLevel(std::vector<HeadlessStep> steps) {
        HeadlessScriptDialog(IDD_NEW_LEVEL, std::move(steps));
        Command(IDM_NEW_LEVEL);
    }
    // Runs New Level for a landscape level, whose texture generator is left with Exit.
    void NewLandscapeLevel(std::vector<HeadlessStep> steps) {
        HeadlessScriptDialog(IDD_TEXTURE_GENERATOR, {HeadlessStep::PressCancel()});
        NewLevel(std::move(steps));
    }
    // The folder's file names, sorted.
    static std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The open level as the user sees it: its name, its objects' types and places, its heights
    // and whether they wait to be saved, and the terrain texture's pages.
    struct ShownLevel {
        std::string name;
        std::vector<std::string> types;
        std::vector<std::array<float, 3>> places;
        std::vector<uint8_t> heights;
        int32_t heightsToSave = 0;
        std::vector<uint16_t> texels;
        bool operator==(const ShownLevel&) const = default;
    };
    static ShownLevel Shown() {
        ShownLevel shown;
        shown.name = levelSettings.levelName;
        for (const OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
            shown.types.push_back(i->typeName);
            shown.places.push_back({i->position[0], i->position[1], i->position[2]});
        }
        int32_t rows = 0, columns = 0;
        shown.heights = CopyTerrainHeights(&rows, &columns);
        shown.heightsToSave = terrainEditor.heightEdit.heightfieldChanged;
        const size_t page = (size_t)terrainPages.pageSize * (size_t)terrainPages.pageSize;
        for (int32_t k = 0; k < terrainPages.pageCount; ++k)
            if (const uint16_t* texels = terrainPages.pages[k].cleanPixels)
                shown.texels.insert(shown.texels.end(), texels, texels + page);
        return shown;
    }
};

TEST_F(NewLevelTest, NamesThatCannotNameAFolderAreRefusedAndNothingIsMade) {
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"", "You must enter a name for the level"},
        {".", "1 to 19 letters"},
        {"..", "1 to 19 letters"},
        {"a/b", "1 to 19 letters"},
        {"a\\b", "1 to 19 letters"},
        {"My Valley", "1 to 19 letters"},
        {"Valley!", "1 to 19 letters"},
        {"C:Valley", "1 to 19 letters"},
        {"DefaultLevel", "folder of the program"},
        {"PACKAGES", "folder of the program"},
    };
    const std::vector<std::string> before = Files(startFolder);
    for (const Case& c : cases) {
        HeadlessReset();
        NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, c.name), HeadlessStep::PressOk(),
                  HeadlessStep::PressCancel()});
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.name;
        EXPECT_NE(HeadlessBoxes()[0].text.find(c.says), std::string::npos)
            << c.name << ": " << HeadlessBoxes()[0].text;
        EXPECT_EQ(HeadlessBoxes()[0].caption, "Creation Error");
        EXPECT_EQ(Files(startFolder), before) << c.name;
        EXPECT_EQ(terrainEditor.levelOpen, 0);
    }
}

TEST_F(NewLevelTest, ALandscapeLevelIsTheDefaultLevelWithTheDefaultSettingsSavedAndOpen) {
    NewLandscapeLevel({HeadlessStep::Call([](HWND dialog) {
                           EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LANDSCAPE_LEVEL),
                                     (UINT)BST_CHECKED);
                           EXPECT_EQ(HeadlessReadControl(dialog, IDC_LEVEL_NAME).text, "");
                       }),
                       HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Valley"), HeadlessStep::PressOk()});
    EXPECT_TRUE(HeadlessBoxes().empty());
    const std::string folder = startFolder + "/Valley";
    std::vector<std::string> expected = Files(startFolder + "/" + CONTENT_DEFAULT_LEVEL);
    expected.push_back("Valley.fmx");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(folder), expected);
    for (const char* file : {"height.tga", "map1.jmm", "terrain.jpg", "shade1.pcx"})
        EXPECT_EQ(ReadFileBytes(folder + "/" + file),
                  ReadFileBytes(startFolder + "/" + CONTENT_DEFAULT_LEVEL + "/" + file))
            << file;
    const std::vector<uint8_t> project = ReadFileBytes(folder + "/Valley.fmx");
    EXPECT_EQ(std::string(project.begin(), project.end()),
              "Valley\r\n" + fs::canonical(folder).string() + "\r\n");

    // The level opens with the default level's settings and packages under the defaults.
    ASSERT_EQ(terrainEditor.levelOpen, 1);
    ASSERT_NE(levelTerrain, nullptr);
    EXPECT_STREQ(levelSettings.levelName, "Valley");
    EXPECT_EQ(levelSettings.tileScale, 1024);
    EXPECT_EQ(levelSettings.heightScale, 24);
    EXPECT_EQ(levelSettings.visibilityRadius, 32);
    ASSERT_EQ(levelSettings.packageCount, 1);
    EXPECT_STREQ(levelSettings.packages[0], CONTENT_OBJECT_PACKAGE);
    EXPECT_NE(objectTypeList, nullptr) << "the Object Library has the package's types";
    EXPECT_STREQ(levelSettings.waterFile, "water.zdo");
    EXPECT_STREQ(levelSettings.skyCubeFile, "sky.zdo");
    EXPECT_STREQ(levelSettings.skyPlaneFile, "clouds.zdo");
    EXPECT_NE(levelSettings.waterObject, nullptr);
    EXPECT_NE(levelSettings.skyCubeObject, nullptr);
    EXPECT_NE(levelSettings.skyPlaneObject, nullptr);
    EXPECT_EQ(levelSettings.fractalMultiplier, 16);
    EXPECT_EQ(levelSettings.fogGreen, 48);
    EXPECT_EQ(levelSettings.waterHeight, 400.0f);
    EXPECT_STREQ(levelSettings.ranges[1].textureFile, "level2.jpg");
    EXPECT_EQ(levelSettings.ranges[2].upperHeight, 65280.0f);
    EXPECT_EQ(levelSettings.ranges[3].enabled, 0);
    EXPECT_EQ(levelTerrain->width, DEFAULT_LEVEL_SIDE);
    TerrainEditorFrame();
    EXPECT_TRUE(ExitWithoutLeak());
}

// A default level installed read-only gives a level whose files are its own: the copies can be
// written, so the level is saved with the new level's settings and saves again; the default
// level stays read-only and as it was.
TEST_F(NewLevelTest, AReadOnlyDefaultLevelGivesALevelThatSaves) {
    const std::string defaults = startFolder + "/" + CONTENT_DEFAULT_LEVEL;
    // The test's own copy of the default level, not the one the build made.
    if (fs::is_symlink(defaults)) {
        const fs::path shared = fs::read_symlink(defaults);
        fs::remove(defaults);
        fs::copy(shared, defaults);
    }
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& file : Files(defaults)) {
        fs::permissions(defaults + "/" + file, readOnly);
        before.push_back(ReadFileBytes(defaults + "/" + file));
    }
    NewLandscapeLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Valley"), HeadlessStep::PressOk()});
    EXPECT_TRUE(HeadlessBoxes().empty());
    ASSERT_EQ(terrainEditor.levelOpen, 1);
    const std::string folder = startFolder + "/Valley";
    for (const std::string& file : Files(folder))
        EXPECT_NE(fs::status(folder + "/" + file).permissions() & fs::perms::owner_write,
                  fs::perms::none)
            << file;
    EXPECT_EQ(levelSettings.visibilityRadius, 32);
    Command(IDM_SAVE_LEVEL);
    EXPECT_TRUE(HeadlessBoxes().empty());
    size_t k = 0;
    for (const std::string& file : Files(defaults)) {
        EXPECT_EQ(fs::status(defaults + "/" + file).permissions() & fs::perms::all, readOnly);
        EXPECT_EQ(ReadFileBytes(defaults + "/" + file), before[k++]) << file;
    }
}

TEST_F(NewLevelTest, ANameOfMoreThanNineteenCharactersCannotBeTyped) {
    NewLandscapeLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                       HeadlessStep::PressOk()});
    EXPECT_TRUE(fs::is_directory(startFolder + "/ABCDEFGHIJKLMNOPQRS"));
    EXPECT_STREQ(levelSettings.levelName, "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(NewLevelTest, CancelLeavesNoFolderAndTheOpenLevelAsItWas) {
    ASSERT_TRUE(OpenDemo());
    const std::vector<std::string> before = Files(startFolder);
    const int objects = InstanceCount();
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Valley"), HeadlessStep::PressCancel()});
    EXPECT_EQ(Files(startFolder), before);
    EXPECT_STREQ(levelSettings.levelName, CONTENT_DEMO_LEVEL);
    EXPECT_EQ(InstanceCount(), objects);
}

TEST_F(NewLevelTest, AnExistingFolderIsReplacedOnlyWhenTheUserSaysSo) {
    const std::string folder = startFolder + "/Valley";
    fs::create_directories(folder);
    WriteFileBytes(folder + "/height.tga", "mine");
    WriteFileBytes(folder + "/notes.txt", "keep");
    HeadlessAnswerNextBox(IDNO);
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "valley"), HeadlessStep::PressOk(),
              HeadlessStep::PressCancel()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("exists already"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(folder + "/height.tga").size(), 4u) << "nothing replaced";
    EXPECT_EQ(terrainEditor.levelOpen, 0);

    HeadlessAnswerNextBox(IDYES);
    NewLandscapeLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Valley"), HeadlessStep::PressOk()});
    EXPECT_EQ(ReadFileBytes(folder + "/height.tga"),
              ReadFileBytes(startFolder + "/" + CONTENT_DEFAULT_LEVEL + "/height.tga"));
    EXPECT_EQ(ReadFileBytes(folder + "/notes.txt").size(), 4u) << "other files stay";
    EXPECT_EQ(terrainEditor.levelOpen, 1);
}

// A name typed in another case than the folder or file of the start folder it meets is told by
// the name on disk: the messages name what the user will find there.
TEST_F(NewLevelTest, MessagesNameTheFolderAsItIsOnDisk) {
    fs::create_directories(startFolder + "/Demo");
    WriteFileBytes(startFolder + "/Hills", "a file");
    const struct {
        const char* typed;
        int answer; // to the question whether to reuse the folder; 0: none is asked
        const char* says;
        const char* not_;
    } cases[] = {
        {"demo", IDNO, "/Demo exists already.", "/demo"},
        {"hills", IDYES,
         "/Hills for the new level cannot be made: a file of that name is in the way.", "/hills"},
        {"defaultlevel", 0, "DefaultLevel is a folder of the program itself", "defaultlevel"},
        {"Packages", 0, "packages is a folder of the program itself", "Packages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        HeadlessReset();
        if (c.answer) HeadlessAnswerNextBox(c.answer);
        NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, c.typed), HeadlessStep::PressOk(),
                  HeadlessStep::PressCancel()});
        ASSERT_FALSE(HeadlessBoxes().empty());
        const std::string& text = HeadlessBoxes().back().text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        for (const HeadlessBox& box : HeadlessBoxes())
            EXPECT_EQ(box.text.find(c.not_), std::string::npos) << box.text;
        EXPECT_EQ(terrainEditor.levelOpen, 0);
    }
    EXPECT_TRUE(Files(startFolder + "/Demo").empty()) << "nothing was made in it";
}

// A level made while another is open starts from the default level, not from the open one: the
// open level's objects, fog and words are not carried over.
TEST_F(NewLevelTest, ANewLevelStartsFromTheDefaultLevelInPlaceOfTheOpenOne) {
    ASSERT_TRUE(OpenDemo());
    ASSERT_GT(InstanceCount(), 0);
    levelSettings.waterHeight = 999.0f;
    snprintf(levelSettings.skyCubeFile, sizeof levelSettings.skyCubeFile, "other.zdo");
    NewLandscapeLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Fresh"), HeadlessStep::PressOk()});
    EXPECT_STREQ(levelSettings.levelName, "Fresh");
    EXPECT_EQ(InstanceCount(), 0);
    ASSERT_EQ(levelSettings.packageCount, 1);
    EXPECT_STREQ(levelSettings.packages[0], CONTENT_OBJECT_PACKAGE) << "the default level's";
    EXPECT_EQ(levelSettings.waterHeight, 400.0f);
    EXPECT_STREQ(levelSettings.skyCubeFile, "sky.zdo");
    EXPECT_EQ(levelSettings.fogEnable, 0);
    EXPECT_STREQ(levelSettings.description, "");
}

// The default level's own settings and objects come with it, and its fields that the defaults
// set give way to them.
TEST_F(NewLevelTest, ADefaultLevelsOwnSettingsAndObjectsComeWithIt) {
    const std::string defaults = startFolder + "/" + CONTENT_DEFAULT_LEVEL;
    fs::remove(defaults);
    fs::copy(fs::path(FELLMOR_PROGRAM_DIR) / CONTENT_DEFAULT_LEVEL, defaults);
    LevelFolder level;
    level.side = DEFAULT_LEVEL_SIDE;
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 64;
        s.waterHeight = 77.0f;
        snprintf(s.musicFile, sizeof s.musicFile, "theme.ogg");
        snprintf(s.packages[0], sizeof s.packages[0], "%s", CONTENT_OBJECT_PACKAGE);
        s.packageCount = 1;
    };
    level.objects = {{.type = "Pine", .number = 1, .position = {1000, 0, 2000}}};
    ASSERT_TRUE(WriteLevelFolder(startFolder + "/Made", level));
    fs::copy_file(startFolder + "/Made/terrain.lvl", defaults + "/terrain.lvl",
                  fs::copy_options::overwrite_existing);
    NewLandscapeLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Fresh"), HeadlessStep::PressOk()});
    EXPECT_TRUE(HeadlessBoxes().empty());
    ASSERT_EQ(terrainEditor.levelOpen, 1);
    EXPECT_STREQ(levelSettings.musicFile, "theme.ogg");
    EXPECT_EQ(levelSettings.tileScale, 1024);
    EXPECT_EQ(levelSettings.waterHeight, 400.0f);
    ASSERT_EQ(InstanceCount(), 1);
    EXPECT_STREQ(instanceList->typeName, "Pine");
    EXPECT_NE(instanceList->meshEntity, nullptr);

    // A default level whose file cannot be read makes no level, and says why.
    WriteFileBytes(defaults + "/terrain.lvl", "not a level");
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Second"), HeadlessStep::PressOk(),
              HeadlessStep::PressCancel()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("terrain.lvl cannot be read"), std::string::npos)
        << HeadlessBoxes()[0].text;
    EXPECT_STREQ(levelSettings.levelName, "Fresh") << "the open level stays";
    EXPECT_EQ(InstanceCount(), 1);
}

// A new level that cannot be made puts the level that was open back as it was.
TEST_F(NewLevelTest, ANewLevelThatCannotBeMadeLeavesTheOpenLevelAsItWas) {
    ASSERT_TRUE(OpenDemo());
    const int objects = InstanceCount();
    OBJECT_INSTANCE* first = instanceList;
    first->position[0] += 777.0f;
    const float moved = first->position[0];
    // A file where the level's folder must go.
    WriteFileBytes(startFolder + "/Hills", "a file");
    HeadlessAnswerNextBox(IDYES);
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Hills"), HeadlessStep::PressOk(),
              HeadlessStep::PressCancel()});
    ASSERT_EQ(HeadlessBoxes().size(), 2u);
    EXPECT_NE(HeadlessBoxes()[1].text.find("cannot be made"), std::string::npos)
        << HeadlessBoxes()[1].text;
    EXPECT_EQ(terrainEditor.levelOpen, 1);
    EXPECT_STREQ(levelSettings.levelName, CONTENT_DEMO_LEVEL);
    ASSERT_EQ(InstanceCount(), objects);
    EXPECT_EQ(instanceList->position[0], moved) << "the unsaved move stays";
    TerrainEditorFrame();
}

// New Level writes the default level's copies, the project file and terrain.lvl as one set, into
// the open level's own folder, another level's folder or a new folder: whichever file fails,
// while it is written or while the files are put in place, every file of the start folder stays
// as it was (a folder made for the level goes again), the level that was open is open and shown
// as it was with its unsaved edits (none stays in memory when none was open), and one message
// names the file and the reason. Save then writes the open level's own heights. The default
// level here is small: only its files are written, none is loaded.
TEST_F(NewLevelTest, ANewLevelWritesAllOfItsFilesOrNone) {
    const std::string defaults = startFolder + "/" + CONTENT_DEFAULT_LEVEL;
    const fs::path built = fs::read_symlink(defaults);
    fs::remove(defaults);
    fs::create_directories(defaults);
    fs::copy_file(built / "terrain.lvl", defaults + "/terrain.lvl");
    WriteFileBytes(defaults + "/height.tga", "the default level's heights");
    WriteFileBytes(defaults + "/terrain.jpg", "the default level's texture");
    const std::vector<std::string> copied = {"height.tga", "terrain.jpg"};
    const std::string kept = startFolder + "-kept";
    fs::remove_all(kept);
    fs::create_directories(kept);
    for (const char* level : {"Hills", "Other"}) {
        WriteHills(level);
        fs::copy(startFolder + "/" + level, kept + "/" + level, fs::copy_options::recursive);
    }
    const struct {
        const char* name;
        bool open; // the level Hills is open
        const char* folder;
    } cases[] = {
        {"Hills", true, "the open level's own folder"},
        {"Other", false, "another level's folder"},
        {"Fresh", false, "a new folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ShownLevel shown;
        // Only a command that made its level changed anything to put back.
        bool made = true;
        const auto reset = [&] {
            HeadlessReset();
            if (!made) return;
            made = false;
            CloseLevel();
            terrainEditor.levelBeforeNew = KEPT_LEVEL{};
            for (const char* level : {"Hills", "Other"}) {
                fs::remove_all(startFolder + "/" + level);
                fs::copy(kept + "/" + level, startFolder + "/" + level,
                         fs::copy_options::recursive);
            }
            fs::remove_all(startFolder + "/Fresh");
            if (!c.open) return;
            ASSERT_EQ(LoadProject((startFolder + "/Hills/Hills.fmx").c_str()), 1);
            AddHeightCell(5, 9, 40);
            instanceList->position[0] += 333.0f;
            shown = Shown();
        };
        const std::string folder = std::string(startPath) + "/" + c.name + "/";
        const auto stillShown = [&] {
            EXPECT_EQ(terrainEditor.levelOpen, c.open ? 1 : 0);
            if (c.open) {
                EXPECT_TRUE(Shown() == shown) << "shown: " << levelSettings.levelName;
            } else {
                EXPECT_EQ(instanceList, nullptr);
            }
            EXPECT_FALSE(terrainEditor.levelBeforeNew.held);
            ASSERT_EQ(HeadlessBoxes().size(), 1u);
            const HeadlessBox& box = HeadlessBoxes()[0];
            EXPECT_EQ(box.caption, "Creation Error");
            std::vector<std::string> files = copied;
            files.push_back(std::string(c.name) + ".fmx");
            files.push_back("terrain.lvl");
            bool named = false;
            for (const std::string& file : files)
                for (const int error : {ENOSPC, EFBIG, EIO})
                    named = named || box.text == "The level " + std::string(c.name) +
                                                     " could not be made: " + folder + file +
                                                     " could not be written: " + strerror(error) +
                                                     ". Nothing was changed.";
            EXPECT_TRUE(named) << box.text;
        };
        const int files = ExpectAllOrNone(
            {startFolder}, reset, [&] { made = CreateNewLevel(c.name, 0, "") == 1; }, stillShown);
        EXPECT_EQ(files, (int)copied.size() + 2) << "each file is written once";
        if (!c.open) continue;
        // Over the open level's files: where putting them back fails too, or removing their
        // second names after a success, the message names where the old bytes stay.
        made = true;
        ExpectKeptOldFilesAreNamed(
            reset, [&] { made = CreateNewLevel(c.name, 0, "") == 1 || made; }, HeadlessBoxTexts);
        made = true;
        reset();
        HeadlessReset();
        Command(IDM_SAVE_LEVEL);
        EXPECT_TRUE(HeadlessBoxes().empty());
        const std::vector<uint8_t> heights = ReadFileBytes(startFolder + "/Hills/height.tga");
        ASSERT_EQ(heights.size(), 18u + 128 * 128 * 3);
        EXPECT_EQ(heights[18 + (5 * 128 + 9) * 3], (5 * 7 + 9 * 3) % 200 + 40);
    }
    fs::remove_all(kept);
}

// New Level where a disk mounted read-only takes no file: a file of a reused level folder that
// is a link onto such a disk is named by the file on that disk, and a start folder on such a disk
// takes no level folder; each message gives the disk as the reason, and nothing is made.
TEST_F(NewLevelTest, ANewLevelOnAReadOnlyDiskSaysTheDiskIsReadOnly) {
    SecondDisk linked(startFolder + ".disk");
    if (!linked.why.empty()) GTEST_SKIP() << linked.why;
    fs::create_directories(startFolder + "/Hills");
    WriteFileBytes(linked.folder + "/height.tga", "heights of my own");
    fs::create_symlink(linked.folder + "/height.tga", startFolder + "/Hills/height.tga");
    ASSERT_TRUE(linked.MakeReadOnly()) << strerror(errno);
    const auto files = FilesUnder(startFolder + "/Hills");
    HeadlessAnswerNextBox(IDYES);
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Hills"), HeadlessStep::PressOk(),
              HeadlessStep::PressCancel()});
    ASSERT_EQ(HeadlessBoxes().size(), 2u);
    EXPECT_EQ(HeadlessBoxes()[1].text, "The new level's file " +
                                           fs::canonical(linked.folder).string() +
                                           "/height.tga cannot be written: the disk is read-only. "
                                           "Nothing was written.");
    EXPECT_EQ(ChangedFiles(files, FilesUnder(startFolder + "/Hills")), "");
    EXPECT_EQ(terrainEditor.levelOpen, 0);

    // The start folder itself on a read-only disk, with the default level it links.
    SecondDisk start(startFolder);
    if (!start.why.empty()) GTEST_SKIP() << start.why;
    fs::create_directory_symlink(fs::path(FELLMOR_PROGRAM_DIR) / CONTENT_DEFAULT_LEVEL,
                                 fs::path(startFolder) / CONTENT_DEFAULT_LEVEL);
    fs::create_directories(startFolder + "/packages");
    ASSERT_TRUE(start.MakeReadOnly()) << strerror(errno);
    HeadlessReset();
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Hills"), HeadlessStep::PressOk(),
              HeadlessStep::PressCancel()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "The folder " + std::string(startPath) +
                                           "/Hills for the new level cannot be made: the disk is "
                                           "read-only.");
    EXPECT_FALSE(fs::exists(startFolder + "/Hills"));
    EXPECT_EQ(terrainEditor.levelOpen, 0);
}

// New Level over the open level's own folder, on a disk that fills up at terrain.jpg: after the
// question, one message names terrain.jpg and the disk's reason, the dialog stays open for another
// try, and the open level is shown as it was. Once there is room, the level is made from the
// default level, not from the files it replaces.
TEST_F(NewLevelTest, ANewLevelOverTheOpenLevelThatFailsLeavesItShownAsItWas) {
    const std::string project = WriteHills("Hills");
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    AddHeightCell(5, 9, 40);
    const ShownLevel shown = Shown();
    const auto files = FilesUnder(startFolder + "/Hills");
    const std::string defaults = startFolder + "/" + CONTENT_DEFAULT_LEVEL;
    const std::vector<std::string> copied = Files(defaults);
    const auto jpeg = std::find(copied.begin(), copied.end(), "terrain.jpg");
    ASSERT_NE(jpeg, copied.end());
    HeadlessAnswerNextBox(IDYES);
    ZdFailReplacementAt((int)(jpeg - copied.begin()) + 1, ENOSPC);
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Hills"), HeadlessStep::PressOk(),
              HeadlessStep::PressCancel()});
    ZdFailReplacementAt(0, 0);
    ASSERT_EQ(HeadlessBoxes().size(), 2u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("exists already"), std::string::npos);
    EXPECT_EQ(HeadlessBoxes()[1].text,
              "The level Hills could not be made: " + std::string(startPath) +
                  "/Hills/terrain.jpg could not be written: " + strerror(ENOSPC) +
                  ". Nothing was changed.");
    EXPECT_TRUE(Shown() == shown);
    EXPECT_EQ(ChangedFiles(files, FilesUnder(startFolder + "/Hills")), "");
    TerrainEditorFrame();

    HeadlessReset();
    HeadlessAnswerNextBox(IDYES);
    NewLandscapeLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Hills"), HeadlessStep::PressOk()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    ASSERT_EQ(terrainEditor.levelOpen, 1);
    EXPECT_STREQ(levelSettings.levelName, "Hills");
    EXPECT_EQ(InstanceCount(), 0) << "the default level's objects, not the replaced level's";
    ASSERT_EQ(levelSettings.packageCount, 1);
    EXPECT_STREQ(levelSettings.packages[0], CONTENT_OBJECT_PACKAGE);
    for (const std::string& file : copied) {
        if (file == "terrain.lvl") continue;
        EXPECT_EQ(ReadFileBytes(startFolder + "/Hills/" + file),
                  ReadFileBytes(defaults + "/" + file))
            << file;
    }
}

TEST_F(NewLevelTest, ABspOnlyLevelGetsAnEmptyFolderAndAnObjectOfItsPackagesFirstType) {
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Castle"),
              HeadlessStep::ClickOn(IDC_BSP_ONLY_LEVEL), HeadlessStep::PressOk(),
              HeadlessStep::Call([](HWND) {}),
              HeadlessStep::SetTextOf(IDC_BSP_FILE, CONTENT_OBJECT_PACKAGE),
              HeadlessStep::PressOk()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u) << "an empty BSP File is refused first";
    EXPECT_NE(HeadlessBoxes()[0].text.find("BSP File"), std::string::npos);
    EXPECT_TRUE(Files(startFolder + "/Castle").empty()) << "nothing is written until Save";
    EXPECT_EQ(levelSettings.bspOnly, 1);
    EXPECT_EQ(levelTerrain, nullptr);
    ASSERT_EQ(levelSettings.packageCount, 1);
    EXPECT_STREQ(levelSettings.packages[0], CONTENT_OBJECT_PACKAGE);
    ASSERT_NE(instanceList, nullptr);
    EXPECT_STREQ(instanceList->typeName, objectTypeList->name);
    EXPECT_EQ(instanceList->position[0], 0.0f);
    EXPECT_EQ(fs::current_path(), fs::path(startFolder));
    Command(IDM_SAVE_LEVEL);
    EXPECT_EQ(Files(startFolder + "/Castle"),
              (std::vector<std::string>{"Castle.fmx", "terrain.lvl"}));
    TerrainEditorFrame();
}

TEST_F(NewLevelTest, ABspOnlyLevelOfAMissingPackageSaysSo) {
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Castle"),
              HeadlessStep::ClickOn(IDC_BSP_ONLY_LEVEL),
              HeadlessStep::SetTextOf(IDC_BSP_FILE, "NOSUCH.ZBS"), HeadlessStep::PressOk()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("NOSUCH.ZBS"), std::string::npos);
    EXPECT_EQ(instanceList, nullptr);
    EXPECT_EQ(terrainEditor.levelOpen, 1);
}

TEST_F(NewLevelTest, ADefaultLevelWithoutFilesMakesNoLandscapeLevel) {
    fs::remove(startFolder + "/" + CONTENT_DEFAULT_LEVEL);
    fs::create_directory(startFolder + "/" + CONTENT_DEFAULT_LEVEL);
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Valley"), HeadlessStep::PressOk(),
              HeadlessStep::PressCancel()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("has no files"), std::string::npos);
    EXPECT_FALSE(fs::exists(startFolder + "/Valley"));
}

} // namespace

namespace {

// Every level the editor makes is held to its dialogs' limits: a new landscape level, a new BSP
// level as saved and the start folder's default level and demo each open again, and each of
// their settings lies within the range its dialog takes.
TEST_F(NewLevelTest, EveryLevelTheEditorMakesHoldsItsSettingsWithinTheirDialogsRanges) {
    NewLandscapeLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Valley"), HeadlessStep::PressOk()});
    NewLevel({HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Castle"),
              HeadlessStep::ClickOn(IDC_BSP_ONLY_LEVEL),
              HeadlessStep::SetTextOf(IDC_BSP_FILE, CONTENT_OBJECT_PACKAGE),
              HeadlessStep::PressOk()});
    Command(IDM_SAVE_LEVEL);
    ASSERT_TRUE(HeadlessBoxes().empty());
    const std::string program = FELLMOR_PROGRAM_DIR;
    const std::string levels[] = {
        startFolder + "/Valley/Valley.fmx", startFolder + "/Castle/Castle.fmx",
        program + "/" + CONTENT_DEFAULT_LEVEL, program + "/" + CONTENT_DEMO_LEVEL};
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        std::string project = level;
        if (!IsProjectFileName(level.c_str())) {
            // A copy of the stored level, with a project file of its own.
            const std::string copy = startFolder + "/Stored" + fs::path(level).filename().string();
            fs::copy(level, copy, fs::copy_options::recursive);
            project = copy + "/Stored.fmx";
            WriteFileBytes(project, "Stored" + fs::path(level).filename().string() + "\r\n");
        }
        ASSERT_EQ(LoadProject(project.c_str()), 1);
        EXPECT_TRUE(HeadlessBoxes().empty());
        int element = 0;
        const LEVEL_SETTING_LIMIT* outside =
            LevelSettingOutsideLimit(levelSettings, 0, sizeof(LEVEL_SETTINGS), &element);
        EXPECT_EQ(outside, nullptr) << (outside ? outside->label : "");
    }
}

} // namespace
