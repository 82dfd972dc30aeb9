// 2D drawing on 16- and 32-bit back buffers: colours, rectangles, lines, text in the built-in
// font, palette blocks, bitmaps, blocks, clears, clipping and textured rectangles.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/device/draw_2d.h"
#include "engine/device/presentation.h"
#include "engine/device/viewport.h"
#include "engine/textures/texture_table.h"
#include "zdtest/engine_fixture.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Bits per red, green and blue component of a back-buffer format.
struct ComponentBits {
    int red, green, blue;
};
// Any format other than the two 16-bit ones counts as 8 bits per component, so X8R8G8B8 read-backs
// are compared at full precision.
ComponentBits BitsOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R5G6B5:
        return {5, 6, 5};
    case D3DFMT_X1R5G5B5:
        return {5, 5, 5};
    default:
        return {8, 8, 8};
    }
}

// Each test runs once per back-buffer format of the instantiation below. SetUp selects page 1 as
// the 2D target and clears it black, so Lit() reports only what the test itself draws. The tests
// index the read-back with a row width of 64, and they clip to 63 and 47.
class DrawingTest : public EngineFixture, public testing::WithParamInterface<D3DFORMAT> {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Start(ProfileWithDesktop(GetParam()));
        // Page 1 is the back buffer as 2D target; the drawing slots below write to whichever page
        // is active.
        zdDriver.ZDGFX_SetActivePage(1);
        Clear(0, 0, 0);
    }
    // Clears the back buffer (colour and depth) to a colour.
    void Clear(int r, int g, int b) {
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(r, g, b));
        zdDriver.ZDGFX_ClearScreen();
    }
    // True when a read-back pixel has this colour at the back buffer's precision.
    bool Is(DWORD argb, int r, int g, int b) {
        ComponentBits bits = BitsOf(GetParam());
        // Keeps the top n bits of an 8-bit value. For example, q(200, 5) = 200 >> 3 = 25. So at 5
        // bits 207 (also 25) matches 200 and 199 (24) does not.
        auto q = [](int v, int n) { return v >> (8 - n); };
        // The read-back is taken as 8 bits per channel in bits 16-23, 8-15 and 0-7. Both sides are
        // truncated the same way, so the rounding of the 16-bit formats never makes an exact
        // colour fail.
        return q((argb >> 16) & 0xFF, bits.red) == q(r, bits.red) &&
               q((argb >> 8) & 0xFF, bits.green) == q(g, bits.green) &&
               q(argb & 0xFF, bits.blue) == q(b, bits.blue);
    }
    // The pixels that are not black.
    PixelSet Lit() {
        // The top byte is masked off, so an alpha or unused byte never makes a pixel count as lit.
        PixelSet lit;
        std::vector<DWORD> pixels = BackBuffer();
        for (int y = 0; y < zdEngine.screenHeight; ++y)
            for (int x = 0; x < zdEngine.screenWidth; ++x)
                if (pixels[(size_t)y * zdEngine.screenWidth + x] & 0xFFFFFF) lit.insert({x, y});
        return lit;
    }
    // Both corners are inclusive: Box(5, 5, 10, 10) holds 6 x 6 = 36 pixels. With x1 > x2 or y1 >
    // y2 the set is empty.
    static PixelSet Box(int x1, int y1, int x2, int y2) {
        PixelSet box;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) box.insert({x, y});
        return box;
    }
};

TEST_P(DrawingTest, FilledRectanglesTakeCornersInAnyOrderAndKeepToTheClip) {
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 0, 0));
    // The corners are swapped here, yet the fill must cover the same inclusive 6 x 6 box as the
    // ordered call below.
    zdDriver.ZDGFX_FillRect(10, 10, 5, 5);
    EXPECT_EQ(Lit(), Box(5, 5, 10, 10));
    EXPECT_TRUE(Is(BackBufferPixel(7, 7), 255, 0, 0));
    Clear(0, 0, 0);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 0, 0));
    zdDriver.ZDGFX_FillRect(5, 5, 10, 10);
    EXPECT_EQ(Lit(), Box(5, 5, 10, 10));

    Clear(0, 0, 0);
    // The clip's right and bottom are inclusive. With (0, 0, 7, 8), a fill from (5, 5) keeps
    // columns 5-7 and rows 5-8.
    zdDriver.ZDGFX_SetClipRect(0, 0, 7, 8);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(0, 255, 0));
    zdDriver.ZDGFX_FillRect(5, 5, 20, 20);
    EXPECT_EQ(Lit(), Box(5, 5, 7, 8));
    Clear(0, 0, 0);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(0, 255, 0));
    zdDriver.ZDGFX_FillRect(9, 9, 20, 20); // wholly outside the clip
    EXPECT_TRUE(Lit().empty());
}

