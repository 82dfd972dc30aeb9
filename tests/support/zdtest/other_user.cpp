// Running part of a test in a child process, as this user or as the unprivileged user "nobody".
#include "zdtest/other_user.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "zdtest/test_folder.h"

namespace {

const passwd* Nobody() {
    return getpwnam("nobody");
}

// Adds `bits` to the mode of `path`.
void AddMode(const std::string& path, mode_t bits) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) chmod(path.c_str(), (st.st_mode & 07777) | bits);
}

} // namespace

std::string WhyNotAsNobody() {
    if (geteuid() != 0) return "the tests run as an unprivileged user, who cannot become another";
    if (!Nobody()) return "this system has no user \"nobody\"";
    return "";
}

void OpenFolderToNobody(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(TestFolder()).lexically_normal();
    fs::path at = fs::absolute(folder).lexically_normal();
    AddMode(at.string(), 0777);
    for (at = at.parent_path(); !at.empty() && at != at.root_path(); at = at.parent_path()) {
        AddMode(at.string(), 0111);
        if (at == top) break;
    }
}

void GiveToNobody(const std::string& file) {
    if (const passwd* nobody = Nobody())
        if (chown(file.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            fprintf(stderr, "cannot give %s to nobody: %s\n", file.c_str(), strerror(errno));
}

namespace {

// Runs `part` in a child process, as nobody when `asNobody`; what it returned, or why not.
std::string RunInChildAs(const std::function<std::string()>& part, bool asNobody) {
    const passwd* nobody = asNobody ? Nobody() : nullptr;
    if (asNobody && !nobody) return "there is no user nobody";
    const uid_t uid = nobody ? nobody->pw_uid : geteuid();
    const gid_t gid = nobody ? nobody->pw_gid : getegid();
    int channel[2];
    if (pipe(channel) != 0) return std::string("no pipe: ") + strerror(errno);
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return std::string("no child process: ") + strerror(errno);
    if (child == 0) {
        close(channel[0]);
        std::string said;
        if (asNobody && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            said = std::string("cannot become nobody: ") + strerror(errno);
        else if (geteuid() != uid || getegid() != gid)
            said = "still not nobody after setuid";
        else
            said = part();
        for (size_t at = 0; at < said.size();) {
            const ssize_t n = write(channel[1], said.data() + at, said.size() - at);
            if (n <= 0) break;
            at += (size_t)n;
        }
        // Straight out: the parent's tests, exit handlers and leak checks are not the child's.
        _exit(0);
    }
    close(channel[1]);
    std::string said;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0) said.append(buffer, (size_t)n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        said += "\nthe part run in a child process did not finish (status " +
                std::to_string(status) + ")";
    return said;
}

} // namespace

std::string RunAsNobody(const std::function<std::string()>& part) {
    return RunInChildAs(part, true);
}

std::string RunInChild(const std::function<std::string()>& part) {
    return RunInChildAs(part, false);
}
