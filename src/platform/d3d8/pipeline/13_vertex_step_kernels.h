// The steps of vertex programs, compiled once for each instruction set the device may run them
// with: the file that includes this defines ZD_VERTEX_STEP_KERNELS, the namespace they go into.
// Only compiler built-ins are called here, so that no inline function of a library is compiled
// for an instruction set that the processor may lack.
#include <cstring>

#include "platform/d3d8/pipeline/13_vertex_steps.h"

namespace ZD_VERTEX_STEP_KERNELS {

// Row vector times matrix with w taken as 1: output row c = x*k[c] + y*k[4+c] + z*k[8+c] +
// k[12+c], so k[12..14] act as the translation; e.g. the identity with k[12] = 5 turns x = 2 into
// 7. Count 3 leaves out the w row. Output rows are written while input rows are still being read,
// so r[1] must not overlap r[0].
template <int Count> void TransformPointStep(ZdVertexWork& w, const ZdVertexStep& st) {
    const float* x = w.reg[st.r[0]];
    const float* y = w.reg[st.r[0] + 1];
    const float* z = w.reg[st.r[0] + 2];
    const float* m = st.k;
    for (int c = 0; c < Count; ++c) {
        float* out = w.reg[st.r[1] + c];
        const float m0 = m[c], m1 = m[4 + c], m2 = m[8 + c], m3 = m[12 + c];
        for (int i = 0; i < w.n; ++i) out[i] = x[i] * m0 + y[i] * m1 + z[i] * m2 + m3;
    }
}

void Transform4Step(ZdVertexWork& w, const ZdVertexStep& st) {
    float in[4][kVertexBatch];
    // The four input rows are copied first so that r[1] may name the same rows as r[0]. Without
    // the copy, writing output row 0 would change an input that rows 1 to 3 still read. The copy
    // holds kVertexBatch values per row, so w.n must not exceed that.
    for (int c = 0; c < 4; ++c) memcpy(in[c], w.reg[st.r[0] + c], sizeof(float) * w.n);
    const float* m = st.k;
    for (int c = 0; c < 4; ++c) {
        float* out = w.reg[st.r[1] + c];
        const float m0 = m[c], m1 = m[4 + c], m2 = m[8 + c], m3 = m[12 + c];
        for (int i = 0; i < w.n; ++i)
            out[i] = in[0][i] * m0 + in[1][i] * m1 + in[2][i] * m2 + in[3][i] * m3;
    }
}

// Works like the point transform but with a 3 x 3 matrix k[0..8] and no translation, so output x =
// a*k[0] + b*k[3] + c*k[6]. Each vertex's three inputs go into locals before its outputs are
// written, so r[1] may be the same rows as r[0].
template <bool Normalize> void TransformVectorStep(ZdVertexWork& w, const ZdVertexStep& st) {
    const float* x = w.reg[st.r[0]];
    const float* y = w.reg[st.r[0] + 1];
    const float* z = w.reg[st.r[0] + 2];
    float* ox = w.reg[st.r[1]];
    float* oy = w.reg[st.r[1] + 1];
    float* oz = w.reg[st.r[1] + 2];
    const float* m = st.k;
    for (int i = 0; i < w.n; ++i) {
        float a = x[i], b = y[i], c = z[i];
        float rx = a * m[0] + b * m[3] + c * m[6];
        float ry = a * m[1] + b * m[4] + c * m[7];
        float rz = a * m[2] + b * m[5] + c * m[8];
        if (Normalize) {
            float length2 = rx * rx + ry * ry + rz * rz;
            // A zero-length result gets scale 0 and stays the zero vector instead of dividing by
            // zero.
            float scale = length2 > 0.0f ? 1.0f / __builtin_sqrtf(length2) : 0.0f;
            rx *= scale;
            ry *= scale;
            rz *= scale;
        }
        ox[i] = rx;
        oy[i] = ry;
        oz[i] = rz;
    }
}

// r[2] is a row count, not a register. When source and destination are the same rows the copy is
// skipped, because memcpy must not be given overlapping buffers.
void CopyRowsStep(ZdVertexWork& w, const ZdVertexStep& st) {
    for (int c = 0; c < st.r[2]; ++c)
        if (st.r[0] != st.r[1]) memcpy(w.reg[st.r[1] + c], w.reg[st.r[0] + c], sizeof(float) * w.n);
}

void LightBeginStep(ZdVertexWork& w, const ZdVertexStep& st) {
    // Rows 0 to 2 (ambient) start at k[0..2] and rows 3 to 8 (diffuse, then specular) start at 0.
    // Each light step then only adds into them, and LightEndStep reads the sums.
    for (int c = 0; c < 9; ++c) {
        float* out = w.reg[st.r[0] + c];
        const float v = c < 3 ? st.k[c] : 0.0f;
        for (int i = 0; i < w.n; ++i) out[i] = v;
    }
}

// The light's contribution to one vertex: attenuation x spot factor, and the unit vector towards
// the light. False when the light does not reach the vertex.
template <D3DLIGHTTYPE Type>
inline bool LightVector(const ZdLightConstants& l, float px, float py, float pz, float& scale,
                        float& lx, float& ly, float& lz) {
    // A directional light has a constant direction and no attenuation, so it reaches every vertex.
    if (Type == D3DLIGHT_DIRECTIONAL) {
        lx = l.direction[0];
        ly = l.direction[1];
        lz = l.direction[2];
        scale = 1.0f;
        return true;
    }
    float dx = l.position[0] - px, dy = l.position[1] - py, dz = l.position[2] - pz;
    float d2 = dx * dx + dy * dy + dz * dz;
    float d = __builtin_sqrtf(d2);
    // Beyond the range the light adds nothing, not even ambient. A vertex exactly at the range
    // still counts.
    if (d > l.range) return false;
    // A vertex at the light's position gets a zero vector, so its diffuse term is 0 rather than
    // NaN.
    float inv = d > 0.0f ? 1.0f / d : 0.0f;
    lx = dx * inv;
    ly = dy * inv;
    lz = dz * inv;
    float denominator = l.attenuation0 + l.attenuation1 * d + l.attenuation2 * d2;
    // Attenuation is 1 / (a0 + a1*d + a2*d²). A sum that is not positive (for example all three 0)
    // falls back to 1 instead of being divided by. With a0 = 1, a1 = 0, a2 = 0.25 and d = 2 the
    // scale is 1/2.
    scale = denominator > 0.0f ? 1.0f / denominator : 1.0f;
    if (Type == D3DLIGHT_SPOT) {
        // rho is the cosine between the spot axis and the ray from the light to the vertex. The
        // axis points away from the light while l points towards it, hence the negation.
        float rho = -(lx * l.direction[0] + ly * l.direction[1] + lz * l.direction[2]);
        // Outside the outer cone (rho at or below cosHalfPhi) the light adds nothing. Inside the
        // inner cone (rho above cosHalfTheta) the factor stays at the attenuation alone.
        if (rho <= l.cosHalfPhi) return false;
        if (rho <= l.cosHalfTheta) {
            // Between the cones t runs from 0 to 1. For example, cosHalfPhi 0.5, cosHalfTheta 0.9
            // and rho 0.7 give t = 0.5, and falloff 2 then gives 0.25. A falloff of exactly 1
            // skips powf and uses t itself.
            float t = (rho - l.cosHalfPhi) / (l.cosHalfTheta - l.cosHalfPhi);
            scale *= l.falloff == 1.0f ? t : __builtin_powf(t, l.falloff);
        }
    }
    return true;
}

// x[i] to the light's specular power for n values; whole powers by repeated squaring.
inline void SpecularPowers(const ZdLightConstants& l, float* x, int n) {
    // integerPower is -1 when the power is not a whole number up to 256; powf then does the work.
    int e = l.integerPower;
    if (e < 0) {
        for (int i = 0; i < n; ++i) x[i] = __builtin_powf(x[i], l.power);
        return;
    }
    float result[kVertexBatch];
    for (int i = 0; i < n; ++i) result[i] = 1.0f;
    // Square-and-multiply over the exponent bits. For e = 5 (binary 101): result becomes x, x is
    // squared twice to x^4, then result becomes x^5. e = 0 leaves every result at 1. x serves as
    // scratch and gets its final values only at the end.
    for (; e != 0; e >>= 1) {
        if (e & 1)
            for (int i = 0; i < n; ++i) result[i] *= x[i];
        for (int i = 0; i < n; ++i) x[i] *= x[i];
    }
    for (int i = 0; i < n; ++i) x[i] = result[i];
}

// The loop below computes every term for every vertex and selects the ones that apply, so
// that it vectorises; a term that does not apply adds exactly nothing.
template <D3DLIGHTTYPE Type, bool Specular, bool LocalViewer>
void LightStep(ZdVertexWork& w, const ZdVertexStep& st) {
    // k must hold a ZdLightConstants. The operands are r[0] position, r[1] normal, r[2] the nine
    // accumulator rows set up by LightBeginStep, and r[3] the view vectors.
    const ZdLightConstants& l = *reinterpret_cast<const ZdLightConstants*>(st.k);
    // Directional lights do not read the position.
    constexpr bool kPosition = Type != D3DLIGHT_DIRECTIONAL;
    const float* px = kPosition ? w.reg[st.r[0]] : nullptr;
    const float* py = kPosition ? w.reg[st.r[0] + 1] : nullptr;
    const float* pz = kPosition ? w.reg[st.r[0] + 2] : nullptr;
    const float* nx = w.reg[st.r[1]];
    const float* ny = w.reg[st.r[1] + 1];
    const float* nz = w.reg[st.r[1] + 2];
    constexpr bool kView = Specular && LocalViewer;
    const float* vx = kView ? w.reg[st.r[3]] : nullptr;
    const float* vy = kView ? w.reg[st.r[3] + 1] : nullptr;
    const float* vz = kView ? w.reg[st.r[3] + 2] : nullptr;
    float* ambient0 = w.reg[st.r[2]];
    float* ambient1 = w.reg[st.r[2] + 1];
    float* ambient2 = w.reg[st.r[2] + 2];
    float* diffuse0 = w.reg[st.r[2] + 3];
    float* diffuse1 = w.reg[st.r[2] + 4];
    float* diffuse2 = w.reg[st.r[2] + 5];
    const int n = w.n;
    const float la0 = l.ambient[0], la1 = l.ambient[1], la2 = l.ambient[2];
    const float ld0 = l.diffuse[0], ld1 = l.diffuse[1], ld2 = l.diffuse[2];
    // For the specular term: the cosine of the half vector (1 where the light does not shine,
    // which any power leaves 1) and the attenuation (0 there).
    float nh[kVertexBatch], specularScale[kVertexBatch];
    ZD_INDEPENDENT_ITERATIONS
    for (int i = 0; i < n; ++i) {
        // Attenuation x spot factor and the unit vector towards the light.
        float scale = 1.0f, lx = 0.0f, ly = 0.0f, lz = 0.0f;
        bool reaches = true;
        if (Type == D3DLIGHT_DIRECTIONAL) {
            lx = l.direction[0];
            ly = l.direction[1];
            lz = l.direction[2];
        } else if (Type == D3DLIGHT_POINT) {
            // The point case is written out here rather than calling LightVector, whose early
            // returns would branch; its results match LightVector's point case.
            float dx = l.position[0] - px[i], dy = l.position[1] - py[i],
                  dz = l.position[2] - pz[i];
            float d2 = dx * dx + dy * dy + dz * dz;
            float d = __builtin_sqrtf(d2);
            float inv = 1.0f / d;
            // The reciprocal is taken before the test and then selected. At d = 0 the infinite
            // value is replaced by 0, giving a zero light vector.
            inv = d > 0.0f ? inv : 0.0f;
            lx = dx * inv;
            ly = dy * inv;
            lz = dz * inv;
            float denominator = l.attenuation0 + l.attenuation1 * d + l.attenuation2 * d2;
            float reciprocal = 1.0f / denominator;
            scale = denominator > 0.0f ? reciprocal : 1.0f;
            // This is the same range test as LightVector: d above the range fails.
            reaches = !(d > l.range);
        } else {
            reaches = LightVector<Type>(l, px[i], py[i], pz[i], scale, lx, ly, lz);
        }
        // The light's ambient colour, scaled by attenuation, is added whenever the light reaches
        // the vertex, even when the surface faces away from it.
        const float a = reaches ? scale : 0.0f;
        ambient0[i] += a * la0;
        ambient1[i] += a * la1;
        ambient2[i] += a * la2;
        const float nl = nx[i] * lx + ny[i] * ly + nz[i] * lz;
        // A surface facing away (N·L at or below 0) gets no diffuse term and, through lit, no
        // specular term either.
        bool lit = reaches && !(nl <= 0.0f);
        const float diffuse = lit ? scale * nl : 0.0f;
        diffuse0[i] += diffuse * ld0;
        diffuse1[i] += diffuse * ld1;
        diffuse2[i] += diffuse * ld2;
        if (Specular) {
            // The half vector between the light and the viewer: towards the eye, or far
            // behind the screen without a local viewer.
            const float hx = kView ? lx + vx[i] : lx;
            const float hy = kView ? ly + vy[i] : ly;
            const float hz = kView ? lz + vz[i] : lz - 1.0f;
            const float h2 = hx * hx + hy * hy + hz * hz;
            // Dividing N·H by |H| gives the cosine between the normal and the half vector. A zero
            // H, such as a light exactly opposite the view, makes this value meaningless, and the
            // h2 test on the next line discards it.
            const float h = (nx[i] * hx + ny[i] * hy + nz[i] * hz) / __builtin_sqrtf(h2);
            lit = lit && !(h2 <= 0.0f) && !(h <= 0.0f);
            nh[i] = lit ? h : 1.0f;
            specularScale[i] = lit ? scale : 0.0f;
        }
    }
    // The power is raised after the first loop, so SpecularPowers can run its square-and-multiply
    // over the whole batch at once.
    if (!Specular) return;
    SpecularPowers(l, nh, n);
    float* specular0 = w.reg[st.r[2] + 6];
    float* specular1 = w.reg[st.r[2] + 7];
    float* specular2 = w.reg[st.r[2] + 8];
    const float ls0 = l.specular[0], ls1 = l.specular[1], ls2 = l.specular[2];
    ZD_INDEPENDENT_ITERATIONS
    for (int i = 0; i < n; ++i) {
        // The specular weight is attenuation times (N·H)^power. Unlit vertices have specularScale
        // 0 and add nothing.
        const float s = specularScale[i] * nh[i];
        specular0[i] += s * ls0;
        specular1[i] += s * ls1;
        specular2[i] += s * ls2;
    }
}

// r[1] (3 rows) = the unit vector from camera-space position r[0] towards the eye (0 at the
// eye).
void ViewVectorStep(ZdVertexWork& w, const ZdVertexStep& st) {
    const float* px = w.reg[st.r[0]];
    const float* py = w.reg[st.r[0] + 1];
    const float* pz = w.reg[st.r[0] + 2];
    float* vx = w.reg[st.r[1]];
    float* vy = w.reg[st.r[1] + 1];
    float* vz = w.reg[st.r[1] + 2];
    ZD_INDEPENDENT_ITERATIONS
    for (int i = 0; i < w.n; ++i) {
        const float x = px[i], y = py[i], z = pz[i];
        float p2 = x * x + y * y + z * z;
        // The reciprocal comes first and the select follows, so the loop has no branch. A vertex
        // at the eye gets an infinite value, which is replaced by 0.
        float inv = 1.0f / __builtin_sqrtf(p2);
        inv = p2 > 0.0f ? inv : 0.0f;
        vx[i] = -x * inv;
        vy[i] = -y * inv;
        vz[i] = -z * inv;
    }
}

// Operands: r[0] the accumulators; r[1] ambient, r[2] diffuse, r[3] specular and r[4] emissive
// colour sources; r[5] and r[6] the outputs.
void LightEndStep(ZdVertexWork& w, const ZdVertexStep& st) {
    const float* ambientAcc[3] = {w.reg[st.r[0]], w.reg[st.r[0] + 1], w.reg[st.r[0] + 2]};
    const float* diffuseAcc[3] = {w.reg[st.r[0] + 3], w.reg[st.r[0] + 4], w.reg[st.r[0] + 5]};
    const float* specularAcc[3] = {w.reg[st.r[0] + 6], w.reg[st.r[0] + 7], w.reg[st.r[0] + 8]};
    for (int c = 0; c < 3; ++c) {
        const float* ca = w.reg[st.r[1] + c];
        const float* cd = w.reg[st.r[2] + c];
        const float* ce = w.reg[st.r[4] + c];
        float* out = w.reg[st.r[5] + c];
        // Each channel is emissive + ambient source × ambient sum + diffuse source × diffuse sum,
        // with no clamping here; e.g. 0.1 + 0.5×0.2 + 1×0.6 = 0.8.
        for (int i = 0; i < w.n; ++i)
            out[i] = ce[i] + ca[i] * ambientAcc[c][i] + cd[i] * diffuseAcc[c][i];
    }
    // Alpha is row 3 of the diffuse source, copied unchanged because lighting only touches red,
    // green and blue.
    memcpy(w.reg[st.r[5] + 3], w.reg[st.r[2] + 3], sizeof(float) * w.n);
    // Without a specular output, the specular sums are never read.
    if (st.r[6] == kNoVertexRegister) return;
    for (int c = 0; c < 3; ++c) {
        const float* cs = w.reg[st.r[3] + c];
        float* out = w.reg[st.r[6] + c];
        for (int i = 0; i < w.n; ++i) out[i] = cs[i] * specularAcc[c][i];
    }
}

template <bool LocalViewer> void ReflectionStep(ZdVertexWork& w, const ZdVertexStep& st) {
    const float* px = w.reg[st.r[0]];
    const float* py = w.reg[st.r[0] + 1];
    const float* pz = w.reg[st.r[0] + 2];
    const float* nx = w.reg[st.r[1]];
    const float* ny = w.reg[st.r[1] + 1];
    const float* nz = w.reg[st.r[1] + 2];
    float* rx = w.reg[st.r[2]];
    float* ry = w.reg[st.r[2] + 1];
    float* rz = w.reg[st.r[2] + 2];
    for (int i = 0; i < w.n; ++i) {
        // Without a local viewer every view ray is +z. With one, the ray is the unit vector from
        // the eye at the origin to the vertex, and a vertex at the eye gets a zero ray.
        float ex = 0.0f, ey = 0.0f, ez = 1.0f;
        if (LocalViewer) {
            float p2 = px[i] * px[i] + py[i] * py[i] + pz[i] * pz[i];
            float inv = p2 > 0.0f ? 1.0f / __builtin_sqrtf(p2) : 0.0f;
            ex = px[i] * inv;
            ey = py[i] * inv;
            ez = pz[i] * inv;
        }
        // R = E - 2(E·N)N, which is a true reflection only for a unit-length N. For example, E =
        // (0,0,1) and N = (0,0,-1) give d = -2 and R = (0,0,-1).
        float d = 2.0f * (ex * nx[i] + ey * ny[i] + ez * nz[i]);
        rx[i] = ex - d * nx[i];
        ry[i] = ey - d * ny[i];
        rz[i] = ez - d * nz[i];
    }
}

template <D3DFOGMODE Mode, bool Range> void VertexFogStep(ZdVertexWork& w, const ZdVertexStep& st) {
    const float* px = w.reg[st.r[0]];
    const float* py = w.reg[st.r[0] + 1];
    const float* pz = w.reg[st.r[0] + 2];
    float* out = w.reg[st.r[1]];
    const float start = st.k[0], end = st.k[1], density = st.k[2];
    for (int i = 0; i < w.n; ++i) {
        // Range fog uses the straight-line distance to the eye; otherwise it uses camera-space z.
        // For example, (3, 0, 4) gives 5 with range and 4 without.
        float d = Range ? __builtin_sqrtf(px[i] * px[i] + py[i] * py[i] + pz[i] * pz[i]) : pz[i];
        float f;
        // Linear fog (end - d)/(end - start) is not clamped, so it falls outside 0 to 1 beyond
        // start..end; e.g. start 10, end 110 and d 60 give 0.5. Equal start and end would divide
        // by zero, so a step is used instead: 1 before end, else 0. EXP gives e^(-density·d), and
        // any other mode gives EXP2's e^(-(density·d)²).
        if (Mode == D3DFOG_LINEAR)
            f = end != start ? (end - d) / (end - start) : (d < end ? 1.0f : 0.0f);
        else if (Mode == D3DFOG_EXP)
            f = __builtin_expf(-density * d);
        else
            f = __builtin_expf(-(density * d) * (density * d));
        out[i] = f;
    }
}

void PlaneDistanceStep(ZdVertexWork& w, const ZdVertexStep& st) {
    const float* x = w.reg[st.r[0]];
    const float* y = w.reg[st.r[0] + 1];
    const float* z = w.reg[st.r[0] + 2];
    float* out = w.reg[st.r[1]];
    const float a = st.k[0], b = st.k[1], c = st.k[2], d = st.k[3];
    // The plane (a, b, c, d) is dotted with the point and w = 1. For example, plane (0, 0, 1, -5)
    // and z = 7 give 2, and a point on the plane gives 0.
    for (int i = 0; i < w.n; ++i) out[i] = x[i] * a + y[i] * b + z[i] * c + d;
}

template <D3DLIGHTTYPE Type> ZdVertexOp LightFor(bool specular, bool localViewer) {
    // localViewer matters only for the specular half vector, so without specular it is ignored and
    // no separate instantiation is made.
    if (specular) return localViewer ? LightStep<Type, true, true> : LightStep<Type, true, false>;
    return LightStep<Type, false, false>;
}

ZdVertexOp TransformPointOp(int count) {
    switch (count) {
    case 3:
        return TransformPointStep<3>;
    // Any count other than 3 takes the four-row transform.
    default:
        return TransformPointStep<4>;
    }
}

ZdVertexOp Transform4Op() {
    return Transform4Step;
}

ZdVertexOp TransformVectorOp(bool normalize) {
    return normalize ? TransformVectorStep<true> : TransformVectorStep<false>;
}

ZdVertexOp CopyRowsOp() {
    return CopyRowsStep;
}

ZdVertexOp LightBeginOp() {
    return LightBeginStep;
}

ZdVertexOp LightOp(D3DLIGHTTYPE type, bool specular, bool localViewer) {
    switch (type) {
    case D3DLIGHT_POINT:
        return LightFor<D3DLIGHT_POINT>(specular, localViewer);
    case D3DLIGHT_SPOT:
        return LightFor<D3DLIGHT_SPOT>(specular, localViewer);
    // Any type other than point or spot, directional included, is lit as directional.
    default:
        return LightFor<D3DLIGHT_DIRECTIONAL>(specular, localViewer);
    }
}

ZdVertexOp ViewVectorOp() {
    return ViewVectorStep;
}

ZdVertexOp LightEndOp() {
    return LightEndStep;
}

ZdVertexOp ReflectionOp(bool localViewer) {
    return localViewer ? ReflectionStep<true> : ReflectionStep<false>;
}

ZdVertexOp VertexFogOp(D3DFOGMODE mode, bool range) {
    switch (mode) {
    case D3DFOG_EXP:
        return range ? VertexFogStep<D3DFOG_EXP, true> : VertexFogStep<D3DFOG_EXP, false>;
    case D3DFOG_EXP2:
        return range ? VertexFogStep<D3DFOG_EXP2, true> : VertexFogStep<D3DFOG_EXP2, false>;
    // Any mode other than EXP or EXP2, D3DFOG_NONE included, gets linear fog.
    default:
        return range ? VertexFogStep<D3DFOG_LINEAR, true> : VertexFogStep<D3DFOG_LINEAR, false>;
    }
}

ZdVertexOp PlaneDistanceOp() {
    return PlaneDistanceStep;
}

} // namespace ZD_VERTEX_STEP_KERNELS
