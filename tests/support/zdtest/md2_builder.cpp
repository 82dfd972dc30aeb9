// Small MD2 models built in code.
#include "zdtest/md2_builder.h"

#include <climits>
#include <cstring>

#include "engine/files/byte_fields.h"

Md2Builder& Md2Builder::AddFrame(const Frame& frame) {
    frames.push_back(frame);
    return *this;
}

Md2Builder& Md2Builder::Strip(const std::vector<Corner>& corners) {
    commands.push_back({false, corners});
    return *this;
}

Md2Builder& Md2Builder::Fan(const std::vector<Corner>& corners) {
    commands.push_back({true, corners});
    return *this;
}

std::vector<uint8_t> Md2Builder::Build() const {
    // The vertex count comes from the first frame only. A frame is 40 bytes of scale, translation
    // and a 16-byte name, plus 4 bytes per vertex, so the square's 4 vertices give 56.
    const int32_t vertexCount = frames.empty() ? 0 : (int32_t)frames[0].vertices.size();
    const int32_t frameSize = 40 + 4 * vertexCount;
    std::vector<uint8_t> gl;
    int32_t glWords = 1, faces = 0;
    for (const auto& [fan, corners] : commands) {
        // A negative count marks a fan and a positive count marks a strip.
        ZD_PutI32LE(gl, fan ? -(int32_t)corners.size() : (int32_t)corners.size());
        for (const Corner& c : corners) {
            ZD_PutF32LE(gl, c.s);
            ZD_PutF32LE(gl, c.t);
            ZD_PutI32LE(gl, c.vertex);
        }
        // glWords starts at 1 for the terminating zero. Each command adds one count word and three
        // words per corner, so two 3-corner commands give 9.
        glWords += 1 + 3 * (int32_t)corners.size();
        // A strip or fan of n corners makes n - 2 triangles, and fewer than 3 corners make none.
        faces += corners.size() >= 3 ? (int32_t)corners.size() - 2 : 0;
    }
    ZD_PutI32LE(gl, 0);
    const int32_t triangles = triangleCount >= 0 ? triangleCount : faces;
    // The header is 17 int32 fields (68 bytes), followed by one 64-byte skin name. For the square:
    // triangles start at 132, frames at 156, the GL list at 268, and the file ends at 304.
    const int32_t skinOffset = 68, triangleOffset = skinOffset + 64;
    const int32_t frameOffset = triangleOffset + 12 * triangles;
    const int32_t glOffset = frameOffset + frameSize * (int32_t)frames.size();
    const int32_t end = glOffset + 4 * glWords;
    std::vector<uint8_t> out;
    // The texture-coordinate count is 0, so its offset equals triangleOffset. The skin count is 1.
    for (int32_t v : {0x32504449, 8, skinWidth, skinHeight, frameSize, 1, vertexCount, 0, triangles,
                      glWords, (int32_t)frames.size(), skinOffset, triangleOffset, triangleOffset,
                      frameOffset, glOffset, end})
        ZD_PutI32LE(out, v);
    // The skin name and every triangle record are left as zeros.
    out.resize(out.size() + 64 + 12 * (size_t)triangles, 0);
    for (const Frame& f : frames) {
        for (float s : f.scale) ZD_PutF32LE(out, s);
        for (float t : f.translate) ZD_PutF32LE(out, t);
        out.resize(out.size() + 16, 0);
        // Each vertex takes four bytes: x, y, z, then a zero fourth byte.
        for (const auto& v : f.vertices) out.insert(out.end(), {v[0], v[1], v[2], 0});
    }
    out.insert(out.end(), gl.begin(), gl.end());
    return out;
}

int32_t Md2Field(const std::vector<uint8_t>& file, int n) {
    int32_t v;
    // Reads header field n in host byte order. It matches the little-endian writer only on a
    // little-endian host, and the file must hold at least 4n + 4 bytes.
    memcpy(&v, file.data() + 4 * n, 4);
    return v;
}

void SetMd2Field(std::vector<uint8_t>& file, int n, int32_t value) {
    memcpy(file.data() + 4 * n, &value, 4);
}

