// Terrain texture synthesis.
#include "tools/fellmor/terrain_texture_synthesis.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/math/math_table.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "tools/fellmor/terrain_editor_state.h"

namespace {

// What the random draws are for: the high byte of their keys.
constexpr uint64_t kFractalDraws = 1ull << 56;
constexpr uint64_t kNoiseDraws = 2ull << 56;
constexpr uint64_t kShadowDraws = 3ull << 56;
// Draws one cell's displacement takes at most (five per square, M x M squares at most).
constexpr int kDrawBitsPerCell = 24;
// Ray steps of one shadow ray.
constexpr int kRaySteps = 40;

// The weights of the light map's smoothing.
constexpr float kSmoothingWeights[9] = {0.05f, 0.15f, 0.05f, 0.15f, 0.2f,
                                        0.15f, 0.05f, 0.15f, 0.05f};

struct SquareStores {
    // Stores to these columns are left to the neighbouring cell that writes them later (-1: none
    // left out).
    int skipColumnA, skipColumnB;
    uint64_t key; // the cell's first draw
    int draws;    // draws taken so far
};

int Random(SquareStores& stores) {
    const TEXGEN_RANDOM& random = terrainEditor.generator.random;
    return (int)(random.draw(random.seed, stores.key + (uint64_t)stores.draws++) & 0x7FFF);
}

float& Height(int R, int C) {
    return terrainEditor.generator
        .heights[(size_t)R * (size_t)terrainEditor.generator.outputSize + (size_t)C];
}

void Store(const SquareStores& stores, int R, int C, float value) {
    const int N = terrainEditor.generator.outputSize;
    if (R < 0 || R >= N || C < 0 || C >= N) return;
    if (C == stores.skipColumnA || C == stores.skipColumnB) return;
    Height(R, C) = value < 0 ? 0 : value;
}

void ExpandSquare(SquareStores& stores, int R0, int C0, int s) {
    const int N = terrainEditor.generator.outputSize;
    const int h = s / 2;
    const int n = s * 256;
    const float e = InterpolateSourceHeight(R0, C0);
    const float g = InterpolateSourceHeight(R0 + s, C0);
    const float m = InterpolateSourceHeight(R0, C0 + s);
    const float o = InterpolateSourceHeight(R0 + s, C0 + s);
    const float top = (e + g) / 2 + (float)(Random(stores) % n - h * 256);
    Store(stores, R0 + h, C0, top);
    const float left = (e + m) / 2 + (float)(Random(stores) % n - h * 256);
    Store(stores, R0, C0 + h, left);
    const float right = (g + o) / 2 + (float)(Random(stores) % n - h * 256);
    Store(stores, (R0 + s) % N, C0 + h, right);
    const float centre = (right + left) / 2 + (float)(Random(stores) % n - h * 256);
    Store(stores, R0 + h, C0 + h, centre);
    const float bottom = (m + o) / 2 + (float)(Random(stores) % n - h * 256);
    Store(stores, R0 + h, (C0 + s) % N, bottom);
    if (s > 2) {
        ExpandSquare(stores, R0, C0, h);
        ExpandSquare(stores, R0 + h, C0, h);
        ExpandSquare(stores, R0, C0 + h, h);
        ExpandSquare(stores, R0 + h, C0 + h, h);
    }
}

// The first draw of the cell whose corner is (R0, C0).
uint64_t CellKey(int R0, int C0) {
    const int M = terrainEditor.generator.multiplier;
    const uint64_t cell =
        (uint64_t)(C0 / M) * (uint64_t)terrainEditor.generator.sourceHeight + (uint64_t)(R0 / M);
    return kFractalDraws + (cell << kDrawBitsPerCell);
}

// Runs work(index) for every index in [0, count) on the generator's worker threads; the calling
// thread reports the progress meanwhile: `before` + units done, of `phase` units (count when 0),
// for a phase that runs in more than one loop.
void RunInParallel(int count, const std::function<void(int index)>& work, int before = 0,
                   int phase = 0) {
    if (phase <= 0) phase = count;
    std::atomic<int> next{0}, done{0};
    const int threads = terrainEditor.generator.threads > 0
                            ? std::min(terrainEditor.generator.threads, 256)
                            : ZdHardwareThreads();
    std::vector<std::thread> workers;
    for (int t = 0; t < std::min(threads, count); ++t)
        workers.emplace_back([&] {
            for (int i; (i = next.fetch_add(1)) < count;) {
                work(i);
                done.fetch_add(1, std::memory_order_release);
            }
        });
    const TEXGEN_PROGRESS& progress = terrainEditor.generator.progress;
    int reported = -1;
    while (done.load(std::memory_order_acquire) < count) {
        const int now = done.load(std::memory_order_acquire);
        if (progress.step && now != reported) progress.step(progress.context, before + now, phase);
        reported = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(progress.step ? 15 : 2));
    }
    for (std::thread& worker : workers) worker.join();
    if (progress.step) progress.step(progress.context, before + count, phase);
}

