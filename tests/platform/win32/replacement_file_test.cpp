// Writing a file in place of another: what the target and its folder hold after a commit, an
// abandon and each kind of failure.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "zdtest/all_or_none.h"
#include "zdtest/other_user.h"
#include "zdtest/second_disk.h"
#include "zdtest/test_folder.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sorted names in a folder: shows any temporary file left behind.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The files of a folder with their bytes (a link as "-> " and what it names), to compare a folder
// before and after.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] =
            fs::is_symlink(entry.path()) ? "-> " + fs::read_symlink(entry.path()).string()
                                         : ReadText(entry.path());
    return files;
}

// Writes `bytes` in place of `target` through the replacement; the commit's result.
bool Replace(const std::string& target, const std::string& bytes) {
    ZdReplacement r;
    if (!ZdReplacementOpen(&r, target.c_str())) return false;
    ZdReplacementWrite(&r, bytes.data(), bytes.size());
    return ZdReplacementCommit(&r);
}

// A command of three files in one set: two replace files of the folder, one is new, and the
// third is a finished file put in place; the set's result.
bool WriteThreeAsOneSet(const fs::path& folder) {
    ZdReplacementSetScope set;
    WriteText(folder / "built.pkg", "new package");
    if (!Replace((folder / "a.dat").string(), "new a")) return false;
    if (!Replace((folder / "b.dat").string(), "new b")) return false;
    if (!ZdReplaceWithFile((folder / "built.pkg").string().c_str(),
                           (folder / "c.pkg").string().c_str()))
        return false;
    return set.Finish();
}

class ReplacementFileTest : public testing::Test {
  protected:
    // The commits here sync as a program's do.
    void SetUp() override {
        ZdSetReplacementSync(true);
        folder = fs::path(TestFolder()) / "out";
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = (folder / "scene.dat").string();
    }
    void TearDown() override {
        ZdSetReplacementSync(false);
        ZdRefuseLinks(false);
        ZdTreatAsOtherFileSystem(nullptr);
        ZdFailReplacementAt(0, 0);
    }
    // A set of two written files and a finished one, failing at each file in each way.
    void ExpectASetWritesAllOrNone();
    fs::path folder;
    std::string target;
};

TEST_F(ReplacementFileTest, CommitReplacesTheOldFileAndKeepsItsPermissions) {
    WriteText(target, "old content, longer than the new");
    chmod(target.c_str(), 0640);
    ZdReplacement r;
    ASSERT_TRUE(ZdReplacementOpen(&r, target.c_str()));
    EXPECT_EQ(r.temporary, target + ".tmp");
    // Nothing reaches the target before the commit.
    EXPECT_TRUE(ZdReplacementWrite(&r, "new", 3));
    fputs(" bytes", r.file); // a library writing to the file directly
    EXPECT_EQ(ReadText(target), "old content, longer than the new");
    ASSERT_TRUE(ZdReplacementCommit(&r));
    EXPECT_EQ(ReadText(target), "new bytes");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"scene.dat"});
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(r.file, nullptr);
}

TEST_F(ReplacementFileTest, ANewFileGetsTheUsualPermissions) {
    mode_t mask = umask(022);
    ZdReplacement r;
    ASSERT_TRUE(ZdReplacementOpen(&r, target.c_str()));
    ASSERT_TRUE(ZdReplacementCommit(&r));
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(ReadText(target), "");
}

TEST_F(ReplacementFileTest, AbandonKeepsTheOldFileAndRemovesTheTemporary) {
    WriteText(target, "old");
    ZdReplacement r;
    ASSERT_TRUE(ZdReplacementOpen(&r, target.c_str()));
    ZdReplacementWrite(&r, "half of it", 10);
    ZdReplacementAbandon(&r);
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"scene.dat"});
    // Abandoning twice, or committing after it, does nothing.
    ZdReplacementAbandon(&r);
    EXPECT_FALSE(ZdReplacementCommit(&r));
    EXPECT_EQ(ReadText(target), "old");
}

TEST_F(ReplacementFileTest, FilesAndLinksAlreadyThereAreNeitherWrittenNorRemoved) {
    WriteText(target + ".tmp", "a user's own file");
    WriteText(folder / "victim", "not to be written through a link");
    fs::create_symlink(folder / "victim", target + ".tmp1");
    ZdReplacement r;
    ASSERT_TRUE(ZdReplacementOpen(&r, target.c_str()));
    EXPECT_EQ(r.temporary, target + ".tmp2");
    ZdReplacementWrite(&r, "saved", 5);
    ASSERT_TRUE(ZdReplacementCommit(&r));
    EXPECT_EQ(ReadText(target), "saved");
    EXPECT_EQ(ReadText(target + ".tmp"), "a user's own file");
    EXPECT_EQ(ReadText(folder / "victim"), "not to be written through a link");
    EXPECT_TRUE(fs::is_symlink(target + ".tmp1"));
    EXPECT_EQ(Names(folder),
              (std::vector<std::string>{"scene.dat", "scene.dat.tmp", "scene.dat.tmp1", "victim"}));
}

TEST_F(ReplacementFileTest, TargetsResolveLikeEveryOpen) {
    fs::create_directories(folder / "Sub");
    WriteText(folder / "Sub" / "Old.BIN", "old");
    std::string windowsName = "C:" + folder.string() + "\\SUB\\old.bin";
    ZdReplacement r;
    ASSERT_TRUE(ZdReplacementOpen(&r, windowsName.c_str()));
    EXPECT_EQ(r.target, (folder / "Sub" / "Old.BIN").string());
    ZdReplacementWrite(&r, "new", 3);
    ASSERT_TRUE(ZdReplacementCommit(&r));
    EXPECT_EQ(Names(folder / "Sub"), std::vector<std::string>{"Old.BIN"});
    EXPECT_EQ(ReadText(folder / "Sub" / "Old.BIN"), "new");
}

