// Loading BSP models and building their draw records.
#include "bsp/bsp_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_file.h"
#include "bsp/bsp_lights.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_patch.h"
#include "bsp/bsp_render.h"
#include "bsp/bsp_shader_state.h"
#include "bsp/bsp_textures.h"
#include "bsp/bsp_trace.h"
#include "engine/core/memory.h"
#include "engine/files/library_handlers.h"
#include "engine/files/memfile.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_table.h"
#include "render/shading_types.h"
#include "render/tnl_buffers.h"

namespace {

// The buffers being filled while a model is built.
struct BufferBuild {
    BSP_MODEL* model;
    BSPBuffer* current;
    BSPBuffer* tail;   // last buffer linked into the model's list
    uint16_t* indices; // the current buffer's index list
    int32_t indexCapacity;
};

// A new buffer of `capacity` vertices, locked for filling; null when memory or the device
// refuses it.
BSPBuffer* NewBspBuffer(int32_t capacity) {
    BSPBuffer* b = (BSPBuffer*)ZD_MALLOC(sizeof(BSPBuffer));
    if (!b) return nullptr;
    b->vertexFormat = BSP_VERTEX_FORMAT;
    b->stride = BSP_VERTEX_STRIDE;
    b->capacity = capacity;
    b->vertexBuffer = MakeVertexBuffer(BSP_VERTEX_FORMAT, BSP_VERTEX_STRIDE, capacity, 0);
    if (b->vertexBuffer) b->lockedVertices = (uint8_t*)ZD_LockVertexBuffer(b->vertexBuffer);
    if (!b->lockedVertices) {
        if (b->vertexBuffer) ZD_ReleaseBuffer(b->vertexBuffer);
        ZD_FREE(b);
        return nullptr;
    }
    return b;
}

void FreeBspBuffer(BSPBuffer* b) {
    if (b->lockedVertices) ZD_UnlockBuffer(b->vertexBuffer);
    if (b->vertexBuffer) ZD_ReleaseBuffer(b->vertexBuffer);
    if (b->indexBuffer) ZD_ReleaseBuffer(b->indexBuffer);
    ZD_FREE(b);
}

// Unlocks the current buffer, gives it an index buffer of its indices and links it; a buffer
// that received nothing is dropped.
bool CloseBspBuffer(BufferBuild& build) {
    BSPBuffer* b = build.current;
    build.current = nullptr;
    if (!b) return true;
    ZD_UnlockBuffer(b->vertexBuffer);
    b->lockedVertices = nullptr;
    if (b->indexCount == 0) {
        FreeBspBuffer(b);
        return true;
    }
    b->indexBuffer = MakeIndexBuffer(b->indexCount, 0);
    uint16_t* out =
        b->indexBuffer ? (uint16_t*)ZD_LockIndexBuffer(b->indexBuffer, b->indexCount * 2) : nullptr;
    if (!out) {
        FreeBspBuffer(b);
        return ReportBspLoadError("BSP.DAT", "Cannot allocate index buffer");
    }
    memcpy(out, build.indices, (size_t)b->indexCount * 2);
    ZD_UnlockBuffer(b->indexBuffer);
    if (build.tail)
        build.tail->next = b;
    else
        build.model->buffers = b;
    build.tail = b;
    return true;
}

bool NextBspBuffer(BufferBuild& build, int32_t capacity) {
    if (!CloseBspBuffer(build)) return false;
    build.current = NewBspBuffer(capacity);
    if (!build.current) return ReportBspLoadError("BSP.DAT", "Cannot allocate vertex BSPBuffer");
    return true;
}

// Appends a copy of file vertex `vertex` to the current buffer; its number in the buffer.
int32_t AddBspVertex(BufferBuild& build, int32_t vertex) {
    BSPBuffer* b = build.current;
    const BSP_VERTEX& v = build.model->vertices[vertex];
    WriteBspVertex(b->lockedVertices + (size_t)b->vertexCount * BSP_VERTEX_STRIDE, v.position,
                   v.normal, v.texture, v.lightmap);
    return b->vertexCount++;
}

// A polygon or mesh face into the shared buffers. A face that would overflow the current buffer
// starts a new one; a face of 4000 indices or more gets a buffer of its own.
bool AddPolygonFace(BufferBuild& build, int32_t f) {
    BSP_MODEL* m = build.model;
    const BSP_FACE& face = m->faces[f];
    BSP_SURFACE& s = m->surfaces[f];
    const int32_t n = face.meshIndexCount - face.meshIndexCount % 3;
    if (n == 0) return true;
    BSPBuffer* b = build.current;
    if (b->vertexCount > 0 && b->vertexCount + n >= BSP_BUFFER_VERTICES) {
        if (!NextBspBuffer(build, BSP_BUFFER_VERTICES)) return false;
        b = build.current;
    }
    if (n > b->capacity) {
        // The buffer is empty here: make it big enough for the face alone.
        FreeBspBuffer(b);
        build.current = nullptr;
        if (!NextBspBuffer(build, n)) return false;
        b = build.current;
    }
    s.buffer = b;
    s.firstIndex = b->indexCount;
    s.firstVertex = b->vertexCount;
    const int32_t* mesh = m->meshIndexes + face.firstMeshIndex;
    for (int32_t k = 0; k < n; ++k) {
        build.indices[b->indexCount++] = (uint16_t)AddBspVertex(build, face.firstVertex + mesh[k]);
        if (k % 3 == 2) {
            // The axis exchange mirrors the geometry: the winding turns with it.
            uint16_t* t = build.indices + b->indexCount - 3;
            const uint16_t second = t[1];
            t[1] = t[2];
            t[2] = second;
            ++s.triangleCount;
        }
    }
    return true;
}

// The lightmap a face draws with: an index at or past the count means lightmap 0, a negative one
// none; the face keeps the index it draws with, for its shader stages and the dynamic lights.
// Returns that lightmap's texture number, -1 for none (or when the model has no lightmaps).
int32_t FaceLightmapTexture(const BSP_MODEL* m, BSP_FACE& face) {
    if (face.lightmap < 0) return -1;
    if (face.lightmap >= m->lightmapCount) face.lightmap = 0;
    return m->lightmapCount > 0 ? m->lightmapTextures[face.lightmap] : -1;
}

// The most mesh indexes of one polygon or mesh face: the other types' counts are not read, and
// not checked.
int32_t MaxFaceIndices(const BSP_MODEL* m) {
    int32_t most = 0;
    for (int32_t f = 0; f < m->faceCount; ++f) {
        const BSP_FACE& face = m->faces[f];
        const bool polygon = face.type == BSP_FACE_POLYGON || face.type == BSP_FACE_MESH;
        if (polygon && face.meshIndexCount > most) most = face.meshIndexCount;
    }
    return most;
}

// The texture's file name without folder and extension, into base.
void TextureStem(int32_t texture, char* base, size_t size) {
    base[0] = 0;
    if (texture < 0 || texture >= zdTextures.textureCapacity || !zdTextures.textureTable) return;
    const char* name = zdTextures.textureTable[texture].name;
    if (!name) return;
    snprintf(base, size, "%s", BspBaseName(name));
    if (char* dot = strrchr(base, '.')) *dot = 0;
}

int AddMaterial(ZD_MATERIAL& material, const char* name) {
    ZD_SetMaterialName(&material, name);
    ZD_SetMaterialColor(&material, 255, 255, 255);
    ZD_SetMaterialAlpha(&material, 255);
    ZD_SetMaterialEnvMap(&material, 0);
    ZD_SetMaterialTwoSided(&material, 1);
    const int index = ZD_AddMaterial(&material);
    return index < 0 ? 0 : index;
}

template <typename T> bool AllocateArray(T*& array, int32_t count) {
    if (count <= 0) return true;
    array = (T*)ZD_MALLOC((int64_t)count * sizeof(T));
    return array != nullptr;
}

template <typename T> void FreeArray(T*& array) {
    if (array) ZD_FREE(array);
    array = nullptr;
}

// The per-model arrays the loader, the lights and the traces work in.
bool AllocateModelArrays(BSP_MODEL* m) {
    return AllocateArray(m->surfaces, m->faceCount) &&
           AllocateArray(m->lightmaps, m->lightmapCount) &&
           AllocateArray(m->lightmapTextures, m->lightmapCount) &&
           AllocateArray(m->shaderTextures, m->shaderCount) &&
           AllocateArray(m->shaderEntries, m->shaderCount) &&
           AllocateArray(m->traceBrushes, m->brushCount) &&
           AllocateArray(m->traceVisited, (m->brushCount + 7) / 8) &&
           AllocateArray(m->brushBoxes, m->brushCount) &&
           AllocateArray(m->faceLightPass, m->faceCount);
}

} // namespace

