// A bounded reading position in bytes held in memory. Every read checks what is left first, so
// a count or size taken from a damaged file can never carry a reader past the end of its bytes;
// a read that does not fit leaves the position where it was.
#pragma once

#include <cstdint>

#include "engine/files/byte_fields.h"

// Reading position in size bytes at data.
struct ZD_BYTE_CURSOR {
    const uint8_t* data;
    int64_t size;
    int64_t at;

    int64_t Left() const { return size - at; }
    // The next count bytes, the position moved past them; null when count is negative or more
    // than is left.
    const uint8_t* Take(int64_t count) {
        if (count < 0 || count > Left()) return nullptr;
        const uint8_t* bytes = data + at;
        at += count;
        return bytes;
    }
    // The next count bytes without moving; null when count is negative or more than is left.
    const uint8_t* Peek(int64_t count) const {
        return count < 0 || count > Left() ? nullptr : data + at;
    }
    // The next count bytes as a cursor of their own, the position moved past them; false when
    // they are not all there. The part keeps the offsets of the whole, so a reader can name
    // places in the file from either.
    bool Part(int64_t count, ZD_BYTE_CURSOR* part) {
        if (!Peek(count)) return false;
        *part = {data, at + count, at};
        at += count;
        return true;
    }
    // Little-endian fields; false when the field does not fit.
    bool U16(uint32_t* value) { return Field(2, value, ZD_GetU16LE); }
    bool U32(uint32_t* value) { return Field(4, value, ZD_GetU32LE); }
    bool I32(int32_t* value) { return Field(4, value, ZD_GetI32LE); }
    bool F32(float* value) { return Field(4, value, ZD_GetF32LE); }
    // Big-endian fields.
    bool U16BE(uint32_t* value) { return Field(2, value, ZD_GetU16BE); }
    bool U32BE(uint32_t* value) { return Field(4, value, ZD_GetU32BE); }
    bool F32BE(float* value) { return Field(4, value, ZD_GetF32BE); }

  private:
    template <typename T> bool Field(int64_t bytes, T* value, T (*get)(const uint8_t*)) {
        const uint8_t* p = Take(bytes);
        if (p) *value = get(p);
        return p != nullptr;
    }
};
