// The terrain texture cut into pages: textures and materials by page, seams, the texel copies,
// and textures that are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/memory.h"
#include "engine/textures/texture_table.h"
#include "level/environment/terrain_pages.h"
#include "terrain_fixture.h"

namespace {

// Every page a flat colour of its own: red by page column, green by page row.
uint32_t PageColour(int x, int y) {
    return (uint32_t)(x / 128 * 16) << 16 | (uint32_t)(y / 128 * 16) << 8 | 0x40;
}

class TerrainPagesTest : public TerrainFixture {
  protected:
    void SetUp() override {
        materialCount = 1024;
        TerrainFixture::SetUp();
        ZDGFX_InitTextures(1024);
    }
    void TearDown() override {
        FreeTerrainPages();
        TerrainFixture::TearDown();
    }
    // A page's clean texel as 8-bit red, green, blue.
    static void Texel(int page, int x, int y, int rgb[3]) {
        const uint16_t t = terrainPages.pages[page].cleanPixels[y * 128 + x];
        rgb[0] = (t >> 11) << 3;
        rgb[1] = ((t >> 5) & 63) << 2;
        rgb[2] = (t & 31) << 3;
    }
};

TEST_F(TerrainPagesTest, TheTextureBecomes256PagesWithTheirTexturesAndMaterials) {
    ASSERT_TRUE(WriteTerrainJpg("terrain.jpg", PageColour, 95));
    char message[256] = "";
    ASSERT_EQ(CreateTerrainPages(message, sizeof message), 1) << message;
    EXPECT_EQ(terrainPages.pageCount, 256);
    EXPECT_STREQ(zdMaterials.materials[0].name, "NULL");
    EXPECT_EQ(zdMaterials.materials[0].shadingType, 0);
    const struct {
        int page;
        const char* name;
    } names[] = {{0, "tile-1"}, {1, "tile0"}, {17, "tile16"}, {255, "tile254"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        const TERRAIN_PAGE& page = terrainPages.pages[n.page];
        EXPECT_EQ(terrainPages.pageTextures[n.page], page.texture);
        EXPECT_STREQ(zdTextures.textureTable[page.texture].name, n.name);
        const ZD_MATERIAL& m = zdMaterials.materials[n.page + 1];
        EXPECT_STREQ(m.name, n.name);
        EXPECT_EQ(m.shadingType, T_TEXTURED);
        EXPECT_EQ(m.textures[0], page.texture);
        EXPECT_EQ(m.textures[1], terrainPages.detailTexture);
        EXPECT_EQ(m.colour[3], 255.0f);
    }
    // Page 17 is the second page of the second page row: red 16, green 16.
    int rgb[3];
    Texel(17, 60, 60, rgb);
    EXPECT_NEAR(rgb[0], 16, 8);
    EXPECT_NEAR(rgb[1], 16, 8);
    EXPECT_NEAR(rgb[2], 0x40, 8);
    // Seams: the last column is the first column of the page to the right, the last row the
    // first row of the page below, and the corner the first texel of the page diagonally below,
    // so the four pages at a corner meet on one texel. The world wraps, so the last page of a
    // row or column meets the first one.
    const struct {
        int page, right, below, diagonal;
    } seams[] = {{0, 1, 16, 17}, {15, 0, 31, 16}, {240, 241, 0, 1}, {255, 240, 15, 0}};
    for (const auto& seam : seams) {
        SCOPED_TRACE("page " + std::to_string(seam.page));
        const uint16_t* page = terrainPages.pages[seam.page].cleanPixels;
        for (int y = 0; y < 127; ++y)
            ASSERT_EQ(page[y * 128 + 127], terrainPages.pages[seam.right].cleanPixels[y * 128]);
        for (int x = 0; x < 127; ++x)
            ASSERT_EQ(page[127 * 128 + x], terrainPages.pages[seam.below].cleanPixels[x]);
        EXPECT_EQ(page[127 * 128 + 127], terrainPages.pages[seam.diagonal].cleanPixels[0]);
        // The corner is the same texel on every page that meets there.
        EXPECT_EQ(page[127 * 128 + 127], terrainPages.pages[seam.right].cleanPixels[127 * 128]);
        EXPECT_EQ(page[127 * 128 + 127], terrainPages.pages[seam.below].cleanPixels[127]);
    }
    // The last page's corner is the first page's colour: red 0 and green 0, not the red of the
    // page below it.
    Texel(255, 127, 127, rgb);
    EXPECT_NEAR(rgb[0], 0, 8);
    EXPECT_NEAR(rgb[1], 0, 8);
    // The static-shadow copy starts as the clean one.
    EXPECT_EQ(memcmp(terrainPages.pages[40].cleanPixels, terrainPages.pages[40].staticShadowPixels,
                     128 * 128 * 2),
              0);
    // With the detail texture stage the pages modulate.
    terrainState.vertexFormat = 2;
    SetupPageMaterial(5);
    EXPECT_EQ(zdMaterials.materials[5].shadingType, T_TEX_MODULATE);

    const int blocks = ZD_MemBlockCount();
    FreeTerrainPages();
    EXPECT_EQ(ZD_MemBlockCount(), blocks - 512);
    EXPECT_EQ(terrainPages.pages[0].cleanPixels, nullptr);
}

TEST_F(TerrainPagesTest, TexturesThatAreNotATerrainsAreRefused) {
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"no file", "", "Cannot open terrain.jpg: No such file or directory"},
        {"not an image", "garbage",
         "Cannot open terrain.jpg: it is no JPEG picture that can be read"},
        {"a smaller image",
         std::string(AsText(JpegBytes(64, 64, 1, 1, std::vector<uint8_t>(64 * 64, 90)))),
         "terrain.jpg is 64 x 64 texels; a terrain texture is 2048 x 2048."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        remove("terrain.jpg");
        if (!c.bytes.empty()) WriteFileBytes("terrain.jpg", c.bytes);
        char message[256] = "";
        const int blocks = ZD_MemBlockCount();
        EXPECT_EQ(CreateTerrainPages(message, sizeof message), 0);
        EXPECT_STREQ(message, c.message);
        EXPECT_EQ(ZD_MemBlockCount(), blocks);
    }
}

} // namespace
