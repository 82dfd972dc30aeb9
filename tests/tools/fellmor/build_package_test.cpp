// Build Package and the Package Manager in the running editor: a package folder made in code is
// packed beside itself and read back, its header is compared and compiled against the layout the
// level runtime gives the parameter block, and the level's package list is edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/files/jmx_library.h"
#include "level/files/level_file.h"
#include "level/objects/object_packages.h"
#include "level/objects/object_types.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/build_package.h"
#include "tools/fellmor/fellmor_resources.h"
#include "zdtest/box_texts.h"
#include "zdtest/all_or_none.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/second_disk.h"

namespace {

namespace fs = std::filesystem;

const char kTreeDescription[] = "[DESCRIPTION]\n"
                                "NAME: Tree\n"
                                "LODMESH1: tree.zdo\n"
                                "[USER_VARIABLES]\n"
                                "INTEGER: leaves\n"
                                "STRING: label\n"
                                "NODE: target\n"
                                "FLOAT: height\n"
                                "\n";
const char kRockDescription[] = "NAME: Rock\n"
                                "FLOAT: weight\n"
                                "INTEGER: kind\n"
                                "\n";

const char kTreesHeader[] = "#ifndef _Trees_H_\n"
                            "#define _Trees_H_\n\n"
                            "#ifdef __cplusplus\n"
                            " extern \"C\" {\n"
                            "#endif\n\n"
                            "typedef struct {\n"
                            "  ZD_REAL weight;\n"
                            "  ZD_DWORD kind;\n"
                            "} Rock_Data;\n\n\n"
                            "typedef struct {\n"
                            "  ZD_DWORD leaves;\n"
                            "  char     label[128];\n"
                            "  char     target[64];\n"
                            "  ZD_REAL height;\n"
                            "} Tree_Data;\n\n\n"
                            "#ifdef __cplusplus\n"
                            "}\n"
                            "#endif\n\n"
                            "#endif\n";

// A header an earlier build of the package Rocks left: it begins with the guard a build writes.
const char kEarlierRocksHeader[] = "#ifndef _Rocks_H_\n"
                                   "#define _Rocks_H_\n\n"
                                   "// from an earlier build\n\n"
                                   "#endif\n";

struct PackageEntry {
    std::string name;
    std::string data;
    bool operator==(const PackageEntry&) const = default;
};

class BuildPackageTest : public TerrainEditorTest {
  protected:
    std::string Packages() const { return startFolder + "/packages"; }
    // A package folder under the packages folder with these files.
    std::string MakeFolder(const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string folder = Packages() + "/" + name;
        fs::create_directories(folder);
        for (const auto& [file, data] : files) WriteFileBytes(folder + "/" + file, data);
        return folder;
    }
    // Runs Build Package choosing `folder` and pressing Build Package once.
    void Build(const std::string& folder) {
        HeadlessAnswerNextFolder(folder);
        HeadlessScriptDialog(IDD_BUILD_PACKAGE,
                             {HeadlessStep::ClickOn(IDC_CHOOSE_PACKAGE_FOLDER),
                              HeadlessStep::Call([folder](HWND dialog) {
                                  EXPECT_EQ(HeadlessReadControl(dialog, IDC_PACKAGE_FOLDER).text,
                                            folder);
                              }),
                              HeadlessStep::ClickOn(IDC_BUILD_PACKAGE), HeadlessStep::PressOk()});
        Command(IDM_BUILD_PACKAGE);
    }
    // The entries of a package, in file order.
    static std::vector<PackageEntry> Entries(const std::string& path) {
        std::vector<PackageEntry> entries;
        JMX_OpenLibrary(path.c_str());
        for (int32_t i = 0; i < JMX_LibraryEntryCount(); ++i) {
            char name[16];
            JMX_LibraryEntryName(i, name);
            char* data = lib2buf(name);
            entries.push_back({name, std::string(data, (size_t)JMX_LibraryEntrySize(name))});
            ZD_FREE(data);
        }
        JMX_CloseLibrary();
        return entries;
    }
    static std::string Text(const std::string& path) {
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
    // Runs Build Package on `folder` answering `answer` to the question it asks first, and checks
    // that question: its caption, Yes and No, and `text`. No leaves every file of the packages
    // folder as it was and shows nothing more; Yes goes on and says that `package` was created.
    void BuildAnswering(const std::string& folder, int answer, const std::string& text,
                        const std::string& package) {
        const auto before = FilesUnder(Packages());
        HeadlessReset();
        HeadlessAnswerNextBox(answer);
        Build(folder);
        ASSERT_GE(HeadlessBoxes().size(), 1u);
        const HeadlessBox& question = HeadlessBoxes()[0];
        EXPECT_EQ(question.caption, "Build Package");
        EXPECT_EQ(question.flags & MB_YESNO, (UINT)MB_YESNO);
        EXPECT_EQ(question.text, text);
        if (answer == IDNO) {
            EXPECT_EQ(HeadlessBoxes().size(), 1u);
            EXPECT_EQ(ChangedFiles(before, FilesUnder(Packages())), "");
            return;
        }
        ASSERT_EQ(HeadlessBoxes().size(), 2u);
        EXPECT_EQ(HeadlessBoxes()[1].text, package + " package created.");
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const HeadlessBox& box : HeadlessBoxes()) texts.push_back(box.text);
        return texts;
    }
};

TEST_F(BuildPackageTest, AFolderIsPackedBesideItselfWithItsHeaderInside) {
    const std::string folder = MakeFolder("Trees", {{"tree.zdo", "mesh bytes"},
                                                    {"bark.JPG", "picture"},
                                                    {"Tree.FM", kTreeDescription},
                                                    {"Rock.fm", kRockDescription},
                                                    {"wind.wav", "sound"},
                                                    {"notes.txt", "not packed"},
                                                    {"old.h", "not packed"}});
    fs::create_directory(folder + "/folder.jpg");
    Build(folder);

    // The path as the system has it, not as the package writer names it.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{fs::canonical(Packages()).string() +
                                                   "/Trees.dat package created."});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].caption, "Build Package");
    const std::vector<PackageEntry> expected = {{"BARK.JPG", "picture"},
                                                {"TREE.ZDO", "mesh bytes"},
                                                {"ROCK.FM", kRockDescription},
                                                {"TREE.FM", kTreeDescription},
                                                {"WIND.WAV", "sound"}};
    EXPECT_EQ(Entries(Packages() + "/Trees.dat"), expected);
    EXPECT_EQ(Text(folder + "/Trees.h"), kTreesHeader);
    EXPECT_FALSE(fs::exists(folder + "/Trees.dat"));
}

