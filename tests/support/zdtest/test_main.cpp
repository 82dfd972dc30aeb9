// Shared main of every test suite: pins the numeric locale, installs the headless backend, has
// every name lookup of the engine's tables checked against a walk of the table, and runs each
// test process in a fresh folder of its own (engine code writes zd.log into the current folder),
// removed again at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/name_index.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/process.h"
#include "platform/win32/replacement_file.h"
#include "zdtest/test_folder.h"

namespace {
std::string g_folder;

// Failures of the headless scripted user (an unscripted modal dialog, a step that cannot be
// done) fail the running test.
void ReportHeadlessFailure(const std::string& message) { ADD_FAILURE() << message; }

// A table's name index that answers otherwise than a walk of the table fails the running test.
void ReportNameIndexCheck(const char* message) { ADD_FAILURE() << message; }

// Each test starts with a clean script and journal and must use every answer it queued.
class HeadlessListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { HeadlessReset(); }
    void OnTestEnd(const testing::TestInfo&) override { HeadlessCheckScriptsUsed(); }
};
} // namespace

const std::string& TestFolder() { return g_folder; }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ZdPinNumericLocale();
    // The files a test saves go with its folder; only the replacement file's own suite syncs.
    ZdSetReplacementSync(false);
    HeadlessInstall();
    HeadlessSetFailureHandler(ReportHeadlessFailure);
    zdNameIndexCheck = ReportNameIndexCheck;
    testing::UnitTest::GetInstance()->listeners().Append(new HeadlessListener);

    const char* root = getenv("ZD_TEST_TMP");
    std::filesystem::path base = root && *root ? root : std::filesystem::temp_directory_path();
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::string pattern = (base / "zdtest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        return 2;
    }
    g_folder = pattern;
    if (chdir(g_folder.c_str()) != 0) {
        perror("chdir");
        return 2;
    }
    int result = RUN_ALL_TESTS();
    if (chdir("/") == 0) std::filesystem::remove_all(g_folder, ec);
    return result;
}
