// Page selection, presentation with lost-device recovery, default device states and matrices.
#include "engine/device/presentation.h"

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"
#include "engine/images/image_surface.h"
#include "engine/math/math_table.h"
#include "platform/win32/timing.h"

// Only page 1 changes any target; every other value is only recorded. The render target is set
// again only on a change to page 1 in full screen, because activePage still holds the previous
// page when it is compared.
void ZDGFX_SetActivePage(int page) {
    if (page == 1) {
        ZD_SetTargetSurface(zdEngine.backBuffer);
        if (zdEngine.activePage != 1 && !zdSettings.windowed)
            ZD_SetRenderTarget(zdEngine.backBuffer);
    }
    zdEngine.activePage = page;
}

// Waits for a lost device to become resettable and resets it. The wait is a second per attempt
// and ends on any answer but "lost"; a device still lost is left to the next frame, so the
// program keeps running.
static void RecoverLostDevice() {
    // The adapter comes from adapterChoice, not currentAdapter. The engine's device is used when
    // that adapter has no device of its own.
    ZD_ADAPTER& adapter = zdEngine.adapters[zdEngine.adapterChoice];
    IDirect3DDevice8* device = adapter.device ? adapter.device : zdEngine.device;
    // Starting as "lost" makes the loop run at least once.
    HRESULT result = D3DERR_DEVICELOST;
    for (int attempt = 0; attempt < ZD_LOST_DEVICE_ATTEMPTS && result == D3DERR_DEVICELOST;
         ++attempt) {
        Sleep(1000);
        // Any answer but "ready to reset" ends the wait at once, whether the device is fine again
        // or still lost. Only a failed Reset leads to another one-second wait, so a flip stalls
        // for at most three seconds.
        if (device->TestCooperativeLevel() != D3DERR_DEVICENOTRESET) return;
        // Reset fails while video-memory resources or back-buffer references are still held, so
        // both are released first.
        if (zdDeviceLinks.releaseDeviceResources) zdDeviceLinks.releaseDeviceResources();
        ZD_ReleaseBackBuffer();
        result = device->Reset(&adapter.presentParameters);
        if (FAILED(result)) {
            ZD_LOG_D3D(result);
            // A failed reset counts as still lost, so the loop tries again. The restore steps are
            // skipped because the device has nothing to restore into.
            result = D3DERR_DEVICELOST;
            continue;
        }
        // After a successful Reset the result is no longer "lost", so this is the last pass. Reset
        // discards device state, so the back buffer, render states and resources are fetched or
        // restored again here.
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &zdEngine.backBuffer);
        ZD_SetDefaultRenderStates();
        if (zdDeviceLinks.restoreDeviceResources) zdDeviceLinks.restoreDeviceResources();
    }
}

int ZDGFX_Flip() {
    if (IDirect3DDevice8* device = zdEngine.device) {
        HRESULT hr = zdSettings.windowed
                         ? device->Present(&zdEngine.presentSourceRect, &zdEngine.presentDestRect,
                                           nullptr, nullptr)
                         : device->Present(nullptr, nullptr, nullptr, nullptr);
        // Other presentation failures are ignored.
        if (hr == D3DERR_DEVICELOST) RecoverLostDevice();
    }
    // The flag toggles even without a device or after a failed present. 0 gives 1, 1 gives 0, and
    // any other value gives 0.
    zdEngine.pageFlag = zdEngine.pageFlag == 0 ? 1 : 0;
    return zdEngine.pageFlag;
}

void ZD_SetDefaultRenderStates() {
    IDirect3DDevice8* device = zdEngine.device;
    if (!device) return;
    // An out-of-range device choice falls back to record 0, so the array is never indexed outside
    // its bounds.
    const int choice = zdEngine.deviceChoice >= 0 && zdEngine.deviceChoice < ZD_MAX_DEVICES
                           ? zdEngine.deviceChoice
                           : 0;
    if (zdEngine.devices[choice].hardware) device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_CLIPPING, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    ZD_SetDefaultMatrices();
    // D3DRS_WRAP0 to D3DRS_WRAP7 are consecutive values, so this clears wrapping for all eight
    // coordinate sets.
    for (int i = 0; i < 8; ++i) device->SetRenderState((D3DRENDERSTATETYPE)(D3DRS_WRAP0 + i), 0);
    device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, zdEngine.hardwareTnL ? FALSE : TRUE);

    D3DTEXTUREFILTERTYPE minMag, mip;
    // Trilinear filtering needs both the capability and the setting. Otherwise linear min/mag
    // filtering is used with point mipmaps when bilinear is available, and point filtering
    // everywhere when it is not.
    if (zdEngine.trilinearFilter && zdSettings.trilinear) {
        minMag = D3DTEXF_LINEAR;
        mip = D3DTEXF_LINEAR;
    } else if (zdEngine.bilinearFilter) {
        minMag = D3DTEXF_LINEAR;
        mip = D3DTEXF_POINT;
    } else {
        minMag = D3DTEXF_POINT;
        mip = D3DTEXF_POINT;
    }
    for (DWORD stage = 0; stage < 8; ++stage) {
        // Stage n reads texture coordinate set n.
        device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        device->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        device->SetTextureStageState(stage, D3DTSS_MINFILTER, minMag);
        device->SetTextureStageState(stage, D3DTSS_MAGFILTER, minMag);
        device->SetTextureStageState(stage, D3DTSS_MIPFILTER, mip);
    }
    if (zdDeviceLinks.resetStreamSources) zdDeviceLinks.resetStreamSources();
}

void ZD_SetDefaultMatrices() {
    IDirect3DDevice8* device = zdEngine.device;
    if (!device) return;
    D3DMATRIX identity = {};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    // Half of a field of view of about 60 degrees.
    const float c = 1.0f / zdMath.ZD_Tan(0.5235833f);
    D3DMATRIX projection = {};
    projection.m[0][0] = c;
    // The vertical scale is 1.6 times the horizontal one. With c at about 1.732, m[1][1] is about
    // 2.77.
    projection.m[1][1] = 1.6f * c;
    // With m[2][3] at 1, view z becomes w, so depth after the divide is 1.0000153 - 10.00015/z. At
    // z = 10 it is 0, and it approaches 1 as z grows.
    projection.m[2][2] = 1.0000152587890625f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -10.000152587890625f;
    // Any failure to set a transform is fatal.
    if (FAILED(device->SetTransform(D3DTS_WORLD, &identity)))
        ZD_FatalError("Cannot set world matrix", " ");
    if (FAILED(device->SetTransform(D3DTS_VIEW, &identity)))
        ZD_FatalError("Cannot set view matrix", " ");
    if (FAILED(device->SetTransform(D3DTS_PROJECTION, &projection)))
        ZD_FatalError("Cannot set projection matrix", " ");
}
