// Resolver, path helpers and find-file listings against a small tree built in the test folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/files.h"
#include "zdtest/folder_opens.h"
#include "zdtest/test_folder.h"

namespace fs = std::filesystem;

namespace {

// Creates the missing parent folders first, and writes in binary so the file holds exactly the
// given bytes.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file in binary; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rebuilds the same small tree for every test.
class ResolverTest : public testing::Test {
  protected:
    void SetUp() override {
        root = fs::path(TestFolder()) / "tree";
        // Clears what earlier tests left behind, such as Out or New.Tga, so listings start from
        // the same tree.
        fs::remove_all(root);
        WriteFile(root / "Data" / "Textures" / "Rock.TGA", "rock");
        WriteFile(root / "Data" / "Textures" / "grass.tga", "grass");
        // Shares its name with grass.tga except for case, so both must exist side by side for the
        // tie rules to be tested.
        WriteFile(root / "Data" / "Textures" / "GRASS.tga", "GRASS");
        WriteFile(root / "Data" / "Textures" / "sky.jpg", "sky");
        WriteFile(root / "Data" / "readme", "text");
        // An empty folder, so that listings include a directory entry.
        fs::create_directories(root / "Data" / "Empty");
    }
    fs::path root;
};

TEST_F(ResolverTest, ResolvesWindowsNamesToExistingFiles) {
    const std::string r = root.string();
    // Sibling folders whose names differ only in case, each with a file of one name.
    WriteFile(root / "Data" / "Proj" / "cube.cpj", "Proj");
    WriteFile(root / "Data" / "proj" / "cube.cpj", "proj");
    // Per path part: an exact name wins, otherwise the first case-insensitive match in listing
    // order (upper case first on ties), and a missing part is kept as typed along with the rest. A
    // drive prefix is dropped, backslashes become slashes, doubled separators collapse, and a
    // trailing separator stays.
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {r + "/Data/Textures/Rock.TGA", r + "/Data/Textures/Rock.TGA"},           // exact
        {r + "\\Data\\Textures\\Rock.TGA", r + "/Data/Textures/Rock.TGA"},        // backslashes
        {"C:" + r + "\\data\\TEXTURES\\rock.tga", r + "/Data/Textures/Rock.TGA"}, // drive, case
        {"c:" + r + "/DATA/textures/ROCK.tga", r + "/Data/Textures/Rock.TGA"},
        {r + "/data/textures/GRASS.tga", r + "/Data/Textures/GRASS.tga"}, // exact part wins
        {r + "/data/textures/grass.tga", r + "/Data/Textures/grass.tga"},
        {r + "/data/textures/Grass.TGA", r + "/Data/Textures/GRASS.tga"}, // first in order
        {r + "/data/Missing/rock.tga", r + "/Data/Missing/rock.tga"},     // missing part kept
        {r + "/data/textures/", r + "/Data/Textures/"},
        {r + "\\DATA\\\\Empty", r + "/Data/Empty"},             // doubled separator
        {r + "/data/proj/cube.cpj", r + "/Data/proj/cube.cpj"}, // exact folder wins
        {r + "/data/Proj/CUBE.cpj", r + "/Data/Proj/cube.cpj"},
        {r + "/data/PROJ/cube.cpj", r + "/Data/Proj/cube.cpj"}, // first in order
    };
    // Each case is checked on its own, so one wrong result does not hide the others.
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.input.c_str()), c.expected) << c.input;
}

