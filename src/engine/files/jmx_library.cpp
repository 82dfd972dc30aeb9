// JMX library reader: header, directory, entry lookup, password check and entry reads.
#include "engine/files/jmx_library.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/files/package_scrambler.h"
#include "platform/win32/files.h"

JMX_LIBRARY_STATE jmxLibrary;
char jmxLibraryPassword[JMX_PASSWORD_SIZE + 1];

namespace {

// Unscrambles count stored bytes into out (upper-cased), the generator restarted from the seed.
void Unscramble(const unsigned char* stored, int count, char* out) {
    SetPackageScrambleSeed(jmxLibrary.seed);
    for (int i = 0; i < count; ++i) {
        int c = (stored[i] - NextPackageScrambleOffset()) & 0xFF;
        out[i] = (char)toupper(c);
    }
    out[count] = 0;
}

// The node named name (any case), or null; of several, the first in the file.
ZD_LIBRARY_ENTRY* FindNode(const char* name) {
    if (!name || !jmxLibrary.directory) return nullptr;
    if (!jmxLibrary.nodesByName) {
        for (ZD_LIBRARY_ENTRY* node = jmxLibrary.directory->next; node; node = node->next) {
            ZD_CountWorkSteps(1);
            if (_stricmp(node->name, name) == 0) return node;
        }
        return nullptr;
    }
    ZD_CountWorkSteps(1);
    // Stored names are upper case and at most 12 characters.
    char upper[sizeof(jmxLibrary.directory->name)];
    const size_t length = strnlen(name, sizeof(upper));
    if (length == sizeof(upper)) return nullptr;
    for (size_t i = 0; i <= length; ++i) upper[i] = (char)toupper((unsigned char)name[i]);
    const int32_t* first = jmxLibrary.nodesByName;
    const int32_t* last = first + jmxLibrary.nodeCount;
    const int32_t* at = std::lower_bound(first, last, upper, [](int32_t index, const char* key) {
        return strcmp(jmxLibrary.nodes[index]->name, key) < 0;
    });
    if (at == last || strcmp(jmxLibrary.nodes[*at]->name, upper) != 0) return nullptr;
    return jmxLibrary.nodes[*at];
}

// Frees the directory's index arrays.
void FreeDirectoryIndex() {
    if (jmxLibrary.nodes) ZD_FREE(jmxLibrary.nodes);
    if (jmxLibrary.nodesByName) ZD_FREE(jmxLibrary.nodesByName);
    jmxLibrary.nodes = nullptr;
    jmxLibrary.nodesByName = nullptr;
    jmxLibrary.nodeCount = 0;
}

// Indexes the directory's nodes by position and by name. Without memory for it the directory
// is walked instead.
void BuildDirectoryIndex() {
    FreeDirectoryIndex();
    if (!jmxLibrary.directory) return;
    int64_t count = 0;
    for (ZD_LIBRARY_ENTRY* node = jmxLibrary.directory->next; node; node = node->next) ++count;
    if (count == 0 || count * (int64_t)sizeof(ZD_LIBRARY_ENTRY*) > ZD_MEM_MAX_BLOCK) return;
    auto** nodes = (ZD_LIBRARY_ENTRY**)ZD_MALLOC(count * (int64_t)sizeof(ZD_LIBRARY_ENTRY*));
    auto* byName = (int32_t*)ZD_MALLOC(count * (int64_t)sizeof(int32_t));
    if (!nodes || !byName) {
        if (nodes) ZD_FREE(nodes);
        if (byName) ZD_FREE(byName);
        return;
    }
    int32_t i = 0;
    for (ZD_LIBRARY_ENTRY* node = jmxLibrary.directory->next; node; node = node->next, ++i) {
        nodes[i] = node;
        byName[i] = i;
    }
    // Equal names keep their file order, so a lookup finds the first of them.
    std::sort(byName, byName + count, [nodes](int32_t a, int32_t b) {
        const int order = strcmp(nodes[a]->name, nodes[b]->name);
        return order != 0 ? order < 0 : a < b;
    });
    jmxLibrary.nodes = nodes;
    jmxLibrary.nodesByName = byName;
    jmxLibrary.nodeCount = (int32_t)count;
}

// Size in bytes of the open library file, or -1.
long long OpenFileSize() {
    struct stat st;
    if (fstat(fileno(jmxLibrary.file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return (long long)st.st_size;
}

// A fresh directory that holds only its head node (null when memory runs out).
ZD_LIBRARY_ENTRY* NewDirectory() {
    return (ZD_LIBRARY_ENTRY*)ZD_MALLOC(sizeof(ZD_LIBRARY_ENTRY));
}

// Closes the library file handle if it is open.
void CloseFile() {
    if (jmxLibrary.file) fclose(jmxLibrary.file);
    jmxLibrary.file = nullptr;
}

// The node of entry index (file order), or null.
ZD_LIBRARY_ENTRY* NodeAt(int32_t index) {
    if (index < 0 || !jmxLibrary.directory) return nullptr;
    if (jmxLibrary.nodes) {
        ZD_CountWorkSteps(1);
        return index < jmxLibrary.nodeCount ? jmxLibrary.nodes[index] : nullptr;
    }
    ZD_LIBRARY_ENTRY* node = jmxLibrary.directory->next;
    for (int32_t i = 0; node && i < index; ++i) {
        ZD_CountWorkSteps(1);
        node = node->next;
    }
    return node;
}

// A new tracked buffer with the data of an entry: the node given, or else the first of the name;
// null when it cannot be read (see lib2buf). An empty entry has nothing to read: its password is
// checked against the header read when the library was opened, and the file is left alone (a
// package may hold thousands of them).
char* ReadEntry(const char* name, ZD_LIBRARY_ENTRY* node) {
    if (!jmxLibrary.path) return nullptr;
    if (!node) node = FindNode(name);
    if (node && node->size == 0) {
        jmxLibrary.entryOffset = node->dataOffset;
        jmxLibrary.entrySize = 0;
        jmxLibrary.entryFound = 1;
        return JMX_CheckLibraryPassword(jmxLibraryPassword) ? (char*)ZD_MALLOC(0) : nullptr;
    }
    CloseFile();
    jmxLibrary.file = ZdFileOpen(jmxLibrary.path, "rb");
    if (!jmxLibrary.file) {
        if (zdSettings.verbose) ZD_Log("Cannot find library file: %s", jmxLibrary.path);
        return nullptr;
    }
    char* buffer = nullptr;
    if (JMX_ReadLibraryHeader()) {
        jmxLibrary.entryOffset = node ? node->dataOffset : 0;
        jmxLibrary.entrySize = node ? node->size : 0;
        jmxLibrary.entryFound = node ? 1 : 0;
        if (jmxLibrary.entryFound && JMX_CheckLibraryPassword(jmxLibraryPassword)) {
            int32_t size = jmxLibrary.entrySize;
            // A step of work for every 16 bytes read: a loader that reads one entry again for
            // each of many others is then seen to cost more than its file holds.
            ZD_CountWorkSteps((uint64_t)size / 16);
            buffer = (char*)ZD_MALLOC(size);
            bool read = size == 0 ||
                        (buffer && fseeko(jmxLibrary.file, jmxLibrary.entryOffset, SEEK_SET) == 0 &&
                         fread(buffer, (size_t)size, 1, jmxLibrary.file) == 1);
            if (!read) {
                // The file changed or was cut short since its directory was read.
                if (zdSettings.verbose) ZD_Log("Read Failed (lib2buf) %s", name);
                if (buffer) ZD_FREE(buffer);
                buffer = nullptr;
            }
        }
    }
    CloseFile();
    return buffer;
}

} // namespace

void ZD_ResetJmxLibraryState() {
    if (jmxLibrary.file) fclose(jmxLibrary.file);
    memset(&jmxLibrary, 0, sizeof(jmxLibrary));
}

void JMX_OpenLibrary(const char* path) {
    if (jmxLibrary.path) ZD_FREE(jmxLibrary.path);
    jmxLibrary.path = nullptr;
    JMX_FreeLibraryDirectory(jmxLibrary.directory);
    jmxLibrary.directory = nullptr;
    if (!path) return;

    // Every entry read opens the file again: by the name it has on disk, so that a package named
    // in another case is not looked for in its folder once for each entry.
    const std::string resolved = ResolvePath(path);
    jmxLibrary.path = (char*)ZD_MALLOC(resolved.size() + 1);
    if (!jmxLibrary.path) return;
    memcpy(jmxLibrary.path, resolved.c_str(), resolved.size() + 1);

    CloseFile();
    jmxLibrary.file = ZdFileOpen(jmxLibrary.path, "rb");
    if (!jmxLibrary.file) {
        // The caller learns it when the entries it asks for come back null.
        if (zdSettings.verbose) ZD_Log("Cannot find library file: %s", path);
        jmxLibrary.directory = NewDirectory();
        return;
    }
    if (JMX_ReadLibraryHeader())
        JMX_ReadLibraryDirectory();
    else
        jmxLibrary.directory = NewDirectory();
    CloseFile();
}

void JMX_CloseLibrary() {
    JMX_FreeLibraryDirectory(jmxLibrary.directory);
    jmxLibrary.directory = nullptr;
    if (jmxLibrary.path) ZD_FREE(jmxLibrary.path);
    jmxLibrary.path = nullptr;
}

int JMX_ReadLibraryHeader() {
    JMX_LIBRARY_HEADER header;
    if (!jmxLibrary.file || fread(&header, sizeof(header), 1, jmxLibrary.file) != 1) {
        jmxLibrary.seed = 0;
        memset(jmxLibrary.password, 0, sizeof(jmxLibrary.password));
        return 0;
    }
    jmxLibrary.seed = header.seed;
    SetPackageScrambleSeed(jmxLibrary.seed);
    memcpy(jmxLibrary.password, header.password, JMX_PASSWORD_SIZE);
    jmxLibrary.password[JMX_PASSWORD_SIZE] = 0;
    return 1;
}

void JMX_ReadLibraryDirectory() {
    JMX_FreeLibraryDirectory(jmxLibrary.directory);
    jmxLibrary.directory = NewDirectory();
    if (!jmxLibrary.directory || !jmxLibrary.file) return;
    long long fileSize = OpenFileSize();
    ZD_LIBRARY_ENTRY* tail = jmxLibrary.directory;
    // Positions are 64-bit and every entry moves forward by at least its header, so the walk
    // ends; offsets handed out stay within the 32-bit fields of a node.
    long long position = JMX_HEADER_SIZE;
    // Where the stream stands (unknown at first): a seek costs a system call, and an entry
    // without data is followed by the next header at once.
    long long streamAt = -1;
    while (position + JMX_ENTRY_HEADER_SIZE <= fileSize) {
        JMX_LIBRARY_ENTRY_HEADER header;
        if ((position != streamAt && fseeko(jmxLibrary.file, (off_t)position, SEEK_SET) != 0) ||
            fread(&header, sizeof(header), 1, jmxLibrary.file) != 1)
            break;
        streamAt = position + JMX_ENTRY_HEADER_SIZE;
        int nameLength = header.nameLength;
        if (nameLength < 1 || nameLength > JMX_NAME_FIELD_SIZE) break;
        long long size = JmxEntryDataSize(header);
        long long dataOffset = position + JMX_ENTRY_HEADER_SIZE;
        long long end = dataOffset + size;
        if (end > fileSize || end > INT32_MAX) break;

        ZD_LIBRARY_ENTRY* node = (ZD_LIBRARY_ENTRY*)ZD_MALLOC(sizeof(ZD_LIBRARY_ENTRY));
        if (!node) break;
        Unscramble(header.name, nameLength, node->name);
        node->dataOffset = (int32_t)dataOffset;
        node->size = (int32_t)size;
        tail->next = node;
        tail = node;
        position = end;
    }
    BuildDirectoryIndex();
}

void JMX_FreeLibraryDirectory(ZD_LIBRARY_ENTRY* node) {
    if (node && node == jmxLibrary.directory) FreeDirectoryIndex();
    while (node) {
        ZD_LIBRARY_ENTRY* next = node->next;
        ZD_FREE(node);
        node = next;
    }
}

void JMX_FindLibraryEntry(const char* name) {
    jmxLibrary.entryFound = 0;
    if (!name) return;
    ZD_LIBRARY_ENTRY* node = FindNode(name);
    jmxLibrary.entryOffset = node ? node->dataOffset : 0;
    jmxLibrary.entrySize = node ? node->size : 0;
    jmxLibrary.entryFound = node ? 1 : 0;
}

uint16_t JMX_CheckLibraryPassword(const char* password) {
    char stored[JMX_PASSWORD_SIZE + 1];
    Unscramble((const unsigned char*)jmxLibrary.password, JMX_PASSWORD_SIZE, stored);
    if (stored[0] == ' ') return 1;
    if (!password) password = "";
    // The stored password runs to its first blank. A zero byte in it is a character no offered
    // password can hold, so a field that unscrambles to zeros refuses every password.
    const size_t offered = strnlen(password, JMX_PASSWORD_SIZE + 1);
    size_t i = 0;
    for (; i < JMX_PASSWORD_SIZE && stored[i] != ' '; ++i)
        if (i >= offered || stored[i] != (char)toupper((unsigned char)password[i])) return 0;
    return i == offered ? 1 : 0;
}

char* lib2buf(const char* name) {
    return ReadEntry(name, nullptr);
}

char* JMX_ReadLibraryEntryAt(int32_t index) {
    ZD_LIBRARY_ENTRY* node = NodeAt(index);
    return node ? ReadEntry(node->name, node) : nullptr;
}

int32_t JMX_LibraryEntrySize(const char* name) {
    ZD_LIBRARY_ENTRY* node = FindNode(name);
    return node ? node->size : 0;
}

int32_t JMX_LibraryEntryCount() {
    if (jmxLibrary.nodes) return jmxLibrary.nodeCount;
    int32_t count = 0;
    if (jmxLibrary.directory)
        for (ZD_LIBRARY_ENTRY* node = jmxLibrary.directory->next; node; node = node->next) {
            ZD_CountWorkSteps(1);
            ++count;
        }
    return count;
}

void JMX_LibraryEntryName(int32_t index, char* buffer) {
    if (!buffer) return;
    buffer[0] = 0;
    if (ZD_LIBRARY_ENTRY* node = NodeAt(index)) memcpy(buffer, node->name, sizeof(node->name));
}

int32_t JMX_LibraryEntrySizeAt(int32_t index) {
    ZD_LIBRARY_ENTRY* node = NodeAt(index);
    return node ? node->size : 0;
}
