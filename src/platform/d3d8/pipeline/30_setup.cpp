// Primitive set-up: from processed vertices to raster primitives with edges and planes.
#include "platform/d3d8/pipeline/30_setup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    p->planes = reinterpret_cast<ZdPlane*>(memory + sizeof(ZdRasterPrimitive));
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

// The values of a triangle's planes at its three corners: z, rhw, then one per varying, as
// floats before a varying with perspective is multiplied by its corner's rhw. Rows hold a spare
// value so that the planes go two at a time.
struct CornerValues {
    static constexpr int kSlots = kFetchValues + 2;
    float v[3][kSlots];

    float operator()(int k, int j) const { return v[k][j]; }
#if defined(__SSE2__)
    // Values j and j + 1 at corner k in the low lanes.
    __m128 Pair(int k, int j) const {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v[k] + j)));
    }
#endif
};

// All ones for each value of `ds` that is multiplied by rhw (ZdTransformedFetch::perspective).
void PerspectiveMasks(const ZdDrawState& ds, uint64_t* masks) {
    masks[0] = masks[1] = 0;
    for (int i = 0; i < ds.varyingCount; ++i) masks[2 + i] = ds.varyings[i].perspective ? ~0ull : 0;
    masks[2 + ds.varyingCount] = 0;
}

// Planes 0 .. count - 1 through the values `value(k, j)` (value j at corner k, spare values
// readable up to an even count; value.Pair(k, j) gives j and j + 1 at once), each as
// PlaneBasis::Plane makes it from the value in double, multiplied by the corner's rhw where
// `perspective` says. Every triangle comes through here, so pairs of planes go at once where SSE2
// is there: the same operations in the same order on doubles give the same bits (a value times 1 is
// the value).
template <typename Values>
[[gnu::always_inline]] inline void ValuePlanes(const PlaneBasis& b, const Values& value,
                                               const float rhw[3], const uint64_t* perspective,
                                               int count, ZdPlane* planes) {
    int j = 0;
#if defined(__SSE2__)
    const __m128d ax = _mm_set1_pd(b.ax), bx = _mm_set1_pd(b.bx);
    const __m128d ay = _mm_set1_pd(b.ay), by = _mm_set1_pd(b.by);
    const __m128d x0 = _mm_set1_pd(b.x0), y0 = _mm_set1_pd(b.y0);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d w[3] = {_mm_set1_pd(rhw[0]), _mm_set1_pd(rhw[1]), _mm_set1_pd(rhw[2])};
    for (; j < count; j += 2) {
        __m128d v[3];
        for (int k = 0; k < 3; ++k) v[k] = _mm_cvtps_pd(value.Pair(k, j));
        if (perspective[j] & perspective[j + 1]) {
            for (int k = 0; k < 3; ++k) v[k] = _mm_mul_pd(v[k], w[k]);
        } else if (perspective[j] | perspective[j + 1]) {
            const __m128d mask = _mm_load_pd(reinterpret_cast<const double*>(perspective + j));
            const __m128d keep = _mm_andnot_pd(mask, one);
            for (int k = 0; k < 3; ++k)
                v[k] = _mm_mul_pd(v[k], _mm_or_pd(_mm_and_pd(mask, w[k]), keep));
        }
        const __m128d d1 = _mm_sub_pd(v[1], v[0]);
        const __m128d d2 = _mm_sub_pd(v[2], v[0]);
        const __m128d dx = _mm_add_pd(_mm_mul_pd(d1, ax), _mm_mul_pd(d2, bx));
        const __m128d dy = _mm_add_pd(_mm_mul_pd(d2, by), _mm_mul_pd(d1, ay));
        const __m128d a = _mm_sub_pd(_mm_sub_pd(v[0], _mm_mul_pd(dx, x0)), _mm_mul_pd(dy, y0));
        const __m128 fa = _mm_cvtpd_ps(a), fdx = _mm_cvtpd_ps(dx), fdy = _mm_cvtpd_ps(dy);
        float* out = &planes[j].a;
        if (j + 1 == count) {
            _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_unpacklo_ps(fa, fdx));
            _mm_store_ss(out + 2, fdy);
            break;
        }
        // (a, dx, dy) of the first plane and a of the second, then dx, dy of the second.
        const __m128 ax01 = _mm_unpacklo_ps(fa, fdx);
        const __m128 dy0a1 = _mm_shuffle_ps(fdy, fa, _MM_SHUFFLE(1, 1, 0, 0));
        _mm_storeu_ps(out, _mm_shuffle_ps(ax01, dy0a1, _MM_SHUFFLE(2, 0, 1, 0)));
        _mm_storeh_pi(reinterpret_cast<__m64*>(out + 4), _mm_unpacklo_ps(fdx, fdy));
    }
