// The first frames of a BSP model: its package written beside the room's shader scripts and one
// lightmap, and the loaded model drawn with a light and traced as the terrain editor would. The
// BSP fuzz harnesses and the benchmark of hostile files run what a file gives through them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BSP_MODEL;

// Writes the package at path: BSP.DAT, SHADERS.DAT (when not empty) and the 128 x 128 lightmap
// "rmlm0.tga", stored in run-length packets so that the package stays small.
void WriteBspFirstFramesPackage(const char* path, const std::vector<uint8_t>& bspData,
                                const std::vector<uint8_t>& shaders);
// Draws two frames of the model from the middle of its root box with one light, and traces three
// segments across the box. False when a frame listed a face outside the model or a trace gave an
// unknown result or more brushes than the model has.
bool DrawBspFirstFrames(BSP_MODEL* model);
// What the first frames reached, added up over every call since the process started: a
// harness shows with it that its inputs run the drawing and lighting it checks.
struct BspFirstFramesReach {
    int64_t frames;
    int64_t facesListed;         // by the frames' walks of the tree
    int64_t pixelsDrawn;         // changed from the colour each frame's back buffer was cleared to
    int64_t lightmapsBrightened; // decoded and lit, texels changed, by a frame after the first
};
const BspFirstFramesReach& BspFirstFramesReached();
// What no first frame reached so far: "" when frames drew pixels of faces and a light
// brightened a lightmap, else what they missed.
std::string BspFirstFramesMissed();
// The engine device's back buffer as ARGB pixels once its queued drawing is done; empty when it
// cannot be read. The harnesses on this device count with it what their frames drew.
std::vector<uint32_t> EngineBackBufferPixels();
// The bytes of the model's vertex and index buffers, which the device holds outside the memory
// tracker.
long long BspModelDeviceBytes(const BSP_MODEL* model);
