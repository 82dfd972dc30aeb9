// Counts the reads of a folder's names from outside the code under test: every read opens the
// folder itself, which the kernel reports to a watch on it (opens of the files inside are told
// apart by their names).
#pragma once

#include <string>
#include <sys/inotify.h>
#include <unistd.h>

struct FolderOpens {
    explicit FolderOpens(const std::string& folder) {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Closes are watched too: the kernel folds an event into an equal one just before it.
        if (fd >= 0 && inotify_add_watch(fd, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
            close(fd);
            fd = -1;
        }
    }
    ~FolderOpens() {
        if (fd >= 0) close(fd);
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    // The opens of the folder itself since the last call; -1 when the watch failed or lost events.
    int Take() {
        if (fd < 0) return -1;
        int opens = 0;
        alignas(inotify_event) char buffer[16384];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->mask & IN_Q_OVERFLOW) return -1;
                if (event->len == 0 && (event->mask & IN_OPEN)) ++opens;
                p += sizeof(inotify_event) + event->len;
            }
        return opens;
    }

    int fd = -1;
};
