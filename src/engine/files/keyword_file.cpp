// Keyword text files: lines, keywords and words.
#include "engine/files/keyword_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>

void ZD_BeginScript(ZD_SCRIPT_READER* reader, ZD_MEMFILE* file, int32_t size) {
    reader->file = file;
    // When a file is given, size is clamped to the file's whole size: asking for 500 bytes of a
    // 300-byte file gives 300.
    reader->size = file && size > file->size ? file->size : size;
    reader->lineNumber = 0;
    reader->line[0] = 0;
    reader->keyword[0] = 0;
    reader->error = nullptr;
}

int ZD_NextScriptLine(ZD_SCRIPT_READER* reader) {
    ZD_MEMFILE* file = reader->file;
    if (!file) return 0;
    ZD_MemFileGets(reader->line, ZD_SCRIPT_LINE_SIZE, file);
    ++reader->lineNumber;
    // The line just read counts only when bytes follow it (the writers' closing empty line).
    if (ZD_MemFileTell(file) >= reader->size) return 0;
    // The keyword is cleared first because sscanf stores nothing on a blank line, so a blank line
    // gets an empty keyword rather than the previous one.
    reader->keyword[0] = 0;
    // %79s stops at 79 characters, so the keyword and its terminator always fit the 80-byte
    // buffer.
    sscanf(reader->line, "%79s", reader->keyword);
    for (char* c = reader->keyword; *c; ++c) *c = (char)toupper((unsigned char)*c);
    return 1;
}

int ZD_ScriptWord(const char* line, char* out, size_t size) {
    char word[ZD_SCRIPT_LINE_SIZE];
    // %*s skips the keyword without storing it, and %79s keeps the second word within the local
    // 80-byte buffer.
    if (sscanf(line, "%*s %79s", word) != 1) return 0;
    size_t length = strlen(word);
    // A word must leave room for its terminator: a 5-character word with a size of 5 gives -1.
    if (length >= size) return -1;
    memcpy(out, word, length + 1);
    return 1;
}

bool ZdSameKeyword(const char* keyword, const char* tableKeyword) {
    return strcmp(keyword, tableKeyword) == 0;
}
