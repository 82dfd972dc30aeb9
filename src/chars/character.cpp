// Character instances: creation, motions, per-tick animation (segment keys, morphing, skinning,
// attached layers), placement and drawing.
#include "chars/character.h"

#include <algorithm>
#include <cstring>

#include "chars/motion_events.h"
#include "audio/sound_3d.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/render_links.h"
#include "engine/scene/segment_walk.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shaders.h"
#include "render/fog.h"
#include "render/tnl_buffers.h"
#include "render/tnl_drawing.h"

namespace {

const char kCaption[] = "CHR_InitializeCharacterData";

CHR_LAYER* TypeLayer(int typeIndex, int layer) {
    return &chrTypes.types[typeIndex].layers[layer];
}

// A tracked, zeroed array of count elements, or null (count 0 or memory short).
template <typename T> T* NewArray(int32_t count) {
    if (count <= 0 || (long long)count * (long long)sizeof(T) > ZD_MEM_MAX_BLOCK) return nullptr;
    return (T*)ZD_MALLOC((long long)count * (long long)sizeof(T));
}

template <typename T> void FreeArray(T*& array) {
    if (array) ZD_FREE(array);
    array = nullptr;
}

// The motion m of layer i's table.
CHR_MOTION* LayerMotion(CHR_CHARACTER* c, int i, int m) {
    CHR_MOTION_TABLE* table = c->type->layers[i].motions;
    return table && m >= 0 && m < CHR_MAX_MOTIONS ? &table->motions[m] : nullptr;
}

// ---- posing

// The hardware pipeline morphs in the material's vertex shader: the mesh's chunk draws frame k,
// stream 1 carries frame next, and register 9 holds (t, 1 - t). False when the frames have no
// buffers (the mesh had no hardware-path data when they were read).
bool PoseMorphTnl(ZD_OBJECT* mesh, const CHR_MORPH_DATA* data, int k, int next, float t) {
    ZD_TNL_NODE* chunk = CHR_MorphChunk(mesh);
    const ZD_TNL_NODE* from = data->frames[k].node;
    const ZD_TNL_NODE* to = data->frames[next].node;
    if (!chunk || !from || !to) return false;
    chunk->vertexBuffer = from->vertexBuffer;
    ZD_SetStreamSource(1, to->vertexBuffer, chunk->stride);
    const float factor[4] = {t, 1.0f - t, 0, 0};
    ZD_SetVertexShaderConstant(9, factor, 1);
    return true;
}

// Whether MRP layer i morphs on the device: in the hardware pipeline, with frame buffers, and
// drawn by the material's vertex shader, which alone blends the second stream. Otherwise the
// processor blends the segment's vertices and the layer is drawn by the software pipeline: the
// fixed-function hardware path would show one frame's buffer, never moving between frames.
bool MorphOnDevice(const CHR_CHARACTER* c, int i) {
    if (zdRenderState.transformMode != 1) return false;
    const CHR_MORPH_DATA* data = (const CHR_MORPH_DATA*)c->type->layers[i].motionData;
    ZD_OBJECT* obj = c->layerEntities[i]->object;
    const ZD_TNL_NODE* chunk = CHR_MorphChunk(obj);
    return data && data->frameCount > 0 && data->frames[0].node && chunk &&
           ZD_TnlNodeDrawsWithVertexShader(obj->tnl[0].groups[0].material, chunk);
}

// How far the pose lies from morph frame k towards frame k + 1. Before the first and after the
// last key the pose holds that key: a motion may run on past its last key (an imported model's
// "All" ends nine frames after it), and carrying the last step on would throw every vertex
// out past the final shape.
float MorphPoseFactor(int k, int frame, const CHR_MORPH_DATA* data) {
    return std::clamp(CHR_MorphKeyFactor(k, frame, data), 0.0f, 1.0f);
}

// Poses an MRP layer between the two morph frames around the frame: on the device when it
// morphs there, else on the processor. True when posed on the device: stream 1 then carries the
// next frame until the caller unbinds it.
bool PoseMorph(CHR_CHARACTER* c, int i) {
    const CHR_MORPH_DATA* data = (const CHR_MORPH_DATA*)c->type->layers[i].motionData;
    ZD_OBJECT* obj = c->layerEntities[i]->object;
    if (!data || data->frameCount < 1 || !obj || obj->segmentCount < 1) return false;
    if (MorphOnDevice(c, i)) {
        int k = CHR_FindMorphKey(c->frame, data);
        int next = k + 1 < data->frameCount ? k + 1 : k;
        if (PoseMorphTnl(obj, data, k, next, MorphPoseFactor(k, c->frame, data))) return true;
    }
    ZD_SEGMENT* seg = &obj->segments[0];
    int32_t count = seg->vertexCount < data->vertexCount ? seg->vertexCount : data->vertexCount;
    // A single frame is all there is to show.
    if (data->frameCount < 2) {
        ZD_LerpVertexArray(data->frames[0].vertices, data->frames[0].vertices, seg->vertices, count,
                           0.0f);
        return false;
    }
    int k = CHR_FindMorphKey(c->frame, data);
    float t = MorphPoseFactor(k, c->frame, data);
    ZD_LerpVertexArray(data->frames[k].vertices, data->frames[k + 1].vertices, seg->vertices, count,
                       t);
    return false;
}

// Turns an attached layer's segment 0 with its bone in layer 0's bones object.
void PoseAttached(CHR_CHARACTER* c, int i) {
    if (!c->bonesEntities || !c->bonesEntities[0]) return;
    ZD_OBJECT* bones = c->bonesEntities[0]->object;
    int32_t b = c->type->layers[i].attachBoneIndex;
    ZD_ENTITY* e = c->layerEntities[i];
    if (!bones || b < 0 || b >= bones->segmentCount || !e->object || e->object->segmentCount < 1)
        return;
    ZD_MATRIX local = bones->segments[b].local;
    local.m[12] = local.m[13] = local.m[14] = 0;
    zdMath.ZD_MatrixMultiply(&bones->segments[b].world, &local, &e->transforms[0].rotation);
}

// Poses an ANB layer: the bones at the frame (blended from the captured pose over the first
// frames of a motion, unless the motion has ended), their matrices, and the skin.
void PoseSkin(CHR_CHARACTER* c, int i, int p, bool ended) {
    CHR_LAYER* layer = &c->type->layers[i];
    ZD_ENTITY* bones = c->bonesEntities ? c->bonesEntities[i] : nullptr;
    CHR_MOTION* motion = LayerMotion(c, i, p);
    if (!bones || !motion || motion->dataIndex < 0) return;
    CHR_SetBoneMotion(c->type->index, i, bones->object, motion->dataIndex);
    if (ended)
        ZD_SetEntityFrame(bones, c->frame);
    else if (c->frame < CHR_BLEND_FRAMES)
        ZD_BlendEntityFrame(bones, c->frame, c->capturedRotations[i], c->capturedPositions[i],
                            c->capturedScales[i], (float)c->frame / (float)CHR_BLEND_FRAMES);
    else
        ZD_GetEntityFramePose(bones, c->frame, c->capturedRotations[i], c->capturedPositions[i],
                              c->capturedScales[i]);
    CHR_BuildBoneMatrices(bones, c->boneMatrices[i], c->useBoneMatrices);
    CHR_SkinVertices(c->layerEntities[i]->object, bones, layer->weights);
}

// Poses an ANM layer with the keys of motion p.
void PoseSegments(CHR_CHARACTER* c, int i, int p) {
    CHR_MOTION* motion = LayerMotion(c, i, p);
    ZD_ENTITY* e = c->layerEntities[i];
    if (!motion || motion->dataIndex < 0) return;
    CHR_SetSegmentMotion(c->type->index, i, e->object, motion->dataIndex);
    motion->endFrame = e->object->lastKeyFrame;
    ZD_SetEntityFrame(e, c->frame);
}

// Poses layer i at the character's frame with motion p.
void PoseLayer(CHR_CHARACTER* c, int i, int p, bool ended) {
    switch (c->type->layers[i].animationType) {
    case CHR_ANIM_ANM:
        PoseSegments(c, i, p);
        break;
    case CHR_ANIM_MRP:
        // The second stream is bound again for the layer's own draw: left bound, it would feed
        // whatever the frame draws before this character.
        if (PoseMorph(c, i)) ZD_SetStreamSource(1, nullptr, 0);
        break;
    case CHR_ANIM_ANB:
        PoseSkin(c, i, p, ended);
        break;
    case CHR_ANIM_ATTACHED:
        PoseAttached(c, i);
        break;
    default:
        break;
    }
}

// The frames whose events fire this tick: [from, to). A blocking motion that holds (or is about
// to hold) its block frame fires nothing past it, and the held frame's events fired when it was
// reached.
void EventWindow(const CHR_CHARACTER* c, const CHR_MOTION* m, int ticks, int* from, int* to) {
    *from = c->frame + (c->held ? 1 : 0);
    *to = c->frame + ticks;
    if (m && m->blockFlag && c->blockHold && m->blockFrame + 1 < *to) *to = m->blockFrame + 1;
}

// The first active layer, or -1.
int FirstActiveLayer(const CHR_CHARACTER* c) {
    for (int32_t i = 0; i < c->type->numLayers; ++i)
        if (c->layerActive[i]) return i;
    return -1;
}

// ---- bones

// The world matrix of one bone from its parent's.
void BoneWorld(ZD_ENTITY* bones, const ZD_SEGMENT* bone, int32_t index, const ZD_MATRIX* parent,
               const ZD_MATRIX* boneMatrices, int useBoneMatrices, ZD_MATRIX* world) {
    const ZD_SEGMENT_TRANSFORM* t = &bones->transforms[index];
    // Translation by -pivot, scale, rotation, translation by +pivot, then by the position.
    ZD_MATRIX local;
    ZD_MatrixIdentity(&local);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) local.m[4 * r + k] = t->scale[r] * t->rotation.m[4 * r + k];
    for (int k = 0; k < 3; ++k)
        local.m[12 + k] = bone->pivot[k] + t->position[k] -
                          (bone->pivot[0] * local.m[k] + bone->pivot[1] * local.m[4 + k] +
                           bone->pivot[2] * local.m[8 + k]);
    if (useBoneMatrices && boneMatrices) {
        ZD_MATRIX extra;
        zdMath.ZD_MatrixMultiply(&local, &boneMatrices[index], &extra);
        zdMath.ZD_MatrixMultiply(parent, &extra, world);
    } else {
        zdMath.ZD_MatrixMultiply(parent, &local, world);
    }
}

