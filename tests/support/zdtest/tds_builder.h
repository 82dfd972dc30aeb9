// Builds 3D Studio (3DS) files in code: named objects with meshes (vertices, faces with flags,
// material groups, mapping coordinates, a mesh matrix), cameras and lights, materials with
// colours and maps, and a keyframer with object, camera and target nodes and their tracks.
// Everything is written as a 3DS writer lays it out; the flags on the records leave parts out
// or damage them for tests of files that are broken or laid out differently.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zdtest/zdo_builder.h"

// 3DS chunks have the framing of ZDO chunks (u16 id, u32 length including the 6-byte header), so
// the ZDO builder's chunk writer writes them.
using TdsWriter = ZdoWriter;

struct TdsFace {
    uint16_t a = 0, b = 1, c = 2;
    uint16_t flags = 0;
};

struct TdsGroup {
    std::string material;
    std::vector<uint16_t> faces;
};

struct TdsMesh {
    std::vector<std::array<float, 3>> vertices;
    std::vector<TdsFace> faces;
    std::vector<TdsGroup> groups;
    std::vector<std::array<float, 2>> uv; // 0x4140 when not empty
    bool hasMatrix = false;
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; // four rows of three
    bool facesBeforeVertices = false;
};

struct TdsCamera {
    float position[3] = {0, -100, 0};
    float target[3] = {};
    float bank = 0;
    float lens = 35;
};

// One named object (0x4000) with what it holds.
struct TdsObject {
    std::string name;
    std::vector<TdsMesh> meshes;
    bool hasCamera = false;
    TdsCamera camera;
    bool hasLight = false;
};

struct TdsMaterial {
    std::string name;
    bool byteColour = true;      // 0x0011 (bytes) or 0x0010 (floats 0 to 1)
    float colour[3] = {1, 1, 1}; // 0 to 1
    std::string textureMap;      // 0xA200 with its 0xA300 name when not empty
    std::string reflectionMap;   // 0xA220 likewise
};

// One key: frame, which of tension, continuity, bias, ease to, ease from follow (bits 0 to 4),
// then the value (1 to 4 floats by track).
struct TdsKey {
    uint32_t frame = 0;
    uint16_t flags = 0;
    float tcb[5] = {};
    float value[4] = {};
};

struct TdsTrack {
    bool present = false;
    std::vector<TdsKey> keys;
    int64_t countOverride = -1; // the key count written, when not -1
};

// Keyframer node kinds.
enum TdsNodeKind { TDS_OBJECT_NODE = 0xB002, TDS_CAMERA_NODE = 0xB003, TDS_TARGET_NODE = 0xB004 };

struct TdsNode {
    TdsNodeKind kind = TDS_OBJECT_NODE;
    int32_t id = -1; // 0xB030 when not -1
    std::string name;
    uint16_t parent = 0xFFFF;
    bool hasPivot = false;
    float pivot[3] = {};
    std::string instance; // 0xB011 when not empty
    TdsTrack position, rotation, scale, fov, roll;
};

struct TdsFile {
    std::vector<TdsMaterial> materials; // written before the named objects
    std::vector<TdsObject> objects;
    bool materialsLast = false; // the materials after the named objects
    bool hasKeyframer = false;
    bool keyframerHeader = true; // 0xB00A as the keyframer's first child
    std::vector<TdsNode> nodes;
    // Raw chunks appended inside 0x3D3D and inside 0x4D4D after everything else.
    std::vector<std::vector<uint8_t>> editorExtra, mainExtra;

    std::vector<uint8_t> Build() const;
};

// A mesh of quadsX x quadsY quads in the file's xy plane (two faces each, corner mapping
// coordinates from 0 to 1), every face in one material group when `material` is not empty.
TdsMesh TdsGridMesh(int quadsX, int quadsY, const std::string& material = "");

// Writes bytes into a file and returns its path.
std::string TdsSave(const std::string& path, const std::vector<uint8_t>& file);
