// ZDO files built in code.
#include "zdtest/zdo_builder.h"

#include <cstdio>
#include <cstring>

#include "engine/files/byte_fields.h"
#include "engine/zdo_reader.h"

namespace {

// Whether a material leaves this sub-chunk out.
bool Omitted(const ZdoMaterial& m, uint16_t id) {
    for (uint16_t o : m.omit)
        if (o == id) return true;
    return false;
}

void WriteConstants(ZdoWriter& w, const std::vector<ZdoShaderConstant>& constants) {
    w.U32((uint32_t)constants.size());
    // Each constant is 24 bytes after the count: register, type and four floats.
    for (const ZdoShaderConstant& c : constants) w.I32(c.reg).I32(c.type).Floats(c.value, 4);
}

// A text with its NUL, as a length and the bytes.
void WriteText(ZdoWriter& w, const std::string& text) {
    // The length includes the NUL that String appends: "ab" writes 3, then 'a', 'b', 0.
    w.U32((uint32_t)text.size() + 1).String(text);
}

void WriteMaterials(ZdoWriter& w, const std::vector<ZdoMaterial>& materials) {
    // One 0x2100 chunk holds every material's sub-chunks in sequence. Each material is closed by
    // an empty 0x2199 chunk, which omit cannot remove.
    w.Begin(0x2100);
    for (const ZdoMaterial& m : materials) {
        // Opens the chunk only when not omitted; every true result is followed by End on the same
        // statement, so open chunks stay balanced.
        auto sub = [&](uint16_t id) {
            if (Omitted(m, id)) return false;
            w.Begin(id);
            return true;
        };
        if (sub(0x2101)) w.String(m.name).End();
        if (sub(0x2102)) w.U32(m.type).End();
        if (sub(0x2110)) w.U32(m.stageCount).End();
        // Stage 0's texture has its own chunk, and stages 1 to 7 follow together in 0x2111; 0x2107
        // and 0x2112 split the environment pairs the same way.
        if (sub(0x2103)) w.U32(m.textures[0]).End();
        if (sub(0x2111)) {
            for (int s = 1; s < 8; ++s) w.U32(m.textures[s]);
            w.End();
        }
        if (sub(0x2104)) w.U8(m.toolByte).End();
        if (sub(0x2105)) w.U32(m.toolValue).End();
        if (sub(0x2107)) w.U8(m.envMap[0]).U8(m.envAxis[0]).End();
        if (sub(0x2112)) {
            for (int s = 1; s < 8; ++s) w.U8(m.envMap[s]).U8(m.envAxis[s]);
            w.End();
        }
        // Always 13 zero bytes, with no field behind them.
        if (sub(0x2108)) w.Raw(std::vector<uint8_t>(13, 0)).End();
        if (sub(0x2109)) w.Floats(m.colour, 4).End();
        if (sub(0x2113)) w.Floats(m.bump, 5).End();
        if (sub(0x2114)) w.Floats(m.specular, 5).End();
        if (sub(0x2115)) w.U8(m.twoSided).End();
        if (sub(0x2116)) w.String(m.vertexShader).End();
        if (sub(0x2117)) w.String(m.pixelShader).End();
        w.Begin(0x2199).End();
    }
    w.End();
}

void WriteVectorKeys(ZdoWriter& w, uint16_t id, const std::vector<ZdoVectorKey>& keys) {
    w.Begin(id).U32((uint32_t)keys.size());
    for (const ZdoVectorKey& k : keys) {
        w.I32(k.frame).U16(k.flags).F32(k.tension).F32(k.continuity).F32(k.bias);
        // Each key is 102 bytes: frame 4, flags 2, five floats 20, value 12 and 64 zero bytes.
        w.F32(k.easeTo).F32(k.easeFrom).Floats(k.value, 3).Raw(std::vector<uint8_t>(64, 0));
    }
    w.End();
}

void WriteTnl(ZdoWriter& w, const ZdoTnl& t) {
    // The collapse arrays follow the map's count only when it is non-zero; collapseOrder is
    // written whole, whatever its length. The older chunk leaves out the ordered flag and the
    // per-node segment-vertex arrays.
    w.Begin(t.older ? 0x1050 : 0x1051).U32((uint32_t)t.collapseMap.size());
    if (!t.collapseMap.empty()) {
        for (int32_t v : t.collapseMap) w.I32(v);
        for (int32_t v : t.collapseOrder) w.I32(v);
        if (!t.older) w.U32(t.ordered);
    }
    w.U32((uint32_t)t.groups.size());
    for (const ZdoTnlGroup& g : t.groups) {
        w.U32(g.material).U32((uint32_t)g.nodes.size());
        for (const ZdoTnlNode& n : g.nodes) {
            // The index count comes from the vector, while vertexCount is written as given and
            // vertexData is not checked against it or the stride.
            w.U32(n.vertexCount).U32((uint32_t)n.indices.size()).U32(n.fvf).U32(n.stride);
            if (!t.older)
                for (int32_t v : n.segmentVertex) w.I32(v);
            w.Raw(n.vertexData);
            for (uint16_t i : n.indices) w.U16(i);
        }
    }
    w.End();
}

void WriteSegment(ZdoWriter& w, const ZdoSegment& s) {
    w.Begin(0x1010).String(s.name).End();
    w.Begin(0x1020).U32(s.flags).End();
    // With geometry off, the vertex, face and extra-UV chunks are all left out, not written empty.
    if (s.geometry) {
        w.Begin(0x1030).U32((uint32_t)s.vertices.size());
        for (const ZdoVertex& v : s.vertices)
            w.F32(v.x).F32(v.y).F32(v.z).I16(v.normal[0]).I16(v.normal[1]).I16(v.normal[2]);
        w.End();
        w.Begin(0x1040).U32((uint32_t)s.faces.size());
        for (const ZdoFace& f : s.faces) {
            w.U16(f.material).U16(f.material2);
            for (uint32_t c : f.corner) w.U32(c);
            w.Floats(f.u, 3).Floats(f.v, 3);
            for (uint32_t c : f.colour) w.U32(c);
            for (int16_t n : f.normal) w.I16(n);
            w.U8(f.flags).U16(f.extra);
        }
        w.End();
        w.Begin(0x4000).U32((uint32_t)s.extraUV.size());
        // The count is the number of sets; each set's floats follow with no length of their own.
        for (const std::vector<float>& set : s.extraUV) w.Floats(set.data(), (int)set.size());
        w.End();
    }
    if (s.hasTnl) WriteTnl(w, s.tnl);
    w.Begin(0x1F00).Floats(s.pivot, 3).End();
    w.Begin(0x1F10).Floats(s.local, 16).End();
    w.Begin(0x1F20).U32((uint32_t)s.rotationKeys.size());
    for (const ZdoRotationKey& k : s.rotationKeys) {
        w.I32(k.frame).U16(k.flags).F32(k.tension).F32(k.continuity).F32(k.bias);
        w.F32(k.easeTo).F32(k.easeFrom).Floats(k.delta, 4).Floats(k.matrix, 16);
        w.Floats(k.absolute, 4);
    }
    w.End();
    WriteVectorKeys(w, 0x1F30, s.positionKeys);
    WriteVectorKeys(w, 0x1F40, s.scaleKeys);
    w.Begin(0x1F50).I32(s.child).I32(s.sibling).I32(s.parent).End();
    w.Begin(0x1060).U32((uint32_t)s.collapseMap.size());
    if (!s.collapseMap.empty()) {
        for (int32_t v : s.collapseMap) w.I32(v);
        for (int32_t v : s.collapseOrder) w.I32(v);
        w.U32(s.lodValue);
    }
    w.End();
    // Extra chunks land after the detail table and before the box, still directly inside the
    // segments chunk.
    for (const auto& [id, payload] : s.extraChunks) w.Chunk(id, payload);
    w.Begin(0x1022).Floats(s.box, 61).End();
}

void WriteCamera(ZdoWriter& w, const ZdoCamera& c) {
    w.Begin(0x3000).U32(0).Floats(c.position, 3).Floats(c.target, 3).F32(c.roll);
    w.F32(c.targetDistance).Floats(c.up, 3).Floats(c.direction, 3).Floats(c.angles, 3);
    w.U8(c.flags).U32(0).F32(c.aspect).F32(c.fov).F32(c.near).F32(c.far);
    // The fixed zeros around the fields are part of the layout; the key count sits between two of
    // them.
    w.U32(c.reserved[0]).U32(c.reserved[1]).U32(0).U32((uint32_t)c.keys.size()).U32(0);
    for (const ZdoCameraKey& k : c.keys) {
        w.I32(k.frame).U16(k.flags).F32(k.tension).F32(k.continuity).F32(k.bias);
        w.F32(k.easeTo).F32(k.easeFrom).Floats(k.position, 3).Floats(k.target, 3);
        w.F32(k.roll).F32(k.fov);
    }
    w.End();
}

// Walks the chunks between begin and end, counting matches of id.
size_t FindIn(const std::vector<uint8_t>& f, size_t begin, size_t end, uint16_t id, int& n) {
    size_t at = begin;
    // Stops when fewer than 6 bytes remain for a header (2-byte id, 4-byte length).
    while (at + 6 <= end) {
        uint16_t cid = (uint16_t)(f[at] | f[at + 1] << 8);
        uint32_t length;
        memcpy(&length, &f[at + 2], 4);
        // A length below the header size would not move the walk forward, so this level stops. A
        // nested failure returns to the parent, which carries on past that chunk.
        if (length < 6) return SIZE_MAX;
        // Clamped, so a length running past the parent never makes the nested walk read outside
        // it.
        size_t chunkEnd = at + length < end ? at + length : end;
        // n is shared by reference with nested walks, so matches count across the whole tree in
        // file order. With n = 1, the first match drops n to 0 and the second is returned.
        if (cid == id && n-- == 0) return at;
        // The segments chunk starts with a 4-byte segment count before its sub-chunks.
        size_t head = cid == 0x1000 ? 4 : 0;
        // Only the root, segments and materials chunks are descended into. Segment sub-chunks sit
        // directly in 0x1000, since WriteSegment opens no chunk of its own.
        if (cid == 0x0303 || cid == 0x1000 || cid == 0x2100) {
            size_t found = FindIn(f, at + 6 + head, chunkEnd, id, n);
            if (found != SIZE_MAX) return found;
        }
        at += length;
    }
    return SIZE_MAX;
}

} // namespace

