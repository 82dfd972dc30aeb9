// A command that writes several files, tried with each of its files failing in turn: whatever
// file fails, and whether it fails while it is written or while the files are put in place, every
// file the user had stays as it was.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/win32/replacement_file.h"

// Every file and link under a folder, by path: a file's mode, inode and bytes (a file replaced by
// one of the same bytes has another inode), a link's target (links are not followed).
inline std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().string();
        struct stat st = {};
        lstat(name.c_str(), &st);
        if (S_ISLNK(st.st_mode)) {
            files[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[name] = "mode " + std::to_string(st.st_mode & 07777) + " inode " +
                          std::to_string(st.st_ino) + ": " +
                          std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            files[name] = "folder";
        }
    }
    return files;
}

// The inode of a file (links not followed), 0 when there is none: a file written again through
// the replacement is a new file, whatever the clock says of its time.
inline ino_t InodeOf(const std::filesystem::path& path) {
    struct stat st = {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The paths that differ between two states of the folders, for a failure's message.
inline std::string ChangedFiles(const std::map<std::string, std::string>& before,
                                const std::map<std::string, std::string>& after) {
    std::string changed;
    for (const auto& [name, state] : after) {
        const auto was = before.find(name);
        if (was == before.end())
            changed += name + " (new) ";
        else if (was->second != state)
            changed += name + " (changed) ";
    }
    for (const auto& [name, state] : before)
        if (!after.count(name)) changed += name + " (gone) ";
    return changed;
}

// Whether the run of ExpectAllOrNone's command going on now has a file failing, for a command that
// checks its own outcome.
inline bool& AllOrNoneRunFails() {
    static bool fails = false;
    return fails;
}

// The files of FilesUnder without their inodes: what a user sees of them.
inline std::map<std::string, std::string> FilesSeen(std::map<std::string, std::string> files) {
    for (auto& [name, state] : files)
        if (const size_t inode = state.find(" inode "); inode != std::string::npos)
            state.erase(inode, state.find(':', inode) - inode);
    return files;
}

// Runs `command` once after `reset` to count the files it writes (and once more as on a drive
// without hard links, see below), then, for each of those files,
// `reset` and the command again with that file failing while its bytes are written, once they are
// written, and while the files are put in place: the files under `folders` must stay as `reset`
// left them (bytes, mode, inode, nothing new) and `kept` (what the command keeps in memory and on
// screen) must hold. The reason the file fails for goes round a full disk, a file too large and an
// I/O error from file to file and from one way of failing to the next: every reason is given at
// least once, and in each way of failing once the command writes three files. Every case runs
// twice: on this drive, and as on a drive without hard links (FAT), where the command must also
// leave the same files as here when nothing fails. Returns the number of files the command
// writes.
inline int ExpectAllOrNone(const std::vector<std::filesystem::path>& folders,
                           const std::function<void()>& reset, const std::function<void()>& command,
                           const std::function<void()>& kept = {}) {
    const auto snapshot = [&] {
        std::map<std::string, std::string> all;
        for (const auto& folder : folders) all.merge(FilesUnder(folder));
        return all;
    };
    reset();
    ZdRefuseLinks(false);
    ZdFailReplacementAt(0, 0);
    command();
    const int files = ZdReplacementsCounted(), opened = ZdReplacementsOpened();
    EXPECT_GT(files, 0) << "the command wrote no file, so no failure reaches it";
    const auto written = FilesSeen(snapshot());
    reset();
    ZdRefuseLinks(true);
    command();
    ZdRefuseLinks(false);
    const auto writtenWithoutLinks = FilesSeen(snapshot());
    EXPECT_TRUE(written == writtenWithoutLinks)
        << "without hard links the command left other files: "
        << ChangedFiles(written, writtenWithoutLinks);
    for (const bool noLinks : {false, true}) {
        SCOPED_TRACE(noLinks ? "on a drive without hard links" : "on this drive");
        // How the k-th file fails: while its bytes are written, once they are written (at its
        // commit), or while the files are put in place.
        enum Phase { kWriting, kWritten, kPlacing };
        const int errors[] = {ENOSPC, EFBIG, EIO};
        for (const Phase phase : {kWriting, kWritten, kPlacing})
            for (int k = 1; k <= (phase == kWriting ? opened : files); ++k) {
                const int error = errors[(k - 1 + int(phase)) % int(std::size(errors))];
                SCOPED_TRACE("file " + std::to_string(k) + " of " +
                             std::to_string(phase == kWriting ? opened : files) + " fails " +
                             (phase == kWriting   ? "while it is written"
                              : phase == kWritten ? "once it is written"
                                                  : "while it is put in place") +
                             ": " + strerror(error));
                reset();
                const auto before = snapshot();
                if (phase == kWriting)
                    ZdFailReplacementWriteAt(k, error);
                else
                    ZdFailReplacementAt(k, error, phase == kPlacing);
                ZdRefuseLinks(noLinks);
                AllOrNoneRunFails() = true;
                command();
                AllOrNoneRunFails() = false;
                ZdRefuseLinks(false);
                ZdFailReplacementAt(0, 0);
                EXPECT_FALSE(ZdReplacementSetOpen());
                const auto after = snapshot();
                EXPECT_TRUE(before == after) << "changed: " << ChangedFiles(before, after);
                if (kept) kept();
            }
    }
    return files;
}

// What a command says when its set cannot leave every file as it should: run with the last file
// of its set failing as it is put in place and every step that puts the other files back failing
// too, so that the old files stay under their second names; then with every removal of those
// names failing after a set that succeeds. Each time, the set must have kept a file (so the check
// reaches the message), every file it kept aside is there, and the command's message (`said`,
// whatever it showed the user) names each file kept and never says that nothing was changed.
// `reset` puts the folders back first; AllOrNoneRunFails tells the command whether its run fails.
inline void ExpectKeptOldFilesAreNamed(const std::function<void()>& reset,
                                       const std::function<void()>& command,
                                       const std::function<std::string()>& said) {
    for (const bool undoFails : {true, false}) {
        SCOPED_TRACE(undoFails ? "putting the old files back fails"
                               : "removing the old files' second names fails");
        reset();
        ZdFailPuttingBack(undoFails, EIO);
        AllOrNoneRunFails() = undoFails;
        command();
        AllOrNoneRunFails() = false;
        ZdFailPuttingBack(false, 0);
        EXPECT_FALSE(ZdReplacementSetOpen());
        const std::vector<ZdKeptOldFile> kept = ZdReplacementSetKept();
        EXPECT_FALSE(kept.empty()) << "the set kept no file, so no message could name one";
        const std::string text = said();
        for (const ZdKeptOldFile& file : kept) {
            const std::string named = file.kept.empty() ? file.target : file.kept;
            EXPECT_NE(text.find(named), std::string::npos) << named << " is not named in: " << text;
            if (!file.kept.empty()) {
                EXPECT_TRUE(std::filesystem::exists(file.kept)) << file.kept;
            }
        }
        EXPECT_EQ(text.find("othing was changed"), std::string::npos) << text;
    }
    reset();
}