TEST_F(ReplacementFileTest, TargetsThatCannotBeWrittenFailWithoutLeavingAFile) {
    fs::create_directories(folder / "taken");
    WriteText(folder / "taken" / "inside", "kept");
    const std::string missing = (folder / "no folder" / "x.dat").string();
    const std::string slash = (folder / "x").string() + "/";
    const std::string taken = (folder / "taken").string();
    struct Case {
        const char* name;
        const char* target;
        bool opens; // the temporary file can be made; the rename over the target fails
    } cases[] = {
        {"missing folder", missing.c_str(), false},
        {"empty name", "", false},
        {"null name", nullptr, false},
        {"folder name", slash.c_str(), false},
        {"a folder is in the way", taken.c_str(), true},
    };
    for (const Case& c : cases) {
        ZdReplacement r;
        ASSERT_EQ(ZdReplacementOpen(&r, c.target), c.opens) << c.name;
        EXPECT_FALSE(ZdReplacementCommit(&r)) << c.name;
        EXPECT_EQ(r.file, nullptr) << c.name;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"taken"}) << c.name;
    }
    EXPECT_EQ(ReadText(folder / "taken" / "inside"), "kept");
    EXPECT_FALSE(ZdReplacementOpen(nullptr, target.c_str()));
    EXPECT_FALSE(ZdReplacementWrite(nullptr, "x", 1));
    EXPECT_FALSE(ZdReplacementCommit(nullptr));
    ZdReplacementAbandon(nullptr);
}

