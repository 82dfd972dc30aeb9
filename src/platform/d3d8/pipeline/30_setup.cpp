// Primitive set-up: from processed vertices to raster primitives with edges and planes.
#include "platform/d3d8/pipeline/30_setup.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kGuard = kSnapGuard;
constexpr double kSubPixel = kSnapSteps;

bool Finite(const ZdVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.rhw);
}

int64_t Snap(double v) {
    return (int64_t)std::floor(v * kSubPixel + 0.5);
}

ZdRasterPrimitive* NewPrimitive(ZdSetupOutput& out, const ZdDrawState* state,
                                ZdPrimitiveKind kind) {
    size_t bytes = sizeof(ZdRasterPrimitive) + sizeof(ZdPlane) * (size_t)(2 + state->varyingCount);
    char* memory = static_cast<char*>(out.Allocate(bytes));
    auto* p = new (memory) ZdRasterPrimitive;
    p->planes = new (memory + sizeof(ZdRasterPrimitive)) ZdPlane[2 + state->varyingCount];
    p->kind = kind;
    p->state = state;
    p->planeCount = 2 + state->varyingCount;
    p->lastPixel = state->lastPixel;
    return p;
}

// The value a varying takes at a vertex before interpolation.
double VaryingValue(const ZdVarying& v, const ZdVertex& vertex) {
    double value = vertex.attr[v.component];
    return v.perspective ? value * vertex.rhw : value;
}

// What the planes of one triangle share: the corners and the inverse of the area.
struct PlaneBasis {
    double x0, y0, ax, bx, ay, by;

    PlaneBasis(const double x[3], const double y[3]) : x0(x[0]), y0(y[0]) {
        const double e1x = x[1] - x[0], e1y = y[1] - y[0], e2x = x[2] - x[0], e2y = y[2] - y[0];
        const double inverseArea = 1.0 / (e1x * e2y - e2x * e1y);
        ax = e2y * inverseArea;
        bx = -e1y * inverseArea;
        ay = -e2x * inverseArea;
        by = e1x * inverseArea;
    }
    // The plane through the corners' values a0, a1, a2.
    ZdPlane Plane(double a0, double a1, double a2) const {
        double d1 = a1 - a0, d2 = a2 - a0;
        double dx = d1 * ax + d2 * bx;
        double dy = d2 * by + d1 * ay;
        return {(float)(a0 - dx * x0 - dy * y0), (float)dx, (float)dy};
    }
};

// Planes through three points (x, y, value) for z, rhw and every varying of `ds`.
void TrianglePlanes(const ZdDrawState& ds, ZdPlane* planes, const ZdVertex* const v[3],
                    const ZdVertex& flat, const double x[3], const double y[3]) {
    const PlaneBasis basis(x, y);
    planes[0] = basis.Plane(v[0]->z, v[1]->z, v[2]->z);
    planes[1] = basis.Plane(v[0]->rhw, v[1]->rhw, v[2]->rhw);
    for (int i = 0; i < ds.varyingCount; ++i) {
        const ZdVarying& var = ds.varyings[i];
        if (var.flat)
            planes[2 + i] = {flat.attr[var.component], 0.0f, 0.0f};
        else
            planes[2 + i] = basis.Plane(VaryingValue(var, *v[0]), VaryingValue(var, *v[1]),
                                        VaryingValue(var, *v[2]));
    }
}

// The coverage of a triangle in snapped sub-pixel coordinates (inside the guard band): its
// edges with the fill rule and its pixel bounds inside the scissor rectangle.
struct Coverage {
    ZdRasterPrimitive::Edge edge[3];
    int minX, minY, maxX, maxY;
    uint8_t covered; // ZdRasterPrimitive::covered
};

// Pixels of bounds this small are tested one by one before a triangle is queued.
constexpr int64_t kTestedPixels = 8;

