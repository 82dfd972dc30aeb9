// Fixed-size fields of binary files: read from bytes the caller has already checked are there,
// and appended to a byte buffer being written. Every file format of the system is
// little-endian but for a few image headers and the LightWave object files.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Unsigned fields.
inline uint32_t ZD_GetU16LE(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}
inline uint32_t ZD_GetU32LE(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline uint32_t ZD_GetU16BE(const uint8_t* p) {
    return (uint32_t)p[0] << 8 | (uint32_t)p[1];
}
inline uint32_t ZD_GetU32BE(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

// Signed and floating fields, stored as their two's-complement and IEEE bits.
inline int32_t ZD_GetI32LE(const uint8_t* p) {
    return (int32_t)ZD_GetU32LE(p);
}
inline int32_t ZD_GetI16LE(const uint8_t* p) {
    return (int16_t)ZD_GetU16LE(p);
}
inline float ZD_GetF32LE(const uint8_t* p) {
    const uint32_t bits = ZD_GetU32LE(p);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}
inline float ZD_GetF32BE(const uint8_t* p) {
    const uint32_t bits = ZD_GetU32BE(p);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// Appends a field to out.
inline void ZD_PutU16LE(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}
inline void ZD_PutU32LE(std::vector<uint8_t>& out, uint32_t value) {
    for (int b = 0; b < 4; ++b) out.push_back((uint8_t)(value >> (8 * b)));
}
inline void ZD_PutI32LE(std::vector<uint8_t>& out, int32_t value) {
    ZD_PutU32LE(out, (uint32_t)value);
}
inline void ZD_PutF32LE(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    ZD_PutU32LE(out, bits);
}