// Files whose names differ only in case are one entry of the package, the file listed last,
// whatever the patterns that list them; every other file keeps its place.
TEST_F(BuildPackageTest, FilesWhoseNamesDifferOnlyInCaseAreOneEntry) {
    const std::string folder = MakeFolder("Twins", {{"Bark.jpg", "first bark"},
                                                    {"bark.JPG", "second bark"},
                                                    {"leaf.jpg", "leaf"},
                                                    {"BARK.jpg", "third bark"},
                                                    {"stone.tga", "stone"},
                                                    {"Tree.zdo", "mesh"},
                                                    {"tree.ZDO", "other mesh"}});
    Build(folder);
    const std::vector<PackageEntry> entries = Entries(Packages() + "/Twins.dat");
    std::vector<std::string> names;
    for (const PackageEntry& entry : entries) names.push_back(entry.name);
    ASSERT_EQ(names.size(), 4u) << testing::PrintToString(names);
    EXPECT_EQ(std::count(names.begin(), names.end(), "BARK.JPG"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "LEAF.JPG"), 1);
    EXPECT_EQ(names[2], "STONE.TGA") << "the pictures of each pattern in turn";
    EXPECT_EQ(names[3], "TREE.ZDO");
    const std::vector<std::string> barks = {"first bark", "second bark", "third bark"};
    for (const PackageEntry& entry : entries) {
        if (entry.name == "BARK.JPG") {
            EXPECT_NE(std::find(barks.begin(), barks.end(), entry.data), barks.end());
        }
    }
    EXPECT_TRUE(entries[3].data == "mesh" || entries[3].data == "other mesh");
}

TEST_F(BuildPackageTest, TheHeaderCompilesAndMatchesTheParameterBlocksTheRuntimeLaysOut) {
    const std::string folder =
        MakeFolder("Trees", {{"Tree.FM", kTreeDescription}, {"Rock.fm", kRockDescription}});
    Build(folder);
    ASSERT_TRUE(fs::exists(folder + "/Trees.h"));

    // The runtime's own layout of every type the package gives.
    SetCurrentDirectory(Packages().c_str());
    LoadObjectPackage("Trees.dat");
    std::string check = "#include <stddef.h>\n#include <stdint.h>\n"
                        "typedef float ZD_REAL;\ntypedef uint32_t ZD_DWORD;\n"
                        "#include \"Trees.h\"\n";
    int types = 0;
    for (OBJECT_TYPE* type = objectTypeList; type; type = type->next, ++types) {
        const std::string structure = std::string(type->name) + "_Data";
        check += "_Static_assert(sizeof(" + structure +
                 ") == " + std::to_string(type->parameterBlockSize) + ", \"size\");\n";
        for (int i = 0; i < type->parameterTokenCount; ++i)
            check += "_Static_assert(offsetof(" + structure + ", " + type->parameterTokens[i].name +
                     ") == " + std::to_string(type->parameterTokens[i].offset) + ", \"offset\");\n";
    }
    EXPECT_EQ(types, 2);
    WriteFileBytes(folder + "/check.c", check);
    WriteFileBytes(folder + "/check.cpp", "#include \"Trees.h\"\nTree_Data tree;\n");
    const std::string c =
        "cc -std=c11 -Wall -Werror -fsyntax-only -I'" + folder + "' '" + folder + "/check.c'";
    EXPECT_EQ(std::system(c.c_str()), 0) << check;
    const std::string cpp = "c++ -Wall -Werror -fsyntax-only -include stdint.h -DZD_REAL=float "
                            "-DZD_DWORD=uint32_t -I'" +
                            folder + "' '" + folder + "/check.cpp'";
    EXPECT_EQ(std::system(cpp.c_str()), 0);
}

