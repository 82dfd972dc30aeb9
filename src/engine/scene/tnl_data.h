// An object's hardware transform-and-lighting data: per segment, groups of faces of one material,
// each a chain of buffer nodes. Object files can bring it ready-made; the hardware path builds
// it otherwise and makes the device buffers.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

struct ZD_OBJECT;

// Most vertices one buffer node holds.
#define ZD_TNL_MAX_NODE_VERTICES 65535

// One vertex buffer's worth of a group.
struct ZD_TNL_NODE {
    int32_t vertexCount;
    int32_t indexCount; // three per triangle
    IDirect3DVertexBuffer8* vertexBuffer;
    IDirect3DIndexBuffer8* indexBuffer; // 16-bit indices local to this node
    uint16_t* indexCopy;                // the node's own indices, kept for level of detail
    uint32_t fvf;
    int32_t stride; // bytes per vertex
    ZD_TNL_NODE* next;
    int32_t baseVertex; // segment-wide number of the node's first vertex
    int32_t softwareProcessing;
    int32_t* segmentVertex; // per buffer vertex, the segment vertex it came from
    // The vertices as an object file gave them (vertexCount x stride bytes), kept until the
    // hardware path makes the vertex buffer from them; null once it has, and for built nodes.
    uint8_t* vertexData;
};

// The faces of one material.
struct ZD_TNL_GROUP {
    int32_t material; // index into the material table
    ZD_TNL_NODE* nodes;
};

// One per segment.
struct ZD_TNL_SEGMENT {
    int32_t groupCount;
    ZD_TNL_GROUP* groups;
    int32_t* collapseMap;   // per hardware-path vertex, or null
    int32_t* collapseOrder; // per hardware-path vertex, or null
    int32_t vertexCount;    // sum of the nodes' vertex counts
    int32_t triangleCount;  // sum of the nodes' index counts / 3
    int32_t collapseOrdered;
};

// An entity's own index buffer for one node, rewritten by level of detail.
struct ZD_TNL_INDEX_SET {
    IDirect3DIndexBuffer8* indexBuffer; // room for the node's index count
    int32_t liveCount;                  // indices the last level-of-detail update wrote
    ZD_TNL_INDEX_SET* next;             // the set of the group's next node
};

// Streams a device has; the renderer records the vertex buffer and stride bound to each so that
// it can bind them again when the vertex-processing mode changes.
#define ZD_MAX_STREAMS 16
struct ZD_STREAM_SOURCE {
    IDirect3DVertexBuffer8* buffer; // null: none
    uint32_t stride;
};
extern ZD_STREAM_SOURCE zdStreamSources[ZD_MAX_STREAMS];

// Forgets a vertex buffer in the stream-source record before it is released, so that a later
// change of vertex processing never binds a buffer that is gone.
void ZD_ForgetStreamBuffer(IDirect3DVertexBuffer8* buffer);

// Frees the object's hardware-path data (buffers released, arrays freed); the pointer becomes
// null. Null objects and objects without data are ignored.
void ZD_FreeObjectTnl(ZD_OBJECT* obj);
