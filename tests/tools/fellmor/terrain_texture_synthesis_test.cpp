// Terrain texture synthesis at small sizes against texels worked out by hand: interpolation of
// the source, midpoint displacement, the height ranges and slopes, the shadow rays and their
// smoothing; and the same picture on one thread and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/memory.h"
#include "engine/math/math_table.h"
#include "level/level_state.h"
#include "level/objects/level_settings.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/terrain_texture_synthesis.h"

namespace {

uint32_t Rgb(int r, int g, int b) {
    return (uint32_t)r | (uint32_t)g << 8 | (uint32_t)b << 16;
}

// Random sources for the hand-worked cases.
uint32_t Draw256(uint64_t, uint64_t) {
    return 256;
}
uint32_t Draw0(uint64_t, uint64_t) {
    return 0;
}
uint32_t Draw5(uint64_t, uint64_t) {
    return 5;
}

class TerrainSynthesisTest : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        ZD_InstallMathSet(false);
        ResetLevelState();
        ResetTerrainEditorState();
    }
    void TearDown() override {
        FreeTerrainGeneratorGrids();
        ResetLevelState();
        ResetTerrainEditorState();
        EXPECT_EQ(ZD_MemBlockCount(), 0) << "every grid freed";
        ZD_MemShutdown();
    }
    // A square source of side W from its height bytes (row by row), with multiplier M.
    void Source(std::vector<uint8_t> heights, int W, int M) {
        source.assign(heights.size() * 4, 255);
        for (size_t i = 0; i < heights.size(); ++i) source[i * 4] = heights[i];
        terrainEditor.generator.source = source.data();
        terrainEditor.generator.sourceWidth = terrainEditor.generator.sourceHeight = W;
        terrainEditor.generator.multiplier = M;
        terrainEditor.generator.outputSize = W * M;
    }
    // A range from lower to upper (dialog values) with a texture of these texels (one row).
    void Range(int k, int lower, int upper, std::vector<uint32_t> texels) {
        textures[k] = ToRgba(texels);
        TEXTURE_RANGE& r = levelSettings.ranges[k];
        r.enabled = 1;
        r.lowerHeight = (float)lower * 256;
        r.upperHeight = (float)upper * 256;
        r.pixels = textures[k].data();
        r.width = (int)texels.size();
        r.height = 1;
    }
    void Slope(int k, float threshold, uint32_t texel) {
        slopes[k] = ToRgba({texel});
        TEXTURE_RANGE& r = levelSettings.ranges[k];
        r.slopeEnable = 1;
        r.slopeThreshold = threshold;
        r.slopePixels = slopes[k].data();
        r.slopeWidth = r.slopeHeight = 1;
    }
    static std::vector<uint8_t> ToRgba(const std::vector<uint32_t>& texels) {
        std::vector<uint8_t> rgba;
        for (uint32_t t : texels)
            for (int i = 0; i < 4; ++i) rgba.push_back(i < 3 ? (uint8_t)(t >> (8 * i)) : 255);
        return rgba;
    }
    static float H(int R, int C) {
        return terrainEditor.generator.heights[R * terrainEditor.generator.outputSize + C];
    }
    static uint32_t Colour(int R, int C) {
        return terrainEditor.generator.colours[R * terrainEditor.generator.outputSize + C];
    }
    std::vector<uint8_t> source;
    std::vector<uint8_t> textures[LEVEL_TEXTURE_RANGES], slopes[LEVEL_TEXTURE_RANGES];
};

