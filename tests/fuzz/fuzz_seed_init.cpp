// Start of a libFuzzer target: the paths on the command line are made absolute before the
// harness enters its private folder, and a corpus folder given empty is filled with the
// harness's seeds and reproducers first, so the fuzzer starts from valid files (and from the
// hostile files it must keep cheap) without a replay build.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

// The resolved arguments live as long as the process: libFuzzer keeps the pointers.
std::vector<std::string> g_arguments;
std::vector<char*> g_argumentPointers;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // libFuzzer writes new inputs and crash files only later, when the harness has already
    // changed into its private folder: relative paths would land there and vanish with it.
    g_arguments = FuzzAbsoluteArguments(*argc, *argv);
    // Without a place of their own, crash files go to the folder the target was started in.
    bool placed = false;
    for (const std::string& arg : g_arguments)
        placed = placed || arg.rfind("-artifact_prefix=", 0) == 0 ||
                 arg.rfind("-exact_artifact_path=", 0) == 0;
    std::error_code cwdError;
    const std::string started = std::filesystem::current_path(cwdError).string();
    if (!placed && !cwdError)
        g_arguments.insert(g_arguments.begin() + 1, "-artifact_prefix=" + started + "/");
    *argc = (int)g_arguments.size();
    for (std::string& arg : g_arguments) g_argumentPointers.push_back(arg.data());
    g_argumentPointers.push_back(nullptr);
    *argv = g_argumentPointers.data();
    std::error_code ec;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-' || !std::filesystem::is_directory(arg, ec) ||
            !std::filesystem::is_empty(arg, ec))
            continue;
        for (const char* kind : {"seed", "hostile"}) {
            std::vector<std::vector<uint8_t>> inputs =
                kind[0] == 's' ? FuzzSeedInputs() : FuzzHostileInputs();
            for (size_t s = 0; s < inputs.size(); ++s) {
                std::ofstream out(std::filesystem::path(arg) /
                                      (std::string(kind) + "-" + std::to_string(s)),
                                  std::ios::binary);
                out.write((const char*)inputs[s].data(), (std::streamsize)inputs[s].size());
            }
        }
    }
    return 0;
}
