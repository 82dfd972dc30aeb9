// A FAT image mounted through fusefat for the editors' saves, every step under a time limit.
#include "zdtest/fat_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The tools a drive needs, with the Debian package of each.
struct FatTool {
    const char* name;
    const char* package;
};
constexpr FatTool kFatTools[] = {
    {"fusefat", "fusefat"}, {"mkfs.fat", "dosfstools"}, {"fsck.fat", "dosfstools"},
    {"mcopy", "mtools"},    {"mmd", "mtools"},          {"mdir", "mtools"},
};

// The full path of a tool on the search path or in the system's folders (mkfs.fat is in sbin,
// which a user's search path may lack); empty when it is nowhere.
std::string FindTool(const std::string& name) {
    std::string folders = getenv("PATH") ? getenv("PATH") : "";
    folders += ":/usr/local/sbin:/usr/sbin:/sbin:/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        const std::string path = folder + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// The tool that unmounts a FUSE file system: fusefat comes with FUSE 2's or FUSE 3's.
std::string Fusermount() {
    return FindTool("fusermount").empty() ? "fusermount3" : "fusermount";
}

// A whole file's bytes; empty when it cannot be read.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The last `count` characters of a text, for a message.
std::string Tail(const std::string& text, size_t count = 1500) {
    return text.size() > count ? "..." + text.substr(text.size() - count) : text;
}

// Starts `tool` with `arguments`, its input empty and its output (both streams) into `log`, in
// the C locale so that its numbers and words read the same on every machine. Spawned rather than
// forked, so that no lock another thread of the test holds is copied into the child.
pid_t Spawn(const std::string& tool, const std::vector<std::string>& arguments,
            const std::string& log) {
    std::vector<std::string> words = {tool};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** v = environ; v && *v; ++v)
        if (strncmp(*v, "LC_", 3) != 0 && strncmp(*v, "LANG", 4) != 0) variables.push_back(*v);
    variables.push_back("LC_ALL=C");
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

// Waits for the child `pid` to end, at most until `deadline`; true with its wait status when
// it ended.
bool WaitUntil(pid_t pid, Clock::time_point deadline, int* status) {
    for (;;) {
        const pid_t ended = waitpid(pid, status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A mount point as /proc/self/mountinfo writes it: blanks and the like as octal escapes.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isdigit((unsigned char)field[i + 1])) {
            text += (char)std::stoi(field.substr(i + 1, 3), nullptr, 8);
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The device ("major:minor") of the FUSE file system mounted at `at`, read from the mount table
// without touching the mount; empty when none is mounted there.
std::string FuseMountedAt(const std::string& at) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS... - TYPE SOURCE OPTIONS
        std::vector<std::string> fields;
        size_t start = 0;
        while (start < line.size()) {
            const size_t end = std::min(line.find(' ', start), line.size());
            fields.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || dash + 1 == fields.end()) continue;
        if (Unescaped(fields[4]) == at && dash[1].rfind("fuse", 0) == 0) return fields[2];
    }
    return "";
}

// Whether fusefat's output says that the machine refused it the FUSE device or the mount, as a
// container without the right to mount refuses it, rather than that fusefat failed.
bool RefusedByTheMachine(const std::string& said) {
    for (const char* sign :
         {"fuse: device not found", "fuse: failed to open /dev/fuse", "fusermount:", "mount failed",
          "Permission denied", "Operation not permitted"})
        if (said.find(sign) != std::string::npos) return true;
    return false;
}

// The free bytes of an image as mdir reports them; -1 when the report has none.
long long FreeBytes(const std::string& listing) {
    const size_t at = listing.find(" bytes free");
    if (at == std::string::npos) return -1;
    const size_t line = listing.rfind('\n', at);
    std::string digits;
    for (size_t i = line == std::string::npos ? 0 : line + 1; i < at; ++i)
        if (isdigit((unsigned char)listing[i])) digits += listing[i];
    return digits.empty() ? -1 : std::stoll(digits);
}

} // namespace

std::string WhyNoFatDrive() {
    for (const FatTool& tool : kFatTools)
        if (FindTool(tool.name).empty())
            return std::string(tool.name) + " is not installed (Debian package " + tool.package +
                   "): no FAT drive can be made and mounted";
    if (FindTool(Fusermount()).empty())
        return "neither fusermount nor fusermount3 is installed (Debian package fuse or fuse3): "
               "no FAT drive can be unmounted";
    const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0)
        return std::string("/dev/fuse cannot be opened (") + strerror(errno) +
               "): this machine mounts no FUSE file system";
    close(fuse);
    return "";
}

FatDrive::FatDrive(std::string image, int seconds) : image_(std::move(image)), seconds_(seconds) {}