ZdoWriter& ZdoWriter::Begin(uint16_t id) {
    // Records the header offset and writes the id and a zero length, which End replaces.
    open.push_back(bytes.size());
    U16(id);
    return U32(0);
}

ZdoWriter& ZdoWriter::End() {
    size_t at = open.back();
    open.pop_back();
    // The length counts the 6-byte header: Begin followed by one U32 gives 10. The stack makes End
    // close the innermost open chunk.
    uint32_t length = (uint32_t)(bytes.size() - at);
    memcpy(&bytes[at + 2], &length, 4);
    return *this;
}

ZdoWriter& ZdoWriter::Chunk(uint16_t id, const std::vector<uint8_t>& payload) {
    return Begin(id).Raw(payload).End();
}

ZdoWriter& ZdoWriter::U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
}

ZdoWriter& ZdoWriter::U16(uint16_t v) {
    ZD_PutU16LE(bytes, v);
    return *this;
}

ZdoWriter& ZdoWriter::U32(uint32_t v) {
    ZD_PutU32LE(bytes, v);
    return *this;
}

ZdoWriter& ZdoWriter::F32(float v) {
    ZD_PutF32LE(bytes, v);
    return *this;
}

ZdoWriter& ZdoWriter::Floats(const float* v, int n) {
    for (int k = 0; k < n; ++k) F32(v[k]);
    return *this;
}

