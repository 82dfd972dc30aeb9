// Level projects in the running editor: the project file read and refused, Open through the
// chooser, opening in place of an open level, a level that cannot load, and Save with its round
// trip, its failures and the height file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/images/image_surface.h"
#include "level/environment/environment.h"
#include "level/files/level_chunks.h"
#include "level/files/level_file.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "level/world/instance_editing.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/height_tga.h"
#include "zdtest/all_or_none.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_builder.h"
#include "zdtest/level_folder.h"
#include "zdtest/second_disk.h"

namespace {

namespace fs = std::filesystem;

class LevelProjectTest : public TerrainEditorTest {
  protected:
    // A level made in code in the start folder: a 128-cell map, one package of a cube type and
    // two cubes placed, with its project file naming the folder it lies in.
    std::string MakeLevel(const std::string& name, int cubes = 2) {
        LevelFolder level;
        level.side = 128;
        level.packages = {CubePackage(name + ".dat", "Cube")};
        for (int i = 0; i < cubes; ++i)
            level.objects.push_back(
                {.type = "Cube", .number = i + 1, .position = {500.0f * (float)(i + 1), 0, 700}});
        return WriteLevel(name, level);
    }
    static std::string Text(const std::string& path) {
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
};

// The name is the whole first line, blanks inside it and all, so that Save writes back what was
// read; the folder, which opening does not use, is the second line's first word.
TEST_F(LevelProjectTest, ProjectFilesGiveTheirFirstLineAndTheFirstWordOfTheirSecond) {
    struct Case {
        const char* text;
        const char* name;
        const char* folder;
    } cases[] = {
        {"Valley\r\nC:\\Levels\\Valley\r\n", "Valley", "C:\\Levels\\Valley"},
        {"My Valley\nC:\\My Levels\n", "My Valley", "C:\\My"},
        {" \tMein Tal \xc3\xa4\xc3\xb6\xc3\xbc \r\n", "Mein Tal \xc3\xa4\xc3\xb6\xc3\xbc", ""},
        {"  Valley  \n", "Valley", ""},
        {"Valley", "Valley", ""},
        {"", "", ""},
        {"\n\n", "", ""},
    };
    for (const Case& c : cases) {
        WriteFileBytes("case.fmx", c.text);
        char name[32] = "x", folder[256] = "x";
        ASSERT_TRUE(ReadProjectFile("case.fmx", name, sizeof name, folder, sizeof folder));
        EXPECT_STREQ(name, c.name) << c.text;
        EXPECT_STREQ(folder, c.folder) << c.text;
    }
    char name[32], folder[256];
    EXPECT_FALSE(ReadProjectFile("missing.fmx", name, sizeof name, folder, sizeof folder));
}

TEST_F(LevelProjectTest, OpenChoosesAProjectAndOpensTheLevelOfItsFolder) {
    const std::string project = MakeLevel("Valley");
    // The second line names another place: the level is the one beside the project file.
    WriteFileBytes(project, "Valley\r\nC:\\Elsewhere\\Hills\r\n");
    HeadlessAnswerNextChooser(project);
    Command(IDM_OPEN_LEVEL);
    ASSERT_EQ(HeadlessChoosers().size(), 1u);
    const HeadlessChooserRecord& chooser = HeadlessChoosers()[0];
    EXPECT_EQ(chooser.title, "Load Fellmoor Vistrel Level File");
    EXPECT_EQ(chooser.initialName, "*.fmx");
    ASSERT_EQ(chooser.filters.size(), 1u);
    EXPECT_EQ(chooser.filters[0].first, "FMX Files (*.fmx)");
    EXPECT_EQ(terrainEditor.levelOpen, 1);
    EXPECT_STREQ(levelSettings.levelName, "Valley");
    EXPECT_EQ(fs::path(levelSettings.levelFolder), fs::path(startFolder + "/Valley"))
        << "the path is kept as chosen, not upper-cased";
    EXPECT_EQ(fs::current_path(), fs::path(startFolder + "/Valley"));
    ASSERT_NE(levelTerrain, nullptr);
    EXPECT_EQ(InstanceCount(), 2);
    EXPECT_NE(FindTypeByName("Cube", objectTypeList), nullptr);
    EXPECT_TRUE(HeadlessBoxes().empty());
    TerrainEditorFrame();
}

TEST_F(LevelProjectTest, CancellingTheChooserChangesNothing) {
    ASSERT_EQ(LoadProject(MakeLevel("Valley").c_str()), 1);
    SetCurrentDirectory(TestFolder().c_str());
    HeadlessCancelNextChooser();
    Command(IDM_OPEN_LEVEL);
    EXPECT_EQ(fs::current_path(), fs::path(TestFolder()));
    EXPECT_STREQ(levelSettings.levelName, "Valley");
    EXPECT_EQ(InstanceCount(), 2);
}

TEST_F(LevelProjectTest, OpeningALevelClosesTheOpenOneFirst) {
    const std::string first = MakeLevel("Valley", 3);
    const std::string second = MakeLevel("Hills", 1);
    ASSERT_EQ(LoadProject(first.c_str()), 1);
    levelSettings.waterHeight = 1234.0f;
    ASSERT_EQ(LoadProject(second.c_str()), 1);
    EXPECT_STREQ(levelSettings.levelName, "Hills");
    EXPECT_EQ(InstanceCount(), 1) << "only the objects of the level opened";
    EXPECT_EQ(levelSettings.packageCount, 1);
    EXPECT_STREQ(levelSettings.packages[0], "Hills.dat");
    EXPECT_NE(levelSettings.waterHeight, 1234.0f) << "the settings start afresh";
    int types = 0;
    for (OBJECT_TYPE* t = objectTypeList; t; t = t->next) ++types;
    EXPECT_EQ(types, 1);
}

TEST_F(LevelProjectTest, ProjectFilesThatNameNoLevelAreRefusedAndTheOpenLevelStays) {
    ASSERT_EQ(LoadProject(MakeLevel("Valley").c_str()), 1);
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "names no level"},
        {"..\r\nC:\\\r\n", "names no level"},
        {"..\\Other\r\n", "names no level"},
        {"a/b\r\n", "names no level"},
        {"C:Valley\r\n", "names no level"},
        {"ThisNameIsFarTooLongForALevelFileX\r\n", "names no level"},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        WriteFileBytes(startFolder + "/bad.fmx", c.text);
        EXPECT_EQ(LoadProject((startFolder + "/bad.fmx").c_str()), 0) << c.text;
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.text;
        EXPECT_NE(HeadlessBoxes()[0].text.find(c.says), std::string::npos)
            << HeadlessBoxes()[0].text;
        EXPECT_EQ(HeadlessBoxes()[0].caption, "File Open Error");
        EXPECT_STREQ(levelSettings.levelName, "Valley") << c.text;
        EXPECT_EQ(terrainEditor.levelOpen, 1);
        EXPECT_EQ(InstanceCount(), 2);
    }
    HeadlessReset();
    fs::create_directory(startFolder + "/folder.fmx");
    EXPECT_EQ(LoadProject((startFolder + "/folder.fmx").c_str()), 0);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text,
              "Error reading project file " + startFolder + "/folder.fmx: Is a directory.");
    HeadlessReset();
    EXPECT_EQ(LoadProject((startFolder + "/missing.fmx").c_str()), 0);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "Error reading project file " + startFolder +
                                           "/missing.fmx: No such file or directory.");
    EXPECT_EQ(HeadlessBoxes()[0].caption, "File Open Error");
    EXPECT_EQ(terrainEditor.levelOpen, 1);
}

