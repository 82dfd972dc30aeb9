// Lanes of the pixel steps: vectors of kLanes pixels, 8 where the file that includes this is
// compiled for AVX2 and 4 with SSE2 alone. Every operation works lane by lane with the rounding
// of its scalar form (no fused multiply-add), so both widths give the same bits. Include it
// inside the namespace of a kernel file, after <cstdint> and <immintrin.h>: nothing here may be
// shared between the two builds.

#if defined(__AVX2__)
constexpr int kLanes = 8;
#else
constexpr int kLanes = 4;
#endif

typedef float VF __attribute__((vector_size(4 * kLanes)));
typedef int32_t VI __attribute__((vector_size(4 * kLanes)));
typedef uint32_t VU __attribute__((vector_size(4 * kLanes)));
typedef uint16_t VH __attribute__((vector_size(4 * kLanes))); // two 16-bit halves per lane
typedef uint16_t VS __attribute__((vector_size(2 * kLanes))); // one 16-bit value per lane
typedef double VD __attribute__((vector_size(8 * kLanes)));
typedef int64_t VL __attribute__((vector_size(8 * kLanes)));

#if defined(__AVX2__)
constexpr VI kIota = {0, 1, 2, 3, 4, 5, 6, 7};
#else
constexpr VI kIota = {0, 1, 2, 3};
#endif
constexpr int kAllLanes = (1 << kLanes) - 1;

