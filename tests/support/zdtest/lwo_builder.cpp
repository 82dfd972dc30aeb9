// LWO2 files built in code.
#include "zdtest/lwo_builder.h"

#include <cstring>

// Copies exactly the first four characters of the tag and no terminator, so every chunk
// identifier, form type, polygon type and tag type takes four bytes.
LwoWriter& LwoWriter::Id(const char tag[5]) {
    for (int i = 0; i < 4; i++) bytes.push_back((uint8_t)tag[i]);
    return *this;
}

// Pushes the offset of the size field and then writes a zero u32 placeholder there; End fills it
// in later. Open chunks form a stack, so End always closes the chunk begun most recently.
LwoWriter& LwoWriter::Begin(const char tag[5]) {
    Id(tag);
    open.push_back({bytes.size(), false});
    return U32(0);
}

// The same as Begin, but the placeholder is a u16, and End writes the size in two bytes.
LwoWriter& LwoWriter::BeginSub(const char tag[5]) {
    Id(tag);
    open.push_back({bytes.size(), true});
    return U16(0);
}

LwoWriter& LwoWriter::End() {
    const Open o = open.back();
    open.pop_back();
    // The body starts right after the size field, so the size counts neither the tag nor the size
    // field. For example, BeginSub("ENAB").U16(1).End() gives a size of 2, written as 00 02.
    const size_t body = o.at + (o.sub ? 2 : 4);
    const size_t size = bytes.size() - body;
    if (o.sub) {
        bytes[o.at] = (uint8_t)(size >> 8);
        bytes[o.at + 1] = (uint8_t)size;
    } else {
        // Big-endian: i = 0 shifts by 24, so the high byte comes first.
        for (int i = 0; i < 4; i++) bytes[o.at + i] = (uint8_t)(size >> (24 - 8 * i));
    }
    // The pad byte goes on after the size is worked out, so an odd size is stored as it is and the
    // pad is not counted in it.
    if (size & 1) bytes.push_back(0);
    return *this;
}

LwoWriter& LwoWriter::U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
}

LwoWriter& LwoWriter::U16(uint16_t v) {
    // High byte first, so 0x1234 becomes 12 34.
    return U8((uint8_t)(v >> 8)).U8((uint8_t)v);
}

LwoWriter& LwoWriter::U32(uint32_t v) {
    return U16((uint16_t)(v >> 16)).U16((uint16_t)v);
}

// Writes the float's bit pattern as a big-endian u32, so 1.0f becomes 3F 80 00 00.
LwoWriter& LwoWriter::F32(float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    return U32(bits);
}

LwoWriter& LwoWriter::Floats(const float* v, int n) {
    for (int i = 0; i < n; i++) F32(v[i]);
    return *this;
}

LwoWriter& LwoWriter::String(const std::string& text) {
    for (char c : text) bytes.push_back((uint8_t)c);
    bytes.push_back(0);
    // Pads when the text plus its NUL is odd. "grass" takes 6 bytes with no pad, and "" takes 2
    // bytes.
    if ((text.size() + 1) & 1) bytes.push_back(0);
    return *this;
}

LwoWriter& LwoWriter::VX(uint32_t v, bool wide) {
    if (v < 0xFF00 && !wide) return U16((uint16_t)v);
    // Keeps only the low 24 bits under the 0xFF marker byte. For example, 0x12345 becomes FF 01 23
    // 45, and 5 with wide set becomes FF 00 00 05.
    return U32(0xFF000000u | (v & 0xFFFFFF));
}

