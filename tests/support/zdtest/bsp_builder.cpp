// BSP packages built in code.
#include "zdtest/bsp_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/files/byte_fields.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"

namespace {

// Each value goes out as four little-endian bytes, appended at the end.
void PutFloats(ImageBytes& out, const float* values, int count) {
    for (int i = 0; i < count; ++i) ZD_PutF32LE(out, values[i]);
}
void PutInts(ImageBytes& out, const int32_t* values, int count) {
    for (int i = 0; i < count; ++i) ZD_PutI32LE(out, values[i]);
}

// Writes a float or integer at an offset of a buffer.
void PokeF32(ImageBytes& out, size_t at, float value) {
    // Copies the float's bits into an integer and overwrites four bytes at `at`, unlike the Put
    // helpers, which append.
    uint32_t bits;
    memcpy(&bits, &value, 4);
    PutLE(out, at, bits, 4);
}

float Length(const BspPoint& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

BspPoint Minus(const BspPoint& a, const BspPoint& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

void CopyPoint(float out[3], const BspPoint& p) {
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
}

// An 8 x 8 TGA of one colour with a darker diagonal, so that its orientation shows.
std::vector<uint8_t> SmallTexture(uint8_t r, uint8_t g, uint8_t b) {
    // Example: the floor colour 160, 160, 160 becomes 80, 80, 80 on the diagonal where x equals y.
    TgaBuilder tga(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool mark = x == y;
            tga.Pixel({(uint8_t)(mark ? r / 2 : r), (uint8_t)(mark ? g / 2 : g),
                       (uint8_t)(mark ? b / 2 : b), 255});
        }
    return tga.bytes;
}

} // namespace

// Writes the four-byte prefix, then for each array its 32-bit count followed by its records in a
// fixed order (planes, nodes, leaves, leaf faces, shaders, vertices, brushes, leaf brushes, brush
// sides, faces, mesh indexes, visibility), then the lightmap count, and finally drops `cut` bytes
// from the end.
std::vector<uint8_t> BspBuilder::Build() const {
    ImageBytes out;
    char name[4] = {};
    // A longer prefix is cut to four bytes and a shorter one padded with zeros: "gen" gives g, e,
    // n, 0.
    memcpy(name, prefix.data(), std::min<size_t>(prefix.size(), 4));
    out.insert(out.end(), name, name + 4);
    auto count = [&](BspArray array, size_t real) {
        // A non-negative override writes a count that need not match the records that follow;
        // otherwise the real size is written.
        const int64_t value = countOverride[array] >= 0 ? countOverride[array] : (int64_t)real;
        AppendLE(out, (uint32_t)value, 4);
    };
    count(kBspPlanes, planes.size());
    for (const BSP_PLANE& p : planes) {
        PutFloats(out, p.normal, 3);
        ZD_PutF32LE(out, p.distance);
    }
    count(kBspNodes, nodes.size());
    for (const BSP_NODE& n : nodes) {
        // Three consecutive 32-bit fields from plane on: plane, front and back, as Node fills
        // them.
        PutInts(out, &n.plane, 3);
        PutInts(out, n.min, 3);
        PutInts(out, n.max, 3);
    }
    count(kBspLeaves, leaves.size());
    for (const BSP_LEAF& l : leaves) {
        PutInts(out, &l.cluster, 2);
        PutInts(out, l.min, 3);
        PutInts(out, l.max, 3);
        // Four 32-bit fields from firstLeafFace on, which Leaf fills with the leaf's face and
        // brush ranges.
        PutInts(out, &l.firstLeafFace, 4);
    }
    count(kBspLeafFaces, leafFaces.size());
    PutInts(out, leafFaces.data(), (int)leafFaces.size());
    count(kBspShaders, shaders.size());
    for (const BSP_FILE_SHADER& s : shaders) {
        // The 64-byte name field goes out as it is, zero padding included.
        out.insert(out.end(), s.name, s.name + 64);
        ZD_PutI32LE(out, s.surfaceFlags);
        ZD_PutI32LE(out, s.contentFlags);
    }
    count(kBspVertices, vertices.size());
    for (const BSP_VERTEX& v : vertices) {
        PutFloats(out, v.position, 3);
        PutFloats(out, v.texture, 2);
        PutFloats(out, v.lightmap, 2);
        PutFloats(out, v.normal, 3);
        out.insert(out.end(), v.colour, v.colour + 4);
    }
    count(kBspBrushes, brushes.size());
    // firstSide, the side count and the shader, as Brush fills them.
    for (const BSP_BRUSH& b : brushes) PutInts(out, &b.firstSide, 3);
    count(kBspLeafBrushes, leafBrushes.size());
    PutInts(out, leafBrushes.data(), (int)leafBrushes.size());
    count(kBspBrushSides, brushSides.size());
    for (const BSP_BRUSH_SIDE& s : brushSides) PutInts(out, &s.plane, 2);
    count(kBspFaces, faces.size());
    for (const BSP_FACE& f : faces) {
        // Twelve 32-bit fields from shader on, then the lightmap origin, both lightmap vectors row
        // by row, the normal and the patch size.
        PutInts(out, &f.shader, 12);
        PutFloats(out, f.lightmapOrigin, 3);
        PutFloats(out, &f.lightmapVectors[0][0], 6);
        PutFloats(out, f.normal, 3);
        PutInts(out, f.patchSize, 2);
    }
    count(kBspMeshIndexes, meshIndexes.size());
    PutInts(out, meshIndexes.data(), (int)meshIndexes.size());
    ImageBytes vis = visibility;
    // The visibility bytes are padded with zeros to a multiple of 12 and counted in 12-byte units:
    // Visibility(1, ...) makes 9 bytes, padded to 12, so the count is 1.
    vis.resize((vis.size() + 11) / 12 * 12, 0);
    count(kBspVisibility, vis.size() / 12);
    out.insert(out.end(), vis.begin(), vis.end());
    AppendLE(out, (uint32_t)(lightmapCountOverride >= 0 ? lightmapCountOverride : lightmapCount),
             4);
    // When `cut` is at least the output's size, nothing is left.
    out.resize(out.size() > cut ? out.size() - cut : 0);
    return out;
}

// Returns the new plane's index, as the other adders do for their own arrays.
int BspBuilder::Plane(float nx, float ny, float nz, float distance) {
    planes.push_back({{nx, ny, nz}, distance});
    return (int)planes.size() - 1;
}

int BspBuilder::Shader(const std::string& name, int32_t surfaceFlags, int32_t contentFlags) {
    BSP_FILE_SHADER s = {};
    // snprintf keeps the name terminated, cutting it to fit; the rest of the zeroed field stays
    // zero.
    snprintf(s.name, sizeof s.name, "%s", name.c_str());
    s.surfaceFlags = surfaceFlags;
    s.contentFlags = contentFlags;
    shaders.push_back(s);
    return (int)shaders.size() - 1;
}

// Corner 0 to corner 1 is the s edge and corner 0 to corner 3 the t edge; the four vertices and
// six mesh indexes are appended after the existing ones.
int BspBuilder::Quad(int shader, const std::array<BspPoint, 4>& corners, const BspPoint& normal,
                     int lightmap, std::array<int, 4> rect) {
    BSP_FACE f = {};
    f.shader = shader;
    f.type = BSP_FACE_POLYGON;
    f.firstVertex = (int32_t)vertices.size();
    f.vertexCount = 4;
    f.firstMeshIndex = (int32_t)meshIndexes.size();
    f.meshIndexCount = 6;
    f.lightmap = lightmap;
    const BspPoint s = Minus(corners[1], corners[0]), t = Minus(corners[3], corners[0]);
    const float sLength = Length(s), tLength = Length(t);
    // A negative lightmap leaves the face's lightmap rectangle, origin and vectors zero; the
    // vertices still get lightmap coordinates from rect.
    if (lightmap >= 0) {
        f.lightmapStart[0] = rect[0], f.lightmapStart[1] = rect[1];
        f.lightmapSize[0] = rect[2], f.lightmapSize[1] = rect[3];
        CopyPoint(f.lightmapOrigin, corners[0]);
        // 256 steps of the vectors make one texel of the rectangle.
        for (int i = 0; i < 3; ++i) {
            // Each vector points along its edge with length 256 times the rectangle's size over
            // the edge length: the room's floor has an s edge of 256 and a rectangle 16 wide, so
            // its first vector is (16, 0, 0).
            f.lightmapVectors[0][i] = s[i] / sLength * 256.0f * (float)rect[2] / sLength;
            f.lightmapVectors[1][i] = t[i] / tLength * 256.0f * (float)rect[3] / tLength;
        }
    }
    CopyPoint(f.normal, normal);
    // The four corners get texture and lightmap fractions (0,0), (1,0), (1,1) and (0,1), in order.
    static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        BSP_VERTEX v = {};
        CopyPoint(v.position, corners[k]);
        CopyPoint(v.normal, normal);
        // One texture repeat per 64 units: the room's 256-unit floor gets texture coordinates from
        // 0 to 4.
        v.texture[0] = kU[k] * sLength / 64.0f;
        v.texture[1] = kV[k] * tLength / 64.0f;
        // The rectangle is in lightmap pixels; dividing by BSP_LIGHTMAP_SIZE gives coordinates
        // from 0 to 1.
        v.lightmap[0] = ((float)rect[0] + kU[k] * (float)rect[2]) / BSP_LIGHTMAP_SIZE;
        v.lightmap[1] = ((float)rect[1] + kV[k] * (float)rect[3]) / BSP_LIGHTMAP_SIZE;
        memset(v.colour, 255, 4);
        vertices.push_back(v);
    }
    // Two triangles, 0 1 2 and 0 2 3, indexed from the face's first vertex.
    for (int32_t i : {0, 1, 2, 0, 2, 3}) meshIndexes.push_back(i);
    faces.push_back(f);
    return (int)faces.size() - 1;
}

// The points are control points row by row, w to a row; unlike Quad, a patch adds no mesh indexes.
int BspBuilder::Patch(int shader, int w, int h, const std::vector<BspPoint>& points, int lightmap,
                      std::array<int, 4> rect) {
    BSP_FACE f = {};
    f.shader = shader;
    f.type = BSP_FACE_PATCH;
    f.firstVertex = (int32_t)vertices.size();
    f.vertexCount = (int32_t)points.size();
    f.lightmap = lightmap;
    f.patchSize[0] = w;
    f.patchSize[1] = h;
    f.lightmapStart[0] = rect[0], f.lightmapStart[1] = rect[1];
    f.lightmapSize[0] = rect[2], f.lightmapSize[1] = rect[3];
    for (size_t k = 0; k < points.size(); ++k) {
        BSP_VERTEX v = {};
        CopyPoint(v.position, points[k]);
        // Column over w - 1 and row over h - 1: in a 3 x 3 patch, point 5 is column 2, row 1, so u
        // = 1 and t = 0.5.
        const float u = (float)(k % (size_t)w) / (float)(w - 1);
        const float t = (float)(k / (size_t)w) / (float)(h - 1);
        v.texture[0] = u;
        v.texture[1] = t;
        v.lightmap[0] = ((float)rect[0] + u * (float)rect[2]) / BSP_LIGHTMAP_SIZE;
        v.lightmap[1] = ((float)rect[1] + t * (float)rect[3]) / BSP_LIGHTMAP_SIZE;
        // Every control point gets the normal (0, 0, 1), whichever way the patch faces.
        v.normal[2] = 1;
        memset(v.colour, 255, 4);
        vertices.push_back(v);
    }
    faces.push_back(f);
    return (int)faces.size() - 1;
}

// Six sides, two per axis: a plane along the axis at max and one against it at -min. A brush from
// x -144 to 144 gets (1, 0, 0) at 144 and (-1, 0, 0) at 144.
int BspBuilder::Brush(int shader, const BspPoint& min, const BspPoint& max) {
    BSP_BRUSH b = {(int32_t)brushSides.size(), 6, shader};
    for (int axis = 0; axis < 3; ++axis) {
        float n[3] = {0, 0, 0};
        n[axis] = 1;
        brushSides.push_back({Plane(n[0], n[1], n[2], max[axis]), shader});
        brushSides.push_back({Plane(-n[0], -n[1], -n[2], -min[axis]), shader});
    }
    brushes.push_back(b);
    return (int)brushes.size() - 1;
}

int BspBuilder::Node(int plane, int front, int back, const BspPoint& min, const BspPoint& max) {
    // front and back are child numbers, a node index or -(leaf + 1) for a leaf; the bounds are cut
    // to integers.
    BSP_NODE n = {plane, front, back, {}, {}};
    for (int i = 0; i < 3; ++i) {
        n.min[i] = (int32_t)min[i];
        n.max[i] = (int32_t)max[i];
    }
    nodes.push_back(n);
    return (int)nodes.size() - 1;
}

int BspBuilder::Leaf(int cluster, const BspPoint& min, const BspPoint& max,
                     const std::vector<int>& faceList, const std::vector<int>& brushList) {
    BSP_LEAF l = {};
    l.cluster = cluster;
    for (int i = 0; i < 3; ++i) {
        l.min[i] = (int32_t)min[i];
        l.max[i] = (int32_t)max[i];
    }
    // The face and brush lists are appended to the shared leaf-face and leaf-brush arrays; the
    // leaf stores where its part starts and how long it is.
    l.firstLeafFace = (int32_t)leafFaces.size();
    l.leafFaceCount = (int32_t)faceList.size();
    leafFaces.insert(leafFaces.end(), faceList.begin(), faceList.end());
    l.firstLeafBrush = (int32_t)leafBrushes.size();
    l.leafBrushCount = (int32_t)brushList.size();
    leafBrushes.insert(leafBrushes.end(), brushList.begin(), brushList.end());
    leaves.push_back(l);
    return (int)leaves.size() - 1;
}

void BspBuilder::Visibility(int clusters, const std::vector<std::vector<int>>& visible) {
    // Two 32-bit header values, the cluster count and the bytes per row, then one row of bits per
    // cluster. With 4 clusters a row is one byte, and cluster 2 seeing cluster 3 sets bit 3 of
    // byte 8 + 2.
    const int rowBytes = (clusters + 7) / 8;
    visibility.assign(8 + (size_t)clusters * rowBytes, 0);
    PutLE(visibility, 0, (uint32_t)clusters, 4);
    PutLE(visibility, 4, (uint32_t)rowBytes, 4);
    // Rows of `visible` past `clusters` are ignored; a cluster without a row sees nothing.
    for (int c = 0; c < clusters && c < (int)visible.size(); ++c)
        for (int seen : visible[(size_t)c])
            visibility[8 + (size_t)c * rowBytes + (size_t)seen / 8] |= (uint8_t)(1 << (seen % 8));
}

std::vector<uint8_t> BuildShadersDat(const std::vector<ShaderRecordSpec>& records,
                                     int64_t countOverride) {
    ImageBytes out;
    AppendLE(out, (uint32_t)(countOverride >= 0 ? countOverride : (int64_t)records.size()), 4);
    for (const ShaderRecordSpec& r : records) {
        // Each record is two name fields followed by a compiled shader, all zero until filled in.
        ImageBytes record(2 * BSP_SHADER_NAME + sizeof(BSP_COMPILED_SHADER), 0);
        // An unterminated name fills the whole first field with 'x' and leaves no zero byte.
        if (r.unterminatedName)
            memset(record.data(), 'x', BSP_SHADER_NAME);
        else
            memcpy(record.data(), r.name.data(), std::min<size_t>(r.name.size(), 255));
        memcpy(record.data() + BSP_SHADER_NAME, r.secondName.data(),
               std::min<size_t>(r.secondName.size(), 255));
        // The compiled shader begins after the two names: the stage count, then the flags, then
        // the stages from 8 bytes in.
        const size_t shader = 2 * BSP_SHADER_NAME;
        const int64_t stages =
            r.stageCountOverride >= 0 ? r.stageCountOverride : (int64_t)r.stages.size();
        PutLE(record, shader, (uint32_t)stages, 4);
        PutLE(record, shader + 4, r.flags, 4);
        // Stages past SHADER_MAX_STAGES are not written, though the count above still includes
        // them; likewise frames past SHADER_MAX_FRAMES are dropped while the frame count still
        // counts them.
        for (size_t k = 0; k < r.stages.size() && k < SHADER_MAX_STAGES; ++k) {
            const ShaderStageSpec& s = r.stages[k];
            // Each stage takes 1404 bytes, its frame names first, at 128 bytes each.
            const size_t at = shader + 8 + k * 1404;
            for (size_t f = 0; f < s.frames.size() && f < SHADER_MAX_FRAMES; ++f)
                memcpy(record.data() + at + f * 128, s.frames[f].data(),
                       std::min<size_t>(s.frames[f].size(), 128));
            // As with the stage count, a non-negative override writes a frame count that need not
            // match the names.
            const int64_t frames =
                s.frameCountOverride >= 0 ? s.frameCountOverride : (int64_t)s.frames.size();
            PutLE(record, at + 1280, (uint32_t)frames, 4);
            PutLE(record, at + 1284, (uint32_t)s.frequency, 4);
            PutLE(record, at + 1328, (uint32_t)s.sourceBlend, 4);
            PutLE(record, at + 1332, (uint32_t)s.destinationBlend, 4);
            // PokeF32 and PutLE overwrite the zeroed record at fixed offsets within the stage; the
            // one-byte fields are set directly.
            for (int i = 0; i < 4; ++i) PokeF32(record, at + 1336 + 4 * i, s.stretch[(size_t)i]);
            PokeF32(record, at + 1352, s.rotation);
            PokeF32(record, at + 1356, s.scale[0]);
            PokeF32(record, at + 1360, s.scale[1]);
            PokeF32(record, at + 1364, s.scroll[0]);
            PokeF32(record, at + 1368, s.scroll[1]);
            PutLE(record, at + 1372, s.modifiers, 4);
            record[at + 1376] = s.alphaFunction;
            record[at + 1377] = s.colourGenerator;
            for (int i = 0; i < 4; ++i) PokeF32(record, at + 1380 + 4 * i, s.colourWave[(size_t)i]);
            record[at + 1396] = s.depthWrite;
            PutLE(record, at + 1400, (uint32_t)s.depthFunction, 4);
        }
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

std::vector<uint8_t> BspLightmapTga(uint8_t red, uint8_t green, uint8_t blue) {
    // One colour over the whole BSP_LIGHTMAP_SIZE square, written pixel by pixel.
    TgaBuilder tga(BSP_LIGHTMAP_SIZE, BSP_LIGHTMAP_SIZE, 24);
    for (int i = 0; i < BSP_LIGHTMAP_SIZE * BSP_LIGHTMAP_SIZE; ++i)
        tga.Pixel({red, green, blue, 255});
    return tga.bytes;
}

std::vector<uint8_t> BspRunLengthLightmapTga(uint8_t red, uint8_t green, uint8_t blue) {
    // The same kind of picture, written as one run per row.
    TgaBuilder tga(BSP_LIGHTMAP_SIZE, BSP_LIGHTMAP_SIZE, 24, 10);
    for (int row = 0; row < BSP_LIGHTMAP_SIZE; ++row)
        tga.Run(BSP_LIGHTMAP_SIZE, {red, green, blue, 255});
    return tga.bytes;
}

std::string WriteBspPackage(const std::string& path, const BspBuilder& bsp,
                            const std::vector<uint8_t>& shaders,
                            const std::vector<std::vector<uint8_t>>& lightmaps,
                            const std::vector<std::pair<std::string, std::string>>& more) {
    JmxBuilder jmx;
    const std::vector<uint8_t> data = bsp.Build();
    // The package holds BSP.DAT, SHADERS.DAT when shaders were given, one lightmap per
    // lightmapCount and then the `more` entries.
    jmx.Entry("BSP.DAT", AsText(data));
    if (!shaders.empty()) jmx.Entry("SHADERS.DAT", AsText(shaders));
    const std::vector<uint8_t> grey = BspLightmapTga(128, 128, 128);
    for (uint32_t i = 0; i < bsp.lightmapCount; ++i) {
        // Lightmap names follow the builder's prefix: prefix "gen" and i = 2 give genlm2.tga.
        // Missing pictures are filled in with the mid-grey lightmap, and pictures past
        // lightmapCount are ignored.
        const std::string name = bsp.prefix + "lm" + std::to_string(i) + ".tga";
        jmx.Entry(name, AsText(i < lightmaps.size() ? lightmaps[i] : grey));
    }
    for (const auto& [name, bytes] : more) jmx.Entry(name, bytes);
    return jmx.Save(path);
}

void WriteBspLevelTextures(const std::string& folder) {
    // This overload of create_directories throws when the folder cannot be made.
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        uint8_t r, g, b;
    } textures[] = {{"floor", 160, 160, 160},
                    {"wall", 60, 90, 220},
                    {"ceiling", 60, 200, 80},
                    {"glow1", 230, 40, 40},
                    {"glow2", 240, 220, 40}};
    // Each texture is written as its name plus .tga directly in the folder.
    for (const auto& t : textures)
        WriteFileBytes(folder + "/" + t.name + ".tga", AsText(SmallTexture(t.r, t.g, t.b)));
}

std::vector<ShaderRecordSpec> BspRoomShaders() {
    // The sky record carries SHADER_SKY and one stage showing the ceiling picture.
    ShaderRecordSpec sky;
    sky.name = "textures/room/sky";
    sky.flags = SHADER_SKY;
    sky.stages = {ShaderStageSpec{}};
    sky.stages[0].frames = {"textures/room/ceiling.tga"};
    ShaderRecordSpec glow;
    glow.name = "textures/room/glow";
    ShaderStageSpec frames;
    frames.frames = {"textures/room/glow1.tga", "textures/room/glow2.tga"};
    // The first glow stage switches between two pictures with frequency 2; the second has no
    // picture and blends with DESTCOLOR and ZERO, so the source is multiplied by what is already
    // drawn.
    frames.frequency = 2;
    ShaderStageSpec lightmap;
    lightmap.sourceBlend = D3DBLEND_DESTCOLOR;
    lightmap.destinationBlend = D3DBLEND_ZERO;
    glow.stages = {frames, lightmap};
    return {sky, glow};
}

// A 256 x 256 room centred on the origin, from z 0 to 128, its faces pointing inwards and all on
// lightmap 0 in rectangles along the top of the lightmap; out, when given, receives the face
// numbers.
BspBuilder BspRoom(BspRoomFaces* out) {
    BspBuilder b;
    b.lightmapCount = 1;
    const int floor = b.Shader("textures/room/floor");
    const int wall = b.Shader("textures/room/wall");
    const int ceiling = b.Shader("textures/room/ceiling");
    const int sky = b.Shader("textures/room/sky");
    const int glow = b.Shader("textures/room/glow");
    BspRoomFaces f;
    // lo and hi are the walls' x and y, top the ceiling's z.
    const float lo = -128, hi = 128, top = 128;
    f.floor = b.Quad(floor, {{{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}}}, {0, 0, 1}, 0,
                     {0, 0, 16, 16});
    f.ceiling = b.Quad(ceiling, {{{lo, lo, top}, {lo, hi, top}, {hi, hi, top}, {hi, lo, top}}},
                       {0, 0, -1}, 0, {16, 0, 16, 16});
    f.wallPlusX = b.Quad(wall, {{{hi, lo, 0}, {hi, lo, top}, {hi, hi, top}, {hi, hi, 0}}},
                         {-1, 0, 0}, 0, {32, 0, 16, 8});
    f.wallMinusX = b.Quad(wall, {{{lo, lo, 0}, {lo, hi, 0}, {lo, hi, top}, {lo, lo, top}}},
                          {1, 0, 0}, 0, {48, 0, 16, 8});
    f.wallPlusY = b.Quad(wall, {{{lo, hi, 0}, {hi, hi, 0}, {hi, hi, top}, {lo, hi, top}}},
                         {0, -1, 0}, 0, {64, 0, 16, 8});
    f.wallMinusY = b.Quad(wall, {{{lo, lo, 0}, {lo, lo, top}, {hi, lo, top}, {hi, lo, 0}}},
                          {0, 1, 0}, 0, {80, 0, 16, 8});
    // A bulge of the -y wall from x -96 to -32 and z 32 to 96, its middle column 48 units into the
    // room (the curve reaches 24).
    std::vector<BspPoint> bulge;
    // Row by row from z 32 to 96, with columns from x -96 to -32; only the middle column moves 48
    // into the room.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            bulge.push_back(
                {-96.0f + 32.0f * col, lo + (col == 1 ? 48.0f : 0.0f), 32.0f + 32.0f * row});
    f.patch = b.Patch(wall, 3, 3, bulge, 0, {112, 0, 4, 4});
    // The sky lies one unit below the ceiling, a 64 x 64 square in the middle.
    f.sky = b.Quad(sky, {{{-32, -32, 127}, {-32, 32, 127}, {32, 32, 127}, {32, -32, 127}}},
                   {0, 0, -1}, 0, {96, 0, 4, 4});
    // One unit in front of the -x wall, facing into the room.
    f.glow =
        b.Quad(glow, {{{lo + 1, 32, 32}, {lo + 1, 96, 32}, {lo + 1, 96, 96}, {lo + 1, 32, 96}}},
               {1, 0, 0}, 0, {100, 0, 8, 8});
    if (out) *out = f;

    // The brushes are 16 units thick and lie outside the faces: the floor brush runs from z -16 up
    // to the floor at 0, the walls from 128 out to 144.
    const int floorBrush = b.Brush(floor, {-144, -144, -16}, {144, 144, 0});
    const int ceilingBrush = b.Brush(ceiling, {-144, -144, 128}, {144, 144, 144});
    const int plusX = b.Brush(wall, {128, -144, 0}, {144, 144, 128});
    const int minusX = b.Brush(wall, {-144, -144, 0}, {-128, 144, 128});
    const int plusY = b.Brush(wall, {-144, 128, 0}, {144, 144, 128});
    const int minusY = b.Brush(wall, {-144, -144, 0}, {144, -128, 128});
    // A step 16 high across the room from x 32 to 64 with no face of its own; it is listed in the
    // +x leaf only.
    const int step = b.Brush(floor, {32, -128, 0}, {64, 128, 16});

    const int split = b.Plane(1, 0, 0, 0);
    // The plane x = 0 splits the room: -1 is leaf 0 (x from 0 on) in front, -2 is leaf 1 behind.
    b.Node(split, -1, -2, {-144, -144, -16}, {144, 144, 144});
    // Faces that cross x = 0 go into both leaves; both leaves are cluster 0, which sees only
    // itself.
    const std::vector<int> shared = {f.floor, f.ceiling, f.wallPlusY, f.wallMinusY, f.sky};
    std::vector<int> plus = shared, minus = shared;
    plus.push_back(f.wallPlusX);
    minus.insert(minus.end(), {f.wallMinusX, f.patch, f.glow});
    b.Leaf(0, {0, -144, -16}, {144, 144, 144}, plus,
           {floorBrush, ceilingBrush, plusX, plusY, minusY, step});
    b.Leaf(0, {-144, -144, -16}, {0, 144, 144}, minus,
           {floorBrush, ceilingBrush, minusX, plusY, minusY});
    b.Visibility(1, {{0}});
    return b;
}

BspBuilder BspLightmapRoom(int lightmaps) {
    BspBuilder b = BspRoom();
    // At least one lightmap, so lightmap 0 of the room's faces always exists.
    b.lightmapCount = (uint32_t)std::max(lightmaps, 1);
    const int floor = 0;
    // Each further lightmap i gets a 16 x 16 floor quad one unit up, on a 16 x 16 grid from the
    // corner that wraps after 256: i = 17 lands at (-112, -112). These quads are in no leaf.
    for (int i = 1; i < lightmaps; ++i) {
        const float x = -128.0f + (float)(i % 16) * 16.0f,
                    y = -128.0f + (float)(i / 16 % 16) * 16.0f;
        b.Quad(floor, {{{x, y, 1}, {x + 16, y, 1}, {x + 16, y + 16, 1}, {x, y + 16, 1}}}, {0, 0, 1},
               i, {0, 0, 4, 4});
    }
    return b;
}

BspBuilder BspLevelTextureRoom(int textures) {
    BspBuilder b = BspRoom();
    for (int i = 0; i < textures; ++i) {
        // One shader and one floor quad per extra texture, named t0, t1 and so on under
        // textures/many, laid out like the lightmap quads above.
        const int shader = b.Shader("textures/many/t" + std::to_string(i));
        const float x = -128.0f + (float)(i % 16) * 16.0f,
                    y = -128.0f + (float)(i / 16 % 16) * 16.0f;
        b.Quad(shader, {{{x, y, 1}, {x + 16, y, 1}, {x + 16, y + 16, 1}, {x, y + 16, 1}}},
               {0, 0, 1});
    }
    return b;
}

void WriteBspManyLevelTextures(const std::string& folder, int textures) {
    WriteBspLevelTextures(folder);
    // Red is the low byte of i and green the next byte, so up to 65536 textures get distinct
    // colours; blue stays 200.
    for (int i = 0; i < textures; ++i)
        WriteFileBytes(folder + "/t" + std::to_string(i) + ".tga",
                       AsText(SmallTexture((uint8_t)i, (uint8_t)(i >> 8), 200)));
}

namespace {

// A cell is 256 units square; its walls stand 8 units inside each edge and reach 128 up.
constexpr float kCell = 256, kWall = 8, kHeight = 128;

// Builds the subtree of the cells [x0, x1) x [y0, y1): a leaf for one cell, else a node split
// across the longer side. Returns the child number (a node, or -(leaf + 1)).
int BuildCellTree(BspBuilder& b, int x0, int x1, int y0, int y1, int cellsX,
                  const std::vector<int>& cellLeaf) {
    // A single cell becomes its leaf's child number, -(leaf + 1).
    if (x1 - x0 == 1 && y1 - y0 == 1) return -(cellLeaf[(size_t)(y0 * cellsX + x0)] + 1);
    const BspPoint min = {x0 * kCell, y0 * kCell, -16}, max = {x1 * kCell, y1 * kCell, 144};
    // The longer side is halved, x on a tie. With cells [0, 3) across, mid is 1: the front child
    // holds cells 1 and 2, on the side the plane's normal points to, and the back child cell 0.
    const bool alongX = x1 - x0 >= y1 - y0;
    const int mid = alongX ? (x0 + x1) / 2 : (y0 + y1) / 2;
    const int plane = alongX ? b.Plane(1, 0, 0, mid * kCell) : b.Plane(0, 1, 0, mid * kCell);
    // The node is added before its subtrees with placeholder children, so its index comes first;
    // its front and back are filled in once they are built.
    const int node = b.Node(plane, 0, 0, min, max);
    int front, back;
    if (alongX) {
        front = BuildCellTree(b, mid, x1, y0, y1, cellsX, cellLeaf);
        back = BuildCellTree(b, x0, mid, y0, y1, cellsX, cellLeaf);
    } else {
        front = BuildCellTree(b, x0, x1, mid, y1, cellsX, cellLeaf);
        back = BuildCellTree(b, x0, x1, y0, mid, cellsX, cellLeaf);
    }
    b.nodes[(size_t)node].front = front;
    b.nodes[(size_t)node].back = back;
    return node;
}

// Hands out 4 x 4 lightmap rectangles, 1024 to a lightmap.
struct LightmapRects {
    int next = 0;
    // Rectangles fill a 32 x 32 grid of 4 x 4 pixels, 128 pixels across, and every 1024 start a
    // new lightmap: next = 1025 gives lightmap 1 and the rectangle {4, 0, 4, 4}.
    int lightmap() const { return next / 1024; }
    std::array<int, 4> Take() {
        // Take moves next on, so lightmap() must be read before it for the rectangle it returns:
        // at next = 1023, reading afterwards would name lightmap 1 for lightmap 0's last slot.
        const int slot = next++ % 1024;
        return {slot % 32 * 4, slot / 32 * 4, 4, 4};
    }
};

} // namespace

// A grid of cellsX x cellsY rooms, each one leaf whose cluster is its cell number, with quads x
// quads floor and ceiling tiles, walls with doorways to its neighbours, four corner patches and
// six brushes.
BspBuilder BspGeneratedLevel(int cellsX, int cellsY, int quads) {
    BspBuilder b;
    // With this prefix WriteBspPackage names the lightmaps genlm0.tga, genlm1.tga and on.
    b.prefix = "gen";
    const int floor = b.Shader("textures/room/floor");
    const int wall = b.Shader("textures/room/glow");
    const int ceiling = b.Shader("textures/room/ceiling");
    LightmapRects rects;
    auto quad = [&](int shader, const std::array<BspPoint, 4>& c, const BspPoint& n) {
        const int lightmap = rects.lightmap();
        return b.Quad(shader, c, n, lightmap, rects.Take());
    };
    std::vector<int> cellLeaf((size_t)cellsX * cellsY);
    std::vector<std::vector<int>> visible((size_t)cellsX * cellsY);
    for (int cy = 0; cy < cellsY; ++cy)
        for (int cx = 0; cx < cellsX; ++cx) {
            const int cell = cy * cellsX + cx;
            std::vector<int> faceList, brushList;
            const float x0 = cx * kCell + kWall, x1 = (cx + 1) * kCell - kWall;
            const float y0 = cy * kCell + kWall, y1 = (cy + 1) * kCell - kWall;
            // The inner room runs from 8 to 248 within each cell; with quads = 4 each tile is 60
            // units across, and the walls come in three rows of 128 / 3.
            const float dx = (x1 - x0) / quads, dy = (y1 - y0) / quads, dz = kHeight / 3;
            for (int j = 0; j < quads; ++j)
                for (int i = 0; i < quads; ++i) {
                    const float ax = x0 + i * dx, ay = y0 + j * dy;
                    faceList.push_back(quad(
                        floor,
                        {{{ax, ay, 0}, {ax + dx, ay, 0}, {ax + dx, ay + dy, 0}, {ax, ay + dy, 0}}},
                        {0, 0, 1}));
                    faceList.push_back(quad(ceiling,
                                            {{{ax, ay, kHeight},
                                              {ax, ay + dy, kHeight},
                                              {ax + dx, ay + dy, kHeight},
                                              {ax + dx, ay, kHeight}}},
                                            {0, 0, -1}));
                }
            // Walls: quads x 3 pieces each, the middle bottom piece left open towards a neighbour.
            const bool open[4] = {cx + 1 < cellsX, cx > 0, cy + 1 < cellsY, cy > 0};
            for (int side = 0; side < 4; ++side)
                for (int row = 0; row < 3; ++row)
                    for (int i = 0; i < quads; ++i) {
                        // The gap is the bottom-row piece at quads / 2: with quads = 4, piece 2.
                        if (open[side] && row == 0 && i == quads / 2) continue;
                        const float z0 = row * dz, z1 = z0 + dz;
                        std::array<BspPoint, 4> c;
                        BspPoint n;
                        if (side < 2) {
                            const float x = side == 0 ? x1 : x0;
                            const float a = y0 + i * dy, e = a + dy;
                            c = {{{x, a, z0}, {x, e, z0}, {x, e, z1}, {x, a, z1}}};
                            // The wall normals point into the cell.
                            n = {side == 0 ? -1.0f : 1.0f, 0, 0};
                        } else {
                            const float y = side == 2 ? y1 : y0;
                            const float a = x0 + i * dx, e = a + dx;
                            c = {{{a, y, z0}, {e, y, z0}, {e, y, z1}, {a, y, z1}}};
                            n = {0, side == 2 ? -1.0f : 1.0f, 0};
                        }
                        faceList.push_back(quad(wall, c, n));
                    }
            // A 3 x 3 patch across each corner, bent towards the room's middle.
            for (int corner = 0; corner < 4; ++corner) {
                // Bit 0 of the corner picks the x edge, bit 1 the y edge; the 32-unit offsets
                // point into the room.
                const float px = corner & 1 ? x1 : x0, py = corner & 2 ? y1 : y0;
                const float sx = corner & 1 ? -32.0f : 32.0f, sy = corner & 2 ? -32.0f : 32.0f;
                std::vector<BspPoint> points;
                for (int row = 0; row < 3; ++row) {
                    const float z = 16.0f + 48.0f * row;
                    // Each row is a point 32 in along x, the corner itself and a point 32 in along
                    // y, at z 16, 64 and 112.
                    points.push_back({px + sx, py, z});
                    points.push_back({px, py, z});
                    points.push_back({px, py + sy, z});
                }
                // Read before Take, as in quad above.
                const int lightmap = rects.lightmap();
                faceList.push_back(b.Patch(wall, 3, 3, points, lightmap, rects.Take()));
            }
            const float bx = cx * kCell, by = cy * kCell;
            // The brushes cover the whole cell: floor and ceiling 16 thick, walls kWall thick
            // along each edge.
            brushList.push_back(b.Brush(floor, {bx, by, -16}, {bx + kCell, by + kCell, 0}));
            brushList.push_back(
                b.Brush(ceiling, {bx, by, kHeight}, {bx + kCell, by + kCell, kHeight + 16}));
            brushList.push_back(b.Brush(wall, {bx, by, 0}, {bx + kWall, by + kCell, kHeight}));
            brushList.push_back(
                b.Brush(wall, {bx + kCell - kWall, by, 0}, {bx + kCell, by + kCell, kHeight}));
            brushList.push_back(b.Brush(wall, {bx, by, 0}, {bx + kCell, by + kWall, kHeight}));
            brushList.push_back(
                b.Brush(wall, {bx, by + kCell - kWall, 0}, {bx + kCell, by + kCell, kHeight}));
            cellLeaf[(size_t)cell] =
                b.Leaf(cell, {bx, by, -16}, {bx + kCell, by + kCell, 144}, faceList, brushList);
            // The doorways line up along rows and columns: rooms off them are hidden.
            for (int oy = -2; oy <= 2; ++oy)
                for (int ox = -2; ox <= 2; ++ox) {
                    const int nx = cx + ox, ny = cy + oy;
                    if ((ox == 0 || oy == 0) && nx >= 0 && nx < cellsX && ny >= 0 && ny < cellsY)
                        visible[(size_t)cell].push_back(ny * cellsX + nx);
                }
        }
    BuildCellTree(b, 0, cellsX, 0, cellsY, cellsX, cellLeaf);
    // The tree was built after the leaves: node 0 is its root.
    b.Visibility(cellsX * cellsY, visible);
    // The last lightmap handed out plus one. A 2 x 2 grid with quads = 2 uses 34 rectangles per
    // cell (8 tiles, 22 wall pieces, 4 patches), 136 in all, so one lightmap.
    b.lightmapCount = (uint32_t)rects.lightmap() + 1;
    return b;
}