// The world matrices of a bone, its later siblings and all their children: each bone's matrix,
// then its children's, then the next sibling's. Every bone visited uses one of the budget, which
// is the bone count: a damaged hierarchy that loops stops there.
void CHR_BuildBoneMatrix(ZD_ENTITY* bones, ZD_SEGMENT* bone, const ZD_MATRIX* parent,
                         const ZD_MATRIX* boneMatrices, int useBoneMatrices, int32_t* budget) {
    ZD_OBJECT* obj = bones->object;
    SegmentWalk<ZD_MATRIX> walk(*budget);
    walk.Push(bone, -1);
    while (walk.depth > 0) {
        const int32_t at = walk.Top();
        auto* f = &walk.frames[at];
        ZD_SEGMENT* b = f->seg;
        const int32_t index = (int32_t)(b - obj->segments);
        if (f->step == 0 && (index < 0 || index >= obj->segmentCount)) {
            // Not a bone of this object: neither it nor its later siblings are walked.
            walk.Pop();
            continue;
        }
        if (f->step++ == 0) {
            const ZD_MATRIX* up = walk.DataOf(f->parent);
            BoneWorld(bones, b, index, up ? up : parent, boneMatrices, useBoneMatrices, &f->data);
            if (b->child) walk.Push(b->child, at);
            continue;
        }
        b->world = f->data;
        const int32_t hangsFrom = f->parent;
        walk.Pop();
        if (b->sibling) walk.Push(b->sibling, hangsFrom);
    }
    *budget = walk.budget;
}

