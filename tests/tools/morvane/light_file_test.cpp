// The light file's bytes: the layout a table of slots and the camera give, the round trip, and
// files the editor refuses or reads with care.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "tools/scene_view/dialog_sliders.h"
#include "tools/morvane/light_file.h"

namespace {

// Camera position and angles shared by the tests here; 10.5 and 0.25 are not whole numbers, so the
// byte checks show the floats pass through unchanged, and angle 270 is what the empty-file case
// reads back.
const float kPosition[3] = {10.5f, -20, 300};
const float kAngles[3] = {15, 270, 0.25f};

// Builds a slot whose fields follow the record order: type, position x, x + 1, x + 2, colour red,
// 64, 0, then strength and radius; 4 + 12 + 12 + 4 + 4 gives the 36 bytes of a record.
LIGHT_SLOT Slot(int32_t type, float x, float red, float strength, float radius) {
    return {type, {x, x + 1, x + 2}, {red, 64, 0}, strength, radius};
}

// Copies four bytes out with memcpy, so no unaligned pointer is formed; the value is read in the
// host's byte order.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v;
    memcpy(&v, &bytes[at], 4);
    return v;
}

float F32At(const std::vector<uint8_t>& bytes, size_t at) {
    float v;
    memcpy(&v, &bytes[at], 4);
    return v;
}

// Two slots give 4 + 2 * 36 + 24 = 100 bytes. Within a record the type sits at 0, position at 4,
// colour at 16, strength at 28 and radius at 32, so r + 12 is position z (7 + 2 = 9) and r + 28 is
// the strength, also 9.
TEST(LightFile, LayoutIsCountRecordsThenCamera) {
    const LIGHT_SLOT slots[] = {Slot(EDITOR_LIGHT_POINT, 1, 255, 128, 100),
                                Slot(EDITOR_LIGHT_DIRECTIONAL, 7, 3, 9, 8196)};
    const std::vector<uint8_t> bytes = EncodeLightFile(slots, kPosition, kAngles);
    ASSERT_EQ(bytes.size(), 4u + 2 * 36 + 24);
    EXPECT_EQ(U32At(bytes, 0), 2u);
    // Second record: type, position, colour, strength, radius.
    const size_t r = 4 + 36;
    EXPECT_EQ(U32At(bytes, r), (uint32_t)EDITOR_LIGHT_DIRECTIONAL);
    EXPECT_EQ(F32At(bytes, r + 4), 7.0f);
    EXPECT_EQ(F32At(bytes, r + 12), 9.0f);
    EXPECT_EQ(F32At(bytes, r + 16), 3.0f);
    EXPECT_EQ(F32At(bytes, r + 20), 64.0f);
    EXPECT_EQ(F32At(bytes, r + 28), 9.0f);
    EXPECT_EQ(F32At(bytes, r + 32), 8196.0f);
    // Camera position then angles.
    EXPECT_EQ(F32At(bytes, 4 + 72), 10.5f);
    // The camera block starts at 4 + 72 = 76: position x, y and z at +0, +4 and +8, then angles at
    // +12, +16 and +20.
    EXPECT_EQ(F32At(bytes, 4 + 72 + 8), 300.0f);
    EXPECT_EQ(F32At(bytes, 4 + 72 + 16), 270.0f);
    EXPECT_EQ(F32At(bytes, 4 + 72 + 20), 0.25f);
}

// Fills every slot with types 0, 1 and 2 in turn, so all of them survive decoding; DecodeLightFile
// returns nullptr when it accepts the bytes.
TEST(LightFile, RoundTripKeepsEverySlotAndTheCamera) {
    std::vector<LIGHT_SLOT> slots;
    for (int i = 0; i < MAX_EDITOR_LIGHTS; i++)
        slots.push_back(Slot(i % 3, (float)i, (float)(i % 256), (float)(255 - i % 256), 0.5f * i));
    const std::vector<uint8_t> bytes = EncodeLightFile(slots, kPosition, kAngles);
    EXPECT_EQ(bytes.size(), kLargestLightFile);
    auto read = std::make_unique<LIGHT_FILE_CONTENT>();
    ASSERT_EQ(DecodeLightFile(bytes, read.get()), nullptr);
    ASSERT_EQ(read->count, MAX_EDITOR_LIGHTS);
    for (int i = 0; i < MAX_EDITOR_LIGHTS; i++)
        EXPECT_EQ(memcmp(&read->slots[i], &slots[i], sizeof(LIGHT_SLOT)), 0) << i;
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(read->cameraPosition[k], kPosition[k]);
        EXPECT_EQ(read->cameraAngles[k], kAngles[k]);
    }
}