TEST_F(BuildPackageTest, TheStructureOfADescriptionTable) {
    struct Case {
        const char* what;
        const char* text;
        const char* structure; // empty: none
        const char* why;       // part of the reason, or empty when none is given
    } cases[] = {
        {"three variables and one more line",
         "NAME: Lamp\n[USER_VARIABLES]\nFLOAT: glow\nINTEGER: count\nSTRING: label\nLODBIAS: 1\n",
         "typedef struct {\n  ZD_REAL glow;\n  ZD_DWORD count;\n  char     label[128];\n} "
         "Lamp_Data;\n\n\n",
         ""},
        {"the last line is never read",
         "NAME: Lamp\n[USER_VARIABLES]\nFLOAT: glow\nINTEGER: count\nSTRING: label",
         "typedef struct {\n  ZD_REAL glow;\n  ZD_DWORD count;\n} Lamp_Data;\n\n\n", ""},
        {"variables before the section line",
         "NAME: Lamp\nINTEGER: count\n[USER_VARIABLES]\nFLOAT: glow\n\n",
         "typedef struct {\n  ZD_DWORD count;\n  ZD_REAL glow;\n} Lamp_Data;\n\n\n", ""},
        {"variables before the name are not the type's",
         "FLOAT: early\nNAME: Lamp\nFLOAT: glow\n\n",
         "typedef struct {\n  ZD_REAL glow;\n} Lamp_Data;\n\n\n", ""},
        {"keywords in any case", "name: Lamp\nfloat: glow\n\n",
         "typedef struct {\n  ZD_REAL glow;\n} Lamp_Data;\n\n\n", ""},
        {"a node keeps its place in the block", "NAME: Gate\nNODE: next\nINTEGER: open\n\n",
         "typedef struct {\n  char     next[64];\n  ZD_DWORD open;\n} Gate_Data;\n\n\n", ""},
        {"no variables", "NAME: Lamp\n[USER_VARIABLES]\nLODBIAS: 1\n\n", "", ""},
        {"a section line alone", "NAME: Lamp\n[USER_VARIABLES]\n\n", "", ""},
        {"no name", "[USER_VARIABLES]\nFLOAT: glow\n\n", "", "no name"},
        {"a name the runtime refuses", "NAME: ABCDEFGHIJKLMNOP\nFLOAT: glow\n\n", "",
         "longer than 15"},
        {"a name that is no identifier", "NAME: Lamp-2\nFLOAT: glow\n\n", "", "Lamp-2"},
        {"a member that is a keyword", "NAME: Lamp\nINTEGER: class\n\n", "", "class"},
        {"a member starting with a digit", "NAME: Lamp\nINTEGER: 2nd\n\n", "", "2nd"},
        {"a member named twice", "NAME: Lamp\nINTEGER: count\nFLOAT: count\n\n", "", "twice"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(UserVariableStruct(c.text, strlen(c.text), &why), c.structure) << c.what;
        if (c.why[0])
            EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
        else
            EXPECT_EQ(why, "") << c.what;
    }
}

TEST_F(BuildPackageTest, NoVariablesLeaveNoHeaderAndRemoveAnOldOne) {
    const std::string folder = MakeFolder("Rocks", {{"rock.zdo", "mesh"},
                                                    {"rock.fm", "NAME: Rock\nLODBIAS: 1\n\n"},
                                                    {"Rocks.h", kEarlierRocksHeader}});
    Build(folder);
    EXPECT_FALSE(fs::exists(folder + "/Rocks.h"));
    EXPECT_EQ(Entries(Packages() + "/Rocks.dat").size(), 2u);
    // No description at all.
    const std::string bare = MakeFolder("Bare", {{"stone.tga", "picture"}});
    Build(bare);
    EXPECT_FALSE(fs::exists(bare + "/Bare.h"));
    EXPECT_EQ(Entries(Packages() + "/Bare.dat"),
              (std::vector<PackageEntry>{{"STONE.TGA", "picture"}}));
}

TEST_F(BuildPackageTest, DescriptionsLeftOutOfTheHeaderAreNamedToTheUser) {
    const std::string folder = MakeFolder("Mixed", {{"a.fm", "NAME: Lamp\nFLOAT: glow\n\n"},
                                                    {"b.fm", "NAME: Lamp\nINTEGER: other\n\n"},
                                                    {"c.fm", "NAME: Bad-Name\nINTEGER: x\n\n"}});
    Build(folder);
    ASSERT_EQ(HeadlessBoxes().size(), 2u);
    const std::string& said = HeadlessBoxes()[0].text;
    EXPECT_NE(said.find("b.fm: an earlier description has its name"), std::string::npos) << said;
    EXPECT_NE(said.find("c.fm: its name Bad-Name"), std::string::npos) << said;
    EXPECT_EQ(HeadlessBoxes()[1].text,
              fs::canonical(Packages()).string() + "/Mixed.dat package created.");
    EXPECT_EQ(Text(folder + "/Mixed.h").find("INTEGER"), std::string::npos);
    EXPECT_NE(Text(folder + "/Mixed.h").find("} Lamp_Data;"), std::string::npos);
}

TEST_F(BuildPackageTest, ARebuildReplacesThePackageAndAFailedOneKeepsIt) {
    const std::string folder = MakeFolder("Trees", {{"a.tga", "one"}, {"b.tga", "two"}});
    Build(folder);
    fs::remove(folder + "/a.tga");
    // The package would lose A.TGA: the user says yes.
    HeadlessAnswerNextBox(IDYES);
    Build(folder);
    EXPECT_EQ(Entries(Packages() + "/Trees.dat"), (std::vector<PackageEntry>{{"B.TGA", "two"}}));

    // A package that cannot be written (its name is taken by a folder): the user is told and
    // what was there stays.
    const std::string stuck = MakeFolder("Stuck", {{"a.tga", "one"}});
    fs::create_directories(Packages() + "/Stuck.dat/inside");
    HeadlessReset();
    Build(stuck);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "Could not write " + fs::canonical(Packages()).string() +
                                           "/Stuck.dat: Is a directory. The old package stays "
                                           "as it was.");
    EXPECT_TRUE(fs::is_directory(Packages() + "/Stuck.dat/inside"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Packages()))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{CONTENT_OBJECT_PACKAGE, "Stuck", "Stuck.dat", "Trees",
                                              "Trees.dat", CONTENT_CHARACTER_PACKAGE}));
}

