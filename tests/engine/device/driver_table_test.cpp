// The graphics-driver table: traps before installation, the Direct3D installation, its settings
// and the deferred-triangle records.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/deferred_triangle.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/device/device_resources.h"
#include "engine/device/draw_2d.h"
#include "engine/device/presentation.h"
#include "engine/device/viewport.h"
#include "engine/textures/texture_selection.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/process.h"
#include "zdtest/engine_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"

namespace {

using DriverTableTest = EngineFixture;

// After a reset, every slot listed must end the process with exit code 1 and print kUnsetSlotTrap
// on stderr. Each call runs in a death-test child, and the exit(0) after the call makes any slot
// that returns normally fail the check.
TEST(DriverTableDeathTest, EveryUnsetSlotEndsTheProcessWithItsMessage) {
    ZD_ResetDriverTable();
    ZD_DRIVER_TABLE& d = zdDriver;
    const std::function<void()> calls[] = {
        [&] { d.ZD_SetMode(640, 480, 0); },
        [&] { d.ZDGFX_LockPage(); },
        [&] { d.ZDGFX_UnlockPage(); },
        [&] { d.ZD_EndScene(); },
        [&] { d.ZDGFX_SetClipRect(0, 0, 1, 1); },
        [&] { d.ZDGFX_SetColor(0); },
        [&] { d.ZDGFX_FillRect(0, 0, 1, 1); },
        [&] { d.ZDGFX_Rectangle(0, 0, 1, 1); },
        [&] { d.ZDGFX_Line(0, 0, 1, 1); },
        [&] { d.ZDGFX_VLine(0, 0, 1); },
        [&] { d.ZDGFX_HLine(0, 1, 0); },
        [&] { d.ZDGFX_OutText(0, 0, nullptr, "x"); },
        [&] { d.ZDGFX_MakeColor(1, 2, 3); },
        [&] { d.ZDGFX_GetBlock(0, 0, 1, 1); },
        [&] { d.ZDGFX_PutBlock(0, 0, 0, 0, nullptr); },
        [&] { d.ZDGFX_PutPaletteBlock(0, 0, nullptr, nullptr, 0); },
        [&] { d.ZDGFX_PutBitmap(0, 0, nullptr, 1, 1, 0); },
        [&] { d.ZDGFX_ClearScreen(); },
        [&] { d.ZDGFX_ClearViewport(nullptr); },
        [&] { d.ZDGFX_ClearViewportFlags(nullptr, 1); },
        [&] { d.ZDGFX_SetActivePage(1); },
        [&] { d.ZDGFX_Flip(); },
        [&] { d.ZDGFX_AddSurfaceTexture("a", nullptr); },
        [&] { d.ZDGFX_AddAlphaSurfaceTexture("a", nullptr, nullptr); },
        [&] { d.ZDGFX_InitTextures(5); },
        [&] { d.ZDGFX_FreeAllTextures(); },
        [&] { d.ZDGFX_LoadTexture("a.tga"); },
        [&] { d.ZDGFX_LoadAlphaTexture("a.tga", "b.tga"); },
        [&] { d.ZDGFX_DrawTexture(0, 0, 0, 0); },
        [&] { d.ZDGFX_DrawTextureRect(0, 0, 1, 1, 0, 0); },
        [&] { d.ZDGFX_SetTexturePalette(0, 1); },
        [&] { d.ZD_RenderFaceList(nullptr, nullptr, nullptr, 0); },
    };
    // The list is kept at exactly 32 calls.
    static_assert(std::size(calls) == 32);
    int slot = 0;
    for (const auto& call : calls) {
        EXPECT_EXIT(
            {
                ShowTrapOnStderr();
                call();
                exit(0);
            },
            testing::ExitedWithCode(1), kUnsetSlotTrap)
            << "slot " << slot;
        ++slot;
    }
    // After a reset, the fog-colour and selection slots are null rather than traps.
    EXPECT_EQ(d.ZD_SetFogColor, nullptr);
    EXPECT_EQ(d.ZDGFX_SelectTexture, nullptr);
}

// Stand-ins for the renderer's routines and for texture selection: each notes its call.
std::vector<std::string> g_calls;
// Formats into 64 characters, which vsnprintf truncates if needed, and appends the text, so
// g_calls keeps the order of the calls.
void Note(const char* format, ...) {
    char text[64];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_calls.push_back(text);
}
void EndScene() {
    Note("end scene");
}
void RenderFaceList(ZD_FACE*, ZD_VERTEX*, ZD_SCREEN_VERTEX*, int count) {
    Note("face list %d", count);
}
void SetFogColor(uint32_t colour) {
    Note("fog colour %08x", colour);
}
void EnableFog(int on) {
    Note("fog %d", on);
}
void SetFogRange(float start, float end) {
    Note("fog range %g %g", start, end);
}
// Binds a texture of the table, as the texture selection will.
void SelectTexture(int texture) {
    Note("select %d", texture);
    // Binds that record's texture, so the driver's textured draws show its pixels.
    zdEngine.device->SetTexture(0, zdTextures.textureTable[texture].texture);
}

// The back buffer's pixels that are not black.
int LitPixels(const std::vector<DWORD>& pixels) {
    int lit = 0;
    for (DWORD p : pixels) lit += (p & 0xFFFFFF) != 0;
    return lit;
}

TEST_F(DriverTableTest, InstalledSlotsReachTheirRoutinesAndTheRenderersLinks) {
    Boot();
    // Enumeration must choose the Direct3D renderer before that driver is installed.
    ASSERT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);
    zdDeviceLinks.endScene = EndScene;
    zdDeviceLinks.renderFaceList = RenderFaceList;
    zdDeviceLinks.setFogColor = SetFogColor;
    zdDeviceLinks.enableFog = EnableFog;
    zdDeviceLinks.setFogRange = SetFogRange;
    ZD_InstallD3DDriver();
    const ZD_DRIVER_TABLE& d = zdDriver;

