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
    // The two hardware index-set tables, or null: per segment, per group of its hardware-path
    // data, the head of a chain of sets parallel to the group's nodes.
    ZD_TNL_INDEX_SET*** indexSets[2];
};

// A new entity of the object, named by a lower-cased copy of name (or unnamed), posed at frame 0
// when the object is animated; null when obj is null or memory runs out.
ZD_ENTITY* ZD_CreateEntity(ZD_OBJECT* obj, const char* name);
// Frees the entity with what it owns; null ignored. Free entities before their object.
void ZD_FreeEntity(ZD_ENTITY* e);
// position += (dx, dy, dz), or = (x, y, z).
void ZD_MoveEntity(ZD_ENTITY* e, float dx, float dy, float dz);
void ZD_SetEntityPosition(ZD_ENTITY* e, float x, float y, float z);
// Turns the entity about its own axes (degrees: y first, then x, then z) and re-orthonormalises
// the orientation every 2000 turns, starting with the first.
void ZD_RotateEntity(ZD_ENTITY* e, float dx, float dy, float dz);
// orientation = ZD_MatrixRotation(ax, ay, az); angles = (ax, ay, az).
void ZD_SetEntityRotation(ZD_ENTITY* e, float ax, float ay, float az);
// scale *= (sx, sy, sz), or = (sx, sy, sz).
void ZD_ScaleEntity(ZD_ENTITY* e, float sx, float sy, float sz);
void ZD_SetEntityScale(ZD_ENTITY* e, float sx, float sy, float sz);
// The entity's world matrix, then the renderer's segment transforms from every root segment.
void ZD_TransformEntity(ZD_ENTITY* e);
// Poses every animated segment at the frame.
void ZD_SetEntityFrame(ZD_ENTITY* e, int32_t frame);
// The value of a position or scale track at frame f between keys i and j (last: the track's
// last key index): a Kochanek-Bartels spline, linear when key j has ZD_KEY_LINEAR.
void ZD_InterpolateKey(const ZD_VECTOR_KEY* keys, int32_t f, int32_t i, int32_t j, float out[3],
                       int32_t last);
// ZD_SetEntityFrame that also captures the pose: per segment its rotation, its position before
// the pivot is taken off and its scale, each only where the segment has that track.
void ZD_GetEntityFramePose(ZD_ENTITY* e, int32_t frame, ZD_QUATERNION* rotations,
                           ZD_VECTOR* positions, ZD_VECTOR* scales);
// Poses the entity between a captured pose (f = 0) and the key pose at the frame (f = 1).
void ZD_BlendEntityFrame(ZD_ENTITY* e, int32_t frame, const ZD_QUATERNION* rotations,
                         const ZD_VECTOR* positions, const ZD_VECTOR* scales, float f);