// The package and its header are written as one set: whichever fails, while it is written or
// while the two are put in place, every file of the packages folder stays as it was (a header an
// earlier build left, which a build without variables removes, too), and one message names the
// file and the reason.
TEST_F(BuildPackageTest, APackageAndItsHeaderAreWrittenBothOrNeither) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        int written;
    } cases[] = {
        {"Trees",
         {{"tree.zdo", "mesh"}, {"Tree.FM", kTreeDescription}, {"Rock.fm", kRockDescription}},
         2},
        {"Rocks", {{"rock.zdo", "mesh"}, {"rock.fm", "NAME: Rock\nLODBIAS: 1\n\n"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = MakeFolder(c.name, c.files);
        Build(folder);
        WriteFileBytes(folder + "/" + c.files[0].first, "changed since");
        const std::string header = folder + "/" + c.name + ".h";
        const std::string earlier = c.written == 1 ? kEarlierRocksHeader : Text(header);
        const std::string shown[] = {fs::canonical(Packages()).string() + "/" + c.name + ".dat",
                                     fs::canonical(folder).string() + "/" + c.name + ".h"};
        const auto reset = [&] {
            HeadlessReset();
            WriteFileBytes(header, earlier);
        };
        const auto nothingChanged = [&] {
            ASSERT_EQ(HeadlessBoxes().size(), 1u);
            EXPECT_EQ(HeadlessBoxes()[0].caption, "Build Package");
            bool named = false;
            for (const std::string& file : shown)
                for (const int error : {ENOSPC, EFBIG, EIO})
                    named = named || HeadlessBoxes()[0].text ==
                                         "Could not write " + file + ": " + strerror(error) +
                                             ". Nothing was changed: the package and its header "
                                             "stay as they were.";
            EXPECT_TRUE(named) << HeadlessBoxes()[0].text;
        };
        EXPECT_EQ(ExpectAllOrNone(
                      {Packages()}, reset, [&] { Build(folder); }, nothingChanged),
                  c.written);
        ExpectKeptOldFilesAreNamed(
            reset, [&] { Build(folder); }, HeadlessBoxTexts);
    }
}

// A package that holds entries the folder does not have, found in any case (NATURE.DAT for the
// folder NATURE.v2, whose package is NATURE.dat), is replaced only when the user says so: the
// question names the package, how many entries it would lose and the first of them. No leaves
// every file as it was; Yes builds the package in its place. Every message names the package as
// the folder has it.
TEST_F(BuildPackageTest, APackageThatWouldLoseEntriesIsReplacedOnlyWhenTheUserSaysSo) {
    const std::string folder =
        MakeFolder("NATURE.v2", {{"crate.zdo", "crate mesh"}, {"crate.fm", "NAME: Crate\n\n"}});
    // The test's own NATURE.DAT in place of the build's, which the start folder links.
    fs::remove(Packages() + "/NATURE.DAT");
    const std::string package = fs::canonical(Packages()).string() + "/NATURE.DAT";
    const struct {
        std::vector<std::string> entries;
        std::string lost;
    } cases[] = {
        {{"PINE.ZDO", "BOULDER.ZDO", "CRATE.ZDO", "HUT.ZDO"},
         "3 entries that the folder " + fs::canonical(folder).string() +
             " does not have: PINE.ZDO, BOULDER.ZDO, HUT.ZDO.\n\nBuilding the package replaces "
             "it, and those entries are lost."},
        {{"PINE.ZDO"},
         "1 entry that the folder " + fs::canonical(folder).string() +
             " does not have: PINE.ZDO.\n\nBuilding the package replaces it, and "
             "that entry is lost."},
        {{"A.TGA", "B.TGA", "C.TGA", "D.TGA", "E.TGA", "F.TGA", "G.TGA"},
         "7 entries that the folder " + fs::canonical(folder).string() +
             " does not have: A.TGA, B.TGA, C.TGA, D.TGA, E.TGA and 2 more.\n\nBuilding the "
             "package replaces it, and those entries are lost."},
    };
    for (const auto& c : cases)
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(c.entries[0] + (answer == IDYES ? ": yes" : ": no"));
            JmxBuilder old;
            for (const std::string& entry : c.entries) old.Entry(entry, "bytes of " + entry);
            old.Save(package);
            ASSERT_NO_FATAL_FAILURE(BuildAnswering(folder, answer,
                                                   "The package " + package + " holds " + c.lost +
                                                       " Replace " + package + "?",
                                                   package));
            if (answer == IDNO) continue;
            EXPECT_EQ(Entries(package),
                      (std::vector<PackageEntry>{{"CRATE.ZDO", "crate mesh"},
                                                 {"CRATE.FM", "NAME: Crate\n\n"}}));
            EXPECT_FALSE(fs::exists(Packages() + "/NATURE.dat")) << "one package, in its case";
        }
    // A package whose every entry the folder has is rebuilt without a question.
    HeadlessReset();
    Build(folder);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{fs::canonical(Packages()).string() +
                                                   "/NATURE.DAT package created."});
}

