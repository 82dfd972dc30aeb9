// The record of one triangle kept back for the depth-sorted end of the scene.
#pragma once

#include "engine/math/screen_vertex.h"

struct ZD_MATERIAL;

// A single-layer triangle fills only the screen-vertex part of each vertex.
struct ZD_DEFERRED_TRI {
    ZD_LAYER_VERTEX vertex[3];
    ZD_MATERIAL* material;
};
