// How an instance sits in the world by its physics mode: on the terrain plus its hover height,
// tilted to the terrain's slope, at the water height, or rocking on the water's float wave. The
// editor applies the mode whenever it moves or turns selected instances; nothing applies it per
// frame.
#pragma once

struct OBJECT_INSTANCE;

// Applies the instance's mode (PHYSICS_*); none, bounce and unknown modes change nothing, and
// neither does an object at a position that is not finite.
void ApplyInstancePhysics(OBJECT_INSTANCE* instance);
// The four modes.
void PlaceOnGround(OBJECT_INSTANCE* instance);
void MatchTerrainSlope(OBJECT_INSTANCE* instance);
void PlaceOnWater(OBJECT_INSTANCE* instance);
void ApplyFloatWave(OBJECT_INSTANCE* instance);
// The terrain height at (x, z) into *y; false without a terrain.
bool LevelTerrainHeight(float x, float z, float* y);