TEST_F(TerrainSynthesisTest, SourceHeightsAreInterpolatedAcrossEachCellsDiagonal) {
    // Source 10 20 / 30 40, four pixels a cell; rows and columns past the end read the first.
    Source({10, 20, 30, 40}, 2, 4);
    struct Case {
        int R, C;
        float height;
    } cases[] = {
        {0, 0, 2560}, {0, 4, 5120}, {4, 0, 7680}, {4, 4, 10240}, // the corners
        {1, 2, 5120},                                            // above the diagonal
        {2, 1, 5760},                                            // below it
        {2, 2, 6400},                                            // on it
        {7, 6, 5120},                                            // wrapping both ways
        {8, 8, 2560},                                            // one whole map round
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(InterpolateSourceHeight(c.R, c.C), c.height) << c.R << ", " << c.C;
}

TEST_F(TerrainSynthesisTest, AMultiplierOfOneKeepsTheSourceExactly) {
    std::vector<uint8_t> bytes(16);
    for (int i = 0; i < 16; ++i) bytes[i] = (uint8_t)(i * 17);
    Source(bytes, 4, 1);
    ASSERT_EQ(GenerateHeightData(), 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(H(i / 4, i % 4), 256.0f * bytes[i]) << i;
}

TEST_F(TerrainSynthesisTest, MidpointsWithoutDisplacementAreTheAveragesOfTheCorners) {
    // Draws of 256 give offsets of 0 for cells of 2 pixels (256 mod 512 - 256).
    Source({0, 2, 4, 8}, 2, 2);
    terrainEditor.generator.random.draw = Draw256;
    terrainEditor.generator.threads = 3;
    ASSERT_EQ(GenerateHeightData(), 1);
    const float expected[4][4] = {
        {0, 256, 512, 256}, {512, 896, 1280, 896}, {1024, 1536, 2048, 1536}, {512, 896, 1280, 896}};
    for (int R = 0; R < 4; ++R)
        for (int C = 0; C < 4; ++C) EXPECT_EQ(H(R, C), expected[R][C]) << R << ", " << C;
}

TEST_F(TerrainSynthesisTest, DisplacedHeightsBelowZeroAreRaisedToZero) {
    // Draws of 0 lower every midpoint by 256; the centre takes the unraised sides.
    Source({0, 2, 4, 8}, 2, 2);
    terrainEditor.generator.random.draw = Draw0;
    ASSERT_EQ(GenerateHeightData(), 1);
    EXPECT_EQ(H(0, 1), 0.0f);   // 256 - 256
    EXPECT_EQ(H(1, 0), 256.0f); // 512 - 256
    EXPECT_EQ(H(1, 1), 384.0f); // (1280 + 0) / 2 - 256
    EXPECT_EQ(H(0, 0), 0.0f);   // corners keep the source
    EXPECT_EQ(H(2, 2), 2048.0f);
}

TEST_F(TerrainSynthesisTest, TheDisplacementIsThatOfTheCellsRunOneAfterAnother) {
    std::vector<uint8_t> bytes(16);
    for (int i = 0; i < 16; ++i) bytes[i] = (uint8_t)((i * 71) % 256);
    Source(bytes, 4, 8);
    terrainEditor.generator.random.seed = 77;
    terrainEditor.generator.threads = 4;
    ASSERT_EQ(GenerateHeightData(), 1);
    const std::vector<float> threaded(terrainEditor.generator.heights,
                                      terrainEditor.generator.heights + 32 * 32);
    // The cells expanded one by one, columns of cells outer, with the same draws.
    terrainEditor.generator.random.seed = 77;
    for (int C0 = 0; C0 < 32; C0 += 8)
        for (int R0 = 0; R0 < 32; R0 += 8) ExpandFractalSquare(R0, C0, 8);
    for (int i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(terrainEditor.generator.heights[i], threaded[i]) << i / 32 << ", " << i % 32;
}

TEST_F(TerrainSynthesisTest, SourcesTheGeneratorCannotEnlargeAreRefused) {
    struct Case {
        int W, H, M;
    } cases[] = {{2, 4, 2}, {4, 4, 3}, {4, 4, 0}, {1, 1, 1}, {2048, 2048, 4}};
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (const Case& c : cases) {
        terrainEditor.generator.source = pixels.data();
        terrainEditor.generator.sourceWidth = c.W;
        terrainEditor.generator.sourceHeight = c.H;
        terrainEditor.generator.multiplier = c.M;
        EXPECT_EQ(GenerateHeightData(), 0) << c.W << "x" << c.H << " x" << c.M;
        EXPECT_EQ(terrainEditor.generator.heights, nullptr);
    }
}

TEST_F(TerrainSynthesisTest, TheRangeOfAHeight) {
    Range(0, 0, 99, {0});
    Range(1, 100, 199, {0});
    Range(2, 200, 255, {0});
    Range(5, 10, 20, {0});
    levelSettings.ranges[5].enabled = 0;
    struct Case {
        float z;
        int range;
    } cases[] = {
        {0, 0},         {99 * 256, 0},  {99 * 256 + 1, 0},             // between ranges: the nearer
        {100 * 256, 1}, {200 * 256, 2}, {255 * 256, 2},    {70000, 2}, // above every range
        {15 * 256, 0}, // a disabled range holds nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerrainRangeOf(levelSettings.ranges, c.z), c.range) << c.z;
    levelSettings.ranges[0].enabled = 0;
    levelSettings.ranges[1].enabled = 0;
    levelSettings.ranges[2].enabled = 0;
    EXPECT_EQ(TerrainRangeOf(levelSettings.ranges, 0), -1);
}

TEST_F(TerrainSynthesisTest, PixelsBlendTheirRangeWithTheNextOne) {
    // Flat 2 x 2 cells of one height each, no shadows.
    Range(0, 0, 99, {Rgb(200, 0, 0)});
    Range(1, 100, 199, {Rgb(0, 200, 0)});
    Range(2, 200, 255, {Rgb(0, 0, 200)});
    Range(4, 30, 30, {Rgb(7, 7, 7)});
    terrainEditor.generator.shadows = 0;
    struct Case {
        uint8_t height;
        uint32_t colour;
    } cases[] = {
        {0, Rgb(200, 0, 0)},                           // the bottom of range 1
        {50, Rgb(98, 101, 0)},                         // t = 50 / 99
        {99, Rgb(0, 200, 0)},                          // the upper bound: all of the next range
        {150, Rgb(0, 98, 101)}, {255, Rgb(0, 0, 200)}, // the last enabled range blends with itself
    };
    for (const Case& c : cases) {
        Source({c.height, c.height, c.height, c.height}, 2, 1);
        ASSERT_EQ(GenerateHeightData(), 1);
        ASSERT_EQ(GenerateTerrainTexture(), 1);
        EXPECT_EQ(Colour(1, 1), c.colour) << (int)c.height;
    }
    // Equal bounds give t = 0: without range 1, 30 falls in range 5 (30..30), whose next range
    // is disabled.
    levelSettings.ranges[0].enabled = 0;
    Source({30, 30, 30, 30}, 2, 1);
    ASSERT_EQ(GenerateHeightData(), 1);
    ASSERT_EQ(GenerateTerrainTexture(), 1);
    EXPECT_EQ(Colour(0, 0), Rgb(7, 7, 7));
}

TEST_F(TerrainSynthesisTest, TexturesTileWithTheirColumnsAlongRowsOfTheOutput) {
    Range(0, 0, 255, {Rgb(10, 10, 10), Rgb(20, 20, 20)});
    terrainEditor.generator.shadows = 0;
    Source(std::vector<uint8_t>(16, 0), 4, 1);
    ASSERT_EQ(GenerateHeightData(), 1);
    ASSERT_EQ(GenerateTerrainTexture(), 1);
    for (int R = 0; R < 4; ++R)
        for (int C = 0; C < 4; ++C)
            EXPECT_EQ(Colour(R, C), R % 2 ? Rgb(20, 20, 20) : Rgb(10, 10, 10)) << R << ", " << C;
}

TEST_F(TerrainSynthesisTest, SteepGroundTakesTheSlopeTexture) {
    // Pixel (0, 0) is 0 and (1, 0) 256: a = -1, b = 0, F = 1 - 1 / sqrt(2). The range ends at
    // 256, so both heights take its texture whole (t = 0 and 1, the next range disabled).
    Source({0, 0, 1, 1}, 2, 1);
    Range(0, 0, 1, {Rgb(200, 200, 200)});
    terrainEditor.generator.shadows = 0;
    Slope(0, 0.2f, Rgb(255, 0, 0));
    ASSERT_EQ(GenerateHeightData(), 1);
    EXPECT_NEAR(SlopeFactor(0, 0), 1 - std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(SlopeFactor(1, 1), 0.0f); // the last row and column compare with themselves
    ASSERT_EQ(GenerateTerrainTexture(), 1);
    EXPECT_EQ(Colour(0, 0), Rgb(216, 141, 141));
    EXPECT_EQ(Colour(1, 0), Rgb(200, 200, 200)); // flat: no slope texture
    // Above the threshold only.
    levelSettings.ranges[0].slopeThreshold = 0.3f;
    ASSERT_EQ(GenerateTerrainTexture(), 1);
    EXPECT_EQ(Colour(0, 0), Rgb(200, 200, 200));
}

TEST_F(TerrainSynthesisTest, RangesWithoutTexturesAreRefused) {
    Source({0, 0, 0, 0}, 2, 1);
    ASSERT_EQ(GenerateHeightData(), 1);
    EXPECT_EQ(GenerateTerrainTexture(), 0); // none enabled
    Range(0, 0, 255, {Rgb(1, 2, 3)});
    levelSettings.ranges[3].enabled = 1; // enabled without a texture
    EXPECT_EQ(GenerateTerrainTexture(), 0);
    EXPECT_EQ(terrainEditor.generator.colours, nullptr);
}

TEST_F(TerrainSynthesisTest, ATallPixelShadowsTheRowsBehindItAwayFromTheSun) {
    // An 8 x 8 flat map with one tall pixel at (2, 2); the sun along +R without height, so its
    // ray runs round the map over column 2 and stops on the pixel itself.
    std::vector<uint8_t> bytes(64, 0);
    bytes[2 * 8 + 2] = 255;
    Source(bytes, 8, 1);
    Range(0, 0, 255, {Rgb(200, 100, 0)});
    terrainEditor.generator.sun[0] = 1;
    terrainEditor.generator.sun[1] = 0;
    terrainEditor.generator.sun[2] = 0;
    terrainEditor.generator.noise = 0;
    ASSERT_EQ(GenerateHeightData(), 1);
    ASSERT_EQ(GenerateTerrainTexture(), 1);
    struct Case {
        int R, C;
        float light; // smoothed
    } cases[] = {
        {5, 5, 255},                   // lit all round
        {5, 2, 140 * 0.5 + 255 * 0.5}, // a shadowed column
        {5, 3, 140 * 0.25 + 255 * 0.75},
        {2, 2, 192 * 0.2 + 140 * 0.3 + 255 * 0.5}, // where the ray stopped
        {7, 7, 255},                               // reads row and column 6
    };
    for (const Case& c : cases) {
        const uint32_t expected =
            Rgb((int)std::lround(200 * c.light / 256), (int)std::lround(100 * c.light / 256), 0);
        EXPECT_EQ(Colour(c.R, c.C), expected) << c.R << ", " << c.C;
    }
}

TEST_F(TerrainSynthesisTest, FlatGroundCastsNoShadowAndShowsOnlyTheNoise) {
    Source(std::vector<uint8_t>(16, 40), 4, 1);
    Range(0, 0, 40, {Rgb(100, 100, 100)});
    terrainEditor.generator.random.draw = Draw5;
    struct Case {
        int noise;
        int light;
    } cases[] = {{0, 255}, {3, 253}, {64, 250}, {1000, 250}, {-4, 255}};
    for (const Case& c : cases) {
        terrainEditor.generator.noise = c.noise;
        ASSERT_EQ(GenerateHeightData(), 1);
        ASSERT_EQ(GenerateTerrainTexture(), 1);
        const int v = (int)std::lround(100.0 * c.light / 256);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(terrainEditor.generator.colours[i], Rgb(v, v, v)) << c.noise << " at " << i;
    }
}

TEST_F(TerrainSynthesisTest, TheSmoothingHoldsNeighboursWithinAllButTheLastRowAndColumn) {
    terrainEditor.generator.outputSize = 4;
    const float weights[9] = {0, 0, 0, 0, 0, 0, 0, 0, 1}; // the lower right neighbour alone
    std::vector<float> light(16), result(16);
    for (int i = 0; i < 16; ++i) light[i] = (float)i * 10;
    light[2 * 4 + 2] = 300; // capped at 256
    SmoothLightMap(weights, light.data(), result.data());
    const float expected[16] = {50, 60,  60,  60,  90, 256, 256, 256,
                                90, 256, 256, 256, 90, 256, 256, 256};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(result[i], expected[i]) << i;
}

// What a progress sink hears: the phases in order, and each phase's work up to its total.
struct Heard {
    std::vector<std::string> phases;
    std::vector<std::vector<std::pair<int, int>>> steps;
};
void HearStatus(void* context, const char* text) {
    Heard* heard = (Heard*)context;
    heard->phases.push_back(text);
    heard->steps.emplace_back();
}
void HearStep(void* context, int done, int total) {
    Heard* heard = (Heard*)context;
    if (!heard->steps.empty()) heard->steps.back().push_back({done, total});
}

TEST_F(TerrainSynthesisTest, TheProgressSinkHearsEveryPhaseToItsEnd) {
    std::vector<uint8_t> bytes(64);
    for (int i = 0; i < 64; ++i) bytes[i] = (uint8_t)(i * 4);
    Source(bytes, 8, 8);
    Range(0, 0, 255, {Rgb(100, 150, 200)});
    Heard heard;
    terrainEditor.generator.progress = {HearStatus, HearStep, &heard};
    terrainEditor.generator.threads = 2;
    ASSERT_EQ(GenerateHeightData(), 1);
    ASSERT_EQ(GenerateTerrainTexture(), 1);
    EXPECT_EQ(heard.phases,
              (std::vector<std::string>{"Generating Height Data", "Fractal Expansion",
                                        "Generating Texture", "Adding Noise", "Raytracing shadows",
                                        "Smoothing", "Blending texture with shadow data"}));
    for (size_t i = 0; i < heard.steps.size(); ++i) {
        const auto& steps = heard.steps[i];
        ASSERT_FALSE(steps.empty()) << heard.phases[i];
        for (size_t k = 1; k < steps.size(); ++k)
            EXPECT_LE(steps[k - 1].first, steps[k].first) << heard.phases[i];
        EXPECT_EQ(steps.back().first, steps.back().second) << heard.phases[i];
        EXPECT_GT(steps.back().second, 0) << heard.phases[i];
    }
}

TEST_F(TerrainSynthesisTest, OneThreadAndManyMakeTheSamePicture) {
    std::vector<uint8_t> bytes(64);
    for (int i = 0; i < 64; ++i) bytes[i] = (uint8_t)((i * 37 + (i / 8) * 91) % 256);
    Range(0, 0, 99, {Rgb(200, 30, 10), Rgb(180, 40, 20)});
    Range(1, 100, 199, {Rgb(20, 200, 30)});
    Range(2, 200, 255, {Rgb(240, 240, 250)});
    Slope(1, 0.1f, Rgb(90, 90, 90));
    std::vector<uint32_t> pictures[3];
    std::vector<float> grounds[3];
    const int threads[3] = {1, 3, 8};
    for (int run = 0; run < 3; ++run) {
        Source(bytes, 8, 8);
        terrainEditor.generator.random.seed = 1234;
        terrainEditor.generator.threads = threads[run];
        ASSERT_EQ(GenerateHeightData(), 1);
        ASSERT_EQ(GenerateTerrainTexture(), 1);
        grounds[run].assign(terrainEditor.generator.heights,
                            terrainEditor.generator.heights + 64 * 64);
        pictures[run].assign(terrainEditor.generator.colours,
                             terrainEditor.generator.colours + 64 * 64);
    }
    EXPECT_EQ(grounds[1], grounds[0]);
    EXPECT_EQ(grounds[2], grounds[0]);
    EXPECT_EQ(pictures[1], pictures[0]);
    EXPECT_EQ(pictures[2], pictures[0]);
    // Some pixels are in shadow (the noise alone keeps 191 / 256 of the light).
    terrainEditor.generator.random.seed = 1234;
    terrainEditor.generator.shadows = 0;
    ASSERT_EQ(GenerateHeightData(), 1);
    ASSERT_EQ(GenerateTerrainTexture(), 1);
    int shadowed = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        int lit = 0, shaded = 0;
        for (int k = 0; k < 3; ++k) {
            lit = std::max(lit, (int)(terrainEditor.generator.colours[i] >> (8 * k) & 0xFF));
            shaded = std::max(shaded, (int)(pictures[0][i] >> (8 * k) & 0xFF));
        }
        shadowed += shaded * 100 < lit * 70;
    }
    EXPECT_GT(shadowed, 0);
    // A run with the next seed differs.
    ASSERT_EQ(GenerateHeightData(), 1);
    EXPECT_NE(std::vector<float>(terrainEditor.generator.heights,
                                 terrainEditor.generator.heights + 64 * 64),
              grounds[0]);
}

} // namespace
