// The recording device: calls logged in readable form and forwarded to the real device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/d3d8/recording.h"
#include "platform/d3d8/shader_code.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/soft_device.h"

TEST(Recording, LogsEveryCallAndForwardsIt) {
    // A 4 by 4 test device. Its device member is the real device the recorder wraps, and the arrow
    // operator reaches that device directly, bypassing the journal.
    TestDevice t(4, 4);
    // Every call made through rec is journalled and then passed on to t.device. The assertion
    // stops the test before any dereference if wrapping failed.
    IDirect3DDevice8* rec = ZdCreateRecordingDevice(t.device);
    ASSERT_NE(rec, nullptr);
    IDirect3DTexture8* texture = nullptr;
    // The recorder numbers each resource the first time it sees it, so this first texture becomes
    // #1. Later entries name it by that number instead of by pointer.
    ASSERT_EQ(rec->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
    rec->SetTexture(1, texture);
    rec->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // FOGEND holds a float in its DWORD, so the journal prints it as 0.5 and not as the raw hex
    // word.
    rec->SetRenderState(D3DRS_FOGEND, 0x3f000000); // 0.5f
    rec->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // A value made of flags is printed as its names joined by a bar, with no spaces.
    rec->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
    // TEXCOORDINDEX mixes a generation flag with a coordinate index, and the journal prints both
    // parts: the flag by name, then the index 2.
    rec->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL | 2);
    rec->SetVertexShader(kTestVertexFvf);
    // The vertices are opaque black and cover the pixel centre (1.5, 1.5), because 1.5 + 1.5 = 3 <
    // 4 puts it inside the triangle. The complemented diffuse chosen above should therefore draw
    // white at pixel (1, 1).
    TestVertex v[3] = {{0, 0, 0.5f, 1, 0xff000000, 0, 0, 0},
                       {4, 0, 0.5f, 1, 0xff000000, 0, 0, 0},
                       {0, 4, 0.5f, 1, 0xff000000, 0, 0, 0}};
    // The journal prints the stride (32, the size of one TestVertex) and keeps the vertex bytes as
    // the entry's data instead of printing them.
    EXPECT_EQ(rec->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
    // A refused call is still journalled, with its failing result attached, as checked below.
    EXPECT_EQ(rec->SetViewport(nullptr), D3DERR_INVALIDCALL);

    const std::vector<ZdRecordedCall>* calls = ZdRecordedCalls(rec);
    ASSERT_NE(calls, nullptr);
    std::vector<std::string> texts;
    // Only the readable text is compared here. Method, result and data are checked separately.
    for (const ZdRecordedCall& c : *calls) texts.push_back(c.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "CreateTexture(8, 8, 1, 0x00000000, D3DFMT_R5G6B5, D3DPOOL_MANAGED) -> #1",
                  "SetTexture(1, #1)",
                  "SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)",
                  "SetRenderState(D3DRS_FOGEND, 0.5)",
                  "SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1)",
                  "SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE|D3DTA_COMPLEMENT)",
                  "SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL|2)",
                  "SetVertexShader(0x000001C4)",
                  "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 32)",
                  "SetViewport(NULL)",
              }));
    // The last entry is SetViewport(NULL), and its result is the device's refusal, unchanged.
    EXPECT_EQ(calls->back().result, D3DERR_INVALIDCALL);
    // Entry 8 is DrawPrimitiveUP, counting from CreateTexture at 0. Its data is all three
    // vertices: 3 × 32 = 96 bytes.
    EXPECT_EQ((*calls)[8].data.size(), sizeof v);

    // The calls reached the real device: the complemented black diffuse drew white.
    EXPECT_EQ(t.Pixel(1, 1), 0xffffffffu);
    // The state is read from the real device without going through the recorder, which proves the
    // recorder forwarded the SetRenderState call.
    DWORD blend = 0;
    t->GetRenderState(D3DRS_SRCBLEND, &blend);
    EXPECT_EQ(blend, (DWORD)D3DBLEND_SRCALPHA);
    // Test controls see through the recorder.
    EXPECT_EQ(ZdLoseDevice(rec, 0), D3D_OK);
    EXPECT_EQ(t->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Clearing empties the journal but leaves the recorder usable.
    ZdClearRecordedCalls(rec);
    EXPECT_TRUE(ZdRecordedCalls(rec)->empty());
    // A device that is not a recorder has no journal, so the query returns nullptr.
    EXPECT_EQ(ZdRecordedCalls(t.device), nullptr);
    // The texture is released before the device. The recorder's own Release must then reach zero,
    // leaving no reference behind.
    texture->Release();
    EXPECT_EQ(rec->Release(), 0u);
}

