// The records of BSP models: the arrays of BSP.DAT as the converter writes them (z-up axes), the
// compiled shader scripts of SHADERS.DAT, and what loading builds from them (draw records,
// shared vertex buffers, tessellated patches, lightmaps).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/d3d8.h"

struct ZD_MEMFILE;

// Face types of BSP.DAT.
#define BSP_FACE_POLYGON 1
#define BSP_FACE_PATCH 2
#define BSP_FACE_MESH 3
#define BSP_FACE_BILLBOARD 4

// The BSP_SHADER index a face or shader holds when it is drawn from a plain texture.
#define BSP_PLAIN_TEXTURE -7
// Lightmaps are square images of this many texels a side.
#define BSP_LIGHTMAP_SIZE 128
// Vertices of one shared vertex buffer.
#define BSP_BUFFER_VERTICES 4000
// Vertex format of BSP geometry: position, normal, diffuse and two coordinate pairs.
#define BSP_VERTEX_FORMAT 0x252u
#define BSP_VERTEX_STRIDE 44
// Patches are tessellated into at most this many vertices a side.
#define BSP_MAX_PATCH_GRID 17
// Shading types the BSP engine registers.
#define BSP_SHADER_TYPE 199
#define BSP_LIGHTMAP_BUMP_TYPE 249

// Records of BSP.DAT, in the file's layout (little-endian, no padding).
struct BSP_PLANE {
    float normal[3];
    float distance;
};
struct BSP_NODE {
    int32_t plane;
    int32_t front; // >= 0 a node; -(k + 1) leaf k
    int32_t back;
    int32_t min[3];
    int32_t max[3];
};
struct BSP_LEAF {
    int32_t cluster; // row of the visibility data; negative: outside every cluster
    int32_t area;
    int32_t min[3];
    int32_t max[3];
    int32_t firstLeafFace;
    int32_t leafFaceCount;
    int32_t firstLeafBrush;
    int32_t leafBrushCount;
};
struct BSP_FILE_SHADER {
    char name[64]; // a shader path such as textures/base/wall1
    int32_t surfaceFlags;
    int32_t contentFlags;
};
// Bits of BSP_FILE_SHADER.surfaceFlags: a brush whose shader carries either one is no obstacle
// to the traces.
#define BSP_SURFACE_PASS_THROUGH (0x80 | 0x400)
struct BSP_VERTEX {
    float position[3];
    float texture[2];
    float lightmap[2];
    float normal[3];
    uint8_t colour[4];
};
struct BSP_BRUSH {
    int32_t firstSide;
    int32_t sideCount;
    int32_t shader;
};
struct BSP_BRUSH_SIDE {
    int32_t plane;
    int32_t shader;
};
struct BSP_FACE {
    int32_t shader;
    int32_t effect;
    int32_t type;
    int32_t firstVertex;
    int32_t vertexCount;
    int32_t firstMeshIndex;
    int32_t meshIndexCount;
    int32_t lightmap; // negative: none
    int32_t lightmapStart[2];
    int32_t lightmapSize[2];
    float lightmapOrigin[3];
    float lightmapVectors[2][3];
    float normal[3];
    int32_t patchSize[2]; // control points across and down
};
static_assert(sizeof(BSP_PLANE) == 16 && sizeof(BSP_NODE) == 36 && sizeof(BSP_LEAF) == 48);
static_assert(sizeof(BSP_FILE_SHADER) == 72 && sizeof(BSP_VERTEX) == 44);
static_assert(sizeof(BSP_BRUSH) == 12 && sizeof(BSP_BRUSH_SIDE) == 8 && sizeof(BSP_FACE) == 104);

// Texture-coordinate modifier flags of a shader stage.
#define SHADER_TC_SCALE 1
#define SHADER_TC_ROTATE 2
#define SHADER_TC_SCROLL 4
#define SHADER_TC_STRETCH 8
// Frames of one shader stage.
#define SHADER_MAX_FRAMES 10
#define SHADER_MAX_STAGES 8
#define SHADER_FRAME_NAME 128
// Bit of a compiled shader's flags: a sky surface, never drawn.
#define SHADER_SKY 1

