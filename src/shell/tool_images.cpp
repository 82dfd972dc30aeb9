// Shared control-bar pictures.
#include "shell/tool_images.h"

namespace {

// A darker shade of a colour, for outlines.
DWORD Darker(DWORD colour) {
    // Alpha is kept; blue, green and red (shifts 0, 8 and 16) are each scaled to three fifths, so
    // 200 becomes 120.
    DWORD out = colour & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= (((colour >> shift) & 0xFF) * 3 / 5) << shift;
    return out;
}

} // namespace

ImageCanvas DrawToolStrip(std::span<const TOOL_IMAGE> images) {
    // One 32-pixel cell per entry, separators included, so cell i starts at x = 32 * i on the
    // transparent face grey.
    ImageCanvas strip =
        MakeImageCanvas(TOOL_IMAGE_SIZE * (int)images.size(), TOOL_IMAGE_SIZE, TOOL_FACE_GREY);
    for (size_t i = 0; i < images.size(); ++i) {
        // A null drawing leaves its cell plain grey, holding a separator's place.
        if (!images[i].draw) continue;
        // Glyphs draw in cell coordinates; the origin shifts them into their cell, so the third
        // image lands at x 64.
        strip.originX = (float)(TOOL_IMAGE_SIZE * i);
        images[i].draw(strip, images[i].colour);
    }
    // Put back so the returned canvas draws from its own left edge again.
    strip.originX = 0.0f;
    return strip;
}

ImageCanvas MakeBandBackground(DWORD light, DWORD dark) {
    // An 8 x 64 tile, filled with `light` and then shaded over its whole area from `light` to
    // `dark`.
    ImageCanvas tile = MakeImageCanvas(8, 64, light);
    FillVerticalGradient(tile, light, dark, 0, 0, 8, 64);
    return tile;
}

void DrawMoveGlyph(ImageCanvas& canvas, DWORD colour) {
    // Two 3-pixel strokes crossing at the cell's centre (16, 16); the four triangles are arrow
    // heads at their ends.
    DrawLine(canvas, colour, 6, 16, 26, 16, 3);
    DrawLine(canvas, colour, 16, 6, 16, 26, 3);
    FillPolygon(canvas, colour, {{16, 2}, {21, 8}, {11, 8}});
    FillPolygon(canvas, colour, {{16, 30}, {11, 24}, {21, 24}});
    FillPolygon(canvas, colour, {{2, 16}, {8, 11}, {8, 21}});
    FillPolygon(canvas, colour, {{30, 16}, {24, 21}, {24, 11}});
}

void DrawRotateGlyph(ImageCanvas& canvas, DWORD colour) {
    // A ring about the centre with radii 8 and 11.5, drawn only between the two bounds 100 and
    // 400, which leaves the gap where the head sits.
    FillRing(canvas, colour, 16, 16, 8, 11.5f, 100, 400);
    // The arrow head at the ring's open end, pointing on round the ring.
    FillPolygon(canvas, colour, {{12, 1}, {20, 6}, {12, 11}});
}

void DrawPlayGlyph(ImageCanvas& canvas, DWORD colour) {
    FillPolygon(canvas, colour, {{9, 5}, {26, 16}, {9, 27}});
    // A darker sliver along the lower edge shades the triangle's underside.
    FillPolygon(canvas, Darker(colour), {{9, 24}, {26, 16}, {25, 17}, {9, 27}});
}

void DrawPauseGlyph(ImageCanvas& canvas, DWORD colour) {
    FillRoundRect(canvas, colour, 8, 6, 14, 26, 1.5f);
    FillRoundRect(canvas, colour, 18, 6, 24, 26, 1.5f);
}

void DrawStopGlyph(ImageCanvas& canvas, DWORD colour) {
    // The darker square is one pixel larger on each side, so the colour drawn over it leaves a
    // 1-pixel outline.
    FillRoundRect(canvas, Darker(colour), 6, 6, 26, 26, 2.5f);
    FillRoundRect(canvas, colour, 7, 7, 25, 25, 2);
}

void DrawPreviousFrameGlyph(ImageCanvas& canvas, DWORD colour) {
    FillRect(canvas, colour, 6, 7, 10, 25);
    FillPolygon(canvas, colour, {{26, 7}, {26, 25}, {11, 16}});
}

void DrawNextFrameGlyph(ImageCanvas& canvas, DWORD colour) {
    FillPolygon(canvas, colour, {{6, 7}, {21, 16}, {6, 25}});
    FillRect(canvas, colour, 22, 7, 26, 25);
}
