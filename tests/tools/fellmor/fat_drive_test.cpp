// The level editor's saves on a real FAT drive (an image mounted through fusefat), which has no
// second link for a file: Save of a level opened from the drive, and New Level over the open level
// whose folder is the drive. With room they write what they write on an ordinary disk and leave
// nothing else; on a full drive they fail with their message and every file stays as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/terrain/terrain.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/new_level.h"
#include "tools/fellmor/texture_generator.h"
#include "zdtest/fat_drive.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_folder.h"

namespace {

class LevelOnAFatDrive : public TerrainEditorTest {
  protected:
    // The boxes shown since `from`.
    static std::vector<HeadlessBox> BoxesSince(size_t from) {
        const auto& boxes = HeadlessBoxes();
        return {boxes.begin() + (ptrdiff_t)std::min(from, boxes.size()), boxes.end()};
    }
    // Whether `text` is `before` + a file of `files` + " could not be written: " + the reason of
    // a full drive + `after`.
    static bool SaysFull(const std::string& text, const std::string& before,
                         const std::vector<std::string>& files, const std::string& after) {
        for (const std::string& file : files)
            for (const int error : kFullFatDrive)
                if (text == before + file + " could not be written: " + strerror(error) + after)
                    return true;
        return false;
    }
};

// Save of a level in a folder of the drive, opened from it, after a height was raised and an
// object moved: the level file, the height map and the project file.
TEST_F(LevelOnAFatDrive, SaveOfALevelOpenedFromTheDrive) {
    const std::string drive = std::filesystem::canonical(startFolder).string() + "/stick";
    const std::string folder = drive + "/Levels/Valley";
    const std::string project = WriteHills("Valley", folder);
    size_t boxes = 0;
    int edited = 0;
    float moved = 0;
    ExpectCommandOnFatDrive({
        .at = drive,
        .open =
            [&] {
                HeadlessReset();
                ASSERT_EQ(LoadProject(project.c_str()), 1);
                AddHeightCell(5, 9, 40);
                instanceList->position[0] += 333.0f;
                edited = GetTerrainHeightByte(levelTerrain, 5, 9, levelTerrain->heightSurface);
                moved = instanceList->position[0];
            },
        .command =
            [&](bool) {
                boxes = HeadlessBoxes().size();
                Command(IDM_SAVE_LEVEL);
            },
        .check =
            [&](bool full) {
                const auto shown = BoxesSince(boxes);
                EXPECT_EQ(terrainEditor.levelOpen, 1);
                ASSERT_EQ(InstanceCount(), 2);
                EXPECT_EQ(moved, instanceList->position[0]);
                EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 5, 9, levelTerrain->heightSurface),
                          edited);
                if (!full) {
                    EXPECT_TRUE(shown.empty()) << shown.back().text;
                    return;
                }
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].caption, "File Creation Error");
                EXPECT_TRUE(SaysFull(shown[0].text, "Error saving the level: " + folder + "/",
                                     {"Valley.fmx", "terrain.lvl", "height.tga"},
                                     ". Nothing was changed: the level's files stay as they "
                                     "were."))
                    << shown[0].text;
            },
        .changes = {"levels/valley/terrain.lvl", "levels/valley/height.tga"},
    });
}

// New Level over the open level, whose folder is the whole drive: the default level's files, the
// level file and the project file take the place of the open level's.
TEST_F(LevelOnAFatDrive, NewLevelOverTheOpenLevel) {
    const std::string folder = std::filesystem::canonical(startFolder).string() + "/Hills";
    const std::string project = WriteHills("Hills", folder);
    const std::string defaults = startFolder + "/" + CONTENT_DEFAULT_LEVEL;
    std::vector<std::string> copied;
    for (const auto& entry : std::filesystem::directory_iterator(defaults))
        copied.push_back(entry.path().filename().string());
    copied.push_back("Hills.fmx");
    size_t boxes = 0;
    ExpectCommandOnFatDrive({
        .at = folder,
        .open =
            [&] {
                HeadlessReset();
                ASSERT_EQ(LoadProject(project.c_str()), 1);
                AddHeightCell(5, 9, 40);
            },
        .command =
            [&](bool full) {
                boxes = HeadlessBoxes().size();
                HeadlessAnswerNextBox(IDYES);
                std::vector<HeadlessStep> steps = {HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Hills"),
                                                   HeadlessStep::PressOk()};
                // A level that could not be made leaves the dialog open for another try.
                if (full)
                    steps.push_back(HeadlessStep::PressCancel());
                else
                    HeadlessScriptDialog(IDD_TEXTURE_GENERATOR, {HeadlessStep::PressCancel()});
                HeadlessScriptDialog(IDD_NEW_LEVEL, steps);
                Command(IDM_NEW_LEVEL);
            },
        .check =
            [&](bool full) {
                const auto shown = BoxesSince(boxes);
                ASSERT_GE(shown.size(), 1u);
                EXPECT_NE(shown[0].text.find("exists already"), std::string::npos)
                    << "the question first: " << shown[0].text;
                EXPECT_EQ(terrainEditor.levelOpen, 1);
                EXPECT_STREQ(levelSettings.levelName, "Hills");
                if (!full) {
                    EXPECT_EQ(shown.size(), 1u) << shown.back().text;
                    EXPECT_EQ(InstanceCount(), 0) << "the default level's objects";
                    return;
                }
                EXPECT_EQ(InstanceCount(), 2) << "the open level stays";
                EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 1);
                ASSERT_EQ(shown.size(), 2u);
                EXPECT_TRUE(SaysFull(shown[1].text,
                                     "The level Hills could not be made: " + folder + "/", copied,
                                     ". Nothing was changed."))
                    << shown[1].text;
            },
        .changes = {"terrain.lvl", "height.tga"},
    });
}

} // namespace
