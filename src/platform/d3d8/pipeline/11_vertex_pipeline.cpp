// The vertex stage: fetching elements into the input registers, running a vertex program and
// the post stage that turns the output record into processed vertices.
#include "platform/d3d8/pipeline/11_vertex_pipeline.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "platform/d3d8/pipeline/10_vertex_input.h"
#include "platform/d3d8/pipeline/30_setup.h"

namespace {

constexpr float kSnapGuardFloat = (float)kSnapGuard;

// Any value above 1 becomes 1 and any value below 0 becomes 0, so 1.5 gives 1 and -0.2 gives 0. A
// NaN fails `x < 1.0f` and comes out as 1.
inline float Clamp01(float x) {
    x = x < 1.0f ? x : 1.0f;
    return x > 0.0f ? x : 0.0f;
}

// Copies Count floats from each of n vertices `stride` bytes apart into the rows, one row per
// component. The copy goes through memcpy, so vertex data needs no float alignment.
template <int Count> void FetchFloats(const BYTE* data, UINT stride, int n, float* const* out) {
    for (int i = 0; i < n; ++i, data += stride) {
        float v[Count];
        memcpy(v, data, sizeof v);
        for (int c = 0; c < Count; ++c) out[c][i] = v[c];
    }
}

// One element into its register, the components it lacks as (0, 0, 0, 1).
void FetchElement(const ZdVertexElement& e, const BYTE* data, UINT stride, ZdVertexWork& w) {
    float* out[4];
    // Element register r occupies the four rows from ZD_VREG_INPUT + 4 * r, so register 5 uses
    // rows 20 to 23.
    for (int c = 0; c < 4; ++c) out[c] = w.reg[ZD_VREG_INPUT + 4 * e.reg + c];
    const int n = w.n;
    int present = 0;
    switch (e.type) {
    case D3DVSDT_FLOAT1:
        FetchFloats<1>(data, stride, n, out);
        present = 1;
        break;
    case D3DVSDT_FLOAT2:
        FetchFloats<2>(data, stride, n, out);
        present = 2;
        break;
    case D3DVSDT_FLOAT3:
        FetchFloats<3>(data, stride, n, out);
        present = 3;
        break;
    case D3DVSDT_FLOAT4:
        FetchFloats<4>(data, stride, n, out);
        present = 4;
        break;
    case D3DVSDT_D3DCOLOR:
        // Stored as B, G, R, A bytes; the register takes (R, G, B, A).
        for (int i = 0; i < n; ++i, data += stride) {
            DWORD c;
            memcpy(&c, data, 4);
            // Bits 16 to 23 are red and bits 0 to 7 are blue. Alpha is the top byte and needs no
            // mask because the DWORD is unsigned. A byte of 255 gives 1.0.
            out[0][i] = (float)((c >> 16) & 255) * (1.0f / 255.0f);
            out[1][i] = (float)((c >> 8) & 255) * (1.0f / 255.0f);
            out[2][i] = (float)(c & 255) * (1.0f / 255.0f);
            out[3][i] = (float)(c >> 24) * (1.0f / 255.0f);
        }
        present = 4;
        break;
    case D3DVSDT_UBYTE4:
        for (int i = 0; i < n; ++i, data += stride)
            for (int c = 0; c < 4; ++c) out[c][i] = (float)data[c];
        present = 4;
        break;
    case D3DVSDT_SHORT2:
    case D3DVSDT_SHORT4: {
        present = e.type == D3DVSDT_SHORT2 ? 2 : 4;
        for (int i = 0; i < n; ++i, data += stride) {
            int16_t v[4];
            // Only the present shorts are copied and read. The values stay signed and
            // unnormalised, from -32768 to 32767.
            memcpy(v, data, sizeof(int16_t) * (size_t)present);
            for (int c = 0; c < present; ++c) out[c][i] = (float)v[c];
        }
        break;
    }
    // An unknown type reads nothing and leaves present at 0, so the register becomes (0, 0, 0, 1).
    default:
        break;
    }
    for (int c = present; c < 4; ++c) {
        const float v = c == 3 ? 1.0f : 0.0f;
        for (int i = 0; i < n; ++i) out[c][i] = v;
    }
}

// Floats side by side in each vertex of a stream, from `data` on: float k goes to rows[k].
// Four vertices at a time are read as blocks of four floats and transposed into the rows.
void FetchFloatRun(const BYTE* data, UINT stride, int floats, float* const* rows, int n) {
    // This is the scalar path: one float of vertex i, k floats into the vertex, goes to
    // rows[k][i].
    auto one = [&](int i, int k) {
        memcpy(&rows[k][i], data + (size_t)i * stride + 4 * (size_t)k, sizeof(float));
    };
    int i = 0;
#if defined(__SSE2__)
    // Seven floats per vertex make one block of four, with the last three floats taken by the
    // scalar loop below.
    const int blocks = floats / 4;
    for (; i + 4 <= n; i += 4) {
        const BYTE* v = data + (size_t)i * stride;
        for (int b = 0; b < blocks; ++b) {
            const BYTE* at = v + 16 * (size_t)b;
            __m128 r0 = _mm_loadu_ps(reinterpret_cast<const float*>(at));
            __m128 r1 = _mm_loadu_ps(reinterpret_cast<const float*>(at + stride));
            __m128 r2 = _mm_loadu_ps(reinterpret_cast<const float*>(at + 2 * (size_t)stride));
            __m128 r3 = _mm_loadu_ps(reinterpret_cast<const float*>(at + 3 * (size_t)stride));
            // After the transpose, r0 holds float 4b of the four vertices, r1 holds float 4b + 1,
            // and so on.
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(rows[4 * b] + i, r0);
            _mm_storeu_ps(rows[4 * b + 1] + i, r1);
            _mm_storeu_ps(rows[4 * b + 2] + i, r2);
            _mm_storeu_ps(rows[4 * b + 3] + i, r3);
        }
        // Floats left over after the whole blocks are copied one at a time for these four
        // vertices.
        for (int k = 4 * blocks; k < floats; ++k)
            for (int j = 0; j < 4; ++j) one(i + j, k);
    }
#endif
    // This loop covers the vertices left after the groups of four, and every vertex without SSE2.
    // With n = 10, eight are done above and two here.
    for (; i < n; ++i)
        for (int k = 0; k < floats; ++k) one(i, k);
}

// Components (0, 0, 0, 1) from `present` on in the register of an element.
void FillMissing(ZdVertexWork& w, int reg, int present) {
    for (int c = present; c < 4; ++c) {
        float* out = w.reg[ZD_VREG_INPUT + 4 * reg + c];
        const float v = c == 3 ? 1.0f : 0.0f;
        for (int i = 0; i < w.n; ++i) out[i] = v;
    }
}

bool IsFloat(BYTE type) {
    return type == D3DVSDT_FLOAT1 || type == D3DVSDT_FLOAT2 || type == D3DVSDT_FLOAT3 ||
           type == D3DVSDT_FLOAT4;
}

} // namespace

