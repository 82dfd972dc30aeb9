// Every writer of the three programs, one table: a read-only file in its place is refused and
// left as it was (bytes and mode, nothing beside it), also when only the running user may not
// write it; a file of the user's at its temporary name survives a write; a symbolic link in its
// place is written through and kept; and no source file writes a file but through the one
// replacement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/files/package_writer.h"
#include "engine/images/jpeg_files.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "import/zdo_writer.h"
#include "level/files/level_file.h"
#include "level/objects/level_settings.h"
#include "level/terrain/tile_map.h"
#include "platform/win32/files.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/replacement_file.h"
#include "tools/fellmor/build_package.h"
#include "tools/fellmor/height_tga.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/scene_file.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/md2_import.h"
#include "zdtest/all_or_none.h"
#include "zdtest/headless_engine.h"
#include "zdtest/image_builders.h"
#include "zdtest/md2_builder.h"
#include "zdtest/other_user.h"
#include "zdtest/shader_lists.h"
#include "zdtest/test_folder.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of a folder with its bytes, mode and inode (a file replaced by one of the same bytes
// has another).
using FileState = std::tuple<std::string, unsigned, ino_t>;
std::map<std::string, FileState> FolderState(const fs::path& folder) {
    std::map<std::string, FileState> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat st = {};
        stat(entry.path().c_str(), &st);
        files[entry.path().filename().string()] = {ReadBytes(entry.path()),
                                                   (unsigned)(st.st_mode & 07777), st.st_ino};
    }
    return files;
}

// The files that differ between two states of a folder (bytes, mode or inode), that came or went;
// empty when none did.
std::string Changed(const std::map<std::string, FileState>& before,
                    const std::map<std::string, FileState>& after) {
    std::string changed;
    for (const auto& [name, state] : after) {
        const auto was = before.find(name);
        if (was == before.end())
            changed += name + " (new) ";
        else if (was->second != state)
            changed += name + " (" +
                       (std::get<0>(was->second) != std::get<0>(state) ? "bytes" : "replaced") +
                       ") ";
    }
    for (const auto& [name, state] : before)
        if (!after.count(name)) changed += name + " (gone) ";
    return changed;
}

// A two-frame MD2 square and its skin, M.md2 and M.pcx.
void WriteMd2Square() {
    const std::vector<uint8_t> model = Md2TwoFrameSquare().Build();
    WriteBytes("M.md2", std::string(model.begin(), model.end()));
    std::vector<uint8_t> pixels(16, 1);
    ImageBytes palette(768, 0);
    const ImageBytes pcx = PcxBuilder(4, 4, 4).Rows(pixels, 4, 4, 4).Palette(palette).bytes;
    WriteBytes("M.pcx", std::string(pcx.begin(), pcx.end()));
}

// The MD2 set-up's writer of the morph file and the object, M.mrp and M.zdo, from M.md2.
void WriteMd2MorphPair() {
    const char* error = "";
    MD2_MODEL* model = OpenMd2Model("M.md2", "M", &error);
    ZD_OBJECT* object = model ? BuildMd2Object(model, &error) : nullptr;
    if (object) WriteMd2MorphFiles("M", object, model, &error);
    ZD_FreeObject(object);
    FreeMd2Model(model);
}

// A writer of the programs: the file it writes in the current folder, what the folder needs
// first (beside the file), and the write.
struct Writer {
    const char* what;
    const char* file;
    std::function<void()> prepare;
    std::function<void()> write;
};

