// Fixed-function lighting of untransformed vertices: directional, point and spot lights against
// hand-computed values, specular with and without a local viewer, material colour sources,
// normal transformation and normalization, and lights enabled at any index.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3d8/pipeline/10_vertex_input.h"
#include "platform/d3d8/pipeline/12_fixed_function.h"
#include "platform/d3d8/pipeline/13_vertex_steps.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/d3d_matrices.h"
#include "zdtest/soft_device.h"

namespace {

constexpr float kPi = 3.14159265f;

D3DCOLORVALUE Rgb(float r, float g, float b, float a = 1.0f) {
    return {r, g, b, a};
}

D3DLIGHT8 Light(D3DLIGHTTYPE type) {
    D3DLIGHT8 l;
    memset(&l, 0, sizeof l);
    l.Type = type;
    l.Range = 100.0f;
    l.Attenuation0 = 1.0f;
    l.Falloff = 1.0f;
    return l;
}

D3DMATERIAL8 Material(D3DCOLORVALUE diffuse) {
    D3DMATERIAL8 m;
    memset(&m, 0, sizeof m);
    m.Diffuse = diffuse;
    return m;
}

// A lit device: vertex colours off, stage 0 passes the diffuse colour, the projection keeps
// camera depths up to 10 inside.
void Lit(TestDevice& t, const D3DMATERIAL8& material) {
    t->SetVertexShader(kMeshVertexFvf);
    t->SetRenderState(D3DRS_LIGHTING, TRUE);
    t->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    t->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    D3DMATRIX projection = ScalingMatrix(1, 1, 0.1f);
    t->SetTransform(D3DTS_PROJECTION, &projection);
    t->SetMaterial(&material);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000040, 1.0f, 0);
}

// A quad facing the viewer with corners (+-s, +-s, z), so that lights on the axis reach its four
// corners alike and the whole quad takes one colour.
void DrawQuad(TestDevice& t, float s, float z, DWORD colour = 0xffffffff) {
    MeshVertex v[4] = {{-s, s, z, 0, 0, -1, colour, 0, 0},
                       {s, s, z, 0, 0, -1, colour, 0, 0},
                       {-s, -s, z, 0, 0, -1, colour, 0, 0},
                       {s, -s, z, 0, 0, -1, colour, 0, 0}};
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(MeshVertex)), D3D_OK);
}

::testing::AssertionResult Rgb8Near(DWORD pixel, int r, int g, int b) {
    int pr = (int)((pixel >> 16) & 255), pg = (int)((pixel >> 8) & 255), pb = (int)(pixel & 255);
    if (std::abs(pr - r) <= 1 && std::abs(pg - g) <= 1 && std::abs(pb - b) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << pr << ", " << pg << ", " << pb
                                         << ") is not near (" << r << ", " << g << ", " << b << ")";
}

} // namespace