// Computes the coverage; false when the triangle covers no pixel. Inlined into the set-up
// paths: the call cost as much as its work.
[[gnu::always_inline]] inline bool TriangleCoverage(const ZdDrawState& ds, const int64_t X[3],
                                                    const int64_t Y[3], Coverage& c) {
    static_assert(kSnapSteps == 256.0, "pixel bounds shift by the grid's 8 bits");
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return false;
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    // The first and last pixel centres inside the corners' bounds.
    c.minX = (int)std::max<int64_t>((minX + 255) >> 8, ds.scissor.left);
    c.maxX = (int)std::min<int64_t>(maxX >> 8, ds.scissor.right - 1);
    c.minY = (int)std::max<int64_t>((minY + 255) >> 8, ds.scissor.top);
    c.maxY = (int)std::min<int64_t>(maxY >> 8, ds.scissor.bottom - 1);
    if (c.minX > c.maxX || c.minY > c.maxY) return false;
    const int second = area < 0 ? 2 : 1, third = 3 - second;
    const int order[4] = {0, second, third, 0};
    for (int i = 0; i < 3; ++i) {
        const int a = order[i], b = order[i + 1];
        const int64_t dX = X[b] - X[a], dY = Y[b] - Y[a];
        ZdRasterPrimitive::Edge& e = c.edge[i];
        e.a = -dY * (int64_t)kSubPixel;
        e.b = dX * (int64_t)kSubPixel;
        e.c = dY * X[a] - dX * Y[a];
        // Top-left rule: pixel centres on a top or left edge belong to the triangle.
        const bool topLeft = dY < 0 || (dY == 0 && dX > 0);
        if (!topLeft) e.c -= 1;
    }
    c.covered = 0;
    if ((int64_t)(c.maxX - c.minX + 1) * (c.maxY - c.minY + 1) > kTestedPixels) return true;
    static_assert(kTestedPixels <= 8, "the covered pixels of small bounds fit in a byte");
    const ZdRasterPrimitive::Edge* e = c.edge;
    unsigned bit = 1, covered = 0;
    for (int y = c.minY; y <= c.maxY; ++y) {
        int64_t w0 = e[0].a * c.minX + e[0].b * y + e[0].c;
        int64_t w1 = e[1].a * c.minX + e[1].b * y + e[1].c;
        int64_t w2 = e[2].a * c.minX + e[2].b * y + e[2].c;
        for (int x = c.minX; x <= c.maxX; ++x, bit <<= 1) {
            if ((w0 | w1 | w2) >= 0) covered |= bit;
            w0 += e[0].a;
            w1 += e[1].a;
            w2 += e[2].a;
        }
    }
    c.covered = (uint8_t)covered;
    return covered != 0;
}

// A triangle primitive with the given coverage; its planes are left to the caller.
ZdRasterPrimitive* NewTriangle(ZdSetupOutput& out, const ZdDrawState& ds, const Coverage& c) {
    ZdRasterPrimitive* p = NewPrimitive(out, &ds, ZD_PRIM_TRIANGLE);
    std::copy(c.edge, c.edge + 3, p->edge);
    p->covered = c.covered;
    p->minX = c.minX;
    p->maxX = c.maxX;
    p->minY = c.minY;
    p->maxY = c.maxY;
    return p;
}

// Queues the coverage of one triangle (already inside the guard band) with the given planes.
void QueueCoverage(ZdSetupOutput& out, const ZdDrawState& ds, const ZdPlane* planes,
                   const double px[3], const double py[3]) {
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = Snap(px[i]);
        Y[i] = Snap(py[i]);
    }
    Coverage c;
    if (!TriangleCoverage(ds, X, Y, c)) return;
    ZdRasterPrimitive* p = NewTriangle(out, ds, c);
    std::copy(planes, planes + p->planeCount, p->planes);
    out.AddPrimitive(p);
}

struct Point2 {
    double x, y;
};

// The crossing of segment a-b with a clip line, computed from the end points in a fixed order
// so that two triangles sharing the edge get the very same point.
Point2 Crossing(Point2 a, Point2 b, bool vertical, double at) {
    if (a.x > b.x || (a.x == b.x && a.y > b.y)) std::swap(a, b);
    double t = vertical ? (at - a.x) / (b.x - a.x) : (at - a.y) / (b.y - a.y);
    return vertical ? Point2{at, a.y + t * (b.y - a.y)} : Point2{a.x + t * (b.x - a.x), at};
}

// Clips a polygon to the guard square (Sutherland-Hodgman).
int ClipToGuard(Point2* poly, int count) {
    Point2 tmp[16];
    for (int side = 0; side < 4; ++side) {
        bool vertical = side < 2;
        double at = (side & 1) ? kGuard : -kGuard;
        auto inside = [&](const Point2& p) {
            double c = vertical ? p.x : p.y;
            return (side & 1) ? c <= at : c >= at;
        };
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const Point2& a = poly[i];
            const Point2& b = poly[(i + 1) % count];
            if (inside(a)) tmp[n++] = a;
            if (inside(a) != inside(b)) tmp[n++] = Crossing(a, b, vertical, at);
        }
        count = n;
        std::copy(tmp, tmp + n, poly);
        if (count == 0) break;
    }
    return count;
}

template <typename Point>
bool Culled(D3DCULL cull, const Point& a, const Point& b, const Point& c) {
    if (cull != D3DCULL_CW && cull != D3DCULL_CCW) return false;
    // Screen y grows downwards: a positive area winds clockwise on screen.
    double area =
        ((double)b.x - a.x) * ((double)c.y - a.y) - ((double)c.x - a.x) * ((double)b.y - a.y);
    return cull == D3DCULL_CCW ? area < 0 : area > 0;
}

