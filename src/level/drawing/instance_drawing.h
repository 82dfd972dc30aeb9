// Every frame the placed objects of the level are advanced and drawn: callbacks, characters,
// spinning and animated meshes, removal; then per instance its character, BSP entity, mesh
// (with its level of detail) or icon by the object display mode, selected instances in a red
// highlight fog, everything kept near the camera on the wrap-around terrain.
#pragma once

#include <cstdint>

struct OBJECT_INSTANCE;
struct ZD_ENTITY;
struct ZD_OBJECT;
struct CHR_CHARACTER;

// The instance drawing's state.
extern int32_t& collisionWireframes; // the editor's View Collision Wireframes switch
extern float (&lodDistances)[4];     // set by the editor's level-of-detail dialog; not saved
extern int32_t& highlightFogState;   // the last value given to SetHighlightFog; -5 applies anew

// Advances every instance of the list by the ticks, and the clock of the BSP shaders; instances
// flagged for removal go.
void UpdateInstances(OBJECT_INSTANCE* head, int32_t ticks);
// Draws every instance of the list that the display mode and its visibility class show.
void DrawInstances(OBJECT_INSTANCE* head);
// Makes the instance's mesh entity draw the LOD mesh its distance d from the camera chooses.
void SelectInstanceLod(OBJECT_INSTANCE* instance, float d);
// The engine's level-of-detail factor for a dynamic-LOD instance, from its distance; returned
// and stored in the render state.
float SetDynamicLodFactor(OBJECT_INSTANCE* instance);
// Sets or clears the instance's in-range flag by the entity's distance from the camera along x
// and z.
void UpdateInRangeFlag(OBJECT_INSTANCE* instance, ZD_ENTITY* entity, float range);
// 1 when a segment of the instance's mesh (or its character's first layer) was visible in its
// last transform.
int HasFlaggedSegment(OBJECT_INSTANCE* instance);
// The same for one entity.
int EntityHasFlaggedSegment(ZD_ENTITY* entity);
// The instance's collision cylinder in cyan lines.
void DrawCollisionCylinder(OBJECT_INSTANCE* instance);
// 1: the red highlight fog; anything else: the level fog. Nothing when the state is the same.
void SetHighlightFog(int32_t on);
// The transform mode follows the instance's hardware-transform flag; set only when it differs.
void FollowInstanceTransformFlag(const OBJECT_INSTANCE* instance);
// Sets or clears the instance's on-screen flag.
void SetInstanceOnScreen(OBJECT_INSTANCE* instance, int visible);
// Draws an instance that has a BSP entity by the display mode: the model with its visible faces
// (the on-screen flag tells whether a face of it was in view), or the type's icon in the
// editor. The outdoors flag is cleared when the camera is inside a BSP object that does not see
// the sky.
void DrawBspInstance(OBJECT_INSTANCE* instance);
// The type's icon drawn at the instance's position; the on-screen flag from what was drawn.
void DrawInstanceIcon(OBJECT_INSTANCE* instance, ZD_ENTITY* icon);
// Keep an entity or a character within half a terrain period of the camera.
void WrapEntityNearCamera(ZD_ENTITY* entity);
void WrapCharacterNearCamera(CHR_CHARACTER* character);
// Makes an entity draw another object of the same segment layout.
void SwitchEntityObject(ZD_ENTITY* entity, ZD_OBJECT* object);
