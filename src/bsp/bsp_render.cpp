// Visibility and drawing of placed BSP models.
#include "bsp/bsp_render.h"

#include <algorithm>
#include <cstring>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_lights.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_shader_state.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/core/work_steps.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/math/ray.h"
#include "engine/scene/camera.h"
#include "engine/textures/texture_selection.h"
#include "engine/textures/texture_table.h"
#include "render/fog.h"
#include "render/method_frame.h"
#include "render/segment_transform.h"
#include "render/shading_types.h"
#include "render/tnl_buffers.h"

namespace {

// The state id of the type-249 method's cached block.
constexpr int32_t kLightmapBumpStateId = BSP_LIGHTMAP_BUMP_TYPE;
// Shader scripts sort after every plain texture.
constexpr int64_t kShaderKeyOffset = 100000;

// The draw run of the render under way.
BSP_DRAW_RUN& run = bspEngine.drawRun;

// The format is cached in the shared render state, so consecutive faces do not reissue
// SetVertexShader, which in Direct3D 8 takes the FVF code.
void SetVertexFormat(IDirect3DDevice8* d) {
    if (zdRenderState.vertexFormat == BSP_VERTEX_FORMAT) return;
    d->SetVertexShader(BSP_VERTEX_FORMAT);
    zdRenderState.vertexFormat = BSP_VERTEX_FORMAT;
}

void BindBuffers(IDirect3DDevice8* d, IDirect3DVertexBuffer8* vertices,
                 IDirect3DIndexBuffer8* indices) {
    // run holds the buffers last bound in this draw; DrawVisibleBspSurfaces resets it at the start
    // of each list, so a face sharing the previous face's buffers binds nothing.
    if (vertices != run.vertices) {
        ZD_SetStreamSource(0, vertices, BSP_VERTEX_STRIDE);
        run.vertices = vertices;
    }
    if (indices != run.indices) {
        d->SetIndices(indices, 0);
        run.indices = indices;
    }
}

// Triangles of a shared buffer drawn by one indexed draw: one face's, or those of faces listed
// one after another whose index ranges follow each other.
struct FaceSpan {
    // First index of the span in the shared index buffer.
    int32_t firstIndex;
    int32_t triangleCount;
    int32_t firstVertex;
    // Set to three per triangle by SpanOf; it is the vertex range DrawIndexedPrimitive is told the
    // indices fall in.
    int32_t vertexCount;
};

FaceSpan SpanOf(const BSP_SURFACE& s) {
    return {s.firstIndex, s.triangleCount, s.firstVertex, 3 * s.triangleCount};
}

// Whether face g continues a span of plain faces of one material in one buffer.
bool Continues(const FaceSpan& span, const BSP_SURFACE& first, const BSP_SURFACE& g) {
    // Both ranges must start exactly where the span ends. Example: a span at index 30 with 4
    // triangles continues only with a face whose firstIndex is 42.
    return g.shader == BSP_PLAIN_TEXTURE && !g.curve && g.buffer == first.buffer &&
           g.material == first.material &&
           g.firstIndex == span.firstIndex + 3 * span.triangleCount &&
           g.firstVertex == span.firstVertex + span.vertexCount;
}

// One indexed draw of a face's triangles, from its curve or the span of its shared buffer.
void DrawFaceGeometry(IDirect3DDevice8* d, const BSP_SURFACE& s, const FaceSpan& span) {
    // A curve uses its own buffers from index 0 and all its vertices, with the triangle count
    // taken from the surface.
    if (s.curve) {
        SetVertexFormat(d);
        BindBuffers(d, s.curve->vertexBuffer, s.curve->indexBuffer);
        d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, (UINT)s.curve->vertexCount, 0,
                                (UINT)s.triangleCount);
        return;
    }
    // A face with neither a curve nor a shared buffer draws nothing.
    if (!s.buffer) return;
    BindBuffers(d, s.buffer->vertexBuffer, s.buffer->indexBuffer);
    // Arguments in Direct3D 8 order: lowest vertex used, vertex range, first index, triangle
    // count.
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, (UINT)span.firstVertex, (UINT)span.vertexCount,
                            (UINT)span.firstIndex, (UINT)span.triangleCount);
}

ZD_MATERIAL* TableMaterial(int32_t index) {
    // Null for an index out of range or when no table is loaded.
    if (index < 0 || index >= zdMaterials.materialCount || !zdMaterials.materials) return nullptr;
    return &zdMaterials.materials[index];
}

void CallMethod(int32_t type) {
    // type is 1 to 255 by the caller's check; an empty method slot sets nothing, and the caller
    // draws the geometry anyway.
    if (zdRenderMethods[type]) zdRenderMethods[type]();
}

