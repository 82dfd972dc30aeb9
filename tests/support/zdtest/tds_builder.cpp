// 3DS files built in code.
#include "zdtest/tds_builder.h"

#include <cstdio>
#include <cstring>

namespace {

void WriteFaces(TdsWriter& w, const TdsMesh& m) {
    // The material groups are written before End, so they nest inside this face chunk after the
    // faces themselves.
    w.Begin(0x4120).U16((uint16_t)m.faces.size());
    for (const TdsFace& f : m.faces) w.U16(f.a).U16(f.b).U16(f.c).U16(f.flags);
    for (const TdsGroup& g : m.groups) {
        w.Begin(0x4130).String(g.material).U16((uint16_t)g.faces.size());
        for (uint16_t f : g.faces) w.U16(f);
        w.End();
    }
    w.End();
}

void WriteVertices(TdsWriter& w, const TdsMesh& m) {
    // A count, then three floats per vertex.
    w.Begin(0x4110).U16((uint16_t)m.vertices.size());
    for (const auto& v : m.vertices) w.Floats(v.data(), 3);
    w.End();
}

void WriteMesh(TdsWriter& w, const TdsMesh& m) {
    w.Begin(0x4100);
    // With facesBeforeVertices the face chunk comes first; otherwise the order is vertices,
    // mapping coordinates, matrix, faces.
    if (m.facesBeforeVertices) WriteFaces(w, m);
    WriteVertices(w, m);
    if (!m.uv.empty()) {
        w.Begin(0x4140).U16((uint16_t)m.uv.size());
        for (const auto& uv : m.uv) w.Floats(uv.data(), 2);
        w.End();
    }
    if (m.hasMatrix) w.Begin(0x4160).Floats(m.matrix, 12).End();
    if (!m.facesBeforeVertices) WriteFaces(w, m);
    w.End();
}

void WriteMaterial(TdsWriter& w, const TdsMaterial& m) {
    w.Begin(0xAFFF);
    w.Begin(0xA000).String(m.name).End();
    w.Begin(0xA020);
    if (m.byteColour) {
        w.Begin(0x0011);
        // Each float component is rounded to a byte: 0.5 * 255 + 0.5 = 128.0 gives 128, and 1.0
        // gives 255.
        for (float c : m.colour) w.U8((uint8_t)(c * 255.0f + 0.5f));
        w.End();
    } else {
        w.Begin(0x0010).Floats(m.colour, 3).End();
    }
    w.End();
    if (!m.textureMap.empty()) w.Begin(0xA200).Begin(0xA300).String(m.textureMap).End().End();
    if (!m.reflectionMap.empty()) w.Begin(0xA220).Begin(0xA300).String(m.reflectionMap).End().End();
    w.End();
}

// values: floats per key in this track.
void WriteTrack(TdsWriter& w, uint16_t id, const TdsTrack& t, int values) {
    if (!t.present) return;
    // After a u16 and two u32 zeros comes the key count, which countOverride can make differ from
    // the keys actually written.
    w.Begin(id).U16(0).U32(0).U32(0);
    w.U32(t.countOverride >= 0 ? (uint32_t)t.countOverride : (uint32_t)t.keys.size());
    for (const TdsKey& k : t.keys) {
        w.U32(k.frame).U16(k.flags);
        // For each of bits 0 to 4 set in flags, one tcb float follows in bit order, so flags 0x5
        // writes tcb[0] and tcb[2]; then `values` floats of the value.
        for (int b = 0; b < 5; b++)
            if (k.flags & (1 << b)) w.F32(k.tcb[b]);
        w.Floats(k.value, values);
    }
    w.End();
}

void WriteNode(TdsWriter& w, const TdsNode& n) {
    // The node kind's enum value is the chunk id.
    w.Begin((uint16_t)n.kind);
    if (n.id != -1) w.Begin(0xB030).U16((uint16_t)n.id).End();
    // The name, two u16 zeros, then the parent index, which defaults to 0xFFFF.
    w.Begin(0xB010).String(n.name).U16(0).U16(0).U16(n.parent).End();
    if (!n.instance.empty()) w.Begin(0xB011).String(n.instance).End();
    if (n.hasPivot) w.Begin(0xB013).Floats(n.pivot, 3).End();
    // Tracks go in a fixed order with 3, 4, 3, 1 and 1 floats per key; tracks not present write
    // nothing.
    WriteTrack(w, 0xB020, n.position, 3);
    WriteTrack(w, 0xB021, n.rotation, 4);
    WriteTrack(w, 0xB022, n.scale, 3);
    WriteTrack(w, 0xB023, n.fov, 1);
    WriteTrack(w, 0xB024, n.roll, 1);
    w.End();
}

} // namespace

