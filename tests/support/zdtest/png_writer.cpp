// A minimal PNG writer: 8-bit RGBA rows in stored (uncompressed) deflate blocks.
#include "zdtest/png_writer.h"

#include <array>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

// The CRC of PNG chunks, a byte at a time from a table: frames of a megabyte and more are
// written by many tests under the sanitizers.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    // Built once, on the first call. Entry n is byte n run through the eight bit steps, so the
    // loop below handles a byte per lookup.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // `0u - (c & 1)` is all ones when the low bit is set and zero otherwise, so the
            // polynomial is XORed in without a branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and exit lets a previous result, passed as `crc`, continue a running CRC.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    // Most significant byte first, as PNG stores its integers.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((uint8_t)(v >> shift));
}

// The length counts only `data`, while the CRC covers the type and the data but not the length;
// that is why `body` is built apart.
void Chunk(std::vector<uint8_t>& png, const char type[4], const std::vector<uint8_t>& data) {
    PutBE32(png, (uint32_t)data.size());
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBE32(png, Crc32(body.data(), body.size()));
}

} // namespace

namespace {

// Writes bytes as a file of the images folder beside the test output.
std::string WriteImagesFile(const std::string& name, const void* data, size_t size) {
    // ZD_TEST_TMP wins when it is set and not empty.
    const char* root = getenv("ZD_TEST_TMP");
    std::filesystem::path folder =
        (root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path()) /
        "images";
    std::error_code ec;
    // An error is ignored here; if the folder cannot be made, opening fails and the empty path is
    // returned.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path path = folder / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), (std::streamsize)size);
    return out ? path.string() : "";
}

} // namespace

std::string WriteTestText(const std::string& name, const std::string& text) {
    return WriteImagesFile(name, text.data(), text.size());
}

std::string WriteTestPng(const std::string& name, const std::vector<DWORD>& argb, int width,
                         int height) {
    if (width <= 0 || height <= 0 || argb.size() < (size_t)width * height) return "";
    // Each row is one filter byte followed by 4 bytes per pixel; for example, width 3 gives 13
    // bytes a row.
    std::vector<uint8_t> raw((size_t)height * (1 + (size_t)width * 4));
    uint8_t* out = raw.data();
    for (int y = 0; y < height; ++y) {
        *out++ = 0; // no filter
        for (int x = 0; x < width; ++x) {
            const DWORD p = argb[(size_t)y * width + x];
            // The input's alpha byte is dropped, so every written pixel is opaque.
            out[0] = (uint8_t)(p >> 16), out[1] = (uint8_t)(p >> 8), out[2] = (uint8_t)p;
            out[3] = 0xFF;
            out += 4;
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    // Adler-32, reduced every few thousand bytes (the sums cannot overflow in between).
    uint32_t a = 1, b = 0;
    // Sums are reduced modulo 65521 after every 5552 bytes; the last chunk may be shorter.
    for (size_t at = 0; at < raw.size(); at += 5552) {
        const size_t end = std::min(raw.size(), at + 5552);
        for (size_t i = at; i < end; ++i) {
            a += raw[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    // Stored blocks hold at most 65535 bytes, the limit of their length field. For example, 70000
    // bytes give a block of 65535 and one of 4465, and only the last is marked final.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z.push_back(at + n >= raw.size() ? 1 : 0);
        // LEN little-endian, then its ones' complement.
        z.insert(z.end(), {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)~n, (uint8_t)(~n >> 8)});
        z.insert(z.end(), raw.begin() + (ptrdiff_t)at, raw.begin() + (ptrdiff_t)(at + n));
        if (n == 0) break;
    }
    // The Adler-32 of the raw rows, big-endian, with `b` in the high half.
    PutBE32(z, b << 16 | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBE32(header, (uint32_t)width);
    PutBE32(header, (uint32_t)height);
    // The three zeros are the compression method, the filter method and no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});

    return WriteImagesFile(name + ".png", png.data(), png.size());
}

std::string TestPngName(const std::string& tag) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test the name is "frame".
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "frame";
    for (char& c : name)
        if (c == '/') c = '_';
    return tag.empty() ? name : name + "-" + tag;
}
