// Light sets, the active-light table and the light transforms.
#include "engine/scene/light.h"

#include <cmath>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"

// Holds the light state shared by the renderer and the light sets that scenes fill in.
// ZD_InitLightSet allocates a set's records with defaults, and the setters change one record after
// an index check. Each frame ZD_TransformLights moves a set's lights into camera space through the
// engine work point and the view matrix, then ZD_AddActiveLights appends copies of the enabled
// ones to the shared active table. ZD_ComputeLightDirectionsAt reads that table to give each
// directional light a fixed-point direction and a distance relative to one segment.
ZD_LIGHT_STATE zdLightState;

namespace {

// Light n of the set, or null when the set has no such record.
ZD_LIGHT* LightAt(ZD_LIGHT_SET* set, int32_t n) {
    // The index is checked against the records allocated, not against count, so a light past count
    // but inside capacity can still be edited.
    if (!set || !set->lights || n < 0 || n >= set->capacity) return nullptr;
    return &set->lights[n];
}

// The point p through the engine view matrix, by way of the work point.
void ToView(const float p[3], float out[3]) {
    // The point goes in through zdEngine.workPoint and is read back after ZD_TransformWorkPoint,
    // so whatever the work point held before is overwritten.
    memcpy(zdEngine.workPoint, p, sizeof(zdEngine.workPoint));
    ZD_TransformWorkPoint(&zdCameraState.viewMatrix);
    memcpy(out, zdEngine.workPoint, sizeof(zdEngine.workPoint));
}

} // namespace

void ZD_ResetLightState() {
    // The active table's pointer is zeroed with the rest, so its capacity is 0 and nothing can be
    // added until a table is set up again.
    memset(&zdLightState, 0, sizeof(zdLightState));
}

void ZD_InitLightSet(ZD_LIGHT_SET* set, int32_t n) {
    set->count = 0;
    set->capacity = 0;
    set->lights = nullptr;
    // The bound keeps n x sizeof(ZD_LIGHT) from overflowing; a count of 0 or less leaves the set
    // empty.
    if (n <= 0 || (size_t)n > ZD_MEM_MAX_BLOCK / sizeof(ZD_LIGHT)) return;
    set->lights = (ZD_LIGHT*)ZD_MALLOC((size_t)n * sizeof(ZD_LIGHT));
    if (!set->lights) return;
    set->capacity = n;
    bool scaled = zdSettings.floatLighting != 0;
    for (int32_t i = 0; i < n; ++i) {
        ZD_LIGHT& light = set->lights[i];
        light.type = ZD_LIGHT_DIRECTIONAL;
        light.colour[0] = light.colour[1] = light.colour[2] = 1;
        light.range = 1;
        // With floatLighting the defaults are intensity 1/1024 and falloff 1; without it they are
        // intensity 1 and falloff 1024.
        light.intensity = scaled ? 1.0f / 1024 : 1.0f;
        light.falloff = scaled ? 1 / light.range : 1024 / light.range;
        light.enabled = 0;
        light.attenuation[0] = 1.0f;
        light.attenuation[1] = 0.0027f;
        light.attenuation[2] = 0;
    }
}

void ZD_FreeLightSet(ZD_LIGHT_SET* set) {
    if (set->lights) ZD_FREE(set->lights);
    set->lights = nullptr;
    set->count = 0;
    set->capacity = 0;
}

void ZD_SetAmbientLight(float r, float g, float b) {
    zdLightState.ambientColour[0] = r;
    zdLightState.ambientColour[1] = g;
    zdLightState.ambientColour[2] = b;
}

void ZD_SetLightColor(ZD_LIGHT_SET* set, int32_t n, float r, float g, float b) {
    ZD_LIGHT* light = LightAt(set, n);
    if (!light) return;
    light->colour[0] = r;
    light->colour[1] = g;
    light->colour[2] = b;
}

void ZD_EnableLight(ZD_LIGHT_SET* set, int32_t n) {
    if (ZD_LIGHT* light = LightAt(set, n)) light->enabled = 1;
}

void ZD_SetLightPosition(ZD_LIGHT_SET* set, int32_t n, float x, float y, float z) {
    ZD_LIGHT* light = LightAt(set, n);
    if (!light) return;
    light->position[0] = light->viewPosition[0] = x;
    light->position[1] = light->viewPosition[1] = y;
    light->position[2] = light->viewPosition[2] = z;
}

void ZD_SetLightIntensity(ZD_LIGHT_SET* set, int32_t n, float x) {
    ZD_LIGHT* light = LightAt(set, n);
    if (!light) return;
    if (zdSettings.floatLighting) {
        // At the default range of 1, x = 512 gives intensity 0.5 and falloff 512 with
        // floatLighting, and intensity 512 and falloff 524288 without it.
        light->intensity = x / 1024;
        light->falloff = x / light->range;
    } else {
        light->intensity = x;
        light->falloff = x * (1024 / light->range);
    }
}

