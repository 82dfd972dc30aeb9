// The frame-loop pieces of the editors' main windows.
#include "tools/scene_view/view_window.h"

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/device/draw_2d.h"
#include "engine/scene/camera.h"
#include "import/camera_keys.h"
#include "render/fog.h"
#include "render/triangle_submission.h"
#include "shell/device_resize.h"
#include "tools/scene_view/scene_view.h"
#include "tools/scene_view/view_camera.h"

void ObjectEditorPumpMessages() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (sceneView.dialogMessage && sceneView.dialogMessage(&message)) continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

void ObjectEditorResizeDevice(int width, int height) {
    zdRenderState.cachedState = -1;
    zdRenderState.boundMaterial = nullptr;
    // The shell's resize: the viewport, the device reset (a failed one leaves the device lost
    // for presentation to recover) and the camera's aspect.
    ResizeDevice(width, height);
    FitCameraToView(zdCameraState.currentCamera);
    if (sceneView.userCamera != zdCameraState.currentCamera) FitCameraToView(sceneView.userCamera);
}

void ResizeSceneView(HWND window, LPARAM size) {
    // The rebar first: its rows at the new width give the height of the bar above the view.
    MoveWindow(sceneView.rebar, 0, 0, LOWORD(size), HIWORD(size), TRUE);
    if (zdSettings.windowed) {
        UpdateObjectEditorViewRectangle(window);
        ObjectEditorResizeDevice(zdEngine.presentSourceRect.right,
                                 zdEngine.presentSourceRect.bottom);
    }
}

int ObjectEditorControlBarHeight() {
    // RB_GETROWHEIGHT names a row by one of its bands: each row is counted at its first band.
    const int bands = (int)SendMessage(sceneView.rebar, RB_GETBANDCOUNT, 0, 0);
    int height = 4;
    bool first = true;
    for (int band = 0; band < bands; ++band) {
        REBARBANDINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = RBBIM_STYLE;
        if (!SendMessage(sceneView.rebar, RB_GETBANDINFO, (WPARAM)band, (LPARAM)&info)) continue;
        if (info.fStyle & RBBS_HIDDEN) continue;
        if (first || (info.fStyle & RBBS_BREAK))
            height += (int)SendMessage(sceneView.rebar, RB_GETROWHEIGHT, (WPARAM)band, 0) + 1;
        first = false;
    }
    return height;
}

void UpdateObjectEditorViewRectangle(HWND window) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    zdEngine.presentSourceRect = client;
    zdEngine.presentDestRect = client;
    zdEngine.presentDestRect.top = ObjectEditorControlBarHeight();
}

void DrawViewBackground(int width, int height) {
    if (sceneView.backgroundMode == BACKGROUND_TEXTURE && sceneView.backgroundTexture >= 0) {
        zdDriver.ZDGFX_ClearScreen();
        ZD_SetImageDepth(zdCameraState.currentCamera->near + 1.0f);
        ZDGFX_SetZEnable(0);
        ZDGFX_SetZWrite(0);
        zdDriver.ZDGFX_DrawTextureRect(0, 0, width, height, sceneView.backgroundTexture, 0);
        ZDGFX_SetZWrite(1);
        ZDGFX_SetZEnable(1);
    } else {
        const int* c = sceneView.backgroundColor;
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(c[0], c[1], c[2]));
        zdDriver.ZDGFX_ClearScreen();
    }
}

void ApplyViewFog() {
    if (!sceneView.fogEnabled) {
        ZD_EnableFog(0);
        return;
    }
    const int* c = sceneView.fogColor;
    ZD_SetFogColor((uint32_t)zdDriver.ZDGFX_MakeColor(c[0], c[1], c[2]));
    ZD_SetFogRange((float)sceneView.fogNear, (float)sceneView.fogFar);
    ZD_EnableFog(1);
}