    // Slot 0 makes the device; 20 selects the back buffer as 2D target.
    ASSERT_EQ(d.ZD_SetMode(640, 480, 0), 1);
    ASSERT_NE(zdEngine.device, nullptr);
    ASSERT_EQ(zdEngine.bitsPerPixel, 32);
    d.ZDGFX_SetActivePage(1);
    // The installed colour packing must match the free MakeColor's: RGB high, 0xFF low.
    EXPECT_EQ(d.ZDGFX_MakeColor(1, 2, 3), 0x010203FF);

    // Each 2D slot in white on black: a pixel it must light and one it must leave black.
    ZD_VIEWPORT viewport;
    ZD_InitViewport(&viewport, 20, 20, 29, 29, 8);
    d.ZDGFX_SetClipRect(0, 0, 63, 47);
    uint8_t palette[768] = {};
    // Entry 1 occupies bytes 3-5; 63 is full intensity at 6 bits.
    memset(palette + 3, 63, 3); // entry 1 white
    IDirect3DSurface8* indices = ZD_CreateSurface(2, 1, D3DFMT_L8);
    int pitch = 0;
    uint8_t* bits = (uint8_t*)ZD_LockSurface(indices, &pitch);
    // Index 1 is white and index 0 is transparent in the draw below. So (3, 30) is lit while (4,
    // 30) is skipped and stays black.
    bits[0] = 1;
    bits[1] = 0;
    ZD_UnlockSurface(indices);
    // One white pixel, followed by a fourth byte.
    const uint8_t bitmap[4] = {255, 255, 255, 0};
    // A slot label, its drawing, a pixel that must be lit and one that must stay dark; -1 skips
    // that check.
    struct Case {
        const char* slot;
        std::function<void()> draw;
        int litX, litY, darkX, darkY;
    } cases[] = {
        {"4 SetClipRect + 6 FillRect",
         [&] {
             // The fill is clipped to 0-5, so (5, 5) is lit and (6, 6) is not. The full clip is
             // restored for the later cases.
             d.ZDGFX_SetClipRect(0, 0, 5, 5);
             d.ZDGFX_FillRect(0, 0, 20, 20);
             d.ZDGFX_SetClipRect(0, 0, 63, 47);
         },
         5, 5, 6, 6},
        {"7 Rectangle", [&] { d.ZDGFX_Rectangle(10, 10, 14, 14); }, 10, 12, 12, 12},
        {"8 Line", [&] { d.ZDGFX_Line(20, 5, 24, 9); }, 22, 7, 22, 5},
        {"9 VLine", [&] { d.ZDGFX_VLine(30, 1, 3); }, 30, 2, 31, 2},
        {"10 HLine", [&] { d.ZDGFX_HLine(33, 35, 2); }, 34, 2, 34, 3},
        {"11 OutText", [&] { d.ZDGFX_OutText(40, 0, nullptr, "|"); }, -1, -1, 40, 20},
        {"13 GetBlock + 14 PutBlock",
         [&] {
             // The 2 x 2 white square is copied to (50, 40), so (51, 41) is lit and (52, 42), just
             // past the copy, stays dark.
             d.ZDGFX_FillRect(0, 0, 1, 1);
             IDirect3DSurface8* block = d.ZDGFX_GetBlock(0, 0, 1, 1);
             d.ZDGFX_PutBlock(50, 40, 0, 0, block);
             ZD_FreeSurface(block);
         },
         51, 41, 52, 42},
        {"1 LockPage + 15 PutPaletteBlock + 2 UnlockPage",
         [&] {
             ASSERT_NE(d.ZDGFX_LockPage(), nullptr);
             d.ZDGFX_PutPaletteBlock(3, 30, indices, palette, 1);
             d.ZDGFX_UnlockPage();
         },
         3, 30, 4, 30},
        {"16 PutBitmap",
         [&] {
             d.ZDGFX_LockPage();
             d.ZDGFX_PutBitmap(8, 30, bitmap, 1, 1, 0);
             d.ZDGFX_UnlockPage();
         },
         8, 30, 9, 30},
        {"17 ClearScreen", [&] { d.ZDGFX_ClearScreen(); }, 63, 47, -1, -1},
        {"18 ClearViewport", [&] { d.ZDGFX_ClearViewport(&viewport); }, 29, 29, 30, 30},
        {"19 ClearViewportFlags", [&] { d.ZDGFX_ClearViewportFlags(&viewport, 2); }, 20, 20, 19,
         19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // Each case starts from black, with white as both the drawing and the text colour.
        d.ZDGFX_SetColor(d.ZDGFX_MakeColor(0, 0, 0));
        d.ZDGFX_ClearScreen();
        d.ZDGFX_SetColor(d.ZDGFX_MakeColor(255, 255, 255));
        ZDGFX_SetTextColor(d.ZDGFX_MakeColor(255, 255, 255));
        c.draw();
        std::vector<DWORD> pixels = BackBuffer();
        EXPECT_GT(LitPixels(pixels), 0);
        if (c.litX >= 0) {
            EXPECT_NE(pixels[(size_t)c.litY * 64 + c.litX] & 0xFFFFFF, 0u);
        }
        if (c.darkX >= 0) {
            EXPECT_EQ(pixels[(size_t)c.darkY * 64 + c.darkX] & 0xFFFFFF, 0u);
        }
    }
    ZD_FreeSurface(indices);
    SaveBackBuffer();

    // Slot 21 presents the back buffer into the window.
    const HeadlessFrame* before = HeadlessLastFrame(window);
    // No frame may have been presented yet; Flip must raise the count by exactly one.
    const int presented = before ? before->count : 0;
    EXPECT_EQ(d.ZDGFX_Flip(), 1);
    ASSERT_NE(HeadlessLastFrame(window), nullptr);
    EXPECT_EQ(HeadlessLastFrame(window)->count, presented + 1);

    // Textures: slots 24, 26, 27, 22, 23 fill the table; 28 and 29 draw through the selection;
    // the further FreeTexture and slot 25 empty it.
    d.ZDGFX_InitTextures(4);
    EXPECT_EQ(zdTextures.textureCapacity, 4);
    BmpBuilder white(4, 4, 24);
    white.rows.assign(16, 0xFFFFFF);
    WriteFileBytes("white.bmp", AsText(white.Build()));
    EXPECT_EQ(d.ZDGFX_LoadTexture("white.bmp"), 0);
    WriteFileBytes("leaf.bmp", AsText(white.Build()));
    EXPECT_EQ(d.ZDGFX_LoadAlphaTexture("leaf.bmp", "white.bmp"), 1);
    EXPECT_EQ(d.ZDGFX_AddSurfaceTexture("block", ZD_CreateSurface(4, 4, D3DFMT_P8)), 2);
    EXPECT_EQ(d.ZDGFX_AddAlphaSurfaceTexture("pair", ZD_CreateSurface(4, 4, D3DFMT_P8),
                                             ZD_CreateSurface(4, 4, D3DFMT_P8)),
              3);
    for (int i = 0; i < 4; ++i) EXPECT_NE(zdTextures.textureTable[i].texture, nullptr) << i;
    zdDriver.ZDGFX_SelectTexture = SelectTexture;
    g_calls.clear();
    d.ZDGFX_SetColor(d.ZDGFX_MakeColor(0, 0, 0));
    d.ZDGFX_ClearScreen();
    // A draw at the record's own size lights width * height pixels. The 10 x 10 inclusive
    // rectangle then adds 100 more.
    d.ZDGFX_DrawTexture(0, 0, 0, 0); // at the record's size
    const int size = zdTextures.textureTable[0].width * zdTextures.textureTable[0].height;
    EXPECT_GT(size, 0);
    EXPECT_EQ(LitPixels(BackBuffer()), size);
    d.ZDGFX_DrawTextureRect(30, 10, 39, 19, 0, 0);
    EXPECT_EQ(LitPixels(BackBuffer()), size + 100);
    SaveBackBuffer("textures");
    // Each of the two draws goes through the selection slot exactly once, for index 0.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"select 0", "select 0"}));
    zdTextures.textureTable[2].lastUsedFrame = 7;
    // Freeing one texture resets its lastUsedFrame to 0.
    d.ZDGFX_FreeTexture(2);
    EXPECT_EQ(zdTextures.textureTable[2].lastUsedFrame, 0);
    // Freeing all textures drops the table, so its names are no longer found.
    d.ZDGFX_FreeAllTextures();
    EXPECT_EQ(zdTextures.textureTable, nullptr);
    EXPECT_EQ(ZD_FindTexture("white.bmp"), ZD_ERR_TEXTURE_NOT_FOUND);

    // The renderer's routines behind slots 3 and 31 and the fog pointers.
    g_calls.clear();
    // The slots must forward each argument unchanged and in call order; %g prints 10 and 20 with
    // no decimals.
    d.ZD_RenderFaceList(nullptr, nullptr, nullptr, 3);
    d.ZD_EndScene();
    d.ZD_SetFogColor(0x11223344);
    d.ZD_EnableFog(1);
    d.ZD_SetFogRange(10, 20);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"face list 3", "end scene", "fog colour 11223344",
                                                 "fog 1", "fog range 10 20"}));

    // The options that go with the installation, whatever start-up had set.
    EXPECT_EQ(zdSettings.depthKeyMode, 3);
    EXPECT_EQ(zdSettings.scaleExtraUVs, 1);
    EXPECT_EQ(zdSettings.floatLighting, 1);
    EXPECT_FLOAT_EQ(zdSettings.texCoordMin, 0.01f);
    EXPECT_FLOAT_EQ(zdSettings.texCoordMax, 0.99f);
}

