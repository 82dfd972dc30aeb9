// JMX library fixtures.
#include "zdtest/jmx_builder.h"

#include <fstream>
#include <iterator>

#include "engine/files/byte_fields.h"

JmxBuilder::JmxBuilder(uint32_t seed_, std::string_view password) : seed(seed_) {
    bytes = {1, 1};
    // The header is two bytes of 1, then the seed little-endian, then 15 password characters
    // padded with spaces. Each character is shifted by the next scramble offset after seeding,
    // giving 2 + 4 + 15 = 21 bytes.
    ZD_PutU32LE(bytes, seed);
    SetPackageScrambleSeed(seed);
    for (size_t i = 0; i < 15; ++i) {
        char c = i < password.size() ? password[i] : ' ';
        bytes.push_back((uint8_t)(c + NextPackageScrambleOffset()));
    }
}

JmxBuilder& JmxBuilder::EntryHeader(uint8_t nameLength, std::string_view name, uint32_t size) {
    bytes.push_back(nameLength);
    // The scrambler is reseeded for every entry name, so each name's offsets start from the same
    // seed as the password's.
    SetPackageScrambleSeed(seed);
    for (size_t i = 0; i < 12; ++i)
        bytes.push_back(i < name.size() ? (uint8_t)(name[i] + NextPackageScrambleOffset()) : 0);
    bytes.push_back(0);
    bytes.push_back(0);
    ZD_PutU32LE(bytes, size);
    return *this;
}

JmxBuilder& JmxBuilder::Entry(std::string_view name, std::string_view data) {
    EntryHeader((uint8_t)name.size(), name, (uint32_t)data.size());
    return Raw(data);
}

JmxBuilder& JmxBuilder::Raw(std::string_view data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

JmxBuilder& JmxBuilder::Cut(size_t count) {
    // Cutting more than the buffer holds leaves it empty.
    bytes.resize(count < bytes.size() ? bytes.size() - count : 0);
    return *this;
}

std::string JmxBuilder::Save(const std::string& path) const {
    WriteFileBytes(path, std::string_view((const char*)bytes.data(), bytes.size()));
    return path;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, because the stream iterator starts at
    // its end.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}
