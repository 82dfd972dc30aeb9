// Memory files: a whole file (or library entry) read into memory, then parsed with read, getc,
// gets, seek, tell and end-of-file calls that mirror buffered stream reading.
#pragma once

#include <cstdint>

// One open memory file.
struct ZD_MEMFILE {
    char* data;       // the whole content, owned (tracked allocation)
    char* current;    // always data + position
    int32_t size;     // byte count of the content
    int32_t position; // offset of the next byte to read, 0 to size
};

// Seek modes of ZD_MemFileSeek.
#define ZD_SEEK_SET 0
#define ZD_SEEK_CUR 1
#define ZD_SEEK_END 2

// Reads the named file whole: an entry of the current library while one is open (never the
// disk then), else the file on disk. Null when missing, unreadable or out of memory.
ZD_MEMFILE* ZD_MemFileOpen(const char* name);
// Reads entry index of the current library whole (its place in the directory: of several entries
// of one name, this one). Null when no library is open, or as ZD_MemFileOpen.
ZD_MEMFILE* ZD_MemFileOpenEntry(int32_t index);
// Frees the content and the record; null does nothing.
void ZD_MemFileClose(ZD_MEMFILE* file);
// Copies size x count bytes, or what remains, into buffer; returns the number of BYTES copied.
int32_t ZD_MemFileRead(void* buffer, int32_t size, int32_t count, ZD_MEMFILE* file);
// The next byte, advancing; 0 at the end (tell a 0 byte from the end with ZD_MemFileEof).
char ZD_MemFileGetc(ZD_MEMFILE* file);
// The position.
int32_t ZD_MemFileTell(ZD_MEMFILE* file);
// Moves to offset from the start (mode 0), the position (1) or the end (2); other modes keep
// the position. The result is kept within 0 to size. Returns file.
ZD_MEMFILE* ZD_MemFileSeek(ZD_MEMFILE* file, int32_t offset, int32_t mode);
// Reads one text line without its CR and LF, at most count - 1 characters, always terminated
// within count bytes; empty at the end of the data. A count below 1 leaves the buffer alone.
void ZD_MemFileGets(char* buffer, int32_t count, ZD_MEMFILE* file);
// 1 when the position is at the end, else 0.
int32_t ZD_MemFileEof(ZD_MEMFILE* file);
