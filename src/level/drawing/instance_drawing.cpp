// Instance update and drawing.
#include "level/drawing/instance_drawing.h"

#include <cmath>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_render.h"
#include "chars/character.h"
#include "engine/core/driver_table.h"
#include "engine/core/render_state.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/scene/tnl_data.h"
#include "level/environment/environment.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/object_drawing.h"
#include "render/tnl_drawing.h"
#include "render/tnl_object.h"
#include "render/triangle_submission.h"

namespace {

bool EditorMode() {
    return terrainEngineConfig.editorMode == TERRAIN_EDITOR_MODE;
}

// The first layer entity of a character, or null.
ZD_ENTITY* FirstLayer(const CHR_CHARACTER* character) {
    return character && character->layerEntities ? character->layerEntities[0] : nullptr;
}

float CameraDistance(const float position[3]) {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    // With no current camera the distance is 0, so level-of-detail choices then rest on the
    // instance's bias alone.
    if (!camera) return 0.0f;
    return zdMath.ZD_Distance3D(position[0], position[1], position[2], camera->position[0],
                                camera->position[1], camera->position[2]);
}

// Advances a mesh instance: its spin and, when animated, its key frame. The frame keeps its
// fraction, so that a speed below one frame per update still plays.
void UpdateMeshInstance(OBJECT_INSTANCE* instance, int32_t ticks) {
    ZD_ENTITY* e = instance->meshEntity;
    const float* spin = instance->spin;
    // Spin is applied only when some axis is nonzero, as ticks times the spin on each axis. The
    // instance's rotation is then copied back from the entity so that the two agree.
    if (spin[0] != 0 || spin[1] != 0 || spin[2] != 0) {
        ZD_RotateEntity(e, (float)ticks * spin[0], (float)ticks * spin[1], (float)ticks * spin[2]);
        for (int k = 0; k < 3; ++k) instance->rotation[k] = e->angles[k];
    }
    const OBJECT_TYPE* type = instance->type;
    const ZD_OBJECT* mesh = type ? type->lodMeshes[0] : nullptr;
    // The frame is left alone when the instance is not animated, when there is no LOD-0 mesh, or
    // when that mesh has no key frame past 0.
    if (!(instance->flags & OBJECT_ANIMATE) || !mesh || mesh->lastKeyFrame <= 0) return;
    const double count = mesh->lastKeyFrame;
    // The new position is the whole frame plus its fraction plus ticks times speed. For example,
    // frame 3, fraction 0.5, 2 ticks and speed 0.4 give 4.3.
    double position = instance->frame + (double)instance->frameFraction +
                      (double)ticks * (double)instance->animationSpeed;
    // A non-finite result, such as one from a non-finite speed, starts the animation again at
    // frame 0.
    if (!std::isfinite(position)) position = 0;
    // Positions wrap by lastKeyFrame. With lastKeyFrame 10, 11.5 becomes 1.5, and -0.5 becomes
    // -0.5 from fmod, plus 10, giving 9.5.
    if (position >= count || position < 0) {
        position = std::fmod(position, count);
        if (position < 0) position += count;
    }
    instance->frame = (int32_t)position;
    // Only the remainder below one frame is kept. So 4.3 stores frame 4 and a fraction of about
    // 0.3, and the next update adds onto it.
    instance->frameFraction = (float)(position - instance->frame);
    ZD_SetEntityFrame(e, instance->frame);
}

void DrawCharacterInstance(OBJECT_INSTANCE* instance, float range) {
    CHR_CHARACTER* c = instance->character;
    // The character is moved to its wrapped copy first, so that the range test and the drawing
    // both use the moved position.
    WrapCharacterNearCamera(c);
    UpdateInRangeFlag(instance, FirstLayer(c), range);
    if (objectDisplayMode == DISPLAY_MESHES) {
        FollowInstanceTransformFlag(instance);
        const bool inRange = (instance->flags & OBJECT_IN_RANGE) != 0;
        // Time was already advanced in UpdateInstances, so this call gives zero ticks. updatePose
        // is 1 only for a character in range.
        c->updatePose = inRange ? 1 : 0;
        CHR_AnimateCharacter(c, 0);
        if (inRange) {
            CHR_DrawCharacter(c);
            // The on-screen flag comes from the segments that this draw's transform flagged
            // visible.
            SetInstanceOnScreen(instance, HasFlaggedSegment(instance));
        } else {
            SetInstanceOnScreen(instance, 0);
        }
    } else if (objectDisplayMode == DISPLAY_ICONS && EditorMode()) {
        // In icon mode a character's icon is shown only in the editor.
        DrawInstanceIcon(instance, instance->type->iconEntity);
    }
}

void DrawMeshInstance(OBJECT_INSTANCE* instance, float range) {
    ZD_ENTITY* e = instance->meshEntity;
    OBJECT_TYPE* type = instance->type;
    // An instance with neither a mesh entity nor a type icon draws nothing, and its flags are left
    // as they were.
    if (!e && !type->iconEntity) return;
    // The collision cylinder is drawn whenever the switch is on, whatever the display mode.
    if (collisionWireframes) DrawCollisionCylinder(instance);
    if (objectDisplayMode == DISPLAY_MESHES && e) {
        FollowInstanceTransformFlag(instance);
        WrapEntityNearCamera(e);
        UpdateInRangeFlag(instance, e, range);
        // An instance out of range is not transformed or drawn, and it is marked off screen.
        if (!(instance->flags & OBJECT_IN_RANGE)) {
            SetInstanceOnScreen(instance, 0);
            return;
        }
        // For dynamic LOD the factor comes from the distance, and the entity's LOD is rebuilt only
        // when its stored factor differs from the new one. Otherwise the shared render-state
        // factor, which an earlier dynamic instance may have lowered, goes back to 1, and a mesh
        // is chosen by distance.
        if (instance->lodMode == LOD_DYNAMIC) {
            SetDynamicLodFactor(instance);
            if (e->lodFactor != zdRenderState.lodFactor) ZD_UpdateEntityLOD(e, 0);
        } else {
            zdRenderState.lodFactor = 1.0f;
            SelectInstanceLod(instance, CameraDistance(e->position));
        }
        ZD_TransformEntity(e);
        ZD_DrawEntity(e);
        SetInstanceOnScreen(instance, HasFlaggedSegment(instance));
    } else if (objectDisplayMode == DISPLAY_MESHES && !e && EditorMode()) {
        DrawInstanceIcon(instance, type->iconEntity);
    } else if (objectDisplayMode == DISPLAY_ICONS && type->iconEntity) {
        DrawInstanceIcon(instance, type->iconEntity);
    }
}

} // namespace

