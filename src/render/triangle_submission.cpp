// Software-path triangle submission and 3D lines.
#include "render/triangle_submission.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "render/fog.h"
#include "render/segment_transform.h"
#include "render/shading_types.h"

namespace {

// Largest vertex: eight coordinate pairs.
struct LayeredVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float uv[8][2];
};
static_assert(sizeof(LayeredVertex) == ZD_TLVertexStride(8));

// The shared arrays: three one-pair vertices, and three vertices packed at the stride of each
// pair count 2 to 8. Every triangle is written here: each array lies within one page, as a
// store that straddles two pages costs as much as the rest of the fill.
alignas(128) ZD_TL_VERTEX sharedTriangle[3];
alignas(4096) uint8_t layeredTriangles[9][3 * sizeof(LayeredVertex)];
static_assert(sizeof(sharedTriangle) <= 128 && sizeof(layeredTriangles) <= 4096);

#if !defined(__SSE2__)
// A colour channel 0-255 as a byte, rounded to the nearest (ties to even); out-of-range and NaN
// values are clamped instead of spilling into the neighbouring channel.
inline uint32_t ColourByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return (uint32_t)lrintf(value);
}
#endif

// The corner's colour and alpha as an ARGB word, each channel as ColourByte gives it. Every
// corner of every triangle comes through here, so the four channels go at once where SSE2 is
// there: max with 0 maps NaN to 0, and the conversion rounds to the nearest, ties to even.
inline uint32_t PackColour(const ZD_SCREEN_VERTEX* s) {
#if defined(__SSE2__)
    __m128 c = _mm_setr_ps(s->b, s->g, s->r, s->alpha);
    c = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i words = _mm_cvtps_epi32(c);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), words);
    return (uint32_t)_mm_cvtsi128_si32(bytes);
#else
    return ColourByte(s->alpha) << 24 | ColourByte(s->r) << 16 | ColourByte(s->g) << 8 |
           ColourByte(s->b);
#endif
}

// Fog factor of a vertex at camera depth z in the specular alpha, the fog colour below it.
inline uint32_t FogSpecular(float z) {
    const float f = ZD_FogFactor(z);
    const float clear = (1.0f - f) * 255.0f;
    const uint32_t alpha = clear > 0.0f ? (clear < 255.0f ? (uint32_t)clear : 255u) : 0u;
    const int32_t* fog = zdRenderState.fogColour;
    return alpha << 24 | ((uint32_t)fog[0] & 0xFF) << 16 | ((uint32_t)fog[1] & 0xFF) << 8 |
           ((uint32_t)fog[2] & 0xFF);
}

// The common fill of one corner: position, depth, colours, base coordinates.
template <typename Vertex>
inline void FillCorner(Vertex* out, const ZD_SCREEN_VERTEX* s, bool fog, float depthScale,
                       float depthOffset, bool projected) {
    out->x = s->x;
    out->y = s->y;
    out->z = (depthScale * s->z + depthOffset) * s->invZ;
    out->rhw = projected ? 1.0f : s->invZ;
    out->diffuse = PackColour(s);
    out->specular = fog ? FogSpecular(s->z) : 0;
}

// What the common fill reads of the engine's settings, looked up once per triangle.
struct FillSettings {
    bool fog;
    float depthScale;
    float depthOffset;
    bool projected;
};

inline FillSettings CurrentFillSettings() {
    const float* p = zdCameraState.projectionMatrix.m;
    return {zdSettings.fogEnabled && zdEngine.fogVertex, p[10], p[14],
            zdSettings.textureProjectionMode != 0};
}

inline void FillOnePair(ZD_TL_VERTEX* out, const ZD_SCREEN_VERTEX* s, const FillSettings& f) {
    FillCorner(out, s, f.fog, f.depthScale, f.depthOffset, f.projected);
    out->u = s->u;
    out->v = s->v;
}

// Layers of the current triangle: 1 to 8, any other count as 1.
inline int CurrentLayerCount() {
    const int n = zdRenderState.layerCount;
    return n >= 1 && n <= 8 ? n : 1;
}

inline LayeredVertex* LayeredCorner(int pairs, int k) {
    return reinterpret_cast<LayeredVertex*>(layeredTriangles[pairs] + k * ZD_TLVertexStride(pairs));
}

// Projected coordinates of a corner (texture projection mode 2).
inline void ProjectedPair(const ZD_SCREEN_VERTEX* s, float uv[2]) {
    const ZD_SETTINGS& st = zdSettings;
    uv[0] = st.projectionScaleU * s->camX * s->invZ + st.projectionCentreU;
    uv[1] = st.projectionCentreV - st.projectionScaleV * s->camY * s->invZ;
}

// Draws the packed array of `pairs` pairs with its format.
HRESULT DrawLayered(int pairs) {
    ZD_SetVertexFormat(ZD_FVF_TLVERTEX_PAIRS(pairs));
    return zdEngine.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, layeredTriangles[pairs],
                                            (UINT)ZD_TLVertexStride(pairs));
}

