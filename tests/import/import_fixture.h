// The engine without a device, as the importers' suites need it: the allocator, the portable
// math set, empty material, camera and texture tables, a cleared import state and a driver
// texture loader that notes each name it is asked for and finds it in the texture table. The
// tear-down frees what a test left behind and checks that nothing else stays allocated. Texture
// records come from AddTextureRecord.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/files/memfile.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/object.h"
#include "engine/scene/render_links.h"
#include "engine/textures/texture_table.h"
#include "import/import_state.h"
#include "texture_records.h"

// The names the driver's texture loader was asked for, in order.
inline std::vector<std::string>& ImportTextureLoads() {
    static std::vector<std::string> loads;
    return loads;
}

inline int ImportFixtureLoadTexture(const char* name) {
    ImportTextureLoads().push_back(name);
    return ZD_FindTexture(name);
}

class ImportFixture : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        ZD_InstallMathSet(false);
        ZD_ResetMaterialState();
        ZD_ResetCameraState();
        ZD_ResetTextureState();
        ZD_InitMaterials(100);
        zdImport = ZD_IMPORT_STATE{};
        zdSettings.missingTextureFatal = 0;
        ZD_ResetDriverTable();
        zdDriver.ZDGFX_LoadTexture = ImportFixtureLoadTexture;
        ImportTextureLoads().clear();
        zdRenderLinks = ZD_RENDER_LINKS{};
        zdRenderState.transformMode = 0;
    }
    void TearDown() override {
        ZD_FreeObject(obj);
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        if (zdTextures.textureTable) ZDGFX_FreeAllTextures();
        ZD_FreeMaterials();
        EXPECT_EQ(ZD_MemBlockCount(), 0) << "blocks left behind";
        ZD_MemShutdown();
        ZD_ResetMathTable();
        ZD_ResetDriverTable();
        zdRenderLinks = ZD_RENDER_LINKS{};
        zdRenderState.transformMode = 0;
        zdImport = ZD_IMPORT_STATE{};
    }
    // Imports bytes from a memory file with an importer's memory-file entry; the object is
    // freed by the fixture.
    ZD_OBJECT* ImportBytes(ZD_OBJECT* (*importer)(ZD_MEMFILE*, float, int32_t),
                           std::vector<uint8_t> bytes, float scale, int32_t options) {
        ZD_FreeObject(obj);
        data = std::move(bytes);
        file = ZD_MEMFILE{};
        file.data = (char*)data.data();
        file.current = file.data;
        file.size = (int32_t)data.size();
        obj = importer(&file, scale, options);
        return obj;
    }
    int32_t NamedMaterials() const {
        int32_t n = 0;
        for (int32_t i = 0; i < zdMaterials.materialCount; i++)
            n += zdMaterials.materials[i].name[0] != 0;
        return n;
    }
    ZD_OBJECT* obj = nullptr;
    std::vector<uint8_t> data;
    ZD_MEMFILE file;
};
