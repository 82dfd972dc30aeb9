// MD2 models with PCX skins into one-segment morphing objects and their MRP vertex frames.
#include "tools/tavrine/md2_import.h"

#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/files/byte_fields.h"
#include "engine/files/memfile.h"
#include "engine/images/pcx_reader.h"
#include "engine/materials/material.h"
#include "engine/shaders/shader_declaration.h"
#include "engine/shaders/shaders.h"
#include "engine/textures/texture_table.h"
#include "import/object_fixups.h"
#include "import/zdo_writer.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "render/shading_types.h"
#include "render/tnl_object.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/texture_files.h"

namespace {

// Header fields, as i32 indices.
enum {
    // Indices into the 17 little-endian 32-bit fields that ReadMd2Model copies from the 68-byte
    // header, in file order: kIdent is field 0 and kEndOffset field 16, so this order must match
    // the file's.
    kIdent,
    kVersion,
    kSkinWidth,
    kSkinHeight,
    kFrameSize,
    kSkinCount,
    kVertexCount,
    kTexCoordCount,
    kTriangleCount,
    kGlCommandCount,
    kFrameCount,
    kSkinOffset,
    kTexCoordOffset,
    kTriangleOffset,
    kFrameOffset,
    kGlCommandOffset,
    kEndOffset
};

// The MD2 format's limits: at most 2048 vertices a frame, 512 frames and 4096 triangles. Within
// them the import's work (normals of every face for every frame) stays bounded whatever the file
// claims.
constexpr int64_t kMaxVertices = 2048;
constexpr int64_t kMaxFrames = 512;
constexpr int64_t kMaxTriangles = 4096;
// Engine units per MD2 unit.
constexpr float kScale = 10.0f;

// A section of count items of itemSize bytes at offset lies inside the file.
bool SectionInside(int64_t offset, int64_t count, int64_t itemSize, int64_t size) {
    // Testing offset <= size first keeps size - offset from going negative, and since count and
    // itemSize are 32-bit values their product fits in 64 bits. Example: offset 68 with 10
    // triangles of 12 bytes in a 200-byte file gives 120 <= 132, so the section is inside; in a
    // 180-byte file 120 > 112, so it is outside.
    return offset >= MD2_HEADER_SIZE && count >= 0 && offset <= size &&
           count * itemSize <= size - offset;
}

// Returns null for a usable header, otherwise the message to show. ReadMd2Model reads nothing past
// the header until this passes, so every later offset and count taken from h lies within the file
// and within these limits.
const char* CheckHeader(const int32_t* h, size_t size) {
    if (h[kIdent] != MD2_IDENT || h[kVersion] != MD2_VERSION)
        return "The file is not an MD2 model.";
    if (h[kFrameSize] < MD2_FRAME_HEADER_SIZE || h[kFrameSize] % 4 != 0)
        return "The MD2 model's frame size is invalid.";
    // Each vertex takes 4 bytes after the 40-byte frame header. A frame size of 1240 gives 300
    // vertices, and 52 gives 3, the fewest accepted.
    const int64_t vertices = (h[kFrameSize] - MD2_FRAME_HEADER_SIZE) / 4;
    if (vertices < 3 || vertices > kMaxVertices)
        return "The MD2 model's frames must hold 3 to 2048 vertices.";
    if (h[kFrameCount] < 1) return "The MD2 model has no frames.";
    if (h[kFrameCount] > kMaxFrames) return "The MD2 model has more than 512 frames.";
    if (h[kTriangleCount] < 1) return "The MD2 model has no triangles.";
    if (h[kTriangleCount] > kMaxTriangles) return "The MD2 model has more than 4096 triangles.";
    if (h[kGlCommandCount] < 1) return "The MD2 model has no GL commands.";
    const int64_t s = (int64_t)size;
    // Skin records take 64 bytes, texture coordinates 4, triangles 12 and GL command words 4. The
    // frames use the header's own frame size, which was checked above.
    if (!SectionInside(h[kSkinOffset], h[kSkinCount], 64, s) ||
        !SectionInside(h[kTexCoordOffset], h[kTexCoordCount], 4, s) ||
        !SectionInside(h[kTriangleOffset], h[kTriangleCount], 12, s) ||
        !SectionInside(h[kFrameOffset], h[kFrameCount], h[kFrameSize], s) ||
        !SectionInside(h[kGlCommandOffset], h[kGlCommandCount], 4, s) || h[kEndOffset] > s ||
        h[kEndOffset] < MD2_HEADER_SIZE)
        return "The MD2 model's sections lie outside the file.";
    return nullptr;
}

// The GL commands end with a zero, every command's triples lie inside the list, name vertices of
// the frames and give texture coordinates that are numbers (the object file refuses others).
const char* CheckGlCommands(const MD2_MODEL& m) {
    // Walks the list as ReadMd2Model stored it: a signed corner count, then three 32-bit words per
    // corner. The first two words hold the float bits of s and t, and the third is a vertex index.
    // Only a zero count ends the walk with success; running out of words first counts as damage.
    const int64_t n = m.glCommandCount;
    int64_t i = 0;
    while (i < n) {
        const int64_t count = m.glCommands[i++];
        if (count == 0) return nullptr;
        const int64_t corners = count < 0 ? -count : count;
        // A negative count is a fan and a positive one a strip, and each corner needs three words
        // after the count. Example: with n = 20 and count 7 at the start, 19 words remain, fewer
        // than 21, so the list is refused.
        if (corners > n || corners * 3 > n - i) return "The MD2 model's GL commands are damaged.";
        for (int64_t c = 0; c < corners; ++c, i += 3) {
            const int32_t vertex = m.glCommands[i + 2];
            if (vertex < 0 || vertex >= m.vertexCount)
                return "The MD2 model's GL commands name a vertex it does not have.";
            float st[2];
            // memcpy reads the stored integer bits as a float without breaking aliasing rules.
            // BuildMd2Object copies the same bits into each face's u and v.
            memcpy(st, &m.glCommands[i], sizeof st);
            if (!std::isfinite(st[0]) || !std::isfinite(st[1]))
                return "The MD2 model's GL commands give a texture coordinate that is not a "
                       "number.";
        }
    }
    return "The MD2 model's GL commands are damaged.";
}

// Engine vertices of every frame: Quake's z-up axes turned to y-up and scaled by 10.
const char* MakeFrameVertices(MD2_MODEL& m) {
    // Value-initialises frameCount x vertexCount vertices. Frame f starts at f x vertexCount, the
    // layout that ComputeMd2FrameNormals and BuildMd2MorphData both index by.
    m.frameVertices.resize((size_t)m.frameCount * m.vertexCount);
    for (int32_t f = 0; f < m.frameCount; ++f) {
        const uint8_t* frame = m.frames.data() + (size_t)f * m.frameSize;
        float scale[3], translate[3];
        for (int a = 0; a < 3; ++a) {
            scale[a] = ZD_GetF32LE(frame + 4 * a);
            translate[a] = ZD_GetF32LE(frame + 12 + 4 * a);
            // A value that is no number is damage, not size: it is said as such.
            if (!std::isfinite(scale[a]) || !std::isfinite(translate[a])) {
                // The thread_local static buffer lets the returned message outlive the call; the
                // next failure on the same thread overwrites it.
                static thread_local char text[160];
                snprintf(text, sizeof text,
                         "Frame %i of the MD2 model has a %s that is not a number (%s): the "
                         "model is damaged.",
                         (int)f, std::isfinite(scale[a]) ? "translation" : "scale",
                         std::isnan(std::isfinite(scale[a]) ? translate[a] : scale[a])
                             ? "NaN"
                             : "infinite");
                return text;
            }
        }
        ZD_VERTEX* vertices = &m.frameVertices[(size_t)f * m.vertexCount];
        for (int32_t j = 0; j < m.vertexCount; ++j) {
            // Each vertex record is 4 bytes, and only its first three, the packed coordinates, are
            // read. Example: byte 100 with scale 0.5 and translation -10 gives 40.
            const uint8_t* v = frame + MD2_FRAME_HEADER_SIZE + 4 * j;
            const float x = v[0] * scale[0] + translate[0];
            const float y = v[1] * scale[1] + translate[1];
            const float z = v[2] * scale[2] + translate[2];
            ZD_VERTEX& out = vertices[j];
            // Engine x is minus file y, engine y is file z and engine z is file x, each multiplied
            // by 10. File (1, 2, 3) becomes (-20, 30, 10).
            out.x = -y * kScale;
            out.y = z * kScale;
            out.z = x * kScale;
            // The MRP keeps positions as 16-bit integers.
            for (const float c : {out.x, out.y, out.z})
                if (!(std::fabs(c) <= 32767.0f))
                    return "The MD2 model's positions are too large for a morph file.";
        }
    }
    return nullptr;
}

// Cuts a 16-bit normal component to a signed byte by dividing by 8 and clamping to ±127: 1000
// gives 125, 4096 gives 512 and is clamped to 127, and -32768 gives -127.
int8_t NormalByte(int16_t n) {
    int v = n / 8;
    if (v > 127) v = 127;
    if (v < -127) v = -127;
    return (int8_t)v;
}

// Stores text in *error when the caller gave somewhere to put it and returns false, so callers can
// return Fail(...) directly.
bool Fail(const char** error, const char* text) {
    if (error) *error = text;
    return false;
}

// One name ties together the shader record, its lookup in CreateTweenShader and the
// vertexShaderName of each skin material.
constexpr char kTweenShade[] = "TweenShade";

} // namespace

