// The first frames of a model.
#include "zdtest/first_frames.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"
#include "engine/device/viewport.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/startup.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/windows.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/object_drawing.h"
#include "render/renderer.h"

namespace {

FirstFramesReach g_reach;

// The back buffer as ARGB, once its queued drawing is done; empty when it cannot be read.
std::vector<DWORD> BackBufferPixels() {
    std::vector<DWORD> pixels;
    if (!zdEngine.backBuffer || !ZdReadSurface(zdEngine.backBuffer, &pixels)) pixels.clear();
    return pixels;
}

// The pixels of the back buffer that differ from `before`.
int64_t ChangedPixels(const std::vector<DWORD>& before) {
    const std::vector<DWORD> after = BackBufferPixels();
    int64_t changed = 0;
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) changed += after[i] != before[i];
    return changed;
}

LRESULT CALLBACK FirstFramesWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

ZD_CAMERA* g_camera = nullptr;

// The centre and largest half extent of the entity's vertices where its last transform put them
// (their segments' world matrices): false when there is none of finite, non-zero size.
bool PoseExtent(const ZD_ENTITY* e, float centre[3], float* radius) {
    const ZD_OBJECT* obj = e->object;
    float low[3] = {}, high[3] = {};
    bool any = false;
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        const ZD_SEGMENT& seg = obj->segments[s];
        const float* m = seg.world.m;
        for (int32_t v = 0; v < seg.vertexCount; ++v) {
            const ZD_VERTEX& vertex = seg.vertices[v];
            float p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = vertex.x * m[k] + vertex.y * m[4 + k] + vertex.z * m[8 + k] + m[12 + k];
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
            for (int k = 0; k < 3; ++k) {
                low[k] = any ? std::min(low[k], p[k]) : p[k];
                high[k] = any ? std::max(high[k], p[k]) : p[k];
            }
            any = true;
        }
    }
    if (!any) return false;
    float middle[3], half = 0;
    for (int k = 0; k < 3; ++k) {
        middle[k] = (low[k] + high[k]) * 0.5f;
        half = std::max(half, (high[k] - low[k]) * 0.5f);
    }
    if (!std::isfinite(middle[0]) || !std::isfinite(middle[1]) || !std::isfinite(middle[2]) ||
        !(half > 0 && half < 250))
        return false;
    for (int k = 0; k < 3; ++k) centre[k] = middle[k];
    *radius = half;
    return true;
}

// Aims the camera at the posed entity: at its extent from in front of it (-z), a little above
// and to the side so that no face lying in an axis plane is seen edge-on, near enough that the
// extent fills about half the view and wholly before the far plane. An entity of no such extent
// is seen from 10 units before its position.
void AimAt(const ZD_ENTITY* e) {
    float centre[3] = {e->position[0], e->position[1], e->position[2]}, radius = 5;
    PoseExtent(e, centre, &radius);
    // The extent's corners lie within radius x sqrt(3) of its centre: beyond the near plane.
    const float distance = 1.9f * radius + 2 * g_camera->near;
    const float direction[3] = {0.36f, 0.44f, -0.82f}; // unit length
    ZD_SetCameraPosition(g_camera, centre[0] + direction[0] * distance,
                         centre[1] + direction[1] * distance, centre[2] + direction[2] * distance);
    ZD_SetCameraTarget(g_camera, centre[0], centre[1], centre[2]);
}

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
    g_camera->near = 0.1f;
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
    // The keys move the segments away from where they rest: the camera looks at the pose.
    ZD_TransformEntity(e);
    AimAt(e);
    ZD_SetCamera(g_camera);
    for (int mode : {0, 1}) {
        ZD_SetTransformMode(mode);
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
        const std::vector<DWORD> cleared = BackBufferPixels();
        ZD_BeginFrame();
        ZD_TransformEntity(e);
        ZD_DrawEntity(e);
        ZD_EndScene();
        ++g_reach.frames[mode];
        g_reach.pixelsDrawn[mode] += ChangedPixels(cleared);
    }
    ZD_FreeEntity(e);
    return true;
}

const FirstFramesReach& FirstFramesReached() {
    return g_reach;
}

std::string FirstFramesMissed() {
    std::string missed;
    for (int mode : {0, 1}) {
        if (g_reach.pixelsDrawn[mode] > 0) continue;
        if (!missed.empty()) missed += "; ";
        missed += std::to_string(g_reach.frames[mode]) + " frames of the " +
                  (mode ? "hardware" : "software") + " pipeline drew no pixel of a model";
    }
    return missed;
}
