// The bounded byte cursor: reads that fit move on, reads that do not leave the position alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/files/byte_cursor.h"

namespace {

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
    EXPECT_EQ(u, 0x04030201u);
    ASSERT_TRUE(cursor.I32(&i));
    EXPECT_EQ(i, -1);
    // Two bytes are left: a four-byte field is refused and leaves value and position alone.
    float f = 7.0f;
    EXPECT_FALSE(cursor.F32(&f));
    EXPECT_FALSE(cursor.I32(&i));
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(cursor.Left(), 2);
    u = 9;
    ASSERT_TRUE(cursor.U16(&u));
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(cursor.Left(), 0);
}

} // namespace
