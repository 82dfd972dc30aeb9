// The first frames that draw a model: the engine started on the software device of a small
// window, and an object placed, posed and drawn in each pipeline. The model fuzz harnesses and
// the benchmark of hostile files run what a file gives through them, as the editors would.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/object.h"

// Once per process, before anything else is allocated through the memory tracker (start-up
// restarts it): the engine started on the software device of a window of width x height, the
// renderer registered, the hardware pipeline on (so that objects read get their hardware data)
// and a camera of its own, kept out of the engine's list.
void StartFirstFrames(int width, int height);
// Places an entity of the object, poses it at a few frames (before, inside and past its keys),
// aims the camera at it as posed (from before it, a little above and to the side, near enough
// that it fills about half the view), draws a frame of it in each pipeline and frees it. False
// when no entity could be made.
bool DrawFirstFrames(ZD_OBJECT* obj);
// What the first frames reached, added up over every call since the process started, by
// pipeline (0 software, 1 hardware): a harness shows with it that its inputs run the drawing it
// checks.
struct FirstFramesReach {
    int64_t frames[2];
    int64_t pixelsDrawn[2]; // changed from the colour each frame's back buffer was cleared to
};
const FirstFramesReach& FirstFramesReached();
// What no first frame reached so far: "" when frames of both pipelines drew pixels, else what
// they missed.
std::string FirstFramesMissed();
