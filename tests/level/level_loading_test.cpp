// Loading and freeing whole levels built with the level-folder builder: what a level becomes,
// what freeing gives back, levels that are refused whole, BSP-only levels, icon-only types and
// reloads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/level_music.h"
#include "engine/core/work_steps.h"
#include "engine/scene/entity.h"
#include "engine/textures/texture_table.h"
#include "level/terrain/terrain.h"
#include "level/world/instance_editing.h"
#include "level_runtime_fixture.h"
#include "zdtest/folder_opens.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/sound_support.h"

namespace {

class LevelLoading : public LevelRuntimeFixture {};

TEST_F(LevelLoading, AWholeLevelLoadsAndFreesWithoutALeak) {
    LevelFolder level = SmallLevel();
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.heightScale = 2;
        s.visibilityRadius = 16;
        s.fogEnable = 1;
        s.fogRed = 10, s.fogGreen = 20, s.fogBlue = 30;
        s.fogNear = 100;
        s.fogFar = 3000;
    };
    level.objects = {{.type = "Cube", .number = 1, .position = {500, 40, 600}},
                     {.type = "Cube", .number = 2, .position = {900, 0, 100}, .flags = 0x0100},
                     {.type = "Ghost", .number = 1, .position = {1, 2, 3}}};
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    EXPECT_STREQ(levelLoadMessage, "");

    // The terrain, its pages and their materials.
    ASSERT_NE(levelTerrain, nullptr);
    EXPECT_EQ(levelTerrain->width, 128);
    EXPECT_EQ(levelTerrain->spacing, 100);
    EXPECT_EQ(levelTerrain->viewRange, 16);
    EXPECT_EQ(terrainPages.pageCount, 256);
    EXPECT_STREQ(zdMaterials.materials[0].name, "NULL");
    EXPECT_STREQ(zdMaterials.materials[1].name, "tile-1");
    EXPECT_STREQ(zdMaterials.materials[2].name, "tile0");
    EXPECT_EQ(zdMaterials.materials[256].shadingType, 8);
    EXPECT_EQ(terrainState.vertexFormat, 1);
    // The level fog, and the driver colour kept in the settings.
    EXPECT_EQ(levelSettings.fogColor, (uint32_t)zdDriver.ZDGFX_MakeColor(10, 20, 30));

    // The instances: the cubes with their type and entity where the file put them, the one of
    // a type in no package with its stored fields and nothing else.
    const std::vector<OBJECT_INSTANCE*> instances = Instances();
    ASSERT_EQ(instances.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(instances[i]->type, nullptr);
        EXPECT_STREQ(instances[i]->type->name, "Cube");
        ASSERT_NE(instances[i]->meshEntity, nullptr);
        EXPECT_EQ(instances[i]->meshEntity->position[0], instances[i]->position[0]);
    }
    EXPECT_EQ(instances[0]->meshEntity->position[1], 40.0f);
    // A stored selection does not survive the load.
    EXPECT_EQ(instances[1]->flags & 0x0100, 0);
    EXPECT_EQ(instances[2]->type, nullptr);
    EXPECT_EQ(instances[2]->meshEntity, nullptr);
    EXPECT_EQ(instances[2]->position[2], 3.0f);
    EXPECT_EQ(CurrentObjectType, objectTypeList);
    // Loading ends in the level's folder.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(TestFolder() + "/valley"));

    FreeLevel();
    EXPECT_EQ(instanceList, nullptr);
    EXPECT_EQ(objectTypeList, nullptr);
    EXPECT_EQ(levelTerrain, nullptr);
    EXPECT_EQ(terrainPages.pageCount, 0);
    EXPECT_EQ(zdMaterials.materialCount, 1024);
    EXPECT_EQ(UsedMaterials(), 0);
    EXPECT_EQ(zdTextures.textureCapacity, 1024);
    EXPECT_EQ(UsedTextures(), 0);
    EXPECT_EQ(ZD_MemBlockCount(), blocksBeforeLevel);
    EXPECT_TRUE(HeadlessBoxes().empty());
}