// Every type other than 0, 1 or 2, including both ends of int32_t, comes back as 0.
TEST(LightFile, TypesOutsideTheEditorsReadAsInactive) {
    const int32_t types[] = {-1, 0, 1, 2, 3, 0x7FFFFFFF, (int32_t)0x80000000};
    const int32_t expected[] = {0, 0, 1, 2, 0, 0, 0};
    std::vector<LIGHT_SLOT> slots;
    for (int32_t t : types) slots.push_back(Slot(t, 0, 255, 255, 100));
    auto read = std::make_unique<LIGHT_FILE_CONTENT>();
    ASSERT_EQ(DecodeLightFile(EncodeLightFile(slots, kPosition, kAngles), read.get()), nullptr);
    for (size_t i = 0; i < std::size(types); i++)
        EXPECT_EQ(read->slots[i].type, expected[i]) << types[i];
}

// A one-slot file is 64 bytes. Each case below is a literal or a changed copy of it: 63 and 65
// bytes, counts too large for the table, and a count of 2 that needs more bytes than there are.
TEST(LightFile, DamagedFilesAreRefused) {
    const LIGHT_SLOT one[] = {Slot(EDITOR_LIGHT_POINT, 1, 255, 128, 100)};
    const std::vector<uint8_t> good = EncodeLightFile(one, kPosition, kAngles);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"count only", {1, 0, 0, 0}},
        {"one byte short", {good.begin(), good.end() - 1}},
        {"one byte over", good},
        {"count of 513", good},
        {"count of 2^32 - 1", good},
        {"count a record short of the camera", good},
    };
    cases[3].bytes.push_back(0);
    // Bytes 1 and 2 in the two lowest places of the count give 1 + 2 * 256 = 513 on a
    // little-endian host.
    cases[4].bytes[0] = 1, cases[4].bytes[1] = 2;
    // All four count bytes 0xFF: 2^32 - 1 read as an unsigned count.
    memset(cases[5].bytes.data(), 0xFF, 4);
    // A count of 2 needs 4 + 72 + 24 = 100 bytes; the file holds 64.
    cases[6].bytes[0] = 2;
    for (const Case& c : cases) {
        auto read = std::make_unique<LIGHT_FILE_CONTENT>();
        EXPECT_NE(DecodeLightFile(c.bytes, read.get()), nullptr) << c.what;
    }
    // Numbers that are no numbers, in a light or in the camera.
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // Offsets in the one-slot file: the record's position x, red, strength and radius, then camera
    // position x at 40 and camera angle z at 60.
    const size_t fields[] = {4 + 4, 4 + 16, 4 + 28, 4 + 32, 4 + 36, 4 + 36 + 20};
    for (size_t at : fields)
        for (float bad : {kNan, kInf, -kInf}) {
            std::vector<uint8_t> bytes = good;
            memcpy(&bytes[at], &bad, 4);
            auto read = std::make_unique<LIGHT_FILE_CONTENT>();
            EXPECT_NE(DecodeLightFile(bytes, read.get()), nullptr) << at << " " << bad;
        }
    // A count of 0 with the camera is a file: it changes no light.
    std::vector<uint8_t> none = EncodeLightFile({}, kPosition, kAngles);
    auto read = std::make_unique<LIGHT_FILE_CONTENT>();
    EXPECT_EQ(DecodeLightFile(none, read.get()), nullptr);
    EXPECT_EQ(read->count, 0);
    EXPECT_EQ(read->cameraAngles[1], 270.0f);
}

// Light values read from a file stand inside the dialog's trackbar ranges.
TEST(LightFile, ValuesStandInsideTheTrackbars) {
    struct Case {
        float value;
        int high, position;
    };
    // SliderPosition drops the fraction (128.9 gives 128), clamps below to 0 and above to the high
    // end, and puts NaN at 0.
    const Case cases[] = {{128.9f, 255, 128},  {-3, 255, 0},      {300, 255, 255},
                          {1e30f, 8196, 8196}, {-1e30f, 8196, 0}, {std::nanf(""), 255, 0}};
    for (const Case& c : cases) EXPECT_EQ(SliderPosition(c.value, c.high), c.position) << c.value;
}

} // namespace
