// Pictures of the control bar that more than one program shows: the tool bars' strip and band
// background, and the glyphs of the drag modes and of playback, each drawn into the 32 x 32 cell
// at the canvas's origin.
#pragma once

#include <span>

#include "shell/image_canvas.h"

// The side of a tool-bar image.
#define TOOL_IMAGE_SIZE 32
// The grey a tool bar shows as its own face (transparent).
#define TOOL_FACE_GREY Argb(192, 192, 192)

// One image of a tool bar: a drawing into a 32 x 32 cell in a colour; none for a separator's
// place.
struct TOOL_IMAGE {
    void (*draw)(ImageCanvas& canvas, DWORD colour);
    DWORD colour;
};

// The strip of a tool bar's images side by side, in order, on the tool bars' face grey.
ImageCanvas DrawToolStrip(std::span<const TOOL_IMAGE> images);
// A tile of a band background: a soft vertical shade from `light` to `dark`.
ImageCanvas MakeBandBackground(DWORD light, DWORD dark);

// Arrows in four directions: the drag moves things.
void DrawMoveGlyph(ImageCanvas& canvas, DWORD colour);
// A ring with an arrow head: the drag turns things.
void DrawRotateGlyph(ImageCanvas& canvas, DWORD colour);
void DrawPlayGlyph(ImageCanvas& canvas, DWORD colour);
void DrawPauseGlyph(ImageCanvas& canvas, DWORD colour);
void DrawStopGlyph(ImageCanvas& canvas, DWORD colour);
// A bar and a triangle pointing left / a triangle pointing right and a bar.
void DrawPreviousFrameGlyph(ImageCanvas& canvas, DWORD colour);
void DrawNextFrameGlyph(ImageCanvas& canvas, DWORD colour);