#else
    for (; j < count; ++j) {
        double v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = perspective[j] ? (double)value(k, j) * rhw[k] : (double)value(k, j);
        planes[j] = b.Plane(v[0], v[1], v[2]);
    }
#endif
}
static_assert(sizeof(ZdPlane) == 3 * sizeof(float), "planes are written as runs of floats");

// Planes through three points (x, y, value) for z, rhw and every varying of `ds`.
void TrianglePlanes(const ZdDrawState& ds, ZdPlane* planes, const ZdVertex* const v[3],
                    const ZdVertex& flat, const double x[3], const double y[3]) {
    CornerValues c;
    float rhw[3];
    for (int k = 0; k < 3; ++k) {
        c.v[k][0] = v[k]->z;
        c.v[k][1] = rhw[k] = v[k]->rhw;
        for (int i = 0; i < ds.varyingCount; ++i)
            c.v[k][2 + i] = v[k]->attr[ds.varyings[i].component];
        c.v[k][2 + ds.varyingCount] = 0.0f;
    }
    alignas(16) uint64_t perspective[CornerValues::kSlots];
    PerspectiveMasks(ds, perspective);
    ValuePlanes(PlaneBasis(x, y), c, rhw, perspective, 2 + ds.varyingCount, planes);
    for (int i = 0; i < ds.varyingCount; ++i) {
        const ZdVarying& var = ds.varyings[i];
        if (var.flat) planes[2 + i] = {flat.attr[var.component], 0.0f, 0.0f};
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
            X[i] = ZdSnap(v[i]->x);
            Y[i] = ZdSnap(v[i]->y);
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

namespace {

// A vertex's colours as ZdFetchTransformed converts them (ZdTransformedFetch's order).
inline void ConvertColours(const ZdTransformedFetch& fetch, const BYTE* vertex, float out[8]) {
    const int offsets[2] = {fetch.diffuse, fetch.specular};
    for (int i = 0; i < 2; ++i) {
        if (offsets[i] < 0) continue;
        DWORD colour;
        memcpy(&colour, vertex + offsets[i], 4);
#if defined(__SSE2__)
        // Bytes B, G, R, A to R, G, B, A.
        const __m128i zero = _mm_setzero_si128();
        __m128i c = _mm_cvtsi32_si128((int)colour);
        c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(c, zero), zero);
        const __m128 bgra = _mm_mul_ps(_mm_cvtepi32_ps(c), _mm_set1_ps(1.0f / 255.0f));
        _mm_storeu_ps(out + 4 * i, _mm_shuffle_ps(bgra, bgra, _MM_SHUFFLE(3, 0, 1, 2)));
#else
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = (float)((colour >> (8 * (b < 3 ? 2 - b : 3))) & 255) * (1.0f / 255.0f);
#endif
    }
}

// The values of `fetch` at up to three vertices in the caller's memory (for ValuePlanes).
struct FetchedValues {
    const ZdTransformedFetch& fetch;
    const BYTE* places[3][3];
    float colours[3][8];

    FetchedValues(const ZdTransformedFetch& f, const BYTE* const* vertices, int count) : fetch(f) {
        for (int k = 0; k < count; ++k) {
            if (fetch.colours) ConvertColours(fetch, vertices[k], colours[k]);
            places[k][ZD_FETCH_VERTEX] = vertices[k];
            places[k][ZD_FETCH_COLOURS] = reinterpret_cast<const BYTE*>(colours[k]);
            places[k][ZD_FETCH_CONSTANTS] = reinterpret_cast<const BYTE*>(kFetchConstants);
        }
    }
    float operator()(int k, int j) const {
        const ZdTransformedFetch::Source& s = fetch.values[j];
        float value;
        memcpy(&value, places[k][s.base] + s.offset, sizeof value);
        return value;
    }
#if defined(__SSE2__)
    __m128 Pair(int k, int j) const {
        if (!fetch.pairs)
            return _mm_unpacklo_ps(_mm_set_ss((*this)(k, j)), _mm_set_ss((*this)(k, j + 1)));
        const ZdTransformedFetch::Source& s = fetch.values[j];
        return _mm_castsi128_ps(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(places[k][s.base] + s.offset)));
    }
#endif
};

} // namespace