MD2_MODEL* ReadMd2Model(const uint8_t* data, size_t size, const char* skinName,
                        const char** error) {
    if (!data || size < MD2_HEADER_SIZE || size > 0x7FFFFFFF) {
        Fail(error, "The MD2 model is too short.");
        return nullptr;
    }
    int32_t h[17];
    for (int i = 0; i < 17; ++i) h[i] = ZD_GetI32LE(data + 4 * i);
    if (const char* why = CheckHeader(h, size)) {
        Fail(error, why);
        return nullptr;
    }
    auto* m = new MD2_MODEL();
    // A null skinName becomes an empty one, and a name longer than the field is cut by snprintf.
    snprintf(m->skinName, sizeof m->skinName, "%s", skinName ? skinName : "");
    m->skinCount = 1;
    m->glCommandCount = h[kGlCommandCount];
    m->glCommands.resize(m->glCommandCount);
    for (int32_t i = 0; i < m->glCommandCount; ++i)
        m->glCommands[i] = ZD_GetI32LE(data + h[kGlCommandOffset] + 4 * (int64_t)i);
    m->frameCount = h[kFrameCount];
    m->frameSize = h[kFrameSize];
    m->frames.assign(data + h[kFrameOffset],
                     data + h[kFrameOffset] + (int64_t)m->frameCount * m->frameSize);
    m->skinWidth = h[kSkinWidth];
    m->skinHeight = h[kSkinHeight];
    m->triangleCount = h[kTriangleCount];
    // Same derivation as in CheckHeader, which has already bounded the result to 3..2048.
    m->vertexCount = (m->frameSize - MD2_FRAME_HEADER_SIZE) / 4;
    m->skinTexture = m->skinMaterial = -1;
    // The commands are checked before the frames are decoded. Either failure deletes the partly
    // built model and returns null with the reason.
    const char* why = CheckGlCommands(*m);
    if (!why) why = MakeFrameVertices(*m);
    if (why) {
        Fail(error, why);
        delete m;
        return nullptr;
    }
    return m;
}

