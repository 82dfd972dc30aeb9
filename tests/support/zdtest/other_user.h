// Running part of a test as an unprivileged user, in a child process: the file rights such a user
// has, which a test run as root (as CI runs) would never meet; and a limit on the size of the
// files the test process writes.
#pragma once

#include <functional>
#include <string>
#include <sys/resource.h>

// Empty when this process can run a part of a test as the user "nobody" (it runs as root and that
// user exists); else why it cannot, for the message of the skipped test.
std::string WhyNotAsNobody();
// Lets nobody reach `folder` and make files in it: search rights on every folder from the test
// folder down to it, and every right on `folder` itself.
void OpenFolderToNobody(const std::string& folder);
// Gives the file to nobody, who may then write it as its owner when its mode says so.
void GiveToNobody(const std::string& file);
// Runs `part` in a child process with nobody's user and group; returns what `part` returned (its
// failures, empty when there were none) or why the child did not finish it. Only a process of one
// thread is forked: a child of a process whose other threads (raster, sound) may hold a lock
// at the fork could wait for it for ever, so another thread is reported instead.
std::string RunAsNobody(const std::function<std::string()>& part);

// While it lives, the files this process writes may not grow past `bytes` (a write that would is
// refused with EFBIG instead of ending the process); the limit before is put back at the end.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before_ = {};
    void (*signalBefore_)(int) = nullptr;
};