TEST_F(ResolverTest, RelativeNamesResolveFromTheCurrentFolder) {
    // "DATA" resolves to Data, so relative lookups below start there and their results stay
    // relative.
    ASSERT_EQ(_chdir((root.string() + "\\DATA").c_str()), 0);
    EXPECT_EQ(ResolvePath("textures\\ROCK.tga"), "Textures/Rock.TGA");
    // The drive prefix is dropped even with no separator after it, leaving "README", which
    // resolves to readme.
    EXPECT_EQ(ResolvePath("C:README"), "readme");
    FILE* f = ZdFileOpen("TEXTURES\\SKY.JPG", "rb");
    ASSERT_NE(f, nullptr);
    char text[8] = {};
    // Only the 3 bytes of "sky" are read. The buffer was zero-filled, so it is still a terminated
    // string.
    EXPECT_EQ(fread(text, 1, sizeof(text), f), 3u);
    fclose(f);
    EXPECT_STREQ(text, "sky");
    EXPECT_TRUE(PathExists("Textures\\rock.tga"));
    EXPECT_FALSE(PathExists("Textures\\stone.tga"));
    // Moves back to the test folder so later tests see the usual current folder.
    ASSERT_EQ(_chdir(TestFolder().c_str()), 0);
}

TEST_F(ResolverTest, WritingANewFileKeepsItsNameInAnExistingFolder) {
    // Data and Textures exist in another case and resolve to them, while the new file keeps the
    // name New.Tga as typed.
    std::string path = root.string() + "\\DATA\\textures\\New.Tga";
    FILE* f = ZdFileOpen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("new", f);
    fclose(f);
    EXPECT_EQ(ReadFile((root / "Data" / "Textures" / "New.Tga").string()), "new");
}

// Each pattern is checked against both ListMatchingNames and FindFirstFile/FindNextFile. Matching
// ignores case, and "*.*" also matches names without a dot, such as Empty and readme.
TEST_F(ResolverTest, WildcardListingIsSortedAndCaseInsensitive) {
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"\\Data\\Textures\\*.TGA", {"GRASS.tga", "grass.tga", "Rock.TGA"}},
        {"/data/textures/*", {"GRASS.tga", "grass.tga", "Rock.TGA", "sky.jpg"}},
        {"/DATA/*.*", {"Empty", "readme", "Textures"}},
        {"/data/textures/?ky.JPG", {"sky.jpg"}},
        {"/data/textures/*.bmp", {}},
        {"/data/nowhere/*", {}},
    };
    for (const Case& c : cases) {
        std::string pattern = root.string() + c.pattern;
        EXPECT_EQ(ListMatchingNames(pattern.c_str()), c.names) << c.pattern;

        std::vector<std::string> found;
        WIN32_FIND_DATA data;
        HANDLE h = FindFirstFile(pattern.c_str(), &data);
        // A folder that is missing or has no match gives INVALID_HANDLE_VALUE, which leaves found
        // empty.
        if (h != INVALID_HANDLE_VALUE) {
            do found.push_back(data.cFileName);
            while (FindNextFile(h, &data));
            FindClose(h);
        }
        EXPECT_EQ(found, c.names) << c.pattern;
    }
}