TEST_F(LevelLoading, ALevelThatCannotLoadIsRefusedWholeWithItsReason) {
    ASSERT_TRUE(WriteLevelFolder(TestFolder() + "/good", SmallLevel()));
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        const char* file;    // replaced in a copy of the good level ("" for none)
        std::string content; // empty: the file is removed
        const char* message;
    } cases[] = {
        {"no level file", "terrain.lvl", "", "Cannot open terrain.lvl"},
        {"a damaged level file", "terrain.lvl", "Fellmoor Vistrel Project\n",
         "The level file terrain.lvl is damaged and was not loaded: "},
        {"no height map", "height.tga", "", "Cannot open heightfield height.tga"},
        {"a height map of no level's size", "height.tga", "",
         "height.tga is 100 x 100 cells; a terrain needs a square map of 16, 32, 64, 128, 256, "
         "512, "
         "1024 or 2048 cells."},
        {"no tile map", "map1.jmm", "", "Cannot open map1.jmm"},
        {"a tile map of another size", "map1.jmm", "",
         "map1.jmm is 64 x 64 cells; the height map is 128 x 128."},
        {"no terrain texture", "terrain.jpg", "", "Cannot open terrain.jpg"},
        {"a terrain texture that is no image", "terrain.jpg", "garbage", "Cannot open terrain.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = TestFolder() + "/broken";
        std::error_code ec;
        fs::current_path(TestFolder(), ec);
        fs::remove_all(folder, ec);
        fs::copy(TestFolder() + "/good", folder, ec);
        const std::string path = folder + "/" + c.file;
        fs::remove(path, ec);
        if (!c.content.empty()) WriteFileBytes(path, c.content);
        if (std::string(c.what) == "a height map of no level's size")
            WriteHeightTga(path, 100, [](int, int) { return 0; });
        if (std::string(c.what) == "a tile map of another size")
            WriteTileMapFile(path, 64, [](int, int) { return 1; });
        const int blocks = ZD_MemBlockCount();
        EXPECT_EQ(LoadFrom(folder), 0);
        EXPECT_EQ(std::string(levelLoadMessage).rfind(c.message, 0), 0u) << levelLoadMessage;
        EXPECT_EQ(instanceList, nullptr);
        EXPECT_EQ(objectTypeList, nullptr);
        EXPECT_EQ(levelTerrain, nullptr);
        EXPECT_EQ(UsedMaterials(), 0);
        EXPECT_EQ(ZD_MemBlockCount(), blocks);
    }
    // Settings that make no terrain are outside their dialog's range: the level file is refused.
    LevelFolder wide = SmallLevel();
    wide.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.visibilityRadius = 5000;
    };
    EXPECT_EQ(Load(wide, "wide"), 0);
    EXPECT_STREQ(levelLoadMessage,
                 "The level file terrain.lvl is damaged and was not loaded: chunk 0x1003 holds "
                 "5000 as the level's Visibility Radius in Terrain Properties, where a whole "
                 "number from 0 to 1024 belongs.");
    // The editor shows the reason; nothing was shown on the way.
    EXPECT_TRUE(HeadlessBoxes().empty());
    // A good level still loads after all that.
    EXPECT_EQ(LoadFrom(TestFolder() + "/good"), 1) << levelLoadMessage;
}

TEST_F(LevelLoading, ABspOnlyLevelHasNoTerrainButItsObjects) {
    LevelFolder level = SmallLevel();
    level.terrainFiles = false;
    level.objects = {{.type = "Cube", .position = {10, 20, 30}}};
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    EXPECT_EQ(levelTerrain, nullptr);
    EXPECT_EQ(terrainPages.pageCount, 0);
    ASSERT_NE(instanceList, nullptr);
    EXPECT_NE(instanceList->meshEntity, nullptr);
}