// Draws one listed face (or a span of plain faces that follow it) by its material's shading
// type; a shader face draws once per stage.
void DrawBspSurface(BSP_ENTITY* e, int32_t f, const FaceSpan& span) {
    BSP_MODEL* m = e->model;
    const BSP_SURFACE& s = m->surfaces[f];
    // A shader number outside the table counts as a plain texture.
    const BSP_COMPILED_SHADER* shader = s.shader >= 0 && s.shader < BSP_MAX_SHADERS
                                            ? bspEngine.shaders.entries[s.shader].shader
                                            : nullptr;
    // Sky faces are not drawn; they only set the entity's sky-seen flag.
    if (shader && (shader->flags & SHADER_SKY)) {
        e->skySeen = 1;
        return;
    }
    ZD_MATERIAL* material = TableMaterial(s.material);
    if (!material || material->shadingType <= 0 || material->shadingType > 255) return;
    const int32_t type = material->shadingType;
    ZD_RENDER_STATE& rs = zdRenderState;
    IDirect3DDevice8* d = zdEngine.device;
    rs.material = material;
    rs.materialIndex = (uint16_t)s.material;
    rs.type = type;
    // setStates asks the method to bind the material's textures; computeVertexData 0 keeps
    // BspLightmapRenderState from its per-vertex work.
    rs.setStates = 1;
    rs.computeVertexData = 0;
    rs.pass = 1;
    rs.passCount = zdEngine.passCount[type];
    rs.bumpSlot = zdEngine.bumpSlot[type];
    rs.layerSetCount = 1;
    rs.layerSets = nullptr;
    // The Direct3D material is reissued only when the material changes within the run; clearing
    // boundMaterial makes BspLightmapRenderState rebind its textures.
    if (s.material != run.material) {
        ZD_SetD3DMaterial(material);
        rs.boundMaterial = nullptr;
        run.material = s.material;
    }
    SetVertexFormat(d);
    if (s.shader == BSP_PLAIN_TEXTURE || !shader) {
        // Plain non-curve faces are drawn with blending off; a curve keeps the blend state as
        // found.
        if (!s.curve) d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        CallMethod(type);
        DrawFaceGeometry(d, s, span);
        return;
    }
    const BSP_FACE& face = m->faces[f];
    // Texture id of the face's lightmap, or 0 when the face's lightmap number is out of range;
    // stages without frames draw it.
    const int32_t lightmap = face.lightmap >= 0 && face.lightmap < m->lightmapCount
                                 ? m->lightmapTextures[face.lightmap]
                                 : 0;
    // BspShaderRenderState reads the shader entry and stage from these, so both must be set before
    // each CallMethod.
    bspEngine.currentShader = s.shader;
    for (uint32_t i = 0; i < shader->stageCount && i < SHADER_MAX_STAGES; ++i) {
        bspEngine.currentStage = (int32_t)i;
        // Slot 0 of the material takes each stage's texture in turn and keeps the last one after
        // the loop.
        material->textures[0] = ShaderStageTexture(&shader->stages[i], bspEngine.clock, lightmap);
        rs.setStates = 1;
        CallMethod(type);
        DrawFaceGeometry(d, s, span);
        // A lightmap stage points stage 0 at coordinate set 1; this puts it back before the next
        // stage or face.
        d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    }
    // Puts back the blend, depth-write and depth-compare states the stages changed.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // Each stage changed the material's texture and the device's states behind the cache.
    rs.boundMaterial = nullptr;
    // -1 matches no method's state id, so the next method sets its full state block again;
    // run.material -1 forces ZD_SetD3DMaterial on the next face.
    rs.cachedState = -1;
    run.material = -1;
}

// The entity's world matrix: scale, rotation, translation, then the engine's scene matrix.
void EntityWorldMatrix(const BSP_ENTITY* e, ZD_MATRIX* world) {
    ZD_MATRIX scale, rotation, translation, a, b;
    ZD_MatrixScale(&scale, e->scale, e->scale, e->scale);
    ZD_MatrixRotation(&rotation, e->rotation[0], e->rotation[1], e->rotation[2]);
    ZD_MatrixTranslation(&translation, e->position[0], e->position[1], e->position[2]);
    zdMath.ZD_MatrixMultiply(&rotation, &scale, &a);
    zdMath.ZD_MatrixMultiply(&translation, &a, &b);
    zdMath.ZD_MatrixMultiply(&zdEngine.worldTransform, &b, world);
}

} // namespace

