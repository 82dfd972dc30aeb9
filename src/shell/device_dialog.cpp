// The device dialog: it chooses the first adapter and the "HAL" device without being shown.
#include "shell/device_dialog.h"

#include <cstdio>

#include "engine/core/engine_state.h"
#include "engine/device/device_setup.h"
#include "shell/shell_resources.h"

namespace {

// The three choices, kept between the dialog and the engine's question.
int g_adapterChoice;
// Written only in DeviceDlgProc's WM_INITDIALOG and read back by ChooseD3DDevice once the dialog
// has returned.
int g_secondAdapterChoice;
int g_deviceChoice;
// The device list being filled.
HWND g_deviceCombo;

} // namespace

void RegisterDeviceDialog() {
    // Hooks the engine's device question to ChooseD3DDevice.
    zdShellLinks.chooseD3DDevice = ChooseD3DDevice;
}

void ChooseD3DDevice(int* adapterChoice, int* secondAdapterChoice, int* deviceChoice) {
    HWND window = zdEngine.windowHandle;
    // The dialog ends inside its own WM_INITDIALOG, so this modal call returns without waiting for
    // the user.
    DialogBox(ZdShellModule(), MAKEINTRESOURCE(IDD_DEVICE_DIALOG), window, DeviceDlgProc);
    // The main window is shown, raised and focused again after the dialog.
    ShowWindow(window, SW_SHOWNORMAL);
    BringWindowToTop(window);
    SetFocus(window);
    *adapterChoice = g_adapterChoice;
    *secondAdapterChoice = g_secondAdapterChoice;
    *deviceChoice = g_deviceChoice;
}

INT_PTR CALLBACK DeviceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // All choosing happens during initialisation; every other message is left to the default
    // handling.
    if (message != WM_INITDIALOG) return FALSE;
    HWND adapters = GetDlgItem(dialog, IDC_ADAPTER_LIST);
    HWND secondAdapters = GetDlgItem(dialog, IDC_SECOND_ADAPTER_LIST);
    HWND devices = GetDlgItem(dialog, IDC_DEVICE_LIST);
    // Both adapter lists get the same strings in the same order, so an index means the same
    // adapter in each. The list is capped by both the engine's count and ZD_MAX_ADAPTERS.
    for (int i = 0; i < zdEngine.adapterCount && i < ZD_MAX_ADAPTERS; ++i) {
        char text[600];
        // snprintf cuts a longer description to 599 characters plus the terminator.
        snprintf(text, sizeof(text), "%s", zdEngine.adapters[i].identifier.Description);
        SendMessage(adapters, CB_ADDSTRING, 0, (LPARAM)text);
        SendMessage(secondAdapters, CB_ADDSTRING, 0, (LPARAM)text);
    }
    SendMessage(adapters, CB_SETCURSEL, 0, 0);
    SendMessage(secondAdapters, CB_SETCURSEL, 0, 0);
    // The devices are listed for the first adapter, which matches the selection just made.
    FillDeviceCombo(0, devices);
    // With no adapter a list has no selection (-1); the engine still takes the first entry.
    auto choice = [](HWND combo) {
        LRESULT selection = SendMessage(combo, CB_GETCURSEL, 0, 0);
        return selection < 0 ? 0 : (int)selection;
    };
    g_adapterChoice = choice(adapters);
    g_secondAdapterChoice = choice(secondAdapters);
    g_deviceChoice = choice(devices);
    // ChooseD3DDevice ignores the dialog's result; the globals carry the answer.
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
}

void FillDeviceCombo(int, HWND combo) {
    while (SendMessage(combo, CB_GETCOUNT, 0, 0) > 0) SendMessage(combo, CB_DELETESTRING, 0, 0);
    zdEngine.deviceChoice = 0;
    zdEngine.deviceCount = 0;
    // The combo is published only while ListDevices runs. A call from anywhere else rebuilds the
    // engine's list without touching any control.
    g_deviceCombo = combo;
    ListDevices();
    g_deviceCombo = nullptr;
    // Selects whatever device choice the engine holds once the listing is done.
    SendMessage(combo, CB_SETCURSEL, zdEngine.deviceChoice, 0);
}

void ListDevices() {
    // The engine's device list is rebuilt even when no combo is set.
    ZD_BuildDeviceList();
    if (!g_deviceCombo) return;
    for (int i = 0; i < zdEngine.deviceCount; ++i)
        SendMessage(g_deviceCombo, CB_ADDSTRING, 0, (LPARAM)zdEngine.devices[i].name);
}