// Frees the per-layer arrays of an ANB character.
template <typename T> void FreeLayerArrays(T**& arrays, int32_t layers) {
    if (!arrays) return;
    for (int32_t j = 0; j < layers; ++j) FreeArray(arrays[j]);
    FreeArray(arrays);
}

// Gives every ANB layer its bones entity and pose arrays of its own bone count.
int MakeSkinArrays(CHR_CHARACTER* c) {
    int32_t n = c->type->numLayers;
    c->bonesEntities = NewArray<ZD_ENTITY*>(n);
    c->capturedRotations = NewArray<ZD_QUATERNION*>(n);
    c->capturedPositions = NewArray<ZD_VECTOR*>(n);
    c->capturedScales = NewArray<ZD_VECTOR*>(n);
    c->boneMatrices = NewArray<ZD_MATRIX*>(n);
    if (!c->bonesEntities || !c->capturedRotations || !c->capturedPositions || !c->capturedScales ||
        !c->boneMatrices)
        return 0;
    for (int32_t j = 0; j < n; ++j) {
        const CHR_LAYER* layer = &c->type->layers[j];
        if (layer->animationType != CHR_ANIM_ANB) continue;
        int32_t bones = layer->bones ? layer->bones->segmentCount : 0;
        if (bones <= 0) continue;
        c->capturedRotations[j] = NewArray<ZD_QUATERNION>(bones);
        c->capturedPositions[j] = NewArray<ZD_VECTOR>(bones);
        c->capturedScales[j] = NewArray<ZD_VECTOR>(bones);
        c->boneMatrices[j] = NewArray<ZD_MATRIX>(bones);
        if (!c->capturedRotations[j] || !c->capturedPositions[j] || !c->capturedScales[j] ||
            !c->boneMatrices[j])
            return 0;
        for (int32_t b = 0; b < bones; ++b) ZD_MatrixIdentity(&c->boneMatrices[j][b]);
    }
    return 1;
}

} // namespace

