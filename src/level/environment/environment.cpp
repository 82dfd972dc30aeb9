// The level's water, sky, wash, reflection and fog.
#include "level/environment/environment.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/render_state.h"
#include "engine/core/driver_table.h"
#include "engine/device/viewport.h"
#include "engine/zdo_reader.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/scene/object.h"
#include "engine/textures/render_textures.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_selection.h"
#include "engine/textures/texture_table.h"
#include "level/environment/lens_flare.h"
#include "level/objects/level_settings.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/method_frame.h"
#include "render/object_drawing.h"
#include "render/shading_types.h"
#include "render/triangle_submission.h"

namespace {

// The name of the material the reflection is shown through, and of the wash's material.
constexpr const char* kWaterMaterial = "water";
constexpr const char* kWashMaterial = "overlay sprite";

// Frees an entity and its object and clears both.
void FreeMesh(ZD_ENTITY** entity, ZD_OBJECT** object) {
    if (*entity) ZD_FreeEntity(*entity);
    if (*object) ZD_FreeObject(*object);
    *entity = nullptr;
    *object = nullptr;
}

// The light the sky's meshes are drawn with: the device's ambient light in the hardware path,
// the software lighting's ambient colour otherwise.
void SetSkyLight(uint8_t r, uint8_t g, uint8_t b) {
    // In the hardware path the colour is packed as opaque ARGB. For example, r=0x80, g=0x40,
    // b=0x20 gives 0xFF804020.
    if (zdRenderState.transformMode == 1) {
        if (zdEngine.device)
            zdEngine.device->SetRenderState(D3DRS_AMBIENT,
                                            0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | b);
    } else {
        ZD_SetAmbientLight(r, g, b);
    }
}

void ClearSkyLight() {
    // Both ambient settings are cleared whatever the transform mode, so meshes drawn after the sky
    // do not inherit its light.
    if (zdEngine.device) zdEngine.device->SetRenderState(D3DRS_AMBIENT, 0);
    ZD_SetAmbientLight(0, 0, 0);
}

// The camera height the sky is placed at: the camera's own, or its mirror image in the water
// while the reflection is drawn.
float SkyCameraHeight(const ZD_CAMERA* camera) {
    const float y = camera->position[1];
    // This works out to 2 × water height − y. For example, a camera at 30 over water at 10 gives
    // −10, the same mirror that BeginReflection applies to the world.
    return zdSettings.mirroredView ? y - 2 * (y - levelSettings.waterHeight) : y;
}

void DrawSkyMesh(ZD_ENTITY* entity, float y, uint8_t r, uint8_t g, uint8_t b) {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    // The sky follows the camera in x and z, so moving across the level never brings it nearer.
    // Only its height is given.
    ZD_SetEntityPosition(entity, camera->position[0], y, camera->position[2]);
    SetSkyLight(r, g, b);
    ZD_TransformEntity(entity);
    ZD_DrawEntity(entity);
}

// The texture matrix that moves stage 0's coordinates by (du, dv) after scaling them by s.
void SetStage0TextureMatrix(IDirect3DDevice8* device, float s, float du, float dv) {
    D3DMATRIX m = {};
    // For two texture coordinates the device multiplies (u, v, 1), so the third row holds the
    // shift. For example, s=2 and du=0.1 turn u=0.5 into 1.1.
    m.m[0][0] = s;
    m.m[1][1] = s;
    m.m[2][0] = du;
    m.m[2][1] = dv;
    m.m[2][2] = 1;
    m.m[3][3] = 1;
    device->SetTransform(D3DTS_TEXTURE0, &m);
}

// Binds a material that is not bound yet: its textures, and in the hardware path the
// coordinate source of each of `stages` stages (camera-space normals for environment mapping).
void BindEnvironmentMaterial(ZD_MATERIAL* m, int stages) {
    ZD_RENDER_STATE& rs = zdRenderState;
    IDirect3DDevice8* device = zdEngine.device;
    ZD_SelectMaterialTextures(m);
    // The reflection is the water's second texture whatever coordinate sets its mesh has.
    if (stages > 1 && m->textures[1] >= 0) ZDGFX_SelectTexture(m->textures[1]);
    rs.boundMaterial = m;
    // The software path needs only the textures. Coordinate sources and transform flags are device
    // states of the hardware path.
    if (rs.transformMode != 1) return;
    for (int s = 0; s < stages; ++s) {
        // A stage with an environment map takes camera-space normals as its coordinates; any other
        // stage uses the coordinate set with its own number.
        device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX,
                                     m->envMap[s] ? D3DTSS_TCI_CAMERASPACENORMAL : (DWORD)s);
        // Normals are renormalised after the world transform so that scaled meshes still give unit
        // vectors for the environment lookup.
        if (m->envMap[s]) device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    }
    // Texture transforms on both stages are switched off, so a matrix left by an earlier material
    // does not carry over. The render-state callbacks turn them on again where they need them.
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

void SetStageOps(IDirect3DDevice8* d, DWORD stage, DWORD op, DWORD arg1, DWORD arg2) {
    d->SetTextureStageState(stage, D3DTSS_COLOROP, op);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
}

// The depths over which the clouds thin out when the level has no fog: to the nearest depth at
// which the plane's edge can come into view, through a corner of the view, and from half of it.
void CloudFadeRange(const ZD_CAMERA* camera, float reach, float* start, float* end) {
    // At depth 1 the view reaches tan(fov/2) sideways and that divided by the aspect upwards; a
    // non-positive aspect is treated as 1. A point at distance reach along the corner ray has
    // depth reach / √(1 + across² + up²). For example, fov 90° and aspect 1 give across = up = 1,
    // so reach 1000 ends the fade at about 577 and starts it at about 289.
    const float across = std::tan(camera->fov / 2);
    const float up = camera->aspect > 0 ? across / camera->aspect : across;
    *end = reach / std::sqrt(1 + across * across + up * up);
    *start = *end / 2;
}

// The greatest distance of the sky plane mesh's vertices from its middle along x or z, before
// the sky plane scale.
float CloudPlaneReach(const ZD_OBJECT* object) {
    // Only x and z count, because the plane is measured across. An object with no vertices gives
    // 0, which makes FadeCloudsIntoFog leave the fog alone.
    float reach = 0;
    for (int32_t k = 0; k < object->segmentCount; ++k) {
        const ZD_SEGMENT& segment = object->segments[k];
        for (int32_t i = 0; i < segment.vertexCount; ++i)
            reach = std::max(
                {reach, std::fabs(segment.vertices[i].x), std::fabs(segment.vertices[i].z)});
    }
    return reach;
}

// The cloud plane is blended onto the sky, so the fog must fade it out rather than paint the
// fog colour over the sky: added clouds fog towards black, clouds that darken towards white.
// Without the level's fog the plane would end in a hard edge of bright clouds along the
// horizon, so the clouds thin out towards the plane's edge with a fog of their own.
void FadeCloudsIntoFog() {
    const LEVEL_SETTINGS& s = levelSettings;
    // Without a fog colour call or alpha blending the clouds are drawn unfogged.
    if (!zdDriver.ZD_SetFogColor || !zdEngine.alphaBlend) return;
    if (!(s.fogEnable & 1)) {
        const float reach = environmentState.cloudPlaneReach * s.skyPlaneScale;
        const ZD_CAMERA* camera = zdCameraState.currentCamera;
        // Writing !(reach > 0) also rejects a NaN reach, not only zero or a negative one.
        if (!zdDriver.ZD_SetFogRange || !zdDriver.ZD_EnableFog || !camera || !(reach > 0)) return;
        float start, end;
        CloudFadeRange(camera, reach, &start, &end);
        if (!(end > 0)) return;
        zdDriver.ZD_SetFogRange(start, end);
        zdDriver.ZD_EnableFog(1);
    }
    // The fog colour is chosen so that full fog leaves the sky unchanged. Darkening clouds
    // multiply by white, and added clouds add black.
    const int level = (s.skyModulate & 1) ? 255 : 0;
    zdDriver.ZD_SetFogColor((uint32_t)zdDriver.ZDGFX_MakeColor(level, level, level));
}

// The clouds are added at the level's sky plane alpha in both pipelines: the software path
// gives it to every vertex, the hardware path lights the vertices with the material's alpha.
void SetCloudAlpha(const ZD_OBJECT* object, float alpha) {
    // The alpha is clamped before narrowing. For example, 300 becomes 255 and −5 becomes 0.
    const uint8_t a = (uint8_t)std::clamp(alpha, 0.0f, 255.0f);
    for (int32_t k = 0; k < object->segmentCount; ++k) {
        const ZD_SEGMENT& segment = object->segments[k];
        for (int32_t f = 0; f < segment.faceCount; ++f) {
            // Faces with an out-of-range material index are skipped. Many faces share one
            // material, and the equality test makes their repeated visits do nothing.
            const uint16_t index = segment.faces[f].material;
            if (index >= zdMaterials.materialCount) continue;
            ZD_MATERIAL& m = zdMaterials.materials[index];
            if (m.shadingType == CLOUD_PLANE_SHADING_TYPE && m.colour[3] != (float)a)
                ZD_SetMaterialAlpha(&m, a);
        }
    }
}

} // namespace

