// Package writer: the bytes it writes, and round trips through the engine's library reader.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/core/memory.h"
#include "engine/files/jmx_library.h"
#include "engine/files/library_handlers.h"
#include "engine/files/memfile.h"
#include "engine/files/package_scrambler.h"
#include "engine/files/package_writer.h"
#include "platform/win32/files.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/replacement_file.h"
#include "zdtest/jmx_builder.h"

namespace {

// Each test starts from fresh memory, library and jmx state, with handlers registered, no
// password, no message boxes and the package path set to objects.dat with any old copy removed.
// TearDown checks that every memory block was freed and that no temporary file stayed.
class PackageWriterTest : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        ZD_ResetLibraryState();
        ZD_ResetJmxLibraryState();
        ZD_RegisterLibraryHandlers();
        // Every test begins with an empty password; the password test sets one before each of its
        // reads.
        jmxLibraryPassword[0] = 0;
        HeadlessReset();
        // packageFilePath is the package AddOrReplacePackageEntry writes to.
        // FailuresLeaveThePackageUnchanged points it elsewhere, so it is reset here for each test.
        snprintf(packageFilePath, sizeof(packageFilePath), "%s", "objects.dat");
        // With no package left from an earlier test, the first AddOrReplacePackageEntry has to
        // create one, as OneEntryLayout expects.
        remove("objects.dat");
    }
    void TearDown() override {
        // The library is closed only when a test left it open, for example after a failed
        // assertion between ZD_OpenLibrary and ZD_CloseLibrary.
        if (zdLibrary.libraryOpen) ZD_CloseLibrary();
        // A ZD_MEMFILE left open by a test or by the reader shows up here as a block count above
        // zero.
        EXPECT_EQ(ZD_MemBlockCount(), 0);
        ZD_MemShutdown();
        // Writes go through a temporary file beside the package. One still present here means a
        // write path, failing or not, did not remove it.
        EXPECT_FALSE(PathExists("objects.dat.tmp")) << "temporary file left behind";
    }

    // Entry names and contents as the engine's reader sees the package.
    static std::vector<std::pair<std::string, std::string>> ReadBack(const char* path) {
        std::vector<std::pair<std::string, std::string>> entries;
        // The package is read through the engine's library layer, so the result shows what the
        // engine sees and not the bytes the writer meant to store.
        ZD_OpenLibrary(path);
        for (int32_t i = 0; i < ZD_LibraryEntryCount(); ++i) {
            // Names are at most 12 characters, since 13 are refused, so 16 bytes hold a name and
            // its terminating NUL.
            char name[16];
            ZD_LibraryEntryName(i, name);
            ZD_MEMFILE* file = ZD_MemFileOpen(name);
            // A file the reader will not open, as with a wrong password, is recorded as "<null>"
            // so that a whole listing can be compared in one check.
            entries.emplace_back(name, file ? std::string(file->data, file->size) : "<null>");
            // Each file is closed so that the block count checked in TearDown can reach zero.
            ZD_MemFileClose(file);
        }
        // Closing here lets the next ReadBack or writer call start on a closed library.
        ZD_CloseLibrary();
        return entries;
    }
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // Returns the text and caption of the i-th message box. When fewer boxes were shown it returns
    // "<no box>", so a missing message fails as a string mismatch instead of indexing past the
    // end.
    static std::string Box(size_t i) {
        const auto& boxes = HeadlessBoxes();
        return i < boxes.size() ? boxes[i].text + " | " + boxes[i].caption : "<no box>";
    }
};