TEST_P(DrawingTest, OutlinesAndStraightLinesAreOnePixelFills) {
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
    // Only the four edges are drawn, corners included. An 11 x 6 outline is 2 * 11 + 2 * 4 = 30
    // pixels, with the inside left black.
    zdDriver.ZDGFX_Rectangle(20, 20, 30, 25);
    PixelSet outline = Box(20, 20, 30, 20);
    for (const PixelSet& edge : {Box(20, 25, 30, 25), Box(20, 20, 20, 25), Box(30, 20, 30, 25)})
        outline.insert(edge.begin(), edge.end());
    EXPECT_EQ(Lit(), outline);

    Clear(0, 0, 0);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
    // Both spans are given high end first. HLine(8, 3, 2) must still cover x 3-8 on row 2, and
    // VLine(40, 9, 6) y 6-9 on column 40.
    zdDriver.ZDGFX_HLine(8, 3, 2);
    zdDriver.ZDGFX_VLine(40, 9, 6);
    PixelSet lines = Box(3, 2, 8, 2);
    PixelSet vertical = Box(40, 6, 40, 9);
    lines.insert(vertical.begin(), vertical.end());
    EXPECT_EQ(Lit(), lines);
}

TEST_P(DrawingTest, LinesStepWithoutAStartingOffsetAndKeepToClipAndTarget) {
    // Each case gives the endpoints, the clip rectangle to set and the exact set of pixels the
    // line must light.
    struct Case {
        int x1, y1, x2, y2;
        int clipLeft, clipTop, clipRight, clipBottom;
        PixelSet pixels;
    } cases[] = {
        {0, 0, 3, 1, 0, 0, 63, 47, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {3, 1, 0, 0, 0, 0, 63, 47, {{3, 1}, {2, 1}, {1, 1}, {0, 0}}},
        {0, 0, 1, 3, 0, 0, 63, 47, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
        {0, 0, 2, 2, 0, 0, 63, 47, {{0, 0}, {1, 1}, {2, 2}}},
        {5, 5, 5, 5, 0, 0, 63, 47, {{5, 5}}},
        {0, 0, 4, 0, 2, 0, 63, 47, {{2, 0}, {3, 0}, {4, 0}}},
        // A clip rectangle larger than the target: only the target's pixels are written.
        {60, 40, 70, 50, -100, -100, 1000, 1000, {{60, 40}, {61, 41}, {62, 42}, {63, 43}}},
        {-5, -5, 1, 1, -100, -100, 1000, 1000, {{0, 0}, {1, 1}}},
    };
    // From (0, 0) to (3, 1), y stays 0 until the last pixel. Drawn backwards, the same segment
    // gives (3, 1), (2, 1), (1, 1), (0, 0), which is not the mirror set, so the drawing direction
    // matters. The last two cases cut the line at the target's edges while the clip is larger.
    // From (-5, -5), the pixels that remain must still be (0, 0) and (1, 1).
    for (const Case& c : cases) {
        Clear(0, 0, 0);
        // The clip stays set between cases, so each case sets its own before drawing.
        zdDriver.ZDGFX_SetClipRect(c.clipLeft, c.clipTop, c.clipRight, c.clipBottom);
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 255, 0));
        zdDriver.ZDGFX_Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Lit(), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        // The colour is checked at the set's first pixel, which is the smallest (x, y) pair in
        // std::set order.
        EXPECT_TRUE(
            Is(BackBufferPixel(c.pixels.begin()->first, c.pixels.begin()->second), 255, 255, 0));
    }
}

