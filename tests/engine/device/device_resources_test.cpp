// Render textures and the device reset: creating, binding and freeing render textures, what a
// reset releases and makes again, and drawing with render textures and shaders after a lost
// device was reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/render_state.h"
#include "engine/device/device_resources.h"
#include "engine/device/device_setup.h"
#include "engine/materials/material.h"
#include "engine/shaders/shader_declaration.h"
#include "engine/textures/render_textures.h"
#include "engine/textures/texture_selection.h"
#include "engine/textures/texture_table.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/timing.h"
#include "zdtest/png_writer.h"
#include "zdtest/shader_fixture.h"
#include "zdtest/soft_device.h"

namespace {

// Fixture for render textures and resets: tests start the device through Start or StartWithTable,
// and TearDown frees every render texture number and then the whole texture table, so no
// default-pool resource outlives a test.
class DeviceResourcesTest : public ShaderTest {
  protected:
    void TearDown() override {
        StopRecording();
        // Each number is freed whether a test used it or not; render textures go before the table
        // because each entry deletes its own table slot through textureIndex.
        for (int n = 0; n < ZD_MAX_RENDER_TEXTURES; n++) ZD_FreeRenderTexture(n);
        ZDGFX_FreeAllTextures();
        // An ASSERT failing inside LoseAndReset returns before its own ZdRemoveFakeClock, so the
        // clock is removed here as well.
        ZdRemoveFakeClock();
        ShaderTest::TearDown();
    }
    void StartWithTable() {
        Start();
        // The texture table is set up before any render texture is created, since each render
        // texture takes a slot in it.
        zdDriver.ZDGFX_InitTextures(4);
    }
    // No bounds check: callers pass numbers 0..31 only.
    const ZD_RENDER_TEXTURE& Entry(int n) { return zdRenderTextures.renderTextures[n]; }
    // Level 0 of render texture n, with a reference the caller releases.
    IDirect3DSurface8* Surface(int n) {
        IDirect3DSurface8* surface = nullptr;
        // Reached through the entry's current textureIndex, so after a reset this reads the slot
        // the entry holds now, not the one it held before.
        zdTextures.textureTable[Entry(n).textureIndex].texture->GetSurfaceLevel(0, &surface);
        return surface;
    }
    // Loses the device and presents, which resets it as a frame would.
    void LoseAndReset() {
        ZdInstallFakeClock();
        ASSERT_EQ(ZdLoseDevice(zdEngine.device, 0), D3D_OK);
        // A failing assertion here returns from the helper early and leaves the device lost.
        zdDriver.ZDGFX_Flip();
        // D3D_OK shows the Flip left the device usable again, not just presented.
        ASSERT_EQ(zdEngine.device->TestCooperativeLevel(), D3D_OK);
        ZdRemoveFakeClock();
    }
    // Draws into render texture n: a red clear with a blue square in its middle.
    void DrawIntoRenderTexture(int n) {
        IDirect3DSurface8* depth = nullptr;
        // The current depth-stencil surface is kept so it can be bound again with the back buffer
        // once drawing into the texture is done.
        zdEngine.device->GetDepthStencilSurface(&depth);
        IDirect3DSurface8* surface = Surface(n);
        // The texture's own depth surface is bound with it, because it matches the texture's size
        // and the back buffer's depth surface does not.
        ZD_BindRenderTarget(surface, Entry(n).depthSurface);
        surface->Release();
        IDirect3DDevice8* d = zdEngine.device;
        // 0xFFFF0000 is opaque red in ARGB; the depth buffer is cleared to 1.0 with it.
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0);
        d->SetTexture(0, nullptr);
        // With no texture bound and the second argument selected, the quad's blue comes from its
        // vertex colour.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        // In the 32 x 32 texture used below, 8..24 is the middle half on both axes.
        Quad(8, 8, 24, 24, 0xFF0000FF, 0, 0, 1, 1);
        // Rendering goes back to the back buffer with the depth surface saved above.
        ZD_BindRenderTarget(zdEngine.backBuffer, depth);
        if (depth) depth->Release();
    }
    // Draws texture `index` over the whole back buffer.
    std::vector<DWORD> DrawTextureOnBackBuffer(int index) {
        IDirect3DDevice8* d = zdEngine.device;
        // The black clear means any pixel the quad misses reads 0 rather than last frame's value.
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ZDGFX_SelectTexture(index);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        // The output is the texture colour alone; the quad's white vertex colour is ignored.
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        // Point filtering gives each pixel exactly one texel, so the exact pixel compares and the
        // before-and-after equality do not depend on blending at the square's edges.
        d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        // Stretching the 32 x 32 texture over 64 x 48 scales x by 2 and y by 1.5: the square's
        // 8..24 becomes x 16..48 and y 12..36.
        Quad(0, 0, 64, 48, 0xFFFFFFFF, 0, 0, 1, 1);
        return BackBuffer();
    }
    static std::string Hex(DWORD value) {
        char text[16];
        // Eight upper-case hex digits with a 0x prefix, the form the recorded call text uses for
        // shader handles.
        snprintf(text, sizeof text, "0x%08X", value);
        return text;
    }
    // A pre-transformed quad with coordinates u0..u1, v0..v1.
    void Quad(float x0, float y0, float x1, float y1, DWORD colour, float u0, float v0, float u1,
              float v1) {
        // Corners in triangle-strip order, top left, top right, bottom left, bottom right, so the
        // two triangles share one diagonal; every corner has z 0.5.
        TestVertex q[4] = {{x0, y0, 0.5f, 1, colour, 0, u0, v0},
                           {x1, y0, 0.5f, 1, colour, 0, u1, v0},
                           {x0, y1, 0.5f, 1, colour, 0, u0, v1},
                           {x1, y1, 0.5f, 1, colour, 0, u1, v1}};
        // The FVF code is passed as the vertex shader, which is how Direct3D 8 selects
        // fixed-function vertices.
        zdEngine.device->SetVertexShader(kTestVertexFvf);
        zdEngine.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
    }
};

