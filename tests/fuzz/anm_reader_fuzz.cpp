// Fuzz harness of the ANM reader: any bytes as an ANM file are read into key tracks whose counts
// fit the file, or refused with the file named; nothing is left allocated.
#include "fuzz_support.h"
#include "motion_fuzz.h"
#include "zdtest/hostile_files.h"
#include "zdtest/motion_builders.h"

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    MotionKey a, b;
    b.frame = 5;
    b.value[1] = 0.7071f, b.value[3] = 0.7071f;
    MotionTrack track = {{a, b}, {a}, {b}};
    return {
        BuildMotionFile({{"Walk", 5, {track}}}, false),
        BuildMotionFile({{"A", 1, {}}, {"B", 2, {{}, {{a}, {}, {}}}}}, false),
        BuildMotionFile({}, false),
    };
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"key tracks read", "a track of keys"});
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_ANM);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunKeyInput(data, size, false);
    return 0;
}