ZdoWriter& ZdoWriter::String(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return U8(0);
}

ZdoWriter& ZdoWriter::Raw(const std::vector<uint8_t>& data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

std::vector<uint8_t> ZdoObject::Build() const {
    ZdoWriter w;
    w.Begin(0x0303);
    // The root's first sub-chunk holds a single float, 2.5.
    w.Begin(0x0000).F32(2.5f).End();
    if (textureBytes) {
        // Four chunks, each a 16-bit count and one byte per texture, the byte chosen by the chunk
        // id.
        for (uint16_t id = 0x2011; id <= 0x2014; ++id) {
            w.Begin(id).U16((uint16_t)textures.size());
            for (const ZdoTexture& t : textures)
                w.U8(id == 0x2011   ? t.colourKey
                     : id == 0x2012 ? t.stage
                     : id == 0x2013 ? t.format
                                    : t.multiTexture);
            w.End();
        }
    }
    if (!textures.empty()) {
        w.Begin(0x2010).U16((uint16_t)textures.size());
        for (const ZdoTexture& t : textures) w.String(t.name);
        w.End();
    }
    if (!materials.empty()) WriteMaterials(w, materials);
    if (!vertexShaders.empty()) {
        // The older chunk id stores only the source text, without the format and declaration
        // texts.
        w.Begin(olderVertexShaders ? 0x3100 : 0x3101).U16((uint16_t)vertexShaders.size());
        for (const ZdoVertexShader& s : vertexShaders) {
            w.String(s.name).U32(s.flags);
            WriteText(w, s.source);
            if (!olderVertexShaders) {
                WriteText(w, s.format);
                WriteText(w, s.declaration);
            }
            WriteConstants(w, s.constants);
        }
        w.End();
    }
    if (!pixelShaders.empty()) {
        w.Begin(0x3200).U16((uint16_t)pixelShaders.size());
        for (const ZdoPixelShader& s : pixelShaders) {
            w.String(s.name).U32(s.number);
            WriteText(w, s.source);
            WriteConstants(w, s.constants);
        }
        w.End();
    }
    for (const auto& [id, payload] : extraChunks) w.Chunk(id, payload);
    w.Begin(0x0100).String(name).End();
    w.Begin(0x0101).U32(0).End();
    // Written when there are segments or a count is set, so segmentCount 3 with one segment
    // announces more than follows.
    if (!segments.empty() || segmentCount >= 0) {
        w.Begin(0x1000).U32(segmentCount >= 0 ? (uint32_t)segmentCount : (uint32_t)segments.size());
        for (const ZdoSegment& s : segments) WriteSegment(w, s);
        w.End();
    }
    if (hasCamera) WriteCamera(w, camera);
    // The box is the root's last chunk; the final End then fills in the whole file's length.
    w.Begin(0x3010).Floats(box, 61).End();
    w.End();
    return w.bytes;
}

ZD_OBJECT* ZdoLoadObject(const ZdoObject& description, int32_t flags) {
    std::vector<uint8_t> bytes = description.Build();
    ZD_MEMFILE file = {};
    // The memory file views the built bytes in place, with reading starting at the beginning.
    file.data = (char*)bytes.data();
    file.current = file.data;
    file.size = (int32_t)bytes.size();
    return ZD_LoadZDOMemFile(&file, flags);
}

ZdoSegment ZdoGridSegment(const std::string& name, int quadsX, int quadsY, uint16_t material) {
    ZdoSegment s;
    s.name = name;
    // (quadsX + 1) × (quadsY + 1) vertices row by row, so at(x, y) is y × (quadsX + 1) + x; with
    // quadsX 2, at(1, 1) is 4.
    for (int y = 0; y <= quadsY; ++y)
        for (int x = 0; x <= quadsX; ++x) {
            ZdoVertex v;
            v.x = (float)x;
            v.y = (float)y;
            s.vertices.push_back(v);
        }
    auto at = [&](int x, int y) { return (uint32_t)(y * (quadsX + 1) + x); };
    for (int y = 0; y < quadsY; ++y)
        for (int x = 0; x < quadsX; ++x) {
            ZdoFace a, b;
            a.material = a.material2 = b.material = b.material2 = material;
            uint32_t c[4] = {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)};
            float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
            // Each quad's corners are TL-ordered 0 to 3 and split into triangles 0,1,2 and 0,2,3.
            int ia[3] = {0, 1, 2}, ib[3] = {0, 2, 3};
            for (int k = 0; k < 3; ++k) {
                a.corner[k] = c[ia[k]], a.u[k] = u[ia[k]], a.v[k] = v[ia[k]];
                b.corner[k] = c[ib[k]], b.u[k] = u[ib[k]], b.v[k] = v[ib[k]];
                a.colour[k] = b.colour[k] = 0xFFFFFFFF;
            }
            s.faces.push_back(a);
            s.faces.push_back(b);
        }
    return s;
}

