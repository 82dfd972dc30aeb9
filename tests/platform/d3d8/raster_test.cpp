// Rasterization: coverage and the fill rule, interpolation, shading modes, lines, culling,
// scissoring, far-out vertices and the identity of tiled output across thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sched.h>
#include <string>
#include <unistd.h>

#include "platform/d3d8/pipeline/40_raster.h"
#include "platform/d3d8/pipeline/50_pixel_pipeline.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/soft_device.h"

namespace {

// The pixels of a small target as rows of '#' (covered: non-zero) and '.' (zero).
std::string Coverage(TestDevice& t) {
    std::vector<DWORD> p = t.Pixels();
    std::string s;
    for (UINT y = 0; y < t.height; ++y) {
        for (UINT x = 0; x < t.width; ++x) s += p[y * t.width + x] ? '#' : '.';
        s += '\n';
    }
    return s;
}

int Red(DWORD c) {
    return (int)((c >> 16) & 255);
}
int Green(DWORD c) {
    return (int)((c >> 8) & 255);
}
int Blue(DWORD c) {
    return (int)(c & 255);
}

void UseDiffuseOnly(TestDevice& t) {
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    t->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

TestVertex V(float x, float y, DWORD colour = 0xffffffff, DWORD specular = 0) {
    return {x, y, 0.5f, 1.0f, colour, specular, 0, 0};
}

} // namespace

TEST(Raster, QuadCoversExactlyItsPixels) {
    TestDevice t(8, 6);
    UseDiffuseOnly(t);
    ASSERT_EQ(t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(t.Quad(2, 1, 6, 4, 0xffffffff), D3D_OK);
    EXPECT_EQ(Coverage(t), "........\n"
                           "..####..\n"
                           "..####..\n"
                           "..####..\n"
                           "........\n"
                           "........\n");
}

TEST(Raster, TopLeftRuleOnPixelCentres) {
    struct Case {
        const char* name;
        float x[3], y[3];
        const char* expected;
    } cases[] = {
        // Top and left edges take the pixel centres on them, the hypotenuse does not.
        {"upper left", {0, 4, 0}, {0, 0, 4}, "####..\n###...\n##....\n#.....\n......\n"},
        // Right and bottom edges leave their centres out.
        {"lower right", {4, 4, 0}, {0, 4, 4}, "......\n...#..\n..##..\n.###..\n......\n"},
        // A sliver whose top edge runs through a row of centres takes that row.
        {"thin sliver",
         {0.5f, 5.5f, 0.5f},
         {1, 1, 1.5f},
         "......\n.#####\n......\n......\n......\n"},
    };
    for (const Case& c : cases) {
        TestDevice t(6, 5);
        UseDiffuseOnly(t);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        t.Draw({V(c.x[0], c.y[0]), V(c.x[1], c.y[1]), V(c.x[2], c.y[2])});
        EXPECT_EQ(Coverage(t), c.expected) << c.name;
    }
}

// Small triangles test each pixel against their edges; wide ones (spanning tiles) step each
// edge's bound down the rows: both take every pixel centre of a shared edge exactly once.
TEST(Raster, SharedEdgesCoverEveryPixelExactlyOnce) {
    struct Case {
        const char* name;
        UINT width, height;
        float cx, cy, rx, ry;
    } cases[] = {
        {"narrow triangles", 24, 24, 11.37f, 12.61f, 9.7f, 9.3f},
        {"wide triangles over several tiles", 330, 270, 161.37f, 130.61f, 157.3f, 128.9f},
    };
    for (const Case& c : cases) {
        TestDevice t(c.width, c.height);
        UseDiffuseOnly(t);
        t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        t->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // A fan of thin triangles around an off-centre point, corners off the pixel grid.
        std::vector<TestVertex> v;
        const int n = 13;
        for (int i = 0; i < n; ++i) {
            float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
            v.push_back(V(c.cx, c.cy, 0x40404040));
            v.push_back(V(c.cx + c.rx * std::cos(a0), c.cy + c.ry * std::sin(a0), 0x40404040));
            v.push_back(V(c.cx + c.rx * std::cos(a1), c.cy + c.ry * std::sin(a1), 0x40404040));
        }
        t.Draw(v);
        std::vector<DWORD> p = t.Pixels();
        int covered = 0, holes = 0, twice = 0;
        for (UINT y = 0; y < c.height; ++y)
            for (UINT x = 0; x < c.width; ++x) {
                DWORD colour = p[y * c.width + x];
                twice += colour != 0 && colour != 0x40404040;
                float dx = (x - c.cx) / c.rx, dy = (y - c.cy) / c.ry;
                holes += dx * dx + dy * dy < 0.9f && colour != 0x40404040;
                covered += colour != 0;
            }
        EXPECT_EQ(twice, 0) << c.name;
        EXPECT_EQ(holes, 0) << c.name;
        // The polygon's area, give or take its outline's length in pixels.
        const double area = 0.5 * n * c.rx * c.ry * std::sin(6.2831853 / n);
        EXPECT_NEAR(covered, area, 3.2 * (c.rx + c.ry)) << c.name;
    }
}

TEST(Raster, ColoursArePerspectiveCorrect) {
    TestDevice t(8, 2);
    UseDiffuseOnly(t);
    // Red runs from 0 at the near left edge (rhw 1) to 255 at the far right edge (rhw 0.25).
    std::vector<TestVertex> v = {
        {0, 0, 0.5f, 1.0f, 0xff000000, 0, 0, 0},  {8, 0, 0.5f, 0.25f, 0xffff0000, 0, 0, 0},
        {8, 2, 0.5f, 0.25f, 0xffff0000, 0, 0, 0}, {0, 0, 0.5f, 1.0f, 0xff000000, 0, 0, 0},
        {8, 2, 0.5f, 0.25f, 0xffff0000, 0, 0, 0}, {0, 2, 0.5f, 1.0f, 0xff000000, 0, 0, 0},
    };
    t.Draw(v);
    // Halfway across the screen: 0.5 * 0.25 * 255 / (0.5 * 1 + 0.5 * 0.25) = 51.
    EXPECT_NEAR(Red(t.Pixel(4, 0)), 51, 1);
    EXPECT_NEAR(Red(t.Pixel(2, 1)), (int)std::lround(0.25 * 0.25 * 255 / (0.75 + 0.0625)), 1);
    EXPECT_EQ(Red(t.Pixel(0, 0)), 0);
}

TEST(Raster, FlatShadingTakesTheFirstVertexButInterpolatesFog) {
    TestDevice t(16, 16);
    UseDiffuseOnly(t);
    t->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    t.Draw({V(0, 0, 0xffff0000, 0xff000000), V(16, 0, 0xff00ff00, 0xff000000),
            V(0, 16, 0xff0000ff, 0xff000000)});
    EXPECT_EQ(t.Pixel(1, 1), 0xffff0000u);
    EXPECT_EQ(t.Pixel(12, 2), 0xffff0000u);
    EXPECT_EQ(t.Pixel(2, 12), 0xffff0000u);

    // Fog from the specular alpha: full at vertex 0, none at the others.
    t->SetRenderState(D3DRS_FOGENABLE, TRUE);
    t->SetRenderState(D3DRS_FOGCOLOR, 0xff0000ff);
    t.Draw({V(0, 0, 0xffff0000, 0xff000000), V(16, 0, 0xff00ff00, 0x00000000),
            V(0, 16, 0xff0000ff, 0x00000000)});
    DWORD nearCorner = t.Pixel(0, 0), farCorner = t.Pixel(14, 1);
    EXPECT_GT(Red(nearCorner), 240);
    EXPECT_LT(Red(farCorner), 40);
    EXPECT_GT(Blue(farCorner), 215);
}

TEST(Raster, GouraudBlendsTheCornerColours) {
    TestDevice t(16, 16);
    UseDiffuseOnly(t);
    t.Draw({V(0, 0, 0xffff0000), V(16, 0, 0xff00ff00), V(0, 16, 0xff0000ff)});
    DWORD c = t.Pixel(4, 4); // weights 0.5, 0.25, 0.25
    EXPECT_NEAR(Red(c), 128, 1);
    EXPECT_NEAR(Green(c), 64, 1);
    EXPECT_NEAR(Blue(c), 64, 1);
}

TEST(Raster, WireframeDrawsTheEdgesOnly) {
    TestDevice t(8, 8);
    UseDiffuseOnly(t);
    t->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    t.Draw({V(1, 1), V(6, 1), V(1, 6)});
    EXPECT_EQ(Coverage(t), "........\n"
                           ".######.\n"
                           ".#...#..\n"
                           ".#..#...\n"
                           ".#.#....\n"
                           ".##.....\n"
                           ".#......\n"
                           "........\n");
}

TEST(Raster, LinesDrawTheirLastPixelUnlessAskedNotTo) {
    TestDevice t(8, 4);
    UseDiffuseOnly(t);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    t.Draw({V(1, 1), V(5, 1), V(6, 0), V(6, 3), V(6, 3), V(2, 2)}, D3DPT_LINELIST);
    // The sloped line rounds its rows: y = 3 - (6 - x) / 4 at x = 6, 5, 4, 3, 2.
    EXPECT_EQ(Coverage(t), "......#.\n"
                           ".######.\n"
                           "..##..#.\n"
                           "....###.\n");
    t->SetRenderState(D3DRS_LASTPIXEL, FALSE);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    t.Draw({V(1, 1), V(5, 1)}, D3DPT_LINELIST);
    EXPECT_EQ(Coverage(t), "........\n"
                           ".####...\n"
                           "........\n"
                           "........\n");
}

// A line crossing many tiles is drawn in every tile it passes through, one pixel per column (or
// row) of its major axis, the minor coordinate rounded, and nowhere else; lines that leave the
// target on any side keep the pixels that lie on it.
TEST(Raster, LongLinesAcrossTilesDrawEachPixelOfTheirMajorAxis) {
    const struct {
        float x0, y0, x1, y1;
    } lines[] = {
        {0, 0, 319, 239},    {319, 0, 0, 239},    {10, 0, 40, 239},    {0, 100, 319, 130},
        {5, 238, 300, 3},    {63, 0, 65, 239},    {0, 31, 319, 33},    {200, 10, 201, 230},
        {0, 200, 319, 300},  {-80, 250, 319, 20}, {100, -90, 30, 239}, {-40, -30, 400, 260},
        {330, 10, 250, 239}, {20, 235, 300, 245},
    };
    int index = 0;
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l.x0 << "," << l.y0 << " " << l.x1 << "," << l.y1);
        TestDevice t(320, 240);
        UseDiffuseOnly(t);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        t.Draw({V(l.x0, l.y0), V(l.x1, l.y1)}, D3DPT_LINELIST);
        const bool xMajor = std::fabs(l.x1 - l.x0) >= std::fabs(l.y1 - l.y0);
        const double from = xMajor ? l.x0 : l.y0, to = xMajor ? l.x1 : l.y1;
        const double major = to - from, minor = xMajor ? l.y1 - l.y0 : l.x1 - l.x0;
        const double minorStart = xMajor ? l.y0 : l.x0;
        std::string expected((size_t)(320 * 240), '.');
        for (int m = (int)std::min(from, to); m <= (int)std::max(from, to); ++m) {
            const int n = (int)std::floor(minorStart + ((double)m - from) / major * minor + 0.5);
            const int x = xMajor ? m : n, y = xMajor ? n : m;
            if (x >= 0 && x < 320 && y >= 0 && y < 240) expected[(size_t)(y * 320 + x)] = '#';
        }
        std::string drawn;
        for (DWORD p : t.Pixels()) drawn += p ? '#' : '.';
        ASSERT_EQ(drawn.size(), expected.size());
        int wrong = 0;
        for (size_t i = 0; i < drawn.size(); ++i) wrong += drawn[i] != expected[i];
        EXPECT_EQ(wrong, 0);
        EXPECT_NE(drawn.find('#'), std::string::npos);
        t.SaveFrame(std::to_string(index++));
    }
}