// A file whose owner may not write it is read-only whoever runs the program (root too): it is
// not replaced, with errno EACCES and the reason "the file is read-only", and it keeps its bytes
// and its mode; nothing is left beside it. Writable ones are replaced and keep their mode. The
// file's read-only mark follows the same bit, and a copy onto a read-only file is refused too.
TEST_F(ReplacementFileTest, ReadOnlyFilesAreNotReplaced) {
    struct Case {
        mode_t mode;
        bool readOnly;
    } cases[] = {{0444, true},  {0400, true},  {0555, true}, {0044, true},
                 {0644, false}, {0200, false}, {0600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode));
        WriteText(target, "old");
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        EXPECT_EQ(ZdFileIsReadOnly(target.c_str()), c.readOnly);
        EXPECT_EQ((GetFileAttributes(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0, c.readOnly);
        ZdReplacement r;
        errno = 0;
        const bool opened = ZdReplacementOpen(&r, target.c_str());
        EXPECT_EQ(opened, !c.readOnly);
        if (opened) {
            ZdReplacementWrite(&r, "new", 3);
            EXPECT_TRUE(ZdReplacementCommit(&r));
        } else {
            EXPECT_EQ(errno, EACCES);
            EXPECT_EQ(ZdReplacementFailure(target.c_str(), errno), "the file is read-only");
        }
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        chmod(target.c_str(), 0600);
        EXPECT_EQ(ReadText(target), c.readOnly ? "old" : "new");
        EXPECT_EQ(Names(folder), std::vector<std::string>{"scene.dat"});
        fs::remove(target);
    }
    // Another failure keeps the system's own reason.
    EXPECT_EQ(ZdReplacementFailure(target.c_str(), EACCES), strerror(EACCES));
    EXPECT_EQ(ZdReplacementFailure(target.c_str(), ENOSPC), strerror(ENOSPC));

    const std::string source = (folder / "source.dat").string();
    WriteText(source, "copied");
    WriteText(target, "old");
    chmod(target.c_str(), 0444);
    EXPECT_FALSE(CopyFile(source.c_str(), target.c_str(), FALSE));
    EXPECT_TRUE(SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(ZdFileIsReadOnly(target.c_str()));
    EXPECT_TRUE(CopyFile(source.c_str(), target.c_str(), FALSE));
    EXPECT_EQ(ReadText(target), "copied");
    EXPECT_TRUE(SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(ZdFileIsReadOnly(target.c_str()));
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

// A command that writes several files asks first whether it may write every one: the first that
// it may not is named with the reason, and nothing is made in asking.
TEST_F(ReplacementFileTest, EveryTargetIsCheckedBeforeAnyIsWritten) {
    const std::string fresh = (folder / "fresh.dat").string();
    const std::string old = (folder / "old.dat").string();
    const std::string locked = (folder / "locked.dat").string();
    const std::string inTheWay = (folder / "in the way").string();
    const std::string missing = (folder / "missing" / "x.dat").string();
    WriteText(old, "old");
    WriteText(locked, "locked");
    chmod(locked.c_str(), 0444);
    fs::create_directories(inTheWay);
    const struct {
        const char* what;
        std::vector<std::string> targets;
        std::string refused; // empty: every target may be written
        int error;
    } cases[] = {
        {"new and old files", {fresh, old, ""}, "", 0},
        {"a read-only file", {fresh, locked, old}, locked, EACCES},
        {"a folder in the way", {old, inTheWay}, inTheWay, EISDIR},
        {"a missing folder", {missing, locked}, missing, ENOENT},
    };
    const auto before = Names(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string refused = "unset";
        errno = 0;
        EXPECT_EQ(ZdReplacementsPossible(c.targets, &refused), c.refused.empty());
        if (!c.refused.empty()) {
            EXPECT_EQ(refused, c.refused);
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(Names(folder), before);
    }
    EXPECT_EQ(ZdReplacementFailure(locked.c_str(), EACCES), "the file is read-only");
}

// The other ways a program puts a file in place: a finished file of its own renamed over its
// target (refused for a read-only target, the target's mode kept), a move that never takes a
// name already there, and a log appended to unless it is read-only.
TEST_F(ReplacementFileTest, FinishedFilesMovesAndLogsKeepTheSameRules) {
    const std::string built = (folder / "built.chr").string();
    WriteText(built, "built");
    WriteText(target, "old");
    chmod(target.c_str(), 0444);
    errno = 0;
    EXPECT_FALSE(ZdReplaceWithFile(built.c_str(), target.c_str()));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(ReadText(built), "built");
    chmod(target.c_str(), 0640);
    EXPECT_TRUE(ZdReplaceWithFile(built.c_str(), target.c_str()));
    EXPECT_EQ(ReadText(target), "built");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"scene.dat"});

    const std::string moved = (folder / "moved.dat").string();
    WriteText(moved, "taken");
    errno = 0;
    EXPECT_FALSE(ZdMoveToFreeName(target.c_str(), moved.c_str()));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadText(moved), "taken");
    fs::remove(moved);
    EXPECT_TRUE(ZdMoveToFreeName(target.c_str(), moved.c_str()));
    EXPECT_EQ(ReadText(moved), "built");
    EXPECT_FALSE(fs::exists(target));

    const std::string log = (folder / "zd.log").string();
    for (const char* line : {"one\n", "two\n"}) {
        FILE* f = ZdAppendOpen(log.c_str());
        ASSERT_NE(f, nullptr);
        fputs(line, f);
        fclose(f);
    }
    EXPECT_EQ(ReadText(log), "one\ntwo\n");
    chmod(log.c_str(), 0444);
    errno = 0;
    EXPECT_EQ(ZdAppendOpen(log.c_str()), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadText(log), "one\ntwo\n");

    // A finished file is made new: a file, a link or a link that leads nowhere already of that
    // name is neither written through nor replaced.
    const fs::path victim = folder / "victim";
    WriteText(victim, "the user's");
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } taken[] = {
        {"a file", [](const fs::path& at) { WriteText(at, "the user's own"); }},
        {"a link", [&](const fs::path& at) { fs::create_symlink(victim, at); }},
        {"a link that leads nowhere",
         [&](const fs::path& at) { fs::create_symlink(folder / "nowhere", at); }},
    };
    for (const auto& t : taken) {
        SCOPED_TRACE(t.what);
        const fs::path at = folder / "new.chr";
        t.make(at);
        const auto before = Contents(folder);
        errno = 0;
        EXPECT_EQ(ZdCreateNewFile(at.c_str()), nullptr);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(Contents(folder), before);
        EXPECT_FALSE(fs::exists(folder / "nowhere"));
        fs::remove(at);
    }
    FILE* made = ZdCreateNewFile((folder / "new.chr").c_str());
    ASSERT_NE(made, nullptr);
    fputs("new", made);
    fclose(made);
    EXPECT_EQ(ReadText(folder / "new.chr"), "new");
}

// Run as an ordinary user, a file that user may not write is read-only whatever its owner's bit
// says (another user's file of mode 0644), and is not replaced even though the folder lets the
// user make the temporary file and the rename; the user's own files follow their owner's bit.
TEST_F(ReplacementFileTest, FilesTheRunningUserMayNotWriteAreNotReplaced) {
    const std::string why = WhyNotAsNobody();
    if (!why.empty()) GTEST_SKIP() << "needs the user nobody: " << why;
    struct Case {
        const char* name;
        mode_t mode;
        bool nobodyOwns;
        bool readOnly;
    } cases[] = {
        {"root644.dat", 0644, false, true},  {"root664.dat", 0664, false, true},
        {"root666.dat", 0666, false, false}, {"own644.dat", 0644, true, false},
        {"own444.dat", 0444, true, true},    {"own600.dat", 0600, true, false},
    };
    OpenFolderToNobody(folder.string());
    for (const Case& c : cases) {
        const std::string file = (folder / c.name).string();
        WriteText(file, "old");
        chmod(file.c_str(), c.mode);
        if (c.nobodyOwns) GiveToNobody(file);
    }
    const std::string failures = RunAsNobody([&] {
        std::string said;
        for (const Case& c : cases) {
            const std::string file = (folder / c.name).string();
            if (ZdFileIsReadOnly(file.c_str()) != c.readOnly)
                said +=
                    std::string(c.name) + ": read-only is not " + (c.readOnly ? "1" : "0") + "\n";
            if (((GetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_READONLY) != 0) != c.readOnly)
                said += std::string(c.name) + ": the read-only mark is wrong\n";
            ZdReplacement r;
            errno = 0;
            if (ZdReplacementOpen(&r, file.c_str())) {
                ZdReplacementWrite(&r, "new", 3);
                if (!ZdReplacementCommit(&r)) said += std::string(c.name) + ": no commit\n";
            } else if (errno != EACCES ||
                       ZdReplacementFailure(file.c_str(), errno) != "the file is read-only") {
                said += std::string(c.name) + ": refused with " + strerror(errno) + "\n";
            }
        }
        return said;
    });
    EXPECT_EQ(failures, "");
    std::vector<std::string> names;
    for (const Case& c : cases) {
        const std::string file = (folder / c.name).string();
        names.push_back(c.name);
        EXPECT_EQ(ReadText(file), c.readOnly ? "old" : "new") << c.name;
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(folder), names);
}

// In a folder shared with the sticky bit (mode 1777, as /tmp), a user may write another user's
// file of mode 0666 but not rename or remove it: replacing it is refused before anything is made,
// alone or in a set, with the reason, and no temporary file or second name is left that the user
// could not remove. The user's own file there is replaced as anywhere.
TEST_F(ReplacementFileTest, AnotherUsersFileInASharedStickyFolderIsRefusedBeforeAnythingIsMade) {
    const std::string why = WhyNotAsNobody();
    if (!why.empty()) GTEST_SKIP() << "needs the user nobody: " << why;
    OpenFolderToNobody(folder.string());
    chmod(folder.c_str(), 01777);
    const std::string theirs = (folder / "theirs.dat").string();
    const std::string mine = (folder / "mine.dat").string();
    WriteText(theirs, "old theirs");
    chmod(theirs.c_str(), 0666);
    WriteText(mine, "old mine");
    GiveToNobody(mine);
    WriteText(folder / "built.dat", "built");
    GiveToNobody((folder / "built.dat").string());
    const auto before = Contents(folder);
    const std::string failures = RunAsNobody([&] {
        std::string said;
        const auto expectRefused = [&](bool refused, const char* what) {
            if (!refused)
                said += std::string(what) + " was not refused\n";
            else if (errno != EPERM)
                said += std::string(what) + ": " + strerror(errno) + "\n";
        };
        ZdReplacement r;
        errno = 0;
        expectRefused(!ZdReplacementOpen(&r, theirs.c_str()), "the open");
        if (ZdReplacementFailure(theirs.c_str(), EPERM) !=
            "the file is another user's, in a folder that lets only its owner replace it")
            said += "the reason is " + ZdReplacementFailure(theirs.c_str(), EPERM) + "\n";
        std::string refused;
        expectRefused(!ZdReplacementsPossible({mine, theirs}, &refused), "the check");
        if (refused != theirs) said += "the check named " + refused + "\n";
        expectRefused(!ZdReplaceWithFile((folder / "built.dat").c_str(), theirs.c_str()),
                      "the finished file");
        {
            ZdReplacementSetScope set;
            const bool first = Replace(mine, "new mine");
            expectRefused(!Replace(theirs, "new theirs"), "the set's file");
            if (!first || set.Finish()) said += "the set did not fail as one\n";
        }
        if (!Replace(mine, "mine again")) said += "the user's own file was not replaced\n";
        return said;
    });
    EXPECT_EQ(failures, "");
    auto expected = before;
    expected["mine.dat"] = "mine again";
    EXPECT_EQ(Contents(folder), expected);
}

// Writes past a file size limit, once through the helper and once straight to the file as a
// library would; says so and exits 0 when both commits failed, the old file is intact and
// nothing is left.
[[noreturn]] void WriteUnderASizeLimit(const std::string& target, const fs::path& folder) {
    std::vector<char> bytes(64 * 1024, 'x');
    signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit: without the right to raise it again the hard one would stay.
    rlimit saved, limit;
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = {4096, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    ZdReplacement helper, direct;
    bool opened =
        ZdReplacementOpen(&helper, target.c_str()) && ZdReplacementOpen(&direct, target.c_str());
    bool refused = !ZdReplacementWrite(&helper, bytes.data(), bytes.size()) &&
                   !ZdReplacementWrite(&helper, "x", 1) && !ZdReplacementCommit(&helper);
    fwrite(bytes.data(), 1, bytes.size(), direct.file);
    refused = refused && !ZdReplacementCommit(&direct);
    setrlimit(RLIMIT_FSIZE, &saved);
    bool kept = ReadText(target) == "old";
    bool cleaned = Names(folder) == std::vector<std::string>{"scene.dat"};
    if (!(opened && refused && kept && cleaned)) _exit(1);
    fprintf(stderr, "old file kept\n");
    _exit(0);
}

TEST_F(ReplacementFileTest, AFailedWriteKeepsTheOldFile) {
    WriteText(target, "old");
    EXPECT_EXIT(WriteUnderASizeLimit(target, folder), testing::ExitedWithCode(0), "old file kept");
}

// A set writes all of its files or none: a failure at any file, at its commit (a full disk, a
// file too large, an I/O error) or while the set puts the files in place, leaves every old file
// of the folder as it was and no temporary file; with no failure every file is new.
TEST_F(ReplacementFileTest, ASetWritesAllOfItsFilesOrNone) {
    for (const bool noLinks : {false, true}) {
        SCOPED_TRACE(noLinks ? "on a drive without hard links" : "on this drive");
        ZdRefuseLinks(noLinks);
        ExpectASetWritesAllOrNone();
        ZdRefuseLinks(false);
    }
}

void ReplacementFileTest::ExpectASetWritesAllOrNone() {
    const std::map<std::string, std::string> before = {{"a.dat", "old a"}, {"b.dat", "old b"}};
    const auto reset = [&] {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [name, bytes] : before) WriteText(folder / name, bytes);
    };
    reset();
    ZdFailReplacementAt(0, 0);
    ASSERT_TRUE(WriteThreeAsOneSet(folder));
    EXPECT_EQ(ZdReplacementsCounted(), 3);
    EXPECT_EQ(ZdReplacementSetFailure(), "") << "no file failed";
    // The file a command names when its set failed, in the order the set writes them.
    const char* const written[] = {"a.dat", "b.dat", "c.pkg"};
    EXPECT_EQ(Contents(folder),
              (std::map<std::string, std::string>{
                  {"a.dat", "new a"}, {"b.dat", "new b"}, {"c.pkg", "new package"}}));
    for (const int error : {ENOSPC, EFBIG, EIO})
        for (const bool atPlacing : {false, true})
            for (int k = 1; k <= 3; ++k) {
                SCOPED_TRACE(std::string(strerror(error)) + (atPlacing ? " placing" : " writing") +
                             " file " + std::to_string(k));
                reset();
                ZdFailReplacementAt(k, error, atPlacing);
                errno = 0;
                EXPECT_FALSE(WriteThreeAsOneSet(folder));
                EXPECT_EQ(errno, error);
                int why = 0;
                EXPECT_EQ(fs::path(ZdReplacementSetFailure(&why)),
                          fs::weakly_canonical(folder / written[k - 1]));
                EXPECT_EQ(why, error);
                // The finished file stays where its writer left it, for the writer to remove.
                std::map<std::string, std::string> kept = before;
                kept["built.pkg"] = "new package";
                EXPECT_EQ(Contents(folder), kept);
                EXPECT_FALSE(ZdReplacementSetOpen());
            }
    ZdFailReplacementAt(0, 0);
}

// A set that fails names the file that failed as its writer named it, whether it failed while it
// was written or while the set put it in place; a set that ends well or is given up names none.
TEST_F(ReplacementFileTest, AFailedSetNamesTheFileThatFailed) {
    const std::string names[] = {(folder / "a.dat").string(), (folder / "b.dat").string(),
                                 (folder / "c.pkg").string()};
    WriteText(folder / "a.dat", "old a");
    for (const bool atPlacing : {false, true})
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE((atPlacing ? "placing file " : "writing file ") + std::to_string(k));
            ZdFailReplacementAt(k, ENOSPC, atPlacing);
            EXPECT_FALSE(WriteThreeAsOneSet(folder));
            EXPECT_EQ(ZdReplacementSetFailure(), names[k - 1]);
            fs::remove(folder / "built.pkg");
        }
    ZdFailReplacementAt(0, 0);
    EXPECT_TRUE(WriteThreeAsOneSet(folder));
    EXPECT_EQ(ZdReplacementSetFailure(), "");
    {
        ZdReplacementSetScope gaveUp;
        ASSERT_TRUE(Replace(names[0], "never placed"));
    }
    EXPECT_EQ(ZdReplacementSetFailure(), "");
    EXPECT_EQ(Contents(folder).at("a.dat"), "new a");
}

