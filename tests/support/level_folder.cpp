// The level-folder builder.
#include "support/level_folder.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/images/jpeg_files.h"
#include "level/terrain_geometry.h"
#include "level/tile_map.h"
#include "support/image_builders.h"
#include "support/jmx_builder.h"

// 2π/64 radians per row and half that per column, so the hills repeat every 64 rows and 128
// columns, with heights within 96 ± 60, that is 36 to 156. Example: row 16, column 0 gives sin 1
// times cos 0 = 1, so 156.
int DefaultLevelHeight(int row, int column) {
    const double a = 6.283185307179586 / 64;
    return (int)std::lround(96 + 60 * std::sin(row * a) * std::cos(column * a * 0.5));
}

int DefaultLevelTile(int row, int column, int side) {
    return TerrainPageTile(row, column, side);
}

uint32_t DefaultLevelTexel(int x, int y) {
    // Red and green step by 15 per terrain page across and down, starting from 10, so neighbouring
    // pages differ; blue adds a 0 to 63 pattern from x XOR y on top of 96.
    const int pageX = x / TERRAIN_PAGE_SIZE, pageY = y / TERRAIN_PAGE_SIZE;
    const uint32_t r = (uint32_t)(pageX * 15 + 10), g = (uint32_t)(pageY * 15 + 10);
    const uint32_t b = (uint32_t)(96 + ((x ^ y) & 63));
    return r << 16 | g << 8 | b;
}

bool WriteHeightTga(const std::string& path, int side, const CellFunction& height) {
    TgaBuilder tga(side, side, 24);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int h = height(r, c);
            // Only the low byte of the height is kept, so a height outside 0 to 255 wraps.
            tga.Pixel({(uint8_t)h, (uint8_t)(255 - h), 7, 255});
        }
    WriteFileBytes(path, AsText(tga.bytes));
    // Success is judged by reading the file back and comparing its size with the bytes built.
    return ReadFileBytes(path).size() == tga.bytes.size();
}

bool WriteTileMapFile(const std::string& path, int side, const CellFunction& tile) {
    std::vector<uint16_t> tiles((size_t)side * side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) tiles[(size_t)r * side + c] = (uint16_t)tile(r, c);
    // The writer is called for map 0 with the first size entry set to side x side; the old entry
    // is put back whether or not the write succeeded.
    const TILE_MAP_SIZE kept = tileMapSizes[0];
    tileMapSizes[0] = {(int16_t)side, (int16_t)side};
    const uint8_t record[TILE_MAP_RECORD_SIZE] = {};
    const int written = WriteTileMap(0, path.c_str(), tiles.data(), nullptr, record, 1);
    tileMapSizes[0] = kept;
    return written == 1;
}

bool WriteTerrainJpg(const std::string& path, const TexelFunction& texel, int quality) {
    const int side = TERRAIN_TEXTURE_SIZE;
    std::vector<uint8_t> rgba((size_t)side * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t c = texel(x, y);
            uint8_t* p = &rgba[4 * ((size_t)y * side + x)];
            p[0] = (uint8_t)(c >> 16);
            p[1] = (uint8_t)(c >> 8);
            p[2] = (uint8_t)c;
            p[3] = 255;
        }
    // The engine's writer reports success with 1.
    return ZD_SaveJPG(path.c_str(), quality, rgba.data(), side, side) == 1;
}

bool WriteLevelFolder(const std::string& folder, const LevelFolder& level) {
    std::error_code ec;
    // An existing folder is not an error; any failure shows up in the writes that follow.
    std::filesystem::create_directories(folder, ec);
    const std::string base = folder + "/";
    const int side = level.side;
    const CellFunction height = level.height ? level.height : DefaultLevelHeight;
    const CellFunction tile =
        level.tile ? level.tile : [side](int r, int c) { return DefaultLevelTile(r, c, side); };
    const TexelFunction texel = level.texel ? level.texel : DefaultLevelTexel;
    // The && stops at the first file that fails, leaving the later ones unwritten.
    return WriteHeightTga(base + "height.tga", side, height) &&
           WriteTileMapFile(base + "map1.jmm", side, tile) &&
           WriteTerrainJpg(base + "terrain.jpg", texel, level.jpegQuality);
}