void FollowInstanceTransformFlag(const OBJECT_INSTANCE* instance) {
    const int32_t mode = (instance->flags & OBJECT_HARDWARE_TNL) ? 1 : 0;
    if (zdRenderState.transformMode != mode) ZD_SetTransformMode(mode);
}

void SetInstanceOnScreen(OBJECT_INSTANCE* instance, int visible) {
    if (visible)
        instance->flags |= OBJECT_ON_SCREEN;
    else
        instance->flags &= (uint16_t)~OBJECT_ON_SCREEN;
}

// The icon entity belongs to the type and is shared by all of its instances, so it is moved to
// this instance before each transform.
void DrawInstanceIcon(OBJECT_INSTANCE* instance, ZD_ENTITY* icon) {
    if (!icon) return;
    ZD_SetEntityPosition(icon, instance->position[0], instance->position[1], instance->position[2]);
    ZD_TransformEntity(icon);
    ZD_DrawEntity(icon);
    SetInstanceOnScreen(instance, EntityHasFlaggedSegment(icon));
}

void UpdateInstances(OBJECT_INSTANCE* head, int32_t ticks) {
    // The BSP shader stages animate by the level's time.
    AdvanceBspClock(ticks);
    // The link that leads to the instance being updated, so that its removal needs no walk from
    // the head; found again by a walk only after a callback removed instances, one of which may
    // have held it.
    OBJECT_INSTANCE** link = head == instanceList ? &instanceList : nullptr;
    for (OBJECT_INSTANCE* instance = head; instance;) {
        // The removal counter is read before the callbacks, which may remove instances from the
        // list.
        const uint64_t removals = InstanceRemovals();
        OBJECT_TYPE* type = instance->type;
        if (type && (type->callbacks.mask & CALLBACK_UPDATE) && type->callbacks.OnInstanceUpdate)
            type->callbacks.OnInstanceUpdate(instance, ticks);
        if (CHR_CHARACTER* c = instance->character) {
            c->updatePose = 1;
            // In the editor a character whose motion has ended starts again with motion 0.
            if (EditorMode() && c->motion == CHR_MOTION_ENDED) CHR_SetMotion(c, 0);
            CHR_AnimateCharacter(c, ticks);
        } else if (instance->meshEntity) {
            UpdateMeshInstance(instance, ticks);
        }
        // A changed counter means the list changed while the link was held, so the link can no
        // longer be trusted.
        if (InstanceRemovals() != removals) link = nullptr;
        // The next instance is read before this one is unlinked.
        OBJECT_INSTANCE* next = instance->next;
        if (instance->flags & OBJECT_REMOVE) {
            if (!link || *link != instance) link = FindInstanceLink(instance);
            RemoveLinkedInstance(link);
        } else if (link) {
            // The link moves on only while it is being tracked; a removed instance leaves it
            // pointing at the same slot, which now holds the next instance.
            link = &instance->next;
        }
        instance = next;
    }
}