TEST_F(ResolverTest, FindDataCarriesAttributesAndSize) {
    WIN32_FIND_DATA data;
    std::string pattern = root.string() + "\\data\\*";
    HANDLE h = FindFirstFile(pattern.c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Empty sorts first and is marked as a directory. readme follows, with the size of its 4 bytes
    // of "text".
    EXPECT_STREQ(data.cFileName, "Empty");
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(FindNextFile(h, &data));
    EXPECT_STREQ(data.cFileName, "readme");
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(data.nFileSizeLow, 4u);
    FindClose(h);
}

TEST_F(ResolverTest, FileOperationsGoThroughTheResolver) {
    std::string r = root.string();
    EXPECT_EQ(GetFileAttributes((r + "\\DATA").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes((r + "\\DATA\\nothing").c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_TRUE(CreateDirectory((r + "\\DATA\\Out").c_str(), nullptr));
    // Fails because the name resolves to the Out folder created just above.
    EXPECT_FALSE(CreateDirectory((r + "\\data\\out").c_str(), nullptr)); // exists in another case

    EXPECT_TRUE(
        CopyFile((r + "\\data\\README").c_str(), (r + "\\data\\out\\copy.txt").c_str(), TRUE));
    EXPECT_EQ(ReadFile(r + "/Data/Out/copy.txt"), "text");
    EXPECT_FALSE(
        CopyFile((r + "\\data\\README").c_str(), (r + "\\data\\out\\copy.txt").c_str(), TRUE));
    EXPECT_FALSE(CopyFile((r + "\\data\\none").c_str(), (r + "\\data\\out\\x").c_str(), FALSE));

    EXPECT_TRUE(
        MoveFile((r + "\\data\\out\\COPY.TXT").c_str(), (r + "\\data\\out\\moved").c_str()));
    EXPECT_FALSE(PathExists((r + "/Data/Out/copy.txt").c_str()));
    // Fails because the target moved already exists.
    EXPECT_FALSE(MoveFile((r + "\\data\\readme").c_str(), (r + "\\data\\out\\moved").c_str()));

    EXPECT_TRUE(DeleteFile((r + "\\data\\out\\MOVED").c_str()));
    // A second delete finds nothing, and DeleteFile refuses a folder.
    EXPECT_FALSE(DeleteFile((r + "\\data\\out\\MOVED").c_str()));
    EXPECT_FALSE(DeleteFile((r + "\\data\\out").c_str()));
}

// A held folder answers every lookup as the folder itself does, from the one read that began the
// hold; names made meanwhile are seen once it is given back.
TEST_F(ResolverTest, AHeldFolderAnswersAsTheFolderFromOneRead) {
    const std::string r = root.string(), textures = r + "/Data/Textures";
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {r + "/data/textures/GRASS.tga", textures + "/GRASS.tga"}, // the exact name first
        {r + "/data/textures/grass.tga", textures + "/grass.tga"},
        {r + "/data/textures/Grass.TGA", textures + "/GRASS.tga"}, // then the first in order
        {r + "/DATA/TEXTURES/rock.tga", textures + "/Rock.TGA"},
        {r + "/data/textures/stone.tga", textures + "/stone.tga"}, // missing: kept
        {r + "/data/textures/rock.tga/x", textures + "/Rock.TGA/x"},
        {"ROCK.tga", "Rock.TGA"}, // from the current folder
        {"Sky.Jpg", "sky.jpg"},
        {"..\\EMPTY", "../Empty"},
    };
    ASSERT_EQ(_chdir(textures.c_str()), 0);
    // Count the reads of each folder. The totals below show one read of each while held, then two
    // for the two lookups after release.
    FolderOpens opens(textures), dataOpens(r + "/Data");
    {
        // Holds the current folder, Textures, and its parent, Data, so lookups in both are served
        // from the held listings.
        ZdHeldFolder held(".");
        ZdHeldFolder data("..");
        ASSERT_NE(held.listing, nullptr);
        ASSERT_NE(data.listing, nullptr);
        // Three rounds still cost one read of each folder, since every answer comes from the held
        // listing.
        for (int round = 0; round < 3; ++round)
            for (const auto& c : cases)
                EXPECT_EQ(ResolvePath(c.input.c_str()), c.expected) << c.input;
        EXPECT_EQ(ListMatchingNames("*.TGA"),
                  (std::vector<std::string>{"GRASS.tga", "grass.tga", "Rock.TGA"}));
        EXPECT_EQ(ListMatchingNames("../*"),
                  (std::vector<std::string>{"Empty", "readme", "Textures"}));
        // A file made while the folder is held is not seen, so "stone.tga" is kept as typed.
        WriteFile(root / "Data" / "Textures" / "Stone.tga", "stone");
        EXPECT_EQ(ResolvePath("stone.tga"), "stone.tga");
        EXPECT_EQ(opens.Take(), 1);
        EXPECT_EQ(dataOpens.Take(), 1);
    }
    // Once the holds are released, a fresh read finds Stone.tga, and the listing holds four .tga
    // names.
    EXPECT_EQ(ResolvePath("stone.tga"), "Stone.tga");
    EXPECT_EQ(ListMatchingNames("*.tga").size(), 4u);
    EXPECT_EQ(opens.Take(), 2);
    // A folder that is not there holds nothing, and does not stop lookups.
    EXPECT_EQ(ZdHoldFolderListing((r + "/nowhere").c_str()), nullptr);
    EXPECT_EQ(ResolvePath("ROCK.tga"), "Rock.TGA");
    ASSERT_EQ(_chdir(TestFolder().c_str()), 0);
}

// The drive is split off only as a letter with a colon. The dir runs up to the last separator of
// either kind, and the ext starts at the last dot of the name, so the dot in "level.v1" is ignored
// and ".hidden" is all ext.
TEST(SplitPath, SplitsWindowsAndLinuxPaths) {
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    } cases[] = {
        {"C:\\Games\\Data\\rock.tga", "C:", "\\Games\\Data\\", "rock", ".tga"},
        {"d:relative\\file", "d:", "relative\\", "file", ""},
        {"/home/artist/level.v1/terrain.lvl", "", "/home/artist/level.v1/", "terrain", ".lvl"},
        {"/home/artist/level.v1/README", "", "/home/artist/level.v1/", "README", ""},
        {"mixed/dir\\name.tar.gz", "", "mixed/dir\\", "name.tar", ".gz"},
        {"plain", "", "", "plain", ""},
        {".hidden", "", "", "", ".hidden"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char fname[_MAX_FNAME];
    _splitpath("C:\\a\\b.c", nullptr, nullptr, fname, nullptr); // unwanted parts may be null
    EXPECT_STREQ(fname, "b");
}

// Adds the colon after a drive letter, a separator after a dir lacking one, and a dot before an
// ext. Null parts are skipped.
TEST(MakePath, JoinsPartsAddingMissingSeparators) {
    struct Case {
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"C", "\\Games", "rock", "tga", "C:\\Games\\rock.tga"},
        {"C:", "\\Games\\", "rock", ".tga", "C:\\Games\\rock.tga"},
        {"", "/home/artist", "level", "lvl", "/home/artist/level.lvl"},
        {nullptr, nullptr, "name", nullptr, "name"},
    };
    for (const Case& c : cases) {
        char path[_MAX_PATH];
        _makepath(path, c.drive, c.dir, c.fname, c.ext);
        EXPECT_STREQ(path, c.expected);
    }
}

TEST(StringHelpers, CompareAndConvertWithoutRegardToCase) {
    EXPECT_EQ(_stricmp("Rock.TGA", "rock.tga"), 0);
    EXPECT_LT(_stricmp("apple", "Banana"), 0);
    EXPECT_GT(_stricmp("rocks", "ROCK"), 0);
    // The first 8 characters, "terrain.", match; the 9th compares 'l' with 'J' and differs.
    EXPECT_EQ(_strnicmp("TERRAIN.lvl", "terrain.JPG", 8), 0);
    EXPECT_NE(_strnicmp("TERRAIN.lvl", "terrain.JPG", 9), 0);
    char a[] = "Mixed Case 1";
    // Converts in place and returns the same buffer, so the second call sees the upper-case text.
    EXPECT_STREQ(_strupr(a), "MIXED CASE 1");
    EXPECT_STREQ(_strlwr(a), "mixed case 1");
}

TEST(CurrentFolder, DriveAndFolderQueries) {
    char buffer[_MAX_PATH];
    ASSERT_NE(_getcwd(buffer, sizeof(buffer)), nullptr);
    EXPECT_EQ(std::string(buffer), fs::current_path().string());
    // A 2-byte buffer cannot hold the path, so nullptr is returned. With a null buffer the path is
    // allocated and must be freed.
    EXPECT_EQ(_getcwd(buffer, 2), nullptr); // too small
    char* owned = _getcwd(nullptr, 0);
    ASSERT_NE(owned, nullptr);
    EXPECT_STREQ(owned, buffer);
    free(owned);
    // Drive 3 is C: in CRT drive numbering.
    EXPECT_EQ(_getdrive(), 3);
    EXPECT_EQ(_chdrive(3), 0);
    EXPECT_NE(_getdcwd(0, buffer, sizeof(buffer)), nullptr);
    // Failure is reported as -1.
    EXPECT_EQ(_chdir("no such folder"), -1);
    EXPECT_FALSE(ZdExecutableFolder().empty());
}

} // namespace
