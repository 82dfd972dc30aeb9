// Start of a libFuzzer target: a corpus folder given empty on the command line is filled with
// the harness's seeds first, so the fuzzer starts from valid files without a replay build.
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::error_code ec;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-' || !std::filesystem::is_directory(arg, ec) ||
            !std::filesystem::is_empty(arg, ec))
            continue;
        std::vector<std::vector<uint8_t>> seeds = FuzzSeedInputs();
        for (size_t s = 0; s < seeds.size(); ++s) {
            std::ofstream out(std::filesystem::path(arg) / ("seed-" + std::to_string(s)),
                              std::ios::binary);
            out.write((const char*)seeds[s].data(), (std::streamsize)seeds[s].size());
        }
    }
    return 0;
}
