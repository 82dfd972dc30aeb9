// The object editor's help: every page is in the contents and reachable, every link inside the
// help leads to one of its pages, and the compiled file the build puts beside the program holds
// every page and the window Help > Contents opens it in.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/engine_state.h"
#include "platform/win32/headless/headless.h"
#include "shell/program_entry.h"
#include "shell/program_help.h"
#include "tools/morvane/morvane_program.h"
#include "zdtest/help_pages.h"

namespace {

namespace fs = std::filesystem;

TEST(MorvaneHelp, EveryPageIsInTheContentsAndTheProject) {
    help_pages::ExpectEveryPageListed(MORVANE_HELP_SOURCE, "morvane", 60);
}

TEST(MorvaneHelp, EveryLinkLeadsToAPage) {
    help_pages::ExpectEveryLinkLeadsToAPage(MORVANE_HELP_SOURCE);
}

// Fly Mode's rotating drag turns the camera where it stands; it goes round no point. The help
// says what it does, and no page speaks of orbiting.
TEST(MorvaneHelp, FlyModeTurnsTheCameraWhereItStands) {
    for (const fs::directory_entry& page : fs::directory_iterator(MORVANE_HELP_SOURCE)) {
        if (page.path().extension() != ".htm") continue;
        std::ifstream in(page.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (char& c : text) c = (char)std::tolower((unsigned char)c);
        EXPECT_EQ(text.find("orbit"), std::string::npos) << page.path().filename();
        if (page.path().filename() == "view.htm") {
            EXPECT_NE(text.find("rotate mode turns the camera where it stands"), std::string::npos);
        }
    }
}

// The file Help > Contents names is the one the build compiled, beside the program.
TEST(MorvaneHelp, TheCompiledHelpLiesBesideTheProgram) {
    const std::string helpFile = morvaneProgram.helpFile;
    const size_t mark = helpFile.find('>');
    ASSERT_NE(mark, std::string::npos);
    EXPECT_EQ(helpFile.substr(mark + 1), "Mainwin");
    const fs::path compiled = fs::path(MORVANE_PROGRAM_DIR) / helpFile.substr(0, mark);
    help_pages::ExpectCompiledPages(compiled, MORVANE_HELP_SOURCE, "morvane");
}

// Help > Contents asks the platform for the help file of the start folder, at its main window,
// and leaves the current folder where it was.
TEST(MorvaneHelp, ContentsOpensTheFileOfTheStartFolder) {
    HeadlessReset();
    const fs::path before = fs::current_path();
    ZD_InitializePaths((std::string(MORVANE_PROGRAM_DIR) + "/morvane").c_str());
    ZD_SaveUserPath();
    const SHELL_PROGRAM* saved = shellProgram;
    shellProgram = &morvaneProgram;
    OpenProgramHelp(nullptr);
    shellProgram = saved;
    ASSERT_EQ(HeadlessShellCalls().size(), 1u);
    const HeadlessShellRecord& call = HeadlessShellCalls()[0];
    EXPECT_EQ(call.kind, "help");
    EXPECT_EQ(call.file, "morvane.chm");
    EXPECT_EQ(call.windowType, "Mainwin");
    EXPECT_EQ(call.command, (UINT)HH_DISPLAY_TOPIC);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(fs::exists(fs::path(MORVANE_PROGRAM_DIR) / call.file));
}

} // namespace