// A file of the package's name that is no whole package (another file, or a package damaged) is
// replaced only when the user says so, and so is a file of the header's name that no build
// wrote: the question names the file as the folder has it. No leaves every file byte for byte;
// Yes builds the package and its header (or removes the header when no description declares
// variables) in their places.
TEST_F(BuildPackageTest, FilesOfThePackagesNamesThatNoBuildWroteAreReplacedOnlyWhenTheUserSaysSo) {
    const std::string folder =
        MakeFolder("NATURE", {{"crate.zdo", "crate mesh"}, {"crate.fm", "NAME: Crate\n\n"}});
    // The test's own NATURE.DAT in place of the build's, which the start folder links.
    fs::remove(Packages() + "/NATURE.DAT");
    const std::string package = fs::canonical(Packages()).string() + "/NATURE.DAT";
    const std::string header = fs::canonical(folder).string() + "/NATURE.H";
    // A whole package of the entries the folder has, which the build replaces without a question.
    JmxBuilder whole;
    whole.Entry("CRATE.ZDO", "old crate mesh").Entry("CRATE.FM", "NAME: Crate\n\n");
    const std::string wholeBytes(whole.bytes.begin(), whole.bytes.end());
    const std::string packageQuestion =
        "The file " + package +
        " is no package the editor can read: a damaged package, or another file of the "
        "package's name.\n\nBuilding the package replaces it, and what it holds is lost. "
        "Replace " +
        package + "?";
    const std::string headerQuestion =
        "The file " + header +
        " is no header that Build Package wrote.\n\nBuilding the package writes its header in "
        "its place, or removes it when no description declares variables, and what it holds is "
        "lost. Replace " +
        header + "?";
    const struct {
        const char* what;
        std::string file; // NATURE.DAT, or NATURE.H when header is set
        bool header;
        std::string description; // of crate.fm
    } cases[] = {
        {"a text file", "notes on the nature package\n", false, "NAME: Crate\n\n"},
        {"an empty file", "", false, "NAME: Crate\n\n"},
        {"shorter than a package's header", wholeBytes.substr(0, 10), false, "NAME: Crate\n\n"},
        {"a package cut short", wholeBytes.substr(0, wholeBytes.size() - 3), false,
         "NAME: Crate\n\n"},
        {"a package with bytes after its last entry", wholeBytes + "more", false,
         "NAME: Crate\n\n"},
        {"a header of the user's, replaced", "// my own declarations\n", true,
         "NAME: Crate\nINTEGER: lid\n\n"},
        {"a header of the user's, removed", "#ifndef NATURE_H\n#define NATURE_H\n#endif\n", true,
         "NAME: Crate\n\n"},
    };
    for (const auto& c : cases)
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(c.what) + (answer == IDYES ? ": yes" : ": no"));
            fs::remove(Packages() + "/NATURE.DAT");
            fs::remove(folder + "/NATURE.H");
            WriteFileBytes(folder + "/crate.fm", c.description);
            if (c.header) {
                whole.Save(package);
                WriteFileBytes(folder + "/NATURE.H", c.file);
            } else {
                WriteFileBytes(package, c.file);
            }
            ASSERT_NO_FATAL_FAILURE(BuildAnswering(
                folder, answer, c.header ? headerQuestion : packageQuestion, package));
            if (answer == IDNO) continue;
            EXPECT_EQ(Entries(package), (std::vector<PackageEntry>{{"CRATE.ZDO", "crate mesh"},
                                                                   {"CRATE.FM", c.description}}));
            EXPECT_FALSE(fs::exists(Packages() + "/NATURE.dat")) << "one package, in its case";
            if (c.header && c.description.find("INTEGER") != std::string::npos)
                EXPECT_EQ(Text(folder + "/NATURE.H").rfind("#ifndef _NATURE_H_\n", 0), 0u);
            else
                EXPECT_FALSE(fs::exists(folder + "/NATURE.H"));
        }
}

