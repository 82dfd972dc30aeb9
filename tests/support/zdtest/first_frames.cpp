// The first frames of a model.
#include "zdtest/first_frames.h"

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"
#include "engine/device/viewport.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/startup.h"
#include "platform/win32/windows.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/object_drawing.h"
#include "render/renderer.h"

namespace {

LRESULT CALLBACK FirstFramesWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

ZD_CAMERA* g_camera = nullptr;

} // namespace

void StartFirstFrames(int width, int height) {
    if (g_camera) return;
    WNDCLASS wc = {};
    wc.lpfnWndProc = FirstFramesWindowProc;
    wc.lpszClassName = "ZDFirstFrames";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, "ZDFirstFrames", "First frames", WS_POPUP | WS_VISIBLE, 0, 0,
                                 width, height, nullptr, nullptr, nullptr, nullptr);
    zdSettings.windowed = 1;
    ZD_SetWindowHandle(window);
    ZD_RegisterRenderer();
    zdShellLinks.chooseD3DDevice = ZD_ChooseFirstDevice;
    ZD_InitializeEngine(1024);
    EnumDisplaymodes();
    ZD_InstallD3DDriver();
    zdDriver.ZD_SetMode(640, 480, 0);
    g_camera = ZD_InitCamera(ZD_AllocCamera());
    g_camera->fov = 1.5707963267948966f;
    g_camera->aspect = 1.0f;
    g_camera->near = 1.0f;
    g_camera->far = 1000.0f;
    ZD_SetCameraPosition(g_camera, 0, 0, 0);
    ZD_SetCameraTarget(g_camera, 0, 0, 1);
    ZD_VIEWPORT viewport;
    ZD_InitViewport(&viewport, 0, 0, zdEngine.screenWidth - 1, zdEngine.screenHeight - 1, 8);
    ZD_SetViewport(&viewport);
    ZD_SetTransformMode(1);
}

bool DrawFirstFrames(ZD_OBJECT* obj) {
    ZD_ENTITY* e = ZD_CreateEntity(obj, "first");
    if (!e) return false;
    ZD_SetEntityPosition(e, 0, 0, 50);
    ZD_SetCamera(g_camera);
    for (int32_t frame : {-5, 3, 10, 1000}) ZD_SetEntityFrame(e, frame);
    for (int mode : {0, 1}) {
        ZD_SetTransformMode(mode);
        ZD_BeginFrame();
        ZD_TransformEntity(e);
        ZD_DrawEntity(e);
        ZD_EndScene();
    }
    ZD_FreeEntity(e);
    return true;
}
