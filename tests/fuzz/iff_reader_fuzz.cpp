// Fuzz harness of the IFF reader: any bytes as an ILBM or PBM picture; a decoded picture has
// the header's size and no pixel beyond its plane count.
#include <cstring>

#include "engine/images/iff_reader.h"
#include "fuzz_support.h"
#include "image_fuzz.h"
#include "zdtest/image_builders.h"

// The replay fails unless at least one seed produced a decoded image.
std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a decoded image"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    // Eighteen values from 0 to 7. The ILBM seeds use them as nine by two at three planes, and the
    // PBM seeds as six by three at eight bits.
    std::vector<uint8_t> pixels = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0, 1, 1};
    ImageBytes cmap = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    return {
        IffBuilder().Bmhd(9, 2, 3).Cmap(cmap).Chunk("BODY", IlbmRows(pixels, 9, 2, 3)).Build(),
        IffBuilder()
            .Bmhd(9, 2, 3, 1)
            .Chunk("ANNO", {'x'})
            .Chunk("BODY", ByteRun1(IlbmRows(pixels, 9, 2, 3), 6))
            .Build(),
        IffBuilder("FORM", "PBM ").Bmhd(6, 3, 8).Cmap(cmap).Chunk("BODY", pixels).Build(),
        IffBuilder("FORM", "PBM ").Bmhd(6, 3, 8, 1).Chunk("BODY", ByteRun1(pixels, 6)).Build(),
        IffBuilder("LIST", "PBM ").Bmhd(2, 1, 4).Chunk("BODY", {0x80, 0x40}).Build(),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzzSetUp();
    ZD_MEMFILE* file = OpenFuzzInput(data, size);
    uint8_t palette[768] = {};
    ZD_IFF_HEADER header;
    // Filled with 0x55 so that a field the decoder leaves unset gives a visible value in the
    // checks, not zero.
    memset(&header, 0x55, sizeof(header));
    uint8_t* pixels = ZD_DecodeIFF(file, &header, palette);
    ZD_MemFileClose(file);
    if (pixels) {
        // The plane count is at most eight, so 1 << planeCount is at most 256. The loop bounds
        // each pixel by it: three planes allow 0 to 7.
        FUZZ_CHECK(header.planeCount >= 1 && header.planeCount <= 8);
        for (int i = 0; i < header.width * header.height; ++i)
            FUZZ_CHECK(pixels[i] < (1 << header.planeCount));
        // All 256 entries are checked. Entries the CMAP does not fill keep the initializer's 0 and
        // pass.
        CheckImage8(pixels, header.width, header.height, palette, 256);
    }
    CheckNothingLeft();
    return 0;
}
