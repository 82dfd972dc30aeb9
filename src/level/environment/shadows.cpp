// Shadows baked into the terrain pages.
#include "level/environment/shadows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chars/character.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "level/environment/environment.h"
#include "level/environment/terrain_pages.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "render/face_list.h"
#include "render/fog.h"

namespace {

constexpr int32_t kSide = SHADOW_TEXTURE_SIDE;
constexpr int32_t kPage = TERRAIN_PAGE_SIZE;
constexpr int32_t kPagesPerRow = SHADOW_TEXTURE_SIDE / TERRAIN_PAGE_SIZE;
// Smallest vertex limit of a shadow's collapse. At 1 % alone every segment of fewer than 300
// vertices would collapse below one triangle and cast nothing; this many vertices keep small
// objects whole and larger ones recognisable.
constexpr int32_t kMinimumShadowVertices = 32;
// Projected coordinates beyond this many texels cannot be held in 16.16 fixed point: such a
// triangle (an object far above the ground or a damaged transform) is left out.
constexpr float kLargestTexel = 30000.0f;

int32_t Wrap(int32_t value, int32_t period) {
    const int32_t r = value % period;
    return r < 0 ? r + period : r;
}

// The locked texel and the clean texel at (row, column) of the whole texture; null when the page
// cannot be locked.
uint16_t* TexelAt(int32_t row, int32_t column, uint16_t* clean) {
    const int32_t index = (row / kPage) * kPagesPerRow + column / kPage;
    if (index >= terrainPages.pageCount) return nullptr;
    TERRAIN_PAGE& page = terrainPages.pages[index];
    if (!page.locked && !LockTerrainPage(index)) return nullptr;
    const int32_t y = row % kPage, x = column % kPage;
    *clean = page.cleanPixels[y * kPage + x];
    return page.lockedBits + (size_t)y * page.pitch + x;
}

uint16_t Darken(uint16_t clean) {
    return (uint16_t)((clean >> 1) & (shadowState.shadowMask >> 1));
}

// Darkens the texel at (row, column) of the whole texture in every page that holds it. A page's
// last column and last row hold the first column and row of the pages after it, so that the
// filtering meets at page borders; a shadow darkens every copy, or a lit seam would show along
// the border inside it. A last-column or last-row place stands for the texel it holds.
void ShadeTexel(int32_t row, int32_t column) {
    if (column % kPage == kPage - 1) column = Wrap(column + 1, kSide);
    if (row % kPage == kPage - 1) row = Wrap(row + 1, kSide);
    const int32_t rowCopies = row % kPage == 0 ? 2 : 1;
    const int32_t columnCopies = column % kPage == 0 ? 2 : 1;
    for (int32_t r = 0; r < rowCopies; ++r)
        for (int32_t c = 0; c < columnCopies; ++c) {
            uint16_t clean;
            if (uint16_t* texel = TexelAt(Wrap(row - r, kSide), Wrap(column - c, kSide), &clean))
                *texel = Darken(clean);
        }
}

// One vertex of a projected triangle: its texel row and its column in 16.16 fixed point.
struct ScanVertex {
    int32_t row;
    int32_t column;
    int32_t u, v; // 16.16 mask coordinates (masked faces)
};

bool ToScanVertex(const ZD_SCREEN_VERTEX* s, ScanVertex* out) {
    if (!(std::fabs(s->camX) < kLargestTexel) || !(std::fabs(s->z) < kLargestTexel)) return false;
    out->row = (int32_t)s->camX;
    out->column = (int32_t)s->z * 65536;
    return true;
}

// Steps of an edge in 16.16 along the rows.
int32_t EdgeStep(int32_t from, int32_t to, int32_t rows) {
    return rows > 0 ? (int32_t)(((int64_t)to - from) / rows) : 0;
}

// The mask of a masked triangle; null mask for plain triangles.
struct MaskView {
    const uint16_t* texels;
    int32_t pitch, width, height;
};

// One edge walking down the rows: column and mask coordinates with their steps.
struct Edge {
    int32_t column, u, v;
    int32_t columnStep, uStep, vStep;
    void Start(const ScanVertex& from, const ScanVertex& to) {
        const int32_t rows = to.row - from.row;
        column = from.column;
        u = from.u;
        v = from.v;
        columnStep = EdgeStep(from.column, to.column, rows);
        uStep = EdgeStep(from.u, to.u, rows);
        vStep = EdgeStep(from.v, to.v, rows);
    }
    void Next() {
        column += columnStep;
        u += uStep;
        v += vStep;
    }
};

void SpanRow(const Edge& left, const Edge& right, int32_t row, const MaskView* mask, int32_t uStep,
             int32_t vStep) {
    if (mask)
        ShadeTerrainSpanMasked(left.column >> 16, right.column >> 16, left.u, left.v, uStep, vStep,
                               row, mask->texels, mask->pitch, mask->width, mask->height);
    else
        ShadeTerrainSpan(left.column >> 16, right.column >> 16, row);
}

// The scan shared by plain and masked triangles: the vertices sorted by row, the long edge from
// top to bottom, the short edges through the middle vertex.
void ScanTriangle(ScanVertex p[3], const MaskView* mask) {
    std::sort(p, p + 3, [](const ScanVertex& a, const ScanVertex& b) { return a.row < b.row; });
    const ScanVertex &top = p[0], &middle = p[1], &bottom = p[2];
    if (top.row == bottom.row) return;
    Edge longEdge, shortEdge;
    longEdge.Start(top, bottom);
    // The mask's steps along a span, once for the triangle: the difference of the two edges at
    // the middle row over the span's width there.
    int32_t uStep = 0, vStep = 0;
    if (mask) {
        const int64_t rows = middle.row - top.row;
        const int64_t longColumn = top.column + (int64_t)longEdge.columnStep * rows;
        const int64_t width = ((int64_t)middle.column - longColumn) >> 16;
        if (width != 0) {
            uStep = (int32_t)((middle.u - (top.u + (int64_t)longEdge.uStep * rows)) / width);
            vStep = (int32_t)((middle.v - (top.v + (int64_t)longEdge.vStep * rows)) / width);
        }
    }
    int32_t row = top.row;
    if (middle.row > top.row) {
        shortEdge.Start(top, middle);
        const bool shortLeft = shortEdge.columnStep < longEdge.columnStep;
        for (; row < middle.row; ++row) {
            SpanRow(shortLeft ? shortEdge : longEdge, shortLeft ? longEdge : shortEdge, row, mask,
                    uStep, vStep);
            shortEdge.Next();
            longEdge.Next();
        }
    }
    if (bottom.row > middle.row) {
        // The short edge goes on from where it stopped, or from the middle vertex.
        Edge lower;
        lower.Start(middle, bottom);
        if (middle.row > top.row) {
            lower.column = shortEdge.column;
            lower.u = shortEdge.u;
            lower.v = shortEdge.v;
        }
        const bool shortLeft = lower.columnStep > longEdge.columnStep;
        for (; row < bottom.row; ++row) {
            SpanRow(shortLeft ? lower : longEdge, shortLeft ? longEdge : lower, row, mask, uStep,
                    vStep);
            lower.Next();
            longEdge.Next();
        }
    }
}

// The texture a face's material shows in its first stage, or null.
const ZD_TEXTURE* FaceTexture(const ZD_FACE& face) {
    if (face.material >= zdMaterials.materialCount) return nullptr;
    const int32_t t = zdMaterials.materials[face.material].textures[0];
    if (t < 0 || t >= zdTextures.textureCapacity || !zdTextures.textureTable[t].name)
        return nullptr;
    return &zdTextures.textureTable[t];
}

// Whether a page's texture holds the 16-bit 5-6-5 texels of a page.
bool PageTextureFits(const TERRAIN_PAGE& page) {
    if (page.texture < 0 || page.texture >= zdTextures.textureCapacity) return false;
    IDirect3DTexture8* texture = zdTextures.textureTable[page.texture].texture;
    D3DSURFACE_DESC desc;
    return texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)) && desc.Format == D3DFMT_R5G6B5 &&
           (int)desc.Width == kPage && (int)desc.Height == kPage;
}