void Status(const char* text) {
    const TEXGEN_PROGRESS& progress = terrainEditor.generator.progress;
    if (progress.status) progress.status(progress.context, text);
}

void* AllocateGrid(size_t bytes, const char* message) {
    void* grid = ZD_MALLOC(bytes);
    if (!grid) ZD_FatalError(message, " ");
    return grid;
}

uint8_t ClampChannel(long value) {
    return (uint8_t)std::clamp(value, 0L, 255L);
}

// The texel of a tiled texture for pixel (R, C): column R, row C, wrapped into the texture.
const uint8_t* TiledTexel(const uint8_t* pixels, int width, int height, int R, int C) {
    return pixels + ((size_t)(C % height) * (size_t)width + (size_t)(R % width)) * 4;
}

bool RangeReady(const TEXTURE_RANGE& range) {
    return range.enabled && range.pixels && range.width > 0 && range.height > 0;
}

// The colour of pixel (R, C) with height z.
uint32_t PixelColour(const TEXTURE_RANGE* ranges, int R, int C, float z) {
    const int k = TerrainRangeOf(ranges, z);
    const TEXTURE_RANGE& range = ranges[k];
    const TEXTURE_RANGE& next =
        k + 1 < LEVEL_TEXTURE_RANGES && RangeReady(ranges[k + 1]) ? ranges[k + 1] : range;
    const float span = range.upperHeight - range.lowerHeight;
    const float t = span > 0 ? std::clamp((z - range.lowerHeight) / span, 0.0f, 1.0f) : 0.0f;
    const uint8_t* own = TiledTexel(range.pixels, range.width, range.height, R, C);
    const uint8_t* other = TiledTexel(next.pixels, next.width, next.height, R, C);
    float colour[3];
    for (int i = 0; i < 3; ++i) colour[i] = std::trunc((1 - t) * own[i] + t * other[i]);
    if (range.slopeEnable && range.slopePixels && range.slopeWidth > 0 && range.slopeHeight > 0) {
        const float F = SlopeFactor(R, C);
        if (F > range.slopeThreshold) {
            const uint8_t* slope =
                TiledTexel(range.slopePixels, range.slopeWidth, range.slopeHeight, R, C);
            for (int i = 0; i < 3; ++i) colour[i] = std::trunc(F * slope[i] + (1 - F) * colour[i]);
        }
    }
    return (uint32_t)ClampChannel((long)colour[0]) | (uint32_t)ClampChannel((long)colour[1]) << 8 |
           (uint32_t)ClampChannel((long)colour[2]) << 16;
}

int NoiseAmount() {
    return std::clamp(terrainEditor.generator.noise, 0, 255);
}

// rand mod noise for a draw, 0 without noise.
int NoiseOffset(uint64_t key) {
    const int noise = NoiseAmount();
    if (noise <= 0) return 0;
    const TEXGEN_RANDOM& random = terrainEditor.generator.random;
    return (int)(random.draw(random.seed, key) & 0x7FFF) % noise;
}

