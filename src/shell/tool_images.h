// Pictures of the control bar that more than one program shows: the tool bars' strip and band
// background, and the glyphs of the drag modes and of playback, each drawn into the 32 x 32 cell
// at the canvas's origin.
#pragma once

#include "shell/image_canvas.h"

// The side of a tool-bar image.
#define TOOL_IMAGE_SIZE 32
// The grey a tool bar shows as its own face (transparent).
#define TOOL_FACE_GREY Argb(192, 192, 192)

// A strip of `count` tool-bar images side by side, all of the tool bars' face grey.
ImageCanvas MakeToolStrip(int count);
// Moves the canvas's origin to image `index` of a strip.
void SelectToolImage(ImageCanvas& strip, int index);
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
