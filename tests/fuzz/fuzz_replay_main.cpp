// Replay program of a fuzz harness, built with any compiler. Without arguments it runs the
// harness over its seed corpus and over variants of each seed (every prefix, and each byte
// inverted, zeroed or set to 13; a harness of slow inputs may limit the positions), then over
// its reproducers of hostile files as they are. A harness fails the replay when its seeds, run as
// they are, never reached what it checks (a frame that drew, a decoded image, a round trip). With
// files or folders as arguments it runs those inputs instead (a crash file, a libFuzzer corpus).
// Like libFuzzer by default, it fails an input after which the process has needed more than 2 GB.
// `--write-corpus DIR` writes the seeds and the reproducers as files.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>

#include "fuzz_support.h"

namespace {

size_t g_runs = 0;
// libFuzzer's default memory limit.
constexpr long kRssLimitKb = 2048L * 1024;

// Runs the harness on one input.
void Run(const std::vector<uint8_t>& input) {
    // A copy of exactly the input's size, so a read past it is caught.
    std::vector<uint8_t> copy(input);
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
    ++g_runs;
    rusage usage = {};
    if (getrusage(RUSAGE_SELF, &usage) == 0 && usage.ru_maxrss > kRssLimitKb) {
        fprintf(stderr, "input %zu (%zu bytes) took the process past 2 GB: %ld KB\n", g_runs,
                input.size(), usage.ru_maxrss);
        abort();
    }
}

// Runs the harness on the bytes of one file; a file that cannot be read ends the replay.
void RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        exit(2);
    }
    Run(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

// Runs the harness on the variants of a seed, at every position or at evenly spread ones when
// the seed is longer than the harness's budget.
void RunVariants(const std::vector<uint8_t>& seed) {
    const size_t budget = FuzzReplayPositions();
    const size_t step = seed.size() > budget ? (seed.size() + budget - 1) / budget : 1;
    for (size_t length = 0; length < seed.size(); length += step)
        Run(std::vector<uint8_t>(seed.begin(), seed.begin() + (long)length));
    for (size_t i = 0; i < seed.size(); i += step) {
        for (int change = 0; change < 3; ++change) {
            std::vector<uint8_t> variant = seed;
            variant[i] = change == 0 ? (uint8_t)~seed[i] : change == 1 ? 0 : 13;
            Run(variant);
        }
    }
}

// Writes inputs as files name-0, name-1 ... into a folder.
void WriteInputs(const std::filesystem::path& folder, const std::string& name,
                 const std::vector<std::vector<uint8_t>>& inputs) {
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::ofstream out(folder / (name + "-" + std::to_string(i)), std::ios::binary);
        out.write((const char*)inputs[i].data(), (std::streamsize)inputs[i].size());
    }
}

} // namespace

__attribute__((weak)) size_t FuzzReplayPositions() {
    return SIZE_MAX;
}

__attribute__((weak)) std::string FuzzSeedsMissed() {
    return "";
}

int main(int argc, char** argv) {
    std::vector<std::vector<uint8_t>> seeds = FuzzSeedInputs();
    if (argc == 3 && std::string(argv[1]) == "--write-corpus") {
        std::filesystem::create_directories(argv[2]);
        WriteInputs(argv[2], "seed", seeds);
        WriteInputs(argv[2], "hostile", FuzzHostileInputs());
        return 0;
    }
    if (argc > 1) {
        // The harness changes into a private folder at its first input: relative paths are
        // resolved before it runs, and a folder is listed whole before any of its files runs.
        const std::vector<std::string> args = FuzzAbsoluteArguments(argc, argv);
        std::vector<std::filesystem::path> files;
        for (int i = 1; i < argc; ++i) {
            const std::filesystem::path path = args[(size_t)i];
            if (std::filesystem::is_directory(path)) {
                std::vector<std::filesystem::path> folder;
                for (const auto& entry : std::filesystem::directory_iterator(path))
                    if (entry.is_regular_file()) folder.push_back(entry.path());
                std::sort(folder.begin(), folder.end());
                files.insert(files.end(), folder.begin(), folder.end());
            } else {
                files.push_back(path);
            }
        }
        for (const auto& path : files) RunFile(path);
    } else {
        for (const auto& seed : seeds) Run(seed);
        // Asked of the seeds alone: a set-up that draws nothing would hide behind a variant.
        const std::string missed = FuzzSeedsMissed();
        if (!missed.empty()) {
            fprintf(stderr, "the seeds never reached what the harness checks: %s\n",
                    missed.c_str());
            return 1;
        }
        for (const auto& seed : seeds) RunVariants(seed);
        for (const auto& hostile : FuzzHostileInputs()) Run(hostile);
    }
    printf("%zu inputs replayed, none failed\n", g_runs);
    return 0;
}
