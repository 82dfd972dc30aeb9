// Instance physics.
#include "level/world/instance_physics.h"

#include <algorithm>
#include <cmath>

#include "bsp/bsp_model.h"
#include "chars/character.h"
#include "engine/math/math_table.h"
#include "engine/scene/entity.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"

namespace {

// The position and angles that stand for the instance: those of the character's first layer,
// else of the BSP entity, else of the mesh entity; false when it has none.
bool PlacedObject(const OBJECT_INSTANCE* instance, const float** position, const float** angles) {
    const ZD_ENTITY* e = instance->meshEntity;
    if (instance->character) {
        e = instance->character->layerEntities ? instance->character->layerEntities[0] : nullptr;
    } else if (const BSP_ENTITY* bsp = instance->bspEntity) {
        *position = bsp->position;
        *angles = bsp->rotation;
        return true;
    }
    if (!e) return false;
    *position = e->position;
    *angles = e->angles;
    return true;
}

void SetObjectPosition(OBJECT_INSTANCE* instance, float x, float y, float z) {
    if (instance->character) {
        CHR_SetCharacterPosition(instance->character, x, y, z);
    } else if (BSP_ENTITY* bsp = instance->bspEntity) {
        bsp->position[0] = x;
        bsp->position[1] = y;
        bsp->position[2] = z;
    } else if (instance->meshEntity) {
        ZD_SetEntityPosition(instance->meshEntity, x, y, z);
    }
}

void SetObjectRotation(OBJECT_INSTANCE* instance, float ax, float ay, float az) {
    if (instance->character) {
        CHR_SetCharacterRotation(instance->character, ax, ay, az);
    } else if (BSP_ENTITY* bsp = instance->bspEntity) {
        bsp->rotation[0] = ax;
        bsp->rotation[1] = ay;
        bsp->rotation[2] = az;
    } else if (instance->meshEntity) {
        ZD_SetEntityRotation(instance->meshEntity, ax, ay, az);
    }
}

float GroundAt(float x, float z) {
    const TERRAIN* t = levelTerrain;
    return GetTerrainHeight(levelTerrain, x, z, t->heightSurface, t->tileMap);
}

// The slope of an edge between two probes, in degrees (0 on flat ground).
float EdgeSlope(const float a[3], const float b[3]) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    const float flat = dx * dx + dz * dz;
    const float lengths = zdMath.ZD_Sqrt(dx * dx + dy * dy + dz * dz) * zdMath.ZD_Sqrt(flat);
    if (lengths <= 0) return 0;
    // Rounding can take the ratio just past 1, where the arc cosine has no value.
    return zdMath.ZD_Acos(std::clamp(flat / lengths, -1.0f, 1.0f)) * 57.29578f;
}

} // namespace

bool LevelTerrainHeight(float x, float z, float* y) {
    if (!levelTerrain) return false;
    *y = GroundAt(x, z);
    return true;
}

void ApplyInstancePhysics(OBJECT_INSTANCE* instance) {
    const float *p, *angles;
    if (!instance || !PlacedObject(instance, &p, &angles) || !std::isfinite(p[0]) ||
        !std::isfinite(p[1]) || !std::isfinite(p[2]))
        return;
    switch (instance->physicsMode) {
    case PHYSICS_GROUND:
        PlaceOnGround(instance);
        break;
    case PHYSICS_MATCH_SLOPE:
        MatchTerrainSlope(instance);
        break;
    case PHYSICS_FLOAT:
        PlaceOnWater(instance);
        break;
    case PHYSICS_FLOAT_WAVE:
        ApplyFloatWave(instance);
        break;
    default:
        break;
    }
}

void PlaceOnGround(OBJECT_INSTANCE* instance) {
    const float *p, *angles;
    if (!levelTerrain || !instance || !PlacedObject(instance, &p, &angles)) return;
    const float x = p[0], z = p[2];
    SetObjectPosition(instance, x, GroundAt(x, z) + instance->hoverHeight, z);
}

void PlaceOnWater(OBJECT_INSTANCE* instance) {
    const float *p, *angles;
    if (!instance || !PlacedObject(instance, &p, &angles)) return;
    SetObjectPosition(instance, p[0], levelSettings.waterHeight, p[2]);
}

void ApplyFloatWave(OBJECT_INSTANCE* instance) {
    PlaceOnWater(instance);
    const float *p, *angles;
    if (!instance || !PlacedObject(instance, &p, &angles)) return;
    const LEVEL_SETTINGS& s = levelSettings;
    const float x = p[0], z = p[2], ay = angles[1];
    // A character adds the wave offset before the period, a mesh or BSP entity after it.
    if (instance->character) {
        SetObjectRotation(instance,
                          s.waveAmplitudeX * std::sin((s.waveOffsetX + x) * s.wavePeriodX), ay,
                          s.waveAmplitudeZ * std::sin((s.waveOffsetZ + z) * s.wavePeriodZ));
        return;
    }
    SetObjectRotation(instance, s.waveAmplitudeX * std::sin(s.wavePeriodX * x + s.waveOffsetX), ay,
                      s.waveAmplitudeZ * std::sin(s.wavePeriodZ * z + s.waveOffsetZ));
}

void MatchTerrainSlope(OBJECT_INSTANCE* instance) {
    const float *p, *angles;
    if (!levelTerrain || !instance || !PlacedObject(instance, &p, &angles)) return;
    // The heading survives the tilt, so that a turned object keeps facing where it faced.
    const float ay = angles[1];
    PlaceOnGround(instance);
    SetObjectRotation(instance, 0, 0, 0);
    // The frame is the identity after the reset: the probes stand around the object along the
    // world axes.
    const float corners[4][2] = {{100, 100}, {-100, 100}, {-100, -100}, {100, -100}};
    float probes[4][3];
    for (int k = 0; k < 4; ++k) {
        probes[k][0] = p[0] + corners[k][0];
        probes[k][2] = p[2] + corners[k][1];
        probes[k][1] = GroundAt(probes[k][0], probes[k][2]);
    }
    float az = EdgeSlope(probes[0], probes[1]);
    if (!(probes[0][1] > probes[1][1])) az = -az;
    float ax = EdgeSlope(probes[0], probes[3]);
    if (!(probes[3][1] > probes[0][1])) ax = -ax;
    SetObjectRotation(instance, ax, ay, az);
}
