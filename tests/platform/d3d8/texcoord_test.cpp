// Texture coordinates of untransformed vertices: camera-space generation, texture transforms
// with two and three coordinates, projected lookups and a bump map perturbing a projected lookup
// in the next stage (the reflective water).
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8/software_device.h"
#include "zdtest/d3d_matrices.h"
#include "zdtest/soft_device.h"

namespace {

// Texel (x, y) of the 4 x 4 test texture.
DWORD Texel(int x, int y) {
    return 0xff000000u | (DWORD)(x * 80) << 16 | (DWORD)(y * 80) << 8 | 0x20;
}

IDirect3DTexture8* Checker(TestDevice& t) {
    std::vector<BYTE> bytes;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int i = 0; i < 4; ++i) bytes.push_back((BYTE)(Texel(x, y) >> (8 * i)));
    return t.Texture(4, 4, D3DFMT_A8R8G8B8, {bytes});
}

// Stage 0 shows its texture; no lighting, no culling.
void Textured(TestDevice& t, IDirect3DTexture8* texture) {
    t->SetVertexShader(kMeshVertexFvf);
    t->SetRenderState(D3DRS_LIGHTING, FALSE);
    t->SetTexture(0, texture);
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    t->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// A screen-covering quad at depth 0.5 whose vertices all carry one normal and one (u, v).
void DrawQuad(TestDevice& t, float nx, float ny, float nz, float u, float v) {
    MeshVertex q[4] = {{-1, 1, 0.5f, nx, ny, nz, 0xffffffff, u, v},
                       {1, 1, 0.5f, nx, ny, nz, 0xffffffff, u, v},
                       {-1, -1, 0.5f, nx, ny, nz, 0xffffffff, u, v},
                       {1, -1, 0.5f, nx, ny, nz, 0xffffffff, u, v}};
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(MeshVertex)), D3D_OK);
}

// A quad over the whole screen under PerspectiveMatrix(1, 100), its left edge at depth 2 and
// its right edge at depth 4, so that depth changes across it.
void DrawTiltedQuad(TestDevice& t) {
    MeshVertex q[4] = {{-2, 2, 2, 0, 0, -1, 0xffffffff, 0, 0},
                       {4, 4, 4, 0, 0, -1, 0xffffffff, 1, 0},
                       {-2, -2, 2, 0, 0, -1, 0xffffffff, 0, 1},
                       {4, -4, 4, 0, 0, -1, 0xffffffff, 1, 1}};
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(MeshVertex)), D3D_OK);
}

// The projection of the reflection pass followed by the scale and bias into texture space, as
// the level runtime sets it for its water.
D3DMATRIX ProjectedTextureMatrix() {
    D3DMATRIX bias = MatrixOf({0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 1, 1});
    return MultiplyMatrices(PerspectiveMatrix(1, 100), bias);
}

DWORD Bits(float f) {
    DWORD d;
    memcpy(&d, &f, sizeof d);
    return d;
}

} // namespace

TEST(TexCoords, CameraSpaceNormalThroughAnEnvironmentMatrix) {
    // The environment matrix of axis 1 gives u = 0.5 + 0.5 nx and v = 0.5 - 0.5 nz.
    struct Case {
        float nx, nz;
        int texelX, texelY;
    } cases[] = {
        {0.6f, -0.8f, 3, 3},  // u 0.8, v 0.9
        {-0.6f, -0.8f, 0, 3}, // u 0.2, v 0.9
        {0.0f, 0.6f, 2, 0},   // u 0.5, v 0.2 (a normal of length 0.6 as given)
    };
    for (const Case& c : cases) {
        TestDevice t(32, 32);
        IDirect3DTexture8* texture = Checker(t);
        Textured(t, texture);
        D3DMATRIX env = MatrixOf({0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 0, -0.5f, 0, 0, 0.5f, 0.5f, 0, 0});
        t->SetTransform(D3DTS_TEXTURE0, &env);
        t->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
        t->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        DrawQuad(t, c.nx, 0, c.nz, 0, 0);
        EXPECT_EQ(t.Pixel(16, 16), Texel(c.texelX, c.texelY)) << c.nx << " " << c.nz;
        EXPECT_EQ(t.Pixel(3, 28), Texel(c.texelX, c.texelY)) << c.nx << " " << c.nz;
        texture->Release();
    }
}