// One stage of a compiled shader, in the layout SHADERS.DAT stores (1404 bytes).
struct SHADER_STAGE {
    char frameNames[SHADER_MAX_FRAMES][SHADER_FRAME_NAME]; // folder part ignored
    int32_t frameCount;                                    // 0: the stage shows the face's lightmap
    int32_t frameFrequency;                                // frames per second
    int32_t frameTextures[SHADER_MAX_FRAMES];              // filled at load time
    int32_t sourceBlend;                                   // Direct3D blend value
    int32_t destinationBlend;
    float stretchWave[4]; // base, amplitude, phase, frequency
    float rotationSpeed;  // degrees per second
    float scale[2];
    float scroll[2];         // per second
    uint32_t modifierFlags;  // SHADER_TC_*
    uint8_t alphaFunction;   // 0 none, 1 pass above 0, 2 pass at 128 or above
    uint8_t colourGenerator; // 0 or 2 identity, 1 vertex colour, 3 to 7 waves
    uint8_t unused1[2];
    float colourWave[4];
    uint8_t depthWrite;
    uint8_t unused2[3];
    int32_t depthFunction; // Direct3D comparison value
};
static_assert(sizeof(SHADER_STAGE) == 1404 && offsetof(SHADER_STAGE, frameCount) == 1280 &&
              offsetof(SHADER_STAGE, sourceBlend) == 1328 &&
              offsetof(SHADER_STAGE, modifierFlags) == 1372 &&
              offsetof(SHADER_STAGE, colourWave) == 1380 &&
              offsetof(SHADER_STAGE, depthFunction) == 1400);

// A compiled shader script (11,240 bytes in SHADERS.DAT).
struct BSP_COMPILED_SHADER {
    uint32_t stageCount; // 0 to 8
    uint32_t flags;      // SHADER_SKY
    SHADER_STAGE stages[SHADER_MAX_STAGES];
};
static_assert(sizeof(BSP_COMPILED_SHADER) == 11240);

// Entries of the shared shader table.
#define BSP_MAX_SHADERS 4096
#define BSP_SHADER_NAME 256

// One compiled shader script known to the engine, shared by every model that names it.
struct BSP_SHADER {
    char name[BSP_SHADER_NAME]; // empty: a free entry
    char secondName[BSP_SHADER_NAME];
    uint8_t loaded; // its frame textures are loaded
    BSP_COMPILED_SHADER* shader;
};

struct BSP_SHADER_TABLE {
    BSP_SHADER entries[BSP_MAX_SHADERS];
    int32_t count; // entries in use: every named entry lies below it
};

// Lightmap of a model: the pixels as loaded (blue, green, red, alpha after the exchange at load
// time), the working copy the dynamic lights brighten, and the state of its texture. Its texture
// shows the loaded pixels until a light reaches it, so the two copies exist only from then until
// it is restored; in between the lightmap keeps its file as the package holds it (a run-length
// image is a few hundred bytes, its pixels 64 KB) to decode them from.
struct BSP_LIGHTMAP {
    uint8_t* pixels;  // null while no light reaches it
    uint8_t* working; // same size
    int32_t wasLit;
    int32_t litThisFrame;
    int32_t textureLocked;
    int32_t lockedPitch;
    uint8_t* lockedBits;
    ZD_MEMFILE* file; // a 128 x 128 image that loaded; null for others (they take no light)
};

// One shared vertex buffer of polygon and mesh faces and its index buffer.
struct BSPBuffer {
    int32_t indexCount;
    IDirect3DVertexBuffer8* vertexBuffer;
    IDirect3DIndexBuffer8* indexBuffer;
    uint32_t vertexFormat; // BSP_VERTEX_FORMAT
    int32_t stride;        // BSP_VERTEX_STRIDE
    BSPBuffer* next;
    int32_t vertexCount;     // vertices written
    int32_t capacity;        // vertices the buffer holds
    uint8_t* lockedVertices; // while it is being filled
};