void ZdFetchOfFvf(const ZdFvfLayout& layout, ZdVertexFetch* fetch) {
    int n = 0;
    auto add = [&](int offset, BYTE type, int reg) {
        // A negative offset marks an absent element. Every element reads stream 0, and the
        // position is always at offset 0.
        if (offset >= 0) fetch->elements[n++] = {0, type, (BYTE)reg, (WORD)offset};
    };
    add(0, D3DVSDT_FLOAT3, ZD_INPUT_POSITION);
    add(layout.normal, D3DVSDT_FLOAT3, ZD_INPUT_NORMAL);
    add(layout.pointSize, D3DVSDT_FLOAT1, ZD_INPUT_PSIZE);
    add(layout.diffuse, D3DVSDT_D3DCOLOR, ZD_INPUT_DIFFUSE);
    add(layout.specular, D3DVSDT_D3DCOLOR, ZD_INPUT_SPECULAR);
    // A texture size of 1 to 4 selects FLOAT1 to FLOAT4, because those types are consecutive
    // values. At most eight sets are fetched.
    for (int set = 0; set < layout.texCount && set < 8; ++set)
        add(layout.tex[set], (BYTE)(D3DVSDT_FLOAT1 + layout.texSize[set] - 1),
            ZD_INPUT_TEXCOORD0 + set);
    fetch->count = n;
}

