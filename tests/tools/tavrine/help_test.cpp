// The character editor's help: every page is in the contents and reachable, every link inside the
// help leads to one of its pages, and the compiled file the build puts beside the program holds
// every page and the window Help > Contents opens it in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "engine/core/engine_state.h"
#include "platform/win32/headless/headless.h"
#include "shell/program_entry.h"
#include "shell/program_help.h"
#include "tools/tavrine/tavrine_program.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every match of the expression's first group in the text.
std::set<std::string> Matches(const std::string& text, const char* expression) {
    std::set<std::string> out;
    const std::regex re(expression, std::regex::icase);
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.insert((*it)[1].str());
    return out;
}

std::set<std::string> PagesInFolder() {
    std::set<std::string> pages;
    for (const fs::directory_entry& e : fs::directory_iterator(TAVRINE_HELP_SOURCE))
        if (e.path().extension() == ".htm") pages.insert(e.path().filename().string());
    return pages;
}

TEST(TavrineHelp, EveryPageIsInTheContentsAndTheProject) {
    const std::set<std::string> pages = PagesInFolder();
    ASSERT_GT(pages.size(), 60u) << "a page per window, command and dialog";
    const fs::path folder = TAVRINE_HELP_SOURCE;
    const std::set<std::string> contents =
        Matches(ReadText(folder / "tavrine.hhc"), "name=\"Local\" value=\"([^\"]+)\"");
    const std::set<std::string> index =
        Matches(ReadText(folder / "tavrine.hhk"), "name=\"Local\" value=\"([^\"]+)\"");
    const std::string project = ReadText(folder / "tavrine.hhp");
    EXPECT_EQ(contents, pages);
    EXPECT_EQ(index, pages);
    for (const std::string& page : pages)
        EXPECT_NE(project.find("\n" + page + "\n"), std::string::npos) << page << " not compiled";
    EXPECT_NE(project.find("Default topic=mainwin.htm"), std::string::npos);
    EXPECT_NE(project.find("\nMainwin=\""), std::string::npos) << "the window Contents opens";
}

TEST(TavrineHelp, EveryLinkLeadsToAPage) {
    const std::set<std::string> pages = PagesInFolder();
    for (const std::string& page : pages) {
        const std::string text = ReadText(fs::path(TAVRINE_HELP_SOURCE) / page);
        EXPECT_NE(text.find("<title>"), std::string::npos) << page;
        for (const std::string& link : Matches(text, "href=\"([^\"#]+)")) {
            if (link == "style.css") continue;
            EXPECT_TRUE(pages.count(link)) << page << " links to " << link;
        }
    }
}

// The file Help > Contents names is the one the build compiled, beside the program.
TEST(TavrineHelp, TheCompiledHelpLiesBesideTheProgram) {
    const std::string helpFile = tavrineProgram.helpFile;
    const size_t mark = helpFile.find('>');
    ASSERT_NE(mark, std::string::npos);
    EXPECT_EQ(helpFile.substr(mark + 1), "Mainwin");
    const fs::path compiled = fs::path(TAVRINE_PROGRAM_DIR) / helpFile.substr(0, mark);
    const std::string chm = ReadText(compiled);
    ASSERT_GT(chm.size(), 1000u) << compiled;
    EXPECT_EQ(chm.substr(0, 4), "ITSF");
    // The file's directory names every stored file with its path.
    EXPECT_NE(chm.find("/#WINDOWS"), std::string::npos);
    EXPECT_NE(chm.find("/tavrine.hhc"), std::string::npos);
    for (const std::string& page : PagesInFolder())
        EXPECT_NE(chm.find("/" + page), std::string::npos) << page << " missing from the file";
}

// Help > Contents asks the platform for the help file of the start folder, at its main window,
// and leaves the current folder where it was.
TEST(TavrineHelp, ContentsOpensTheFileOfTheStartFolder) {
    HeadlessReset();
    const fs::path before = fs::current_path();
    ZD_InitializePaths((std::string(TAVRINE_PROGRAM_DIR) + "/tavrine").c_str());
    ZD_SaveUserPath();
    const SHELL_PROGRAM* saved = shellProgram;
    shellProgram = &tavrineProgram;
    OpenProgramHelp(nullptr);
    shellProgram = saved;
    ASSERT_EQ(HeadlessShellCalls().size(), 1u);
    const HeadlessShellRecord& call = HeadlessShellCalls()[0];
    EXPECT_EQ(call.kind, "help");
    EXPECT_EQ(call.file, "tavrine.chm");
    EXPECT_EQ(call.windowType, "Mainwin");
    EXPECT_EQ(call.command, (UINT)HH_DISPLAY_TOPIC);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(fs::exists(fs::path(TAVRINE_PROGRAM_DIR) / call.file));
}

} // namespace