TEST(Raster, CullModesByScreenWinding) {
    struct Case {
        D3DCULL cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    } cases[] = {
        {D3DCULL_NONE, true, true},
        {D3DCULL_CW, false, true},
        {D3DCULL_CCW, true, false},
    };
    for (const Case& c : cases) {
        TestDevice t(8, 8);
        UseDiffuseOnly(t);
        t->SetRenderState(D3DRS_CULLMODE, c.cull);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        t.Draw({V(0, 0), V(8, 0), V(0, 8)}); // clockwise on screen
        EXPECT_EQ(t.Pixel(1, 1) != 0, c.clockwiseDrawn) << c.cull;
        t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        t.Draw({V(0, 0), V(0, 8), V(8, 0)});
        EXPECT_EQ(t.Pixel(1, 1) != 0, c.counterClockwiseDrawn) << c.cull;
    }
}

TEST(Raster, DrawingStaysInsideTheViewport) {
    TestDevice t(8, 6);
    UseDiffuseOnly(t);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    D3DVIEWPORT8 vp = {2, 1, 4, 3, 0.0f, 1.0f};
    ASSERT_EQ(t->SetViewport(&vp), D3D_OK);
    t.Quad(-3, -3, 20, 20, 0xffffffff);
    t.Draw({V(0, 0), V(7, 5)}, D3DPT_LINELIST);
    EXPECT_EQ(Coverage(t), "........\n"
                           "..####..\n"
                           "..####..\n"
                           "..####..\n"
                           "........\n"
                           "........\n");
}

