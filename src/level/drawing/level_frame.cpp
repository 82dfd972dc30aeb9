// The level frame and the scene.
#include "level/drawing/level_frame.h"

#include <cmath>
#include <cstring>

#include "chars/particles.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "level/drawing/drawing_state.h"
#include "level/drawing/instance_drawing.h"
#include "level/drawing/pointer_icons.h"
#include "level/environment/environment.h"
#include "level/environment/lens_flare.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/terrain/terrain.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/tnl_buffers.h"
#include "render/triangle_submission.h"

// These names refer to fields of the shared drawing state, so writes through them change that
// record.
ZD_MATRIX& reflectionProjection = levelDrawingState.reflectionProjection;
ZD_LIGHT_SET*& levelSceneLights = levelDrawingState.levelSceneLights;

namespace {

// The reflection target's size in texels.
constexpr float kReflectionSize = 256.0f;

// An offset kept in (-1, 1) as it scrolls.
float Scroll(float offset, int32_t ticks, float speed) {
    // fmod keeps the sign of the offset. For example, 0.9 + 3 × 0.05 gives 0.05, and a negative
    // speed stays in (-1, 0].
    return std::fmod(offset + (float)ticks * speed, 1.0f);
}

bool EditorMode() {
    return terrainEngineConfig.editorMode == TERRAIN_EDITOR_MODE;
}

} // namespace

bool ReflectiveWaterActive() {
    // levelOutdoors here is the value the previous frame's scene left.
    return environmentState.reflectionActive && levelSettings.waterObject && levelOutdoors;
}

void RenderLevelFrame(int32_t ticks) {
    LEVEL_SETTINGS& s = levelSettings;
    const int32_t savedMode = zdRenderState.transformMode;
    // The scroll offsets wrap each frame, but the wave offsets only grow.
    s.scrolledWaterU = Scroll(s.scrolledWaterU, ticks, s.waterScrollU);
    s.scrolledWaterV = Scroll(s.scrolledWaterV, ticks, s.waterScrollV);
    s.scrolledCloudU = Scroll(s.scrolledCloudU, ticks, s.cloudScrollU);
    s.scrolledCloudV = Scroll(s.scrolledCloudV, ticks, s.cloudScrollV);
    s.waveOffsetX += (float)ticks * s.waveSpeedX;
    s.waveOffsetZ += (float)ticks * s.waveSpeedZ;

    const bool reflective = ReflectiveWaterActive();
    // The reflection draws the whole scene into its own target, so it comes before the main page's
    // frame begins.
    if (reflective) RenderWaterReflection();
    zdDriver.ZDGFX_SetActivePage(1);
    ZD_BeginFrame();
    RenderLevelScene(ticks);
    if (reflective) {
        // With software transform, projection mode 2 is set. With hardware transform, a projection
        // matching the camera and the 256-texel target feeds the texture transform.
        if (zdRenderState.transformMode == 0) {
            zdSettings.textureProjectionMode = 2;
        } else if (const ZD_CAMERA* camera = zdCameraState.currentCamera) {
            BuildReflectionProjection(&reflectionProjection, camera->fov, camera->aspect, 1.0f,
                                      65535.0f, 0, 0, kReflectionSize, kReflectionSize);
            SetReflectionTextureTransform();
        }
        DrawWater();
    }
    ZD_SetTransformMode(savedMode);
    ZD_FlushDeferred();
    if (s.lensFlare.enable && levelOutdoors) DrawLensFlare(&s.lensFlare);
    zdDriver.ZD_EndScene();
    // Projection mode goes back to 0 so it does not carry into the next frame's reflection pass.
    zdSettings.textureProjectionMode = 0;
}

void RenderLevelScene(int32_t ticks) {
    const LEVEL_SETTINGS& s = levelSettings;
    if (levelOutdoors) {
        DrawSky();
    } else {
        // Indoors there is no sky, so the viewport is cleared to the fog colour.
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(s.fogRed, s.fogGreen, s.fogBlue));
        zdDriver.ZDGFX_ClearViewport(&zdEngine.currentViewport);
    }
    RestoreLevelFog();
    if (levelOutdoors && levelTerrain) DrawTerrain(levelTerrain);
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (levelSceneLights && levelSceneLights->count > 0 && camera) {
        // Light 0 follows the camera, and the active list is emptied before the lights are
        // transformed again.
        ZD_SetLightPosition(levelSceneLights, 0, camera->position[0], camera->position[1],
                            camera->position[2]);
        zdLightState.activeLights.count = 0;
        ZD_TransformLights(levelSceneLights);
    }
    RestoreLevelFog();
    DrawInstances(instanceList);
    if (PointerIconsShown()) DrawPointerIcons();
    if (EditorMode()) DrawEventLinks(instanceList);
    // This forces the next SetHighlightFog call to apply its fog again.
    highlightFogState = -5;
    CHR_UpdateParticles(ticks);
    // With reflections on, water is drawn by RenderLevelFrame after the scene, with the projected
    // reflection.
    if (!environmentState.reflectionActive && levelOutdoors) DrawWater();
    RestoreLevelFog();
    ZD_FlushDeferred();
    RestoreLevelFog();
}

