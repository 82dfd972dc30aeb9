// JPEG files: decoding through the engine's memory files into RGBA buffers, baseline encoding of
// RGBA buffers, and the existence probe for optional files. The codec is libjpeg (interface
// version 62).
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "engine/files/memfile.h"

// Bytes the data source reads from its memory file at a time.
#define ZD_JPEG_INPUT_BUFFER_SIZE 4096

// The codec's error handler, extended with the place a failed decode or encode returns to.
struct ZD_JPEG_ERROR {
    jpeg_error_mgr pub;
    jmp_buf failed;
};

// The engine's data source: the library's source manager feeding from a memory file.
struct ZD_JPEG_SOURCE {
    jpeg_source_mgr pub;
    ZD_MEMFILE* file;
    JOCTET* buffer;      // ZD_JPEG_INPUT_BUFFER_SIZE bytes
    boolean startOfFile; // nothing has been read yet
};

// Decodes a JPEG from the position of an open memory file into a new tracked RGBA buffer (alpha
// 255; grey images come out as grey RGB). Null for an empty file, a header or data the codec
// rejects, or a colour space it cannot turn into RGB. A file that ends inside its image data is
// not damaged in that sense: like an image viewer showing a download cut short, it gives the
// picture at the header's size, the rows the data held and the rest grey, after the codec's
// warning in the log.
uint8_t* ZD_DecodeJPG(ZD_MEMFILE* file, int* width, int* height);
// Reads a JPEG file (or library entry) into a new RGBA buffer as ZD_DecodeJPG does; null when it
// cannot be opened or decoded.
uint8_t* ZD_LoadJPG(const char* name, int* width, int* height);
// Error exit of the codec: returns to the failing decode or encode, which then fails cleanly.
[[noreturn]] void ZD_JpegErrorExit(j_common_ptr codec);
// Writes an RGBA buffer as a baseline JPEG of quality 0..100 (alpha is dropped), through a
// temporary file renamed over name. 1 on success, 0 on any failure (the old file is kept).
int ZD_SaveJPG(const char* name, int quality, const uint8_t* rgba, int width, int height);
// 1 when the named file exists on disk and can be opened for reading (library entries do not
// count), else 0.
int ZD_FileExists(const char* name);

// Installs the engine data source on a decoder: it reads the memory file.
void ZD_JpegMemorySource(j_decompress_ptr decoder, ZD_MEMFILE* file);
// The data source's routines, called by the codec.
void ZD_JpegInitSource(j_decompress_ptr decoder);
boolean ZD_JpegFillInput(j_decompress_ptr decoder);
void ZD_JpegSkipInput(j_decompress_ptr decoder, long count);