bool PointInBspBox(const BSP_MODEL* m, int32_t node, const float p[3], float s) {
    const BSP_NODE& n = m->nodes[node];
    for (int i = 0; i < 3; ++i)
        if (!((float)n.min[i] * s < p[i] && p[i] < (float)n.max[i] * s)) return false;
    return true;
}

void PushPointIntoBspBox(const BSP_ENTITY* e, float p[3]) {
    const BSP_NODE& root = e->model->nodes[0];
    const float s = e->scale;
    float box[6], centre[3];
    for (int i = 0; i < 3; ++i) {
        // box holds the three minimums, then the three maximums, all scaled by s.
        box[i] = (float)root.min[i] * s;
        box[3 + i] = (float)root.max[i] * s;
        centre[i] = ((float)root.min[i] + (float)root.max[i]) * s * 0.5f;
    }
    ZD_RAY ray;
    // When no ray can be made toward the centre, the point stays where it was.
    if (!ZD_MakeRay(&ray, p, centre)) return;
    float entry = 0;
    // Bit 1 of the result reports a hit; entry is how far along the ray the box starts.
    if (!(ZD_RayBoxTest(box, &ray, &entry) & 1)) return;
    // Moves the point from the ray origin to entry + 0.5 along the ray's direction, just past the
    // entry.
    for (int i = 0; i < 3; ++i) p[i] = ray.origin[i] + ray.direction[i] * (entry + 0.5f);
}

// Descends from the root; a point on a plane goes to the front child. A negative child is a leaf:
// -1 is leaf 0, -5 is leaf 4.
int32_t FindBspLeaf(const BSP_MODEL* m, const float p[3], float s) {
    int32_t index = 0;
    while (index >= 0) {
        const BSP_NODE& n = m->nodes[index];
        const BSP_PLANE& plane = m->planes[n.plane];
        // Only the plane distance is scaled, which tests the unscaled point p / s against the
        // unscaled plane.
        const float d = plane.normal[0] * p[0] + plane.normal[1] * p[1] + plane.normal[2] * p[2] -
                        s * plane.distance;
        index = d >= 0 ? n.front : n.back;
    }
    return -(index + 1);
}

bool BspBoxOutsideView(const int32_t min[3], const int32_t max[3]) {
    float corners[8][3], out[8][3];
    uint32_t outcodes[8];
    // Bits 0, 1 and 2 of c pick min or max on each axis; the file's y and z exchange places to
    // match the engine's axes.
    for (int c = 0; c < 8; ++c) {
        corners[c][0] = (float)((c & 1) ? max[0] : min[0]);
        corners[c][1] = (float)((c & 2) ? max[2] : min[2]);
        corners[c][2] = (float)((c & 4) ? max[1] : min[1]);
    }
    // Uses the view matrix RenderBspEntity sets for this entity, so it is only valid after that.
    ZD_TransformPoints(corners, out, outcodes, 8, &bspEngine.viewMatrix);
    uint32_t common = 0xFFFFFFFFu;
    // The box is rejected only when all eight corners share an outcode bit, that is, lie beyond
    // the same plane; a box off the view across different planes is kept.
    for (uint32_t code : outcodes) common &= code;
    return common != 0;
}

void AddVisibleBspSurface(BSP_MODEL* m, int32_t face) {
    BSP_SURFACE& s = m->surfaces[face];
    // A face listed by several leaves enters once; ClearBspSurfaceMarks resets the flags each
    // frame.
    if (s.listed) return;
    s.listed = 1;
    // The list stops one short of its capacity. A face with no triangles, or one arriving when the
    // list is full, is marked but not added.
    if (bspEngine.visibleCount < bspEngine.visibleCapacity - 1 && s.triangleCount > 0)
        bspEngine.visibleFaces[bspEngine.visibleCount++] = face;
}