std::vector<Writer> EveryWriter() {
    const auto nothing = [] {};
    return {
        // The terrain editor.
        {"level project", "demo.fmx", nothing,
         [] {
             GetCurrentDirectory(sizeof levelSettings.levelFolder, levelSettings.levelFolder);
             SaveProject("demo.fmx");
         }},
        {"level", "terrain.lvl", nothing, [] { WriteLevelFile("terrain.lvl"); }},
        {"height map", "height.tga", nothing,
         [] {
             const uint8_t heights[16] = {1, 2, 3, 4};
             WriteHeightBytesTga("height.tga", heights, 4, 4, 4);
         }},
        {"terrain texture", "terrain.jpg", nothing,
         [] {
             const std::vector<uint8_t> rgba(4 * 4 * 4, 200);
             ZD_SaveJPG("terrain.jpg", 90, rgba.data(), 4, 4);
         }},
        {"tile map", "map1.jmm", nothing,
         [] {
             tileMapSizes[0] = {2, 2};
             const uint16_t tiles[4] = {1, 2, 3, 4};
             const uint8_t record[TILE_MAP_RECORD_SIZE] = {};
             WriteTileMap(0, "map1.jmm", tiles, nullptr, record, 1);
         }},
        {"object package", "trees.dat", [] { WriteBytes("tree.tga", "a texture"); },
         [] {
             snprintf(packageFilePath, sizeof packageFilePath, "trees.dat");
             AddOrReplacePackageEntry("tree.tga");
         }},
        {"empty package", "trees.dat", nothing, [] { CreatePackageFile("trees.dat"); }},
        {"user-variable header", "Trees.h",
         [] {
             WriteBytes("lamp.FM", "[DESCRIPTION]\nNAME: Lamp\n[USER_VARIABLES]\nINTEGER: On\n\n");
         },
         [] {
             snprintf(terrainEditor.userHeader.packageName,
                      sizeof terrainEditor.userHeader.packageName, "Trees");
             BeginUserVariableHeader("Trees.h");
             AddUserVariableStruct("lamp.FM");
             EndUserVariableHeader();
         }},
        {"copy (new level, range texture, particle template)", "copy.jpg",
         [] { WriteBytes("source.jpg", "the source"); },
         [] { CopyFile("source.jpg", "copy.jpg", FALSE); }},
        {"engine log", "zd.log", nothing, [] { ZD_Log("a line"); }},
        // The object editor.
        {"object", "box.zdo", nothing,
         [] {
             ZD_OBJECT* object = ZD_AllocObject();
             object->segmentCount = 1;
             object->segments = ZD_AllocSegment();
             object->lastKeyFrame = -1;
             SaveZDO("box.zdo", object, ZD_SAVE_SOFTWARE);
             ZD_FreeObject(object);
         }},
        {"scene", "room.scn", nothing,
         [] {
             SCENE_ENTRY entry = {1, "box.zdo", {1, 2, 3}, {}, {}, 0};
             WriteSceneFile("room.scn", {&entry, 1}, SCENE_CAMERA{});
         }},
        {"lights", "lamps.lgt", nothing, [] { WriteLightFile("lamps.lgt"); }},
        // The character editor.
        {"character project", "hero.cpj", nothing,
         [] {
             snprintf(characterEditor.project.name, sizeof characterEditor.project.name, "hero");
             WriteProjectFile("hero.cpj");
         }},
        {"character script", "hero.scr", nothing, [] { WriteCharacterScript("hero.scr"); }},
        {"motion script", "hero.mot", nothing, [] { WriteMotionScript("hero.mot", 0); }},
        {"particle file", "hero.zdt", nothing, [] { WriteParticleFile("hero.zdt", 0); }},
        {"object description", "hero.fm", nothing, [] { WriteObjectDescription("hero.fm"); }},
        {"motion data", "hero.anm", nothing,
         [] {
             std::vector<uint8_t> data;
             BeginMotionFile(data, "ANM", 0);
             WriteTextFile("hero.anm", std::string(data.begin(), data.end()));
         }},
        {"morph file", "M.mrp", WriteMd2Square, WriteMd2MorphPair},
        {"morphing object", "M.zdo", WriteMd2Square, WriteMd2MorphPair},
        {"character package, built beside it", "hero.chr",
         [] { WriteBytes("built.chr", "the built package"); },
         [] { ZdReplaceWithFile("built.chr", "hero.chr"); }},
    };
}