// A mark of a ray on a pixel: the later ray (and the later step of a ray) wins, as when the rays
// are cast one after another. 0 is no mark.
uint32_t MarkStamp(uint32_t ray, int step, bool stop) {
    return ((ray * 64u + (uint32_t)step) << 1 | (stop ? 1u : 0u)) + 1u;
}

void Mark(uint32_t* stamps, size_t pixel, uint32_t stamp) {
    std::atomic_ref<uint32_t> slot(stamps[pixel]);
    uint32_t seen = slot.load(std::memory_order_relaxed);
    while (seen < stamp && !slot.compare_exchange_weak(seen, stamp, std::memory_order_relaxed)) {
    }
}

int Wrap(long value, int N) {
    const long wrapped = value % N;
    return (int)(wrapped < 0 ? wrapped + N : wrapped);
}

// Casts the shadow ray of pixel (R, C).
void CastRay(uint32_t* stamps, int R, int C, float dR, float dz, float dC) {
    const int N = terrainEditor.generator.outputSize;
    const uint32_t ray = (uint32_t)R * (uint32_t)N + (uint32_t)C;
    float r = (float)R, c = (float)C;
    float rayHeight = Height(R, C);
    bool marked = false, stopped = false;
    size_t last = 0;
    int step = 0;
    for (step = 0; step < kRaySteps; ++step) {
        r += dR;
        c += dC;
        rayHeight -= dz;
        // Rays of small maps can run more than once round: they wrap as often as needed.
        const int rr = Wrap(std::lround(r), N), cc = Wrap(std::lround(c), N);
        last = (size_t)rr * (size_t)N + (size_t)cc;
        if (terrainEditor.generator.heights[last] >= rayHeight) {
            stopped = true;
            break;
        }
        Mark(stamps, last, MarkStamp(ray, step, false));
        marked = true;
    }
    if (stopped && marked) Mark(stamps, last, MarkStamp(ray, step, true));
}

} // namespace

uint32_t MixedRandomDraw(uint64_t seed, uint64_t key) {
    uint64_t z = seed * 0x9E3779B97F4A7C15ull + key;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return (uint32_t)(z >> 49);
}

void ResetTerrainGeneratorSettings() {
    const TERRAIN_GENERATOR start;
    TERRAIN_GENERATOR& g = terrainEditor.generator;
    memcpy(g.sun, start.sun, sizeof g.sun);
    g.noise = start.noise;
    g.shadows = start.shadows;
    g.threads = start.threads;
    g.random = start.random;
    g.progress = start.progress;
}

void FreeTerrainGeneratorGrids() {
    if (terrainEditor.generator.heights) ZD_FREE(terrainEditor.generator.heights);
    if (terrainEditor.generator.colours) ZD_FREE(terrainEditor.generator.colours);
    terrainEditor.generator.heights = nullptr;
    terrainEditor.generator.heightsSide = 0;
    terrainEditor.generator.colours = nullptr;
}

float InterpolateSourceHeight(int R, int C) {
    const TERRAIN_GENERATOR& g = terrainEditor.generator;
    const int M = g.multiplier, W = g.sourceWidth, H = g.sourceHeight;
    const int r = R / M, c = C / M, fr = R % M, fc = C % M;
    auto S = [&](int i, int j) {
        i %= H;
        j %= W;
        return 256.0f * (float)g.source[((size_t)i * (size_t)W + (size_t)j) * 4];
    };
    const float A = S(r, c), D = S(r + 1, c + 1);
    if (fr < fc) {
        const float B = S(r, c + 1);
        return A + (B - A) * (float)fc / (float)M + (D - B) * (float)fr / (float)M;
    }
    const float B = S(r + 1, c);
    return A + (B - A) * (float)fr / (float)M + (D - B) * (float)fc / (float)M;
}

void ExpandFractalSquare(int R0, int C0, int size) {
    SquareStores stores = {-1, -1, CellKey(R0, C0), 0};
    ExpandSquare(stores, R0, C0, size);
}

