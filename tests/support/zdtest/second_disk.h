// A second file system for a test: a small tmpfs mounted over a folder of the test's own, where
// the machine lets the test mount one, so that renames between it and the test's folder fail as
// they do between two disks.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>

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
               mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                     nullptr) == 0;
    }
    ~SecondDisk() {
        if (mounted) umount2(folder.c_str(), MNT_DETACH);
    }
    SecondDisk(const SecondDisk&) = delete;
    SecondDisk& operator=(const SecondDisk&) = delete;

    std::string folder;
    std::string why; // empty when the folder is another file system
    bool mounted = false;
};