class Writers : public testing::Test {
  protected:
    static void SetUpTestSuite() { StartHeadlessEngine(64, 64); }
    // The MD2 writers' skins, materials and shaders go with the engine.
    static void TearDownTestSuite() {
        FreeShaderLists();
        ZDGFX_FreeAllTextures();
        ZD_FreeMaterials();
        StopHeadlessEngine();
    }
    void SetUp() override { SetCurrentDirectory(TestFolder().c_str()); }
    void TearDown() override {
        SetCurrentDirectory(TestFolder().c_str());
        ClearCharacterProject();
        levelSettings = LEVEL_SETTINGS{};
    }
    // A fresh folder for one writer and one case, made current, with what the writer needs.
    fs::path Enter(const Writer& writer, const char* kind) {
        static int made = 0;
        const fs::path folder = fs::path(TestFolder()) / ("writers" + std::to_string(++made));
        fs::create_directories(folder);
        SetCurrentDirectory(folder.c_str());
        writer.prepare();
        (void)kind;
        return folder;
    }
};

// A read-only file in the writer's place stays as it was, mode and bytes, and nothing is left
// beside it.
TEST_F(Writers, ReadOnlyFilesAreRefusedAndLeftAsTheyWere) {
    for (const Writer& w : EveryWriter()) {
        SCOPED_TRACE(w.what);
        const fs::path folder = Enter(w, "read-only");
        // A file of the writer's own kind, as a first save left it.
        w.write();
        if (!fs::exists(w.file)) WriteBytes(w.file, "the user's file");
        chmod(w.file, 0444);
        const auto before = FolderState(folder);
        HeadlessReset();
        w.write();
        EXPECT_EQ(Changed(before, FolderState(folder)), "");
        EXPECT_TRUE(fs::exists(folder / w.file));
    }
}

// A file of the user's at the name the writer writes its temporary file under survives, byte for
// byte, and the file itself is written.
TEST_F(Writers, AFileAtTheTemporaryNameSurvives) {
    for (const Writer& w : EveryWriter()) {
        SCOPED_TRACE(w.what);
        const fs::path folder = Enter(w, "temporary");
        const std::string temporary = std::string(w.file) + ".tmp";
        WriteBytes(temporary, "the user's own file");
        HeadlessReset();
        w.write();
        EXPECT_EQ(ReadBytes(folder / temporary), "the user's own file");
        EXPECT_TRUE(fs::exists(folder / w.file));
        EXPECT_NE(ReadBytes(folder / w.file), "the user's own file");
    }
}

// Run as an ordinary user, a file of another user's that the mode lets only its owner write is
// refused too, in a folder the user may write.
TEST_F(Writers, FilesTheRunningUserMayNotWriteAreRefused) {
    const std::string why = WhyNotAsNobody();
    if (!why.empty()) GTEST_SKIP() << "needs the user nobody: " << why;
    for (const Writer& w : EveryWriter()) {
        SCOPED_TRACE(w.what);
        const fs::path folder = Enter(w, "another user's");
        w.write();
        if (!fs::exists(w.file)) WriteBytes(w.file, "another user's file");
        chmod(w.file, 0644);
        OpenFolderToNobody(folder.string());
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != w.file) GiveToNobody(entry.path().string());
        const auto before = FolderState(folder);
        HeadlessReset();
        EXPECT_EQ(RunAsNobody([&] {
                      w.write();
                      return std::string();
                  }),
                  "");
        EXPECT_EQ(Changed(before, FolderState(folder)), "");
    }
}

// Each line of the log begins with the time of day, which two writes of it need not share.
std::string WithoutTimes(const std::string& bytes) {
    static const std::regex kTime(R"((^|\n)[0-9][0-9]:[0-9][0-9]:[0-9][0-9] )");
    return std::regex_replace(bytes, kTime, "$1");
}

