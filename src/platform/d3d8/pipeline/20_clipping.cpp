// Primitive assembly and homogeneous clipping.
#include "platform/d3d8/pipeline/20_clipping.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d8/pipeline/30_setup.h"

namespace {

// A vertex of a polygon being clipped: clip-space position, distances and attributes.
struct PolyVertex {
    float position[4];
    float distance[kMaxClipDistances];
    float attr[ZD_VERTEX_COMPONENTS];
};

// Room for a triangle clipped by every plane.
constexpr int kMaxPolygon = 3 + 6 + kMaxClipDistances + 2;

// The signed distance of a vertex to the plane of clip-code bit `bit` (inside when >= 0).
float PlaneValue(const ZdViewportTransform& vp, const PolyVertex& v, int bit) {
    const float* p = v.position;
    switch (bit) {
    case 0:
        return p[2];
    case 1:
        return p[3] - p[2];
    case 2:
        return p[0] + vp.guardX * p[3];
    case 3:
        return vp.guardX * p[3] - p[0];
    case 4:
        return p[1] + vp.guardY * p[3];
    case 5:
        return vp.guardY * p[3] - p[1];
    default:
        return v.distance[bit - 6];
    }
}

void Load(const ZdAssembly& a, UINT index, PolyVertex& out) {
    for (int c = 0; c < 4; ++c) out.position[c] = a.vertices.clip[c][index];
    for (int d = 0; d < a.vertices.clipDistances; ++d)
        out.distance[d] = a.vertices.distance[d][index];
    for (int k = 0; k < a.vertices.componentCount; ++k) {
        int comp = a.vertices.components[k];
        out.attr[comp] = a.vertices.component[comp][index];
    }
}

// The point at t from `inside` towards `outside`; computed from the inside end so that two
// primitives sharing the edge get the very same point.
void Between(const ZdAssembly& a, const PolyVertex& inside, const PolyVertex& outside, float t,
             PolyVertex& out) {
    for (int c = 0; c < 4; ++c)
        out.position[c] = inside.position[c] + t * (outside.position[c] - inside.position[c]);
    for (int d = 0; d < a.vertices.clipDistances; ++d)
        out.distance[d] = inside.distance[d] + t * (outside.distance[d] - inside.distance[d]);
    for (int k = 0; k < a.vertices.componentCount; ++k) {
        int comp = a.vertices.components[k];
        out.attr[comp] = inside.attr[comp] + t * (outside.attr[comp] - inside.attr[comp]);
    }
}

// Divides and maps a clipped vertex to the viewport.
void ToScreen(const ZdAssembly& a, const PolyVertex& p, ZdVertex& v) {
    const ZdViewportTransform& vp = a.viewport;
    const float rhw = 1.0f / p.position[3];
    v.x = vp.x + (1.0f + p.position[0] * rhw) * vp.halfWidth;
    v.y = vp.y + (1.0f - p.position[1] * rhw) * vp.halfHeight;
    v.z = vp.minZ + p.position[2] * rhw * vp.depthScale;
    v.rhw = rhw;
    for (int k = 0; k < a.vertices.componentCount; ++k) {
        int comp = a.vertices.components[k];
        v.attr[comp] = p.attr[comp];
    }
}

// Clips a polygon by one plane (Sutherland-Hodgman); returns the new vertex count.
int ClipPolygon(const ZdAssembly& a, int bit, PolyVertex* poly, int count, PolyVertex* scratch) {
    float value[kMaxPolygon];
    for (int i = 0; i < count; ++i) value[i] = PlaneValue(a.viewport, poly[i], bit);
    int n = 0;
    for (int i = 0; i < count && n + 2 <= kMaxPolygon; ++i) {
        int j = (i + 1) % count;
        bool inI = value[i] >= 0.0f, inJ = value[j] >= 0.0f;
        if (inI) scratch[n++] = poly[i];
        if (inI != inJ) {
            const int in = inI ? i : j, out = inI ? j : i;
            float t = value[in] / (value[in] - value[out]);
            Between(a, poly[in], poly[out], t, scratch[n++]);
        }
    }
    memcpy(poly, scratch, sizeof(PolyVertex) * (size_t)n);
    return n;
}

// Clips a triangle that crosses clip planes `any` and sets up the pieces inside. Kept out of
// line: its working set would otherwise make every triangle's call set up a large frame.
[[gnu::noinline]] void ClipTriangle(const ZdAssembly& a, DWORD any, UINT i0, UINT i1, UINT i2,
                                    UINT flat) {
    const ZdProcessedVertices& pv = a.vertices;
    PolyVertex poly[kMaxPolygon], scratch[kMaxPolygon];
    Load(a, i0, poly[0]);
    Load(a, i1, poly[1]);
    Load(a, i2, poly[2]);
    int count = 3;
    for (int bit = 0; bit < 6 + pv.clipDistances && count >= 3; ++bit)
        if (any & (1u << bit)) count = ClipPolygon(a, bit, poly, count, scratch);
    if (count < 3) return;
    ZdVertex screen[kMaxPolygon], flatVertex;
    for (int i = 0; i < count; ++i) ToScreen(a, poly[i], screen[i]);
    ZdGatherVertex(pv, flat, &flatVertex);
    for (int i = 1; i + 1 < count; ++i)
        ZdSetupTriangle(*a.out, a.state, screen[0], screen[i], screen[i + 1], flatVertex);
}

} // namespace