CHR_CHARACTER* CHR_CreateCharacter(char* typeName) {
    int t = CHR_FindCharacterType(typeName);
    if (t < 0) return nullptr;
    CHR_CHARACTER* c = (CHR_CHARACTER*)ZD_MALLOC(sizeof(CHR_CHARACTER));
    if (!c) return nullptr;
    CHR_TYPE* type = &chrTypes.types[t];
    if (!CHR_InitializeCharacterData(c, type)) {
        CHR_DestroyCharacter(c);
        return nullptr;
    }
    for (int32_t j = 0; j < type->numLayers; ++j) type->layers[j].motionKeyCache = -1;
    CHR_SetMotion(c, 0);
    if (c->bonesEntities)
        for (int32_t j = 0; j < type->numLayers; ++j)
            if (c->bonesEntities[j] && c->capturedRotations[j])
                ZD_GetEntityFramePose(c->bonesEntities[j], c->frame, c->capturedRotations[j],
                                      c->capturedPositions[j], c->capturedScales[j]);
    CHR_AnimateCharacter(c, 0);
    return c;
}

int CHR_InitializeCharacterData(CHR_CHARACTER* c, CHR_TYPE* type) {
    c->motion = CHR_MOTION_ENDED;
    c->type = type;
    int32_t n = type->numLayers;
    c->layerEntities = NewArray<ZD_ENTITY*>(n);
    c->layerActive = NewArray<int32_t>(n);
    if (n > 0 && (!c->layerEntities || !c->layerActive)) return 0;
    bool skinned = n > 0 && type->layers[0].animationType == CHR_ANIM_ANB;
    if (skinned && !MakeSkinArrays(c)) return 0;
    for (int32_t j = 0; j < n; ++j) {
        CHR_LAYER* layer = &type->layers[j];
        ZD_ENTITY* e = ZD_CreateEntity(layer->mesh, "Character");
        if (!e) ZD_FatalError("Cannot create entity.  Object was probably not loaded", kCaption);
        c->layerEntities[j] = e;
        if (layer->animationType == CHR_ANIM_ANB) {
            for (int32_t s = 0; s < layer->mesh->segmentCount; ++s) {
                ZD_SEGMENT_TRANSFORM* t = &e->transforms[s];
                memset(t->position, 0, sizeof(t->position));
                t->scale[0] = t->scale[1] = t->scale[2] = 1.0f;
                ZD_MatrixRotation(&t->rotation, type->rotation[0], type->rotation[1],
                                  type->rotation[2]);
            }
            if (!skinned || !(c->bonesEntities[j] = ZD_CreateEntity(layer->bones, "Character")))
                ZD_FatalError("Cannot create bones entity.  Bones Object was probably not loaded",
                              kCaption);
        }
        ZD_ScaleEntity(e, type->scale[0], type->scale[1], type->scale[2]);
        if (layer->animationType == CHR_ANIM_ATTACHED) {
            ZD_SEGMENT* bone =
                c->bonesEntities ? ZD_FindSegment(c->bonesEntities[0], layer->attachBone) : nullptr;
            if (!bone) ZD_FatalError("Cannot find requested bone", layer->attachBone);
            layer->attachBoneIndex = (int32_t)(bone - c->bonesEntities[0]->object->segments);
            ZD_SetSegmentPosition(e, 0, layer->meshLocationOffset[0], layer->meshLocationOffset[1],
                                  layer->meshLocationOffset[2]);
        } else {
            ZD_RotateEntity(e, type->rotation[0], type->rotation[1], type->rotation[2]);
        }
        c->layerActive[j] = layer->active;
    }
    c->useBoneMatrices = 0;
    c->updatePose = 1;
    return 1;
}

