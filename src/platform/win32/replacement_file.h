// Writing a file in place of another: the bytes go to a new temporary file beside the target,
// which takes the target's place in one rename only when every write, the flush and the close
// succeeded. A failed or abandoned write leaves the old file as it was. Every writer of the
// engine and the tools saves through it. A target that is a symbolic link is the file the link
// names (followed link by link): that file is replaced, its temporary file beside it, and the
// link stays. A command that writes several files writes them as one set: all of them take their
// places, or none does, also on a drive without hard links.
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
    int injected = 0;      // the failure the test hook gives this file's first write
};

// Every call that fails leaves errno at the system's reason (also after the clean-up), for the
// caller to report.

// Creates a new temporary file beside target (resolved like every open), never reusing a file or
// link that is already there, nor a name the layer holds for a file of its own (a target or a
// temporary file of the open set); false when none can be made. A target that bears the name of
// such a temporary file gets it: that file moves to another free name first. A target that cannot
// be replaced is refused before anything is made: EACCES for a read-only file, EROFS on a disk
// mounted read-only, EPERM for another user's file in a folder shared with the sticky bit (the
// system lets the user write it but not replace it).
bool ZdReplacementOpen(ZdReplacement* replacement, const char* target);
// Writes count bytes to the temporary file; false, and remembered for the commit, when it fails.
bool ZdReplacementWrite(ZdReplacement* replacement, const void* bytes, size_t count);
// Flushes, syncs and closes the temporary file and renames it over the target, which keeps its
// permissions; false, with the temporary file removed and the target untouched, on any failure.
// Inside a set the rename waits for the set's end (a second file for the same target takes the
// place of the first), and a failure makes the whole set fail.
bool ZdReplacementCommit(ZdReplacement* replacement);
// Closes and removes the temporary file; the target stays as it was.
void ZdReplacementAbandon(ZdReplacement* replacement);
// Writes the rest of the open file `in` to the replacement; false, remembered for the commit, when
// it cannot be read or written.
bool ZdReplacementCopy(ZdReplacement* replacement, FILE* in);
// Puts `file`, a finished file the program wrote itself (a package built beside its target), in
// the place of `target` by one rename, with the target's permissions when there is one; a
// target that cannot be replaced is refused as by ZdReplacementOpen, and `file` then stays where
// it is. A target on another file system, where no rename reaches (also one the system could
// not tell apart beforehand, whose rename fails while a set puts it in place), gets a copy written
// beside it like any replacement, and `file` goes once the copy is in place. A target that is a
// finished file waiting in the open set is refused with EBUSY. False with errno at the reason.
bool ZdReplaceWithFile(const char* file, const char* target);
// Removes the file `target` names (a link followed to the file it names; the link stays) as one
// file of the open set: the file goes only when the set puts its files in place, and stays when
// the set fails, like any old file. Outside a set it goes at once. True when there is no such
// file (a file the set was to write there is then not written). A file that cannot be replaced
// cannot be removed either: false, with errno as ZdReplacementOpen gives it (EISDIR for a folder).
bool ZdReplacementRemove(const char* target);
// Creates `path` for writing where no file or link of that name is, never writing through or
// over one: for a finished file the program writes itself in a folder of its own and then puts in
// place with ZdReplaceWithFile. Null with errno at the reason (EEXIST when the name is taken).
FILE* ZdCreateNewFile(const char* path);
// Renames `from` to `to` where no file or link of that name is; never replaces one, also on a
// drive that has neither the exclusive rename nor links. False with errno at the reason (EEXIST
// when `to` is taken).
bool ZdMoveToFreeName(const char* from, const char* to);
// Opens a text log for appending lines, created when missing; null with errno EACCES when the log
// is read-only, so a read-only log stays as it was.
FILE* ZdAppendOpen(const char* path);
// Whether every one of `targets` could be replaced now, checked before a command writes any of
// them so that it never leaves some written and others not: false at the first that cannot, with
// *refused naming it (as given) and errno at the reason: EROFS for a disk mounted read-only;
// EACCES for a read-only file, or for a
// folder in which the user may not make the temporary file; EISDIR for a folder in the way;
// ENOENT for a folder that is missing. Empty names are passed over.
bool ZdReplacementsPossible(const std::vector<std::string>& targets, std::string* refused);
// Starts a set of files that a command writes together: until the set ends, a commit (also
// ZdReplaceWithFile) writes and syncs its file under its temporary name and leaves the target as
// it is. Sets nest; only the outermost one puts the files in place.
void ZdBeginReplacementSet();
// Ends the set begun last. The outermost end puts every file of the set in place when `keep` is
// true and none of them failed, else removes every temporary file: true when every file took its
// place, false with errno at the reason (of the first failure) and every target of the set as it
// was before the set began. Two names of one file (through "..", or a link to a folder) are one
// target. What moved is judged by the disk, not by the system's answers alone (a drive may do
// the work and lose the answer). Where undoing a step fails too, nothing that may be the last copy
// of a file is removed: an old file stays under its second name, a finished file in its target,
// and ZdReplacementSetKept says so; the same for a second name that cannot be removed once every
// file took its place. An inner end only says whether the set can still succeed (no file has
// failed), and a false `keep` there makes the whole set fail.
bool ZdEndReplacementSet(bool keep);
// Whether a set is open, so that a commit only prepares its file.
bool ZdReplacementSetOpen();
// The file whose failure makes the open set fail or, once no set is open, the one that made the
// last set fail (resolved, links followed), with the reason in *error when given, for the
// command's one message; empty when no file failed (the set succeeded or its command gave it up).
std::string ZdReplacementSetFailure(int* error = nullptr);
// A file that the last set could not leave as it should be: after it failed, one whose old file
// could not be put back (it stays under its second name beside the target, NAME.old or the like)
// or whose new file could not be taken back; after it succeeded, one whose old file could not be
// freed of its second name. Where the old bytes stay under `kept` alone, that file is their only
// copy.
struct ZdKeptOldFile {
    enum class Holds { OldFile, NewFile, Nothing };
    std::string target; // the file (as it exists, links followed)
    std::string kept;   // the second name its old bytes stay under; empty when there is none
    Holds holds = Holds::OldFile; // what the target holds now
};
// What the last set could not leave as it should be; empty when all went as it should. A failed
// set with such a file has changed something after all: its command says so (ZdKeptOldFilesText)
// instead of saying that nothing was changed, and a command that succeeded says where the old
// bytes stay.
std::vector<ZdKeptOldFile> ZdReplacementSetKept();
// For a command's message: empty when the last set left every file as it should, else one
// sentence a file, naming it, what it holds and where its old bytes are kept.
std::string ZdKeptOldFilesText();
// The end of a failed command's message: `unchanged` (that nothing was changed) when the last set
// left every file as it was, else what ZdKeptOldFilesText says instead.
std::string ZdUnchangedText(const std::string& unchanged);
// A set for the length of a scope: Finish ends it keeping the files; leaving the scope without
// Finish ends it discarding them, so every early return of a command leaves the old files.
struct ZdReplacementSetScope {
    ZdReplacementSetScope() { ZdBeginReplacementSet(); }
    ~ZdReplacementSetScope() {
        if (!finished) ZdEndReplacementSet(false);
    }
    ZdReplacementSetScope(const ZdReplacementSetScope&) = delete;
    ZdReplacementSetScope& operator=(const ZdReplacementSetScope&) = delete;
    // Ends the set, keeping its files when `keep`; the result of ZdEndReplacementSet.
    bool Finish(bool keep = true) {
        finished = true;
        return ZdEndReplacementSet(keep);
    }
    bool finished = false;
};
// The path that a write to `path` replaces: the path resolved like every open, then each symbolic
// link at its end followed to the file it names (relative links from the link's own folder), at
// most 40 links deep (ELOOP beyond). Empty with errno set when it cannot be followed.
std::string ZdReplacementTarget(const char* path);
// The file that holds what a read of `path` should see now: inside a set, the file written for
// it that waits to take its place (or the finished file given for it); else the path resolved
// like ZdReplacementTarget; empty for a file the set removes. A command that adds to a file it
// wrote earlier in the same set reads it from here.
std::string ZdReplacementSource(const char* path);
// Test hook: makes the k-th file committed from now on (1 is the next; commits and
// ZdReplaceWithFile count, in or out of a set) fail with `error` after its bytes were written, as a
// full disk does; with `atPlacing`, the k-th file of a set instead fails when the set puts it in
// place. 0 turns the hook off.
void ZdFailReplacementAt(int k, int error, bool atPlacing = false);
// Test hook: how many files were committed (or failed at their commit) since the last call to
// ZdFailReplacementAt.
int ZdReplacementsCounted();
// Test hook: makes the k-th file opened from now on (1 is the next) fail with `error` at its first
// write, as a full disk fails a write once the written bytes reach it (or at its commit, when a
// library writes it directly); 0 turns it off. Also turns off ZdFailReplacementAt's failure.
void ZdFailReplacementWriteAt(int k, int error);
// Test hook: how many files were opened for writing since the last call to ZdFailReplacementAt or
// ZdFailReplacementWriteAt.
int ZdReplacementsOpened();
// Test hook: makes the file layer act as on a drive that has no hard links (FAT, exFAT, most FUSE
// and many network file systems): its links fail with EPERM and its exclusive renames with
// EINVAL, as such a drive fails them; false gives the drive its own behaviour back.
void ZdRefuseLinks(bool refuse);
// The calls the file layer makes to the system, by kind, for the test hook below.
enum class ZdSystemCall { Rename, Unlink, Link, Open, Write, Fsync };
// Test hook: makes the k-th call of `kind` from now on (1 is the next) fail with `error`; with
// `performed`, the call does its work and still reports the failure, as a drive whose answer is
// lost on the way (a network drive). Several failures can be set at once, each counting from the
// last ZdClearCallFailures. The calls counted are those that make, move, link or remove a file,
// write its bytes or sync it (a sync is counted, and can fail, also while syncs are turned off).
void ZdFailCallAt(ZdSystemCall kind, int k, int error, bool performed = false);
// Test hook, for the messages of commands whose set cannot leave every file as it should: with
// `undo`, the last file of every set fails with `error` as the set puts it in place, and so does
// every rename and removal that puts the set's other files back; without, every removal of the
// old files' second names after a set succeeded fails. 0 turns it off.
void ZdFailPuttingBack(bool undo, int error);
// Test hook: turns every failure of ZdFailCallAt off and starts the counts again.
void ZdClearCallFailures();
// Test hook: how many calls of `kind` the file layer made since the last ZdClearCallFailures.
int ZdCallsMade(ZdSystemCall kind);
// Test hook: the path each call that ZdFailCallAt made fail was given (a rename's or link's
// source), in the order they failed.
std::vector<std::string> ZdFailedCallPaths();
// Test hook: makes `folder` and all under it stand for another file system, so that the file
// layer's renames and links between it and any other folder fail with EXDEV; null or empty turns
// it off.
void ZdTreatAsOtherFileSystem(const char* folder);
// Whether a commit syncs the temporary file to the disk before the rename: on unless turned off.
// The test and fuzz programs turn it off: their files last no longer than the test, and a sync
// for each of the thousands of files they write waits on a busy disk longer than the tests run.
void ZdSetReplacementSync(bool sync);

// True when path (resolved like every open) is a file that is read-only: its owner has no write
// permission on it, or the user running the program may not write it. Such a file is left as it
// is, also by root, whom the system lets write anything.
bool ZdFileIsReadOnly(const char* path);
// Whether path (or, when it is missing, the folder it would be made in) lies on a disk mounted
// read-only, where nothing can be written whatever the files' own marks say.
bool ZdOnReadOnlyDisk(const char* path);
// Why replacing path failed with the errno `error`, for a message: that the disk is read-only when
// it is (EROFS), that the file is read-only when it is, else the system's own text.
std::string ZdReplacementFailure(const char* path, int error);
