// The record of one triangle kept back for the depth-sorted end of the scene.
#pragma once

#include "engine/math/screen_vertex.h"

// Which of zdEngine.deferredArrays holds what.
#define ZD_DEFERRED_ORDER 0 // entry indices in drawing order, written by the sort
#define ZD_DEFERRED_KEYS 1  // depth key per entry
#define ZD_DEFERRED_WORK1 2 // the sort's scratch lists
#define ZD_DEFERRED_WORK2 3

// A single-layer triangle fills only the screen-vertex part of each vertex. The entry names its
// material by index, never by a pointer into the material table (which may move when it grows),
// and keeps the layer count it was stored with (the material's own count changes per segment).
struct ZD_DEFERRED_TRI {
    ZD_LAYER_VERTEX vertex[3];
    int32_t materialIndex;
    int32_t layerCount;
};
