// Fuzz harness of the BMP reader: any bytes as a BMP file.
#include "engine/images/bmp_reader.h"
#include "fuzz_support.h"
#include "image_fuzz.h"
#include "zdtest/image_builders.h"

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a decoded image"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    // Builds a BMP seed with one value per pixel in rows (9x2 at 1 bit takes 18), plus colours
    // palette entries, where entry k is (k, 3k, 255-k, 0).
    auto bmp = [](int width, int height, int bits, std::vector<uint32_t> rows, int colours) {
        BmpBuilder builder(width, height, bits);
        builder.rows = std::move(rows);
        for (int k = 0; k < colours; ++k)
            builder.colours.push_back({(uint8_t)k, (uint8_t)(3 * k), (uint8_t)(255 - k), 0});
        return builder.Build();
    };
    return {
        bmp(9, 2, 1, {1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0}, 2),
        bmp(3, 2, 4, {15, 1, 2, 3, 4, 14}, 16),
        bmp(5, 2, 8, {0, 1, 2, 3, 4, 255, 254, 253, 252, 251}, 16),
        bmp(2, 2, 24, {0xFFFFFF, 0x102030, 0x808080, 0}, 0),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzzSetUp();
    ZD_MEMFILE* file = OpenFuzzInput(data, size);
    // The palette holds 256 entries of three bytes; zeroing it keeps entries the decoder does not
    // write defined before CheckImage8 reads all 256.
    uint8_t palette[768] = {};
    int width = 0, height = 0;
    uint8_t* pixels = ZD_DecodeBMP(file, palette, &width, &height);
    ZD_MemFileClose(file);
    // Only a decoded image is checked against its reported size and palette; a refusal leaves
    // nothing to inspect.
    if (pixels) CheckImage8(pixels, width, height, palette, 256);
    // Runs after the close so that the memory file counts as given back.
    CheckNothingLeft();
    return 0;
}