// The pixels of glyph 'A' of the built-in font drawn at (x, y).
PixelSet GlyphA(int x, int y) {
    // Each byte is one row from the top, and bit 0x80 is the leftmost column. The last test
    // compares these same eight bytes with the built-in font's data.
    static const uint8_t rows[8] = {0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00};
    PixelSet pixels;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (rows[r] & (0x80 >> c)) pixels.insert({x + c, y + r});
    return pixels;
}

TEST_P(DrawingTest, TextUsesTheBuiltInFontInItsThreeModes) {
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
    // The text colour is separate from the drawing colour. The glyph pixel at (4, 3) must take
    // this cyan, not the white from SetColor.
    ZDGFX_SetTextColor(zdDriver.ZDGFX_MakeColor(0, 255, 255));
    ZDGFX_SetTextMode(0);
    zdDriver.ZDGFX_OutText(2, 3, nullptr, "A");
    EXPECT_EQ(Lit(), GlyphA(2, 3));
    EXPECT_TRUE(Is(BackBufferPixel(4, 3), 0, 255, 255));

    // Codes above 127 draw nothing and do not advance; every glyph advances by 8.
    Clear(0, 0, 0);
    // With the A glyphs at 10 and 18, neither \xC8 before the first A nor \x80 between the two may
    // take up any width.
    zdDriver.ZDGFX_OutText(10, 0, nullptr,
                           "\xC8"
                           "A"
                           "\x80"
                           "A");
    PixelSet two = GlyphA(10, 0);
    PixelSet second = GlyphA(18, 0);
    two.insert(second.begin(), second.end());
    EXPECT_EQ(Lit(), two);

    // Mode 1 paints only the cell's background, in colour 0; mode 2 both.
    Clear(255, 0, 0);
    ZDGFX_SetTextMode(1);
    zdDriver.ZDGFX_OutText(2, 3, nullptr, "A");
    PixelSet a = GlyphA(2, 3);
    std::vector<DWORD> pixels = BackBuffer();
    // Over a red screen, mode 1 leaves the glyph's set bits red and turns every other pixel of the
    // 8 x 8 cell black.
    for (int y = 3; y < 11; ++y)
        for (int x = 2; x < 10; ++x) {
            const DWORD p = pixels[(size_t)y * 64 + x];
            EXPECT_TRUE(a.count({x, y}) ? Is(p, 255, 0, 0) : Is(p, 0, 0, 0)) << x << "," << y;
        }
    // Pixel (2, 11) lies just below the cell and must stay red, so the painted background is
    // exactly 8 rows high.
    EXPECT_TRUE(Is(pixels[11 * 64 + 2], 255, 0, 0));
    ZDGFX_SetTextMode(2);
    Clear(255, 0, 0);
    zdDriver.ZDGFX_OutText(2, 3, nullptr, "A");
    pixels = BackBuffer();
    // In mode 2, a set bit such as (4, 3) takes the text colour and a clear bit such as (2, 3)
    // turns black.
    EXPECT_TRUE(Is(pixels[3 * 64 + 4], 0, 255, 255));
    EXPECT_TRUE(Is(pixels[3 * 64 + 2], 0, 0, 0));
    // The text mode is set by a free function, not through the driver table; it is put back to 0
    // so the clipped draw below lights only the glyph's bits.
    ZDGFX_SetTextMode(0);

    // Clipped at the top by the clip rectangle and at the right by the target.
    Clear(0, 0, 0);
    // Clip top 5 removes glyph rows 3 and 4. Clip right 1000 lies beyond the 64-pixel target, so
    // columns past 63 must be dropped by the target's own bounds.
    zdDriver.ZDGFX_SetClipRect(0, 5, 1000, 47);
    zdDriver.ZDGFX_OutText(60, 3, nullptr, "A");
    PixelSet clipped;
    for (const Pixel& p : GlyphA(60, 3))
        if (p.second >= 5 && p.first <= 63) clipped.insert(p);
    EXPECT_EQ(Lit(), clipped);
}