void ZdAssembleTriangle(const ZdAssembly& a, UINT i0, UINT i1, UINT i2, UINT flat) {
    const ZdProcessedVertices& pv = a.vertices;
    const DWORD* codes = pv.codes;
    const DWORD any = codes[i0] | codes[i1] | codes[i2];
    if (any == 0) {
        ZdSetupProcessedTriangle(*a.out, a.state, pv, i0, i1, i2, flat);
        return;
    }
    if (codes[i0] & codes[i1] & codes[i2]) return;
    ClipTriangle(a, any, i0, i1, i2, flat);
}

void ZdAssembleLine(const ZdAssembly& a, UINT i0, UINT i1, UINT flat) {
    const ZdProcessedVertices& pv = a.vertices;
    ZdVertex flatVertex;
    ZdGatherVertex(pv, flat, &flatVertex);
    const DWORD any = pv.codes[i0] | pv.codes[i1];
    if (any == 0) {
        ZdVertex v0, v1;
        ZdGatherVertex(pv, i0, &v0);
        ZdGatherVertex(pv, i1, &v1);
        ZdSetupLine(*a.out, a.state, v0, v1, flatVertex);
        return;
    }
    if (pv.codes[i0] & pv.codes[i1]) return;
    PolyVertex ends[2], clipped[2];
    Load(a, i0, ends[0]);
    Load(a, i1, ends[1]);
    float t0 = 0.0f, t1 = 1.0f;
    for (int bit = 0; bit < 6 + pv.clipDistances; ++bit) {
        if (!(any & (1u << bit))) continue;
        float d0 = PlaneValue(a.viewport, ends[0], bit), d1 = PlaneValue(a.viewport, ends[1], bit);
        if (d0 < 0.0f && d1 < 0.0f) return;
        if (d0 < 0.0f) t0 = std::max(t0, d0 / (d0 - d1));
        if (d1 < 0.0f) t1 = std::min(t1, d0 / (d0 - d1));
    }
    if (t0 > t1) return;
    Between(a, ends[0], ends[1], t0, clipped[0]);
    Between(a, ends[0], ends[1], t1, clipped[1]);
    ZdVertex v0, v1;
    ToScreen(a, clipped[0], v0);
    ToScreen(a, clipped[1], v1);
    ZdSetupLine(*a.out, a.state, v0, v1, flatVertex);
}

void ZdAssemblePoint(const ZdAssembly& a, UINT i) {
    if (a.vertices.codes[i]) return;
    ZdVertex v;
    ZdGatherVertex(a.vertices, i, &v);
    ZdSetupPoint(*a.out, a.state, v);
}