std::chrono::steady_clock::time_point FatDrive::Deadline() const {
    return Clock::now() + std::chrono::seconds(seconds_);
}

FatDrive::~FatDrive() {
    if (fusefat_ > 0) {
        const std::string kept = failure;
        if (killed_ || !Unmount()) Detach();
        failure = kept;
    }
    std::error_code ec;
    for (const char* end : {"", ".out", ".fusefat.log", ".filler"}) fs::remove(image_ + end, ec);
    fs::remove_all(image_ + ".files", ec);
}

bool FatDrive::Run(const std::string& tool, const std::vector<std::string>& arguments,
                   const std::string& doing, std::string* output) {
    const std::string path = FindTool(tool), log = image_ + ".out";
    if (path.empty()) {
        failure = tool + " is not installed, needed for " + doing;
        return false;
    }
    const pid_t pid = Spawn(path, arguments, log);
    if (pid < 0) {
        failure = tool + " could not be started for " + doing + ": " + strerror(errno);
        return false;
    }
    int status = 0;
    ranOut_ = false;
    if (!WaitUntil(pid, Deadline(), &status)) {
        ranOut_ = true;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        failure = tool + " did not finish within " + std::to_string(seconds_) + " s while " + doing;
        return false;
    }
    const std::string said = FileText(log);
    if (output) *output = said;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failure = tool + " failed while " + doing + ": " + Tail(said);
        return false;
    }
    return true;
}

bool FatDrive::Make(int megabytes) {
    std::error_code ec;
    fs::remove(image_, ec);
    {
        std::ofstream created(image_, std::ios::binary);
        if (!created) {
            failure = "the image " + image_ + " cannot be made";
            return false;
        }
    }
    fs::resize_file(image_, (uintmax_t)megabytes << 20, ec);
    if (ec) {
        failure = "the image " + image_ + " cannot be given its size: " + ec.message();
        return false;
    }
    // Clusters of four sectors of 512 bytes.
    static_assert(kFatClusterBytes == 4 * 512);
    return Run("mkfs.fat", {"-S", "512", "-s", "4", image_}, "making the file system");
}

bool FatDrive::PutIn(const std::string& from, const std::string& into) {
    std::string made;
    for (const auto& part : fs::path(into)) {
        made += "/" + part.string();
        std::string said;
        // A folder made by an earlier call is there already.
        if (!Run("mmd", {"-i", image_, "::" + made}, "making the folder " + made, &said) &&
            said.find("exists") == std::string::npos)
            return false;
        failure.clear();
    }
    std::vector<std::string> arguments = {"-s", "-i", image_};
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(from)) entries.push_back(entry.path().string());
    if (entries.empty()) return true;
    std::sort(entries.begin(), entries.end());
    arguments.insert(arguments.end(), entries.begin(), entries.end());
    arguments.push_back("::" + made + "/");
    return Run("mcopy", arguments, "copying " + from + " into the image");
}

bool FatDrive::Fill(int clustersLeft) {
    const long long left = clustersLeft * kFatClusterBytes;
    std::string listing;
    if (!Run("mdir", {"-i", image_, "::/"}, "reading the free space", &listing)) return false;
    const long long free = FreeBytes(listing);
    if (free < 0) {
        failure = "mdir does not say how much space is free: " + Tail(listing);
        return false;
    }
    if (free < left) {
        failure = "the drive has less free space than is to be left: " + Tail(listing);
        return false;
    }
    if (free > left) {
        const std::string filler = image_ + ".filler";
        { std::ofstream created(filler, std::ios::binary); }
        std::error_code ec;
        fs::resize_file(filler, (uintmax_t)(free - left), ec);
        const bool copied =
            !ec && Run("mcopy", {"-i", image_, filler, "::/FILLER.BIN"}, "filling the drive");
        fs::remove(filler, ec);
        if (!copied) return false;
    }
    if (!Run("mdir", {"-i", image_, "::/"}, "reading the free space", &listing)) return false;
    if (FreeBytes(listing) != left) {
        failure = "the filled drive has other free space than was to be left: " + Tail(listing);
        return false;
    }
    return true;
}

