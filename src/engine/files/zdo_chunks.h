// The chunks of a ZDO object file, shared by the reader and the writer. A chunk is a u16 id, a
// u32 length that counts the chunk's own 6-byte header, and the payload; the file is one
// ZD_ZDO_FILE chunk whose payload is the top-level chunks.
#pragma once

#include <cstdint>

// Bytes of a chunk header: the id and the length.
constexpr int ZD_ZDO_HEADER_SIZE = 6;
// Longest string of the format, its NUL included.
constexpr int ZD_ZDO_MAX_STRING = 80;
// The version the writer stores in ZD_ZDO_VERSION; the reader ignores it.
constexpr float ZD_ZDO_FORMAT_VERSION = 2.5f;

// The whole file.
constexpr uint16_t ZD_ZDO_FILE = 0x0303;

// Top-level chunks.
constexpr uint16_t ZD_ZDO_VERSION = 0x0000;         // f32
constexpr uint16_t ZD_ZDO_OBJECT_NAME = 0x0100;     // string
constexpr uint16_t ZD_ZDO_OBJECT_VALUE = 0x0101;    // u32, stored as 0 and ignored
constexpr uint16_t ZD_ZDO_TEXTURE_NAMES = 0x2010;   // i16 count, then the file names
constexpr uint16_t ZD_ZDO_COLOUR_KEYS = 0x2011;     // i16 count, then one byte per texture
constexpr uint16_t ZD_ZDO_TEXTURE_STAGES = 0x2012;  // the same, stage per texture
constexpr uint16_t ZD_ZDO_TEXTURE_FORMATS = 0x2013; // the same, engine texture format
constexpr uint16_t ZD_ZDO_MULTI_TEXTURE = 0x2014;   // the same, multitexture flag
constexpr uint16_t ZD_ZDO_MATERIALS = 0x2100;       // material sub-chunks
constexpr uint16_t ZD_ZDO_SEGMENTS = 0x1000;        // u32 segment count, then segment sub-chunks
constexpr uint16_t ZD_ZDO_CAMERA = 0x3000;          // camera record, then its keys
constexpr uint16_t ZD_ZDO_OBJECT_BOX = 0x3010;      // the object's box
constexpr uint16_t ZD_ZDO_VERTEX_SHADERS_OLDER = 0x3100; // read only: no format or declaration
constexpr uint16_t ZD_ZDO_VERTEX_SHADERS = 0x3101;
constexpr uint16_t ZD_ZDO_PIXEL_SHADERS = 0x3200;

// Material sub-chunks: one material is a run of them closed by ZD_ZDO_MATERIAL_END.
constexpr uint16_t ZD_ZDO_MATERIAL_NAME = 0x2101;           // string
constexpr uint16_t ZD_ZDO_MATERIAL_SHADING_TYPE = 0x2102;   // u32
constexpr uint16_t ZD_ZDO_MATERIAL_TEXTURE = 0x2103;        // u32 texture of stage 0
constexpr uint16_t ZD_ZDO_MATERIAL_TOOL_BYTE = 0x2104;      // u8
constexpr uint16_t ZD_ZDO_MATERIAL_TOOL_VALUE = 0x2105;     // u32
constexpr uint16_t ZD_ZDO_MATERIAL_SKIPPED = 0x2106;        // read only, skipped
constexpr uint16_t ZD_ZDO_MATERIAL_ENV_MAP = 0x2107;        // u8 flag, u8 axis of stage 0
constexpr uint16_t ZD_ZDO_MATERIAL_UNUSED = 0x2108;         // zeros, skipped
constexpr uint16_t ZD_ZDO_MATERIAL_COLOUR = 0x2109;         // 4 x f32
constexpr uint16_t ZD_ZDO_MATERIAL_STAGE_COUNT = 0x2110;    // u32
constexpr uint16_t ZD_ZDO_MATERIAL_STAGE_TEXTURES = 0x2111; // 7 x u32, stages 1 to 7
constexpr uint16_t ZD_ZDO_MATERIAL_STAGE_ENV_MAPS = 0x2112; // 7 x (u8 flag, u8 axis)
constexpr uint16_t ZD_ZDO_MATERIAL_BUMP = 0x2113;           // scale, then the 2 x 2 matrix
constexpr uint16_t ZD_ZDO_MATERIAL_SPECULAR = 0x2114;       // colour, then power
constexpr uint16_t ZD_ZDO_MATERIAL_TWO_SIDED = 0x2115;      // u8
constexpr uint16_t ZD_ZDO_MATERIAL_VERTEX_SHADER = 0x2116;  // string, empty for none
constexpr uint16_t ZD_ZDO_MATERIAL_PIXEL_SHADER = 0x2117;   // string, empty for none
constexpr uint16_t ZD_ZDO_MATERIAL_END = 0x2199;            // no payload