// Recurses into the camera's side and loops on the far side, so each subtree is visited near side
// first.
void WalkBspNode(BSP_MODEL* m, int32_t node, const float p[3], float s) {
    while (node >= 0) {
        ZD_CountWorkSteps(1);
        const BSP_NODE& n = m->nodes[node];
        // A node box wholly out of view drops its whole subtree.
        if (BspBoxOutsideView(n.min, n.max)) return;
        const BSP_PLANE& plane = m->planes[n.plane];
        const float d = plane.normal[0] * p[0] + plane.normal[1] * p[1] + plane.normal[2] * p[2] -
                        s * plane.distance;
        // The side the camera is on first, so the list runs front to back.
        if (d > 0) {
            WalkBspNode(m, n.front, p, s);
            node = n.back;
        } else {
            WalkBspNode(m, n.back, p, s);
            node = n.front;
        }
    }
    const BSP_LEAF& leaf = m->leaves[-(node + 1)];
    const int32_t camera = m->cameraCluster;
    // The visibility sets apply only when the camera's cluster is known and the model has
    // clusters; otherwise every leaf in view is taken.
    if (camera >= 0 && m->clusterCount > 0) {
        if (leaf.cluster < 0) return;
        // Rows start 8 bytes in, rowBytes per camera cluster, one bit per cluster: cluster 13 is
        // bit 5 of byte 1.
        const uint8_t* row = m->visibility + 8 + (int64_t)camera * m->rowBytes;
        if (!(row[leaf.cluster >> 3] & (1 << (leaf.cluster & 7)))) return;
    }
    // The leaf's own box is tested after the visibility check.
    if (BspBoxOutsideView(leaf.min, leaf.max)) return;
    ZD_CountWorkSteps(1 + (uint64_t)leaf.leafFaceCount);
    for (int32_t i = 0; i < leaf.leafFaceCount; ++i)
        AddVisibleBspSurface(m, m->leafFaces[leaf.firstLeafFace + i]);
}

int64_t BspSurfaceKey(const BSP_MODEL* m, int32_t face) {
    const BSP_SURFACE& s = m->surfaces[face];
    const int64_t shader = m->faces[face].shader;
    // Plain faces sort by the file's shader number alone.
    if (s.shader == BSP_PLAIN_TEXTURE) return shader;
    const BSP_COMPILED_SHADER* compiled = bspEngine.shaders.entries[s.shader].shader;
    // Example: file shader 12, table entry 3 and flags 4 give 100019.
    return shader + s.shader + (compiled ? (int64_t)compiled->flags : 0) + kShaderKeyOffset;
}

void ClearBspSurfaceMarks(BSP_MODEL* m) {
    for (int32_t f = 0; f < m->faceCount; ++f) m->surfaces[f].listed = 0;
}

// Draws the faces listed by WalkBspNode for the current entity; RenderBspEntity sets currentEntity
// and fills the list first.
void DrawVisibleBspSurfaces() {
    BSP_ENTITY* e = bspEngine.currentEntity;
    if (!e) return;
    const BSP_MODEL* m = e->model;
    int32_t* list = bspEngine.visibleFaces;
    // Equal shaders, then equal materials, come one after another; within a run the faces keep
    // the walk's front-to-back order, so that nearer faces hide farther ones early.
    std::stable_sort(list, list + bspEngine.visibleCount, [m](int32_t a, int32_t b) {
        const int64_t ka = BspSurfaceKey(m, a), kb = BspSurfaceKey(m, b);
        if (ka != kb) return ka < kb;
        return m->surfaces[a].material < m->surfaces[b].material;
    });
    // Resets the bound buffers and material of the run, so the first face binds everything.
    run = BSP_DRAW_RUN_START;
    for (int32_t i = 0; i < bspEngine.visibleCount;) {
        const BSP_SURFACE& first = m->surfaces[list[i]];
        FaceSpan span = SpanOf(first);
        int32_t next = i + 1;
        // Only a plain, non-curve face can head a merged span; the scan stops at the first face
        // that does not continue it.
        if (first.shader == BSP_PLAIN_TEXTURE && !first.curve)
            for (; next < bspEngine.visibleCount; ++next) {
                const BSP_SURFACE& g = m->surfaces[list[next]];
                if (!Continues(span, first, g)) break;
                span.triangleCount += g.triangleCount;
                span.vertexCount += 3 * g.triangleCount;
            }
        // The span's faces share the first face's material and buffer, so one call draws them all;
        // i then skips past them.
        DrawBspSurface(e, list[i], span);
        i = next;
    }
    // Once the list is drawn, the material and state caches no longer match what the methods left
    // set.
    zdRenderState.boundMaterial = nullptr;
    zdRenderState.cachedState = -1;
}

