// The bounded byte cursor: reads that fit move on, reads that do not leave the position alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/files/byte_cursor.h"
#include "engine/files/byte_fields.h"

namespace {

// Ten bytes: four ascending, four 0xFF and two zeros, giving one unsigned and one signed 32-bit
// field with two bytes left over.
const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};

TEST(ByteCursorTest, TakeMovesOnlyWhenTheBytesAreThere) {
    struct Case {
        int64_t start, count;
        bool taken;
    } cases[] = {
        {0, 0, true},          {0, 10, true},         {9, 1, true},
        {10, 0, true},                                                // up to the end
        {9, 2, false},         {10, 1, false},        {0, 11, false}, // past the end
        {0, -1, false},        {5, INT64_MIN, false},                 // negative counts
        {1, INT64_MAX, false},                                        // would wrap
    };
    for (const Case& c : cases) {
        ZD_BYTE_CURSOR cursor = {kBytes.data(), (int64_t)kBytes.size(), c.start};
        const uint8_t* bytes = cursor.Take(c.count);
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", count " << c.count);
        EXPECT_EQ(bytes != nullptr, c.taken);
        EXPECT_EQ(bytes, c.taken ? kBytes.data() + c.start : nullptr);
        EXPECT_EQ(cursor.at, c.taken ? c.start + c.count : c.start);
    }
}

TEST(ByteCursorTest, FieldsAreLittleEndianAndRefusedAtTheEnd) {
    ZD_BYTE_CURSOR cursor = {kBytes.data(), (int64_t)kBytes.size(), 0};
    uint32_t u = 0;
    int32_t i = 0;
    ASSERT_TRUE(cursor.U32(&u));
    // Little-endian: bytes 01 02 03 04 give 0x04030201.
    EXPECT_EQ(u, 0x04030201u);
    ASSERT_TRUE(cursor.I32(&i));
    // Four 0xFF bytes read as signed are -1.
    EXPECT_EQ(i, -1);
    // Two bytes are left: a four-byte field is refused and leaves value and position alone.
    float f = 7.0f;
    EXPECT_FALSE(cursor.F32(&f));
    EXPECT_FALSE(cursor.I32(&i));
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(cursor.Left(), 2);
    u = 9;
    // U16 writes into a uint32_t; the two zero bytes overwrite the 9 with 0 and use up the buffer.
    ASSERT_TRUE(cursor.U16(&u));
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(cursor.Left(), 0);
}

TEST(ByteCursorTest, FieldsReadInEitherByteOrder) {
    struct Case {
        uint8_t bytes[4];
        uint32_t u16le, u32le, u16be, u32be;
        int32_t i16le;
        float f32le, f32be;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x00}, 0, 0, 0, 0, 0, 0.0f, 0.0f},
        {{0x01, 0x02, 0x03, 0x04},
         0x0201,
         0x04030201,
         0x0102,
         0x01020304,
         0x0201,
         0x1.060402p-119f,
         0x1.040608p-125f},
        {{0xFF, 0xFF, 0x00, 0x80},
         0xFFFF,
         0x8000FFFF,
         0xFFFF,
         0xFFFF0080,
         -1,
         -0x1.fffep-134f,
         NAN},
        {{0x00, 0x00, 0x80, 0x3F}, 0, 0x3F800000, 0, 0x0000803F, 0, 1.0f, 0x1.007ep-134f},
        {{0x3F, 0x80, 0x00, 0x00},
         0x803F,
         0x0000803F,
         0x3F80,
         0x3F800000,
         -32705,
         0x1.007ep-134f,
         1.0f},
        {{0xC0, 0x20, 0x00, 0x00},
         0x20C0,
         0x000020C0,
         0xC020,
         0xC0200000,
         0x20C0,
         0x1.06p-136f,
         -2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.u32be);
        EXPECT_EQ(ZD_GetU16LE(c.bytes), c.u16le);
        EXPECT_EQ(ZD_GetU32LE(c.bytes), c.u32le);
        EXPECT_EQ(ZD_GetU16BE(c.bytes), c.u16be);
        EXPECT_EQ(ZD_GetU32BE(c.bytes), c.u32be);
        EXPECT_EQ(ZD_GetI16LE(c.bytes), c.i16le);
        EXPECT_EQ(ZD_GetF32LE(c.bytes), c.f32le);
        // Bytes FF FF 00 80 read big-endian give 0xFFFF0080, a NaN, and NaN never compares equal,
        // so that case is checked with isnan.
        if (std::isnan(c.f32be))
            EXPECT_TRUE(std::isnan(ZD_GetF32BE(c.bytes)));
        else
            EXPECT_EQ(ZD_GetF32BE(c.bytes), c.f32be);
        // The cursor reads the same fields, and each moves it by its size.
        ZD_BYTE_CURSOR cursor = {c.bytes, 4, 0};
        uint32_t u = 0;
        float f = 0;
        ASSERT_TRUE(cursor.U16BE(&u));
        EXPECT_EQ(u, c.u16be);
        EXPECT_EQ(cursor.at, 2);
        // Rewinding by hand so each field is read from the start of the same four bytes.
        cursor.at = 0;
        ASSERT_TRUE(cursor.U32BE(&u));
        EXPECT_EQ(u, c.u32be);
        cursor.at = 0;
        ASSERT_TRUE(cursor.F32BE(&f));
        EXPECT_TRUE(f == c.f32be || (std::isnan(f) && std::isnan(c.f32be)));
        EXPECT_EQ(cursor.Left(), 0);
        EXPECT_FALSE(cursor.U16BE(&u)) << "nothing left";
    }
}

TEST(ByteCursorTest, PartsKeepTheOffsetsOfTheWhole) {
    ZD_BYTE_CURSOR cursor = {kBytes.data(), (int64_t)kBytes.size(), 2};
    // From offset 2 exactly eight bytes remain, so Peek(8) fits and Peek(9) does not.
    EXPECT_EQ(cursor.Peek(8), kBytes.data() + 2);
    EXPECT_EQ(cursor.Peek(9), nullptr);
    EXPECT_EQ(cursor.Peek(-1), nullptr);
    EXPECT_EQ(cursor.at, 2) << "peeking does not move";

    ZD_BYTE_CURSOR part = {};
    ASSERT_TRUE(cursor.Part(4, &part));
    EXPECT_EQ(cursor.at, 6);
    // A part shares the whole's data and offsets: it starts at 2 and ends at 6, leaving 4 bytes.
    EXPECT_EQ(part.at, 2);
    EXPECT_EQ(part.Left(), 4);
    uint32_t u = 0;
    ASSERT_TRUE(part.U32(&u));
    // Bytes 2..5 are 03 04 FF FF, read little-endian as 0xFFFF0403.
    EXPECT_EQ(u, 0xFFFF0403u);
    EXPECT_FALSE(part.U16(&u)) << "a part ends where it was cut, not at the end of the whole";
    EXPECT_EQ(part.at, 6);

    // A part that does not fit is refused and moves nothing.
    part = {};
    // Only four bytes remain after offset 6, so five are refused, as is a negative count.
    EXPECT_FALSE(cursor.Part(5, &part));
    EXPECT_FALSE(cursor.Part(-1, &part));
    EXPECT_EQ(cursor.at, 6);
    EXPECT_EQ(part.data, nullptr);
    ASSERT_TRUE(cursor.Part(4, &part));
    EXPECT_EQ(cursor.Left(), 0);
    // The part's size is its end offset in the whole, here 10, not its length.
    EXPECT_EQ(part.size, 10);
}

} // namespace
