// Texture selection on the recording device: the stages a material's textures land in on a
// one-texture and a multi-texture device, passes and the bump slot, device palettes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_selection.h"
#include "engine/textures/texture_table.h"
#include "zdtest/recording_engine_fixture.h"

namespace {

class TextureSelectionTest : public RecordingEngineFixture {
  protected:
    void TearDown() override {
        ZDGFX_FreeAllTextures();
        RecordingEngineFixture::TearDown();
    }
    // Starts on a profile and makes texture i (0 to 4, recorder object #i+1) with stage
    // stages[i]; then forgets the calls.
    void StartWithTextures(const ZdDeviceProfile& profile, std::vector<int> stages) {
        Start(profile);
        Record();
        ZDGFX_InitTextures(8);
        for (size_t i = 0; i < stages.size(); i++) {
            int index = ZD_AllocateTextureSlot(("t" + std::to_string(i)).c_str());
            ASSERT_EQ(index, (int)i);
            ZD_TEXTURE& record = zdTextures.textureTable[index];
            record.stage = (uint8_t)stages[i];
            ASSERT_EQ(zdEngine.device->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED,
                                                     &record.texture),
                      D3D_OK);
        }
        ClearCalls();
    }
};

// The current triangle as the renderer leaves it for a rendering method.
struct Triangle {
    int passCount, pass, bumpSlot, layerSets;
};

struct SelectionCase {
    const char* what;
    Triangle triangle;
    std::vector<int> textures; // the material's T[0..]
    std::vector<std::string> calls;
};

// Selects a material of the case's textures for its triangle and compares the calls.
void RunSelections(const std::vector<SelectionCase>& cases,
                   const std::function<std::vector<std::string>()>& calls,
                   const std::function<void()>& clear) {
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        ZD_MATERIAL material = {};
        for (int& t : material.textures) t = -1;
        for (size_t i = 0; i < c.textures.size(); i++) material.textures[i] = c.textures[i];
        zdRenderState.passCount = c.triangle.passCount;
        zdRenderState.pass = c.triangle.pass;
        zdRenderState.bumpSlot = c.triangle.bumpSlot;
        zdRenderState.layerSetCount = c.triangle.layerSets;
        clear();
        ZD_SelectMaterialTextures(&material);
        EXPECT_EQ(calls(), c.calls);
    }
}

TEST_F(TextureSelectionTest, OneTextureDeviceBindsEverythingToStageZero) {
    StartWithTextures(ZdProfileSingleTexture(), {0, 1, 2, 3});
    ASSERT_EQ(zdSettings.singleTexture, 1);
    RunSelections(
        {
            {"stages 0, 1 and 2 all land in stage 0, the last one winning",
             {1, 1, 0, 2},
             {0, 1, 2},
             {"SetTexture(0, #1)", "SetTexture(0, #2)", "SetTexture(0, #3)"}},
            {"two passes over one extra set: one texture a pass",
             {2, 2, 0, 1},
             {0, 1, 2},
             {"SetTexture(0, #2)"}},
            {"a bump slot: pass 2 takes texture 2", {2, 2, 1, 1}, {0, 1, 2}, {"SetTexture(0, #3)"}},
        },
        [&] { return Calls(); }, [&] { ClearCalls(); });
}

TEST_F(TextureSelectionTest, MultiTextureDeviceBindsEachTextureToItsRecordsStage) {
    StartWithTextures(ZdProfileWithStages(8, 4), {0, 1, 2, 3, 5});
    ASSERT_EQ(zdSettings.singleTexture, 0);
    ASSERT_EQ(zdSettings.maxSimultaneousTextures, 4);
    RunSelections(
        {
            {"one texture without extra sets", {1, 1, 0, 0}, {0, 1, 2}, {"SetTexture(0, #1)"}},
            {"each texture to the stage its record names",
             {1, 1, 0, 2},
             {0, 1, 2},
             {"SetTexture(0, #1)", "SetTexture(1, #2)", "SetTexture(2, #3)"}},
            {"the record's stage counts, not the position in the material",
             {1, 1, 0, 1},
             {2, 0},
             {"SetTexture(2, #3)", "SetTexture(0, #1)"}},
            {"a single pass with a bump slot and three sets leaves texture 1 out and moves the "
             "later ones up a stage, texture 2 into the bump map's stage 1",
             {1, 1, 1, 3},
             {0, 1, 2, 3},
             {"SetTexture(0, #1)", "SetTexture(1, #3)", "SetTexture(2, #4)"}},
            {"a stage past the device's last binds to the last",
             {1, 1, 0, 1},
             {0, 4},
             {"SetTexture(0, #1)", "SetTexture(3, #5)"}},
            {"two passes, pass 1: texture 0 in stage 0",
             {2, 1, 0, 1},
             {0, 1, 2},
             {"SetTexture(0, #1)"}},
            {"two passes, pass 2: texture 1, in stage 0 for a type of several passes",
             {2, 2, 0, 1},
             {0, 1, 2},
             {"SetTexture(0, #2)"}},
            {"two passes with a bump slot, pass 2: texture 2",
             {2, 2, 1, 1},
             {0, 1, 2},
             {"SetTexture(0, #3)"}},
            {"two passes without extra sets: texture 0 alone",
             {2, 1, 0, 0},
             {0, 1},
             {"SetTexture(0, #1)"}},
            {"negative texture indices and indices outside the table select nothing",
             {1, 1, 0, 3},
             {-1, 1, 99, -4},
             {"SetTexture(1, #2)"}},
        },
        [&] { return Calls(); }, [&] { ClearCalls(); });
}

