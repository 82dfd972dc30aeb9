// JMX library reader: directory, lookups, entry reads, passwords and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/work_steps.h"
#include "engine/files/memfile.h"
#include "zdtest/folder_opens.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/library_fixture.h"

namespace {

using JmxLibraryTest = LibraryTest;

// Walks indices 0 up to the entry count. The 16-byte buffer holds a twelve-character name such as
// ABCDEFGH.IJK plus its terminator.
std::vector<std::string> EntryNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < JMX_LibraryEntryCount(); ++i) {
        char name[16];
        JMX_LibraryEntryName(i, name);
        names.push_back(name);
    }
    return names;
}

// The entry as lib2buf reads it, or "<null>".
std::string ReadEntry(const char* name) {
    // lib2buf gives null for a missing entry or a refused read, and that maps to the "<null>"
    // marker so cases can compare plain strings.
    char* buffer = lib2buf(name);
    if (!buffer) return "<null>";
    // The length comes from the directory size, not from a terminator, so a zero-byte entry gives
    // "" and embedded zero bytes are kept. The buffer is handed back with ZD_FREE.
    std::string content(buffer, JMX_LibraryEntrySize(name));
    ZD_FREE(buffer);
    return content;
}

// Names are stored upper-cased in file order, while size and read lookups match any case. An
// absent or null name gives size 0.
TEST_F(JmxLibraryTest, DirectoryListsEntriesInFileOrderUpperCased) {
    JmxBuilder()
        .Entry("TEXTURE.TGA", "pixel")
        .Entry("mesh.zdo", "mesh data")
        .Entry("ABCDEFGH.IJK", "twelve")
        .Save("objects.dat");
    // JMX_OpenLibrary is called directly, without the handler table, so the JMX_ calls below act
    // on the global jmxLibrary state it fills.
    JMX_OpenLibrary("objects.dat");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"TEXTURE.TGA", "MESH.ZDO", "ABCDEFGH.IJK"}));
    EXPECT_EQ(JMX_LibraryEntrySize("texture.tga"), 5);
    EXPECT_EQ(JMX_LibraryEntrySize("Mesh.Zdo"), 9);
    EXPECT_EQ(JMX_LibraryEntrySize("missing"), 0);
    EXPECT_EQ(JMX_LibraryEntrySize(nullptr), 0);
    EXPECT_EQ(ReadEntry("mesh.ZDO"), "mesh data");
    EXPECT_EQ(ReadEntry("abcdefgh.ijk"), "twelve");
    EXPECT_EQ(ReadEntry("missing"), "<null>");

    // The node offsets point right behind each 19-byte entry header.
    JMX_FindLibraryEntry("MESH.ZDO");
    EXPECT_EQ(jmxLibrary.entryFound, 1);
    // Worked offset: 21 bytes come before the first entry header. Then come TEXTURE.TGA's 19-byte
    // header and 5 data bytes, then MESH.ZDO's own 19-byte header, so its data starts at 64.
    EXPECT_EQ(jmxLibrary.entryOffset, 21 + 19 + 5 + 19);
    EXPECT_EQ(jmxLibrary.entrySize, 9);
    // A null name resets only entryFound. Offset 64 and size 9 from the previous hit stay in
    // place, so a reader of these fields must check the flag first.
    JMX_FindLibraryEntry(nullptr); // clears only the flag
    EXPECT_EQ(jmxLibrary.entryFound, 0);
    EXPECT_EQ(jmxLibrary.entryOffset, 64);
    EXPECT_EQ(jmxLibrary.entrySize, 9);
    // A name that is searched for and not found zeroes all three fields, unlike the null case
    // above.
    JMX_FindLibraryEntry("nothing");
    EXPECT_EQ(jmxLibrary.entryFound, 0);
    EXPECT_EQ(jmxLibrary.entryOffset, 0);
    EXPECT_EQ(jmxLibrary.entrySize, 0);

    // The buffer is preset to "X" so that an index outside 0..2 can be seen to write an empty
    // string rather than leave the buffer untouched.
    char name[16] = "X";
    for (int32_t index : {3, -1, 1000}) {
        JMX_LibraryEntryName(index, name);
        EXPECT_STREQ(name, "") << index;
    }
    // Closing drops the directory: the count falls to 0 and a name that was present reads as null.
    JMX_CloseLibrary();
    EXPECT_EQ(JMX_LibraryEntryCount(), 0);
    EXPECT_EQ(ReadEntry("mesh.zdo"), "<null>");
}

