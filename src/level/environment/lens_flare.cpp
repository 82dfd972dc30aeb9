// The lens flare.
#include "level/environment/lens_flare.h"

#include <cstdio>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "level/objects/level_settings.h"
#include "render/fog.h"
#include "render/object_drawing.h"
#include "render/shading_types.h"

namespace {

// Gives back what one flare holds and clears it.
void FreeFlare(LENS_FLARE* flare, int j) {
    // The entity is freed before the sprite object it was created on.
    if (flare->entities[j]) ZD_FreeEntity(flare->entities[j]);
    if (flare->sprites[j]) ZD_FreeObject(flare->sprites[j]);
    flare->entities[j] = nullptr;
    flare->sprites[j] = nullptr;
    // A texture is deleted by name only when its index lies inside the table and that slot still
    // has a name; a slot left at -1 deletes nothing.
    const int32_t texture = flare->textureIndices[j];
    if (texture >= 0 && texture < zdTextures.textureCapacity &&
        zdTextures.textureTable[texture].name)
        ZD_DeleteTexture(zdTextures.textureTable[texture].name);
    const int32_t material = flare->materialIndices[j];
    if (material >= 0 && material < zdMaterials.materialCount &&
        zdMaterials.materials[material].name[0]) {
        // The name is copied out of the table first, so the delete is given a local buffer rather
        // than a pointer into the entry it removes.
        char name[ZD_MATERIAL_NAME_LENGTH + 1];
        memcpy(name, zdMaterials.materials[material].name, sizeof name);
        ZD_DeleteMaterial(name);
    }
    // Marking both indices -1 makes a second FreeFlare on the same slot delete nothing.
    flare->textureIndices[j] = -1;
    flare->materialIndices[j] = -1;
}

} // namespace

void CreateLensFlare(LENS_FLARE* flare, const char* baseName) {
    if (!flare) return;
    ZD_SetTextureStage(0);
    ZD_SetTextureMultiFlag(0);
    ZD_SetTextureFormat(0);
    flare->count = 0;
    while (flare->count < LEVEL_MAX_FLARES && flare->textureNames[flare->count][0]) ++flare->count;
    // Every slot starts empty, so the later frees see only what this call builds.
    for (int j = 0; j < LEVEL_MAX_FLARES; ++j) {
        flare->sprites[j] = nullptr;
        flare->entities[j] = nullptr;
        flare->textureIndices[j] = -1;
        flare->materialIndices[j] = -1;
    }
    for (int j = 0; j < flare->count; ++j) {
        ZD_MATERIAL m = {};
        char name[64];
        // With baseName "flare" the third flare's material is "flare2"; a null baseName gives just
        // "2".
        snprintf(name, sizeof name, "%s%i", baseName ? baseName : "", j);
        ZD_SetMaterialName(&m, name);
        ZD_SetMaterialType(&m, T_LIGHTMAP_ADD);
        ZD_SetMaterialColor(&m, 255, 255, 255);
        ZD_SetMaterialEnvMap(&m, 0);
        ZD_SetMaterialAlpha(&m, 255);
        // A stored texture name fills 32 bytes with no room for a terminator, so the copy adds
        // one.
        char file[33];
        memcpy(file, flare->textureNames[j], 32);
        file[32] = 0;
        const int texture = ZDGFX_LoadTexture(file);
        // A failed load leaves the slot at -1 with no entity; it still counts, and DrawLensFlare
        // skips it.
        if (texture < 0 || texture >= zdTextures.textureCapacity) continue;
        flare->textureIndices[j] = texture;
        // Half sizes in pixels, e.g. a 64 by 32 texture gives 32 and 16.
        flare->halfWidths[j] = zdTextures.textureTable[texture].width / 2;
        flare->halfHeights[j] = zdTextures.textureTable[texture].height / 2;
        ZD_SetMaterialTexture(&m, texture);
        flare->materialIndices[j] = ZD_AddMaterial(&m);
        // When the material cannot be added, the entity stays null and FreeFlare below deletes the
        // texture already loaded.
        if (flare->materialIndices[j] >= 0) {
            flare->sprites[j] = ZD_CreateSpriteObject(flare->materialIndices[j]);
            flare->entities[j] = ZD_CreateEntity(flare->sprites[j], "overlay");
        }
        // A flare that cannot be drawn keeps nothing.
        if (!flare->entities[j]) FreeFlare(flare, j);
    }
}

void FreeLensFlare(LENS_FLARE* flare) {
    if (!flare) return;
    for (int j = 0; j < LEVEL_MAX_FLARES; ++j)
        if (flare->entities[j] || flare->sprites[j]) FreeFlare(flare, j);
}

int32_t LensFlareBrightness(float dx, float dy, float w, float h) {
    const float whole = w * w + h * h;
    if (!(whole > 0)) return 0;
    // Full 255 at the centre, falling with the squared distance over the squared half-diagonal: w
    // = 320, h = 240, dx = 200, dy = 0 gives 255 - 0.25 × 255, so 191; at a corner it reaches 0.
    const float b = 255.0f - (dx * dx + dy * dy) / whole * 255.0f;
    if (!(b > 0)) return 0;
    return b > 255 ? 255 : (int32_t)b;
}

void DrawLensFlare(LENS_FLARE* flare) {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!flare || !camera) return;
    // sunLocation is an offset from the camera, so the sun moves with the camera and stays at the
    // same place in view.
    for (int c = 0; c < 3; ++c) zdEngine.workPoint[c] = camera->position[c] + flare->sunLocation[c];
    ZD_TransformWorkPoint(&zdCameraState.viewMatrix);
    memcpy(flare->sunCameraPosition, zdEngine.workPoint, sizeof flare->sunCameraPosition);
    const float x = zdEngine.workPoint[0], y = zdEngine.workPoint[1], z = zdEngine.workPoint[2];
    if (!(z > 0)) return;
    const ZD_VIEWPORT& view = zdEngine.currentViewport;
    const float w = view.halfWidth, h = view.halfHeight;
    // The sun's projected pixel minus (w, h), with y flipped because screen rows grow downward.
    const float dx = (x / z) * w + view.centreX - w;
    const float dy = view.centreY - (y / z) * h - h;
    const int32_t brightness = LensFlareBrightness(dx, dy, w, h);
    for (int i = 0; i < flare->count && i < LEVEL_MAX_FLARES; ++i) {
        const int32_t material = flare->materialIndices[i];
        if (!flare->entities[i] || material < 0 || material >= zdMaterials.materialCount) continue;
        // Each material's alpha is rewritten every frame, so all flares fade together.
        ZD_SetMaterialAlpha(&zdMaterials.materials[material], (uint8_t)brightness);
        // A flare's distance scales the offset from (w, h): 1 puts it on the sun, 0 at (w, h),
        // negative values on the far side.
        const float cx = dx * flare->distances[i] + w, cy = dy * flare->distances[i] + h;
        const float hw = (float)flare->halfWidths[i] * flare->scales[i];
        const float hh = (float)flare->halfHeights[i] * flare->scales[i];
        ZD_DrawScreenSprite(flare->entities[i], (int32_t)(cx - hw), (int32_t)(cy - hh),
                            (int32_t)(cx + hw), (int32_t)(cy + hh), camera->near + 1);
    }
}
