// 2D drawing: colours, clip rectangle, device fills and clears, lines, bitmap text, blocks,
// bitmaps and textured screen rectangles.
#include "engine/device/draw_2d.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/render_state.h"
#include "engine/files/byte_fields.h"
#include "engine/images/image_surface.h"
#include "engine/scene/camera.h"
#include "engine/textures/texture_table.h"

// The back buffer's pixel layout, filled by ZDGFX_ReadPixelFormat. ComponentsToPixel reads it, so
// every 2D writer gives wrong colours until it has been read.
ZD_PIXEL_FORMAT zdPixelFormat;

namespace {

// Bytes per pixel the 2D writers use for the back buffer's depth.
int PixelBytes() {
    // Any depth other than 16 is written as 4 bytes per pixel. The same count is handed to
    // ZD_TargetClip, so the clip box and the writes agree.
    return zdEngine.bitsPerPixel == 16 ? 2 : 4;
}

// Writes one pixel value of `bytes` bytes at column x of a row.
void PutPixel(uint8_t* row, int x, uint32_t value, int bytes) {
    // memcpy stores the value without needing the row address to be aligned for a 16- or 32-bit
    // store. The caller must already have clipped x.
    if (bytes == 2) {
        uint16_t v = (uint16_t)value;
        memcpy(row + (size_t)x * 2, &v, 2);
    } else {
        memcpy(row + (size_t)x * 4, &value, 4);
    }
}

// Start of row y in the locked 2D target. The pitch is bytes per row, which can exceed width times
// pixel bytes. This is only valid while the target is locked.
uint8_t* TargetRow(int y) {
    return zdTarget.targetBits + (size_t)y * zdTarget.targetPitch;
}

// The pixel value of 8-bit red, green and blue components.
uint32_t ComponentsToPixel(uint32_t red, uint32_t green, uint32_t blue) {
    const ZD_PIXEL_FORMAT& f = zdPixelFormat;
    // Each component drops its low bits, then moves to its position. For R5G6B5 (losses 3, 2, 3;
    // shifts 11, 5, 0), red 255, green 128 and blue 0 give (31<<11)|(32<<5) = 0xFC00. No mask is
    // applied, so inputs above 255 would spill into the next field.
    return ((red >> f.redLoss) << f.redShift) | ((green >> f.greenLoss) << f.greenShift) |
           ((blue >> f.blueLoss) << f.blueShift);
}

// Clears a rectangle (right and bottom exclusive) of the render target; a failure ends the
// program.
void ClearRect(LONG left, LONG top, LONG right, LONG bottom, DWORD flags) {
    // Without a device nothing is cleared and no error is raised.
    if (!zdEngine.device) return;
    D3DRECT rect = {left, top, right, bottom};
    // Depth is cleared to 1.0 and stencil to 0 whatever flags are given; the buffers not named in
    // the flags are left alone.
    HRESULT hr = zdEngine.device->Clear(1, &rect, flags,
                                        ZD_DeviceColour((uint32_t)zdEngine.drawColour), 1.0f, 0);
    if (FAILED(hr)) {
        ZD_LOG_D3D(hr);
        ZD_FatalError("Clear failed", nullptr);
    }
}

// The buffers every full clear takes: colour and depth, and stencil when it is wanted.
DWORD FullClearFlags() {
    return D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (zdSettings.stencil ? D3DCLEAR_STENCIL : 0);
}

// A pre-transformed vertex with diffuse, specular and one coordinate pair.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u, v;
};
// Passed to SetVertexShader before drawing ScreenVertex arrays with a stride of
// sizeof(ScreenVertex).
constexpr DWORD kScreenVertexFormat = 0x1C4;

} // namespace