void RenderWaterReflection() {
    BeginReflection();
    // Negating the height scale mirrors the terrain. It is negated back below, so the two steps
    // must stay paired.
    if (levelTerrain) levelTerrain->heightScale = -levelTerrain->heightScale;
    ZD_BeginFrame();
    // Only what lies above the water is reflected: in the mirrored world that is what lies below
    // the water plane.
    IDirect3DDevice8* device = zdEngine.device;
    if (device) {
        // A Direct3D clip plane keeps points whose dot product is at least 0, so with -y +
        // waterHeight ≥ 0 this keeps y ≤ waterHeight.
        const float plane[4] = {0.0f, -1.0f, 0.0f, levelSettings.waterHeight};
        device->SetClipPlane(0, plane);
        device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    }
    // Zero ticks keep the reflection pass from advancing particles a second time in one frame.
    RenderLevelScene(0);
    DrawWash();
    zdDriver.ZD_EndScene();
    if (device) device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    // The cached material and state are reset so the main pass sets its states again after the
    // reflection pass.
    zdRenderState.boundMaterial = nullptr;
    zdRenderState.cachedState = -1;
    if (levelTerrain) levelTerrain->heightScale = -levelTerrain->heightScale;
    EndReflection();
}

namespace {

// Calls link(from, to) for the event links of the list in list order, at most `limit` of them:
// from each instance with an event name to every instance tagged with it. The level's own list
// is looked up through the walk's index of tags.
template <typename Link> void WalkEventLinks(OBJECT_INSTANCE* head, int32_t limit, Link link) {
    const bool indexed = head == instanceList;
    if (indexed) BeginInstanceWalk();
    for (OBJECT_INSTANCE* from = head; from && limit > 0; from = from->next) {
        if (!from->eventName[0]) continue;
        // The name is copied with a terminator added, because eventName may fill its array.
        char name[sizeof from->eventName];
        const size_t length = strnlen(from->eventName, sizeof name - 1);
        memcpy(name, from->eventName, length);
        name[length] = 0;
        int32_t cursor = -1;
        OBJECT_INSTANCE* to = indexed ? FirstTaggedInstance(name, &cursor) : head;
        for (; to && limit > 0; to = indexed ? NextTaggedInstance(&cursor) : to->next) {
            // An unindexed list compares each instance's tag directly.
            if (!indexed && strncmp(to->eventTag, name, sizeof to->eventTag) != 0) continue;
            --limit;
            link(from, to);
        }
    }
    if (indexed) EndInstanceWalk();
}

} // namespace

void DrawEventLinks(OBJECT_INSTANCE* head) {
    // Every line of an ordinary level; a level of more (instances that all fire and answer one
    // name make one for each pair) has its lines cut, counting no further than it must.
    int32_t count = 0;
    // Counting stops at one past ALL_EVENT_LINK_LINES, which is enough to know whether the level
    // exceeds it.
    WalkEventLinks(head, ALL_EVENT_LINK_LINES + 1,
                   [&](const OBJECT_INSTANCE*, const OBJECT_INSTANCE*) { ++count; });
    const int32_t drawn = count <= ALL_EVENT_LINK_LINES ? count : MAX_EVENT_LINK_LINES;
    const int32_t savedMode = zdRenderState.transformMode;
    ZD_SetTransformMode(0);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
    // The lines go to the renderer in runs.
    constexpr int32_t kRun = EVENT_LINK_RUN;
    float* ends = levelDrawingState.eventLinkEnds;
    int32_t lines = 0;
    WalkEventLinks(head, drawn, [&](const OBJECT_INSTANCE* from, const OBJECT_INSTANCE* to) {
        float* line = ends + 6 * lines;
        memcpy(line, from->position, 3 * sizeof(float));
        memcpy(line + 3, to->position, 3 * sizeof(float));
        WrapPointNearCamera(line);
        WrapPointNearCamera(line + 3);
        // A full run is drawn and the buffer reused. The last partial run, which may be empty, is
        // drawn after the walk.
        if (++lines == kRun) {
            ZDGFX_Draw3DLines(ends, lines);
            lines = 0;
        }
    });
    ZDGFX_Draw3DLines(ends, lines);
    ZD_SetTransformMode(savedMode);
}

void BuildOffCenterProjection(ZD_MATRIX* m, float l, float r, float t, float b, float n, float f) {
    ZD_MatrixZero(m);
    // This is a perspective matrix with view z placed in w through m[11], mapping depth n..f to
    // 0..1.
    m->m[0] = 2 * n / (r - l);
    m->m[5] = 2 * n / (t - b);
    m->m[8] = (r + l) / (r - l);
    m->m[9] = (t + b) / (t - b);
    m->m[10] = f / (f - n);
    m->m[11] = 1;
    m->m[14] = -n * f / (f - n);
}

HRESULT BuildReflectionProjection(ZD_MATRIX* m, float fov, float aspect, float n, float f,
                                  float xOffset, float yOffset, float width, float height) {
    // A near plane about equal to the far plane, or a field of view whose half-angle sine is near
    // 0, returns E_INVALIDARG and leaves m untouched.
    if (std::fabs(f - n) < 0.01f || std::fabs(std::sin(fov / 2)) < 0.01f) return E_INVALIDARG;
    const float h = n * std::tan(fov / 2);
    const float w = h * aspect;
    // The offsets shift the window in texel units, where one texel is 2w / width. The caller
    // passes 0, 0, giving a symmetric window.
    const float dx = -(2 * w / width) * xOffset;
    const float dy = -(2 * h / height) * yOffset;
    BuildOffCenterProjection(m, -w + dx, w + dx, h + dy, -h + dy, n, f);
    return D3D_OK;
}

void SetReflectionTextureTransform() {
    IDirect3DDevice8* device = zdEngine.device;
    if (!device) return;
    // This scales x by 0.5 and y by -0.5 and adds 0.5, so clip-space -1..1 lands in texture 0..1
    // with y flipped.
    ZD_MATRIX bias = {{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 1, 1}};
    ZD_MATRIX product;
    // The reflection projection first, then the scale and bias into texture space.
    zdMath.ZD_MatrixMultiply(&bias, &reflectionProjection, &product);
    D3DMATRIX texture;
    ZD_CopyMatrix(&product, &texture);
    device->SetTransform(D3DTS_TEXTURE1, &texture);
}
