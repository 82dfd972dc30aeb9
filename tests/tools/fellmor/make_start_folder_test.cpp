// The build tool that makes the start folder, run as the build runs it: it makes the whole content
// in a start folder given by a relative path, and it removes only the work folder it made itself:
// one of its work folder's name that is there already (a folder of the user's, a link, a file)
// stays as it was, and the tool says why it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tools/fellmor/start_folder_content.h"
#include "zdtest/all_or_none.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/test_folder.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode = -1; // -1: the tool did not end by itself
    std::string errors;
};

// Runs make_start_folder with `argument` in the folder `in`, as the build runs it; what it wrote
// to its error output is kept.
ToolRun RunTool(const fs::path& in, const std::string& argument) {
    const std::string errors = (fs::path(TestFolder()) / "make_start_folder.err").string();
    const std::string folder = in.string();
    const pid_t child = fork();
    if (child == 0) {
        const int output = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || dup2(output, 2) < 0 || chdir(folder.c_str()) != 0) _exit(127);
        execl(MAKE_START_FOLDER_PROGRAM, MAKE_START_FOLDER_PROGRAM, argument.c_str(),
              (char*)nullptr);
        _exit(127);
    }
    ToolRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    const std::vector<uint8_t> bytes = ReadFileBytes(errors);
    run.errors.assign(bytes.begin(), bytes.end());
    return run;
}

// A fresh folder under the test folder.
fs::path FreshFolder(const std::string& name) {
    const fs::path folder = fs::path(TestFolder()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The tool started in a folder with a relative start folder ("start/", as a build may give it)
// makes the whole content there, the demo's character included, and leaves no work folder.
TEST(MakeStartFolder, ARelativeStartFolderIsMadeWhole) {
    const fs::path in = FreshFolder("relative");
    const ToolRun run = RunTool(in, "start/");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const fs::path start = in / "start";
    for (const std::string& file :
         {std::string(CONTENT_POINTER), std::string(CONTENT_DEFAULT_LEVEL) + "/terrain.lvl",
          std::string(CONTENT_DEMO_LEVEL) + "/" + CONTENT_DEMO_LEVEL + ".fmx",
          std::string(CONTENT_PACKAGES) + "/" + CONTENT_OBJECT_PACKAGE,
          std::string(CONTENT_PACKAGES) + "/" + CONTENT_CHARACTER_PACKAGE})
        EXPECT_TRUE(fs::is_regular_file(start / file)) << file;
    std::vector<std::string> packages;
    for (const auto& entry : fs::directory_iterator(start / CONTENT_PACKAGES))
        packages.push_back(entry.path().filename().string());
    std::sort(packages.begin(), packages.end());
    EXPECT_EQ(packages,
              (std::vector<std::string>{CONTENT_OBJECT_PACKAGE, CONTENT_CHARACTER_PACKAGE}))
        << "no work folder is left";
    EXPECT_EQ(std::distance(fs::directory_iterator(in), fs::directory_iterator()), 1);
}

// Something of the name of the character's work folder that the tool did not make is the
// user's: the tool stops with the reason before it writes anything, and every file stays as it
// was, also in the folder a link leads to.
TEST(MakeStartFolder, AWorkFolderItDidNotMakeStaysAsItWas) {
    const fs::path users = FreshFolder("users_parts");
    WriteFileBytes((users / "WALKER.zdo").string(), "the user's walker");
    WriteFileBytes((users / "mine.txt").string(), "the user's notes");
    const struct {
        const char* what;
        void (*make)(const fs::path& parts, const fs::path& users);
        const char* says;
    } cases[] = {
        {"a folder holding the user's files",
         [](const fs::path& parts, const fs::path& users) {
             fs::copy(users, parts, fs::copy_options::recursive);
         },
         "is there already"},
        {"a link to the user's folder",
         [](const fs::path& parts, const fs::path& users) {
             fs::create_directory_symlink(users, parts);
         },
         "is a symbolic link"},
        {"a file of the user's",
         [](const fs::path& parts, const fs::path&) {
             WriteFileBytes(parts.string(), "the user's file");
         },
         "is there already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path start = FreshFolder("users_start");
        const fs::path parts = start / CONTENT_PACKAGES / CONTENT_CHARACTER_SOURCES;
        fs::create_directories(start / CONTENT_PACKAGES);
        c.make(parts, users);
        auto before = FilesUnder(start);
        before.merge(FilesUnder(users));
        const ToolRun run = RunTool(TestFolder(), start.string());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find(parts.string() + " " + c.says), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("move it away"), std::string::npos) << run.errors;
        auto after = FilesUnder(start);
        after.merge(FilesUnder(users));
        EXPECT_TRUE(before == after) << "changed: " << ChangedFiles(before, after);
    }
}

} // namespace