// Every Begin opens a chunk that the matching End closes, so the nesting below follows the order
// of these calls exactly.
std::vector<uint8_t> TdsFile::Build() const {
    TdsWriter w;
    w.Begin(0x4D4D);
    w.Begin(0x0002).U32(3).End(); // version
    w.Begin(0x3D3D);
    w.Begin(0x3D3E).U32(3).End(); // mesh version
    if (!materialsLast)
        for (const TdsMaterial& m : materials) WriteMaterial(w, m);
    for (const TdsObject& o : objects) {
        w.Begin(0x4000).String(o.name);
        for (const TdsMesh& m : o.meshes) WriteMesh(w, m);
        // A fixed light at (0, 0, 100) with a white byte colour.
        if (o.hasLight)
            w.Begin(0x4600)
                .F32(0)
                .F32(0)
                .F32(100)
                .Begin(0x0011)
                .U8(255)
                .U8(255)
                .U8(255)
                .End()
                .End();
        if (o.hasCamera) {
            const TdsCamera& c = o.camera;
            w.Begin(0x4700).Floats(c.position, 3).Floats(c.target, 3).F32(c.bank).F32(c.lens).End();
        }
        w.End();
    }
    if (materialsLast)
        for (const TdsMaterial& m : materials) WriteMaterial(w, m);
    // editorExtra chunks land inside 0x3D3D, just before it closes.
    for (const auto& raw : editorExtra) w.Raw(raw);
    w.End();
    // The keyframer follows the closed editor chunk, still inside 0x4D4D.
    if (hasKeyframer) {
        w.Begin(0xB000);
        if (keyframerHeader) w.Begin(0xB00A).U16(5).String("MAXSCENE").U32(100).End();
        for (const TdsNode& n : nodes) WriteNode(w, n);
        w.End();
    }
    for (const auto& raw : mainExtra) w.Raw(raw);
    w.End();
    return w.bytes;
}

TdsMesh TdsGridMesh(int quadsX, int quadsY, const std::string& material) {
    TdsMesh m;
    // Builds (quadsX + 1) * (quadsY + 1) vertices row by row, with u = x / quadsX and v = y /
    // quadsY.
    for (int y = 0; y <= quadsY; y++)
        for (int x = 0; x <= quadsX; x++) {
            m.vertices.push_back({(float)x, (float)y, 0.0f});
            m.uv.push_back({(float)x / (float)quadsX, (float)y / (float)quadsY});
        }
    TdsGroup group{material, {}};
    for (int y = 0; y < quadsY; y++)
        for (int x = 0; x < quadsX; x++) {
            // In a 2 x 1 grid, the quad at x = 1 has v0 = 1, v1 = 2, v2 = 4 and v3 = 5, giving
            // faces (1, 2, 5) and (1, 5, 4), both with flags 7.
            uint16_t v0 = (uint16_t)(y * (quadsX + 1) + x), v1 = (uint16_t)(v0 + 1);
            uint16_t v2 = (uint16_t)(v0 + quadsX + 1), v3 = (uint16_t)(v2 + 1);
            // Each group entry is the index the face is about to take in m.faces.
            group.faces.push_back((uint16_t)m.faces.size());
            m.faces.push_back({v0, v1, v3, 7});
            group.faces.push_back((uint16_t)m.faces.size());
            m.faces.push_back({v0, v3, v2, 7});
        }
    // With no material name, the group is dropped and the faces stay ungrouped.
    if (!material.empty()) m.groups.push_back(group);
    return m;
}

std::string TdsSave(const std::string& path, const std::vector<uint8_t>& file) {
    FILE* f = fopen(path.c_str(), "wb");
    // The path is returned even when the file cannot be opened and nothing is written.
    if (!f) return path;
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    return path;
}