TEST_F(DeviceResourcesTest, RenderTexturesAreMadeNumberedAndFreed) {
    StartWithTable();
    // Only the option's low byte, 2, reaches the new entry's stage; the 0x100 above it is dropped.
    zdTextures.textureStageOption = 0x102;
    Record();
    int index = ZD_CreateRenderTexture(3, 32, 16, "Reflection");
    ASSERT_GE(index, 0);
    // The creation queries the display mode, Direct3D and the creation parameters, then makes a
    // render-target texture (usage 0x1) in the default pool and a D16 depth surface of the same 32
    // x 16.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "GetDisplayMode()",
                           "GetDirect3D()",
                           "GetCreationParameters()",
                           "CreateTexture(32, 16, 1, 0x00000001, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT) "
                           "-> #1",
                           "CreateDepthStencilSurface(32, 16, D3DFMT_D16, 0) -> #2",
                       }));
    const ZD_RENDER_TEXTURE& e = Entry(3);
    EXPECT_EQ(e.inUse, 1);
    EXPECT_STREQ(e.name, "Reflection");
    EXPECT_EQ(e.textureIndex, index);
    EXPECT_EQ(e.stage, 2); // the option's low byte
    EXPECT_EQ(e.width, 32);
    EXPECT_EQ(e.height, 16);
    EXPECT_EQ(e.keepOnReset, 0);
    const ZD_TEXTURE& record = zdTextures.textureTable[index];
    EXPECT_STREQ(record.name, "Reflection");
    EXPECT_EQ(record.width, 32);
    EXPECT_EQ(record.format, 0);
    EXPECT_EQ(record.uScale, 1.0f / 255.0f);

    // Numbers outside 0..31 are refused.
    EXPECT_EQ(ZD_CreateRenderTexture(32, 8, 8, "x"), -1);
    EXPECT_EQ(ZD_CreateRenderTexture(-1, 8, 8, "x"), -1);
    // Freeing an out-of-range number is accepted and changes nothing.
    ZD_FreeRenderTexture(32);
    ZD_FreeRenderTexture(-1);

    // Creating on an entry in use frees what it held first: no texture is left behind.
    ClearCalls();
    int again = ZD_CreateRenderTexture(3, 8, 8, "Second");
    // The old texture is freed before the new one is made, so its slot is the first free one and
    // is taken again.
    EXPECT_EQ(again, index); // the freed slot is the first free one
    EXPECT_EQ(ZD_FindTexture("Reflection"), -4);
    EXPECT_STREQ(Entry(3).name, "Second");
    ZD_FreeRenderTexture(3);
    EXPECT_EQ(Entry(3).inUse, 0);
    EXPECT_EQ(Entry(3).depthSurface, nullptr);
    EXPECT_EQ(ZD_FindTexture("Second"), -4);
    // Every default-pool resource is gone: the device can be reset.
    StopRecording();
    // The reset can only succeed if creating, recreating and freeing left no default-pool resource
    // behind.
    LoseAndReset();
}

