// Traces through the room's brushes: where a moving sphere stops, what it hit and the plane's
// normal, for misses, hits, starts inside, slides along walls and the step; brushes traces pass
// through; scaled, moved and turned models.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "bsp/bsp_trace.h"
#include "bsp_fixture.h"

namespace {

using Point = std::array<float, 3>;

// A file point (x, y, z up) as an engine point (x, z, y).
Point Engine(const Point& q) {
    return {q[0], q[2], q[1]};
}

struct TraceCase {
    const char* name;
    Point from, to; // file axes
    float radius;
    int32_t result;
    Point stop;   // file axes
    Point normal; // file axes; unchecked when the trace hits nothing
};

class BspTrace : public BspFixture {
  protected:
    // Traces in engine space and answers in file axes.
    int32_t Trace(BSP_ENTITY* e, const Point& from, const Point& to, float radius, Point* stop,
                  Point* normal) {
        Point start = Engine(from), end = Engine(to);
        const float min[3] = {-radius, -radius, -radius}, max[3] = {radius, radius, radius};
        float n[3] = {0, 0, 0};
        const int32_t result = TraceBspSegment(e, start.data(), end.data(), min, max, n);
        *stop = Engine(end);
        *normal = Engine({n[0], n[1], n[2]});
        return result;
    }
    void Check(BSP_ENTITY* e, const TraceCase& c) {
        Point stop, normal;
        EXPECT_EQ(Trace(e, c.from, c.to, c.radius, &stop, &normal), c.result) << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(stop[(size_t)i], c.stop[(size_t)i], 0.01f) << c.name << " axis " << i;
            if (c.result == BSP_TRACE_HIT) {
                EXPECT_NEAR(normal[(size_t)i], c.normal[(size_t)i], 1e-5f) << c.name;
            }
        }
    }
};

TEST_F(BspTrace, TracesThroughTheRoom) {
    BSP_ENTITY* e = Entity(LoadRoom());
    ASSERT_NE(e, nullptr) << bspEngine.loadError.message;
    const TraceCase cases[] = {
        {"Miss", {0, 0, 64}, {50, 0, 64}, 0, BSP_TRACE_MISS, {50, 0, 64}, {}},
        {"HitAtHalf", {0, 0, 64}, {256, 0, 64}, 0, BSP_TRACE_HIT, {128, 0, 64}, {-1, 0, 0}},
        {"HitAtHalfOfASphere",
         {0, 0, 64},
         {256, 0, 64},
         8,
         BSP_TRACE_HIT,
         {120, 0, 64},
         {-1, 0, 0}},
        {"EndingOnThePlaneIsNoHit", {0, 0, 64}, {128, 0, 64}, 0, BSP_TRACE_MISS, {128, 0, 64}, {}},
        {"StartInside", {136, 0, 64}, {0, 0, 64}, 0, BSP_TRACE_START_INSIDE, {136, 0, 64}, {}},
        // Along the wall the slide goes on; the answer is the straight segment's stop.
        {"SlideAlongAWall",
         {100, 0, 64},
         {160, 60, 64},
         0,
         BSP_TRACE_HIT,
         {128, 28, 64},
         {-1, 0, 0}},
        {"IntoTheFloor",
         {-50, -50, 64},
         {-50, -50, -64},
         4,
         BSP_TRACE_HIT,
         {-50, -50, 4},
         {0, 0, 1}},
        {"IntoTheStep", {0, 0, 8}, {100, 0, 8}, 4, BSP_TRACE_HIT, {28, 0, 8}, {-1, 0, 0}},
        {"OverTheStep", {0, 0, 24}, {100, 0, 24}, 4, BSP_TRACE_MISS, {100, 0, 24}, {}},
        {"OntoTheStep", {48, 0, 64}, {48, 0, 0}, 4, BSP_TRACE_HIT, {48, 0, 20}, {0, 0, 1}},
    };
    for (const TraceCase& c : cases) Check(e, c);
    // Every brush is gathered once, though both leaves list most of them.
    Point stop, normal;
    Trace(e, {-100, -100, 64}, {100, 100, 64}, 4, &stop, &normal);
    EXPECT_EQ(BspTraceBrushCount(), 7);
}

