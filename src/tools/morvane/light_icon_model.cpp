// The light icon drawn in code: six corners, eight faces, every face turned outwards.
#include "tools/morvane/light_icon_model.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "import/object_fixups.h"
#include "render/shading_types.h"

namespace {

// Tips on the vertical axis, a ring of four corners around the middle; one unit wide, a unit and
// a half high each way, so the editor's icon scale gives its size in world units.
constexpr float kCorners[6][3] = {{0, 1.5f, 0}, {1, 0, 0},  {0, 0, 1},
                                  {-1, 0, 0},   {0, 0, -1}, {0, -1.5f, 0}};
constexpr int kFaces[8][3] = {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 1, 4},
                              {5, 1, 2}, {5, 2, 3}, {5, 3, 4}, {5, 4, 1}};

int32_t AddIconMaterial() {
    ZD_MATERIAL m = {};
    ZD_SetMaterialName(&m, LIGHT_ICON_MATERIAL);
    m.shadingType = T_GOURAUD;
    m.stageCount = 1;
    m.colour[0] = m.colour[1] = m.colour[2] = m.colour[3] = 255;
    // Seen from inside when the camera comes close: drawn from both sides.
    m.twoSided = 1;
    return ZD_AddMaterial(&m);
}

} // namespace

ZD_OBJECT* MakeLightIconObject() {
    const int32_t material = AddIconMaterial();
    if (material < 0) return nullptr;
    ZD_OBJECT* obj = ZD_AllocObject();
    if (!obj) return nullptr;
    obj->lastKeyFrame = -1;
    obj->name = (char*)ZD_MALLOC(sizeof("pointer"));
    obj->segments = ZD_AllocSegment();
    if (!obj->name || !obj->segments) {
        ZD_FreeObject(obj);
        return nullptr;
    }
    strcpy(obj->name, "pointer");
    obj->segmentCount = 1;
    ZD_SEGMENT* seg = obj->segments;
    seg->name = (char*)ZD_MALLOC(sizeof("pointer"));
    seg->vertices = (ZD_VERTEX*)ZD_MALLOC(sizeof(ZD_VERTEX) * 6);
    seg->work = (ZD_SCREEN_VERTEX*)ZD_MALLOC(sizeof(ZD_SCREEN_VERTEX) * 6);
    seg->faces = (ZD_FACE*)ZD_MALLOC(sizeof(ZD_FACE) * 8);
    if (!seg->name || !seg->vertices || !seg->work || !seg->faces) {
        ZD_FreeObject(obj);
        return nullptr;
    }
    strcpy(seg->name, "pointer");
    ZD_MatrixIdentity(&seg->local);
    seg->vertexCount = 6;
    seg->faceCount = 8;
    for (int i = 0; i < 6; i++) {
        seg->vertices[i].x = kCorners[i][0];
        seg->vertices[i].y = kCorners[i][1];
        seg->vertices[i].z = kCorners[i][2];
        seg->vertices[i].work = &seg->work[i];
    }
    for (int f = 0; f < 8; f++) {
        ZD_FACE& face = seg->faces[f];
        face.material = face.material2 = (uint16_t)material;
        for (int c = 0; c < 3; c++) {
            face.cornerIndex[c] = kFaces[f][c];
            face.corner[c] = &seg->vertices[kFaces[f][c]];
            face.colour[c] = 0xFFFFFF;
        }
    }
    ZD_CalcFaceNormals(obj);
    ZD_CalcVertexNormals(obj);
    ZD_ComputeObjectBox(obj);
    return obj;
}