MD2_MODEL* OpenMd2Model(const char* fileName, const char* baseName, const char** error) {
    ZD_MEMFILE* file = ZD_MemFileOpen(fileName);
    if (!file) {
        Fail(error, "The MD2 model cannot be opened.");
        return nullptr;
    }
    char skin[64];
    // The base name is cut to 59 characters so that, with ".pcx" and the terminator, the name fits
    // the 64-byte buffer.
    snprintf(skin, sizeof skin, "%.59s.pcx", baseName);
    MD2_MODEL* m = ReadMd2Model((const uint8_t*)file->data, (size_t)file->size, skin, error);
    // ReadMd2Model copies everything it keeps into the model, so the memory file can be closed
    // before the model is returned.
    ZD_MemFileClose(file);
    return m;
}

void FreeMd2Model(MD2_MODEL* model) {
    delete model;
}

void CreateTweenShader() {
    // Looking the name up first means repeated imports add at most one record.
    if (ZD_FindVertexShader(kTweenShade)) return;
    static const char kFormat[] =
        "D3DFVF_XYZ\r\nD3DFVF_NORMAL\r\nD3DFVF_DIFFUSE\r\nD3DFVF_TEX1\r\n";
    static const char kDeclaration[] =
        "STREAM 0\r\nREG 0 FLOAT3\r\nREG 1 FLOAT3\r\nREG 2 D3DCOLOR\r\nREG 3 FLOAT2\r\n"
        "STREAM 1\r\nREG 4 FLOAT3\r\nREG 5 FLOAT3\r\nREG 6 D3DCOLOR\r\nREG 7 FLOAT2\r\nEND\r\n";
    // Blends the position registers v0 and v4, and the normal registers v1 and v5, with the
    // weights in c[9].y and c[9].x, which nothing here sets. The blended position goes through
    // rows c[0] to c[3]. The normal goes through c[4] to c[6] and is dotted with -c[8] for the
    // diffuse colour. The texture coordinates come from v3.
    static const char kSource[] = "vs.1.0\r\n"
                                  "mul r1, v0, c[9].y\r\n"
                                  "mad r1, v4, c[9].x, r1\r\n"
                                  "mul r2, v1, c[9].y\r\n"
                                  "mad r2, v5, c[9].x, r2\r\n"
                                  "dp4 oPos.x, r1, c[0]\r\n"
                                  "dp4 oPos.y, r1, c[1]\r\n"
                                  "dp4 oPos.z, r1, c[2]\r\n"
                                  "dp4 oPos.w, r1, c[3]\r\n"
                                  "dp3 r0.x, r2, c[4]\r\n"
                                  "dp3 r0.y, r2, c[5]\r\n"
                                  "dp3 r0.z, r2, c[6]\r\n"
                                  "dp3 oD0, r0, -c[8]\r\n"
                                  "mov oT0.xy, v3\r\n";
    ZD_VERTEX_SHADER* shader = ZD_NewVertexShader();
    if (!shader) return;
    snprintf(shader->name, sizeof shader->name, "%s", kTweenShade);
    shader->flags = 1;
    // Copies a text, terminator included, into ZD_MALLOC memory and stores a size that counts the
    // terminator. If the allocation fails the field is left null but the size is still set.
    auto copy = [](const char* text, char** field, int32_t* size) {
        *size = (int32_t)strlen(text) + 1;
        *field = (char*)ZD_MALLOC(*size);
        if (*field) memcpy(*field, text, *size);
    };
    copy(kFormat, &shader->vertexFormatText, &shader->vertexFormatSize);
    copy(kDeclaration, &shader->declarationText, &shader->declarationSize);
    copy(kSource, &shader->source, &shader->sourceSize);
    shader->constants = (ZD_SHADER_CONSTANT*)ZD_MALLOC(3 * sizeof(ZD_SHADER_CONSTANT));
    if (shader->constants) {
        memset(shader->constants, 0, 3 * sizeof(ZD_SHADER_CONSTANT));
        shader->constantCount = 3;
        // The register starts match the source: 0 for the rows c[0]..c[3], 4 for c[4]..c[6] and 8
        // for c[8].
        const int32_t kItems[3][2] = {{0, ZD_VS_CONSTANT_TRANSFORMATION},
                                      {4, ZD_VS_CONSTANT_INVERSE_WORLD},
                                      {8, ZD_VS_CONSTANT_LIGHT_NORMAL}};
        for (int i = 0; i < 3; ++i) {
            shader->constants[i].registerIndex = kItems[i][0];
            shader->constants[i].type = kItems[i][1];
        }
    }
    DWORD tokens[ZD_MAX_DECLARATION_TOKENS];
    // The device shader is created only when the declaration parses to at least one token;
    // otherwise the record exists without one.
    if (ZD_ParseShaderDeclaration(kDeclaration, tokens) > 0) ZD_CreateVertexShader(shader, tokens);
}

