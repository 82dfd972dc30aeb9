// The image files of a character's textures.
#include "tools/tavrine/texture_files.h"

#include <cstdio>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/files/memfile.h"
#include "engine/images/image_decoding.h"
#include "engine/images/jpeg_files.h"
#include "engine/images/pcx_reader.h"
#include "engine/images/tga_reader.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/files.h"

namespace {

constexpr int kPcxManufacturer = 10;

// An image that decodes, freed at once; the sides the header gave either way.
bool Decodes(uint8_t* pixels) {
    // A null result means the decode failed; a non-null one is only freed, because the callers
    // need no more than the yes or no.
    if (!pixels) return false;
    ZD_FREE(pixels);
    return true;
}

// Empty when ZD_ImageSidesValid accepts the sides; otherwise both sides are echoed with the limit,
// so a 0 x 480 image reads "its size of 0 x 480 pixels is beyond what the reader takes".
std::string SidesRefusal(int width, int height) {
    if (ZD_ImageSidesValid(width, height)) return "";
    char text[160];
    snprintf(text, sizeof text,
             "its size of %i x %i pixels is beyond what the reader takes (1 to %i a side)", width,
             height, ZD_MAX_IMAGE_SIDE);
    return text;
}

// Checks run from cheapest to dearest: the header's length, then the colour-map type at byte 1 and
// the image type at byte 2, then the depth at byte 16, and only then a full decode.
std::string TgaRefusal(ZD_MEMFILE* file) {
    if (file->size < ZD_TGA_HEADER_SIZE) return "it is cut short inside its header";
    const uint8_t* header = (const uint8_t*)file->data;
    const int type = header[2], depth = header[16];
    char text[160];
    if (header[1] != 0 || type == ZD_TGA_COLOUR_MAPPED || type == ZD_TGA_COLOUR_MAPPED_RLE)
        return "it is a colour-mapped TGA, an image type the reader does not take";
    if (type == ZD_TGA_GREY || type == ZD_TGA_GREY_RLE)
        return "it is a grey TGA, an image type the reader does not take";
    if (type != ZD_TGA_TRUE_COLOUR && type != ZD_TGA_TRUE_COLOUR_RLE) {
        snprintf(text, sizeof text, "it is not a TGA image the reader takes (image type %i)", type);
        return text;
    }
    const bool rle = type == ZD_TGA_TRUE_COLOUR_RLE;
    // Depths 24 and 32 pass for either true-colour type, while 15 and 16 pass only uncompressed,
    // so a run-length 16-bit file is refused here before any decode.
    if (depth != 24 && depth != 32 && (rle || (depth != 15 && depth != 16))) {
        snprintf(text, sizeof text,
                 "it is a %sTGA of %i bits a pixel, an image type the reader does not take",
                 rle ? "run-length " : "", depth);
        return text;
    }
    int width = 0, height = 0;
    if (Decodes(ZD_DecodeTGA(file, &width, &height))) return "";
    const std::string sides = SidesRefusal(width, height);
    // A decode that fails with sides in range is blamed on the pixel data running out.
    return sides.empty() ? "it is damaged: its pixels end before the image does" : sides;
}

// Byte 0 must hold the manufacturer mark, byte 3 the bits a pixel and byte 65 the plane count; a
// plane count of 0 or 1 passes.
std::string PcxRefusal(ZD_MEMFILE* file) {
    if (file->size < ZD_PCX_HEADER_SIZE) return "it is cut short inside its header";
    const uint8_t* header = (const uint8_t*)file->data;
    char text[160];
    if (header[0] != kPcxManufacturer) return "it is not a PCX image";
    if (header[3] != 8 || header[65] > 1) {
        snprintf(text, sizeof text,
                 "it is a PCX of %i bits a pixel in %i plane%s: the reader takes only 8-bit, "
                 "single-plane PCX images",
                 header[3], header[65], header[65] == 1 ? "" : "s");
        return text;
    }
    const int encoding = header[2];
    if (encoding != ZD_PCX_PLAIN && encoding != ZD_PCX_RUN_LENGTH) {
        snprintf(text, sizeof text,
                 "it is a PCX of encoding %i: the reader takes rows stored as they are (encoding "
                 "0) or run-length rows (encoding 1)",
                 encoding);
        return text;
    }
    uint8_t palette[768];
    int width = 0, height = 0;
    if (Decodes(ZD_DecodePCX(file, palette, &width, &height))) return "";
    // Each side is the window's maximum minus its minimum plus one, in 64-bit so a window with its
    // maximum below its minimum gives a negative side rather than a wrapped one: xmin 0 and xmax
    // 639 give 640.
    const long long w = (long long)ZD_GetU16LE(header + 8) - ZD_GetU16LE(header + 4) + 1;
    const long long h = (long long)ZD_GetU16LE(header + 10) - ZD_GetU16LE(header + 6) + 1;
    if (!ZD_ImageSidesValid(w, h)) return SidesRefusal((int)w, (int)h);
    return "it is damaged: its pixels or its palette end before the image does";
}

std::string JpgRefusal(ZD_MEMFILE* file) {
    int width = 0, height = 0;
    if (Decodes(ZD_DecodeJPG(file, &width, &height))) return "";
    return "it is damaged, or a JPEG the reader does not take (such as a CMYK JPEG)";
}

} // namespace

// True on the first pattern that matches, tried in the order of kPackedImagePatterns.
bool PackedImageFile(const char* name) {
    for (const char* pattern : kPackedImagePatterns)
        if (WildcardMatch(pattern, name)) return true;
    return false;
}

// The reader is picked by ZD_TextureFileType from the name alone, so a file whose content does not
// suit its extension is judged by that extension's checks. Each branch only assigns, so the file
// is closed on every path once it has opened.
std::string ImageFileRefusal(const char* name) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) return "it cannot be read";
    std::string why;
    switch (ZD_TextureFileType(name)) {
    case ZD_IMAGE_TGA:
        why = TgaRefusal(file);
        break;
    case ZD_IMAGE_PCX:
        why = PcxRefusal(file);
        break;
    case ZD_IMAGE_JPG:
        why = JpgRefusal(file);
        break;
    default:
        why = "it is not a JPG, PCX or TGA image";
    }
    ZD_MemFileClose(file);
    return why;
}