namespace {

void NoteNotLoaded(const char* file) {
    // This builds a comma-separated list, for example "sky.zdo, clouds.zdo".
    if (!environmentFilesNotLoaded.empty()) environmentFilesNotLoaded += ", ";
    environmentFilesNotLoaded += file;
}

} // namespace

// Bump water needs both the level setting and a device U8V8 format. When it is on but no bump
// water file is named, the plain water file is loaded while a reflection target is still made. The
// sky, reflection target and wash are made in transform mode 1, the lens flare in mode 0, and the
// caller's mode is restored at the end. CreateWater has to run before CreateReflectionTarget,
// which looks up the "water" material by name.
void CreateEnvironment() {
    environmentFilesNotLoaded.clear();
    LEVEL_SETTINGS& s = levelSettings;
    const int32_t mode = zdRenderState.transformMode;
    const bool bump = s.bumpWater && BumpWaterFormatAvailable();
    if (bump && s.bumpWaterFile[0]) {
        ZD_SetTransformMode(1);
        CreateWater(s.bumpWaterFile);
    } else if (s.waterFile[0]) {
        ZD_SetTransformMode(0);
        CreateWater(s.waterFile);
    }
    ZD_SetTransformMode(1);
    CreateSky();
    if (bump) CreateReflectionTarget();
    CreateWash();
    ZD_SetTransformMode(0);
    if (s.lensFlare.enable) CreateLensFlare(&s.lensFlare, "LENSFLARE");
    ZD_SetTransformMode(mode);
}