bool LoadMd2Skin(MD2_MODEL* model, const char** error) {
    // The material keeps the skin's name cut to its field. Every import reads its own folder's
    // skin into a material of its own: one of that name already in the table is another
    // character's (an earlier import, a package in the preview), whose image may differ.
    char materialName[ZD_MATERIAL_NAME_LENGTH + 1];
    snprintf(materialName, sizeof materialName, "%.*s", ZD_MATERIAL_NAME_LENGTH, model->skinName);
    ZD_SetTextureFormat(0);
    uint8_t palette[768];
    // Loads the PCX surface and fills palette with 256 RGB entries (768 bytes). A null result
    // means the file is missing or unreadable, and the branch below tells these two apart.
    IDirect3DSurface8* surface = ZD_LoadPCX(model->skinName, palette);
    if (!surface) {
        // The message names the file the model asks for, which the user has to provide.
        static thread_local char text[sizeof(MD2_MODEL::skinName) + 256];
        // GetFileAttributes tells a missing file from one that exists but failed to load.
        if (GetFileAttributes(model->skinName) == INVALID_FILE_ATTRIBUTES) {
            snprintf(text, sizeof text,
                     "The skin %s is not in the data folder: the skin of an MD2 model is a PCX "
                     "image named after the character.",
                     model->skinName);
        } else {
            // What is wrong with this file: a PCX of another kind, or one cut short.
            std::string why = ImageFileRefusal(model->skinName);
            if (why.empty()) why = "it must be an 8-bit, single-plane PCX image";
            snprintf(text, sizeof text, "The skin %s cannot be read: %s.", model->skinName,
                     why.c_str());
        }
        return Fail(error, text);
    }
    // The palette becomes the texture table's current one before the surface is added.
    memcpy(zdTextures.currentPalette, palette, sizeof palette);
    const int texture = ZDGFX_AddSurfaceTexture(model->skinName, surface);
    if (texture < 0) return Fail(error, "The skin cannot be added to the textures.");
    ZD_MATERIAL material;
    memset(&material, 0, sizeof material);
    memcpy(material.name, materialName, sizeof material.name);
    material.shadingType = T_GOURAUD_TEXTURED8;
    // The base colour is white and fully opaque, with one texture stage holding the skin, drawn by
    // the TweenShade vertex shader.
    material.colour[0] = material.colour[1] = material.colour[2] = 255;
    material.colour[3] = 255;
    material.textures[0] = texture;
    material.stageCount = 1;
    snprintf(material.vertexShaderName, sizeof material.vertexShaderName, "%s", kTweenShade);
    const int32_t index = ZD_AddMaterial(&material);
    if (index < 0) return Fail(error, "The skin material cannot be added.");
    model->skinTexture = texture;
    model->skinMaterial = index;
    // The shader record is made after the material that names it; any failure above returns before
    // the shader is created.
    CreateTweenShader();
    return true;
}

