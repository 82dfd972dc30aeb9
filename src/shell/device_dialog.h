// Renderer selection and the device dialog the engine asks at start-up.
#pragma once

#include "engine/core/shell_services.h"
#include "platform/win32/windows.h"

// Runs the device dialog and answers the chosen adapter, second-monitor adapter and device.
void ChooseD3DDevice(int* adapterChoice, int* secondAdapterChoice, int* deviceChoice);
// Lets the engine's start-up run the device dialog; the programs call it before start-up.
void RegisterDeviceDialog();
// Dialog procedure of the device dialog: it fills its lists, takes the first entries and closes
// itself while it initialises, so the user never acts in it.
INT_PTR CALLBACK DeviceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the device list for an adapter (every adapter offers the same devices) and selects the
// default device.
void FillDeviceCombo(int adapter, HWND combo);
// Rebuilds the engine's device table and adds each device name to the list being filled.
void ListDevices();