void CHR_DestroyCharacter(CHR_CHARACTER* c) {
    if (!c) return;
    int32_t n = c->type ? c->type->numLayers : 0;
    FreeArray(c->layerActive);
    for (int32_t j = 0; j < n; ++j) {
        ZD_ENTITY** entities[2] = {c->layerEntities, c->bonesEntities};
        for (ZD_ENTITY** list : entities) {
            if (!list || !list[j]) continue;
            // Sounds that follow the entity stay where it was.
            SND_DetachEntity(list[j]);
            ZD_FreeEntity(list[j]);
        }
    }
    FreeArray(c->layerEntities);
    FreeArray(c->bonesEntities);
    FreeLayerArrays(c->capturedRotations, n);
    FreeLayerArrays(c->capturedPositions, n);
    FreeLayerArrays(c->capturedScales, n);
    FreeLayerArrays(c->boneMatrices, n);
    ZD_FREE(c);
}

int CHR_SetMotion(CHR_CHARACTER* c, int m) {
    if (!c || m < 0) return m;
    CHR_TYPE* type = c->type;
    if (type->numLayers < 1 || !type->layers[0].motions || m >= CHR_MAX_MOTIONS ||
        m >= type->layers[0].motions->count)
        return -1;
    c->previousMotion = c->motion;
    c->motion = m;
    c->speed[0] = c->speed[2] = 0;
    c->frame = type->layers[0].animationType == CHR_ANIM_MRP
                   ? type->layers[0].motions->motions[m].startFrame
                   : 0;
    c->held = 0;
    for (int32_t i = 0; i < type->numLayers; ++i) {
        if (!c->layerActive[i]) continue;
        CHR_MOTION* motion = LayerMotion(c, i, m);
        if (!motion) continue;
        if (motion->blockFlag == 1) c->blockHold = 1;
        int k = motion->dataIndex;
        if (k < 0) continue;
        int animation = type->layers[i].animationType;
        if (animation == CHR_ANIM_ANM) {
            ZD_OBJECT* mesh = c->layerEntities[i]->object;
            CHR_SetSegmentMotion(type->index, i, mesh, k);
            motion->endFrame = mesh->lastKeyFrame;
        } else if (animation == CHR_ANIM_ANB && c->bonesEntities && c->bonesEntities[i]) {
            ZD_OBJECT* bones = c->bonesEntities[i]->object;
            CHR_SetBoneMotion(type->index, i, bones, k);
            motion->endFrame = bones->lastKeyFrame;
        }
    }
    return m;
}

