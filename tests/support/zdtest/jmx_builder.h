// Builds small JMX library files in code, valid or deliberately damaged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/package_scrambler.h"

struct JmxBuilder {
    std::vector<uint8_t> bytes;
    uint32_t seed;

    // The 21-byte header; an empty password is stored as 15 blanks.
    explicit JmxBuilder(uint32_t seed = JMX_PACKAGE_SEED, std::string_view password = "");
    // One entry: the name scrambled as given (writers store it upper-cased), then the data.
    JmxBuilder& Entry(std::string_view name, std::string_view data);
    // An entry header with any length byte, name (at most 12 bytes are stored) and size,
    // without data.
    JmxBuilder& EntryHeader(uint8_t nameLength, std::string_view name, uint32_t size);
    // Bytes as given.
    JmxBuilder& Raw(std::string_view data);
    // The bytes without the last count.
    JmxBuilder& Cut(size_t count);
    // Writes the bytes into a file; returns its path.
    std::string Save(const std::string& path) const;
};

// The bytes of a file, empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Writes bytes into a file (a test fixture on disk).
void WriteFileBytes(const std::string& path, std::string_view bytes);
