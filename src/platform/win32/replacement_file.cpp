// Writing a file in place of another through a temporary file and a rename.
#include "platform/win32/replacement_file.h"

#include <cerrno>
#include <climits>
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

// A file of the open set, written and waiting to take its target's place.
struct PendingFile {
    std::string temporary; // the written file, under its temporary name (or the finished file)
    std::string target;    // the file it replaces (links followed)
    bool finished = false; // a finished file of the caller's: left where it is when the set fails
};

// The open set of files: how deep the sets nest, the files written so far, and the first failure
// with the file it befell.
struct ReplacementSet {
    int depth = 0;
    std::vector<PendingFile> files;
    int error = 0;
    std::string failed;
};
ReplacementSet g_set;
// The file that made the last set fail and why, for the message of a command that ended its set.
std::string g_lastFailed;
int g_lastError = 0;

// The test hook's failure: which file fails (counted from 1), when and how.
struct InjectedFailure {
    int at = 0;
    int error = 0;
    bool atPlacing = false;
    int counted = 0;
    int writeAt = 0; // the file opened that fails at its first write
    int writeError = 0;
    int opened = 0;
};
InjectedFailure g_fail;

// Counts one file reaching its commit: the error the test hook makes it fail with, else 0.
int CountCommit() {
    ++g_fail.counted;
    return g_fail.at == g_fail.counted && !g_fail.atPlacing ? g_fail.error : 0;
}

