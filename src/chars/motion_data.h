// Motion data of character layers: key tracks per mesh segment (ANM), key tracks per bone (ANB),
// whole-mesh vertex frames (MRP), and the skin weights that tie a skinned mesh to its bones.
//
// All four files are little-endian with no padding. ANM and ANB: 3 magic bytes, i32 motion
// count, then per motion a 25-byte NUL-terminated name, i32 track count, i32 last frame and the
// tracks; a track is i32 count and rotation keys, i32 count and position keys, i32 count and scale
// keys. ANM keys are 42 bytes (rotation: i32 frame, u16 flags, 5 f32 spline values, f32 x 4
// relative quaternion) and 38 bytes (vector: the same with f32 x 3); ANB keys are 20 bytes (i32
// frame, f32 x 4 absolute quaternion) and 16 bytes (i32 frame, f32 x 3). MRP: "MRP", i32 frame
// count, i32 vertex count, then per frame i32 frame number and 9-byte vertices (i16 x, y, z; i8
// normal x, y, z with 127 = 1.0). Weights: i32 segment count, then per segment i32 vertex count
// and per vertex i32 influence count and 20-byte influences (i32 bone, f32 x, y, z in the bone's
// space, f32 weight); the segment records are stored last segment first.
#pragma once

#include <cstdint>

#include "engine/scene/object.h"
#include "platform/d3d8/d3d8.h"

struct ZD_TNL_NODE;

#define CHR_MOTION_NAME_SIZE 25

// ANB keys as the file holds them.
struct CHR_BONE_ROTATION_KEY {
    int32_t frame;
    float quaternion[4]; // x, y, z, w; absolute
};

struct CHR_BONE_VECTOR_KEY {
    int32_t frame;
    float value[3];
};

// The keys of one mesh segment (ANM) or bone (ANB) in one motion.
struct CHR_MOTION_TRACK {
    int32_t rotationCount;
    union {
        ZD_ROTATION_KEY* rotationKeys;        // ANM, handed to mesh segments as they are
        CHR_BONE_ROTATION_KEY* boneRotations; // ANB
    };
    int32_t positionCount;
    union {
        ZD_VECTOR_KEY* positionKeys;
        CHR_BONE_VECTOR_KEY* bonePositions;
    };
    int32_t scaleCount;
    union {
        ZD_VECTOR_KEY* scaleKeys;
        CHR_BONE_VECTOR_KEY* boneScales;
    };
};

struct CHR_MOTION_KEYS {
    char name[CHR_MOTION_NAME_SIZE];
    int32_t trackCount; // track i animates segment (ANM) or bone (ANB) i
    int32_t frames;     // last frame
    CHR_MOTION_TRACK* tracks;
};

// Key-track motion data of an ANM or ANB layer.
struct CHR_MOTION_DATA {
    int32_t motionCount;
    CHR_MOTION_KEYS* motions;
    int32_t bones; // 1 when read from an ANB file
    // ANB: the most keys of one kind in any track of the file.
    int32_t maxRotationKeys;
    int32_t maxPositionKeys;
    int32_t maxScaleKeys;
};

// One vertex frame of an MRP layer.
struct CHR_MORPH_FRAME {
    int32_t frame;       // frame number, ascending
    ZD_VERTEX* vertices; // vertexCount vertices; only position and normal are set
    ZD_TNL_NODE* node;   // copy of the mesh's first buffer chunk holding this frame, or null
    IDirect3DVertexBuffer8* meshBuffer; // frame 0: the chunk's own buffer, given back at free
};

struct CHR_MORPH_DATA {
    int32_t frameCount;
    int32_t vertexCount;
    CHR_MORPH_FRAME* frames;
};

struct CHR_INFLUENCE {
    int32_t bone;  // segment index in the bones object
    float x, y, z; // the vertex in the bone's space
    float weight;
};

struct CHR_WEIGHT_VERTEX {
    int32_t influenceCount;
    CHR_INFLUENCE* influences;
};

struct CHR_WEIGHT_SEGMENT {
    int32_t vertexCount;
    CHR_WEIGHT_VERTEX* vertices;
};

// Skin weights; record k belongs to mesh segment segmentCount - 1 - k.
struct CHR_WEIGHTS {
    int32_t segmentCount;
    CHR_WEIGHT_SEGMENT* segments;
};

// Reads the layer's motion data file by its animation type (ANM, MRP, ANB; ANS and ATTACHED read
// nothing) into *destination. 1 on success; 0 when the file is missing or damaged (reported
// through CHR_ReportLoadError, *destination left null).
int CHR_LoadMotionData(int animationType, void** destination, const char* fileName, int typeIndex);
int CHR_LoadANM(CHR_MOTION_DATA** destination, const char* fileName);
int CHR_LoadANB(CHR_MOTION_DATA** destination, const char* fileName);
// Reads an MRP file; its vertex count must equal that of segment 0 of layer 0's mesh, and then
// the frames' vertex buffers are built.
int CHR_LoadMRP(CHR_MORPH_DATA** destination, const char* fileName, int typeIndex);
// Gives every frame its own copy of the first buffer chunk of layer 0's mesh with the frame's
// positions and normals written in; nothing when the mesh has no vertex buffer yet (the software
// pipeline morphs from the frames' vertices). 0 when a chunk's indices do not fit the frames.
int CHR_BuildMorphFrames(CHR_MORPH_DATA* data, int typeIndex);
// The mesh chunk that morphing writes: the first buffer chunk of the first material group of
// segment 0 of the mesh; null when the mesh has no hardware-path data.
ZD_TNL_NODE* CHR_MorphChunk(ZD_OBJECT* mesh);
// The skin weights of a file, or null (missing or damaged file, reported).
CHR_WEIGHTS* CHR_LoadWeights(const char* fileName);
// The layer's motion data index of that name (ignoring case; upper-cased in place), or -1.
int CHR_FindMotionData(char* name, int typeIndex, int layer);

// Checks key-track data against the object it animates: no more tracks than segments. 0 (after a
// report naming fileName) when it does not fit.
int CHR_CheckMotionTracks(const CHR_MOTION_DATA* data, const ZD_OBJECT* object,
                          const char* fileName);
// Checks weights against the mesh (one record per segment, no more vertices than the segment's)
// and the bones object (every bone index one of its segments).
int CHR_CheckWeights(const CHR_WEIGHTS* weights, const ZD_OBJECT* mesh, const ZD_OBJECT* bones,
                     const char* fileName);

// Free what the readers made; null is ignored.
void CHR_FreeMotionData(CHR_MOTION_DATA* data);
// Gives the mesh's first buffer chunk its own vertex buffer back before the frames' go.
void CHR_FreeMorphData(CHR_MORPH_DATA* data, ZD_OBJECT* mesh);
void CHR_FreeWeights(CHR_WEIGHTS* weights);