// ZD_FindTexture ignores case here, so a lookup by the entry's name would hit the other slot
// first; the release has to delete by the entry's textureIndex.
TEST_F(DeviceResourcesTest, ReleaseDeletesTheEntrysOwnTextureNotTheFirstOfItsName) {
    StartWithTable();
    const int other = ZD_AllocateTextureSlot("Reflection");
    int index = ZD_CreateRenderTexture(0, 16, 16, "reflection");
    ASSERT_NE(index, other);
    ZD_ReleaseDeviceResources();
    EXPECT_EQ(ZD_FindTexture("REFLECTION"), other);
    // The entry's own slot is emptied, yet the entry stays in use with its depth surface gone, so
    // a restore can make it again.
    EXPECT_EQ(zdTextures.textureTable[index].name, nullptr);
    EXPECT_EQ(Entry(0).inUse, 1);
    EXPECT_EQ(Entry(0).depthSurface, nullptr);
    // A second release and the freeing after it leave the other texture alone too.
    ZD_ReleaseDeviceResources();
    ZD_FreeRenderTexture(0);
    EXPECT_EQ(ZD_FindTexture("REFLECTION"), other);
}

TEST_F(DeviceResourcesTest, ResetReleasesAndRestoresInOrder) {
    StartWithTable();
    // Each entry keeps the stage option it was created under: Water gets stage 1, Mirror stage 0.
    zdTextures.textureStageOption = 1;
    ZD_CreateRenderTexture(5, 16, 16, "Water");
    zdTextures.textureStageOption = 0;
    ZD_CreateRenderTexture(2, 8, 8, "Mirror");
    ZD_VERTEX_SHADER* declared =
        VertexShader("Declared", PassThroughVertexShader(), 0,
                     "STREAM 0\nREG 0 FLOAT3\nREG 2 D3DCOLOR\nREG 3 FLOAT2\nEND");
    ZD_VERTEX_SHADER* byFlags = VertexShader("ByFlags", PassThroughVertexShader(), 2);
    ZD_VERTEX_SHADER* none = VertexShader("None", PassThroughVertexShader(), 0);
    ZD_PIXEL_SHADER* tint = PixelShader("Tint", TintPixelShader());
    DWORD tokens[ZD_MAX_DECLARATION_TOKENS];
    ZD_ParseShaderDeclaration(declared->declarationText, tokens);
    ZD_CreateVertexShader(declared, tokens);
    ZD_CreateVertexShader(byFlags, ZD_DefaultShaderDeclaration(2));
    ZD_CreateVertexShader(none, ZD_DefaultShaderDeclaration(0));
    ZD_CreatePixelShader(tint);
    // Only the shader with flags 0 and no declaration text is left without a handle.
    ASSERT_TRUE(declared->handle && byFlags->handle && !none->handle && tint->handle);
    // The option is changed after creation so the test can tell a restored entry's own stage apart
    // from the current option.
    zdTextures.textureStageOption = 6;

    Record();
    ZD_ReleaseDeviceResources();
    // Shaders are deleted vertex first, then pixel; the handle-less shader gets no delete call.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "DeleteVertexShader(" + Hex(declared->handle) + ")",
                           "DeleteVertexShader(" + Hex(byFlags->handle) + ")",
                           "DeletePixelShader(" + Hex(tint->handle) + ")",
                       }));
    EXPECT_EQ(ZD_FindTexture("Water"), -4);
    EXPECT_EQ(ZD_FindTexture("Mirror"), -4);
    // A texture added meanwhile takes the first free slot.
    const int intruder = ZD_AllocateTextureSlot("Intruder");
    ClearCalls();
    ASSERT_EQ(ZdLoseDevice(real, 0), D3D_OK);
    // Direct3D 8 refuses Reset while the back buffer is still referenced, so that reference is
    // dropped first and fetched again after.
    ZD_ReleaseBackBuffer();
    ASSERT_EQ(real->Reset(&zdEngine.adapters[zdEngine.adapterChoice].presentParameters), D3D_OK);
    real->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &zdEngine.backBuffer);
    ZD_MATERIAL bound = {};
    zdRenderState.boundMaterial = &bound;
    // A bound material and a cached state are planted so the test can see the restore forget both.
    zdRenderState.cachedState = 12;
    ZD_RestoreDeviceResources();
    // The reset device holds nothing the renderer set: its cache is forgotten.
    EXPECT_EQ(zdRenderState.boundMaterial, nullptr);
    EXPECT_EQ(zdRenderState.cachedState, -1);
    const std::vector<std::string> created = Calls("CreateTexture");
    ASSERT_EQ(created.size(), 2u);
    // Entries are restored by number, 2 before 5; the lengths 21 and 23 are the lengths of the two
    // prefixes.
    EXPECT_EQ(created[0].substr(0, 21), "CreateTexture(8, 8, 1"); // entry 2 first
    EXPECT_EQ(created[1].substr(0, 23), "CreateTexture(16, 16, 1");
    // Only the two shaders that had handles are made again.
    EXPECT_EQ(Calls("CreateVertexShader"),
              (std::vector<std::string>{"CreateVertexShader(0)", "CreateVertexShader(0)"}));
    EXPECT_EQ(Calls("CreatePixelShader").size(), 1u);
    EXPECT_NE(declared->handle, 0u);
    EXPECT_NE(byFlags->handle, 0u);
    EXPECT_EQ(none->handle, 0u);
    EXPECT_NE(tint->handle, 0u);
    // Each entry came back with its stage; the stage option is the program's again.
    EXPECT_EQ(zdTextures.textureTable[Entry(5).textureIndex].stage, 1);
    EXPECT_EQ(zdTextures.textureTable[Entry(2).textureIndex].stage, 0);
    EXPECT_EQ(zdTextures.textureStageOption, 6);
    EXPECT_STREQ(zdTextures.textureTable[intruder].name, "Intruder");
    EXPECT_NE(Entry(2).textureIndex, intruder);
    EXPECT_NE(Entry(5).textureIndex, intruder);
    EXPECT_STREQ(zdTextures.textureTable[Entry(5).textureIndex].name, "Water");
    // The shaders draw on the reset device.
    EXPECT_EQ(real->SetVertexShader(declared->handle), D3D_OK);
    EXPECT_EQ(real->SetPixelShader(tint->handle), D3D_OK);
}

