// Shared by the image reader harnesses.
#include "image_fuzz.h"

#include "engine/core/memory.h"
#include "engine/images/image_decoding.h"
#include "engine/images/mip_reduction.h"
#include "engine/math/math_table.h"
#include "fuzz_support.h"

void ImageFuzzSetUp() {
    FuzzSetUp();
    // Installed only on the first call. FuzzSetUp has its own guard.
    static bool mathReady = false;
    if (!mathReady) ZD_InstallMathSet(false);
    mathReady = true;
}

ZD_MEMFILE* OpenFuzzInput(const uint8_t* data, size_t size) {
    // The input goes through a real file and the reader's open. The check ties the opened size to
    // the input length, including 0.
    FuzzWriteFile("input.img", data, size);
    ZD_MEMFILE* file = ZD_MemFileOpen("input.img");
    FUZZ_CHECK(file != nullptr && (size_t)file->size == size);
    return file;
}

void CheckImage8(uint8_t* pixels, int width, int height, const uint8_t* palette,
                 int checkedEntries) {
    FuzzReached("a decoded image");
    FUZZ_CHECK(ZD_ImageSidesValid(width, height));
    unsigned sum = 0;
    // The sum forces a read of every pixel, so a buffer shorter than width*height shows up under
    // the sanitizers. The product is taken as long long so large sides do not overflow.
    for (long long i = 0; i < (long long)width * height; ++i) sum += pixels[i];
    (void)sum;
    // With checkedEntries of 256, this covers 768 bytes.
    for (int i = 0; i < 3 * checkedEntries; ++i) FUZZ_CHECK(palette[i] <= 63);
    uint8_t reduced[16];
    int shift = 0;
    while (shift < 14 && ((width >> shift) > 4 || (height >> shift) > 4)) ++shift;
    for (int heightMode = 0; heightMode < 2; ++heightMode) {
        zdMipReduction.heightMode = heightMode;
        ZD_ReducePixels8(pixels, width, width, height, shift, ZD_REDUCE_AVERAGE, palette, reduced,
                         4);
    }
    // Reset so the next input starts in mode 0.
    zdMipReduction.heightMode = 0;
    ZD_FREE(pixels);
}

void CheckImageRGBA(uint8_t* rgba, int width, int height) {
    FuzzReached("a decoded image");
    FUZZ_CHECK(ZD_ImageSidesValid(width, height));
    unsigned sum = 0;
    for (long long i = 0; i < (long long)width * height * 4; ++i) sum += rgba[i];
    (void)sum;
    for (int mode = 0; mode < 2; ++mode) {
        uint8_t* reduced = ZD_ReduceImageRGBA(rgba, width, height, 1, mode);
        // A reduction must exist exactly when both sides are at least 2. An image 1 pixel wide or
        // high must give null.
        FUZZ_CHECK((reduced != nullptr) == (width >= 2 && height >= 2));
        if (reduced) ZD_FREE(reduced);
    }
    ZD_FREE(rgba);
}

void CheckNothingLeft() {
    FUZZ_CHECK(ZD_MemBlockCount() == 0);
}
