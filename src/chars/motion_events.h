// Motion events and trails: the events of a motion fire at their frames (a sound at the character,
// an emitter at a point of the layer, a speed, a trail colour, a trail between two mesh vertices),
// and an active trail leaves quads between the last and the current positions of its two vertices
// in a pool that the host program provides.
#pragma once

#include <cstdint>

#include "chars/character.h"

// One corner of a trail quad: a position with room for what the host draws it with.
struct CHR_TRAIL_CORNER {
    float x, y, z;
    float rhw;
    uint32_t diffuse, specular;
    float u, v;
};

struct CHR_TRAIL_QUAD {
    int32_t used;
    // Previous point 1, previous point 2, new point 1, new point 2.
    CHR_TRAIL_CORNER corners[4];
    int32_t colour[6]; // the trail colour, three times for each of the two new corners
    int32_t alpha;     // 255
};

// The trail-quad pool: the host's array and its length (none in the three programs, which then
// compute trail quads and drop them).
struct CHR_TRAIL_POOL {
    CHR_TRAIL_QUAD* quads;
    int32_t count;
};

extern CHR_TRAIL_POOL chrTrailPool;

// Fires the events of the character's motion in the layer's table whose frames lie in
// frame <= f < frame + ticks, with the layer's particle system current.
void CHR_ProcessEvents(CHR_CHARACTER* c, int layer, int ticks);
// The same for the frames from <= f < to.
void CHR_FireEvents(CHR_CHARACTER* c, int layer, int from, int to);
// Takes the trail's two points from the layer's mesh as its entity was last transformed.
void CHR_StartTrail(CHR_CHARACTER* c, int layer);
// Leaves a quad from the trail's last points to where its vertices are now.
void CHR_UpdateTrail(CHR_CHARACTER* c);
// The first free trail quad, -1 when none (or no pool).
int CHR_FindFreeTrail();
// Stores a quad in a free slot; nothing when there is none.
void CHR_AddTrailQuad(int colour, const float prev1[3], const float prev2[3], const float new1[3],
                      const float new2[3]);
// Checks the events of a loaded layer against what it has: emitter events name one of the
// layer's emitter types, active trail events vertices of its mesh. 0 (reported with the motion
// script's name) when one does not.
int CHR_CheckMotionEvents(int typeIndex, int layer);
