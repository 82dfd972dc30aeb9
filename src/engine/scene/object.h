// Models in memory: objects, their segments, faces, bounding boxes and the key records of the
// segments' animation tracks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/math/math_types.h"
#include "engine/math/vertex.h"
#include "engine/scene/light.h"

struct ZD_TNL_SEGMENT;

// Bits of ZD_SEGMENT.flags.
#define ZD_SEGMENT_HAS_PARENT 0x002   // not a root: the entity transform does not start here
#define ZD_SEGMENT_TURN_NORMALS 0x020 // the transform also turns the vertex normals
#define ZD_SEGMENT_VISIBLE 0x040      // visible this frame
#define ZD_SEGMENT_NEVER_CULL 0x080   // never culled by its box
#define ZD_SEGMENT_FACING 0x100       // camera-facing sprite (centre, then four corners)
#define ZD_SEGMENT_LOOP_KEYS 0x200    // frames beyond the key tracks wrap around
#define ZD_SEGMENT_INSIDE_VIEW 0x400  // no vertex of the last transform lay outside the view
#define ZD_SEGMENT_HARDWARE 0x800     // drawn by the hardware transform-and-lighting path

// Bits of ZD_FACE.flags.
#define ZD_FACE_TWO_SIDED 0x04 // lit on both sides
#define ZD_FACE_EDGE_01 0x08   // wireframe draws the edge from corner 0 to corner 1
#define ZD_FACE_EDGE_12 0x10
#define ZD_FACE_EDGE_20 0x40

// Bit of a key's flags: the interval that ends at this key is linear.
#define ZD_KEY_LINEAR 0x80

// A segment's bounding box. Object files store it whole, so its layout is part of the format.
struct ZD_BOX {
    float minX, maxX, minY, maxY, minZ, maxZ;
    // (minX,minY,minZ), (maxX,minY,minZ), (maxX,maxY,minZ), (minX,maxY,minZ), then the same four
    // at maxZ.
    float corner[8][3];
    float centre[3];
    float viewCorner[8][3]; // corners in camera space, written by the segment transform
    float viewCentre[3];    // centre in camera space (camera-facing segments)
    float radius;           // largest half extent along one axis
};
static_assert(sizeof(ZD_BOX) == 244);
static_assert(offsetof(ZD_BOX, corner) == 24 && offsetof(ZD_BOX, centre) == 120);
static_assert(offsetof(ZD_BOX, viewCorner) == 132 && offsetof(ZD_BOX, viewCentre) == 228);
static_assert(offsetof(ZD_BOX, radius) == 240);

struct ZD_FACE {
    uint16_t material; // index into the material table
    uint16_t material2;
    ZD_VERTEX* corner[3];
    float u[3]; // per corner, already scaled by the stage-0 texture's scale x 255
    float v[3];
    uint32_t colour[3]; // per corner, for the pre-lit shading types
    int16_t normal[3];  // 1024 = 1.0
    uint8_t flags;
    uint16_t extra; // the file's extra face value, carried unchanged
    int32_t cornerIndex[3];
};

// A position or scale key.
struct ZD_VECTOR_KEY {
    int32_t frame;
    int32_t flags; // the file's 16-bit value, zero-extended
    float tension;
    float continuity;
    float bias;
    float easeTo; // carried from the file, unused
    float easeFrom;
    float value[3];
    uint8_t reserved[64]; // carried from the file, unused
};

struct ZD_ROTATION_KEY {
    int32_t frame;
    int32_t flags;
    float tension; // carried, unused by rotation playback
    float continuity;
    float bias;
    float easeTo;
    float easeFrom;
    ZD_QUATERNION delta;    // relative to the previous key
    ZD_MATRIX matrix;       // carried, unused
    ZD_QUATERNION absolute; // cumulative rotation, filled when an entity is created
};