TEST_F(BspTrace, ATraceThatHitsNothingKeepsTheLastHitsNormal) {
    BSP_ENTITY* e = Entity(LoadRoom());
    ASSERT_NE(e, nullptr);
    Point stop, normal;
    ASSERT_EQ(Trace(e, {0, 0, 64}, {0, 0, 500}, 0, &stop, &normal), BSP_TRACE_HIT);
    EXPECT_NEAR(normal[2], -1.0f, 1e-6f);
    ASSERT_EQ(Trace(e, {0, 0, 64}, {10, 0, 64}, 0, &stop, &normal), BSP_TRACE_MISS);
    EXPECT_NEAR(normal[2], -1.0f, 1e-6f);
}

TEST_F(BspTrace, PassThroughAndSkyBrushesAndBrushesWithoutSidesStopNothing) {
    const struct {
        const char* name;
        int32_t surfaceFlags;
        bool sky;
        bool noSides;
    } cases[] = {
        {"SurfaceFlag80", 0x80, false, false},
        {"SurfaceFlag400", 0x400, false, false},
        {"SkyScript", 0, true, false},
        {"NoSides", 0, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        BspRoomFaces f;
        BspBuilder room = BspRoom(&f);
        // The step (brush 6) is made of the case's shader.
        const int shader = c.sky ? 3 : room.Shader("textures/room/clip", c.surfaceFlags);
        room.brushes[6].shader = shader;
        if (c.noSides) room.brushes[6].sideCount = 0;
        BSP_ENTITY* e =
            Entity(Load(room, BspRoomShaders(), {}, "pass" + std::to_string(n++) + ".zbs"));
        ASSERT_NE(e, nullptr) << bspEngine.loadError.message;
        Check(e, {c.name, {0, 0, 8}, {100, 0, 8}, 4, BSP_TRACE_MISS, {100, 0, 8}, {}});
        Check(e, {c.name, {48, 0, 8}, {48, 0, 200}, 0, BSP_TRACE_HIT, {48, 0, 128}, {0, 0, -1}});
    }
}

TEST_F(BspTrace, ASlopedBrushStopsATraceOnItsSlope) {
    // A ramp in leaf 1: x from -100 to -50, y from -50 to 50, up to z = x + 100.
    BspBuilder room = BspRoom();
    const float k = std::sqrt(0.5f);
    BSP_BRUSH ramp = {(int32_t)room.brushSides.size(), 6, 0};
    for (const std::array<float, 4>& p : std::vector<std::array<float, 4>>{{1, 0, 0, -50},
                                                                           {-1, 0, 0, 100},
                                                                           {0, 1, 0, 50},
                                                                           {0, -1, 0, 50},
                                                                           {0, 0, -1, 0},
                                                                           {-k, 0, k, 100 * k}})
        room.brushSides.push_back({room.Plane(p[0], p[1], p[2], p[3]), 0});
    room.brushes.push_back(ramp);
    room.leafBrushes.push_back((int32_t)room.brushes.size() - 1);
    ++room.leaves[1].leafBrushCount;
    BSP_ENTITY* e = Entity(Load(room));
    ASSERT_NE(e, nullptr) << bspEngine.loadError.message;
    EXPECT_EQ(e->model->brushBoxes[7].axial, 0);
    EXPECT_EQ(e->model->brushBoxes[6].axial, 1);
    Check(
        e,
        {"DownOntoTheRamp", {-75, 0, 80}, {-75, 0, 0}, 0, BSP_TRACE_HIT, {-75, 0, 25}, {-k, 0, k}});
    Check(e, {"BesideTheRamp",
              {-75, 60, 80},
              {-75, 60, -10},
              0,
              BSP_TRACE_HIT,
              {-75, 60, 0},
              {0, 0, 1}});
}

TEST_F(BspTrace, ScaledMovedAndTurnedModelsAnswerInTheWorld) {
    BSP_MODEL* m = LoadRoom();
    ASSERT_NE(m, nullptr);
    BSP_ENTITY* e = Entity(m);
    // Scale 2: the wall's plane and the brushes' boxes move to 256; the points stay.
    SetBspEntityScale(e, 2);
    Check(e, {"Scaled", {0, 0, 64}, {400, 0, 64}, 0, BSP_TRACE_HIT, {256, 0, 64}, {-1, 0, 0}});
    Check(e, {"ScaledMiss", {0, 0, 64}, {200, 0, 64}, 0, BSP_TRACE_MISS, {200, 0, 64}, {}});
    // Placed at x = 1000 and turned half round about the vertical: the +x wall faces -x.
    SetBspEntityScale(e, 1);
    e->position[0] = 1000;
    RotateBspEntity(e, 0, 180, 0);
    Check(e, {"Turned", {1000, 0, 64}, {744, 0, 64}, 0, BSP_TRACE_HIT, {872, 0, 64}, {1, 0, 0}});
}

} // namespace
