// Text log, error log, error-code texts and the fatal paths.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/math/math_table.h"
#include "platform/win32/timing.h"
#include "zdtest/fatal_output.h"

namespace {

// Reading in binary keeps each "\n" exactly as the log wrote it, and a file that cannot be opened
// reads as an empty string.
std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test starts with no zd.log and no errors.txt, and with an empty error-log name, so
// error-log writes stay off until a test names the file.
class LogTest : public testing::Test {
  protected:
    void SetUp() override {
        remove("zd.log");
        remove("errors.txt");
        // An empty name switches the error log off, so the tests that check errors.txt copy a name
        // in first.
        zdEngine.errorLogName[0] = 0;
    }
    // Removing the fake clock after every test keeps the clock that TimeStampIsTheLocalTime
    // installs out of later tests.
    void TearDown() override { ZdRemoveFakeClock(); }
};

// The two calls append to the same file, and each line gets an "HH:MM:SS " stamp and a newline;
// "%x" turns 0x800 into "800".
TEST_F(LogTest, LinesCarryATimeStampAndAppend) {
    ZD_Log("DirectX version %x", 0x800);
    ZD_Log("second %s", "line");
    std::string text = ReadAll("zd.log");
    EXPECT_TRUE(std::regex_match(text, std::regex("\\d\\d:\\d\\d:\\d\\d DirectX version 800\n"
                                                  "\\d\\d:\\d\\d:\\d\\d second line\n")))
        << text;
}

TEST_F(LogTest, TimeStampIsTheLocalTime) {
    // The expected text comes from localtime of time zero, so the stamp must follow the local zone
    // and not UTC; at UTC+1 it reads "01:00:00 x".
    ZdInstallFakeClock(0, 0);
    time_t zero = 0;
    struct tm local;
    localtime_r(&zero, &local);
    char expected[32];
    strftime(expected, sizeof(expected), "%H:%M:%S x\n", &local);
    ZD_Log("x");
    EXPECT_EQ(ReadAll("zd.log"), expected);
}

// Codes 0 to -12 have texts except -8, while -13 and 1 give null; a code with a null text adds
// nothing to errors.txt, and only -12 carries a detail.
TEST_F(LogTest, ErrorCodeTexts) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "Generic Success message"},
        {-1, "Generic out of memory message"},
        {-2, "Generic read error message"},
        {-3, "Generic write error message"},
        {-4, "Texture map not found in array"},
        {-5, "Texture array is full"},
        {-6, "Texture deleted successfully"},
        {-7, "Error loading the texture"},
        {-8, nullptr},
        {-9, "Shadetable not found in array"},
        {-10, "Shadetable array is full"},
        {-11, "Shadetable deleted successfully"},
        {-12, "Error loading the shadetable"},
        {-13, nullptr},
        {1, nullptr},
    };
    strcpy(zdEngine.errorLogName, "errors.txt");
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_STREQ(ZD_ErrorCodeText(c.code), c.text) << c.code;
        ZD_LogErrorCode(c.code, c.code == -12 ? "rock.tga" : nullptr);
        // A detail is written after the text in parentheses, so -12 gives "Error loading the
        // texture (rock.tga)".
        if (c.text) expected += std::string(c.text) + (c.code == -12 ? " (rock.tga)\n" : "\n");
    }
    EXPECT_EQ(ReadAll("errors.txt"), expected);
}

// Without a name, neither error-log call creates the file; once it is named, a null detail leaves
// the bare message with no parentheses.
TEST_F(LogTest, ErrorLogWithoutANameWritesNothing) {
    ZD_ErrorLog("message", "detail");
    ZD_LogErrorCode(-1, nullptr);
    std::ifstream probe("errors.txt");
    EXPECT_FALSE(probe.good());
    strcpy(zdEngine.errorLogName, "errors.txt");
    ZD_ErrorLog("message", "detail");
    ZD_ErrorLog("alone", nullptr);
    EXPECT_EQ(ReadAll("errors.txt"), "message (detail)\nalone\n");
}

// Each case runs in a child process that must exit with code 1; the box reaches stderr as "[text]
// [caption]", and a null caption gives empty brackets.
TEST(LogDeathTest, FatalErrorShowsItsBoxAndEndsWithCodeOne) {
    struct Case {
        const char* message;
        const char* caption;
        const char* box;
    } cases[] = {
        {"Device lost", "ZD_SetMode", "^\\[Device lost\\] \\[ZD_SetMode\\]\n$"},
        {"No caption", nullptr, "^\\[No caption\\] \\[\\]\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                ShowFatalBoxesOnStderr();
                ZD_FatalError(c.message, c.caption);
            },
            testing::ExitedWithCode(1), c.box)
            << c.message;
    }
}

// The anchors require the trap text to be the child's only output before it exits with code 1.
TEST(LogDeathTest, UnsetProcedureSaysSoAndEnds) {
    EXPECT_EXIT(
        {
            ShowTrapOnStderr();
            ZD_UnsetProcedure();
        },
        testing::ExitedWithCode(1), std::string("^") + kUnsetSlotTrap + "\n$");
}

} // namespace
