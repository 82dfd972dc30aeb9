// Fuzz harness set-up: a private folder, silent message boxes, the memory tracker.
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "platform/win32/process.h"
#include "platform/win32/replacement_file.h"

namespace {

// The private folder. It stays empty until FuzzSetUp, which also uses it as its once-only guard.
std::string g_folder;
// Bytes in use at FuzzBeginCost. They are taken off the peak.
long long g_costBytes = 0;
// Bytes from FuzzAddCostBytes, set to zero at each FuzzBeginCost.
long long g_outsideBytes = 0;
// Work-step counter at the start. The input's steps are the difference from it.
uint64_t g_costSteps = 0;

// The inputs that ran each check named to FuzzReached.
std::map<std::string, long long>& ReachedChecks() {
    // Kept for the whole process, so counts from the seeds are still there when FuzzSeedsMissed
    // asks.
    static std::map<std::string, long long> reached;
    return reached;
}

// Answers every message box at once, unseen.
int SilentBox(HWND, LPCSTR, LPCSTR, UINT) {
    // IDOK lets code that waits on a box carry on with no user present.
    return IDOK;
}

// Removes the private folder at exit.
void RemoveFolder() {
    std::error_code ec;
    // Leaves the folder first, since it is the current directory. Removal errors are ignored.
    if (!g_folder.empty() && chdir("/") == 0) std::filesystem::remove_all(g_folder, ec);
}

} // namespace

void FuzzSetUp() {
    // Repeat calls return at once, so the rest runs once per process.
    if (!g_folder.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "zdfuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the folder's real name.
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
        perror("fuzz folder");
        abort();
    }
    g_folder = pattern;
    // Registered only once the folder exists.
    atexit(RemoveFolder);
    // The files an input writes go with the folder: they need not reach the disk.
    ZdSetReplacementSync(false);
    ZdSetMessageBoxHandler(SilentBox);
    ZD_MemInit();
}

std::vector<std::string> FuzzAbsoluteArguments(int argc, char** argv) {
    // libFuzzer's options whose value is a path (-name=value).
    static const char* const kPathOptions[] = {"-artifact_prefix=", "-exact_artifact_path=",
                                               "-dict=", "-merge_control_file=",
                                               "-features_dir=", "-stop_file=",
                                               "-mutation_graph_file="};
    auto absolute = [](const std::string& path) {
        // An empty value is passed through unchanged.
        if (path.empty()) return path;
        std::error_code ec;
        std::string made = std::filesystem::absolute(path, ec).string();
        // A prefix that ends in a slash names a folder; the slash is part of the prefix.
        if (!ec && path.back() == '/' && made.back() != '/') made += '/';
        // If the path cannot be made absolute, the argument is kept as given.
        return ec ? path : made;
    };
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string resolved = arg;
        // argv[0] is never changed. A plain argument names a file or folder. One starting with '-'
        // is changed only if it is a path option.
        if (i > 0 && !arg.empty() && arg[0] != '-') {
            resolved = absolute(arg);
        } else if (i > 0) {
            for (const char* option : kPathOptions) {
                const std::string prefix = option;
                if (arg.compare(0, prefix.size(), prefix) == 0) {
                    resolved = prefix + absolute(arg.substr(prefix.size()));
                    break;
                }
            }
        }
        out.push_back(resolved);
    }
    return out;
}

void FuzzWriteFile(const char* path, const void* data, size_t size) {
    FILE* file = fopen(path, "wb");
    FUZZ_CHECK(file != nullptr);
    // fwrite of zero bytes returns 0, so an empty input skips it and still yields an empty file.
    FUZZ_CHECK(size == 0 || fwrite(data, size, 1, file) == 1);
    FUZZ_CHECK(fclose(file) == 0);
}

// Weak, so a harness that defines its own list replaces this empty one.
__attribute__((weak)) std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return {};
}

void FuzzBeginCost() {
    g_costBytes = ZD_MemBytesInUse();
    g_costSteps = zdWorkSteps;
    g_outsideBytes = 0;
    // The peak restarts here, so an earlier input's peak is not charged to this one.
    ZD_MemResetPeak();
}

void FuzzAddCostBytes(long long bytes) {
    g_outsideBytes += bytes;
}

void FuzzCheckCost(size_t size, long long bytesPerByte, long long stepsPerByte,
                   long long fixedSteps) {
    // Peak since begin, minus what was already in use, plus outside bytes. With the defaults, a
    // 1000-byte input may take 128000 bytes plus 8 MB, and 2*1000 + 4096 = 6096 steps.
    const long long bytes = ZD_MemPeakBytes() - g_costBytes + g_outsideBytes;
    const long long steps = (long long)(zdWorkSteps - g_costSteps);
    if (bytes <= bytesPerByte * (long long)size + kFuzzFixedBytes &&
        steps <= stepsPerByte * (long long)size + fixedSteps)
        return;
    fprintf(stderr, "an input of %zu bytes took %lld tracked bytes and %lld steps\n", size, bytes,
            steps);
    abort();
}

void FuzzReached(const char* check) {
    // operator[] adds a new name at 0 before the increment, so the first run counts.
    ++ReachedChecks()[check];
}

std::string FuzzNotReached(std::initializer_list<const char*> checks) {
    std::string missed;
    for (const char* check : checks) {
        // Any recorded count means the check was reached.
        if (ReachedChecks().count(check)) continue;
        if (!missed.empty()) missed += "; ";
        missed += check;
    }
    return missed;
}