void CHR_AnimateCharacter(CHR_CHARACTER* c, int ticks) {
    if (!c) return;
    CHR_TYPE* type = c->type;
    int32_t n = type->numLayers;
    if (c->motion == CHR_MOTION_ENDED) {
        // A skinned character keeps showing the last frame of the motion that ended; the shared
        // meshes may hold another instance's pose meanwhile.
        if (n < 1 || type->layers[0].animationType != CHR_ANIM_ANB) return;
        for (int32_t i = 0; i < n; ++i)
            if (c->layerActive[i]) PoseLayer(c, i, c->previousMotion, true);
        if (c->trailActive == 1) CHR_UpdateTrail(c);
        return;
    }
    int first = FirstActiveLayer(c);
    int from, to;
    EventWindow(c, first >= 0 ? LayerMotion(c, first, c->motion) : nullptr, ticks, &from, &to);
    for (int32_t i = 0; i < n; ++i)
        if (c->layerActive[i] && type->layers[i].animationType != CHR_ANIM_ATTACHED)
            CHR_FireEvents(c, i, from, to);
    for (int32_t i = 0; i < n; ++i) {
        if (!c->layerActive[i]) continue;
        int p = c->motion;
        const CHR_MOTION* m = LayerMotion(c, i, c->motion);
        if (i == first && m) {
            c->frame += ticks;
            bool held = false;
            if (m->blockFlag == 1 && m->blockFrame < c->frame && c->blockHold == 1) {
                c->frame = m->blockFrame;
                held = true;
            }
            if (m->endFrame < c->frame) {
                c->frame = m->endFrame;
                c->previousMotion = c->motion;
                c->motion = CHR_MOTION_ENDED;
                p = c->previousMotion;
                held = false;
            }
            // Only a tick that moves the frame leaves the held frame behind.
            if (ticks != 0) c->held = held;
        }
        if (c->motion == CHR_MOTION_ENDED) p = c->previousMotion;
        if (c->updatePose == 1) PoseLayer(c, i, p, false);
    }
    if (c->trailActive == 1) CHR_UpdateTrail(c);
}

void CHR_DrawCharacter(CHR_CHARACTER* c) {
    if (!c) return;
    CHR_TYPE* type = c->type;
    // Skinned vertices are written on the processor: the hardware pipeline would draw the
    // buffers instead.
    bool software = zdRenderState.transformMode == 1 && type->numLayers > 0 &&
                    type->layers[0].animationType == CHR_ANIM_ANB;
    if (software) ZD_SetTransformMode(0);
    for (int32_t j = 0; j < type->numLayers; ++j) {
        if (!c->layerActive[j]) continue;
        // A morph is posed again for its draw: the shared register and stream hold this
        // character's frames for this draw only. One the processor blended is drawn from the
        // segment's vertices as well.
        const bool morph = zdRenderState.transformMode == 1 &&
                           type->layers[j].animationType == CHR_ANIM_MRP;
        const bool onDevice = morph && MorphOnDevice(c, j) && PoseMorph(c, j);
        const bool blended = morph && !onDevice;
        if (blended) ZD_SetTransformMode(0);
        ZD_TransformEntity(c->layerEntities[j]);
        if (zdRenderLinks.drawEntity) zdRenderLinks.drawEntity(c->layerEntities[j]);
        if (blended) ZD_SetTransformMode(1);
        if (onDevice) ZD_SetStreamSource(1, nullptr, 0);
    }
    if (software) ZD_SetTransformMode(1);
}

void CHR_TransformCharacter(CHR_CHARACTER* c) {
    if (!c) return;
    for (int32_t j = 0; j < c->type->numLayers; ++j)
        if (c->layerActive[j]) ZD_TransformEntity(c->layerEntities[j]);
}

