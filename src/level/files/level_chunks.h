// The layout of the level file terrain.lvl, shared by its reader and its writer: the chunk
// identifiers, each chunk's payload size, and where each payload field lives in LEVEL_SETTINGS
// or OBJECT_INSTANCE.
//
// File: a 61-byte header (the 25-character signature, u32 version 4, the 32-byte level name),
// then chunks: u16 id, u32 payload length, payload; little-endian throughout. The level chunks
// come first, then 0x2100, then one group of chunks per instance, then the end chunk 0xEEEE.
#pragma once

#include <cstddef>
#include <cstdint>

#define LEVEL_FILE_SIGNATURE "Fellmoor Vistrel Project\n"
#define LEVEL_FILE_SIGNATURE_SIZE 25
#define LEVEL_FILE_VERSION 4
#define LEVEL_FILE_NAME_SIZE 32
#define LEVEL_FILE_HEADER_SIZE (LEVEL_FILE_SIGNATURE_SIZE + 4 + LEVEL_FILE_NAME_SIZE)
#define LEVEL_CHUNK_HEADER_SIZE 6

#define CHUNK_TILE_SCALE 0x1001
#define CHUNK_HEIGHT_SCALE 0x1002
#define CHUNK_VISIBILITY 0x1003
#define CHUNK_UNUSED_2 0x1004
#define CHUNK_BSP 0x0500
#define CHUNK_FOG 0x1005
#define CHUNK_UNUSED_1 0x1006
#define CHUNK_WATER 0x1007
#define CHUNK_SKY 0x1008
#define CHUNK_SKY_COLOURS 0x1010
#define CHUNK_WASH 0x1011
#define CHUNK_SKY_TEXTURE_SCALE 0x1012
#define CHUNK_TEXTURE_RANGES 0x1009
#define CHUNK_LENS_FLARE 0x1013
#define CHUNK_FLOAT_WAVE 0x1014
#define CHUNK_PACKAGES 0x2500
#define CHUNK_LEVEL_PROPERTIES 0x2600
#define CHUNK_OBJECTS 0x2100
#define CHUNK_IGNORED 0x2009 // accepted with a 4-byte payload, never written
#define CHUNK_INSTANCE 0x3110
#define CHUNK_INSTANCE_TYPE 0x3011
#define CHUNK_INSTANCE_NUMBER 0x3016
#define CHUNK_INSTANCE_EVENTS 0x3017
#define CHUNK_INSTANCE_FLAGS 0x3012
#define CHUNK_INSTANCE_VISIBILITY 0x3019
#define CHUNK_INSTANCE_PLACEMENT 0x3013
#define CHUNK_INSTANCE_LOD 0x3014
#define CHUNK_INSTANCE_PHYSICS 0x3015
#define CHUNK_INSTANCE_COLLISION 0x3018
#define CHUNK_PARAMETER_INTEGER 0x3020
#define CHUNK_PARAMETER_FLOAT 0x3021
#define CHUNK_PARAMETER_STRING 0x3022
#define CHUNK_PARAMETER_NODE 0x3023
#define CHUNK_END 0xEEEE

// The package chunk: a u32 count, then that many 32-byte names.
#define PACKAGE_NAME_SIZE 32

// One run of bytes copied between a payload and a record: size bytes at payloadOffset and at
// member, repeated `repeat` times with the two strides. Text fields are NUL-terminated on
// reading.
struct LEVEL_CHUNK_FIELD {
    uint16_t payloadOffset;
    uint16_t size;
    size_t member;
    bool text;
    uint8_t repeat;
    uint16_t payloadStride;
    uint16_t memberStride;
};

// Which record a chunk's fields live in.
#define CHUNK_OF_SETTINGS 0
#define CHUNK_OF_INSTANCE 1

// One chunk of fixed size.
struct LEVEL_CHUNK_LAYOUT {
    uint16_t id;
    uint32_t size;   // payload bytes the writer writes and the reader expects
    uint8_t record;  // CHUNK_OF_*
    uint32_t marker; // the u32 payload of a chunk without fields (0x2100 holds 0, 0x3110 4)
    const LEVEL_CHUNK_FIELD* fields;
    int32_t fieldCount;
};

// The fixed level chunks in write order (0x2100 last), then the chunks of an instance group in
// write order (0x3110 first).
extern const LEVEL_CHUNK_LAYOUT levelChunks[];
extern const int32_t levelChunkCount;
extern const LEVEL_CHUNK_LAYOUT instanceChunks[];
extern const int32_t instanceChunkCount;

// A parameter chunk: the 32-byte name, then valueSize bytes of the value, for parameters of one
// kind (PARAMETER_*). The name is written with at least one NUL after it.
#define PARAMETER_CHUNK_NAME_SIZE 32
// The largest payload of a parameter chunk (a string parameter's), which is also the largest of
// any chunk in an instance group.
#define INSTANCE_CHUNK_MAX_PAYLOAD 160
struct PARAMETER_CHUNK_LAYOUT {
    uint16_t id;
    uint32_t size;
    uint8_t kind;
    uint16_t valueSize; // bytes of the value in the chunk
    uint16_t slotSize;  // bytes of the value in the instance's parameter block
};

extern const PARAMETER_CHUNK_LAYOUT parameterChunks[4];

// The layout of a chunk id among the fixed chunks (level or instance), or null.
const LEVEL_CHUNK_LAYOUT* FindChunkLayout(uint16_t id);
// The layout of a parameter chunk id or of a parameter kind, or null.
const PARAMETER_CHUNK_LAYOUT* FindParameterChunk(uint16_t id);
const PARAMETER_CHUNK_LAYOUT* FindParameterKind(int kind);
// Copies a record's fields into a payload of the layout's size.
void PackChunk(const LEVEL_CHUNK_LAYOUT& layout, const void* record, uint8_t* payload);
// Copies the fields that lie wholly within the first `length` payload bytes into the record;
// the other fields keep their values.
void UnpackChunk(const LEVEL_CHUNK_LAYOUT& layout, const uint8_t* payload, uint32_t length,
                 void* record);