void FreeEnvironment() {
    ENVIRONMENT_STATE& e = environmentState;
    FreeMesh(&e.washEntity, &e.washObject);
    // The wash material goes with it, so that an environment built again does not add another.
    if (e.washMaterial >= 0 && e.washMaterial < zdMaterials.materialCount &&
        strcmp(zdMaterials.materials[e.washMaterial].name, kWashMaterial) == 0)
        ZD_DeleteMaterial(kWashMaterial);
    // The index is cleared even when nothing was deleted, so a later free does not test a stale
    // index.
    e.washMaterial = -1;
    FreeSky();
    FreeWater();
}

void CreateWater(const char* file) {
    LEVEL_SETTINGS& s = levelSettings;
    // The water texture is loaded in the 8-bit palettised format. Every exit, including both
    // failures, puts the format back to 0.
    ZD_SetTextureFormat(ZD_TEXFMT_P_8);
    ZD_SetTextureStage(0);
    s.waterObject = LoadZDO(file, 0);
    if (!s.waterObject) {
        NoteNotLoaded(file);
        ZD_SetTextureFormat(0);
        return;
    }
    s.waterEntity = ZD_CreateEntity(s.waterObject, "WaterPlane");
    if (!s.waterEntity) {
        // If the entity cannot be made, the loaded object is freed as well, so the level never
        // holds water without an entity.
        ZD_FreeObject(s.waterObject);
        s.waterObject = nullptr;
        ZD_SetTextureFormat(0);
        return;
    }
    ZD_SetEntityPosition(s.waterEntity, 0, 0, 0);
    ZD_SetEntityScale(s.waterEntity, s.waterTextureScale, 1.0f, s.waterTextureScale);
    ZD_SetTextureFormat(0);
    // Registering WaterRenderState here makes every face of the water shading type go through it.
    ZD_SetRenderMethod(WATER_SHADING_TYPE, WaterRenderState, 0);
}