// A level that does not load is reported with its reason, and the level that was open stays as
// it was, unsaved edits included: an object placed and a height raised before the failed Open
// are in the files the next Save writes.
TEST_F(LevelProjectTest, ALevelThatCannotLoadIsReportedAndTheOpenLevelStaysAsItWas) {
    const std::string project = MakeLevel("Valley");
    const std::string valley = startFolder + "/Valley";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char* says;
    } cases[] = {
        {"no level file", [](const std::string& f) { fs::remove(f + "/terrain.lvl"); },
         "Cannot open terrain.lvl: No such file or directory"},
        {"a folder for a level file",
         [](const std::string& f) {
             fs::remove(f + "/terrain.lvl");
             fs::create_directory(f + "/terrain.lvl");
         },
         "Cannot open terrain.lvl: Is a directory"},
        {"cut level file",
         [](const std::string& f) {
             std::vector<uint8_t> bytes = ReadFileBytes(f + "/terrain.lvl");
             bytes.resize(40);
             WriteFileBytes(f + "/terrain.lvl", std::string(bytes.begin(), bytes.end()));
         },
         "terrain.lvl"},
        {"no height map", [](const std::string& f) { fs::remove(f + "/height.tga"); },
         "height.tga: No such file or directory"},
        {"a cut height map",
         [](const std::string& f) {
             std::vector<uint8_t> bytes = ReadFileBytes(f + "/height.tga");
             bytes.resize(1000);
             WriteFileBytes(f + "/height.tga", std::string(bytes.begin(), bytes.end()));
         },
         "height.tga: it is cut short: its 128 x 128 pixels of 24 bits need 49170 bytes, and the "
         "file has 1000."},
        {"no terrain texture", [](const std::string& f) { fs::remove(f + "/terrain.jpg"); },
         "terrain.jpg"},
        {"a height map of 100 cells",
         [](const std::string& f) { WriteHeightTga(f + "/height.tga", 100, DefaultLevelHeight); },
         "height.tga"},
    };
    const std::string folder = startFolder + "/Damaged";
    fs::copy(valley, folder, fs::copy_options::recursive);
    for (const Case& c : cases) {
        // Valley as saved, then edited without a save: a third cube and a raised cell.
        ASSERT_EQ(LoadProject(project.c_str()), 1) << c.name;
        ASSERT_NE(CreateInstance(FindTypeByName("Cube", objectTypeList), 4321, 0, 1234), nullptr);
        const int raised =
            GetTerrainHeightByte(levelTerrain, 7, 3, levelTerrain->heightSurface) + 60;
        AddHeightCell(7, 3, 60);
        instanceList->next->flags |= OBJECT_SELECTED;

        fs::remove_all(folder);
        fs::copy(valley, folder, fs::copy_options::recursive);
        fs::remove(folder + "/Valley.fmx");
        WriteFileBytes(folder + "/Damaged.fmx", "Damaged\r\n");
        c.damage(folder);
        HeadlessReset();
        EXPECT_EQ(LoadProject((folder + "/Damaged.fmx").c_str()), 0) << c.name;
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.name;
        const std::string& text = HeadlessBoxes()[0].text;
        EXPECT_NE(text.find(c.says), std::string::npos) << c.name << ": " << text;
        EXPECT_NE(text.find("Valley stays open as it was"), std::string::npos) << text;
        EXPECT_EQ(terrainEditor.levelOpen, 1) << c.name;
        EXPECT_STREQ(levelSettings.levelName, "Valley") << c.name;
        EXPECT_EQ(fs::current_path(), fs::path(valley)) << c.name;
        ASSERT_NE(levelTerrain, nullptr) << c.name;
        EXPECT_EQ(InstanceCount(), 3) << c.name;
        EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 7, 3, levelTerrain->heightSurface), raised)
            << c.name;
        EXPECT_EQ(CountSelectedInstances(instanceList), 1) << c.name;
        EXPECT_TRUE(instanceList->next->flags & OBJECT_SELECTED) << "the selection stays";
        for (int frame = 0; frame < 3; ++frame) TerrainEditorFrame();

        // Save writes Valley with the edits made before the failed Open.
        HeadlessReset();
        Command(IDM_SAVE_LEVEL);
        EXPECT_TRUE(HeadlessBoxes().empty()) << c.name;
        EXPECT_FALSE(fs::exists(folder + "/Valley.fmx")) << c.name;
        const std::vector<uint8_t> tga = ReadFileBytes(valley + "/height.tga");
        ASSERT_EQ(tga.size(), (size_t)HEIGHT_TGA_HEADER_SIZE + 128 * 128 * 3) << c.name;
        EXPECT_EQ(tga[HEIGHT_TGA_HEADER_SIZE + 3 * (7 * 128 + 3)], raised) << c.name;
        ASSERT_EQ(LoadProject(project.c_str()), 1) << c.name;
        ASSERT_EQ(InstanceCount(), 3) << c.name;
        OBJECT_INSTANCE* placed = instanceList->next->next;
        EXPECT_EQ(placed->position[0], 4321.0f) << c.name;
        EXPECT_EQ(placed->position[2], 1234.0f) << c.name;
        // Back to Valley as it was first written.
        fs::remove_all(valley);
        MakeLevel("Valley");
    }
}