// One render texture, drawn and shown before a lost device and again after the reset, must give
// identical back-buffer pixels.
TEST_F(DeviceResourcesTest, ARenderTextureStaysDrawableAcrossALostDevice) {
    StartWithTable();
    zdTextures.textureStageOption = 0;
    const int before = ZD_CreateRenderTexture(3, 32, 32, "Reflection");
    DrawIntoRenderTexture(3);
    const std::vector<DWORD> first = DrawTextureOnBackBuffer(before);
    WriteTestPng("render_texture_before_reset", first, 64, 48);
    // The texture is stretched over 64 x 48: its blue square covers x 16..47, y 12..35.
    EXPECT_EQ(first[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(first[24 * 64 + 32] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(first[24 * 64 + 10] & 0xFFFFFF, 0xFF0000u);

    LoseAndReset();
    EXPECT_EQ(Entry(3).inUse, 1);
    EXPECT_STREQ(Entry(3).name, "Reflection");
    EXPECT_EQ(Entry(3).width, 32);
    EXPECT_EQ(Entry(3).height, 32);
    EXPECT_NE(Entry(3).depthSurface, nullptr);
    // The reset may move the entry to another slot, so its current index is read again.
    const int after = Entry(3).textureIndex;
    EXPECT_EQ(zdTextures.textureTable[after].name, std::string("Reflection"));

    DrawIntoRenderTexture(3);
    const std::vector<DWORD> second = DrawTextureOnBackBuffer(after);
    WriteTestPng("render_texture_after_reset", second, 64, 48);
    // Equal pixels show the remade texture, its depth surface and the redraw all behave as before
    // the loss.
    EXPECT_EQ(second, first);
}

TEST_F(DeviceResourcesTest, ShadersMadeAgainAfterAResetDrawTheSamePixels) {
    StartWithTable();
    ZD_VERTEX_SHADER* vs = VertexShader("Pass", PassThroughVertexShader(), 1);
    ZD_PIXEL_SHADER* ps =
        PixelShader("Tint", TintPixelShader(), {{1, ZD_PS_CONSTANT_CUSTOM, {1, 0.5f, 0.25f, 1}}});
    ZD_CreateVertexShader(vs, ZD_DefaultShaderDeclaration(vs->flags));
    ZD_CreatePixelShader(ps);
    ASSERT_TRUE(vs->handle && ps->handle);
    // A white triangle in clip space through the identity in c0..c3, tinted by c1.
    auto draw = [&] {
        IDirect3DDevice8* d = zdEngine.device;
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // With the identity in c0..c3 the clip-space positions below reach the screen unchanged.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ZD_SetVertexShaderConstant(0, identity, 4);
        ZD_ApplyPixelShaderConstant(ps, 0);
        struct Vertex {
            float x, y, z, nx, ny, nz;
            DWORD colour;
            float u, v;
        } v[3] = {{-0.8f, -0.8f, 0.5f, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                  {0.8f, -0.8f, 0.5f, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                  {-0.8f, 0.8f, 0.5f, 0, 0, 1, 0xFFFFFFFF, 0, 1}};
        // Culling is off so the triangle's winding cannot drop it.
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetVertexShader(vs->handle);
        d->SetPixelShader(ps->handle);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
        d->SetPixelShader(0);
        // Fixed-function drawing is put back so later draws do not run through these shaders.
        d->SetVertexShader(kTestVertexFvf);
        return BackBuffer();
    };
    const std::vector<DWORD> first = draw();
    WriteTestPng("shaders_before_reset", first, 64, 48);
    // Inside the triangle (lower left), white tinted by (1, 0.5, 0.25); outside it black.
    const DWORD inside = first[40 * 64 + 10] & 0xFFFFFF;
    EXPECT_EQ(inside >> 16, 255u);
    EXPECT_NEAR((int)((inside >> 8) & 255), 128, 1);
    EXPECT_NEAR((int)(inside & 255), 64, 1);
    // Pixel (60, 2) maps to clip x about 0.89, beyond the triangle's 0.8 edge, so it stays black.
    EXPECT_EQ(first[2 * 64 + 60] & 0xFFFFFF, 0u);

    LoseAndReset();
    // The reset remade both shaders; their handles may differ from the first ones, and draw reads
    // the current ones.
    EXPECT_NE(vs->handle, 0u);
    EXPECT_NE(ps->handle, 0u);
    const std::vector<DWORD> second = draw();
    WriteTestPng("shaders_after_reset", second, 64, 48);
    EXPECT_EQ(second, first);
}

} // namespace
