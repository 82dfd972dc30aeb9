// ValidateDevice: the answer for texture-stage set-ups on each device profile.
#include <gtest/gtest.h>

#include "platform/d3d8/names.h"
#include "zdtest/soft_device.h"

namespace {

// One texture stage's set-up: the colour operation and its two arguments, the alpha operation and
// its two arguments, and the format of a texture to create and bind at that stage.
struct Stage {
    DWORD colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
    D3DFORMAT texture; // D3DFMT_UNKNOWN: none bound
};

// Short names for the argument sources, so that each stage in the table below fits on one line.
constexpr DWORD TEX = D3DTA_TEXTURE, DIF = D3DTA_DIFFUSE, CUR = D3DTA_CURRENT;
// A textured stage. Its R5G6B5 texture counts against a profile's texture limit.
constexpr Stage kModulate = {D3DTOP_MODULATE, TEX, CUR, D3DTOP_SELECTARG1, TEX, CUR, D3DFMT_R5G6B5};
// An untextured stage that adds the diffuse colour, with its alpha operation disabled. It counts
// as a stage but binds no texture, which is why the single-texture profile accepts it after
// kModulate while refusing a second kModulate.
constexpr Stage kAddDiffuse = {D3DTOP_ADD, DIF, CUR, D3DTOP_DISABLE, 0, 0, D3DFMT_UNKNOWN};
// Disabling the colour operation ends the chain. The case "stages after a colour disable do not
// count" puts a stage of unusual values after it and still expects D3D_OK.
constexpr Stage kDisable = {D3DTOP_DISABLE, TEX, CUR, D3DTOP_DISABLE, TEX, CUR, D3DFMT_UNKNOWN};

} // namespace