void FreeWater() {
    LEVEL_SETTINGS& s = levelSettings;
    FreeMesh(&s.waterEntity, &s.waterObject);
    ENVIRONMENT_STATE& e = environmentState;
    // The render texture is released when the reflection is active or any texture index is still
    // held.
    if (e.reflectionActive || e.reflectionTexture != -1) {
        ZD_FreeRenderTexture(REFLECTION_RENDER_TEXTURE);
        e.reflectionTexture = -1;
    }
    e.reflectionActive = 0;
    e.waterMaterial = -1;
}

void DrawWater() {
    LEVEL_SETTINGS& s = levelSettings;
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!s.waterEntity || !camera) return;
    const int32_t water = ZD_FindMaterial(kWaterMaterial);
    // The water's alpha is reapplied on every draw, so a change to waterAlpha shows in the next
    // frame.
    if (water >= 0) ZD_SetMaterialAlpha(&zdMaterials.materials[water], (uint8_t)s.waterAlpha);
    // Like the sky, the plane follows the camera in x and z and stays at the level's water height.
    ZD_SetEntityPosition(s.waterEntity, camera->position[0], s.waterHeight, camera->position[2]);
    ZD_TransformEntity(s.waterEntity);
    ZD_DrawEntity(s.waterEntity);
}

void CreateSky() {
    LEVEL_SETTINGS& s = levelSettings;
    ZD_SetTextureStage(0);
    // The object is loaded only when a file is named. A failed load is recorded and leaves the
    // cube out.
    if (s.skyCubeFile[0] && !(s.skyCubeObject = LoadZDO(s.skyCubeFile, 0)))
        NoteNotLoaded(s.skyCubeFile);
    if (s.skyCubeFile[0] && s.skyCubeObject) {
        s.skyCubeEntity = ZD_CreateEntity(s.skyCubeObject, "Sky");
        if (s.skyCubeEntity) {
            ZD_SetEntityPosition(s.skyCubeEntity, 0, 0, 0);
            ZD_SetEntityScale(s.skyCubeEntity, s.skyCubeScale, s.skyCubeScale, s.skyCubeScale);
        }
    }
    if (s.skyPlaneFile[0] && !(s.skyPlaneObject = LoadZDO(s.skyPlaneFile, 0)))
        NoteNotLoaded(s.skyPlaneFile);
    if (s.skyPlaneFile[0] && s.skyPlaneObject) {
        s.skyPlaneEntity = ZD_CreateEntity(s.skyPlaneObject, "SkyPlane");
        if (s.skyPlaneEntity) {
            ZD_SetEntityPosition(s.skyPlaneEntity, 0, 0, 0);
            ZD_SetEntityScale(s.skyPlaneEntity, s.skyPlaneScale, s.skyPlaneScale, s.skyPlaneScale);
            // The cloud reach is measured only once the plane's entity exists; FreeSky sets it
            // back to 0.
            ZD_SetRenderMethod(CLOUD_PLANE_SHADING_TYPE, CloudPlaneRenderState, 0);
            environmentState.cloudPlaneReach = CloudPlaneReach(s.skyPlaneObject);
        }
    }
}

