// The face-list renderer.
#include "render/face_list.h"

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "render/clipping.h"
#include "render/deferred.h"
#include "render/method_frame.h"
#include "render/segment_transform.h"
#include "render/shading_types.h"
#include "render/triangle_submission.h"

namespace {

// Floats of each face in an extra texture-coordinate set: u[3], then v[3].
constexpr int kFloatsPerFace = 6;

// The face's vertices, collapsed under level of detail; false when two corners collapse
// into one.
bool FaceVertices(ZD_FACE* face, ZD_VERTEX* vertices) {
    ZD_RENDER_STATE& rs = zdRenderState;
    if (rs.collapseMap && rs.lodEnabled) {
        int32_t index[3];
        for (int k = 0; k < 3; ++k)
            index[k] =
                ZD_CollapseVertexIndex(face->cornerIndex[k], rs.lodLimit, rs.lodIndexOrdered);
        if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2]) return false;
        for (int k = 0; k < 3; ++k) rs.srcVertex[k] = vertices + index[k];
    } else {
        for (int k = 0; k < 3; ++k) rs.srcVertex[k] = face->corner[k];
    }
    for (int k = 0; k < 3; ++k) rs.sv[k] = rs.srcVertex[k]->work;
    return true;
}

// The face's material, type and layers; false when the face is not drawn (a
// material outside the table, a back face when `cull`, a type without a method).
bool SetUpFace(ZD_FACE* face, bool cull) {
    ZD_RENDER_STATE& rs = zdRenderState;
    if (face->material >= zdMaterials.materialCount) return false;
    rs.materialIndex = face->material;
    rs.material = &zdMaterials.materials[face->material];
    rs.type = rs.material->shadingType;
    if (cull && ZD_CullTriangle(rs.sv[0], rs.sv[1], rs.sv[2])) return false;
    const int layers = rs.type < ZD_FIRST_LAYERED_TYPE ? 1 : rs.layerSetCount + 1;
    rs.material->stageCount = (uint8_t)layers;
    rs.layerCount = layers;
    // Type 0, and any type nobody registered a method for, is never drawn.
    if (!ZD_TypeHasMethod(rs.type)) return false;
    rs.faceUV = face->u;
    rs.setStates = 1;
    rs.computeVertexData = 1;
    if (zdEngine.deferredFlag[rs.type] == 1) rs.setStates = 0;
    rs.passCount = zdEngine.passCount[rs.type];
    rs.bumpSlot = zdEngine.bumpSlot[rs.type];
    return true;
}

// Draws the flagged edges of a wireframe face as lines.
void DrawWireframeEdges(const ZD_FACE* face) {
    ZD_SCREEN_VERTEX* const* sv = zdRenderState.sv;
    if (face->flags & ZD_FACE_EDGE_01) ZD_DrawLine(sv[0], sv[1]);
    if (face->flags & ZD_FACE_EDGE_12) ZD_DrawLine(sv[1], sv[2]);
    if (face->flags & ZD_FACE_EDGE_20) ZD_DrawLine(sv[2], sv[0]);
}

// Runs the type's method once per pass, filling the vertices in the first pass only, and
// after each call `draw` (which a deferred triangle needs in the first pass only).
template <typename Draw> void RunPasses(const Draw& draw) {
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_RENDER_METHOD method = zdRenderMethods[rs.type];
    for (rs.pass = 1; rs.pass <= rs.passCount; ++rs.pass) {
        method();
        rs.computeVertexData = 0;
        if (!rs.setStates && rs.pass > 1) continue;
        draw();
    }
}

// A face inside the view: drawn now, or stored in the deferred list.
void DrawInside(const ZD_FACE* face) {
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_SCREEN_VERTEX* const* sv = rs.sv;
    RunPasses([&] {
        if (!rs.setStates) {
            if (rs.layerCount > 1) {
                ZD_CopyLayerVertices();
                ZD_StoreDeferredLayerTriangle(&rs.layerVertex[0], &rs.layerVertex[1],
                                              &rs.layerVertex[2]);
            } else {
                ZD_StoreDeferredTriangle(sv[0], sv[1], sv[2]);
            }
        } else if (rs.type == T_WIREFRAME) {
            DrawWireframeEdges(face);
        } else if (rs.layerCount > 1) {
            if (rs.passCount > 1)
                ZDGFX_DrawTriangleLayer(sv[0], sv[1], sv[2], rs.pass);
            else
                ZDGFX_DrawMultiTexTriangle(sv[0], sv[1], sv[2]);
        } else {
            ZDGFX_SetTriangleVertices(sv[0], sv[1], sv[2]);
            ZD_DrawSharedTriangle();
        }
    });
}