// Sets nest, and only the outermost one places the files; a command that gives up (an early
// return) leaves the old files; a file written twice in a set is written once, with its last
// bytes; and the set places its files where they were meant to go whatever folder is current at
// its end.
TEST_F(ReplacementFileTest, SetsNestAndAnAbandonedSetLeavesEveryFile) {
    WriteText(folder / "a.dat", "old a");
    const fs::path elsewhere = fs::path(TestFolder()) / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    {
        ZdReplacementSetScope outer;
        ASSERT_TRUE(Replace("a.dat", "first"));
        {
            ZdReplacementSetScope inner;
            ASSERT_TRUE(Replace("a.dat", "second"));
            ASSERT_TRUE(Replace("b.dat", "new b"));
            EXPECT_TRUE(inner.Finish());
        }
        EXPECT_EQ(ReadText(folder / "a.dat"), "old a");
        EXPECT_FALSE(fs::exists(folder / "b.dat"));
        fs::current_path(elsewhere);
        EXPECT_TRUE(outer.Finish());
    }
    fs::current_path(here);
    EXPECT_EQ(Contents(folder),
              (std::map<std::string, std::string>{{"a.dat", "second"}, {"b.dat", "new b"}}));
    EXPECT_TRUE(fs::is_empty(elsewhere));

    {
        ZdReplacementSetScope gaveUp;
        ASSERT_TRUE(Replace((folder / "a.dat").string(), "lost"));
    }
    {
        ZdReplacementSetScope outer;
        {
            ZdReplacementSetScope inner;
            ASSERT_TRUE(Replace((folder / "b.dat").string(), "lost"));
        }
        EXPECT_FALSE(Replace((folder / "a.dat").string(), "lost too"));
        EXPECT_FALSE(outer.Finish());
    }
    EXPECT_EQ(Contents(folder),
              (std::map<std::string, std::string>{{"a.dat", "second"}, {"b.dat", "new b"}}));
}

