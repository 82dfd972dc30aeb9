// Writing a file in place of another through a temporary file and a rename.
#include "platform/win32/replacement_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/win32/files.h"

namespace {

// Names tried for the temporary file: "<target>.tmp", then "<target>.tmp1" and on.
constexpr int kTemporaryNames = 100;

bool g_sync = true;

// How the drive behaves for the test hooks: whether it refuses hard links (and the exclusive
// rename) as FAT does, and a folder that stands for another file system.
struct DriveSeam {
    bool noLinks = false;
    std::string otherFileSystem;
};
DriveSeam g_drive;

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

// Whether `path` is `folder` or lies under it; both absolute, folders as they exist.
bool UnderFolder(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/' || folder == "/");
}

// Whether the test hook puts one of two paths on another file system than the other.
bool AcrossTheSeam(const std::string& a, const std::string& b) {
    if (g_drive.otherFileSystem.empty()) return false;
    return UnderFolder(AsItExists(a), g_drive.otherFileSystem) !=
           UnderFolder(AsItExists(b), g_drive.otherFileSystem);
}

// The failures the test hook gives the system's calls, and how many of each kind were made.
struct CallFailure {
    ZdSystemCall kind;
    int at;
    int error;
    bool performed;
};
struct CallSeam {
    int made[6] = {};
    std::vector<CallFailure> failures;
    std::vector<std::string> failedPaths;
};
CallSeam g_calls;

// What a set is doing, for the test hook that fails its way back: putting its files in place,
// undoing them after a failure, or freeing the old files of their second names after a success.
enum class SetStep { Placing, Undoing, CleaningUp };
SetStep g_step = SetStep::Placing;
struct PuttingBackFailure {
    bool undo = false;
    int error = 0;
};
PuttingBackFailure g_puttingBack;

// Counts a call of `kind` on `path`: the failure the test hook gives it, else null.
const CallFailure* CallFails(ZdSystemCall kind, const std::string& path) {
    const int made = ++g_calls.made[int(kind)];
    static CallFailure puttingBack;
    if (g_puttingBack.error && (kind == ZdSystemCall::Rename || kind == ZdSystemCall::Unlink) &&
        g_step == (g_puttingBack.undo ? SetStep::Undoing : SetStep::CleaningUp)) {
        g_calls.failedPaths.push_back(path);
        puttingBack = CallFailure{kind, made, g_puttingBack.error, false};
        return &puttingBack;
    }
    for (const CallFailure& failure : g_calls.failures)
        if (failure.kind == kind && failure.at == made) {
            g_calls.failedPaths.push_back(path);
            return &failure;
        }
    return nullptr;
}

// Makes a counted call: `call` unless the test hook fails it first; a failure of the hook's that
// lets the call do its work still reports it failed.
template <class Call> int Counted(ZdSystemCall kind, const std::string& path, Call call) {
    const CallFailure* failure = CallFails(kind, path);
    if (failure && !failure->performed) return errno = failure->error, -1;
    const int result = call();
    if (failure && result >= 0) {
        if (kind == ZdSystemCall::Open) close(result);
        return errno = failure->error, -1;
    }
    return result;
}

// The system's link(), as the drive of the test hooks answers it.
int Link(const std::string& from, const std::string& to) {
    return Counted(ZdSystemCall::Link, from, [&] {
        if (g_drive.noLinks) return errno = EPERM, -1;
        if (AcrossTheSeam(from, to)) return errno = EXDEV, -1;
        return link(from.c_str(), to.c_str());
    });
}

// The system's rename(), as the drive of the test hooks answers it.
int Rename(const std::string& from, const std::string& to) {
    return Counted(ZdSystemCall::Rename, from, [&] {
        if (AcrossTheSeam(from, to)) return errno = EXDEV, -1;
        return rename(from.c_str(), to.c_str());
    });
}

// A rename that never replaces a file already at `to`, as the drive of the test hooks answers it.
int RenameToFreeName(const std::string& from, const std::string& to) {
    return Counted(ZdSystemCall::Rename, from, [&] {
        if (g_drive.noLinks) return errno = EINVAL, -1;
        if (AcrossTheSeam(from, to)) return errno = EXDEV, -1;
        return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    });
}

// The system's unlink().
int Unlink(const std::string& path) {
    return Counted(ZdSystemCall::Unlink, path, [&] { return ::unlink(path.c_str()); });
}

// Creates a new file where no file or link of that name is: the descriptor, else -1.
int OpenNew(const std::string& path, mode_t mode) {
    return Counted(ZdSystemCall::Open, path, [&] {
        return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    });
}

// Syncs an open file when syncs are on (a file system that cannot sync one passes).
int SyncFile(int fd, const std::string& path) {
    return Counted(ZdSystemCall::Fsync, path,
                   [&] { return !g_sync || fsync(fd) == 0 || errno == EINVAL ? 0 : -1; });
}

// Which file a name holds: its device and inode (0 when the name holds none), and its size.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
};

