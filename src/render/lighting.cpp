// Software lighting.
#include "render/lighting.h"

#include <cmath>

#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/light.h"
#include "engine/scene/object.h"

namespace {

// Starts an accumulator at the ambient colour.
void StartColour(float colour[3]) {
    const float* ambient = zdLightState.ambientColour;
    for (int c = 0; c < 3; ++c) colour[c] = ambient[c];
}

// Adds material colour x light colour x strength.
void AddDiffuse(const ZD_MATERIAL* material, const ZD_LIGHT& light, float strength,
                float colour[3]) {
    for (int c = 0; c < 3; ++c) colour[c] += material->colour[c] * light.colour[c] * strength;
}

// Clamps each channel to 1..255; a NaN becomes 1.
void ClampColour(float colour[3]) {
    for (int c = 0; c < 3; ++c) {
        if (colour[c] > 255.0f) colour[c] = 255.0f;
        if (!(colour[c] >= 1.0f)) colour[c] = 1.0f;
    }
}

// A 1024-scaled normal against a light's 1024-scaled direction, back to the 1024 scale. The
// shift keeps the sign (arithmetic shift).
int32_t DirectionalDot(const int16_t normal[3], const int32_t direction[3]) {
    const int64_t dot = (int64_t)normal[0] * direction[0] + (int64_t)normal[1] * direction[1] +
                        (int64_t)normal[2] * direction[2];
    return (int32_t)(dot >> 10);
}

// Distance by the math table's square root, 0 for a zero square.
float Distance(float dx, float dy, float dz) {
    const float square = dx * dx + dy * dy + dz * dz;
    return square > 0.0f ? zdMath.ZD_Sqrt(square) : 0.0f;
}

// The falloff strength of a light at a distance; 0 at or beyond the range.
float RangeStrength(const ZD_LIGHT& light, float distance) {
    if (distance >= light.range) return 0.0f;
    const float strength = (light.range - distance) * light.falloff;
    return strength > 0.0f ? strength : 0.0f;
}

// The specular term of a directional light: the turned normal against the half vector between
// the view axis and the light's view direction. A zero half vector has no direction: no term.
void AddSpecular(const ZD_VERTEX* vertex, const ZD_MATERIAL* material, const ZD_LIGHT& light,
                 float colour[3]) {
    ZD_VECTOR h = {-light.spotDirection[0], -light.spotDirection[1], 1.0f - light.spotDirection[2]};
    if (h.x == 0.0f && h.y == 0.0f && h.z == 0.0f) return;
    zdMath.ZD_Normalize(&h);
    const float s = ((float)vertex->turnedNormal[0] * h.x + (float)vertex->turnedNormal[1] * h.y +
                     (float)vertex->turnedNormal[2] * h.z) *
                    (1.0f / 1024.0f);
    if (!(s > 0.0f)) return;
    const float spec = std::pow(s, material->specularPower);
    if (!(spec > 0.0f)) return;
    for (int c = 0; c < 3; ++c) colour[c] += spec * material->specular[c];
}

// The strength of a spot light at a vertex.
float SpotStrength(const ZD_LIGHT& light, float dx, float dy, float dz) {
    const float distance = Distance(dx, dy, dz);
    const float base = RangeStrength(light, distance);
    if (base == 0.0f) return 0.0f;
    // A vertex at the light itself has no direction to it: full cone.
    float factor = 1.0f;
    if (distance > 0.0f) {
        const float inv = 1.0f / distance;
        float c = -(dx * inv * light.spotDirection[0] + dy * inv * light.spotDirection[1] +
                    dz * inv * light.spotDirection[2]);
        if (c < 0.0f) c = 0.0f;
        const float cosOuter = zdMath.ZD_Cos(light.outerCone * 0.5f);
        const float cosInner = zdMath.ZD_Cos(light.innerCone * 0.5f);
        if (!(c > cosOuter)) return 0.0f;
        if (!(c > cosInner)) {
            factor = (c - cosOuter) / (cosInner - cosOuter);
            if (!(factor > 0.0f)) factor = 0.0f;
            if (factor > 1.0f) factor = 1.0f;
        }
    }
    return base * light.intensity * factor * 1024.0f;
}

} // namespace

void ZD_LightFace(ZD_FACE* face) {
    float* colour = zdRenderState.colour;
    const ZD_MATERIAL* material = zdRenderState.material;
    StartColour(colour);
    const ZD_LIGHT_SET& active = zdLightState.activeLights;
    const ZD_SCREEN_VERTEX* corner = zdRenderState.sv[0];
    for (int32_t i = 0; i < active.count; ++i) {
        const ZD_LIGHT& light = active.lights[i];
        if (!light.enabled) continue;
        float strength;
        if (light.type == ZD_LIGHT_DIRECTIONAL) {
            int32_t d = DirectionalDot(face->normal, light.direction);
            if (d < 0) d = (face->flags & ZD_FACE_TWO_SIDED) ? -d : 0;
            strength = (float)d * light.intensity;
        } else {
            strength = RangeStrength(light, Distance(light.viewPosition[0] - corner->camX,
                                                     light.viewPosition[1] - corner->camY,
                                                     light.viewPosition[2] - corner->z));
        }
        AddDiffuse(material, light, strength, colour);
    }
    ClampColour(colour);
}

int32_t ZD_LightVertex(ZD_VERTEX* vertex, ZD_SCREEN_VERTEX* screen) {
    ZD_VertexLight(vertex, screen, zdRenderState.material, zdRenderState.oneSided == 1,
                   zdRenderState.colour);
    return 0;
}

void ZD_VertexLight(const ZD_VERTEX* vertex, const ZD_SCREEN_VERTEX* screen,
                    const ZD_MATERIAL* material, bool oneSided, float colour[3]) {
    StartColour(colour);
    const ZD_LIGHT_SET& active = zdLightState.activeLights;
    for (int32_t i = 0; i < active.count; ++i) {
        const ZD_LIGHT& light = active.lights[i];
        if (!light.enabled) continue;
        const float dx = light.viewPosition[0] - screen->camX;
        const float dy = light.viewPosition[1] - screen->camY;
        const float dz = light.viewPosition[2] - screen->z;
        switch (light.type) {
        case ZD_LIGHT_DIRECTIONAL: {
            int32_t d = DirectionalDot(vertex->normal, light.direction);
            if (d < 0) d = oneSided ? 0 : -d;
            AddDiffuse(material, light, (float)d * light.intensity, colour);
            if (material->specularPower != 0.0f) AddSpecular(vertex, material, light, colour);
            break;
        }
        case ZD_LIGHT_POINT: {
            const float r = light.range;
            if (dx >= r || dx <= -r || dy >= r || dy <= -r || dz >= r || dz <= -r) break;
            AddDiffuse(material, light, RangeStrength(light, Distance(dx, dy, dz)), colour);
            break;
        }
        case ZD_LIGHT_SPOT:
            AddDiffuse(material, light, SpotStrength(light, dx, dy, dz), colour);
            break;
        default:
            break;
        }
    }
    ClampColour(colour);
}
