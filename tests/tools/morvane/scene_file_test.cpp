// Scene files: the stored relative paths, round trips with sparse slots and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/morvane/scene_file.h"
#include "zdtest/test_folder.h"

namespace {

struct RelativeCase {
    const char* scene;
    const char* object;
    const char* stored;
};

TEST(SceneFile, MakeRelativePathTable) {
    const RelativeCase cases[] = {
        {"C:\\SCENES\\a.scn", "C:\\SCENES\\CARS\\RED.3DS", "CARS\\RED.3DS"},
        {"C:\\SCENES\\a.scn", "C:\\SCENES\\RED.3DS", "RED.3DS"},
        {"c:\\scenes\\a.scn", "C:\\Scenes\\Cars\\Red.3ds", "Cars\\Red.3ds"},
        // another drive, a folder beside the scene's, one only sharing a prefix of its name
        {"C:\\SCENES\\a.scn", "D:\\SCENES\\RED.3DS", "D:\\SCENES\\RED.3DS"},
        {"C:\\SCENES\\a.scn", "C:\\OTHER\\RED.3DS", "C:\\OTHER\\RED.3DS"},
        {"C:\\SCENES\\a.scn", "C:\\SCENES2\\RED.3DS", "C:\\SCENES2\\RED.3DS"},
        {"C:\\SCENES\\DEEP\\a.scn", "C:\\SCENES\\RED.3DS", "C:\\SCENES\\RED.3DS"},
        {"C:\\S\\a.scn", "C:\\SX\\RED.3DS", "C:\\SX\\RED.3DS"},
        // forward slashes, mixed with backslashes and doubled
        {"/home/u/scenes/a.scn", "/home/u/scenes/cars/red.3ds", "cars/red.3ds"},
        {"/home/u/scenes/a.scn", "/home/u/scenes2/red.3ds", "/home/u/scenes2/red.3ds"},
        {"/home/u\\scenes//a.scn", "/home/u/scenes/red.3ds", "red.3ds"},
        // a scene and an object given relative to the current folder
        {"a.scn", "cars/red.3ds", "cars/red.3ds"},
        {"a.scn", "/models/red.3ds", "/models/red.3ds"},
        {"", "C:\\RED.3DS", "C:\\RED.3DS"},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " + " + c.object);
        char out[SCENE_FILE_PATH_SIZE];
        MakeRelativePath(c.scene, c.object, out);
        EXPECT_STREQ(out, c.stored);
    }
    // a path longer than the field is cut with its terminator
    char out[SCENE_FILE_PATH_SIZE];
    const std::string longPath = "/other/" + std::string(400, 'x') + ".zdo";
    MakeRelativePath("/s/a.scn", longPath.c_str(), out);
    EXPECT_EQ(strlen(out), (size_t)SCENE_FILE_PATH_SIZE - 1);
}

// Paths that part as written but lead to one folder on the disk: a scene saved in a folder
// reached through a link, a model reached through one, a link on the way to a subfolder, and a
// name in another case. The model stays relative to the scene; a model of another folder keeps
// its whole path, however it was reached.
TEST(SceneFile, RelativePathsOfFoldersReachedThroughLinks) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(TestFolder()) / "linked_scenes";
    fs::remove_all(root);
    fs::create_directories(root / "real" / "cars");
    fs::create_directories(root / "other");
    fs::create_directory_symlink(root / "real", root / "link");
    fs::create_directory_symlink("../real/cars", root / "other" / "to_cars");
    fs::create_directory_symlink(root / "other", root / "real" / "to_other");
    const std::string r = root.string();
    struct LinkedCase {
        std::string scene, object;
        const char* stored; // "" for the object's whole path
    };
    const LinkedCase cases[] = {
        // the scene through the link, the model by the real folder
        {r + "/link/a.scn", r + "/real/red.zdo", "red.zdo"},
        {r + "/link/a.scn", r + "/real/cars/red.zdo", "cars/red.zdo"},
        // the model through the link, the scene in the real folder
        {r + "/real/a.scn", r + "/link/red.zdo", "red.zdo"},
        {r + "/real/a.scn", r + "/link/cars/red.zdo", "cars/red.zdo"},
        {r + "/real/a.scn", r + "/other/to_cars/red.zdo", "cars/red.zdo"},
        // a folder name in another case leads to the same folder
        {r + "/LINK/a.scn", r + "/real/CARS/red.zdo", "cars/red.zdo"},
        // as written, inside the scene's folder: kept as written, the link in it too
        {r + "/real/a.scn", r + "/real/to_other/red.zdo", "to_other/red.zdo"},
        // another folder on the disk, reached through a link or not
        {r + "/link/a.scn", r + "/other/red.zdo", ""},
        {r + "/real/cars/a.scn", r + "/link/red.zdo", ""},
        // a folder that is not there
        {r + "/link/a.scn", r + "/gone/red.zdo", ""},
    };
    for (const LinkedCase& c : cases) {
        SCOPED_TRACE(c.scene + " + " + c.object);
        char out[SCENE_FILE_PATH_SIZE];
        MakeRelativePath(c.scene.c_str(), c.object.c_str(), out);
        EXPECT_EQ(out, c.stored[0] ? c.stored : c.object);
    }
    fs::remove_all(root);
}

