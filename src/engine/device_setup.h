// Adapters, device records, display modes and device creation.
#pragma once

// Rebuilds the two device records, "HAL" and "REF", and the device count.
void ZD_BuildDeviceList();
// Makes an adapter's records current: `which` 0 the chosen adapter, non-zero the second-monitor
// choice; copies its Direct3D object, device and viewport into the engine state.
void ZD_SelectDevice(int which);