int ZDGFX_ReadPixelFormat(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // A null surface or a failed GetDesc leaves the format unknown, which falls to the default
    // 8-bit-per-component masks.
    if (surface && SUCCEEDED(surface->GetDesc(&desc))) format = desc.Format;
    uint32_t masks[3];
    switch (format) {
    case D3DFMT_R5G6B5:
        masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        break;
    default:
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
        break;
    }
    int shifts[3], losses[3];
    for (int i = 0; i < 3; ++i) {
        // countr_zero gives the mask's lowest set bit, for example 0xF800 gives 11 and 0x07E0
        // gives 5. After the shift the mask holds only the component's width, such as 0x1F or
        // 0x3F.
        shifts[i] = std::countr_zero(masks[i]);
        masks[i] >>= shifts[i];
        // The loss follows bitsPerPixel, not the format. At 32 bits nothing is dropped. Otherwise
        // a 5-bit field drops 3 bits (255 becomes 31) and any other drops 2 (255 becomes 63).
        losses[i] = zdEngine.bitsPerPixel == 32 ? 0 : (masks[i] == 0x1F ? 3 : 2);
    }
    zdPixelFormat = {masks[0],  shifts[0], losses[0], masks[1], shifts[1],
                     losses[1], masks[2],  shifts[2], losses[2]};
    if (zdSettings.verbose)
        ZD_Log("Pixel Format is: %i, %i red, %i green, %i blue", (int)format, shifts[0], shifts[1],
               shifts[2]);
    // The result is 1 even when the format could not be read.
    return 1;
}

uint32_t ZD_PixelValue(uint32_t colour) {
    // The lowest byte (alpha) is ignored: 0xFF8000FF gives components 255, 128 and 0.
    return ComponentsToPixel(colour >> 24, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF);
}

D3DCOLOR ZD_DeviceColour(uint32_t colour) {
    // Shifting right by 8 drops alpha and leaves 0x00RRGGBB, then alpha is forced to 255:
    // 0x11223344 gives 0xFF112233.
    return 0xFF000000u | (colour >> 8);
}

void ZDGFX_SetClipRect(int left, int top, int right, int bottom) {
    // Narrowing to int16_t makes values outside -32768 to 32767 wrap.
    zdTarget.clipLeft = (int16_t)left;
    zdTarget.clipTop = (int16_t)top;
    zdTarget.clipRight = (int16_t)right;
    zdTarget.clipBottom = (int16_t)bottom;
}

void ZDGFX_SetColor(int colour) {
    zdEngine.drawColour = colour;
}

void ZDGFX_FillRect(int x1, int y1, int x2, int y2) {
    // Ordering the corners first lets the clamps below treat (x1, y1) as the inclusive top-left
    // and (x2, y2) as the inclusive bottom-right.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, zdTarget.clipLeft);
    y1 = std::max(y1, zdTarget.clipTop);
    x2 = std::min(x2, zdTarget.clipRight);
    y2 = std::min(y2, zdTarget.clipBottom);
    // A rectangle wholly outside the clip box ends with x1 > x2. For example, with clip right 639,
    // x from 700 to 800 clamps to 700 and 639, so nothing is drawn.
    if (x1 > x2 || y1 > y2 || !zdEngine.device) return;
    // Clear takes right and bottom as exclusive, hence the +1 on the inclusive corners.
    D3DRECT rect = {x1, y1, x2 + 1, y2 + 1};
    HRESULT hr = zdEngine.device->Clear(1, &rect, D3DCLEAR_TARGET,
                                        ZD_DeviceColour((uint32_t)zdEngine.drawColour), 1.0f, 0);
    // Unlike ClearRect, a failure here is only logged.
    if (FAILED(hr)) ZD_LOG_D3D(hr);
}

void ZDGFX_Rectangle(int x1, int y1, int x2, int y2) {
    // The edges go through the driver slot, so whichever FillRect is installed draws them. The
    // four corner pixels are filled twice.
    zdDriver.ZDGFX_FillRect(x1, y1, x2, y1);
    zdDriver.ZDGFX_FillRect(x1, y2, x2, y2);
    zdDriver.ZDGFX_FillRect(x1, y1, x1, y2);
    zdDriver.ZDGFX_FillRect(x2, y1, x2, y2);
}