// NAME.h may be a link the user made (into the game's own include folder, say): the build writes
// the header through it, and once no description declares variables the header the link names
// goes and the link stays, so that the game no longer reads a stale header and the next build
// with variables writes it there again. A relative and an absolute link, and a link to a link.
TEST_F(BuildPackageTest, AHeaderThatIsALinkIsWrittenAndRemovedWhereTheLinkLeads) {
    const std::string folder = MakeFolder("Rocks", {{"rock.zdo", "mesh"}});
    const std::string include = startFolder + "/game/include";
    const std::string package = fs::canonical(Packages()).string() + "/Rocks.dat package created.";
    const struct {
        const char* what;
        fs::path link;      // Rocks.h in the package folder
        std::string second; // a link in the include folder that the first names, or empty
    } cases[] = {
        {"a relative link", "../../game/include/Rocks.h", ""},
        {"an absolute link", include + "/Rocks.h", ""},
        {"a link to a link", include + "/current.h", "Rocks.h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(include);
        fs::create_directories(include);
        fs::remove(folder + "/Rocks.h");
        fs::create_symlink(c.link, folder + "/Rocks.h");
        if (!c.second.empty()) fs::create_symlink(c.second, include + "/current.h");
        const auto linksStay = [&] {
            EXPECT_TRUE(fs::is_symlink(folder + "/Rocks.h"));
            EXPECT_EQ(fs::read_symlink(folder + "/Rocks.h"), c.link);
            if (!c.second.empty()) {
                EXPECT_EQ(fs::read_symlink(include + "/current.h"), c.second);
            }
        };
        for (const bool variables : {true, false, true}) {
            SCOPED_TRACE(variables ? "with variables" : "without variables");
            WriteFileBytes(folder + "/rock.fm",
                           variables ? "NAME: Rock\nFLOAT: weight\n\n" : "NAME: Rock\n\n");
            HeadlessReset();
            Build(folder);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{package});
            linksStay();
            if (variables) {
                EXPECT_NE(Text(include + "/Rocks.h").find("} Rock_Data;"), std::string::npos);
            } else {
                EXPECT_FALSE(fs::exists(include + "/Rocks.h")) << "the header the link names goes";
                EXPECT_FALSE(fs::exists(folder + "/Rocks.h")) << "nothing is read through it";
            }
            // Nothing else is left beside the header, such as the old one under another name.
            std::vector<std::string> there;
            for (const auto& entry : fs::directory_iterator(include))
                there.push_back(entry.path().filename());
            std::sort(there.begin(), there.end());
            std::vector<std::string> expected;
            if (!c.second.empty()) expected.push_back("current.h");
            if (variables) expected.insert(expected.begin(), "Rocks.h");
            EXPECT_EQ(there, expected);
        }
    }
}

// The old header that a build without variables removes through a link goes with the package:
// whichever file fails, while it is written or put in place, the header the link names stays as
// it was, and so does the link.
TEST_F(BuildPackageTest, AHeaderRemovedThroughALinkGoesOnlyWithThePackage) {
    const std::string folder =
        MakeFolder("Rocks", {{"rock.zdo", "mesh"}, {"rock.fm", "NAME: Rock\nLODBIAS: 1\n\n"}});
    const std::string include = startFolder + "/include";
    fs::create_directories(include);
    fs::create_symlink("../../include/Rocks.h", folder + "/Rocks.h");
    const auto reset = [&] {
        HeadlessReset();
        WriteFileBytes(include + "/Rocks.h", kEarlierRocksHeader);
    };
    const auto nothingChanged = [&] {
        ASSERT_EQ(HeadlessBoxes().size(), 1u);
        EXPECT_NE(HeadlessBoxes()[0].text.find(
                      "Nothing was changed: the package and its header stay as they were."),
                  std::string::npos)
            << HeadlessBoxes()[0].text;
    };
    EXPECT_EQ(ExpectAllOrNone(
                  {Packages(), include}, reset, [&] { Build(folder); }, nothingChanged),
              1);
    reset();
    Build(folder);
    EXPECT_FALSE(fs::exists(include + "/Rocks.h"));
    EXPECT_TRUE(fs::is_symlink(folder + "/Rocks.h"));
    EXPECT_TRUE(fs::is_empty(include));
}

