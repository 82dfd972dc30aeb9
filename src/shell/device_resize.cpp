// Device resize with the window.
#include "shell/device_resize.h"

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"
#include "engine/device/presentation.h"
#include "engine/device/viewport.h"
#include "engine/scene/camera.h"

void ResizeDevice(int width, int height) {
    if (!zdSettings.windowed || width == 0 || height == 0) return;
    zdEngine.screenWidth = width;
    zdEngine.screenHeight = height;
    if (zdEngine.currentViewport.width > 0) {
        ZD_ResizeViewport(&zdEngine.currentViewport, 0, 0, width - 1, height - 1);
        ZD_ADAPTER& adapter = zdEngine.adapters[zdEngine.adapterChoice];
        if (IDirect3DDevice8* device = adapter.device) {
            if (zdDeviceLinks.releaseDeviceResources) zdDeviceLinks.releaseDeviceResources();
            ZD_ReleaseBackBuffer();
            adapter.presentParameters.BackBufferWidth = (UINT)width;
            adapter.presentParameters.BackBufferHeight = (UINT)height;
            HRESULT result = device->Reset(&adapter.presentParameters);
            if (FAILED(result)) {
                // The device is lost now; the next presentation waits for it and resets it.
                ZD_LOG_D3D(result);
            } else {
                IDirect3DDevice8* current = zdEngine.device ? zdEngine.device : device;
                result = current->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &zdEngine.backBuffer);
                if (FAILED(result)) ZD_LOG_D3D(result);
                // Making the back buffer the target restores the whole device's viewport: it
                // has the new size now (a larger one would be refused).
                if (zdEngine.currentAdapter == zdEngine.adapterChoice)
                    zdEngine.deviceViewport = adapter.deviceViewport;
                ZD_SetRenderTarget(zdEngine.backBuffer);
                ZD_SetDefaultRenderStates();
                if (zdDeviceLinks.restoreDeviceResources) zdDeviceLinks.restoreDeviceResources();
            }
        }
    }
    if (ZD_CAMERA* camera = zdCameraState.currentCamera)
        camera->aspect = (float)width / (float)height;
}