bool FatDrive::Mount(const std::string& at) {
    if (const std::string why = WhyNoFatDrive(); !why.empty()) {
        unavailable = why;
        return false;
    }
    std::error_code ec;
    fs::create_directories(at, ec);
    at_ = fs::canonical(at, ec).string();
    if (ec) {
        failure = "the mount point " + at + " cannot be made: " + ec.message();
        return false;
    }
    killed_ = false;
    // Should the test program end before it unmounts (a crash), nothing stays mounted: fusefat
    // is killed when its parent ends (setpriv, of util-linux), and FUSE's auto_unmount unmounts
    // the drive when fusefat ends.
    std::vector<std::string> command;
    if (const std::string setpriv = FindTool("setpriv"); !setpriv.empty())
        command = {setpriv, "--pdeathsig", "KILL"};
    command.insert(command.end(),
                   {FindTool("fusefat"), "-f", "-o", "rw+,auto_unmount", image_, at_});
    fusefat_ = Spawn(command[0], {command.begin() + 1, command.end()}, image_ + ".fusefat.log");
    if (fusefat_ < 0) {
        failure = std::string("fusefat could not be started: ") + strerror(errno);
        return false;
    }
    const Clock::time_point deadline = Deadline();
    for (;;) {
        connection_ = FuseMountedAt(at_);
        if (!connection_.empty()) return true;
        int status = 0;
        if (waitpid(fusefat_, &status, WNOHANG) == fusefat_) {
            fusefat_ = -1;
            const std::string said = Tail(FileText(image_ + ".fusefat.log"));
            if (RefusedByTheMachine(said))
                unavailable = "this machine does not let fusefat mount a FAT image: " + said;
            else
                failure = "fusefat ended without mounting the image: " + said;
            return false;
        }
        if (Clock::now() >= deadline) {
            Kill();
            Detach();
            failure = "fusefat did not answer within " + std::to_string(seconds_) +
                      " s while mounting the image: " + FusefatSaid();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool FatDrive::Within(const std::string& what, const std::function<void()>& step) {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false, hung = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> held(lock);
        if (ended.wait_for(held, std::chrono::seconds(seconds_), [&] { return done; })) return;
        hung = true;
        held.unlock();
        Kill();
    });
    step();
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    if (hung) {
        failure = "fusefat did not answer within " + std::to_string(seconds_) + " s while " + what +
                  "; it was killed: " + FusefatSaid();
        return false;
    }
    int status = 0;
    if (fusefat_ > 0 && waitpid(fusefat_, &status, WNOHANG) == fusefat_) {
        fusefat_ = -1;
        failure = "fusefat ended while " + what + ": " + FusefatSaid();
        Detach();
        return false;
    }
    return true;
}

bool FatDrive::Unmount() {
    if (fusefat_ <= 0) return true;
    if (killed_) {
        Detach();
        return false;
    }
    std::string said;
    if (!Run(Fusermount(), {"-u", at_}, "unmounting the drive", &said)) {
        if (ranOut_)
            failure = "fusefat did not answer within " + std::to_string(seconds_) +
                      " s while the drive was unmounted: " + FusefatSaid();
        // Busy or not answering: the mount goes all the same, so that nothing stays behind.
        Kill();
        Detach();
        return false;
    }
    int status = 0;
    if (!WaitUntil(fusefat_, Deadline(), &status)) {
        Kill();
        failure = "fusefat did not end within " + std::to_string(seconds_) +
                  " s after the drive was unmounted: " + FusefatSaid();
        Detach();
        return false;
    }
    fusefat_ = -1;
    return true;
}

void FatDrive::Kill() {
    if (fusefat_ <= 0 || killed_) return;
    killed_ = true;
    kill(fusefat_, SIGKILL);
    // The connection's number is the minor number of the mount's device; the control file
    // system may not be mounted, and then the kill alone releases the requests.
    const size_t colon = connection_.find(':');
    if (colon != std::string::npos) {
        const std::string abort =
            "/sys/fs/fuse/connections/" + connection_.substr(colon + 1) + "/abort";
        std::ofstream(abort) << "1";
    }
}

void FatDrive::Detach() {
    if (!at_.empty() && !FuseMountedAt(at_).empty()) {
        const std::string kept = failure;
        Run(Fusermount(), {"-u", "-z", at_}, "detaching the drive");
        failure = kept;
    }
    if (fusefat_ > 0) {
        int status = 0;
        if (!WaitUntil(fusefat_, Deadline(), &status)) {
            kill(fusefat_, SIGKILL);
            waitpid(fusefat_, &status, 0);
        }
        fusefat_ = -1;
    }
}

bool FatDrive::Mounted() const {
    return !at_.empty() && !FuseMountedAt(at_).empty();
}

std::string FatDrive::FusefatSaid() const {
    return "fusefat's last output: " + Tail(FileText(image_ + ".fusefat.log"));
}

std::map<std::string, std::string> FilesAsOnFat(const std::string& folder,
                                                const std::string& into) {
    std::map<std::string, std::string> files;
    std::string prefix = into.empty() ? "" : into + "/";
    for (char& c : prefix) c = (char)tolower((unsigned char)c);
    std::string made;
    for (const auto& part : fs::path(into)) {
        made += (made.empty() ? "" : "/") + part.string();
        std::string name = made;
        for (char& c : name) c = (char)tolower((unsigned char)c);
        files[name] = "folder";
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = entry.path().lexically_relative(folder).generic_string();
        for (char& c : name) c = (char)tolower((unsigned char)c);
        files[prefix + name] = entry.is_directory() ? "folder" : FileText(entry.path().string());
    }
    return files;
}

std::map<std::string, std::string> FatDrive::Files() {
    std::map<std::string, std::string> files;
    if (fusefat_ > 0) {
        failure = "the drive is read while it is still mounted";
        return files;
    }
    const fs::path out = image_ + ".files";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    std::string said;
    // mtools reads the image's names itself: "::/*" is every entry of the top folder.
    if (!Run("mcopy", {"-s", "-n", "-i", image_, "::/*", out.string() + "/"},
             "reading the image's files", &said)) {
        if (said.find("not found") == std::string::npos) return files;
        failure.clear();
    }
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        std::string name = entry.path().lexically_relative(out).generic_string();
        for (char& c : name) c = (char)tolower((unsigned char)c);
        files[name] = entry.is_directory() ? "folder" : FileText(entry.path().string());
    }
    fs::remove_all(out, ec);
    return files;
}

