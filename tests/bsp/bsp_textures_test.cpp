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
#include "zdtest/folder_opens.h"
#include "zdtest/image_builders.h"

namespace {

class BspTextures : public BspFixture {
  protected:
    // Loads the room with one more plain shader of that name from fresh tables (texture names
    // match without regard to case, so twins would find each other's texture); the name of the
    // texture it resolved to, "" for texture 0.
    std::string LoadedTextureOf(const std::string& name) {
        for (BSP_MODEL* m : models) FreeBspModel(m);
        models.clear();
        ZDGFX_InitTextures(16);
        InitBspEngine(20000, 180000);
        BspBuilder room = BspRoom();
        const int shader = room.Shader(name);
        BSP_MODEL* m = Load(room);
        if (!m) return "refused: " + std::string(bspEngine.loadError.message);
        const int texture = m->shaderTextures[shader];
        if (texture == 0) return "";
        if (texture < 0) return "not loaded";
        return zdTextures.textureTable[texture].name;
    }
};

// 8 x 8 images of one colour, as TGA and as JPEG.
std::string TgaTexture() {
    TgaBuilder tga(8, 8, 24);
    for (int i = 0; i < 64; ++i) tga.Pixel({90, 120, 150, 255});
    return std::string(AsText(tga.bytes));
}
std::string JpgTexture() {
    return std::string(AsText(JpegBytes(8, 8, 3, 2, std::vector<uint8_t>(8 * 8 * 3, 100))));
}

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

// The search of a load finds what a search on its own finds, among twins that differ in case, a
// base name of both kinds, a folder in the way of a file and names in capitals only.
TEST_F(BspTextures, ALoadResolvesEachNameAsASearchOnItsOwnDoes) {
    const std::string folder = TestFolder() + "/leveltex";
    std::filesystem::create_directories(folder + "/pit.TGA");
    for (const char* file : {"Twin.tga", "twin.tga", "both.tga", "pit.tga", "ROCK.TGA"})
        WriteFileBytes(folder + "/" + file, TgaTexture());
    for (const char* file : {"both.jpg", "dusk.jpg"})
        WriteFileBytes(folder + "/" + file, JpgTexture());
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"twin", "twin.tga"},     // base names match in their case
        {"Twin", "Twin.tga"},     //
        {"twin_xx", "twin.tga"},  // and so do prefixes
        {"Twin_xx", "Twin.tga"},  //
        {"TWIN.TGA", "TWIN.TGA"}, // a file of that name in another case: the name as given
        {"textures/Base/twin", "twin.tga"}, // folder parts are dropped
        {"C:\\maps\\Twin", "Twin.tga"},     //
        {"textures/base/", ""},             // which leaves nothing of this one
        {"both", "both.tga"},               // tga before jpg
        {"both_xx", "both.tga"},            // in the prefix rule too
        {"dusk", "dusk.jpg"},               //
        {"dusk_up", "dusk.jpg"},            //
        {"pit", "pit.tga"},                 // past the folder of the same base name
        {"pit_xy", "pit.tga"},              //
        {"ROCK", "ROCK.TGA"},               //
        {"rock", ""},                       // no base name starts with "r"
        {"nothing", ""},                    //
    };
    char saved[_MAX_PATH];
    ASSERT_NE(_getcwd(saved, sizeof saved), nullptr);
    for (const auto& c : cases) {
        ASSERT_EQ(_chdir(folder.c_str()), 0);
        char file[_MAX_PATH] = "junk";
        EXPECT_EQ(FindLevelTexture(c.name, file, sizeof file), c.file[0] ? 1 : 0) << c.name;
        EXPECT_STREQ(file, c.file) << c.name;
        ASSERT_EQ(_chdir(saved), 0);
        EXPECT_EQ(LoadedTextureOf(c.name), c.file) << c.name;
    }
}

