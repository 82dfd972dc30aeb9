// A generated BSP level of 20 x 10 rooms (about 22,000 faces in 200 clusters, a 3 x 3 patch in
// every room corner, 22 lightmaps, walls of a two-stage shader, floors and ceilings of plain
// lightmapped textures) made by the BSP builder, on the software device in a headless 640 x 480
// window, and a camera walking through the rooms: the scene of the BSP benchmarks and of the test
// that draws it on any number of raster threads.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_file.h"
#include "bsp/bsp_loader.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_render.h"
#include "engine/core/engine_state.h"
#include "engine/device/viewport.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/textures/texture_table.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/headless_engine.h"

// The engine on the software device in a headless window, a folder holding the level's package
// and level textures as the start folder, the BSP engine started and the camera set up.
struct BspScene {
    static constexpr int kWidth = 640, kHeight = 480;
    static constexpr int kRoomsX = 20, kRoomsY = 10;

    std::string folder, previousFolder = std::filesystem::current_path().string();
    std::string package;
    ZD_CAMERA* camera = nullptr;
    BSP_MODEL* model = nullptr;
    BSP_ENTITY* entity = nullptr;
    int faces = 0;

    BspScene() {
        folder = (std::filesystem::temp_directory_path() / "zd-bsp-rooms-XXXXXX").string();
        if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) return;
        StartHeadlessEngine(kWidth, kHeight);
        ZD_InitializePaths((folder + "/fellmor").c_str());
        ZDGFX_InitTextures(100);
        ZD_InitMaterials(100);
        InitBspEngine(20000, 180000);
        camera = ZD_InitCamera(ZD_AllocCamera());
        camera->fov = 1.5707963267948966f;
        camera->aspect = (float)kWidth / (float)kHeight;
        camera->near = 4.0f;
        camera->far = 8000.0f;
        ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
        ZD_AddCamera(camera);
        ZD_VIEWPORT viewport;
        ZD_InitViewport(&viewport, 0, 0, kWidth - 1, kHeight - 1, 8);
        ZD_SetViewport(&viewport);
        WriteBspLevelTextures(folder + "/leveltex");
        const BspBuilder level = BspGeneratedLevel(kRoomsX, kRoomsY, 5);
        faces = (int)level.faces.size();
        package = WriteBspPackage(folder + "/level.zbs", level, BuildShadersDat(BspRoomShaders()));
    }

    ~BspScene() {
        FreeBspEntity(entity);
        FreeBspModel(model);
        ShutdownBspEngine();
        ZDGFX_FreeAllTextures();
        ZD_FreeMaterials();
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        StopHeadlessEngine();
        std::error_code ec;
        if (chdir(previousFolder.c_str()) == 0 || chdir("/") == 0)
            std::filesystem::remove_all(folder, ec);
    }

    bool Load() {
        model = LoadBspModel(package.c_str());
        entity = CreateBspEntity(model);
        return model && entity;
    }

    // The camera at step k of a walk along the middle row of rooms and back, looking ahead and a
    // little to the side, through the doorways.
    void Walk(int k) {
        const float length = kRoomsX * 256.0f - 160.0f;
        const float along = std::fmod(k * 12.0f, 2 * length);
        const bool back = along > length;
        const float x = 80.0f + (back ? 2 * length - along : along);
        const float z = kRoomsY / 2 * 256.0f + 128.0f; // file y
        const float ahead = back ? -400.0f : 400.0f;
        ZD_SetCameraPosition(camera, x, 40, z);
        ZD_SetCameraTarget(camera, x + ahead, 30, z + 120.0f * std::sin(k * 0.05f));
        ZD_SetCamera(camera);
    }

    void Frame() {
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        ZD_BeginFrame();
        RenderBspEntity(entity);
        ZD_EndScene();
        // Locking the back buffer waits for the frame's rasterization.
        D3DLOCKED_RECT locked;
        zdEngine.backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        zdEngine.backBuffer->UnlockRect();
    }
};
