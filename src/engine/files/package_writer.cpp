// Package writer: the empty package, one appended entry, and an entry added in place of an old
// one by rewriting the package. Every package is written to a temporary file beside it and
// renamed over it, so a failed write never leaves a damaged package behind.
#include "engine/files/package_writer.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "engine/core/engine_state.h"
#include "engine/files/jmx_library.h"
#include "engine/files/package_scrambler.h"
#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/replacement_file.h"

char packageFilePath[260];
char packageShownPath[260];

namespace {

// Shows a message box whose text is format with one name put in.
void Tell(const char* format, const char* name, const char* caption) {
    char text[600];
    snprintf(text, sizeof(text), format, name);
    MessageBox(zdEngine.windowHandle, text, caption, MB_OK);
}

// Writes count bytes; false when the write fails.
bool Write(FILE* file, const void* bytes, size_t count) {
    return fwrite(bytes, 1, count, file) == count;
}

// Copies exactly count bytes from one open file to another.
bool CopyBytes(FILE* from, FILE* to, long long count) {
    static char chunk[1 << 16];
    while (count > 0) {
        size_t n = count < (long long)sizeof(chunk) ? (size_t)count : sizeof(chunk);
        if (fread(chunk, 1, n, from) != n || !Write(to, chunk, n)) return false;
        count -= (long long)n;
    }
    return true;
}

// Size of an open regular file, or -1.
long long FileSize(FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return (long long)st.st_size;
}

// Refuses (telling the user) a name that does not fit the 12-character name field.
bool CheckEntryName(const char* name) {
    if (strlen(name) <= JMX_NAME_FIELD_SIZE) return true;
    MessageBox(zdEngine.windowHandle, "Filename doesn't use 8.3 format", name, MB_OK);
    return false;
}

// Opens a source file that fits into a package, telling the user when it cannot.
FILE* OpenSource(const char* name) {
    FILE* source = ZdFileOpen(name, "rb");
    if (!source) {
        Tell("Could not open %s", name, nullptr);
        return nullptr;
    }
    // Entry data must stay addressable by the reader's 32-bit offsets.
    long long size = FileSize(source);
    if (size < 0 || size > INT32_MAX - JMX_HEADER_SIZE - JMX_ENTRY_HEADER_SIZE) {
        Tell("%s is too large for a package", name, nullptr);
        fclose(source);
        return nullptr;
    }
    return source;
}

// Writes the entry of an opened source file under entryName, scrambled from seed; false when a
// write failed.
bool AppendEntry(FILE* library, FILE* source, const char* entryName, uint32_t seed) {
    long long size = FileSize(source);
    size_t length = strlen(entryName);
    JMX_LIBRARY_ENTRY_HEADER header = {};
    header.nameLength = (uint8_t)length;
    SetPackageScrambleSeed(seed);
    for (size_t i = 0; i < length; ++i)
        header.name[i] = (uint8_t)(entryName[i] + NextPackageScrambleOffset());
    header.sizeLow = (uint16_t)size;
    header.sizeHigh = (uint16_t)(size >> 16);
    return Write(library, &header, sizeof(header)) && CopyBytes(source, library, size);
}

// An entry's name, unscrambled from the package's seed and upper-cased as the reader gives it.
std::string EntryName(const JMX_LIBRARY_ENTRY_HEADER& entry, uint32_t seed) {
    char name[JMX_NAME_FIELD_SIZE + 1];
    SetPackageScrambleSeed(seed);
    for (int i = 0; i < entry.nameLength; ++i)
        name[i] = (char)toupper((entry.name[i] - NextPackageScrambleOffset()) & 0xFF);
    name[entry.nameLength] = 0;
    return name;
}

// Copies a package's header and its entries into the temporary file, leaving out the one named
// entryName. The walk ends where a reader's would.
bool CopyOtherEntries(FILE* package, const JMX_LIBRARY_HEADER& header, FILE* temporary,
                      const char* entryName) {
    if (!Write(temporary, &header, sizeof(header))) return false;
    long long fileSize = FileSize(package);
    long long position = JMX_HEADER_SIZE;
    while (position + JMX_ENTRY_HEADER_SIZE <= fileSize) {
        JMX_LIBRARY_ENTRY_HEADER entry;
        if (fseeko(package, (off_t)position, SEEK_SET) != 0 ||
            fread(&entry, sizeof(entry), 1, package) != 1)
            break;
        int nameLength = entry.nameLength;
        long long size = JmxEntryDataSize(entry);
        long long end = position + JMX_ENTRY_HEADER_SIZE + size;
        if (nameLength < 1 || nameLength > JMX_NAME_FIELD_SIZE || end > fileSize) break;
        if (EntryName(entry, header.seed) != entryName &&
            (!Write(temporary, &entry, sizeof(entry)) || !CopyBytes(package, temporary, size)))
            return false;
        position = end;
    }
    return true;
}

} // namespace

