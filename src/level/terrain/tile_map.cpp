// Reading and writing the tile map.
#include "level/terrain/tile_map.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/files/byte_fields.h"
#include "engine/files/memfile.h"
#include "platform/win32/replacement_file.h"

namespace {

// Copies the text into the caller's buffer when one is given, cut by snprintf to messageSize - 1
// characters, and logs it either way, so every failure of ReadTileMap reaches the log even without
// a buffer.
void Report(char* message, size_t messageSize, const char* text) {
    if (message && messageSize > 0) snprintf(message, messageSize, "%s", text);
    ZD_ErrorLog(text, nullptr);
}

} // namespace

uint16_t* ReadTileMap(int slot, const char* fileName, char* message, size_t messageSize) {
    if (slot < 0 || slot >= TILE_MAP_SLOTS || !fileName) return nullptr;
    ZD_MEMFILE* file = ZD_MemFileOpen(fileName);
    if (!file) {
        char text[300];
        snprintf(text, sizeof text, "Cannot open %s", fileName);
        Report(message, messageSize, text);
        return nullptr;
    }
    // Zero-filled so that a short read leaves zeros, not stale bytes, in the fields decoded below;
    // headerBytes tells how many bytes are real.
    uint8_t header[TILE_MAP_HEADER_SIZE] = {};
    const int32_t headerBytes = ZD_MemFileRead(header, 1, TILE_MAP_HEADER_SIZE, file);
    char text[400];
    const int16_t magic = (int16_t)ZD_GetU16LE(header);
    // A file of 0 or 1 bytes fails here, since its magic is only the zero fill.
    if (headerBytes < 2 || (uint16_t)magic != TILE_MAP_MAGIC) {
        // Maps of the versions before 5.0 carry the magic numbers just below it.
        if ((uint16_t)magic > 0x230B && (uint16_t)magic < TILE_MAP_MAGIC)
            snprintf(
                text, sizeof text,
                "%s: Invalid map header: %i\nThis is an earlier JMX map file (not 5.0). Please "
                "use the map converter to\nconvert it to 5.0 format.\n",
                fileName, magic);
        else
            snprintf(text, sizeof text, "%s: Invalid map header: %i\n", fileName, magic);
        Report(message, messageSize, text);
        ZD_MemFileClose(file);
        return nullptr;
    }
    const int16_t columns = (int16_t)ZD_GetU16LE(header + 2);
    const int16_t rows = (int16_t)ZD_GetU16LE(header + 4);
    // The slot takes the dimensions before they are checked, so a rejected map still leaves what
    // its header held (for example 0 x 5), and WriteTileMap then refuses that slot.
    tileMapSizes[slot].columns = columns;
    tileMapSizes[slot].rows = rows;
    // A file of 2 to 5 bytes gets here with zero-filled dimensions and is rejected.
    if (headerBytes < TILE_MAP_HEADER_SIZE || columns <= 0 || rows <= 0) {
        snprintf(text, sizeof text, "%s: the map is %i x %i cells", fileName, columns, rows);
        Report(message, messageSize, text);
        ZD_MemFileClose(file);
        return nullptr;
    }
    // The file must hold the whole array before any of it is allocated.
    const long long bytes = 2LL * columns * rows;
    // Both dimensions are at most 32767, so the product fits in 64 bits; a 300 x 200 map needs
    // 120000 bytes after the 6-byte header.
    if ((long long)file->size - file->position < bytes) {
        snprintf(text, sizeof text, "%s ends inside its %i x %i tiles", fileName, columns, rows);
        Report(message, messageSize, text);
        ZD_MemFileClose(file);
        return nullptr;
    }
    uint16_t* tiles = (uint16_t*)ZD_MALLOC(bytes);
    if (!tiles) {
        snprintf(text, sizeof text, "%s: out of memory for %i x %i tiles", fileName, columns, rows);
        Report(message, messageSize, text);
        ZD_MemFileClose(file);
        return nullptr;
    }
    // The test above guarantees that enough bytes remain for the whole array.
    ZD_MemFileRead(tiles, 1, (int32_t)bytes, file);
    ZD_MemFileClose(file);
    // The caller owns the array, which comes from the tracked allocator.
    return tiles;
}

int WriteTileMap(int slot, const char* fileName, const uint16_t* tiles, const uint16_t* attributes,
                 const uint8_t* records, int recordCount) {
    // The cap of 0xFFFE keeps the stored count, recordCount + 1, within 16 bits.
    if (slot < 0 || slot >= TILE_MAP_SLOTS || !fileName || !tiles || recordCount < 0 ||
        recordCount > 0xFFFE || (recordCount > 0 && !records))
        return 0;
    const TILE_MAP_SIZE size = tileMapSizes[slot];
    if (size.columns <= 0 || size.rows <= 0) return 0;
    // The tiles array must hold this many values, taken from the slot's dimensions rather than
    // passed in.
    const size_t count = (size_t)size.columns * (size_t)size.rows;
    std::vector<uint8_t> bytes;
    // Sized exactly: for 300 x 200 with no records, 6 + 120000 + 512 + 2 bytes.
    bytes.reserve(TILE_MAP_HEADER_SIZE + 2 * count + 2 * TILE_MAP_ATTRIBUTES + 2 +
                  TILE_MAP_RECORD_SIZE * (size_t)recordCount);
    ZD_PutU16LE(bytes, TILE_MAP_MAGIC);
    ZD_PutU16LE(bytes, (uint16_t)size.columns);
    ZD_PutU16LE(bytes, (uint16_t)size.rows);
    for (size_t i = 0; i < count; ++i) ZD_PutU16LE(bytes, tiles[i]);
    for (int i = 0; i < TILE_MAP_ATTRIBUTES; ++i)
        ZD_PutU16LE(bytes, attributes ? attributes[i] : 0);
    // A map with no records stores 1.
    ZD_PutU16LE(bytes, (uint16_t)(recordCount + 1));
    if (recordCount > 0)
        bytes.insert(bytes.end(), records, records + (size_t)recordCount * TILE_MAP_RECORD_SIZE);

    // The whole file is built in memory before the target is opened, so only the write itself can
    // fail part way, and abandoning it leaves the old file in place.
    ZdReplacement out;
    if (!ZdReplacementOpen(&out, fileName)) return 0;
    if (!ZdReplacementWrite(&out, bytes.data(), bytes.size())) {
        ZdReplacementAbandon(&out);
        return 0;
    }
    return ZdReplacementCommit(&out) ? 1 : 0;
}
