// Pictures drawn in code for the programs' icons and bitmaps. A shape is an inside test in pixel
// coordinates; each pixel is covered by 4 x 4 samples, so edges stay smooth at 32 x 32 pixels.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/win32/win_types.h"

// A colour as the resource tables store it: A8R8G8B8.
constexpr DWORD Argb(int red, int green, int blue, int alpha = 255) {
    return (DWORD)alpha << 24 | (DWORD)red << 16 | (DWORD)green << 8 | (DWORD)blue;
}

struct ImageCanvas {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels; // rows top to bottom
    // Where (0, 0) of the drawings lies: moved to draw one cell of a strip.
    float originX = 0.0f;
    float originY = 0.0f;
};

struct CanvasPoint {
    float x;
    float y;
};

// A canvas filled with one colour (alpha 0 for an icon's clear background).
ImageCanvas MakeImageCanvas(int width, int height, DWORD fill);
// Blends a colour over every pixel whose samples fall inside the shape, in proportion to the
// samples inside; only the pixels of the bounds (drawing coordinates) are looked at.
void FillShape(ImageCanvas& canvas, DWORD colour, float left, float top, float right, float bottom,
               const std::function<bool(float x, float y)>& inside);
void FillRect(ImageCanvas& canvas, DWORD colour, float left, float top, float right, float bottom);
void FillRoundRect(ImageCanvas& canvas, DWORD colour, float left, float top, float right,
                   float bottom, float radius);
void FillCircle(ImageCanvas& canvas, DWORD colour, float x, float y, float radius);
// The band between two radii, between two angles (degrees, counter-clockwise from +x with y
// downwards; a full ring when they are 0 and 360).
void FillRing(ImageCanvas& canvas, DWORD colour, float x, float y, float inner, float outer,
              float fromDegrees = 0.0f, float toDegrees = 360.0f);
// A polygon by its corners, filled by the even-odd rule.
void FillPolygon(ImageCanvas& canvas, DWORD colour, std::initializer_list<CanvasPoint> corners);
void DrawLine(ImageCanvas& canvas, DWORD colour, float x1, float y1, float x2, float y2,
              float width);
// Lines through the points in turn, back to the first when `closed`.
void DrawPolyline(ImageCanvas& canvas, DWORD colour, float width,
                  std::initializer_list<CanvasPoint> points, bool closed);
// A rectangle shaded from one colour at the top to another at the bottom.
void FillVerticalGradient(ImageCanvas& canvas, DWORD top, DWORD bottom, float left, float topY,
                          float right, float bottomY);
