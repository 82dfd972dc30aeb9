// JPEG files through libjpeg.
#include "engine/images/jpeg_files.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <jerror.h>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/images/image_decoding.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"

// The codec interface the engine is written against; the record sizes are this build's own.
#define ZD_JPEG_INTERFACE_VERSION 62

namespace {

// The codec's messages (warnings such as a file that ends early) go into the log.
void LogJpegMessage(j_common_ptr codec) {
    if (!zdSettings.verbose) return;
    char text[JMSG_LENGTH_MAX];
    codec->err->format_message(codec, text);
    ZD_Log("%s", text);
}

// The standard error handler with the engine's exit and message output.
jpeg_error_mgr* InstallErrorHandler(ZD_JPEG_ERROR* error) {
    jpeg_error_mgr* handler = jpeg_std_error(&error->pub);
    handler->error_exit = ZD_JpegErrorExit;
    handler->output_message = LogJpegMessage;
    return handler;
}

void TermSource(j_decompress_ptr) {}

// Decodes the rows of a started decoder into rgba, 3 or 1 components per decoded pixel.
void DecodeRows(jpeg_decompress_struct* decoder, JSAMPLE* row, uint8_t* rgba) {
    JDIMENSION width = decoder->output_width;
    int components = decoder->output_components;
    while (decoder->output_scanline < decoder->output_height) {
        uint8_t* out = rgba + (size_t)decoder->output_scanline * width * 4;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(decoder, rows, 1) != 1) break;
        for (JDIMENSION x = 0; x < width; ++x, out += 4) {
            const JSAMPLE* in = row + (size_t)x * components;
            out[0] = in[0];
            out[1] = in[components == 3 ? 1 : 0];
            out[2] = in[components == 3 ? 2 : 0];
            out[3] = 255;
        }
    }
}

} // namespace

void ZD_JpegErrorExit(j_common_ptr codec) {
    if (zdSettings.verbose) {
        char text[JMSG_LENGTH_MAX];
        codec->err->format_message(codec, text);
        ZD_Log(codec->is_decompressor ? "Error reading jpeg file: %s"
                                      : "Error writing jpeg file: %s",
               text);
    }
    longjmp(((ZD_JPEG_ERROR*)codec->err)->failed, 1);
}

void ZD_JpegMemorySource(j_decompress_ptr decoder, ZD_MEMFILE* file) {
    if (!decoder->src) {
        ZD_JPEG_SOURCE* source = (ZD_JPEG_SOURCE*)(*decoder->mem->alloc_small)(
            (j_common_ptr)decoder, JPOOL_PERMANENT, sizeof(ZD_JPEG_SOURCE));
        source->buffer = (JOCTET*)(*decoder->mem->alloc_small)(
            (j_common_ptr)decoder, JPOOL_PERMANENT, ZD_JPEG_INPUT_BUFFER_SIZE);
        decoder->src = &source->pub;
    }
    ZD_JPEG_SOURCE* source = (ZD_JPEG_SOURCE*)decoder->src;
    source->pub.init_source = ZD_JpegInitSource;
    source->pub.fill_input_buffer = ZD_JpegFillInput;
    source->pub.skip_input_data = ZD_JpegSkipInput;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->file = file;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
}

void ZD_JpegInitSource(j_decompress_ptr decoder) {
    ((ZD_JPEG_SOURCE*)decoder->src)->startOfFile = TRUE;
}

