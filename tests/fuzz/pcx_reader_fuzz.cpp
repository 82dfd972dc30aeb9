// Fuzz harness of the PCX reader: any bytes as a PCX file, read with and without its palette.
#include "engine/images/pcx_reader.h"
#include "fuzz_support.h"
#include "image_fuzz.h"
#include "zdtest/image_builders.h"

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a decoded image"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    ImageBytes rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = (uint8_t)(i * 5);
    // The palette is long: seeds keep it short so the replay's variants stay few.
    ImageBytes shortPalette(rgb.begin(), rgb.begin() + 12);
    return {
        PcxBuilder(5, 2, 6)
            .Rows({1, 1, 1, 200, 7, 0xC5, 0xC5, 3, 3, 3}, 5, 2, 6, 9)
            .Palette(rgb)
            .bytes,
        PcxBuilder(3, 2, 4, 7, 9).Rows({1, 2, 3, 4, 5, 6}, 3, 2, 4).Palette(shortPalette).bytes,
        PcxBuilder(2, 2, 2).Bytes({0xC3, 9, 1, 0xC0, 2}).bytes,
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzzSetUp();
    ZD_MEMFILE* file = OpenFuzzInput(data, size);
    for (int wantPalette = 0; wantPalette < 2; ++wantPalette) {
        ZD_MemFileSeek(file, 0, ZD_SEEK_SET);
        uint8_t palette[768] = {};
        int width = 0, height = 0;
        uint8_t* pixels = ZD_DecodePCX(file, wantPalette ? palette : nullptr, &width, &height);
        if (pixels) CheckImage8(pixels, width, height, palette, 256);
    }
    ZD_MemFileClose(file);
    CheckNothingLeft();
    return 0;
}
