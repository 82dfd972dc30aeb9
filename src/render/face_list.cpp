// The face-list renderer.
#include "render/face_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "render/base_methods.h"
#include "render/clipping.h"
#include "render/deferred.h"
#include "render/lighting.h"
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

// One face of the list: collapsed, rejected, culled, drawn, clipped or deferred.
void RenderFace(ZD_FACE* face, ZD_VERTEX* vertices) {
    ZD_RENDER_STATE& rs = zdRenderState;
    if (!FaceVertices(face, vertices)) return;
    const uint32_t o0 = rs.sv[0]->outcode, o1 = rs.sv[1]->outcode, o2 = rs.sv[2]->outcode;
    if ((o0 | o1 | o2) == 0) {
        if (SetUpFace(face, true)) DrawInside(face);
    } else if ((o0 & o1 & o2) == 0) {
        if (SetUpFace(face, false)) DrawCrossing();
    }
    ZD_RestoreLightmapAddState();
}

// Long lists of one material whose method fills each corner from the corner and the face alone
// (no per-face state, no fog fade, no order-dependent lighting) are drawn in batches: the raster
// threads sort the faces and fill the triangles of those inside the view side by side. When no
// face crosses the view's planes each thread hands what it filled straight to the device's
// set-up; otherwise this thread draws the runs between the crossing faces as one draw each.
// The faces that cross, and the first face drawn (which sets the method's states up), go the
// face-by-face way in their place, so the device sees the same triangles in the same order
// under the same states.
bool faceBatchesOn = true;
int64_t listsInBatches = 0;
// The fewest faces drawn in batches, and the faces a task takes.
constexpr int kBatchedFaces = 2048;
constexpr int kFacesPerTask = 512;
// Triangles a draw of a run takes at most.
constexpr size_t kRunTriangles = 65536;

enum FaceClass : uint8_t { kNotDrawn, kInside, kCrossing };

struct FaceBatch {
    const ZD_METHOD_ROW* row = nullptr;
    const ZD_MATERIAL* material = nullptr;
    uint16_t materialIndex = 0;
    bool lights = false;     // the corners are lit (and stamped) once for the material
    bool twoSided = false;   // the faces' two-sided flag, which the lit rows follow
};

// What a task found of its faces.
struct FaceTask {
    bool batchable;
    int inside;     // faces inside the view and not culled
    int crossing;   // faces that cross a plane of the view
    int firstDrawn; // the first face drawn, -1 for none
};

// The arrays of the last batched list, kept for the next.
struct FaceBatchStore {
    std::vector<uint8_t> classes;
    std::vector<FaceTask> tasks;
    std::vector<size_t> offsets;
    std::vector<ZD_TL_VERTEX> triangles;
    // Each raster thread's triangles of the piece it fills.
    std::vector<ZD_TL_VERTEX> pieces[kMaxThreads];
};

FaceBatchStore& BatchStore() {
    static FaceBatchStore store;
    return store;
}

// Whether every corner of a face of this row and material is filled the same whichever face
// comes first: colours from the corner's light, the material or the face, alpha from the
// material or left alone, base coordinates from the face, and only device states set.
bool RowFillsByCorner(const ZD_METHOD_ROW& row, const ZD_MATERIAL& material) {
    switch (row.rgb) {
    case ZD_RGB_WHITE:
    case ZD_RGB_MAT:
    case ZD_RGB_K0_MAT:
    case ZD_RGB_KI_MAT:
    case ZD_RGB_VERTEX:
    case ZD_RGB_VERTEX_KI:
    case ZD_RGB_VERTEX_N:
        break;
    default:
        return false;
    }
    if (row.alpha != ZD_ALPHA_NONE && row.alpha != ZD_ALPHA_WHITE && row.alpha != ZD_ALPHA_MAT)
        return false;
    if (row.fade != ZD_FADE_NONE || !row.secondPass.empty() ||
        row.stateId == ZD_LIGHTMAP_ADD_STATE)
        return false;
    if ((row.coords & ~ZD_UV0) || ((row.coords & ZD_UV0) && material.envMap[0])) return false;
    for (std::span<const ZD_METHOD_STATE> list :
         {row.everyCall, row.block, row.shared, row.afterBlock})
        for (const ZD_METHOD_STATE& state : list)
            switch (state.kind) {
            case ZD_SET_RENDER_STATE:
            case ZD_SET_COLOUR_OP:
            case ZD_SET_ALPHA_OP:
            case ZD_SET_STAGE_STATE:
            case ZD_SET_BUMP_MATRIX:
            case ZD_UNBIND_STAGE:
                break;
            default:
                return false;
            }
    return true;
}