// A loaded level gives each type the number its instances go up to: the first placement after
// loading takes the lowest number no instance uses (a gap left by a deletion), the ones after go
// on from there, and each placement and each copy looks a few names up however many instances
// the type has.
TEST_F(LevelLoading, PlacementsGoOnFromTheNumbersOfTheLoadedInstances) {
    const struct {
        const char* what;
        std::vector<int32_t> numbers; // of the loaded Cubes
        int32_t next;                 // the type's number after loading
        std::vector<int32_t> placed;  // the numbers of three placements
    } cases[] = {
        {"numbers without a gap", {1, 2, 3, 4}, 4, {5, 6, 7}},
        {"a gap left by a deletion", {1, 2, 4, 5}, 2, {3, 6, 7}},
        {"no instance numbered 1", {2, 3}, 0, {1, 4, 5}},
        {"no instance", {}, 0, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFolder level = SmallLevel();
        level.terrainFiles = false;
        for (int32_t number : c.numbers)
            level.objects.push_back({.type = "Cube", .number = number});
        ASSERT_EQ(Load(level), 1) << levelLoadMessage;
        OBJECT_TYPE* cube = FindTypeByName("Cube", objectTypeList);
        ASSERT_NE(cube, nullptr);
        EXPECT_EQ(cube->nextInstanceNumber, c.next);
        std::vector<int32_t> placed;
        for (int k = 0; k < 3; ++k) placed.push_back(CreateInstance(cube, 0, 0, 0)->number);
        EXPECT_EQ(placed, c.placed);
        FreeLevel();
    }

    // 2,000 Cubes: a placement, then the first 500 duplicated.
    constexpr int kCubes = 2000, kCopied = 500;
    LevelFolder level = SmallLevel();
    level.terrainFiles = false;
    for (int32_t i = 1; i <= kCubes; ++i)
        level.objects.push_back({.type = "Cube", .number = i, .position = {(float)i, 0, 0}});
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    OBJECT_TYPE* cube = FindTypeByName("Cube", objectTypeList);
    ASSERT_NE(cube, nullptr);
    uint64_t before = zdWorkSteps;
    EXPECT_EQ(CreateInstance(cube, 0, 0, 0)->number, kCubes + 1);
    EXPECT_LE(zdWorkSteps - before, 16u);
    int selected = 0;
    for (OBJECT_INSTANCE* i = instanceList; i && selected < kCopied; i = i->next, ++selected)
        i->flags |= OBJECT_SELECTED;
    before = zdWorkSteps;
    DuplicateSelectedInstances();
    EXPECT_LE(zdWorkSteps - before, 16u * kCopied);
    const std::vector<OBJECT_INSTANCE*> all = Instances();
    ASSERT_EQ(all.size(), (size_t)(kCubes + 1 + kCopied));
    for (int k = 0; k < kCopied; ++k) {
        const OBJECT_INSTANCE* copy = all[(size_t)(kCubes + 1 + k)];
        ASSERT_EQ(copy->number, kCubes + 2 + k);
        EXPECT_EQ(copy->position[0], (float)(k + 1) + 30);
        EXPECT_NE(copy->flags & OBJECT_SELECTED, 0);
    }
    EXPECT_EQ(FindInstanceByName("Cube2501", instanceList), all.back());
    EXPECT_EQ(CountSelectedInstances(instanceList), kCopied);
}

TEST_F(LevelLoading, TypesWithOnlyAnIconShowItInTheEditorAlone) {
    for (int editor : {1, 0}) {
        SCOPED_TRACE(editor);
        terrainEngineConfig.editorMode = editor;
        LevelFolder level = SmallLevel();
        LevelPackage package = CubePackage("icons.dat", "Marker");
        // The description without its mesh: the icon alone.
        package.entries[0].bytes = DescriptionText(
            {"NAME: Marker", "ICON: ICON.TGA", "FLAGS: SHADOW_STATIC", "SCALE: 1 1 1"});
        level.packages = {package};
        level.objects = {{.type = "Marker", .position = {5, 6, 7}, .flags = 0x00C0}};
        ASSERT_EQ(Load(level, editor ? "editor" : "game"), 1) << levelLoadMessage;
        ASSERT_NE(instanceList, nullptr);
        EXPECT_NE(instanceList->type, nullptr);
        EXPECT_EQ(instanceList->meshEntity != nullptr, editor == 1);
        // An icon casts no shadow, whatever the file said; its collision flag stays.
        EXPECT_EQ(instanceList->flags & 0x20E0, 0x0020);
        FreeLevel();
    }
}

// A level names its packages as it was made, on a system where case did not matter: each is
// found in the packages folder, which is read once for them all however many there are.
TEST_F(LevelLoading, PackagesNamedInAnotherCaseAreFoundFromOneReadOfTheirFolder) {
    constexpr int kPackages = 12;
    LevelFolder level = SmallLevel();
    level.packages.clear();
    for (int i = 0; i < kPackages; ++i) {
        const std::string n = std::to_string(i);
        level.packages.push_back(CubePackage("CUBES" + n + ".DAT", "Cube" + n));
        level.objects.push_back({.type = "Cube" + n, .position = {10.0f * (float)i, 0, 10}});
    }
    const std::string packages = TestFolder() + "/packages";
    ASSERT_TRUE(WriteLevelFolder(TestFolder() + "/cased", level));
    for (int i = 0; i < kPackages; ++i)
        std::filesystem::rename(packages + "/CUBES" + std::to_string(i) + ".DAT",
                                packages + "/cubes" + std::to_string(i) + ".dat");
    FolderOpens opens(packages);
    ASSERT_EQ(LoadFrom(TestFolder() + "/cased"), 1) << levelLoadMessage;
    EXPECT_EQ(opens.Take(), 1);
    const std::vector<OBJECT_INSTANCE*> instances = Instances();
    ASSERT_EQ(instances.size(), (size_t)kPackages);
    for (int i = 0; i < kPackages; ++i) {
        ASSERT_NE(instances[(size_t)i]->type, nullptr) << i;
        EXPECT_NE(instances[(size_t)i]->meshEntity, nullptr) << i;
    }
}

TEST_F(LevelLoading, FreeingTheLevelLetsItsSoundsAndCharacterTypesGo) {
    LevelFolder level = SmallLevel();
    WavSpec wav;
    wav.data = SampleBytes(SineSamples(400, 0.5f));
    const std::vector<uint8_t> bytes = BuildWav(wav);
    LevelPackage package = CubePackage("loud.dat", "Loud", 4, 50, "SOUND: HUM.WAV");
    package.entries.push_back({"HUM.WAV", std::string(bytes.begin(), bytes.end())});
    level.packages = {package};
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    char hum[] = "hum.wav";
    EXPECT_GE(SND_FindSample(hum), 0);
    FreeLevel();
    EXPECT_LT(SND_FindSample(hum), 0);
    // The tables stay for the next level.
    EXPECT_EQ(sndState.sampleCount, 32);
    EXPECT_EQ(chrTypes.capacity, 64);
}

// With an audio device the level's music file plays from the start folder's "music" folder
// until the level is freed.
class LevelMusic : public LevelRuntimeFixture {
  protected:
    void SetUp() override {
        audioOutput = ZD_AUDIO_OUTPUT_LOOPBACK;
        LevelRuntimeFixture::SetUp();
    }
};

TEST_F(LevelMusic, TheLevelsMusicPlaysUntilTheLevelIsFreed) {
    std::filesystem::create_directories(TestFolder() + "/music");
    WavSpec wav;
    wav.data = SampleBytes(SineSamples(22050, 0.5f));
    WriteBytes(TestFolder() + "/music/theme.wav", BuildWav(wav));
    LevelFolder level = SmallLevel();
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.visibilityRadius = 16;
        s.musicType = LEVEL_MUSIC_FILE;
        snprintf(s.musicFile, sizeof s.musicFile, "theme.wav");
    };
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    EXPECT_EQ(musState.playing, 1);
    EXPECT_EQ(musState.loop, 1);
    EXPECT_EQ(musState.volumeIndex, 32);
    FreeLevel();
    EXPECT_EQ(musState.fileInitialised, 0);
    EXPECT_EQ(musState.filePlayer, nullptr);
}

