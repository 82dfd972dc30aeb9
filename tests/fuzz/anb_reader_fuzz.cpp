// Fuzz harness of the ANB reader: any bytes as an ANB file are read into bone key tracks whose
// counts fit the file and its maxima, or refused with the file named; nothing is left allocated.
#include "fuzz_support.h"
#include "motion_fuzz.h"
#include "zdtest/hostile_files.h"
#include "zdtest/motion_builders.h"

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    MotionKey a, b, c;
    b.frame = 5;
    c.frame = 9;
    MotionTrack track = {{a, b}, {a}, {a, b, c}};
    return {
        BuildMotionFile({{"Swing", 9, {track, {{a}, {}, {}}}}}, true),
        BuildMotionFile({{"A", 1, {}}, {"B", 2, {{{}, {a, c}, {}}}}}, true),
    };
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"key tracks read", "a track of keys"});
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_ANB);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunKeyInput(data, size, true);
    return 0;
}
