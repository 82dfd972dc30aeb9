// JMX library files: the system's archive of named entries. The reader keeps the directory of
// the current library in memory and reads one entry at a time into a new buffer.
//
// Layout (little-endian): a 21-byte header (u8 1, u8 1, u32 scrambler seed, 15 scrambled
// password characters), then entries back to back to the end of the file, each a 19-byte entry
// header (u8 name length 1..12, 12 bytes of scrambled name padded with zeros, u16 0, u32 data
// size) followed at once by the data.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>

#define JMX_HEADER_SIZE 21
#define JMX_ENTRY_HEADER_SIZE 19
#define JMX_NAME_FIELD_SIZE 12
#define JMX_PASSWORD_SIZE 15

// The two on-disk records, read and written whole (the machine is little-endian, as the files).
static_assert(std::endian::native == std::endian::little);

// Library header at offset 0.
struct __attribute__((packed)) JMX_LIBRARY_HEADER {
    uint8_t first;                    // written as 1, not read
    uint8_t second;                   // written as 1, not read
    uint32_t seed;                    // scrambler seed
    char password[JMX_PASSWORD_SIZE]; // scrambled; no password = 15 scrambled blanks
};
static_assert(sizeof(JMX_LIBRARY_HEADER) == JMX_HEADER_SIZE);

// Header of one entry; the entry's data follows it at once.
struct __attribute__((packed)) JMX_LIBRARY_ENTRY_HEADER {
    uint8_t nameLength;                // 1 to 12
    uint8_t name[JMX_NAME_FIELD_SIZE]; // scrambled, then zeros
    uint16_t reserved;                 // 0
    uint16_t sizeLow;                  // data size, low half
    uint16_t sizeHigh;                 // data size, high half
};
static_assert(sizeof(JMX_LIBRARY_ENTRY_HEADER) == JMX_ENTRY_HEADER_SIZE);

// The data size of an entry header.
inline uint32_t JmxEntryDataSize(const JMX_LIBRARY_ENTRY_HEADER& header) {
    return (uint32_t)header.sizeLow | (uint32_t)header.sizeHigh << 16;
}

// One node of the in-memory directory.
struct ZD_LIBRARY_ENTRY {
    char name[16];      // upper case, NUL-terminated
    int32_t dataOffset; // absolute file offset of the entry's data
    int32_t size;       // data size in bytes
    int16_t reserved;   // always 0
    ZD_LIBRARY_ENTRY* next;
};

// The reader's state: one library is current at a time.
struct JMX_LIBRARY_STATE {
    char* path;                  // owned copy of the current library's path as it lies on disk
                                 // (see ResolvePath), null when none
    ZD_LIBRARY_ENTRY* directory; // empty head node, then one node per entry in file order
    FILE* file;                  // open only inside a read (ours or a direct user's)
    uint32_t seed;               // scrambler seed of the last header read
    char password[JMX_PASSWORD_SIZE + 1]; // scrambled password field of the last header read
    uint16_t entryFound;                  // current entry, set by JMX_FindLibraryEntry
    int32_t entryOffset;
    int32_t entrySize;
    // The directory's nodes by index (file order) and by name (positions in that array sorted
    // by name, then file order), so that a library of many entries is listed and searched
    // without walking the list for each entry. Built with the directory, freed with it.
    ZD_LIBRARY_ENTRY** nodes;
    int32_t* nodesByName;
    int32_t nodeCount;
};

extern JMX_LIBRARY_STATE jmxLibrary;
// The password offered to libraries that have one: an engine setting, empty by default.
extern char jmxLibraryPassword[JMX_PASSWORD_SIZE + 1];

// Forgets the current library (closing its file if open) without freeing its directory and
// path: those blocks belong to the memory tracker, which releases them when it restarts.
void ZD_ResetJmxLibraryState();

// Makes the library at path current and reads its directory. A library that cannot be opened
// or read leaves an empty directory (it is logged); opening its entries then gives null.
void JMX_OpenLibrary(const char* path);
// Frees the directory and the current library path.
void JMX_CloseLibrary();
// A new tracked buffer with the whole entry, or null (no library, no such entry, password
// refused, damaged file). A 0-byte entry gives an empty buffer.
char* lib2buf(const char* name);
// The entry's size, 0 when the name is null or not in the directory.
int32_t JMX_LibraryEntrySize(const char* name);
// The number of entries of the current library.
int32_t JMX_LibraryEntryCount();
// Copies the name of entry index (0 = first in the file) into a 16-byte buffer; an index out of
// range gives an empty name.
void JMX_LibraryEntryName(int32_t index, char* buffer);
// Entry index itself (0 = first in the file), whatever other entries share its name: its size (0
// when out of range) and a new tracked buffer with its data, or null as lib2buf gives it.
int32_t JMX_LibraryEntrySizeAt(int32_t index);
char* JMX_ReadLibraryEntryAt(int32_t index);

// Reads the 21-byte header from jmxLibrary.file at its position and keeps the seed and the
// password field; returns 1 when the whole header was read, else 0.
int JMX_ReadLibraryHeader();
// Builds the directory from jmxLibrary.file (whose header has been read). The walk ends at the
// first entry header that cannot be read whole, whose name length is not 1 to 12, or whose data
// would end beyond the file.
void JMX_ReadLibraryDirectory();
// Frees node and every node after it.
void JMX_FreeLibraryDirectory(ZD_LIBRARY_ENTRY* node);
// Looks name up (any case) and sets the current entry: found flag 1 with the node's offset and
// size, or all three 0. A null name clears only the found flag.
void JMX_FindLibraryEntry(const char* name);
// 1 when password opens the library of the last header read: a blank stored password opens it
// to anyone, otherwise the stored one must equal password upper-cased. 0 when refused.
uint16_t JMX_CheckLibraryPassword(const char* password);
