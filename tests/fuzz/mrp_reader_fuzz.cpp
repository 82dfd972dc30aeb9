// Fuzz harness of the MRP reader: any bytes as an MRP file against a layer 0 mesh of two
// vertices are read into rising frames of exactly that many vertices, or refused with the file
// named; nothing is left allocated.
#include "fuzz_support.h"
#include "motion_fuzz.h"
#include "zdtest/hostile_files.h"
#include "zdtest/motion_builders.h"

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    return {
        BuildMorphFile({{0, {{1, 2, 3, 127, 0, -127}, {-4, 5, -6, 0, 127, 0}}},
                        {8, {{2, 2, 2, 0, 0, 127}, {3, 3, 3, 0, 0, 127}}}},
                       2),
        BuildMorphFile({}, 2),
    };
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a morph read", "a morph of frames"});
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_MRP);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MotionFuzzSetUp();
    WriteMotionInput("input.mrp", data, size);
    CHR_MORPH_DATA* morph = nullptr;
    int read = CHR_LoadMRP(&morph, "input.mrp", 0);
    FUZZ_CHECK(read == (morph != nullptr));
    if (morph) {
        FuzzReached("a morph read");
        if (morph->frameCount > 1) FuzzReached("a morph of frames");
        FUZZ_CHECK(morph->vertexCount == FuzzMesh()->segments[0].vertexCount);
        FUZZ_CHECK(11 + (long long)morph->frameCount * (4 + 9 * morph->vertexCount) <=
                   (long long)size);
        for (int32_t k = 1; k < morph->frameCount; ++k)
            FUZZ_CHECK(morph->frames[k].frame > morph->frames[k - 1].frame);
        for (int32_t k = 0; k < morph->frameCount; ++k)
            for (int32_t j = 0; j < morph->vertexCount; ++j)
                FUZZ_CHECK(morph->frames[k].vertices[j].normal[0] % 8 == 0);
        CHR_FreeMorphData(morph, FuzzMesh());
    } else {
        CheckRefused("input.mrp");
    }
    CheckNothingLeft(size);
    return 0;
}
