// The light file (.lgt) that holds a table of the editor's lights: little-endian,
// no header, a u32 count n, n 36-byte records in slot order, then the user camera's position
// and angles as six f32.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/morvane/editor_state.h"

// Bytes of one record, of the count and of the camera values.
#define LIGHT_FILE_RECORD_SIZE 36
#define LIGHT_FILE_COUNT_SIZE 4
#define LIGHT_FILE_CAMERA_SIZE 24

// What a light file holds.
struct LIGHT_FILE_CONTENT {
    int32_t count; // records read, 0 to MAX_EDITOR_LIGHTS
    LIGHT_SLOT slots[MAX_EDITOR_LIGHTS];
    float cameraPosition[3];
    float cameraAngles[3]; // degrees
};

// The bytes of a light file of these slots and camera values.
std::vector<uint8_t> EncodeLightFile(std::span<const LIGHT_SLOT> slots,
                                     const float cameraPosition[3], const float cameraAngles[3]);

// Reads the bytes of a light file into content; null on success, else why the bytes are not a
// light file (content is then undefined). The size must be exactly what the count says, and a
// count above the editor's table and values that are not finite numbers are refused; a type
// outside 0 to 2 reads as inactive.
const char* DecodeLightFile(std::span<const uint8_t> bytes, LIGHT_FILE_CONTENT* content);

// Largest light file the editor reads, in bytes.
constexpr size_t kLargestLightFile = LIGHT_FILE_COUNT_SIZE +
                                     LIGHT_FILE_RECORD_SIZE * (size_t)MAX_EDITOR_LIGHTS +
                                     LIGHT_FILE_CAMERA_SIZE;
