// Folder bookkeeping: the start folder from the program path, switching between folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine_state.h"
#include "platform/win32/files.h"
#include "zdtest/test_folder.h"

namespace fs = std::filesystem;

namespace {

// The current folder, as the filesystem library spells it.
std::string Cwd() { return fs::current_path().string(); }

// Creates Prog/Bin and User under the test folder and works from there, with path logging off and
// no error-log name; teardown moves back so one test's folder change does not carry into the next.
class PathsTest : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(fs::path(TestFolder()) / "Prog" / "Bin");
        fs::create_directories(fs::path(TestFolder()) / "User");
        ASSERT_EQ(_chdir(TestFolder().c_str()), 0);
        zdEngine.logOptions = 0;
        zdEngine.errorLogName[0] = 0;
    }
    void TearDown() override {
        _chdir(TestFolder().c_str());
        zdEngine.logOptions = 0;
        zdEngine.errorLogName[0] = 0;
    }
};

// The start path drops the drive letter and the program name; the drive number counts A as 1, so D
// gives 4 and a lower-case c gives 3, while a trailing backslash marks a folder and a bare name
// takes the current folder.
TEST_F(PathsTest, StartFolderComesFromTheProgramPath) {
    struct Case {
        std::string programPath;
        std::string startPath;
        int startDrive;
    } cases[] = {
        {"D:\\Games\\Tools\\fellmor.exe", "\\Games\\Tools", 4},
        {"c:\\Games\\Tools\\", "\\Games\\Tools", 3},
        {"/opt/zandrel/bin/fellmor", "/opt/zandrel/bin", 3},
        {"/fellmor", "/", 3},             // a program at the root keeps "/"
        {"fellmor", Cwd(), 3},            // a bare name: the current folder
    };
    for (const Case& c : cases) {
        ZD_InitializePaths(c.programPath.c_str());
        EXPECT_EQ(std::string(startPath), c.startPath) << c.programPath;
        EXPECT_EQ(startDrive, c.startDrive) << c.programPath;
        // In every case the user path is the current folder, on drive 3.
        EXPECT_EQ(std::string(userPath), Cwd());
        EXPECT_EQ(userDrive, 3);
    }
}

TEST_F(PathsTest, SwitchesBetweenStartAndUserFolders) {
    std::string prog = (fs::path(TestFolder()) / "Prog" / "Bin" / "tool").string();
    ZD_InitializePaths(prog.c_str());
    // The folder is entered as USER, yet returning to it later reports "User", the spelling the
    // folder was created with.
    ASSERT_EQ(_chdir((TestFolder() + "/USER").c_str()), 0);
    ZD_SaveUserPath();
    ZD_SwitchToStartPath();
    EXPECT_EQ(Cwd(), TestFolder() + "/Prog/Bin");
    ZD_SwitchToUserPath();
    EXPECT_EQ(Cwd(), TestFolder() + "/User");
}

// With a log name but no ZD_LOG_PATHS, nothing is written; on the second run, the earlier switch
// left the current folder at Prog/Bin, so the user path logs that folder as well.
TEST_F(PathsTest, FolderChangesAreLoggedOnlyWhenAskedTo) {
    std::string log = TestFolder() + "/paths.log";
    fs::remove(log);
    snprintf(zdEngine.errorLogName, sizeof(zdEngine.errorLogName), "%s", log.c_str());
    std::string prog = TestFolder() + "/Prog/Bin/tool";
    ZD_InitializePaths(prog.c_str());
    ZD_SwitchToStartPath();
    EXPECT_FALSE(fs::exists(log));

    zdEngine.logOptions = ZD_LOG_PATHS;
    ZD_InitializePaths(prog.c_str());
    ZD_SwitchToStartPath();
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string bin = TestFolder() + "/Prog/Bin";
    EXPECT_EQ(text, "Start Path (" + bin + ")\nUser Path (" + bin + ")\nStart Switched path (" +
                        bin + ")\n");
    in.close();
    fs::remove(log);
}

// A made-up handle value that the test only compares; clearing zeroes the scalars and the arrays
// but keeps the handle.
TEST(EngineState, ClearKeepsTheWindowHandle) {
    HWND window = reinterpret_cast<HWND>(0x42);
    ZD_SetWindowHandle(window);
    zdEngine.screenWidth = 640;
    zdEngine.passCount[7] = 2;
    ZD_ClearEngineState();
    EXPECT_EQ(zdEngine.windowHandle, window);
    EXPECT_EQ(zdEngine.screenWidth, 0);
    EXPECT_EQ(zdEngine.passCount[7], 0);
}

} // namespace
