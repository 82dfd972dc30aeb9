// Rays and their tests against boxes, triangles and spheres, with each routine set.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/ray.h"
#include "zdtest/math_sets.h"

namespace {

// Every ray in these tests comes through here, and making it must succeed (return 1). The {} start
// means any field ZD_MakeRay leaves alone reads as 0.
ZD_RAY Ray(float x0, float y0, float z0, float x1, float y1, float z1) {
    ZD_RAY ray{};
    float p0[3] = {x0, y0, z0}, p1[3] = {x1, y1, z1};
    EXPECT_EQ(ZD_MakeRay(&ray, p0, p1), 1);
    return ray;
}

// Three segment vertices whose work records hold the given camera-space corners.
struct Triangle {
    ZD_SCREEN_VERTEX work[3];
    ZD_VERTEX vertex[3];

    // Each vertex points at this object's own work records, so a Triangle must not be copied or
    // moved once built. The cases therefore hold it by pointer.
    Triangle(const float (&corners)[3][3]) : work{}, vertex{} {
        for (int i = 0; i < 3; ++i) {
            work[i].camX = corners[i][0];
            work[i].camY = corners[i][1];
            work[i].z = corners[i][2];
            // The segment coordinates are not what the test reads.
            vertex[i].x = vertex[i].y = vertex[i].z = 1000;
            vertex[i].work = &work[i];
        }
    }
};

using RayTest = MathSetTest;
ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(RayTest);

TEST_P(RayTest, MakeRayAndPointAt) {
    // A ray from the origin to (0, 0, 10) gets a unit direction, length 10, and its end at the
    // second point.
    ZD_RAY ray = Ray(0, 0, 0, 0, 0, 10);
    EXPECT_EQ(ray.direction[2], 1.0f);
    EXPECT_EQ(ray.direction[0], 0.0f);
    EXPECT_NEAR(ray.length, 10, 1e-5);
    EXPECT_EQ(ray.end[2], 10.0f);

    // The offset (3, 4, 0) has length 5, giving direction (0.6, 0.8, 0).
    ZD_RAY slanted = Ray(1, 2, 3, 4, 6, 3);
    EXPECT_NEAR(slanted.length, 5, 1e-5);
    EXPECT_NEAR(slanted.direction[0], 0.6, 1e-6);
    EXPECT_NEAR(slanted.direction[1], 0.8, 1e-6);

    ZD_RAY same{};
    same.length = 42;
    same.direction[0] = 7;
    float p[3] = {3, 3, 3};
    // Equal points fail with 0. The length keeps its old 42, but direction[0] is cleared to 0 even
    // so.
    EXPECT_EQ(ZD_MakeRay(&same, p, p), 0);
    EXPECT_EQ(same.length, 42.0f); // not written
    EXPECT_EQ(same.direction[0], 0.0f);

    ZD_RAY other{};
    // The origin and direction are copied from slanted, and the end is origin plus 10 times
    // direction: (1 + 6, 2 + 8) = (7, 10). The length becomes exactly the distance given.
    ZD_RayPointAt(&slanted, &other, 10);
    EXPECT_EQ(other.origin[0], 1.0f);
    EXPECT_NEAR(other.direction[1], 0.8, 1e-6);
    EXPECT_NEAR(other.end[0], 7, 1e-5);
    EXPECT_NEAR(other.end[1], 10, 1e-5);
    EXPECT_EQ(other.length, 10.0f);
    // Source and target may be the same ray: 1 + 2.5 x 0.6 = 2.5.
    ZD_RayPointAt(&slanted, &slanted, 2.5f);
    EXPECT_NEAR(slanted.end[0], 2.5, 1e-5);
    EXPECT_EQ(slanted.length, 2.5f);
}

TEST_P(RayTest, PlaneFromPoints) {
    struct Case {
        float p[3][3];
        int result;
        float plane[4];
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {0, 0, 1, 0}},
        {{{0, 0, 5}, {0, 1000, 5}, {1000, 0, 5}}, 1, {0, 0, -1, -5}},
        {{{2, 0, 0}, {2, 0, 3}, {2, 0.001f, 0}}, 1, {-1, 0, 0, -2}},
        {{{1, 1, 1}, {1, 1, 1}, {2, 3, 4}}, 0, {}}, // two corners equal
        {{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, 0, {}}, // in a line
    };
    for (const Case& c : cases) {
        float plane[4] = {9, 9, 9, 9};
        // The plane is {a, b, c, d} with a unit normal and a x + b y + c z = d. The reversed
        // winding in case two gives (0, 0, -1) and d = -5. A side only 0.001 long still yields a
        // unit normal.
        ASSERT_EQ(ZD_PlaneFromPoints(plane, c.p[0], c.p[1], c.p[2]), c.result);
        // On failure the contents of the plane are not checked.
        if (!c.result) continue;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(plane[i], c.plane[i], 1e-5) << i;
    }
}

TEST_P(RayTest, BoxTest) {
    // The box is min x, y, z followed by max x, y, z.
    const float unit[6] = {0, 0, 0, 1, 1, 1};
    struct Case {
        const char* name;
        ZD_RAY ray;
        int result;
        float tEnter;
    } cases[] = {
        {"through along x", Ray(-5, 0.5f, 0.5f, 5, 0.5f, 0.5f), 1, 5},
        {"starts inside", Ray(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 5), 3, 0},
        {"inside throughout", Ray(0.2f, 0.3f, 0.4f, 0.8f, 0.7f, 0.6f), 15, 0},
        {"ends inside", Ray(0.5f, 0.5f, -3, 0.5f, 0.5f, 0.5f), 5, 3},
        {"backwards through", Ray(0.5f, 4, 0.5f, 0.5f, -4, 0.5f), 1, 3},
        {"wholly beyond max", Ray(2, 0, 0, 3, 1, 1), 0, 0},
        {"wholly below min", Ray(0.5f, -2, 0.5f, 0.7f, -0.1f, 0.5f), 0, 0},
        // Leaves the x slab (t = 2.83) before it enters the y slab (t = 3.54): beside the corner.
        {"beside a corner", Ray(-1, 3.5f, 0.5f, 3.5f, -1, 0.5f), 0, 0},
        {"clips a corner", Ray(-1, 1.5f, 0.5f, 1.5f, -1, 0.5f), 1, 0.70710678f * 2},
    };
    for (const Case& c : cases) {
        float tEnter = -99;
        // The code separates the named cases: 1 crosses, 3 starts inside, 5 ends inside, 15 is
        // inside throughout. tEnter is a distance along the ray. From x = -5 it meets x = 0 at t =
        // 5, and the corner clip meets x = 0 at t = sqrt 2.
        EXPECT_EQ(ZD_RayBoxTest(unit, &c.ray, &tEnter), c.result) << c.name;
        // tEnter is only compared on a hit, because a miss may leave it at -99.
        if (c.result) {
            EXPECT_NEAR(tEnter, c.tEnter, 1e-5) << c.name;
        }
    }
}

TEST_P(RayTest, TriangleTest) {
    Triangle facing({{0, 0, 10}, {4, 0, 10}, {0, 4, 10}});
    Triangle side({{3, 0, 0}, {3, 0, 4}, {3, 4, 0}});  // dominant x, first edge along the dropped w
    Triangle floor({{0, 2, 0}, {0, 2, 4}, {4, 2, 0}}); // dominant y
    Triangle line({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    struct Case {
        const char* name;
        Triangle* triangle;
        ZD_RAY ray;
        int result;
        float t;
    } cases[] = {
        {"inside", &facing, Ray(1, 1, 0, 1, 1, 20), 1, 10},
        {"on the long edge (a + b = 1)", &facing, Ray(2, 2, 0, 2, 2, 20), 1, 10},
        {"on an edge (b = 0)", &facing, Ray(2, 0, 0, 2, 0, 20), 1, 10},
        {"on a corner", &facing, Ray(0, 0, 0, 0, 0, 20), 1, 10},
        {"beside it", &facing, Ray(3, 3, 0, 3, 3, 20), 0, 10},
        {"short of it", &facing, Ray(1, 1, 0, 1, 1, 5), 0, 10},
        {"behind the start", &facing, Ray(1, 1, 20, 1, 1, 30), 0, -10},
        {"slanted hit", &facing, Ray(0, 0, 0, 2, 1, 20), 1, 10.0623f},
        {"from the side", &side, Ray(0, 1, 1, 10, 1, 1), 1, 3},
        {"from the side, outside", &side, Ray(0, 3, 3, 10, 3, 3), 0, 3},
        {"from above", &floor, Ray(1, 10, 1, 1, -10, 1), 1, 8},
        {"from above, outside", &floor, Ray(-1, 10, 1, -1, -10, 1), 0, 8},
    };
    for (const Case& c : cases) {
        Triangle& tr = *c.triangle;
        float t = -99;
        // t is compared on misses too. It holds the distance to the triangle's plane whenever the
        // ray is not parallel, even beside the triangle, past a ray length of 5, or behind the
        // start (-10). The slanted ray has length sqrt(405) = 20.12 and crosses z = 10 half way,
        // at 10.0623.
        EXPECT_EQ(ZD_RayTriangleTest(&c.ray, &tr.vertex[0], &tr.vertex[1], &tr.vertex[2], &t),
                  c.result)
            << c.name;
        EXPECT_NEAR(t, c.t, 1e-3) << c.name;
    }
    float t = -99;
    ZD_RAY parallel = Ray(0, 0, 10, 5, 5, 10);
    // The ray lies in the plane z = 10, parallel to the triangle, so it misses.
    EXPECT_EQ(
        ZD_RayTriangleTest(&parallel, &facing.vertex[0], &facing.vertex[1], &facing.vertex[2], &t),
        0);
    ZD_RAY any = Ray(0, 0, -1, 1, 1, 5);
    // Three corners in a line have no plane, so any ray misses.
    EXPECT_EQ(ZD_RayTriangleTest(&any, &line.vertex[0], &line.vertex[1], &line.vertex[2], &t), 0);
}

TEST_P(RayTest, SphereTest) {
    struct Case {
        const char* name;
        ZD_RAY ray;
        float cx, cy, cz, r;
        int result;
        float t;
    } cases[] = {
        {"from outside", Ray(0, 0, -10, 0, 0, -9), 0, 0, 0, 1, 1, 9},
        {"from the centre", Ray(0, 0, 0, 0, 0, 1), 0, 0, 0, 1, 1, 1},
        {"length is not checked", Ray(0, 0, -10, 0, 0, -9.5f), 0, 0, 0, 1, 1, 9},
        {"off centre", Ray(0.6f, 0, -10, 0.6f, 0, 10), 0, 0, 0, 1, 1, 9.2f},
        {"passes by", Ray(0, 2, -10, 0, 2, 10), 0, 0, 0, 1, 0, 0},
        {"behind the start", Ray(0, 0, 5, 0, 0, 10), 0, 0, 0, 1, 0, 0},
        {"moved sphere", Ray(0, 0, 0, 1, 0, 0), 10, 0, 0, 2, 1, 8},
    };
    for (const Case& c : cases) {
        float t = -99;
        // t is the distance to the first surface crossing. From z = -10 to a unit sphere that is
        // 9, and from the centre it is 1, on the way out. At x = 0.6 the half chord is sqrt(1 -
        // 0.36) = 0.8, so t = 9.2. The ray's length limits nothing here.
        EXPECT_EQ(ZD_RaySphereTest(&c.ray, c.cx, c.cy, c.cz, c.r, &t), c.result) << c.name;
        if (c.result) {
            EXPECT_NEAR(t, c.t, 1e-4) << c.name;
        }
    }
}

} // namespace