int MakeBspTextureMaterial(BSP_MODEL* m, int32_t texture, int32_t lightmap) {
    if (lightmap < 0) lightmap = -1;
    char name[ZD_MATERIAL_NAME_LENGTH + 1];
    snprintf(name, sizeof name, "%st%dl%d", m->prefix, (int)texture, (int)lightmap);
    const int found = ZD_FindMaterial(name);
    if (found >= 0) return found;
    ZD_MATERIAL material = {};
    char stem[256], bumpName[280];
    TextureStem(texture, stem, sizeof stem);
    snprintf(bumpName, sizeof bumpName, "%s_b.pcx", stem);
    const int bump = stem[0] ? ZD_FindTexture(bumpName) : -1;
    material.textures[0] = texture;
    if (lightmap < 0) {
        ZD_SetMaterialType(&material, T_TEXTURED);
        material.textures[1] = texture;
        material.stageCount = 1;
    } else if (bump < 0) {
        ZD_SetMaterialType(&material, T_TEX_MODULATE);
        material.textures[1] = lightmap;
        material.stageCount = 2;
    } else {
        ZD_SetRenderMethod(BSP_LIGHTMAP_BUMP_TYPE, BspLightmapRenderState, 0);
        ZD_SetMaterialType(&material, BSP_LIGHTMAP_BUMP_TYPE);
        material.textures[1] = bump;
        material.textures[2] = lightmap;
        material.stageCount = 3;
        material.bumpMatrix[0] = material.bumpMatrix[3] = 0.25f;
        material.bumpScale = 1.0f;
    }
    return AddMaterial(material, name);
}