void CHR_SetCharacterPosition(CHR_CHARACTER* c, float x, float y, float z) {
    for (int32_t j = 0; j < c->type->numLayers; ++j) {
        const float* offset = c->type->layers[j].meshLocationOffset;
        ZD_SetEntityPosition(c->layerEntities[j], x + offset[0], y + offset[1], z + offset[2]);
    }
}

void CHR_MoveCharacter(CHR_CHARACTER* c, float dx, float dy, float dz) {
    for (int32_t j = 0; j < c->type->numLayers; ++j) ZD_MoveEntity(c->layerEntities[j], dx, dy, dz);
}

void CHR_RotateCharacter(CHR_CHARACTER* c, float ax, float ay, float az) {
    for (int32_t j = 0; j < c->type->numLayers; ++j)
        ZD_RotateEntity(c->layerEntities[j], ax, ay, az);
}

void CHR_SetCharacterRotation(CHR_CHARACTER* c, float ax, float ay, float az) {
    for (int32_t j = 0; j < c->type->numLayers; ++j)
        ZD_SetEntityRotation(c->layerEntities[j], ax, ay, az);
}

void CHR_GetCharacterPosition(CHR_CHARACTER* c, float out[3]) {
    memcpy(out, c->layerEntities[0]->position, 3 * sizeof(float));
}

void CHR_SetSegmentMotion(int typeIndex, int layer, ZD_OBJECT* mesh, int motionData) {
    CHR_LAYER* l = TypeLayer(typeIndex, layer);
    if (l->motionKeyCache == motionData) return;
    l->motionKeyCache = motionData;
    const CHR_MOTION_DATA* data = (const CHR_MOTION_DATA*)l->motionData;
    if (!data || !mesh || motionData < 0 || motionData >= data->motionCount) return;
    const CHR_MOTION_KEYS* motion = &data->motions[motionData];
    mesh->lastKeyFrame = motion->frames;
    // The mesh borrows the tracks' arrays; the motion data keeps owning them.
    for (int32_t j = 0; j < motion->trackCount && j < mesh->segmentCount; ++j) {
        const CHR_MOTION_TRACK* track = &motion->tracks[j];
        ZD_SEGMENT* seg = &mesh->segments[j];
        seg->rotationKeys = track->rotationKeys;
        seg->rotationKeyCount = track->rotationCount;
        seg->positionKeys = track->positionKeys;
        seg->positionKeyCount = track->positionCount;
        seg->scaleKeys = track->scaleKeys;
        seg->scaleKeyCount = track->scaleCount;
    }
}

void CHR_SetBoneMotion(int typeIndex, int layer, ZD_OBJECT* bones, int motionData) {
    CHR_LAYER* l = TypeLayer(typeIndex, layer);
    if (l->motionKeyCache == motionData) return;
    l->motionKeyCache = motionData;
    const CHR_MOTION_DATA* data = (const CHR_MOTION_DATA*)l->motionData;
    if (!data || !bones || motionData < 0 || motionData >= data->motionCount) return;
    const CHR_MOTION_KEYS* motion = &data->motions[motionData];
    bones->lastKeyFrame = motion->frames;
    // The buffers were sized at load for the most keys of any track of the file.
    for (int32_t j = 0; j < motion->trackCount && j < bones->segmentCount; ++j) {
        const CHR_MOTION_TRACK* track = &motion->tracks[j];
        ZD_SEGMENT* bone = &bones->segments[j];
        for (int32_t k = 0; k < track->rotationCount; ++k) {
            ZD_ROTATION_KEY* key = &bone->rotationKeys[k];
            const CHR_BONE_ROTATION_KEY& in = track->boneRotations[k];
            key->frame = in.frame;
            key->absolute = {in.quaternion[0], in.quaternion[1], in.quaternion[2],
                             in.quaternion[3]};
        }
        for (int32_t k = 0; k < track->positionCount; ++k) {
            bone->positionKeys[k].frame = track->bonePositions[k].frame;
            memcpy(bone->positionKeys[k].value, track->bonePositions[k].value, 3 * sizeof(float));
        }
        for (int32_t k = 0; k < track->scaleCount; ++k) {
            bone->scaleKeys[k].frame = track->boneScales[k].frame;
            memcpy(bone->scaleKeys[k].value, track->boneScales[k].value, 3 * sizeof(float));
        }
        bone->rotationKeyCount = track->rotationCount;
        bone->positionKeyCount = track->positionCount;
        bone->scaleKeyCount = track->scaleCount;
    }
}