// The names in a folder that were not in it before.
std::string NewNames(const std::map<std::string, std::string>& before, const fs::path& folder) {
    std::string added;
    for (const auto& [name, state] : FilesUnder(folder))
        if (!before.count(name)) added += name + " ";
    return added;
}

// A writer's file that is a symbolic link into another folder, relative or absolute, is written
// where the link leads: the linked file holds what the writer writes over a file of its own, the
// link stays as it was, and nothing new appears in either folder. With the linked file read-only
// the write is refused and both folders stay as they were.
TEST_F(Writers, ALinkIsWrittenThroughAndKept) {
    for (const Writer& w : EveryWriter())
        for (const bool absolute : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (absolute ? ", absolute link" : ", relative link"));
            const fs::path folder = Enter(w, "linked");
            // A first save, then what a second save makes of it with no link in the way.
            w.write();
            if (!fs::exists(w.file)) WriteBytes(w.file, "the user's file");
            const std::string first = ReadBytes(w.file);
            w.prepare();
            w.write();
            const std::string expected = ReadBytes(w.file);
            fs::remove(w.file);

            const fs::path other = folder.string() + "-other";
            fs::create_directories(other);
            const fs::path linked = other / (std::string("linked-") + w.file);
            WriteBytes(linked, first);
            const fs::path named =
                absolute ? linked : fs::path("..") / other.filename() / linked.filename();
            fs::create_symlink(named, folder / w.file);
            w.prepare();
            const auto here = FilesUnder(folder), there = FilesUnder(other);
            struct stat old = {};
            stat(linked.c_str(), &old);

            HeadlessReset();
            w.write();
            const bool kept = fs::is_symlink(fs::symlink_status(folder / w.file));
            EXPECT_TRUE(kept) << "the link was replaced by a file";
            if (kept) {
                EXPECT_EQ(fs::read_symlink(folder / w.file), named);
            }
            EXPECT_EQ(WithoutTimes(ReadBytes(linked)), WithoutTimes(expected));
            struct stat now = {};
            stat(linked.c_str(), &now);
            EXPECT_TRUE(now.st_ino != old.st_ino || ReadBytes(linked) != first)
                << "the linked file was not written";
            EXPECT_EQ(NewNames(here, folder), "");
            EXPECT_EQ(NewNames(there, other), "");

            chmod(linked.c_str(), 0444);
            w.prepare();
            auto before = FilesUnder(folder);
            before.merge(FilesUnder(other));
            HeadlessReset();
            w.write();
            auto after = FilesUnder(folder);
            after.merge(FilesUnder(other));
            EXPECT_TRUE(before == after) << "changed: " << ChangedFiles(before, after);
        }
}

// A part is never run as nobody in a child forked from a process of several threads, where the
// child could wait for ever on a lock another thread held at the fork: it is refused, saying why.
TEST(OtherUser, NoPartRunsInAChildOfAProcessOfSeveralThreads) {
    const std::string why = WhyNotAsNobody();
    if (!why.empty()) GTEST_SKIP() << "needs the user nobody: " << why;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread other([&] {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return done; });
    });
    const std::string said = RunAsNobody([] { return std::string("run"); });
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    wake.notify_all();
    other.join();
    EXPECT_THAT(
        said, testing::HasSubstr("threads: a child forked from it could wait for ever on a lock"));
}