ZD_OBJECT* BuildMd2Object(MD2_MODEL* model, const char** error) {
    if (!LoadMd2Skin(model, error)) return nullptr;
    // The faces first: the strip and fan corners of the GL commands, at most the header's count.
    std::vector<ZD_FACE> faces;
    std::vector<const int32_t*> triples;
    const std::vector<int32_t>& cmd = model->glCommands;
    size_t i = 0;
    // The loop stops at the zero that ends the list, at the end of the vector, or once
    // triangleCount faces exist. The lambda checks the count again, so a long fan or strip can
    // stop partway.
    while (i < cmd.size() && cmd[i] != 0 && (int32_t)faces.size() < model->triangleCount) {
        const int32_t count = cmd[i++];
        const bool fan = count < 0;
        const int32_t n = fan ? -count : count;
        triples.clear();
        // triples points into cmd, which does not change while the faces are built, so the
        // pointers stay valid. A count below 3 yields no triangles.
        for (int32_t c = 0; c < n; ++c, i += 3) triples.push_back(&cmd[i]);
        auto face = [&](int a, int b, int c) {
            if ((int32_t)faces.size() >= model->triangleCount) return;
            ZD_FACE f;
            memset(&f, 0, sizeof f);
            f.material = f.material2 = (uint16_t)model->skinMaterial;
            const int corner[3] = {a, b, c};
            for (int k = 0; k < 3; ++k) {
                const int32_t* t = triples[corner[k]];
                // The corner index and the float bits of s and t come straight from the triple;
                // CheckGlCommands has already bounded the index and the coordinates.
                f.cornerIndex[k] = t[2];
                memcpy(&f.u[k], &t[0], sizeof(float));
                memcpy(&f.v[k], &t[1], sizeof(float));
            }
            f.flags = 2;
            faces.push_back(f);
        };
        if (fan) {
            // A fan of n corners gives n - 2 triangles around corner 0: n = 5 gives (2,1,0),
            // (3,2,0) and (4,3,0).
            for (int32_t k = 2; k < n; ++k) face(k, k - 1, 0);
        } else {
            for (int32_t k = 0; k + 2 < n; ++k) {
                // Odd strip triangles swap their first two corners so the winding stays the same
                // along the strip: n = 5 gives (2,1,0), (2,3,1) and (4,3,2).
                if (k % 2 == 0)
                    face(k + 2, k + 1, k);
                else
                    face(k + 1, k + 2, k);
            }
        }
    }
    if (faces.empty()) {
        Fail(error, "The MD2 model's GL commands make no triangles.");
        return nullptr;
    }
    ZD_OBJECT* obj = ZD_AllocObject();
    ZD_SEGMENT* seg = ZD_AllocSegment();
    if (!obj || !seg) {
        if (seg) ZD_FREE(seg);
        ZD_FreeObject(obj);
        Fail(error, "Out of memory.");
        return nullptr;
    }
    obj->segments = seg;
    obj->segmentCount = 1;
    obj->lastKeyFrame = -1;
    seg->faceCount = (int32_t)faces.size();
    seg->vertexCount = model->vertexCount;
    seg->faces = (ZD_FACE*)ZD_MALLOC(faces.size() * sizeof(ZD_FACE));
    seg->vertices = (ZD_VERTEX*)ZD_MALLOC((size_t)seg->vertexCount * sizeof(ZD_VERTEX));
    seg->work = (ZD_SCREEN_VERTEX*)ZD_MALLOC((size_t)seg->vertexCount * sizeof(ZD_SCREEN_VERTEX));
    if (!seg->faces || !seg->vertices || !seg->work) {
        ZD_FreeObject(obj);
        Fail(error, "Out of memory.");
        return nullptr;
    }
    // The screen-vertex work area starts zeroed, and each vertex is then linked to its own entry.
    memset(seg->work, 0, (size_t)seg->vertexCount * sizeof(ZD_SCREEN_VERTEX));
    // The segment starts with frame 0, the first vertexCount entries of frameVertices.
    memcpy(seg->vertices, model->frameVertices.data(),
           (size_t)seg->vertexCount * sizeof(ZD_VERTEX));
    for (int32_t j = 0; j < seg->vertexCount; ++j) seg->vertices[j].work = &seg->work[j];
    for (size_t f = 0; f < faces.size(); ++f) {
        // Corner pointers are resolved only now, into the segment's final vertex array rather than
        // the temporary vector, and each face is copied in after its pointers are set.
        for (int k = 0; k < 3; ++k) faces[f].corner[k] = &seg->vertices[faces[f].cornerIndex[k]];
        seg->faces[f] = faces[f];
    }
    // The box is measured on frame 0 and the faces are flipped, then face normals are computed
    // before vertex normals, the order this file uses each time.
    ZD_ComputeObjectBox(obj);
    ZD_FlipObjectFaces(obj);
    ZD_CalcFaceNormals(obj);
    ZD_CalcVertexNormals(obj);
    // The model becomes an object file: what that file could not hold refuses it here.
    if (!ZD_CheckZDOObject(obj, nullptr)) {
        // The check runs before any file is written. Its reason comes from ZD_ZDOSaveError and is
        // kept in a per-thread buffer the caller can read after the return.
        static thread_local char text[500];
        snprintf(text, sizeof text, "The MD2 model cannot become an object file: %s",
                 ZD_ZDOSaveError());
        ZD_FreeObject(obj);
        Fail(error, text);
        return nullptr;
    }
    return obj;
}

