// Builds level files (terrain.lvl) in code, chunk by chunk, valid or deliberately damaged, and
// the payloads of their chunks field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes of one chunk payload, little-endian.
struct LevelPayload {
    std::vector<uint8_t> bytes;

    LevelPayload& U8(uint8_t value);
    LevelPayload& U16(uint16_t value);
    LevelPayload& I32(int32_t value);
    LevelPayload& U32(uint32_t value);
    LevelPayload& F32(float value);
    // Text in a field of `field` bytes: NUL-padded, or cut to the field without terminator when
    // the text is as long as the field.
    LevelPayload& Text(std::string_view text, size_t field);
    // count bytes of one value.
    LevelPayload& Fill(size_t count, uint8_t value = 0);
};

struct LevelFileBuilder {
    std::vector<uint8_t> bytes;

    // The 61-byte header: signature, version and level name.
    explicit LevelFileBuilder(std::string_view levelName = "level", uint32_t version = 4);
    // A chunk with its payload; length overrides the stored payload length.
    LevelFileBuilder& Chunk(uint16_t id, const LevelPayload& payload);
    LevelFileBuilder& Chunk(uint16_t id, const LevelPayload& payload, uint32_t length);
    // The marker 0x2100 with its u32 0.
    LevelFileBuilder& Objects();
    // An instance group's first three chunks: 0x3110, the type name and the number.
    LevelFileBuilder& Instance(std::string_view typeName, int32_t number);
    // The placement chunk 0x3013 of an instance at (x, y, z), unturned, of scale 1, not spinning.
    LevelFileBuilder& Placement(float x, float y, float z);
    // Parameter chunks 0x3020 to 0x3023: the name and the value in its chunk's field.
    LevelFileBuilder& IntegerParameter(std::string_view name, int32_t value);
    LevelFileBuilder& FloatParameter(std::string_view name, float value);
    LevelFileBuilder& StringParameter(std::string_view name, std::string_view value);
    LevelFileBuilder& NodeParameter(std::string_view name, std::string_view value);
    // The end chunk 0xEEEE.
    LevelFileBuilder& End();
    // Bytes as given; the bytes without the last count.
    LevelFileBuilder& Raw(std::string_view data);
    LevelFileBuilder& Cut(size_t count);
    // Writes the file; returns its path.
    std::string Save(const std::string& path) const;
};

// The chunks of a level file after its header: {id, payload}, up to the end chunk or to where
// the file stops holding whole chunks.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>>
LevelFileChunks(const std::vector<uint8_t>& file);

// One setting of a level file at payload byte `at` of the first chunk `chunk`: an i32 (`whole`) or
// an f32 of `value`, and, for a value outside the range its dialog takes, the end of the reader's
// refusal ("holds nan as the level's Height on the Water page of Environment Properties, where a
// number from -1000000000 to 1000000000 belongs").
struct LevelSettingCase {
    const char* what;
    uint16_t chunk;
    uint16_t at;
    bool whole;
    double value;
    const char* says = nullptr;
};
// A value outside its limit for every limited setting of the level file (the cases first:
// a height scale of 100,000,000, a NaN water height, ...): each file with one is refused.
std::vector<LevelSettingCase> OutOfLimitLevelSettings();
// Every limited setting at the bounds of its range: each file with one loads.
std::vector<LevelSettingCase> AtLimitLevelSettings();
// A level file whose chunks hold every limited setting, each inside its range, then the objects
// marker and the end chunk.
std::vector<uint8_t> InRangeLevelFile();
// The file with the case's value in place of the setting; the file must hold the chunk.
std::vector<uint8_t> WithLevelSetting(std::vector<uint8_t> file, const LevelSettingCase& setting);
