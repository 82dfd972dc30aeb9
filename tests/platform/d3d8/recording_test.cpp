// The recording device: calls logged in readable form and forwarded to the real device.
#include <gtest/gtest.h>

#include "platform/d3d8/recording.h"
#include "platform/d3d8/software_device.h"
#include "support/soft_device.h"

TEST(Recording, LogsEveryCallAndForwardsIt) {
    TestDevice t(4, 4);
    IDirect3DDevice8* rec = ZdCreateRecordingDevice(t.device);
    ASSERT_NE(rec, nullptr);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(rec->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
    rec->SetTexture(1, texture);
    rec->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rec->SetRenderState(D3DRS_FOGEND, 0x3f000000); // 0.5f
    rec->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rec->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
    rec->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL | 2);
    rec->SetVertexShader(kTestVertexFvf);
    TestVertex v[3] = {{0, 0, 0.5f, 1, 0xff000000, 0, 0, 0},
                       {4, 0, 0.5f, 1, 0xff000000, 0, 0, 0},
                       {0, 4, 0.5f, 1, 0xff000000, 0, 0, 0}};
    EXPECT_EQ(rec->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
    EXPECT_EQ(rec->SetViewport(nullptr), D3DERR_INVALIDCALL);

    const std::vector<ZdRecordedCall>* calls = ZdRecordedCalls(rec);
    ASSERT_NE(calls, nullptr);
    std::vector<std::string> texts;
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
    EXPECT_EQ(calls->back().result, D3DERR_INVALIDCALL);
    EXPECT_EQ((*calls)[8].data.size(), sizeof v);

    // The calls reached the real device: the complemented black diffuse drew white.
    EXPECT_EQ(t.Pixel(1, 1), 0xffffffffu);
    DWORD blend = 0;
    t->GetRenderState(D3DRS_SRCBLEND, &blend);
    EXPECT_EQ(blend, (DWORD)D3DBLEND_SRCALPHA);
    // Test controls see through the recorder.
    EXPECT_EQ(ZdLoseDevice(rec, 0), D3D_OK);
    EXPECT_EQ(t->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ZdClearRecordedCalls(rec);
    EXPECT_TRUE(ZdRecordedCalls(rec)->empty());
    EXPECT_EQ(ZdRecordedCalls(t.device), nullptr);
    texture->Release();
    EXPECT_EQ(rec->Release(), 0u);
}