void ComputeMd2FrameNormals(int32_t frameCount, ZD_OBJECT* obj, MD2_MODEL* model) {
    ZD_SEGMENT* seg = obj->segments;
    // The frame count comes from the stored vertices, so a frameCount larger than the model holds
    // is cut. With 300 vertices and 3000 stored, at most 10 frames are processed.
    const size_t frames =
        model->vertexCount > 0 ? model->frameVertices.size() / model->vertexCount : 0;
    for (int32_t f = 0; f < frameCount && (size_t)f < frames; ++f) {
        ZD_VERTEX* frame = &model->frameVertices[(size_t)f * model->vertexCount];
        for (int32_t j = 0; j < seg->vertexCount; ++j) {
            seg->vertices[j].x = frame[j].x;
            seg->vertices[j].y = frame[j].y;
            seg->vertices[j].z = frame[j].z;
        }
        ZD_CalcFaceNormals(obj);
        ZD_CalcVertexNormals(obj);
        // The frame has the segment's positions already: only the normals come back.
        for (int32_t j = 0; j < seg->vertexCount; ++j)
            memcpy(frame[j].normal, seg->vertices[j].normal, sizeof frame[j].normal);
    }
    // The object keeps frame 0, the shape its box was measured on: the object file shows it
    // wherever the model is not morphed, and a model's last frame is often a fall to the ground.
    if (frames > 0) {
        // Restoring frame 0 and recomputing its normals leaves the segment as BuildMd2Object made
        // it.
        for (int32_t j = 0; j < seg->vertexCount; ++j) {
            seg->vertices[j].x = model->frameVertices[j].x;
            seg->vertices[j].y = model->frameVertices[j].y;
            seg->vertices[j].z = model->frameVertices[j].z;
        }
        ZD_CalcFaceNormals(obj);
        ZD_CalcVertexNormals(obj);
    }
}