// Each case builds its own 4 x 4 device from the case's profile, sets its stages from 0 upwards
// and asks ValidateDevice for a verdict.
TEST(Validation, AnswersByProfile) {
    struct Case {
        const char* name;
        // Going by the cases, ZdProfileWithStages takes a stage limit and then a texture limit.
        // With (2, 2), three stages are refused. With (3, 2), three textured stages are refused.
        ZdDeviceProfile profile;
        std::vector<Stage> stages;
        // This is D3D_OK or the specific error that the first offending setting should produce.
        HRESULT expected;
    } cases[] = {
        {"one stage", ZdDefaultDeviceProfile(), {kModulate}, D3D_OK},
        {"three texture stages",
         ZdDefaultDeviceProfile(),
         {kModulate, kModulate, kModulate},
         D3D_OK},
        {"nothing enabled", ZdDefaultDeviceProfile(), {kDisable}, D3D_OK},
        {"too many stages",
         ZdProfileWithStages(2, 2),
         {kModulate, kAddDiffuse, kAddDiffuse},
         D3DERR_TOOMANYOPERATIONS},
        {"too many textures",
         ZdProfileWithStages(3, 2),
         {kModulate, kModulate, kModulate},
         D3DERR_TOOMANYOPERATIONS},
        {"single texture, two textured stages",
         ZdProfileSingleTexture(),
         {kModulate, kModulate},
         D3DERR_TOOMANYOPERATIONS},
        {"single texture, untextured second stage",
         ZdProfileSingleTexture(),
         {kModulate, kAddDiffuse},
         D3D_OK},
        {"stages after a colour disable do not count",
         ZdProfileWithStages(2, 1),
         {kModulate, kDisable, kModulate, {22, 99, 99, 99, 99, 99, D3DFMT_UNKNOWN}},
         D3D_OK},
        {"unknown colour operation",
         ZdDefaultDeviceProfile(),
         {{D3DTOP_SUBTRACT, TEX, CUR, D3DTOP_SELECTARG1, TEX, CUR, D3DFMT_R5G6B5}},
         D3DERR_UNSUPPORTEDCOLOROPERATION},
        {"operation the card lacks",
         ZdProfileWithoutOperation(D3DTOP_MODULATE2X),
         {{D3DTOP_MODULATE2X, TEX, CUR, D3DTOP_SELECTARG1, TEX, CUR, D3DFMT_R5G6B5}},
         D3DERR_UNSUPPORTEDCOLOROPERATION},
        {"unknown colour argument",
         ZdDefaultDeviceProfile(),
         {{D3DTOP_MODULATE, D3DTA_TEMP, CUR, D3DTOP_SELECTARG1, TEX, CUR, D3DFMT_R5G6B5}},
         D3DERR_UNSUPPORTEDCOLORARG},
        {"unknown alpha operation",
         ZdDefaultDeviceProfile(),
         {{D3DTOP_MODULATE, TEX, CUR, D3DTOP_LERP, TEX, CUR, D3DFMT_R5G6B5}},
         D3DERR_UNSUPPORTEDALPHAOPERATION},
        {"bump mapping as alpha operation",
         ZdDefaultDeviceProfile(),
         {{D3DTOP_MODULATE, TEX, CUR, D3DTOP_BUMPENVMAP, TEX, CUR, D3DFMT_R5G6B5}},
         D3DERR_UNSUPPORTEDALPHAOPERATION},
        {"unknown alpha argument",
         ZdDefaultDeviceProfile(),
         {{D3DTOP_MODULATE, TEX, CUR, D3DTOP_SELECTARG2, TEX, 0x40, D3DFMT_R5G6B5}},
         D3DERR_UNSUPPORTEDALPHAARG},
        {"bump map",
         ZdDefaultDeviceProfile(),
         {{D3DTOP_BUMPENVMAP, TEX, CUR, D3DTOP_SELECTARG1, DIF, CUR, D3DFMT_V8U8}, kModulate},
         D3D_OK},
        {"bump map on a colour texture",
         ZdDefaultDeviceProfile(),
         {{D3DTOP_BUMPENVMAP, TEX, CUR, D3DTOP_SELECTARG1, DIF, CUR, D3DFMT_R5G6B5}, kModulate},
         D3DERR_WRONGTEXTUREFORMAT},
        {"bump map without texture",
         ZdDefaultDeviceProfile(),
         {{D3DTOP_BUMPENVMAP, TEX, CUR, D3DTOP_SELECTARG1, DIF, CUR, D3DFMT_UNKNOWN}, kModulate},
         D3DERR_WRONGTEXTUREFORMAT},
        {"bump map on a card without it",
         ZdProfileWithoutBump(),
         {{D3DTOP_BUMPENVMAP, TEX, CUR, D3DTOP_SELECTARG1, DIF, CUR, D3DFMT_R5G6B5}, kModulate},
         D3DERR_UNSUPPORTEDCOLOROPERATION},
        {"dot product",
         ZdDefaultDeviceProfile(),
         {{D3DTOP_DOTPRODUCT3, TEX, DIF, D3DTOP_SELECTARG1, TEX, CUR, D3DFMT_R5G6B5}},
         D3D_OK},
    };
    for (Case& c : cases) {
        // No depth buffer is requested. The assertion catches a profile for which no device could
        // be made.
        TestDevice t(4, 4, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, c.profile);
        ASSERT_NE(t.device, nullptr) << c.name;
        std::vector<IDirect3DTexture8*> textures;
        // Index s serves as both the stage whose states are set and the slot the texture is bound
        // to.
        for (DWORD s = 0; s < c.stages.size(); ++s) {
            const Stage& st = c.stages[s];
            t->SetTextureStageState(s, D3DTSS_COLOROP, st.colourOp);
            t->SetTextureStageState(s, D3DTSS_COLORARG1, st.colourArg1);
            t->SetTextureStageState(s, D3DTSS_COLORARG2, st.colourArg2);
            t->SetTextureStageState(s, D3DTSS_ALPHAOP, st.alphaOp);
            t->SetTextureStageState(s, D3DTSS_ALPHAARG1, st.alphaArg1);
            t->SetTextureStageState(s, D3DTSS_ALPHAARG2, st.alphaArg2);
            // A texture is created only when a format is given. The bump cases rely on its format:
            // V8U8 passes, while R5G6B5 or no texture at all gives D3DERR_WRONGTEXTUREFORMAT.
            if (st.texture != D3DFMT_UNKNOWN) {
                IDirect3DTexture8* texture = nullptr;
                ASSERT_EQ(t->CreateTexture(4, 4, 1, 0, st.texture, D3DPOOL_MANAGED, &texture),
                          D3D_OK)
                    << c.name;
                t->SetTexture(s, texture);
                textures.push_back(texture);
            }
        }
        // Starting at 99 proves that ValidateDevice writes the count: 1 on success and 0 on any
        // failure.
        DWORD passes = 99;
        // Results are compared by name, so a mismatch prints readable error names instead of raw
        // HRESULT numbers.
        EXPECT_EQ(ZdResultName(t->ValidateDevice(&passes)), ZdResultName(c.expected)) << c.name;
        EXPECT_EQ(passes, c.expected == D3D_OK ? 1u : 0u) << c.name;
        // Releases the references this test took, once validation is done.
        for (IDirect3DTexture8* texture : textures) texture->Release();
    }
}
