// One frame of the level view: the scroll of water, clouds and float wave, the optional
// reflection pass into the reflective water's target, and the scene (sky or fog, terrain,
// instances, link lines, particles, water), then the lens flare and the end of the scene.
#pragma once

#include <cstdint>

#include "engine/math/math_types.h"
#include "platform/win32/win_types.h"

struct OBJECT_INSTANCE;
struct ZD_LIGHT_SET;

// The projection of the reflection texture, kept between frames.
extern ZD_MATRIX& reflectionProjection;
// The scene's light set (the editor's sun); light 0 follows the camera. Null for none.
extern ZD_LIGHT_SET*& levelSceneLights;

// Draws the whole frame and ends the scene.
void RenderLevelFrame(int32_t ticks);
// Draws the scene into the current target; used by the reflection pass and the main pass.
void RenderLevelScene(int32_t ticks);
// The mirrored scene into the reflective water's target.
void RenderWaterReflection();
// A frame draws every event link line while there are at most ALL_EVENT_LINK_LINES, so that an
// ordinary level shows all its links. Instances that all fire and answer one name make a line for
// each pair, millions that would bury the view and stall the frame: beyond that count a frame
// draws the first MAX_EVENT_LINK_LINES.
#define ALL_EVENT_LINK_LINES 4096
#define MAX_EVENT_LINK_LINES 1024
// The editor's white lines from each instance's event name to the instances tagged with it, in
// list order, bounded as above.
void DrawEventLinks(OBJECT_INSTANCE* head);
// Projection builders (row vectors, translation in row 4) and the reflection texture transform.
void BuildOffCenterProjection(ZD_MATRIX* m, float left, float right, float top, float bottom,
                              float nearZ, float farZ);
HRESULT BuildReflectionProjection(ZD_MATRIX* m, float fov, float aspect, float nearZ, float farZ,
                                  float xOffset, float yOffset, float width, float height);
void SetReflectionTextureTransform();
// Whether the reflection pass runs this frame.
bool ReflectiveWaterActive();
