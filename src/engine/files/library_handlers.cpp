// Library handler table and the current library.
#include "engine/files/library_handlers.h"

#include <cctype>
#include <cstring>

#include "engine/files/jmx_library.h"
#include "platform/win32/files.h"

ZD_LIBRARY_STATE zdLibrary;

namespace {

// The handler chosen by the last ZD_OpenLibrary.
const ZD_LIBRARY_HANDLER* CurrentHandler() {
    int32_t index = zdLibrary.currentHandler;
    // The index is range-checked against the slots. After a reset it is 0, so slot 0 is used even
    // before any ZD_OpenLibrary.
    if (index < 0 || index >= ZD_LIBRARY_HANDLER_SLOTS) return nullptr;
    return &zdLibrary.handlers[index];
}

} // namespace

void ZD_ResetLibraryState() {
    // Zeroing everything sets no handlers, a count of 0, handler 0 as current and no library open,
    // with every operation pointer null.
    memset(&zdLibrary, 0, sizeof(zdLibrary));
}

void ZD_RegisterLibraryHandler(const char* extension, const ZD_LIBRARY_HANDLER& operations) {
    // The count is clamped to 63, so this index never passes the last of the 64 slots.
    ZD_LIBRARY_HANDLER& slot = zdLibrary.handlers[zdLibrary.handlerCount];
    slot = operations;
    // The extension is zero-filled and at most 4 characters are copied, so it is always
    // terminated. Upper-casing then matches the extension that ZD_OpenLibrary upper-cases.
    memset(slot.extension, 0, sizeof(slot.extension));
    if (extension) strncpy(slot.extension, extension, sizeof(slot.extension) - 1);
    for (char& c : slot.extension) c = (char)toupper((unsigned char)c);
    if (++zdLibrary.handlerCount > ZD_MAX_LIBRARY_HANDLERS)
        zdLibrary.handlerCount = ZD_MAX_LIBRARY_HANDLERS;
}

void ZD_RegisterLibraryHandlers() {
    // No library is current during registration, so memory files still come from the disk.
    zdLibrary.libraryOpen = 0;
    ZD_LIBRARY_HANDLER jmx = {};
    jmx.entrySize = JMX_LibraryEntrySize;
    jmx.readEntry = lib2buf;
    jmx.open = JMX_OpenLibrary;
    jmx.close = JMX_CloseLibrary;
    jmx.entryCount = JMX_LibraryEntryCount;
    jmx.entryName = JMX_LibraryEntryName;
    jmx.entrySizeAt = JMX_LibraryEntrySizeAt;
    jmx.readEntryAt = JMX_ReadLibraryEntryAt;
    // Not cleared first: a second start-up in one run appends the four again.
    for (const char* extension : {".LIB", ".CHR", ".FML", ".ZBS"})
        ZD_RegisterLibraryHandler(extension, jmx);
}

void ZD_OpenLibrary(const char* path) {
    char extension[_MAX_EXT];
    _splitpath(path, nullptr, nullptr, nullptr, extension);
    _strupr(extension);
    // The loop keeps the last match, so a later registration of the same extension wins. After a
    // second start-up, ".LIB" in slots 0 and 4 picks 4. With no match, slot 0 is used.
    int32_t chosen = 0;
    for (int32_t i = 0; i < zdLibrary.handlerCount; ++i)
        if (strcmp(zdLibrary.handlers[i].extension, extension) == 0) chosen = i;
    zdLibrary.currentHandler = chosen;
    // Slot 0 stays empty until a handler is registered; then there is nothing to open.
    if (zdLibrary.handlers[chosen].open) zdLibrary.handlers[chosen].open(path);
    // The library counts as open even when the handler had no open operation to run.
    zdLibrary.libraryOpen = 1;
}

void ZD_CloseLibrary() {
    zdLibrary.libraryOpen = 0;
    const ZD_LIBRARY_HANDLER* handler = CurrentHandler();
    if (handler && handler->close) handler->close();
}

int32_t ZD_LibraryEntrySize(const char* name) {
    const ZD_LIBRARY_HANDLER* handler = CurrentHandler();
    // A handler without this operation answers 0, the same as an absent entry.
    return handler && handler->entrySize ? handler->entrySize(name) : 0;
}

int32_t ZD_LibraryEntryCount() {
    const ZD_LIBRARY_HANDLER* handler = CurrentHandler();
    return handler && handler->entryCount ? handler->entryCount() : 0;
}

void ZD_LibraryEntryName(int32_t index, char* buffer) {
    const ZD_LIBRARY_HANDLER* handler = CurrentHandler();
    if (handler && handler->entryName)
        handler->entryName(index, buffer);
    else if (buffer)
        buffer[0] = 0;
}

int32_t ZD_LibraryEntrySizeAt(int32_t index) {
    const ZD_LIBRARY_HANDLER* handler = CurrentHandler();
    if (!handler) return 0;
    if (handler->entrySizeAt) return handler->entrySizeAt(index);
    // These 16 bytes are the buffer size that entry names are promised to fit.
    char name[16];
    ZD_LibraryEntryName(index, name);
    // An empty name means there is no entry, so the size is 0 and no lookup by name is made.
    return name[0] ? ZD_LibraryEntrySize(name) : 0;
}

char* ZD_ReadLibraryEntryAt(int32_t index) {
    const ZD_LIBRARY_HANDLER* handler = CurrentHandler();
    if (!handler) return nullptr;
    if (handler->readEntryAt) return handler->readEntryAt(index);
    char name[16];
    ZD_LibraryEntryName(index, name);
    // The fallback needs both a name and a readEntry operation; otherwise it returns null.
    return name[0] && handler->readEntry ? handler->readEntry(name) : nullptr;
}
