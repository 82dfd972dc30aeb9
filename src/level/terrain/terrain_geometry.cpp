// The shared terrain sizes and their checks.
#include "level/terrain/terrain_geometry.h"

#include <cstdio>

// A power of two has one set bit, so clearing its lowest bit leaves zero: 64 & 63 = 0, but 96 & 95
// = 64.
bool TerrainSideValid(long long cells) {
    return cells >= TERRAIN_MIN_CELLS && cells <= TERRAIN_MAX_CELLS && (cells & (cells - 1)) == 0;
}

int TerrainPageStep(int width) {
    if (!TerrainSideValid(width)) return 0;
    // Texels per cell, then cells per page; all sides are powers of two, so both divisions are
    // exact. For width 256: 2048 / 256 = 8 texels, 128 / 8 = 16 cells.
    return TERRAIN_PAGE_SIZE / (TERRAIN_TEXTURE_SIZE / width);
}

uint16_t TerrainPageTile(int row, int column, int width) {
    const int step = TerrainPageStep(width);
    if (step == 0) return 0;
    // The + 1 keeps 0 free for "no ground". Width 256, row 20, column 35: 35 / 16 + 1 x 16 + 1 =
    // 19.
    return (uint16_t)(column / step + row / step * TERRAIN_PAGES_PER_SIDE + 1);
}

bool CheckTerrainMapSize(const char* fileName, long long width, long long height, char* message,
                         size_t messageSize) {
    // The message is written only on failure, cut to messageSize.
    if (width == height && TerrainSideValid(width)) return true;
    snprintf(message, messageSize,
             "%s is %lld x %lld cells; a terrain needs a square map of 16, 32, 64, 128, 256, "
             "512, 1024 or 2048 cells.",
             fileName, width, height);
    return false;
}

bool CheckTerrainTextureSize(const char* fileName, long long width, long long height, char* message,
                             size_t messageSize) {
    if (width == TERRAIN_TEXTURE_SIZE && height == TERRAIN_TEXTURE_SIZE) return true;
    snprintf(message, messageSize, "%s is %lld x %lld texels; a terrain texture is %d x %d.",
             fileName, width, height, TERRAIN_TEXTURE_SIZE, TERRAIN_TEXTURE_SIZE);
    return false;
}
