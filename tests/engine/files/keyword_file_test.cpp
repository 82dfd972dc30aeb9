// Keyword files: which lines are interpreted (never the last), how keywords are found, how long
// lines split, where the walk of a table stops, and the word reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/keyword_file.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/library_fixture.h"

namespace {

// What the test table saw: "KEYWORD|line" per interpreted line.
using Seen = std::vector<std::string>;

const char* Record(Seen& seen, const char* line) {
    seen.push_back(std::string("A|") + line);
    return nullptr;
}
const char* RecordB(Seen& seen, const char* line) {
    seen.push_back(std::string("B|") + line);
    return nullptr;
}
const char* Refuse(Seen& seen, const char* line) {
    seen.push_back(std::string("BAD|") + line);
    return "refused";
}

// Two rows for one keyword: only the first runs.
constexpr ZD_KEYWORD<Seen> kTable[] = {
    {"ALPHA", Record}, {"BETA", RecordB}, {"ALPHA", RecordB}, {"BAD", Refuse}};

class KeywordFileTest : public LibraryTest {
  protected:
    // Runs the table over content read up to size (-1: the whole file).
    Seen Read(const std::string& content, int32_t size = -1, int* result = nullptr,
              ZD_SCRIPT_READER* out = nullptr) {
        WriteFileBytes("script.txt", content);
        ZD_MEMFILE* file = ZD_MemFileOpen("script.txt");
        EXPECT_NE(file, nullptr);
        ZD_SCRIPT_READER reader;
        ZD_BeginScript(&reader, file, size < 0 ? file->size : size);
        Seen seen;
        int ok = ZD_ReadKeywordFile(&reader, kTable, seen);
        if (result) *result = ok;
        if (out) *out = reader;
        ZD_MemFileClose(file);
        return seen;
    }
};

TEST_F(KeywordFileTest, TheLastLineIsNeverInterpreted) {
    struct Case {
        const char* content;
        Seen seen;
    } cases[] = {
        {"ALPHA 1\nBETA 2", {"A|ALPHA 1"}},
        {"ALPHA 1\nBETA 2\n", {"A|ALPHA 1"}}, // a newline after it is not enough
        {"ALPHA 1\nBETA 2\n\n", {"A|ALPHA 1", "B|BETA 2"}},
        {"ALPHA 1\r\nBETA 2\r\n\r\n", {"A|ALPHA 1", "B|BETA 2"}},
        {"ALPHA 1\nBETA 2\n-", {"A|ALPHA 1", "B|BETA 2"}},
        {"ALPHA 1", {}},
        {"", {}},
        {"\n\n\nALPHA x\n\n", {"A|ALPHA x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.content), c.seen) << c.content;
}

TEST_F(KeywordFileTest, KeywordsAreTheFirstWordUpperCasedAndMatchedExactly) {
    Seen seen = Read("alpha One\n  Beta\tTwo\nALPHAS 3\nALPH 4\n# ALPHA 5\nALPHA,6\nBETA\n\n");
    EXPECT_EQ(seen, (Seen{"A|alpha One", "B|  Beta\tTwo", "B|BETA"}));
}

TEST_F(KeywordFileTest, LinesLongerThan79CharactersGoOnAsTheNextLine) {
    std::string comment = "# " + std::string(77, 'x'); // 79 characters: one whole line
    Seen seen = Read(comment + "BETA 2 3\nALPHA " + std::string(80, 'y') + "\n\n");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "B|BETA 2 3");
    EXPECT_EQ(seen[1], "A|ALPHA " + std::string(73, 'y')) << "cut at 79 characters";
}

TEST_F(KeywordFileTest, TheSizeGivenEndsTheFileAndNeverRunsPastIt) {
    std::string content = "ALPHA 1\nBETA 2\nALPHA 3\n\n";
    EXPECT_EQ(Read(content, 8), Seen{}) << "the size ends after the first line";
    EXPECT_EQ(Read(content, 9), Seen{"A|ALPHA 1"});
    EXPECT_EQ(Read(content, 1000), (Seen{"A|ALPHA 1", "B|BETA 2", "A|ALPHA 3"}))
        << "a size beyond the file ends at the file";
    EXPECT_EQ(Read(content, 0), Seen{});
    // A NUL byte ends a line like a newline.
    EXPECT_EQ(Read(std::string("ALPHA 1\0BETA 2\n\n", 16)), (Seen{"A|ALPHA 1", "B|BETA 2"}));
}

TEST_F(KeywordFileTest, ARefusedLineStopsTheWalkWithItsNumberAndReason) {
    int result = -1;
    ZD_SCRIPT_READER reader;
    Seen seen = Read("ALPHA 1\n\nBAD 3\nBETA 4\n\n", -1, &result, &reader);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seen, (Seen{"A|ALPHA 1", "BAD|BAD 3"}));
    EXPECT_EQ(reader.lineNumber, 3);
    EXPECT_STREQ(reader.error, "refused");
    Read("ALPHA 1\n\n", -1, &result, &reader);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(reader.error, nullptr);
}

// A table read by two readers, each running its own column; a row without an action for this
// reader ignores its line rather than passing it to a later row of the same keyword.
struct TwoReaderRow {
    const char* keyword;
    const char* (*first)(Seen&, const char*);
    const char* (*second)(Seen&, const char*);
};
constexpr TwoReaderRow kTwoReaderTable[] = {
    {"ALPHA", Record, nullptr}, {"BETA", Refuse, RecordB}, {"ALPHA", RecordB, RecordB}};

TEST_F(KeywordFileTest, EachReaderOfATableRunsItsOwnActions) {
    WriteFileBytes("script.txt", "ALPHA 1\nBETA 2\n\n");
    struct Case {
        const char* (*TwoReaderRow::*column)(Seen&, const char*);
        int result;
        Seen seen;
    } cases[] = {
        {&TwoReaderRow::first, 0, {"A|ALPHA 1", "BAD|BETA 2"}},
        {&TwoReaderRow::second, 1, {"B|BETA 2"}},
    };
    for (const Case& c : cases) {
        ZD_MEMFILE* file = ZD_MemFileOpen("script.txt");
        ASSERT_NE(file, nullptr);
        ZD_SCRIPT_READER reader;
        ZD_BeginScript(&reader, file, file->size);
        Seen seen;
        EXPECT_EQ(ZD_ReadKeywordFile(&reader, kTwoReaderTable, c.column, seen), c.result);
        EXPECT_EQ(seen, c.seen);
        ZD_MemFileClose(file);
    }
}

TEST_F(KeywordFileTest, ScriptWordStoresTheSecondWordWhenItFits) {
    struct Case {
        const char* line;
        size_t size;
        int result;
        const char* stored;
    } cases[] = {
        {"MESH_FILE hero.zdo", 20, 1, "hero.zdo"},
        {"MESH_FILE   hero.zdo  extra", 20, 1, "hero.zdo"},
        {"MESH_FILE 1234567890123456789", 20, 1, "1234567890123456789"},
        {"MESH_FILE 12345678901234567890", 20, -1, "old"},
        {"MESH_FILE", 20, 0, "old"},
        {"MESH_FILE   ", 20, 0, "old"},
    };
    for (const Case& c : cases) {
        char field[20] = "old";
        EXPECT_EQ(ZD_ScriptWord(c.line, field, c.size), c.result) << c.line;
        EXPECT_STREQ(field, c.stored) << c.line;
    }
}

} // namespace
