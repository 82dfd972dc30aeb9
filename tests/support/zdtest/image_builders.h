// Builds small image files in code (TGA, BMP, IFF, PCX, JPEG), valid or deliberately damaged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using ImageBytes = std::vector<uint8_t>;

// One texel as the RGBA buffers hold it.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Little- and big-endian fields written into (or over) a byte buffer.
void PutLE(ImageBytes& bytes, size_t offset, uint32_t value, int size);
void PutBE(ImageBytes& bytes, size_t offset, uint32_t value, int size);
void AppendLE(ImageBytes& bytes, uint32_t value, int size);
void AppendBE(ImageBytes& bytes, uint32_t value, int size);
// The bytes as a string (for JmxBuilder entries and WriteFileBytes).
std::string_view AsText(const ImageBytes& bytes);

// TGA: the header, then pixels, run-length packets or any bytes in storage order.
struct TgaBuilder {
    ImageBytes bytes;
    int depth;
    TgaBuilder(int width, int height, int depth, int imageType = 2, int descriptor = 0x20);
    // Sets the ID length and appends the ID bytes.
    TgaBuilder& Id(std::string_view id);
    // One stored 24- or 32-bit pixel (blue, green, red[, alpha]).
    TgaBuilder& Pixel(Rgba texel);
    // One stored 15- or 16-bit pixel.
    TgaBuilder& Word(uint16_t word);
    // A run-length packet repeating one pixel count times (1 to 128).
    TgaBuilder& Run(int count, Rgba texel);
    // A raw packet of the given pixels (1 to 128).
    TgaBuilder& Raw(const std::vector<Rgba>& texels);
    TgaBuilder& Bytes(const ImageBytes& more);
    TgaBuilder& Cut(size_t count);
};

// BMP: file header, information header of infoSize bytes, colour table, rows bottom to top.
struct BmpBuilder {
    int width, height, bits;
    uint32_t infoSize = 40;
    std::vector<Rgba> colours;  // the colour table (4 bytes each: blue, green, red, 0)
    std::vector<uint32_t> rows; // width x height values top to bottom: indices, or 0xRRGGBB
    BmpBuilder(int width, int height, int bits) : width(width), height(height), bits(bits) {}
    // The stored bytes of one row, padded to 4.
    ImageBytes StoredRow(int y) const;
    ImageBytes Build() const;
};

// IFF: a group chunk holding chunks; the group size is filled in by Build.
struct IffBuilder {
    ImageBytes bytes;
    explicit IffBuilder(std::string_view group = "FORM", std::string_view form = "ILBM");
    // A chunk with its size and data, padded to even length.
    IffBuilder& Chunk(std::string_view id, const ImageBytes& data);
    // A chunk header alone with any size.
    IffBuilder& ChunkHeader(std::string_view id, uint32_t size);
    IffBuilder& Bmhd(int width, int height, int planes, int compression = 0, int masking = 0);
    // CMAP of 8-bit red, green, blue bytes.
    IffBuilder& Cmap(const ImageBytes& rgb);
    IffBuilder& Bytes(const ImageBytes& more);
    ImageBytes Build() const;
};
// ILBM rows of width x height pixel values: per row, plane after plane of 2 x ((width + 15) / 16)
// bytes.
ImageBytes IlbmRows(const std::vector<uint8_t>& pixels, int width, int height, int planes);
// ByteRun1 packing of each row of rowBytes bytes.
ImageBytes ByteRun1(const ImageBytes& rows, size_t rowBytes);

// PCX: the 128-byte header, run-length rows, the marker byte and palette.
struct PcxBuilder {
    ImageBytes bytes;
    PcxBuilder(int width, int height, int bytesPerLine, int xmin = 0, int ymin = 0);
    // Each row of bytesPerLine values (from width x height pixels padded with padValue),
    // run-length encoded one line at a time.
    PcxBuilder& Rows(const std::vector<uint8_t>& pixels, int width, int height, int bytesPerLine,
                     uint8_t padValue = 0);
    // The same rows stored as they are, the header's encoding byte set to 0 (no compression).
    PcxBuilder& PlainRows(const std::vector<uint8_t>& pixels, int width, int height,
                          int bytesPerLine, uint8_t padValue = 0);
    // The marker byte 12 and 768 palette bytes.
    PcxBuilder& Palette(const ImageBytes& rgb);
    PcxBuilder& Bytes(const ImageBytes& more);
};

// DDS: "DDS ", the 124-byte description (size 124, height, width, mip-map count, pixel format)
// and the level data.
struct DdsBuilder {
    ImageBytes bytes;
    DdsBuilder(int width, int height, int mipCount);
    // A compressed format by its four-character code (pixel-format flags 4).
    DdsBuilder& FourCC(std::string_view code);
    // An RGB format: pixel-format flags, bit count and the four masks.
    DdsBuilder& Rgb(uint32_t flags, int bits, uint32_t red, uint32_t green, uint32_t blue,
                    uint32_t alpha);
    DdsBuilder& Bytes(const ImageBytes& more);
};

// JPEG through the codec: samples of width x height x components in the given colour space
// (JCS_RGB = 2, JCS_GRAYSCALE = 1, JCS_CMYK = 4 as the codec numbers them).
ImageBytes JpegBytes(int width, int height, int components, int colourSpace,
                     const std::vector<uint8_t>& samples, int quality = 95,
                     bool progressive = false);