void FreeSky() {
    LEVEL_SETTINGS& s = levelSettings;
    FreeMesh(&s.skyCubeEntity, &s.skyCubeObject);
    FreeMesh(&s.skyPlaneEntity, &s.skyPlaneObject);
    environmentState.cloudPlaneReach = 0;
}

void DrawSky() {
    const LEVEL_SETTINGS& s = levelSettings;
    if (environmentState.reflectionActive && zdRenderState.transformMode == 0) zdEngine.wBuffer = 0;
    // Each frame starts from the fog colour, so areas without sky meshes show the fog.
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(s.fogRed, s.fogGreen, s.fogBlue));
    zdDriver.ZDGFX_ClearViewport(&zdEngine.currentViewport);
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (camera && (s.skyCubeEntity || s.skyPlaneEntity)) {
        const float y = SkyCameraHeight(camera);
        if (s.skyCubeEntity) {
            // The cube is drawn without fog, depth testing or depth writes, so it never hides
            // anything drawn later.
            if (zdDriver.ZD_EnableFog) zdDriver.ZD_EnableFog(0);
            ZDGFX_SetZEnable(0);
            ZDGFX_SetZFunc(7);
            ZDGFX_SetZWrite(0);
            DrawSkyMesh(s.skyCubeEntity, y, s.skyCubeRed, s.skyCubeGreen, s.skyCubeBlue);
            // The flush happens before the fog is restored so that the cube's queued triangles are
            // drawn with fog still off.
            ZD_FlushDeferred();
            RestoreLevelFog();
        }
        if (s.skyPlaneEntity) {
            // The cloud fog and alpha have to be in place before the plane is drawn.
            FadeCloudsIntoFog();
            if (s.skyPlaneObject) SetCloudAlpha(s.skyPlaneObject, s.skyPlaneAlpha);
            DrawSkyMesh(s.skyPlaneEntity, y + s.skyPlaneHeight, s.skyPlaneRed, s.skyPlaneGreen,
                        s.skyPlaneBlue);
        }
        // After the flush, the level fog comes back, stage 0's cloud scroll matrix is switched off
        // and depth testing and writes are restored. This happens only when a sky mesh was drawn.
        ZD_FlushDeferred();
        RestoreLevelFog();
        if (zdEngine.device)
            zdEngine.device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        ZDGFX_SetZFunc(3);
        ZDGFX_SetZWrite(1);
        ZDGFX_SetZEnable(1);
    }
    ClearSkyLight();
}

void CreateWash() {
    ENVIRONMENT_STATE& e = environmentState;
    ZD_SetTextureStage(0);
    // The wash texture loads as ARGB 1555. If the texture or the material fails, no sprite is
    // made, and DrawWash then does nothing.
    ZD_SetTextureFormat(ZD_TEXFMT_ARGB_1555);
    ZD_MATERIAL m = {};
    ZD_SetMaterialName(&m, kWashMaterial);
    ZD_SetMaterialType(&m, T_LIGHTMAP_TIMES);
    ZD_SetMaterialColor(&m, 0, 0, 0);
    e.washTexture = ZDGFX_LoadTexture("wash.pcx");
    if (e.washTexture < 0) {
        e.washTexture = -1;
        return;
    }
    ZD_SetMaterialTexture(&m, e.washTexture);
    ZD_SetMaterialEnvMap(&m, 0);
    ZD_SetMaterialAlpha(&m, 255);
    ZD_SetMaterialTwoSided(&m, 1);
    e.washMaterial = ZD_AddMaterial(&m);
    if (e.washMaterial < 0) return;
    e.washObject = ZD_CreateSpriteObject(e.washMaterial);
    e.washEntity = ZD_CreateEntity(e.washObject, "overlay");
}