// What a bake changes and gives back: the transform path and the view matrix (picking between
// a bake and the next frame reads it).
struct BakeScope {
    int32_t transformMode;
    ZD_MATRIX viewMatrix;
};

bool BeginBake(BakeScope* scope, int32_t source, bool setCamera) {
    if (!levelTerrain || !shadowState.enabled || terrainPages.pageCount <= 0) return false;
    scope->transformMode = zdRenderState.transformMode;
    scope->viewMatrix = zdCameraState.viewMatrix;
    ZD_SetTransformMode(0);
    if (setCamera && zdCameraState.currentCamera) ZD_SetCamera(zdCameraState.currentCamera);
    shadowState.bakeSource = source;
    ZD_MatrixIdentity(&zdCameraState.viewMatrix);
    SetShadowProjection();
    return true;
}

void EndBake(const BakeScope& scope) {
    UnlockTerrainPages();
    ZD_MatrixIdentity(&zdEngine.worldTransform);
    zdCameraState.viewMatrix = scope.viewMatrix;
    ZD_SetTransformMode(scope.transformMode);
}

} // namespace

void InitializeShadows() {
    const int32_t first = terrainPages.pageCount > 0 ? terrainPages.pages[0].texture : -1;
    if (first < 0 || first >= zdTextures.textureCapacity || !zdTextures.textureTable[first].texture)
        ZD_FatalError("Terrain tile is NULL", "InitializeShadows");
    shadowState.shadowMask = SHADOW_MASK_565;
    shadowState.enabled = 1;
    for (int32_t k = 0; k < terrainPages.pageCount; ++k) {
        TERRAIN_PAGE& page = terrainPages.pages[k];
        page.staticShadow = 0;
        page.dynamicShadow = 0;
        page.locked = 0;
        if (!PageTextureFits(page)) shadowState.enabled = 0;
    }
    // The halving keeps each channel of 5-6-5 texels apart; other layouts would bleed one
    // channel into the next, so their pages stay without shadows.
    if (!shadowState.enabled)
        ZD_ErrorLog("Terrain pages are not 16-bit 5-6-5 textures: no shadows are baked", nullptr);
}