TEST_F(TextureSelectionTest, SelectionDetails) {
    StartWithTextures(ZdProfileWithStages(8, 2), {5, 1});
    zdTextures.frameCounter = 42;
    // A stage 5 texture on a device of two textures binds to stage 1, and records the frame.
    ZDGFX_SelectTexture(0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetTexture(1, #1)"}));
    EXPECT_EQ(zdTextures.textureTable[0].lastUsedFrame, 42);
    // The driver table's pointer is the same routine.
    ClearCalls();
    zdDriver.ZDGFX_SelectTexture(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetTexture(1, #2)"}));
    // With singleTexture set every texture goes to stage 0.
    ClearCalls();
    zdSettings.singleTexture = 1;
    ZDGFX_SelectTexture(0);
    zdSettings.singleTexture = 0;
    // A palettised texture makes its device palette current first.
    zdTextures.textureTable[1].format = ZD_TEXFMT_P_8;
    ZDGFX_SelectTexture(1);
    // On another adapter than the chosen one, the second texture (none here) is bound.
    zdEngine.currentAdapter = 1;
    ZDGFX_SelectTexture(0);
    zdEngine.currentAdapter = 0;
    // Indices outside the table and free slots bind nothing.
    ZDGFX_SelectTexture(-1);
    ZDGFX_SelectTexture(2);
    ZDGFX_SelectTexture(8);
    ZDGFX_SelectTexture(1000);
    // A record whose image did not load binds a white texel in its stead, whatever the stage
    // held, made once for the device and let go before the device goes.
    ZD_AllocateTextureSlot("bare");
    ZDGFX_SelectTexture(2);
    ZDGFX_SelectTexture(0);
    ZDGFX_SelectTexture(2);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{
                  "SetTexture(0, #1)", "SetCurrentTexturePalette(1)", "SetTexture(1, #2)",
                  "SetTexture(1, NULL)",
                  "CreateTexture(1, 1, 1, 0x00000000, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED) -> #3",
                  "SetTexture(0, #3)", "SetTexture(1, #1)", "SetTexture(0, #3)"}));
    ClearCalls();
    ZD_ReleaseBlankTexture();
    ZDGFX_SelectTexture(2);
    EXPECT_EQ(Calls().front(),
              "CreateTexture(1, 1, 1, 0x00000000, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED) -> #4");
    ZD_ReleaseBlankTexture();
}

TEST_F(TextureSelectionTest, AFailedBindingIsFatal) {
    StartWithTextures(ZdDefaultDeviceProfile(), {9});
    // The device refuses stage 9 of its 8; a device that allows more stages than it has is the
    // only way there.
    zdSettings.maxSimultaneousTextures = 16;
    EXPECT_EXIT(
        {
            ZdSetMessageBoxHandler(PrintFatalBox);
            ZDGFX_SelectTexture(0);
            exit(0);
        },
        testing::ExitedWithCode(1), "\\[Can't set texture stage\\] \\[ZDGFX_SelectTexture\\]");
}

TEST_F(TextureSelectionTest, PalettesGoToTheDeviceTimesFour) {
    StartWithTextures(ZdDefaultDeviceProfile(), {0, 0});
    auto* palette = (uint8_t*)ZD_MALLOC(768);
    palette[0] = 63;
    palette[1] = 32;
    palette[2] = 1;
    palette[767] = 16;
    zdTextures.textureTable[1].palette = palette;
    ZDGFX_SetTexturePalette(1, 0);  // flag 0: nothing
    ZDGFX_SetTexturePalette(0, 1);  // no palette: nothing
    ZDGFX_SetTexturePalette(5, 1);  // a free slot
    ZDGFX_SetTexturePalette(-2, 1); // outside the table
    ZDGFX_SetTexturePalette(9999, 1);
    EXPECT_TRUE(Calls().empty());
    zdDriver.ZDGFX_SetTexturePalette(1, 1);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"SetCurrentTexturePalette(1)", "SetPaletteEntries(1)"}));
    const std::vector<BYTE>& entries = ZdRecordedCalls(recorder)->at(1).data;
    ASSERT_EQ(entries.size(), 1024u);
    EXPECT_EQ(std::vector<BYTE>(entries.begin(), entries.begin() + 4),
              (std::vector<BYTE>{252, 128, 4, 0}));
    EXPECT_EQ(entries[1023 - 1], 64); // the last entry's blue
    PALETTEENTRY device[256];
    ASSERT_EQ(real->GetPaletteEntries(1, device), D3D_OK);
    EXPECT_EQ(device[0].peRed, 252);
    UINT current = 0;
    real->GetCurrentTexturePalette(&current);
    EXPECT_EQ(current, 1u);
}

} // namespace