TEST_F(LevelLoading, AReloadReadsTheLevelFromItsFolderAgain) {
    LevelFolder level = SmallLevel();
    level.objects = {{.type = "Cube", .position = {500, 0, 500}}};
    ASSERT_EQ(Load(level), 1);
    ZD_MoveEntity(instanceList->meshEntity, 100, 0, 0);
    instanceList->position[0] = 600;
    const int blocks = ZD_MemBlockCount();
    ASSERT_EQ(ReloadLevel(), 1) << levelLoadMessage;
    ASSERT_NE(instanceList, nullptr);
    EXPECT_EQ(instanceList->position[0], 500.0f);
    EXPECT_EQ(instanceList->meshEntity->position[0], 500.0f);
    EXPECT_EQ(instanceList->next, nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), blocks);
}

TEST_F(LevelLoading, EntityClassesAndTheirInitRunOnTheLoadedTypes) {
    LevelFolder level = SmallLevel();
    LevelPackage counter = CubePackage("classes.dat", "Counter", 4, 50, "INTEGER: count");
    level.packages = {counter};
    level.objects = {{.type = "Counter", .position = {0, 0, 0}}};
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    ASSERT_NE(objectTypeList, nullptr);
    EXPECT_EQ(objectTypeList->callbacks.mask, 32u);
    EXPECT_EQ(objectTypeList->callbacks.OnInstanceTrigger, CounterTrigger);
    // The parameter pass gave the instance its block.
    EXPECT_NE(instanceList->parameterBlock, nullptr);
}

} // namespace
