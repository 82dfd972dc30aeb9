// Textures of BSP models: which level texture a name resolves to, the lightmaps of a package,
// and the load options each kind of texture is made with.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "bsp/bsp_textures.h"
#include "bsp_fixture.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/textures/texture_formats.h"
#include "platform/win32/files.h"
#include "zdtest/image_builders.h"

namespace {

class BspTextures : public BspFixture {};

TEST_F(BspTextures, ANameResolvesToItsFileThenTgaThenJpgThenItsPrefixLessThreeCharacters) {
    const std::string folder = TestFolder() + "/names";
    std::filesystem::create_directories(folder + "/dir.tga");
    for (const char* file : {"wall1.jpg", "wall1.tga", "stone.jpg", "abcdef.tga", "exact",
                             "wxy_panel.tga", "zeta.jpg", "zeta_b.tga"})
        WriteFileBytes(folder + "/" + file, "x");
    WriteFileBytes(TestFolder() + "/secret.tga", "x");
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"textures/base/wall1", "wall1.tga"},   // tga before jpg
        {"textures\\base\\wall1", "wall1.tga"}, // either separator
        {"wall1_xx", "wall1.tga"},              // the name less its last 3 characters
        {"stone", "stone.jpg"},
        {"zeta", "zeta.jpg"},    // the whole base name before a prefix
        {"wxyz", "wall1.tga"},   // 4 characters: the first one, tga before jpg
        {"zebra", "zeta_b.tga"}, // 5 characters: the first two
        {"stoat", "stone.jpg"},  // no tga begins with "st"
        {"ab", "abcdef.tga"},    // shorter than 3: the whole name
        {"z", "zeta_b.tga"},
        {"abc", "abcdef.tga"},  // 3: the whole name too, not an empty prefix
        {"xyz", ""},            // which nothing begins with
        {"exact", "exact"},     // the file of that very name
        {"dir", ""},            // a folder is no texture
        {"..\\..\\secret", ""}, // folder parts cannot leave the folder
        {"WALL1", ""},          // base names match in their case
        {"", ""},
    };
    char saved[_MAX_PATH];
    ASSERT_NE(_getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(_chdir(folder.c_str()), 0);
    for (const auto& c : cases) {
        char file[_MAX_PATH] = "junk";
        EXPECT_EQ(FindLevelTexture(c.name, file, sizeof file), c.file[0] ? 1 : 0) << c.name;
        EXPECT_STREQ(file, c.file) << c.name;
    }
    char tiny[4];
    EXPECT_EQ(FindLevelTexture("wall1", tiny, sizeof tiny), 0);
    _chdir(saved);
}

TEST_F(BspTextures, LightmapsKeepTheirFilesAndLoadAsTexturesOfStageOne) {
    BspBuilder room = BspRoom();
    room.lightmapCount = 2;
    room.lightmapCountOverride = 3; // the third image is not in the package
    TgaBuilder small(64, 64, 24);
    for (int i = 0; i < 64 * 64; ++i) small.Pixel({1, 2, 3, 255});
    BSP_MODEL* m = Load(room, BspRoomShaders(), {BspLightmapTga(200, 100, 50), small.bytes});
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    ASSERT_EQ(m->lightmapCount, 3);
    // The texture holds the pixels; the lightmap keeps only its file until a light reaches it.
    BSP_LIGHTMAP& lm = m->lightmaps[0];
    ASSERT_NE(lm.file, nullptr);
    EXPECT_EQ(lm.pixels, nullptr);
    EXPECT_EQ(lm.working, nullptr);
    const ZD_TEXTURE& texture = zdTextures.textureTable[m->lightmapTextures[0]];
    EXPECT_STREQ(texture.name, "rmlm0.tga");
    EXPECT_EQ(texture.stage, 1);
    EXPECT_EQ(texture.format, ZD_TEXFMT_ARGB_8888);
    // Decoded, its pixels are blue first.
    ASSERT_TRUE(DecodeBspLightmap(&lm));
    EXPECT_EQ(std::vector<uint8_t>(lm.pixels, lm.pixels + 4),
              (std::vector<uint8_t>{50, 100, 200, 255}));
    EXPECT_EQ(memcmp(lm.pixels, lm.working, 128 * 128 * 4), 0);
    ReleaseBspLightmapCopies(&lm);
    EXPECT_EQ(lm.pixels, nullptr);
    // Another size: a texture, but nothing for the dynamic lights.
    EXPECT_EQ(m->lightmaps[1].file, nullptr);
    EXPECT_FALSE(DecodeBspLightmap(&m->lightmaps[1]));
    EXPECT_GE(m->lightmapTextures[1], 0);
    // Missing: neither.
    EXPECT_EQ(m->lightmaps[2].file, nullptr);
    EXPECT_LT(m->lightmapTextures[2], 0);
}