void DrawWash() {
    ENVIRONMENT_STATE& e = environmentState;
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!e.washEntity || !camera) return;
    const LEVEL_SETTINGS& s = levelSettings;
    const int32_t mode = zdRenderState.transformMode;
    ZD_SetTransformMode(0);
    // The wash colour is reapplied from the level settings on every draw.
    if (e.washMaterial >= 0 && e.washMaterial < zdMaterials.materialCount)
        ZD_SetMaterialColor(&zdMaterials.materials[e.washMaterial], (float)s.washRed,
                            (float)s.washGreen, (float)s.washBlue);
    const ZD_VIEWPORT& view = zdEngine.currentViewport;
    // The sprite covers the whole viewport just beyond the near plane. For example, a 640×480
    // viewport gives corners (0, 0) and (639, 479).
    ZD_DrawScreenSprite(e.washEntity, 0, 0, (int32_t)view.width - 1, (int32_t)view.height - 1,
                        camera->near + 1);
    // The flush comes before the transform mode is put back, so the sprite is drawn in mode 0.
    ZD_FlushDeferred();
    ZD_SetTransformMode(mode);
    ZD_SetAmbientLight(0, 0, 0);
}

void CreateReflectionTarget() {
    ENVIRONMENT_STATE& e = environmentState;
    ZD_InitViewport(&e.reflectionViewport, 0, 0, REFLECTION_SIZE - 1, REFLECTION_SIZE - 1, 8);
    // The reflection can only be shown through the "water" material. Without it, no render texture
    // is made and the reflection stays inactive.
    e.waterMaterial = ZD_FindMaterial(kWaterMaterial);
    e.reflectionActive = 0;
    if (e.waterMaterial < 0) {
        e.waterMaterial = -1;
        return;
    }
    ZD_SetTextureStage(1);
    e.reflectionTexture = ZD_CreateRenderTexture(REFLECTION_RENDER_TEXTURE, REFLECTION_SIZE,
                                                 REFLECTION_SIZE, "render");
    e.reflectionDeviceViewport = {0, 0, REFLECTION_SIZE, REFLECTION_SIZE, 0.0f, 1.0f};
    zdSettings.projectionScaleU = 0.45f;
    zdSettings.projectionScaleV = 0.45f;
    zdSettings.projectionCentreU = 0.5f;
    zdSettings.projectionCentreV = 0.5f;
    // The reflection becomes the water material's second texture, the one BindEnvironmentMaterial
    // selects for stage 1.
    zdMaterials.materials[e.waterMaterial].textures[1] = e.reflectionTexture;
    e.reflectionActive = e.reflectionTexture >= 0;
}

// BeginReflection must be paired with EndReflection. Between the two, the world is mirrored, the
// camera has a square aspect and drawing goes to the reflection texture.
void BeginReflection() {
    ENVIRONMENT_STATE& e = environmentState;
    IDirect3DDevice8* device = zdEngine.device;
    ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!device || !camera) return;
    // The world mirrored in the water plane: y becomes 2 x water height - y.
    zdEngine.worldTransform.m[5] = -1.0f;
    zdEngine.worldTransform.m[13] = 2 * levelSettings.waterHeight;
    // SkyCameraHeight reads this flag to place the sky at the mirrored camera height.
    zdSettings.mirroredView = 1;
    e.savedViewport = zdEngine.currentViewport;
    ZD_SetViewport(&e.reflectionViewport);
    e.savedAspect = camera->aspect;
    // The target is square, so the camera's projection is rebuilt with aspect 1 while the
    // reflection is drawn.
    camera->aspect = 1.0f;
    ZD_SetCamera(camera);
    e.savedDepthSurface = nullptr;
    // GetDepthStencilSurface adds a reference, which EndReflection releases.
    device->GetDepthStencilSurface(&e.savedDepthSurface);
    // The target's texture index is read from its entry: a device reset can move it.
    const ZD_RENDER_TEXTURE& target = zdRenderTextures.renderTextures[REFLECTION_RENDER_TEXTURE];
    e.reflectionTexture = target.textureIndex;
    IDirect3DTexture8* texture = nullptr;
    if (target.textureIndex >= 0 && target.textureIndex < zdTextures.textureCapacity)
        texture = zdTextures.textureTable[target.textureIndex].texture;
    IDirect3DSurface8* surface = nullptr;
    if (texture && SUCCEEDED(texture->GetSurfaceLevel(0, &surface))) {
        ZD_BindRenderTarget(surface, target.depthSurface);
        surface->Release();
    }
    device->SetViewport(&e.reflectionDeviceViewport);
    zdDriver.ZDGFX_SetColor(0);
    // The reflection is cleared to colour 0 before the mirrored scene is drawn into it.
    zdDriver.ZDGFX_ClearViewport(&e.reflectionViewport);
    // The texture index is written back in case the render texture's index has changed.
    if (e.waterMaterial >= 0 && e.waterMaterial < zdMaterials.materialCount)
        zdMaterials.materials[e.waterMaterial].textures[1] = e.reflectionTexture;
}