void DrawBspInstance(OBJECT_INSTANCE* instance) {
    BSP_ENTITY* e = instance->bspEntity;
    if (!e) return;
    WrapPointNearCamera(e->position);
    if (objectDisplayMode == DISPLAY_MESHES) {
        FollowInstanceTransformFlag(instance);
        bspEngine.visibleCount = 0;
        RenderBspEntity(e);
        // A model has no segments to flag: it is on screen when the walk listed a face of it.
        SetInstanceOnScreen(instance, bspEngine.visibleCount > 0);
        if (e->inside && !e->skySeen) levelOutdoors = 0;
    } else if (objectDisplayMode == DISPLAY_ICONS &&
               terrainEngineConfig.editorMode == TERRAIN_EDITOR_MODE && instance->type &&
               instance->type->iconEntity) {
        ZD_SetTransformMode(0);
        DrawInstanceIcon(instance, instance->type->iconEntity);
    }
}

void DrawInstances(OBJECT_INSTANCE* head) {
    // The range applies on x and on z separately. For example, a radius of 8 with a tile scale of
    // 64 gives 512 units each way.
    const float range = (float)levelSettings.visibilityRadius * (float)levelSettings.tileScale;
    // The visibility-class test uses the outdoors state of the previous frame, because the flag is
    // set to 1 here and BSP instances drawn in this pass may clear it.
    const int32_t wasOutdoors = levelOutdoors;
    levelOutdoors = 1;
    const int32_t savedMode = zdRenderState.transformMode;
    // The render callbacks look the instances they link to up by name.
    BeginInstanceWalk();
    for (OBJECT_INSTANCE* instance = head; instance; instance = instance->next) {
        // The editor shows every instance, whatever its visibility class.
        if (!EditorMode() &&
            !(instance->visibilityClass & (wasOutdoors ? VISIBLE_OUTDOORS : VISIBLE_INDOORS)))
            continue;
        OBJECT_TYPE* type = instance->type;
        if (!type) continue;
        if ((type->callbacks.mask & CALLBACK_RENDER) && type->callbacks.OnInstanceRender)
            type->callbacks.OnInstanceRender(instance);
        const bool selected = (instance->flags & OBJECT_SELECTED) != 0;
        if (selected) {
            // Deferred triangles of earlier instances are drawn before the fog turns red, so they
            // keep the level fog.
            ZD_FlushDeferred();
            SetHighlightFog(1);
        } else {
            SetHighlightFog(0);
        }
        if (instance->character)
            DrawCharacterInstance(instance, range);
        else if (instance->bspEntity)
            DrawBspInstance(instance);
        else
            DrawMeshInstance(instance, range);
        // The instance's deferred triangles are drawn while its fog still holds.
        if (selected) ZD_FlushDeferred();
    }
    EndInstanceWalk();
    SetHighlightFog(0);
    // The caller's transform mode is restored, since each instance may have switched it.
    ZD_SetTransformMode(savedMode);
}

void SelectInstanceLod(OBJECT_INSTANCE* instance, float d) {
    OBJECT_TYPE* type = instance ? instance->type : nullptr;
    if (!type) return;
    // The index counts the thresholds the biased distance passes where the next LOD mesh exists.
    // With thresholds 100, 200, 400 and 800, a bias of 0, d = 250 and every mesh present, the
    // index is 2.
    const float a = d + instance->lodBias;
    int index = 0;
    for (int i = 0; i < 4; ++i)
        if (a > lodDistances[i] && type->lodMeshes[i + 1]) ++index;
    ZD_OBJECT* mesh = type->lodMeshes[index];
    ZD_ENTITY* e = instance->meshEntity;
    // The switch happens only when LodMeshFits accepts the new mesh for the entity's current
    // object.
    if (e && mesh && LodMeshFits(e->object, mesh)) SwitchEntityObject(e, mesh);
}

float SetDynamicLodFactor(OBJECT_INSTANCE* instance) {
    const ZD_ENTITY* e = instance ? instance->meshEntity : nullptr;
    const float g = (e ? CameraDistance(e->position) : 0.0f) + (instance ? instance->lodBias : 0);
    const float first = lodDistances[0], fourth = lodDistances[3];
    float value;
    if (g < first) {
        value = 1.0f;
    } else if (g > fourth) {
        value = 0.01f;
    } else {
        // Equal first and fourth distances leave no band between them to divide.
        float r = fourth > first ? (g - first) / (fourth - first) : 0.99f;
        if (r < 0) r = 0;
        if (r > 0.99f) r = 0.99f;
        value = 1.0f - r;
    }
    // The value is rounded down to a step of 0.05. For example, 0.925 gives (int)92.5 = 92, then
    // 92 / 5 = 18, times 0.05 = 0.9. A value of 0.01 rounds to 0, which is raised back to 0.01.
    float factor = (float)((int)(value * 100) / 5) * 0.05f;
    if (factor < 0.01f) factor = 0.01f;
    zdRenderState.lodFactor = factor;
    return factor;
}