// Source text without its comments, so that a call named in a comment does not count; string
// and character literals are kept (a "//" inside one is no comment).
std::string WithoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
        } else if (c == '"' || c == '\'') {
            const size_t start = i++;
            while (i < text.size() && text[i] != c && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
            i = std::min(i + 1, text.size());
            out.append(text, start, i - start);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The calls that open, create, rename or link a file for writing other than through the
// replacement, found in a source text: each statement that holds one.
std::vector<std::string> RawWriters(const std::string& source) {
    static const std::regex kCalls(
        R"(\b(?:fopen|freopen|fdopen|ZdFileOpen)\s*\([^;]*"[^"]*[wa+][^"]*"|)"
        R"(\b(?:std::)?(?:o?fstream)\b|)"
        R"((?:^|[^A-Za-z0-9_.>])(?:rename|renameat2?|linkat|symlink|creat|truncate|ftruncate|mkstemp|tmpfile)\s*\(|)"
        R"(\bfilesystem::(?:rename|copy|copy_file|copy_symlink|create_symlink|create_hard_link|resize_file)\b|)"
        R"(\bO_(?:CREAT|WRONLY|RDWR|TRUNC|APPEND)\b|)"
        R"(\bSFM_(?:WRITE|RDWR)\b|)"
        R"(\bQ(?:Save)?File\b)");
    // Only statements that name one of the calls go to the (slow) expression.
    static const char* const kWords[] = {
        "open",    "Open",    "stream",       "rename", "link", "creat", "trunc",
        "mkstemp", "tmpfile", "filesystem::", "O_",     "SFM_", "QFile", "QSaveFile"};
    std::vector<std::string> found;
    const std::string text = WithoutComments(source);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(";{}", start);
        if (end == std::string::npos) end = text.size();
        const std::string statement = text.substr(start, end - start);
        start = end + 1;
        bool named = false;
        for (const char* word : kWords) named = named || statement.find(word) != std::string::npos;
        if (named && std::regex_search(statement, kCalls)) found.push_back(statement);
    }
    return found;
}

// The scan finds each way of writing around the replacement, and passes reads and the
// replacement's own calls.
TEST(RawWriterScan, FindsEveryWayAroundTheReplacement) {
    const struct {
        const char* source;
        bool found;
    } cases[] = {
        {R"(FILE* f = fopen(name, "wb");)", true},
        {"FILE* f = fopen(\n    (folder + \"/x\").c_str(),\n    \"a\");", true},
        {R"(FILE* f = ZdFileOpen(name, "r+b");)", true},
        {R"(FILE* f = fdopen(fd, "w");)", true},
        {"std::ofstream out(path);", true},
        {"std::fstream io(path);", true},
        {"rename(temporary, file);", true},
        {"std::filesystem::rename(a, b, failure);", true},
        {"std::filesystem::copy_file(a, b);", true},
        {"int fd = open(name, O_WRONLY | O_CREAT, 0644);", true},
        {"creat(name, 0644);", true},
        {"ftruncate(fd, 0);", true},
        {"SNDFILE* s = sf_open(name, SFM_WRITE, &info);", true},
        {"QSaveFile file(name);", true},
        {"path.truncate(fragment);", false},
        {"for (int at = root; at >= 0; at = link(at, 2)) state[at] = 2;", false},
        {R"(FILE* f = fopen(name, "rb");)", false},
        {R"(FILE* f = ZdFileOpen(name, "rb");)", false},
        {"ZdReplacementOpen(&out, name);", false},
        {"// fopen(name, \"wb\") would replace a read-only file", false},
        {"streams.erase(std::remove(a, b, c), b);", false},
        {"ZdRenameTexture(old, name);", false},
    };
    for (const auto& c : cases) EXPECT_EQ(!RawWriters(c.source).empty(), c.found) << c.source;
}

// No source file writes a file but through the replacement: its own module makes the temporary
// file and renames it, and the file layer's own open is the one read path.
TEST(RawWriterScan, EveryWriterGoesThroughTheReplacement) {
    const fs::path sources = ZD_SOURCE_DIR;
    const std::map<std::string, std::vector<std::string>> allowed = {
        {"platform/win32/replacement_file.cpp", {}}, // every call: it is the replacement
    };
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        ++scanned;
        const std::string name = fs::relative(entry.path(), sources).string();
        if (allowed.count(name)) continue;
        for (const std::string& call : RawWriters(ReadBytes(entry.path())))
            ADD_FAILURE() << name << " writes around the replacement: " << call;
    }
    EXPECT_GT(scanned, 500) << "the sources were found";
}

} // namespace
