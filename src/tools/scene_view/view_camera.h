// The view camera of the object and character editors with its head light: made at start-up,
// placed in front of the current instance, its near plane fitted to what is placed, its aspect
// fitted to the view, the light following it; and the current instance put back at the origin.
#pragma once

struct ZD_CAMERA;
struct ZD_ENTITY;

// The user camera's near distance at the start.
constexpr float kUserCameraNear = 10.0f;

// The radius of the entity's object as drawn at its current frame (the largest half-extent of
// the box of its drawn vertices): after the key-frame transforms of its segments, which the
// object's box does not include.
float DrawnRadius(ZD_ENTITY* entity);
// The centre and the drawn radius of the current instance (a character counts as 50 units
// round); false when the current instance slot holds nothing.
bool ViewedModelExtent(float centre[3], float* radius);
// Places the user camera in front of the current instance, ten drawn radii away.
void ResetCamera();
// ResetCamera, aimed at the origin with its angles and roll 0: the Reset Camera command, and the
// view of a file just opened or built.
void ResetViewCamera();
// The user camera's near distance: kUserCameraNear, or less when a placed model is smaller, so
// that a model a unit or so across, with the camera at ten times its radius, is not cut away
// whole by the near plane.
void FitUserCameraNear();
// The camera shows the presented view in its proportions (its width over its height).
void FitCameraToView(ZD_CAMERA* camera);
// The Reset Object command: the current instance back at the origin, unturned, without spin.
void ResetCurrentObject();

// Start-up: the user camera looking at the origin in angle mode, made current; the engine's
// active-light table and the head light, a white directional light.
void CreateViewCameraAndLights();
// Each frame: the active-light table emptied and the head light at the camera, transformed.
void PlaceHeadLight();
// Shutdown: the head light, the active-light table and the user camera are freed.
void FreeViewCameraAndLights();
