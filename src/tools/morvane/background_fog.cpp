// The background and fog dialogs. Stand-ins until the dialogs are written: each shows an OK
// button that closes it.
#include "tools/morvane/background_fog.h"

#include "tools/morvane/editor_state.h"

namespace {

constexpr ZdDialogItem kOkItems[] = {
    DlgDefPushButton("OK", IDOK, 110, 60, 50, 14),
};

// OK destroys the dialog and forgets its handle.
INT_PTR CloseOnOk(HWND dialog, UINT message, WPARAM wParam, HWND* handle) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        DestroyWindow(dialog);
        *handle = nullptr;
        return TRUE;
    }
    return FALSE;
}

} // namespace

extern const ZdDialogTemplate backgroundDialogTemplate = {
    IDD_BACKGROUND, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 170, 80,
    "Background Properties", "MS Sans Serif", 8, kOkItems};
extern const ZdDialogTemplate fogDialogTemplate = {
    IDD_FOG_PROPERTIES, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 170, 80,
    "Fog Properties", "MS Sans Serif", 8, kOkItems};

INT_PTR CALLBACK BackgroundDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return CloseOnOk(dialog, message, wParam, &editor.backgroundDialog);
}

void FillBackgroundDialog(HWND) {}

void OnBackgroundSlider(HWND, HWND) {}

INT_PTR CALLBACK FogPropertiesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return CloseOnOk(dialog, message, wParam, &editor.fogDialog);
}

void FillFogDialog(HWND) {}

void OnFogSlider(HWND, HWND) {}