TEST(Raster, FarOutAndBrokenVerticesAreSafe) {
    TestDevice t(16, 12);
    UseDiffuseOnly(t);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // A triangle reaching ten million pixels to the right covers rows 0 to 7 completely.
    t.Draw({V(0, 0), V(1e7f, 0), V(0, 8)});
    std::string rows = Coverage(t);
    EXPECT_EQ(rows.substr(0, 17 * 8), "################\n################\n"
                                      "################\n################\n"
                                      "################\n################\n"
                                      "################\n################\n");
    EXPECT_EQ(rows.substr(17 * 8), "................\n................\n"
                                   "................\n................\n");
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    float nan = std::nanf("");
    t.Draw({V(nan, 0), V(8, 0), V(0, 8), V(0, 0), V(INFINITY, 0), V(0, 8)});
    t.Draw({V(-1e30f, -1e30f), V(1e30f, 5), V(3, 1e30f)});
    t.Draw({V(nan, 1), V(5, 5)}, D3DPT_LINELIST);
    t.Draw({V(1e30f, 1), V(-1e30f, 1)}, D3DPT_LINELIST);
    std::vector<DWORD> p = t.Pixels();
    EXPECT_EQ(p.size(), 16u * 12u);
}

namespace {

// Draws the triangles of vertices from .. to - 1 of a list one per call.
void DrawEach(TestDevice& t, const std::vector<TestVertex>& v, size_t from, size_t to) {
    for (size_t i = from; i + 3 <= to; i += 3)
        t.Draw(std::vector<TestVertex>(v.begin() + (long)i, v.begin() + (long)i + 3));
}

} // namespace