void ZDGFX_Line(int x1, int y1, int x2, int y2) {
    // The colour is converted once, before the page is locked.
    const uint32_t value = ZD_PixelValue((uint32_t)zdEngine.drawColour);
    const int dx = x2 - x1, dy = y2 - y1;
    const int sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    const int adx = std::abs(dx), ady = std::abs(dy);
    // n is the major-axis length. The loop draws n + 1 pixels, so both endpoints are included.
    const int n = std::max(adx, ady);
    // If the lock fails nothing is drawn and no unlock is made. Once locked, the page is unlocked
    // even when ZD_TargetClip fails.
    if (!zdDriver.ZDGFX_LockPage()) return;
    ZD_CLIP_BOX clip;
    const int bytes = PixelBytes();
    if (ZD_TargetClip(bytes, &clip)) {
        // Bresenham with the error starting at 0: the steps of the minor axis come late.
        int x = x1, y = y1, err = 0;
        for (int i = 0; i <= n; ++i) {
            // Each point is tested against the clip box on its own, so a long line mostly outside
            // still runs all n + 1 steps.
            if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom)
                PutPixel(TargetRow(y), x, value, bytes);
            // When adx equals ady this x-major branch is taken. Trace for (0,0) to (4,2): n = 4
            // and err runs 2, 4→0, 2, 4→0, which plots (0,0), (1,0), (2,1), (3,1), (4,2).
            if (n == adx) {
                err += ady;
                x += sx;
                if (err >= n) {
                    err -= n;
                    y += sy;
                }
            } else {
                err += adx;
                if (err >= n) {
                    err -= n;
                    x += sx;
                }
                y += sy;
            }
        }
    }
    zdDriver.ZDGFX_UnlockPage();
}

void ZDGFX_VLine(int x, int y1, int y2) {
    // Calls this file's FillRect directly, where HLine goes through the driver slot.
    ZDGFX_FillRect(x, y1, x, y2);
}

void ZDGFX_HLine(int x1, int x2, int y) {
    zdDriver.ZDGFX_FillRect(x1, y, x2, y);
}

void ZDGFX_OutText(int x, int y, const uint8_t* font, const char* text) {
    // A null text draws nothing. The page is locked once for the whole string, and each DrawChar
    // writes into it.
    if (!text || !zdDriver.ZDGFX_LockPage()) return;
    int16_t at = (int16_t)x;
    // The cast makes codes 128 to 255 arrive as positive values. DrawChar rejects them with width
    // 0, so they neither draw nor advance the pen, which is kept in 16 bits.
    for (const char* c = text; *c; ++c)
        at = (int16_t)(at + ZDGFX_DrawChar((unsigned char)*c, at, y, font));
    zdDriver.ZDGFX_UnlockPage();
}

int ZDGFX_DrawChar(int character, int x, int y, const uint8_t* font) {
    if (character < 0 || character > 127) return 0;
    if (!font) font = zdBuiltinFont;
    // The 16-bit value at byte 15 of the font is the offset of a table of 16-bit glyph offsets,
    // indexed by code times 2. Each glyph starts with a signed 16-bit width and height, followed
    // by its rows.
    const uint8_t* glyph = font + ZD_GetU16LE(font + ZD_GetU16LE(font + 15) + 2 * character);
    const int width = ZD_GetI16LE(glyph);
    const int height = ZD_GetI16LE(glyph + 2);
    const uint8_t* rows = glyph + 4;
    // Each row is padded to whole bytes: a width of 10 takes 2 bytes.
    const int rowBytes = (width + 7) / 8;
    ZD_CLIP_BOX clip;
    const int bytes = PixelBytes();
    // Without a clip box nothing is drawn, but the pen still advances by the width.
    if (!ZD_TargetClip(bytes, &clip)) return width;
    // Mode 0 draws set bits only, mode 1 unset bits only and mode 2 both. Any other mode draws
    // nothing but still advances the pen.
    const bool foreground = zdEngine.textMode == 0 || zdEngine.textMode == 2;
    const bool background = zdEngine.textMode == 1 || zdEngine.textMode == 2;
    const uint32_t textValue = ZD_PixelValue((uint32_t)zdEngine.textColour);
    const uint32_t backValue = ZD_PixelValue((uint32_t)zdEngine.textBackColour);
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        if (ty < clip.top || ty > clip.bottom) continue;
        uint8_t* target = TargetRow(ty);
        for (int column = 0; column < width; ++column) {
            const int tx = x + column;
            if (tx < clip.left || tx > clip.right) continue;
            // The most significant bit is the leftmost pixel: column 9 tests byte 1 with mask
            // 0x40.
            const bool set = rows[row * rowBytes + column / 8] & (0x80 >> (column % 8));
            if (set && foreground) PutPixel(target, tx, textValue, bytes);
            if (!set && background) PutPixel(target, tx, backValue, bytes);
        }
    }
    return width;
}

