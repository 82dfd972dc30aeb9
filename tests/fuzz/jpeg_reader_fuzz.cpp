// Fuzz harness of the JPEG reader: any bytes as a JPEG file, fed through the memory-file data
// source; whatever the codec rejects must come back as null.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "engine/images/jpeg_files.h"
#include "fuzz_support.h"
#include "image_fuzz.h"
#include "zdtest/image_builders.h"

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a decoded image"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    std::vector<uint8_t> rgb(8 * 8 * 3), grey(8 * 8);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (uint8_t)(i % 3 * 60 + i / 24 * 8);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = (uint8_t)(i * 4);
    return {
        JpegBytes(8, 8, 3, 2 /* RGB */, rgb, 50),
        JpegBytes(8, 8, 1, 1 /* grey */, grey, 50),
        JpegBytes(8, 8, 1, 1, grey, 50, true),
    };
}

namespace {

struct HeaderError {
    jpeg_error_mgr pub;
    jmp_buf failed;
};

void HeaderErrorExit(j_common_ptr codec) {
    longjmp(((HeaderError*)codec->err)->failed, 1);
}

// The pixel count the header announces, 0 when the codec cannot read one. Inputs announcing
// large images are skipped: a cut file still decodes to its full size, which only costs time.
unsigned long long AnnouncedPixels(const uint8_t* data, size_t size) {
    jpeg_decompress_struct decoder;
    HeaderError error;
    decoder.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = HeaderErrorExit;
    error.pub.output_message = [](j_common_ptr) {};
    unsigned long long pixels = 0;
    if (setjmp(error.failed) == 0) {
        jpeg_create_decompress(&decoder);
        jpeg_mem_src(&decoder, data, (unsigned long)size);
        jpeg_read_header(&decoder, TRUE);
        pixels = (unsigned long long)decoder.image_width * decoder.image_height;
    }
    jpeg_destroy_decompress(&decoder);
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzzSetUp();
    if (size > 0 && AnnouncedPixels(data, size) > (1u << 20)) return 0;
    ZD_MEMFILE* file = OpenFuzzInput(data, size);
    int width = 0, height = 0;
    uint8_t* rgba = ZD_DecodeJPG(file, &width, &height);
    ZD_MemFileClose(file);
    if (rgba) CheckImageRGBA(rgba, width, height);
    CheckNothingLeft();
    return 0;
}
