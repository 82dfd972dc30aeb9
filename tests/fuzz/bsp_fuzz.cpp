// BSP harness helpers.
#include "bsp_fuzz.h"

#include "bsp/bsp_engine.h"
#include "bsp/bsp_file.h"
#include "bsp/bsp_loader.h"
#include "bsp/bsp_model.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/device/d3d_driver.h"
#include "engine/files/library_handlers.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/render_links.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "fuzz_support.h"
#include "render/renderer.h"
#include "render/shading_types.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/bsp_first_frames.h"
#include "zdtest/soft_device.h"

void BspFuzzSetUp() {
    // The guard makes every later call return at once, so the device and tables are built once per
    // process.
    static bool done = false;
    if (done) return;
    done = true;
    FuzzSetUp();
    ZD_InstallMathSet(false);
    // The device lives for the process, so its allocations come before any block count taken in
    // BspFuzzLoad.
    static TestDevice* device = new TestDevice(16, 16, D3DFMT_A8R8G8B8, D3DFMT_D16);
    zdEngine.device = device->device;
    zdEngine.alphaBlend = 1;
    ZD_MatrixIdentity(&zdEngine.worldTransform);
    ZD_MatrixIdentity(&zdEngine.workMatrix);
    zdSettings.mipmapLevels = -1;
    zdSettings.missingTextureFatal = 0;
    zdSettings.maxSimultaneousTextures = 4;
    ZD_ResetTextureState();
    ZD_ResetTextureFormatState();
    ZD_FindDefaultTextureFormats();
    ZD_ResetRenderState();
    zdRenderLinks = ZD_RENDER_LINKS{};
    ZD_InstallD3DDriver();
    ZD_InitRenderMethods();
    ZD_ResetCameraState();
    ZD_RegisterLibraryHandlers();
    WriteBspLevelTextures("leveltex");
    ZD_InitializePaths("./fuzz");
}

void BspFuzzLoad(const std::vector<uint8_t>& bspData, const std::vector<uint8_t>& shaders,
                 size_t size) {
    BspFuzzSetUp();
    WriteBspFirstFramesPackage("fuzz.zbs", bspData, shaders);
    // Counted after the package is written and before the engine's tables exist, so the final
    // check covers everything from InitBspEngine through ZDGFX_FreeAllTextures.
    const int blocks = ZD_MemBlockCount();
    InitBspEngine(64, 1000);
    ZDGFX_InitTextures(8);
    ZD_ResetMaterialState();
    ZD_InitMaterials(4);
    // Cost starts after the fresh tables are made, so only the load, the drawn frames and the
    // model's device buffers are charged against the input's size.
    FuzzBeginCost();
    BSP_MODEL* m = LoadBspModel("fuzz.zbs");
    // The package must be closed again whether the model loaded or was refused.
    FUZZ_CHECK(zdLibrary.libraryOpen == 0);
    if (m) {
        FUZZ_CHECK(bspEngine.loadError.message[0] == 0);
        for (int32_t i = 0; i < bspEngine.shaders.count; ++i) {
            const BSP_COMPILED_SHADER* shader = bspEngine.shaders.entries[i].shader;
            FUZZ_CHECK(!shader || shader->stageCount <= SHADER_MAX_STAGES);
            if (shader && shader->stageCount > 0) FuzzReached("a shader script compiled");
        }
        FUZZ_CHECK(DrawBspFirstFrames(m));
        // Device bytes are added while the model still holds them; FreeBspModel gives them back.
        FuzzAddCostBytes(BspModelDeviceBytes(m));
        FreeBspModel(m);
    } else {
        // A refusal must leave a reason in the load error.
        FUZZ_CHECK(bspEngine.loadError.message[0] != 0);
    }
    // Checked once the model is freed, so both outcomes are measured the same way.
    FuzzCheckCost(size);
    ShutdownBspEngine();
    ZD_FreeMaterials();
    ZDGFX_FreeAllTextures();
    FUZZ_CHECK(ZD_MemBlockCount() == blocks);
}

std::vector<uint8_t> BspFuzzRoomData() {
    return BspRoom().Build();
}

std::vector<uint8_t> BspFuzzRoomShaders() {
    return BuildShadersDat(BspRoomShaders());
}
