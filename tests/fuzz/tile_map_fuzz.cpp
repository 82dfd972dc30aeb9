// Fuzz harness of the tile map: any bytes as map1.jmm. A map is refused with a reason, or read
// into a tile array of exactly the positive dimensions of its header, which written again reads
// back to the same tiles. Reading costs in proportion to the map's size; nothing is left behind.
#include <cstring>
#include <vector>

#include "engine/core/memory.h"
#include "fuzz_support.h"
#include "level/terrain/terrain_geometry.h"
#include "level/terrain/tile_map.h"
#include "zdtest/hostile_files.h"

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a map read and written again"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    std::vector<std::vector<uint8_t>> seeds;
    for (int side : {2, 16}) {
        std::vector<uint8_t> map = {0x0F, 0x23, (uint8_t)side, 0, (uint8_t)side, 0};
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                const uint16_t tile = side == 16 ? TerrainPageTile(r, c, 16) : (uint16_t)(r + c);
                map.push_back((uint8_t)tile);
                map.push_back((uint8_t)(tile >> 8));
            }
        seeds.push_back(map);
        map.resize(map.size() + 521, 0);
        map[map.size() - 9] = 2;
        seeds.push_back(map);
    }
    seeds.push_back({0x0C, 0x23, 1, 0, 1, 0, 5, 0});
    return seeds;
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_TILE_MAP);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWriteFile("map1.jmm", data, size);
    char message[512] = "";
    FuzzBeginCost();
    uint16_t* tiles = ReadTileMap(0, "map1.jmm", message, sizeof message);
    FuzzCheckCost(size);
    if (!tiles) {
        FUZZ_CHECK(message[0] != 0);
        FUZZ_CHECK(ZD_MemBlockCount() == 0);
        return 0;
    }
    FuzzReached("a map read and written again");
    const int columns = tileMapSizes[0].columns, rows = tileMapSizes[0].rows;
    FUZZ_CHECK(columns > 0 && rows > 0);
    FUZZ_CHECK(size >= 6 + 2 * (size_t)columns * (size_t)rows);
    FUZZ_CHECK(memcmp(tiles, data + 6, 2 * (size_t)columns * (size_t)rows) == 0);
    FUZZ_CHECK(WriteTileMap(0, "copy.jmm", tiles, nullptr, nullptr, 0) == 1);
    uint16_t* again = ReadTileMap(0, "copy.jmm");
    FUZZ_CHECK(again && memcmp(again, tiles, 2 * (size_t)columns * (size_t)rows) == 0);
    ZD_FREE(again);
    ZD_FREE(tiles);
    FUZZ_CHECK(ZD_MemBlockCount() == 0);
    return 0;
}