TEST(TexCoords, TwoCoordinateTransformTakesTheTranslationFromRowThree) {
    // (0.125, 0.125) moved by (0.25, 0.5): texel (1, 2). The fourth row does not apply.
    struct Case {
        DWORD flags;
        int texelX, texelY;
    } cases[] = {{D3DTTFF_COUNT2, 1, 2}, {D3DTTFF_DISABLE, 0, 0}};
    for (const Case& c : cases) {
        TestDevice t(32, 32);
        IDirect3DTexture8* texture = Checker(t);
        Textured(t, texture);
        D3DMATRIX scroll = MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0.25f, 0.5f, 1, 0, 0.5f, 0.25f, 0, 1});
        t->SetTransform(D3DTS_TEXTURE0, &scroll);
        t->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
        DrawQuad(t, 0, 0, -1, 0.125f, 0.125f);
        EXPECT_EQ(t.Pixel(16, 16), Texel(c.texelX, c.texelY)) << c.flags;
        texture->Release();
    }
}

TEST(TexCoords, ProjectedCameraSpacePositionDividesPerPixel) {
    // Camera-space positions through the projection and the bias land every pixel on the
    // texture point under it: pixel (x, y) of a 64 x 64 target reads u = x / 64, v = y / 64,
    // across a quad whose depth changes (division per vertex would bend the texture).
    TestDevice t(64, 64);
    IDirect3DTexture8* texture = Checker(t);
    Textured(t, texture);
    D3DMATRIX projection = PerspectiveMatrix(1, 100), texMatrix = ProjectedTextureMatrix();
    t->SetTransform(D3DTS_PROJECTION, &projection);
    t->SetTransform(D3DTS_TEXTURE0, &texMatrix);
    t->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    t->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    DrawTiltedQuad(t);
    for (int y : {8, 24, 40, 56})
        for (int x : {8, 24, 40, 56})
            EXPECT_EQ(t.Pixel(x, y), Texel(x / 16, y / 16)) << x << ", " << y;
    // Without the projected flag the third coordinate is ignored: u = 0.5 x + 0.5 w reaches
    // past 1 and wraps, and the picture no longer follows the screen.
    t->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    DrawTiltedQuad(t);
    EXPECT_NE(t.Pixel(40, 24), Texel(2, 1));
    texture->Release();
}

TEST(TexCoords, BumpMapPerturbsTheProjectedLookupOfTheNextStage) {
    TestDevice t(64, 64);
    IDirect3DTexture8* texture = Checker(t);
    // One bump texel: du = +64, dv = -64 (signed bytes, u first).
    IDirect3DTexture8* bump = t.Texture(1, 1, D3DFMT_V8U8, {{64, (BYTE)-64}});
    ASSERT_NE(bump, nullptr);
    t->SetVertexShader(kMeshVertexFvf);
    t->SetRenderState(D3DRS_LIGHTING, FALSE);
    t->SetTexture(0, bump);
    t->SetTexture(1, texture);
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    t->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    t->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // du and dv of 64 / 127 scaled by 0.5: a quarter of the texture each way.
    t->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, Bits(0.5f));
    t->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, Bits(0));
    t->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, Bits(0));
    t->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, Bits(0.5f));
    t->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    t->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    D3DMATRIX projection = PerspectiveMatrix(1, 100), texMatrix = ProjectedTextureMatrix();
    t->SetTransform(D3DTS_PROJECTION, &projection);
    t->SetTransform(D3DTS_TEXTURE1, &texMatrix);
    t->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1 | D3DTSS_TCI_CAMERASPACEPOSITION);
    t->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    DrawTiltedQuad(t);
    // Pixel (8, 40) reads u = 0.125 + 0.252 = 0.377 and v = 0.625 - 0.252 = 0.373: texel
    // (1, 1) instead of (0, 2).
    EXPECT_EQ(t.Pixel(8, 40) & 0xffffff, Texel(1, 1) & 0xffffff);
    EXPECT_EQ(t.Pixel(40, 56) & 0xffffff, Texel(3, 2) & 0xffffff);
    bump->Release();
    texture->Release();
}