// The open level is put back from memory when another level fails to open, its height field and
// tile map too: it stays open with its edits also when its own height.tga or map1.jmm went bad on
// disk after it was opened, and Save then writes the edits.
TEST_F(LevelProjectTest, TheOpenLevelIsPutBackWhenItsOwnMapsWentBadOnDisk) {
    const std::string project = MakeLevel("Valley");
    const std::string valley = startFolder + "/Valley";
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"its height field cut short",
         [&] {
             std::vector<uint8_t> bytes = ReadFileBytes(valley + "/height.tga");
             bytes.resize(1000);
             WriteFileBytes(valley + "/height.tga", std::string(bytes.begin(), bytes.end()));
         }},
        {"its height field gone", [&] { fs::remove(valley + "/height.tga"); }},
        {"its tile map damaged", [&] { WriteFileBytes(valley + "/map1.jmm", "x"); }},
    };
    // The level that fails to open: a folder without a level file.
    const std::string broken = startFolder + "/Broken";
    fs::create_directories(broken);
    WriteFileBytes(broken + "/Broken.fmx", "Broken\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(valley);
        MakeLevel("Valley");
        ASSERT_EQ(LoadProject(project.c_str()), 1);
        const int raised =
            GetTerrainHeightByte(levelTerrain, 7, 3, levelTerrain->heightSurface) + 60;
        AddHeightCell(7, 3, 60);
        c.damage();
        HeadlessReset();
        EXPECT_EQ(LoadProject((broken + "/Broken.fmx").c_str()), 0);
        ASSERT_FALSE(HeadlessBoxes().empty());
        const std::string& text = HeadlessBoxes().back().text;
        EXPECT_NE(text.find("Cannot open terrain.lvl"), std::string::npos) << text;
        EXPECT_NE(text.find("Valley stays open as it was"), std::string::npos) << text;
        EXPECT_EQ(terrainEditor.levelOpen, 1);
        EXPECT_STREQ(levelSettings.levelName, "Valley");
        ASSERT_NE(levelTerrain, nullptr);
        EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 7, 3, levelTerrain->heightSurface), raised);
        EXPECT_EQ(GetTerrainTile(levelTerrain, 9, 17, levelTerrain->tileMap),
                  DefaultLevelTile(9, 17, 128));
        EXPECT_EQ(InstanceCount(), 2);
        EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 1);
        TerrainEditorFrame();

        HeadlessReset();
        Command(IDM_SAVE_LEVEL);
        EXPECT_TRUE(HeadlessBoxes().empty());
        const std::vector<uint8_t> tga = ReadFileBytes(valley + "/height.tga");
        ASSERT_EQ(tga.size(), (size_t)HEIGHT_TGA_HEADER_SIZE + 128 * 128 * 3);
        EXPECT_EQ(tga[HEIGHT_TGA_HEADER_SIZE + 3 * (7 * 128 + 3)], raised);
    }
}

// A copy of a level whose terrain.lvl holds one setting outside the range its dialog takes (the
// table of every limited setting) is refused as damaged, naming the chunk, the value, the
// setting and its range, and the open level stays as it was, its unsaved edits included.
TEST_F(LevelProjectTest, ALevelHoldingASettingItsDialogRefusesIsRefusedAndTheOpenLevelStays) {
    // A level without terrain, which is quick to put back after each refusal.
    LevelFolder level;
    level.terrainFiles = false;
    level.packages = {CubePackage("Valley.dat", "Cube")};
    level.objects = {{.type = "Cube", .number = 1}, {.type = "Cube", .number = 2}};
    const std::string project = WriteLevel("Valley", level);
    const std::string valley = startFolder + "/Valley";
    const std::string folder = startFolder + "/Damaged";
    fs::copy(valley, folder, fs::copy_options::recursive);
    fs::remove(folder + "/Valley.fmx");
    WriteFileBytes(folder + "/Damaged.fmx", "Damaged\r\n");
    const std::vector<uint8_t> stored = ReadFileBytes(valley + "/terrain.lvl");
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    ASSERT_NE(CreateInstance(FindTypeByName("Cube", objectTypeList), 4321, 0, 1234), nullptr);
    levelSettings.waterHeight = 321;
    for (const LevelSettingCase& c : OutOfLimitLevelSettings()) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> damaged = WithLevelSetting(stored, c);
        ASSERT_FALSE(damaged.empty());
        WriteFileBytes(folder + "/terrain.lvl", std::string(damaged.begin(), damaged.end()));
        HeadlessReset();
        EXPECT_EQ(LoadProject((folder + "/Damaged.fmx").c_str()), 0);
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        const std::string& text = HeadlessBoxes()[0].text;
        char chunk[16];
        snprintf(chunk, sizeof chunk, "chunk 0x%04X ", c.chunk);
        EXPECT_NE(text.find(std::string("The level file terrain.lvl is damaged and was not "
                                        "loaded: ") +
                            chunk + c.says + "."),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("Valley stays open as it was"), std::string::npos) << text;
        EXPECT_EQ(terrainEditor.levelOpen, 1);
        EXPECT_STREQ(levelSettings.levelName, "Valley");
        EXPECT_EQ(levelSettings.waterHeight, 321.0f);
        EXPECT_EQ(InstanceCount(), 3);
    }
    TerrainEditorFrame();
    // The edits are saved, and the level opens again with them.
    HeadlessReset();
    Command(IDM_SAVE_LEVEL);
    EXPECT_TRUE(HeadlessBoxes().empty());
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    EXPECT_EQ(levelSettings.waterHeight, 321.0f);
    EXPECT_EQ(InstanceCount(), 3);
}

