// The first frames that draw a model: the engine started on the software device of a small
// window, and an object placed, posed and drawn in each pipeline. The model fuzz harnesses and
// the benchmark of hostile files run what a file gives through them, as the editors would.
#pragma once

#include "engine/scene/object.h"

// Once per process, before anything else is allocated through the memory tracker (start-up
// restarts it): the engine started on the software device of a window of width x height, the
// renderer registered, the hardware pipeline on (so that objects read get their hardware data)
// and a camera of its own, kept out of the engine's list, looking down +z.
void StartFirstFrames(int width, int height);
// Places an entity of the object in front of the camera, poses it at a few frames (before,
// inside and past its keys), draws a frame of it in each pipeline and frees it. False when no
// entity could be made.
bool DrawFirstFrames(ZD_OBJECT* obj);