TEST_P(DrawingTest, PrintTextFormatsIntoTheBuiltInFont) {
    ZDGFX_SetTextColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
    // The text is formatted printf-style, then drawn in the text colour; it must light exactly the
    // A glyph.
    ZD_PrintText(1, 1, "%c", 'A');
    EXPECT_EQ(Lit(), GlyphA(1, 1));
}

// An 8-bit surface with the given rows of palette indices.
IDirect3DSurface8* IndexSurface(const std::vector<std::vector<uint8_t>>& rows) {
    // Width comes from the first row, so every row must be at least that long. Rows are copied one
    // at a time using the surface pitch, which may exceed the width.
    const int width = (int)rows[0].size(), height = (int)rows.size();
    IDirect3DSurface8* surface = ZD_CreateSurface(width, height, D3DFMT_L8);
    EXPECT_NE(surface, nullptr);
    int pitch = 0;
    uint8_t* bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
    for (int y = 0; y < height; ++y) memcpy(bits + y * pitch, rows[y].data(), width);
    ZD_UnlockSurface(surface);
    return surface;
}

TEST_P(DrawingTest, PaletteBlocksUseSixBitColoursAndSkipIndexZeroWhenTransparent) {
    // Palette entries are 6-bit (0-63) and must appear multiplied by 4. For example, 63 becomes
    // 252, and entry 0, (10, 20, 30), becomes (40, 80, 120) when it is drawn.
    uint8_t palette[768] = {};
    const uint8_t entries[4][3] = {{10, 20, 30}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}};
    memcpy(palette, entries, sizeof(entries));
    IDirect3DSurface8* block = IndexSurface({{0, 1, 2, 3}, {3, 2, 1, 0}});
    struct Case {
        int x, y, transparent;
    } cases[] = {{4, 4, 0}, {4, 4, 1}, {-2, -1, 0}};
    for (const Case& c : cases) {
        // A grey background tells a skipped pixel apart from one written black.
        Clear(72, 72, 72);
        ASSERT_NE(zdDriver.ZDGFX_LockPage(), nullptr);
        zdDriver.ZDGFX_PutPaletteBlock(c.x, c.y, block, palette, c.transparent);
        zdDriver.ZDGFX_UnlockPage();
        std::vector<DWORD> pixels = BackBuffer();
        const uint8_t indices[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
        for (int sy = 0; sy < 2; ++sy)
            for (int sx = 0; sx < 4; ++sx) {
                const int x = c.x + sx, y = c.y + sy;
                // Block pixels that fall left of or above the target have nothing to compare with.
                if (x < 0 || y < 0) continue;
                const uint8_t* e = entries[indices[sy][sx]];
                const DWORD p = pixels[(size_t)y * 64 + x];
                if (c.transparent && indices[sy][sx] == 0)
                    EXPECT_TRUE(Is(p, 72, 72, 72)) << x << "," << y;
                else
                    EXPECT_TRUE(Is(p, e[0] * 4, e[1] * 4, e[2] * 4)) << x << "," << y;
            }
        // Pixel (10, 10) lies outside every placement of the 4 x 2 block, so it must keep the
        // grey.
        EXPECT_TRUE(Is(pixels[10 * 64 + 10], 72, 72, 72));
    }
    // Without a locked target nothing is written.
    Clear(72, 72, 72);
    zdDriver.ZDGFX_PutPaletteBlock(0, 0, block, palette, 0);
    // Pixel (1, 0) would hold index 1, red, if anything had been written.
    EXPECT_TRUE(Is(BackBufferPixel(1, 0), 72, 72, 72));
    ZD_FreeSurface(block);
}

