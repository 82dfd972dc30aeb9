// Builders of small image files.
#include "zdtest/image_builders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

void PutLE(ImageBytes& bytes, size_t offset, uint32_t value, int size) {
    if (bytes.size() < offset + size) bytes.resize(offset + size);
    // The value is written least significant byte first, and the buffer grows with zeros when the
    // field runs past its end. For example, 0x0102 with size 2 at offset 12 puts 0x02 at 12 and
    // 0x01 at 13.
    for (int i = 0; i < size; ++i) bytes[offset + i] = (uint8_t)(value >> (8 * i));
}

void PutBE(ImageBytes& bytes, size_t offset, uint32_t value, int size) {
    if (bytes.size() < offset + size) bytes.resize(offset + size);
    // The value is written most significant byte first: 0x0102 with size 2 stores 0x01 and then
    // 0x02.
    for (int i = 0; i < size; ++i) bytes[offset + i] = (uint8_t)(value >> (8 * (size - 1 - i)));
}

void AppendLE(ImageBytes& bytes, uint32_t value, int size) {
    // Writing at the current end makes PutLE's resize append the bytes.
    PutLE(bytes, bytes.size(), value, size);
}

void AppendBE(ImageBytes& bytes, uint32_t value, int size) {
    PutBE(bytes, bytes.size(), value, size);
}

std::string_view AsText(const ImageBytes& bytes) {
    return std::string_view((const char*)bytes.data(), bytes.size());
}

TgaBuilder::TgaBuilder(int width, int height, int depth, int imageType, int descriptor)
    : bytes(18, 0), depth(depth) {
    // The 18 header bytes start zeroed. Byte 2 holds the image type, offsets 12 and 14 the width
    // and height, 16 the depth and 17 the descriptor. The stored depth also decides how many bytes
    // Pixel writes.
    bytes[2] = (uint8_t)imageType;
    PutLE(bytes, 12, (uint32_t)width, 2);
    PutLE(bytes, 14, (uint32_t)height, 2);
    bytes[16] = (uint8_t)depth;
    bytes[17] = (uint8_t)descriptor;
}

TgaBuilder& TgaBuilder::Id(std::string_view id) {
    // The length byte keeps only the low 8 bits of the ID size. The ID is appended wherever the
    // buffer ends, so Id must follow the constructor directly to sit right after the header.
    bytes[0] = (uint8_t)id.size();
    bytes.insert(bytes.end(), id.begin(), id.end());
    return *this;
}

TgaBuilder& TgaBuilder::Word(uint16_t word) {
    AppendLE(bytes, word, 2);
    return *this;
}

TgaBuilder& TgaBuilder::Pixel(Rgba texel) {
    bytes.push_back(texel.b);
    bytes.push_back(texel.g);
    bytes.push_back(texel.r);
    // Alpha is written only at depth 32; any other depth stores three bytes per pixel.
    if (depth == 32) bytes.push_back(texel.a);
    return *this;
}

TgaBuilder& TgaBuilder::Run(int count, Rgba texel) {
    // The packet byte sets the top bit and stores count - 1, so a count of 5 gives 0x84.
    bytes.push_back((uint8_t)(128 | (count - 1)));
    return Pixel(texel);
}

TgaBuilder& TgaBuilder::Raw(const std::vector<Rgba>& texels) {
    // The packet byte is the texel count minus one with the top bit clear; three texels give 2.
    bytes.push_back((uint8_t)(texels.size() - 1));
    for (Rgba texel : texels) Pixel(texel);
    return *this;
}