LwoWriter& LwoWriter::Raw(const std::vector<uint8_t>& data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

// The payload is wrapped as given and padded when its length is odd. Such raw chunks are what
// afterTags, trailing and extra take.
std::vector<uint8_t> LwoChunk(const char tag[5], const std::vector<uint8_t>& payload) {
    LwoWriter w;
    w.Begin(tag).Raw(payload).End();
    return w.bytes;
}

std::vector<uint8_t> LwoSubChunk(const char tag[5], const std::vector<uint8_t>& payload) {
    LwoWriter w;
    w.BeginSub(tag).Raw(payload).End();
    return w.bytes;
}

LwoLayer LwoPolygonLayer(std::vector<std::array<float, 3>> points,
                         std::vector<std::vector<uint32_t>> polygons) {
    LwoLayer layer;
    layer.points = std::move(points);
    // Each polygon gets flags 0. The layer keeps its defaults (LAYR, "FACE", "SURF") and has no
    // surface tags.
    for (auto& p : polygons) layer.polygons.push_back({std::move(p), 0});
    return layer;
}

LwoFile LwoGridFile(int quadsX, int quadsY) {
    std::vector<std::array<float, 3>> points;
    for (int y = 0; y <= quadsY; y++)
        for (int x = 0; x <= quadsX; x++) points.push_back({(float)x, (float)y, 0.0f});
    std::vector<std::vector<uint32_t>> triangles;
    for (int y = 0; y < quadsY; y++)
        for (int x = 0; x < quadsX; x++) {
            // Points are laid out row by row, quadsX + 1 to a row, and each quad is cut along its
            // v0 to v3 diagonal. With quadsX = 2, the quad x = 1, y = 0 gives v0 = 1, v1 = 2, v2 =
            // 4, v3 = 5, which makes the triangles {1,2,5} and {1,5,4}.
            const uint32_t v0 = (uint32_t)(y * (quadsX + 1) + x), v1 = v0 + 1;
            const uint32_t v2 = v0 + (uint32_t)quadsX + 1, v3 = v2 + 1;
            triangles.push_back({v0, v1, v3});
            triangles.push_back({v0, v3, v2});
        }
    LwoFile f;
    f.tags = {"grass"};
    f.layers = {LwoPolygonLayer(std::move(points), std::move(triangles))};
    f.layers[0].surfaceTags.reserve(f.layers[0].polygons.size());
    // Every polygon is tagged 0, which is the index of "grass" in the TAGS list.
    for (uint32_t i = 0; i < f.layers[0].polygons.size(); i++)
        f.layers[0].surfaceTags.push_back({i, 0});
    LwoSurface grass;
    grass.name = "grass";
    // Only red and blue are changed from the default white, so the colour is (0.2, 1, 0.2).
    grass.colour[0] = 0.2f;
    grass.colour[2] = 0.2f;
    f.surfaces = {grass};
    return f;
}

namespace {

void WriteLayer(LwoWriter& w, const LwoLayer& layer, int number, bool wide) {
    if (layer.hasLayr) {
        const float pivot[3] = {};
        // The layer number is the layer's index in the file. Flags are 0, the pivot is zero and
        // the name is empty.
        w.Begin("LAYR").U16((uint16_t)number).U16(0).Floats(pivot, 3).String("").End();
    }
    w.Begin("PNTS");
    for (const auto& p : layer.points) w.Floats(p.data(), 3);
    w.End();
    w.Begin("POLS").Id(layer.polygonType.c_str());
    for (const LwoPolygon& poly : layer.polygons) {
        // The low 10 bits hold the point count and the flags take the upper 6 bits. For example, 3
        // points with flags 1 give 0x0403.
        w.U16((uint16_t)((poly.points.size() & 0x3FF) | (poly.flags << 10)));
        for (uint32_t p : poly.points) w.VX(p, wide);
    }
    w.End();
    // A layer with no surface tags writes no PTAG chunk at all.
    if (layer.surfaceTags.empty()) return;
    w.Begin("PTAG").Id(layer.tagType.c_str());
    for (const auto& [polygon, tag] : layer.surfaceTags) w.VX(polygon, wide).U16(tag);
    w.End();
}

void WriteBlock(LwoWriter& w, const LwoBlock& b, bool wide) {
    w.BeginSub("BLOK");
    // The header sub-chunk holds the ordinal string as given, then CHAN and ENAB nested inside it.
    // The End after ENAB closes the header.
    w.BeginSub(b.header.c_str()).String("\x80");
    w.BeginSub("CHAN").Id("COLR").End();
    w.BeginSub("ENAB").U16(1).End();
    w.End();
    // Images are written from one of two places, so imageBeforeTmap moves IMAG either ahead of
    // TMAP or after AXIS. Nothing is written unless hasImage is set.
    auto image = [&] {
        if (b.hasImage) w.BeginSub("IMAG").VX(b.image, wide).End();
    };
    if (b.imageBeforeTmap) image();
    if (b.hasTmap) {
        w.BeginSub("TMAP");
        // The zero index after each vector is written without the wide flag, so it is always two
        // bytes.
        w.BeginSub("CNTR").Floats(b.centre, 3).VX(0).End();
        w.BeginSub("SIZE").Floats(b.size, 3).VX(0).End();
        const float zero[3] = {};
        w.BeginSub("ROTA").Floats(zero, 3).VX(0).End();
        w.BeginSub("CSYS").U16(0).End();
        w.End();
    }
    w.BeginSub("PROJ").U16(b.projection).End();
    w.BeginSub("AXIS").U16(b.axis).End();
    if (!b.imageBeforeTmap) image();
    w.BeginSub("WRAP").U16(1).U16(1).End();
    w.End();
}

void WriteSurface(LwoWriter& w, const LwoSurface& s, bool wide) {
    w.Begin("SURF").String(s.name).String(s.source);
    // The raw extras come first in the surface, ahead of COLR, DIFF, TIMG and the blocks.
    for (const auto& raw : s.extra) w.Raw(raw);
    if (s.hasColour) w.BeginSub("COLR").Floats(s.colour, 3).VX(0).End();
    const float diffuse = 1.0f;
    w.BeginSub("DIFF").F32(diffuse).VX(0).End();
    if (!s.oldImage.empty()) w.BeginSub("TIMG").String(s.oldImage).End();
    for (const LwoBlock& b : s.blocks) WriteBlock(w, b, wide);
    w.End();
}

} // namespace

std::vector<uint8_t> LwoFile::Build() const {
    LwoWriter w;
    // The FORM size that End fills in covers the form type and every chunk below it. The order
    // written here is tags, afterTags, layers, clips, surfaces, trailing.
    w.Begin("FORM").Id(formType.c_str());
    if (!tags.empty()) {
        w.Begin("TAGS");
        for (const std::string& t : tags) w.String(t);
        w.End();
    }
    for (const auto& raw : afterTags) w.Raw(raw);
    for (size_t i = 0; i < layers.size(); i++) WriteLayer(w, layers[i], (int)i, wideIndices);
    for (const LwoClip& c : clips) {
        // The clip index is a plain u32, not a variable-length index.
        w.Begin("CLIP").U32(c.index);
        w.BeginSub("STIL").String(c.still).End();
        w.End();
    }
    for (const LwoSurface& s : surfaces) WriteSurface(w, s, wideIndices);
    for (const auto& raw : trailing) w.Raw(raw);
    w.End();
    return w.bytes;
}
