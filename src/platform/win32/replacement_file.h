// Writing a file in place of another: the bytes go to a new temporary file beside the target,
// which takes the target's place in one rename only when every write, the flush and the close
// succeeded. A failed or abandoned write leaves the old file as it was. Every writer of the
// engine and the tools saves through it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// One file being written in place of another.
struct ZdReplacement {
    FILE* file = nullptr;  // the temporary file; a library may also write to it directly
    std::string target;    // the resolved path the file replaces
    std::string temporary; // the resolved path of the temporary file
    bool failed = false;   // a write went wrong, so the commit refuses
    int error = 0;         // errno of the first failure
};

// Every call that fails leaves errno at the system's reason (also after the clean-up), for the
// caller to report.

// Creates a new temporary file beside target (resolved like every open), never reusing a file or
// link that is already there; false when none can be made. A target that is read-only is not
// replaced: false with errno EACCES, and nothing is made.
bool ZdReplacementOpen(ZdReplacement* replacement, const char* target);
// Writes count bytes to the temporary file; false, and remembered for the commit, when it fails.
bool ZdReplacementWrite(ZdReplacement* replacement, const void* bytes, size_t count);
// Flushes, syncs and closes the temporary file and renames it over the target, which keeps its
// permissions; false, with the temporary file removed and the target untouched, on any failure.
bool ZdReplacementCommit(ZdReplacement* replacement);
// Closes and removes the temporary file; the target stays as it was.
void ZdReplacementAbandon(ZdReplacement* replacement);
// Puts `file`, a finished file the program wrote itself (a package built beside its target), in
// the place of `target` by one rename, with the target's permissions when there is one; a
// read-only target is refused as by ZdReplacementOpen, and `file` then stays where it is. False
// with errno at the reason.
bool ZdReplaceWithFile(const char* file, const char* target);
// Renames `from` to `to` where no file or link of that name is; never replaces one. False with
// errno at the reason (EEXIST when `to` is taken).
bool ZdMoveToFreeName(const char* from, const char* to);
// Opens a text log for appending lines, created when missing; null with errno EACCES when the log
// is read-only, so a read-only log stays as it was.
FILE* ZdAppendOpen(const char* path);
// Whether every one of `targets` could be replaced now, checked before a command writes any of
// them so that it never leaves some written and others not: false at the first that cannot, with
// *refused naming it (as given) and errno at the reason: EACCES for a read-only file, or for a
// folder in which the user may not make the temporary file; EISDIR for a folder in the way;
// ENOENT for a folder that is missing. Empty names are passed over.
bool ZdReplacementsPossible(const std::vector<std::string>& targets, std::string* refused);
// Whether a commit syncs the temporary file to the disk before the rename: on unless turned off.
// The test and fuzz programs turn it off: their files last no longer than the test, and a sync
// for each of the thousands of files they write waits on a busy disk longer than the tests run.
void ZdSetReplacementSync(bool sync);

// True when path (resolved like every open) is a file that is read-only: its owner has no write
// permission on it, or the user running the program may not write it. Such a file is left as it
// is, also by root, whom the system lets write anything.
bool ZdFileIsReadOnly(const char* path);
// Why replacing path failed with the errno `error`, for a message: that the file is read-only
// when it is, else the system's own text.
std::string ZdReplacementFailure(const char* path, int error);