TEST(Lighting, LightTypesAgainstHandComputedValues) {
    struct Case {
        const char* name;
        D3DLIGHT8 light;
        D3DMATERIAL8 material;
        DWORD ambient;
        int r, g, b;
    };
    std::vector<Case> cases;
    {
        // Emissive + ambient x (global + light ambient) + diffuse x light x N.L, with
        // N = (0, 0, -1) and the light coming from (0, 1, -1) / sqrt 2: N.L = 0.70711.
        // r = 0.5 (0.12549 + 0.1) + 0.8 x 0.70711 = 0.67843 -> 173
        // g = 0.5 (0.12549 + 0.2) + 0.5 x 0.8 x 0.70711 = 0.44559 -> 113.6
        // b = 0.1 + 0.5 (0.12549 + 0.3) + 0.25 x 0.8 x 0.70711 = 0.45417 -> 115.8
        D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL);
        l.Direction = {0, -1, 1};
        l.Diffuse = Rgb(0.8f, 0.8f, 0.8f);
        l.Ambient = Rgb(0.1f, 0.2f, 0.3f);
        D3DMATERIAL8 m = Material(Rgb(1, 0.5f, 0.25f));
        m.Ambient = Rgb(0.5f, 0.5f, 0.5f);
        m.Emissive = Rgb(0, 0, 0.1f);
        cases.push_back({"directional", l, m, 0x00202020, 173, 114, 116});
        // From behind the surface only ambient and emissive remain: 28.75, 41.5, 79.75.
        l.Direction = {0, 0, -1};
        cases.push_back({"directional from behind", l, m, 0x00202020, 29, 42, 80});
    }
    {
        // Light at (0, 0, -2), corners at distance sqrt 6 with N.L = 2 / sqrt 6 = 0.8165;
        // attenuation 1 / (1 + 6 / 6) = 0.5: (1, 0.5, 0.25) x 0.40825 = 104.1, 52.1, 26.0.
        D3DLIGHT8 l = Light(D3DLIGHT_POINT);
        l.Position = {0, 0, -2};
        l.Diffuse = Rgb(1, 0.5f, 0.25f);
        l.Attenuation2 = 1.0f / 6.0f;
        cases.push_back({"point", l, Material(Rgb(1, 1, 1)), 0, 104, 52, 26});
        // Out of range (2.4 < 2.449): nothing.
        l.Range = 2.4f;
        cases.push_back({"point out of range", l, Material(Rgb(1, 1, 1)), 0, 0, 0, 0});
        // Linear attenuation: 1 / (0.5 + 0.25 x 2.449) = 0.8949: 0.8165 x 0.8949 = 0.7307.
        l = Light(D3DLIGHT_POINT);
        l.Position = {0, 0, -2};
        l.Diffuse = Rgb(1, 1, 1);
        l.Attenuation0 = 0.5f;
        l.Attenuation1 = 0.25f;
        cases.push_back({"point, linear attenuation", l, Material(Rgb(1, 1, 1)), 0, 186, 186, 186});
    }
    {
        // Spot at (0, 0, -2) along +z: the corners lie at cos = 0.8165 from the axis, between
        // the inner cone (60 degrees: cos 30 = 0.86603) and the outer (90: cos 45 = 0.70711):
        // (0.8165 - 0.70711) / (0.86603 - 0.70711) = 0.68834, x N.L 0.8165 = 0.56203 -> 143.3.
        D3DLIGHT8 l = Light(D3DLIGHT_SPOT);
        l.Position = {0, 0, -2};
        l.Direction = {0, 0, 1};
        l.Diffuse = Rgb(1, 1, 1);
        l.Theta = kPi / 3;
        l.Phi = kPi / 2;
        cases.push_back({"spot between the cones", l, Material(Rgb(1, 1, 1)), 0, 143, 143, 143});
        // Falloff 2: 0.68834^2 x 0.8165 = 0.38687 -> 98.7.
        l.Falloff = 2.0f;
        cases.push_back({"spot with falloff 2", l, Material(Rgb(1, 1, 1)), 0, 99, 99, 99});
        // Inside the inner cone (90 degrees): N.L alone, 208.2.
        l.Theta = kPi / 2;
        l.Phi = 2 * kPi / 3;
        cases.push_back(
            {"spot inside the inner cone", l, Material(Rgb(1, 1, 1)), 0, 208, 208, 208});
        // Outside the outer cone (60 degrees): nothing.
        l.Theta = kPi / 6;
        l.Phi = kPi / 3;
        cases.push_back({"spot outside the outer cone", l, Material(Rgb(1, 1, 1)), 0, 0, 0, 0});
    }
    for (const Case& c : cases) {
        TestDevice t(32, 32);
        Lit(t, c.material);
        t->SetRenderState(D3DRS_AMBIENT, c.ambient);
        ASSERT_EQ(t->SetLight(0, &c.light), D3D_OK) << c.name;
        ASSERT_EQ(t->LightEnable(0, TRUE), D3D_OK) << c.name;
        DrawQuad(t, 1, 0);
        EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), c.r, c.g, c.b)) << c.name;
        EXPECT_TRUE(Rgb8Near(t.Pixel(2, 29), c.r, c.g, c.b)) << c.name;
    }
}