// Without an open level a failed Open leaves none, and Save says that there is nothing to save.
TEST_F(LevelProjectTest, AFailedOpenWithoutAnOpenLevelLeavesNone) {
    const std::string project = MakeLevel("Valley");
    fs::remove(startFolder + "/Valley/terrain.jpg");
    EXPECT_EQ(LoadProject(project.c_str()), 0);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text.find("stays open"), std::string::npos);
    EXPECT_EQ(terrainEditor.levelOpen, 0);
    EXPECT_EQ(levelTerrain, nullptr);
    EXPECT_EQ(instanceList, nullptr);
    for (int frame = 0; frame < 3; ++frame) TerrainEditorFrame();
}

// A level file cut short between two chunks reads without a fault, but whatever followed the
// cut is gone: the level opens as far as it goes and the user is told before a save makes the
// loss final. A whole file opens without a word.
TEST_F(LevelProjectTest, ALevelFileCutBetweenTwoChunksOpensWithAWarning) {
    const std::string project = MakeLevel("Valley", 3);
    const std::string file = startFolder + "/Valley/terrain.lvl";
    const std::vector<uint8_t> whole = ReadFileBytes(file);
    // The offsets of the instance groups, walked chunk by chunk.
    std::vector<size_t> groups;
    for (size_t at = LEVEL_FILE_HEADER_SIZE; at + LEVEL_CHUNK_HEADER_SIZE <= whole.size();) {
        uint16_t id;
        uint32_t length;
        memcpy(&id, &whole[at], 2);
        memcpy(&length, &whole[at + 2], 4);
        if (id == CHUNK_INSTANCE) groups.push_back(at);
        at += LEVEL_CHUNK_HEADER_SIZE + length;
    }
    ASSERT_EQ(groups.size(), 3u);
    struct Case {
        const char* name;
        size_t keep; // bytes of the file kept
        int objects;
        bool warned;
    } cases[] = {
        {"whole", whole.size(), 3, false},
        {"without its end chunk", whole.size() - LEVEL_CHUNK_HEADER_SIZE, 3, true},
        {"cut after the first object", groups[1], 1, true},
        {"cut before the objects", groups[0], 0, true},
    };
    for (const Case& c : cases) {
        WriteFileBytes(file, std::string(whole.begin(), whole.begin() + (long)c.keep));
        HeadlessReset();
        ASSERT_EQ(LoadProject(project.c_str()), 1) << c.name;
        EXPECT_EQ(InstanceCount(), c.objects) << c.name;
        ASSERT_EQ(HeadlessBoxes().size(), c.warned ? 1u : 0u) << c.name;
        if (c.warned) {
            EXPECT_NE(HeadlessBoxes()[0].text.find("cut short"), std::string::npos)
                << c.name << ": " << HeadlessBoxes()[0].text;
        }
    }
}

// Environment meshes the level names but cannot load are named to the user, and the level opens
// without them.
TEST_F(LevelProjectTest, EnvironmentFilesThatDoNotLoadAreNamedAndTheLevelOpens) {
    const std::string project = MakeLevel("Valley");
    const std::string folder = startFolder + "/Valley";
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    snprintf(levelSettings.waterFile, sizeof levelSettings.waterFile, "water.zdo");
    snprintf(levelSettings.skyPlaneFile, sizeof levelSettings.skyPlaneFile, "clouds.zdo");
    Command(IDM_SAVE_LEVEL);
    ASSERT_TRUE(HeadlessBoxes().empty());
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> files; // written into the folder
        const char* named;                                      // in the message, or null for none
    } cases[] = {
        {"both missing", {}, "water.zdo, clouds.zdo"},
        {"water cut short", {{"water.zdo", "ZDO"}}, "water.zdo, clouds.zdo"},
        {"not a mesh at all", {{"water.zdo", std::string(64, 'x')}}, "water.zdo"},
    };
    for (const Case& c : cases) {
        fs::remove(folder + "/water.zdo");
        fs::remove(folder + "/clouds.zdo");
        for (const auto& [file, bytes] : c.files) WriteFileBytes(folder + "/" + file, bytes);
        HeadlessReset();
        ASSERT_EQ(LoadProject(project.c_str()), 1) << c.name;
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.name;
        EXPECT_NE(HeadlessBoxes()[0].text.find(c.named), std::string::npos)
            << c.name << ": " << HeadlessBoxes()[0].text;
        EXPECT_EQ(levelSettings.waterObject, nullptr) << c.name;
    }
}

