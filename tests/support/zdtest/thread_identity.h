// Frames drawn with one raster thread and with several, compared bit for bit: the software
// device shares a frame's tiles out among its threads, and however many there are the frame
// must be the one a single thread draws.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

// A finished frame as the device left it: its colour and, where there is one, its depth.
struct DrawnFrame {
    std::vector<DWORD> colour;
    std::vector<float> depth;
    int width = 0, height = 0;
};

// Reads the device's back buffer and depth buffer after the queued drawing is done.
DrawnFrame ReadDrawnFrame(IDirect3DDevice8* device);

// Sets 1, 2, 4 and 13 raster threads in turn (the device's choice again after) and calls `draw`
// for each, which builds the scene anew, draws a few frames in which it moves and returns them.
// Every frame must be bit for bit the one a single thread drew, in colour and depth. Writes the
// single thread's frames as PNG files named for the running test and `tag`, and returns them
// for the test to check that the scene was really drawn.
std::vector<DrawnFrame>
ExpectSameOnAnyNumberOfThreads(const std::function<std::vector<DrawnFrame>()>& draw,
                               const std::string& tag = "");

// The number of distinct colours of a frame: a blank or flat frame has one or two.
int DistinctColours(const DrawnFrame& frame);