FileId IdOf(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return FileId{};
    return FileId{st.st_dev, st.st_ino, st.st_size};
}

// Whether `path` names the file `id` stands for.
bool Holds(const std::string& path, const FileId& id) {
    if (!id.inode) return false;
    const FileId now = IdOf(path);
    return now.inode == id.inode && now.device == id.device;
}

// Whether nothing at all bears the name `path`.
bool Missing(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// A rename judged by what the disk holds after it: a drive may do the work and lose its answer
// (a network drive), so a failure is believed only while `from` still bears its name or `to` does
// not hold the file `id` stands for. True when the file has moved.
bool MoveName(const std::string& from, const std::string& to, const FileId& id) {
    if (Rename(from, to) == 0) return true;
    const int why = errno;
    if (Holds(to, id) && Missing(from)) return true;
    errno = why;
    return false;
}

// A removal judged the same way: true when nothing bears the name any more.
bool RemoveName(const std::string& path) {
    if (Unlink(path) == 0) return true;
    const int why = errno;
    if (Missing(path)) return true;
    errno = why;
    return false;
}

// Removes `path` only while it still names the file `id` stands for: a name of the layer's own
// that something else took meanwhile stays.
void RemoveIfHolds(const std::string& path, const FileId& id) {
    if (Holds(path, id)) RemoveName(path);
}

// A file of the open set, written and waiting to take its target's place. Paths are as they exist
// (absolute, folders without links), so that two names of one file are one target.
struct PendingFile {
    std::string temporary; // the written file, under its temporary name (or the finished file);
                           // empty for a file the set removes
    std::string target;    // the file it replaces (links followed)
    bool finished = false; // a finished file of the caller's: left where it is when the set fails
    std::string moved;     // a finished file copied to `temporary` from another file system:
                           // it goes once the copy has taken its place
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
// The files the last set could not leave as they should be.
std::vector<ZdKeptOldFile> g_kept;

// Marks the open set failed with the first reason and the file it befell.
void FailSet(int why, const std::string& file = std::string()) {
    if (g_set.depth <= 0 || g_set.error) return;
    g_set.error = why ? why : EIO;
    g_set.failed = file.empty() ? file : AsItExists(file);
}

// A file open for writing and not yet committed: its temporary file and target, as they exist.
// Found by its stream, which stays the same whatever the caller does with its record.
struct LiveFile {
    FILE* file;
    std::string temporary;
    std::string target;
};
std::vector<LiveFile> g_live;

// How a set keeps the old file of a target while the new one takes its place, and where each of
// its files stands while they are put in place.
enum class Kept {
    Nothing,  // there was no old file
    Linked,   // a second link, the old file still under its own name too
    Reserved, // a free name held by an empty file, for the rename that moves the old file there
    Moved,    // the old file renamed to that name: its only name now
};
struct Placing {
    FileId fresh; // the new file: the written one, or the caller's finished file
    FileId old;   // the old file at the target
    Kept how = Kept::Nothing;
    std::string aside;   // the old file's second name
    FileId reserved;     // the empty file that holds `aside` until the old file moves there
    bool placed = false; // the new file bears the target's name
    std::string copy;    // a finished file's copy beside its target, where no rename reached
};
// The set being put in place, whose names no other file may take meanwhile.
const std::vector<PendingFile>* g_placingFiles = nullptr;
const std::vector<Placing>* g_placing = nullptr;

// Whether the layer holds the name `path` (as it exists) for a file of its own: the temporary
// file or the target of a file being written, of the open set or of the set being put in place,
// and the second names and copies of that set. No temporary file or second name takes such a
// name, whether or not a file bears it yet.
bool NameHeld(const std::string& path) {
    for (const LiveFile& live : g_live)
        if (live.temporary == path || live.target == path) return true;
    const auto heldBy = [&](const std::vector<PendingFile>& files) {
        for (const PendingFile& file : files)
            if (file.temporary == path || file.target == path || file.moved == path) return true;
        return false;
    };
    if (heldBy(g_set.files) || (g_placingFiles && heldBy(*g_placingFiles))) return true;
    if (g_placing)
        for (const Placing& placing : *g_placing)
            if (placing.aside == path || placing.copy == path) return true;
    return false;
}

// The k-th name tried beside `base` for a file of the layer's own: "<base><suffix>", then
// "<base><suffix>1" and on.
std::string NameBeside(const std::string& base, const char* suffix, int k) {
    return base + suffix + (k ? std::to_string(k) : std::string());
}

// A move that never replaces a file already at `to`, also on a drive that has neither the
// exclusive rename nor links: false with errno EEXIST when `to` is taken.
bool MoveToFreeName(const std::string& source, const std::string& target) {
    const FileId id = IdOf(source);
    if (RenameToFreeName(source, target) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        const int why = errno;
        if (why != EEXIST && Holds(target, id) && Missing(source)) return true;
        errno = why;
        return false;
    }
    // A file system without the exclusive rename: a link takes only a free name, then the old
    // name goes (and when it cannot, the new one, so that the file keeps one name).
    if (Link(source, target) == 0 || (errno != EEXIST && Holds(target, id))) {
        if (RemoveName(source)) return true;
        const int why = errno;
        if (!RemoveName(target)) return true; // the file is at `to`, and `from` is a second name
        errno = why;
        return false;
    }
    if (errno == EEXIST) return false;
    // Nor links (FAT, many network and FUSE file systems, or a folder): an empty file of the
    // same kind takes the free name first, and the rename replaces it.
    struct stat st;
    if (lstat(source.c_str(), &st) != 0) return false;
    const bool folder = S_ISDIR(st.st_mode);
    if (folder) {
        if (mkdir(target.c_str(), 0700) != 0) return false;
    } else {
        const int fd = OpenNew(target, 0600);
        if (fd < 0) return false;
        close(fd);
    }
    const FileId reserved = IdOf(target);
    if (MoveName(source, target, id)) return true;
    const int why = errno;
    // The empty stand-in goes only while it is still what bears the name.
    if (Holds(target, reserved)) {
        if (folder)
            rmdir(target.c_str());
        else if (IdOf(target).size == 0)
            RemoveName(target);
    }
    errno = why;
    return false;
}

// Moves a temporary file of the layer's own, `temporary`, to a free name beside `target` that the
// layer does not hold either; false with errno when none can be taken.
bool MoveTemporaryAside(std::string* temporary, const std::string& target) {
    for (int k = 0; k < kTemporaryNames; ++k) {
        const std::string name = NameBeside(target, ".tmp", k);
        if (NameHeld(name)) continue;
        if (MoveToFreeName(*temporary, name)) {
            *temporary = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// Makes way for a target that bears the name of one of the layer's own temporary files (a
// command writing a.tmp after a): that file moves to another free name first. A finished file
// of the caller's that waits in the set is not moved: writing over it fails with EBUSY.
bool MakeWayFor(const std::string& target) {
    for (LiveFile& live : g_live)
        if (live.temporary == target) return MoveTemporaryAside(&live.temporary, live.target);
    for (PendingFile& file : g_set.files) {
        if ((file.temporary == target && file.finished) || file.moved == target)
            return errno = EBUSY, false;
        if (file.temporary == target) return MoveTemporaryAside(&file.temporary, file.target);
    }
    return true;
}

// Adds a written file to the open set; a second file for the same target takes the first's place.
void AddToSet(const std::string& written, const std::string& destination, bool finished) {
    const std::string temporary = written.empty() ? written : AsItExists(written);
    const std::string target = AsItExists(destination);
    for (PendingFile& file : g_set.files)
        if (file.target == target) {
            if (!file.finished && !file.temporary.empty()) RemoveName(file.temporary);
            file = PendingFile{temporary, target, finished, {}};
            return;
        }
    g_set.files.push_back(PendingFile{temporary, target, finished, {}});
}

// Removes the written files of a set that failed; finished files of the caller's stay.
void DiscardSet(std::vector<PendingFile>& files) {
    for (const PendingFile& file : files)
        if (!file.finished && !file.temporary.empty()) RemoveName(file.temporary);
    files.clear();
}

// Whether a rename can move a file from `file` into `folder`: both on one mounted file system
// (a rename across two mounts of the same disk fails as well).
bool OneFileSystem(const std::string& file, const std::string& folder) {
    if (AcrossTheSeam(file, folder)) return false;
    struct statx a, b;
    if (statx(AT_FDCWD, file.c_str(), 0, STATX_MNT_ID, &a) != 0 ||
        statx(AT_FDCWD, folder.c_str(), 0, STATX_MNT_ID, &b) != 0)
        return true; // the rename itself will tell
    if ((a.stx_mask & b.stx_mask & STATX_MNT_ID) && a.stx_mnt_id != b.stx_mnt_id) return false;
    return a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor;
}

// Notes a file that a set could not leave as it should be, for the command's message: the second
// name of its old bytes (if any), and what the target holds, as the disk tells.
void Keep(const std::string& target, const std::string& aside, const FileId& old) {
    const ZdKeptOldFile::Holds holds = Missing(target)      ? ZdKeptOldFile::Holds::Nothing
                                       : Holds(target, old) ? ZdKeptOldFile::Holds::OldFile
                                                            : ZdKeptOldFile::Holds::NewFile;
    g_kept.push_back(ZdKeptOldFile{target, aside, holds});
}

// Gives the old file at `file.target` a second name beside it, "<target>.old", then ".old1" and
// on, passing over names the user has and names the set holds: a link where the drive has them,
// which takes no room for the bytes. A drive without links (FAT, exFAT, many network and FUSE
// file systems) only gets the name reserved by an empty file of its own, which the rename of the
// old file replaces just before the new one takes its place.
bool KeepAside(const PendingFile& file, Placing* placing) {
    bool links = true;
    for (int k = 0; k < kTemporaryNames; ++k) {
        const std::string name = NameBeside(file.target, ".old", k);
        if (NameHeld(name)) continue;
        if (links) {
            if (Link(file.target, name) == 0 || (errno != EEXIST && Holds(name, placing->old))) {
                placing->how = Kept::Linked;
                placing->aside = name;
                return true;
            }
            if (errno == EEXIST) continue;
            links = false;
        }
        const int fd = OpenNew(name, 0600);
        if (fd >= 0) {
            close(fd);
            placing->how = Kept::Reserved;
            placing->aside = name;
            placing->reserved = IdOf(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// Copies a finished file to a synced file of the layer's own beside its target, for a target that
// no rename from the finished file reaches; the copy's name in placing->copy, else false with
// errno.
bool CopyBeside(const PendingFile& file, Placing* placing);

// Puts a finished file of the caller's that took its target's place back where the caller left
// it: by a second link where the drive has them, so that the target is never without a file, else
// by a rename. True when the caller's name holds it again; *linked when the target still does too.
bool PutBackFinished(const PendingFile& file, const Placing& placing, bool* linked) {
    *linked = true;
    if (Link(file.target, file.temporary) == 0 ||
        (errno != EEXIST && Holds(file.temporary, placing.fresh)))
        return true;
    *linked = false;
    return Missing(file.temporary) && MoveName(file.target, file.temporary, placing.fresh);
}

// Undoes what a set that failed did to one of its files, by what the disk holds: the old file goes
// back under its name (a target that had none loses the new file), a finished file goes back where
// the caller left it, and whatever the set made for the file goes. Where a step fails, nothing is
// removed that may be the last copy of a file: the old file keeps its second name, the caller's
// file stays in the target, and the command is told (Keep).
void UndoFile(const PendingFile& file, Placing& placing) {
    const std::string& target = file.target;
    // Whether the target bears the new file, and may lose that name.
    bool fresh = placing.placed;
    if (placing.placed && file.finished && placing.copy.empty()) {
        bool linked = false;
        if (!PutBackFinished(file, placing, &linked)) {
            Keep(target, placing.how == Kept::Nothing ? std::string() : placing.aside, placing.old);
            return;
        }
        fresh = linked;
    }
    switch (placing.how) {
    case Kept::Nothing:
        if (fresh && Holds(target, placing.fresh) && !RemoveName(target))
            Keep(target, "", placing.old);
        break;
    case Kept::Linked:
        if (fresh) {
            if (!MoveName(placing.aside, target, placing.old))
                Keep(target, placing.aside, placing.old);
        } else if (Holds(target, placing.old)) {
            // A second name only, while the old file keeps its own; said when it stays.
            if (!RemoveName(placing.aside)) Keep(target, placing.aside, placing.old);
        } else if (!Missing(target) || !MoveName(placing.aside, target, placing.old)) {
            // The old file lost its own name (the set removed it): it goes back there.
            Keep(target, placing.aside, placing.old);
        }
        break;
    case Kept::Reserved:
        if (Holds(placing.aside, placing.reserved) && IdOf(placing.aside).size == 0)
            RemoveName(placing.aside);
        break;
    case Kept::Moved:
        if (!MoveName(placing.aside, target, placing.old)) Keep(target, placing.aside, placing.old);
        break;
    }
    if (!placing.placed && !file.finished && !file.temporary.empty())
        RemoveIfHolds(file.temporary, placing.fresh);
    if (!placing.copy.empty() && !placing.placed) RemoveName(placing.copy);
}

// Puts every file of a set in its place, all or none. Before anything moves, each old file gets
// a second name beside it (a folder in the way, or no free name, fails the set here); then, file
// by file, the new file is renamed over its target (on a drive without links the old file is
// first renamed to its second name, so the only gap is between those two renames, and a crash
// there leaves the old file under its second name). Any failure undoes every file, the last
// first. False with errno at the reason.
bool PlaceSet(std::vector<PendingFile>& files) {
    std::vector<Placing> placing(files.size());
    g_placingFiles = &files;
    g_placing = &placing;
    int why = 0;
    const auto fail = [&](int error, const std::string& target) {
        why = error ? error : EIO;
        g_lastFailed = target;
        g_lastError = why;
    };
    for (size_t k = 0; k < files.size(); ++k) {
        if (files[k].temporary.empty()) continue; // a removal brings no new file
        placing[k].fresh = IdOf(files[k].temporary);
        if (!placing[k].fresh.inode && !why) fail(errno ? errno : ENOENT, files[k].target);
    }
    for (size_t k = 0; k < files.size() && !why; ++k) {
        struct stat st;
        if (lstat(files[k].target.c_str(), &st) != 0) continue;
        placing[k].old = IdOf(files[k].target);
        // A folder in the way gets the reason its rename would give outside a set: the system
        // allows no second link to a folder, and "not permitted" would not say what to move.
        if (S_ISDIR(st.st_mode))
            fail(EISDIR, files[k].target);
        else if (!KeepAside(files[k], &placing[k]))
            fail(errno, files[k].target);
    }
    for (size_t k = 0; k < files.size() && !why; ++k) {
        const PendingFile& file = files[k];
        Placing& p = placing[k];
        if (p.how == Kept::Reserved) {
            if (!MoveName(file.target, p.aside, p.old)) {
                fail(errno, file.target);
                break;
            }
            p.how = Kept::Moved;
        }
        if ((g_fail.atPlacing && g_fail.at == int(k) + 1) ||
            (g_puttingBack.error && g_puttingBack.undo && k + 1 == files.size())) {
            fail(g_puttingBack.error && g_puttingBack.undo ? g_puttingBack.error : g_fail.error,
                 file.target);
            break;
        }
        // A removal: the old file, moved aside already or linked there, loses its own name.
        if (file.temporary.empty()) {
            if (p.how == Kept::Linked && !RemoveName(file.target)) {
                fail(errno, file.target);
                break;
            }
            p.placed = p.how != Kept::Nothing;
            continue;
        }
        if (MoveName(file.temporary, file.target, p.fresh)) {
            p.placed = true;
            continue;
        }
        // Two mounts of one disk that the system could not tell apart beforehand: the finished
        // file is copied beside its target, and the copy takes its place.
        if (file.finished && errno == EXDEV && CopyBeside(file, &p)) {
            const FileId copy = IdOf(p.copy);
            if (MoveName(p.copy, file.target, copy)) {
                p.placed = true;
                p.fresh = copy;
                continue;
            }
        }
        fail(errno, file.target);
    }
    if (why) {
        g_step = SetStep::Undoing;
        for (size_t k = files.size(); k-- > 0;) UndoFile(files[k], placing[k]);
        g_step = SetStep::Placing;
        files.clear();
        g_placingFiles = nullptr;
        g_placing = nullptr;
        errno = why;
        return false;
    }
    g_step = SetStep::CleaningUp;
    for (size_t k = 0; k < files.size(); ++k) {
        const Placing& p = placing[k];
        if (!p.aside.empty() && !RemoveName(p.aside)) Keep(files[k].target, p.aside, p.old);
        // A finished file copied from another file system, or copied at placing, has moved now.
        if (!files[k].moved.empty()) RemoveName(files[k].moved);
        if (!p.copy.empty()) RemoveName(files[k].temporary);
        SyncFolder(FolderOfPath(files[k].target));
    }
    g_step = SetStep::Placing;
    files.clear();
    g_placingFiles = nullptr;
    g_placing = nullptr;
    return true;
}

// Closes the temporary file, if open, and removes it. errno keeps the reason of the failure that
// led here, for the caller to report.
void Discard(ZdReplacement* r);

// Takes a file off the list of files being written, with the temporary name it bears now (a
// target of the same name may have moved it).
void EndLive(ZdReplacement* r) {
    for (size_t k = 0; k < g_live.size(); ++k)
        if (g_live[k].file == r->file) {
            r->temporary = g_live[k].temporary;
            g_live.erase(g_live.begin() + long(k));
            return;
        }
}

void Discard(ZdReplacement* r) {
    const int why = errno;
    if (r->file) {
        EndLive(r);
        fclose(r->file);
    }
    r->file = nullptr;
    if (!r->temporary.empty()) RemoveName(r->temporary);
    r->temporary.clear();
    errno = why;
}

// Whether the system forbids the user to replace `target` though the user may write it: another
// user's file in a folder shared with the sticky bit (such as /tmp), where only the file's or the
// folder's owner may rename or remove it.
bool OwnerOnlyFolder(const std::string& target) {
    if (geteuid() == 0) return false; // root may rename anything
    struct stat file, folder;
    if (lstat(target.c_str(), &file) != 0 || stat(FolderOfPath(target).c_str(), &folder) != 0)
        return false;
    return (folder.st_mode & S_ISVTX) && file.st_uid != geteuid() && folder.st_uid != geteuid();
}

// Why `target` (resolved, links followed) cannot be replaced at all, before anything is made:
// EROFS on a disk mounted read-only, EACCES for a read-only file, EPERM for another user's file in
// a folder that lets only the owner replace it; 0 when it can be.
int WhyNotReplaceable(const std::string& target) {
    if (ZdOnReadOnlyDisk(target.c_str())) return EROFS;
    // The rename would replace a read-only file as readily as any other: it is refused here.
    if (ZdFileIsReadOnly(target.c_str())) return EACCES;
    if (OwnerOnlyFolder(target)) return EPERM;
    return 0;
}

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
    const std::string key = AsItExists(r->target);
    if (!MakeWayFor(key)) return false;
    if (const int why = WhyNotReplaceable(r->target)) {
        errno = why;
        return false;
    }
    for (int k = 0; k < kTemporaryNames; ++k) {
        const std::string name = NameBeside(key, ".tmp", k);
        // Exclusive creation: a file or link already of that name (a user's, or one left by a
        // crash) is neither written through nor removed; nor is a name the layer holds taken.
        if (NameHeld(name)) continue;
        int fd = OpenNew(name, 0666);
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
            RemoveName(name);
            errno = why;
            return false;
        }
        r->temporary = name;
        g_live.push_back(LiveFile{r->file, name, key});
        if (++g_fail.opened == g_fail.writeAt) r->injected = g_fail.writeError;
        return true;
    }
    errno = EEXIST;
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
    const CallFailure* failure = CallFails(ZdSystemCall::Write, r->temporary);
    if (failure && !r->injected) r->injected = failure->error;
    if (r->injected || (count && fwrite(bytes, 1, count, r->file) != count)) {
        r->failed = true;
        r->error = r->injected ? r->injected : errno ? errno : EIO;
        // The set fails with its first failed file even if the writer only abandons it.
        FailSet(r->error, r->target);
        errno = r->error;
    }
    return !r->failed;
}

namespace {

// Flushes, syncs and closes a written file under its temporary name: the file's identity in
// *fresh, or false with the reason in *why (the file stays, for the caller to discard). `counted`
// when the test hooks counted the file already (a finished file copied from another file system
// counts once, as the finished file it is).
bool FinishWriting(ZdReplacement* r, bool counted, FileId* fresh, int* why) {
    FILE* file = r->file;
    EndLive(r);
    r->file = nullptr;
    // The first failure's errno is the one reported.
    if (r->injected && !r->failed) r->failed = true, r->error = r->injected;
    *why = r->failed ? r->error : 0;
    bool ok = !r->failed && fflush(file) == 0 && !ferror(file);
    if (!ok && !*why) *why = errno ? errno : EIO;
    // Synced before the rename, so a crash cannot leave an empty file in the old one's place.
    if (ok && SyncFile(fileno(file), r->temporary) != 0) ok = false, *why = errno;
    if (const int injected = counted ? 0 : CountCommit(); injected && ok)
        ok = false, *why = injected;
    struct stat st;
    if (ok && fstat(fileno(file), &st) == 0) *fresh = FileId{st.st_dev, st.st_ino, st.st_size};
    if (fclose(file) != 0 && ok) ok = false, *why = errno;
    return ok;
}

// ZdReplacementCommit, see FinishWriting for `counted`.
bool CommitReplacement(ZdReplacement* r, bool counted) {
    if (!r || !r->file) return false;
    FileId fresh;
    int why = 0;
    const bool ok = FinishWriting(r, counted, &fresh, &why);
    if (ok && g_set.depth > 0) {
        AddToSet(r->temporary, r->target, false);
        r->temporary.clear();
        if (g_set.error) errno = g_set.error;
        return !g_set.error;
    }
    if (ok && MoveName(r->temporary, r->target, fresh)) {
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

// Opens a finished file of the caller's for reading, as a counted call.
FILE* OpenToRead(const std::string& path) {
    const CallFailure* failure = CallFails(ZdSystemCall::Open, path);
    if (failure) return errno = failure->error, nullptr;
    return fopen(path.c_str(), "rb");
}

// Puts a finished file in the place of a target on another file system, where no rename reaches:
// the file is copied to a temporary file beside the target, which then takes its place like any
// written file (in the open set, with the others), and the finished file goes once its copy is in
// place. On a failure it stays where it is, as a finished file that cannot be renamed does.
bool ReplaceAcross(const std::string& from, const std::string& to, bool counted) {
    FILE* in = OpenToRead(from);
    if (!in) {
        const int why = errno;
        FailSet(why, to);
        errno = why;
        return false;
    }
    ZdReplacement copy;
    struct stat st, old;
    const bool replaces = stat(to.c_str(), &old) == 0;
    bool ok = ZdReplacementOpen(&copy, to.c_str());
    // A new target gets the finished file's permissions, as the rename would have given it.
    if (ok && !replaces && fstat(fileno(in), &st) == 0)
        fchmod(fileno(copy.file), st.st_mode & 07777);
    ok = ok && ZdReplacementCopy(&copy, in);
    fclose(in);
    ok = ok && CommitReplacement(&copy, counted);
    const int why = errno;
    ZdReplacementAbandon(&copy);
    if (!ok) {
        errno = why;
        return false;
    }
    if (g_set.depth == 0) {
        RemoveName(from);
        return true;
    }
    const std::string target = AsItExists(to);
    for (PendingFile& file : g_set.files)
        if (file.target == target) file.moved = AsItExists(from);
    return true;
}

bool CopyBeside(const PendingFile& file, Placing* placing) {
    FILE* in = OpenToRead(file.temporary);
    if (!in) return false;
    ZdReplacement copy;
    bool ok = OpenReplacement(&copy, file.target.c_str());
    struct stat st;
    if (ok && fstat(fileno(in), &st) == 0) fchmod(fileno(copy.file), st.st_mode & 07777);
    ok = ok && ZdReplacementCopy(&copy, in);
    fclose(in);
    FileId fresh;
    int why = errno;
    if (ok && copy.file) ok = FinishWriting(&copy, true, &fresh, &why);
    if (!ok) {
        Discard(&copy);
        errno = why ? why : EIO;
        return false;
    }
    placing->copy = copy.temporary;
    return true;
}

} // namespace

bool ZdReplacementCommit(ZdReplacement* r) {
    return CommitReplacement(r, false);
}

bool ZdReplacementCopy(ZdReplacement* r, FILE* in) {
    if (!r || !r->file || r->failed || !in) return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        if (!ZdReplacementWrite(r, buffer, n)) return false;
    if (!ferror(in)) return true;
    r->failed = true;
    r->error = errno ? errno : EIO;
    FailSet(r->error, r->target);
    errno = r->error;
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
    if (!why && !MakeWayFor(AsItExists(to))) why = errno;
    if (!why) why = WhyNotReplaceable(to);
    // A finished file takes its place as synced as a written one, so that a crash after the
    // rename finds its bytes.
    if (!why) {
        const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && SyncFile(fd, from) != 0) why = errno;
        if (fd >= 0) close(fd);
    }
    if (!why && !OneFileSystem(from, FolderOfPath(to))) return ReplaceAcross(from, to, false);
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
    if (MoveName(from, to, IdOf(from))) return true;
    // Two mounts of one disk, on a system that cannot tell them apart beforehand.
    if (errno == EXDEV) return ReplaceAcross(from, to, true);
    const int failed = errno;
    FailSet(failed, to);
    errno = failed;
    return false;
}

bool ZdReplacementRemove(const char* target) {
    if (!target || !*target) {
        errno = ENOENT;
        return false;
    }
    const std::string file = ZdReplacementTarget(target);
    int why = file.empty() ? (errno ? errno : ENOENT) : 0;
    struct stat st;
    if (!why && lstat(file.c_str(), &st) != 0) {
        // Nothing to remove, unless the set writes the file: then it writes it no more.
        if (g_set.depth > 0) {
            const std::string key = AsItExists(file);
            for (size_t k = 0; k < g_set.files.size(); ++k)
                if (g_set.files[k].target == key && !g_set.files[k].finished) {
                    RemoveName(g_set.files[k].temporary);
                    g_set.files.erase(g_set.files.begin() + long(k));
                    break;
                }
        }
        return true;
    }
    if (!why && S_ISDIR(st.st_mode)) why = EISDIR;
    if (!why && !MakeWayFor(AsItExists(file))) why = errno;
    if (!why) why = WhyNotReplaceable(file);
    if (why) {
        FailSet(why, file.empty() ? std::string(target) : file);
        errno = why;
        return false;
    }
    if (g_set.depth > 0) {
        AddToSet(std::string(), file, false);
        if (g_set.error) errno = g_set.error;
        return !g_set.error;
    }
    if (RemoveName(file)) return true;
    why = errno;
    FailSet(why, file);
    errno = why;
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
        RemoveName(resolved);
        errno = why;
    }
    return file;
}

bool ZdMoveToFreeName(const char* from, const char* to) {
    if (!from || !*from || !to || !*to) {
        errno = ENOENT;
        return false;
    }
    return MoveToFreeName(ResolvePath(from), ResolvePath(to));
}

FILE* ZdAppendOpen(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return nullptr;
    }
    if (ZdOnReadOnlyDisk(path) || ZdFileIsReadOnly(path)) {
        errno = ZdOnReadOnlyDisk(path) ? EROFS : EACCES;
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
        else if (const int refusal = WhyNotReplaceable(resolved))
            why = refusal;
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
        g_kept.clear();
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

std::vector<ZdKeptOldFile> ZdReplacementSetKept() {
    return g_kept;
}

std::string ZdKeptOldFilesText() {
    using Holds = ZdKeptOldFile::Holds;
    std::string text;
    for (const ZdKeptOldFile& file : g_kept) {
        if (!text.empty()) text += " ";
        if (file.kept.empty())
            text += file.target + " holds its new bytes: they could not be taken back.";
        else if (file.holds == Holds::OldFile)
            text += file.target + " is as it was, but its second name " + file.kept +
                    " could not be removed.";
        else if (g_lastFailed.empty())
            text += file.target +
                    (file.holds == Holds::Nothing ? " was removed, but its bytes stay as "
                                                  : " was written, but its old bytes stay as ") +
                    file.kept + ", which could not be removed.";
        else
            text += std::string(file.holds == Holds::NewFile
                                    ? file.target + " holds its new bytes, and its old ones"
                                    : "The old bytes of " + file.target) +
                    " could not be put back: they are kept as " + file.kept + ".";
    }
    return text;
}

std::string ZdUnchangedText(const std::string& unchanged) {
    const std::string kept = ZdKeptOldFilesText();
    return kept.empty() ? unchanged : kept;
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
        const std::string key = AsItExists(target);
        for (const PendingFile& file : g_set.files)
            if (file.target == key) return file.temporary;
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

void ZdFailCallAt(ZdSystemCall kind, int k, int error, bool performed) {
    g_calls.failures.push_back(CallFailure{kind, k, error, performed});
}

void ZdFailPuttingBack(bool undo, int error) {
    g_puttingBack = PuttingBackFailure{undo, error};
}

void ZdClearCallFailures() {
    g_calls = CallSeam{};
}

int ZdCallsMade(ZdSystemCall kind) {
    return g_calls.made[int(kind)];
}

std::vector<std::string> ZdFailedCallPaths() {
    return g_calls.failedPaths;
}

void ZdSetReplacementSync(bool sync) {
    g_sync = sync;
}

void ZdRefuseLinks(bool refuse) {
    g_drive.noLinks = refuse;
}

void ZdTreatAsOtherFileSystem(const char* folder) {
    char real[PATH_MAX];
    const bool given = folder && *folder && realpath(ResolvePath(folder).c_str(), real);
    g_drive.otherFileSystem = given ? real : "";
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

bool ZdOnReadOnlyDisk(const char* path) {
    if (!path || !*path) return false;
    const std::string resolved = ResolvePath(path);
    if (resolved.empty()) return false;
    struct statvfs disk;
    if (statvfs(resolved.c_str(), &disk) != 0 &&
        statvfs(FolderOfPath(Absolute(resolved)).c_str(), &disk) != 0)
        return false;
    return (disk.f_flag & ST_RDONLY) != 0;
}

std::string ZdReplacementFailure(const char* path, int error) {
    if (error == EROFS || ((error == EACCES || error == EPERM) && ZdOnReadOnlyDisk(path)))
        return "the disk is read-only";
    if (error == EACCES && ZdFileIsReadOnly(path)) return "the file is read-only";
    if (error == EPERM && path && OwnerOnlyFolder(ZdReplacementTarget(path)))
        return "the file is another user's, in a folder that lets only its owner replace it";
    return strerror(error);
}