int MakeBspShaderMaterial(BSP_MODEL* m, int32_t shader, int32_t lightmap) {
    if (lightmap < 0) lightmap = -1;
    char name[ZD_MATERIAL_NAME_LENGTH + 1];
    snprintf(name, sizeof name, "%ss%dl%d", m->prefix, (int)shader, (int)lightmap);
    const int found = ZD_FindMaterial(name);
    if (found >= 0) return found;
    ZD_MATERIAL material = {};
    ZD_SetMaterialType(&material, BSP_SHADER_TYPE);
    const BSP_COMPILED_SHADER* compiled = bspEngine.shaders.entries[shader].shader;
    const uint32_t stages = compiled ? compiled->stageCount : 0;
    if (stages > 1) {
        material.textures[0] = compiled->stages[0].frameTextures[0];
        material.textures[1] = compiled->stages[1].frameTextures[0];
    } else if (stages == 1) {
        material.textures[0] = compiled->stages[0].frameTextures[0];
        material.textures[1] = lightmap >= 0 ? lightmap : compiled->stages[0].frameTextures[0];
    }
    material.stageCount = (uint8_t)(stages > 1 ? 2 : stages);
    return AddMaterial(material, name);
}

int BuildBspSurfaces(BSP_MODEL* m) {
    BufferBuild build = {m, nullptr, nullptr, nullptr, 0};
    int32_t capacity = bspEngine.indexCapacity;
    if (capacity < BSP_BUFFER_VERTICES) capacity = BSP_BUFFER_VERTICES;
    if (MaxFaceIndices(m) > capacity) capacity = MaxFaceIndices(m);
    build.indices = (uint16_t*)ZD_MALLOC((int64_t)capacity * 2);
    build.indexCapacity = capacity;
    if (!build.indices) return ReportBspLoadError("BSP.DAT", "out of memory for face indices");
    bool ok = NextBspBuffer(build, BSP_BUFFER_VERTICES);
    for (int32_t f = 0; ok && f < m->faceCount; ++f) {
        BSP_FACE& face = m->faces[f];
        BSP_SURFACE& s = m->surfaces[f];
        const int32_t shader = face.shader >= 0 && face.shader < m->shaderCount ? face.shader : 0;
        const int32_t lightmap = FaceLightmapTexture(m, face);
        const int32_t entry = m->shaderEntries[shader];
        const int material = entry == BSP_PLAIN_TEXTURE
                                 ? MakeBspTextureMaterial(m, m->shaderTextures[shader], lightmap)
                                 : MakeBspShaderMaterial(m, entry, lightmap);
        // The record keeps 16 bits; a table grown past them draws with material 0.
        s.material = (int16_t)(material <= INT16_MAX ? material : 0);
        s.shader = (int16_t)entry;
        if (face.type == BSP_FACE_POLYGON || face.type == BSP_FACE_MESH) {
            ok = AddPolygonFace(build, f);
        } else if (face.type == BSP_FACE_PATCH) {
            s.curve = TessellateBspPatch(m, &face);
            ok = s.curve != nullptr;
            if (ok) s.triangleCount = s.curve->indexCount / 3;
        }
    }
    if (ok)
        ok = CloseBspBuffer(build);
    else if (build.current)
        FreeBspBuffer(build.current);
    ZD_FREE(build.indices);
    return ok ? 1 : 0;
}