int ZDGFX_MakeColor(int red, int green, int blue) {
    // For components from 0 to 255 this is 0xRRGGBB; larger values carry into the neighbouring
    // component.
    uint32_t colour = ((((uint32_t)red << 8) + (uint32_t)green) << 8) + (uint32_t)blue;
    // Alpha 255 is appended: 255, 128, 0 gives 0xFF8000FF, which is negative as an int whenever
    // red is 128 or more.
    return (int)((colour << 8) + 255);
}

IDirect3DSurface8* ZDGFX_GetBlock(int x1, int y1, int x2, int y2) {
    // The corners are inclusive: (10,10) to (19,14) gives a 10 by 5 surface in the back-buffer
    // format.
    IDirect3DSurface8* block =
        ZD_CreateSurface(x2 - x1 + 1, y2 - y1 + 1, (D3DFORMAT)zdEngine.backBufferFormat);
    if (!block) return nullptr;
    ZD_CopySurfaceRect(x1, y1, x2, y2, zdTarget.targetSurface, 0, 0, block);
    return block;
}

void ZDGFX_PutBlock(int x, int y, int, int, IDirect3DSurface8* surface) {
    if (!surface) return;
    // The whole surface is copied, using inclusive corners, to (x, y) of the current 2D target.
    ZD_CopySurfaceRect(0, 0, ZD_SurfaceWidth(surface) - 1, ZD_SurfaceHeight(surface) - 1, surface,
                       x, y, zdTarget.targetSurface);
}

void ZDGFX_PutPaletteBlock(int x, int y, IDirect3DSurface8* surface, const uint8_t* palette,
                           int transparent) {
    if (!surface || !palette) return;
    const int bytes = PixelBytes();
    ZD_CLIP_BOX clip;
    // If clipping fails nothing is drawn and the source surface is never locked.
    if (!ZD_TargetClip(bytes, &clip)) return;
    // Palette components are 6-bit: times 4 gives the 8-bit value.
    uint32_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = ComponentsToPixel(palette[3 * i] * 4u, palette[3 * i + 1] * 4u,
                                     palette[3 * i + 2] * 4u);
    // In mode 1, index 0 maps to 0 and is always skipped. With any non-zero mode, every index
    // whose colour converts to 0 (black) is skipped too.
    if (transparent == 1) table[0] = 0;
    const int width = ZD_SurfaceWidth(surface), height = ZD_SurfaceHeight(surface);
    int pitch = 0;
    const uint8_t* source = (const uint8_t*)ZD_LockSurface(surface, &pitch);
    // Rows and columns are cut to both the clip box and the surface. For example, x = -5 with clip
    // left 0 starts at target column 0 and source column 5.
    const int firstRow = std::max(y, clip.top), lastRow = std::min(y + height - 1, clip.bottom);
    const int firstColumn = std::max(x, clip.left);
    const int lastColumn = std::min(x + width - 1, clip.right);
    for (int ty = firstRow; ty <= lastRow; ++ty) {
        const uint8_t* sourceRow = source + (size_t)(ty - y) * pitch;
        uint8_t* target = TargetRow(ty);
        for (int tx = firstColumn; tx <= lastColumn; ++tx) {
            // The source holds 8-bit palette indices, addressed through the surface pitch.
            const uint32_t value = table[sourceRow[tx - x]];
            if (transparent && value == 0) continue;
            PutPixel(target, tx, value, bytes);
        }
    }
    ZD_UnlockSurface(surface);
}