// Workers rasterize the tiles handed out while later draws are still being submitted; a clear,
// a state change or a draw long enough for the parallel set-up may come in between.
TEST(Raster, SameOutputOnAnyNumberOfThreads) {
    using Submit = void (*)(TestDevice & t, const std::vector<TestVertex>& v);
    struct Case {
        const char* name;
        Submit submit;
        bool manyBatches = false; // enough one-triangle draws to keep raster threads on batches
    };
    const Case cases[] = {
        {"one draw", [](TestDevice& t, const std::vector<TestVertex>& v) { t.Draw(v); }},
        {"a draw per triangle",
         [](TestDevice& t, const std::vector<TestVertex>& v) { DrawEach(t, v, 0, v.size()); }},
        {"a clear, a state change and a long draw between",
         [](TestDevice& t, const std::vector<TestVertex>& v) {
             const size_t half = v.size() / 6 * 3;
             DrawEach(t, v, 0, half);
             const D3DRECT rect = {40, 30, 170, 150};
             t->Clear(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff80ff00, 0.5f, 0);
             t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
             // Small triangles enough for the set-up to run in pieces.
             std::vector<TestVertex> many;
             for (int i = 0; i < 1200; ++i) {
                 const float x = (float)(i % 60) * 5.0f, y = (float)(i / 60) * 10.0f;
                 for (int k = 0; k < 3; ++k)
                     many.push_back({x + (k == 1 ? 6.0f : 0.0f), y + (k == 2 ? 9.0f : 0.0f), 0.3f,
                                     1.0f, 0xff000000u | (DWORD)(i * 2654435761u >> 8), 0, (float)k,
                                     (float)i * 0.01f});
             }
             t.Draw(many);
             t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
             DrawEach(t, v, half, v.size());
         }},
        // Triangles whose set-up the raster threads do read a copy of the vertex format and
        // state of their draw: the format changes between them, corners lie far outside the
        // target (set-up clips them) and some are drawn as edges.
        {"a vertex format change, far corners and wireframe between",
         [](TestDevice& t, const std::vector<TestVertex>& v) {
             const size_t third = v.size() / 9 * 3;
             DrawEach(t, v, 0, third);
             struct Short {
                 float x, y, z, rhw;
                 DWORD diffuse;
                 float u, v;
             };
             t->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
             for (size_t i = third; i + 3 <= 2 * third; i += 3) {
                 Short s[3];
                 for (int k = 0; k < 3; ++k) {
                     const TestVertex& o = v[i + (size_t)k];
                     s[k] = {o.x, o.y, o.z, o.rhw, o.diffuse, o.u, o.v};
                 }
                 if (i % 4 == 0) s[1].x = 1e5f;
                 if (i % 5 == 0) t->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
                 t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, s, sizeof(Short));
                 t->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
             }
             DrawEach(t, v, 2 * third, v.size());
         }},
        // One-triangle draws go to the raster threads in batches: more of them than may wait
        // at once, each triangle written into the one array the caller fills again for the
        // next, and the target read back while batches wait.
        {"many triangles from one reused array, a read-back between",
         [](TestDevice& t, const std::vector<TestVertex>& v) {
             TestVertex corners[3];
             for (int i = 0; i < 24000; ++i) {
                 const float x = (float)(i % 149) * 2.0f, y = (float)(i / 149 % 97) * 2.0f;
                 for (int k = 0; k < 3; ++k) {
                     corners[k] = v[(size_t)(i * 3 + k) % v.size()];
                     corners[k].x = x + (k == 1 ? 5.0f : 0.0f);
                     corners[k].y = y + (k == 2 ? 4.0f : 0.0f);
                 }
                 t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, corners, sizeof corners[0]);
                 if (i != 14990 && i != 14999) continue;
                 // The pixel of the triangle just drawn, read back and drawn where no later
                 // triangle goes: a read-back that missed waiting triangles changes the frame.
                 // The second comes when nothing but the triangles since the first waits.
                 const float left = i == 14990 ? 20.0f : 150.0f;
                 const int px = (i % 149) * 2 + 1, py = i / 149 % 97 * 2 + 1;
                 IDirect3DSurface8* target = nullptr;
                 t->GetRenderTarget(&target);
                 D3DLOCKED_RECT locked;
                 ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
                 DWORD seen;
                 memcpy(&seen, static_cast<const BYTE*>(locked.pBits) + py * locked.Pitch + 4 * px,
                        sizeof seen);
                 target->UnlockRect();
                 target->Release();
                 seen |= 0xff000000u;
                 t.Draw({V(left, 150, seen), V(left + 100, 150, seen), V(left, 195, seen)});
             }
         },
         true},
    };
    auto render = [](const Case& c, int threads, std::vector<DWORD>* colour,
                     std::vector<float>* depth) {
        ZdSetRasterThreads(threads);
        TestDevice t(300, 200, D3DFMT_X8R8G8B8, D3DFMT_D24S8);
        IDirect3DTexture8* texture = t.Texture(
            4, 4, D3DFMT_A8R8G8B8,
            {std::vector<BYTE>{10,  20,  30, 255, 200, 10,  40,  128, 1,  2,   3,   4,   90,
                               80,  70,  60, 5,   200, 100, 255, 0,   0,  0,   0,   255, 255,
                               255, 255, 33, 66,  99,  200, 10,  20,  30, 255, 200, 10,  40,
                               128, 1,   2,  3,   4,   90,  80,  70,  60, 5,   200, 100, 255,
                               0,   0,   0,  0,   255, 255, 255, 255, 33, 66,  99,  200}});
        t->SetTexture(0, texture);
        t->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        t->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        t->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff203040, 1.0f, 0);
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> pos(-40.0f, 340.0f), unit(0.0f, 1.0f);
        std::vector<TestVertex> v;
        for (int i = 0; i < 600; ++i)
            v.push_back({pos(random), pos(random) * 0.7f, unit(random), 0.2f + unit(random),
                         (DWORD)random(), (DWORD)random(), 3 * unit(random), 3 * unit(random)});
        c.submit(t, v);
        *colour = t.Pixels();
        IDirect3DSurface8* z = nullptr;
        t->GetDepthStencilSurface(&z);
        ZdReadDepth(z, depth);
        z->Release();
        texture->Release();
    };
    for (const Case& c : cases) {
        std::vector<DWORD> one, many;
        std::vector<float> oneDepth, manyDepth;
        render(c, 1, &one, &oneDepth);
        // Tiles are spread over the threads in blocks; with 13 threads, one has no tile of its
        // own and others take the tiles of threads that start late.
        for (int threads : {2, 4, 13}) {
            render(c, threads, &many, &manyDepth);
            EXPECT_TRUE(one == many) << c.name << ", " << threads << " threads";
            EXPECT_TRUE(oneDepth == manyDepth) << c.name << ", " << threads << " threads";
        }
        // Raster threads held up in the middle of batches of one-triangle draws, as the system
        // may stop them: the calling thread sets those batches up again and drops theirs.
        const uint64_t redoneBefore = ZdBatchesRedone();
        ZdHoldBatchesForTests(true);
        render(c, 4, &many, &manyDepth);
        ZdHoldBatchesForTests(false);
        EXPECT_TRUE(one == many) << c.name << ", held-up threads";
        EXPECT_TRUE(oneDepth == manyDepth) << c.name << ", held-up threads";
        if (c.manyBatches) {
            EXPECT_GT(ZdBatchesRedone(), redoneBefore) << c.name;
        }
    }
    ZdSetRasterThreads(0);
}

