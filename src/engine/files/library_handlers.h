// Library handlers: library kinds registered by file extension. While a library is current,
// memory files open its entries instead of files on disk.
#pragma once

#include <cstdint>

// One registered library kind: its extension and six operations, and two optional ones that
// take an entry by its place in the directory (a library may hold several entries of one name).
struct ZD_LIBRARY_HANDLER {
    char extension[5]; // leading dot, upper case, at most 4 characters
    int32_t (*entrySize)(const char* name);
    char* (*readEntry)(const char* name);
    void (*open)(const char* path);
    void (*close)();
    int32_t (*entryCount)();
    void (*entryName)(int32_t index, char* buffer);
    int32_t (*entrySizeAt)(int32_t index); // null: by the entry's name
    char* (*readEntryAt)(int32_t index);   // null: by the entry's name
};

#define ZD_LIBRARY_HANDLER_SLOTS 64
// Registrations beyond this many overwrite the last slot that lookups never reach.
#define ZD_MAX_LIBRARY_HANDLERS 63

// State of the library layer: one set for the engine, one library current at a time.
struct ZD_LIBRARY_STATE {
    ZD_LIBRARY_HANDLER handlers[ZD_LIBRARY_HANDLER_SLOTS];
    int32_t handlerCount;   // never above ZD_MAX_LIBRARY_HANDLERS
    int32_t currentHandler; // chosen by the last ZD_OpenLibrary
    int32_t libraryOpen;    // non-zero from ZD_OpenLibrary until ZD_CloseLibrary
};

extern ZD_LIBRARY_STATE zdLibrary;

// Clears the handler table and the current library.
void ZD_ResetLibraryState();
// Registers one library kind: the operations of `operations` under extension (upper-cased).
void ZD_RegisterLibraryHandler(const char* extension, const ZD_LIBRARY_HANDLER& operations);
// The last step of engine start-up: ".LIB", ".CHR", ".FML" and ".ZBS", all served by the JMX
// reader. Every other extension falls back to the first handler.
void ZD_RegisterLibraryHandlers();
// Makes the library file at path current, chosen by its extension.
void ZD_OpenLibrary(const char* path);
// Ends the current library: memory files come from the disk again.
void ZD_CloseLibrary();
// The current library's size of entry name (0 when absent), entry count and name of entry index
// (into a buffer of at least 16 bytes).
int32_t ZD_LibraryEntrySize(const char* name);
int32_t ZD_LibraryEntryCount();
void ZD_LibraryEntryName(int32_t index, char* buffer);
// The current library's size of entry index (0 when there is none), and a new tracked buffer with
// its data (null when it cannot be read): by the handler's operations by index, else by the
// entry's name.
int32_t ZD_LibraryEntrySizeAt(int32_t index);
char* ZD_ReadLibraryEntryAt(int32_t index);
