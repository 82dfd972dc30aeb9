// Shared set-up of the character suites: the engine's tables that a type load fills (textures,
// materials, sounds), the library handlers that open packages, a type table of four entries, and
// the check that every test gives back all it allocated.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/character_types.h"
#include "audio/sound_3d.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/device/d3d_driver.h"
#include "engine/files/library_handlers.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/render_links.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/texture_fixture.h"

class CharsTest : public TextureTest {
  protected:
    void SetUp() override {
        TextureTest::SetUp();
        zdSettings.missingTextureFatal = 0;
        zdRenderState.transformMode = 0;
        zdRenderLinks = ZD_RENDER_LINKS{};
        ZD_InstallD3DDriver();
        ZDGFX_InitTextures(5);
        ZD_ResetMaterialState();
        ZD_InitMaterials(4);
        ZD_ResetCameraState();
        ZD_RegisterLibraryHandlers();
        SND_CreateSampleTable(8);
        CHR_ClearLoadError();
        CHR_InitCharacterTypes(4);
    }
    void TearDown() override {
        CHR_FreeAllCharacterTypes();
        EXPECT_EQ(chrTypes.count, 0);
        SND_FreeSampleTable();
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        ZD_FreeMaterials();
        EXPECT_EQ(zdLibrary.libraryOpen, 0) << "a load leaves no package open";
        TextureTest::TearDown();
        ZD_ResetDriverTable();
    }
    void ReleaseTable() override { ZDGFX_FreeAllTextures(); }

    static const CHR_TYPE& Type(int index) { return chrTypes.types[index]; }
    static const CHR_LAYER& Layer(int type, int layer) { return Type(type).layers[layer]; }
    // Loads a type by name from a copy (the loader upper-cases what it is given).
    static int Load(const std::string& name) {
        std::vector<char> copy(name.begin(), name.end());
        copy.push_back(0);
        return CHR_LoadCharacterType(copy.data());
    }
    // chrLoadError as "message|file".
    static std::string LoadError() {
        return std::string(chrLoadError.message) + "|" + chrLoadError.file;
    }
};

// The bytes as a string, for the package builder.
inline std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}