// The tessellated mesh of one patch face.
struct BSP_CURVE {
    int32_t vertexCount;
    int32_t indexCount;
    IDirect3DVertexBuffer8* vertexBuffer;
    IDirect3DIndexBuffer8* indexBuffer;
    uint32_t vertexFormat;
    int32_t stride;
};

// The draw record of one face.
struct BSP_SURFACE {
    int16_t listed;     // in this frame's visible list
    int16_t material;   // material-table index
    int16_t shader;     // BSP_SHADER index, or BSP_PLAIN_TEXTURE
    int32_t firstIndex; // in its buffer's index list
    int32_t firstVertex;
    int32_t triangleCount;
    BSPBuffer* buffer; // polygon and mesh faces
    BSP_CURVE* curve;  // patches
};

// The distances of a brush's six axis-aligned sides (normal +axis: the box's top; -axis: minus
// its bottom), when it has all six: a trace that passes beyond one of them misses the brush
// without its other sides being tested.
struct BSP_BRUSH_BOX {
    float plus[3];
    float minus[3];
    int32_t axial; // 1 when the brush has the six sides
};

// One BSP object type's model.
struct BSP_MODEL {
    char prefix[4]; // names the model's materials and lightmap files
    int32_t planeCount;
    BSP_PLANE* planes;
    int32_t nodeCount;
    BSP_NODE* nodes;
    int32_t leafCount;
    BSP_LEAF* leaves;
    int32_t leafFaceCount;
    int32_t* leafFaces;
    int32_t shaderCount;
    BSP_FILE_SHADER* shaders;
    int32_t vertexCount;
    BSP_VERTEX* vertices;
    int32_t brushCount;
    BSP_BRUSH* brushes;
    int32_t leafBrushCount;
    int32_t* leafBrushes;
    int32_t brushSideCount;
    BSP_BRUSH_SIDE* brushSides;
    int32_t faceCount;
    BSP_FACE* faces;
    BSP_SURFACE* surfaces;
    int32_t meshIndexCount;
    int32_t* meshIndexes;
    int32_t visibilityCount; // 12-byte units
    uint8_t* visibility;
    int32_t lightmapCount;
    BSP_LIGHTMAP* lightmaps;
    int32_t* lightmapTextures;
    int32_t* shaderTextures; // per shader of BSP.DAT
    int32_t* shaderEntries;  // per shader: BSP_SHADER index or BSP_PLAIN_TEXTURE
    BSPBuffer* buffers;
    int32_t cameraCluster; // of the last render; -3 before the first
    // The visibility rows when the data is whole: clusters and bytes per row; 0 clusters means
    // every leaf is visible.
    int32_t clusterCount;
    int32_t rowBytes;
    // Per model work sets: the brushes a trace gathers, a bit per brush it visited, the brushes'
    // axis-aligned boxes, and per face the light pass that last lit it.
    int32_t* traceBrushes;
    uint8_t* traceVisited;
    BSP_BRUSH_BOX* brushBoxes;
    int32_t* faceLightPass;
};

// A placed BSP model.
struct BSP_ENTITY {
    BSP_MODEL* model;
    float position[3];
    float rotation[3]; // degrees
    float scale;
    float worldMatrix[16]; // written by each render
    int32_t skySeen;
    int32_t inside;
};

// Dynamic point lights that brighten lightmaps.
#define BSP_MAX_LIGHTS 256
struct BSP_LIGHT {
    float position[3]; // world
    float radius;
    int32_t red, green, blue; // 0 to 255
    int32_t enabled;
    int32_t intensity; // factor on the falloff
};
struct BSP_LIGHT_TABLE {
    BSP_LIGHT lights[BSP_MAX_LIGHTS];
    int32_t count; // entries in use; counts above the table are read as the table's size
};
