// Shared main of every test suite: pins the numeric locale, installs the headless backend, has
// every name lookup of the engine's tables checked against a walk of the table, and runs each
// test process in a fresh folder of its own (engine code writes zd.log into the current folder,
// Qt's file dialog its settings into the user's configuration folder), removed again at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/name_index.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/process.h"
#include "platform/win32/replacement_file.h"
#include "zdtest/test_folder.h"

namespace {
std::string g_folder;
// Beside the test folder: the user's configuration folder of this process and the folders of
// the processes its death tests start, which end without removing their own.
std::string g_asideFolder;
pid_t g_folderOwner = 0;

// Removes this process's folders at its end; a child forked from it shares them and leaves them.
void RemoveOwnFolders() {
    std::error_code ec;
    if (g_folderOwner != getpid() || chdir("/") != 0) return;
    std::filesystem::remove_all(g_folder, ec);
    std::filesystem::remove_all(g_asideFolder, ec);
}

// Failures of the headless scripted user (an unscripted modal dialog, a step that cannot be
// done) fail the running test.
void ReportHeadlessFailure(const std::string& message) {
    ADD_FAILURE() << message;
}

// A table's name index that answers otherwise than a walk of the table fails the running test.
void ReportNameIndexCheck(const char* message) {
    ADD_FAILURE() << message;
}

// Each test starts with a clean script and journal and must use every answer it queued.
class HeadlessListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { HeadlessReset(); }
    void OnTestEnd(const testing::TestInfo&) override { HeadlessCheckScriptsUsed(); }
};
} // namespace

const std::string& TestFolder() {
    return g_folder;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A death test's child is a fresh run of the program, never a fork of a process whose
    // raster, sound or Qt threads may hold a lock the child then waits on for ever.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ZdPinNumericLocale();
    // The files a test saves go with its folder; only the replacement file's own suite syncs.
    ZdSetReplacementSync(false);
    HeadlessInstall();
    HeadlessSetFailureHandler(ReportHeadlessFailure);
    zdNameIndexCheck = ReportNameIndexCheck;
    testing::UnitTest::GetInstance()->listeners().Append(new HeadlessListener);

    const char* parent = getenv("ZD_TEST_CHILD_TMP");
    const char* root = getenv("ZD_TEST_TMP");
    std::filesystem::path base = parent && *parent ? parent
                                 : root && *root   ? root
                                                   : std::filesystem::temp_directory_path();
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::string pattern = (base / "zdtest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        return 2;
    }
    g_folder = pattern;
    g_asideFolder = g_folder + ".aside";
    g_folderOwner = getpid();
    atexit(RemoveOwnFolders);
    if (chdir(g_folder.c_str()) != 0) {
        perror("chdir");
        return 2;
    }
    // What the libraries keep for the user (Qt's file dialog history, the sound client's runtime
    // folder) stays with this process instead of being shared with every other suite running, or
    // left in the system's temporary folder. It lies outside the test folder, whose files tests
    // compare before and after.
    const std::string config = g_asideFolder + "/config", runtime = g_asideFolder + "/runtime";
    std::filesystem::create_directories(config, ec);
    std::filesystem::create_directories(runtime, ec);
    chmod(runtime.c_str(), 0700); // the only mode a runtime folder is taken with
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("ZD_TEST_CHILD_TMP", g_asideFolder.c_str(), 1);
    return RUN_ALL_TESTS();
}