// What a read of a file should see while a set is open: the bytes written for it in the set (a
// written file's or a finished one's), else the file itself, followed through a link; once the
// set has ended, the file in its place.
TEST_F(ReplacementFileTest, ASetsFilesAreReadWhereTheyWait) {
    WriteText(folder / "a.dat", "old a");
    WriteText(folder / "real.dat", "old real");
    fs::create_symlink("real.dat", folder / "link.dat");
    WriteText(folder / "built.pkg", "new package");
    const std::string a = (folder / "a.dat").string(), link = (folder / "link.dat").string(),
                      c = (folder / "c.pkg").string(), built = (folder / "built.pkg").string();
    EXPECT_EQ(ZdReplacementSource(link.c_str()), (folder / "real.dat").string());
    {
        ZdReplacementSetScope set;
        EXPECT_EQ(ReadText(ZdReplacementSource(a.c_str())), "old a");
        ASSERT_TRUE(Replace(a, "new a"));
        ASSERT_TRUE(Replace(link, "new real"));
        ASSERT_TRUE(ZdReplaceWithFile(built.c_str(), c.c_str()));
        EXPECT_EQ(ReadText(a), "old a");
        EXPECT_EQ(ReadText(ZdReplacementSource(a.c_str())), "new a");
        EXPECT_EQ(ReadText(ZdReplacementSource(link.c_str())), "new real");
        EXPECT_EQ(ZdReplacementSource(c.c_str()), built);
        ASSERT_TRUE(set.Finish());
    }
    EXPECT_EQ(ZdReplacementSource(a.c_str()), a);
    EXPECT_EQ(ReadText(ZdReplacementSource(c.c_str())), "new package");
}

