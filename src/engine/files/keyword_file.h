// Keyword text files: the line rule that character scripts, motion scripts, particle definitions
// and object descriptions share, and the walk of a keyword table over such a file.
//
// Lines hold at most 79 characters (a longer one goes on as the next line). The first word of a
// line, upper-cased, is its keyword; the rest are read with scanf conversions. A line is
// interpreted only when more bytes of the file follow it, so the last line of a file is never
// read: every writer ends these files with one extra, empty line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/files/memfile.h"

#define ZD_SCRIPT_LINE_SIZE 80

// One keyword file being read.
struct ZD_SCRIPT_READER {
    ZD_MEMFILE* file;
    int32_t size;       // bytes that count: the entry's size, never more than the file holds
    int32_t lineNumber; // of the line last read, 1 for the first
    char line[ZD_SCRIPT_LINE_SIZE];
    char keyword[ZD_SCRIPT_LINE_SIZE]; // the line's first word upper-cased; empty for a blank line
    const char* error;                 // why the table walk stopped, null when it did not
};

// Starts reading file from its current position; size is the byte count the file is read up to.
void ZD_BeginScript(ZD_SCRIPT_READER* reader, ZD_MEMFILE* file, int32_t size);
// Reads the next line and its keyword; 1 when the line is to be interpreted, 0 when the line just
// read was the last one (or there was none).
int ZD_NextScriptLine(ZD_SCRIPT_READER* reader);

// The word after the keyword into out (size bytes with the terminator). 1 when stored; 0 when the
// line has no such word (out unchanged); -1 when the word does not fit (out unchanged).
int ZD_ScriptWord(const char* line, char* out, size_t size);

// Exact comparison of a line's keyword with a table's.
bool ZdSameKeyword(const char* keyword, const char* tableKeyword);

// One row of a file's keyword table: the keyword and what its line does. The action returns null
// when it took the line, or the reason it refuses it.
template <typename State> struct ZD_KEYWORD {
    const char* keyword;
    const char* (*action)(State& state, const char* line);
};

// Interprets every line of the file by a table: each line whose keyword equals a row's (rows
// are tried in order) is handed to run (row), which returns null when it took the line or the
// reason it refuses it; lines without a known keyword are ignored. Returns 1 when the whole file
// was taken, 0 when a line was refused (reader->error and reader->lineNumber say which and why;
// the walk stops there).
template <typename Row, size_t N, typename Run>
int ZD_WalkKeywordFile(ZD_SCRIPT_READER* reader, const Row (&table)[N], Run run) {
    reader->error = nullptr;
    while (ZD_NextScriptLine(reader)) {
        for (const Row& row : table) {
            if (!ZdSameKeyword(reader->keyword, row.keyword)) continue;
            reader->error = run(row);
            if (reader->error) return 0;
            break;
        }
    }
    return 1;
}

// The same walk over a table whose rows may carry an action for each of several readers of one
// format: `action` names the member this reader runs with the line; a row without an action for
// this reader ignores the line.
template <typename Row, size_t N, typename State>
int ZD_ReadKeywordFile(ZD_SCRIPT_READER* reader, const Row (&table)[N],
                       const char* (*Row::*action)(State& state, const char* line), State& state) {
    return ZD_WalkKeywordFile(reader, table, [&](const Row& row) -> const char* {
        return row.*action ? (row.*action)(state, reader->line) : nullptr;
    });
}

// The same walk over a table of one action per keyword.
template <typename State, size_t N>
int ZD_ReadKeywordFile(ZD_SCRIPT_READER* reader, const ZD_KEYWORD<State> (&table)[N],
                       State& state) {
    return ZD_ReadKeywordFile(reader, table, &ZD_KEYWORD<State>::action, state);
}