TEST_F(PackageWriterTest, EmptyPackageIsTheHeaderAlone) {
    ASSERT_EQ(CreatePackageFile("objects.dat"), 1);
    std::vector<uint8_t> bytes = ReadFileBytes("objects.dat");
    // An empty package is the 21-byte header and nothing more.
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(bytes, JmxBuilder().bytes);
    // 1, 1, the seed 7483 = 0x1D3B, then blanks plus the first scrambler values 39, 36, 9.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9),
              (std::vector<uint8_t>{1, 1, 0x3B, 0x1D, 0, 0, 32 + 39, 32 + 36, 32 + 9}));
    // Bytes 6 to 20 are all printable and above the blank, because each is a blank plus a
    // scrambler value. For example, byte 6 is 32 + 39 = 71.
    for (size_t i = 6; i < 21; ++i) EXPECT_TRUE(bytes[i] > 32 && bytes[i] < 127) << i;
    EXPECT_TRUE(ReadBack("objects.dat").empty());

    // Creating again replaces whatever was there.
    WriteFileBytes("objects.dat", "not a package at all, longer than a header");
    // Creating over a longer file shrinks it to exactly the header, which shows the old contents
    // are not kept.
    ASSERT_EQ(CreatePackageFile("objects.dat"), 1);
    EXPECT_EQ(ReadFileBytes("objects.dat"), JmxBuilder().bytes);
}

TEST_F(PackageWriterTest, OneEntryLayout) {
    WriteFileBytes("a.zdo", "12345678");
    ASSERT_EQ(AddOrReplacePackageEntry("a.zdo"), 1); // creates the package first
    std::vector<uint8_t> bytes = ReadFileBytes("objects.dat");
    // The 21-byte header, a 19-byte entry header and the 8 data bytes: 48 in all.
    ASSERT_EQ(bytes.size(), 21u + 19u + 8u);
    EXPECT_EQ(bytes, JmxBuilder().Entry("A.ZDO", "12345678").bytes);
    // The entry starts with 5, the length of "A.ZDO".
    EXPECT_EQ(bytes[21], 5);
    // The name field runs to byte 21 + 12. The 7 bytes after a 5-character name are zero, not
    // scrambled.
    for (size_t i = 21 + 6; i <= 21 + 12; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // The name is stored in upper case and each character is shifted by the next scrambler value
    // from the seed: 'A' + 39 and '.' + 36.
    EXPECT_EQ(bytes[21 + 1], 'A' + 39);
    EXPECT_EQ(bytes[21 + 2], '.' + 36);
    EXPECT_EQ(ReadBack("objects.dat"), (Entries{{"A.ZDO", "12345678"}}));
}

// 70000 = 1 * 65536 + 0x1170. It does not fit in 16 bits, so the size is stored as the low half 70
// 11 and then the high half 01 00.
TEST_F(PackageWriterTest, LargeSizeIsStoredInTwoHalvesLowFirst) {
    std::string data(70000, 'x');
    WriteFileBytes("big.tga", data);
    ASSERT_EQ(AddOrReplacePackageEntry("big.tga"), 1);
    std::vector<uint8_t> bytes = ReadFileBytes("objects.dat");
    ASSERT_EQ(bytes.size(), 21u + 19u + 70000u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 21 + 13, bytes.begin() + 21 + 19),
              (std::vector<uint8_t>{0, 0, 0x70, 0x11, 0x01, 0x00}));
    EXPECT_EQ(ReadBack("objects.dat"), (Entries{{"BIG.TGA", data}}));
}

