// What objects and entities ask of the renderer. The renderer sits above the engine, so it
// fills these links (ZD_RegisterRenderer) before engine start-up, which stops the program when
// they are missing; a test that clears one later has that step skipped.
#pragma once

#include "engine/math/math_types.h"
#include "engine/math/screen_vertex.h"

struct ZD_ENTITY;
struct ZD_OBJECT;
struct ZD_SEGMENT;

struct ZD_RENDER_LINKS {
    // The software transforms of a root segment, its siblings and their children.
    void (*transformSegmentTree)(ZD_ENTITY* e, ZD_SEGMENT* seg, const ZD_MATRIX* parentWorld,
                                 const ZD_MATRIX* parentRotation, const ZD_MATRIX* view);
    void (*transformBillboardSegment)(ZD_ENTITY* e, ZD_SEGMENT* seg, const ZD_MATRIX* parentWorld,
                                      const ZD_MATRIX* parentRotation, const ZD_MATRIX* view);
    // Draws an entity transformed this frame.
    void (*drawEntity)(ZD_ENTITY* e);
    // Hardware path: builds an object's data from its faces.
    void (*buildObjectTnl)(ZD_OBJECT* obj);
    // Hardware path: the device buffers of data an object file brought (its vertex bytes and
    // index copies), made once the file is read.
    void (*makeTnlBuffers)(ZD_OBJECT* obj);
    // Hardware path: an entity's two index-set tables, made, rewritten for the current level of
    // detail (table 0 or 1), and freed.
    void (*createEntityTnl)(ZD_ENTITY* e);
    void (*updateEntityLOD)(ZD_ENTITY* e, int table);
    void (*freeEntityTnl)(ZD_ENTITY* e);
};

extern ZD_RENDER_LINKS zdRenderLinks;
