// The particle-effect templates drawn in code.
#include "tools/tavrine/particle_templates.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/scene/object.h"
#include "import/object_fixups.h"
#include "render/shading_types.h"
#include "tools/tavrine/build_character.h"

namespace {

// A diamond of six corners, 16 units across: small beside a character, large enough to pick out.
constexpr float kCorners[6][3] = {{0, 8, 0}, {8, 0, 0}, {0, 0, 8}, {-8, 0, 0}, {0, 0, -8},
                                  {0, -8, 0}};
// Each face names three corners of kCorners: corner 0 (top) or corner 5 (bottom) joined to two
// neighbours of the ring 1 to 4, giving the diamond's eight triangles.
constexpr int kFaces[8][3] = {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 1, 4},
                              {5, 1, 2}, {5, 2, 3}, {5, 3, 4}, {5, 4, 1}};
// Keys run from frame 0 to this frame, so the spark lasts 60 frames.
constexpr int32_t kLastFrame = 59;

// A heap copy of `text` through ZD_MALLOC; null when the allocation fails, so every caller checks
// it.
char* CopyName(const char* text) {
    char* name = (char*)ZD_MALLOC(strlen(text) + 1);
    if (name) strcpy(name, text);
    return name;
}

} // namespace

ZD_OBJECT* MakeParticleTemplateObject() {
    ZD_MATERIAL m = {};
    ZD_SetMaterialName(&m, "spark");
    m.shadingType = T_GOURAUD;
    m.stageCount = 1;
    m.colour[0] = 255;
    m.colour[1] = 200;
    m.colour[2] = 80;
    m.colour[3] = 255;
    // A negative index means the material was not added; the index is later narrowed to uint16_t
    // for the faces.
    const int32_t material = ZD_AddMaterial(&m);
    if (material < 0) return nullptr;
    ZD_OBJECT* obj = ZD_AllocObject();
    if (!obj) return nullptr;
    obj->lastKeyFrame = kLastFrame;
    obj->name = CopyName("particle");
    obj->segments = ZD_AllocSegment();
    if (!obj->name || !obj->segments) {
        ZD_FreeObject(obj);
        return nullptr;
    }
    // Set only once the segment exists, so the object never counts a segment it lacks.
    obj->segmentCount = 1;
    ZD_SEGMENT* seg = obj->segments;
    seg->name = CopyName("spark");
    seg->vertices = (ZD_VERTEX*)ZD_MALLOC(sizeof(ZD_VERTEX) * 6);
    seg->work = (ZD_SCREEN_VERTEX*)ZD_MALLOC(sizeof(ZD_SCREEN_VERTEX) * 6);
    seg->faces = (ZD_FACE*)ZD_MALLOC(sizeof(ZD_FACE) * 8);
    seg->rotationKeys = (ZD_ROTATION_KEY*)ZD_MALLOC(sizeof(ZD_ROTATION_KEY));
    seg->positionKeys = (ZD_VECTOR_KEY*)ZD_MALLOC(sizeof(ZD_VECTOR_KEY));
    seg->scaleKeys = (ZD_VECTOR_KEY*)ZD_MALLOC(sizeof(ZD_VECTOR_KEY));
    if (!seg->name || !seg->vertices || !seg->work || !seg->faces || !seg->rotationKeys ||
        !seg->positionKeys || !seg->scaleKeys) {
        ZD_FreeObject(obj);
        return nullptr;
    }
    ZD_MatrixIdentity(&seg->local);
    seg->vertexCount = 6;
    seg->faceCount = 8;
    for (int i = 0; i < 6; i++) {
        seg->vertices[i].x = kCorners[i][0];
        seg->vertices[i].y = kCorners[i][1];
        seg->vertices[i].z = kCorners[i][2];
        // Vertex i gets work slot i; both arrays hold six entries.
        seg->vertices[i].work = &seg->work[i];
    }
    for (int f = 0; f < 8; f++) {
        ZD_FACE& face = seg->faces[f];
        face.material = face.material2 = (uint16_t)material;
        for (int c = 0; c < 3; c++) {
            face.cornerIndex[c] = kFaces[f][c];
            // Corners point into seg->vertices, so that array must stay where it is for the faces
            // to remain valid.
            face.corner[c] = &seg->vertices[kFaces[f][c]];
            face.colour[c] = 0xFFFFFF;
        }
    }
    // One key of each kind at frame 0: unturned, at the origin, at full size.
    memset(seg->rotationKeys, 0, sizeof(ZD_ROTATION_KEY));
    // The memset left x, y and z at zero; w = 1 makes both quaternions the identity turn.
    seg->rotationKeys->delta.w = 1.0f;
    seg->rotationKeys->absolute.w = 1.0f;
    ZD_MatrixIdentity(&seg->rotationKeys->matrix);
    memset(seg->positionKeys, 0, sizeof(ZD_VECTOR_KEY));
    memset(seg->scaleKeys, 0, sizeof(ZD_VECTOR_KEY));
    // Scale 1 on each axis, the full size; the position key stays at the origin from the memset.
    for (float& v : seg->scaleKeys->value) v = 1.0f;
    seg->rotationKeyCount = seg->positionKeyCount = seg->scaleKeyCount = 1;
    // Face normals come first, then vertex normals, then the box, all computed from the vertices
    // and faces set above.
    ZD_CalcFaceNormals(obj);
    ZD_CalcVertexNormals(obj);
    ZD_ComputeObjectBox(obj);
    return obj;
}

// The file's header is begun before the one motion is appended from the spark.
std::vector<uint8_t> ParticleTemplateMotionFile(const ZD_OBJECT* spark) {
    std::vector<uint8_t> file;
    BeginMotionFile(file, "ANM", 1);
    AppendAnmMotion(file, "EFFECT", spark);
    return file;
}
