// Progressive meshes: every segment simplified by repeated half-edge collapses chosen by quadric
// error, kept as two per-vertex tables (the vertex each one collapses into, and how many remain
// when it goes) with the vertices renumbered so that those removed last come first. Drawing only
// the first L vertices, with every other corner followed through the collapse map, shows the
// mesh at a lower level of detail.
#pragma once

#include <cstdint>

#include "engine/scene/object.h"

// Builds the tables of every segment: from the hardware-path data in the hardware transform
// pipeline (when the object has it), else from the segments' vertices and faces. Returns 1, or
// 0 when a segment was refused (ZD_ProgressiveMeshError says why); a refused segment keeps its
// old tables and its vertex order.
int32_t ZD_CalculateProgressiveMesh(ZD_OBJECT* obj);
// The software variant: tables in the segments, vertices, faces and work records renumbered (and
// the source-vertex lists of hardware-path data made from them). After renumbering a vertex's
// place is its collapse order, so the order table counts up from 0.
int32_t ZD_BuildProgressiveMesh(ZD_OBJECT* obj);
// The hardware variant: tables in each segment's hardware-path record, numbering the segment's
// buffer vertices group by group and node by node (each node from its base vertex). A segment of
// one node has its vertex buffer, index copy, device index buffer and source-vertex list
// renumbered with the tables, which are then marked ordered; with several nodes the vertices
// cannot move between buffers, so the tables stay in the buffers' order.
int32_t ZD_BuildProgressiveMeshTnl(ZD_OBJECT* obj);
// Why the last build refused a segment ("" when none was refused).
const char* ZD_ProgressiveMeshError();

// Turns progressive-mesh drawing on (non-zero) or off.
void ZD_EnableProgressiveMesh(int32_t flag);
