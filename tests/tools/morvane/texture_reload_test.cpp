// Loading a texture again with a new stage through the real texture table: the new texture
// comes first, the old one goes after, and every material follows it.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/materials/material.h"
#include "engine/textures/texture_table.h"
#include "tools/morvane/material_model.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/recording_engine_fixture.h"

namespace {

class TextureReloadTest : public RecordingEngineFixture {};

TEST_F(TextureReloadTest, TheNewTextureReplacesTheOldEverywhere) {
    Start();
    zdSettings.missingTextureFatal = 0;
    TgaBuilder tga(4, 4, 32);
    for (int i = 0; i < 16; i++) tga.Pixel({255, 128, 0, 255});
    WriteFileBytes("base.tga", AsText(tga.bytes));
    ZD_SetTextureStage(0);
    const int old = ZDGFX_LoadTexture("base.tga");
    ASSERT_GE(old, 0);
    ZD_FreeMaterials();
    ZD_InitMaterials(2);
    zdMaterials.materials[0].textures[0] = old;
    zdMaterials.materials[1].textures[3] = old;

    const int loaded = ReloadTextureWithStage(old, 1, 15);
    ASSERT_GE(loaded, 0);
    EXPECT_NE(loaded, old);
    EXPECT_EQ(zdTextures.textureTable[old].name, nullptr);
    EXPECT_STREQ(zdTextures.textureTable[loaded].name, "base.tga");
    EXPECT_EQ(zdTextures.textureTable[loaded].stage, 1);
    EXPECT_EQ(zdTextures.textureTable[loaded].format, 15);
    EXPECT_EQ(zdMaterials.materials[0].textures[0], loaded);
    EXPECT_EQ(zdMaterials.materials[1].textures[3], loaded);

    // a file that is gone leaves the texture and the materials as they were
    remove("base.tga");
    EXPECT_LT(ReloadTextureWithStage(loaded, 0, 0), 0);
    EXPECT_STREQ(zdTextures.textureTable[loaded].name, "base.tga");
    EXPECT_EQ(zdTextures.textureTable[loaded].stage, 1);
    EXPECT_EQ(zdMaterials.materials[0].textures[0], loaded);
    EXPECT_EQ(ReloadTextureWithStage(99, 0, 0), -4);
    ZD_FreeMaterials();
    ZDGFX_FreeAllTextures();
}

} // namespace