// The batch of a list, when its faces may be drawn in batches: many of them, no level of
// detail, no extra coordinate sets, and the first face's material one of a base method of the
// kind above. The faces themselves are looked at on the raster threads.
bool ListBatch(const ZD_FACE* faces, int count, FaceBatch* batch) {
    const ZD_RENDER_STATE& rs = zdRenderState;
    if (!faceBatchesOn || count < kBatchedFaces || !zdEngine.device) return false;
    if ((rs.collapseMap && rs.lodEnabled) || rs.layerSetCount != 0) return false;
    if (zdSettings.textureProjectionMode != 0) return false;
    const uint16_t m = faces[0].material;
    // Stamps above the material indices mark corners to light again.
    if (m >= zdMaterials.materialCount || m >= 0xFB00) return false;
    const ZD_MATERIAL& material = zdMaterials.materials[m];
    const int type = material.shadingType;
    // A type without a method is left to the face-by-face walk, which reports it.
    if (type <= NULL_TYPE || type >= ZD_FIRST_LAYERED_TYPE || type == T_WIREFRAME ||
        !zdRenderMethods[type])
        return false;
    if (zdEngine.deferredFlag[type] == 1 || zdEngine.passCount[type] != 1) return false;
    const ZD_METHOD_ROW* row = ZD_BaseMethodRow(zdRenderMethods[type]);
    if (!row || !RowFillsByCorner(*row, material)) return false;
    batch->row = row;
    batch->material = &material;
    batch->materialIndex = m;
    batch->lights = row->rgb == ZD_RGB_VERTEX || row->rgb == ZD_RGB_VERTEX_KI ||
                    row->rgb == ZD_RGB_VERTEX_N;
    batch->twoSided = (faces[0].flags & ZD_FACE_TWO_SIDED) != 0;
    return true;
}

float FaceIntensity(const ZD_FACE& face, int k) {
    float value;
    memcpy(&value, &face.colour[k], sizeof value);
    return value;
}

// Sorts faces first .. last - 1 into the classes; not batchable when a face has another
// material, or one drawn would light differently by its place in the list (another two-sided
// flag, or a corner intensity the lit-again row adds).
FaceTask SortFaces(const FaceBatch& batch, const ZD_FACE* faces, int first, int last,
                   uint8_t* classes) {
    FaceTask task = {true, 0, 0, -1};
    for (int i = first; i < last; ++i) {
        const ZD_FACE& face = faces[i];
        if (face.material != batch.materialIndex) return {false, 0, 0, -1};
        const ZD_SCREEN_VERTEX* a = face.corner[0]->work;
        const ZD_SCREEN_VERTEX* b = face.corner[1]->work;
        const ZD_SCREEN_VERTEX* c = face.corner[2]->work;
        const uint32_t o0 = a->outcode, o1 = b->outcode, o2 = c->outcode;
        uint8_t kind = kNotDrawn;
        if ((o0 | o1 | o2) == 0)
            kind = ZD_CullFace(batch.material, a, b, c) ? kNotDrawn : kInside;
        else if ((o0 & o1 & o2) == 0)
            kind = kCrossing;
        classes[i] = kind;
        if (kind == kNotDrawn) continue;
        if (batch.lights && ((face.flags & ZD_FACE_TWO_SIDED) != 0) != batch.twoSided)
            return {false, 0, 0, -1};
        if (batch.row->rgb == ZD_RGB_VERTEX_KI)
            for (int k = 0; k < 3; ++k)
                if (FaceIntensity(face, k) > 0) return {false, 0, 0, -1};
        if (task.firstDrawn < 0) task.firstDrawn = i;
        if (kind == kInside)
            ++task.inside;
        else
            ++task.crossing;
    }
    return task;
}

// Stores a value other threads may store at the same time (the same value).
inline void Share(float& field, float value) {
    std::atomic_ref<float>(field).store(value, std::memory_order_relaxed);
}

