// The light file's bytes, written and read field by field in little-endian order.
#include "tools/morvane/light_file.h"

#include <cmath>
#include <cstring>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    PutU32(out, v);
}

uint32_t GetU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

float GetF32(const uint8_t* p) {
    const uint32_t v = GetU32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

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
    PutU32(out, (uint32_t)slots.size());
    for (const LIGHT_SLOT& s : slots) {
        PutU32(out, (uint32_t)s.type);
        for (float v : s.position) PutF32(out, v);
        for (float v : s.colour) PutF32(out, v);
        PutF32(out, s.strength);
        PutF32(out, s.radius);
    }
    for (int i = 0; i < 3; i++) PutF32(out, cameraPosition[i]);
    for (int i = 0; i < 3; i++) PutF32(out, cameraAngles[i]);
    return out;
}

const char* DecodeLightFile(std::span<const uint8_t> bytes, LIGHT_FILE_CONTENT* content) {
    if (bytes.size() < LIGHT_FILE_COUNT_SIZE + LIGHT_FILE_CAMERA_SIZE)
        return "The file is too short for a light file.";
    const uint32_t n = GetU32(bytes.data());
    if (n > MAX_EDITOR_LIGHTS) return "The file holds more lights than the editor has (512).";
    if (bytes.size() !=
        LIGHT_FILE_COUNT_SIZE + (size_t)n * LIGHT_FILE_RECORD_SIZE + LIGHT_FILE_CAMERA_SIZE)
        return "The file's size does not match the number of lights it gives.";
    const uint8_t* p = bytes.data() + LIGHT_FILE_COUNT_SIZE;
    content->count = (int32_t)n;
    for (uint32_t i = 0; i < n; i++, p += LIGHT_FILE_RECORD_SIZE) {
        LIGHT_SLOT& s = content->slots[i];
        const int32_t type = (int32_t)GetU32(p);
        // A type the editor has no light for would reach the engine as a light type of its
        // own: such a light is read as switched off.
        s.type = type >= EDITOR_LIGHT_INACTIVE && type <= EDITOR_LIGHT_POINT
                     ? type
                     : EDITOR_LIGHT_INACTIVE;
        for (int k = 0; k < 3; k++) s.position[k] = GetF32(p + 4 + 4 * k);
        for (int k = 0; k < 3; k++) s.colour[k] = GetF32(p + 16 + 4 * k);
        s.strength = GetF32(p + 28);
        s.radius = GetF32(p + 32);
    }
    for (int k = 0; k < 3; k++) content->cameraPosition[k] = GetF32(p + 4 * k);
    for (int k = 0; k < 3; k++) content->cameraAngles[k] = GetF32(p + 12 + 4 * k);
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