// The folder of a path, as a path.
std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Syncs a folder, so that the renames in it last; a folder that cannot be opened is passed over.
void SyncFolder(const std::string& folder) {
    if (!g_sync) return;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A path that names the same file whatever the current folder is later: the commands of a set may
// change folders before the set ends.
std::string Absolute(const std::string& path);
std::string AsItExists(const std::string& path);

// Marks the open set failed with the first reason and the file it befell.
void FailSet(int why, const std::string& file = std::string()) {
    if (g_set.depth <= 0 || g_set.error) return;
    g_set.error = why ? why : EIO;
    g_set.failed = file.empty() ? file : AsItExists(file);
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return path;
    return std::string(here) + "/" + path;
}

// A path for a message: absolute, its folder as it exists (no "..", no links), the last part as
// given.
std::string AsItExists(const std::string& path) {
    const std::string absolute = Absolute(path);
    const size_t slash = absolute.find_last_of('/');
    char folder[PATH_MAX];
    if (slash == std::string::npos || slash == 0 ||
        !realpath(absolute.substr(0, slash).c_str(), folder))
        return absolute;
    return std::string(folder) + absolute.substr(slash);
}

// Adds a written file to the open set; a second file for the same target takes the first's place.
void AddToSet(const std::string& written, const std::string& destination, bool finished) {
    const std::string temporary = Absolute(written), target = Absolute(destination);
    for (PendingFile& file : g_set.files)
        if (file.target == target) {
            if (!file.finished) unlink(file.temporary.c_str());
            file = PendingFile{temporary, target, finished};
            return;
        }
    g_set.files.push_back(PendingFile{temporary, target, finished});
}

// Removes the written files of a set that failed; finished files of the caller's stay.
void DiscardSet(std::vector<PendingFile>& files) {
    for (const PendingFile& file : files)
        if (!file.finished) unlink(file.temporary.c_str());
    files.clear();
}

// A new name for a second link to `target`, made beside it: "<target>.old", then ".old1" and on.
bool LinkAside(const std::string& target, std::string* aside) {
    for (int k = 0; k < kTemporaryNames; ++k) {
        std::string name = target + ".old" + (k ? std::to_string(k) : std::string());
        if (link(target.c_str(), name.c_str()) == 0) {
            *aside = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// Puts every file of a set in its place, all or none: each old file first gets a second name
// (a link, which takes no room for its bytes), then the renames run; a rename that fails puts the
// old files back under their names. False with errno at the reason.
bool PlaceSet(std::vector<PendingFile>& files) {
    std::vector<std::string> asides(files.size());
    int why = 0;
    size_t linked = 0;
    for (; linked < files.size() && !why; ++linked) {
        struct stat st;
        if (lstat(files[linked].target.c_str(), &st) != 0) continue;
        // A folder in the way gets the reason its rename would give outside a set: the system
        // allows no second link to a folder, and "not permitted" would not say what to move.
        if (S_ISDIR(st.st_mode))
            why = EISDIR;
        else if (!LinkAside(files[linked].target, &asides[linked]))
            why = errno ? errno : EIO;
        if (why) {
            g_lastFailed = AsItExists(files[linked].target);
            g_lastError = why;
        }
    }
    size_t placed = 0;
    for (; placed < files.size() && !why; ++placed) {
        const PendingFile& file = files[placed];
        const bool injected = g_fail.atPlacing && g_fail.at == (int)placed + 1;
        if (injected || rename(file.temporary.c_str(), file.target.c_str()) != 0) {
            why = injected ? g_fail.error : errno ? errno : EIO;
            g_lastFailed = AsItExists(file.target);
            g_lastError = why;
            break;
        }
    }
    if (why) {
        // Back to the old files: each one placed goes back under its name (or goes, when there
        // was none), each finished file back where the caller left it.
        for (size_t k = placed; k-- > 0;) {
            const PendingFile& file = files[k];
            if (file.finished) link(file.target.c_str(), file.temporary.c_str());
            if (!asides[k].empty())
                rename(asides[k].c_str(), file.target.c_str());
            else
                unlink(file.target.c_str());
        }
        for (const std::string& aside : asides)
            if (!aside.empty()) unlink(aside.c_str());
        DiscardSet(files);
        errno = why;
        return false;
    }
    for (const std::string& aside : asides)
        if (!aside.empty()) unlink(aside.c_str());
    for (const PendingFile& file : files) SyncFolder(FolderOfPath(file.target));
    files.clear();
    return true;
}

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

namespace {

// ZdReplacementOpen but for the set, which a file that cannot be opened makes fail.
bool OpenReplacement(ZdReplacement* r, const char* target) {
    if (!r) return false;
    *r = ZdReplacement();
    if (!target || !*target) {
        errno = ENOENT;
        return false;
    }
    r->target = ZdReplacementTarget(target);
    if (r->target.empty() || r->target.back() == '/') {
        if (!r->target.empty() || !errno) errno = r->target.empty() ? ENOENT : EISDIR;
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
        if (++g_fail.opened == g_fail.writeAt) r->injected = g_fail.writeError;
        return true;
    }
    return false;
}

} // namespace

bool ZdReplacementOpen(ZdReplacement* r, const char* target) {
    if (OpenReplacement(r, target)) return true;
    const int why = errno;
    FailSet(why, r && !r->target.empty() ? r->target : std::string(target ? target : ""));
    errno = why;
    return false;
}

bool ZdReplacementWrite(ZdReplacement* r, const void* bytes, size_t count) {
    if (!r || !r->file || r->failed) return false;
    if (r->injected || (count && fwrite(bytes, 1, count, r->file) != count)) {
        r->failed = true;
        r->error = r->injected ? r->injected : errno ? errno : EIO;
        // The set fails with its first failed file even if the writer only abandons it.
        FailSet(r->error, r->target);
        errno = r->error;
    }
    return !r->failed;
}

bool ZdReplacementCommit(ZdReplacement* r) {
    if (!r || !r->file) return false;
    FILE* file = r->file;
    r->file = nullptr;
    // The first failure's errno is the one reported.
    if (r->injected && !r->failed) r->failed = true, r->error = r->injected;
    int why = r->failed ? r->error : 0;
    bool ok = !r->failed && fflush(file) == 0 && !ferror(file);
    if (!ok && !why) why = errno ? errno : EIO;
    // Synced before the rename, so a crash cannot leave an empty file in the old one's place.
    if (ok && g_sync && fsync(fileno(file)) != 0 && errno != EINVAL) ok = false, why = errno;
    if (const int injected = CountCommit(); injected && ok) ok = false, why = injected;
    if (fclose(file) != 0 && ok) ok = false, why = errno;
    if (ok && g_set.depth > 0) {
        AddToSet(r->temporary, r->target, false);
        r->temporary.clear();
        if (g_set.error) errno = g_set.error;
        return !g_set.error;
    }
    if (ok && rename(r->temporary.c_str(), r->target.c_str()) == 0) {
        r->temporary.clear();
        return true;
    }
    if (ok) why = errno;
    r->failed = true;
    r->error = why;
    FailSet(why, r->target);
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
    const std::string to = ZdReplacementTarget(target);
    int why = to.empty() ? (errno ? errno : ENOENT) : to.back() == '/' ? EISDIR : 0;
    if (!why && ZdFileIsReadOnly(to.c_str())) why = EACCES;
    // A finished file takes its place as synced as a written one, so that a crash after the
    // rename finds its bytes.
    if (!why && g_sync) {
        const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && fsync(fd) != 0 && errno != EINVAL) why = errno;
        if (fd >= 0) close(fd);
    }
    if (!why) why = CountCommit();
    if (why) {
        FailSet(why, to.empty() ? std::string(target) : to);
        errno = why;
        return false;
    }
    struct stat old;
    if (stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        chmod(from.c_str(), old.st_mode & 07777);
    if (g_set.depth > 0) {
        AddToSet(from, to, true);
        if (g_set.error) errno = g_set.error;
        return !g_set.error;
    }
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    const int failed = errno;
    FailSet(failed, to);
    errno = failed;
    return false;
}

FILE* ZdCreateNewFile(const char* path) {
    const std::string resolved = path && *path ? ResolvePath(path) : std::string();
    if (resolved.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const int fd = open(resolved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int why = errno;
        close(fd);
        unlink(resolved.c_str());
        errno = why;
    }
    return file;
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
        const std::string resolved = ZdReplacementTarget(target.c_str());
        const std::string folder = FolderOfPath(resolved);
        struct stat st;
        int why = 0;
        if (resolved.empty())
            why = errno ? errno : ENOENT;
        else if (stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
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

void ZdBeginReplacementSet() {
    if (g_set.depth++ == 0) {
        g_set.files.clear();
        g_set.error = 0;
        g_set.failed.clear();
        g_lastFailed.clear();
        g_lastError = 0;
    }
}

bool ZdEndReplacementSet(bool keep) {
    if (g_set.depth <= 0) return false;
    if (!keep) FailSet(ECANCELED);
    if (--g_set.depth > 0) {
        if (g_set.error) errno = g_set.error;
        return !g_set.error;
    }
    std::vector<PendingFile> files;
    files.swap(g_set.files);
    const int why = g_set.error;
    g_set.error = 0;
    g_lastFailed.swap(g_set.failed);
    g_set.failed.clear();
    g_lastError = g_lastFailed.empty() ? 0 : why;
    if (why) {
        DiscardSet(files);
        errno = why;
        return false;
    }
    return PlaceSet(files);
}

bool ZdReplacementSetOpen() {
    return g_set.depth > 0;
}

std::string ZdReplacementSetFailure(int* error) {
    if (error) *error = g_set.depth > 0 ? (g_set.failed.empty() ? 0 : g_set.error) : g_lastError;
    return g_set.depth > 0 ? g_set.failed : g_lastFailed;
}

std::string ZdReplacementTarget(const char* path) {
    std::string resolved = ResolvePath(path);
    if (resolved.empty()) {
        errno = ENOENT;
        return resolved;
    }
    for (int links = 0;; ++links) {
        struct stat st;
        if (resolved.back() == '/' || lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return resolved;
        if (links == 40) {
            errno = ELOOP;
            return std::string();
        }
        char named[PATH_MAX];
        const ssize_t length = readlink(resolved.c_str(), named, sizeof named - 1);
        if (length <= 0) return std::string();
        named[length] = 0;
        // A relative link names its file from the link's own folder.
        const std::string next =
            named[0] == '/' ? std::string(named) : FolderOfPath(resolved) + "/" + named;
        resolved = next;
    }
}

std::string ZdReplacementSource(const char* path) {
    const std::string target = ZdReplacementTarget(path);
    if (target.empty()) return ResolvePath(path);
    if (g_set.depth > 0) {
        const std::string absolute = Absolute(target);
        for (const PendingFile& file : g_set.files)
            if (file.target == absolute) return file.temporary;
    }
    return target;
}

void ZdFailReplacementAt(int k, int error, bool atPlacing) {
    g_fail = InjectedFailure{k, error, atPlacing, 0};
}

int ZdReplacementsCounted() {
    return g_fail.counted;
}

void ZdFailReplacementWriteAt(int k, int error) {
    g_fail = InjectedFailure{};
    g_fail.writeAt = k;
    g_fail.writeError = error;
}

int ZdReplacementsOpened() {
    return g_fail.opened;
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