bool LockTerrainPage(int32_t index) {
    if (index < 0 || index >= terrainPages.pageCount) return false;
    TERRAIN_PAGE& page = terrainPages.pages[index];
    if (page.locked) return true;
    if (page.texture < 0 || page.texture >= zdTextures.textureCapacity) return false;
    IDirect3DTexture8* texture = zdTextures.textureTable[page.texture].texture;
    D3DLOCKED_RECT locked;
    if (!texture || !page.cleanPixels || !page.staticShadowPixels ||
        FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return false;
    page.lockedBits = (uint16_t*)locked.pBits;
    page.pitch = locked.Pitch / 2;
    page.locked = 1;
    const uint16_t* source = shadowState.bakeSource ? page.staticShadowPixels : page.cleanPixels;
    for (int32_t y = 0; y < kPage; ++y)
        memcpy(page.lockedBits + (size_t)y * page.pitch, source + y * kPage,
               kPage * sizeof(uint16_t));
    return true;
}

void UnlockTerrainPages() {
    for (int32_t k = 0; k < terrainPages.pageCount; ++k) {
        TERRAIN_PAGE& page = terrainPages.pages[k];
        if (!page.locked) continue;
        if (IDirect3DTexture8* texture = zdTextures.textureTable[page.texture].texture)
            texture->UnlockRect(0);
        page.locked = 0;
        page.lockedBits = nullptr;
    }
}

void ShadeTerrainSpan(int32_t first, int32_t last, int32_t row) {
    const int32_t n = last - first + 1;
    if (n <= 0) return;
    int32_t column = Wrap(first, kSide);
    row = Wrap(row, kSide);
    for (int32_t i = 0; i < n; ++i) {
        ShadeTexel(row, column);
        if (++column == kSide) column = 0;
    }
}

void ShadeTerrainSpanMasked(int32_t first, int32_t last, int32_t u, int32_t v, int32_t uStep,
                            int32_t vStep, int32_t row, const uint16_t* mask, int32_t maskPitch,
                            int32_t maskWidth, int32_t maskHeight) {
    const int32_t n = last - first + 1;
    if (n <= 0 || !mask || maskWidth <= 0 || maskHeight <= 0) return;
    const int64_t uPeriod = (int64_t)maskWidth * 65536, vPeriod = (int64_t)maskHeight * 65536;
    int64_t mu = u, mv = v;
    int32_t column = Wrap(first, kSide);
    row = Wrap(row, kSide);
    for (int32_t i = 0; i < n; ++i) {
        mu %= uPeriod;
        if (mu < 0) mu += uPeriod;
        mv %= vPeriod;
        if (mv < 0) mv += vPeriod;
        if (mask[(size_t)(mv >> 16) * maskPitch + (size_t)(mu >> 16)] != 0) ShadeTexel(row, column);
        mu += uStep;
        mv += vStep;
        if (++column == kSide) column = 0;
    }
}

void ShadeTerrainTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                          const ZD_SCREEN_VERTEX* c) {
    ScanVertex p[3] = {};
    if (!ToScanVertex(a, &p[0]) || !ToScanVertex(b, &p[1]) || !ToScanVertex(c, &p[2])) return;
    ScanTriangle(p, nullptr);
}

