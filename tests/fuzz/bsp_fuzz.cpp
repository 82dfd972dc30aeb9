// BSP harness helpers.
#include "bsp_fuzz.h"

#include "bsp/bsp_engine.h"
#include "bsp/bsp_file.h"
#include "bsp/bsp_lights.h"
#include "bsp/bsp_loader.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_render.h"
#include "bsp/bsp_trace.h"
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
#include "render/deferred.h"
#include "render/renderer.h"
#include "render/shading_types.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/soft_device.h"

namespace {

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    FuzzSetUp();
    ZD_InstallMathSet(false);
    static TestDevice* device = new TestDevice(16, 16, D3DFMT_A8R8G8B8, D3DFMT_D16);
    zdEngine.device = device->device;
    zdEngine.alphaBlend = 1;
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

// A 128 x 128 lightmap stored in run-length packets, so that every package stays small.
std::vector<uint8_t> SmallLightmap() {
    TgaBuilder tga(BSP_LIGHTMAP_SIZE, BSP_LIGHTMAP_SIZE, 24, 10);
    for (int row = 0; row < BSP_LIGHTMAP_SIZE; ++row) tga.Run(128, {90, 100, 110, 255});
    return tga.bytes;
}

// Draws the model from the middle of its root box, with one light, and traces across the box.
void UseModel(BSP_MODEL* m) {
    BSP_ENTITY* e = CreateBspEntity(m);
    FUZZ_CHECK(e != nullptr);
    const BSP_NODE& root = m->nodes[0];
    float centre[3];
    for (int i = 0; i < 3; ++i) centre[i] = ((float)root.min[i] + (float)root.max[i]) * 0.5f;
    // File axes to engine axes.
    const float eye[3] = {centre[0], centre[2], centre[1]};
    ZD_CAMERA* camera = ZD_InitCamera(ZD_AllocCamera());
    ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
    ZD_SetCameraPosition(camera, eye[0], eye[1], eye[2]);
    ZD_SetCameraTarget(camera, eye[0] + 100, eye[1] - 20, eye[2] + 30);
    ZD_SetCamera(camera);
    bspLights.count = 1;
    bspLights.lights[0] = {{eye[0], eye[1], eye[2]}, 200, 255, 128, 64, 1, 3};
    for (int frame = 0; frame < 2; ++frame) {
        ZD_BeginFrame();
        RenderBspEntity(e);
        ZD_EndScene();
        FUZZ_CHECK(bspEngine.visibleCount < bspEngine.visibleCapacity);
        for (int32_t i = 0; i < bspEngine.visibleCount; ++i)
            FUZZ_CHECK(bspEngine.visibleFaces[i] >= 0 && bspEngine.visibleFaces[i] < m->faceCount);
        AdvanceBspClock(7);
    }
    bspLights.count = 0;
    const float box[3] = {-4, -4, -4}, boxMax[3] = {4, 4, 4};
    const float ends[3][3] = {{root.min[0] - 10.0f, (float)root.min[2], root.min[1] - 10.0f},
                              {root.max[0] + 10.0f, (float)root.max[2], root.max[1] + 10.0f},
                              {eye[0], eye[1] - 1000, eye[2]}};
    for (const float* end : ends) {
        float start[3] = {eye[0], eye[1], eye[2]}, stop[3] = {end[0], end[1], end[2]};
        float normal[3];
        const int32_t result = TraceBspSegment(e, start, stop, box, boxMax, normal);
        FUZZ_CHECK(result == BSP_TRACE_MISS || result == BSP_TRACE_HIT ||
                   result == BSP_TRACE_START_INSIDE);
        FUZZ_CHECK(BspTraceBrushCount() <= m->brushCount);
    }
    FreeBspEntity(e);
    ZD_FreeCamera(camera);
    zdCameraState.currentCamera = nullptr;
}

} // namespace

void BspFuzzLoad(const std::vector<uint8_t>& bspData, const std::vector<uint8_t>& shaders) {
    SetUpOnce();
    static const std::vector<uint8_t> lightmap = SmallLightmap();
    JmxBuilder package;
    package.Entry("BSP.DAT", AsText(bspData));
    if (!shaders.empty()) package.Entry("SHADERS.DAT", AsText(shaders));
    package.Entry("rmlm0.tga", AsText(lightmap));
    package.Save("fuzz.zbs");
    const int blocks = ZD_MemBlockCount();
    InitBspEngine(64, 1000);
    ZDGFX_InitTextures(8);
    ZD_ResetMaterialState();
    ZD_InitMaterials(4);
    BSP_MODEL* m = LoadBspModel("fuzz.zbs");
    FUZZ_CHECK(zdLibrary.libraryOpen == 0);
    if (m) {
        FUZZ_CHECK(bspLoadError.message[0] == 0);
        for (int32_t i = 0; i < bspShaders.count; ++i)
            FUZZ_CHECK(!bspShaders.entries[i].shader ||
                       bspShaders.entries[i].shader->stageCount <= SHADER_MAX_STAGES);
        UseModel(m);
        FreeBspModel(m);
    } else {
        FUZZ_CHECK(bspLoadError.message[0] != 0);
    }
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
