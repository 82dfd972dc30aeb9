// 2D drawing on the 2D target: colours and the clip rectangle, filled rectangles and clears
// through the device, lines, bitmap text, blocks and bitmaps written into the locked target, and
// textures drawn as screen rectangles.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

struct ZD_VIEWPORT;

// How a packed colour becomes a pixel of the back buffer: per component the mask (shifted down),
// the bit position in the pixel, and how many low bits of an 8-bit value are dropped.
struct ZD_PIXEL_FORMAT {
    uint32_t redMask;
    int redShift;
    int redLoss;
    uint32_t greenMask;
    int greenShift;
    int greenLoss;
    uint32_t blueMask;
    int blueShift;
    int blueLoss;
};

extern ZD_PIXEL_FORMAT zdPixelFormat;

// Reads the pixel format of a surface (the back buffer after device creation). Returns 1.
int ZDGFX_ReadPixelFormat(IDirect3DSurface8* surface);
// The pixel value of a packed colour 0xRRGGBBAA in the back buffer's format.
uint32_t ZD_PixelValue(uint32_t colour);
// The device colour (ARGB, alpha 255) of a packed colour.
D3DCOLOR ZD_DeviceColour(uint32_t colour);

// Slot 4: the clip rectangle, each value taken as a 16-bit signed number.
void ZDGFX_SetClipRect(int left, int top, int right, int bottom);
// Slot 5: the colour of rectangles, lines and clears.
void ZDGFX_SetColor(int colour);
// Slot 6: a filled rectangle (corners in any order), cut to the clip rectangle.
void ZDGFX_FillRect(int x1, int y1, int x2, int y2);
// Slot 7: a one-pixel outline.
void ZDGFX_Rectangle(int x1, int y1, int x2, int y2);
// Slot 8: a line, written into the target (which it locks itself).
void ZDGFX_Line(int x1, int y1, int x2, int y2);
// Slots 9 and 10: vertical and horizontal lines as one-pixel rectangles.
void ZDGFX_VLine(int x, int y1, int y2);
void ZDGFX_HLine(int x1, int x2, int y);
// Slot 11: text in a bitmap font (null: the built-in one), in the text colour and mode.
void ZDGFX_OutText(int x, int y, const uint8_t* font, const char* text);
// One character into the locked target; returns the glyph's width (0 for codes above 127).
int ZDGFX_DrawChar(int character, int x, int y, const uint8_t* font);
// Slot 12: the packed colour 0xRRGGBBFF.
int ZDGFX_MakeColor(int red, int green, int blue);
// Slot 13: a new image surface holding a rectangle of the target, or null.
IDirect3DSurface8* ZDGFX_GetBlock(int x1, int y1, int x2, int y2);
// Slot 14: copies a whole surface to (x, y) of the target; the two middle ints are not used.
void ZDGFX_PutBlock(int x, int y, int, int, IDirect3DSurface8* surface);
// Slot 15: an 8-bit surface through a 6-bit palette into the locked target.
void ZDGFX_PutPaletteBlock(int x, int y, IDirect3DSurface8* surface, const uint8_t* palette,
                           int transparent);
// Slot 16: 4-byte RGB pixels into the locked target; the result carries nothing.
int ZDGFX_PutBitmap(int x, int y, const uint8_t* pixels, int width, int height, int transparent);
// Slots 17 to 19: clear the whole back buffer, a viewport, or selected buffers of a viewport
// (flags: 1 depth, 2 colour, 4 stencil). A failed clear is fatal.
void ZDGFX_ClearScreen();
void ZDGFX_ClearViewport(const ZD_VIEWPORT* viewport);
void ZDGFX_ClearViewportFlags(const ZD_VIEWPORT* viewport, int flags);
// Slots 28 and 29: a texture of the table at its own size, or stretched over a rectangle.
void ZDGFX_DrawTexture(int x, int y, int texture, int);
void ZDGFX_DrawTextureRect(int x1, int y1, int x2, int y2, int texture, int);
// The text colour and mode (0 foreground only, 1 background only, 2 both).
void ZDGFX_SetTextColor(int colour);
void ZDGFX_SetTextMode(int mode);

// The built-in bitmap font and its size in bytes.
extern const uint8_t* const zdBuiltinFont;
extern const int zdBuiltinFontSize;