// A package of many small lightmaps (run-length images of a few hundred bytes that each decode to
// 64 KB) costs memory in proportion to its size, while loading and once loaded. (The package
// harness replays one of 1,000 lightmaps against the bound of a file.)
TEST_F(BspTextures, ManySmallLightmapsCostInProportionToTheirPackage) {
    for (int lightmaps : {1, 24}) {
        SCOPED_TRACE(lightmaps);
        BspBuilder room = BspRoom();
        room.lightmapCount = (uint32_t)lightmaps;
        const std::vector<std::vector<uint8_t>> images((size_t)lightmaps,
                                                       BspRunLengthLightmapTga(128, 128, 128));
        const std::string name = "small" + std::to_string(lightmaps) + ".zbs";
        WriteBspPackage(name, room, BuildShadersDat(BspRoomShaders()), images);
        const long long size = (long long)std::filesystem::file_size(name);
        const long long before = ZD_MemBytesInUse();
        ZD_MemResetPeak();
        BSP_MODEL* m = LoadBspModel(name.c_str());
        ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
        models.push_back(m);
        EXPECT_LE(ZD_MemPeakBytes() - before, 128 * size + (8 << 20));
        EXPECT_LE(ZD_MemBytesInUse() - before, 16 * size + (1 << 20));
        for (int32_t l = 0; l < m->lightmapCount; ++l) {
            EXPECT_GE(m->lightmapTextures[l], 0) << l;
            ASSERT_NE(m->lightmaps[l].file, nullptr) << l;
        }
    }
}

TEST_F(BspTextures, ShaderNamesResolveToScriptsOrLevelTexturesWithTheirOptions) {
    WriteFileBytes(TestFolder() + "/leveltex/broken.tga", "not an image");
    zdSettings.verbose = 1;
    BspRoomFaces f;
    BspBuilder room = BspRoom(&f);
    snprintf(room.shaders[2].name, 64, "textures/room/broken");
    room.Shader("textures/room/nothing_here");
    char before[_MAX_PATH], after[_MAX_PATH];
    ASSERT_NE(_getcwd(before, sizeof before), nullptr);
    const BSP_TEXTURE_OPTIONS options = {3, 2, 0, 4};
    RestoreBspTextureOptions(options);
    BSP_MODEL* m = Load(room);
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    ASSERT_NE(_getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);
    const BSP_TEXTURE_OPTIONS kept = SaveBspTextureOptions();
    EXPECT_EQ(kept.format, 3);
    EXPECT_EQ(kept.stage, 2);
    EXPECT_EQ(kept.multi, 0);
    EXPECT_EQ(kept.mipmapLevels, 4);

    const ZD_TEXTURE& floor = zdTextures.textureTable[m->shaderTextures[0]];
    EXPECT_STREQ(floor.name, "floor.tga");
    EXPECT_EQ(floor.stage, 0);
    EXPECT_EQ(floor.format, 0);
    EXPECT_EQ(m->shaderEntries[0], BSP_PLAIN_TEXTURE);
    // A found file that does not load keeps its negative number, and says so in the log.
    EXPECT_LT(m->shaderTextures[2], 0);
    bool logged = false;
    for (const std::string& line : EngineLogMessages())
        logged |= line == "Texture not found: textures/room/broken";
    EXPECT_TRUE(logged);
    // No file at all: texture 0.
    EXPECT_EQ(m->shaderTextures[5], 0);
    // Scripts: their entry, and the first frame of their first stage loaded in 4444 for stage 0.
    EXPECT_EQ(m->shaderEntries[3], 0);
    EXPECT_EQ(m->shaderEntries[4], 1);
    const BSP_COMPILED_SHADER* glow = bspEngine.shaders.entries[1].shader;
    EXPECT_EQ(bspEngine.shaders.entries[1].loaded, 1);
    EXPECT_EQ(m->shaderTextures[4], glow->stages[0].frameTextures[0]);
    const ZD_TEXTURE& frame = zdTextures.textureTable[glow->stages[0].frameTextures[1]];
    EXPECT_STREQ(frame.name, "glow2.tga");
    EXPECT_EQ(frame.format, ZD_TEXFMT_ARGB_4444);
    EXPECT_EQ(frame.stage, 0);
    zdSettings.verbose = 0;
}

} // namespace