void ZdSetupTransformedTriangle(ZdSetupOutput& out, const ZdDrawState* state,
                                const ZdTransformedFetch& fetch, const BYTE* v0, const BYTE* v1,
                                const BYTE* v2, const BYTE* flat) {
    struct Position {
        float x, y, z, rhw;
    } p[3];
    const BYTE* const vertex[3] = {v0, v1, v2};
    for (int k = 0; k < 3; ++k) memcpy(&p[k], vertex[k], sizeof p[k]);
    const ZdDrawState& ds = *state;
    if (Culled(ds.cull, p[0], p[1], p[2])) return;
    // Finite corners inside the guard band are snapped as ZdSnap snaps them.
    bool finite = true, outside = false;
    int32_t snapped[2][4];
#if defined(__SSE2__)
    __m128 xs = _mm_loadu_ps(&p[0].x), ys = _mm_loadu_ps(&p[1].x), zs = _mm_loadu_ps(&p[2].x);
    __m128 ws = zs;
    _MM_TRANSPOSE4_PS(xs, ys, zs, ws); // the fourth lane repeats the third corner
    const __m128 zero = _mm_setzero_ps();
    // v - v is 0 for finite values alone.
    const __m128 infinite = _mm_or_ps(
        _mm_or_ps(_mm_cmpneq_ps(_mm_sub_ps(xs, xs), zero), _mm_cmpneq_ps(_mm_sub_ps(ys, ys), zero)),
        _mm_or_ps(_mm_cmpneq_ps(_mm_sub_ps(zs, zs), zero),
                  _mm_cmpneq_ps(_mm_sub_ps(ws, ws), zero)));
    finite = _mm_movemask_ps(infinite) == 0;
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 guard = _mm_set1_ps((float)kGuard);
    outside = _mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(_mm_and_ps(xs, magnitude), guard),
                                        _mm_cmpgt_ps(_mm_and_ps(ys, magnitude), guard))) != 0;
    if (finite && !outside) {
        // In single precision v * 256 + 1/2 floors to what it does in double inside the guard
        // band (ZdSnapInside); a true comparison is -1.
        const __m128 steps = _mm_set1_ps((float)kSubPixel), half = _mm_set1_ps(0.5f);
        const __m128 coords[2] = {xs, ys};
        for (int i = 0; i < 2; ++i) {
            const __m128 t = _mm_add_ps(_mm_mul_ps(coords[i], steps), half);
            const __m128i k = _mm_cvttps_epi32(t);
            const __m128i below = _mm_castps_si128(_mm_cmplt_ps(t, _mm_cvtepi32_ps(k)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(snapped[i]), _mm_add_epi32(k, below));
        }
    }
#else
    for (int k = 0; k < 3; ++k) {
        finite = finite && std::isfinite(p[k].x) && std::isfinite(p[k].y) &&
                 std::isfinite(p[k].z) && std::isfinite(p[k].rhw);
        outside = outside || std::fabs(p[k].x) > (float)kGuard || std::fabs(p[k].y) > (float)kGuard;
    }
    // Only corners that fit snap: converting others to integers is undefined.
    if (finite && !outside)
        for (int k = 0; k < 3; ++k) {
            snapped[0][k] = ZdSnapInside(p[k].x);
            snapped[1][k] = ZdSnapInside(p[k].y);
        }
#endif
    if (!finite) return;
    if (outside || ds.fill != D3DFILL_SOLID) {
        // Pieces of coverage and edges or corners take the whole vertices.
        ZdVertex v[4];
        const BYTE* const from[4] = {v0, v1, v2, flat};
        for (int k = 0; k < 4; ++k)
            ZdFetchTransformed(*fetch.layout, from[k], 0, 1, &v[k], fetch.parts);
        ZdSetupTriangle(out, state, v[0], v[1], v[2], v[3]);
        return;
    }
    int64_t X[3], Y[3];
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        X[k] = snapped[0][k];
        Y[k] = snapped[1][k];
        x[k] = (double)X[k] / kSubPixel;
        y[k] = (double)Y[k] / kSubPixel;
    }
    Coverage c;
    if (!TriangleCoverage(ds, X, Y, c)) return;
    ZdRasterPrimitive* prim = NewTriangle(out, ds, c);
    const FetchedValues values(fetch, vertex, 3);
    const float rhw[3] = {p[0].rhw, p[1].rhw, p[2].rhw};
    ValuePlanes(PlaneBasis(x, y), values, rhw, fetch.perspective, fetch.valueCount, prim->planes);
    if (fetch.flatCount != 0) {
        const FetchedValues flatValues(fetch, &flat, 1);
        for (int i = 0; i < fetch.flatCount; ++i)
            prim->planes[fetch.flat[i]] = {flatValues(0, fetch.flat[i]), 0.0f, 0.0f};
    }
    out.AddPrimitive(prim);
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
