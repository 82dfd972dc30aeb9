// The character package written in one pass.
#include "tools/tavrine/character_package.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/jmx_library.h"
#include "engine/files/package_scrambler.h"
#include "engine/files/package_writer.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"

namespace {

// The most data one entry holds: the readers address entries with 32-bit offsets.
constexpr long long kEntryLimit = INT32_MAX - JMX_HEADER_SIZE - JMX_ENTRY_HEADER_SIZE;

// One entry of the package written: one of the previous package (its entry header at `offset`
// there) or an addition.
struct PLANNED_ENTRY {
    std::string name; // upper case
    long long offset = -1;
    long long size = 0;
    const PACKAGE_ADDITION* addition = nullptr;
};

std::string UpperCase(std::string name) {
    for (char& c : name) c = (char)toupper((unsigned char)c);
    return name;
}

long long OpenFileSize(FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return (long long)st.st_size;
}

// The previous package's header and its entries, walked as the package writers walk one: the
// walk ends at the first entry that does not fit. False when the file is too short for a header.
bool ReadPrevious(FILE* file, JMX_LIBRARY_HEADER* header, std::vector<PLANNED_ENTRY>* entries) {
    if (fread(header, sizeof *header, 1, file) != 1) return false;
    const long long fileSize = OpenFileSize(file);
    long long position = JMX_HEADER_SIZE;
    while (position + JMX_ENTRY_HEADER_SIZE <= fileSize) {
        JMX_LIBRARY_ENTRY_HEADER entry;
        if (fseeko(file, (off_t)position, SEEK_SET) != 0 ||
            fread(&entry, sizeof entry, 1, file) != 1)
            break;
        const int nameLength = entry.nameLength;
        const long long size = JmxEntryDataSize(entry);
        const long long end = position + JMX_ENTRY_HEADER_SIZE + size;
        if (nameLength < 1 || nameLength > JMX_NAME_FIELD_SIZE || end > fileSize) break;
        std::string name(nameLength, ' ');
        SetPackageScrambleSeed(header->seed);
        for (int i = 0; i < nameLength; ++i)
            name[i] = (char)toupper((entry.name[i] - NextPackageScrambleOffset()) & 0xFF);
        entries->push_back({name, position, size, nullptr});
        position = end;
    }
    return true;
}

// Copies exactly `count` bytes; false when a read or a write fails (errno of a failed write).
bool CopyBytes(FILE* from, FILE* to, long long count) {
    static char chunk[1 << 16];
    while (count > 0) {
        const size_t n = count < (long long)sizeof chunk ? (size_t)count : sizeof chunk;
        if (fread(chunk, 1, n, from) != n) {
            errno = 0;
            return false;
        }
        if (fwrite(chunk, 1, n, to) != n) return false;
        count -= (long long)n;
    }
    return true;
}

bool Fail(PACKAGE_FAILURE* failure, int error, const std::string& problem) {
    if (failure) *failure = PACKAGE_FAILURE{error, problem};
    return false;
}

} // namespace

bool WriteCharacterPackage(const char* path, const char* previous,
                           const std::vector<PACKAGE_ADDITION>& additions,
                           PACKAGE_FAILURE* failure) {
    JMX_LIBRARY_HEADER header;
    MakePackageHeader(&header);
    std::vector<PLANNED_ENTRY> entries;
    FILE* old =
        previous && previous[0] && PathExists(previous) ? ZdFileOpen(previous, "rb") : nullptr;
    if (previous && previous[0] && PathExists(previous) && !old)
        return Fail(failure, 0, std::string("Could not open ") + previous + ": " + strerror(errno));
    if (old && !ReadPrevious(old, &header, &entries)) {
        fclose(old);
        return Fail(failure, 0, std::string(previous) + " is not a package");
    }
    // Each addition's size now: a source too large for the package stops it before it is made.
    std::vector<long long> sizes;
    for (const PACKAGE_ADDITION& addition : additions) {
        long long size = -1;
        if (addition.bytes) {
            size = (long long)addition.bytes->size();
        } else if (FILE* source = ZdFileOpen(addition.name.c_str(), "rb")) {
            size = OpenFileSize(source);
            fclose(source);
        }
        if (size < 0) {
            if (old) fclose(old);
            return Fail(failure, 0, "Could not open " + addition.name);
        }
        if (size > kEntryLimit) {
            if (old) fclose(old);
            return Fail(failure, 0, addition.name + " is too large for a package");
        }
        sizes.push_back(size);
    }
    // The last addition of a name is the entry; earlier ones of that name, and entries of the
    // previous package of that name, give way to it.
    std::vector<PLANNED_ENTRY> planned;
    const auto replaced = [&](const std::string& name, size_t from) {
        for (size_t a = from; a < additions.size(); ++a)
            if (UpperCase(additions[a].name) == name) return true;
        return false;
    };
    for (const PLANNED_ENTRY& entry : entries)
        if (!replaced(entry.name, 0)) planned.push_back(entry);
    for (size_t a = 0; a < additions.size(); ++a) {
        const std::string name = UpperCase(additions[a].name);
        if (!replaced(name, a + 1)) planned.push_back({name, -1, sizes[a], &additions[a]});
    }

    // A new file only: a file or link of that name is never written through.
    FILE* out = ZdCreateNewFile(path);
    if (!out) {
        const int error = errno ? errno : EIO;
        if (old) fclose(old);
        return Fail(failure, error, "");
    }
    int error = 0;
    std::string problem;
    bool written = fwrite(&header, sizeof header, 1, out) == 1;
    if (!written) error = errno;
    for (size_t e = 0; written && e < planned.size(); ++e) {
        const PLANNED_ENTRY& entry = planned[e];
        if (!entry.addition) {
            written = fseeko(old, (off_t)entry.offset, SEEK_SET) == 0 &&
                      CopyBytes(old, out, JMX_ENTRY_HEADER_SIZE + entry.size);
            if (!written && !(error = errno))
                problem = std::string(previous) + " could not be read";
            continue;
        }
        JMX_LIBRARY_ENTRY_HEADER head = {};
        head.nameLength = (uint8_t)entry.name.size();
        SetPackageScrambleSeed(header.seed);
        for (size_t i = 0; i < entry.name.size() && i < JMX_NAME_FIELD_SIZE; ++i)
            head.name[i] = (uint8_t)(entry.name[i] + NextPackageScrambleOffset());
        head.sizeLow = (uint16_t)entry.size;
        head.sizeHigh = (uint16_t)(entry.size >> 16);
        written = fwrite(&head, sizeof head, 1, out) == 1;
        if (written && entry.addition->bytes) {
            written = entry.size == 0 || fwrite(entry.addition->bytes->data(), 1,
                                                (size_t)entry.size, out) == (size_t)entry.size;
        } else if (written) {
            FILE* source = ZdFileOpen(entry.addition->name.c_str(), "rb");
            written = source && CopyBytes(source, out, entry.size);
            if (!source)
                problem = "Could not open " + entry.addition->name;
            else if (!written && !errno)
                problem = entry.addition->name + " could not be read whole";
            if (source) fclose(source);
        }
        if (!written && problem.empty()) error = errno;
    }
    if (written && fflush(out) != 0) written = false, error = errno;
    if (fclose(out) != 0 && written) written = false, error = errno;
    if (old) fclose(old);
    if (written) return true;
    unlink(path);
    return Fail(failure, problem.empty() ? (error ? error : EIO) : 0, problem);
}
