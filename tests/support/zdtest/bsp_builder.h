// Builds BSP packages in code: BSP.DAT (the arrays of a z-up BSP level, written field by field),
// SHADERS.DAT (compiled shader scripts at their stored offsets), lightmap images, the level
// textures they name, and two ready models: a small room and a generated level of many rooms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bsp/bsp_model.h"

// The arrays of BSP.DAT in file order.
enum BspArray {
    kBspPlanes,
    kBspNodes,
    kBspLeaves,
    kBspLeafFaces,
    kBspShaders,
    kBspVertices,
    kBspBrushes,
    kBspLeafBrushes,
    kBspBrushSides,
    kBspFaces,
    kBspMeshIndexes,
    kBspVisibility,
    kBspArrayCount
};

using BspPoint = std::array<float, 3>;

struct BspBuilder {
    std::string prefix = "rm"; // up to 3 characters and the terminator in 4 bytes
    std::vector<BSP_PLANE> planes;
    std::vector<BSP_NODE> nodes;
    std::vector<BSP_LEAF> leaves;
    std::vector<int32_t> leafFaces;
    std::vector<BSP_FILE_SHADER> shaders;
    std::vector<BSP_VERTEX> vertices;
    std::vector<BSP_BRUSH> brushes;
    std::vector<int32_t> leafBrushes;
    std::vector<BSP_BRUSH_SIDE> brushSides;
    std::vector<BSP_FACE> faces;
    std::vector<int32_t> meshIndexes;
    std::vector<uint8_t> visibility; // raw bytes, padded to 12-byte units when built
    uint32_t lightmapCount = 0;
    // Hostile files: a count written instead of the array's own (-1: the real one), and bytes cut
    // off the end.
    std::array<int64_t, kBspArrayCount> countOverride;
    int64_t lightmapCountOverride = -1; // the package still holds lightmapCount images
    size_t cut = 0;

    BspBuilder() { countOverride.fill(-1); }
    std::vector<uint8_t> Build() const;

    int Plane(float nx, float ny, float nz, float distance);
    int Shader(const std::string& name, int32_t surfaceFlags = 0, int32_t contentFlags = 1);
    // A polygon face of four corners in order around it, as two triangles (0, 1, 2), (0, 2, 3);
    // with a lightmap, the rectangle (x, y, w, h) of it spans the quad.
    int Quad(int shader, const std::array<BspPoint, 4>& corners, const BspPoint& normal,
             int lightmap = -1, std::array<int, 4> rectangle = {0, 0, 4, 4});
    // A patch face of w x h control points, row by row.
    int Patch(int shader, int w, int h, const std::vector<BspPoint>& points, int lightmap = -1,
              std::array<int, 4> rectangle = {0, 0, 4, 4});
    // An axis-aligned box brush of six sides (planes +x, -x, +y, -y, +z, -z).
    int Brush(int shader, const BspPoint& min, const BspPoint& max);
    int Node(int plane, int front, int back, const BspPoint& min, const BspPoint& max);
    int Leaf(int cluster, const BspPoint& min, const BspPoint& max,
             const std::vector<int>& faceList, const std::vector<int>& brushList);
    // Visibility of `clusters` clusters: row c lists the clusters visible from c.
    void Visibility(int clusters, const std::vector<std::vector<int>>& visible);
};

// One stage of a compiled shader.
struct ShaderStageSpec {
    std::vector<std::string> frames; // none: the stage shows the lightmap
    int32_t frequency = 0;
    int32_t sourceBlend = D3DBLEND_ONE;
    int32_t destinationBlend = D3DBLEND_ZERO;
    std::array<float, 4> stretch = {0, 0, 0, 0};
    float rotation = 0;
    std::array<float, 2> scale = {1, 1};
    std::array<float, 2> scroll = {0, 0};
    uint32_t modifiers = 0;
    uint8_t alphaFunction = 0;
    uint8_t colourGenerator = 0;
    std::array<float, 4> colourWave = {0, 0, 0, 0};
    uint8_t depthWrite = 1;
    int32_t depthFunction = D3DCMP_LESSEQUAL;
    int64_t frameCountOverride = -1; // a count other than the frames given
};
struct ShaderRecordSpec {
    std::string name;
    std::string secondName;
    uint32_t flags = 0; // SHADER_SKY
    std::vector<ShaderStageSpec> stages;
    int64_t stageCountOverride = -1;
    bool unterminatedName = false; // the name fills its 256 bytes
};
// SHADERS.DAT of the records (countOverride: the record count written instead).
std::vector<uint8_t> BuildShadersDat(const std::vector<ShaderRecordSpec>& records,
                                     int64_t countOverride = -1);