BSP_MODEL* LoadBspModel(const char* packageName) {
    ClearBspLoadError();
    ZD_SetRenderMethod(BSP_SHADER_TYPE, BspShaderRenderState, 0);
    BSP_MODEL* m = (BSP_MODEL*)ZD_MALLOC(sizeof(BSP_MODEL));
    if (!m) {
        ReportBspLoadError(packageName, "out of memory for the model");
        return nullptr;
    }
    const BSP_TEXTURE_OPTIONS options = SaveBspTextureOptions();
    ZD_OpenLibrary(packageName);
    bool ok = ReadBspData(m, "BSP.DAT");
    // Each lightmap is a file of the package: a count the package cannot hold is damage, found
    // before any is looked for.
    if (ok && m->lightmapCount > ZD_LibraryEntryCount())
        ok = ReportBspLoadError("BSP.DAT", "%d lightmaps are more than the %d files of the package",
                                (int)m->lightmapCount, (int)ZD_LibraryEntryCount());
    ok = ok && ReadBspShaders("SHADERS.DAT");
    if (ok && !AllocateModelArrays(m)) ok = ReportBspLoadError(packageName, "out of memory");
    if (ok) LoadBspLightmaps(m);
    ZD_CloseLibrary();
    if (ok) {
        LoadBspTextures(m);
        ok = BuildBspSurfaces(m);
    }
    RestoreBspTextureOptions(options);
    if (!ok) {
        // The file named is the package's, whichever entry was at fault.
        char entry[sizeof bspEngine.loadError.file];
        snprintf(entry, sizeof entry, "%s", bspEngine.loadError.file);
        snprintf(bspEngine.loadError.file, sizeof bspEngine.loadError.file, "%s", packageName);
        if (entry[0] && strcmp(entry, packageName) != 0) {
            const std::string message = std::string(entry) + ": " + bspEngine.loadError.message;
            const size_t n = std::min(message.size(), sizeof bspEngine.loadError.message - 1);
            memcpy(bspEngine.loadError.message, message.data(), n);
            bspEngine.loadError.message[n] = 0;
        }
        FreeBspModel(m);
        return nullptr;
    }
    PrepareLightmapFormat(m);
    PrepareBspBrushBoxes(m);
    m->cameraCluster = -3;
    return m;
}

void FreeBspModel(BSP_MODEL* m) {
    if (!m) return;
    if (bspEngine.currentEntity && bspEngine.currentEntity->model == m)
        bspEngine.currentEntity = nullptr;
    for (BSPBuffer* b = m->buffers; b;) {
        BSPBuffer* next = b->next;
        FreeBspBuffer(b);
        b = next;
    }
    m->buffers = nullptr;
    for (int32_t f = 0; m->surfaces && f < m->faceCount; ++f) FreeBspCurve(m->surfaces[f].curve);
    for (int32_t l = 0; m->lightmaps && l < m->lightmapCount; ++l) {
        ReleaseBspLightmapCopies(&m->lightmaps[l]);
        ZD_MemFileClose(m->lightmaps[l].file);
    }
    FreeArray(m->surfaces);
    FreeArray(m->lightmaps);
    FreeArray(m->lightmapTextures);
    FreeArray(m->shaderTextures);
    FreeArray(m->shaderEntries);
    FreeArray(m->traceBrushes);
    FreeArray(m->traceVisited);
    FreeArray(m->brushBoxes);
    FreeArray(m->faceLightPass);
    FreeBspData(m);
    ZD_FREE(m);
}