// The colour and alpha corner k of a face inside the view gets from the row, with its position
// and coordinates, as the method would leave its screen vertex; the corner's shared vertex gets
// what every face of the material writes there alike: its light, stamped, or the row's constant
// colour and alpha.
void FillCorner(const FaceBatch& batch, const ZD_FACE& face, int k, ZD_SCREEN_VERTEX* out) {
    ZD_SCREEN_VERTEX* sv = face.corner[k]->work;
    const float* mat = batch.material->colour;
    out->x = sv->x;
    out->y = sv->y;
    out->z = sv->z;
    out->invZ = sv->invZ;
    switch (batch.row->rgb) {
    case ZD_RGB_WHITE:
    case ZD_RGB_MAT: {
        const bool white = batch.row->rgb == ZD_RGB_WHITE;
        out->r = white ? 255.0f : mat[0];
        out->g = white ? 255.0f : mat[1];
        out->b = white ? 255.0f : mat[2];
        Share(sv->r, out->r);
        Share(sv->g, out->g);
        Share(sv->b, out->b);
        break;
    }
    case ZD_RGB_K0_MAT:
    case ZD_RGB_KI_MAT: {
        const float i = FaceIntensity(face, batch.row->rgb == ZD_RGB_K0_MAT ? 0 : k);
        out->r = i * mat[0];
        out->g = i * mat[1];
        out->b = i * mat[2];
        break;
    }
    default: {
        std::atomic_ref<uint16_t> stamp(sv->lightStamp);
        if (stamp.load(std::memory_order_acquire) == batch.materialIndex) {
            out->r = std::atomic_ref<float>(sv->r).load(std::memory_order_relaxed);
            out->g = std::atomic_ref<float>(sv->g).load(std::memory_order_relaxed);
            out->b = std::atomic_ref<float>(sv->b).load(std::memory_order_relaxed);
            break;
        }
        float colour[3];
        ZD_VertexLight(face.corner[k], sv, batch.material, !batch.twoSided, colour);
        out->r = colour[0];
        out->g = colour[1];
        out->b = colour[2];
        Share(sv->r, colour[0]);
        Share(sv->g, colour[1]);
        Share(sv->b, colour[2]);
        stamp.store(batch.materialIndex, std::memory_order_release);
        break;
    }
    }
    switch (batch.row->alpha) {
    case ZD_ALPHA_WHITE:
    case ZD_ALPHA_MAT:
        out->alpha = batch.row->alpha == ZD_ALPHA_WHITE ? 255.0f : mat[3];
        Share(sv->alpha, out->alpha);
        break;
    default:
        // Nothing writes the alpha while faces are filled.
        out->alpha = sv->alpha;
        break;
    }
    if (batch.row->coords & ZD_UV0) {
        out->u = face.u[k];
        out->v = face.v[k];
    } else {
        out->u = sv->u;
        out->v = sv->v;
    }
}

// Draws triangles first .. last - 1 of the store, in draws the device takes.
void DrawRun(const std::vector<ZD_TL_VERTEX>& triangles, size_t first, size_t last) {
    while (first < last) {
        const size_t n = std::min(last - first, kRunTriangles);
        ZD_UseVertexFormat(ZD_FVF_TLVERTEX);
        zdEngine.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)n, &triangles[3 * first],
                                         sizeof(ZD_TL_VERTEX));
        first += n;
    }
}