// A face that crosses a view plane, through the clipper.
void DrawCrossing() {
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_SCREEN_VERTEX* const* sv = rs.sv;
    RunPasses([&] {
        if (rs.type == T_WIREFRAME) {
            ZD_ClipWireframeTriangle(sv[0], sv[1], sv[2], ZD_CLIP_NEAR);
        } else if (rs.layerCount > 1) {
            ZD_CopyLayerVertices();
            ZD_LAYER_VERTEX* lv = rs.layerVertex;
            if (rs.passCount > 1)
                ZD_ClipLayerTrianglePass(&lv[0], &lv[1], &lv[2], ZD_CLIP_NEAR, rs.pass);
            else
                ZD_ClipLayerTriangle(&lv[0], &lv[1], &lv[2], ZD_CLIP_NEAR);
        } else {
            ZD_ClipTriangle(sv[0], sv[1], sv[2], ZD_CLIP_NEAR);
        }
    });
}

} // namespace

int32_t ZD_CollapseVertexIndex(int32_t index, int32_t limit, uint8_t ordered) {
    if (limit <= 0) return 0;
    const ZD_RENDER_STATE& rs = zdRenderState;
    for (int32_t steps = 0; steps < rs.lodVertexCount; ++steps) {
        const int32_t place = ordered ? index : rs.collapseOrder[index];
        if (place < limit) break;
        const int32_t next = rs.collapseMap[index];
        if (next == index) break;
        index = next;
    }
    return index;
}

void ZD_CopyLayerVertices() {
    ZD_RENDER_STATE& rs = zdRenderState;
    for (int k = 0; k < 3; ++k) {
        ZD_LAYER_VERTEX& out = rs.layerVertex[k];
        static_cast<ZD_SCREEN_VERTEX&>(out) = *rs.sv[k];
        out.uv[0][0] = rs.sv[k]->u;
        out.uv[0][1] = rs.sv[k]->v;
        for (int i = 0; i < rs.layerSetCount && i < 7; ++i) {
            out.uv[i + 1][0] = rs.layerUV[i][k];
            out.uv[i + 1][1] = rs.layerUV[i][3 + k];
        }
    }
}

void ZD_RenderFaceList(ZD_FACE* faces, ZD_VERTEX* vertices, ZD_SCREEN_VERTEX*, int count) {
    ZD_RENDER_STATE& rs = zdRenderState;
    // A segment names at most seven extra sets, and none without their array.
    if (!rs.layerSets || rs.layerSetCount < 0) rs.layerSetCount = 0;
    if (rs.layerSetCount > 7) rs.layerSetCount = 7;
    const int sets = rs.layerSetCount;
    // The cursors walk the segment's sets here; a method may point the render state's cursor of
    // a set at environment coordinates made for one face, so each face starts from these.
    float* cursor[7];
    for (int i = 0; i < sets; ++i) cursor[i] = rs.layerUV[i] = rs.layerSets[i];
    ZD_FACE* end = faces + (count > 0 ? count : 0);
    for (rs.face = faces; rs.face < end; ++rs.face) {
        ZD_FACE* face = rs.face;
        for (int i = 0; i < sets; ++i) rs.layerUV[i] = cursor[i];
        if (FaceVertices(face, vertices)) {
            const uint32_t o0 = rs.sv[0]->outcode, o1 = rs.sv[1]->outcode, o2 = rs.sv[2]->outcode;
            if ((o0 | o1 | o2) == 0) {
                if (SetUpFace(face, true)) DrawInside(face);
            } else if ((o0 & o1 & o2) == 0) {
                if (SetUpFace(face, false)) DrawCrossing();
            }
            ZD_RestoreLightmapAddState();
        }
        for (int i = 0; i < sets; ++i) cursor[i] += kFloatsPerFace;
    }
    for (int i = 0; i < sets; ++i) rs.layerUV[i] = cursor[i];
}
