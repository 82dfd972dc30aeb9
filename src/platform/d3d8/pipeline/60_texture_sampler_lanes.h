// The per-lane parts of texture sampling that the filter steps and the specialised spans
// share, so that both give the same bits: texel indices along an axis and the bilinear filter
// on fixed pairs. Include it inside the namespace of a kernel file, after 52_pixel_lanes.h.

// Keeps a coordinate finite and small enough for integer conversion (NaN becomes the low end).
inline VF BoundCoord(VF u, float limit) {
    return MinF(MaxF(u, SplatF(-limit)), SplatF(limit));
}

// Texel indices along one axis: the two neighbours and the weight of the second (0 .. 255) for
// bilinear filtering, or the nearest texel (in i0) for point sampling. -1 selects the border
// colour.
template <ZdAddress A, bool Linear>
[[gnu::always_inline]] inline void AxisIndices(VF u, VI size, bool pow2, VI& i0, VI& i1,
                                               VI& weight) {
    const VF sf = ToFloat(size);
    VF t;
    if constexpr (A == ZD_ADDRESS_WRAP) {
        const VF uu = BoundCoord(u, 1048576.0f);
        t = (uu - ToFloat(FloorToIntV(uu))) * sf;
    } else if constexpr (A == ZD_ADDRESS_MIRROR) {
        const VF uu = BoundCoord(u, 1048576.0f);
        VF m = uu - 2.0f * ToFloat(FloorToIntV(uu * 0.5f));
        m = Select(m > 1.0f, 2.0f - m, m);
        t = m * sf;
    } else {
        t = BoundCoord(u, 4.0f) * sf;
    }
    VI k0;
    if (Linear) {
        // The texel grid in 1/256 steps: the floor of the scaled value is the first texel in
        // its high bits and the weight of the second in its low 8 (scaling by 256 is exact).
        const VI fixed = FloorToIntV((t - 0.5f) * 256.0f);
        k0 = fixed >> 8;
        weight = fixed & 255;
    } else {
        k0 = FloorToIntV(t);
    }
    VI k1 = k0 + 1;
    if (A == ZD_ADDRESS_WRAP && pow2) {
        // k0 lies in -1 .. size and k1 in 0 .. size + 1: a mask wraps both.
        k0 &= size - 1;
        k1 &= size - 1;
    } else if constexpr (A == ZD_ADDRESS_WRAP) {
        k0 = Select(k0 < 0, k0 + size, k0);
        k0 = Select(k0 >= size, k0 - size, k0);
        k1 = Select(k1 >= size, k1 - size, k1);
    } else if constexpr (A == ZD_ADDRESS_BORDER) {
        k0 = Select((k0 < 0) | (k0 >= size), SplatI(-1), k0);
        k1 = Select((k1 < 0) | (k1 >= size), SplatI(-1), k1);
    } else {
        const VI last = size - 1;
        k0 = Select(k0 < 0, VI{}, Select(k0 < size, k0, last));
        k1 = Select(k1 < 0, VI{}, Select(k1 < size, k1, last));
    }
    i0 = k0;
    if (Linear) i1 = k1;
}

// The rows of a bilinear filter along x, two channels at a time in 16-bit halves (blue and red,
// green and alpha): c0 x 256 + (c1 - c0) x w is c0 (256 - w) + c1 w, at most 255 x 256, so the
// halves' wrap-around arithmetic gives it exactly. fx is the weight of the second texel, 0..255.
[[gnu::always_inline]] inline void BilinearRows(VU t00, VU t10, VU t01, VU t11, VI fx, VU& topBR,
                                                VU& topGA, VU& botBR, VU& botGA) {
    const VU low = SplatU(0x00ff00ffu);
    const VH wx = (VH)(fx | (fx << 16));
    auto lerp = [&](VU a, VU b) { return (VU)(((VH)a << 8) + ((VH)b - (VH)a) * wx); };
    topBR = lerp(t00 & low, t10 & low);
    topGA = lerp((t00 >> 8) & low, (t10 >> 8) & low);
    botBR = lerp(t01 & low, t11 & low);
    botGA = lerp((t01 >> 8) & low, (t11 >> 8) & low);
}

// The bilinear filter of four texels as fixed pairs: along y in 16-bit halves too, within a
// 256th of a step of the exact sum. fx and fy are the weights of the second column and row.
[[gnu::always_inline]] inline void BilinearFixed(VU t00, VU t10, VU t01, VU t11, VI fx, VI fy,
                                                 VU& blueRed, VU& greenAlpha) {
    VU topBR, topGA, botBR, botGA;
    BilinearRows(t00, t10, t01, t11, fx, topBR, topGA, botBR, botGA);
    // The weight of the bottom row in 1/65536 steps (below one), in both halves.
    const VU wy = ((VU)fy << 8) | ((VU)fy << 24);
    blueRed = (VU)LerpFixed((VH)topBR, (VH)botBR, (VH)wy);
    greenAlpha = (VU)LerpFixed((VH)topGA, (VH)botGA, (VH)wy);
}
