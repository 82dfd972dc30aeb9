// Entities: placed and posed instances of an object.
#pragma once

#include <cstdint>

#include "engine/math/math_types.h"
#include "engine/scene/object.h"
#include "engine/scene/segment_transform.h"

struct ZD_TNL_INDEX_SET;

// Bits of ZD_ENTITY.flags.
#define ZD_ENTITY_FROZEN 0x04 // ZD_TransformEntity leaves the entity alone
#define ZD_ENTITY_HIDDEN 0x10 // not drawn

struct ZD_ENTITY {
    char* name; // lower-cased copy (owned), or null
    float position[3];
    float scale[3];
    float angles[3]; // accumulated degrees, informative only
    ZD_MATRIX orientation;
    int32_t reorthoCountdown; // rotations left before the orientation is re-orthonormalised
    uint32_t flags;
    ZD_OBJECT* object;                // not owned
    ZD_SEGMENT_TRANSFORM* transforms; // one per segment, by segment index (owned)
    int32_t* perSegment;              // one zeroed integer per segment, unused by the engine
    float lodFactor;                  // detail factor of the entity's own index buffers
    ZD_TNL_INDEX_SET* indexSets[2];   // hardware index-buffer sets, or null
};
