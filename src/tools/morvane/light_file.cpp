// The light file's bytes, written and read field by field in little-endian order.
#include "tools/morvane/light_file.h"

#include <cmath>
#include <cstring>

#include "engine/files/byte_fields.h"

namespace {

// The editor writes only numbers its controls and camera hold: infinities and NaNs would travel
// into the lighting, the camera and the dialog's controls.
bool AllFinite(const float* values, int n) {
    for (int i = 0; i < n; i++)
        if (!std::isfinite(values[i])) return false;
    return true;
}

} // namespace

std::vector<uint8_t> EncodeLightFile(std::span<const LIGHT_SLOT> slots,
                                     const float cameraPosition[3], const float cameraAngles[3]) {
    std::vector<uint8_t> out;
    out.reserve(LIGHT_FILE_COUNT_SIZE + LIGHT_FILE_RECORD_SIZE * slots.size() +
                LIGHT_FILE_CAMERA_SIZE);
    ZD_PutU32LE(out, (uint32_t)slots.size());
    for (const LIGHT_SLOT& s : slots) {
        ZD_PutU32LE(out, (uint32_t)s.type);
        for (float v : s.position) ZD_PutF32LE(out, v);
        for (float v : s.colour) ZD_PutF32LE(out, v);
        ZD_PutF32LE(out, s.strength);
        ZD_PutF32LE(out, s.radius);
    }
    for (int i = 0; i < 3; i++) ZD_PutF32LE(out, cameraPosition[i]);
    for (int i = 0; i < 3; i++) ZD_PutF32LE(out, cameraAngles[i]);
    return out;
}

const char* DecodeLightFile(std::span<const uint8_t> bytes, LIGHT_FILE_CONTENT* content) {
    if (bytes.size() < LIGHT_FILE_COUNT_SIZE + LIGHT_FILE_CAMERA_SIZE)
        return "The file is too short for a light file.";
    const uint32_t n = ZD_GetU32LE(bytes.data());
    if (n > MAX_EDITOR_LIGHTS) return "The file holds more lights than the editor has (512).";
    if (bytes.size() !=
        LIGHT_FILE_COUNT_SIZE + (size_t)n * LIGHT_FILE_RECORD_SIZE + LIGHT_FILE_CAMERA_SIZE)
        return "The file's size does not match the number of lights it gives.";
    const uint8_t* p = bytes.data() + LIGHT_FILE_COUNT_SIZE;
    content->count = (int32_t)n;
    for (uint32_t i = 0; i < n; i++, p += LIGHT_FILE_RECORD_SIZE) {
        LIGHT_SLOT& s = content->slots[i];
        const int32_t type = (int32_t)ZD_GetU32LE(p);
        // A type the editor has no light for would reach the engine as a light type of its
        // own: such a light is read as switched off.
        s.type = type >= EDITOR_LIGHT_INACTIVE && type <= EDITOR_LIGHT_POINT
                     ? type
                     : EDITOR_LIGHT_INACTIVE;
        for (int k = 0; k < 3; k++) s.position[k] = ZD_GetF32LE(p + 4 + 4 * k);
        for (int k = 0; k < 3; k++) s.colour[k] = ZD_GetF32LE(p + 16 + 4 * k);
        s.strength = ZD_GetF32LE(p + 28);
        s.radius = ZD_GetF32LE(p + 32);
    }
    for (int k = 0; k < 3; k++) content->cameraPosition[k] = ZD_GetF32LE(p + 4 * k);
    for (int k = 0; k < 3; k++) content->cameraAngles[k] = ZD_GetF32LE(p + 12 + 4 * k);
    for (int32_t i = 0; i < content->count; i++) {
        const LIGHT_SLOT& slot = content->slots[i];
        if (!AllFinite(slot.position, 3) || !AllFinite(slot.colour, 3) ||
            !AllFinite(&slot.strength, 1) || !AllFinite(&slot.radius, 1))
            return "The file holds a light value that is not a number.";
    }
    if (!AllFinite(content->cameraPosition, 3) || !AllFinite(content->cameraAngles, 3))
        return "The file holds a camera value that is not a number.";
    return nullptr;
}
