// A second file system for a test: a small tmpfs mounted over a folder of the test's own, where
// the machine lets the test mount one, so that renames between it and the test's folder fail as
// they do between two disks.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct SecondDisk {
    // Mounts the tmpfs over `folder` (made when missing); `why` says why it could not.
    explicit SecondDisk(const std::string& at) : folder(at) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0755") !=
            0) {
            why = std::string("cannot mount a tmpfs here: ") + strerror(errno);
            return;
        }
        mounted = true;
        struct stat a, b;
        const std::string parent = std::filesystem::path(folder).parent_path().string();
        if (stat(folder.c_str(), &a) != 0 || stat(parent.c_str(), &b) != 0 || a.st_dev == b.st_dev)
            why = "the tmpfs did not become another file system";
    }
    // Mounts the disk again read-only, as a locked card or a disk the system found damaged is;
    // false when the machine does not let the test.
    bool MakeReadOnly() {
        return mounted && why.empty() &&
               mount(nullptr, folder.c_str(), nullptr,
                     MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }
    // Fills the disk to its last byte with a file of its own, "filler", as other files fill a
    // disk: every write to the disk then fails with ENOSPC. False when it could not.
    bool Fill() {
        if (!mounted || !why.empty()) return false;
        const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        static const char block[65536] = {};
        for (size_t size = sizeof block; size > 0; size /= 16)
            while (write(fd, block, size) == (ssize_t)size) {
            }
        const bool full = errno == ENOSPC;
        close(fd);
        return full;
    }
    // Gives the room the filler took back.
    void Free() { unlink((folder + "/filler").c_str()); }
    ~SecondDisk() {
        if (mounted) umount2(folder.c_str(), MNT_DETACH);
    }
    SecondDisk(const SecondDisk&) = delete;
    SecondDisk& operator=(const SecondDisk&) = delete;

    std::string folder;
    std::string why; // empty when the folder is another file system
    bool mounted = false;
};