TEST_F(LevelProjectTest, SaveWithoutALevelWritesNothingAndSaysSo) {
    SetCurrentDirectory(startFolder.c_str());
    const auto before =
        std::distance(fs::directory_iterator(startFolder), fs::directory_iterator());
    Command(IDM_SAVE_LEVEL);
    EXPECT_EQ(std::distance(fs::directory_iterator(startFolder), fs::directory_iterator()), before);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("no level to save"), std::string::npos);
}

// A project whose name has blanks and letters beyond ASCII is saved into the file it was opened
// from, its whole name in it and in the level file: no second project appears beside it.
TEST_F(LevelProjectTest, SaveWritesTheProjectThatWasOpenedUnderItsWholeName) {
    const std::string name = "Mein Tal \xc3\xa4\xc3\xb6\xc3\xbc";
    const std::string folder = startFolder + "/Tal";
    MakeLevel("Tal");
    fs::remove(folder + "/Tal.fmx");
    const std::string project = folder + "/" + name + ".fmx";
    WriteFileBytes(project, name + "\r\nC:\\Levels\\Mein Tal\r\n");
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    EXPECT_EQ(std::string(levelSettings.levelName), name);
    Command(IDM_SAVE_LEVEL);
    EXPECT_TRUE(HeadlessBoxes().empty());
    std::vector<std::string> projects;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".fmx") projects.push_back(entry.path().filename());
    EXPECT_EQ(projects, std::vector<std::string>{name + ".fmx"});
    EXPECT_EQ(Text(project), name + "\r\n" + fs::canonical(folder).string() + "\r\n");
    const std::vector<uint8_t> level = ReadFileBytes(folder + "/terrain.lvl");
    ASSERT_GE(level.size(), (size_t)LEVEL_FILE_HEADER_SIZE);
    EXPECT_STREQ((const char*)&level[LEVEL_FILE_SIGNATURE_SIZE + 4], name.c_str());
    // Opened again, it is the same level under the same name.
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    EXPECT_EQ(std::string(levelSettings.levelName), name);
    EXPECT_EQ(InstanceCount(), 2);
}

TEST_F(LevelProjectTest, OpenAndSaveWithoutAChangeWriteTheSameBytes) {
    const std::string project = MakeLevel("Valley");
    const std::string folder = startFolder + "/Valley";
    const std::vector<uint8_t> level = ReadFileBytes(folder + "/terrain.lvl");
    const std::vector<uint8_t> height = ReadFileBytes(folder + "/height.tga");
    const std::string projectText = Text(project);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(LoadProject(project.c_str()), 1);
        Command(IDM_SAVE_LEVEL);
        EXPECT_TRUE(HeadlessBoxes().empty());
        EXPECT_EQ(ReadFileBytes(folder + "/terrain.lvl"), level) << round;
        EXPECT_EQ(Text(project), projectText) << round;
        EXPECT_EQ(ReadFileBytes(folder + "/height.tga"), height)
            << "no height edit: height.tga is not written";
    }
}

// The selection is the editing session's, never the level's: a level saved with objects
// selected opens and saves again as the same bytes, and which objects are selected when Save
// runs changes nothing in the file.
TEST_F(LevelProjectTest, TheSelectionIsNeverSaved) {
    const std::string project = MakeLevel("Valley", 3);
    const std::string file = startFolder + "/Valley/terrain.lvl";
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    Command(IDM_SELECT_ALL);
    Command(IDM_DUPLICATE_OBJECTS);
    ASSERT_EQ(InstanceCount(), 6);
    ASSERT_EQ(CountSelectedInstances(instanceList), 3) << "the copies stay selected";
    Command(IDM_SAVE_LEVEL);
    const std::vector<uint8_t> saved = ReadFileBytes(file);
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    EXPECT_EQ(CountSelectedInstances(instanceList), 0);
    Command(IDM_SAVE_LEVEL);
    EXPECT_EQ(ReadFileBytes(file), saved) << "open and save without a change";

    const struct {
        const char* what;
        std::vector<int> selected;
    } selections[] = {{"nothing", {}},
                      {"everything", {0, 1, 2, 3, 4, 5}},
                      {"the first", {0}},
                      {"the copies", {3, 4, 5}}};
    for (const auto& selection : selections) {
        Command(IDM_SELECT_NONE);
        for (int n : selection.selected)
            GetInstanceByIndex(n, instanceList)->flags |= OBJECT_SELECTED;
        ASSERT_EQ(CountSelectedInstances(instanceList), (int)selection.selected.size());
        Command(IDM_SAVE_LEVEL);
        EXPECT_EQ(ReadFileBytes(file), saved) << selection.what;
    }
    EXPECT_TRUE(HeadlessBoxes().empty());
}

TEST_F(LevelProjectTest, SaveAfterAHeightEditWritesTheHeightFileAndItLoadsBack) {
    const std::string project = MakeLevel("Valley");
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    ASSERT_NE(levelTerrain, nullptr);
    AddHeightCell(5, 9, 100);
    const int edited = GetTerrainHeightByte(levelTerrain, 5, 9, levelTerrain->heightSurface);
    Command(IDM_SAVE_LEVEL);
    const std::vector<uint8_t> tga = ReadFileBytes(startFolder + "/Valley/height.tga");
    ASSERT_EQ(tga.size(), (size_t)HEIGHT_TGA_HEADER_SIZE + 128 * 128 * 3);
    const uint8_t header[HEIGHT_TGA_HEADER_SIZE] = {0, 0, 2, 0,   0, 0,   0, 0,  0,
                                                    0, 0, 0, 128, 0, 128, 0, 24, 0x20};
    EXPECT_TRUE(std::equal(header, header + HEIGHT_TGA_HEADER_SIZE, tga.begin()));
    for (size_t p = HEIGHT_TGA_HEADER_SIZE; p < tga.size(); p += 3)
        ASSERT_TRUE(tga[p] == tga[p + 1] && tga[p] == tga[p + 2]) << "pixel " << (p - 18) / 3;
    EXPECT_EQ(tga[HEIGHT_TGA_HEADER_SIZE + 3 * (5 * 128 + 9)], edited) << "row 5 is line 5";
    // The changed flag stays: the next save writes it again; opening gives the edit back.
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 5, 9, levelTerrain->heightSurface), edited);
}

