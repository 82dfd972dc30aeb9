// What instances and entity classes ask of the terrain, the instance physics and the level
// frame. Those modules fill these links when the level runtime starts; while a link is null
// the callers act as on a level without terrain: the given height stays, physics changes
// nothing and points are not moved near the camera.
#pragma once

struct OBJECT_INSTANCE;

struct LEVEL_LINKS {
    // The terrain height at (x, z) into *y; false when the level has no terrain.
    bool (*terrainHeight)(float x, float z, float* y);
    // Applies the instance's physics mode to its position.
    void (*applyInstancePhysics)(OBJECT_INSTANCE* instance);
    // Moves a point within half a terrain period of the camera.
    void (*wrapPointNearCamera)(float point[3]);
};

extern LEVEL_LINKS levelLinks;
