// Fuzz harness of keyword files, the line rule of the character, motion and particle scripts:
// any bytes walked by a keyword table. Every interpreted line fits its buffer, its keyword is its
// first word upper-cased, words are taken or refused by their field's size, line numbers rise by
// one, the last line is never interpreted and an action's refusal stops the walk at its line.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/memory.h"
#include "engine/files/keyword_file.h"
#include "fuzz_support.h"

namespace {

struct WalkState {
    ZD_SCRIPT_READER* reader;
    int32_t lines; // interpreted lines
    int32_t lastLine;
};

// The checks every interpreted line passes.
void CheckLine(WalkState& s, const char* line) {
    FUZZ_CHECK(line == s.reader->line);
    FUZZ_CHECK(strlen(line) < ZD_SCRIPT_LINE_SIZE);
    FUZZ_CHECK(s.reader->lineNumber > s.lastLine);
    s.lastLine = s.reader->lineNumber;
    ++s.lines;
    char first[ZD_SCRIPT_LINE_SIZE] = "";
    sscanf(line, "%79s", first);
    for (char* c = first; *c; ++c) *c = (char)toupper((unsigned char)*c);
    FUZZ_CHECK(strcmp(first, s.reader->keyword) == 0);
    // Every field size takes the word when it fits and leaves the field alone otherwise.
    char word[ZD_SCRIPT_LINE_SIZE] = "";
    int has = sscanf(line, "%*s %79s", word);
    for (size_t size :
         {(size_t)1, (size_t)2, (size_t)13, (size_t)20, (size_t)ZD_SCRIPT_LINE_SIZE}) {
        char field[ZD_SCRIPT_LINE_SIZE];
        memset(field, '#', sizeof(field));
        int stored = ZD_ScriptWord(line, field, size);
        if (has != 1) {
            FUZZ_CHECK(stored == 0 && field[0] == '#');
        } else if (strlen(word) >= size) {
            FuzzReached("a word longer than its field");
            FUZZ_CHECK(stored == -1 && field[0] == '#');
        } else {
            FuzzReached("a word within its field");
            FUZZ_CHECK(stored == 1 && strcmp(field, word) == 0);
        }
    }
}

const char* Take(WalkState& s, const char* line) {
    CheckLine(s, line);
    return nullptr;
}

const char* Refuse(WalkState& s, const char* line) {
    CheckLine(s, line);
    return "Refused";
}

constexpr ZD_KEYWORD<WalkState> kTable[] = {
    {"NUM", Take}, {"NAME", Take}, {"", Take}, {"STOP", Refuse}, {"NUM", Refuse},
};

// Walks the file read up to size bytes; the number of lines interpreted.
int32_t Walk(ZD_MEMFILE* file, int32_t size) {
    ZD_MemFileSeek(file, 0, ZD_SEEK_SET);
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, size);
    WalkState state = {&reader, 0, 0};
    int whole = ZD_ReadKeywordFile(&reader, kTable, state);
    if (whole) {
        if (state.lines > 0) FuzzReached("a walk of interpreted lines");
        FUZZ_CHECK(reader.error == nullptr);
        // Only the last line was left: nothing of the counted bytes follows it.
        FUZZ_CHECK(ZD_MemFileTell(file) >= reader.size);
    } else {
        FuzzReached("a walk stopped by a refusal");
        FUZZ_CHECK(reader.error != nullptr && strcmp(reader.keyword, "STOP") == 0);
        FUZZ_CHECK(reader.lineNumber == state.lastLine && ZD_MemFileTell(file) < reader.size);
    }
    FUZZ_CHECK(reader.lineNumber <= file->size + 1);
    return state.lines;
}

} // namespace

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a walk of interpreted lines", "a walk stopped by a refusal",
                           "a word longer than its field", "a word within its field"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    auto bytes = [](const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    return {
        bytes("# Script\nNUM 4\nname  Hero\n\nnum\t-3 7\n"),
        bytes("NAME " + std::string(90, 'x') + "\r\nNAME a b c\r\nSTOP here\nNUM 1\n\n"),
        bytes(std::string("NUM\0 5\n \n\tNAME\n", 15) + "last line without its end"),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    char* copy = (char*)ZD_MALLOC((int)size);
    if (size) memcpy(copy, data, size);
    ZD_MEMFILE file = {copy, copy, (int32_t)size, 0};
    int32_t whole = Walk(&file, file.size);
    // A size beyond the file counts as the file; a shorter one (a library entry's) ends sooner.
    FUZZ_CHECK(Walk(&file, file.size + 100) == whole);
    FUZZ_CHECK(Walk(&file, file.size / 2) <= whole);
    ZD_FREE(copy);
    FUZZ_CHECK(ZD_MemBlockCount() == 0);
    return 0;
}