// A folder in the way of a set's file, written or finished, fails the set with the reason a
// rename gives outside a set, "Is a directory", which says what to move; the folder, the other
// file of the set and the finished file stay as they were.
TEST_F(ReplacementFileTest, AFolderInTheWayFailsASetWithItsReason) {
    const fs::path taken = folder / "taken", built = folder / "built.pkg";
    for (const bool noLinks : {false, true})
        for (const bool finished : {false, true}) {
            SCOPED_TRACE(finished ? "a finished file" : "a written file");
            SCOPED_TRACE(noLinks ? "on a drive without hard links" : "on this drive");
            ZdRefuseLinks(noLinks);
            fs::remove_all(folder);
            fs::create_directories(taken);
            WriteText(taken / "inside", "kept");
            WriteText(folder / "a.dat", "old a");
            if (finished) WriteText(built, "new package");
            const auto before = FilesUnder(folder);
            ZdReplacementSetScope set;
            const bool written = Replace((folder / "a.dat").string(), "new a") &&
                                 (finished ? ZdReplaceWithFile(built.c_str(), taken.c_str())
                                           : Replace(taken.string(), "in the way"));
            EXPECT_TRUE(written) << "in a set the files wait to be put in place";
            const bool placed = set.Finish(written);
            const int why = errno;
            EXPECT_FALSE(placed);
            EXPECT_EQ(why, EISDIR) << strerror(why);
            EXPECT_EQ(ZdReplacementFailure(taken.c_str(), EISDIR), strerror(EISDIR));
            const auto after = FilesUnder(folder);
            EXPECT_TRUE(after == before) << "changed: " << ChangedFiles(before, after);
        }
}

// A target that is a symbolic link, absolute or relative, through a chain of links too: the file
// it names is replaced, with its temporary file beside that file, and the links stay links; a
// link to a file not there yet makes that file; the read-only check is that file's; a finished
// file put in place and a set follow the link the same way. A loop of links is refused.
TEST_F(ReplacementFileTest, ALinkLeadsToTheFileItNames) {
    const fs::path other = fs::path(TestFolder()) / "other";
    fs::remove_all(other);
    fs::create_directories(other);
    WriteText(other / "terrain.lvl", "old level");
    fs::create_symlink(other / "terrain.lvl", folder / "absolute.lvl");
    fs::create_symlink("../other/terrain.lvl", folder / "relative.lvl");
    fs::create_symlink("relative.lvl", folder / "chain.lvl");
    fs::create_symlink("../other/new.lvl", folder / "dangling.lvl");
    fs::create_symlink("loop2", folder / "loop1");
    fs::create_symlink("loop1", folder / "loop2");
    const auto links = Contents(folder);
    int n = 0;
    for (const char* name : {"absolute.lvl", "relative.lvl", "chain.lvl"}) {
        SCOPED_TRACE(name);
        const std::string bytes = "level " + std::to_string(++n);
        ZdReplacement r;
        ASSERT_TRUE(ZdReplacementOpen(&r, (folder / name).string().c_str()));
        EXPECT_EQ(fs::canonical(fs::path(r.temporary).parent_path()),
                  fs::canonical(fs::path(r.target).parent_path()));
        EXPECT_EQ(fs::canonical(fs::path(r.target).parent_path()), fs::canonical(other));
        ZdReplacementWrite(&r, bytes.data(), bytes.size());
        ASSERT_TRUE(ZdReplacementCommit(&r));
        EXPECT_EQ(ReadText(other / "terrain.lvl"), bytes);
        EXPECT_EQ(Contents(folder), links);
    }
    ASSERT_TRUE(Replace((folder / "dangling.lvl").string(), "made"));
    EXPECT_EQ(ReadText(other / "new.lvl"), "made");
    EXPECT_EQ(Contents(folder), links);

    chmod((other / "terrain.lvl").c_str(), 0444);
    errno = 0;
    EXPECT_FALSE(Replace((folder / "relative.lvl").string(), "refused"));
    EXPECT_EQ(errno, EACCES);
    std::string refused;
    EXPECT_FALSE(ZdReplacementsPossible({(folder / "chain.lvl").string()}, &refused));
    EXPECT_TRUE(ZdFileIsReadOnly((folder / "chain.lvl").c_str()));
    chmod((other / "terrain.lvl").c_str(), 0644);

    WriteText(folder / "built.lvl", "finished");
    ASSERT_TRUE(ZdReplaceWithFile((folder / "built.lvl").c_str(), (folder / "chain.lvl").c_str()));
    EXPECT_EQ(ReadText(other / "terrain.lvl"), "finished");
    EXPECT_EQ(Contents(folder), links);
    {
        ZdReplacementSetScope set;
        ASSERT_TRUE(Replace((folder / "absolute.lvl").string(), "in a set"));
        ASSERT_TRUE(Replace((folder / "dangling.lvl").string(), "in a set too"));
        EXPECT_EQ(ReadText(other / "terrain.lvl"), "finished");
        ASSERT_TRUE(set.Finish());
    }
    EXPECT_EQ(ReadText(other / "terrain.lvl"), "in a set");
    EXPECT_EQ(ReadText(other / "new.lvl"), "in a set too");
    EXPECT_EQ(Contents(folder), links);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"new.lvl", "terrain.lvl"}));

    errno = 0;
    EXPECT_FALSE(Replace((folder / "loop1").string(), "never"));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(Contents(folder), links);
}

// The check the commands' tests run passes a command that writes its two files as one set, and
// finds one that writes them one after the other: the first file is new when the second fails.
TEST_F(ReplacementFileTest, TheAllOrNoneCheckFindsFilesWrittenOneByOne) {
    const auto reset = [this] {
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteText(folder / "a.dat", "old a");
    };
    const fs::path f = folder;
    const auto twoFiles = [f] {
        return Replace((f / "a.dat").string(), "new a") && Replace((f / "b.dat").string(), "new b");
    };
    EXPECT_EQ(ExpectAllOrNone({folder}, reset,
                              [&] {
                                  ZdReplacementSetScope set;
                                  if (twoFiles()) set.Finish();
                              }),
              2);
    // It is found four times on each drive: when the second file fails while or once it is
    // written, and when either file fails while it is put in place (the files were never a set).
    testing::TestPartResultArray found;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &found);
        ExpectAllOrNone({f}, reset, [&] { twoFiles(); });
    }
    ASSERT_EQ(found.size(), 8) << "four on this drive, four on one without hard links";
    EXPECT_NE(std::string(found.GetTestPartResult(0).message()).find("a.dat (changed)"),
              std::string::npos);
}

