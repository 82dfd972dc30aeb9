// Memory files, read from the disk or from the current library.
#include "engine/files/memfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "engine/core/memory.h"
#include "engine/files/library_handlers.h"
#include "platform/win32/files.h"

namespace {

// A memory file of data read from the current library (owned by it) and its size; null when
// there is no data.
ZD_MEMFILE* LibraryMemFile(char* data, int32_t size) {
    if (!data) return nullptr;
    ZD_MEMFILE* file = (ZD_MEMFILE*)ZD_MALLOC(sizeof(ZD_MEMFILE));
    if (!file) {
        ZD_FREE(data);
        return nullptr;
    }
    file->data = data;
    file->size = size > 0 ? size : 0;
    return file;
}

// The content of an entry of the current library, or null.
ZD_MEMFILE* OpenLibraryEntry(const char* name) {
    const ZD_LIBRARY_HANDLER& handler = zdLibrary.handlers[zdLibrary.currentHandler];
    if (!handler.readEntry) return nullptr;
    char* data = handler.readEntry(name);
    return LibraryMemFile(data, data && handler.entrySize ? handler.entrySize(name) : 0);
}

// The content of a file on disk, or null.
ZD_MEMFILE* OpenDiskFile(const char* name) {
    FILE* disk = ZdFileOpen(name, "rb");
    if (!disk) return nullptr;
    struct stat st = {};
    const bool stated = fstat(fileno(disk), &st) == 0;
    if (!stated || !S_ISREG(st.st_mode) || st.st_size > ZD_MEM_MAX_BLOCK) {
        // errno tells a caller that reports the failure why the file was not read.
        const int why = !stated                ? errno
                        : S_ISDIR(st.st_mode)  ? EISDIR
                        : !S_ISREG(st.st_mode) ? EINVAL
                                               : EFBIG;
        fclose(disk);
        errno = why;
        return nullptr;
    }
    int32_t size = (int32_t)st.st_size;
    ZD_MEMFILE* file = (ZD_MEMFILE*)ZD_MALLOC(sizeof(ZD_MEMFILE));
    char* data = file ? (char*)ZD_MALLOC(size) : nullptr;
    // A read that delivers less than the whole file fails: half a file parses as garbage.
    if (!data || (size > 0 && fread(data, (size_t)size, 1, disk) != 1)) {
        const int why = !data ? ENOMEM : ferror(disk) && errno ? errno : EIO;
        if (data) ZD_FREE(data);
        if (file) ZD_FREE(file);
        fclose(disk);
        errno = why;
        return nullptr;
    }
    fclose(disk);
    file->data = data;
    file->size = size;
    return file;
}

} // namespace

ZD_MEMFILE* ZD_MemFileOpen(const char* name) {
    if (!name) return nullptr;
    ZD_MEMFILE* file = zdLibrary.libraryOpen ? OpenLibraryEntry(name) : OpenDiskFile(name);
    if (!file) return nullptr;
    file->current = file->data;
    file->position = 0;
    return file;
}

ZD_MEMFILE* ZD_MemFileOpenEntry(int32_t index) {
    if (!zdLibrary.libraryOpen) return nullptr;
    char* data = ZD_ReadLibraryEntryAt(index);
    ZD_MEMFILE* file = LibraryMemFile(data, data ? ZD_LibraryEntrySizeAt(index) : 0);
    if (!file) return nullptr;
    file->current = file->data;
    file->position = 0;
    return file;
}

void ZD_MemFileClose(ZD_MEMFILE* file) {
    if (!file) return;
    if (file->data) ZD_FREE(file->data);
    ZD_FREE(file);
}

int32_t ZD_MemFileRead(void* buffer, int32_t size, int32_t count, ZD_MEMFILE* file) {
    if (!buffer || !file || size <= 0 || count <= 0) return 0;
    // 64-bit, so no size x count wraps into a small or negative count.
    long long n = (long long)size * count;
    long long left = (long long)file->size - file->position;
    if (n >= left) n = left;
    if (n <= 0) return 0;
    memcpy(buffer, file->current, (size_t)n);
    file->current += n;
    file->position += (int32_t)n;
    return (int32_t)n;
}

char ZD_MemFileGetc(ZD_MEMFILE* file) {
    if (!file || file->position >= file->size) return 0;
    ++file->position;
    return *file->current++;
}

int32_t ZD_MemFileTell(ZD_MEMFILE* file) {
    return file ? file->position : 0;
}

ZD_MEMFILE* ZD_MemFileSeek(ZD_MEMFILE* file, int32_t offset, int32_t mode) {
    if (!file) return file;
    long long position = file->position;
    if (mode == ZD_SEEK_SET)
        position = offset;
    else if (mode == ZD_SEEK_CUR)
        position += offset;
    else if (mode == ZD_SEEK_END)
        position = (long long)file->size + offset;
    if (position > file->size) position = file->size;
    if (position < 0) position = 0;
    file->position = (int32_t)position;
    file->current = file->data + file->position;
    return file;
}

void ZD_MemFileGets(char* buffer, int32_t count, ZD_MEMFILE* file) {
    if (!buffer || count < 1) return;
    int32_t stored = 0;
    if (file) {
        while (stored < count - 1) {
            char c = 0;
            if (file->position < file->size) {
                c = *file->current++;
                ++file->position;
                // A lone CR is dropped inside the line; only LF ends it.
                if (c == '\r') continue;
                if (c == '\n') break;
            }
            buffer[stored++] = c;
            if (c == 0) break;
        }
    }
    buffer[stored] = 0;
}

int32_t ZD_MemFileEof(ZD_MEMFILE* file) {
    return file && file->position == file->size ? 1 : 0;
}