void ZD_SetLightType(ZD_LIGHT_SET* set, int32_t n, int32_t type) {
    if (ZD_LIGHT* light = LightAt(set, n)) light->type = type;
}

void ZD_SetLightRange(ZD_LIGHT_SET* set, int32_t n, float range) {
    ZD_LIGHT* light = LightAt(set, n);
    if (!light) return;
    light->range = range;
    // Without a range the light does not fade (the falloff would divide by it).
    light->falloff = range > 0.0f ? 1024.0f / range * light->intensity : 0.0f;
}

void ZD_DisableLight(ZD_LIGHT_SET* set, int32_t n) {
    if (ZD_LIGHT* light = LightAt(set, n)) light->enabled = 0;
}

int32_t ZD_AddActiveLights(const ZD_LIGHT_SET* set) {
    ZD_LIGHT_SET& active = zdLightState.activeLights;
    if (!set || !set->lights) return active.count;
    // Clamping to capacity stops a count larger than the records from reading past them.
    int32_t count = set->count < set->capacity ? set->count : set->capacity;
    for (int32_t i = 0; i < count; ++i) {
        const ZD_LIGHT& light = set->lights[i];
        if (!light.enabled) continue;
        // A full table drops the rest of the set.
        if (active.count >= active.capacity) break;
        // Lights are copied by value and added after whatever earlier calls put in the table; this
        // function never lowers the active count.
        active.lights[active.count++] = light;
    }
    return active.count;
}

int32_t ZD_TransformLights(ZD_LIGHT_SET* set) {
    if (!set || !set->lights) return zdLightState.activeLights.count;
    int32_t count = set->count < set->capacity ? set->count : set->capacity;
    for (int32_t i = 0; i < count; ++i) {
        ZD_LIGHT& light = set->lights[i];
        // Every light of the set is moved, enabled or not, and its view position is overwritten.
        ToView(light.position, light.viewPosition);
        if (light.type == ZD_LIGHT_SPOT) {
            float target[3];
            ToView(light.target, target);
            // The spot direction runs from the light's view position toward its view-space target.
            ZD_VECTOR d{target[0] - light.viewPosition[0], target[1] - light.viewPosition[1],
                        target[2] - light.viewPosition[2]};
            zdMath.ZD_Normalize(&d);
            light.spotDirection[0] = d.x;
            light.spotDirection[1] = d.y;
            light.spotDirection[2] = d.z;
        }
    }
    return ZD_AddActiveLights(set);
}

void ZD_ComputeLightDirectionsAt(const float position[3], const ZD_MATRIX* world) {
    ZD_LIGHT_SET& active = zdLightState.activeLights;
    const float* m = world->m;
    for (int32_t i = 0; i < active.count; ++i) {
        ZD_LIGHT& light = active.lights[i];
        // Only the active table's copies are updated, not the records of the set they came from.
        if (!light.enabled || light.type != ZD_LIGHT_DIRECTIONAL) continue;
        ZD_VECTOR d{light.position[0] - position[0], light.position[1] - position[1],
                    light.position[2] - position[2]};
        // The rotation undone through the transpose; the rows keep any scale.
        ZD_VECTOR rows[3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
        ZD_VECTOR local{zdMath.ZD_VectorDot(&d, &rows[0]), zdMath.ZD_VectorDot(&d, &rows[1]),
                        zdMath.ZD_VectorDot(&d, &rows[2])};
        float squared = zdMath.ZD_VectorDot(&local, &local);
        // A light at the segment's own position keeps its previous direction.
        if (!(squared > 0)) continue;
        light.distance = zdMath.ZD_Sqrt(squared);
        // Local (3, 0, 4) gives distance 5 and k = 204.8, so the direction is (614, 0, 819) after
        // rounding. The distance is measured in segment coordinates, so a scaled row changes it.
        float k = 1024 / light.distance;
        light.direction[0] = (int32_t)std::lrint(local.x * k);
        light.direction[1] = (int32_t)std::lrint(local.y * k);
        light.direction[2] = (int32_t)std::lrint(local.z * k);
    }
}

void ZD_ComputeLightDirections(ZD_ENTITY* entity, ZD_SEGMENT* seg, ZD_SEGMENT_TRANSFORM* t) {
    // Only the entity's position and the segment's own offset place the segment: the hierarchy
    // and the rotations above it are left out.
    float position[3] = {entity->position[0] + t->position[0], entity->position[1] + t->position[1],
                         entity->position[2] + t->position[2]};
    ZD_ComputeLightDirectionsAt(position, &seg->world);
}
