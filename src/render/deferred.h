// Deferred triangles: triangles of the deferred shading types are stored with a depth key while
// the frame is drawn and drawn back to front at the end of the scene (or when the level runtime
// flushes them). Also the frame's start.
#pragma once

#include <cstdint>

#include "engine/math/screen_vertex.h"

// Starts a frame: empties the list and the active lights, forgets the state cache, begins the
// device scene and advances the texture-use frame stamp.
void ZD_BeginFrame();
// Draws the deferred list back to front and ends the device scene; the list keeps its entries
// until the next frame start. Slot 3 of the driver table.
void ZD_EndScene();
// Draws the deferred list now and empties it, without ending the scene.
void ZD_FlushDeferred();
// Adds 100 entries to every array of the list; false (and the list as it was) when memory runs
// out.
bool ZD_GrowDeferredList();
// Fill the drawing order from the keys, largest key first, equal keys in the order they were
// stored: by the keys' low 16 bits, or by all 32 read as unsigned.
void ZD_SortDeferred16(int32_t count);
void ZD_SortDeferred32(int32_t count);
// The depth key of a triangle from its three camera-space depths under the settings' key mode;
// false in a mode that defines no key.
bool ZD_DepthKey(float z0, float z1, float z2, int32_t* key);
// Store the current triangle (material, layer count and layer-set count of the render state)
// with its key: a single-layer triangle by its screen vertices, a multi-layer one whole.
void ZD_StoreDeferredTriangle(const ZD_SCREEN_VERTEX* a, const ZD_SCREEN_VERTEX* b,
                              const ZD_SCREEN_VERTEX* c);
void ZD_StoreDeferredLayerTriangle(const ZD_LAYER_VERTEX* a, const ZD_LAYER_VERTEX* b,
                                   const ZD_LAYER_VERTEX* c);