TEST_F(LevelProjectTest, ASaveThatCannotWriteIsReportedAndLeavesTheFilesAsTheyWere) {
    const std::string project = MakeLevel("Valley");
    const std::string folder = startFolder + "/Valley";
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    AddHeightCell(1, 1, 50);
    const std::vector<uint8_t> level = ReadFileBytes(folder + "/terrain.lvl");
    const std::vector<uint8_t> height = ReadFileBytes(folder + "/height.tga");
    struct Case {
        const char* blocked; // a folder stands where the file must go
        const char* says;
    } cases[] = {
        // With the system's reason, found before any file is written.
        {"Valley.fmx", "Valley/Valley.fmx cannot be written: Is a directory, so Save leaves it"},
        {"terrain.lvl", "Valley/terrain.lvl cannot be written: Is a directory"},
        {"height.tga", "Valley/height.tga cannot be written: Is a directory"},
    };
    for (const Case& c : cases) {
        const std::string blocked = folder + "/" + c.blocked;
        const std::string kept = blocked + ".kept";
        fs::rename(blocked, kept);
        fs::create_directory(blocked);
        HeadlessReset();
        CreateInstance(FindTypeByName("Cube", objectTypeList), 10, 0, 10);
        Command(IDM_SAVE_LEVEL);
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.blocked;
        EXPECT_NE(HeadlessBoxes()[0].text.find(c.says), std::string::npos)
            << HeadlessBoxes()[0].text;
        EXPECT_EQ(HeadlessBoxes()[0].caption, "File Creation Error");
        fs::remove(blocked);
        fs::rename(kept, blocked);
        EXPECT_EQ(ReadFileBytes(folder + "/terrain.lvl"), level)
            << c.blocked << ": the old level file stays";
        EXPECT_EQ(ReadFileBytes(folder + "/height.tga"), height) << c.blocked;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    for (const std::string& name : left)
        EXPECT_EQ(name.find("tmp"), std::string::npos) << "a temporary file was left: " << name;
}

// Save writes the project file, terrain.lvl and height.tga as one set: whichever of them fails,
// while it is written or while the files are put in place, every file of the level stays as it
// was, the level stays open as it was with its edits still to be saved, and one message names
// the file and the reason. The next Save writes all three.
TEST_F(LevelProjectTest, SaveWritesAllOfItsFilesOrNone) {
    const std::string project = MakeLevel("Valley");
    const std::string folder = startFolder + "/Valley";
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    AddHeightCell(5, 9, 100);
    const int edited = GetTerrainHeightByte(levelTerrain, 5, 9, levelTerrain->heightSurface);
    CreateInstance(FindTypeByName("Cube", objectTypeList), 10, 0, 10);
    const std::string shown = fs::canonical(folder).string() + "/";
    const int files = ExpectAllOrNone(
        {folder}, [] { HeadlessReset(); }, [this] { Command(IDM_SAVE_LEVEL); },
        [&] {
            ASSERT_EQ(HeadlessBoxes().size(), 1u);
            const HeadlessBox& box = HeadlessBoxes()[0];
            EXPECT_EQ(box.caption, "File Creation Error");
            bool named = false;
            for (const char* file : {"Valley.fmx", "terrain.lvl", "height.tga"})
                for (const int error : {ENOSPC, EFBIG, EIO})
                    named =
                        named || box.text == "Error saving the level: " + shown + file +
                                                 " could not be written: " + strerror(error) +
                                                 ". Nothing was changed: the level's files stay as "
                                                 "they were.";
            EXPECT_TRUE(named) << box.text;
            EXPECT_EQ(terrainEditor.levelOpen, 1);
            EXPECT_EQ(InstanceCount(), 3);
            EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 1);
            EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 5, 9, levelTerrain->heightSurface),
                      edited);
        });
    EXPECT_EQ(files, 3);
    HeadlessReset();
    Command(IDM_SAVE_LEVEL);
    EXPECT_TRUE(HeadlessBoxes().empty());
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    EXPECT_EQ(InstanceCount(), 3);
    EXPECT_EQ(GetTerrainHeightByte(levelTerrain, 5, 9, levelTerrain->heightSurface), edited);
}