int GenerateHeightData() {
    TERRAIN_GENERATOR& g = terrainEditor.generator;
    const int M = g.multiplier;
    const long N = (long)g.sourceWidth * M;
    if (!g.source || g.sourceWidth != g.sourceHeight || M < 1 || (M & (M - 1)) != 0 || N < 2 ||
        N > 4096)
        return 0;
    g.outputSize = (int)N;
    if (zdSettings.verbose) ZD_Log("tg1\n");
    // The grid of the last run serves again when it has the size: every pixel is written anew.
    if (!g.heights || g.heightsSide != N) {
        FreeTerrainGeneratorGrids();
        g.heights = (float*)AllocateGrid(sizeof(float) * (size_t)N * (size_t)N,
                                         "Cannot allocate height data");
        g.heightsSide = (int32_t)N;
    }
    Status("Generating Height Data");
    const int cells = g.sourceWidth;
    RunInParallel(cells, [&](int i) {
        for (int j = 0; j < cells; ++j)
            Height(i * M, j * M) = InterpolateSourceHeight(i * M, j * M);
    });
    if (M > 1) {
        if (zdSettings.verbose) ZD_Log("tg2\n");
        Status("Fractal Expansion");
        // One column of cells a task, its cells in order. Neighbouring columns of cells both
        // store on the pixel column between them, and the one run later keeps its values: the
        // right-hand column's, and round the edge of the map the last column's on column 0. So
        // each task leaves out the stores the other would overwrite, and the result is that of
        // the columns run one after another, whatever the threads.
        RunInParallel(cells, [&](int column) {
            const int C0 = column * M;
            SquareStores stores = {C0 == 0 ? 0 : -1, C0 + M < (int)N ? C0 + M : -1, 0, 0};
            for (int R0 = 0; R0 < (int)N; R0 += M) {
                stores.key = CellKey(R0, C0);
                stores.draws = 0;
                ExpandSquare(stores, R0, C0, M);
            }
        });
        if (zdSettings.verbose)
            for (int C0 = 0; C0 < (int)N; C0 += M) ZD_Log("tg2 y=%f h=%i\n", (double)C0, M);
    }
    if (zdSettings.verbose) ZD_Log("tg3\n");
    ++g.random.seed;
    return 1;
}

float SlopeFactor(int R, int C) {
    const int last = terrainEditor.generator.outputSize - 1;
    const float here = Height(R, C);
    const float a = (here - Height(std::min(R + 1, last), C)) / 256;
    const float b = (here - Height(R, std::min(C + 1, last))) / 256;
    ZD_VECTOR u = {1, a, 0}, v = {0, b, 1}, n;
    zdMath.ZD_Normalize(&u);
    zdMath.ZD_Normalize(&v);
    zdMath.ZD_VectorCross(&n, &u, &v);
    return 1 - std::fabs(n.y);
}

int TerrainRangeOf(const TEXTURE_RANGE* ranges, float z) {
    int nearest = -1;
    float nearestDistance = 0;
    for (int k = 0; k < LEVEL_TEXTURE_RANGES; ++k) {
        const TEXTURE_RANGE& range = ranges[k];
        if (!range.enabled) continue;
        if (range.lowerHeight <= z && z <= range.upperHeight) return k;
        const float distance =
            std::min(std::fabs(z - range.lowerHeight), std::fabs(z - range.upperHeight));
        if (nearest < 0 || distance < nearestDistance) {
            nearest = k;
            nearestDistance = distance;
        }
    }
    return nearest;
}

