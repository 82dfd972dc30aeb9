// Running part of a test as the unprivileged user "nobody", and limits on the test process.
#include "zdtest/other_user.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "zdtest/test_folder.h"

namespace {

// Returns null when the system has no user "nobody". The record may be overwritten by a later
// passwd lookup, so callers copy the ids out straight away.
const passwd* Nobody() {
    return getpwnam("nobody");
}

// Adds `bits` to the mode of `path`.
void AddMode(const std::string& path, mode_t bits) {
    struct stat st;
    // Keeps only the permission bits of the old mode and drops the file-type bits before adding
    // `bits`. A path that cannot be stat'ed is left as it is, without a message.
    if (stat(path.c_str(), &st) == 0) chmod(path.c_str(), (st.st_mode & 07777) | bits);
}

} // namespace

std::string WhyNotAsNobody() {
    // Only root may setuid to another user.
    if (geteuid() != 0) return "the tests run as an unprivileged user, who cannot become another";
    if (!Nobody()) return "this system has no user \"nobody\"";
    return "";
}

void OpenFolderToNobody(const std::string& folder) {
    namespace fs = std::filesystem;
    // Both paths are normalised so that the comparison with `top` below matches however the
    // folders were spelt.
    const fs::path top = fs::path(TestFolder()).lexically_normal();
    fs::path at = fs::absolute(folder).lexically_normal();
    // The folder itself gets every right for everyone. The folders above it get only search
    // (0111), so nobody can pass through them without listing them.
    AddMode(at.string(), 0777);
    // Walks upward and stops after the test folder. When `folder` lies outside it, every ancestor
    // up to the root (not the root itself) gets search rights.
    for (at = at.parent_path(); !at.empty() && at != at.root_path(); at = at.parent_path()) {
        AddMode(at.string(), 0111);
        if (at == top) break;
    }
}

void GiveToNobody(const std::string& file) {
    // Does nothing when there is no such user; a failed chown is only printed.
    if (const passwd* nobody = Nobody())
        if (chown(file.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            fprintf(stderr, "cannot give %s to nobody: %s\n", file.c_str(), strerror(errno));
}

namespace {

// The threads of this process.
int ThreadCount() {
    // Each entry of /proc/self/task is one thread. The count is 0 when the folder cannot be read,
    // which RunAsNobody then refuses as not one thread.
    int threads = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
         it.increment(ec))
        ++threads;
    return threads;
}

} // namespace

std::string RunAsNobody(const std::function<std::string()>& part) {
    const passwd* nobody = Nobody();
    if (!nobody) return "there is no user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    if (const int threads = ThreadCount(); threads != 1)
        return "the process runs " + std::to_string(threads) +
               " threads: a child forked from it could wait for ever on a lock one of them holds";
    int channel[2];
    if (pipe(channel) != 0) return std::string("no pipe: ") + strerror(errno);
    // Flushes stdio so that output buffered before the fork is not written twice, once by each
    // process.
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return std::string("no child process: ") + strerror(errno);
    if (child == 0) {
        close(channel[0]);
        std::string said;
        // The groups must be dropped first: once setuid has made the process nobody, it may no
        // longer change its groups.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            said = std::string("cannot become nobody: ") + strerror(errno);
        else if (geteuid() != uid || getegid() != gid)
            said = "still not nobody after setuid";
        else
            said = part();
        // Loops over partial writes; on an error the message reaches the parent cut short.
        for (size_t at = 0; at < said.size();) {
            const ssize_t n = write(channel[1], said.data() + at, said.size() - at);
            if (n <= 0) break;
            at += (size_t)n;
        }
        // Straight out: the parent's tests, exit handlers and leak checks are not the child's.
        _exit(0);
    }
    // The parent closes its copy of the write end; otherwise the read below would never see end of
    // file.
    close(channel[1]);
    std::string said;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0) said.append(buffer, (size_t)n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The child always leaves with _exit(0), so any other status means `part` crashed or was
    // killed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        said += "\nthe part run in a child process did not finish (status " +
                std::to_string(status) + ")";
    return said;
}

FileSizeLimit::FileSizeLimit(size_t bytes) {
    // Keeps the old limit and handler for the destructor.
    getrlimit(RLIMIT_FSIZE, &before_);
    // Past the limit a write is refused instead of the process being ended.
    signalBefore_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    // Only the soft limit is changed; the hard limit stays as it was.
    limit.rlim_cur = (rlim_t)bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    // Puts the limit back before the handler, so SIGXFSZ is still ignored while the old limit
    // returns.
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, signalBefore_);
}
