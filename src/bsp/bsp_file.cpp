// Reading and checking BSP.DAT and SHADERS.DAT.
#include "bsp/bsp_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_patch.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/files/byte_cursor.h"
#include "engine/files/memfile.h"

namespace {

// Trees deeper than this are refused: the walks recurse once per level.
constexpr int kMaxTreeDepth = 2048;
// More lightmaps than this are refused; each is a file of the package.
constexpr uint32_t kMaxLightmaps = 65535;
// A face's triangles must fit the 16-bit indices of a buffer of its own.
constexpr int32_t kMaxFaceIndices = 65535;
// One record of SHADERS.DAT: two names and a compiled shader.
constexpr int64_t kShaderRecordSize = 2 * BSP_SHADER_NAME + (int64_t)sizeof(BSP_COMPILED_SHADER);

// Reading position in the bytes of an entry, and the entry's name for its messages.
struct Cursor : ZD_BYTE_CURSOR {
    const char* file;
};

// A u32 count: absent (read as 0) when the entry ends exactly here; refused when only part of
// it is there.
bool ReadCount(Cursor& c, const char* what, uint32_t* count) {
    *count = 0;
    if (c.Left() == 0) return true;
    if (!c.U32(count)) return ReportBspLoadError(c.file, "the count of %s is cut short", what);
    return true;
}

// An array: its u32 count, then count records of T, all within the entry.
template <typename T> bool ReadArray(Cursor& c, const char* what, int32_t* count, T** array) {
    uint32_t n;
    if (!ReadCount(c, what, &n)) return false;
    const int64_t bytes = (int64_t)n * (int64_t)sizeof(T);
    if (bytes > c.Left())
        return ReportBspLoadError(c.file, "%u %s do not fit in the file", n, what);
    *count = (int32_t)n;
    if (n == 0) return true;
    *array = (T*)ZD_MALLOC(bytes);
    if (!*array) return ReportBspLoadError(c.file, "out of memory for %u %s", n, what);
    memcpy(*array, c.Take(bytes), (size_t)bytes);
    return true;
}

bool Terminated(const char* text, size_t size) {
    return memchr(text, 0, size) != nullptr;
}

// Whether [first, first + count) lies within [0, total), in 64-bit arithmetic.
bool RangeInside(int32_t first, int32_t count, int32_t total) {
    return first >= 0 && count >= 0 && (int64_t)first + count <= total;
}

// Whether a node child names a node after `node` or a leaf of the model.
bool ChildInside(const BSP_MODEL* m, int32_t node, int32_t child) {
    if (child >= 0) return child > node && child < m->nodeCount;
    return -(int64_t)child - 1 < m->leafCount;
}

// The tree is walked from node 0 by recursion: children come after their parent (the order the
// converter writes), each node and each leaf has one parent at most, and the depth is bounded,
// so every walk ends and visits each node and leaf once.
bool CheckNodes(const BSP_MODEL* m, const char* file) {
    if (m->nodeCount < 1) return ReportBspLoadError(file, "the tree has no nodes");
    std::vector<int32_t> depth((size_t)m->nodeCount, -1);
    std::vector<uint8_t> hasParent((size_t)m->nodeCount, 0);
    std::vector<uint8_t> leafHasParent((size_t)m->leafCount, 0);
    depth[0] = 0;
    for (int32_t i = 0; i < m->nodeCount; ++i) {
        const BSP_NODE& n = m->nodes[i];
        if (n.plane < 0 || n.plane >= m->planeCount)
            return ReportBspLoadError(file, "node %d names plane %d of %d", i, n.plane,
                                      m->planeCount);
        for (int32_t child : {n.front, n.back}) {
            if (!ChildInside(m, i, child))
                return ReportBspLoadError(file, "node %d names child %d outside the tree", i,
                                          child);
            if (child < 0) {
                const int32_t leaf = -(child + 1);
                if (leafHasParent[(size_t)leaf])
                    return ReportBspLoadError(file, "leaf %d is the child of two nodes", leaf);
                leafHasParent[(size_t)leaf] = 1;
                continue;
            }
            if (hasParent[(size_t)child])
                return ReportBspLoadError(file, "node %d is the child of two nodes", child);
            hasParent[(size_t)child] = 1;
            if (depth[(size_t)i] < 0) continue;
            depth[(size_t)child] = depth[(size_t)i] + 1;
            if (depth[(size_t)child] > kMaxTreeDepth)
                return ReportBspLoadError(file, "the tree is deeper than %d levels", kMaxTreeDepth);
        }
    }
    return true;
}

// Visibility: two header words (clusters, bytes per row) and a row per cluster. Data that is
// missing or shorter than its rows leaves the model without rows: every leaf is visible.
void TakeVisibility(BSP_MODEL* m) {
    m->clusterCount = 0;
    m->rowBytes = 0;
    const int64_t bytes = (int64_t)m->visibilityCount * 12;
    if (!m->visibility || bytes < 8) return;
    int32_t clusters, rowBytes;
    memcpy(&clusters, m->visibility, 4);
    memcpy(&rowBytes, m->visibility + 4, 4);
    if (clusters < 1 || rowBytes < (clusters + 7) / 8) return;
    if (8 + (int64_t)clusters * rowBytes > bytes) return;
    m->clusterCount = clusters;
    m->rowBytes = rowBytes;
}

// Each walk of the tree goes through the lists of the leaves it reaches: together they may be no
// longer than the lists the file holds, or a few bytes of leaves would walk one list again and
// again.
bool CheckLeaves(const BSP_MODEL* m, const char* file) {
    int64_t faces = 0, brushes = 0;
    for (int32_t i = 0; i < m->leafCount; ++i) {
        const BSP_LEAF& l = m->leaves[i];
        if (m->clusterCount > 0 && l.cluster >= m->clusterCount)
            return ReportBspLoadError(file, "leaf %d is in cluster %d of %d", i, l.cluster,
                                      m->clusterCount);
        if (!RangeInside(l.firstLeafFace, l.leafFaceCount, m->leafFaceCount))
            return ReportBspLoadError(file, "leaf %d lists faces outside the leaf-face list", i);
        if (!RangeInside(l.firstLeafBrush, l.leafBrushCount, m->leafBrushCount))
            return ReportBspLoadError(file, "leaf %d lists brushes outside the leaf-brush list", i);
        faces += l.leafFaceCount;
        brushes += l.leafBrushCount;
    }
    if (faces > m->leafFaceCount)
        return ReportBspLoadError(file,
                                  "the leaves list %lld faces, more than the %d of the "
                                  "leaf-face list",
                                  (long long)faces, m->leafFaceCount);
    if (brushes > m->leafBrushCount)
        return ReportBspLoadError(file,
                                  "the leaves list %lld brushes, more than the %d of the "
                                  "leaf-brush list",
                                  (long long)brushes, m->leafBrushCount);
    for (int32_t i = 0; i < m->leafFaceCount; ++i)
        if (m->leafFaces[i] < 0 || m->leafFaces[i] >= m->faceCount)
            return ReportBspLoadError(file, "leaf face %d names face %d of %d", i, m->leafFaces[i],
                                      m->faceCount);
    for (int32_t i = 0; i < m->leafBrushCount; ++i)
        if (m->leafBrushes[i] < 0 || m->leafBrushes[i] >= m->brushCount)
            return ReportBspLoadError(file, "leaf brush %d names brush %d of %d", i,
                                      m->leafBrushes[i], m->brushCount);
    return true;
}

// A trace tests every side of the brushes it gathers: together they may be no more than the
// sides the file holds.
bool CheckBrushes(const BSP_MODEL* m, const char* file) {
    int64_t sides = 0;
    for (int32_t i = 0; i < m->brushCount; ++i) {
        const BSP_BRUSH& b = m->brushes[i];
        if (!RangeInside(b.firstSide, b.sideCount, m->brushSideCount))
            return ReportBspLoadError(file, "brush %d names sides outside the side list", i);
        if (b.shader < 0 || b.shader >= m->shaderCount)
            return ReportBspLoadError(file, "brush %d names shader %d of %d", i, b.shader,
                                      m->shaderCount);
        sides += b.sideCount;
    }
    if (sides > m->brushSideCount)
        return ReportBspLoadError(file,
                                  "the brushes name %lld sides, more than the %d of the "
                                  "side list",
                                  (long long)sides, m->brushSideCount);
    for (int32_t i = 0; i < m->brushSideCount; ++i)
        if (m->brushSides[i].plane < 0 || m->brushSides[i].plane >= m->planeCount)
            return ReportBspLoadError(file, "brush side %d names plane %d of %d", i,
                                      m->brushSides[i].plane, m->planeCount);
    return true;
}

bool CheckPatch(const BSP_MODEL* m, int32_t i, const char* file) {
    const BSP_FACE& f = m->faces[i];
    const int32_t w = f.patchSize[0], h = f.patchSize[1];
    // Odd sizes put a control point at each end of every quadratic piece; 17 is the most the
    // tessellation keeps.
    for (int32_t size : {w, h})
        if (size < 3 || size > BSP_MAX_PATCH_GRID || size % 2 == 0)
            return ReportBspLoadError(file, "patch face %d has %d x %d control points", i, w, h);
    if ((int64_t)w * h != f.vertexCount)
        return ReportBspLoadError(file, "patch face %d has %d vertices for %d x %d", i,
                                  f.vertexCount, w, h);
    return true;
}

// Loading copies a vertex for every mesh index of a polygon or mesh face and tessellates every
// patch, so faces that share their ranges could make a small file cost hundreds of megabytes:
// the vertices the faces make together may be at most one for each byte of the file. A dynamic
// light walks every texel of the rectangle of each face it reaches, so the rectangles of one
// lightmap may together cover no more texels than the lightmap holds (they do not overlap).
bool CheckFaces(const BSP_MODEL* m, const char* file, int64_t fileBytes) {
    if (m->faceCount > 0 && m->shaderCount < 1)
        return ReportBspLoadError(file, "the faces name no shaders");
    int64_t made = 0;
    std::vector<int64_t> covered;
    for (int32_t i = 0; i < m->faceCount; ++i) {
        const BSP_FACE& f = m->faces[i];
        const bool polygon = f.type == BSP_FACE_POLYGON || f.type == BSP_FACE_MESH;
        if (polygon || f.type == BSP_FACE_PATCH) {
            if (!RangeInside(f.firstVertex, f.vertexCount, m->vertexCount))
                return ReportBspLoadError(file, "face %d names vertices outside the list", i);
        }
        if (polygon) {
            if (!RangeInside(f.firstMeshIndex, f.meshIndexCount, m->meshIndexCount))
                return ReportBspLoadError(file, "face %d names mesh indexes outside the list", i);
            if (f.meshIndexCount > kMaxFaceIndices)
                return ReportBspLoadError(file, "face %d has %d mesh indexes", i, f.meshIndexCount);
            for (int32_t k = 0; k < f.meshIndexCount; ++k) {
                const int32_t index = m->meshIndexes[f.firstMeshIndex + k];
                if (index < 0 || index >= f.vertexCount)
                    return ReportBspLoadError(file, "face %d names vertex %d of its %d", i, index,
                                              f.vertexCount);
            }
        }
        if (polygon) made += f.meshIndexCount - f.meshIndexCount % 3;
        if (f.type == BSP_FACE_PATCH) {
            if (!CheckPatch(m, i, file)) return false;
            int width, height;
            PatchGridSize(m, &f, &width, &height);
            made += (int64_t)width * height;
        }
        // An index past the count is drawn with lightmap 0.
        if (f.lightmap >= 0 && m->lightmapCount > 0) {
            for (int axis = 0; axis < 2; ++axis)
                if (!RangeInside(f.lightmapStart[axis], f.lightmapSize[axis], BSP_LIGHTMAP_SIZE))
                    return ReportBspLoadError(file,
                                              "face %d has a lightmap rectangle outside %d "
                                              "x %d",
                                              i, BSP_LIGHTMAP_SIZE, BSP_LIGHTMAP_SIZE);
            // Faces past the count are drawn with lightmap 0 but never lit.
            if (f.lightmap < m->lightmapCount) {
                if (covered.empty()) covered.assign((size_t)m->lightmapCount, 0);
                int64_t& texels = covered[(size_t)f.lightmap];
                texels += (int64_t)f.lightmapSize[0] * f.lightmapSize[1];
                if (texels > BSP_LIGHTMAP_SIZE * BSP_LIGHTMAP_SIZE)
                    return ReportBspLoadError(file,
                                              "the rectangles of lightmap %d cover more than "
                                              "its %d x %d texels",
                                              f.lightmap, BSP_LIGHTMAP_SIZE, BSP_LIGHTMAP_SIZE);
            }
        }
    }
    if (made > fileBytes)
        return ReportBspLoadError(file,
                                  "the faces make %lld vertices, more than the %lld bytes "
                                  "of the file allow",
                                  (long long)made, (long long)fileBytes);
    return true;
}

bool CheckModel(BSP_MODEL* m, const char* file, int64_t fileBytes) {
    if (!Terminated(m->prefix, sizeof m->prefix))
        return ReportBspLoadError(file, "the name prefix is not terminated");
    for (int32_t i = 0; i < m->shaderCount; ++i)
        if (!Terminated(m->shaders[i].name, sizeof m->shaders[i].name))
            return ReportBspLoadError(file, "the name of shader %d is not terminated", i);
    TakeVisibility(m);
    return CheckNodes(m, file) && CheckLeaves(m, file) && CheckBrushes(m, file) &&
           CheckFaces(m, file, fileBytes);
}

bool ReadArrays(BSP_MODEL* m, Cursor& c) {
    const uint8_t* prefix = c.Take(4);
    if (!prefix) return ReportBspLoadError(c.file, "the name prefix is cut short");
    memcpy(m->prefix, prefix, 4);
    if (!ReadArray(c, "planes", &m->planeCount, &m->planes) ||
        !ReadArray(c, "nodes", &m->nodeCount, &m->nodes) ||
        !ReadArray(c, "leaves", &m->leafCount, &m->leaves) ||
        !ReadArray(c, "leaf faces", &m->leafFaceCount, &m->leafFaces) ||
        !ReadArray(c, "shaders", &m->shaderCount, &m->shaders) ||
        !ReadArray(c, "vertices", &m->vertexCount, &m->vertices) ||
        !ReadArray(c, "brushes", &m->brushCount, &m->brushes) ||
        !ReadArray(c, "leaf brushes", &m->leafBrushCount, &m->leafBrushes) ||
        !ReadArray(c, "brush sides", &m->brushSideCount, &m->brushSides) ||
        !ReadArray(c, "faces", &m->faceCount, &m->faces) ||
        !ReadArray(c, "mesh indexes", &m->meshIndexCount, &m->meshIndexes))
        return false;
    struct VisibilityUnit {
        uint8_t bytes[12];
    };
    if (!ReadArray(c, "visibility units", &m->visibilityCount, (VisibilityUnit**)&m->visibility))
        return false;
    uint32_t lightmaps;
    if (!ReadCount(c, "lightmaps", &lightmaps)) return false;
    if (lightmaps > kMaxLightmaps)
        return ReportBspLoadError(c.file, "%u lightmaps are more than %u", lightmaps,
                                  kMaxLightmaps);
    m->lightmapCount = (int32_t)lightmaps;
    return true;
}

// Whether a Direct3D blend or comparison value is one the device knows.
bool BlendInRange(int32_t value) {
    return value >= D3DBLEND_ZERO && value <= D3DBLEND_BOTHINVSRCALPHA;
}
bool CompareInRange(int32_t value) {
    return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
}

// A compiled shader's used stages: counts, names and raw device values in range.
bool CheckCompiledShader(const BSP_COMPILED_SHADER& s, int32_t record, const char* file) {
    if (s.stageCount > SHADER_MAX_STAGES)
        return ReportBspLoadError(file, "shader record %d has %u stages", record, s.stageCount);
    for (uint32_t k = 0; k < s.stageCount; ++k) {
        const SHADER_STAGE& st = s.stages[k];
        if (st.frameCount < 0 || st.frameCount > SHADER_MAX_FRAMES)
            return ReportBspLoadError(file, "shader record %d stage %u has %d frames", record, k,
                                      st.frameCount);
        for (int32_t f = 0; f < st.frameCount; ++f)
            if (!Terminated(st.frameNames[f], SHADER_FRAME_NAME))
                return ReportBspLoadError(file,
                                          "shader record %d stage %u frame %d is not "
                                          "terminated",
                                          record, k, f);
        if (!BlendInRange(st.sourceBlend) || !BlendInRange(st.destinationBlend))
            return ReportBspLoadError(file, "shader record %d stage %u blends %d, %d", record, k,
                                      st.sourceBlend, st.destinationBlend);
        if (!CompareInRange(st.depthFunction))
            return ReportBspLoadError(file, "shader record %d stage %u compares with %d", record, k,
                                      st.depthFunction);
        if (st.alphaFunction > 2 || st.colourGenerator > 7 || st.depthWrite > 1)
            return ReportBspLoadError(file,
                                      "shader record %d stage %u has an unknown alpha "
                                      "function, colour generator or depth write",
                                      record, k);
    }
    return true;
}

// Frees a model's arrays.
template <typename T> void FreeArray(T*& array) {
    if (array) ZD_FREE(array);
    array = nullptr;
}

} // namespace