TEST_F(JmxLibraryTest, HeaderOnlyLibraryIsEmpty) {
    // A library holding only its header has no entries, and lookups and reads on it fail quietly.
    JmxBuilder().Save("empty.lib");
    JMX_OpenLibrary("empty.lib");
    EXPECT_EQ(JMX_LibraryEntryCount(), 0);
    EXPECT_EQ(JMX_LibraryEntrySize("A"), 0);
    EXPECT_EQ(ReadEntry("A"), "<null>");
}

TEST_F(JmxLibraryTest, ZeroByteEntryReadsAsAnEmptyBuffer) {
    JmxBuilder().Entry("EMPTY", "").Entry("NEXT", "n").Save("zero.lib");
    // Registration lets ZD_OpenLibrary route the .lib extension to the JMX reader, and the ZD_
    // calls and memory files below go through it.
    ZD_RegisterLibraryHandlers();
    ZD_OpenLibrary("zero.lib");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"EMPTY", "NEXT"}));
    // A zero-byte entry still gives a non-null buffer, and as a memory file it is at its end at
    // once. The entry after it reading "n" shows that the empty data does not shift later offsets.
    char* buffer = lib2buf("empty");
    ASSERT_NE(buffer, nullptr);
    ZD_FREE(buffer);
    ZD_MEMFILE* file = ZD_MemFileOpen("EMPTY");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, 0);
    EXPECT_EQ(ZD_MemFileEof(file), 1);
    ZD_MemFileClose(file);
    EXPECT_EQ(ReadEntry("NEXT"), "n");
}

