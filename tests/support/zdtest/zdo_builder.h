// Builds ZDO object files in code: a description of the object (textures, materials, shaders,
// segments with geometry, keys, hierarchy and detail tables, hardware-path groups, a camera)
// written in the order the object writer uses, plus a chunk writer and patch helpers for files
// that are deliberately damaged or laid out differently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Little-endian chunk writer. Begin opens a chunk whose length End fills in.
struct ZdoWriter {
    std::vector<uint8_t> bytes;
    std::vector<size_t> open; // offsets of the open chunks' headers

    ZdoWriter& Begin(uint16_t id);
    ZdoWriter& End();
    // A whole chunk with a payload as given.
    ZdoWriter& Chunk(uint16_t id, const std::vector<uint8_t>& payload);
    ZdoWriter& U8(uint8_t v);
    ZdoWriter& U16(uint16_t v);
    ZdoWriter& U32(uint32_t v);
    ZdoWriter& I32(int32_t v) { return U32((uint32_t)v); }
    ZdoWriter& I16(int16_t v) { return U16((uint16_t)v); }
    ZdoWriter& F32(float v);
    ZdoWriter& Floats(const float* v, int n);
    // The text and its terminating NUL.
    ZdoWriter& String(const std::string& text);
    ZdoWriter& Raw(const std::vector<uint8_t>& data);
};

struct ZdoTexture {
    std::string name;
    uint8_t colourKey = 0;
    uint8_t stage = 0;
    uint8_t format = 255;
    uint8_t multiTexture = 0;
};

struct ZdoMaterial {
    std::string name;
    uint32_t type = 1;
    uint32_t textures[8] = {}; // file texture indices, stage 0 first
    uint8_t toolByte = 0;
    uint32_t toolValue = 0;
    uint8_t envMap[8] = {};
    uint8_t envAxis[8] = {};
    float colour[4] = {255, 255, 255, 255};
    uint32_t stageCount = 1;
    float bump[5] = {};     // luminance scale, then matrix 00, 01, 10, 11
    float specular[5] = {}; // red, green, blue, alpha, power
    uint8_t twoSided = 0;
    std::string vertexShader;
    std::string pixelShader;
    // Sub-chunk ids left out (the reader then keeps the previous material's value).
    std::vector<uint16_t> omit;
};

struct ZdoShaderConstant {
    int32_t reg = 0;
    int32_t type = 0;
    float value[4] = {};
};

struct ZdoVertexShader {
    std::string name;
    uint32_t flags = 0;
    std::string source; // stored with its NUL
    std::string format;
    std::string declaration;
    std::vector<ZdoShaderConstant> constants;
};

struct ZdoPixelShader {
    std::string name;
    uint32_t number = 0;
    std::string source;
    std::vector<ZdoShaderConstant> constants;
};

struct ZdoVertex {
    float x = 0, y = 0, z = 0;
    int16_t normal[3] = {0, 0, 1024};
};

struct ZdoFace {
    uint16_t material = 0;
    uint16_t material2 = 0;
    uint32_t corner[3] = {0, 1, 2};
    float u[3] = {};
    float v[3] = {};
    uint32_t colour[3] = {};
    int16_t normal[3] = {0, 0, 1024};
    uint8_t flags = 0;
    uint16_t extra = 0;
};

struct ZdoVectorKey {
    int32_t frame = 0;
    uint16_t flags = 0;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
    float value[3] = {};
};

struct ZdoRotationKey {
    int32_t frame = 0;
    uint16_t flags = 0;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
    float delta[4] = {0, 0, 0, 1};
    float matrix[16] = {};
    float absolute[4] = {0, 0, 0, 1};
};

struct ZdoTnlNode {
    uint32_t fvf = 0x112; // position, normal, one coordinate pair
    uint32_t stride = 32;
    uint32_t vertexCount = 0; // written as given; the arrays below are written whole
    std::vector<int32_t> segmentVertex;
    std::vector<uint8_t> vertexData;
    std::vector<uint16_t> indices;
};

struct ZdoTnlGroup {
    uint32_t material = 0;
    std::vector<ZdoTnlNode> nodes;
};