void MakePackageHeader(JMX_LIBRARY_HEADER* header) {
    *header = {1, 1, JMX_PACKAGE_SEED, {}};
    // No password: 15 scrambled blanks.
    SetPackageScrambleSeed(JMX_PACKAGE_SEED);
    for (int i = 0; i < JMX_PASSWORD_SIZE; ++i)
        header->password[i] = (char)(' ' + NextPackageScrambleOffset());
}

std::vector<std::string> PackageEntryNames(const char* path, bool* whole) {
    std::vector<std::string> names;
    if (whole) *whole = false;
    FILE* package = path ? ZdFileOpen(path, "rb") : nullptr;
    if (!package) return names;
    JMX_LIBRARY_HEADER header = {};
    const long long fileSize = FileSize(package);
    long long position = JMX_HEADER_SIZE;
    const bool headed = fread(&header, sizeof(header), 1, package) == 1;
    if (!headed) position = fileSize;
    while (position + JMX_ENTRY_HEADER_SIZE <= fileSize) {
        JMX_LIBRARY_ENTRY_HEADER entry;
        if (fseeko(package, (off_t)position, SEEK_SET) != 0 ||
            fread(&entry, sizeof(entry), 1, package) != 1)
            break;
        const long long end = position + JMX_ENTRY_HEADER_SIZE + JmxEntryDataSize(entry);
        if (entry.nameLength < 1 || entry.nameLength > JMX_NAME_FIELD_SIZE || end > fileSize) break;
        names.push_back(EntryName(entry, header.seed));
        position = end;
    }
    if (whole) *whole = headed && header.first == 1 && header.second == 1 && position == fileSize;
    fclose(package);
    return names;
}

int CreatePackageFile(const char* path) {
    if (!path) return 0;
    JMX_LIBRARY_HEADER header;
    MakePackageHeader(&header);
    ZdReplacement package;
    if (!ZdReplacementOpen(&package, path) ||
        !ZdReplacementWrite(&package, &header, sizeof(header)) || !ZdReplacementCommit(&package)) {
        ZdReplacementAbandon(&package);
        MessageBox(zdEngine.windowHandle, "Cannot create project", "TAVRINE", MB_OK);
        return 0;
    }
    return 1;
}

int AddFileToPackage(const char* name, FILE* library) {
    return AddFileToPackageAs(name, name, library);
}

int AddFileToPackageAs(const char* fileName, const char* entryName, FILE* library) {
    if (!fileName || !entryName || !library || !CheckEntryName(entryName)) return 0;
    FILE* source = OpenSource(fileName);
    if (!source) return 0;
    bool written = AppendEntry(library, source, entryName, JMX_PACKAGE_SEED);
    fclose(source);
    return written ? 1 : -1;
}

int AddOrReplacePackageEntry(const char* name) {
    if (!name || !CheckEntryName(name)) return 0;
    // The source is opened by its own name before anything is dropped from the package.
    FILE* source = OpenSource(name);
    if (!source) return 0;
    char entryName[JMX_NAME_FIELD_SIZE + 1];
    snprintf(entryName, sizeof(entryName), "%s", name);
    _strupr(entryName);

    // Inside a set of files the package an earlier call wrote still waits under another name:
    // the entries added since are read from there, so that none is lost.
    FILE* package = ZdFileOpen(ZdReplacementSource(packageFilePath).c_str(), "rb");
    if (!package) {
        if (CreatePackageFile(packageFilePath)) {
            package = ZdFileOpen(ZdReplacementSource(packageFilePath).c_str(), "rb");
            if (!package) Tell("Could not open %s", packageFilePath, nullptr);
        }
        if (!package) {
            fclose(source);
            return 0;
        }
    }
    JMX_LIBRARY_HEADER header;
    if (fread(&header, sizeof(header), 1, package) != 1) {
        Tell("%s is not a package", packageFilePath, nullptr);
        fclose(package);
        fclose(source);
        return 0;
    }
    ZdReplacement rewritten;
    // The new entry is scrambled from the package's own seed, as the reader will unscramble it
    // (the same as the writers' seed in every package this system creates).
    bool written = ZdReplacementOpen(&rewritten, packageFilePath) &&
                   CopyOtherEntries(package, header, rewritten.file, entryName) &&
                   AppendEntry(rewritten.file, source, entryName, header.seed);
    fclose(package);
    fclose(source);
    if (!written || !ZdReplacementCommit(&rewritten)) {
        const int error = rewritten.failed ? rewritten.error : errno ? errno : EIO;
        ZdReplacementAbandon(&rewritten);
        const char* shown = packageShownPath[0] ? packageShownPath : packageFilePath;
        Tell("Could not write %s",
             (std::string(shown) + ": " + ZdReplacementFailure(packageFilePath, error) + ".")
                 .c_str(),
             nullptr);
        return 0;
    }
    return 1;
}