template <typename V, typename T> inline V Load(const T* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <typename V, typename T> inline void Store(T* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

inline VF SplatF(float f) {
    return VF{} + f;
}

inline VI SplatI(int32_t i) {
    return VI{} + i;
}

inline VU SplatU(uint32_t u) {
    return VU{} + u;
}

inline VF ToFloat(VI v) {
    return __builtin_convertvector(v, VF);
}

// Truncation towards zero, as a scalar (int) cast.
inline VI Truncate(VF v) {
    return __builtin_convertvector(v, VI);
}

// Lanes where the mask is set take a, the others b.
inline VF Select(VI mask, VF a, VF b) {
    return (VF)((mask & (VI)a) | (~mask & (VI)b));
}

inline VI Select(VI mask, VI a, VI b) {
    return (mask & a) | (~mask & b);
}

// a < b ? a : b, lane by lane (b where either is NaN).
inline VF MinF(VF a, VF b) {
#if defined(__AVX2__)
    return (VF)_mm256_min_ps((__m256)a, (__m256)b);
#else
    return (VF)_mm_min_ps((__m128)a, (__m128)b);
#endif
}

// a > b ? a : b, lane by lane (b where either is NaN).
inline VF MaxF(VF a, VF b) {
#if defined(__AVX2__)
    return (VF)_mm256_max_ps((__m256)a, (__m256)b);
#else
    return (VF)_mm_max_ps((__m128)a, (__m128)b);
#endif
}

// Clamps to 0 .. 1; NaN becomes 1 (as the scalar Sat).
inline VF SatV(VF x) {
    return MaxF(MinF(x, SplatF(1.0f)), SplatF(0.0f));
}

// floor() as an integer for values well inside the int range.
inline VI FloorToIntV(VF f) {
    VI i = Truncate(f);
    return i + (f < ToFloat(i)); // a true comparison is -1
}

// A bit per lane whose mask is set.
inline int Bits(VI mask) {
#if defined(__AVX2__)
    return _mm256_movemask_ps((__m256)mask);
#else
    return _mm_movemask_ps((__m128)mask);
#endif
}

// base[index] per lane, loaded lane by lane: faster than the gather instructions on the
// processors measured (where a gather is a sequence of micro-operations).
inline VU GatherU(const uint32_t* base, VI index) {
    VU v;
    for (int i = 0; i < kLanes; ++i) v[i] = base[index[i]];
    return v;
}

inline VF GatherF(const float* base, VI index) {
    VF v;
    for (int i = 0; i < kLanes; ++i) v[i] = base[index[i]];
    return v;
}

// table[index] per lane from a table of `count` entries (16 readable): small tables are
// permuted in registers, larger ones gathered.
inline VF LookupF(const float* table, int count, VI index) {
#if defined(__AVX2__)
    if (count <= 8) return (VF)_mm256_permutevar8x32_ps(_mm256_loadu_ps(table), (__m256i)index);
    if (count <= 16) {
        const VF low = (VF)_mm256_permutevar8x32_ps(_mm256_loadu_ps(table), (__m256i)index);
        const VF high = (VF)_mm256_permutevar8x32_ps(_mm256_loadu_ps(table + 8), (__m256i)index);
        return Select(index > 7, high, low);
    }
    return (VF)_mm256_i32gather_ps(table, (__m256i)index, 4);
#endif
    (void)count;
    return GatherF(table, index);
}

// kLanes bytes widened to lanes.
inline VI LoadBytes(const uint8_t* p) {
#if defined(__AVX2__)
    return (VI)_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
#else
    int32_t b;
    __builtin_memcpy(&b, p, sizeof b);
    __m128i v = _mm_cvtsi32_si128(b);
    v = _mm_unpacklo_epi8(v, _mm_setzero_si128());
    return (VI)_mm_unpacklo_epi16(v, _mm_setzero_si128());
#endif
}

// ---- Fixed-point colour: two channels of a pixel in the 16-bit halves of a 32-bit lane ----
// A channel c in 0..1 is c x 65280 (255 x 256: the 8-bit value with 8 bits below it), so a
// texel's byte b is exactly b x 256 and the 8-bit result of a value v is (v + 128) >> 8. A
// pixel's colour is two such lanes: blue and red (blue low, as in an ARGB word), green and alpha.

constexpr uint32_t kFixedOne = 65280;

// (a x b) / 65536 per 16-bit half, the high half of the product.
inline VH MulHigh(VH a, VH b) {
#if defined(__AVX2__)
    return (VH)_mm256_mulhi_epu16((__m256i)a, (__m256i)b);
#else
    return (VH)_mm_mulhi_epu16((__m128i)a, (__m128i)b);
#endif
}

// a + b per 16-bit half, saturated at 65535.
inline VH AddSaturated(VH a, VH b) {
#if defined(__AVX2__)
    return (VH)_mm256_adds_epu16((__m256i)a, (__m256i)b);
#else
    return (VH)_mm_adds_epu16((__m128i)a, (__m128i)b);
#endif
}

// a - b per 16-bit half, 0 where b is larger.
inline VH SubSaturated(VH a, VH b) {
#if defined(__AVX2__)
    return (VH)_mm256_subs_epu16((__m256i)a, (__m256i)b);
#else
    return (VH)_mm_subs_epu16((__m128i)a, (__m128i)b);
#endif
}

inline VH SplatH(uint16_t h) {
    return (VH)SplatU((uint32_t)h * 0x10001u);
}

// Channels above one come down to one.
inline VH ClampFixed(VH v) {
    return v - SubSaturated(v, SplatH((uint16_t)kFixedOne));
}

// The product of two fixed channels in 0..1: (a b) / 65280, within a 256th of the 8-bit step
// below the exact value (a b / 65536 scaled up by 1 + 1/256).
inline VH MulFixed(VH a, VH b) {
    const VH m = MulHigh(a, b);
    return m + (m >> 8);
}

// a (1 - f) + b f for a fraction f in 0 .. 65535 / 65536 per half (mipmap levels, bilinear rows).
inline VH LerpFixed(VH a, VH b, VH f) {
    return a - MulHigh(a, f) + MulHigh(b, f);
}

// Float channels (0..1, saturated) as fixed, rounded to nearest.
inline VU FixedOf(VF low, VF high) {
    const VU l = (VU)Truncate(SatV(low) * (float)kFixedOne + 0.5f);
    const VU h = (VU)Truncate(SatV(high) * (float)kFixedOne + 0.5f);
    return l | (h << 16);
}

// A fixed pair as float channels 0..1 (exactly: every fixed value divided by 65280).
inline VF LowFloat(VU pair) {
    return ToFloat((VI)(pair & 0xffff)) * (1.0f / (float)kFixedOne);
}
inline VF HighFloat(VU pair) {
    return ToFloat((VI)(pair >> 16)) * (1.0f / (float)kFixedOne);
}

// The 8-bit channels of a pixel from its two fixed pairs: an ARGB word.
inline VU PackFixed(VU blueRed, VU greenAlpha) {
    const VU round = SplatU(0x00800080u);
    return (((blueRed + round) >> 8) & 0x00ff00ffu) | ((greenAlpha + round) & 0xff00ff00u);
}

// An ARGB word's channels as fixed pairs.
inline void UnpackFixed(VU argb, VU& blueRed, VU& greenAlpha) {
    blueRed = (argb & 0x00ff00ffu) << 8;
    greenAlpha = argb & 0xff00ff00u;
}
