// A terrain made in code on the software device: a height map and a tile map written to the test
// folder (height.tga through the TGA builder, map1.jmm through the tile-map writer), loaded as
// the level loader loads them, with page materials of plain colours and a camera to move.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/textures/texture_table.h"
#include "level/terrain.h"
#include "level/tile_map.h"
#include "render/fog.h"
#include "render/render_fixture.h"
#include "render/shading_types.h"
#include "support/image_builders.h"
#include "support/jmx_builder.h"

using CellValue = std::function<int(int row, int column)>;

// Writes `name` as a 24-bit TGA of side x side cells whose red component is height(row, column)
// (green and blue differ, so that a reader of the wrong component is caught).
inline void WriteHeightTga(const std::string& name, int side, const CellValue& height) {
    TgaBuilder tga(side, side, 24);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            tga.Pixel({(uint8_t)height(r, c), (uint8_t)(255 - height(r, c)), 7, 255});
    WriteFileBytes(name, AsText(tga.bytes));
}

// Writes `name` as the tile map of side x side cells with tile(row, column).
inline void WriteTiles(const std::string& name, int side, const CellValue& tile) {
    std::vector<uint16_t> tiles((size_t)side * side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) tiles[(size_t)r * side + c] = (uint16_t)tile(r, c);
    tileMapSizes[0] = {(int16_t)side, (int16_t)side};
    const uint8_t record[TILE_MAP_RECORD_SIZE] = {};
    ASSERT_EQ(WriteTileMap(0, name.c_str(), tiles.data(), nullptr, record, 1), 1);
}

class TerrainFixture : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ZD_FreeMaterials();
        ZD_InitMaterials(materialCount);
        ZDGFX_InitTextures(16);
        ResetTerrainState();
        camera->near = 10;
        camera->far = 65535;
        ZD_SetCamera(camera);
        blocksAtStart = ZD_MemBlockCount();
    }
    void TearDown() override {
        if (terrain) FreeTerrain(terrain);
        terrain = nullptr;
        ZD_SetTransformMode(0);
        ZDGFX_FreeAllTextures();
        RenderFixture::TearDown();
    }
    // Writes the two maps and loads them into a new terrain of that view range, spacing and
    // height scale.
    TERRAIN* Make(int side, const CellValue& height, const CellValue& tile, int viewRange = 8,
                  int spacing = 100, int heightScale = 2) {
        WriteHeightTga("height.tga", side, height);
        WriteTiles("map1.jmm", side, tile);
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