// A 128 x 128 lightmap image as a 24-bit TGA, every texel of one colour.
std::vector<uint8_t> BspLightmapTga(uint8_t red, uint8_t green, uint8_t blue);
// The same image stored in run-length packets, one a row: 530 bytes.
std::vector<uint8_t> BspRunLengthLightmapTga(uint8_t red, uint8_t green, uint8_t blue);
// Writes a JMX package of BSP.DAT, SHADERS.DAT (when not empty) and the builder's lightmaps
// ("<prefix>lm<i>.tga", grey 128 unless `lightmaps` gives their images) and `more` entries
// (name, data); returns its path.
std::string WriteBspPackage(const std::string& path, const BspBuilder& bsp,
                            const std::vector<uint8_t>& shaders,
                            const std::vector<std::vector<uint8_t>>& lightmaps = {},
                            const std::vector<std::pair<std::string, std::string>>& more = {});
// Writes the level textures the ready models name into `folder` (made when missing): 8 x 8
// TGAs floor (grey), wall (blue), ceiling (green), glow1 (red), glow2 (yellow).
void WriteBspLevelTextures(const std::string& folder);

// Faces of the room, for tests that look at one.
struct BspRoomFaces {
    int floor, ceiling, wallPlusX, wallMinusX, wallPlusY, wallMinusY, patch, sky, glow;
};
// The room: inside x and y from -128 to 128 and z from 0 to 128 (file axes, z up); walls,
// floor and ceiling of plain textures with lightmap 0; a 3 x 3 patch bulging from the -y wall;
// a sky face under the ceiling; a glowing two-stage shader face on the -x wall; a step brush 16
// high across x from 32 to 64. Node 0 splits at x = 0 into leaf 0 (x >= 0) and leaf 1; both in
// the one cluster of the visibility data. Shaders: floor, wall, ceiling (plain), sky, glow.
BspBuilder BspRoom(BspRoomFaces* faces = nullptr);
// The room with `lightmaps` lightmaps (at least 1): its faces light with lightmap 0 as before, and
// each further lightmap i lights a tile of its own, 1 unit above the floor on a grid of 16 x 16
// tiles of 16 units (past 256 tiles the grid starts again; faces of no leaf: loaded, never
// drawn).
BspBuilder BspLightmapRoom(int lightmaps);
// The room with `textures` more plain shaders "textures/many/t<i>", each naming a level texture
// of its own on an unlit tile of its own, on the grid of BspLightmapRoom.
BspBuilder BspLevelTextureRoom(int textures);
// Writes the level textures of BspLevelTextureRoom(textures) into `folder`: the room's, and an
// 8 x 8 TGA "t<i>.tga" for each of the others.
void WriteBspManyLevelTextures(const std::string& folder, int textures);
// The room's SHADERS.DAT: "textures/room/sky" (sky) and "textures/room/glow" (two frames at 2
// per second, then the lightmap multiplied in).
std::vector<ShaderRecordSpec> BspRoomShaders();

// A level of cellsX x cellsY rooms of 256 x 256 x 128 in a row-major grid, one cluster and
// leaf each under a balanced tree; each room's floor and ceiling are `quads` x `quads` quads,
// its walls `quads` x 3 quads with a doorway to each neighbour, plus a 3 x 3 patch in each
// corner; walls draw with the two-stage shader of BspRoomShaders, floors and ceilings plain.
// A cluster sees the clusters within two rooms along its row and its column (through the
// doorways). Every face has a lightmap rectangle.
BspBuilder BspGeneratedLevel(int cellsX, int cellsY, int quads);
