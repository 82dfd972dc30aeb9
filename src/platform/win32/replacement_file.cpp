// Writing a file in place of another through a temporary file and a rename.
#include "platform/win32/replacement_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/files.h"

namespace {

// Names tried for the temporary file: "<target>.tmp", then "<target>.tmp1" and on.
constexpr int kTemporaryNames = 100;

bool g_sync = true;

// Closes the temporary file, if open, and removes it. errno keeps the reason of the failure that
// led here, for the caller to report.
void Discard(ZdReplacement* r) {
    const int why = errno;
    if (r->file) fclose(r->file);
    r->file = nullptr;
    if (!r->temporary.empty()) unlink(r->temporary.c_str());
    r->temporary.clear();
    errno = why;
}

} // namespace

bool ZdReplacementOpen(ZdReplacement* r, const char* target) {
    if (!r) return false;
    *r = ZdReplacement();
    if (!target || !*target) {
        errno = ENOENT;
        return false;
    }
    r->target = ResolvePath(target);
    if (r->target.empty() || r->target.back() == '/') {
        errno = r->target.empty() ? ENOENT : EISDIR;
        return false;
    }
    // The rename would replace a read-only file as readily as any other: it is refused here.
    if (ZdFileIsReadOnly(r->target.c_str())) {
        errno = EACCES;
        return false;
    }
    for (int k = 0; k < kTemporaryNames; ++k) {
        std::string name = r->target + ".tmp" + (k ? std::to_string(k) : std::string());
        // Exclusive creation: a file or link already of that name (a user's, or one left by a
        // crash) is neither written through nor removed.
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        struct stat old;
        if (stat(r->target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            fchmod(fd, old.st_mode & 07777);
        r->file = fdopen(fd, "wb");
        if (!r->file) {
            const int why = errno;
            close(fd);
            unlink(name.c_str());
            errno = why;
            return false;
        }
        r->temporary = name;
        return true;
    }
    return false;
}

bool ZdReplacementWrite(ZdReplacement* r, const void* bytes, size_t count) {
    if (!r || !r->file || r->failed) return false;
    if (count && fwrite(bytes, 1, count, r->file) != count) {
        r->failed = true;
        r->error = errno ? errno : EIO;
    }
    return !r->failed;
}

bool ZdReplacementCommit(ZdReplacement* r) {
    if (!r || !r->file) return false;
    FILE* file = r->file;
    r->file = nullptr;
    // The first failure's errno is the one reported.
    int why = r->failed ? r->error : 0;
    bool ok = !r->failed && fflush(file) == 0 && !ferror(file);
    if (!ok && !why) why = errno ? errno : EIO;
    // Synced before the rename, so a crash cannot leave an empty file in the old one's place.
    if (ok && g_sync && fsync(fileno(file)) != 0 && errno != EINVAL) ok = false, why = errno;
    if (fclose(file) != 0 && ok) ok = false, why = errno;
    if (ok && rename(r->temporary.c_str(), r->target.c_str()) == 0) {
        r->temporary.clear();
        return true;
    }
    if (ok) why = errno;
    r->failed = true;
    r->error = why;
    Discard(r);
    errno = why;
    return false;
}

void ZdReplacementAbandon(ZdReplacement* r) {
    if (r) Discard(r);
}

bool ZdReplaceWithFile(const char* file, const char* target) {
    if (!file || !*file || !target || !*target) {
        errno = ENOENT;
        return false;
    }
    const std::string from = ResolvePath(file);
    const std::string to = ResolvePath(target);
    if (to.empty() || to.back() == '/') {
        errno = to.empty() ? ENOENT : EISDIR;
        return false;
    }
    if (ZdFileIsReadOnly(to.c_str())) {
        errno = EACCES;
        return false;
    }
    struct stat old;
    if (stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        chmod(from.c_str(), old.st_mode & 07777);
    return rename(from.c_str(), to.c_str()) == 0;
}

bool ZdMoveToFreeName(const char* from, const char* to) {
    if (!from || !*from || !to || !*to) {
        errno = ENOENT;
        return false;
    }
    const std::string source = ResolvePath(from), target = ResolvePath(to);
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without the exclusive rename: a link takes only a free name, then the old
    // name goes.
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(source.c_str(), target.c_str()) != 0) return false;
    return unlink(source.c_str()) == 0;
}

FILE* ZdAppendOpen(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return nullptr;
    }
    if (ZdFileIsReadOnly(path)) {
        errno = EACCES;
        return nullptr;
    }
    const std::string resolved = ResolvePath(path);
    return resolved.empty() ? nullptr : fopen(resolved.c_str(), "a");
}

bool ZdReplacementsPossible(const std::vector<std::string>& targets, std::string* refused) {
    for (const std::string& target : targets) {
        if (target.empty()) continue;
        const std::string resolved = ResolvePath(target.c_str());
        const size_t slash = resolved.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : resolved.substr(0, slash);
        struct stat st;
        int why = 0;
        if (stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            why = EISDIR;
        else if (ZdFileIsReadOnly(resolved.c_str()))
            why = EACCES;
        else if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            why = errno;
        if (!why) continue;
        if (refused) *refused = target;
        errno = why;
        return false;
    }
    return true;
}

void ZdSetReplacementSync(bool sync) {
    g_sync = sync;
}

bool ZdFileIsReadOnly(const char* path) {
    if (!path || !*path) return false;
    const std::string resolved = ResolvePath(path);
    struct stat st;
    if (resolved.empty() || stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The owner's bit is the file's own mark, which root's rights would pass over; the rights of
    // whoever runs the program refuse what the mark does not (a file of another user's).
    return !(st.st_mode & S_IWUSR) || faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0;
}

std::string ZdReplacementFailure(const char* path, int error) {
    if (error == EACCES && ZdFileIsReadOnly(path)) return "the file is read-only";
    return strerror(error);
}