boolean ZD_JpegFillInput(j_decompress_ptr decoder) {
    ZD_JPEG_SOURCE* source = (ZD_JPEG_SOURCE*)decoder->src;
    int32_t count = ZD_MemFileRead(source->buffer, 1, ZD_JPEG_INPUT_BUFFER_SIZE, source->file);
    if (count <= 0) {
        if (source->startOfFile) ERREXIT(decoder, JERR_INPUT_EMPTY);
        WARNMS(decoder, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets the decoder finish what it has.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = (size_t)count;
    source->startOfFile = FALSE;
    return TRUE;
}

void ZD_JpegSkipInput(j_decompress_ptr decoder, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = decoder->src;
    while (count > (long)source->bytes_in_buffer) {
        count -= (long)source->bytes_in_buffer;
        ZD_JpegFillInput(decoder);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= (size_t)count;
}

uint8_t* ZD_DecodeJPG(ZD_MEMFILE* file, int* width, int* height) {
    if (!file) return nullptr;
    jpeg_decompress_struct decoder;
    ZD_JPEG_ERROR error;
    decoder.err = InstallErrorHandler(&error);
    // Set before the jump point: a failure anywhere below comes back here with them as they
    // were last stored.
    uint8_t* volatile rgba = nullptr;
    JSAMPLE* volatile row = nullptr;
    if (setjmp(error.failed)) {
        jpeg_destroy_decompress(&decoder);
        if (row) ZD_FREE(row);
        if (rgba) ZD_FREE(rgba);
        return nullptr;
    }
    jpeg_CreateDecompress(&decoder, ZD_JPEG_INTERFACE_VERSION, sizeof decoder);
    ZD_JpegMemorySource(&decoder, file);
    jpeg_read_header(&decoder, TRUE);
    if (!ZD_ImageSidesValid(decoder.image_width, decoder.image_height)) longjmp(error.failed, 1);
    // Grey images are widened to RGB by the codec; colour spaces it cannot turn into RGB fail.
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    if (decoder.output_components != 3 ||
        !ZD_ImageSidesValid(decoder.output_width, decoder.output_height))
        longjmp(error.failed, 1);
    rgba = ZD_AllocImagePixels(decoder.output_width, decoder.output_height, 4);
    row = rgba ? (JSAMPLE*)ZD_MALLOC((size_t)decoder.output_width * 3) : nullptr;
    if (!row) longjmp(error.failed, 1);
    DecodeRows(&decoder, row, rgba);
    if (width) *width = (int)decoder.output_width;
    if (height) *height = (int)decoder.output_height;
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    ZD_FREE(row);
    return rgba;
}

uint8_t* ZD_LoadJPG(const char* name, int* width, int* height) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) return nullptr;
    uint8_t* rgba = ZD_DecodeJPG(file, width, height);
    ZD_MemFileClose(file);
    return rgba;
}

int ZD_SaveJPG(const char* name, int quality, const uint8_t* rgba, int width, int height) {
    if (!name || !rgba || width < 1 || height < 1 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION)
        return 0;
    size_t rowBytes = (size_t)width * 3;
    JSAMPLE* rgb = (JSAMPLE*)malloc(rowBytes * (size_t)height);
    if (!rgb) return 0;
    for (size_t i = 0; i < (size_t)width * (size_t)height; ++i)
        memcpy(rgb + 3 * i, rgba + 4 * i, 3);

    // Written beside the old file and renamed over it, so a failed save keeps the old image.
    // Opened before the jump point: nothing below changes the record until the commit.
    ZdReplacement replacement;
    if (!ZdReplacementOpen(&replacement, name)) {
        if (zdSettings.verbose) ZD_Log("can't open %s", name);
        free(rgb);
        return 0;
    }
    jpeg_compress_struct encoder;
    ZD_JPEG_ERROR error;
    encoder.err = InstallErrorHandler(&error);
    if (setjmp(error.failed)) {
        jpeg_destroy_compress(&encoder);
        ZdReplacementAbandon(&replacement);
        free(rgb);
        return 0;
    }
    jpeg_CreateCompress(&encoder, ZD_JPEG_INTERFACE_VERSION, sizeof encoder);
    jpeg_stdio_dest(&encoder, replacement.file);
    encoder.image_width = (JDIMENSION)width;
    encoder.image_height = (JDIMENSION)height;
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, quality, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW rows[1] = {rgb + encoder.next_scanline * rowBytes};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    // Finishing flushes the codec's buffer and fails on a write error.
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    free(rgb);
    return ZdReplacementCommit(&replacement) ? 1 : 0;
}

int ZD_FileExists(const char* name) {
    FILE* file = ZdFileOpen(name, "rb");
    if (!file) return 0;
    // Only a file counts: a folder opens for reading here but not where the names come from.
    struct stat st;
    bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    fclose(file);
    return regular ? 1 : 0;
}