TEST_P(DrawingTest, BitmapsSkipBlackPixelsWhenTransparent) {
    // Red, green, blue and a fourth byte per pixel; (1, 1, 1) is black only at 16 bits.
    const uint8_t pixels[2][3][4] = {{{255, 0, 0, 9}, {0, 0, 0, 9}, {1, 1, 1, 9}},
                                     {{0, 255, 0, 9}, {0, 0, 255, 9}, {200, 100, 50, 9}}};
    // Both 16-bit formats count as sixteen; only X8R8G8B8 keeps 8 bits per component.
    const bool sixteen = GetParam() != D3DFMT_X8R8G8B8;
    for (int transparent : {0, 1}) {
        Clear(60, 60, 60);
        ASSERT_NE(zdDriver.ZDGFX_LockPage(), nullptr);
        // The source is 3 wide and 2 high, at four bytes per pixel; a draw fully on the target
        // returns 0.
        EXPECT_EQ(zdDriver.ZDGFX_PutBitmap(10, 20, &pixels[0][0][0], 3, 2, transparent), 0);
        // At x = 62 only source columns 0 and 1 fit, so (62, 0) must take red and (63, 1) blue.
        zdDriver.ZDGFX_PutBitmap(62, 0, &pixels[0][0][0], 3, 2, transparent); // cut at the edge
        zdDriver.ZDGFX_UnlockPage();
        std::vector<DWORD> out = BackBuffer();
        auto at = [&](int x, int y) { return out[(size_t)y * 64 + x]; };
        EXPECT_TRUE(Is(at(10, 20), 255, 0, 0));
        EXPECT_TRUE(Is(at(10, 21), 0, 255, 0));
        EXPECT_TRUE(Is(at(11, 21), 0, 0, 255));
        EXPECT_TRUE(Is(at(12, 21), 200, 100, 50));
        // The black source pixel is skipped when transparent and written as black when opaque.
        EXPECT_TRUE(transparent ? Is(at(11, 20), 60, 60, 60) : Is(at(11, 20), 0, 0, 0));
        // The 16-bit formats keep only 5 or 6 bits, so (1, 1, 1) truncates to zero there. With
        // transparency on, the grey stays at (12, 20) only for those formats.
        EXPECT_TRUE(transparent && sixteen ? Is(at(12, 20), 60, 60, 60) : Is(at(12, 20), 1, 1, 1));
        EXPECT_TRUE(Is(at(62, 0), 255, 0, 0));
        EXPECT_TRUE(Is(at(63, 1), 0, 0, 255));
        // Column 13 lies just right of the 3-wide bitmap and stays grey in both modes.
        EXPECT_TRUE(Is(at(13, 20), 60, 60, 60));
    }
}

TEST_P(DrawingTest, BlocksCopyRectanglesOfTheTarget) {
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(0, 0, 255));
    // The blue fill covers x 2-3 and y 2-4. The block taken next is 4 x 3, so its two right
    // columns are black.
    zdDriver.ZDGFX_FillRect(2, 2, 3, 4);
    IDirect3DSurface8* block = zdDriver.ZDGFX_GetBlock(2, 2, 5, 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ZD_SurfaceWidth(block), 4);
    EXPECT_EQ(ZD_SurfaceHeight(block), 3);
    // Only the block's blue part lights anything, so the copy shows as Box(20, 30, 21, 32) beside
    // the original.
    zdDriver.ZDGFX_PutBlock(20, 30, 0, 0, block);
    PixelSet expected = Box(2, 2, 3, 4);
    PixelSet copy = Box(20, 30, 21, 32);
    expected.insert(copy.begin(), copy.end());
    EXPECT_EQ(Lit(), expected);
    ZD_FreeSurface(block);

    // Corners in reverse order copy the same rectangle.
    IDirect3DSurface8* reversed = ZD_CreateSurface(4, 3, (D3DFORMAT)zdEngine.backBufferFormat);
    IDirect3DSurface8* ordered = ZD_CreateSurface(4, 3, (D3DFORMAT)zdEngine.backBufferFormat);
    // The corners are given high first; the copy must equal the one made from the ordered corners.
    ZD_CopySurfaceRect(5, 4, 2, 2, zdEngine.backBuffer, 0, 0, reversed);
    ZD_CopySurfaceRect(2, 2, 5, 4, zdEngine.backBuffer, 0, 0, ordered);
    std::vector<DWORD> a, b;
    ASSERT_TRUE(ZdReadSurface(reversed, &a));
    ASSERT_TRUE(ZdReadSurface(ordered, &b));
    EXPECT_EQ(a, b);
    // a[0] is the block's top-left, which is blue. a[2] is back-buffer x = 4 on row 2, outside the
    // fill, so it is black.
    EXPECT_TRUE(Is(a[0], 0, 0, 255));
    EXPECT_TRUE(Is(a[2], 0, 0, 0));
    ZD_FreeSurface(reversed);
    ZD_FreeSurface(ordered);
}