void ZdFetchBatch(const ZdVertexFetch& fetch, const ZdStreamData* streams, UINT first,
                  ZdVertexWork& w) {
    // i advances inside the loop: by one for a non-float element, or past a whole run of float
    // elements.
    for (int i = 0; i < fetch.count;) {
        const ZdVertexElement& e = fetch.elements[i];
        const ZdStreamData& s = streams[e.stream];
        // This is the address of element e in vertex `first`. With first 64, stride 32 and offset
        // 12 it is 2060 bytes into the stream.
        const BYTE* data = s.data + (size_t)first * s.stride + e.offset;
        if (!IsFloat(e.type)) {
            FetchElement(e, data, s.stride, w);
            ++i;
            continue;
        }
        // Float elements that follow each other in the vertex, each into a register of its
        // own, are read together.
        float* rows[4 * kVertexInputs];
        int floats = 0, end = i;
        uint32_t registers = 0;
        for (; end < fetch.count; ++end) {
            const ZdVertexElement& f = fetch.elements[end];
            // A run continues while the next element is in the same stream, is a float type,
            // starts right after the floats gathered so far and names a register the run does not
            // already hold. FLOAT3 position at 0 followed by FLOAT3 normal at 12 makes one run of
            // six floats.
            if (f.stream != e.stream || !IsFloat(f.type) || f.offset != e.offset + 4 * floats ||
                (registers >> f.reg & 1))
                break;
            registers |= 1u << f.reg;
            // FLOAT1 to FLOAT4 give 1 to 4 components.
            const int present = f.type - D3DVSDT_FLOAT1 + 1;
            for (int c = 0; c < present; ++c) rows[floats++] = w.reg[ZD_VREG_INPUT + 4 * f.reg + c];
        }
        FetchFloatRun(data, s.stride, floats, rows, w.n);
        // The first element always joins its own run, so end > i and the loop makes progress. The
        // components each element lacks are then set to 0, 0, 1.
        for (; i < end; ++i)
            FillMissing(w, fetch.elements[i].reg, fetch.elements[i].type - D3DVSDT_FLOAT1 + 1);
    }
}

void ZdLoadVertexConstants(const ZdVertexProgram& program, ZdVertexWork& w) {
    // Each constant row is filled across all kVertexBatch lanes, not just w.n, so the row holds
    // its value for every batch that uses this register file.
    for (int i = 0; i < program.constantRows; ++i) {
        float* row = w.reg[program.rows[i].reg];
        const float v = program.rows[i].value;
        for (int k = 0; k < kVertexBatch; ++k) row[k] = v;
    }
}

void ZdRunVertexProgram(const ZdVertexProgram& program, ZdVertexWork& w) {
    // Steps run in program order. Each one reads and writes the rows named in st.r and may read
    // the constants at st.k.
    for (int i = 0; i < program.stepCount; ++i) {
        const ZdVertexStep& st = program.steps[i];
        st.op(w, st);
    }
}