// The message of a Save that fails names the file that failed and the system's reason, whether
// the file failed while it was written or while the files were put in place.
TEST_F(LevelProjectTest, AFailedSaveNamesItsFileAndReason) {
    const std::string project = MakeLevel("Valley");
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    AddHeightCell(1, 1, 10);
    const std::string folder = fs::canonical(startFolder + "/Valley").string();
    struct Case {
        int k;
        int error;
        bool placing;
        const char* file;
    } cases[] = {
        {1, ENOSPC, false, "Valley.fmx"}, {2, ENOSPC, false, "terrain.lvl"},
        {3, EFBIG, false, "height.tga"},  {1, EIO, true, "Valley.fmx"},
        {3, EIO, true, "height.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HeadlessReset();
        ZdFailReplacementAt(c.k, c.error, c.placing);
        Command(IDM_SAVE_LEVEL);
        ZdFailReplacementAt(0, 0);
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        EXPECT_EQ(HeadlessBoxes()[0].text, "Error saving the level: " + folder + "/" + c.file +
                                               " could not be written: " + strerror(c.error) +
                                               ". Nothing was changed: the level's files stay as "
                                               "they were.");
    }
}

// A level file that is a link into another folder, by a relative or an absolute path, stays a
// link through Save: the file it names gets the saved level, which opens again.
TEST_F(LevelProjectTest, SaveThroughALinkWritesTheFileItNames) {
    for (const bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "absolute link" : "relative link");
        const std::string folder = startFolder + "/Valley";
        const std::string shared = startFolder + "/Shared";
        fs::remove_all(folder);
        fs::remove_all(shared);
        const std::string project = MakeLevel("Valley");
        fs::create_directories(shared);
        fs::rename(folder + "/terrain.lvl", shared + "/terrain.lvl");
        const fs::path link =
            absolute ? fs::path(shared + "/terrain.lvl") : fs::path("../Shared/terrain.lvl");
        fs::create_symlink(link, folder + "/terrain.lvl");
        ASSERT_EQ(LoadProject(project.c_str()), 1);
        const std::vector<uint8_t> before = ReadFileBytes(shared + "/terrain.lvl");
        CreateInstance(FindTypeByName("Cube", objectTypeList), 10, 0, 10);
        HeadlessReset();
        Command(IDM_SAVE_LEVEL);
        EXPECT_TRUE(HeadlessBoxes().empty());
        ASSERT_TRUE(fs::is_symlink(folder + "/terrain.lvl"));
        EXPECT_EQ(fs::read_symlink(folder + "/terrain.lvl"), link);
        EXPECT_NE(ReadFileBytes(shared + "/terrain.lvl"), before) << "the linked file is saved";
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(shared))
            left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"terrain.lvl"});
        ASSERT_EQ(LoadProject(project.c_str()), 1);
        EXPECT_EQ(InstanceCount(), 3);
    }
}

