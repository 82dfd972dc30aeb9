// Checks of a program's help shared by the programs' suites: the pages of a help folder are all in
// its contents, index and project, every link inside the help leads to one of its pages, and the
// compiled file holds every page and the window Help > Contents opens it in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace help_pages {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every match of the expression's first group in the text.
inline std::set<std::string> Matches(const std::string& text, const char* expression) {
    std::set<std::string> out;
    const std::regex re(expression, std::regex::icase);
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.insert((*it)[1].str());
    return out;
}

// The .htm pages of a help folder.
inline std::set<std::string> PagesInFolder(const std::filesystem::path& folder) {
    std::set<std::string> pages;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".htm") pages.insert(e.path().filename().string());
    return pages;
}

// The folder's pages are each in the contents `name`.hhc, the index `name`.hhk and the project
// `name`.hhp, which opens mainwin.htm in the window Mainwin.
inline void ExpectEveryPageListed(const std::filesystem::path& folder, const std::string& name,
                                  size_t atLeast) {
    const std::set<std::string> pages = PagesInFolder(folder);
    ASSERT_GT(pages.size(), atLeast) << "a page per window, command and dialog";
    const std::set<std::string> contents =
        Matches(ReadText(folder / (name + ".hhc")), "name=\"Local\" value=\"([^\"]+)\"");
    const std::set<std::string> index =
        Matches(ReadText(folder / (name + ".hhk")), "name=\"Local\" value=\"([^\"]+)\"");
    const std::string project = ReadText(folder / (name + ".hhp"));
    EXPECT_EQ(contents, pages);
    EXPECT_EQ(index, pages);
    for (const std::string& page : pages)
        EXPECT_NE(project.find("\n" + page + "\n"), std::string::npos) << page << " not compiled";
    EXPECT_NE(project.find("Default topic=mainwin.htm"), std::string::npos);
    EXPECT_NE(project.find("\nMainwin=\""), std::string::npos) << "the window Contents opens";
}

// Every page has a title and links only to pages of the folder (and its style sheet).
inline void ExpectEveryLinkLeadsToAPage(const std::filesystem::path& folder) {
    const std::set<std::string> pages = PagesInFolder(folder);
    for (const std::string& page : pages) {
        const std::string text = ReadText(folder / page);
        EXPECT_NE(text.find("<title>"), std::string::npos) << page;
        for (const std::string& link : Matches(text, "href=\"([^\"#]+)")) {
            if (link == "style.css") continue;
            EXPECT_TRUE(pages.count(link)) << page << " links to " << link;
        }
    }
}

// The compiled file `chm` stores the window list, the contents `name`.hhc and every page of
// the folder.
inline void ExpectCompiledPages(const std::filesystem::path& chm,
                                const std::filesystem::path& folder, const std::string& name) {
    const std::string file = ReadText(chm);
    ASSERT_GT(file.size(), 1000u) << chm;
    EXPECT_EQ(file.substr(0, 4), "ITSF");
    // The file's directory names every stored file with its path.
    EXPECT_NE(file.find("/#WINDOWS"), std::string::npos);
    EXPECT_NE(file.find("/" + name + ".hhc"), std::string::npos);
    for (const std::string& page : PagesInFolder(folder))
        EXPECT_NE(file.find("/" + page), std::string::npos) << page << " missing from the file";
}

} // namespace help_pages
