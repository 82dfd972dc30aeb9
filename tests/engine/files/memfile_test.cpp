// Memory files: reads, getc, seek, gets, and where the content comes from (disk or library).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "engine/files/memfile.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/library_fixture.h"

namespace {

class MemFileTest : public LibraryTest {
  protected:
    // Writes the content to content.bin and opens it from disk; no library is open in these tests.
    ZD_MEMFILE* OpenText(std::string_view content) {
        WriteFileBytes("content.bin", content);
        ZD_MEMFILE* file = ZD_MemFileOpen("content.bin");
        EXPECT_NE(file, nullptr);
        return file;
    }
    // Uses size rather than a terminator, so zero bytes in the content survive.
    static std::string Content(ZD_MEMFILE* file) { return std::string(file->data, file->size); }
};

// Read returns bytes copied, not whole items. From position 5, a 4x3 read asks for 12 bytes and
// gets the 5 that are left. A size or count of 0 or below copies nothing. Products must be formed
// wider than 32 bits: 65536 x 65536 is 2^32, and 0x40000001 x 4 would shrink to 4. Each product is
// then clamped to the bytes remaining.
TEST_F(MemFileTest, ReadReturnsBytesCopiedClampedToWhatRemains) {
    struct Case {
        int32_t start, size, count, copied, position;
    } cases[] = {
        {0, 1, 4, 4, 4},           {5, 4, 3, 5, 10}, // 5 bytes left: 5 bytes, not 1 item
        {10, 1, 1, 0, 10},         {0, 0, 5, 0, 0},           {0, -1, 5, 0, 0},
        {0, 5, -1, 0, 0},          {0, 65536, 65536, 10, 10}, // 2^32 would wrap to 0 in 32 bits
        {3, INT32_MAX, 2, 7, 10},                             // would wrap negative in 32 bits
        {2, 0x40000001, 4, 8, 10},                            // would wrap to 4 in 32 bits
    };
    for (const Case& c : cases) {
        ZD_MEMFILE* file = OpenText("0123456789");
        ASSERT_NE(file, nullptr);
        ZD_MemFileSeek(file, c.start, ZD_SEEK_SET);
        char buffer[16] = {};
        EXPECT_EQ(ZD_MemFileRead(buffer, c.size, c.count, file), c.copied)
            << c.size << "x" << c.count;
        EXPECT_EQ(ZD_MemFileTell(file), c.position);
        // After a read, the current pointer must still equal data plus position.
        EXPECT_EQ(file->current, file->data + file->position);
        EXPECT_EQ(std::string(buffer, c.copied),
                  std::string("0123456789").substr(c.start, c.copied));
        ZD_MemFileClose(file);
    }
}

// Getc gives 0 both for a zero byte and at the end, where it does not move. Eof tells the two
// apart and turns 1 as soon as the last byte is read, not after a failed read.
TEST_F(MemFileTest, GetcReturnsZeroAtTheEndWithoutMovingAndEofTellsItFromAZeroByte) {
    ZD_MEMFILE* file = OpenText(std::string("A\0B", 3));
    ASSERT_NE(file, nullptr);
    struct Step {
        char c;
        int32_t eof, position;
    } steps[] = {{'A', 0, 1}, {0, 0, 2}, {'B', 1, 3}, {0, 1, 3}, {0, 1, 3}};
    for (const Step& step : steps) {
        EXPECT_EQ(ZD_MemFileGetc(file), step.c);
        EXPECT_EQ(ZD_MemFileEof(file), step.eof);
        EXPECT_EQ(ZD_MemFileTell(file), step.position);
    }
    ZD_MemFileClose(file);
}

// Each case starts from position 4. Results are clamped to 0..10 without overflow, even for
// INT32_MIN and INT32_MAX, and an unknown mode leaves the position alone.
TEST_F(MemFileTest, SeekModesStayWithinTheContent) {
    struct Case {
        int32_t offset, mode, position;
    } cases[] = {
        {3, ZD_SEEK_SET, 3},
        {3, ZD_SEEK_CUR, 7},
        {-2, ZD_SEEK_CUR, 2},
        {0, ZD_SEEK_END, 10},
        {-3, ZD_SEEK_END, 7},
        {20, ZD_SEEK_SET, 10},
        {-5, ZD_SEEK_SET, 0},
        {-20, ZD_SEEK_END, 0},
        {2, 3, 4}, // other modes: no move
        {INT32_MAX, ZD_SEEK_CUR, 10},
        {INT32_MIN, ZD_SEEK_CUR, 0},
        {INT32_MAX, ZD_SEEK_END, 10},
    };
    for (const Case& c : cases) {
        ZD_MEMFILE* file = OpenText("0123456789");
        ASSERT_NE(file, nullptr);
        ZD_MemFileSeek(file, 4, ZD_SEEK_SET);
        // Seek hands back the same file it was given.
        EXPECT_EQ(ZD_MemFileSeek(file, c.offset, c.mode), file);
        EXPECT_EQ(ZD_MemFileTell(file), c.position) << c.offset << " mode " << c.mode;
        // After the seek, getc must give the digit equal to the position, or 0 at the end.
        EXPECT_EQ(ZD_MemFileGetc(file), c.position < 10 ? (char)('0' + c.position) : 0);
        ZD_MemFileClose(file);
    }
}

// The count includes the terminator, so at most count - 1 characters are stored: "abcdef" with a
// count of 4 gives "abc" then "def". CR bytes are dropped, an LF or a zero byte ends the line, and
// calls at the end give "".
TEST_F(MemFileTest, GetsSplitsLinesOnLfDropsCrAndStaysWithinCount) {
    struct Case {
        std::string content;
        int32_t count;
        std::vector<std::string> lines; // successive calls
    } cases[] = {
        {"ab\r\ncd", 80, {"ab", "cd", "", ""}},
        {"ab\ncd\n", 80, {"ab", "cd", ""}},
        {"a\rb\n\nc", 80, {"ab", "", "c", ""}}, // a lone CR does not end the line
        {"abcdef\n", 4, {"abc", "def", ""}},    // the rest of a long line comes next
        {"ab\n", 2, {"a", "b", "", ""}},
        {std::string("a\0b", 3), 80, {"a", "b", ""}}, // a 0 byte ends the line
        {"", 80, {""}},
    };
    for (const Case& c : cases) {
        ZD_MEMFILE* file = OpenText(c.content);
        ASSERT_NE(file, nullptr);
        for (const std::string& expected : c.lines) {
            // Exactly count bytes on the heap, so a write past them is caught.
            std::vector<char> buffer(c.count, 'X');
            ZD_MemFileGets(buffer.data(), c.count, file);
            EXPECT_EQ(std::string(buffer.data()), expected) << "count " << c.count;
        }
        ZD_MemFileClose(file);
    }
}

// A count of 1 stores only the terminator and reads nothing. Counts of 0 and below write nothing
// at all, and the position stays 0 throughout.
TEST_F(MemFileTest, GetsWithCountBelowTwoIsSafe) {
    ZD_MEMFILE* file = OpenText("abc");
    ASSERT_NE(file, nullptr);
    char one[1] = {'X'};
    ZD_MemFileGets(one, 1, file);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(ZD_MemFileTell(file), 0);
    char none[1] = {'X'};
    ZD_MemFileGets(none, 0, file);
    ZD_MemFileGets(none, -5, file);
    EXPECT_EQ(none[0], 'X');
    EXPECT_EQ(ZD_MemFileTell(file), 0);
    ZD_MemFileClose(file);
}

// An empty file still opens: reads give 0 bytes and Eof is 1 at once.
TEST_F(MemFileTest, EmptyFileOpensAsZeroBytes) {
    ZD_MEMFILE* file = OpenText("");
    ASSERT_NE(file, nullptr);
    char buffer[4];
    EXPECT_EQ(file->size, 0);
    EXPECT_EQ(ZD_MemFileRead(buffer, 1, 4, file), 0);
    EXPECT_EQ(ZD_MemFileGetc(file), 0);
    EXPECT_EQ(ZD_MemFileEof(file), 1);
    ZD_MemFileClose(file);
}

// Missing files, folders and a null name all give null, and closing null does nothing.
TEST_F(MemFileTest, MissingFilesAndFoldersGiveNullAndCloseTakesNull) {
    mkdir("folder", 0755);
    EXPECT_EQ(ZD_MemFileOpen("missing.bin"), nullptr);
    EXPECT_EQ(ZD_MemFileOpen("folder"), nullptr);
    EXPECT_EQ(ZD_MemFileOpen(nullptr), nullptr);
    ZD_MemFileClose(nullptr);
}

TEST_F(MemFileTest, DiskNamesResolveWindowsStyle) {
    mkdir("Data", 0755);
    WriteFileBytes("Data/Mesh.ZDO", "mesh");
    // Backslashes act as folder separators and case is ignored when matching names on disk, so
    // data\MESH.zdo finds Data/Mesh.ZDO.
    ZD_MEMFILE* file = ZD_MemFileOpen("data\\MESH.zdo");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Content(file), "mesh");
    ZD_MemFileClose(file);
}