void RenderBspEntity(BSP_ENTITY* e) {
    IDirect3DDevice8* d = zdEngine.device;
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    // Nothing is drawn without an entity, model, device, camera or visible-list storage.
    if (!e || !e->model || !d || !camera || !bspEngine.visibleFaces) return;
    BSP_MODEL* m = e->model;
    UpdateBspLights(e);
    // The listed flags must be cleared before the walk, or faces from the last frame would be
    // skipped.
    ClearBspSurfaceMarks(m);
    bspEngine.currentEntity = e;
    e->skySeen = 0;
    e->inside = 0;
    // The faces are drawn from buffers of untransformed vertices whatever pipeline the level
    // uses: the methods must set their hardware-path states (coordinate sets, culling).
    const int32_t savedMode = zdRenderState.transformMode;
    ZD_SetTransformMode(1);
    ZD_SelectVertexProcessing(0, 0);
    d->SetPixelShader(0);
    d->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);

    float world[3], p[3];
    memcpy(world, camera->position, sizeof world);
    // The camera goes into the model's space, then y and z exchange places so it matches the nodes
    // and planes (z-up).
    WorldToBspModel(e, world, p);
    std::swap(p[1], p[2]);
    ZD_MATRIX worldMatrix;
    EntityWorldMatrix(e, &worldMatrix);
    memcpy(e->worldMatrix, worldMatrix.m, sizeof e->worldMatrix);
    // The combined view and world matrix BspBoxOutsideView transforms box corners with.
    zdMath.ZD_MatrixMultiply(&zdCameraState.viewMatrix, &worldMatrix, &bspEngine.viewMatrix);
    D3DMATRIX device;
    ZD_CopyMatrix(&worldMatrix, &device);
    ZD_SetWorldMatrix(&device);

    const float s = e->scale;
    // A camera outside the root box is moved just inside it, so FindBspLeaf lands in one of the
    // model's leaves and gives a cluster.
    if (PointInBspBox(m, 0, p, s))
        e->inside = 1;
    else
        PushPointIntoBspBox(e, p);
    // WalkBspNode uses this cluster's row of the visibility data.
    m->cameraCluster = m->leaves[FindBspLeaf(m, p, s)].cluster;
    bspEngine.visibleCount = 0;
    WalkBspNode(m, 0, p, s);
    DrawVisibleBspSurfaces();
    // Shader stages may leave depth writing off; it is switched back on for what follows.
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    ZD_SetTransformMode(savedMode);
}

void BspLightmapRenderState() {
    ZD_RENDER_STATE& rs = zdRenderState;
    IDirect3DDevice8* d = zdEngine.device;
    ZD_MATERIAL* material = rs.material;
    if (!d || !material) return;
    // The coordinate, transform and culling states below apply only on the hardware path.
    const bool hardware = rs.transformMode == 1;
    // Textures are bound only when the caller asks and the material differs from the one already
    // bound.
    if (rs.setStates && material != rs.boundMaterial) {
        // The lightmap is loaded for stage 1; here it goes to stage 2, behind the bump map.
        const int32_t lightmap = material->textures[2];
        ZD_TEXTURE* record = lightmap >= 0 && lightmap < zdTextures.textureCapacity &&
                                     zdTextures.textureTable &&
                                     zdTextures.textureTable[lightmap].name
                                 ? &zdTextures.textureTable[lightmap]
                                 : nullptr;
        if (record) record->stage = 2;
        // Selects the texture, bump map and lightmap from the material's slots 0, 1 and 2.
        for (int k = 0; k < 3; ++k) ZDGFX_SelectTexture(material->textures[k]);
        if (record) record->stage = 1;
        rs.boundMaterial = material;
        if (hardware) {
            d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
            d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
            // Stages 0 and 1 read coordinate set 0; stage 2, the lightmap, reads set 1.
            d->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 1);
            d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            ZD_SetUpCullMode();
        }
    }
    // The state block is set once and skipped while the cache still holds this method's id.
    if (rs.cachedState != kLightmapBumpStateId) {
        d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
        d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        ZD_SetBumpMatrix(d, 1);
        const float zero = 0.0f;
        DWORD offset;
        // D3DTSS_BUMPENVLOFFSET takes a float's bit pattern in a DWORD; memcpy copies the bits
        // without conversion.
        memcpy(&offset, &zero, sizeof offset);
        d->SetTextureStageState(1, D3DTSS_BUMPENVLOFFSET, offset);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
        d->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        if (hardware) {
            d->SetRenderState(D3DRS_COLORVERTEX, FALSE);
            d->SetRenderState(D3DRS_LIGHTING, TRUE);
        }
        if (zdEngine.alphaBlend) d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        rs.cachedState = kLightmapBumpStateId;
    }
    // DrawBspSurface sets computeVertexData to 0, so this part runs only for other callers that
    // fill rs.sv.
    if (rs.computeVertexData) {
        // Faces of other objects drawn with this type in the software pipeline: white corners
        // with their own coordinates.
        for (int k = 0; k < 3; ++k) {
            ZD_SCREEN_VERTEX* v = rs.sv[k];
            if (!v) continue;
            v->r = v->g = v->b = v->alpha = 255.0f;
            if (rs.faceUV) {
                v->u = rs.faceUV[k];
                v->v = rs.faceUV[3 + k];
            }
        }
    }
}
