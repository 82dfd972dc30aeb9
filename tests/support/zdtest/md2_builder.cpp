// Small MD2 models built in code.
#include "zdtest/md2_builder.h"

#include <cstring>

namespace {

void PutI32(std::vector<uint8_t>& out, int32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back((uint8_t)((uint32_t)v >> (8 * b)));
}

void PutF32(std::vector<uint8_t>& out, float f) {
    int32_t bits;
    memcpy(&bits, &f, sizeof bits);
    PutI32(out, bits);
}

} // namespace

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
    const int32_t vertexCount = frames.empty() ? 0 : (int32_t)frames[0].vertices.size();
    const int32_t frameSize = 40 + 4 * vertexCount;
    std::vector<uint8_t> gl;
    int32_t glWords = 1, faces = 0;
    for (const auto& [fan, corners] : commands) {
        PutI32(gl, fan ? -(int32_t)corners.size() : (int32_t)corners.size());
        for (const Corner& c : corners) {
            PutF32(gl, c.s);
            PutF32(gl, c.t);
            PutI32(gl, c.vertex);
        }
        glWords += 1 + 3 * (int32_t)corners.size();
        faces += corners.size() >= 3 ? (int32_t)corners.size() - 2 : 0;
    }
    PutI32(gl, 0);
    const int32_t triangles = triangleCount >= 0 ? triangleCount : faces;
    const int32_t skinOffset = 68, triangleOffset = skinOffset + 64;
    const int32_t frameOffset = triangleOffset + 12 * triangles;
    const int32_t glOffset = frameOffset + frameSize * (int32_t)frames.size();
    const int32_t end = glOffset + 4 * glWords;
    std::vector<uint8_t> out;
    for (int32_t v : {0x32504449, 8, skinWidth, skinHeight, frameSize, 1, vertexCount, 0, triangles,
                      glWords, (int32_t)frames.size(), skinOffset, triangleOffset, triangleOffset,
                      frameOffset, glOffset, end})
        PutI32(out, v);
    out.resize(out.size() + 64 + 12 * (size_t)triangles, 0);
    for (const Frame& f : frames) {
        for (float s : f.scale) PutF32(out, s);
        for (float t : f.translate) PutF32(out, t);
        out.resize(out.size() + 16, 0);
        for (const auto& v : f.vertices) out.insert(out.end(), {v[0], v[1], v[2], 0});
    }
    out.insert(out.end(), gl.begin(), gl.end());
    return out;
}

int32_t Md2Field(const std::vector<uint8_t>& file, int n) {
    int32_t v;
    memcpy(&v, file.data() + 4 * n, 4);
    return v;
}

void SetMd2Field(std::vector<uint8_t>& file, int n, int32_t value) {
    memcpy(file.data() + 4 * n, &value, 4);
}
