// The editor lights. Stand-ins until the lights are written: no light is ever in use.
#include "tools/morvane/lights.h"

#include "tools/morvane/editor_state.h"

namespace {

constexpr ZdDialogItem kEditLightsItems[] = {
    DlgDefPushButton("Close", IDOK, 110, 60, 50, 14),
};

} // namespace

extern const ZdDialogTemplate editLightsDialogTemplate = {
    IDD_EDIT_LIGHTS, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 170, 80,
    "Edit Lights", "MS Sans Serif", 8, kEditLightsItems};

void FindHighestUsedLight() {
    editor.highestLight = 0;
}

void ClearAllLights() {}

void InitEditorLights() {}

int CreateLightIcon() {
    return 1;
}

void FreeLightIcon() {}

void LoadEditorLightSet() {}

void BeginVertexLighting(ZD_ENTITY*) {}

void CalculateVertexLighting(ZD_ENTITY*) {}

void EndVertexLighting(ZD_ENTITY*) {}

void DrawLightIcons() {}

int WriteLightFile(const char*) {
    return 0;
}

int ReadLightFile(const char*) {
    return 0;
}

INT_PTR CALLBACK EditLightsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        DestroyWindow(dialog);
        editor.editLightsDialog = nullptr;
        return TRUE;
    }
    return FALSE;
}

void FillEditLightsDialog(HWND) {}

void OnEditLightsSlider(HWND, HWND) {}