// Raster threads that keep being held up in the middle of batches (other work on their
// processors) stop getting batches for a while: the next frames set them up on the submitting
// thread, which then has nothing to set up again.
TEST(Raster, BatchesStayWithTheSubmittingThreadAfterAFrameThatHadToRedoThem) {
    ZdSetRasterThreads(4);
    {
        TestDevice t(256, 256);
        auto frame = [&] {
            for (int i = 0; i < 6000; ++i) {
                const float x = (float)(i % 50) * 5.0f, y = (float)(i / 50 % 50) * 5.0f;
                t.Draw({V(x, y, 0xff00ff00), V(x + 6, y), V(x, y + 6)});
            }
            t->Present(nullptr, nullptr, nullptr, nullptr);
        };
        // Held up until the submitting thread has set their batches up again, however long
        // that takes on a busy machine.
        ZdHoldBatchesForTests(true);
        const uint64_t before = ZdBatchesRedone();
        frame();
        const uint64_t afterFirst = ZdBatchesRedone();
        EXPECT_GT(afterFirst, before);
        frame();
        EXPECT_EQ(ZdBatchesRedone(), afterFirst);
        ZdHoldBatchesForTests(false);
    }
    ZdSetRasterThreads(0);
}

// A program that ends without releasing its device, while the raster threads wait inside the
// frame it was drawing, still exits (the child is a fresh process, so that its raster threads
// start). A child that hangs instead is ended by the test run's own time limit: a bound of its
// own here would fail a slow machine's child as well.
TEST(RasterDeathTest, AProgramThatEndsWithoutReleasingItsDeviceExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto drawAndLeave = [] {
        ZdSetRasterThreads(4);
        auto* t = new TestDevice(256, 256);
        for (int i = 0; i < 3000; ++i) {
            const float x = (float)(i % 50) * 5.0f, y = (float)(i / 50 % 50) * 5.0f;
            t->Draw({V(x, y, 0xff00ff00), V(x + 6, y), V(x, y + 6)});
        }
        fprintf(stderr, "drawn, leaving\n");
        exit(0);
    };
    EXPECT_EXIT(drawAndLeave(), ::testing::ExitedWithCode(0), "drawn, leaving");
}

