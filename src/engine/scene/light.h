// Lights: counted light sets, the frame's active-light table, the ambient colour, the transform
// of lights into camera space and the per-segment light directions.
#pragma once

#include <cstdint>

#include "engine/math/math_types.h"

struct ZD_ENTITY;
struct ZD_SEGMENT;
struct ZD_SEGMENT_TRANSFORM;

// Light types.
#define ZD_LIGHT_DIRECTIONAL 0 // a point light lit as a direction per segment
#define ZD_LIGHT_POINT 1
#define ZD_LIGHT_SPOT 2

struct ZD_LIGHT {
    int32_t type;
    float position[3];     // world position
    float viewPosition[3]; // position in the frame's scaled camera space
    float intensity;       // divided by 1024 with zdSettings.floatLighting
    float range;
    float falloff;        // stored intensity x 1024 / range
    int32_t direction[3]; // unit direction from the segment to the light, 1024 = 1.0 (type 0)
    float distance;       // from the segment to the light (type 0)
    int32_t enabled;      // non-zero: copied into the active table
    float colour[3];
    float spotDirection[3]; // unit direction of a spot light in camera space
    float innerCone;        // full cone angle of full intensity, radians
    float outerCone;        // full cone angle of the light's edge, radians
    float target[3];        // world point a spot light aims at
    float attenuation[3];   // constant, linear, quadratic (hardware path)
};

struct ZD_LIGHT_SET {
    int32_t count;    // lights in use
    int32_t capacity; // records allocated
    ZD_LIGHT* lights;
};

// The lights' state: the frame's active lights and the ambient colour (0 to 255).
struct ZD_LIGHT_STATE {
    ZD_LIGHT_SET activeLights;
    float ambientColour[3];
};

extern ZD_LIGHT_STATE zdLightState;

// Empties the light state (engine start-up); the active table's records are not freed.
void ZD_ResetLightState();

// Allocates n lights with their defaults; capacity n, count 0 (callers set the count). A set
// that cannot be allocated is left empty.
void ZD_InitLightSet(ZD_LIGHT_SET* set, int32_t n);
// Frees the lights; count and capacity 0.
void ZD_FreeLightSet(ZD_LIGHT_SET* set);
// Stores the ambient colour.
void ZD_SetAmbientLight(float r, float g, float b);
// Setters of light n; an index outside the set's records is ignored.
void ZD_SetLightColor(ZD_LIGHT_SET* set, int32_t n, float r, float g, float b);
void ZD_EnableLight(ZD_LIGHT_SET* set, int32_t n);
// Sets the position and the view position.
void ZD_SetLightPosition(ZD_LIGHT_SET* set, int32_t n, float x, float y, float z);
// Sets the intensity and the falloff that goes with it.
void ZD_SetLightIntensity(ZD_LIGHT_SET* set, int32_t n, float x);
void ZD_SetLightType(ZD_LIGHT_SET* set, int32_t n, int32_t type);
// The range, and the falloff = 1024 / range x the intensity; a range of 0 or less means no
// falloff (0).
void ZD_SetLightRange(ZD_LIGHT_SET* set, int32_t n, float range);
// Clears the enabled flag.
void ZD_DisableLight(ZD_LIGHT_SET* set, int32_t n);
// Copies the set's enabled lights into the active table until it is full; returns the active
// count.
int32_t ZD_AddActiveLights(const ZD_LIGHT_SET* set);
// Moves every light of the set into camera space through the view matrix, aims the spot lights,
// then adds the enabled ones to the active table; returns the active count.
int32_t ZD_TransformLights(ZD_LIGHT_SET* set);
// For a segment at `position` (world) with the world matrix `world`: the direction (1024 = 1.0,
// in segment coordinates) and distance of every enabled type-0 active light.
void ZD_ComputeLightDirectionsAt(const float position[3], const ZD_MATRIX* world);
// The light directions and distances of one segment as it is drawn: the segment stands at the
// entity's position plus its transform's position and is turned by its world matrix.
void ZD_ComputeLightDirections(ZD_ENTITY* entity, ZD_SEGMENT* seg, ZD_SEGMENT_TRANSFORM* t);