int ZDGFX_PutBitmap(int x, int y, const uint8_t* pixels, int width, int height, int transparent) {
    if (!pixels) return 0;
    const int bytes = PixelBytes();
    ZD_CLIP_BOX clip;
    if (!ZD_TargetClip(bytes, &clip)) return 0;
    const int firstRow = std::max(y, clip.top), lastRow = std::min(y + height - 1, clip.bottom);
    const int firstColumn = std::max(x, clip.left);
    const int lastColumn = std::min(x + width - 1, clip.right);
    for (int ty = firstRow; ty <= lastRow; ++ty) {
        // Source rows are packed at width times 4 bytes, with no separate pitch.
        const uint8_t* sourceRow = pixels + (size_t)(ty - y) * width * 4;
        uint8_t* target = TargetRow(ty);
        for (int tx = firstColumn; tx <= lastColumn; ++tx) {
            const uint8_t* p = sourceRow + (size_t)(tx - x) * 4;
            if (bytes == 2) {
                const uint32_t value = ComponentsToPixel(p[0], p[1], p[2]);
                if (transparent && value == 0) continue;
                PutPixel(target, tx, value, bytes);
            } else {
                // Only exact black is skipped here. In the 16-bit path, any colour that converts
                // to 0 is skipped, such as 7, 3, 7.
                if (transparent && p[0] + p[1] + p[2] == 0) continue;
                // The fourth byte of the target pixel stays as it was.
                uint8_t* out = target + (size_t)tx * 4;
                // Source bytes are red, green, blue; the target stores blue first, so 255, 128, 0
                // becomes bytes 0, 128, 255.
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            }
        }
    }
    // The result is 0 on every path.
    return 0;
}

void ZDGFX_ClearScreen() {
    ClearRect(0, 0, zdEngine.screenWidth, zdEngine.screenHeight, FullClearFlags());
}

void ZDGFX_ClearViewport(const ZD_VIEWPORT* viewport) {
    if (!viewport) return;
    // Viewport right and bottom are inclusive, so each gets +1 for the exclusive clear rectangle.
    ClearRect(viewport->left, viewport->top, viewport->right + 1, viewport->bottom + 1,
              FullClearFlags());
}

void ZDGFX_ClearViewportFlags(const ZD_VIEWPORT* viewport, int flags) {
    if (!viewport) return;
    DWORD clear = 0;
    // Bits other than 1, 2 and 4 are ignored; flags 3 clears depth and colour.
    if (flags & 1) clear |= D3DCLEAR_ZBUFFER;
    if (flags & 2) clear |= D3DCLEAR_TARGET;
    if (flags & 4) clear |= D3DCLEAR_STENCIL;
    ClearRect(viewport->left, viewport->top, viewport->right + 1, viewport->bottom + 1, clear);
}

