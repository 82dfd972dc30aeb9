// Adapters, device records, display modes and device creation.
#include "engine/device_setup.h"

#include <cstdio>

#include "engine/engine_state.h"
#include "engine/log.h"

// The count is reset to 0 and then rebuilt to 2. Both records, REF included, are marked hardware
// with a z-buffer.
void ZD_BuildDeviceList() {
    static constexpr struct {
        const char* name;
        int type;
    } kDevices[] = {{"HAL", D3DDEVTYPE_HAL}, {"REF", D3DDEVTYPE_REF}};
    zdEngine.deviceCount = 0;
    for (const auto& entry : kDevices) {
        // The slot is the number of records built so far, so the entries fill slots 0 and 1.
        int i = zdEngine.deviceCount;
        // The capabilities stay: they were read for the record before a rebuild.
        ZD_DEVICE_INFO& device = zdEngine.devices[i];
        snprintf(device.name, sizeof(device.name), "%s", entry.name);
        snprintf(device.about, sizeof(device.about), " ");
        device.deviceType = entry.type;
        device.hardware = 1;
        device.flag = 1;
        device.zBuffer = 1;
        if (zdSettings.verbose) {
            ZD_Log("D3D Device OK %i", i);
            ZD_Log("  Device Name: %s", device.name);
            ZD_Log("  Device About:%s", device.about);
            ZD_Log("  Device Is Hardware: %i", device.hardware);
            ZD_Log("  Device uses Zbuffer: %i", device.zBuffer);
        }
        // Each rebuild resets the device choice to record 0.
        if (i == 0) zdEngine.deviceChoice = 0;
        ++zdEngine.deviceCount;
    }
}

void ZD_SelectDevice(int which) {
    // Any non-zero value picks the second choice. For example, which 5 with an adapterCount of 1
    // becomes 1, while an adapterCount of 0 forces the first adapter.
    if (which > zdEngine.adapterCount) which = zdEngine.adapterCount;
    zdEngine.currentAdapter = which ? zdEngine.secondAdapterChoice : zdEngine.adapterChoice;
    // An index outside the adapter array falls back to adapter 0.
    if (zdEngine.currentAdapter < 0 || zdEngine.currentAdapter >= ZD_MAX_ADAPTERS)
        zdEngine.currentAdapter = 0;
    ZD_ADAPTER& adapter = zdEngine.adapters[zdEngine.currentAdapter];
    zdEngine.d3d = adapter.d3d;
    zdEngine.device = adapter.device;
    zdEngine.deviceViewport = adapter.deviceViewport;
    // The previous adapter's back-buffer reference is dropped before the new one is fetched. If
    // the new adapter has no device, backBuffer stays null.
    if (zdEngine.backBuffer) {
        zdEngine.backBuffer->Release();
        zdEngine.backBuffer = nullptr;
    }
    if (zdEngine.device)
        zdEngine.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &zdEngine.backBuffer);
}