// Fills the layered array from three corners, one pair per layer: the base coordinates, then
// `extraPair` (corner, i, uv) for the extra pairs 0 .. extraPairs - 1, and draws it with the
// current layer count's format.
template <typename Corner, typename ExtraPair>
HRESULT DrawLayers(const Corner* a, const Corner* b, const Corner* c, int extraPairs,
                   const ExtraPair& extraPair) {
    const int pairs = CurrentLayerCount();
    const FillSettings f = CurrentFillSettings();
    const Corner* corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        LayeredVertex* out = LayeredCorner(pairs, k);
        FillCorner(out, corners[k], f.fog, f.depthScale, f.depthOffset, f.projected);
        out->uv[0][0] = corners[k]->u;
        out->uv[0][1] = corners[k]->v;
        int pair = 1;
        for (; pair < pairs && pair <= extraPairs; ++pair) extraPair(k, pair - 1, out->uv[pair]);
        // Pairs no set reached (the bump slot skips one) repeat nothing from an earlier triangle.
        for (; pair < pairs; ++pair) out->uv[pair][0] = out->uv[pair][1] = 0.0f;
        if ((zdSettings.textureProjectionMode & 2) && pairs > 1)
            ProjectedPair(corners[k], out->uv[1]);
    }
    return DrawLayered(pairs);
}

} // namespace

void ZDGFX_SetTriangleVertices(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                               const ZD_SCREEN_VERTEX* c) {
    ZD_FillTriangleVertices(sharedTriangle, a, b, c);
}

void ZD_FillTriangleVertices(ZD_TL_VERTEX out[3], const ZD_SCREEN_VERTEX* a,
                             const ZD_SCREEN_VERTEX* b, const ZD_SCREEN_VERTEX* c) {
    const FillSettings f = CurrentFillSettings();
    FillOnePair(&out[0], a, f);
    FillOnePair(&out[1], b, f);
    FillOnePair(&out[2], c, f);
}

const ZD_TL_VERTEX* ZD_SharedTriangleVertices() {
    return sharedTriangle;
}

void ZD_SetVertexFormat(uint32_t fvf) {
    zdEngine.device->SetVertexShader(fvf);
    zdRenderState.vertexFormat = fvf;
}

void ZD_UseVertexFormat(uint32_t fvf) {
    if (zdRenderState.vertexFormat != fvf) ZD_SetVertexFormat(fvf);
}

HRESULT ZD_DrawSharedTriangle() {
    ZD_UseVertexFormat(ZD_FVF_TLVERTEX);
    return zdEngine.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, sharedTriangle,
                                            sizeof(ZD_TL_VERTEX));
}

HRESULT ZD_DrawLine(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b) {
    ZDGFX_SetTriangleVertices(a, b, b);
    ZD_SetVertexFormat(ZD_FVF_TLVERTEX);
    return zdEngine.device->DrawPrimitiveUP(D3DPT_LINELIST, 1, sharedTriangle,
                                            sizeof(ZD_TL_VERTEX));
}

HRESULT ZDGFX_DrawMultiTexTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                                   const ZD_SCREEN_VERTEX* c) {
    // The face's extra sets, the first one skipped with the bump slot.
    const ZD_RENDER_STATE& rs = zdRenderState;
    const int first = rs.bumpSlot ? 1 : 0;
    const int sets = (rs.layerSetCount < 7 ? rs.layerSetCount : 7) - first;
    return DrawLayers(a, b, c, sets, [&](int k, int i, float uv[2]) {
        uv[0] = rs.layerUV[first + i][k];
        uv[1] = rs.layerUV[first + i][k + 3];
    });
}

HRESULT ZDGFX_DrawSortedMultiTexTriangle(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                                         const ZD_LAYER_VERTEX* c) {
    // The layer vertices' uv[1] on (uv[2] on with the bump slot) up to the segment's last set.
    const int first = zdRenderState.bumpSlot ? 2 : 1;
    const int last = zdRenderState.layerSetCount < 7 ? zdRenderState.layerSetCount : 7;
    const ZD_LAYER_VERTEX* corners[3] = {a, b, c};
    return DrawLayers(a, b, c, last - first + 1, [&](int k, int i, float uv[2]) {
        uv[0] = corners[k]->uv[first + i][0];
        uv[1] = corners[k]->uv[first + i][1];
    });
}

HRESULT ZDGFX_DrawTriangleLayer(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                                const ZD_SCREEN_VERTEX* c, int pass) {
    ZDGFX_SetTriangleVertices(a, b, c);
    int layer = pass - 1;
    if (zdRenderState.bumpSlot && layer == 1) layer = 2;
    // A layer beyond the segment's sets keeps the base coordinates.
    if (layer >= 1 && layer <= zdRenderState.layerSetCount && layer <= 7) {
        const float* set = zdRenderState.layerUV[layer - 1];
        for (int k = 0; k < 3; ++k) {
            sharedTriangle[k].u = set[k];
            sharedTriangle[k].v = set[k + 3];
        }
    }
    return ZD_DrawSharedTriangle();
}

