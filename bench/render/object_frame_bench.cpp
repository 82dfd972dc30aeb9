// Whole frames of one lit, textured 50,000-triangle object (a 250 x 100 grid segment made by the
// test ZDO builder, read from memory) drawn as an entity through the software pipeline on an
// 800 x 640 target: frame start, lights, the segment transform, the Gouraud-textured method per
// face and the triangle submission, the end of the scene. Items are triangles.
//   ObjectFrame_Software_Small   the object about 160 x 128 pixels: vertex and submission work
//   ObjectFrame_Software_Full    the object filling most of the target
//   ObjectFrame_Hardware_Small   the small object drawn by the device's own transform and
//                                lighting from its hardware-path buffers ("vertices/s" counts
//                                the buffer vertices the device transforms)
//   ObjectTnlBuild               the hardware-path build of the object (faces sorted, vertices
//                                shared, buffers made and filled); items are triangles
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"
#include "engine/device/viewport.h"
#include "engine/files/memfile.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/scene/tnl_data.h"
#include "engine/startup.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/profiles.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/object_drawing.h"
#include "render/renderer.h"
#include "render/shading_types.h"
#include "render/tnl_object.h"
#include "zdbench/bench_cores.h"
#include "zdtest/zdo_builder.h"

namespace {

constexpr int kWidth = 800, kHeight = 640;

LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The engine started on the software device in a headless window of the target's size, with
// the camera at the origin looking down +z (90 degrees across, square pixels), a texture, one
// light and the object placed as an entity.
struct ObjectScene {
    std::vector<uint8_t> file;
    ZD_OBJECT* object = nullptr;
    ZD_ENTITY* entity = nullptr;
    ZD_CAMERA* camera = nullptr;
    ZD_LIGHT_SET lights = {};

    // In the hardware pipeline the reader builds the object's hardware-path data.
    explicit ObjectScene(float depth, bool hardware = false) {
        HeadlessReset();
        zdSettings = ZD_SETTINGS{};
        zdSettings.windowed = 1;
        ZD_RegisterRenderer();
        zdShellLinks.chooseD3DDevice = ZD_ChooseFirstDevice;
        ZdSetDeviceProfile(ZdDefaultDeviceProfile());
        WNDCLASS wc = {};
        wc.lpfnWndProc = BenchWindowProc;
        wc.lpszClassName = "ZDObjectBench";
        RegisterClass(&wc);
        HWND window = CreateWindowEx(0, "ZDObjectBench", "Bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                     kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
        ZD_SetWindowHandle(window);
        ZD_InitializeEngine(10000);
        EnumDisplaymodes();
        ZD_InstallD3DDriver();
        zdDriver.ZD_SetMode(kWidth, kHeight, 0);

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
        zdo.segments = {ZdoGridSegment("grid", 250, 100)};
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
        ZD_SetEntityRotation(entity, 0, 180, 0);
        ZD_SetEntityScale(entity, 1, 1.6f, 1);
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

    ~ObjectScene() {
        ZD_FreeEntity(entity);
        ZD_FreeObject(object);
        ZD_FreeLightSet(&lights);
        ZD_FreeLightSet(&zdLightState.activeLights);
        ZDGFX_FreeAllTextures();
        ZD_FreeMaterials();
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        ZD_ShutdownEngine();
        ZD_ResetDriverTable();
        HeadlessDestroyAllWindows();
    }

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

// The buffer vertices of the object's hardware-path data.
int64_t TnlVertices(const ZD_OBJECT* object) {
    int64_t vertices = 0;
    for (int32_t s = 0; object->tnl && s < object->segmentCount; ++s)
        vertices += object->tnl[s].vertexCount;
    return vertices;
}

void RunFrames(benchmark::State& state, float depth, bool hardware = false) {
    ZdSetRasterThreads((int)state.range(0));
    {
        ObjectScene scene(depth, hardware);
        if (!scene.object || scene.object->segments[0].faceCount != 50000 ||
            (hardware && !scene.object->tnl))
            state.SkipWithError("the object did not load");
        for (auto _ : state) scene.Frame();
        state.SetItemsProcessed((int64_t)state.iterations() * 50000);
        state.counters["frames/s"] =
            benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
        if (hardware)
            state.counters["vertices/s"] =
                benchmark::Counter((double)(state.iterations() * TnlVertices(scene.object)),
                                   benchmark::Counter::kIsRate);
    }
    ZdSetRasterThreads(0);
}

void ObjectFrame_Software_Small(benchmark::State& state) {
    RunFrames(state, 625.0f);
}

void ObjectFrame_Software_Full(benchmark::State& state) {
    RunFrames(state, 139.0f);
}

void ObjectFrame_Hardware_Small(benchmark::State& state) {
    RunFrames(state, 625.0f, true);
}

void ObjectTnlBuild(benchmark::State& state) {
    ObjectScene scene(625.0f);
    if (!scene.object || scene.object->tnl) state.SkipWithError("the object did not load");
    for (auto _ : state) {
        ZD_BuildObjectTnl(scene.object);
        state.PauseTiming();
        ZD_FreeObjectTnl(scene.object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 50000);
}

} // namespace

// Raster threads of 1, 2, 4 and every core, each once (run under taskset to hold the whole
// frame to as many).
void Cores(benchmark::internal::Benchmark* b) {
    WithCoreCounts(b)->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(ObjectFrame_Software_Small)->Apply(Cores);
BENCHMARK(ObjectFrame_Software_Full)->Apply(Cores);
BENCHMARK(ObjectFrame_Hardware_Small)->Apply(Cores);
BENCHMARK(ObjectTnlBuild)->Unit(benchmark::kMillisecond);
