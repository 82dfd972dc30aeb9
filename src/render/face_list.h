// The face-list renderer: slot 31 of the driver table. For every face of a segment it collapses
// vertices for level of detail, rejects faces outside the view, culls back faces, runs the
// shading type's method once per pass and draws the triangle, hands it to the clipper, or defers
// it.
#pragma once

#include <cstdint>

struct ZD_FACE;
struct ZD_VERTEX;
struct ZD_SCREEN_VERTEX;

// Draws count consecutive faces; `vertices` is the segment's vertex array (used under level of
// detail), `work` is not used. The caller has set the vertex format 0x1C4, the layer fields and
// the level-of-detail fields of the render state.
void ZD_RenderFaceList(ZD_FACE* faces, ZD_VERTEX* vertices, ZD_SCREEN_VERTEX* work, int count);
// The level-of-detail collapse of one vertex index under the render state's tables.
int32_t ZD_CollapseVertexIndex(int32_t index, int32_t limit, uint8_t ordered);
// Fills the render state's layer vertices from its screen vertices and layer cursors.
void ZD_CopyLayerVertices();
// Whether long lists of one material are drawn in batches (on by default): the raster threads
// sort the faces and fill the triangles inside the view, and runs of them go to the device in
// one draw each. The device draws the same either way; tests compare the two.
void ZD_SetFaceBatches(bool on);
// Lists drawn in batches since the program started.
int64_t ZD_FaceListsInBatches();