std::vector<Md2Damage> Md2DamagedModels(const std::vector<uint8_t>& good) {
    enum {
        kIdent,
        kVersion,
        kFrameSize = 4,
        kVertexCount = 6,
        kTriangleCount = 8,
        kGlCount = 9,
        kFrameCount = 10,
        kSkinOffset = 11,
        kFrameOffset = 14,
        kGlOffset = 15,
        kEnd = 16
    };
    // Taken from the good file once, so the GL offsets used below point at the first command. That
    // command is its count, then s, t and the vertex index of the first corner, at +0, +4, +8 and
    // +12.
    const int32_t glOffset = Md2Field(good, kGlOffset);
    const struct {
        const char* what;
        int field; // -1: the file cut, -2: the first command's count, -3: its first vertex, -4
                   // the list's last word, -5 and -6: the first corner's s and t
        int32_t value;
    } cases[] = {
        {"ident", kIdent, 0x32504448},
        {"version", kVersion, 7},
        {"frame size below 40", kFrameSize, 36},
        {"frame size not a multiple of 4", kFrameSize, 58},
        {"frame size past the end", kFrameSize, 0x7FFFFFFC},
        {"no frames", kFrameCount, 0},
        {"frames past the end", kFrameCount, 1000000},
        {"negative frame count", kFrameCount, -2},
        {"frame offset past the end", kFrameOffset, 0x7FFFFF00},
        {"frame offset negative", kFrameOffset, -100},
        {"no triangles", kTriangleCount, 0},
        {"triangles past the end", kTriangleCount, 0x10000000},
        {"GL commands past the end", kGlCount, 0x20000000},
        {"no GL commands", kGlCount, 0},
        {"GL offset past the end", kGlOffset, 0x7FFFFFF0},
        {"skins past the end", kSkinOffset, 0x7FFFFFF0},
        {"end past the file", kEnd, 0x7FFFFFF0},
        {"cut short", -1, 100},
        {"header cut", -1, 40},
        {"strip count beyond the list", -2, 1000},
        {"strip count huge negative", -2, INT32_MIN},
        {"vertex index beyond the frame", -3, Md2Field(good, kVertexCount)},
        {"negative vertex index", -3, -1},
        // The zero that ends the list becomes the start of another strip.
        {"no terminating zero", -4, 3},
        {"texture coordinate not a number", -5, 0x7FC00000},
        {"texture coordinate infinite", -6, (int32_t)0xFF800000u},
    };
    // Each case starts from a fresh copy of the good file and changes just one thing.
    std::vector<Md2Damage> out;
    for (const auto& c : cases) {
        std::vector<uint8_t> file = good;
        if (c.field >= 0) SetMd2Field(file, c.field, c.value);
        // A cut to 40 bytes falls inside the 68-byte header.
        if (c.field == -1) file.resize((size_t)c.value);
        if (c.field == -2) memcpy(file.data() + glOffset, &c.value, 4);
        if (c.field == -3) memcpy(file.data() + glOffset + 12, &c.value, 4);
        // The GL list is the last part of the file, so its last four bytes are the terminating
        // zero.
        if (c.field == -4) memcpy(file.data() + file.size() - 4, &c.value, 4);
        if (c.field == -5 || c.field == -6)
            memcpy(file.data() + glOffset + (c.field == -5 ? 4 : 8), &c.value, 4);
        out.push_back({c.what, std::move(file)});
    }
    return out;
}

Md2Builder Md2TwoFrameSquare() {
    Md2Builder b;
    Md2Builder::Frame f;
    f.vertices = {{0, 0, 0}, {0, 40, 0}, {0, 40, 40}, {0, 0, 40}};
    b.AddFrame(f);
    // The second frame keeps the same vertices, and only its translation and scale change.
    f.translate = {1, 2, 3};
    f.scale = {2, 1, 0.5f};
    b.AddFrame(f);
    // Each command has three corners, so each makes one triangle and the header counts 2.
    b.Strip({{0, 0, 0}, {0, 1, 3}, {1, 0, 1}});
    b.Fan({{1, 1, 2}, {1, 0, 1}, {0, 1, 3}});
    return b;
}