TEST(Lighting, SpecularWithAndWithoutLocalViewer) {
    // Light straight into the screen, only specular: material 0.4, quad corners at
    // (+-1, +-1, 2). A viewer at infinity makes N.H = 1: 0.4 -> 102. The local viewer at the
    // eye gives N.H = 0.95302 at every corner: 0.95302^4 x 0.4 = 0.32997 -> 84.1; with powers
    // 11, 2.5 and 0: 60.1, 90.4 and 102.
    struct Case {
        BOOL localViewer, specularEnable;
        float power;
        int expected;
    } cases[] = {{FALSE, TRUE, 4, 102}, {TRUE, TRUE, 4, 84},    {TRUE, FALSE, 4, 0},
                 {TRUE, TRUE, 11, 60},  {TRUE, TRUE, 2.5f, 90}, {TRUE, TRUE, 0, 102}};
    for (const Case& c : cases) {
        TestDevice t(32, 32);
        D3DMATERIAL8 m = Material(Rgb(0, 0, 0));
        m.Specular = Rgb(0.4f, 0.4f, 0.4f);
        m.Power = c.power;
        Lit(t, m);
        D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL);
        l.Direction = {0, 0, 1};
        l.Specular = Rgb(1, 1, 1);
        t->SetLight(0, &l);
        t->LightEnable(0, TRUE);
        t->SetRenderState(D3DRS_LOCALVIEWER, c.localViewer);
        t->SetRenderState(D3DRS_SPECULARENABLE, c.specularEnable);
        DrawQuad(t, 1, 2);
        EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), c.expected, c.expected, c.expected))
            << c.localViewer << c.specularEnable << " power " << c.power;
    }
}

TEST(Lighting, SpecularOfSeveralLightsLooksAlongOneViewVector) {
    // Only specular, material 0.4, power 4, quad corners at (+-1, +-1, 2). The directional light
    // straight into the screen gives 0.32997 with a local viewer (as above) and 0.4 without. The
    // point light at (0, 0, -2) with specular 0.5 sees the corners along (-+1, -+1, -4) / sqrt 18:
    // with the local viewer N.H = 1.759306 / 1.981036 = 0.888074, 0.2 x N.H^4 = 0.124402; viewed
    // from infinity N.H = 1.942809 / 1.971197 = 0.985599, 0.2 x N.H^4 = 0.188726.
    struct Case {
        const char* name;
        bool directional, point;
        BOOL localViewer;
        int expected;
    } cases[] = {
        {"directional, local viewer", true, false, TRUE, 84},
        {"point, local viewer", false, true, TRUE, 32},
        {"both, local viewer", true, true, TRUE, 116},
        {"both, viewer at infinity", true, true, FALSE, 150},
    };
    for (const Case& c : cases) {
        TestDevice t(32, 32);
        D3DMATERIAL8 m = Material(Rgb(0, 0, 0));
        m.Specular = Rgb(0.4f, 0.4f, 0.4f);
        m.Power = 4;
        Lit(t, m);
        D3DLIGHT8 sun = Light(D3DLIGHT_DIRECTIONAL);
        sun.Direction = {0, 0, 1};
        sun.Specular = Rgb(1, 1, 1);
        D3DLIGHT8 lamp = Light(D3DLIGHT_POINT);
        lamp.Position = {0, 0, -2};
        lamp.Specular = Rgb(0.5f, 0.5f, 0.5f);
        t->SetLight(0, &sun);
        t->SetLight(1, &lamp);
        t->LightEnable(0, c.directional);
        t->LightEnable(1, c.point);
        t->SetRenderState(D3DRS_LOCALVIEWER, c.localViewer);
        t->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        DrawQuad(t, 1, 2);
        EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), c.expected, c.expected, c.expected)) << c.name;
        EXPECT_TRUE(Rgb8Near(t.Pixel(1, 30), c.expected, c.expected, c.expected)) << c.name;
    }
}

