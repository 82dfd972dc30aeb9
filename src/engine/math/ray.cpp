// Rays and intersection tests. Vector arithmetic goes through the math table.
#include "engine/math/ray.h"

#include <algorithm>

#include "engine/math/math_table.h"

namespace {

ZD_VECTOR Vec(const float p[3]) {
    return {p[0], p[1], p[2]};
}

ZD_VECTOR Sub(const ZD_VECTOR& a, const ZD_VECTOR& b) {
    ZD_VECTOR out;
    zdMath.ZD_VectorSub(&out, &a, &b);
    return out;
}

float Dot(const ZD_VECTOR& a, const ZD_VECTOR& b) {
    return zdMath.ZD_VectorDot(&a, &b);
}

// Component of v along axis 0, 1 or 2.
float Axis(const ZD_VECTOR& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

int32_t ZD_MakeRay(ZD_RAY* ray, const float p0[3], const float p1[3]) {
    for (int i = 0; i < 3; ++i) {
        ray->origin[i] = p0[i];
        ray->end[i] = p1[i];
    }
    ZD_VECTOR d = Sub(Vec(p1), Vec(p0));
    ray->direction[0] = d.x;
    ray->direction[1] = d.y;
    ray->direction[2] = d.z;
    // Origin, end and the raw difference are already stored, so a zero-length ray keeps them. In
    // that case length is left unwritten and the result is 0.
    if (d.x == 0 && d.y == 0 && d.z == 0) return 0;
    // The length is taken before ZD_Normalize overwrites d. For example, (0, 0, 0) to (3, 0, 4)
    // gives length 5 and direction (0.6, 0, 0.8).
    ray->length = zdMath.ZD_VectorLength(&d);
    zdMath.ZD_Normalize(&d);
    ray->direction[0] = d.x;
    ray->direction[1] = d.y;
    ray->direction[2] = d.z;
    return 1;
}

void ZD_RayPointAt(const ZD_RAY* ray, ZD_RAY* out, float t) {
    ZD_VECTOR step, end;
    ZD_VECTOR direction = Vec(ray->direction), origin = Vec(ray->origin);
    // The new end is computed into locals before out is written, so out may be ray itself; then
    // only end and length change. With a unit direction from ZD_MakeRay, t is a distance.
    zdMath.ZD_VectorScale(&step, &direction, t);
    zdMath.ZD_VectorAdd(&end, &origin, &step);
    if (out != ray) {
        for (int i = 0; i < 3; ++i) {
            out->origin[i] = ray->origin[i];
            out->direction[i] = ray->direction[i];
        }
    }
    out->end[0] = end.x;
    out->end[1] = end.y;
    out->end[2] = end.z;
    out->length = t;
}

int32_t ZD_PlaneFromPoints(float plane[4], const float p0[3], const float p1[3],
                           const float p2[3]) {
    ZD_VECTOR o = Vec(p0);
    ZD_VECTOR e1 = Sub(Vec(p1), o), e2 = Sub(Vec(p2), o);
    float l1 = zdMath.ZD_Sqrt(Dot(e1, e1)), l2 = zdMath.ZD_Sqrt(Dot(e2, e2));
    if (l1 == 0 || l2 == 0) return 0;
    // Both edges scaled by the longer one's length keep the cross product well conditioned.
    float k = 1 / std::max(l1, l2);
    zdMath.ZD_VectorScale(&e1, &e1, k);
    zdMath.ZD_VectorScale(&e2, &e2, k);
    ZD_VECTOR n;
    zdMath.ZD_VectorCross(&n, &e1, &e2);
    float length = zdMath.ZD_VectorLength(&n);
    if (length == 0) return 0;
    zdMath.ZD_VectorScale(&n, &n, 1 / length);
    plane[0] = n.x;
    plane[1] = n.y;
    plane[2] = n.z;
    // plane[3] = n · p0, so a point p lies on the plane when n · p equals it. For example,
    // (0,0,0), (1,0,0), (0,1,0) give n = (0, 0, 1) and plane[3] = 0.
    plane[3] = Dot(o, n);
    return 1;
}

int32_t ZD_RayBoxTest(const float box[6], const ZD_RAY* ray, float* tEnter) {
    // Distances run from 0 at the origin to length at the end, and box holds the minimum corner
    // then the maximum. A division only happens when origin and end lie on opposite sides of a
    // face, so dir is non-zero there.
    float tIn = 0, tOut = ray->length;
    for (int a = 0; a < 3; ++a) {
        float o = ray->origin[a], e = ray->end[a], dir = ray->direction[a];
        float lo = box[a], hi = box[3 + a];
        if (o < lo) {
            if (e < lo) return 0;
            tIn = std::max(tIn, (lo - o) / dir);
        } else if (e < lo) {
            tOut = std::min(tOut, (lo - o) / dir);
        }
        if (o > hi) {
            if (e > hi) return 0;
            tIn = std::max(tIn, (hi - o) / dir);
        } else if (e > hi) {
            tOut = std::min(tOut, (hi - o) / dir);
        }
    }
    // A segment that leaves one slab before it enters another passes beside the box.
    if (tIn > tOut) return 0;
    *tEnter = tIn;
    int32_t result = 1;
    if (tIn == 0) result += 2;
    if (tOut == ray->length) result += 4;
    // Bit 2 means the origin is inside the box and bit 4 means the end is; both together give 15.
    // For example, box (0,0,0)–(10,10,10) and a ray from (-5,5,5) to (5,5,5) enter at 5 and end
    // inside, giving 5.
    return result == 7 ? 15 : result;
}

int32_t ZD_RayTriangleTest(const ZD_RAY* ray, const ZD_VERTEX* va, const ZD_VERTEX* vb,
                           const ZD_VERTEX* vc, float* t) {
    const ZD_SCREEN_VERTEX* w[3] = {va->work, vb->work, vc->work};
    float p[3][3];
    for (int i = 0; i < 3; ++i) {
        p[i][0] = w[i]->camX;
        p[i][1] = w[i]->camY;
        p[i][2] = w[i]->z;
    }
    float plane[4];
    if (!ZD_PlaneFromPoints(plane, p[0], p[1], p[2])) return 0;
    ZD_VECTOR n = Vec(plane), origin = Vec(ray->origin), direction = Vec(ray->direction);
    float den = Dot(n, direction);
    if (den == 0) return 0;
    // This solves n · (origin + s·direction) = plane[3] for s. *t is written before the range
    // check, so it also holds misses beyond the segment.
    float distance = (plane[3] - Dot(n, origin)) / den;
    *t = distance;
    if (distance < 0 || distance > ray->length) return 0;
    ZD_VECTOR step, hit;
    zdMath.ZD_VectorScale(&step, &direction, distance);
    zdMath.ZD_VectorAdd(&hit, &origin, &step);

    // Drop the normal's dominant axis; u and w follow it in cyclic order.
    float ax = zdMath.ZD_Fabs(n.x), ay = zdMath.ZD_Fabs(n.y), az = zdMath.ZD_Fabs(n.z);
    int dropped = az > std::max(ax, ay) ? 2 : ay > ax ? 1 : 0;
    int u = (dropped + 1) % 3, v = (dropped + 2) % 3;
    ZD_VECTOR p0 = Vec(p[0]);
    ZD_VECTOR e1 = Sub(Vec(p[1]), p0), e2 = Sub(Vec(p[2]), p0), h = Sub(hit, p0);
    float e1u = Axis(e1, u), e1w = Axis(e1, v), e2u = Axis(e2, u), e2w = Axis(e2, v);
    float hu = Axis(h, u), hw = Axis(h, v);
    float a, b;
    // Solves h = a·e1 + b·e2 in the projected plane, dividing by e1u only when it is non-zero. For
    // example, (0,0,0), (1,0,0), (0,1,0) with a hit at (0.25, 0.25, 0) give a = b = 0.25, which is
    // inside.
    if (e1u != 0) {
        b = (e1u * hw - e1w * hu) / (e1u * e2w - e1w * e2u);
        a = (hu - b * e2u) / e1u;
    } else {
        b = hu / e2u;
        a = (hw - b * e2w) / e1w;
    }
    return b >= 0 && b <= 1 && a >= 0 && a + b <= 1 ? 1 : 0;
}

int32_t ZD_RaySphereTest(const ZD_RAY* ray, float cx, float cy, float cz, float r, float* t) {
    ZD_VECTOR centre{cx, cy, cz};
    ZD_VECTOR l = Sub(Vec(ray->origin), centre), direction = Vec(ray->direction);
    // With a unit direction the hit distances solve s² + 2bs + c = 0, so s = -b ± sqrt(b² - c).
    // For example, origin (0, 0, -5) heading toward +z and a unit sphere at 0 give b = -5, c = 24,
    // root 1 and t1 = 4.
    float b = Dot(l, direction);
    float c = Dot(l, l) - r * r;
    float disc = b * b - c;
    if (disc < 0) return 0;
    float root = zdMath.ZD_Sqrt(disc);
    float t1 = -b - root;
    // The nearer root is tried first. From inside the sphere t1 is negative, so the exit t2 is
    // returned; neither root is checked against the ray's length.
    if (t1 > 1e-6f) {
        *t = t1;
        return 1;
    }
    float t2 = root - b;
    if (t2 > 1e-6f) {
        *t = t2;
        return 1;
    }
    return 0;
}