TgaBuilder& TgaBuilder::Bytes(const ImageBytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

TgaBuilder& TgaBuilder::Cut(size_t count) {
    // Drops the last count bytes; count must not exceed the buffer size.
    bytes.resize(bytes.size() - count);
    return *this;
}

ImageBytes BmpBuilder::StoredRow(int y) const {
    ImageBytes row;
    // rows holds width values per row from top to bottom, so row y starts at index y * width.
    const uint32_t* values = rows.data() + (size_t)y * width;
    if (bits == 24) {
        for (int x = 0; x < width; ++x) {
            // Each 0xRRGGBB value is stored as blue, green, red.
            row.push_back((uint8_t)values[x]);
            row.push_back((uint8_t)(values[x] >> 8));
            row.push_back((uint8_t)(values[x] >> 16));
        }
    } else if (bits == 8) {
        for (int x = 0; x < width; ++x) row.push_back((uint8_t)values[x]);
    } else {
        // At 1, 2 or 4 bits, pixels fill each byte from its high bits down. At 4 bits, perByte is
        // 2: pixel 0 is shifted left by 4 and pixel 1 by 0, and a width of 5 needs (5 + 1) / 2 = 3
        // bytes.
        int perByte = 8 / bits;
        row.assign((size_t)(width + perByte - 1) / perByte, 0);
        for (int x = 0; x < width; ++x)
            row[x / perByte] |= (uint8_t)(values[x] << (8 - bits * (x % perByte + 1)));
    }
    // Rows are padded with zeros to a multiple of 4 bytes: 3 bytes become 4, and 9 become 12.
    row.resize((row.size() + 3) / 4 * 4, 0);
    return row;
}

ImageBytes BmpBuilder::Build() const {
    ImageBytes bytes(14 + infoSize, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    // These fields are written even when infoSize is below 40, because PutLE grows the buffer. In
    // that case the colour table starts after offset 30 rather than at 14 + infoSize.
    PutLE(bytes, 14, infoSize, 4);
    PutLE(bytes, 18, (uint32_t)width, 4);
    PutLE(bytes, 22, (uint32_t)height, 4);
    PutLE(bytes, 26, 1, 2);
    PutLE(bytes, 28, (uint32_t)bits, 2);
    for (Rgba colour : colours) {
        bytes.push_back(colour.b);
        bytes.push_back(colour.g);
        bytes.push_back(colour.r);
        bytes.push_back(0);
    }
    // The pixel-data offset is taken after the colour table is in place. With infoSize 40 and 2
    // colours it is 14 + 40 + 8 = 62.
    PutLE(bytes, 10, (uint32_t)bytes.size(), 4);
    // With no rows set, the file ends after the colour table.
    if (!rows.empty()) {
        // Rows are stored from the bottom row up, while StoredRow indexes them from the top.
        for (int y = height - 1; y >= 0; --y) {
            ImageBytes row = StoredRow(y);
            bytes.insert(bytes.end(), row.begin(), row.end());
        }
    }
    // The file size is written last, once every byte is in place.
    PutLE(bytes, 2, (uint32_t)bytes.size(), 4);
    return bytes;
}

IffBuilder::IffBuilder(std::string_view group, std::string_view form) {
    bytes.assign(group.begin(), group.end());
    // A zero placeholder size sits between the group and form ids; Build fills it in.
    AppendBE(bytes, 0, 4);
    bytes.insert(bytes.end(), form.begin(), form.end());
}

IffBuilder& IffBuilder::ChunkHeader(std::string_view id, uint32_t size) {
    bytes.insert(bytes.end(), id.begin(), id.end());
    AppendBE(bytes, size, 4);
    return *this;
}

IffBuilder& IffBuilder::Chunk(std::string_view id, const ImageBytes& data) {
    ChunkHeader(id, (uint32_t)data.size());
    bytes.insert(bytes.end(), data.begin(), data.end());
    // An odd-sized payload gets one zero pad byte that the stored size does not count. Five data
    // bytes store size 5 and take 6 bytes.
    if (data.size() % 2) bytes.push_back(0);
    return *this;
}

IffBuilder& IffBuilder::Bmhd(int width, int height, int planes, int compression, int masking) {
    // The header is 20 bytes: width and height big-endian at 0 and 2, planes at 8, masking at 9
    // and compression at 10. All other bytes stay zero.
    ImageBytes header(20, 0);
    PutBE(header, 0, (uint32_t)width, 2);
    PutBE(header, 2, (uint32_t)height, 2);
    header[8] = (uint8_t)planes;
    header[9] = (uint8_t)masking;
    header[10] = (uint8_t)compression;
    return Chunk("BMHD", header);
}

IffBuilder& IffBuilder::Cmap(const ImageBytes& rgb) {
    return Chunk("CMAP", rgb);
}

IffBuilder& IffBuilder::Bytes(const ImageBytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

ImageBytes IffBuilder::Build() const {
    ImageBytes file = bytes;
    // The group size counts every byte after the first 8 (id and size field), so a bare FORM/ILBM
    // builder gives 4. Build works on a copy, so the builder can still be extended afterwards.
    PutBE(file, 4, (uint32_t)(file.size() - 8), 4);
    return file;
}

ImageBytes IlbmRows(const std::vector<uint8_t>& pixels, int width, int height, int planes) {
    // Each plane row is padded to whole 16-bit words: a width of 20 gives 2 * 2 = 4 bytes.
    size_t planeBytes = 2 * (size_t)((width + 15) / 16);
    ImageBytes rows;
    for (int y = 0; y < height; ++y) {
        for (int p = 0; p < planes; ++p) {
            ImageBytes plane(planeBytes, 0);
            for (int x = 0; x < width; ++x)
                if (pixels[(size_t)y * width + x] >> p & 1)
                    plane[x / 8] |= (uint8_t)(0x80 >> x % 8);
            rows.insert(rows.end(), plane.begin(), plane.end());
        }
    }
    return rows;
}

ImageBytes ByteRun1(const ImageBytes& rows, size_t rowBytes) {
    ImageBytes packed;
    // Each row is packed on its own, so no run crosses a row boundary. rows.size() must be a
    // multiple of rowBytes.
    for (size_t start = 0; start < rows.size(); start += rowBytes) {
        size_t end = start + rowBytes, i = start;
        while (i < end) {
            size_t run = 1;
            while (i + run < end && run < 128 && rows[i + run] == rows[i]) ++run;
            if (run >= 2) {
                packed.push_back((uint8_t)(257 - run));
                packed.push_back(rows[i]);
                i += run;
                continue;
            }
            size_t literal = 1;
            // A literal grows until it reaches 128 bytes or the next two bytes are equal and could
            // start a run. For 1, 2, 3, 3 this gives 1, 1, 2 (a literal of two bytes) and then
            // 255, 3.
            while (i + literal < end && literal < 128 &&
                   !(i + literal + 1 < end && rows[i + literal] == rows[i + literal + 1]))
                ++literal;
            packed.push_back((uint8_t)(literal - 1));
            packed.insert(packed.end(), rows.begin() + (long)i, rows.begin() + (long)(i + literal));
            i += literal;
        }
    }
    return packed;
}

PcxBuilder::PcxBuilder(int width, int height, int bytesPerLine, int xmin, int ymin)
    : bytes(128, 0) {
    // Bytes 0 to 3 are fixed header values. Byte 2 is the encoding byte that PlainRows clears,
    // byte 65 is set to 1, and offset 66 holds bytesPerLine.
    bytes[0] = 10;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 8;
    PutLE(bytes, 4, (uint32_t)xmin, 2);
    PutLE(bytes, 6, (uint32_t)ymin, 2);
    // The header stores the last column and row, not the size: width 4 at xmin 0 stores 3.
    PutLE(bytes, 8, (uint32_t)(xmin + width - 1), 2);
    PutLE(bytes, 10, (uint32_t)(ymin + height - 1), 2);
    bytes[65] = 1;
    PutLE(bytes, 66, (uint32_t)bytesPerLine, 2);
}

PcxBuilder& PcxBuilder::Rows(const std::vector<uint8_t>& pixels, int width, int height,
                             int bytesPerLine, uint8_t padValue) {
    for (int y = 0; y < height; ++y) {
        // Each line starts as bytesPerLine pad bytes, and the first width of them are overwritten;
        // width must not exceed bytesPerLine.
        ImageBytes line((size_t)bytesPerLine, padValue);
        for (int x = 0; x < width; ++x) line[x] = pixels[(size_t)y * width + x];
        for (size_t i = 0; i < line.size();) {
            size_t run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
            // A run of 2 to 63 bytes gets a count byte of 0xC0 | run. A single byte with both top
            // bits set also gets one, because it would otherwise read as a count. So 5, 5, 5 packs
            // as 0xC3, 5, and a lone 0xC8 packs as 0xC1, 0xC8.
            if (run > 1 || (line[i] & 0xC0) == 0xC0) {
                bytes.push_back((uint8_t)(0xC0 | run));
            }
            bytes.push_back(line[i]);
            i += run;
        }
    }
    return *this;
}

PcxBuilder& PcxBuilder::PlainRows(const std::vector<uint8_t>& pixels, int width, int height,
                                  int bytesPerLine, uint8_t padValue) {
    // Clears the encoding byte set by the constructor; the lines are then copied with no count
    // bytes.
    bytes[2] = 0;
    for (int y = 0; y < height; ++y) {
        ImageBytes line((size_t)bytesPerLine, padValue);
        for (int x = 0; x < width; ++x) line[x] = pixels[(size_t)y * width + x];
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return *this;
}

PcxBuilder& PcxBuilder::Palette(const ImageBytes& rgb) {
    // The marker is appended wherever the rows end. The palette bytes follow as given, with no
    // check on their count.
    bytes.push_back(12);
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    return *this;
}

PcxBuilder& PcxBuilder::Bytes(const ImageBytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

DdsBuilder::DdsBuilder(int width, int height, int mipCount) : bytes(128, 0) {
    memcpy(bytes.data(), "DDS ", 4);
    PutLE(bytes, 4, 124, 4);
    // The size field at 4 is 124. The flags at 8 gain 0x20000 only when mipCount is nonzero.
    PutLE(bytes, 8, 0x1007 | (mipCount ? 0x20000 : 0), 4);
    PutLE(bytes, 12, (uint32_t)height, 4);
    PutLE(bytes, 16, (uint32_t)width, 4);
    PutLE(bytes, 28, (uint32_t)mipCount, 4);
    PutLE(bytes, 76, 32, 4);
    PutLE(bytes, 108, 0x1000, 4);
}

DdsBuilder& DdsBuilder::FourCC(std::string_view code) {
    PutLE(bytes, 80, 4, 4);
    // Exactly 4 bytes of code are copied, so code must be at least 4 characters long.
    memcpy(bytes.data() + 84, code.data(), 4);
    return *this;
}

DdsBuilder& DdsBuilder::Rgb(uint32_t flags, int bits, uint32_t red, uint32_t green, uint32_t blue,
                            uint32_t alpha) {
    // Rgb and FourCC both write the flags at offset 80, so whichever is called later wins.
    PutLE(bytes, 80, flags, 4);
    PutLE(bytes, 88, (uint32_t)bits, 4);
    PutLE(bytes, 92, red, 4);
    PutLE(bytes, 96, green, 4);
    PutLE(bytes, 100, blue, 4);
    PutLE(bytes, 104, alpha, 4);
    return *this;
}

DdsBuilder& DdsBuilder::Bytes(const ImageBytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

ImageBytes JpegBytes(int width, int height, int components, int colourSpace,
                     const std::vector<uint8_t>& samples, int quality, bool progressive) {
    jpeg_compress_struct encoder;
    jpeg_error_mgr error;
    encoder.err = jpeg_std_error(&error);
    jpeg_create_compress(&encoder);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The codec allocates the output and sets buffer and size when compression finishes. The
    // result copies those bytes, and the buffer is then released with free.
    jpeg_mem_dest(&encoder, &buffer, &size);
    encoder.image_width = (JDIMENSION)width;
    encoder.image_height = (JDIMENSION)height;
    encoder.input_components = components;
    encoder.in_color_space = (J_COLOR_SPACE)colourSpace;
    // Defaults must come after in_color_space is set, because jpeg_set_defaults chooses them from
    // it. The quality and the settings that follow then override those defaults.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, quality, TRUE);
    // Huffman tables fitted to the image keep the files small.
    encoder.optimize_coding = TRUE;
    if (progressive) jpeg_simple_progression(&encoder);
    jpeg_start_compress(&encoder, TRUE);
    // samples must hold width * components bytes for every row, and row y starts at y * rowBytes.
    size_t rowBytes = (size_t)width * components;
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW row = (JSAMPROW)samples.data() + encoder.next_scanline * rowBytes;
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    ImageBytes bytes(buffer, buffer + size);
    free(buffer);
    return bytes;
}
