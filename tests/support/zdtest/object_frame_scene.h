// One lit, textured 50,000-triangle object (a 250 x 100 grid segment made by the ZDO builder,
// read from memory) drawn as an entity on an 800 x 640 target, the camera at the origin looking
// down +z (90 degrees across, square pixels), a texture of soft bands and one light: the scene of
// the object frame benchmarks and of the test that draws it on any number of raster threads.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/device/viewport.h"
#include "engine/files/memfile.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/scene/tnl_data.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/object_drawing.h"
#include "render/shading_types.h"
#include "render/tnl_object.h"
#include "zdtest/headless_engine.h"
#include "zdtest/zdo_builder.h"

struct ObjectFrameScene {
    static constexpr int kWidth = 800, kHeight = 640;
    static constexpr int kTriangles = 50000;
    // The depths at which the object is small (about 160 x 128 pixels) and fills most of the view.
    static constexpr float kSmallDepth = 625.0f, kFullDepth = 139.0f;

    std::vector<uint8_t> file;
    ZD_OBJECT* object = nullptr;
    ZD_ENTITY* entity = nullptr;
    ZD_CAMERA* camera = nullptr;
    ZD_LIGHT_SET lights = {};

    // In the hardware pipeline the reader builds the object's hardware-path data.
    int triangles = kTriangles;

    // A grid of columns x rows cells (two triangles each) instead of 250 x 100 covers the same
    // 250 x 160 rectangle.
    explicit ObjectFrameScene(float depth, bool hardware = false, int columns = 250,
                              int rows = 100)
        : triangles(2 * columns * rows) {
        StartHeadlessEngine(kWidth, kHeight);
        ZDGFX_InitTextures(4);
        ZD_SetTextureFormat(ZD_TEXFMT_ARGB_8888);
        ZD_InitMaterials(4);
        camera = ZD_InitCamera(ZD_AllocCamera());
        camera->fov = 1.5707963267948966f;
        camera->aspect = (float)kWidth / (float)kHeight;
        camera->near = 1.0f;
        camera->far = 65535.0f;
        ZD_SetCameraPosition(camera, 0, 0, 0);
        ZD_SetCameraTarget(camera, 0, 0, 1);
        ZD_AddCamera(camera);
        ZD_SetCamera(camera);
        ZD_VIEWPORT viewport;
        ZD_InitViewport(&viewport, 0, 0, kWidth - 1, kHeight - 1, 8);
        ZD_SetViewport(&viewport);

        // One material of the lit, textured Gouraud type over the whole grid.
        ZdoObject zdo;
        ZdoMaterial material;
        material.name = "ground";
        material.type = T_GOURAUD_TEXTURED8;
        material.colour[0] = 255, material.colour[1] = 230, material.colour[2] = 200;
        zdo.materials = {material};
        zdo.segments = {ZdoGridSegment("grid", columns, rows)};
        file = zdo.Build();
        ZD_MEMFILE memory = {};
        memory.data = (char*)file.data();
        memory.current = memory.data;
        memory.size = (int32_t)file.size();
        ZD_SetTransformMode(hardware ? 1 : 0);
        object = ZD_LoadZDOMemFile(&memory, 0);
        const int m = ZD_FindMaterial("ground");
        zdMaterials.materials[m].textures[0] = MakeTexture();

        // The grid's faces look down +z: turned half round about y they face the camera. The
        // centre of the 250 x 160 object sits on the viewing axis at the given depth.
        entity = ZD_CreateEntity(object, "grid");
        Turn(0);
        ZD_SetEntityScale(entity, 250.0f / (float)columns, 160.0f / (float)rows, 1);
        ZD_SetEntityPosition(entity, 125, -80, depth);

        ZD_SetAmbientLight(40, 40, 40);
        ZD_InitLightSet(&zdLightState.activeLights, 8);
        ZD_InitLightSet(&lights, 1);
        lights.count = 1;
        ZD_SetLightType(&lights, 0, ZD_LIGHT_DIRECTIONAL);
        ZD_SetLightColor(&lights, 0, 1, 1, 1);
        ZD_SetLightPosition(&lights, 0, -200, 300, -400);
        lights.lights[0].intensity = 0.8f / 1024;
        ZD_EnableLight(&lights, 0);
    }

    ~ObjectFrameScene() {
        ZD_FreeEntity(entity);
        ZD_FreeObject(object);
        ZD_FreeLightSet(&lights);
        ZD_FreeLightSet(&zdLightState.activeLights);
        ZDGFX_FreeAllTextures();
        ZD_FreeMaterials();
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        StopHeadlessEngine();
    }
    ObjectFrameScene(const ObjectFrameScene&) = delete;
    ObjectFrameScene& operator=(const ObjectFrameScene&) = delete;

    bool Loaded(bool hardware) const {
        return object && object->segments[0].faceCount == triangles && (!hardware || object->tnl);
    }

    // Turns the object `degrees` further than facing the camera about its vertical axis.
    void Turn(float degrees) { ZD_SetEntityRotation(entity, 0, 180 + degrees, 0); }

    // A 256 x 256 texture of soft bands.
    static int MakeTexture() {
        const int side = 256;
        uint8_t* rgba = (uint8_t*)ZD_MALLOC(side * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                uint8_t* p = rgba + 4 * (y * side + x);
                p[0] = (uint8_t)(128 + (x * 7) % 128);
                p[1] = (uint8_t)(96 + (y * 5) % 160);
                p[2] = (uint8_t)(64 + ((x ^ y) & 127));
                p[3] = 255;
            }
        return ZDGFX_AddRGBATexture("bands", rgba, side, side);
    }

    // One frame: clear, lights, transform, draw, end of scene, and the frame finished.
    void Frame() {
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        ZD_BeginFrame();
        ZD_TransformLights(&lights);
        ZD_TransformEntity(entity);
        ZD_DrawEntity(entity);
        ZD_EndScene();
        // Locking the back buffer waits for the frame's rasterization.
        D3DLOCKED_RECT locked;
        zdEngine.backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        zdEngine.backBuffer->UnlockRect();
    }
};
