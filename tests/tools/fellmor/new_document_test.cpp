// A level opened after another starts clean: opened and saved, it writes byte for byte what it
// writes in an editor that has just started, whatever level was open, edited or made before.
// The check is a property over pairs of documents, so that any piece of the last level a save
// still reads is found, not only those known today. And Open then Save writes the bytes the
// level was opened from, however long its water and clouds have scrolled in the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "level/objects/level_settings.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/texture_generator.h"
#include "zdtest/level_folder.h"

namespace {

namespace fs = std::filesystem;

// Every file of a folder with its bytes.
using FolderBytes = std::map<std::string, std::vector<uint8_t>>;

FolderBytes BytesOf(const std::string& folder) {
    FolderBytes files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    return files;
}

// Water and clouds that scroll from where the file left them.
void ScrollingSurroundings(LEVEL_SETTINGS& s) {
    s.waterOffsetU = 0.25f, s.waterOffsetV = -0.5f;
    s.waterScrollU = 0.01f, s.waterScrollV = 0.02f;
    s.cloudOffsetU = 0.125f, s.cloudOffsetV = 0.75f;
    s.cloudScrollU = 0.03f, s.cloudScrollV = -0.04f;
}

class NewLevelDocument : public TerrainEditorTest {
  public:
    // What the earlier levels' steps use.
    using TerrainEditorTest::Command;
    using TerrainEditorTest::WriteLevel;

    void Restart() {
        HeadlessCheckScriptsUsed();
        terrain_editor_fixture::StopTerrainEditor(module, running);
        module = terrain_editor_fixture::StartTerrainEditor(startFolder);
        ASSERT_NE(module, nullptr);
        window = shellState.mainWindow;
        running = true;
    }
    // The level saved after the others: cubes on its ground, its own water and clouds.
    std::string WriteValley() {
        fs::remove_all(startFolder + "/Valley");
        LevelFolder level;
        level.side = 64;
        level.packages = {CubePackage("valley.dat", "Cube")};
        level.objects = {{.type = "Cube", .number = 1, .position = {500, 0, 700}},
                         {.type = "Cube", .number = 2, .position = {900, 0, 300}}};
        level.settings = ScrollingSurroundings;
        const std::string project = WriteLevel("Valley", level);
        // Its height map is read-only, as a shared level's may be: a save without a height edit
        // of this level has no reason to write it.
        fs::permissions(startFolder + "/Valley/height.tga",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        return project;
    }
    void Open(const std::string& project) {
        HeadlessAnswerNextChooser(project);
        Command(IDM_OPEN_LEVEL);
    }
    // Frames of the view: the water and the clouds scroll.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) TerrainEditorFrame();
    }
    // Open Valley, look at it for a while, save: its folder's files afterwards.
    FolderBytes OpenRunSave() {
        const std::string project = WriteValley();
        Open(project);
        EXPECT_STREQ(levelSettings.levelName, "Valley");
        Run(5);
        Command(IDM_SAVE_LEVEL);
        EXPECT_TRUE(HeadlessBoxes().empty());
        return BytesOf(startFolder + "/Valley");
    }
};

// A level before Valley, and what the user did with it.
struct Earlier {
    const char* what;
    void (*run)(NewLevelDocument& test);
};

const Earlier kEarlier[] = {
    {"a level whose heights were edited",
     [](NewLevelDocument& t) {
         LevelFolder level;
         level.side = 64;
         t.Open(t.WriteLevel("Hills", level));
         AddHeightCell(5, 9, 100);
     }},
    {"a level with other surroundings and objects, looked at and saved",
     [](NewLevelDocument& t) {
         LevelFolder level;
         level.side = 128;
         level.packages = {CubePackage("lake.dat", "Cube")};
         level.objects = {{.type = "Cube", .number = 7, .position = {100, 0, 100}}};
         level.settings = [](LEVEL_SETTINGS& s) {
             ScrollingSurroundings(s);
             s.waterScrollU = -0.2f;
             s.tileScale = 512;
             s.fogEnable = 1;
             s.fogNear = 100, s.fogFar = 900;
         };
         t.Open(t.WriteLevel("Lake", level));
         t.Run(7);
         t.Command(IDM_SAVE_LEVEL);
     }},
    {"a new level",
     [](NewLevelDocument& t) {
         HeadlessScriptDialog(IDD_NEW_LEVEL, {HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Meadow"),
                                              HeadlessStep::PressOk()});
         HeadlessScriptDialog(IDD_TEXTURE_GENERATOR, {HeadlessStep::PressCancel()});
         t.Command(IDM_NEW_LEVEL);
         AddHeightCell(3, 3, 40);
     }},
};

// Valley opened and saved after any earlier level writes the files a fresh editor writes, and
// those are the files it was opened from.
TEST_F(NewLevelDocument, ALevelSavesAfterAnotherWhatItSavesAfterAFreshStart) {
    const std::string project = WriteValley();
    const FolderBytes written = BytesOf(startFolder + "/Valley");
    const FolderBytes fresh = OpenRunSave();
    EXPECT_EQ(fresh, written) << "Open then Save writes what was opened";
    for (const Earlier& earlier : kEarlier) {
        SCOPED_TRACE(std::string("Valley after ") + earlier.what);
        Restart();
        earlier.run(*this);
        ASSERT_TRUE(HeadlessBoxes().empty());
        const FolderBytes after = OpenRunSave();
        EXPECT_EQ(after.size(), fresh.size());
        for (const auto& [name, bytes] : fresh) {
            const auto found = after.find(name);
            ASSERT_NE(found, after.end()) << name;
            EXPECT_TRUE(found->second == bytes) << name << " differs";
        }
        for (const auto& [name, bytes] : after) EXPECT_TRUE(fresh.count(name)) << name;
    }
}

} // namespace