void EndReflection() {
    ENVIRONMENT_STATE& e = environmentState;
    IDirect3DDevice8* device = zdEngine.device;
    ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!device || !camera) return;
    zdEngine.worldTransform.m[5] = 1.0f;
    zdEngine.worldTransform.m[13] = 0.0f;
    zdSettings.mirroredView = 0;
    // This switches off any stage 0 texture matrix left by the water or cloud callbacks before the
    // main pass.
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    ZD_BindRenderTarget(zdEngine.backBuffer, e.savedDepthSurface);
    // The saved viewport is current again, and the device's viewport its rectangle.
    ZD_SetViewport(&e.savedViewport);
    const D3DVIEWPORT8 main = {(DWORD)e.savedViewport.left,
                               (DWORD)e.savedViewport.top,
                               (DWORD)(int)e.savedViewport.width,
                               (DWORD)(int)e.savedViewport.height,
                               0.0f,
                               1.0f};
    device->SetViewport(&main);
    // This releases the reference taken in BeginReflection.
    if (e.savedDepthSurface) e.savedDepthSurface->Release();
    e.savedDepthSurface = nullptr;
    camera->aspect = e.savedAspect;
    // The main pass projects with the camera's own aspect again.
    ZD_SetCamera(camera);
}

void RestoreLevelFog() {
    const LEVEL_SETTINGS& s = levelSettings;
    if (!zdDriver.ZD_EnableFog) return;
    // Only bit 0 of fogEnable switches the fog on.
    if (!(s.fogEnable & 1)) {
        zdDriver.ZD_EnableFog(0);
        return;
    }
    zdDriver.ZD_SetFogColor((uint32_t)zdDriver.ZDGFX_MakeColor(s.fogRed, s.fogGreen, s.fogBlue));
    zdDriver.ZD_SetFogRange(s.fogNear, s.fogFar);
    zdDriver.ZD_EnableFog(1);
}

bool BumpWaterFormatAvailable() {
    return zdTextureFormats.formatU8V8 != -1;
}