int GenerateTerrainTexture() {
    TERRAIN_GENERATOR& g = terrainEditor.generator;
    const TEXTURE_RANGE* ranges = levelSettings.ranges;
    if (!g.heights) return 0;
    for (int k = 0; k < LEVEL_TEXTURE_RANGES; ++k)
        if (ranges[k].enabled && !RangeReady(ranges[k])) return 0;
    if (TerrainRangeOf(ranges, 0) < 0) return 0;
    const int N = g.outputSize;
    const size_t bytes = sizeof(uint32_t) * (size_t)N * (size_t)N;
    if (zdSettings.verbose) ZD_Log("gt1 %i %i %i\n", N, N, (int)bytes);
    if (g.colours) ZD_FREE(g.colours);
    g.colours = (uint32_t*)AllocateGrid(bytes, "Cannot allocate texture data");
    if (zdSettings.verbose) ZD_Log("gt2\n");
    Status("Generating Texture");
    RunInParallel(N, [&](int R) {
        for (int C = 0; C < N; ++C)
            g.colours[(size_t)R * N + C] = PixelColour(ranges, R, C, Height(R, C));
    });
    if (g.shadows) ApplyTerrainShadows();
    if (zdSettings.verbose) ZD_Log("gt3\n");
    return 1;
}

void SmoothLightMap(const float weights[9], const float* light, float* result) {
    const int N = terrainEditor.generator.outputSize;
    // Neighbours are held within 0 .. N - 2: the last row and column are never read.
    auto held = [N](int i) { return std::clamp(i, 0, N - 2); };
    RunInParallel(N, [&](int R) {
        for (int C = 0; C < N; ++C) {
            float sum = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    sum += weights[(dr + 1) * 3 + dc + 1] *
                           light[(size_t)held(R + dr) * N + (size_t)held(C + dc)];
            result[(size_t)R * N + C] = std::min(sum, 256.0f);
        }
    });
}

void ApplyTerrainShadows() {
    TERRAIN_GENERATOR& g = terrainEditor.generator;
    const int N = g.outputSize;
    const size_t pixels = (size_t)N * (size_t)N;
    float* light =
        (float*)AllocateGrid(sizeof(float) * pixels, "Cannot alloc texture data for shadows");
    float* smoothed =
        (float*)AllocateGrid(sizeof(float) * pixels, "Cannot alloc texture data for shadows");
    uint32_t* stamps =
        (uint32_t*)AllocateGrid(sizeof(uint32_t) * pixels, "Cannot alloc texture data for shadows");

    ZD_VECTOR sun = {g.sun[0], g.sun[1], g.sun[2]};
    zdMath.ZD_Normalize(&sun);
    const float dR = sun.x, dz = sun.y * 256, dC = sun.z;

    Status("Adding Noise");
    const int noise = NoiseAmount();
    RunInParallel(N, [&](int R) {
        for (int C = 0; C < N; ++C) {
            const size_t p = (size_t)R * N + C;
            light[p] = (float)(255 - (noise > 0 ? NoiseOffset(kNoiseDraws + p) : 0));
        }
    });
    Status("Raytracing shadows");
    RunInParallel(
        N,
        [&](int R) {
            for (int C = 0; C < N; ++C) CastRay(stamps, R, C, dR, dz, dC);
        },
        0, 2 * N);
    // The marks left by the last ray over each pixel, with the noise of that mark.
    RunInParallel(
        N,
        [&](int R) {
            for (int C = 0; C < N; ++C) {
                const size_t p = (size_t)R * N + C;
                if (!stamps[p]) continue;
                const uint32_t stamp = stamps[p] - 1;
                const int base = (stamp & 1) ? 192 : 140;
                light[p] = (float)std::max(0, base - NoiseOffset(kShadowDraws + (stamp >> 1)));
            }
        },
        N, 2 * N);
    Status("Smoothing");
    SmoothLightMap(kSmoothingWeights, light, smoothed);
    Status("Blending texture with shadow data");
    RunInParallel(N, [&](int R) {
        for (int C = 0; C < N; ++C) {
            const size_t p = (size_t)R * N + C;
            const float k = smoothed[p] / 256;
            uint32_t colour = g.colours[p], shaded = 0;
            for (int i = 0; i < 3; ++i)
                shaded |= (uint32_t)ClampChannel(std::lround((float)(colour >> (8 * i) & 0xFF) * k))
                          << (8 * i);
            g.colours[p] = shaded;
        }
    });
    ZD_FREE(stamps);
    ZD_FREE(smoothed);
    ZD_FREE(light);
}