void ZdPostTransform(const ZdViewportTransform& vp, ZdVertexWork& w, const ZdProcessedVertices& out,
                     UINT first) {
    const float* x = w.reg[ZD_VREG_POSITION];
    const float* y = w.reg[ZD_VREG_POSITION + 1];
    const float* z = w.reg[ZD_VREG_POSITION + 2];
    const float* h = w.reg[ZD_VREG_POSITION + 3];
    const int n = w.n;
    DWORD* codes = out.codes + first;
    float* sx = out.position[0] + first;
    float* sy = out.position[1] + first;
    float* sz = out.position[2] + first;
    float* rhw = out.position[3] + first;
    ZD_INDEPENDENT_ITERATIONS
    for (int i = 0; i < n; ++i) {
        // The guard band is compared in clip space, scaled by w, so no division is needed before
        // the codes are set.
        const float gx = vp.guardX * h[i], gy = vp.guardY * h[i];
        DWORD code = 0;
        // A point is near-clipped when z < 0 and far-clipped when z > w, so z = -0.1 with any w
        // sets NEAR.
        code |= z[i] < 0.0f ? (DWORD)ZD_CLIP_NEAR : 0u;
        code |= z[i] > h[i] ? (DWORD)ZD_CLIP_FAR : 0u;
        code |= x[i] < -gx ? (DWORD)ZD_CLIP_LEFT : 0u;
        code |= x[i] > gx ? (DWORD)ZD_CLIP_RIGHT : 0u;
        code |= y[i] < -gy ? (DWORD)ZD_CLIP_BOTTOM : 0u;
        code |= y[i] > gy ? (DWORD)ZD_CLIP_TOP : 0u;
        codes[i] = code;
        // When w is 0 this gives an infinity. The finite test below keeps such a vertex from being
        // snapped.
        rhw[i] = 1.0f / h[i];
        // With vp.x 0 and halfWidth 320, x/w = -1, 0 and 1 map to 0, 320 and 640. y is flipped, so
        // y/w = 1 maps to vp.y.
        sx[i] = vp.x + (1.0f + x[i] * rhw[i]) * vp.halfWidth;
        sy[i] = vp.y + (1.0f - y[i] * rhw[i]) * vp.halfHeight;
        sz[i] = vp.minZ + z[i] * rhw[i] * vp.depthScale;
    }
    // The points set-up snaps, for finite vertices inside its guard band.
    int32_t snappedX[kVertexBatch], snappedY[kVertexBatch];
    ZD_INDEPENDENT_ITERATIONS
    for (int i = 0; i < n; ++i) {
        const float x = sx[i], y = sy[i];
        // The tests are combined as integers, without branches, so that the loop vectorizes.
        const int finite = (int)(x - x == 0.0f) & (int)(y - y == 0.0f) &
                           (int)(sz[i] - sz[i] == 0.0f) & (int)(rhw[i] - rhw[i] == 0.0f);
        const int inside = finite & (int)(std::fabs(x) <= kSnapGuardFloat) &
                           (int)(std::fabs(y) <= kSnapGuardFloat);
        // Points outside are not converted at all.
        snappedX[i] = inside ? ZdSnapInside(inside ? x : 0.0f) : kNoSnappedPoint;
        snappedY[i] = inside ? ZdSnapInside(inside ? y : 0.0f) : kNoSnappedPoint;
    }
    ZdScreenPoint* points = out.points + first;
    ZD_INDEPENDENT_ITERATIONS
    for (int i = 0; i < n; ++i) points[i] = {sx[i], sy[i], snappedX[i], snappedY[i]};
    const float* clipFields[4] = {x, y, z, h};
    // Each of the four clip-space fields copies n floats to index `first` of its array.
    for (int f = 0; f < 4; ++f) memcpy(out.clip[f] + first, clipFields[f], sizeof(float) * n);
    for (int d = 0; d < out.clipDistances; ++d) {
        const float* distance = w.reg[ZD_VREG_CLIP + d];
        // User distance d uses bit ZD_CLIP_USER0 << d, so distance 2 sets bit 8.
        const DWORD bit = ZD_CLIP_USER0 << d;
        memcpy(out.distance[d] + first, distance, sizeof(float) * n);
        // A negative distance is outside; a distance of exactly 0 counts as inside.
        for (int i = 0; i < n; ++i) codes[i] |= distance[i] < 0.0f ? bit : 0u;
    }
    // Colours and the fog factor are clamped; coordinates are not.
    for (int k = 0; k < out.componentCount; ++k) {
        const int c = out.components[k];
        const float* from = w.reg[ZD_VREG_OUTPUT + c];
        float* to = out.component[c] + first;
        // Components below ZD_VERTEX_TEX, the colours and the fog factor, are clamped to [0, 1].
        // Texture coordinates are copied unchanged.
        if (c < ZD_VERTEX_TEX) {
            for (int i = 0; i < n; ++i) to[i] = Clamp01(from[i]);
        } else {
            memcpy(to, from, sizeof(float) * n);
        }
    }
}

// Every ZD_VERTEX_COMPONENTS array is read, so each one must point at valid storage for index i,
// even for components no program wrote.
void ZdGatherVertex(const ZdProcessedVertices& vertices, UINT i, ZdVertex* out) {
    out->x = vertices.position[0][i];
    out->y = vertices.position[1][i];
    out->z = vertices.position[2][i];
    out->rhw = vertices.position[3][i];
    for (int c = 0; c < ZD_VERTEX_COMPONENTS; ++c) out->attr[c] = vertices.component[c][i];
}