// A write that fails fails its set, whether the writer commits the file or only abandons it (a
// copy stops at its first failed write): the set names the file and its reason, and every file of
// the folder stays as it was.
TEST_F(ReplacementFileTest, AFailedWriteFailsItsSetEvenWhenTheWriterOnlyAbandons) {
    WriteText(folder / "source.jpg", "the source");
    WriteText(folder / "copy.jpg", "old copy");
    WriteText(folder / "other.dat", "old other");
    const auto before = Contents(folder);
    ZdFailReplacementWriteAt(1, ENOSPC);
    {
        ZdReplacementSetScope set;
        errno = 0;
        EXPECT_FALSE(
            CopyFile((folder / "source.jpg").c_str(), (folder / "copy.jpg").c_str(), FALSE));
        EXPECT_EQ(errno, ENOSPC);
        ZdReplacement r;
        ASSERT_TRUE(ZdReplacementOpen(&r, (folder / "other.dat").c_str()));
        ZdReplacementWrite(&r, "new", 3);
        EXPECT_FALSE(ZdReplacementCommit(&r)) << "the set cannot succeed any more";
        EXPECT_FALSE(set.Finish());
    }
    EXPECT_EQ(ZdReplacementsOpened(), 2);
    ZdFailReplacementAt(0, 0);
    int why = 0;
    EXPECT_EQ(fs::path(ZdReplacementSetFailure(&why)), fs::weakly_canonical(folder / "copy.jpg"));
    EXPECT_EQ(why, ENOSPC);
    EXPECT_EQ(Contents(folder), before);
}

// On a drive without hard links a set keeps each old file by a rename to a free name beside it:
// when no such name is free, or a later file's folder is in the way, the set fails before any
// file moves, and every file and name of the user's stays; when one file fails while the set puts
// it in place, the old files already moved aside go back. With links the names taken are passed
// over the same way.
TEST_F(ReplacementFileTest, ASetWithoutLinksFindsAFreeNameForEachOldFileOrChangesNothing) {
    for (const bool noLinks : {false, true}) {
        SCOPED_TRACE(noLinks ? "on a drive without hard links" : "on this drive");
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteText(folder / "a.dat", "old a");
        WriteText(folder / "b.dat", "old b");
        // The first names a second name of b.dat would take are the user's.
        WriteText(folder / "b.dat.old", "the user's");
        fs::create_symlink("b.dat", folder / "b.dat.old1");
        const auto twoFiles = [&] {
            ZdReplacementSetScope set;
            return Replace((folder / "a.dat").string(), "new a") &&
                   Replace((folder / "b.dat").string(), "new b") && set.Finish();
        };
        ZdRefuseLinks(noLinks);
        ZdFailReplacementAt(2, EIO, true);
        const auto before = FilesUnder(folder);
        EXPECT_FALSE(twoFiles());
        EXPECT_EQ(errno, EIO);
        EXPECT_TRUE(FilesUnder(folder) == before)
            << "changed: " << ChangedFiles(before, FilesUnder(folder));

        // No free name at all for b.dat's old file.
        for (int k = 2; k < 100; ++k) WriteText(folder / ("b.dat.old" + std::to_string(k)), "x");
        ZdFailReplacementAt(0, 0);
        const auto full = FilesUnder(folder);
        EXPECT_FALSE(twoFiles());
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(fs::path(ZdReplacementSetFailure()), fs::weakly_canonical(folder / "b.dat"));
        EXPECT_TRUE(FilesUnder(folder) == full)
            << "changed: " << ChangedFiles(full, FilesUnder(folder));

        fs::remove(folder / "b.dat.old50");
        EXPECT_TRUE(twoFiles());
        EXPECT_EQ(ReadText(folder / "a.dat"), "new a");
        EXPECT_EQ(ReadText(folder / "b.dat"), "new b");
        EXPECT_EQ(ReadText(folder / "b.dat.old"), "the user's");
        EXPECT_TRUE(fs::is_symlink(folder / "b.dat.old1"));
        EXPECT_FALSE(fs::exists(folder / "b.dat.old50")) << "the second name goes with the set";
        EXPECT_FALSE(fs::exists(folder / "a.dat.old"));
        ZdRefuseLinks(false);
    }
}

// A move to a free name on a drive that has neither the exclusive rename nor links: a name that
// is taken (a file, a link, a folder) is never replaced, and a file or a folder moves to a free
// one, leaving nothing at its old name.
TEST_F(ReplacementFileTest, AMoveToAFreeNameNeedsNoLinks) {
    for (const bool noLinks : {false, true}) {
        SCOPED_TRACE(noLinks ? "on a drive without hard links" : "on this drive");
        fs::remove_all(folder);
        fs::create_directories(folder / "sub");
        WriteText(folder / "sub" / "inside", "inside");
        WriteText(folder / "file.dat", "moved");
        WriteText(folder / "taken.dat", "taken");
        fs::create_symlink("nowhere", folder / "link.dat");
        fs::create_directories(folder / "taken folder");
        ZdRefuseLinks(noLinks);
        const auto before = FilesUnder(folder);
        for (const char* taken : {"taken.dat", "link.dat", "taken folder"}) {
            errno = 0;
            EXPECT_FALSE(ZdMoveToFreeName((folder / "file.dat").c_str(), (folder / taken).c_str()))
                << taken;
            EXPECT_EQ(errno, EEXIST) << taken;
        }
        EXPECT_TRUE(FilesUnder(folder) == before);
        EXPECT_TRUE(ZdMoveToFreeName((folder / "file.dat").c_str(), (folder / "free.dat").c_str()));
        EXPECT_TRUE(ZdMoveToFreeName((folder / "sub").c_str(), (folder / "moved sub").c_str()));
        ZdRefuseLinks(false);
        EXPECT_EQ(ReadText(folder / "free.dat"), "moved");
        EXPECT_EQ(ReadText(folder / "moved sub" / "inside"), "inside");
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"free.dat", "link.dat", "moved sub",
                                                           "taken folder", "taken.dat"}));
    }
}