// Open takes a level's project file only: a text file whose first line is a plain word, the level
// file itself, and a .fmx file that holds more than a name and a folder are refused naming the
// file, the open level stays, and Save then writes the level's own project, never the file tried.
TEST_F(LevelProjectTest, OpenTakesProjectFilesOnlyAndSaveNeverWritesOverAnotherFile) {
    const std::string project = MakeLevel("Valley");
    const std::string folder = startFolder + "/Valley";
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    const std::vector<uint8_t> level = ReadFileBytes(folder + "/terrain.lvl");
    const std::string projectText = Text(project);
    struct Case {
        const char* file;
        std::string text; // empty: the file as it is
    } cases[] = {
        {"notes.txt", "My notes\nBuy milk.\n"},
        {"notes", "My notes\n"},
        {"terrain.lvl", ""},
        {"notes.fmx", "My notes\nBuy milk.\nCall home.\n"},
        {"binary.FMX", std::string("Valley\r\n\0\1\2", 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + "/" + c.file;
        if (!c.text.empty()) WriteFileBytes(path, c.text);
        const std::vector<uint8_t> before = ReadFileBytes(path);
        HeadlessReset();
        HeadlessAnswerNextChooser(path);
        Command(IDM_OPEN_LEVEL);
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        EXPECT_EQ(HeadlessBoxes()[0].text.find(path + " is not a level's project file."), 0u)
            << HeadlessBoxes()[0].text;
        EXPECT_EQ(HeadlessBoxes()[0].caption, "File Open Error");
        EXPECT_STREQ(levelSettings.levelName, "Valley");
        EXPECT_EQ(InstanceCount(), 2);
        HeadlessReset();
        Command(IDM_SAVE_LEVEL);
        EXPECT_TRUE(HeadlessBoxes().empty());
        EXPECT_EQ(ReadFileBytes(path), before) << "the file tried stays as it was";
        EXPECT_EQ(Text(project), projectText);
        if (std::string(c.file) != "terrain.lvl") {
            EXPECT_EQ(ReadFileBytes(folder + "/terrain.lvl"), level);
            fs::remove(path);
        }
    }
    // A project file that became another file after the level was opened is not written over.
    const std::string notes = "Valley\nis where I keep\nmy notes\n";
    WriteFileBytes(project, notes);
    HeadlessReset();
    Command(IDM_SAVE_LEVEL);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("Valley.fmx is not a level's project file."),
              std::string::npos)
        << HeadlessBoxes()[0].text;
    EXPECT_EQ(HeadlessBoxes()[0].caption, "File Creation Error");
    EXPECT_EQ(Text(project), notes);
    EXPECT_EQ(ReadFileBytes(folder + "/terrain.lvl"), level);
}

// Save does not replace a read-only file, whoever runs the editor: it says which file is
// read-only and leaves every file of the level as it was, mode and bytes; writable again, the
// files are saved.
TEST_F(LevelProjectTest, SaveLeavesReadOnlyFilesAsTheyWere) {
    const std::string project = MakeLevel("Valley");
    const std::string folder = startFolder + "/Valley";
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    AddHeightCell(2, 2, 40);
    const char* files[] = {"Valley.fmx", "terrain.lvl", "height.tga"};
    struct Case {
        std::vector<std::string> readOnly;
        std::string named;
    } cases[] = {
        {{"Valley.fmx", "terrain.lvl"}, "Valley.fmx"},
        {{"terrain.lvl"}, "terrain.lvl"},
        {{"height.tga"}, "height.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        for (const std::string& file : c.readOnly)
            fs::permissions(folder + "/" + file,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        std::vector<std::vector<uint8_t>> before;
        for (const char* file : files) before.push_back(ReadFileBytes(folder + "/" + file));
        CreateInstance(FindTypeByName("Cube", objectTypeList), 10, 0, 10);
        HeadlessReset();
        Command(IDM_SAVE_LEVEL);
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        EXPECT_NE(HeadlessBoxes()[0].text.find(fs::canonical(folder).string() + "/" + c.named +
                                               " is read-only"),
                  std::string::npos)
            << HeadlessBoxes()[0].text;
        EXPECT_EQ(HeadlessBoxes()[0].caption, "File Creation Error");
        for (size_t f = 0; f < std::size(files); ++f)
            EXPECT_EQ(ReadFileBytes(folder + "/" + files[f]), before[f]) << files[f];
        for (const std::string& file : c.readOnly)
            EXPECT_EQ(fs::status(folder + "/" + file).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        for (const std::string& file : c.readOnly)
            fs::permissions(folder + "/" + file, fs::perms::owner_write, fs::perm_options::add);
    }
    HeadlessReset();
    const std::vector<uint8_t> level = ReadFileBytes(folder + "/terrain.lvl");
    Command(IDM_SAVE_LEVEL);
    EXPECT_TRUE(HeadlessBoxes().empty());
    EXPECT_NE(ReadFileBytes(folder + "/terrain.lvl"), level) << "the new cubes are saved";
}

// A level on a disk mounted read-only: Save says that the disk is read-only, not that the file
// is (its own mark lets it be written), and leaves every file as it was.
TEST_F(LevelProjectTest, SaveOnAReadOnlyDiskSaysTheDiskIsReadOnly) {
    SecondDisk disk(startFolder + "/Valley");
    if (!disk.why.empty()) GTEST_SKIP() << disk.why;
    const std::string project = MakeLevel("Valley");
    const std::string folder = startFolder + "/Valley";
    ASSERT_EQ(LoadProject(project.c_str()), 1);
    AddHeightCell(2, 2, 40);
    CreateInstance(FindTypeByName("Cube", objectTypeList), 10, 0, 10);
    const std::vector<uint8_t> level = ReadFileBytes(folder + "/terrain.lvl");
    if (!disk.MakeReadOnly()) GTEST_SKIP() << "the test's disk cannot be made read-only";
    HeadlessReset();
    Command(IDM_SAVE_LEVEL);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    const std::string& text = HeadlessBoxes()[0].text;
    EXPECT_NE(text.find(fs::canonical(folder).string() + "/Valley.fmx cannot be written: the disk "
                                                         "is read-only"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Valley.fmx is read-only"), std::string::npos) << text;
    EXPECT_EQ(ReadFileBytes(folder + "/terrain.lvl"), level);
    SetCurrentDirectory(TestFolder().c_str());
}

// A level whose files lie in another case than the editor names them (as copied from another
// system) is told by its files' names on disk: the project typed in another case, a level file
// that cannot be replaced, a height field that cannot, and a damaged level file.
TEST_F(LevelProjectTest, OpenAndSaveNameTheLevelsFilesAsTheyAreOnDisk) {
    MakeLevel("Valley");
    const std::string folder = startFolder + "/Valley";
    const std::string shown = fs::canonical(folder).string();
    fs::rename(folder + "/terrain.lvl", folder + "/TERRAIN.LVL");
    fs::rename(folder + "/height.tga", folder + "/HEIGHT.TGA");
    ASSERT_EQ(LoadProject((startFolder + "/VALLEY/valley.FMX").c_str()), 1);
    EXPECT_STREQ(terrainEditor.projectFile, "Valley.fmx") << "Save writes the project opened";
    AddHeightCell(3, 3, 20);
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const char* file : {"TERRAIN.LVL", "HEIGHT.TGA"}) {
        SCOPED_TRACE(file);
        fs::permissions(folder + "/" + file, readOnly);
        HeadlessReset();
        Command(IDM_SAVE_LEVEL);
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        EXPECT_NE(HeadlessBoxes()[0].text.find(shown + "/" + file + " is read-only"),
                  std::string::npos)
            << HeadlessBoxes()[0].text;
        fs::permissions(folder + "/" + file, fs::perms::owner_write, fs::perm_options::add);
    }
    std::vector<uint8_t> cut = ReadFileBytes(folder + "/TERRAIN.LVL");
    cut.resize(40);
    WriteFileBytes(folder + "/TERRAIN.LVL", std::string(cut.begin(), cut.end()));
    CloseLevel();
    HeadlessReset();
    EXPECT_EQ(LoadProject((folder + "/valley.fmx").c_str()), 0);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    const std::string& text = HeadlessBoxes()[0].text;
    EXPECT_EQ(text.find("The level of " + shown + "/Valley.fmx could not be opened."), 0u) << text;
    EXPECT_NE(text.find("The level file TERRAIN.LVL is damaged"), std::string::npos) << text;
}

// A level that cannot be opened is named by the file that was opened, and so is the open level
// that stays: two levels of the same name are told apart.
TEST_F(LevelProjectTest, AFailedOpenNamesTheFilesByTheirPaths) {
    MakeLevel("First");
    MakeLevel("Second");
    for (const char* level : {"First", "Second"}) {
        const std::string folder = startFolder + "/" + level;
        fs::remove(folder + "/" + level + ".fmx");
        WriteFileBytes(folder + "/Demo.fmx", "Demo\r\n");
    }
    const std::string first = fs::canonical(startFolder + "/First").string() + "/Demo.fmx";
    const std::string second = fs::canonical(startFolder + "/Second").string() + "/Demo.fmx";
    std::vector<uint8_t> bytes = ReadFileBytes(startFolder + "/Second/terrain.lvl");
    bytes.resize(40);
    WriteFileBytes(startFolder + "/Second/terrain.lvl", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(LoadProject(first.c_str()), 1);
    HeadlessReset();
    EXPECT_EQ(LoadProject(second.c_str()), 0);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    const std::string& text = HeadlessBoxes()[0].text;
    EXPECT_EQ(text.find("The level of " + second + " could not be opened."), 0u) << text;
    EXPECT_NE(text.find("The level Demo stays open as it was, from " + first + "."),
              std::string::npos)
        << text;
}

} // namespace