// Does nothing; only its address matters, to show that installation keeps a link already set.
void KeepRelease() {}

TEST_F(DriverTableTest, SelectionPalettesAndTheResetRoutinesAreInstalled) {
    Boot();
    // A program's own reset routine is kept; the missing one is the engine's.
    zdDeviceLinks.releaseDeviceResources = KeepRelease;
    ZD_InstallD3DDriver();
    EXPECT_EQ(zdDriver.ZDGFX_SelectTexture, &ZDGFX_SelectTexture);
    EXPECT_EQ(zdDriver.ZDGFX_SetTexturePalette, &ZDGFX_SetTexturePalette);
    EXPECT_EQ(zdDeviceLinks.releaseDeviceResources, &KeepRelease);
    EXPECT_EQ(zdDeviceLinks.restoreDeviceResources, &ZD_RestoreDeviceResources);
}

TEST_F(DriverTableTest, DeferredRecordsFollowTheStartUpCapacity) {
    // The engine is started from scratch for each capacity. With 10, installation adds one tracked
    // block of that many records plus 8 bytes; with 0 it allocates nothing.
    for (int capacity : {10, 0}) {
        SCOPED_TRACE(capacity);
        ZdSetDeviceProfile(ZdDefaultDeviceProfile());
        window = MakeEngineWindow(64, 48);
        ZD_SetWindowHandle(window);
        ZD_InitializeEngine(capacity);
        const int blocks = ZD_MemBlockCount();
        const long long bytes = ZD_MemBytesInUse();
        ZD_InstallD3DDriver();
        if (capacity) {
            ASSERT_NE(zdEngine.deferredRecords, nullptr);
            EXPECT_EQ(ZD_MemBlockCount(), blocks + 1);
            EXPECT_EQ(ZD_MemBytesInUse(),
                      bytes + capacity * (long long)sizeof(ZD_DEFERRED_TRI) + 8);
        } else {
            EXPECT_EQ(zdEngine.deferredRecords, nullptr);
            EXPECT_EQ(ZD_MemBlockCount(), blocks);
        }
        // Shutdown releases them: no leak is reported.
        zdSettings.memoryVerbose = 1;
        remove("zd.log");
        ZD_ShutdownEngine();
        zdSettings.memoryVerbose = 0;
        EXPECT_EQ(zdEngine.deferredRecords, nullptr);
        for (const std::string& line : EngineLogMessages())
            EXPECT_EQ(line.find("memory leak"), std::string::npos) << line;
    }
}

// Twenty million records cannot be allocated, so installation must end with code 1 and the
// bracketed message naming itself. The fatal box's text goes to stderr, where the escaped pattern
// is matched.
TEST_F(DriverTableTest, RecordsThatCannotBeAllocatedAreFatalAtInstallation) {
    Boot();
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            zdEngine.deferredCapacity = 20000000;
            ZD_InstallD3DDriver();
            exit(0);
        },
        testing::ExitedWithCode(1),
        "\\[Not enough memory for the deferred triangles.\\] \\[ZD_InstallD3DDriver\\]");
}

} // namespace
