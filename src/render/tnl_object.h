// An object's hardware transform-and-lighting data built from its faces: per segment, the faces
// sorted by material into groups, each group's vertices shared where position, coordinates (and
// for pre-lit types colour) agree, split into buffer nodes below the 65535-vertex limit; and an
// entity's own index buffers, which level of detail rewrites.
#pragma once

#include <cstdint>

struct ZD_ENTITY;
struct ZD_OBJECT;
struct ZD_SEGMENT;
struct ZD_TNL_SEGMENT;
struct ZD_TNL_GROUP;

// Work vertices a node gathers before it is flushed into buffers (the buffer limit minus one
// face's corners).
#define ZD_TNL_NODE_FLUSH 65532

// One corner on its way into a vertex buffer.
struct ZD_TNL_WORK_VERTEX {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour; // ARGB
    float u[8], v[8];
    int32_t segmentVertex;
};

// Gives the object zeroed hardware-path records, one per segment, and builds each (replacing the
// pointer without freeing old data: free it first).
void ZD_BuildObjectTnl(ZD_OBJECT* obj);
// Builds one segment's data from its faces (sorted here) and marks the segment 0x800.
void ZD_BuildSegmentTnl(ZD_SEGMENT* seg, ZD_TNL_SEGMENT* tnl);
// Shell sort of the faces by first material, the extra coordinate sets moving with them.
void ZD_SortFacesByMaterial(ZD_SEGMENT* seg);
// The three corners of a face into the current node.
void ZD_AddTnlFace(ZD_SEGMENT* seg, int32_t face);
// The index of a work vertex in the current node: the first equal one, or a new one.
int32_t ZD_AddTnlVertex(const ZD_TNL_WORK_VERTEX* vertex);
// Makes a buffer node of the current work vertices and indices, appended to the group's chain.
void ZD_MakeTnlNode(ZD_TNL_GROUP* group, int32_t baseVertex);
// Makes the device buffers of hardware-path data an object file brought (vertex bytes and index
// copies) and frees the file's vertex bytes.
void ZD_MakeTnlBuffers(ZD_OBJECT* obj);

// An entity's two index-set tables, one index buffer per node of every group, empty until the
// first level-of-detail update; its detail factor becomes 0.
void ZD_CreateEntityTnl(ZD_ENTITY* e);
// Frees both tables with their buffers; the detail factor becomes 0.
void ZD_FreeEntityTnl(ZD_ENTITY* e);

// Whether a shading type takes its colours from the faces' corners (the RGB types), so that its
// vertices may be shared only between corners of equal colour.
bool ZD_TypeIsPrelit(int32_t type);
