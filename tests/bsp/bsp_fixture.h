// The render fixture with the BSP engine started: a start folder (the test folder) whose
// leveltex folder holds the level textures of the ready models, a texture table, and helpers to
// write a package and load it as a model.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_file.h"
#include "bsp/bsp_lights.h"
#include "bsp/bsp_loader.h"
#include "bsp/bsp_model.h"
#include "engine/core/engine_state.h"
#include "engine/files/library_handlers.h"
#include "engine/textures/texture_table.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/render_fixture.h"
#include "zdtest/test_folder.h"

class BspFixture : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ZDGFX_InitTextures(16);
        ZD_RegisterLibraryHandlers();
        ZD_InitializePaths((TestFolder() + "/fellmor").c_str());
        WriteBspLevelTextures(TestFolder() + "/leveltex");
        // Starts every part of the engine's state afresh: no lights, no shaders, no load error.
        InitBspEngine(20000, 180000);
    }
    void TearDown() override {
        for (BSP_ENTITY* e : entities) FreeBspEntity(e);
        for (BSP_MODEL* m : models) FreeBspModel(m);
        entities.clear();
        models.clear();
        ShutdownBspEngine();
        ZDGFX_FreeAllTextures();
        RenderFixture::TearDown();
    }
    // Writes the package and loads it; null when refused.
    BSP_MODEL* Load(const BspBuilder& bsp,
                    const std::vector<ShaderRecordSpec>& shaders = BspRoomShaders(),
                    const std::vector<std::vector<uint8_t>>& lightmaps = {},
                    const std::string& name = "room.zbs") {
        WriteBspPackage(name, bsp,
                        shaders.empty() ? std::vector<uint8_t>{} : BuildShadersDat(shaders),
                        lightmaps);
        BSP_MODEL* m = LoadBspModel(name.c_str());
        if (m) models.push_back(m);
        return m;
    }
    BSP_MODEL* LoadRoom(BspRoomFaces* faces = nullptr) { return Load(BspRoom(faces)); }
    BSP_ENTITY* Entity(BSP_MODEL* m) {
        BSP_ENTITY* e = CreateBspEntity(m);
        if (e) entities.push_back(e);
        return e;
    }

    std::vector<BSP_MODEL*> models;
    std::vector<BSP_ENTITY*> entities;
};
