// The graphics-driver table: traps before installation, the Direct3D installation, its settings
// and the deferred-triangle records.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/deferred_triangle.h"
#include "engine/core/memory.h"
#include "engine/device/draw_2d.h"
#include "engine/device/presentation.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/process.h"
#include "support/engine_fixture.h"

namespace {

using DriverTableTest = EngineFixture;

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
    EXPECT_EQ(d.ZD_SetFogColor, nullptr);
    EXPECT_EQ(d.ZDGFX_SelectTexture, nullptr);
}

// Stand-ins for the renderer's routines.
void EndScene() {}
void RenderFaceList(ZD_FACE*, ZD_VERTEX*, ZD_SCREEN_VERTEX*, int) {}
void SetFogColor(uint32_t) {}
void EnableFog(int) {}
void SetFogRange(float, float) {}

TEST_F(DriverTableTest, InstallationFillsTheSlotsAndSetsItsOptions) {
    Boot();
    EXPECT_EQ(zdSettings.depthKeyMode, 1);
    const ZD_DRIVER_TABLE traps = zdDriver;
    zdDeviceLinks.endScene = EndScene;
    zdDeviceLinks.renderFaceList = RenderFaceList;
    zdDeviceLinks.setFogColor = SetFogColor;
    zdDeviceLinks.enableFog = EnableFog;
    zdDeviceLinks.setFogRange = SetFogRange;
    ZD_InstallD3DDriver();

    const ZD_DRIVER_TABLE& d = zdDriver;
    EXPECT_EQ(d.ZD_SetMode, &ZD_SetMode);
    EXPECT_EQ(d.ZDGFX_LockPage, &ZD_LockTarget);
    EXPECT_EQ(d.ZDGFX_UnlockPage, &ZD_UnlockTarget);
    EXPECT_EQ(d.ZD_EndScene, &EndScene);
    EXPECT_EQ(d.ZDGFX_SetClipRect, &ZDGFX_SetClipRect);
    EXPECT_EQ(d.ZDGFX_SetColor, &ZDGFX_SetColor);
    EXPECT_EQ(d.ZDGFX_FillRect, &ZDGFX_FillRect);
    EXPECT_EQ(d.ZDGFX_Rectangle, &ZDGFX_Rectangle);
    EXPECT_EQ(d.ZDGFX_Line, &ZDGFX_Line);
    EXPECT_EQ(d.ZDGFX_VLine, &ZDGFX_VLine);
    EXPECT_EQ(d.ZDGFX_HLine, &ZDGFX_HLine);
    EXPECT_EQ(d.ZDGFX_OutText, &ZDGFX_OutText);
    EXPECT_EQ(d.ZDGFX_MakeColor, &ZDGFX_MakeColor);
    EXPECT_EQ(d.ZDGFX_GetBlock, &ZDGFX_GetBlock);
    EXPECT_EQ(d.ZDGFX_PutBlock, &ZDGFX_PutBlock);
    EXPECT_EQ(d.ZDGFX_PutPaletteBlock, &ZDGFX_PutPaletteBlock);
    EXPECT_EQ(d.ZDGFX_PutBitmap, &ZDGFX_PutBitmap);
    EXPECT_EQ(d.ZDGFX_ClearScreen, &ZDGFX_ClearScreen);
    EXPECT_EQ(d.ZDGFX_ClearViewport, &ZDGFX_ClearViewport);
    EXPECT_EQ(d.ZDGFX_ClearViewportFlags, &ZDGFX_ClearViewportFlags);
    EXPECT_EQ(d.ZDGFX_SetActivePage, &ZDGFX_SetActivePage);
    EXPECT_EQ(d.ZDGFX_Flip, &ZDGFX_Flip);
    EXPECT_EQ(d.ZDGFX_DrawTexture, &ZDGFX_DrawTexture);
    EXPECT_EQ(d.ZDGFX_DrawTextureRect, &ZDGFX_DrawTextureRect);
    EXPECT_EQ(d.ZD_RenderFaceList, &RenderFaceList);
    EXPECT_EQ(d.ZD_SetFogColor, &SetFogColor);
    EXPECT_EQ(d.ZD_EnableFog, &EnableFog);
    EXPECT_EQ(d.ZD_SetFogRange, &SetFogRange);
    EXPECT_EQ(d.ZDGFX_AddSurfaceTexture, &ZDGFX_AddSurfaceTexture);
    EXPECT_EQ(d.ZDGFX_AddAlphaSurfaceTexture, &ZDGFX_AddAlphaSurfaceTexture);
    EXPECT_EQ(d.ZDGFX_InitTextures, &ZDGFX_InitTextures);
    EXPECT_EQ(d.ZDGFX_FreeAllTextures, &ZDGFX_FreeAllTextures);
    EXPECT_EQ(d.ZDGFX_LoadTexture, &ZDGFX_LoadTexture);
    EXPECT_EQ(d.ZDGFX_LoadAlphaTexture, &ZDGFX_LoadAlphaTexture);
    EXPECT_EQ(d.ZDGFX_FreeTexture, &ZDGFX_FreeTexture);
    // Texture selection and device palettes are not installed yet.
    EXPECT_EQ(d.ZDGFX_SetTexturePalette, traps.ZDGFX_SetTexturePalette);
    EXPECT_EQ(d.ZDGFX_SelectTexture, nullptr);

    EXPECT_EQ(zdSettings.depthKeyMode, 3);
    EXPECT_EQ(zdSettings.scaleExtraUVs, 1);
    EXPECT_EQ(zdSettings.floatLighting, 1);
    EXPECT_FLOAT_EQ(zdSettings.texCoordMin, 0.01f);
    EXPECT_FLOAT_EQ(zdSettings.texCoordMax, 0.99f);
}

TEST_F(DriverTableTest, DeferredRecordsFollowTheStartUpCapacity) {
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