void ClearBspLoadError() {
    memset(&bspEngine.loadError, 0, sizeof bspEngine.loadError);
}

int ReportBspLoadError(const char* file, const char* format, ...) {
    if (bspEngine.loadError.message[0]) return 0;
    va_list args;
    va_start(args, format);
    vsnprintf(bspEngine.loadError.message, sizeof bspEngine.loadError.message, format, args);
    va_end(args);
    snprintf(bspEngine.loadError.file, sizeof bspEngine.loadError.file, "%s", file ? file : "");
    if (zdSettings.verbose) ZD_Log("%s: %s", bspEngine.loadError.file, bspEngine.loadError.message);
    ZD_ErrorLog(bspEngine.loadError.message, bspEngine.loadError.file);
    return 0;
}

int ReadBspDataFile(BSP_MODEL* model, ZD_MEMFILE* file, const char* name) {
    Cursor c = {{(const uint8_t*)file->data, file->size, 0}, name};
    if (ReadArrays(model, c) && CheckModel(model, name, c.size)) return 1;
    FreeBspData(model);
    return 0;
}

int ReadBspData(BSP_MODEL* model, const char* name) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) return ReportBspLoadError(name, "Cannot open BSP file!");
    const int result = ReadBspDataFile(model, file, name);
    ZD_MemFileClose(file);
    return result;
}