std::vector<uint8_t> BuildMd2MorphData(const MD2_MODEL* model) {
    // The layout is "MRP", then the frame count and vertex count as little-endian 32-bit values,
    // then per frame a 4-byte number and 9 bytes per vertex. Example: 2 frames of 300 vertices
    // take 11 + 2 x (4 + 2700) = 5419 bytes.
    std::vector<uint8_t> out = {'M', 'R', 'P'};
    ZD_PutI32LE(out, model->frameCount);
    ZD_PutI32LE(out, model->vertexCount);
    // Sized once and written in place: a model has up to a million vertex records.
    size_t at = out.size();
    out.resize(at + (size_t)model->frameCount * (4 + 9 * (size_t)model->vertexCount));
    // p is taken after the single resize, so no later growth can move the buffer under it.
    uint8_t* p = out.data();
    auto put16 = [&](uint16_t v) {
        p[at++] = (uint8_t)v;
        p[at++] = (uint8_t)(v >> 8);
    };
    for (int32_t f = 0; f < model->frameCount; ++f) {
        // Frames are numbered in steps of 10, low 16 bits first: frame 3 is 30, written as 1E 00
        // 00 00.
        const uint32_t number = (uint32_t)f * 10;
        put16((uint16_t)number);
        put16((uint16_t)(number >> 16));
        for (int32_t j = 0; j < model->vertexCount; ++j) {
            const ZD_VERTEX& v = model->frameVertices[(size_t)f * model->vertexCount + j];
            // Positions are truncated toward zero to 16 bits; MakeFrameVertices refused any value
            // beyond ±32767, so they fit. Normals go through NormalByte.
            put16((uint16_t)(int16_t)v.x);
            put16((uint16_t)(int16_t)v.y);
            put16((uint16_t)(int16_t)v.z);
            for (int a = 0; a < 3; ++a) p[at++] = (uint8_t)NormalByte(v.normal[a]);
        }
    }
    return out;
}

