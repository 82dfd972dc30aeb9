// Character harness helpers.
#include "chars_fuzz.h"

#include "chars/character_types.h"
#include "chars/particles.h"
#include "audio/sound_3d.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/device/d3d_driver.h"
#include "engine/files/library_handlers.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/render_links.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "fuzz_support.h"
#include "zdtest/soft_device.h"

namespace {

// Blocks the tracker held when the input began. CharsFuzzEnd requires the same count after its
// frees, so an input may leave nothing behind, but blocks made earlier in the process are not
// charged to it.
int g_blocks = 0;

// The static flag makes this run once per process. Later inputs reuse the device, texture formats,
// driver, camera state and library handlers, and only the tables of CharsFuzzBegin are made again.
void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    FuzzSetUp();
    ZD_InstallMathSet(false);
    // Made once and never deleted, so it outlives every input.
    static TestDevice* device = new TestDevice(16, 16);
    zdEngine.device = device->device;
    zdSettings.mipmapLevels = -1;
    zdSettings.missingTextureFatal = 0;
    ZD_ResetTextureState();
    ZD_ResetTextureFormatState();
    ZD_FindDefaultTextureFormats();
    zdRenderState.transformMode = 0;
    zdRenderLinks = ZD_RENDER_LINKS{};
    ZD_InstallD3DDriver();
    ZD_ResetCameraState();
    ZD_RegisterLibraryHandlers();
}

} // namespace

void CharsFuzzBegin() {
    SetUpOnce();
    // Taken after SetUpOnce, so the one-time set-up does not count against the input.
    g_blocks = ZD_MemBlockCount();
    ZDGFX_InitTextures(5);
    ZD_ResetMaterialState();
    ZD_InitMaterials(4);
    SND_CreateSampleTable(8);
    CHR_ClearLoadError();
    CHR_InitCharacterTypes(2);
    CHR_InitParticlePool(16);
    CHR_InitEmitterPool(4);
    // Begun after the tables are made, so their bytes are part of the starting figure and not of
    // the input's cost.
    FuzzBeginCost();
}

void CharsFuzzEnd(size_t size) {
    FuzzCheckCost(size);
    CHR_FreeAllCharacterTypes();
    FUZZ_CHECK(chrTypes.count == 0);
    CHR_FreeParticlePool();
    CHR_FreeEmitterPool();
    SND_FreeSampleTable();
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    ZD_FreeMaterials();
    ZDGFX_FreeAllTextures();
    // A load that opened a package and never closed it fails here.
    FUZZ_CHECK(zdLibrary.libraryOpen == 0);
    FUZZ_CHECK(ZD_MemBlockCount() == g_blocks);
}

void CheckLoadRefused() {
    FUZZ_CHECK(chrLoadError.message[0] != 0);
}

std::string FuzzText(const uint8_t* data, size_t size) {
    return std::string((const char*)data, size);
}