// Segment sub-chunks: ZD_ZDO_SEGMENT starts the next segment, the others belong to it.
constexpr uint16_t ZD_ZDO_SEGMENT = 0x1010;          // string: segment name
constexpr uint16_t ZD_ZDO_SEGMENT_FLAGS = 0x1020;    // u32
constexpr uint16_t ZD_ZDO_SEGMENT_BOX = 0x1022;      // the segment's box
constexpr uint16_t ZD_ZDO_VERTICES = 0x1030;         // u32 count, then vertex records
constexpr uint16_t ZD_ZDO_FACES = 0x1040;            // u32 count, then face records
constexpr uint16_t ZD_ZDO_EXTRA_UVS = 0x4000;        // u32 set count, then per set a record a face
constexpr uint16_t ZD_ZDO_TNL_GROUPS_OLDER = 0x1050; // read only
constexpr uint16_t ZD_ZDO_TNL_GROUPS = 0x1051;
constexpr uint16_t ZD_ZDO_LOD_TABLES = 0x1060;
constexpr uint16_t ZD_ZDO_PIVOT = 0x1F00;         // 3 x f32
constexpr uint16_t ZD_ZDO_LOCAL_MATRIX = 0x1F10;  // 16 x f32
constexpr uint16_t ZD_ZDO_ROTATION_KEYS = 0x1F20; // u32 count, then rotation-key records
constexpr uint16_t ZD_ZDO_POSITION_KEYS = 0x1F30; // u32 count, then vector-key records
constexpr uint16_t ZD_ZDO_SCALE_KEYS = 0x1F40;    // the same
constexpr uint16_t ZD_ZDO_SEGMENT_LINKS = 0x1F50; // child, sibling, parent: 3 x i32, -1 none

// Sizes of the fixed records, in bytes.
constexpr int ZD_ZDO_VERTEX_RECORD = 18;
constexpr int ZD_ZDO_FACE_RECORD = 61;
constexpr int ZD_ZDO_EXTRA_UV_RECORD = 24;
constexpr int ZD_ZDO_ROTATION_KEY_RECORD = 122;
constexpr int ZD_ZDO_VECTOR_KEY_RECORD = 102;
constexpr int ZD_ZDO_CAMERA_RECORD = 113;
constexpr int ZD_ZDO_CAMERA_KEY_RECORD = 58;
constexpr int ZD_ZDO_SHADER_CONSTANT_RECORD = 24;
// A box (object or segment): 61 floats.
constexpr int ZD_ZDO_BOX_FLOATS = 61;
// The unused material sub-chunk's payload.
constexpr int ZD_ZDO_MATERIAL_UNUSED_BYTES = 13;

// What each chunk holds, as the reader names a damaged chunk and the writer one it will not write.
struct ZD_ZDO_CHUNK_NAME {
    uint16_t id;
    const char* what;
};
inline constexpr ZD_ZDO_CHUNK_NAME ZD_ZDO_CHUNK_NAMES[] = {
    {ZD_ZDO_OBJECT_NAME, "object name"},
    {ZD_ZDO_TEXTURE_NAMES, "texture names"},
    {ZD_ZDO_COLOUR_KEYS, "texture colour keys"},
    {ZD_ZDO_TEXTURE_STAGES, "texture stages"},
    {ZD_ZDO_TEXTURE_FORMATS, "texture formats"},
    {ZD_ZDO_MULTI_TEXTURE, "texture multitexturing flags"},
    {ZD_ZDO_MATERIALS, "materials"},
    {ZD_ZDO_SEGMENTS, "segments"},
    {ZD_ZDO_CAMERA, "camera"},
    {ZD_ZDO_OBJECT_BOX, "object box"},
    {ZD_ZDO_VERTEX_SHADERS_OLDER, "vertex shaders"},
    {ZD_ZDO_VERTEX_SHADERS, "vertex shaders"},
    {ZD_ZDO_PIXEL_SHADERS, "pixel shaders"},
    {ZD_ZDO_SEGMENT, "segment"},
    {ZD_ZDO_SEGMENT_FLAGS, "segment flags"},
    {ZD_ZDO_SEGMENT_BOX, "segment box"},
    {ZD_ZDO_VERTICES, "vertices"},
    {ZD_ZDO_FACES, "faces"},
    {ZD_ZDO_EXTRA_UVS, "extra texture coordinates"},
    {ZD_ZDO_TNL_GROUPS_OLDER, "hardware vertex groups"},
    {ZD_ZDO_TNL_GROUPS, "hardware vertex groups"},
    {ZD_ZDO_LOD_TABLES, "level-of-detail tables"},
    {ZD_ZDO_PIVOT, "pivot"},
    {ZD_ZDO_LOCAL_MATRIX, "local matrix"},
    {ZD_ZDO_ROTATION_KEYS, "rotation keys"},
    {ZD_ZDO_POSITION_KEYS, "position keys"},
    {ZD_ZDO_SCALE_KEYS, "scale keys"},
    {ZD_ZDO_SEGMENT_LINKS, "segment hierarchy"},
    {ZD_ZDO_MATERIAL_NAME, "material name"},
};

// The name of a chunk for a message; "unknown" for an id the format does not have.
constexpr const char* ZD_ZDOChunkWhat(uint16_t id) {
    for (const ZD_ZDO_CHUNK_NAME& n : ZD_ZDO_CHUNK_NAMES)
        if (n.id == id) return n.what;
    return "unknown";
}