bool FatDrive::Sound() {
    std::string said;
    if (Run("fsck.fat", {"-n", image_}, "checking the file system", &said)) return true;
    failure = "fsck.fat finds the drive damaged: " + Tail(said);
    return false;
}

namespace {

// What the command left on the ordinary disk or on a drive, by path in lower case.
using FatFiles = std::map<std::string, std::string>;

// The paths that differ between two states of a folder, for a failure's message.
std::string Differences(const FatFiles& want, const FatFiles& got) {
    std::string text;
    for (const auto& [name, bytes] : got) {
        const auto was = want.find(name);
        if (was == want.end())
            text += name + " (not expected) ";
        else if (was->second != bytes)
            text += name + " (other bytes) ";
    }
    for (const auto& [name, bytes] : want)
        if (!got.count(name)) text += name + " (missing) ";
    return text;
}

} // namespace

void ExpectCommandOnFatDrive(const FatDriveCommand& c) {
    if (const std::string why = WhyNoFatDrive(); !why.empty()) GTEST_SKIP() << why;
    const std::string at = fs::absolute(c.at).lexically_normal().string();
    const std::string start = at + ".start", parent = fs::path(at).parent_path().string();
    std::error_code ec;
    fs::remove_all(start, ec);
    fs::copy(at, start, fs::copy_options::recursive);
    const FatFiles starting = FilesAsOnFat(start);

    // On the ordinary disk: what the command writes.
    FatFiles written;
    {
        SCOPED_TRACE("on the ordinary disk");
        c.open();
        c.command(false);
        c.check(false);
        written = FilesAsOnFat(at);
        for (const std::string& file : c.changes) {
            ASSERT_TRUE(written.count(file)) << file << " is not written on the ordinary disk";
            EXPECT_NE(written.at(file), starting.count(file) ? starting.at(file) : "")
                << file << " is not changed by the command";
        }
    }

    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "on a full FAT drive" : "on a FAT drive with room");
        ASSERT_EQ(chdir(parent.c_str()), 0);
        fs::remove_all(at);
        FatDrive drive(at + ".img");
        ASSERT_TRUE(drive.Make(8)) << drive.failure;
        ASSERT_TRUE(drive.PutIn(start)) << drive.failure;
        if (full) {
            ASSERT_TRUE(drive.Fill(c.clustersLeft)) << drive.failure;
        }
        ZD_MOUNT_FAT_DRIVE(drive, at);
        ASSERT_TRUE(drive.Within("the document was opened", c.open)) << drive.failure;
        ASSERT_TRUE(drive.Within("the command ran", [&] { c.command(full); })) << drive.failure;
        c.check(full);
        // The editor's current folder is the document's: it would keep the drive busy.
        ASSERT_EQ(chdir(parent.c_str()), 0);
        ASSERT_TRUE(drive.Unmount()) << drive.failure;
        FatFiles files = drive.Files();
        ASSERT_TRUE(drive.failure.empty()) << drive.failure;
        if (full) {
            EXPECT_TRUE(files.count("filler.bin")) << "the file that filled the drive";
            files.erase("filler.bin");
        }
        const FatFiles& want = full ? starting : written;
        EXPECT_TRUE(files == want) << "on the drive: " << Differences(want, files);
        EXPECT_TRUE(drive.Sound()) << drive.failure;
    }
    fs::remove_all(start, ec);
}