// Entries that share a name are each read as themselves by their place in the directory, where
// a read by name gives the first of them.
TEST_F(JmxLibraryTest, EntriesOfOneNameAreReadByTheirPlace) {
    // Indices 0 and 3 both hold A.FM, and index 2's a.fm is upper-cased to the same name. So only
    // reads by place reach entries 2 and 3.
    JmxBuilder()
        .Entry("A.FM", "first")
        .Entry("B.FM", "other")
        .Entry("a.fm", "second one")
        .Entry("A.FM", "")
        .Save("twice.lib");
    ZD_RegisterLibraryHandlers();
    ZD_OpenLibrary("twice.lib");
    const struct {
        int32_t index;
        const char* data; // null: none
    } cases[] = {{0, "first"}, {1, "other"}, {2, "second one"},
                 {3, ""},      {4, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // The expected size is the data length. It is 0 both for the empty entry 3 and for places
        // 4 and -1, which lie outside the directory.
        EXPECT_EQ(ZD_LibraryEntrySizeAt(c.index), c.data ? (int32_t)strlen(c.data) : 0);
        ZD_MEMFILE* file = ZD_MemFileOpenEntry(c.index);
        // A file must open exactly when the case has data: the empty entry opens, while indices 4
        // and -1 give null.
        ASSERT_EQ(file != nullptr, c.data != nullptr);
        if (!file) continue;
        EXPECT_EQ(std::string(file->data, (size_t)file->size), c.data);
        EXPECT_EQ(file->position, 0);
        ZD_MemFileClose(file);
    }
    // By name, the shared name resolves to the first entry, index 0.
    EXPECT_EQ(ReadEntry("A.FM"), "first");
    ZD_CloseLibrary();
    // No library open: no entry.
    EXPECT_EQ(ZD_MemFileOpenEntry(0), nullptr);
}

TEST_F(JmxLibraryTest, MissingOrVanishedLibraryGivesNullNotAnExit) {
    ZD_RegisterLibraryHandlers();
    // A missing library opens with an empty directory instead of ending the program.
    ZD_OpenLibrary("nowhere.lib");
    EXPECT_EQ(ZD_LibraryEntryCount(), 0);
    EXPECT_EQ(ZD_MemFileOpen("A"), nullptr);
    ZD_CloseLibrary();

    // The library goes away (or is cut short) after its directory was read.
    JmxBuilder().Entry("A", "alpha").Entry("B", "beta").Save("gone.lib");
    ZD_OpenLibrary("gone.lib");
    EXPECT_EQ(ZD_LibraryEntryCount(), 2);
    // The file is rewritten after the directory was read, with B two bytes shorter, so B's stored
    // size now runs past the end of the file and reading B fails. A sits at the same offset with
    // the same bytes and still opens, which shows that every read goes back to the file on disk.
    JmxBuilder().Entry("A", "alpha").Entry("B", "be").Save("gone.lib");
    EXPECT_EQ(ZD_MemFileOpen("B"), nullptr);
    ZD_MEMFILE* a = ZD_MemFileOpen("A");
    ASSERT_NE(a, nullptr);
    ZD_MemFileClose(a);
    // With the file removed, even A cannot be read, though the directory was read before.
    remove("gone.lib");
    EXPECT_EQ(ZD_MemFileOpen("A"), nullptr);
    ZD_CloseLibrary();
}

TEST_F(JmxLibraryTest, PasswordBlankGrantsEveryoneElseItMustMatchUpperCased) {
    const std::string zeros(JMX_PASSWORD_SIZE, '\0');
    struct Case {
        std::string stored; // before scrambling; blanks pad it to 15
        const char* offered;
        int granted;
    } cases[] = {
        {"", "", 1},
        {"", "anything", 1},
        {"SECRET", "SECRET", 1},
        {"SECRET", "secret", 1},
        {"SECRET", "SECRETS", 0},
        {"SECRET", "SECRE", 0},
        {"SECRET", "", 0},
        {"SECRET", "SECRXT", 0},
        {"FIFTEENCHARSXX1", "fifteencharsxx1", 1},
        {"TWO WORDS", "TWO", 1}, // the stored password ends at its first blank
        // Damaged fields that unscramble to zero bytes open to no one.
        {zeros, "", 0},
        {zeros, "anything", 0},
        {std::string("AB") + zeros.substr(2), "AB", 0},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh package from the package seed and that case's password, so the
        // cases share no state.
        JmxBuilder(JMX_PACKAGE_SEED, c.stored).Entry("DATA", "payload").Save("locked.lib");
        JMX_OpenLibrary("locked.lib");
        // lib2buf checks reads against jmxLibraryPassword, and snprintf keeps the copy within the
        // array's size.
        snprintf(jmxLibraryPassword, sizeof(jmxLibraryPassword), "%s", c.offered);
        EXPECT_EQ(ReadEntry("DATA"), c.granted ? "payload" : "<null>")
            << c.stored.c_str() << "/" << c.offered;
        // Offered in a block of its own size, so a read past its end shows under ASan.
        std::vector<char> offered(c.offered, c.offered + strlen(c.offered) + 1);
        // The direct check must agree with the read above: 1 when access is granted, 0 when it is
        // refused.
        EXPECT_EQ(JMX_CheckLibraryPassword(offered.data()), c.granted) << c.offered;
        // The password guards entry data only, so the one entry is listed in every case.
        EXPECT_EQ(JMX_LibraryEntryCount(), 1); // the directory is not locked
        JMX_CloseLibrary();
    }
}

TEST_F(JmxLibraryTest, HostileFilesNeitherLoopNorOverflow) {
    // The data is 40 bytes, so cutting one byte off the file leaves B's data short, while the
    // uncut file ends exactly at B's last byte.
    const std::string kData(40, 'd');
    struct Case {
        const char* what;
        JmxBuilder library;
        // These are the entries the listing must give. It stops at the first entry whose header or
        // data does not fit, so later valid entries such as C are lost as well. In the wrap case,
        // A's data ends at 41, where B's header begins. B's data would start at 60, and 60 +
        // 0xFFFFFFED taken in 32 bits is 41 again, so a 32-bit walk would reread B forever.
        std::vector<std::string> names;
    } cases[] = {
        {"truncated header", JmxBuilder().Cut(11), {}},
        {"truncated entry header",
         JmxBuilder().Entry("A", "a").EntryHeader(1, "B", 1).Cut(5),
         {"A"}},
        {"size far beyond the file",
         JmxBuilder().Entry("A", "a").EntryHeader(1, "B", 0xFFFFFFFFu).Raw("x"),
         {"A"}},
        {"size that wraps a 32-bit position",
         JmxBuilder().Entry("A", "a").EntryHeader(1, "B", 0xFFFFFFEDu).Entry("C", "c"),
         {"A"}},
        {"data cut short", JmxBuilder().Entry("A", "a").Entry("B", kData).Cut(1), {"A"}},
        {"data ending at the end", JmxBuilder().Entry("A", "a").Entry("B", kData), {"A", "B"}},
        {"name of 13",
         JmxBuilder().Entry("A", "a").EntryHeader(13, "ABCDEFGHIJKLM", 1).Raw("b").Entry("C", "c"),
         {"A"}},
        {"name of 255", JmxBuilder().EntryHeader(255, "X", 0).Entry("C", "c"), {}},
        {"name of 0", JmxBuilder().Entry("A", "a").EntryHeader(0, "", 0).Entry("C", "c"), {"A"}},
        {"zeros after the header", JmxBuilder().Raw(std::string(1000, '\0')), {}},
        {"seed read as negative", JmxBuilder(0xFFFFFFFFu).Entry("NEG.SEED", "n"), {"NEG.SEED"}},
        {"seed 0x80000000", JmxBuilder(0x80000000u).Entry("MIN.SEED", "m"), {"MIN.SEED"}},
    };
    ZD_RegisterLibraryHandlers();
    for (const Case& c : cases) {
        // Every case overwrites the same file and opens it afresh.
        c.library.Save("hostile.lib");
        ZD_OpenLibrary("hostile.lib");
        EXPECT_EQ(EntryNames(), c.names) << c.what;
        for (const std::string& name : c.names) {
            ZD_MEMFILE* file = ZD_MemFileOpen(name.c_str());
            ASSERT_NE(file, nullptr) << c.what << " " << name;
            // Each listed entry must open with exactly the size its directory gives.
            EXPECT_EQ(file->size, ZD_LibraryEntrySize(name.c_str()));
            ZD_MemFileClose(file);
        }
        // Names not on the list must not open, including B in the cases where B's header was
        // partly read.
        for (const char* name : {"B", "C", "X"}) {
            if (std::find(c.names.begin(), c.names.end(), name) == c.names.end()) {
                EXPECT_EQ(ZD_MemFileOpen(name), nullptr) << c.what << " " << name;
            }
        }
        ZD_CloseLibrary();
    }
}

TEST_F(JmxLibraryTest, ReopeningReplacesTheDirectory) {
    JmxBuilder().Entry("FIRST", "1").Save("one.lib");
    JmxBuilder().Entry("SECOND", "2").Entry("THIRD", "3").Save("two.lib");
    JMX_OpenLibrary("one.lib");
    // A second open replaces the first directory instead of adding to it, and a null path below
    // clears both the path and the directory.
    JMX_OpenLibrary("two.lib");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"SECOND", "THIRD"}));
    EXPECT_STREQ(jmxLibrary.path, "two.lib");
    JMX_OpenLibrary(nullptr);
    EXPECT_EQ(jmxLibrary.path, nullptr);
    EXPECT_EQ(JMX_LibraryEntryCount(), 0);
}