void FreeBspData(BSP_MODEL* m) {
    FreeArray(m->planes);
    FreeArray(m->nodes);
    FreeArray(m->leaves);
    FreeArray(m->leafFaces);
    FreeArray(m->shaders);
    FreeArray(m->vertices);
    FreeArray(m->brushes);
    FreeArray(m->leafBrushes);
    FreeArray(m->brushSides);
    FreeArray(m->faces);
    FreeArray(m->meshIndexes);
    FreeArray(m->visibility);
    m->planeCount = m->nodeCount = m->leafCount = m->leafFaceCount = m->shaderCount = 0;
    m->vertexCount = m->brushCount = m->leafBrushCount = m->brushSideCount = m->faceCount = 0;
    m->meshIndexCount = m->visibilityCount = m->lightmapCount = 0;
    m->clusterCount = m->rowBytes = 0;
}

int ReadBspShadersFile(ZD_MEMFILE* file, const char* name) {
    Cursor c = {{(const uint8_t*)file->data, file->size, 0}, name};
    uint32_t count;
    if (!ReadCount(c, "shader records", &count)) return 0;
    if ((int64_t)count * kShaderRecordSize > c.Left())
        return ReportBspLoadError(name, "%u shader records do not fit in the file", count);
    // Every record is checked before any is stored, so a damaged file leaves the table alone.
    const uint8_t* records = c.Take((int64_t)count * kShaderRecordSize);
    for (uint32_t r = 0; r < count; ++r) {
        const uint8_t* at = records + (int64_t)r * kShaderRecordSize;
        if (!Terminated((const char*)at, BSP_SHADER_NAME) ||
            !Terminated((const char*)at + BSP_SHADER_NAME, BSP_SHADER_NAME))
            return ReportBspLoadError(name, "the names of shader record %u are not terminated", r);
        BSP_COMPILED_SHADER shader;
        memcpy(&shader, at + 2 * BSP_SHADER_NAME, sizeof shader);
        if (!CheckCompiledShader(shader, (int32_t)r, name)) return 0;
    }
    for (uint32_t r = 0; r < count; ++r) {
        const uint8_t* at = records + (int64_t)r * kShaderRecordSize;
        const char* shaderName = (const char*)at;
        const int32_t free = FirstFreeBspShaderEntry();
        if (free < 0) break;
        if (FindBspShaderEntry(shaderName) >= 0) continue;
        BSP_COMPILED_SHADER* shader = (BSP_COMPILED_SHADER*)ZD_MALLOC(sizeof(BSP_COMPILED_SHADER));
        if (!shader) return ReportBspLoadError(name, "out of memory for shader record %u", r);
        memcpy(shader, at + 2 * BSP_SHADER_NAME, sizeof *shader);
        BSP_SHADER& e = bspEngine.shaders.entries[free];
        memcpy(e.name, shaderName, BSP_SHADER_NAME);
        memcpy(e.secondName, at + BSP_SHADER_NAME, BSP_SHADER_NAME);
        e.loaded = 0;
        if (e.shader) ZD_FREE(e.shader);
        e.shader = shader;
        if (free + 1 > bspEngine.shaders.count) bspEngine.shaders.count = free + 1;
        IndexBspShaderEntry(free);
    }
    return 1;
}

int ReadBspShaders(const char* name) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) return 1;
    const int result = ReadBspShadersFile(file, name);
    ZD_MemFileClose(file);
    return result;
}
