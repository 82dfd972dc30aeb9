// Fuzz harness of the light file reader: any bytes as a .lgt file, read by the object editor. A
// file is refused with a message and the editor's lights untouched, or read so that writing the
// lights back gives the same bytes (types the editor has no light for read as switched off).
#include <cstring>
#include <span>

#include "fuzz_support.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/light_file.h"
#include "tools/morvane/lights.h"

namespace {

LIGHT_SLOT Light(int32_t type, float x, float strength) {
    LIGHT_SLOT slot = {};
    slot.type = type;
    slot.position[0] = x;
    slot.colour[1] = 255;
    slot.strength = strength;
    slot.radius = 100;
    return slot;
}

// The input with every record's type outside 0 to 2 made 0, as the reader takes it.
std::vector<uint8_t> Normalised(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    uint32_t count = 0;
    memcpy(&count, bytes.data(), 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* type = bytes.data() + LIGHT_FILE_COUNT_SIZE + (size_t)i * LIGHT_FILE_RECORD_SIZE;
        int32_t value;
        memcpy(&value, type, 4);
        if (value < EDITOR_LIGHT_INACTIVE || value > EDITOR_LIGHT_POINT) memset(type, 0, 4);
    }
    return bytes;
}

} // namespace

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"lights read and written again", "a file of no light read"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    const float position[3] = {1, 2, 3}, angles[3] = {0, 90, -45};
    const LIGHT_SLOT three[] = {Light(EDITOR_LIGHT_DIRECTIONAL, 5, 255), Light(0, 0, 0),
                                Light(EDITOR_LIGHT_POINT, -7.5f, 40)};
    return {
        EncodeLightFile({}, position, angles),
        EncodeLightFile(three, position, angles),
        EncodeLightFile(std::span<const LIGHT_SLOT>(three, 1), position, angles),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWriteFile("input.lgt", data, size);
    // A marker in every slot shows what the read replaced.
    for (LIGHT_SLOT& slot : editor.lights) slot = Light(7, 1234.0f, 1);
    LIGHT_FILE_CONTENT content;
    const char* reason = DecodeLightFile(std::span<const uint8_t>(data, size), &content);
    int read = ReadLightFile("input.lgt");
    FUZZ_CHECK(read == (reason == nullptr));
    if (!read) {
        for (const LIGHT_SLOT& slot : editor.lights) FUZZ_CHECK(slot.type == 7);
        return 0;
    }
    FuzzReached(content.count > 0 ? "lights read and written again" : "a file of no light read");
    FUZZ_CHECK(content.count >= 0 && content.count <= MAX_EDITOR_LIGHTS);
    for (int32_t i = 0; i < content.count; ++i) {
        FUZZ_CHECK(editor.lights[i].type >= EDITOR_LIGHT_INACTIVE &&
                   editor.lights[i].type <= EDITOR_LIGHT_POINT);
        FUZZ_CHECK(memcmp(&editor.lights[i], &content.slots[i], sizeof(LIGHT_SLOT)) == 0);
    }
    std::vector<uint8_t> again =
        EncodeLightFile(std::span<const LIGHT_SLOT>(content.slots, (size_t)content.count),
                        content.cameraPosition, content.cameraAngles);
    FUZZ_CHECK(again == Normalised(data, size));
    return 0;
}
