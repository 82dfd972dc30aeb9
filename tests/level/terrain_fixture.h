// A terrain made in code on the software device: a height map and a tile map written to the test
// folder by the level-folder builder, loaded as the level loader loads them, with page materials of
// plain colours and a camera to move.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/textures/texture_table.h"
#include "level/level_state.h"
#include "level/terrain/terrain.h"
#include "level/terrain/tile_map.h"
#include "render/fog.h"
#include "render/shading_types.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_folder.h"
#include "zdtest/render_fixture.h"

class TerrainFixture : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ZD_FreeMaterials();
        ZD_InitMaterials(materialCount);
        ZDGFX_InitTextures(16);
        ResetLevelState();
        camera->near = 10;
        camera->far = 65535;
        ZD_SetCamera(camera);
        blocksAtStart = ZD_MemBlockCount();
    }
    void TearDown() override {
        if (terrain) FreeTerrain(terrain);
        terrain = nullptr;
        ResetLevelState();
        ZD_SetTransformMode(0);
        ZDGFX_FreeAllTextures();
        RenderFixture::TearDown();
    }
    // Writes the two maps and loads them into a new terrain of that view range, spacing and
    // height scale.
    TERRAIN* Make(int side, const CellFunction& height, const CellFunction& tile, int viewRange = 8,
                  int spacing = 100, int heightScale = 2) {
        EXPECT_TRUE(WriteHeightTga("height.tga", side, height));
        EXPECT_TRUE(WriteTileMapFile("map1.jmm", side, tile));
        terrain = CreateTerrain(viewRange, 1, spacing, heightScale, 0);
        EXPECT_NE(terrain, nullptr);
        if (!terrain) return nullptr;
        char message[512] = "";
        EXPECT_EQ(LoadTerrainMaps(terrain, 1, "height.tga", "map1.jmm", "shade1.pcx", 32, message,
                                  sizeof message),
                  1)
            << message;
        return terrain;
    }
    // A page material of one colour: material `index` of type T_TEXTURED with a 4 x 4 texture.
    void ColourMaterial(int index, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* rgba = (uint8_t*)ZD_MALLOC(4 * 4 * 4);
        for (int i = 0; i < 16; ++i) {
            rgba[4 * i] = r;
            rgba[4 * i + 1] = g;
            rgba[4 * i + 2] = b;
            rgba[4 * i + 3] = 255;
        }
        const std::string name = "page" + std::to_string(index);
        const int texture = ZDGFX_AddRGBATexture(name.c_str(), rgba, 4, 4);
        ZD_MATERIAL& m = zdMaterials.materials[index];
        m = ZD_MATERIAL{};
        ZD_SetMaterialName(&m, name.c_str());
        ZD_SetMaterialType(&m, T_TEXTURED);
        ZD_SetMaterialColor(&m, 255, 255, 255);
        ZD_SetMaterialAlpha(&m, 255);
        m.textures[0] = texture;
    }
    // Puts the camera at (x, y, z) looking at (tx, ty, tz) and makes it current.
    void Look(float x, float y, float z, float tx, float ty, float tz) {
        ZD_SetCameraPosition(camera, x, y, z);
        ZD_SetCameraTarget(camera, tx, ty, tz);
        ZD_SetCamera(camera);
    }
    // How many blocks of the window are built.
    static int BuiltBlocks() {
        int built = 0;
        for (int i = 0; i < terrainState.blocksPerSide * terrainState.blocksPerSide; ++i)
            built += terrainState.blocks[i].built;
        return built;
    }
    static void ClearBuilt() {
        for (int i = 0; i < terrainState.blocksPerSide * terrainState.blocksPerSide; ++i)
            terrainState.blocks[i].built = 0;
    }

    int materialCount = 257;
    TERRAIN* terrain = nullptr;
    int blocksAtStart = 0;
};