void CHR_ResolveMotionData(int typeIndex, int layer) {
    CHR_LAYER* l = TypeLayer(typeIndex, layer);
    if (!l->motions) return;
    bool keyed = l->animationType == CHR_ANIM_ANM || l->animationType == CHR_ANIM_ANB;
    for (CHR_MOTION& motion : l->motions->motions) {
        // The lookup upper-cases its argument: the motion keeps its name as written.
        char name[sizeof(motion.name)];
        memcpy(name, motion.name, sizeof(name));
        motion.dataIndex = keyed && name[0] ? CHR_FindMotionData(name, typeIndex, layer) : -1;
    }
}

int CHR_FindMorphKey(int frame, const CHR_MORPH_DATA* data) {
    int count = 0;
    while (count < data->frameCount - 1 && data->frames[count].frame < frame) ++count;
    return count > 0 ? count - 1 : 0;
}

float CHR_MorphKeyFactor(int k, int frame, const CHR_MORPH_DATA* data) {
    if (k < 0 || k + 1 >= data->frameCount) return 0.0f;
    float span = (float)((long long)data->frames[k + 1].frame - data->frames[k].frame);
    return span == 0 ? 0.0f : (float)((long long)frame - data->frames[k].frame) / span;
}

void CHR_BuildBoneMatrices(ZD_ENTITY* bones, const ZD_MATRIX* boneMatrices, int useBoneMatrices) {
    ZD_OBJECT* obj = bones ? bones->object : nullptr;
    if (!obj || !obj->segments || !bones->transforms) return;
    // Only the first scale key counts for bones; a bone without scale keys keeps none.
    for (int32_t s = 0; s < obj->segmentCount; ++s)
        if (obj->segments[s].scaleKeyCount > 1) obj->segments[s].scaleKeyCount = 1;
    ZD_MATRIX identity;
    ZD_MatrixIdentity(&identity);
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        ZD_SEGMENT* bone = &obj->segments[s];
        if (bone->flags & ZD_SEGMENT_HAS_PARENT) continue;
        int32_t budget = obj->segmentCount;
        CHR_BuildBoneMatrix(bones, bone, &identity, boneMatrices, useBoneMatrices, &budget);
    }
}

void CHR_SkinVertices(ZD_OBJECT* mesh, ZD_ENTITY* bones, const CHR_WEIGHTS* weights) {
    if (!mesh || !bones || !bones->object || !weights) return;
    const ZD_OBJECT* skeleton = bones->object;
    float* point = zdEngine.workPoint;
    for (int32_t i = 0; i < mesh->segmentCount; ++i) {
        int32_t record = weights->segmentCount - 1 - i;
        if (record < 0) continue;
        const CHR_WEIGHT_SEGMENT* ws = &weights->segments[record];
        ZD_SEGMENT* seg = &mesh->segments[i];
        int32_t count = ws->vertexCount < seg->vertexCount ? ws->vertexCount : seg->vertexCount;
        for (int32_t j = 0; j < count; ++j) {
            const CHR_WEIGHT_VERTEX* wv = &ws->vertices[j];
            float sum[3] = {0, 0, 0};
            for (int32_t k = 0; k < wv->influenceCount; ++k) {
                const CHR_INFLUENCE* in = &wv->influences[k];
                if (in->bone < 0 || in->bone >= skeleton->segmentCount) continue;
                point[0] = in->x;
                point[1] = in->y;
                point[2] = in->z;
                ZD_TransformWorkPoint(&skeleton->segments[in->bone].world);
                for (int a = 0; a < 3; ++a) sum[a] += point[a] * in->weight;
            }
            seg->vertices[j].x = sum[0];
            seg->vertices[j].y = sum[1];
            seg->vertices[j].z = sum[2];
        }
    }
}
