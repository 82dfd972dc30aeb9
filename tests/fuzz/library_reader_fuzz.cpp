// Fuzz harness of the library reader: any bytes as a library file, opened through the library
// layer, every listed entry read back through memory files by its place and the first entry of
// each name by that name too, at a cost in proportion to the file's size.
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "engine/core/memory.h"
#include "engine/files/jmx_library.h"
#include "engine/files/library_handlers.h"
#include "engine/files/memfile.h"
#include "fuzz_support.h"
#include "zdtest/hostile_files.h"
#include "zdtest/jmx_builder.h"

std::string FuzzSeedsMissed() {
    return FuzzNotReached(
        {"an entry read", "an entry of a locked library refused", "an entry read by its name"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    return {
        JmxBuilder().bytes,
        JmxBuilder().Entry("A", "a").bytes,
        JmxBuilder().Entry("TEXTURE.TGA", "pixels").Entry("mesh.zdo", "m").Entry("E", "").bytes,
        JmxBuilder().Entry("ABCDEFGHIJKL", std::string(40, 'x')).Entry("B", "b").bytes,
        JmxBuilder(JMX_PACKAGE_SEED, "PASSWORD").Entry("LOCKED", "l").bytes,
        JmxBuilder(0xFFFFFFFFu).Entry("NEG", "n").Entry("NEG2", "nn").bytes,
        JmxBuilder().Entry("A", "a").EntryHeader(1, "B", 0xFFFFFFEDu).Entry("C", "c").bytes,
        JmxBuilder().Entry("LINES.TXT", "one\r\ntwo\nthree\rfour\0five").bytes,
    };
}

// Packages of many entries.
std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_OBJECT_PACKAGE);
}

namespace {

// Reads a memory file every way a loader does.
void Exercise(ZD_MEMFILE* file) {
    char line[80];
    int lines = 0;
    while (!ZD_MemFileEof(file) && lines++ <= file->size) {
        int32_t count = 2 + (file->position % 78);
        ZD_MemFileGets(line, count, file);
        FUZZ_CHECK(strlen(line) < (size_t)count);
    }
    ZD_MemFileSeek(file, -3, ZD_SEEK_END);
    char bytes[8];
    int32_t left = file->size - file->position;
    FUZZ_CHECK(ZD_MemFileRead(bytes, 4, 2, file) == left);
    FUZZ_CHECK(ZD_MemFileGetc(file) == 0 && ZD_MemFileEof(file) == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    static bool registered = false;
    if (!registered) ZD_RegisterLibraryHandlers();
    registered = true;

    FuzzWriteFile("input.lib", data, size);
    FuzzBeginCost();
    ZD_OpenLibrary("input.lib");
    int32_t count = ZD_LibraryEntryCount();
    FUZZ_CHECK(count == 0 || (size_t)count * JMX_ENTRY_HEADER_SIZE + JMX_HEADER_SIZE <= size);
    bool granted = size >= JMX_HEADER_SIZE && JMX_CheckLibraryPassword(jmxLibraryPassword);
    // Names are looked up in any case; entries of one name after the first are reached only by
    // their place (reading each of them by its name would read the first again every time).
    std::set<std::string> named;
    for (int32_t i = 0; i < count; ++i) {
        char name[16];
        memset(name, 'X', sizeof(name));
        ZD_LibraryEntryName(i, name);
        FUZZ_CHECK(memchr(name, 0, 13) != nullptr);
        ZD_MEMFILE* file = ZD_MemFileOpenEntry(i);
        FUZZ_CHECK((file != nullptr) == granted);
        FuzzReached(file ? "an entry read" : "an entry of a locked library refused");
        if (!file) continue;
        FUZZ_CHECK(file->size == ZD_LibraryEntrySizeAt(i) && (size_t)file->size <= size);
        std::string upper(name);
        for (char& c : upper) c = (char)toupper((unsigned char)c);
        if (named.insert(upper).second) {
            FuzzReached("an entry read by its name");
            ZD_MEMFILE* byName = ZD_MemFileOpen(name);
            FUZZ_CHECK(byName != nullptr && byName->size == ZD_LibraryEntrySize(name));
            FUZZ_CHECK(
                byName->size == file->size &&
                (file->size == 0 || memcmp(byName->data, file->data, (size_t)file->size) == 0));
            ZD_MemFileClose(byName);
        }
        Exercise(file);
        ZD_MemFileClose(file);
    }
    char beyond[16];
    ZD_LibraryEntryName(count, beyond);
    FUZZ_CHECK(beyond[0] == 0);
    FuzzCheckCost(size);
    ZD_CloseLibrary();
    FUZZ_CHECK(ZD_MemBlockCount() == 0);
    return 0;
}
