// Fuzz harness of the TGA reader: any bytes as a TGA file; the out sizes always follow the
// header, and a decoded image has exactly their size.
#include "engine/core/memory.h"
#include "engine/images/tga_reader.h"
#include "fuzz_support.h"
#include "image_fuzz.h"
#include "zdtest/image_builders.h"

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a decoded image"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    Rgba red = {200, 10, 20, 255}, blue = {1, 2, 250, 0};
    return {
        TgaBuilder(2, 2, 32, 2, 0x20).Pixel(red).Pixel(blue).Pixel(red).Pixel(blue).bytes,
        TgaBuilder(3, 1, 24, 2, 0x10).Id("id").Pixel(red).Pixel(blue).Pixel(red).bytes,
        TgaBuilder(2, 2, 16, 2, 0x00).Word(0x7FFF).Word(0x1).Word(0x8000).Word(0x3E0).bytes,
        TgaBuilder(4, 2, 32, 10, 0x20).Run(3, red).Raw({blue, red}).Run(3, blue).bytes,
        TgaBuilder(3, 3, 24, 10, 0x30).Raw({red, blue, red, blue}).Run(5, red).bytes,
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzzSetUp();
    ZD_MEMFILE* file = OpenFuzzInput(data, size);
    int width = -1, height = -1;
    uint8_t* rgba = ZD_DecodeTGA(file, &width, &height);
    ZD_MemFileClose(file);
    if (size >= ZD_TGA_HEADER_SIZE)
        FUZZ_CHECK(width == (data[12] | data[13] << 8) && height == (data[14] | data[15] << 8));
    if (rgba) CheckImageRGBA(rgba, width, height);
    CheckNothingLeft();
    return 0;
}
