// Render-target textures with their own depth surface: a lit mesh drawn from buffers into the
// texture, the back buffer bound again, and the texture sampled.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/software_device.h"
#include "zdtest/d3d_matrices.h"
#include "zdtest/soft_device.h"

namespace {

constexpr DWORD kRed = 0xffff0000, kGreen = 0xff00ff00;

MeshVertex V(float x, float y, float z, DWORD colour, float u = 0, float v = 0) {
    return {x, y, z, 0, 0, -1, colour, u, v};
}

} // namespace

TEST(RenderTargets, MeshDrawnIntoATextureThenSampled) {
    TestDevice t(64, 64, D3DFMT_X8R8G8B8, D3DFMT_D16);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(t->GetDisplayMode(&mode), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(
        t->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, mode.Format, D3DPOOL_DEFAULT, &texture),
        D3D_OK);
    IDirect3DSurface8 *level = nullptr, *ownDepth = nullptr, *back = nullptr, *depth = nullptr;
    texture->GetSurfaceLevel(0, &level);
    ASSERT_EQ(t->CreateDepthStencilSurface(32, 32, D3DFMT_D16, D3DMULTISAMPLE_NONE, &ownDepth),
              D3D_OK);
    t->GetRenderTarget(&back);
    t->GetDepthStencilSurface(&depth);
    t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000040, 1.0f, 0);

    // Into the texture: a near green quad over the left half drawn before a far red quad over
    // everything, lit by one white light along the normals with the vertex colours as the
    // diffuse material. The texture's own depth buffer keeps the green in front.
    ASSERT_EQ(t->SetRenderTarget(level, ownDepth), D3D_OK);
    D3DVIEWPORT8 vp;
    t->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 32u);
    t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    t->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    t->SetRenderState(D3DRS_LIGHTING, TRUE);
    t->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    t->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    D3DLIGHT8 light;
    memset(&light, 0, sizeof light);
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, 0, 1};
    light.Diffuse = {1, 1, 1, 1};
    t->SetLight(0, &light);
    t->LightEnable(0, TRUE);
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    std::vector<MeshVertex> mesh = {V(-1, 1, 0.3f, kGreen),  V(0, 1, 0.3f, kGreen),
                                    V(-1, -1, 0.3f, kGreen), V(0, -1, 0.3f, kGreen),
                                    V(-1, 1, 0.8f, kRed),    V(1, 1, 0.8f, kRed),
                                    V(-1, -1, 0.8f, kRed),   V(1, -1, 0.8f, kRed)};
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(t->CreateVertexBuffer((UINT)(mesh.size() * sizeof(MeshVertex)), D3DUSAGE_WRITEONLY,
                                    kMeshVertexFvf, D3DPOOL_MANAGED, &vb),
              D3D_OK);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    memcpy(p, mesh.data(), mesh.size() * sizeof(MeshVertex));
    vb->Unlock();
    IDirect3DIndexBuffer8* ib = nullptr;
    const WORD indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    ASSERT_EQ(t->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                   D3DPOOL_MANAGED, &ib),
              D3D_OK);
    ib->Lock(0, 0, &p, 0);
    memcpy(p, indices, sizeof indices);
    ib->Unlock();
    t->SetVertexShader(kMeshVertexFvf);
    t->SetStreamSource(0, vb, sizeof(MeshVertex));
    t->SetIndices(ib, 0);
    ASSERT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 4), D3D_OK);

    // Back to the back buffer and its depth buffer; the texture covers the screen.
    ASSERT_EQ(t->SetRenderTarget(back, depth), D3D_OK);
    t->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 64u);
    t->SetRenderState(D3DRS_LIGHTING, FALSE);
    t->SetTexture(0, texture);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    std::vector<MeshVertex> screen = {V(-1, 1, 0.5f, 0, 0, 0), V(1, 1, 0.5f, 0, 1, 0),
                                      V(-1, -1, 0.5f, 0, 0, 1), V(1, -1, 0.5f, 0, 1, 1)};
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, screen.data(), sizeof(MeshVertex)),
              D3D_OK);
    EXPECT_EQ(t.Pixel(10, 32) & 0xffffff, kGreen & 0xffffff);
    EXPECT_EQ(t.Pixel(54, 32) & 0xffffff, kRed & 0xffffff);
    EXPECT_EQ(t.Pixel(54, 2) & 0xffffff, kRed & 0xffffff);

    // The texture and its depth surface live in the default pool: a reset waits for them.
    t->SetTexture(0, nullptr);
    t->SetStreamSource(0, nullptr, 0);
    t->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
    level->Release();
    back->Release();
    depth->Release();
    D3DPRESENT_PARAMETERS pp;
    memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    EXPECT_EQ(t->Reset(&pp), D3DERR_INVALIDCALL);
    texture->Release();
    ownDepth->Release();
    EXPECT_EQ(t->Reset(&pp), D3D_OK);
}