// The failure to write `file`, with the system's reason, as the error of the import. A link is
// named by the file it leads to, which is the one written.
static bool FailToWrite(const char** error, const char* what, const char* file, int reason) {
    // An error number of 0 is shown as EIO so the message always has a reason. The file name is
    // cut to 300 characters and the whole text to the buffer.
    static thread_local char text[400];
    const std::string shown = ShownTargetFile(file);
    snprintf(text, sizeof text, "The %s %.300s cannot be written: %s.", what, shown.c_str(),
             ZdReplacementFailure(shown.c_str(), reason ? reason : EIO).c_str());
    return Fail(error, text);
}

bool WriteMd2MorphFiles(const char* name, ZD_OBJECT* obj, MD2_MODEL* model, const char** error) {
    char morph[300], object[300];
    // Both names are cut to fit the 300-byte buffers, extension included.
    snprintf(morph, sizeof morph, "%s.mrp", name);
    snprintf(object, sizeof object, "%s.zdo", name);
    // Neither is written unless both can be: the pair is one character's.
    std::string refused;
    if (!ZdReplacementsPossible({morph, object}, &refused)) {
        // errno is read at once, before later calls can change it.
        const int reason = errno;
        return FailToWrite(error, refused == morph ? "morph file" : "object file", refused.c_str(),
                           reason);
    }
    // The object file is laid out before either file is written, so an object the reader would
    // refuse leaves the old pair as it was instead of a new morph file beside the old object.
    ZD_BuildObjectTnl(obj);
    std::vector<uint8_t> objectBytes;
    // The whole object file is built in memory here, so a refusal returns before anything reaches
    // the disk.
    if (!ZD_BuildZDOFile(obj, 0, &objectBytes)) {
        static thread_local char text[600];
        snprintf(text, sizeof text, "The object file %.300s cannot be written: %s", object,
                 ZD_ZDOSaveError());
        return Fail(error, text);
    }
    const std::vector<uint8_t> data = BuildMd2MorphData(model);
    const struct {
        const char* what;
        const char* file;
        const std::vector<uint8_t>& bytes;
    } files[] = {{"morph file", morph, data}, {"object file", object, objectBytes}};
    // The morph file is written first, then the object file. Each goes through open, write and
    // commit, and the first failure abandons that replacement and returns its reason.
    for (const auto& f : files) {
        ZdReplacement out;
        if (!ZdReplacementOpen(&out, f.file) ||
            !ZdReplacementWrite(&out, f.bytes.data(), f.bytes.size()) ||
            !ZdReplacementCommit(&out)) {
            const int reason = errno;
            ZdReplacementAbandon(&out);
            return FailToWrite(error, f.what, f.file, reason);
        }
    }
    return true;
}
