// Software lighting: ambient light plus every enabled active light, for a whole face or for one
// vertex, into the render state's colour accumulators.
#pragma once

#include <cstdint>

#include "engine/math/screen_vertex.h"

struct ZD_FACE;
struct ZD_MATERIAL;
struct ZD_VERTEX;

// Lights a face from its normal and its first corner's camera position; the spot cone is not
// applied to faces.
void ZD_LightFace(ZD_FACE* face);
// Lights one vertex: diffuse from its normal, specular from its camera-space turned normal.
// Returns 0.
int32_t ZD_LightVertex(ZD_VERTEX* vertex, ZD_SCREEN_VERTEX* screen);
// The same light into `colour`, for `material`; one-sided, a directional light behind the normal
// adds nothing. It reads the lights and writes nothing else, so threads may light side by side.
void ZD_VertexLight(const ZD_VERTEX* vertex, const ZD_SCREEN_VERTEX* screen,
                    const ZD_MATERIAL* material, bool oneSided, float colour[3]);