void WaterRenderState() {
    // Each call handles one water face. When states are being set, it programs the device once per
    // material and shading type. When vertex data is being computed, it fills the face's three
    // screen vertices.
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_MATERIAL* m = rs.material;
    IDirect3DDevice8* d = zdEngine.device;
    if (!m) return;
    const LEVEL_SETTINGS& s = levelSettings;
    const bool hardware = rs.transformMode == 1;
    if (rs.setStates && d) {
        bool cached = false;
        // A new material is bound with two stages and drawn from both sides. The cache is cleared
        // so that all the states below are set.
        if (m != rs.boundMaterial) {
            BindEnvironmentMaterial(m, 2);
            m->twoSided = 1;
            if (hardware) d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            rs.cachedState = -1;
        } else {
            cached = rs.cachedState == WATER_SHADING_TYPE;
        }
        if (!cached) {
            d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
            // Stage 0's bump texture shifts stage 1's lookup into the reflection, and stage 1
            // shows that result as the colour.
            SetStageOps(d, 0, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT);
            ZD_SetBumpMatrix(d, 0);
            // The device takes this state as a float's bits, which is why the value is bit-cast.
            d->SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, std::bit_cast<DWORD>(0.0f));
            d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            SetStageOps(d, 1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
            d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            d->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
            d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            if (hardware) {
                d->SetRenderState(D3DRS_COLORVERTEX, FALSE);
                d->SetRenderState(D3DRS_LIGHTING, TRUE);
                // In hardware, stage 0 scrolls through its texture matrix. Stage 1 takes projected
                // camera-space positions as its coordinates.
                d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
                SetStage0TextureMatrix(d, 1.0f, s.scrolledWaterU, s.scrolledWaterV);
                d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
                d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS,
                                        D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
            }
            if (zdEngine.alphaBlend) {
                // Water at alpha 255 is drawn opaque. Below 255 it is added to what lies behind
                // it, weighted by its alpha.
                if (m->colour[3] == 255.0f) {
                    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
                } else {
                    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
                    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
                }
            }
            rs.cachedState = WATER_SHADING_TYPE;
        }
    }
    if (rs.computeVertexData && rs.faceUV) {
        for (int k = 0; k < 3; ++k) {
            ZD_SCREEN_VERTEX* v = rs.sv[k];
            v->alpha = m->colour[3];
            v->r = v->g = v->b = 255;
            // faceUV holds a face's three u values followed by its three v values. For example, u
            // 0.25 with a scroll of 0.1 becomes 0.35.
            v->u = rs.faceUV[k] + s.scrolledWaterU;
            v->v = rs.faceUV[3 + k] + s.scrolledWaterV;
        }
    }
}

void CloudPlaneRenderState() {
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_MATERIAL* m = rs.material;
    IDirect3DDevice8* d = zdEngine.device;
    if (!m) return;
    const LEVEL_SETTINGS& s = levelSettings;
    const bool hardware = rs.transformMode == 1;
    const float scale = s.skyPlaneTextureScale;
    if (rs.setStates && d) {
        // A new material rebinds its texture. The stage states are set again only when the last
        // shading type was a different one.
        if (m != rs.boundMaterial) {
            BindEnvironmentMaterial(m, 1);
            if (hardware) ZD_SetUpCullMode();
        }
        if (rs.cachedState != CLOUD_PLANE_SHADING_TYPE) {
            // The texture's colour and alpha are multiplied by the vertex's, which carries the sky
            // plane colour and alpha.
            SetStageOps(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
            d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
            if (hardware) {
                d->SetRenderState(D3DRS_COLORVERTEX, FALSE);
                d->SetRenderState(D3DRS_LIGHTING, TRUE);
                d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
                SetStage0TextureMatrix(d, scale, s.scrolledCloudU, s.scrolledCloudV);
            }
            if (zdEngine.alphaBlend) {
                d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
                if (s.skyModulate & 1) {
                    // The clouds darken what lies behind them.
                    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
                    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
                } else {
                    // Otherwise the clouds are added to the sky, weighted by their alpha.
                    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
                }
            }
            rs.cachedState = CLOUD_PLANE_SHADING_TYPE;
        }
    }
    if (rs.computeVertexData && rs.faceUV) {
        for (int k = 0; k < 3; ++k) {
            ZD_SCREEN_VERTEX* v = rs.sv[k];
            v->alpha = s.skyPlaneAlpha;
            v->r = s.skyPlaneRed;
            v->g = s.skyPlaneGreen;
            v->b = s.skyPlaneBlue;
            // The coordinates are scaled and then shifted, as the hardware texture matrix does.
            // For example, u 0.5 at scale 4 with a scroll of 0.2 becomes 2.2.
            v->u = rs.faceUV[k] * scale + s.scrolledCloudU;
            v->v = rs.faceUV[3 + k] * scale + s.scrolledCloudV;
        }
    }
}
