// A real FAT drive for the editors' saves: a fresh image made by mkfs.fat, its starting files put
// in with mtools before it is mounted, mounted through fusefat, and read back with mtools once it
// is unmounted. fusefat is fragile (a write into an existing file in place fails, and such a
// write followed by a removal has hung it and damaged its image), so the mount is touched only by
// the command under test, and every step runs under a time limit: fusefat runs in the foreground
// as a child of the test, which a watchdog kills when it stops answering, so that a process
// waiting on the drive is released and the test fails with the step that hung.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// How long one step on the drive (making it, mounting, one command, unmounting) may take before
// it counts as a hang: generous, since it judges a hang and not speed.
constexpr int kFatStepSeconds = 60;

// The size of a cluster of the drives Make makes.
constexpr long long kFatClusterBytes = 2048;

// What a full drive answers to a write that does not fit: fusefat refuses it (EPERM) where the
// system's own FAT driver says that the disk is full.
constexpr int kFullFatDrive[] = {EPERM, ENOSPC};

// Empty when this machine has what a FAT drive needs (the tools, /dev/fuse that can be opened);
// else why not, for the message of the skipped test.
std::string WhyNoFatDrive();

// The files and folders under `folder` of an ordinary disk as FatDrive::Files gives them once
// they are copied into a drive's folder `into`: for comparing a drive with what a command writes
// on an ordinary disk.
std::map<std::string, std::string> FilesAsOnFat(const std::string& folder,
                                                const std::string& into = "");

class FatDrive {
  public:
    // A drive whose image is `image`, each of its steps limited to `seconds`; nothing is made
    // yet.
    explicit FatDrive(std::string image, int seconds = kFatStepSeconds);
    // Unmounts the drive when it is mounted (killing fusefat when it does not answer) and
    // removes the image.
    ~FatDrive();
    FatDrive(const FatDrive&) = delete;
    FatDrive& operator=(const FatDrive&) = delete;

    // Makes a fresh image of `megabytes` and a FAT file system on it.
    bool Make(int megabytes);
    // Copies the files and folders in `from` into the image's folder `into` (made when missing;
    // empty for the top folder), before the image is mounted.
    bool PutIn(const std::string& from, const std::string& into = "");
    // Fills the image's free space with one file, "FILLER.BIN" in the top folder, before the
    // image is mounted: afterwards `clustersLeft` clusters (of kFatClusterBytes) are free.
    bool Fill(int clustersLeft = 0);
    // Mounts the image at `at` (made when missing, left empty otherwise). When the machine
    // cannot mount (fusefat is refused the FUSE device or the mount), false with `unavailable`
    // saying why; when fusefat fails or does not answer, false with `failure`.
    bool Mount(const std::string& at);
    // Runs `step` on this thread while a watchdog waits for it: when the step has not ended
    // within the time limit, fusefat is killed and its connection aborted, which fails every
    // request the step waits on, and the result is false with `failure` naming `what`.
    bool Within(const std::string& what, const std::function<void()>& step);
    // Unmounts the drive and waits for fusefat to end, so that every write it took is in the
    // image. The process must not keep the drive busy (its current folder, an open file).
    bool Unmount();
    // Every file and folder of the unmounted image by its path in lower case (FAT ignores case),
    // a file with its bytes and a folder as "folder"; empty with `failure` set when it cannot be
    // read.
    std::map<std::string, std::string> Files();
    // Whether fsck.fat finds the unmounted image's file system sound.
    bool Sound();

    // Limits each step from now on to `seconds`.
    void LimitStepsTo(int seconds) { seconds_ = seconds; }
    // Whether a FUSE file system is mounted where the drive was mounted (read from the mount
    // table, without touching the mount).
    bool Mounted() const;
    // The fusefat process while it runs, else -1.
    pid_t Fusefat() const { return fusefat_; }

    std::string failure;     // what went wrong, for the test's message
    std::string unavailable; // why this machine cannot mount the drive, for a skipped test

  private:
    // Runs a tool with `arguments` under the time limit; true when it ended with status 0.
    bool Run(const std::string& tool, const std::vector<std::string>& arguments,
             const std::string& doing, std::string* output = nullptr);
    // When a step begun now has run out of time.
    std::chrono::steady_clock::time_point Deadline() const;
    // Kills fusefat and aborts its connection, releasing every request that waits on it.
    void Kill();
    // Detaches a mount that no longer answers and reaps fusefat.
    void Detach();
    // The last part of fusefat's output, for a failure's message.
    std::string FusefatSaid() const;

    std::string image_;
    int seconds_;
    bool ranOut_ = false;    // the last tool run did not finish in time
    std::string at_;         // where the image is mounted
    std::string connection_; // the FUSE connection of the mount, "major:minor"
    pid_t fusefat_ = -1;     // the fusefat process while it runs
    bool killed_ = false;
};

// Mounts `drive` at `at` in a test: skips the test when the machine cannot mount it, fails the
// test when fusefat fails or does not answer.
#define ZD_MOUNT_FAT_DRIVE(drive, at)                                                              \
    do {                                                                                           \
        if (!(drive).Mount(at)) {                                                                  \
            if (!(drive).unavailable.empty()) GTEST_SKIP() << (drive).unavailable;                 \
            FAIL() << (drive).failure;                                                             \
        }                                                                                          \
    } while (0)

// A command of an editor tried on a FAT drive: its document lies in the folder `at`, first on the
// ordinary disk (which shows what the command writes), then on a fresh drive mounted there, once
// with room and once full.
struct FatDriveCommand {
    std::string at;
    // Opens the document from `at` and makes the edits the command saves.
    std::function<void()> open;
    // The command; `full` when it runs on the full drive and is to fail.
    std::function<void(bool full)> command;
    // Checks what the editor says and keeps after the command (one message on the full drive).
    std::function<void(bool full)> check;
    // Files under `at` (relative, lower case) whose bytes the command changes.
    std::vector<std::string> changes;
    // The clusters left free on the full drive, for a command that makes a folder first:
    // fusefat makes a folder on a drive without a free cluster as a broken entry (which leads
    // back to the top folder) and then refuses it.
    int clustersLeft = 0;
};

// Runs a command of an editor on a FAT drive as FatDriveCommand says, with the starting files
// the folder `at` holds now: on the drive with room, the drive afterwards holds exactly what the
// command leaves on the ordinary disk (the files it writes with their new bytes, nothing left
// behind); on the full drive, exactly the starting files. Either way fsck.fat finds the drive
// sound. Skips the test when the machine cannot mount a FAT drive.
void ExpectCommandOnFatDrive(const FatDriveCommand& c);