TEST_P(DrawingTest, ViewportClearsTakeTheirRectangleAndBuffers) {
    ZD_VIEWPORT viewport;
    // The viewport rectangle is 4 to 9 inclusive on both axes, as the Box check below shows.
    ZD_InitViewport(&viewport, 4, 4, 9, 9, 8);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 0, 255));
    zdDriver.ZDGFX_ClearViewport(&viewport);
    EXPECT_EQ(Lit(), Box(4, 4, 9, 9));

    IDirect3DSurface8* depth = nullptr;
    // The depth surface is kept so its values can be read back; the reference it adds is released
    // at the end of the test.
    ASSERT_EQ(zdEngine.device->GetDepthStencilSurface(&depth), D3D_OK);
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    Clear(0, 0, 0);
    // The Clear helper also clears depth, so depth is set to 0.5 again after it.
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
    // Flags 2 must clear only colour. Inside the rectangle the depth keeps 0.5 while the pixels
    // turn white.
    zdDriver.ZDGFX_ClearViewportFlags(&viewport, 2);
    std::vector<float> values;
    ASSERT_TRUE(ZdReadDepth(depth, &values));
    EXPECT_NEAR(values[5 * 64 + 5], 0.5f, 1e-4f);
    EXPECT_EQ(Lit(), Box(4, 4, 9, 9));
    Clear(0, 0, 0);
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    // Flags 1 must clear only depth. Inside, (5, 5) goes to 1.0, (3, 3) outside keeps 0.5, and no
    // colour is written.
    zdDriver.ZDGFX_ClearViewportFlags(&viewport, 1);
    ASSERT_TRUE(ZdReadDepth(depth, &values));
    EXPECT_FLOAT_EQ(values[5 * 64 + 5], 1.0f);
    EXPECT_NEAR(values[3 * 64 + 3], 0.5f, 1e-4f);
    EXPECT_TRUE(Lit().empty());
    depth->Release();
}

// A 2 x 2 texture: red, green above blue, white; the selection routine of the test binds it.
IDirect3DTexture8* g_texture = nullptr;
// Holds the last index handed to the selection slot; -1 means the slot was not reached.
int g_selected = -1;
// Binds the single 2 x 2 texture whatever the index. Point filtering makes each stretched quarter
// exactly one texel's colour.
void SelectTestTexture(int texture) {
    g_selected = texture;
    zdEngine.device->SetTexture(0, g_texture);
    zdEngine.device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    zdEngine.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
}