// Every call of the device interface as the recorder journals it: a recorder wrapped around a
// second recorder around the device, so the inner journal shows that each call reached the
// wrapped device with the same arguments and that its result came back unchanged.
TEST(Recording, EveryCallIsJournalledAndForwardedWithItsArguments) {
    TestDevice t(4, 4);
    // Two recorders are stacked. rec forwards into inner, and inner forwards into the real device.
    // inner's journal therefore shows exactly what rec passed on.
    IDirect3DDevice8* inner = ZdCreateRecordingDevice(t.device);
    IDirect3DDevice8* rec = ZdCreateRecordingDevice(inner);
    ASSERT_NE(rec, nullptr);

    IDirect3DTexture8 *texture = nullptr, *source = nullptr;
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    IDirect3DSurface8 *target = nullptr, *depth = nullptr, *image = nullptr, *back = nullptr;
    // The device picks the shader handles at creation time. They are checked after the table loop,
    // where the expected text is built from their values.
    DWORD vertexShader = 0, pixelShader = 0;
    const TestVertex tri[3] = {{0, 0, 0.5f, 1, 0xff000000, 0, 0, 0},
                               {4, 0, 0.5f, 1, 0xff000000, 0, 0, 0},
                               {0, 4, 0.5f, 1, 0xff000000, 0, 0, 0}};
    const WORD triIndices[3] = {0, 1, 2};
    // The declaration reads one float4 from stream 0 into input register 0. It is three DWORDs
    // long, and GetVertexShaderDeclaration must report that size later.
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT4), D3DVSD_END()};
    // The vertex shader is version 1.1 and has a single mov from input register 0 to the position
    // output. Five DWORDs in all.
    const DWORD vertexCode[] = {D3DVS_VERSION(1, 1), ZdShaderInstructionWord(D3DSIO_MOV, 2),
                                ZdShaderDestWord(D3DSPR_RASTOUT, D3DSRO_POSITION),
                                ZdShaderSourceWord(D3DSPR_INPUT, 0), D3DSIO_END};
    // The pixel shader is version 1.1 with a single mov from input 0 to temporary register 0. Its
    // size is checked after GetPixelShaderFunction.
    const DWORD pixelCode[] = {D3DPS_VERSION(1, 1), ZdShaderInstructionWord(D3DSIO_MOV, 2),
                               ZdShaderDestWord(D3DSPR_TEMP, 0),
                               ZdShaderSourceWord(D3DSPR_INPUT, 0), D3DSIO_END};
    const RECT corner = {0, 0, 2, 2}, whole = {0, 0, 4, 4};
    const POINT at = {1, 1};
    const D3DRECT clearRect = {0, 0, 2, 2};
    D3DMATRIX matrix = {};
    // The world matrix scales x by 2. MultiplyTransform applies it a second time, so GetTransform
    // must return 2 × 2 = 4 in _11.
    matrix._11 = 2, matrix._22 = matrix._33 = matrix._44 = 1;
    D3DVIEWPORT8 viewport = {0, 0, 4, 4, 0, 1};
    D3DMATERIAL8 material = {};
    material.Diffuse = {1, 0.5f, 0.25f, 1};
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, 0, 1};
    const float plane[4] = {1, 0, 0, 0.5f};
    D3DCLIPSTATUS8 clipStatus = {};
    // Only entry 7 is set. GetPaletteEntries must return its green value 2 from palette 3.
    PALETTEENTRY palette[256] = {};
    palette[7] = {1, 2, 3, 4};
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    D3DGAMMARAMP ramp = {};
    // A single marker in the ramp, which GetGammaRamp must return unchanged.
    ramp.red[255] = 0x1234;
    const float segments[4] = {2, 2, 2, 2};
    // Shared output slots that several table entries write into. Each entry checks the value it
    // just received.
    DWORD value = 0, size = 0;
    float floats[8] = {};

    // Releases an interface a call handed back.
    auto release = [](auto* object) {
        if (object) object->Release();
    };
    // Copies bytes into a vertex or index buffer.
    auto fill = [](auto* buffer, const void* bytes, size_t size) {
        BYTE* p = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &p, 0), D3D_OK);
        memcpy(p, bytes, size);
        buffer->Unlock();
    };
    // One table row. It holds the journal text expected at both levels, the expected result, the
    // call to make, and the byte count the entry should keep as data.
    struct Call {
        std::string entry; // the journal entry
        HRESULT result;
        std::function<HRESULT(IDirect3DDevice8*)> call;
        size_t data = 0; // bytes of data the entry keeps
    };
    // The rows run in order and depend on each other. Resources created early are used by later
    // rows, and a value one row sets is read back by a later row. Reordering rows would change
    // both the resource numbers and the read-backs.
    const std::vector<Call> calls = {
        // The device and its display.
        {"TestCooperativeLevel()", D3D_OK, [](auto d) { return d->TestCooperativeLevel(); }},
        {"GetAvailableTextureMem()", D3D_OK,
         [&](auto d) {
             // GetAvailableTextureMem returns a count, not an HRESULT. The row compares that count
             // with the real device's and reports D3D_OK itself, and the journal records D3D_OK
             // for it.
             EXPECT_EQ(d->GetAvailableTextureMem(), t->GetAvailableTextureMem());
             return D3D_OK;
         }},
        {"ResourceManagerDiscardBytes(0)", D3D_OK,
         [](auto d) { return d->ResourceManagerDiscardBytes(0); }},
        {"GetDirect3D()", D3D_OK,
         [&](auto d) {
             IDirect3D8* d3d = nullptr;
             HRESULT r = d->GetDirect3D(&d3d);
             // Through both recorders, GetDirect3D hands back the same object that created the
             // test device.
             EXPECT_EQ(d3d, t.d3d);
             release(d3d);
             return r;
         }},
        {"GetDeviceCaps()", D3D_OK,
         [](auto d) {
             D3DCAPS8 caps = {};
             HRESULT r = d->GetDeviceCaps(&caps);
             // A nonzero maximum texture width shows that the caps were filled in on the way back.
             EXPECT_NE(caps.MaxTextureWidth, 0u);
             return r;
         }},
        {"GetDisplayMode()", D3D_OK,
         [](auto d) {
             D3DDISPLAYMODE mode = {};
             return d->GetDisplayMode(&mode);
         }},
        {"GetCreationParameters()", D3D_OK,
         [](auto d) {
             D3DDEVICE_CREATION_PARAMETERS parameters = {};
             return d->GetCreationParameters(&parameters);
         }},
        // Resources, numbered as the recorder first sees them.
        {"CreateTexture(8, 8, 1, 0x00000000, D3DFMT_R5G6B5, D3DPOOL_MANAGED) -> #1", D3D_OK,
         [&](auto d) {
             return d->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture);
         }},
        {"CreateTexture(8, 8, 1, 0x00000000, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM) -> #2", D3D_OK,
         [&](auto d) {
             return d->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &source);
         }},
        {"CreateVolumeTexture(4, 4, 4, 1)", D3DERR_INVALIDCALL,
         [](auto d) {
             IDirect3DVolumeTexture8* volume = nullptr;
             return d->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           &volume);
         }},
        {"CreateCubeTexture(8, 1)", D3DERR_INVALIDCALL,
         [](auto d) {
             IDirect3DCubeTexture8* cube = nullptr;
             return d->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube);
         }},
        {"CreateVertexBuffer(96, 0x00000008, 0x000001C4, D3DPOOL_MANAGED) -> #3", D3D_OK,
         [&](auto d) {
             HRESULT r = d->CreateVertexBuffer(sizeof tri, D3DUSAGE_WRITEONLY, kTestVertexFvf,
                                               D3DPOOL_MANAGED, &vertices);
             if (SUCCEEDED(r)) fill(vertices, tri, sizeof tri);
             return r;
         }},
        {"CreateIndexBuffer(6, 0x00000000, D3DFMT_INDEX16, D3DPOOL_MANAGED) -> #4", D3D_OK,
         [&](auto d) {
             // The index buffer holds 6 bytes: three 16-bit indices.
             HRESULT r = d->CreateIndexBuffer(sizeof triIndices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                              &indices);
             if (SUCCEEDED(r)) fill(indices, triIndices, sizeof triIndices);
             return r;
         }},
        {"CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, 0, 1) -> #5", D3D_OK,
         [&](auto d) {
             // The multisample type and the lockable flag are printed as plain numbers, 0 and 1.
             return d->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, TRUE,
                                          &target);
         }},
        {"CreateDepthStencilSurface(4, 4, D3DFMT_D16, 0) -> #6", D3D_OK,
         [&](auto d) {
             return d->CreateDepthStencilSurface(4, 4, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth);
         }},
        {"CreateImageSurface(4, 4, D3DFMT_A8R8G8B8) -> #7", D3D_OK,
         [&](auto d) { return d->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &image); }},
        {"GetBackBuffer(0, 0) -> #8", D3D_OK,
         [&](auto d) { return d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back); }},
        {"CopyRects(#8, {0, 0, 2, 2}, 1, #7, {1, 1})", D3D_OK,
         [&](auto d) { return d->CopyRects(back, &corner, 1, image, &at); }},
        {"CopyRects(#8, NULL, 0, #7, NULL)", D3D_OK,
         [&](auto d) { return d->CopyRects(back, nullptr, 0, image, nullptr); }},
        {"UpdateTexture(#2, #1)", D3D_OK,
         [&](auto d) { return d->UpdateTexture(source, texture); }},
        {"GetFrontBuffer(#7)", D3D_OK, [&](auto d) { return d->GetFrontBuffer(image); }},
        {"SetRenderTarget(#5, #6)", D3D_OK,
         [&](auto d) { return d->SetRenderTarget(target, depth); }},
        {"GetRenderTarget() -> #5", D3D_OK,
         [&](auto d) {
             IDirect3DSurface8* current = nullptr;
             HRESULT r = d->GetRenderTarget(&current);
             release(current);
             return r;
         }},
        {"GetDepthStencilSurface() -> #6", D3D_OK,
         [&](auto d) {
             IDirect3DSurface8* current = nullptr;
             HRESULT r = d->GetDepthStencilSurface(&current);
             release(current);
             return r;
         }},
        {"SetRenderTarget(#8, NULL)", D3D_OK,
         [&](auto d) { return d->SetRenderTarget(back, nullptr); }},
        // Frames, transforms, viewports, materials, lights and clip planes.
        {"BeginScene()", D3D_OK, [](auto d) { return d->BeginScene(); }},
        {"Clear(1, {{0, 0, 2, 2}}, 1, 0xFF102030, 1, 0)", D3D_OK,
         [&](auto d) { return d->Clear(1, &clearRect, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0); }},
        {"Clear(0, NULL, 1, 0x00000000, 0.5, 0)", D3D_OK,
         [](auto d) { return d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.5f, 0); }},
        {"EndScene()", D3D_OK, [](auto d) { return d->EndScene(); }},
        {"SetTransform(D3DTS_WORLD, [2 0 0 0 / 0 1 0 0 / 0 0 1 0 / 0 0 0 1])", D3D_OK,
         [&](auto d) { return d->SetTransform(D3DTS_WORLD, &matrix); }, sizeof(D3DMATRIX)},
        {"SetTransform(D3DTS_VIEW, NULL)", D3DERR_INVALIDCALL,
         [](auto d) { return d->SetTransform(D3DTS_VIEW, nullptr); }},
        {"MultiplyTransform(D3DTS_WORLD, [2 0 0 0 / 0 1 0 0 / 0 0 1 0 / 0 0 0 1])", D3D_OK,
         [&](auto d) { return d->MultiplyTransform(D3DTS_WORLD, &matrix); }},
        {"GetTransform(D3DTS_WORLD)", D3D_OK,
         [](auto d) {
             D3DMATRIX m = {};
             HRESULT r = d->GetTransform(D3DTS_WORLD, &m);
             EXPECT_EQ(m._11, 4.0f);
             return r;
         }},
        {"SetTransform(D3DTS_WORLDMATRIX(1), NULL)", D3DERR_INVALIDCALL,
         [](auto d) { return d->SetTransform(D3DTS_WORLDMATRIX(1), nullptr); }},
        {"SetViewport(0, 0, 4, 4, 0, 1)", D3D_OK,
         [&](auto d) { return d->SetViewport(&viewport); }},
        {"SetViewport(NULL)", D3DERR_INVALIDCALL, [](auto d) { return d->SetViewport(nullptr); }},
        {"GetViewport()", D3D_OK,
         [](auto d) {
             D3DVIEWPORT8 v = {};
             HRESULT r = d->GetViewport(&v);
             EXPECT_EQ(v.Width, 4u);
             return r;
         }},
        {"SetMaterial()", D3D_OK, [&](auto d) { return d->SetMaterial(&material); },
         sizeof(D3DMATERIAL8)},
        {"GetMaterial()", D3D_OK,
         [](auto d) {
             D3DMATERIAL8 m = {};
             HRESULT r = d->GetMaterial(&m);
             EXPECT_EQ(m.Diffuse.g, 0.5f);
             return r;
         }},
        {"SetLight(2, 3)", D3D_OK, [&](auto d) { return d->SetLight(2, &light); },
         sizeof(D3DLIGHT8)},
        {"GetLight(2)", D3D_OK,
         [](auto d) {
             D3DLIGHT8 l = {};
             HRESULT r = d->GetLight(2, &l);
             EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
             return r;
         }},
        {"LightEnable(2, 1)", D3D_OK, [](auto d) { return d->LightEnable(2, TRUE); }},
        {"GetLightEnable(2)", D3D_OK,
         [](auto d) {
             BOOL on = FALSE;
             HRESULT r = d->GetLightEnable(2, &on);
             EXPECT_TRUE(on);
             return r;
         }},
        {"SetClipPlane(0, 1, 0, 0, 0.5)", D3D_OK,
         [&](auto d) { return d->SetClipPlane(0, plane); }},
        {"GetClipPlane(0)", D3D_OK,
         [&](auto d) {
             float p[4] = {};
             HRESULT r = d->GetClipPlane(0, p);
             EXPECT_EQ(p[3], 0.5f);
             return r;
         }},
        {"SetClipStatus()", D3D_OK, [&](auto d) { return d->SetClipStatus(&clipStatus); }},
        {"GetClipStatus()", D3D_OK, [&](auto d) { return d->GetClipStatus(&clipStatus); }},
        // Render and texture-stage states, each value in its state's own terms.
        {"SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)", D3D_OK,
         [](auto d) { return d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA); }},
        {"SetRenderState(D3DRS_FOGEND, 0.5)", D3D_OK,
         [](auto d) { return d->SetRenderState(D3DRS_FOGEND, 0x3f000000); }},
        {"SetRenderState(D3DRS_FOGCOLOR, 0x00102030)", D3D_OK,
         [](auto d) { return d->SetRenderState(D3DRS_FOGCOLOR, 0x00102030); }},
        {"GetRenderState(D3DRS_SRCBLEND)", D3D_OK,
         [&](auto d) {
             // This reads back the SRCBLEND value set two rows earlier.
             HRESULT r = d->GetRenderState(D3DRS_SRCBLEND, &value);
             EXPECT_EQ(value, (DWORD)D3DBLEND_SRCALPHA);
             return r;
         }},
        {"SetTexture(1, #1)", D3D_OK, [&](auto d) { return d->SetTexture(1, texture); }},
        {"GetTexture(1) -> #1", D3D_OK,
         [&](auto d) {
             IDirect3DBaseTexture8* bound = nullptr;
             HRESULT r = d->GetTexture(1, &bound);
             release(bound);
             return r;
         }},
        {"SetTexture(1, NULL)", D3D_OK, [](auto d) { return d->SetTexture(1, nullptr); }},
        {"SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1)", D3D_OK,
         [](auto d) { return d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1); }},
        {"SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE|D3DTA_COMPLEMENT)", D3D_OK,
         [](auto d) {
             return d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
         }},
        {"SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL|2)", D3D_OK,
         [](auto d) {
             return d->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX,
                                            D3DTSS_TCI_CAMERASPACENORMAL | 2);
         }},
        {"GetTextureStageState(0, D3DTSS_COLOROP)", D3D_OK,
         [&](auto d) {
             HRESULT r = d->GetTextureStageState(0, D3DTSS_COLOROP, &value);
             EXPECT_EQ(value, (DWORD)D3DTOP_SELECTARG1);
             return r;
         }},
        {"ValidateDevice()", D3D_OK,
         [&](auto d) {
             HRESULT r = d->ValidateDevice(&value);
             // With the states set above, the device reports a single pass.
             EXPECT_EQ(value, 1u);
             return r;
         }},
        {"GetInfo(1)", E_FAIL, [&](auto d) { return d->GetInfo(1, &value, sizeof value); }},
        // State blocks, which the device does not keep.
        {"BeginStateBlock()", D3DERR_INVALIDCALL, [](auto d) { return d->BeginStateBlock(); }},
        {"EndStateBlock()", D3DERR_INVALIDCALL, [&](auto d) { return d->EndStateBlock(&value); }},
        {"CreateStateBlock(1)", D3DERR_INVALIDCALL,
         [&](auto d) { return d->CreateStateBlock(D3DSBT_ALL, &value); }},
        {"ApplyStateBlock(1)", D3DERR_INVALIDCALL, [](auto d) { return d->ApplyStateBlock(1); }},
        {"CaptureStateBlock(1)", D3DERR_INVALIDCALL,
         [](auto d) { return d->CaptureStateBlock(1); }},
        {"DeleteStateBlock(1)", D3DERR_INVALIDCALL, [](auto d) { return d->DeleteStateBlock(1); }},
        // Palettes.
        {"SetPaletteEntries(3)", D3D_OK, [&](auto d) { return d->SetPaletteEntries(3, palette); },
         sizeof palette},
        {"GetPaletteEntries(3)", D3D_OK,
         [](auto d) {
             PALETTEENTRY back[256] = {};
             HRESULT r = d->GetPaletteEntries(3, back);
             EXPECT_EQ(back[7].peGreen, 2);
             return r;
         }},
        {"SetCurrentTexturePalette(3)", D3D_OK,
         [](auto d) { return d->SetCurrentTexturePalette(3); }},
        {"GetCurrentTexturePalette()", D3D_OK,
         [](auto d) {
             UINT number = 0;
             HRESULT r = d->GetCurrentTexturePalette(&number);
             EXPECT_EQ(number, 3u);
             return r;
         }},
        // Streams and draws, with the vertices a user-pointer draw passes.
        {"SetVertexShader(0x000001C4)", D3D_OK,
         [](auto d) { return d->SetVertexShader(kTestVertexFvf); }},
        {"GetVertexShader()", D3D_OK,
         [&](auto d) {
             // Because SetVertexShader was given an FVF, GetVertexShader returns that same FVF.
             HRESULT r = d->GetVertexShader(&value);
             EXPECT_EQ(value, kTestVertexFvf);
             return r;
         }},
        {"SetStreamSource(0, #3, 32)", D3D_OK,
         [&](auto d) { return d->SetStreamSource(0, vertices, sizeof(TestVertex)); }},
        {"GetStreamSource(0)", D3D_OK,
         [&](auto d) {
             IDirect3DVertexBuffer8* bound = nullptr;
             UINT stride = 0;
             HRESULT r = d->GetStreamSource(0, &bound, &stride);
             EXPECT_EQ(bound, vertices);
             EXPECT_EQ(stride, sizeof(TestVertex));
             release(bound);
             return r;
         }},
        {"SetIndices(#4, 0)", D3D_OK, [&](auto d) { return d->SetIndices(indices, 0); }},
        {"GetIndices()", D3D_OK,
         [&](auto d) {
             IDirect3DIndexBuffer8* bound = nullptr;
             // Starting from 9 proves that GetIndices really writes the base index of 0.
             UINT base = 9;
             HRESULT r = d->GetIndices(&bound, &base);
             EXPECT_EQ(bound, indices);
             EXPECT_EQ(base, 0u);
             release(bound);
             return r;
         }},
        {"DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)", D3D_OK,
         [](auto d) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); }},
        {"DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1)", D3D_OK,
         [](auto d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1); }},
        {"DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, 32)", D3D_OK,
         [&](auto d) { return d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, tri, sizeof tri[0]); },
         sizeof tri},
        {"DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, D3DFMT_INDEX16, 32)", D3D_OK,
         [&](auto d) {
             // Only the vertex bytes, 96, are counted as this entry's data. The six index bytes
             // are not.
             return d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, triIndices,
                                              D3DFMT_INDEX16, tri, sizeof tri[0]);
         },
         sizeof tri},
        {"ProcessVertices(0, 0, 3, #3, 0)", D3DERR_INVALIDCALL,
         [&](auto d) { return d->ProcessVertices(0, 0, 3, vertices, 0); }},
        // Shaders: handles are the device's own, so their entries are checked by shape.
        {"CreateVertexShader(0)", D3D_OK,
         [&](auto d) { return d->CreateVertexShader(declaration, vertexCode, &vertexShader, 0); }},
        {"SetVertexShaderConstant(4, 2)", D3D_OK,
         [&](auto d) { return d->SetVertexShaderConstant(4, constants, 2); }, sizeof constants},
        {"GetVertexShaderConstant(4, 2)", D3D_OK,
         [&](auto d) {
             HRESULT r = d->GetVertexShaderConstant(4, floats, 2);
             // floats[7] is the last component of the second register, so both registers came
             // back.
             EXPECT_EQ(floats[7], 8.0f);
             return r;
         }},
        {"CreatePixelShader()", D3D_OK,
         [&](auto d) { return d->CreatePixelShader(pixelCode, &pixelShader); }},
        {"SetPixelShaderConstant(1, 1)", D3D_OK,
         [&](auto d) { return d->SetPixelShaderConstant(1, constants, 1); }, 16},
        {"GetPixelShaderConstant(1, 1)", D3D_OK,
         [&](auto d) { return d->GetPixelShaderConstant(1, floats, 1); }},
        {"GetPixelShader()", D3D_OK, [&](auto d) { return d->GetPixelShader(&value); }},
        // Patches, the cursor, extra swap chains, raster status and gamma: refused, or taken and
        // kept without an effect on the frames.
        {"DrawRectPatch(1)", D3DERR_INVALIDCALL,
         [&](auto d) { return d->DrawRectPatch(1, segments, nullptr); }},
        {"DrawTriPatch(1)", D3DERR_INVALIDCALL,
         [&](auto d) { return d->DrawTriPatch(1, segments, nullptr); }},
        {"DeletePatch(1)", D3DERR_INVALIDCALL, [](auto d) { return d->DeletePatch(1); }},
        {"SetCursorProperties(1, 2, #7)", D3D_OK,
         [&](auto d) { return d->SetCursorProperties(1, 2, image); }},
        {"SetCursorPosition(3, 4, 0)", D3D_OK,
         [](auto d) {
             // SetCursorPosition returns nothing, so the row supplies D3D_OK. The journal also
             // records D3D_OK for it.
             d->SetCursorPosition(3, 4, 0);
             return D3D_OK;
         }},
        {"ShowCursor(1)", D3D_OK,
         [](auto d) {
             // ShowCursor returns the earlier visibility. Hidden at first, so FALSE here and TRUE
             // on the next call.
             EXPECT_FALSE(d->ShowCursor(TRUE));
             return D3D_OK;
         }},
        {"ShowCursor(0)", D3D_OK,
         [](auto d) {
             EXPECT_TRUE(d->ShowCursor(FALSE)) << "the earlier setting comes back";
             return D3D_OK;
         }},
        {"CreateAdditionalSwapChain()", D3DERR_INVALIDCALL,
         [](auto d) {
             D3DPRESENT_PARAMETERS parameters = {};
             IDirect3DSwapChain8* chain = nullptr;
             return d->CreateAdditionalSwapChain(&parameters, &chain);
         }},
        {"GetRasterStatus()", D3DERR_INVALIDCALL,
         [](auto d) {
             D3DRASTER_STATUS status = {};
             return d->GetRasterStatus(&status);
         }},
        {"SetGammaRamp(0)", D3D_OK,
         [&](auto d) {
             // Like the cursor calls, the gamma calls return nothing, and the row supplies the
             // result.
             d->SetGammaRamp(0, &ramp);
             return D3D_OK;
         }},
        {"GetGammaRamp()", D3D_OK,
         [](auto d) {
             D3DGAMMARAMP back = {};
             d->GetGammaRamp(&back);
             // The marker comes back through both recorders and the device.
             EXPECT_EQ(back.red[255], 0x1234);
             return D3D_OK;
         }},
        // Presentation and reset.
        {"Present(NULL, NULL, NULL)", D3D_OK,
         [](auto d) { return d->Present(nullptr, nullptr, nullptr, nullptr); }},
        {"Present({0, 0, 2, 2}, {0, 0, 4, 4}, NULL)", D3D_OK,
         [&](auto d) { return d->Present(&corner, &whole, nullptr, nullptr); }},
        {"Reset(NULL)", D3DERR_INVALIDCALL, [](auto d) { return d->Reset(nullptr); }},
    };
    // Both journals are cleared before each row, so each must hold exactly that row's single
    // entry. If the text after forwarding matches, rec passed the arguments unchanged. Resource
    // numbers agree because both recorders meet the resources in the same order.
    for (const Call& c : calls) {
        ZdClearRecordedCalls(rec);
        ZdClearRecordedCalls(inner);
        EXPECT_EQ(c.call(rec), c.result) << c.entry;
        const std::vector<ZdRecordedCall>& outer = *ZdRecordedCalls(rec);
        const std::vector<ZdRecordedCall>& forwarded = *ZdRecordedCalls(inner);
        ASSERT_EQ(outer.size(), 1u) << c.entry;
        EXPECT_EQ(outer[0].text, c.entry);
        // The method field is the entry text up to the opening parenthesis. For example,
        // "SetLight(2, 3)" gives "SetLight".
        EXPECT_EQ(outer[0].method, c.entry.substr(0, c.entry.find('(')));
        EXPECT_EQ(outer[0].result, c.result) << c.entry;
        // The kept data must match the row's byte count exactly. Rows that set no count expect
        // zero bytes.
        EXPECT_EQ(outer[0].data.size(), c.data) << c.entry;
        ASSERT_EQ(forwarded.size(), 1u) << c.entry;
        EXPECT_EQ(forwarded[0].text, c.entry) << "forwarded with other arguments";
        EXPECT_EQ(forwarded[0].result, c.result) << c.entry;
    }
    // Shader handles, as the device gave them.
    char hex[16];
    // Checks one call on a device-chosen handle. The handle is printed as eight upper-case hex
    // digits inside the method's parentheses.
    auto handleCalls = [&](const char* method, DWORD handle, HRESULT result,
                           const std::function<HRESULT(IDirect3DDevice8*)>& call) {
        snprintf(hex, sizeof hex, "0x%08X", handle);
        ZdClearRecordedCalls(rec);
        EXPECT_EQ(call(rec), result) << method;
        ASSERT_EQ(ZdRecordedCalls(rec)->size(), 1u);
        EXPECT_EQ(ZdRecordedCalls(rec)->back().text, std::string(method) + "(" + hex + ")");
    };
    handleCalls("SetVertexShader", vertexShader, D3D_OK,
                [&](auto d) { return d->SetVertexShader(vertexShader); });
    // With a null buffer, the call only reports the size. The declaration's three DWORDs give 12
    // bytes.
    handleCalls("GetVertexShaderDeclaration", vertexShader, D3D_OK, [&](auto d) {
        return d->GetVertexShaderDeclaration(vertexShader, nullptr, &size);
    });
    EXPECT_EQ(size, sizeof declaration);
    // The vertex shader's five DWORDs give 20 bytes.
    handleCalls("GetVertexShaderFunction", vertexShader, D3D_OK,
                [&](auto d) { return d->GetVertexShaderFunction(vertexShader, nullptr, &size); });
    EXPECT_EQ(size, sizeof vertexCode);
    handleCalls("DeleteVertexShader", vertexShader, D3D_OK,
                [&](auto d) { return d->DeleteVertexShader(vertexShader); });
    handleCalls("SetPixelShader", pixelShader, D3D_OK,
                [&](auto d) { return d->SetPixelShader(pixelShader); });
    // The pixel shader is also five DWORDs, 20 bytes.
    handleCalls("GetPixelShaderFunction", pixelShader, D3D_OK,
                [&](auto d) { return d->GetPixelShaderFunction(pixelShader, nullptr, &size); });
    EXPECT_EQ(size, sizeof pixelCode);
    handleCalls("DeletePixelShader", pixelShader, D3D_OK,
                [&](auto d) { return d->DeletePixelShader(pixelShader); });
    // After the first delete, the handle is no longer valid. The second delete is refused and
    // still journalled with that result.
    handleCalls("DeletePixelShader", pixelShader, D3DERR_INVALIDCALL,
                [&](auto d) { return d->DeletePixelShader(pixelShader); });

    // Each of these, the back buffer included, was handed back by a call and holds a reference.
    for (IUnknown* object : std::initializer_list<IUnknown*>{texture, source, vertices, indices,
                                                             target, depth, image, back})
        release(object);
    // rec goes first. inner must still reach zero with its one remaining Release, so rec leaves no
    // reference on it.
    EXPECT_EQ(rec->Release(), 0u);
    EXPECT_EQ(inner->Release(), 0u);
}