// A package or header reached through a link onto another disk that is full or mounted read-only
// is named by the file on that disk, where the bytes cannot go, with that disk's reason (a disk
// mounted read-only is no read-only file), and nothing changes on either disk: the package lies
// beside its folder through the link, and the header of Rocks inside its folder.
TEST_F(BuildPackageTest, AFullOrReadOnlyDiskBehindALinkIsNamedByTheFileOnIt) {
    SecondDisk disk(startFolder + ".disk");
    if (!disk.why.empty()) GTEST_SKIP() << disk.why;
    const std::string there = fs::canonical(disk.folder).string();
    // The test's own link in place of the build's package, which the start folder links.
    fs::remove(Packages() + "/NATURE.DAT");
    fs::create_symlink(disk.folder + "/NATURE.DAT", Packages() + "/NATURE.DAT");
    // More than a write's buffer, so that the disk refuses the package while it is written.
    MakeFolder("NATURE",
               {{"big.tga", std::string(64 << 10, 'x')}, {"crate.fm", "NAME: Crate\n\n"}});
    const std::string rocks = MakeFolder("Rocks", {{"rock.zdo", "mesh"}});
    fs::create_symlink(disk.folder + "/Rocks.h", rocks + "/Rocks.h");
    const std::string withVariables = "NAME: Rock\nFLOAT: weight\n\n";
    const std::string nothing =
        ". Nothing was changed: the package and its header stay as they were.";
    const struct {
        const char* what;
        const char* folder;
        std::string description; // of rock.fm
        bool readOnly;           // else full
        std::string said;
    } cases[] = {
        {"a package on a full disk", "NATURE", "", false,
         "Could not write " + there + "/NATURE.DAT: " + strerror(ENOSPC) + nothing},
        {"a header on a full disk", "Rocks", withVariables, false,
         "Could not write " + there + "/Rocks.h: " + strerror(ENOSPC) + nothing},
        {"a package on a read-only disk", "NATURE", "", true,
         "Could not write " + there +
             "/NATURE.DAT: the disk is read-only. The old package stays as it was."},
        {"a header on a read-only disk", "Rocks", withVariables, true,
         "Could not write " + there +
             "/Rocks.h: the disk is read-only. The package and its header stay as they were."},
        {"a header to remove on a read-only disk", "Rocks", "NAME: Rock\n\n", true,
         "Could not write " + there +
             "/Rocks.h: the disk is read-only. The package and its header stay as they were."},
    };
    ASSERT_TRUE(disk.Fill());
    bool readOnly = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.readOnly && !readOnly) {
            disk.Free();
            WriteFileBytes(disk.folder + "/Rocks.h", kEarlierRocksHeader);
            ASSERT_TRUE(disk.MakeReadOnly()) << strerror(errno);
            readOnly = true;
        }
        if (!c.description.empty()) WriteFileBytes(rocks + "/rock.fm", c.description);
        const auto before = FilesUnder(Packages());
        const auto onDisk = FilesUnder(disk.folder);
        HeadlessReset();
        Build(Packages() + "/" + c.folder);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.said});
        EXPECT_EQ(ChangedFiles(before, FilesUnder(Packages())), "");
        EXPECT_EQ(ChangedFiles(onDisk, FilesUnder(disk.folder)), "");
    }
}

TEST_F(BuildPackageTest, ARootFolderOrNoFolderBuildsNothing) {
    // A cancelled choice leaves no folder, and the dialog no longer shows the one chosen before:
    // Build Package then builds nothing and says what to do first.
    snprintf(terrainEditor.packageFolder, sizeof terrainEditor.packageFolder, "%s",
             (Packages() + "/Trees").c_str());
    HeadlessCancelNextFolder();
    HeadlessScriptDialog(IDD_BUILD_PACKAGE,
                         {HeadlessStep::Call([](HWND dialog) {
                              EXPECT_NE(HeadlessReadControl(dialog, IDC_PACKAGE_FOLDER).text, "");
                          }),
                          HeadlessStep::ClickOn(IDC_CHOOSE_PACKAGE_FOLDER),
                          HeadlessStep::Call([](HWND dialog) {
                              EXPECT_EQ(HeadlessReadControl(dialog, IDC_PACKAGE_FOLDER).text, "");
                          }),
                          HeadlessStep::ClickOn(IDC_BUILD_PACKAGE), HeadlessStep::PressOk()});
    Command(IDM_BUILD_PACKAGE);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("Choose the folder to pack"), std::string::npos)
        << HeadlessBoxes()[0].text;
    EXPECT_EQ(terrainEditor.packageFolder[0], 0);
    EXPECT_FALSE(fs::exists(Packages() + "/Trees.dat"));

    Build("/");
    ASSERT_EQ(HeadlessBoxes().size(), 2u);
    EXPECT_NE(HeadlessBoxes()[1].text.find("cannot be packed"), std::string::npos);
    EXPECT_FALSE(fs::exists("/.dat"));
}

class PackageManagerTest : public BuildPackageTest {
  protected:
    // Opens the Package Manager with these steps.
    void Manage(std::vector<HeadlessStep> steps) {
        HeadlessScriptDialog(IDD_PACKAGE_MANAGER, std::move(steps));
        Command(IDM_PACKAGE_MANAGER);
    }
    static HeadlessStep ListIs(std::vector<std::string> lines, int selection) {
        return HeadlessStep::Call([lines, selection](HWND dialog) {
            const HeadlessControl list = HeadlessReadControl(dialog, IDC_PACKAGE_LIST);
            EXPECT_EQ(list.items, lines);
            EXPECT_EQ(list.selection, selection);
        });
    }
};