void UpdateInRangeFlag(OBJECT_INSTANCE* instance, ZD_ENTITY* entity, float range) {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!instance) return;
    // The test is a square around the camera and ignores height. With no entity or no camera, the
    // flag is cleared.
    if (entity && camera && std::fabs(entity->position[0] - camera->position[0]) < range &&
        std::fabs(entity->position[2] - camera->position[2]) < range)
        instance->flags |= OBJECT_IN_RANGE;
    else
        instance->flags &= (uint16_t)~OBJECT_IN_RANGE;
}

int EntityHasFlaggedSegment(ZD_ENTITY* entity) {
    const ZD_OBJECT* object = entity ? entity->object : nullptr;
    if (!object || !object->segments) return 0;
    for (int32_t s = 0; s < object->segmentCount; ++s)
        if (object->segments[s].flags & ZD_SEGMENT_VISIBLE) return 1;
    return 0;
}

int HasFlaggedSegment(OBJECT_INSTANCE* instance) {
    if (!instance) return 0;
    if (instance->character) return EntityHasFlaggedSegment(FirstLayer(instance->character));
    return EntityHasFlaggedSegment(instance->meshEntity);
}

void DrawCollisionCylinder(OBJECT_INSTANCE* instance) {
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(0, 255, 255));
    const float* p = instance->position;
    const float r = instance->collisionRadius;
    const float bottom = p[1] + instance->collisionBottom, top = p[1] + instance->collisionTop;
    float angle = 0;
    // Sixteen steps of 0.392675 radians add up to 6.2828. Each step draws a bottom edge, a top
    // edge and one vertical line.
    for (int step = 0; step < 16; ++step) {
        const float next = angle + 0.392675f;
        const float x0 = p[0] + r * std::cos(angle), z0 = p[2] + r * std::sin(angle);
        const float x1 = p[0] + r * std::cos(next), z1 = p[2] + r * std::sin(next);
        const float a[3] = {x0, bottom, z0}, b[3] = {x1, bottom, z1};
        const float c[3] = {x0, top, z0}, d[3] = {x1, top, z1};
        ZDGFX_Draw3DLine(a, b);
        ZDGFX_Draw3DLine(c, d);
        ZDGFX_Draw3DLine(a, c);
        angle = next;
    }
}

void SetHighlightFog(int32_t on) {
    // A state of -5 matches no argument, so the next call always applies its fog.
    if (on == highlightFogState) return;
    highlightFogState = on;
    if (on != 1) {
        RestoreLevelFog();
        return;
    }
    // Without a driver fog-colour entry the state is still recorded as 1, but no red fog is set.
    if (!zdDriver.ZD_SetFogColor) return;
    zdDriver.ZD_SetFogColor((uint32_t)zdDriver.ZDGFX_MakeColor(255, 0, 0));
    zdDriver.ZD_SetFogRange(0.0f, 1.0f);
    zdDriver.ZD_EnableFog(1);
}

void WrapEntityNearCamera(ZD_ENTITY* entity) {
    if (entity) WrapPointNearCamera(entity->position);
}

void WrapCharacterNearCamera(CHR_CHARACTER* character) {
    ZD_ENTITY* first = FirstLayer(character);
    if (!first) return;
    float point[3] = {first->position[0], first->position[1], first->position[2]};
    WrapPointNearCamera(point);
    // Only a shift on x or z is applied, and it moves the whole character by the difference rather
    // than the layer alone.
    if (point[0] != first->position[0] || point[2] != first->position[2])
        CHR_MoveCharacter(character, point[0] - first->position[0], 0,
                          point[2] - first->position[2]);
}

void SwitchEntityObject(ZD_ENTITY* entity, ZD_OBJECT* object) {
    if (!entity || !object || entity->object == object) return;
    // The entity's own index buffers belong to the groups of the object it drew.
    if (entity->indexSets[0]) ZD_FreeEntityTnl(entity);
    entity->object = object;
    // New buffers are made only when the new object has hardware groups with a collapse map.
    // Otherwise the entity is left without buffers of its own.
    if (object->tnl && object->segmentCount > 0 && object->tnl[0].collapseMap) {
        ZD_CreateEntityTnl(entity);
        ZD_UpdateEntityLOD(entity, 0);
    }
}
