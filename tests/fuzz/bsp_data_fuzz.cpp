// Fuzz harness of BSP.DAT: any bytes as the BSP data of a package with the room's shaders and
// lightmap. A file is refused with a reason, or gives a model that draws, lights and traces
// within its arrays, and is freed without leaving anything behind; either costs memory and work
// within the bounds of its size.
#include "bsp_fuzz.h"
#include "fuzz_support.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/bsp_first_frames.h"
#include "zdtest/hostile_files.h"

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    BspBuilder level = BspGeneratedLevel(2, 2, 1);
    level.prefix = "rm";
    level.lightmapCount = 1;
    return {BspFuzzRoomData(), level.Build()};
}

// Each input loads a package and draws two frames: the replay varies at most this many
// positions of a seed.
size_t FuzzReplayPositions() {
    return 250;
}

// The BSP.DAT files of the hostile table.
std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_BSP);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BspFuzzLoad(std::vector<uint8_t>(data, data + size), BspFuzzRoomShaders(), size);
    return 0;
}

std::string FuzzSeedsMissed() {
    return BspFirstFramesMissed();
}