TEST_P(DrawingTest, TexturedRectanglesStretchAndClipTheirCoordinates) {
    ASSERT_EQ(
        zdEngine.device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &g_texture),
        D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(g_texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    // Each row copies 8 bytes, that is two texels, at the locked pitch.
    for (int y = 0; y < 2; ++y) memcpy((BYTE*)locked.pBits + y * locked.Pitch, texels[y], 8);
    g_texture->UnlockRect(0);
    zdDriver.ZDGFX_SelectTexture = SelectTestTexture;
    // Texture 3 of the table is 8 x 6 texels, texture 2 a record without image.
    ZD_TEXTURE records[4] = {};
    // Record 3 is sized 8 x 6; DrawTexture below uses that size, giving Box(50, 40, 57, 45).
    records[3].width = 8;
    records[3].height = 6;
    zdTextures.textureTable = records;
    zdTextures.textureCapacity = 4;
    // Non-default values are set here so the draw's reset of them, to nullptr and -1, can be seen.
    zdRenderState.boundMaterial = reinterpret_cast<ZD_MATERIAL*>(&records[3]);
    zdRenderState.cachedState = 12;

    // The 16 x 16 inclusive rectangle stretches the 2 x 2 texture to 8 x 8 pixels per texel. So
    // (2, 2) is red, (13, 2) green, (2, 13) blue and (13, 13) white.
    zdDriver.ZDGFX_DrawTextureRect(0, 0, 15, 15, 3, 0);
    EXPECT_EQ(g_selected, 3);
    EXPECT_EQ(zdRenderState.boundMaterial, nullptr);
    EXPECT_EQ(zdRenderState.cachedState, -1);
    EXPECT_EQ(Lit(), Box(0, 0, 15, 15));
    EXPECT_TRUE(Is(BackBufferPixel(2, 2), 255, 0, 0));
    EXPECT_TRUE(Is(BackBufferPixel(13, 2), 0, 255, 0));
    EXPECT_TRUE(Is(BackBufferPixel(2, 13), 0, 0, 255));
    EXPECT_TRUE(Is(BackBufferPixel(13, 13), 255, 255, 255));
    DWORD value = 0;
    // The draw leaves colour operation SELECTARG1 and flat shading set on the device.
    zdEngine.device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, (DWORD)D3DTOP_SELECTARG1);
    zdEngine.device->GetRenderState(D3DRS_SHADEMODE, &value);
    EXPECT_EQ(value, (DWORD)D3DSHADE_FLAT);

    // The left half clipped away: the drawn part starts in the middle of the texture.
    Clear(0, 0, 0);
    // With clip left 8, pixels 8-15 remain and must start with texel column 1, so (8, 2) is green.
    // The texture coordinates are cut along with the rectangle, not re-stretched over the part
    // that remains.
    zdDriver.ZDGFX_SetClipRect(8, 0, 63, 47);
    zdDriver.ZDGFX_DrawTextureRect(0, 0, 15, 15, 3, 0);
    EXPECT_EQ(Lit(), Box(8, 0, 15, 15));
    EXPECT_TRUE(Is(BackBufferPixel(8, 2), 0, 255, 0));
    zdDriver.ZDGFX_SetClipRect(0, 0, 63, 47);

    // One pixel wide or high, and a texture at its own size.
    Clear(0, 0, 0);
    // A rectangle only one pixel wide or high must still be drawn.
    zdDriver.ZDGFX_DrawTextureRect(30, 10, 30, 20, 3, 0);
    zdDriver.ZDGFX_DrawTextureRect(40, 30, 50, 30, 3, 0);
    zdDriver.ZDGFX_DrawTexture(50, 40, 3, 0);
    PixelSet expected = Box(30, 10, 30, 20);
    for (const PixelSet& more : {Box(40, 30, 50, 30), Box(50, 40, 57, 45)})
        expected.insert(more.begin(), more.end());
    EXPECT_EQ(Lit(), expected);

    // Records without image, and indices outside the table, draw nothing.
    Clear(0, 0, 0);
    g_selected = -1;
    // Record 2 has no image, 4 is past the capacity of 4, and -1 is negative; none of them may
    // reach selection.
    for (int texture : {2, 4, -1}) zdDriver.ZDGFX_DrawTexture(10, 10, texture, 0);
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(g_selected, -1);

    // Wholly outside the clip: nothing, not even the selection.
    g_selected = -1;
    zdDriver.ZDGFX_DrawTextureRect(64, 0, 70, 5, 4, 0);
    EXPECT_EQ(g_selected, -1);
    // The texture is unbound before it is released. The table pointer is cleared because records
    // is a local array that is about to go out of scope.
    zdEngine.device->SetTexture(0, nullptr);
    g_texture->Release();
    g_texture = nullptr;
    zdTextures.textureTable = nullptr;
    zdTextures.textureCapacity = 0;
}

