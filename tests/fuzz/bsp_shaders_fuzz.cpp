// Fuzz harness of SHADERS.DAT: any bytes as the compiled shaders of the room's package. A file
// is refused with a reason and stores nothing, or its shaders draw the room's faces stage by
// stage; nothing is left behind.
#include "bsp_fuzz.h"
#include "fuzz_support.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/bsp_first_frames.h"

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    std::vector<ShaderRecordSpec> records = BspRoomShaders();
    ShaderStageSpec wave;
    wave.frames = {"glow1.tga"};
    wave.colourGenerator = 3;
    wave.colourWave = {0.5f, 0.5f, 0, 1};
    wave.modifiers = SHADER_TC_ROTATE | SHADER_TC_SCALE | SHADER_TC_SCROLL | SHADER_TC_STRETCH;
    wave.alphaFunction = 2;
    wave.sourceBlend = D3DBLEND_SRCALPHA;
    wave.destinationBlend = D3DBLEND_INVSRCALPHA;
    records[1].stages.push_back(wave);
    return {BspFuzzRoomShaders(), BuildShadersDat(records)};
}

// A seed holds two or three records of 11,752 bytes, mostly zeros: the replay varies at most
// this many positions of a seed.
size_t FuzzReplayPositions() {
    return 200;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> room = BspFuzzRoomData();
    BspFuzzLoad(room, std::vector<uint8_t>(data, data + size), size);
    return 0;
}

// The room draws without shaders: the seeds must also compile one.
std::string FuzzSeedsMissed() {
    std::string missed = BspFirstFramesMissed();
    const std::string shaders = FuzzNotReached({"a shader script compiled"});
    if (!missed.empty() && !shaders.empty()) missed += "; ";
    return missed + shaders;
}