void ZDGFX_DrawTextureRect(int x1, int y1, int x2, int y2, int texture, int) {
    if (!zdEngine.device) return;
    // A rectangle wholly outside the clip box draws nothing; partial overlap is cut below.
    if (x2 < zdTarget.clipLeft || x1 > zdTarget.clipRight || y2 < zdTarget.clipTop ||
        y1 > zdTarget.clipBottom)
        return;
    float uL = zdSettings.texCoordMin, vT = zdSettings.texCoordMin;
    float uR = zdSettings.texCoordMax, vB = zdSettings.texCoordMax;
    // A rectangle one pixel wide or high has no coordinate step across it.
    const float du = x2 != x1 ? 1.0f / (float)(x2 - x1) : 0.0f;
    const float dv = y2 != y1 ? 1.0f / (float)(y2 - y1) : 0.0f;
    if (x1 < zdTarget.clipLeft) {
        uL += (float)(zdTarget.clipLeft - x1) * du;
        x1 = zdTarget.clipLeft;
    }
    if (y1 < zdTarget.clipTop) {
        vT += (float)(zdTarget.clipTop - y1) * dv;
        y1 = zdTarget.clipTop;
    }
    if (x2 > zdTarget.clipRight) {
        uR -= (float)(x2 - zdTarget.clipRight) * du;
        x2 = zdTarget.clipRight;
    }
    if (y2 > zdTarget.clipBottom) {
        vB -= (float)(y2 - zdTarget.clipBottom) * dv;
        y2 = zdTarget.clipBottom;
    }

    // Forgetting the bound material and cached state means later draws do not take these as still
    // current after the device states are changed below.
    zdRenderState.boundMaterial = nullptr;
    zdRenderState.cachedState = -1;
    // With no SelectTexture slot, the device keeps whatever texture stage 0 already had.
    if (zdDriver.ZDGFX_SelectTexture) zdDriver.ZDGFX_SelectTexture(texture);

    IDirect3DDevice8* device = zdEngine.device;
    // Stage 0 outputs the texture colour alone, with alpha off, and stage 1 is disabled. Together
    // with flat shading and no blending or alpha test, the texture is drawn as is.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);

    // Without a current camera the depth is that of the default far distance.
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    // Example: textureRectDepth 0.5 with far 1000 gives a depth of 500 and z = 0.002.
    const float depth = zdEngine.textureRectDepth * (camera ? camera->far : 65535.0f);
    // A depth of zero or below gives z = 0 instead of dividing by zero.
    const float z = depth > 0.0f ? 1.0f / depth : 0.0f;
    const float rhw = zdEngine.textureRectDepth;
    const float left = (float)x1, top = (float)y1;
    // Adding 1 makes the inclusive corner pixels fully covered.
    const float right = (float)(x2 + 1), bottom = (float)(y2 + 1);
    // The two triangles share the top-left to bottom-right diagonal and are drawn by separate
    // calls.
    const ScreenVertex first[3] = {{left, top, z, rhw, 0xFFFFFFFF, 0, uL, vT},
                                   {right, bottom, z, rhw, 0xFFFFFFFF, 0, uR, vB},
                                   {left, bottom, z, rhw, 0xFFFFFFFF, 0, uL, vB}};
    const ScreenVertex second[3] = {{left, top, z, rhw, 0xFFFFFFFF, 0, uL, vT},
                                    {right, top, z, rhw, 0xFFFFFFFF, 0, uR, vT},
                                    {right, bottom, z, rhw, 0xFFFFFFFF, 0, uR, vB}};
    // The rectangle may be the first thing drawn: give the device its vertex format.
    device->SetVertexShader(kScreenVertexFormat);
    for (const ScreenVertex* triangle : {first, second}) {
        // A failure is only logged, and the second triangle is still attempted.
        HRESULT hr = device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
        if (FAILED(hr)) ZD_LOG_D3D(hr);
    }
}

void ZDGFX_DrawTexture(int x, int y, int texture, int) {
    const ZD_TEXTURE_STATE& textures = zdTextures;
    // The index is checked against the table's capacity before the record is read.
    if (!textures.textureTable || texture < 0 || texture >= textures.textureCapacity) return;
    const ZD_TEXTURE& record = textures.textureTable[texture];
    // A record without image has no size: there is nothing to draw.
    if (record.width <= 0 || record.height <= 0) return;
    // The corners are inclusive: a width of 64 at x 10 gives x2 = 73.
    ZDGFX_DrawTextureRect(x, y, x + record.width - 1, y + record.height - 1, texture, 0);
}

void ZDGFX_SetTextColor(int colour) {
    zdEngine.textColour = colour;
}

void ZDGFX_SetTextMode(int mode) {
    // The mode is read each time a character is drawn, so it applies to text drawn after this
    // call.
    zdEngine.textMode = mode;
}