TEST_P(DrawingTest, PixelFormatFollowsTheBackBuffer) {
    struct Expected {
        uint32_t masks[3];
        int shifts[3];
        int losses[3];
    };
    // Loss is 8 minus the component width. For example, the 6-bit green of R5G6B5 has mask 0x3F,
    // shift 5 and loss 2.
    const Expected e =
        GetParam() == D3DFMT_R5G6B5     ? Expected{{0x1F, 0x3F, 0x1F}, {11, 5, 0}, {3, 2, 3}}
        : GetParam() == D3DFMT_X1R5G5B5 ? Expected{{0x1F, 0x1F, 0x1F}, {10, 5, 0}, {3, 3, 3}}
                                        : Expected{{0xFF, 0xFF, 0xFF}, {16, 8, 0}, {0, 0, 0}};
    const ZD_PIXEL_FORMAT& f = zdPixelFormat;
    EXPECT_EQ((std::vector<uint32_t>{f.redMask, f.greenMask, f.blueMask}),
              std::vector<uint32_t>(e.masks, e.masks + 3));
    EXPECT_EQ((std::vector<int>{f.redShift, f.greenShift, f.blueShift}),
              std::vector<int>(e.shifts, e.shifts + 3));
    EXPECT_EQ((std::vector<int>{f.redLoss, f.greenLoss, f.blueLoss}),
              std::vector<int>(e.losses, e.losses + 3));
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, DrawingTest,
                         testing::Values(D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5),
                         [](const testing::TestParamInfo<D3DFORMAT>& info) {
                             // These names become the suffixes of the generated test names.
                             return info.param == D3DFMT_X8R8G8B8 ? "X8R8G8B8"
                                    : info.param == D3DFMT_R5G6B5 ? "R5G6B5"
                                                                  : "X1R5G5B5";
                         });

// MakeColor packs red into the top byte and 0xFF into the low byte. ZD_DeviceColour moves that
// byte to the top, so 0x010203FF becomes 0xFF010203.
TEST(PackedColour, MakeColorAndDeviceColour) {
    struct Case {
        int r, g, b;
        uint32_t packed;
        D3DCOLOR device;
    } cases[] = {
        {255, 0, 0, 0xFF0000FF, 0xFFFF0000},
        {1, 2, 3, 0x010203FF, 0xFF010203},
        {0, 0, 0, 0x000000FF, 0xFF000000},
        {255, 255, 255, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((uint32_t)ZDGFX_MakeColor(c.r, c.g, c.b), c.packed);
        EXPECT_EQ(ZD_DeviceColour(c.packed), c.device);
    }
}

// The layout is a 15-byte signature, then a 16-bit little-endian table offset at bytes 15-16.
// After that come 128 glyph records of 12 bytes from byte 17 (width, height and eight row bytes),
// and finally 128 two-byte offsets. So the table is at 17 + 1536 = 1553, and the font is 1809
// bytes long.
TEST(BuiltinFont, HasTheFontFormatWith128EightByEightGlyphs) {
    const uint8_t* font = zdBuiltinFont;
    EXPECT_EQ(memcmp(font, "JMX Font File  ", 15), 0);
    const int table = font[15] | (font[16] << 8);
    EXPECT_EQ(table, 17 + 128 * 12);
    EXPECT_EQ(zdBuiltinFontSize, table + 256);
    for (int code = 0; code < 128; ++code) {
        const int glyph = font[table + 2 * code] | (font[table + 2 * code + 1] << 8);
        ASSERT_EQ(glyph, 17 + 12 * code) << code;
        EXPECT_EQ(font[glyph] | (font[glyph + 1] << 8), 8) << code;
        EXPECT_EQ(font[glyph + 2] | (font[glyph + 3] << 8), 8) << code;
        // Every printable character has a glyph; the blank and the control codes are empty.
        int bits = 0;
        for (int row = 0; row < 8; ++row) bits += __builtin_popcount(font[glyph + 4 + row]);
        // Codes 33-126 must have at least one bit set; codes 0-32 and 127 must have none.
        EXPECT_EQ(bits > 0, code > 32 && code < 127) << code;
    }
    const uint8_t a[8] = {0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00};
    // Code 65's record starts at 17 + 12 * 65 = 797, and its rows at 801.
    EXPECT_EQ(memcmp(font + 17 + 12 * 65 + 4, a, 8), 0);
}

} // namespace
