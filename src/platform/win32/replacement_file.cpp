// Writing a file in place of another through a temporary file and a rename.
#include "platform/win32/replacement_file.h"

#include <cerrno>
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

void ZdSetReplacementSync(bool sync) {
    g_sync = sync;
}

bool ZdFileIsReadOnly(const char* path) {
    if (!path || !*path) return false;
    const std::string resolved = ResolvePath(path);
    struct stat st;
    return !resolved.empty() && stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           !(st.st_mode & S_IWUSR);
}

std::string ZdReplacementFailure(const char* path, int error) {
    if (error == EACCES && ZdFileIsReadOnly(path)) return "the file is read-only";
    return strerror(error);
}