// One mesh part of an object.
struct ZD_SEGMENT {
    char* name;    // owned
    int32_t index; // position in the object's array; indexes the entity's segment transforms
    int32_t faceCount;
    int32_t vertexCount;
    ZD_FACE* faces;         // owned
    ZD_VERTEX* vertices;    // owned
    ZD_SCREEN_VERTEX* work; // one per vertex, owned
    float* extraUV[7];      // per set: faceCount groups of u[3], v[3]
    int32_t extraUVCount;   // sets in use, 0 to 7
    ZD_SEGMENT* child;      // first child
    ZD_SEGMENT* sibling;    // next segment under the same parent
    ZD_SEGMENT* parent;
    ZD_BOX box;               // in the segment's own coordinates
    ZD_LIGHT_SET lights;      // lights that belong to the segment
    ZD_MATRIX world;          // segment to world, written by the segment transform
    ZD_MATRIX parentRotation; // handed down by the parent, written by the segment transform
    uint32_t flags;
    float pivot[3];  // the animated rotation and scale act about this point
    ZD_MATRIX local; // from the file; its translation is the rest position
    int32_t rotationKeyCount;
    ZD_ROTATION_KEY* rotationKeys; // owned when the count is positive
    int32_t positionKeyCount;
    ZD_VECTOR_KEY* positionKeys;
    int32_t scaleKeyCount;
    ZD_VECTOR_KEY* scaleKeys;
    int32_t* collapseMap;    // per vertex, the vertex it collapses into; null without detail levels
    int32_t* collapseOrder;  // per vertex, its collapse order
    int32_t collapseOrdered; // non-zero when the vertices are in collapse order (low byte tested)
};

// One loaded model.
struct ZD_OBJECT {
    char* name;           // owned
    ZD_SEGMENT* segments; // owned, in file order
    int32_t segmentCount;
    ZD_BOX box;           // encloses all segment boxes
    ZD_TNL_SEGMENT* tnl;  // hardware-path data, one per segment; null when none
    int32_t lastKeyFrame; // largest key frame of all tracks; -1 when not animated
};

struct ZD_ENTITY;

// A zeroed object record, or null.
ZD_OBJECT* ZD_AllocObject();
// Frees the object with its segments' data, its hardware-path data and its name; null ignored.
void ZD_FreeObject(ZD_OBJECT* obj);
// A zeroed segment record, or null.
ZD_SEGMENT* ZD_AllocSegment();
// Frees what a segment owns (name, faces, vertices, work records, extra coordinate sets, key
// arrays, collapse tables) and clears those fields; the record itself stays.
void ZD_FreeSegmentData(ZD_SEGMENT* seg);
// The first segment of the entity's object whose name begins with the prefix, in any case; null
// for null arguments or no match.
ZD_SEGMENT* ZD_FindSegment(ZD_ENTITY* entity, const char* prefix);
// Setters of the entity's transform of segment n; an n outside the object's segments is ignored.
void ZD_MoveSegment(ZD_ENTITY* entity, int32_t n, float dx, float dy, float dz);
void ZD_SetSegmentPosition(ZD_ENTITY* entity, int32_t n, float x, float y, float z);
void ZD_SetSegmentScale(ZD_ENTITY* entity, int32_t n, float sx, float sy, float sz);
// The address of vertex n of an array, and the index of v counted from first.
ZD_VERTEX* ZD_GetVertex(ZD_VERTEX* array, int32_t n);
int32_t ZD_VertexIndex(ZD_VERTEX* first, ZD_VERTEX* v);
// The largest half extent of the box along one axis.
float ZD_BoxRadius(const ZD_BOX* box);
// The box of the segment's vertices; a segment without vertices keeps its box.
void ZD_ComputeSegmentBox(ZD_SEGMENT* seg);
// Every segment's box, then the box around them; an object without segments gets a zero box.
void ZD_ComputeObjectBox(ZD_OBJECT* obj);
// A camera-facing quad object for a material, sized by the material's stage-0 texture; null when
// the material or that texture is not in its table, or memory runs out.
ZD_OBJECT* ZD_CreateSpriteObject(int32_t material);
// Draws an entity of a sprite object as the screen rectangle (x1, y1)-(x2, y2) at camera depth z;
// the segment transform is not run.
void ZD_DrawScreenSprite(ZD_ENTITY* entity, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         float z);
// out = (1 - t) a + t b for count vertices' positions and normals (normals truncated toward
// zero); out's work pointers and turned normals are left alone.
void ZD_LerpVertexArray(const ZD_VERTEX* a, const ZD_VERTEX* b, ZD_VERTEX* out, int32_t count,
                        float t);