SCENE_ENTRY Entry(const char* path, float x, int32_t motion) {
    SCENE_ENTRY e = {};
    e.used = 1;
    strcpy(e.path, path);
    e.position[0] = x;
    e.spin[1] = 0.5f;
    e.angle[2] = 90.0f;
    e.motion = motion;
    return e;
}

TEST(SceneFile, SparseSlotsRoundTrip) {
    // instances in slots 0 and 2 only: three entries, the middle one empty
    std::vector<SCENE_ENTRY> entries = {Entry("cars/red.zdo", 1.0f, 2), SCENE_ENTRY{},
                                        Entry("C:\\B.ZDO", -3.25f, 0)};
    const SCENE_CAMERA camera = {{1, 2, 3}, {10, 20, 30}};
    const std::vector<uint8_t> bytes = EncodeSceneFile(entries, camera);
    ASSERT_EQ(bytes.size(), 4u + 3 * 300 + 24);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4 + 300], 0); // entry 1 unused
    EXPECT_EQ(std::string((const char*)&bytes[4 + 600 + 4]), "C:\\B.ZDO");

    ASSERT_TRUE(WriteSceneFile("sparse.scn", entries, camera));
    std::vector<SCENE_ENTRY> read;
    SCENE_CAMERA readCamera = {};
    ASSERT_EQ(ReadSceneFile("sparse.scn", &read, &readCamera), nullptr);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(memcmp(&read[0], &entries[0], sizeof(SCENE_ENTRY)), 0);
    EXPECT_EQ(read[1].used, 0);
    EXPECT_EQ(memcmp(&read[2], &entries[2], sizeof(SCENE_ENTRY)), 0);
    EXPECT_EQ(memcmp(&readCamera, &camera, sizeof camera), 0);
    remove("sparse.scn");
}

TEST(SceneFile, DamagedFilesAreRefused) {
    std::vector<SCENE_ENTRY> one = {Entry("a.zdo", 0, 0)};
    const SCENE_CAMERA camera = {};
    const std::vector<uint8_t> good = EncodeSceneFile(one, camera);
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> cases;
    cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"longer", longer});
    std::vector<uint8_t> huge = good;
    huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x7F;
    cases.push_back({"count", huge});
    std::vector<uint8_t> unterminated = good;
    memset(&unterminated[8], 'x', SCENE_FILE_PATH_SIZE);
    cases.push_back({"path", unterminated});
    std::vector<uint8_t> empty = good;
    empty[8] = 0;
    cases.push_back({"empty path", empty});
    std::vector<uint8_t> used = good;
    used[4] = 7;
    cases.push_back({"used 7", used});
    std::vector<uint8_t> nan = good;
    const float notANumber = NAN;
    memcpy(&nan[4 + 260], &notANumber, 4);
    cases.push_back({"nan", nan});
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::vector<SCENE_ENTRY> entries;
        SCENE_CAMERA c;
        EXPECT_NE(DecodeSceneFile(d.bytes, &entries, &c), nullptr);
    }
    // an empty slot is skipped whatever it holds
    std::vector<uint8_t> junk = good;
    junk[4] = 0;
    memset(&junk[8], 'x', SCENE_FILE_PATH_SIZE);
    std::vector<SCENE_ENTRY> entries;
    SCENE_CAMERA c;
    ASSERT_EQ(DecodeSceneFile(junk, &entries, &c), nullptr);
    EXPECT_EQ(entries[0].used, 0);
    EXPECT_STREQ(entries[0].path, "");
    // the largest count the editor holds, empty
    std::vector<SCENE_ENTRY> full(SCENE_MAX_INSTANCES);
    EXPECT_EQ(DecodeSceneFile(EncodeSceneFile(full, camera), &entries, &c), nullptr);
    EXPECT_NE(ReadSceneFile("no such file.scn", &entries, &c), nullptr);
}

TEST(SceneFile, MotionsAreClampedToTheType) {
    const int32_t cases[][3] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {-1, 3, 0}, {5, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(ClampSceneMotion(c[0], c[1]), c[2]);
}

} // namespace