double SnappedCoord(float v) {
    double d = v;
    if (std::fabs(d) > kGuard) return d;
    return (double)Snap(d) / kSubPixel;
}

// ZdSetupTriangle on the records of processed vertices. Kept out of line: the records would
// otherwise make every triangle's call set up a large frame.
[[gnu::noinline]] void SetupGathered(ZdSetupOutput& out, const ZdDrawState* state,
                                     const ZdProcessedVertices& pv, UINT i0, UINT i1, UINT i2,
                                     UINT flat) {
    ZdVertex v0, v1, v2, f;
    ZdGatherVertex(pv, i0, &v0);
    ZdGatherVertex(pv, i1, &v1);
    ZdGatherVertex(pv, i2, &v2);
    ZdGatherVertex(pv, flat, &f);
    ZdSetupTriangle(out, state, v0, v1, v2, f);
}

} // namespace

void ZdSetupTriangle(ZdSetupOutput& out, const ZdDrawState* state, const ZdVertex& v0,
                     const ZdVertex& v1, const ZdVertex& v2, const ZdVertex& flat) {
    // Back faces go first: they are half of a closed mesh.
    if (Culled(state->cull, v0, v1, v2)) return;
    if (!Finite(v0) || !Finite(v1) || !Finite(v2)) return;
    if (state->fill == D3DFILL_WIREFRAME) {
        ZdSetupLine(out, state, v0, v1, flat);
        ZdSetupLine(out, state, v1, v2, flat);
        ZdSetupLine(out, state, v2, v0, flat);
        return;
    }
    if (state->fill == D3DFILL_POINT) {
        ZdSetupPoint(out, state, v0);
        ZdSetupPoint(out, state, v1);
        ZdSetupPoint(out, state, v2);
        return;
    }
    const ZdVertex* v[3] = {&v0, &v1, &v2};
    double x[3], y[3];
    int64_t X[3], Y[3];
    bool outside = false;
    for (int i = 0; i < 3; ++i)
        outside = outside || std::fabs(v[i]->x) > kGuard || std::fabs(v[i]->y) > kGuard;
    const ZdDrawState& ds = *state;
    if (!outside) {
        for (int i = 0; i < 3; ++i) {
            X[i] = Snap(v[i]->x);
            Y[i] = Snap(v[i]->y);
            x[i] = (double)X[i] / kSubPixel;
            y[i] = (double)Y[i] / kSubPixel;
        }
        Coverage c;
        if (!TriangleCoverage(ds, X, Y, c)) return;
        ZdRasterPrimitive* p = NewTriangle(out, ds, c);
        TrianglePlanes(ds, p->planes, v, flat, x, y);
        out.AddPrimitive(p);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        x[i] = SnappedCoord(v[i]->x);
        y[i] = SnappedCoord(v[i]->y);
    }
    double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (area == 0.0) return;
    // The planes live on the stack until each piece of coverage copies them.
    ZdPlane planes[2 + kMaxVaryings];
    TrianglePlanes(ds, planes, v, flat, x, y);
    Point2 poly[16] = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}};
    int count = ClipToGuard(poly, 3);
    for (int i = 1; i + 1 < count; ++i) {
        double px[3] = {poly[0].x, poly[i].x, poly[i + 1].x};
        double py[3] = {poly[0].y, poly[i].y, poly[i + 1].y};
        QueueCoverage(out, ds, planes, px, py);
    }
}

void ZdSetupProcessedTriangle(ZdSetupOutput& out, const ZdDrawState* state,
                              const ZdProcessedVertices& pv, UINT i0, UINT i1, UINT i2, UINT flat) {
    const ZdScreenPoint& p0 = pv.points[i0];
    const ZdScreenPoint& p1 = pv.points[i1];
    const ZdScreenPoint& p2 = pv.points[i2];
    if (Culled(state->cull, p0, p1, p2)) return;
    if (p0.X == kNoSnappedPoint || p1.X == kNoSnappedPoint || p2.X == kNoSnappedPoint ||
        state->fill != D3DFILL_SOLID) {
        SetupGathered(out, state, pv, i0, i1, i2, flat);
        return;
    }
    const ZdDrawState& ds = *state;
    const int64_t X[3] = {p0.X, p1.X, p2.X}, Y[3] = {p0.Y, p1.Y, p2.Y};
    Coverage c;
    if (!TriangleCoverage(ds, X, Y, c)) return;
    ZdRasterPrimitive* p = NewTriangle(out, ds, c);
    // The planes as TrianglePlanes makes them, from the vertices' fields.
    const UINT index[3] = {i0, i1, i2};
    double x[3], y[3], rhw[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = (double)X[i] / kSubPixel;
        y[i] = (double)Y[i] / kSubPixel;
        rhw[i] = pv.position[3][index[i]];
    }
    const PlaneBasis basis(x, y);
    const float* z = pv.position[2];
    p->planes[0] = basis.Plane(z[i0], z[i1], z[i2]);
    p->planes[1] = basis.Plane(rhw[0], rhw[1], rhw[2]);
    for (int i = 0; i < ds.varyingCount; ++i) {
        const ZdVarying& var = ds.varyings[i];
        const float* values = pv.component[var.component];
        if (var.flat)
            p->planes[2 + i] = {values[flat], 0.0f, 0.0f};
        else if (var.perspective)
            p->planes[2 + i] = basis.Plane((double)values[i0] * rhw[0], (double)values[i1] * rhw[1],
                                           (double)values[i2] * rhw[2]);
        else
            p->planes[2 + i] = basis.Plane(values[i0], values[i1], values[i2]);
    }
    out.AddPrimitive(p);
}