TEST_F(JmxLibraryTest, DirectReadThroughTheLibraryFileHandle) {
    // How the level runtime reads an entry itself.
    JmxBuilder().Entry("MAP1.JMM", "tiles").Save("level.lib");
    JMX_OpenLibrary("level.lib");
    // The caller opens jmxLibrary.file itself. It must then read the header, which sets the seed,
    // before checking the password and finding the entry. entryOffset is an absolute file
    // position, ready for fseek.
    jmxLibrary.file = fopen(jmxLibrary.path, "rb");
    ASSERT_NE(jmxLibrary.file, nullptr);
    ASSERT_EQ(JMX_ReadLibraryHeader(), 1);
    EXPECT_EQ(jmxLibrary.seed, JMX_PACKAGE_SEED);
    EXPECT_EQ(JMX_CheckLibraryPassword(""), 1);
    JMX_FindLibraryEntry("map1.jmm");
    ASSERT_EQ(jmxLibrary.entryFound, 1);
    char data[5];
    fseek(jmxLibrary.file, jmxLibrary.entryOffset, SEEK_SET);
    ASSERT_EQ(fread(data, sizeof(data), 1, jmxLibrary.file), 1u);
    EXPECT_EQ(std::string(data, 5), "tiles");
    // The handle belongs to the caller, so it is closed and set back to null here.
    fclose(jmxLibrary.file);
    jmxLibrary.file = nullptr;
}

