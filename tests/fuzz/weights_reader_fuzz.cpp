// Fuzz harness of the skin weights reader: any bytes as a weights file are read into records
// whose counts fit the file, then checked against a mesh and a bones object, or refused with the
// file named; nothing is left allocated.
#include "chars/character_types.h"
#include "fuzz_support.h"
#include "motion_fuzz.h"
#include "zdtest/hostile_files.h"
#include "zdtest/motion_builders.h"

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    WeightInfluence a = {0, 1, 2, 3, 0.5f}, b = {2, -1, 0, 1, 0.5f};
    return {
        BuildWeightsFile({{{a, b}}, {{a}, {b}}}),
        BuildWeightsFile({{}, {{}, {a}}}),
        BuildWeightsFile({}),
    };
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"weights that fit the objects", "weights that do not fit the objects"});
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_WEIGHTS);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MotionFuzzSetUp();
    WriteMotionInput("input.wgt", data, size);
    CHR_WEIGHTS* weights = CHR_LoadWeights("input.wgt");
    if (weights) {
        long long bytes = 4;
        for (int32_t k = 0; k < weights->segmentCount; ++k) {
            const CHR_WEIGHT_SEGMENT& segment = weights->segments[k];
            bytes += 4;
            for (int32_t j = 0; j < segment.vertexCount; ++j)
                bytes += 4 + 20LL * segment.vertices[j].influenceCount;
        }
        FUZZ_CHECK(bytes <= (long long)size);
        // Whether they fit or not, checking them against the objects reads only what exists.
        int fits = CHR_CheckWeights(weights, FuzzMesh(), FuzzBones(), "input.wgt");
        FuzzReached(fits ? "weights that fit the objects" : "weights that do not fit the objects");
        FUZZ_CHECK(fits == (chrLoadError.message[0] == 0));
        CHR_FreeWeights(weights);
    } else {
        CheckRefused("input.wgt");
    }
    CheckNothingLeft(size);
    return 0;
}