TEST(Raster, ThreadCountFollowsTheAffinityMaskAndTheEnvironment) {
    // The processors this thread may run on, not the machine's.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(ZdHardwareThreads(), CPU_COUNT(&saved));
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(ZdHardwareThreads(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    struct Case {
        const char* text;
        int threads;
    } cases[] = {
        {"3", 3},
        {"16", 16},
        {"100000", kMaxThreads},
        {"0", 0},
        {"-2", 0},
        {"", 0},
        {"2x", 0},
        {" 2", 0},
        {"lots", 0},
        {nullptr, 0},
        {"99999999999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZdParseThreadCount(c.text), c.threads) << (c.text ? c.text : "(unset)");
}

TEST(Raster, TinyTrianglesTakeEachCentreOnce) {
    // A grid of cells smaller than a pixel, each cut into two triangles, across the corner of
    // four tiles: added up, every pixel centre inside the grid is taken exactly once and none
    // outside it, wherever the corners fall.
    struct Case {
        const char* name;
        float x0, y0, cell;
        int cells;
    } cases[] = {
        {"off the grid", 58.3f, 28.2f, 0.71f, 17},
        {"corners on centres", 60.0f, 29.0f, 0.5f, 14},
        {"wider than a pixel", 59.6f, 27.4f, 1.37f, 7},
    };
    for (const Case& c : cases) {
        TestDevice t(80, 40);
        UseDiffuseOnly(t);
        t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        t->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        std::vector<TestVertex> v;
        const DWORD grey = 0x40404040;
        for (int j = 0; j < c.cells; ++j)
            for (int i = 0; i < c.cells; ++i) {
                float x0 = c.x0 + c.cell * (float)i, x1 = c.x0 + c.cell * (float)(i + 1);
                float y0 = c.y0 + c.cell * (float)j, y1 = c.y0 + c.cell * (float)(j + 1);
                for (TestVertex corner : {V(x0, y0, grey), V(x1, y0, grey), V(x0, y1, grey),
                                          V(x1, y0, grey), V(x1, y1, grey), V(x0, y1, grey)})
                    v.push_back(corner);
            }
        t.Draw(v);
        const float end = c.cells * c.cell;
        std::vector<DWORD> p = t.Pixels();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x) {
                // Centres on the grid's left and top border belong to it, right and bottom not.
                float gx = (float)x - c.x0, gy = (float)y - c.y0;
                bool inside = gx >= 0 && gy >= 0 && gx < end && gy < end;
                EXPECT_EQ(p[(size_t)y * 80 + x], inside ? grey : 0u)
                    << c.name << " at " << x << "," << y;
            }
    }
}

TEST(Raster, NarrowTrianglesAtTileEdgesCoverTheirCentres) {
    // Triangles up to ten pixels wide (narrower ones take the traversal of a row at once) around
    // tile corners and edges, in both windings, slivers and corners on pixel centres among them:
    // each pixel is covered by exactly the triangles whose edge functions at its centre, on the
    // 1/256 grid, pass with the top-left rule.
    struct Case {
        const char* name;
        float cx, cy;        // where the triangles gather (tiles are 64 x 32)
        float width, height; // of the box their corners fall in
        bool onCentres;      // corners on pixel centres
    } cases[] = {
        {"tile corner", 64.0f, 32.0f, 8.0f, 6.0f, false},
        {"across a vertical tile edge", 128.3f, 20.0f, 9.0f, 9.0f, false},
        {"across a horizontal tile edge", 100.0f, 64.2f, 7.9f, 12.0f, false},
        {"eight pixels to ten", 60.0f, 40.0f, 10.0f, 5.0f, false},
        {"slivers", 70.0f, 30.0f, 8.0f, 3.0f, false},
        {"corners on centres", 64.0f, 32.0f, 7.0f, 7.0f, true},
    };
    constexpr int kW = 160, kH = 80;
    for (const Case& c : cases) {
        TestDevice t(kW, kH);
        UseDiffuseOnly(t);
        t->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        t->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        std::mt19937 random(99);
        std::uniform_real_distribution<float> unit(-0.5f, 0.5f);
        std::vector<TestVertex> v;
        std::vector<int> expected(kW * kH, 0);
        for (int i = 0; i < 120; ++i) {
            int64_t X[3], Y[3];
            for (int k = 0; k < 3; ++k) {
                float x = c.cx + c.width * unit(random), y = c.cy + c.height * unit(random);
                if (c.onCentres) x = std::floor(x), y = std::floor(y);
                v.push_back(V(x, y, 0x00010101));
                X[k] = (int64_t)std::floor((double)x * 256.0 + 0.5);
                Y[k] = (int64_t)std::floor((double)y * 256.0 + 0.5);
            }
            const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
            if (area < 0) std::swap(X[1], X[2]), std::swap(Y[1], Y[2]);
            // Pixel centres within a pixel of the corners' bounds.
            const int left = (int)(std::min({X[0], X[1], X[2]}) >> 8) - 1;
            const int right = (int)(std::max({X[0], X[1], X[2]}) >> 8) + 1;
            const int top = (int)(std::min({Y[0], Y[1], Y[2]}) >> 8) - 1;
            const int bottom = (int)(std::max({Y[0], Y[1], Y[2]}) >> 8) + 1;
            for (int y = std::max(top, 0); y <= std::min(bottom, kH - 1) && area != 0; ++y)
                for (int x = std::max(left, 0); x <= std::min(right, kW - 1); ++x) {
                    bool inside = true;
                    for (int k = 0; k < 3; ++k) {
                        const int a = k, b = (k + 1) % 3;
                        const int64_t dX = X[b] - X[a], dY = Y[b] - Y[a];
                        const int64_t e = dX * (256 * y - Y[a]) - dY * (256 * x - X[a]);
                        const bool topLeft = dY < 0 || (dY == 0 && dX > 0);
                        inside = inside && (e > 0 || (e == 0 && topLeft));
                    }
                    expected[(size_t)y * kW + x] += inside;
                }
        }
        t.Draw(v);
        const std::vector<DWORD> p = t.Pixels();
        int differ = 0, covered = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const int count = Blue(p[i]);
            covered += count != 0;
            if (count != expected[i] && differ++ < 5)
                ADD_FAILURE() << c.name << ": " << count << " triangles at " << i % kW << ","
                              << i / kW << ", " << expected[i] << " expected";
        }
        EXPECT_EQ(differ, 0) << c.name;
        EXPECT_GT(covered, 20) << c.name;
        if (c.onCentres) t.SaveFrame("corners_on_centres");
    }
}

TEST(Raster, GatheredSmallTrianglesShadeAsOneByOne) {
    // Crowds of small, overlapping triangles of many shapes (slivers, single pixels, a few
    // wider than a gathered run) across tile borders: gathering the short runs of several
    // triangles into one pass must leave the very colours and depths that shading every run on
    // its own leaves, whatever the state reads per pixel.
    struct Case {
        const char* name;
        D3DFORMAT target;
        void (*states)(TestDevice& t, IDirect3DTexture8* texture);
    } cases[] = {
        {"gouraud, depth less, specular", D3DFMT_X8R8G8B8,
         [](TestDevice& t, IDirect3DTexture8*) {
             UseDiffuseOnly(t);
             t->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         }},
        {"mipmapped texture, fog", D3DFMT_X8R8G8B8,
         [](TestDevice& t, IDirect3DTexture8* texture) {
             t->SetTexture(0, texture);
             t->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
             t->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
             t->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
             t->SetRenderState(D3DRS_FOGENABLE, TRUE);
             t->SetRenderState(D3DRS_FOGCOLOR, 0x00ff8000);
         }},
        {"alpha test, blending, depth write off", D3DFMT_A8R8G8B8,
         [](TestDevice& t, IDirect3DTexture8* texture) {
             t->SetTexture(0, texture);
             t->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
             t->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
             t->SetRenderState(D3DRS_ALPHAREF, 0x50);
             t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
             t->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
             t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
             t->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATEREQUAL);
             t->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         }},
        {"masked write, subtracting blend, 16 bits", D3DFMT_R5G6B5,
         [](TestDevice& t, IDirect3DTexture8*) {
             UseDiffuseOnly(t);
             t->SetRenderState(D3DRS_COLORWRITEENABLE,
                               D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE);
             t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
             t->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
             t->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
             t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         }},
    };
    auto render = [](const Case& c, bool gather, std::vector<DWORD>* colour,
                     std::vector<float>* depth) {
        ZdSetRunGathering(gather);
        TestDevice t(150, 70, c.target, D3DFMT_D24S8);
        std::vector<std::vector<BYTE>> levels;
        for (UINT size = 8, seed = 7; size >= 1; size /= 2) {
            std::vector<BYTE> level;
            for (UINT i = 0; i < size * size * 4; ++i)
                level.push_back((BYTE)((seed = seed * 1103515245u + 12345u) >> 16));
            levels.push_back(level);
        }
        IDirect3DTexture8* texture = t.Texture(8, 8, D3DFMT_A8R8G8B8, levels);
        c.states(t, texture);
        t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff406080, 0.5f, 0);
        std::mt19937 random(4242);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<TestVertex> v;
        for (int i = 0; i < 1500; ++i) {
            // Mostly under two pixels across; every tenth up to twenty.
            const float size = i % 10 == 0 ? 20.0f : 2.2f;
            const float cx = 50.0f + 60.0f * unit(random), cy = 20.0f + 30.0f * unit(random);
            const bool sliver = i % 7 == 0;
            for (int k = 0; k < 3; ++k) {
                float dx = size * (unit(random) - 0.5f), dy = size * (unit(random) - 0.5f);
                if (sliver) dy *= 0.1f;
                v.push_back({cx + dx, cy + dy, unit(random), 0.2f + unit(random), (DWORD)random(),
                             (DWORD)random(), 4 * unit(random), 4 * unit(random)});
            }
        }
        t.Draw(v);
        *colour = t.Pixels();
        IDirect3DSurface8* z = nullptr;
        t->GetDepthStencilSurface(&z);
        ZdReadDepth(z, depth);
        z->Release();
        t->SetTexture(0, nullptr);
        texture->Release();
    };
    for (const Case& c : cases) {
        std::vector<DWORD> gathered, alone;
        std::vector<float> gatheredDepth, aloneDepth;
        render(c, true, &gathered, &gatheredDepth);
        render(c, false, &alone, &aloneDepth);
        ZdSetRunGathering(true);
        ASSERT_EQ(gathered.size(), alone.size()) << c.name;
        int differ = 0, drawn = 0;
        for (size_t i = 0; i < alone.size(); ++i) {
            differ += gathered[i] != alone[i];
            drawn += alone[i] != alone[0];
        }
        EXPECT_EQ(differ, 0) << c.name;
        EXPECT_GT(drawn, 500) << c.name;
        EXPECT_TRUE(gatheredDepth == aloneDepth) << c.name;
    }
}