// Each entry read opens the package again, by the name it has on disk: one named in another case
// is looked for in its folder once, not once for every entry.
TEST_F(JmxLibraryTest, APackageNamedInAnotherCaseIsLookedForOnce) {
    constexpr int kEntries = 40;
    JmxBuilder package;
    for (int i = 0; i < kEntries; ++i)
        package.Entry("E" + std::to_string(i), std::string((size_t)i + 1, 'x'));
    package.Save("Cased.lib");
    ZD_RegisterLibraryHandlers();
    for (const char* name : {"Cased.lib", "CASED.LIB"}) {
        SCOPED_TRACE(name);
        // The count taken from opens after closing must stay at most 1 for both spellings of the
        // name, covering the library open and all 40 reads.
        FolderOpens opens(".");
        ZD_OpenLibrary(name);
        for (int i = 0; i < kEntries; ++i) {
            // Lower-case names match the upper-cased directory, and entry i holds i + 1 bytes.
            ZD_MEMFILE* file = ZD_MemFileOpen(("e" + std::to_string(i)).c_str());
            ASSERT_NE(file, nullptr) << i;
            EXPECT_EQ(file->size, i + 1);
            ZD_MemFileClose(file);
        }
        ZD_CloseLibrary();
        EXPECT_LE(opens.Take(), 1);
    }
}

TEST_F(JmxLibraryTest, ALargeDirectoryIsListedAndSearchedInStepsOfItsSize) {
    // Entries of a large package, the name of one given again at the end, where a lookup must
    // still find the first.
    constexpr int kEntries = 20000;
    // Entry i holds i % 3 bytes, so E7.FM has 1 byte, while the extra e7.fm at index 20000 holds
    // 11. A lookup that returns 1 proves the first entry was found.
    JmxBuilder package;
    for (int i = 0; i < kEntries; ++i)
        package.Entry("E" + std::to_string(i) + ".FM", std::string((size_t)(i % 3), 'x'));
    package.Entry("e7.fm", "later entry");
    package.Save("big.dat");
    // The counter is read before opening, so the difference covers the open, 20001 names and about
    // 20000 lookups. The bound of 80000 allows a few steps per item, while one walk along the
    // directory per lookup would take on the order of 200 million steps.
    const uint64_t before = zdWorkSteps;
    JMX_OpenLibrary("big.dat");
    ASSERT_EQ(JMX_LibraryEntryCount(), kEntries + 1);
    const std::vector<std::string> names = EntryNames();
    EXPECT_EQ(names[0], "E0.FM");
    EXPECT_EQ(names[kEntries - 1], "E" + std::to_string(kEntries - 1) + ".FM");
    // The trailing duplicate is listed upper-cased at index kEntries.
    EXPECT_EQ(names[kEntries], "E7.FM");
    int wrong = 0;
    for (int i = 0; i < kEntries; ++i)
        wrong += JMX_LibraryEntrySize(("e" + std::to_string(i) + ".fm").c_str()) != i % 3;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(JMX_LibraryEntrySize("E7.FM"), 1);
    EXPECT_EQ(ReadEntry("e7.FM"), "x");
    // E20000.FM is one past the last generated name, and a name that only starts with a real name
    // must not match either.
    EXPECT_EQ(JMX_LibraryEntrySize("E20000.FM"), 0);
    EXPECT_EQ(JMX_LibraryEntrySize("E1.FM and more"), 0);
    // Each name and each lookup costs a step, not a walk along the directory.
    EXPECT_LE(zdWorkSteps - before, 4u * kEntries);
}

} // namespace
