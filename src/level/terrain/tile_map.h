// The tile map map1.jmm: one 16-bit material number per height-map cell, in the layout of the
// maker's older map format (version 5.0), of which only the header and the tile array are read.
//
// Layout (little-endian): u16 magic 0x230F, i16 columns, i16 rows, columns x rows u16 tile
// values row by row, a table of 256 u16 tile attributes, u16 record count + 1, then the records
// of 7 bytes each.
#pragma once

#include <cstddef>
#include <cstdint>

#define TILE_MAP_MAGIC 0x230F
#define TILE_MAP_HEADER_SIZE 6
#define TILE_MAP_ATTRIBUTES 256
#define TILE_MAP_RECORD_SIZE 7
// Map slots of the dimension table; the engine uses slot 0.
#define TILE_MAP_SLOTS 8

// Columns and rows of one map slot: what the last read found, or what the next write stores.
struct TILE_MAP_SIZE {
    int16_t columns;
    int16_t rows;
};

extern TILE_MAP_SIZE (&tileMapSizes)[TILE_MAP_SLOTS];

// Reads the tile map (an entry of the current library while one is open) into a new tracked
// array of columns x rows values and stores its dimensions under the slot. Null, with the reason
// in `message`, when the file cannot be opened, its magic is not the 5.0 map's, its dimensions
// are not positive, its tile array is cut short or memory runs out.
uint16_t* ReadTileMap(int slot, const char* fileName, char* message = nullptr,
                      size_t messageSize = 0);
// Writes a tile map of the slot's dimensions: the tile values, the attribute table (256 values,
// zeros when null), record count + 1 and the records. The file is replaced only when every write
// succeeded; 1 then, else 0 (also for a slot without dimensions or missing tile values).
int WriteTileMap(int slot, const char* fileName, const uint16_t* tiles, const uint16_t* attributes,
                 const uint8_t* records, int recordCount);