TEST(Raster, StripsFansAndIndexedDraws) {
    TestDevice t(8, 4);
    UseDiffuseOnly(t);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // A strip of two triangles and a fan of two triangles make the same two quads.
    t.Draw({V(0, 0), V(4, 0), V(0, 4), V(4, 4)}, D3DPT_TRIANGLESTRIP);
    t.Draw({V(4, 0), V(8, 0), V(8, 4), V(4, 4)}, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(Coverage(t), "########\n########\n########\n########\n");
    // Indexed: the indices pick the corners; one outside the given range refuses the draw.
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    TestVertex v[4] = {V(0, 0), V(2, 0), V(2, 2), V(0, 2)};
    WORD indices[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(t->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v,
                                        sizeof v[0]),
              D3D_OK);
    WORD bad[3] = {0, 1, 4};
    EXPECT_EQ(
        t->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, bad, D3DFMT_INDEX16, v, sizeof v[0]),
        D3DERR_INVALIDCALL);
    DWORD wide[3] = {1, 2, 3};
    EXPECT_EQ(t->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 1, 3, 1, wide, D3DFMT_INDEX32, v,
                                        sizeof v[0]),
              D3D_OK);
    EXPECT_EQ(Coverage(t), "##......\n##......\n........\n........\n");
}

TEST(Raster, StagesReadTheCoordinateSetTheyName) {
    // Eight coordinate sets; set k holds u = k / 8 + 1 / 16, so each set picks texel k of an
    // 8 x 1 texture.
    struct Vertex {
        float x, y, z, rhw;
        DWORD diffuse, specular;
        float uv[8][2];
    };
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX8;
    TestDevice t(2, 1);
    std::vector<BYTE> texels;
    for (int k = 0; k < 8; ++k) {
        DWORD c = 0xff000000 | (DWORD)(k * 30);
        for (int i = 0; i < 4; ++i) texels.push_back((BYTE)(c >> (8 * i)));
    }
    IDirect3DTexture8* texture = t.Texture(8, 1, D3DFMT_A8R8G8B8, {texels});
    for (DWORD stage : {0u, 5u}) {
        for (DWORD set : {0u, 3u, 7u}) {
            for (DWORD s = 0; s < 8; ++s) {
                t->SetTextureStageState(s, D3DTSS_COLOROP,
                                        s <= stage ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
                t->SetTextureStageState(s, D3DTSS_COLORARG1,
                                        s == stage ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
                t->SetTexture(s, s == stage ? texture : nullptr);
            }
            t->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, set);
            Vertex v[3];
            const float xy[3][2] = {{0, 0}, {4, 0}, {0, 4}};
            for (int i = 0; i < 3; ++i) {
                v[i] = {xy[i][0], xy[i][1], 0.5f, 1.0f, 0xffffffff, 0, {}};
                for (int k = 0; k < 8; ++k) v[i].uv[k][0] = k / 8.0f + 1 / 16.0f;
            }
            t->SetVertexShader(fvf);
            ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
            EXPECT_EQ(t.Pixel(0, 0), 0xff000000 | set * 30) << "stage " << stage << " set " << set;
        }
    }
    texture->Release();
}