ZdoObject ZdoCubeObject(int type) {
    ZdoObject file;
    ZdoTexture texture;
    texture.name = "cube.tga";
    file.textures = {texture};
    // Material colours per face: +x red, -x cyan, +y green, -y magenta, +z yellow, -z blue.
    const float colours[6][3] = {{255, 0, 0},   {0, 255, 255}, {0, 255, 0},
                                 {255, 0, 255}, {255, 255, 0}, {0, 0, 255}};
    const char* names[6] = {"px", "nx", "py", "ny", "pz", "nz"};
    ZdoSegment s;
    s.name = "cube";
    for (int f = 0; f < 6; ++f) {
        ZdoMaterial m;
        m.name = names[f];
        m.type = (uint32_t)type;
        m.textures[0] = 0;
        for (int c = 0; c < 3; ++c) m.colour[c] = colours[f][c];
        file.materials.push_back(m);
        // The outward normal n, and the face's right (n x up) and up as seen from outside.
        float n[3] = {}, up[3] = {};
        // f / 2 picks the axis and odd f the minus side: f = 3 gives n = (0, -1, 0).
        n[f / 2] = f % 2 ? -1.0f : 1.0f;
        // Up is +y, except on the y faces, where +y would be parallel to n, so +z is used.
        up[f / 2 == 1 ? 2 : 1] = 1;
        // right = n × up: for f = 0, n (1,0,0) and up (0,1,0) give right (0,0,1).
        const float right[3] = {n[1] * up[2] - n[2] * up[1], n[2] * up[0] - n[0] * up[2],
                                n[0] * up[1] - n[1] * up[0]};
        const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}; // TL, TR, BR, BL
        const uint32_t first = (uint32_t)s.vertices.size();
        for (const auto& c : corner) {
            ZdoVertex v;
            // Each corner is n + c0·right + c1·up: face 0's top left, c (-1, 1), lands at (1, 1,
            // -1).
            v.x = n[0] + c[0] * right[0] + c[1] * up[0];
            v.y = n[1] + c[0] * right[1] + c[1] * up[1];
            v.z = n[2] + c[0] * right[2] + c[1] * up[2];
            // Unit normals are stored as 16-bit values scaled by 1024, so each part is 0 or ±1024.
            for (int a = 0; a < 3; ++a) v.normal[a] = (int16_t)(n[a] * 1024);
            s.vertices.push_back(v);
        }
        const uint32_t faces[2][3] = {{0, 1, 3}, {1, 2, 3}};
        const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        for (const auto& corners : faces) {
            ZdoFace face;
            face.material = face.material2 = (uint16_t)f;
            for (int k = 0; k < 3; ++k) {
                // Each face adds four vertices, so face f's corners are 4f to 4f + 3; its two
                // triangles are TL,TR,BL and TR,BR,BL.
                face.corner[k] = first + corners[k];
                face.u[k] = u[corners[k]];
                face.v[k] = v[corners[k]];
            }
            for (int a = 0; a < 3; ++a) face.normal[a] = (int16_t)(n[a] * 1024);
            s.faces.push_back(face);
        }
    }
    file.segments = {s};
    return file;
}

size_t ZdoFindChunk(const std::vector<uint8_t>& file, uint16_t id, int n) {
    return FindIn(file, 0, file.size(), id, n);
}

void ZdoPatchU32(std::vector<uint8_t>& file, size_t offset, uint32_t value) {
    memcpy(&file[offset], &value, 4);
}

void ZdoPatchU16(std::vector<uint8_t>& file, size_t offset, uint16_t value) {
    memcpy(&file[offset], &value, 2);
}

std::string ZdoSave(const std::string& path, const std::vector<uint8_t>& file) {
    FILE* out = fopen(path.c_str(), "wb");
    if (out) {
        // If the file cannot be opened, nothing is written and the path is still returned; empty
        // bytes leave an empty file.
        if (!file.empty()) fwrite(file.data(), file.size(), 1, out);
        fclose(out);
    }
    return path;
}