// A disk mounted read-only refuses every way of writing a file on it, before anything is made,
// and the reason names the disk, not the file: its files may well be marked writable.
TEST_F(ReplacementFileTest, ADiskMountedReadOnlyIsTheReasonGiven) {
    SecondDisk disk(TestFolder() + "/read-only disk");
    if (!disk.why.empty()) GTEST_SKIP() << disk.why;
    const fs::path there = disk.folder;
    WriteText(there / "old.dat", "old");
    WriteText(folder / "built.pkg", "built");
    ASSERT_TRUE(disk.MakeReadOnly()) << strerror(errno);
    const auto before = FilesUnder(there);
    for (const char* name : {"old.dat", "new.dat"}) {
        SCOPED_TRACE(name);
        const std::string target = (there / name).string();
        ZdReplacement r;
        errno = 0;
        EXPECT_FALSE(ZdReplacementOpen(&r, target.c_str()));
        EXPECT_EQ(errno, EROFS);
        EXPECT_EQ(ZdReplacementFailure(target.c_str(), errno), "the disk is read-only");
        EXPECT_EQ(ZdReplacementFailure(target.c_str(), EACCES), "the disk is read-only");
        std::string refused;
        EXPECT_FALSE(ZdReplacementsPossible({target}, &refused));
        EXPECT_EQ(errno, EROFS);
        EXPECT_EQ(refused, target);
        EXPECT_FALSE(ZdReplaceWithFile((folder / "built.pkg").c_str(), target.c_str()));
        EXPECT_EQ(errno, EROFS);
        EXPECT_EQ(ZdAppendOpen(target.c_str()), nullptr);
        EXPECT_EQ(errno, EROFS);
    }
    EXPECT_TRUE(FilesUnder(there) == before);
    EXPECT_EQ(ReadText(folder / "built.pkg"), "built");
    EXPECT_NE(ZdReplacementFailure((folder / "built.pkg").c_str(), EACCES),
              "the disk is read-only");
}

// Puts a finished file in the place of files on another file system, `other`, where no rename
// reaches: directly, through an absolute link, and inside a set with a file of this folder; then
// the same set with each of its files failing. The target gets the bytes and keeps its mode, the
// link stays, the finished file goes once its copy is in place and stays when the set fails, and
// neither folder keeps anything else.
void ExpectFinishedFilesCrossFileSystems(const fs::path& here, const fs::path& other) {
    const auto reset = [&] {
        for (const fs::path& f : {here, other}) {
            for (const auto& entry : fs::directory_iterator(f)) fs::remove_all(entry.path());
        }
        WriteText(other / "hero.chr", "old package");
        chmod((other / "hero.chr").c_str(), 0640);
        fs::create_symlink(other / "hero.chr", here / "linked.chr");
        WriteText(here / "hero.cpj", "old project");
        WriteText(here / "built.chr", "new package");
    };
    const std::string built = (here / "built.chr").string();
    const struct {
        const char* what;
        fs::path target;
    } targets[] = {{"directly", other / "hero.chr"}, {"through a link", here / "linked.chr"}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.what);
        reset();
        ASSERT_TRUE(ZdReplaceWithFile(built.c_str(), t.target.c_str())) << strerror(errno);
        EXPECT_EQ(ReadText(other / "hero.chr"), "new package");
        struct stat st;
        ASSERT_EQ(stat((other / "hero.chr").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Names(other), std::vector<std::string>{"hero.chr"});
        EXPECT_EQ(Names(here), (std::vector<std::string>{"hero.cpj", "linked.chr"}));
        EXPECT_TRUE(fs::is_symlink(here / "linked.chr"));
    }
    const auto command = [&] {
        ZdReplacementSetScope set;
        if (Replace((here / "hero.cpj").string(), "new project") &&
            ZdReplaceWithFile(built.c_str(), (here / "linked.chr").c_str()))
            set.Finish();
    };
    reset();
    command();
    EXPECT_EQ(ReadText(here / "hero.cpj"), "new project");
    EXPECT_EQ(ReadText(other / "hero.chr"), "new package");
    EXPECT_EQ(Names(here), (std::vector<std::string>{"hero.cpj", "linked.chr"}));
    EXPECT_EQ(Names(other), std::vector<std::string>{"hero.chr"});
    EXPECT_EQ(ExpectAllOrNone({here, other}, reset, command), 2);
}

// A finished file on another file system than its target, as the file layer's hook makes it.
TEST_F(ReplacementFileTest, AFinishedFileReachesATargetOnAnotherFileSystem) {
    const fs::path other = fs::path(TestFolder()) / "other disk";
    fs::remove_all(other);
    fs::create_directories(other);
    ZdTreatAsOtherFileSystem(other.c_str());
    // The hook holds: a plain rename across fails as it would between two disks.
    WriteText(folder / "probe", "x");
    EXPECT_FALSE(ZdMoveToFreeName((folder / "probe").c_str(), (other / "probe").c_str()));
    EXPECT_EQ(errno, EXDEV);
    fs::remove(folder / "probe");
    ExpectFinishedFilesCrossFileSystems(folder, other);
}

// The same on a real second file system, a tmpfs mounted for the test where the machine lets it.
TEST_F(ReplacementFileTest, AFinishedFileReachesATargetOnARealSecondFileSystem) {
    const SecondDisk other(TestFolder() + "/tmpfs");
    if (!other.why.empty()) GTEST_SKIP() << other.why;
    ExpectFinishedFilesCrossFileSystems(folder, other.folder);
}

} // namespace