HRESULT ZDGFX_DrawSortedTriangleLayer(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                                      const ZD_LAYER_VERTEX* c, int pass) {
    ZDGFX_SetTriangleVertices(a, b, c);
    const int layer = pass - 1;
    if (layer >= 1 && layer < 8) {
        const ZD_LAYER_VERTEX* corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            sharedTriangle[k].u = corners[k]->uv[layer][0];
            sharedTriangle[k].v = corners[k]->uv[layer][1];
        }
    }
    return ZD_DrawSharedTriangle();
}

void ZDGFX_SetZFunc(int code) {
    if (!zdEngine.device || code < 0 || code > 7) return;
    zdEngine.device->SetRenderState(D3DRS_ZFUNC, (DWORD)code + D3DCMP_NEVER);
}

void ZDGFX_SetZEnable(int code) {
    if (!zdEngine.device || code < 0 || code > 2) return;
    zdEngine.device->SetRenderState(D3DRS_ZENABLE, code ? D3DZB_TRUE : D3DZB_FALSE);
}

void ZDGFX_SetZWrite(int flag) {
    if (!zdEngine.device) return;
    zdEngine.device->SetRenderState(D3DRS_ZWRITEENABLE, (DWORD)flag);
}

namespace {

// The line material's index, found by name once and kept while its record still bears the name:
// a table made anew since the last line gets it looked up again instead of the line drawing with
// whatever took its old index. Added when the table has none; -1 when it cannot be.
int32_t LineMaterial() {
    static int32_t kept = -1;
    const ZD_MATERIAL_STATE& m = zdMaterials;
    if (kept >= 0 && kept < m.materialCount && m.materials &&
        strcasecmp(m.materials[kept].name, "3DLineMat") == 0)
        return kept;
    int32_t index = ZD_FindMaterial("3DLineMat");
    if (index < 0) {
        ZD_SetTextureStage(0);
        ZD_MATERIAL material = {};
        ZD_SetMaterialName(&material, "3DLineMat");
        ZD_SetMaterialType(&material, T_WIREFRAME);
        ZD_SetMaterialColor(&material, 255, 255, 255);
        ZD_SetMaterialTexture(&material, 0);
        ZD_SetMaterialEnvMap(&material, 0);
        ZD_SetMaterialAlpha(&material, 255);
        ZD_SetMaterialTwoSided(&material, 1);
        index = ZD_AddMaterial(&material);
    }
    kept = index;
    return index;
}

// Lines drawn by one call of the face-list renderer.
constexpr int32_t kLineBatch = 256;

} // namespace

void ZDGFX_Draw3DLine(const float p0[3], const float p1[3]) {
    const float ends[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]};
    ZDGFX_Draw3DLines(ends, 1);
}

void ZDGFX_Draw3DLines(const float* ends, int32_t count) {
    static ZD_SCREEN_VERTEX work[3 * kLineBatch];
    static ZD_VERTEX vertices[3 * kLineBatch];
    static ZD_FACE faces[kLineBatch];

    if (!ends || count <= 0) return;
    const int32_t index = LineMaterial();
    if (index < 0) return;
    ZD_MATERIAL* material = &zdMaterials.materials[index];
    const uint32_t colour = (uint32_t)zdEngine.drawColour;
    ZD_SetMaterialColor(material, (float)(colour >> 24), (float)((colour >> 16) & 0xFF),
                        (float)((colour >> 8) & 0xFF));
    for (int32_t first = 0; first < count; first += kLineBatch) {
        const int32_t lines = count - first < kLineBatch ? count - first : kLineBatch;
        // Each line is a face of three corners, the last two at its far end, whose first two
        // edges are drawn.
        for (int32_t i = 0; i < lines; ++i) {
            const float* p = ends + 6 * (size_t)(first + i);
            ZD_FACE& face = faces[i];
            for (int k = 0; k < 3; ++k) {
                ZD_VERTEX& v = vertices[3 * i + k];
                v.work = &work[3 * i + k];
                v.x = p[k == 0 ? 0 : 3];
                v.y = p[k == 0 ? 1 : 4];
                v.z = p[k == 0 ? 2 : 5];
                face.corner[k] = &v;
                face.cornerIndex[k] = 3 * i + k;
            }
            face.material = face.material2 = (uint16_t)index;
            face.flags = ZD_FACE_TWO_SIDED | ZD_FACE_EDGE_01 | ZD_FACE_EDGE_12 | 0x02;
        }
        zdRenderState.boundMaterial = nullptr;
        ZD_TransformVertices(vertices, work, 3 * lines, &zdCameraState.viewMatrix);
        zdRenderState.layerSetCount = 0;
        zdRenderState.layerSets = nullptr;
        // The last segment's level-of-detail tables do not describe these vertices.
        zdRenderState.collapseMap = nullptr;
        zdRenderState.collapseOrder = nullptr;
        zdDriver.ZD_RenderFaceList(faces, vertices, work, lines);
    }
}