// A package is listed and saved with its name as the file has it; the same file named in another
// case is listed already.
TEST_F(PackageManagerTest, PackagesAreAddedOnceFromThePackagesFolderAndRemoved) {
    Build(MakeFolder("Trees", {{"Tree.FM", kTreeDescription}}));
    Build(MakeFolder("Rocks", {{"Rock.fm", kRockDescription}}));
    HeadlessReset();
    HeadlessAnswerNextChooser(Packages() + "/Trees.dat");
    HeadlessAnswerNextChooser(Packages() + "/trees.dat");
    HeadlessAnswerNextChooser(Packages() + "/Rocks.dat");
    Manage({ListIs({}, -1), HeadlessStep::ClickOn(IDC_ADD_PACKAGE),
            HeadlessStep::ClickOn(IDC_ADD_PACKAGE), HeadlessStep::ClickOn(IDC_ADD_PACKAGE),
            ListIs({"Trees.dat", "Rocks.dat"}, -1), HeadlessStep::SelectIndex(IDC_PACKAGE_LIST, 0),
            HeadlessStep::ClickOn(IDC_REMOVE_PACKAGE), ListIs({"Rocks.dat"}, 0),
            HeadlessStep::PressOk()});
    ASSERT_EQ(HeadlessChoosers().size(), 3u);
    EXPECT_EQ(HeadlessChoosers()[0].title, "Add Package File");
    EXPECT_EQ(HeadlessChoosers()[0].initialName, "*.dat");
    EXPECT_EQ(HeadlessChoosers()[0].filters.size(), 3u);
    EXPECT_EQ(levelSettings.packageCount, 1);
    EXPECT_STREQ(levelSettings.packages[0], "Rocks.dat");
    std::vector<uint8_t> saved;
    ASSERT_TRUE(WriteLevelFileData(&saved));
    const std::string file(saved.begin(), saved.end());
    EXPECT_NE(file.find(std::string("Rocks.dat\0", 10)), std::string::npos);
    EXPECT_EQ(file.find("ROCKS.DAT"), std::string::npos);
    // Both packages were loaded when added, the second Trees once only.
    std::vector<std::string> types;
    for (OBJECT_TYPE* type = objectTypeList; type; type = type->next) types.push_back(type->name);
    EXPECT_EQ(types, (std::vector<std::string>{"Tree", "Rock"}));
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// A package that gives the level no object types is not kept in its list, and the user hears
// why: bytes that are no package, a package without descriptions, and one whose types the level
// has already.
TEST_F(PackageManagerTest, APackageThatGivesNoTypesIsRefused) {
    Build(MakeFolder("Trees", {{"Tree.FM", kTreeDescription}}));
    Build(MakeFolder("Bare", {{"stone.tga", "picture"}}));
    fs::copy_file(Packages() + "/Trees.dat", Packages() + "/Again.dat");
    std::string junk(3000, '\0');
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = (char)(i * 7919 % 251);
    WriteFileBytes(Packages() + "/Junk.dat", junk);
    HeadlessReset();
    for (const char* file : {"Trees.dat", "Junk.dat", "Bare.dat", "Again.dat"})
        HeadlessAnswerNextChooser(Packages() + "/" + file);
    Manage({HeadlessStep::ClickOn(IDC_ADD_PACKAGE), HeadlessStep::ClickOn(IDC_ADD_PACKAGE),
            HeadlessStep::ClickOn(IDC_ADD_PACKAGE), HeadlessStep::ClickOn(IDC_ADD_PACKAGE),
            ListIs({"Trees.dat"}, -1), HeadlessStep::PressOk()});
    const char* refused[] = {"Junk.dat", "Bare.dat", "Again.dat"};
    ASSERT_EQ(HeadlessBoxes().size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const char* name = refused[k];
        EXPECT_EQ(HeadlessBoxes()[k].text.find(name), 0u) << HeadlessBoxes()[k].text;
        EXPECT_NE(HeadlessBoxes()[k].text.find("gives the level no object types"),
                  std::string::npos)
            << HeadlessBoxes()[k].text;
    }
    ASSERT_EQ(levelSettings.packageCount, 1);
    EXPECT_STREQ(levelSettings.packages[0], "Trees.dat");
}

TEST_F(PackageManagerTest, APackageOutsideThePackagesFolderOrBeyondTheListIsRefused) {
    Build(MakeFolder("Trees", {{"Tree.FM", kTreeDescription}}));
    fs::copy_file(Packages() + "/Trees.dat", startFolder + "/Elsewhere.dat");
    HeadlessReset();
    HeadlessAnswerNextChooser(startFolder + "/Elsewhere.dat");
    Manage({HeadlessStep::ClickOn(IDC_ADD_PACKAGE), ListIs({}, -1), HeadlessStep::PressOk()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("not in the packages folder"), std::string::npos);
    EXPECT_EQ(levelSettings.packageCount, 0);
    EXPECT_EQ(objectTypeList, nullptr);

    // A full list takes no more, and no chooser opens.
    for (int i = 0; i < LEVEL_MAX_PACKAGES; ++i)
        snprintf(levelSettings.packages[i], sizeof levelSettings.packages[i], "P%d.DAT", i);
    levelSettings.packageCount = LEVEL_MAX_PACKAGES;
    HeadlessReset();
    Manage({HeadlessStep::ClickOn(IDC_ADD_PACKAGE), HeadlessStep::PressOk()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("512"), std::string::npos);
    EXPECT_TRUE(HeadlessChoosers().empty());
    EXPECT_EQ(levelSettings.packageCount, LEVEL_MAX_PACKAGES);
}

} // namespace