// Draws the list in batches; false, with nothing drawn or changed, when it may not be.
bool RenderInBatches(ZD_FACE* faces, ZD_VERTEX* vertices, int count) {
    FaceBatch batch;
    if (!ListBatch(faces, count, &batch)) return false;
    FaceBatchStore& store = BatchStore();
    const int tasks = (count + kFacesPerTask - 1) / kFacesPerTask;
    store.classes.resize((size_t)count);
    store.tasks.assign((size_t)tasks, FaceTask{});
    const int threads = std::min(tasks, std::max(1, ZdRasterThreads()));
    if (threads > 1) ZdFreeRasterThreads(zdEngine.device);
    ZdParallelFor(tasks, threads, [&](int t, int) {
        store.tasks[(size_t)t] = SortFaces(batch, faces, t * kFacesPerTask,
                                           std::min(count, (t + 1) * kFacesPerTask),
                                           store.classes.data());
    });
    store.offsets.resize((size_t)tasks);
    size_t inside = 0;
    int crossing = 0, firstDrawn = -1;
    for (int t = 0; t < tasks; ++t) {
        const FaceTask& task = store.tasks[(size_t)t];
        if (!task.batchable) return false;
        store.offsets[(size_t)t] = inside;
        inside += (size_t)task.inside;
        crossing += task.crossing;
        if (firstDrawn < 0) firstDrawn = task.firstDrawn;
    }

    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_FACE* end = faces + count;
    // Fills the triangles of the faces of task t inside the view, but for `skip`, into `out`;
    // returns how many.
    auto fillTask = [&](int t, int skip, ZD_TL_VERTEX* out) {
        ZD_TL_VERTEX* const start = out;
        const int last = std::min(count, (t + 1) * kFacesPerTask);
        for (int i = t * kFacesPerTask; i < last; ++i) {
            if (store.classes[(size_t)i] != kInside || i == skip) continue;
            ZD_SCREEN_VERTEX corners[3];
            for (int k = 0; k < 3; ++k) FillCorner(batch, faces[i], k, &corners[k]);
            ZD_FillTriangleVertices(out, &corners[0], &corners[1], &corners[2]);
            out += 3;
        }
        return (UINT)((out - start) / 3);
    };
    if (firstDrawn >= 0) {
        // The faces before the first drawn draw nothing; the first of them ends a light map's
        // states as each face does. The first drawn sets the method's states up.
        if (firstDrawn > 0) ZD_RestoreLightmapAddState();
        rs.face = faces + firstDrawn;
        RenderFace(rs.face, vertices);
        ZD_UseVertexFormat(ZD_FVF_TLVERTEX);
        // With every face drawn inside the view, each thread sets up the triangles it has just
        // filled, while they are at hand.
        const bool filledAndSetUp =
            crossing == 0 &&
            ZdDrawFilledTriangles(zdEngine.device, tasks,
                                  [&](int t, int slot, const BYTE** triangles) {
                                      std::vector<ZD_TL_VERTEX>& piece = store.pieces[slot];
                                      piece.resize(3 * (size_t)store.tasks[(size_t)t].inside);
                                      *triangles = reinterpret_cast<const BYTE*>(piece.data());
                                      return fillTask(t, firstDrawn, piece.data());
                                  });
        if (!filledAndSetUp) {
            if (store.triangles.size() < 3 * inside) store.triangles.resize(3 * inside);
            if (threads > 1) ZdFreeRasterThreads(zdEngine.device);
            ZdParallelFor(tasks, threads, [&](int t, int) {
                fillTask(t, -1, store.triangles.data() + 3 * store.offsets[(size_t)t]);
            });
            size_t runStart = store.classes[(size_t)firstDrawn] == kInside ? 1 : 0;
            size_t next = runStart;
            for (int i = firstDrawn + 1; i < count; ++i) {
                const uint8_t kind = store.classes[(size_t)i];
                if (kind == kInside) {
                    ++next;
                } else if (kind == kCrossing) {
                    DrawRun(store.triangles, runStart, next);
                    runStart = next;
                    rs.face = faces + i;
                    RenderFace(rs.face, vertices);
                }
            }
            DrawRun(store.triangles, runStart, next);
        }
    } else {
        ZD_RestoreLightmapAddState();
    }
    // The render state as the face-by-face walk leaves it: the last face's corners, and the
    // last face drawn's coordinates.
    for (int i = count - 1; i >= 0 && firstDrawn >= 0; --i)
        if (store.classes[(size_t)i] != kNotDrawn) {
            rs.faceUV = faces[i].u;
            break;
        }
    FaceVertices(end - 1, vertices);
    rs.face = end;
    ++listsInBatches;
    return true;
}

} // namespace

void ZD_SetFaceBatches(bool on) {
    faceBatchesOn = on;
}

int64_t ZD_FaceListsInBatches() {
    return listsInBatches;
}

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
    if (sets == 0 && RenderInBatches(faces, vertices, count)) return;
    for (rs.face = faces; rs.face < end; ++rs.face) {
        ZD_FACE* face = rs.face;
        for (int i = 0; i < sets; ++i) rs.layerUV[i] = cursor[i];
        RenderFace(face, vertices);
        for (int i = 0; i < sets; ++i) cursor[i] += kFloatsPerFace;
    }
    for (int i = 0; i < sets; ++i) rs.layerUV[i] = cursor[i];
}
