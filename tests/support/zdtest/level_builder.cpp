// Level file fixtures.
#include "zdtest/level_builder.h"

#include <cstring>
#include <fstream>

#include "engine/files/byte_fields.h"

LevelPayload& LevelPayload::U8(uint8_t value) {
    bytes.push_back(value);
    return *this;
}

LevelPayload& LevelPayload::U16(uint16_t value) {
    ZD_PutU16LE(bytes, value);
    return *this;
}

LevelPayload& LevelPayload::U32(uint32_t value) {
    ZD_PutU32LE(bytes, value);
    return *this;
}

LevelPayload& LevelPayload::I32(int32_t value) {
    return U32((uint32_t)value);
}

LevelPayload& LevelPayload::F32(float value) {
    ZD_PutF32LE(bytes, value);
    return *this;
}

LevelPayload& LevelPayload::Text(std::string_view text, size_t field) {
    for (size_t i = 0; i < field; ++i) bytes.push_back(i < text.size() ? (uint8_t)text[i] : 0);
    return *this;
}

LevelPayload& LevelPayload::Fill(size_t count, uint8_t value) {
    bytes.insert(bytes.end(), count, value);
    return *this;
}

LevelFileBuilder::LevelFileBuilder(std::string_view levelName, uint32_t version) {
    LevelPayload header;
    header.Text("Fellmoor Vistrel Project\n", 25).U32(version).Text(levelName, 32);
    bytes = header.bytes;
}

LevelFileBuilder& LevelFileBuilder::Chunk(uint16_t id, const LevelPayload& payload,
                                          uint32_t length) {
    LevelPayload header;
    header.U16(id).U32(length);
    bytes.insert(bytes.end(), header.bytes.begin(), header.bytes.end());
    bytes.insert(bytes.end(), payload.bytes.begin(), payload.bytes.end());
    return *this;
}

LevelFileBuilder& LevelFileBuilder::Chunk(uint16_t id, const LevelPayload& payload) {
    return Chunk(id, payload, (uint32_t)payload.bytes.size());
}

LevelFileBuilder& LevelFileBuilder::Objects() {
    return Chunk(0x2100, LevelPayload().U32(0));
}

LevelFileBuilder& LevelFileBuilder::Instance(std::string_view typeName, int32_t number) {
    Chunk(0x3110, LevelPayload().U32(4));
    Chunk(0x3011, LevelPayload().Text(typeName, 16));
    return Chunk(0x3016, LevelPayload().I32(number));
}

LevelFileBuilder& LevelFileBuilder::IntegerParameter(std::string_view name, int32_t value) {
    return Chunk(0x3020, LevelPayload().Text(name, 32).I32(value));
}

LevelFileBuilder& LevelFileBuilder::FloatParameter(std::string_view name, float value) {
    return Chunk(0x3021, LevelPayload().Text(name, 32).F32(value));
}

LevelFileBuilder& LevelFileBuilder::StringParameter(std::string_view name, std::string_view value) {
    return Chunk(0x3022, LevelPayload().Text(name, 32).Text(value, 128));
}

LevelFileBuilder& LevelFileBuilder::NodeParameter(std::string_view name, std::string_view value) {
    return Chunk(0x3023, LevelPayload().Text(name, 32).Text(value, 60));
}

LevelFileBuilder& LevelFileBuilder::End() {
    return Chunk(0xEEEE, LevelPayload());
}

LevelFileBuilder& LevelFileBuilder::Raw(std::string_view data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

LevelFileBuilder& LevelFileBuilder::Cut(size_t count) {
    bytes.resize(count < bytes.size() ? bytes.size() - count : 0);
    return *this;
}

std::string LevelFileBuilder::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return path;
}

std::vector<std::pair<uint16_t, std::vector<uint8_t>>>
LevelFileChunks(const std::vector<uint8_t>& file) {
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> chunks;
    size_t at = 61;
    while (at + 6 <= file.size()) {
        uint16_t id = (uint16_t)(file[at] | file[at + 1] << 8);
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length |= (uint32_t)file[at + 2 + i] << (8 * i);
        if (id == 0xEEEE || length > file.size() - at - 6) break;
        chunks.emplace_back(id, std::vector<uint8_t>(file.begin() + (long)at + 6,
                                                     file.begin() + (long)(at + 6 + length)));
        at += 6 + length;
    }
    return chunks;
}