struct ZdoTnl {
    bool older = false; // chunk 0x1050: no ordered flag, no segment-vertex arrays
    std::vector<int32_t> collapseMap;
    std::vector<int32_t> collapseOrder;
    uint32_t ordered = 0;
    std::vector<ZdoTnlGroup> groups;
};

struct ZdoSegment {
    std::string name = "seg";
    uint32_t flags = 0;
    std::vector<ZdoVertex> vertices;
    std::vector<ZdoFace> faces;
    bool geometry = true;                    // write 0x1030, 0x1040 and 0x4000
    std::vector<std::vector<float>> extraUV; // per set, six floats per face
    bool hasTnl = false;
    ZdoTnl tnl;
    float pivot[3] = {};
    float local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<ZdoRotationKey> rotationKeys;
    std::vector<ZdoVectorKey> positionKeys;
    std::vector<ZdoVectorKey> scaleKeys;
    int32_t child = -1, sibling = -1, parent = -1;
    std::vector<int32_t> collapseMap;
    std::vector<int32_t> collapseOrder;
    uint32_t lodValue = 0;
    float box[61] = {};
    // Further sub-chunks written after the segment's own: {id, payload}.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> extraChunks;
};

struct ZdoCameraKey {
    int32_t frame = 0;
    uint16_t flags = 0;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
    float position[3] = {};
    float target[3] = {};
    float roll = 0;
    float fov = 0;
};

struct ZdoCamera {
    float position[3] = {0, 0, -100};
    float target[3] = {};
    float roll = 0;
    float targetDistance = 100;
    float up[3] = {0, 1, 0};
    float direction[3] = {0, 0, 1};
    float angles[3] = {};
    uint8_t flags = 0;
    float aspect = 1.6f;
    float fov = 1.0f;
    float near = 10;
    float far = 65535;
    uint32_t reserved[2] = {};
    std::vector<ZdoCameraKey> keys;
};

// One object file.
struct ZdoObject {
    std::string name = "object";
    std::vector<ZdoTexture> textures;
    bool textureBytes = true; // write the per-texture lists 0x2011 to 0x2014
    std::vector<ZdoMaterial> materials;
    std::vector<ZdoVertexShader> vertexShaders;
    bool olderVertexShaders = false; // chunk 0x3100 without format and declaration texts
    std::vector<ZdoPixelShader> pixelShaders;
    std::vector<ZdoSegment> segments;
    int32_t segmentCount = -1; // the announced count; -1: the number of segments
    bool hasCamera = false;
    ZdoCamera camera;
    float box[61] = {};
    // Further top-level chunks written before the segments: {id, payload}.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> extraChunks;

    // The file's bytes, in the object writer's order.
    std::vector<uint8_t> Build() const;
};

struct ZD_OBJECT;
// The object the reader makes of the described file in memory (ZD_ZDO_* flags), or null.
ZD_OBJECT* ZdoLoadObject(const ZdoObject& description, int32_t flags);

// A segment of `quadsX` x `quadsY` quads in the xy plane (two triangles each, corner uv from 0
// to 1), all faces of one material: a ready mesh for larger tests and benchmarks.
ZdoSegment ZdoGridSegment(const std::string& name, int quadsX, int quadsY, uint16_t material = 0);
// A cube of side 2 about the origin: per face four vertices with the face's normal, two faces
// wound clockwise as seen from outside, coordinates 0 to 1 across, one material per face of the
// given type (+x red, -x cyan, +y green, -y magenta, +z yellow, -z blue) on the one texture
// "cube.tga".
ZdoObject ZdoCubeObject(int type);

// The offset of the header of the n-th chunk (0 first) with this id anywhere in the file,
// walking the chunk tree the way the reader does; SIZE_MAX when there is none.
size_t ZdoFindChunk(const std::vector<uint8_t>& file, uint16_t id, int n = 0);
// Overwrites bytes at an offset with a little-endian value.
void ZdoPatchU32(std::vector<uint8_t>& file, size_t offset, uint32_t value);
void ZdoPatchU16(std::vector<uint8_t>& file, size_t offset, uint16_t value);
// Writes bytes into a file and returns its path.
std::string ZdoSave(const std::string& path, const std::vector<uint8_t>& file);
