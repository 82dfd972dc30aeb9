// Builds the character motion data files in code: ANM and ANB key tracks, MRP vertex frames and
// skin weights, laid out byte for byte as the character editor writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One key of either kind: ANM writes frame, flags, the five spline values and four (rotation) or
// three (position, scale) values; ANB writes only the frame and the values.
struct MotionKey {
    int32_t frame = 0;
    uint16_t flags = 0;
    float spline[5] = {};
    float value[4] = {0, 0, 0, 1};
};

struct MotionTrack {
    std::vector<MotionKey> rotations;
    std::vector<MotionKey> positions;
    std::vector<MotionKey> scales;
};

struct MotionRecord {
    std::string name; // written into the 25-byte field, cut without a terminator when longer
    int32_t frames = 0;
    std::vector<MotionTrack> tracks;
};

// An ANM file (bones false) or an ANB file (bones true).
std::vector<uint8_t> BuildMotionFile(const std::vector<MotionRecord>& motions, bool bones);

struct MorphVertex {
    int16_t x = 0, y = 0, z = 0;
    int8_t nx = 0, ny = 0, nz = 127;
};

struct MorphFrame {
    int32_t frame = 0;
    std::vector<MorphVertex> vertices; // written as given; the header's count is separate
};

// An MRP file announcing vertexCount vertices per frame.
std::vector<uint8_t> BuildMorphFile(const std::vector<MorphFrame>& frames, int32_t vertexCount);

struct WeightInfluence {
    int32_t bone = 0;
    float x = 0, y = 0, z = 0;
    float weight = 1;
};

// A weights file: per record (stored in this order, last mesh segment first) per vertex its
// influences.
std::vector<uint8_t>
BuildWeightsFile(const std::vector<std::vector<std::vector<WeightInfluence>>>& records);

// Offsets into an ANM or ANB file: the motion count, and the track count of the first motion.
constexpr size_t kMotionCountOffset = 3;
constexpr size_t kFirstTrackCountOffset = 3 + 4 + 25;