TEST_F(PackageWriterTest, ReplacingAnEntryNamedInAnotherCaseMovesItToTheEnd) {
    WriteFileBytes("a.txt", "first a");
    WriteFileBytes("B.txt", "bee");
    WriteFileBytes("c.txt", "sea");
    for (const char* name : {"a.txt", "B.txt", "c.txt"})
        ASSERT_EQ(AddOrReplacePackageEntry(name), 1);
    // Two files whose names differ only in case: each is read by its own name.
    WriteFileBytes("A.txt", "second a");
    // On this file system A.txt is a separate source file, but its package name A.TXT matches the
    // stored entry. The entry is replaced with the new contents and moves behind B and C.
    ASSERT_EQ(AddOrReplacePackageEntry("A.txt"), 1);
    EXPECT_EQ(ReadBack("objects.dat"),
              (Entries{{"B.TXT", "bee"}, {"C.TXT", "sea"}, {"A.TXT", "second a"}}));
    // Adding a.txt again replaces the same A.TXT entry, which stays last and now holds "first a".
    ASSERT_EQ(AddOrReplacePackageEntry("a.txt"), 1);
    EXPECT_EQ(ReadBack("objects.dat"),
              (Entries{{"B.TXT", "bee"}, {"C.TXT", "sea"}, {"A.TXT", "first a"}}));

    // Found in any case through the engine's library layer.
    ZD_OpenLibrary("objects.dat");
    // The library layer finds the entry under any mix of cases.
    for (const char* name : {"b.txt", "B.TXT", "b.TxT"}) {
        ZD_MEMFILE* file = ZD_MemFileOpen(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(std::string(file->data, file->size), "bee");
        ZD_MemFileClose(file);
    }
    ZD_CloseLibrary();
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// Entries added one after another as one set of files all reach the package, which takes its
// place only when the set ends: each addition reads the package as the one before left it, also
// when the first made it. A set given up leaves the package as it was.
TEST_F(PackageWriterTest, EntriesAddedInOneSetAllReachThePackage) {
    WriteFileBytes("a.txt", "alpha");
    WriteFileBytes("b.txt", "beta");
    WriteFileBytes("c.txt", "gamma");
    {
        // Additions made while the set is open stay with the set. The package on disk is replaced
        // only when Finish keeps the set.
        ZdReplacementSetScope set;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            ASSERT_EQ(AddOrReplacePackageEntry(name), 1) << name;
        // The first addition had to create the package, yet no objects.dat exists until the set
        // ends.
        EXPECT_FALSE(PathExists("objects.dat")) << "placed before the set ended";
        // Finish with no argument keeps the set, so the three entries reach the package together.
        ASSERT_TRUE(set.Finish());
    }
    EXPECT_EQ(ReadBack("objects.dat"),
              (Entries{{"A.TXT", "alpha"}, {"B.TXT", "beta"}, {"C.TXT", "gamma"}}));

    WriteFileBytes("a.txt", "second alpha");
    WriteFileBytes("d.txt", "delta");
    const std::vector<uint8_t> before = ReadFileBytes("objects.dat");
    // The same additions run twice: first the set is given up, which must leave the package byte
    // for byte as before, and then it is kept.
    for (const bool keep : {false, true}) {
        ZdReplacementSetScope set;
        ASSERT_EQ(AddOrReplacePackageEntry("d.txt"), 1);
        // a.txt is added after d.txt and must see D.TXT in the package, or D would be lost when
        // the set is kept.
        ASSERT_EQ(AddOrReplacePackageEntry("a.txt"), 1);
        // While the set is open, the package on disk still holds the bytes from before the set.
        EXPECT_EQ(ReadFileBytes("objects.dat"), before);
        // Finish(keep) reports whether the set was kept, so the run given up returns false.
        EXPECT_EQ(set.Finish(keep), keep);
    }
    // Only the kept run shows: D is appended and the replaced A moves behind it.
    EXPECT_EQ(
        ReadBack("objects.dat"),
        (Entries{
            {"B.TXT", "beta"}, {"C.TXT", "gamma"}, {"D.TXT", "delta"}, {"A.TXT", "second alpha"}}));
    EXPECT_TRUE(HeadlessBoxes().empty());
}

TEST_F(PackageWriterTest, SameNameScramblesAlikeAtAnyPosition) {
    WriteFileBytes("one.bin", "1");
    WriteFileBytes("tex.tga", "tt");
    ASSERT_EQ(AddOrReplacePackageEntry("tex.tga"), 1);
    // Header plus one TEX.TGA entry: 21 + 19 + 2 bytes.
    std::vector<uint8_t> alone = ReadFileBytes("objects.dat");
    ASSERT_EQ(CreatePackageFile("objects.dat"), 1);
    ASSERT_EQ(AddOrReplacePackageEntry("one.bin"), 1);
    ASSERT_EQ(AddOrReplacePackageEntry("tex.tga"), 1);
    std::vector<uint8_t> second = ReadFileBytes("objects.dat");
    // ONE.BIN adds 19 entry-header bytes and 1 data byte, which is the 20 extra bytes.
    ASSERT_EQ(second.size(), alone.size() + 20);
    // TEX.TGA's entry header is at bytes 21 to 39 when alone and at 41 to 59 as the second entry,
    // and the two match. Scrambling restarts from the seed for each entry instead of going on from
    // the entry before.
    EXPECT_TRUE(std::equal(alone.begin() + 21, alone.begin() + 40, second.begin() + 41));
}

TEST_F(PackageWriterTest, NamesOverTwelveAreRefusedWithAMessage) {
    WriteFileBytes("abcdefghijkl", "twelve");
    WriteFileBytes("abcdefghijklm", "thirteen");
    ASSERT_EQ(AddOrReplacePackageEntry("abcdefghijkl"), 1);
    std::vector<uint8_t> before = ReadFileBytes("objects.dat");
    // A 13-character name is refused with a message whose caption is the name, and the package
    // keeps its bytes.
    EXPECT_EQ(AddOrReplacePackageEntry("abcdefghijklm"), 0);
    EXPECT_EQ(Box(0), "Filename doesn't use 8.3 format | abcdefghijklm");
    EXPECT_EQ(ReadFileBytes("objects.dat"), before);
    EXPECT_EQ(ReadBack("objects.dat"), (Entries{{"ABCDEFGHIJKL", "twelve"}}));
}

TEST_F(PackageWriterTest, MissingSourceKeepsTheOldEntry) {
    WriteFileBytes("keep.pcx", "old picture");
    ASSERT_EQ(AddOrReplacePackageEntry("keep.pcx"), 1);
    remove("keep.pcx");
    std::vector<uint8_t> before = ReadFileBytes("objects.dat");
    // With the source gone the call fails and the stored "old picture" entry is kept.
    EXPECT_EQ(AddOrReplacePackageEntry("keep.pcx"), 0);
    EXPECT_EQ(Box(0), "Could not open keep.pcx | ");
    EXPECT_EQ(ReadFileBytes("objects.dat"), before);
}

TEST_F(PackageWriterTest, WrongPasswordIsRefusedAndTheHeaderIsKept) {
    // A package whose header carries a password: the writer copies the header unchanged.
    JmxBuilder(JMX_PACKAGE_SEED, "KEY").Save("objects.dat");
    WriteFileBytes("s.wav", "sound");
    ASSERT_EQ(AddOrReplacePackageEntry("s.wav"), 1);
    std::vector<uint8_t> bytes = ReadFileBytes("objects.dat");
    EXPECT_EQ(bytes, JmxBuilder(JMX_PACKAGE_SEED, "KEY").Entry("S.WAV", "sound").bytes);
    // A wrong password still lists the entry, but its contents do not open.
    snprintf(jmxLibraryPassword, sizeof(jmxLibraryPassword), "%s", "lock");
    EXPECT_EQ(ReadBack("objects.dat"), (Entries{{"S.WAV", "<null>"}}));
    // A lowercase key reads the package the builder made with "KEY".
    snprintf(jmxLibraryPassword, sizeof(jmxLibraryPassword), "%s", "key");
    EXPECT_EQ(ReadBack("objects.dat"), (Entries{{"S.WAV", "sound"}}));
}

TEST_F(PackageWriterTest, PackagesWithAnotherSeedKeepItForEveryEntry) {
    JmxBuilder(0xFFFFFFFFu).Entry("OLD.FM", "desc").Entry("KEEP.FM", "k").Save("objects.dat");
    WriteFileBytes("new.fm", "new");
    WriteFileBytes("old.fm", "replaced");
    // The new entry is scrambled with the seed in this package's header, not JMX_PACKAGE_SEED,
    // because the bytes must match a builder using the same seed 0xFFFFFFFF.
    ASSERT_EQ(AddOrReplacePackageEntry("new.fm"), 1);
    ASSERT_EQ(AddOrReplacePackageEntry("old.fm"), 1);
    // KEEP.FM moves to the front and the replaced OLD.FM goes after the new entry.
    EXPECT_EQ(ReadFileBytes("objects.dat"), JmxBuilder(0xFFFFFFFFu)
                                                .Entry("KEEP.FM", "k")
                                                .Entry("NEW.FM", "new")
                                                .Entry("OLD.FM", "replaced")
                                                .bytes);
    EXPECT_EQ(ReadBack("objects.dat"),
              (Entries{{"KEEP.FM", "k"}, {"NEW.FM", "new"}, {"OLD.FM", "replaced"}}));
}

TEST_F(PackageWriterTest, DamagedTailIsDroppedSoNewEntriesStayReachable) {
    // Entry B is damaged at its end. The read-back after the addition shows that A is kept, B is
    // dropped and C is placed where the reader reaches it.
    JmxBuilder().Entry("A", "a").Entry("B", std::string(50, 'b')).Cut(10).Save("objects.dat");
    WriteFileBytes("c", "sea");
    ASSERT_EQ(AddOrReplacePackageEntry("c"), 1);
    EXPECT_EQ(ReadBack("objects.dat"), (Entries{{"A", "a"}, {"C", "sea"}}));
}

// Adds an entry and creates a package under a file size limit smaller than a package header;
// says so and exits 0 when both were refused with their messages and the package is unchanged.
[[noreturn]] void WriteUnderASizeLimit(const std::vector<uint8_t>& before) {
    // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit: without the right to raise it again the hard one would stay.
    rlimit saved, limit;
    getrlimit(RLIMIT_FSIZE, &saved);
    // An 8-byte soft limit is below the 21-byte header, so every write of a package fails.
    limit = {8, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    int added = AddOrReplacePackageEntry("y.bin");
    int created = CreatePackageFile("objects.dat");
    // The limit is restored before the package is read back for comparison.
    setrlimit(RLIMIT_FSIZE, &saved);
    const auto& boxes = HeadlessBoxes();
    // Exactly two boxes, in this order: the write error with the system's text for EFBIG, then
    // "Cannot create project" with caption TAVRINE.
    bool told =
        boxes.size() == 2 &&
        boxes[0].text == "Could not write objects.dat: " + std::string(strerror(EFBIG)) + "." &&
        boxes[1].text == "Cannot create project" && boxes[1].caption == "TAVRINE";
    // Any difference ends the child with code 1, which EXPECT_EXIT reports as a failure. This
    // includes a return value other than 0, a different message, a changed package or a temporary
    // file left behind.
    if (added != 0 || created != 0 || !told || ReadFileBytes("objects.dat") != before ||
        PathExists("objects.dat.tmp"))
        _exit(1);
    fprintf(stderr, "package kept\n");
    // _exit ends the child without running its destructors and exit handlers. The message above is
    // what EXPECT_EXIT matches.
    _exit(0);
}

TEST_F(PackageWriterTest, FailuresLeaveThePackageUnchanged) {
    WriteFileBytes("x.bin", "x");
    ASSERT_EQ(AddOrReplacePackageEntry("x.bin"), 1);
    std::vector<uint8_t> before = ReadFileBytes("objects.dat");

    // Every write fails.
    WriteFileBytes("y.bin", "y");
    // EXPECT_EXIT runs this in a child process, so the lowered limit and the ignored signal never
    // reach the rest of the tests.
    EXPECT_EXIT(WriteUnderASizeLimit(before), testing::ExitedWithCode(0), "package kept");

    // A file too short to be a package.
    WriteFileBytes("short.dat", "\1\1abc");
    snprintf(packageFilePath, sizeof(packageFilePath), "%s", "short.dat");
    EXPECT_EQ(AddOrReplacePackageEntry("y.bin"), 0);
    EXPECT_EQ(Box(0), "short.dat is not a package | ");
    // The short file is left exactly as it was.
    EXPECT_EQ(ReadFileBytes("short.dat"), (std::vector<uint8_t>{1, 1, 'a', 'b', 'c'}));

    // A package in a folder that does not exist cannot be created: told, no exit.
    snprintf(packageFilePath, sizeof(packageFilePath), "%s", "nowhere/p.dat");
    EXPECT_EQ(AddOrReplacePackageEntry("y.bin"), 0);
    // This is Box(1) because the short.dat box from above is still in the list.
    EXPECT_EQ(Box(1), "Cannot create project | TAVRINE");
    // A path written with a backslash is refused as well, with 0 returned.
    EXPECT_EQ(CreatePackageFile("nowhere\\p.dat"), 0);
    EXPECT_FALSE(PathExists("nowhere/p.dat.tmp"));
}

TEST_F(PackageWriterTest, NamesTakenByTheTemporaryFileAreLeftAlone) {
    // A folder of the temporary file's name, and a link that a write would follow.
    mkdir("objects.dat.tmp", 0755);
    WriteFileBytes("victim", "kept");
    ASSERT_EQ(symlink("victim", "objects.dat.tmp1"), 0);
    WriteFileBytes("y.bin", "y");
    // Both calls still succeed, so the writer uses some other temporary name and writes nothing
    // through the link.
    EXPECT_EQ(AddOrReplacePackageEntry("y.bin"), 1);
    EXPECT_EQ(ReadBack("objects.dat"), (Entries{{"Y.BIN", "y"}}));
    EXPECT_EQ(CreatePackageFile("objects.dat"), 1);
    EXPECT_EQ(ReadBack("objects.dat"), Entries{});
    // The link's target keeps its four bytes.
    EXPECT_EQ(ReadFileBytes("victim"), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(unlink("objects.dat.tmp1"), 0);
    // The folder has to go before TearDown, which fails if objects.dat.tmp still exists.
    EXPECT_EQ(rmdir("objects.dat.tmp"), 0);
}

TEST_F(PackageWriterTest, SourcesTooLargeForAPackageAreRefused) {
    // Sparse: takes no disk space.
    FILE* huge = fopen("huge.bin", "wb");
    ASSERT_NE(huge, nullptr);
    // 0x80000000 is 2147483648 bytes, one more than the largest int32_t.
    ASSERT_EQ(ftruncate(fileno(huge), (off_t)0x80000000LL), 0);
    fclose(huge);
    EXPECT_EQ(AddOrReplacePackageEntry("huge.bin"), 0);
    EXPECT_EQ(Box(0), "huge.bin is too large for a package | ");
    // The refusal comes before a package is even created.
    EXPECT_FALSE(PathExists("objects.dat"));
    remove("huge.bin");
}

TEST_F(PackageWriterTest, AddFileToPackageAppendsToAnOpenLibrary) {
    ASSERT_EQ(CreatePackageFile("objects.dat"), 1);
    WriteFileBytes("Mixed.Case", "kept as given");
    // The package is opened for appending, as AddFileToPackage writes to a FILE* it is given.
    FILE* library = fopen("objects.dat", "ab");
    ASSERT_NE(library, nullptr);
    // Unlike AddOrReplacePackageEntry, this call stores the name as given, because the bytes must
    // match the builder's "Mixed.Case" entry. The reader still lists it as MIXED.CASE.
    EXPECT_EQ(AddFileToPackage("Mixed.Case", library), 1);
    EXPECT_EQ(AddFileToPackage("missing.file", library), 0);
    // Both failed calls add nothing: the package ends with the single entry.
    EXPECT_EQ(AddFileToPackage("thirteen.char", library), 0);
    // The stream is closed before the file is read back, so that the appended bytes are on disk.
    fclose(library);
    EXPECT_EQ(Box(0), "Could not open missing.file | ");
    EXPECT_EQ(Box(1), "Filename doesn't use 8.3 format | thirteen.char");
    EXPECT_EQ(ReadFileBytes("objects.dat"),
              JmxBuilder().Entry("Mixed.Case", "kept as given").bytes);
    EXPECT_EQ(ReadBack("objects.dat"), (Entries{{"MIXED.CASE", "kept as given"}}));
}

} // namespace