TEST(Lighting, MaterialColourSources) {
    // A full light along the normal: the colour is the diffuse source itself.
    struct Case {
        const char* name;
        BOOL colourVertex;
        DWORD source;
        int expected;
    } cases[] = {
        {"vertex colour 1", TRUE, D3DMCS_COLOR1, 128},
        {"material", TRUE, D3DMCS_MATERIAL, 64},
        {"vertex colours off", FALSE, D3DMCS_COLOR1, 64},
        // Colour 2 names the specular colour, which these vertices lack: the material.
        {"missing vertex colour 2", TRUE, D3DMCS_COLOR2, 64},
    };
    for (const Case& c : cases) {
        TestDevice t(32, 32);
        Lit(t, Material(Rgb(0.25f, 0.25f, 0.25f, 1.0f)));
        t->SetRenderState(D3DRS_COLORVERTEX, c.colourVertex);
        t->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.source);
        D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL);
        l.Direction = {0, 0, 1};
        l.Diffuse = Rgb(1, 1, 1);
        t->SetLight(0, &l);
        t->LightEnable(0, TRUE);
        DrawQuad(t, 1, 0.5f, 0xff808080);
        EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), c.expected, c.expected, c.expected)) << c.name;
    }
}

TEST(Lighting, NormalsFollowTheInverseTransposeAndNormalizeOnRequest) {
    // A world scale of 2 shrinks normals to half their length: N.L = 0.5 x 0.8 light -> 102;
    // NORMALIZENORMALS restores 0.8 -> 204.
    for (BOOL normalize : {FALSE, TRUE}) {
        TestDevice t(32, 32);
        Lit(t, Material(Rgb(1, 1, 1)));
        D3DMATRIX world = ScalingMatrix(2, 2, 2);
        t->SetTransform(D3DTS_WORLD, &world);
        t->SetRenderState(D3DRS_NORMALIZENORMALS, normalize);
        D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL);
        l.Direction = {0, 0, 1};
        l.Diffuse = Rgb(0.8f, 0.8f, 0.8f);
        t->SetLight(0, &l);
        t->LightEnable(0, TRUE);
        DrawQuad(t, 0.25f, 0.25f);
        int expected = normalize ? 204 : 102;
        EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), expected, expected, expected)) << normalize;
    }
    // A rotated world turns the normal with it: 90 degrees about y carries the quad in the
    // plane x = -0.5 with normal +x to z = 0.5 facing the viewer, normal (0, 0, -1).
    TestDevice t(32, 32);
    Lit(t, Material(Rgb(1, 1, 1)));
    D3DMATRIX rotate = MatrixOf({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1});
    t->SetTransform(D3DTS_WORLD, &rotate);
    D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL);
    l.Direction = {0, 0, 1};
    l.Diffuse = Rgb(0.6f, 0.6f, 0.6f);
    t->SetLight(0, &l);
    t->LightEnable(0, TRUE);
    MeshVertex v[4] = {{-0.5f, 1, -1, 1, 0, 0, 0, 0, 0},
                       {-0.5f, 1, 1, 1, 0, 0, 0, 0, 0},
                       {-0.5f, -1, -1, 1, 0, 0, 0, 0, 0},
                       {-0.5f, -1, 1, 1, 0, 0, 0, 0, 0}};
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(MeshVertex)), D3D_OK);
    EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), 153, 153, 153));
}

TEST(Lighting, LightsAtAnyIndexAndTheirDefaults) {
    TestDevice t(32, 32);
    Lit(t, Material(Rgb(0.5f, 0.5f, 0.5f)));
    D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL);
    l.Direction = {0, 0, 1};
    l.Diffuse = Rgb(1, 1, 1);
    ASSERT_EQ(t->SetLight(1000, &l), D3D_OK);
    BOOL enabled = TRUE;
    ASSERT_EQ(t->GetLightEnable(1000, &enabled), D3D_OK);
    EXPECT_FALSE(enabled);
    DrawQuad(t, 1, 0.5f);
    EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), 0, 0, 0));
    ASSERT_EQ(t->LightEnable(1000, TRUE), D3D_OK);
    DrawQuad(t, 1, 0.5f);
    EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), 128, 128, 128));
    // Enabling a light never set gives white light along +z: two lights now add up.
    D3DLIGHT8 got;
    EXPECT_EQ(t->GetLight(7, &got), D3DERR_INVALIDCALL);
    ASSERT_EQ(t->LightEnable(7, TRUE), D3D_OK);
    DrawQuad(t, 1, 0.5f);
    EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), 255, 255, 255));
    ASSERT_EQ(t->GetLight(7, &got), D3D_OK);
    EXPECT_EQ(got.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(got.Direction.z, 1.0f);
    t->LightEnable(1000, FALSE);
    t->LightEnable(7, FALSE);
    Lit(t, Material(Rgb(0.5f, 0.5f, 0.5f)));
    DrawQuad(t, 1, 0.5f);
    EXPECT_TRUE(Rgb8Near(t.Pixel(16, 16), 0, 0, 0));
    // Lighting off keeps the vertex colours.
    t->SetRenderState(D3DRS_LIGHTING, FALSE);
    DrawQuad(t, 1, 0.5f, 0xff336699);
    EXPECT_EQ(t.Pixel(16, 16), 0xff336699);
}