TEST_F(MemFileTest, WhileALibraryIsOpenOnlyItsEntriesOpen) {
    ZD_RegisterLibraryHandlers();
    JmxBuilder().Entry("HELLO.TXT", "from library").Save("pack.lib");
    WriteFileBytes("hello.txt", "from disk");
    WriteFileBytes("other.txt", "other from disk");

    // While a library is open, names are looked up only among its entries.
    ZD_OpenLibrary("pack.lib");
    ZD_MEMFILE* entry = ZD_MemFileOpen("hello.txt");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Content(entry), "from library");
    EXPECT_EQ(ZD_MemFileOpen("other.txt"), nullptr); // never the disk while a library is open
    ZD_CloseLibrary();

    // The entry's content is a copy: it outlives the library.
    EXPECT_EQ(Content(entry), "from library");
    ZD_MemFileClose(entry);
    // After closing, the same names come from disk again.
    for (auto [name, text] :
         {std::pair{"hello.txt", "from disk"}, {"other.txt", "other from disk"}}) {
        ZD_MEMFILE* file = ZD_MemFileOpen(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(Content(file), text);
        ZD_MemFileClose(file);
    }
}

TEST_F(MemFileTest, ShortDiskReadFails) {
    // A sysfs attribute states 4096 bytes and delivers a few: the read comes up short.
    const char* attribute = "/sys/devices/system/cpu/online";
    struct stat st;
    if (stat(attribute, &st) != 0 || st.st_size != 4096) GTEST_SKIP() << "no sysfs attribute";
    // The open must fail rather than return content shorter than the size stat reported.
    EXPECT_EQ(ZD_MemFileOpen(attribute), nullptr);
}

} // namespace
