// Shadows baked into the terrain pages: placed objects darken the texels of the terrain texture
// under them. Their faces are projected along the shadow light onto the ground plane and
// scan-converted into texel runs of the page textures. The static layer is baked on demand and
// kept as a copy per page; the dynamic layer (moving objects and the selection) is baked every
// frame over it.
#pragma once

#include <cstdint>

class IDirect3DSurface8;
struct ZD_ENTITY;
struct ZD_SCREEN_VERTEX;

// The 5-6-5 channel masks with the lowest bit of each channel cleared.
#define SHADOW_MASK_565 0xF7DE
// Texels per side of the whole terrain texture, and texels of a masked face's 16.16 coordinates.
#define SHADOW_TEXTURE_SIDE 2048

// The baking's module state.
struct SHADOW_STATE {
    uint16_t shadowMask;
    int32_t bakeSource; // 0: pages refill from their clean texels, 1: from their static copies
    // 0 when the page textures are not the 16-bit 5-6-5 texels the baking writes: nothing is
    // baked then (the pages keep their clean texels).
    int32_t enabled;
};

extern SHADOW_STATE& shadowState;

// After the pages exist: checks the terrain texture and the pages' format, builds the shadow
// mask and clears every page's shadow flags. A missing terrain texture is fatal.
void InitializeShadows();
// Rebakes the static layer (after a load and after instances moved).
void BakeStaticShadows();
// Rebakes the dynamic layer (every frame of the terrain editor).
void BakeDynamicShadows();

// The steps of a bake, for tests and benchmarks.
// Locks a page's texture and refills it from the bake source, once per bake; false when the page
// cannot be locked.
bool LockTerrainPage(int32_t page);
// Unlocks every locked page.
void UnlockTerrainPages();
// Darkens texels first to last of a texture row (both wrap around the texture).
void ShadeTerrainSpan(int32_t first, int32_t last, int32_t row);
// The same for texels whose mask texel is not 0; u and v are 16.16 mask coordinates stepping by
// uStep and vStep per texel, wrapped into the mask's width and height.
void ShadeTerrainSpanMasked(int32_t first, int32_t last, int32_t u, int32_t v, int32_t uStep,
                            int32_t vStep, int32_t row, const uint16_t* mask, int32_t maskPitch,
                            int32_t maskWidth, int32_t maskHeight);
// Scan-converts a projected triangle (camera x = texel row, camera z = texel column).
void ShadeTerrainTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                          const ZD_SCREEN_VERTEX* c);
// The same through a mask surface with the face's texture coordinates u[3], v[3] (0 to 1); a
// mask that cannot be locked casts no shadow.
void ShadeTerrainTriangleMasked(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                                const ZD_SCREEN_VERTEX* c, const float u[3], const float v[3],
                                IDirect3DSurface8* mask);
// Projects every face of the entity onto the ground under it.
void ProjectInstanceShadow(ZD_ENTITY* entity);
// The scene matrix that projects along the shadow light onto texel coordinates.
void SetShadowProjection();
// The vertex limit of a segment's collapse when it casts a shadow.
int32_t ShadowVertexLimit(int32_t vertexCount);