void ZdSetupLine(ZdSetupOutput& out, const ZdDrawState* state, const ZdVertex& v0,
                 const ZdVertex& v1, const ZdVertex& flat) {
    if (!Finite(v0) || !Finite(v1)) return;
    double x0 = SnappedCoord(v0.x), y0 = SnappedCoord(v0.y);
    double x1 = SnappedCoord(v1.x), y1 = SnappedCoord(v1.y);
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    ZdRasterPrimitive* p = NewPrimitive(out, state, ZD_PRIM_LINE);
    auto plane = [&](double a0, double a1) -> ZdPlane {
        if (length2 == 0.0) return {(float)a0, 0.0f, 0.0f};
        double g = (a1 - a0) / length2;
        return {(float)(a0 - g * dx * x0 - g * dy * y0), (float)(g * dx), (float)(g * dy)};
    };
    p->planes[0] = plane(v0.z, v1.z);
    p->planes[1] = plane(v0.rhw, v1.rhw);
    for (int i = 0; i < state->varyingCount; ++i) {
        const ZdVarying& var = state->varyings[i];
        p->planes[2 + i] = var.flat ? ZdPlane{flat.attr[var.component], 0.0f, 0.0f}
                                    : plane(VaryingValue(var, v0), VaryingValue(var, v1));
    }
    // Clip the segment to the guard square (Liang-Barsky); the planes keep the full line.
    double t0 = 0.0, t1 = 1.0;
    const double deltas[4] = {-dx, dx, -dy, dy};
    const double limits[4] = {x0 + kGuard, kGuard - x0, y0 + kGuard, kGuard - y0};
    for (int i = 0; i < 4; ++i) {
        if (deltas[i] == 0.0) {
            if (limits[i] < 0.0) return;
            continue;
        }
        double t = limits[i] / deltas[i];
        if (deltas[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
    p->x0 = x0 + t0 * dx;
    p->y0 = y0 + t0 * dy;
    p->x1 = x0 + t1 * dx;
    p->y1 = y0 + t1 * dy;
    p->xMajor = std::fabs(dx) >= std::fabs(dy);
    const RECT& sc = state->scissor;
    p->minX = std::max((int)std::floor(std::min(p->x0, p->x1) + 0.5), (int)sc.left);
    p->maxX = std::min((int)std::floor(std::max(p->x0, p->x1) + 0.5), (int)sc.right - 1);
    p->minY = std::max((int)std::floor(std::min(p->y0, p->y1) + 0.5), (int)sc.top);
    p->maxY = std::min((int)std::floor(std::max(p->y0, p->y1) + 0.5), (int)sc.bottom - 1);
    if (p->minX > p->maxX || p->minY > p->maxY) return;
    out.AddPrimitive(p);
}

void ZdSetupPoint(ZdSetupOutput& out, const ZdDrawState* state, const ZdVertex& v) {
    if (!Finite(v) || std::fabs(v.x) > kGuard || std::fabs(v.y) > kGuard) return;
    int x = (int)std::floor((double)v.x + 0.5), y = (int)std::floor((double)v.y + 0.5);
    const RECT& sc = state->scissor;
    if (x < sc.left || x >= sc.right || y < sc.top || y >= sc.bottom) return;
    ZdRasterPrimitive* p = NewPrimitive(out, state, ZD_PRIM_POINT);
    p->minX = p->maxX = x;
    p->minY = p->maxY = y;
    p->planes[0] = {v.z, 0.0f, 0.0f};
    p->planes[1] = {v.rhw, 0.0f, 0.0f};
    for (int i = 0; i < state->varyingCount; ++i)
        p->planes[2 + i] = {(float)VaryingValue(state->varyings[i], v), 0.0f, 0.0f};
    out.AddPrimitive(p);
}
