// The tile map map1.jmm: the editor's layout written and read back, the shared terrain sizes,
// reading from a package, and damaged files refused with their reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "level/level_state.h"
#include "level/terrain/terrain_geometry.h"
#include "level/terrain/tile_map.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/library_fixture.h"

namespace {

// The tiles the texture generator writes for a map of `side` cells.
std::vector<uint16_t> PageTiles(int side) {
    // Row-major, so cell (r, c) sits at r * side + c, matching the order the reader's vector is
    // compared in.
    std::vector<uint16_t> tiles((size_t)side * side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) tiles[(size_t)r * side + c] = TerrainPageTile(r, c, side);
    return tiles;
}

// A tile map file's bytes: header, tiles and whatever follows.
ImageBytes TileFile(uint16_t magic, int16_t columns, int16_t rows,
                    const std::vector<uint16_t>& tiles, const ImageBytes& tail = {}) {
    // Every field goes out as two little-endian bytes; columns and rows are cast to uint16_t, so a
    // negative int16_t such as -32768 is written as the bytes 00 80.
    ImageBytes bytes;
    AppendLE(bytes, magic, 2);
    AppendLE(bytes, (uint16_t)columns, 2);
    AppendLE(bytes, (uint16_t)rows, 2);
    for (uint16_t t : tiles) AppendLE(bytes, t, 2);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// The library's state and the level runtime's from their resets before and after each test.
class TileMapTest : public LibraryTest {
  protected:
    // The base fixture is set up before the level state is reset, and torn down after it, so each
    // test starts and ends with empty dimension tables.
    void SetUp() override {
        LibraryTest::SetUp();
        ResetLevelState();
    }
    void TearDown() override {
        ResetLevelState();
        LibraryTest::TearDown();
    }
    // Reads a file; the tiles as a vector (empty for none) and the message.
    std::vector<uint16_t> Read(const std::string& name, std::string* message = nullptr) {
        // The sentinel text shows whether ReadTileMap wrote a message at all: a message left
        // unwritten comes back as "untouched".
        char text[512] = "untouched";
        uint16_t* tiles = ReadTileMap(0, name.c_str(), text, sizeof text);
        if (message) *message = text;
        if (!tiles) return {};
        // The length comes from slot 0's dimension table, which ReadTileMap fills from the file
        // header, so it must be read after the call.
        std::vector<uint16_t> values(tiles, tiles + (size_t)tileMapSizes[0].columns *
                                                        (size_t)tileMapSizes[0].rows);
        // The returned buffer belongs to the caller and is released with ZD_FREE.
        ZD_FREE(tiles);
        return values;
    }
};

// The table implies that a valid side is a power of two from 16 to 2048, and that its page step is
// side / 16.
TEST(TerrainGeometry, SidesPageStepsAndPageTilesAsATable) {
    const struct {
        long long side;
        bool valid;
        int step;
    } sides[] = {{8, false, 0},    {15, false, 0},       {16, true, 1},    {24, false, 0},
                 {32, true, 2},    {64, true, 4},        {256, true, 16},  {1000, false, 0},
                 {1024, true, 64}, {2048, true, 128},    {4096, false, 0}, {0, false, 0},
                 {-16, false, 0},  {1LL << 40, false, 0}};
    for (const auto& s : sides) {
        SCOPED_TRACE(s.side);
        EXPECT_EQ(TerrainSideValid(s.side), s.valid);
        // TerrainPageStep takes an int, so 1 << 40 is only checked for validity.
        if (s.side >= INT32_MIN && s.side <= INT32_MAX) {
            EXPECT_EQ(TerrainPageStep((int)s.side), s.step);
        }
    }
    // Pages count along each page row of the texture: 16 per row, from 1.
    EXPECT_EQ(TerrainPageTile(0, 0, 256), 1);
    EXPECT_EQ(TerrainPageTile(0, 15, 256), 1);
    EXPECT_EQ(TerrainPageTile(0, 16, 256), 2);
    EXPECT_EQ(TerrainPageTile(16, 0, 256), 17);
    EXPECT_EQ(TerrainPageTile(255, 255, 256), 256);
    EXPECT_EQ(TerrainPageTile(2047, 2047, 2048), 256);
    EXPECT_EQ(TerrainPageTile(15, 15, 16), 256);

    // On failure the message names the file and its size; only the failing calls' texts are
    // checked.
    char message[256];
    EXPECT_TRUE(CheckTerrainMapSize("height.tga", 256, 256, message, sizeof message));
    EXPECT_FALSE(CheckTerrainMapSize("height.tga", 256, 128, message, sizeof message));
    EXPECT_STREQ(message, "height.tga is 256 x 128 cells; a terrain needs a square map of 16, 32, "
                          "64, 128, 256, 512, 1024 or 2048 cells.");
    EXPECT_FALSE(CheckTerrainMapSize("h.pcx", 100, 100, message, sizeof message));
    EXPECT_TRUE(CheckTerrainTextureSize("terrain.jpg", 2048, 2048, message, sizeof message));
    EXPECT_FALSE(CheckTerrainTextureSize("terrain.jpg", 1024, 1024, message, sizeof message));
    EXPECT_STREQ(message, "terrain.jpg is 1024 x 1024 texels; a terrain texture is 2048 x 2048.");
}

TEST_F(TileMapTest, TheEditorsMapRoundTripsAtItsFileSize) {
    const std::vector<uint16_t> tiles = PageTiles(256);
    tileMapSizes[0] = {256, 256};
    const uint8_t record[7] = {};
    // Passing null as the fourth argument yields 512 zero attribute bytes; the last two arguments
    // give one zeroed 7-byte record.
    ASSERT_EQ(WriteTileMap(0, "map1.jmm", tiles.data(), nullptr, record, 1), 1);
    const std::vector<uint8_t> bytes = ReadFileBytes("map1.jmm");
    // 6 header bytes + 131072 tile bytes (256 * 256 * 2) + 512 attribute bytes + 2 count bytes + 7
    // record bytes = 131599.
    ASSERT_EQ(bytes.size(), 131599u);
    // The tail: 256 zero attributes, the record count + 1, one record of zeros.
    EXPECT_EQ(bytes[0], 0x0F);
    EXPECT_EQ(bytes[1], 0x23);
    // The count field follows the attributes and holds the record count plus one: 1 + 1 = 2.
    EXPECT_EQ(bytes[6 + 131072 + 512], 2);
    EXPECT_EQ(bytes[6 + 131072 + 513], 0);

    // Clearing the table proves that the reader, not the writer, set the dimensions seen below.
    memset(tileMapSizes, 0, sizeof tileMapSizes);
    const std::vector<uint16_t> read = Read("map1.jmm");
    EXPECT_EQ(tileMapSizes[0].columns, 256);
    EXPECT_EQ(tileMapSizes[0].rows, 256);
    ASSERT_EQ(read, tiles);
    // 16 x 16 squares of 16 x 16 cells hold the values 1 to 256.
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[15 * 256 + 15], 1);
    EXPECT_EQ(read[16], 2);
    EXPECT_EQ(read[16 * 256], 17);
    EXPECT_EQ(read[255 * 256 + 255], 256);
}

TEST_F(TileMapTest, AFileEndingAfterItsTilesReadsLikeAWholeOne) {
    const std::vector<uint16_t> tiles = {1, 2, 3, 4, 5, 6};
    WriteFileBytes("short.jmm", AsText(TileFile(0x230F, 3, 2, tiles)));
    // 512 attribute bytes, the 2-byte count, and one 7-byte record; tail[512] = 2 is the low byte
    // of the count.
    ImageBytes tail(521, 0);
    tail[512] = 2;
    WriteFileBytes("whole.jmm", AsText(TileFile(0x230F, 3, 2, tiles, tail)));
    EXPECT_EQ(Read("short.jmm"), tiles);
    EXPECT_EQ(Read("whole.jmm"), tiles);
    EXPECT_EQ(tileMapSizes[0].columns, 3);
    EXPECT_EQ(tileMapSizes[0].rows, 2);
}

TEST_F(TileMapTest, DamagedMapsAreRefusedWithTheirReason) {
    const std::vector<uint16_t> four = {1, 2, 3, 4};
    const struct {
        const char* what;
        ImageBytes bytes;
        const char* message;
        // The reader writes the dimensions before checking them, so a bad size is still stored,
        // while a bad magic leaves both zero.
        int16_t columns, rows; // the dimension table after the read
    } cases[] = {
        {"an older version", TileFile(0x230C, 2, 2, four),
         "bad.jmm: Invalid map header: 8972\nThis is an earlier JMX map file (not 5.0). Please "
         "use the map converter to\nconvert it to 5.0 format.\n",
         0, 0},
        {"the version before those", TileFile(0x230B, 2, 2, four),
         "bad.jmm: Invalid map header: 8971\n", 0, 0},
        {"a negative magic", TileFile(0x8001, 2, 2, four), "bad.jmm: Invalid map header: -32767\n",
         0, 0},
        {"one byte", {0x0F}, "bad.jmm: Invalid map header: 15\n", 0, 0},
        {"a header cut short", {0x0F, 0x23, 2, 0}, "bad.jmm: the map is 2 x 0 cells", 2, 0},
        {"tiles cut short", TileFile(0x230F, 2, 2, {1, 2, 3}),
         "bad.jmm ends inside its 2 x 2 tiles", 2, 2},
        {"no tiles", TileFile(0x230F, 2, 2, {}), "bad.jmm ends inside its 2 x 2 tiles", 2, 2},
        {"zero columns", TileFile(0x230F, 0, 2, four), "bad.jmm: the map is 0 x 2 cells", 0, 2},
        {"dimensions past 0x8000 read as negative", TileFile(0x230F, (int16_t)0x8000, 2, four),
         "bad.jmm: the map is -32768 x 2 cells", -32768, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from zero dimensions, so its expected values reflect only its own read.
        memset(tileMapSizes, 0, sizeof tileMapSizes);
        WriteFileBytes("bad.jmm", AsText(c.bytes));
        std::string message;
        EXPECT_TRUE(Read("bad.jmm", &message).empty());
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(tileMapSizes[0].columns, c.columns);
        EXPECT_EQ(tileMapSizes[0].rows, c.rows);
    }
    std::string message;
    EXPECT_TRUE(Read("missing.jmm", &message).empty());
    EXPECT_EQ(message, "Cannot open missing.jmm");
    // A slot index at or past TILE_MAP_SLOTS yields null, with no message buffer passed.
    EXPECT_EQ(ReadTileMap(TILE_MAP_SLOTS, "bad.jmm"), nullptr);
}

TEST_F(TileMapTest, AnOpenPackageIsReadInsteadOfTheDisk) {
    // The handlers are registered before the package is opened.
    ZD_RegisterLibraryHandlers();
    const std::vector<uint16_t> packed = {7, 8, 9, 10};
    // The disk copy holds only ones, so reading it instead of the package would show.
    WriteFileBytes("map1.jmm", AsText(TileFile(0x230F, 2, 2, {1, 1, 1, 1})));
    // The entry is stored as MAP1.JMM yet is found under the name map1.jmm.
    JmxBuilder().Entry("MAP1.JMM", AsText(TileFile(0x230F, 2, 2, packed))).Save("level.lib");
    ZD_OpenLibrary("level.lib");
    EXPECT_EQ(Read("map1.jmm"), packed);
    // A name the package does not hold is not looked for on the disk.
    WriteFileBytes("other.jmm", AsText(TileFile(0x230F, 2, 2, packed)));
    EXPECT_TRUE(Read("other.jmm").empty());
    // Closing the package here means later reads in this process go to the disk again.
    ZD_CloseLibrary();
}

TEST_F(TileMapTest, TheWriterReportsFailuresAndKeepsTheOldFile) {
    const std::vector<uint16_t> tiles = {1, 2, 3, 4};
    // Only slot 1 is given dimensions; slot 0 is left without them for the case below.
    tileMapSizes[1] = {2, 2};
    ASSERT_EQ(WriteTileMap(1, "keep.jmm", tiles.data(), nullptr, nullptr, 0), 1);
    const std::vector<uint8_t> before = ReadFileBytes("keep.jmm");
    // Without records only the count + 1 follows the attributes.
    EXPECT_EQ(before.size(), 6u + 8 + 512 + 2);

    const struct {
        const char* what;
        int slot;
        const char* name;
        const uint16_t* tiles;
        int records;
    } cases[] = {
        {"a file in place of the folder", 1, "keep.jmm/map1.jmm", tiles.data(), 0},
        {"a missing folder", 1, "nowhere/map1.jmm", tiles.data(), 0},
        {"a slot without dimensions", 0, "keep.jmm", tiles.data(), 0},
        {"a slot outside the table", TILE_MAP_SLOTS, "keep.jmm", tiles.data(), 0},
        {"no tiles", 1, "keep.jmm", nullptr, 0},
        {"records announced but not given", 1, "keep.jmm", tiles.data(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every failing write returns 0, including those naming keep.jmm itself.
        EXPECT_EQ(WriteTileMap(c.slot, c.name, c.tiles, nullptr, nullptr, c.records), 0);
    }
    // The unchanged bytes show that no failed write truncated or replaced the existing file.
    EXPECT_EQ(ReadFileBytes("keep.jmm"), before);
}

} // namespace
