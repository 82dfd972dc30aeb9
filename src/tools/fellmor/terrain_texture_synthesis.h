// Terrain texture synthesis: the level's small height image becomes the large ground texture.
// The height image is enlarged by the fractal expansion multiplier with random midpoint
// displacement, each pixel is coloured from the height ranges' tiled textures (and a range's
// slope texture on steep ground), and ray-traced, noisy, smoothed shadows darken it.
//
// The work is shared out over worker threads. Every random draw is identified by what it is for
// (a square and its draw number, a pixel, a ray step), never by the order threads run in, so
// the picture is the same on any number of threads.
#pragma once

#include <cstdint>

#include "level/objects/level_settings.h"

// Random numbers: a value in 0..32767 for the draw `key` of a run seeded with `seed`; the same
// key and seed always give the same value.
struct TEXGEN_RANDOM {
    uint32_t (*draw)(uint64_t seed, uint64_t key);
    uint64_t seed; // advanced by every run, so that runs differ as with a free-running source
};

// Where a run reports: the status text of each phase, and the work done of the phase's total
// (columns or rows). Both are called on the thread that started the run, often while the
// workers compute, so a dialog can repaint and move its progress bar.
struct TEXGEN_PROGRESS {
    void (*status)(void* context, const char* text);
    void (*step)(void* context, int done, int total);
    void* context;
};

// The generator's random source by default: a counter-based mix of seed and key.
uint32_t MixedRandomDraw(uint64_t seed, uint64_t key);

// The generator's inputs, settings and grids.
struct TERRAIN_GENERATOR {
    // Source height image: RGBA pixels, the height of a cell is the first byte.
    uint8_t* source = nullptr; // tracked allocation, owned
    int32_t sourceWidth = 0, sourceHeight = 0;
    int32_t multiplier = 1; // M: output pixels per source cell
    int32_t outputSize = 0; // N = sourceWidth x M
    // Settings of the dialog, for the editor run.
    float sun[3] = {-3.0f, 1.0f, -3.0f};
    int32_t noise = 64;  // random noise amount
    int32_t shadows = 1; // non-zero: shadows are cast
    // Grids of the last run, N x N, row by row: the height grid stays until the next run.
    float* heights = nullptr;
    int32_t heightsSide = 0;     // the side of the height grid
    uint32_t* colours = nullptr; // byte 0 red, 1 green, 2 blue, 3 zero; the caller frees it
    int32_t threads = 0;         // worker threads; 0: as many as the process may use
    TEXGEN_RANDOM random = {MixedRandomDraw, 1};
    TEXGEN_PROGRESS progress = {};
};

// Puts the settings back to their start values (sun -3, 1, -3; noise 64; shadows on; the
// default random source and as many threads as the process may use; no progress sink); the
// source image and the grids are kept.
void ResetTerrainGeneratorSettings();
// Frees the height grid and the colour buffer of the last run.
void FreeTerrainGeneratorGrids();

// The height at output pixel (R, C) interpolated from the source cells around it, with rows and
// columns past the last one reading from the first: 256 x the source height on the cell corners.
float InterpolateSourceHeight(int R, int C);
// Fills the height grid: the source heights on the cell corners, then the random midpoint
// displacement of every cell. 0 when the source is not square, the multiplier not a power of
// two or the output under 2 or over 4096 pixels a side (nothing is made then), else 1.
int GenerateHeightData();
// One cell's midpoint displacement (and its quarters', down to single pixels) into the height
// grid, as GenerateHeightData runs it on the cell at (R0, C0).
void ExpandFractalSquare(int R0, int C0, int size);
// How steep the ground is at (R, C): 0 flat, approaching 1 steep.
float SlopeFactor(int R, int C);
// Colours every pixel from the height ranges (and casts the shadows when they are on) into
// terrainEditor.generator.colours. 0, with nothing made, without a height grid or an enabled range
// whose texture is loaded; else 1.
int GenerateTerrainTexture();
// Darkens the colour buffer with the shadows of the height grid under the sun.
void ApplyTerrainShadows();
// result = the light map smoothed with the 3 x 3 weights (row by row), capped at 256.
void SmoothLightMap(const float weights[9], const float* light, float* result);
// The range a height z falls in: the first enabled one holding it, else the enabled range
// nearest to it; -1 when no range is enabled.
int TerrainRangeOf(const TEXTURE_RANGE* ranges, float z);