TEST(Lighting, VerticesWithoutNormalsTakeAmbientAndEmissiveOnly) {
    TestDevice t(32, 32);
    D3DMATERIAL8 m = Material(Rgb(1, 1, 1));
    m.Emissive = Rgb(0.2f, 0, 0);
    m.Ambient = Rgb(0, 0, 1);
    Lit(t, m);
    t->SetRenderState(D3DRS_AMBIENT, 0x00808080);
    D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL);
    l.Direction = {0, 0, 1};
    l.Diffuse = Rgb(1, 1, 1);
    t->SetLight(0, &l);
    t->LightEnable(0, TRUE);
    struct Plain {
        float x, y, z;
    } v[3] = {{-1, -1, 0.5f}, {0, 1, 0.5f}, {1, -1, 0.5f}};
    t->SetVertexShader(D3DFVF_XYZ);
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
    EXPECT_TRUE(Rgb8Near(t.Pixel(16, 20), 51, 0, 128));
}

TEST(Lighting, VertexStepsGiveTheSameBitsOnEveryInstructionSet) {
    // The fixed-function program with every kind of step, run over one batch of odd length by
    // the steps of the widest instruction set the processor has and by the base build's.
    struct Case {
        const char* name;
        BOOL localViewer, normalize, rangeFog;
        DWORD fogMode;
    } cases[] = {{"local viewer, range fog", TRUE, TRUE, TRUE, D3DFOG_EXP2},
                 {"viewer at infinity, linear fog", FALSE, FALSE, FALSE, D3DFOG_LINEAR},
                 {"exponential fog", TRUE, FALSE, FALSE, D3DFOG_EXP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DWORD> rs(256, 0);
        std::vector<std::vector<DWORD>> ts(8, std::vector<DWORD>(32, 0));
        auto floatBits = [](float f) {
            DWORD d;
            memcpy(&d, &f, sizeof d);
            return d;
        };
        rs[D3DRS_LIGHTING] = TRUE;
        rs[D3DRS_LOCALVIEWER] = c.localViewer;
        rs[D3DRS_NORMALIZENORMALS] = c.normalize;
        rs[D3DRS_COLORVERTEX] = TRUE;
        rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
        rs[D3DRS_AMBIENT] = 0x00203040;
        rs[D3DRS_FOGENABLE] = TRUE;
        rs[D3DRS_FOGVERTEXMODE] = c.fogMode;
        rs[D3DRS_RANGEFOGENABLE] = c.rangeFog;
        rs[D3DRS_FOGSTART] = floatBits(1.0f);
        rs[D3DRS_FOGEND] = floatBits(9.0f);
        rs[D3DRS_FOGDENSITY] = floatBits(0.3f);
        rs[D3DRS_CLIPPLANEENABLE] = 3;
        ts[0][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
        ts[0][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT3;
        ts[1][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_PASSTHRU;
        ts[2][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACEPOSITION;
        ts[3][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACENORMAL;
        const D3DMATRIX world = MatrixOf(
            {0.8f, 0.1f, 0, 0, -0.1f, 0.9f, 0.2f, 0, 0, -0.2f, 1.1f, 0, 0.3f, -0.2f, 4, 1});
        const D3DMATRIX view =
            MatrixOf({1, 0, 0, 0, 0, 0.96f, 0.28f, 0, 0, -0.28f, 0.96f, 0, 0.1f, 0.2f, 1, 1});
        const D3DMATRIX projection = PerspectiveMatrix(0.5f, 50);
        D3DMATRIX textures[8];
        for (D3DMATRIX& m : textures)
            m = MatrixOf({0.5f, 0, 0.1f, 0, 0, 0.5f, 0, 0, 0.2f, 0, 0.5f, 0, 0.5f, 0.5f, 0, 1});
        D3DMATERIAL8 material = Material(Rgb(0.9f, 0.8f, 0.7f));
        material.Ambient = Rgb(0.5f, 0.5f, 0.5f);
        material.Specular = Rgb(0.6f, 0.6f, 0.6f);
        material.Emissive = Rgb(0.05f, 0, 0);
        material.Power = 9.5f;
        D3DLIGHT8 sun = Light(D3DLIGHT_DIRECTIONAL), lamp = Light(D3DLIGHT_POINT),
                  spot = Light(D3DLIGHT_SPOT);
        sun.Direction = {0.3f, -1, 0.5f};
        lamp.Position = {1, 2, 2};
        lamp.Attenuation1 = 0.2f;
        lamp.Attenuation2 = 0.05f;
        lamp.Range = 6;
        spot.Position = {0, 0, 1};
        spot.Direction = {0, 0.1f, 1};
        spot.Theta = 0.4f;
        spot.Phi = 0.9f;
        spot.Falloff = 1.5f;
        for (D3DLIGHT8* l : {&sun, &lamp, &spot}) {
            l->Diffuse = Rgb(0.7f, 0.6f, 0.5f);
            l->Specular = Rgb(1, 0.9f, 0.8f);
            l->Ambient = Rgb(0.1f, 0.1f, 0.1f);
        }
        const float planes[2][4] = {{1, 0, 0, 0.5f}, {0, 1, 1, -0.25f}};
        ZdFvfLayout layout;
        ASSERT_TRUE(ZdParseFvf(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, &layout));
        ZdTransformInputs in{};
        in.renderStates = rs.data();
        for (int s = 0; s < 8; ++s) in.stageStates[s] = ts[(size_t)s].data();
        in.world = &world;
        in.view = &view;
        in.projection = &projection;
        in.textureMatrices = textures;
        in.material = &material;
        in.lightCount = 3;
        in.lights[0] = &sun;
        in.lights[1] = &lamp;
        in.lights[2] = &spot;
        in.clipPlanes = planes;
        in.clipPlaneCount = 2;
        in.layout = &layout;
        in.outputs = (1ull << ZD_VERTEX_COMPONENTS) - 1;
        // Inputs spread around the origin, some normals zero, some points at the eye.
        auto inputs = std::make_unique<ZdVertexWork>();
        inputs->n = 61;
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (float)(seed >> 8) / (float)(1u << 24) * 4.0f - 2.0f;
        };
        for (int r = 0; r < 4 * kVertexInputs; ++r)
            for (int i = 0; i < kVertexBatch; ++i) inputs->reg[r][i] = next();
        for (int r = 0; r < 3; ++r) inputs->reg[4 * ZD_INPUT_NORMAL + r][5] = 0.0f;
        auto run = [&](bool base, ZdVertexWork* out) {
            ZdUseBaseVertexSteps(base);
            auto program = std::make_unique<ZdVertexProgram>();
            ZdBuildFixedFunction(in, program.get());
            ZdUseBaseVertexSteps(false);
            ASSERT_FALSE(program->failed);
            memcpy(out->reg, inputs->reg, sizeof out->reg);
            out->n = inputs->n;
            ZdLoadVertexConstants(*program, *out);
            ZdRunVertexProgram(*program, *out);
        };
        auto wide = std::make_unique<ZdVertexWork>(), base = std::make_unique<ZdVertexWork>();
        run(false, wide.get());
        run(true, base.get());
        for (int r = ZD_VREG_POSITION; r < ZD_VREG_SCRATCH; ++r)
            for (int i = 0; i < inputs->n; ++i) {
                uint32_t a, b;
                memcpy(&a, &wide->reg[r][i], sizeof a);
                memcpy(&b, &base->reg[r][i], sizeof b);
                ASSERT_EQ(a, b) << "row " << r << " vertex " << i;
            }
    }
}