// The folder of level textures in another case is found as any other folder is; without one, plain
// shaders get texture 0 and scripts their entries with frames of texture 0.
TEST_F(BspTextures, TheFolderOfLevelTexturesMayDifferInCaseOrBeMissing) {
    const std::string folder = TestFolder() + "/leveltex";
    for (const char* spelling : {"LevelTex", ""}) {
        SCOPED_TRACE(spelling);
        std::filesystem::remove_all(TestFolder() + "/LevelTex");
        WriteBspLevelTextures(folder);
        if (spelling[0])
            std::filesystem::rename(folder, TestFolder() + "/" + spelling);
        else
            std::filesystem::remove_all(folder);
        char before[_MAX_PATH], after[_MAX_PATH];
        ASSERT_NE(_getcwd(before, sizeof before), nullptr);
        BspRoomFaces f;
        BSP_MODEL* m = Load(BspRoom(&f));
        ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
        ASSERT_NE(_getcwd(after, sizeof after), nullptr);
        EXPECT_STREQ(after, before);
        EXPECT_EQ(m->shaderEntries[3], 0);
        EXPECT_EQ(m->shaderEntries[4], 1);
        const BSP_COMPILED_SHADER* glow = bspEngine.shaders.entries[1].shader;
        if (spelling[0]) {
            ASSERT_GT(m->shaderTextures[0], 0);
            EXPECT_STREQ(zdTextures.textureTable[m->shaderTextures[0]].name, "floor.tga");
            ASSERT_GT(glow->stages[0].frameTextures[1], 0);
            EXPECT_STREQ(zdTextures.textureTable[glow->stages[0].frameTextures[1]].name,
                         "glow2.tga");
        } else {
            for (int shader : {0, 1, 2}) EXPECT_EQ(m->shaderTextures[shader], 0) << shader;
            EXPECT_EQ(glow->stages[0].frameTextures[0], 0);
            EXPECT_EQ(glow->stages[0].frameTextures[1], 0);
        }
        for (BSP_MODEL* loaded : models) FreeBspModel(loaded);
        models.clear();
        ZDGFX_InitTextures(16);
        InitBspEngine(20000, 180000);
    }
    std::filesystem::remove_all(TestFolder() + "/LevelTex");
    WriteBspLevelTextures(folder);
}

// However many names a package has, its load reads the folder of level textures once: a search
// that read it for every name took time in the square of their number.
TEST_F(BspTextures, ALoadReadsTheFolderOfLevelTexturesOnce) {
    const std::string folder = TestFolder() + "/leveltex";
    for (int textures : {1, 64}) {
        SCOPED_TRACE(textures);
        WriteBspManyLevelTextures(folder, textures);
        const std::string package = WriteBspPackage("many.zbs", BspLevelTextureRoom(textures),
                                                    BuildShadersDat(BspRoomShaders()));
        FolderOpens opens(folder), startOpens(TestFolder());
        BSP_MODEL* m = LoadBspModel(package.c_str());
        ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
        models.push_back(m);
        EXPECT_EQ(opens.Take(), 1);
        EXPECT_LE(startOpens.Take(), 1);
        // Every name was looked for, and found.
        for (int i = 0; i < textures; ++i) {
            const int texture = m->shaderTextures[m->shaderCount - textures + i];
            ASSERT_GT(texture, 0) << i;
            EXPECT_EQ(zdTextures.textureTable[texture].name, "t" + std::to_string(i) + ".tga");
        }
    }
}

// The listing a load reads is given back with its end: files made after a load are found by the
// next one, and by any other lookup meanwhile.
TEST_F(BspTextures, FilesMadeAfterALoadAreFoundByTheNext) {
    const std::string folder = TestFolder() + "/leveltex";
    std::filesystem::remove(folder + "/late.tga");
    std::filesystem::remove(folder + "/Later.tga");
    EXPECT_EQ(LoadedTextureOf("textures/room/late"), "");
    WriteFileBytes(folder + "/late.tga", TgaTexture());
    WriteFileBytes(folder + "/Later.tga", TgaTexture());
    EXPECT_EQ(ResolvePath((folder + "/later.tga").c_str()), folder + "/Later.tga");
    EXPECT_EQ(LoadedTextureOf("textures/room/late"), "late.tga");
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