void ShadeTerrainTriangleMasked(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                                const ZD_SCREEN_VERTEX* c, const float u[3], const float v[3],
                                IDirect3DSurface8* mask) {
    if (!mask) return;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (FAILED(mask->GetDesc(&desc)) || FAILED(mask->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return;
    const MaskView view = {(const uint16_t*)locked.pBits, locked.Pitch / 2, (int32_t)desc.Width,
                           (int32_t)desc.Height};
    ScanVertex p[3] = {};
    const ZD_SCREEN_VERTEX* corners[3] = {a, b, c};
    bool inside = true;
    // Both coordinates are scaled by the mask's width, as the baking has always done.
    const float scale = (float)desc.Width * 65536.0f;
    for (int k = 0; k < 3; ++k) {
        inside = inside && ToScanVertex(corners[k], &p[k]) && std::fabs(u[k]) < 16 &&
                 std::fabs(v[k]) < 16;
        if (!inside) break;
        p[k].u = (int32_t)(u[k] * scale);
        p[k].v = (int32_t)(v[k] * scale);
    }
    if (inside) ScanTriangle(p, &view);
    mask->UnlockRect();
}

int32_t ShadowVertexLimit(int32_t vertexCount) {
    return std::max((int32_t)(vertexCount * 0.01), std::min(vertexCount, kMinimumShadowVertices));
}

void ProjectInstanceShadow(ZD_ENTITY* entity) {
    if (!entity || !entity->object || !levelTerrain) return;
    const TERRAIN* t = levelTerrain;
    const float h = GetTerrainHeight(levelTerrain, entity->position[0], entity->position[2],
                                     t->heightSurface, t->tileMap);
    const float y = entity->position[1];
    ZD_MoveEntity(entity, 0, -h, 0);
    ZD_OBJECT* object = entity->object;
    std::vector<uint32_t> marks((size_t)object->segmentCount);
    for (int32_t s = 0; s < object->segmentCount; ++s) {
        marks[s] = object->segments[s].flags & ZD_SEGMENT_NEVER_CULL;
        object->segments[s].flags |= ZD_SEGMENT_NEVER_CULL;
    }
    ZD_TransformEntity(entity);
    ZD_RENDER_STATE& rs = zdRenderState;
    for (int32_t s = 0; s < object->segmentCount; ++s) {
        ZD_SEGMENT& seg = object->segments[s];
        const int32_t limit = ShadowVertexLimit(seg.vertexCount);
        const bool collapse = seg.collapseMap && seg.collapseOrder && seg.vertices;
        if (collapse) {
            rs.collapseMap = seg.collapseMap;
            rs.collapseOrder = seg.collapseOrder;
            rs.lodVertexCount = seg.vertexCount;
        }
        for (int32_t f = 0; f < seg.faceCount; ++f) {
            const ZD_FACE& face = seg.faces[f];
            ZD_VERTEX* corner[3] = {face.corner[0], face.corner[1], face.corner[2]};
            if (collapse) {
                int32_t index[3];
                bool valid = true;
                for (int k = 0; k < 3; ++k) {
                    valid =
                        valid && face.cornerIndex[k] >= 0 && face.cornerIndex[k] < seg.vertexCount;
                    if (!valid) break;
                    index[k] = ZD_CollapseVertexIndex(face.cornerIndex[k], limit,
                                                      (uint8_t)seg.collapseOrdered);
                }
                if (!valid || index[0] == index[1] || index[1] == index[2] || index[0] == index[2])
                    continue;
                for (int k = 0; k < 3; ++k) corner[k] = &seg.vertices[index[k]];
            }
            if (!corner[0] || !corner[1] || !corner[2]) continue;
            const ZD_SCREEN_VERTEX *a = corner[0]->work, *b = corner[1]->work, *c = corner[2]->work;
            if (!a || !b || !c) continue;
            const ZD_TEXTURE* texture = FaceTexture(face);
            IDirect3DSurface8* surface = nullptr;
            if (texture && texture->texture &&
                (texture->format == ZD_TEXFMT_ARGB_1555 ||
                 texture->format == ZD_TEXFMT_ARGB_4444) &&
                SUCCEEDED(texture->texture->GetSurfaceLevel(0, &surface))) {
                ShadeTerrainTriangleMasked(a, b, c, face.u, face.v, surface);
                surface->Release();
            } else {
                ShadeTerrainTriangle(a, b, c);
            }
        }
    }
    rs.collapseMap = nullptr;
    rs.collapseOrder = nullptr;
    for (int32_t s = 0; s < object->segmentCount; ++s)
        object->segments[s].flags = (object->segments[s].flags & ~ZD_SEGMENT_NEVER_CULL) | marks[s];
    // Moved back exactly, not by adding h again.
    entity->position[1] = y;
}

void SetShadowProjection() {
    ZD_MATRIX& m = zdEngine.worldTransform;
    ZD_MatrixIdentity(&m);
    const TERRAIN* t = levelTerrain;
    if (!t || t->width <= 0 || t->spacing <= 0) return;
    const float* light = terrainPages.shadowLight;
    const float s = (float)SHADOW_TEXTURE_SIDE / (float)t->width / (float)t->spacing;
    const float ly = light[1] != 0 ? light[1] : 1.0f;
    m.m[0] = s;
    m.m[4] = -(light[0] / ly) * s;
    m.m[5] = 0;
    m.m[6] = -(light[2] / ly) * s;
    m.m[10] = s;
}

void BakeStaticShadows() {
    BakeScope scope;
    if (!BeginBake(&scope, 0, true)) return;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        if (!(i->flags & OBJECT_SHADOW_STATIC) || (i->flags & OBJECT_SELECTED)) continue;
        if (i->character && i->character->layerEntities)
            ProjectInstanceShadow(i->character->layerEntities[0]);
        else
            ProjectInstanceShadow(i->meshEntity);
    }
    const size_t bytes = (size_t)kPage * kPage * sizeof(uint16_t);
    for (int32_t k = 0; k < terrainPages.pageCount; ++k) {
        TERRAIN_PAGE& page = terrainPages.pages[k];
        if (page.locked) {
            page.staticShadow = 1;
        } else if (page.staticShadow) {
            if (!LockTerrainPage(k)) continue;
            page.staticShadow = 0;
        } else {
            continue;
        }
        for (int32_t y = 0; y < kPage; ++y)
            memcpy(page.staticShadowPixels + y * kPage, page.lockedBits + (size_t)y * page.pitch,
                   bytes / kPage);
    }
    EndBake(scope);
}

void BakeDynamicShadows() {
    if (!levelOutdoors) return;
    BakeScope scope;
    if (!BeginBake(&scope, 1, false)) return;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        const uint16_t f = i->flags;
        if (!(f & OBJECT_IN_RANGE)) continue;
        if (!(f & OBJECT_SHADOW_DYNAMIC) && !((f & OBJECT_SELECTED) && !(f & OBJECT_SHADOW_NONE)))
            continue;
        if (i->character && i->character->layerEntities) {
            CHR_AnimateCharacter(i->character, 0);
            ProjectInstanceShadow(i->character->layerEntities[0]);
        } else {
            ProjectInstanceShadow(i->meshEntity);
        }
    }
    for (int32_t k = 0; k < terrainPages.pageCount; ++k) {
        TERRAIN_PAGE& page = terrainPages.pages[k];
        if (page.locked)
            page.dynamicShadow = 1;
        else if (page.dynamicShadow && LockTerrainPage(k))
            page.dynamicShadow = 0;
    }
    EndBake(scope);
}
