// The Background Properties and Fog Properties dialogs: they change the scene view's background
// and fog settings in place, and the next frame clears and fogs the view with them.
#include "tools/scene_view/background_fog.h"

#include <cstdio>
#include <cstring>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/files.h"
#include "tools/scene_view/dialog_sliders.h"
#include "tools/scene_view/scene_view.h"
#include "tools/scene_view/texture_chooser.h"

namespace {

// Every slider in both dialogs shows ticks and can be reached with Tab.
constexpr DWORD kSlider = TBS_AUTOTICKS | WS_TABSTOP;

// Item positions and sizes are in dialog units. The red, green and blue sliders and labels rely on
// consecutive ids, which OnBackgroundSlider uses.
constexpr ZdDialogItem kBackgroundItems[] = {
    DlgGroupBox("Clear the view with", IDC_STATIC, 7, 5, 196, 26),
    DlgAutoRadioButton("Use Background Color", IDC_USE_COLOR, 15, 16, 90, 10,
                       WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Use texture", IDC_USE_TEXTURE, 120, 16, 70, 10),
    DlgGroupBox("Background Color", IDC_STATIC, 7, 35, 196, 62),
    DlgLText("Red:", IDC_STATIC, 15, 47, 30, 8),
    DlgControl("", IDC_BACKGROUND_RED, TRACKBAR_CLASS, kSlider, 45, 45, 130, 14),
    DlgLText("0", IDC_BACKGROUND_RED_LABEL, 179, 47, 20, 8),
    DlgLText("Green:", IDC_STATIC, 15, 63, 30, 8),
    DlgControl("", IDC_BACKGROUND_GREEN, TRACKBAR_CLASS, kSlider, 45, 61, 130, 14),
    DlgLText("0", IDC_BACKGROUND_GREEN_LABEL, 179, 63, 20, 8),
    DlgLText("Blue:", IDC_STATIC, 15, 79, 30, 8),
    DlgControl("", IDC_BACKGROUND_BLUE, TRACKBAR_CLASS, kSlider, 45, 77, 130, 14),
    DlgLText("0", IDC_BACKGROUND_BLUE_LABEL, 179, 79, 20, 8),
    DlgGroupBox("Background Image", IDC_STATIC, 7, 101, 196, 40),
    DlgPushButton("Choose Image", IDC_CHOOSE_IMAGE, 15, 112, 60, 14),
    DlgLText("", IDC_IMAGE_NAME, 15, 129, 184, 8),
    DlgDefPushButton("OK", IDOK, 153, 147, 50, 14),
};

// The near and far sliders are shorter than the colour sliders to leave room for labels wide
// enough for distances up to 65532.
constexpr ZdDialogItem kFogItems[] = {
    DlgAutoCheckBox("Enable Fog", IDC_ENABLE_FOG, 10, 7, 80, 10),
    DlgGroupBox("Fog Color", IDC_STATIC, 7, 22, 196, 62),
    DlgLText("Red:", IDC_STATIC, 15, 34, 30, 8),
    DlgControl("", IDC_FOG_RED, TRACKBAR_CLASS, kSlider, 45, 32, 130, 14),
    DlgLText("0", IDC_FOG_RED_LABEL, 179, 34, 20, 8),
    DlgLText("Green:", IDC_STATIC, 15, 50, 30, 8),
    DlgControl("", IDC_FOG_GREEN, TRACKBAR_CLASS, kSlider, 45, 48, 130, 14),
    DlgLText("0", IDC_FOG_GREEN_LABEL, 179, 50, 20, 8),
    DlgLText("Blue:", IDC_STATIC, 15, 66, 30, 8),
    DlgControl("", IDC_FOG_BLUE, TRACKBAR_CLASS, kSlider, 45, 64, 130, 14),
    DlgLText("0", IDC_FOG_BLUE_LABEL, 179, 66, 20, 8),
    DlgGroupBox("Fog Range", IDC_STATIC, 7, 88, 196, 46),
    DlgLText("Near;", IDC_STATIC, 15, 100, 30, 8),
    DlgControl("", IDC_FOG_NEAR, TRACKBAR_CLASS, kSlider, 45, 98, 124, 14),
    DlgLText("0", IDC_FOG_NEAR_LABEL, 172, 100, 28, 8),
    DlgLText("Far:", IDC_STATIC, 15, 116, 30, 8),
    DlgControl("", IDC_FOG_FAR, TRACKBAR_CLASS, kSlider, 45, 114, 124, 14),
    DlgLText("0", IDC_FOG_FAR_LABEL, 172, 116, 28, 8),
    DlgDefPushButton("OK", IDOK, 153, 140, 50, 14),
};

// Releases the background image's texture.
void FreeBackgroundTexture() {
    // The index is forgotten before it is freed, so the view never draws a texture that has
    // already been let go.
    const int index = sceneView.backgroundTexture;
    sceneView.backgroundTexture = -1;
    if (index < 0) return;
    // The loader gives an image already in the table its record: a model's material may name
    // the background's image too, and keeps it.
    if (MaterialUsesTexture(index)) return;
    // The driver's free routine may be unlinked; the table record is deleted either way.
    if (zdDriver.ZDGFX_FreeTexture) zdDriver.ZDGFX_FreeTexture(index);
    ZD_DeleteTextureIndex(index);
}

// "Choose Image": a new background image, shown once "Use texture" is chosen.
void ChooseBackgroundImage(HWND dialog) {
    // Background images load with stage 0 and format 0, whatever the last texture dialog left set.
    ZD_SetTextureStage(0);
    ZD_SetTextureFormat(0);
    char file[TEXTURE_FILE_SIZE];
    if (!ChooseTextureFile(dialog, "Load Background Texture", file)) return;
    // The old image is let go before the new one loads; if the load fails, backgroundTexture stays
    // -1 while the name still shows the old file.
    FreeBackgroundTexture();
    // An unlinked loader counts as a failed load.
    const int texture = zdDriver.ZDGFX_LoadTexture ? zdDriver.ZDGFX_LoadTexture(file) : -1;
    if (texture < 0) {
        char text[320];
        snprintf(text, sizeof(text), "Cannot load the image\n%s", file);
        MessageBox(dialog, text, "Load Background Texture", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    sceneView.backgroundTexture = texture;
    // The chooser's buffer is the size of the name the editor keeps, less its terminator.
    const size_t length = strnlen(file, sizeof(sceneView.backgroundTextureName) - 1);
    memcpy(sceneView.backgroundTextureName, file, length);
    sceneView.backgroundTextureName[length] = 0;
    // Refilling the dialog shows the new name under the button.
    FillBackgroundDialog(dialog);
    // The callback is optional and tells its owner that the background changed.
    if (sceneView.backgroundChanged) sceneView.backgroundChanged();
}

// OK destroys a modeless dialog and forgets its handle.
void CloseDialog(HWND dialog, HWND* handle) {
    // The handle is cleared so that the owner no longer holds a destroyed window and can open the
    // dialog again.
    DestroyWindow(dialog);
    *handle = nullptr;
}

} // namespace

// OK is their only way out: no close box.
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;

// 210 by 168 dialog units; no extended style and no position of its own.
extern const ZdDialogTemplate backgroundDialogTemplate = {
    IDD_BACKGROUND,  kDialogStyle, 0, 0, 0, 210, 168, "Background Properties", "MS Sans Serif", 8,
    kBackgroundItems};
extern const ZdDialogTemplate fogDialogTemplate = {
    IDD_FOG_PROPERTIES, kDialogStyle,    0, 0,        0, 210, 161,
    "Fog Properties",   "MS Sans Serif", 8, kFogItems};

bool MaterialUsesTexture(int index) {
    // Only records below materialCount are searched; a texture named by any stage of a named
    // material counts.
    for (int32_t m = 0; m < zdMaterials.materialCount; m++) {
        const ZD_MATERIAL& material = zdMaterials.materials[m];
        if (material.name[0] == 0) continue; // a free record
        for (int32_t texture : material.textures)
            if (texture == index) return true;
    }
    return false;
}

void ReloadBackgroundTexture() {
    const int texture = zdDriver.ZDGFX_LoadTexture
                            ? zdDriver.ZDGFX_LoadTexture(sceneView.backgroundTextureName)
                            : -1;
    // Any negative engine code is kept as -1, the value the view reads as no background image.
    sceneView.backgroundTexture = texture < 0 ? -1 : texture;
}

void FillBackgroundDialog(HWND dialog) {
    const int ids[3] = {IDC_BACKGROUND_RED, IDC_BACKGROUND_GREEN, IDC_BACKGROUND_BLUE};
    const int labels[3] = {IDC_BACKGROUND_RED_LABEL, IDC_BACKGROUND_GREEN_LABEL,
                           IDC_BACKGROUND_BLUE_LABEL};
    for (int c = 0; c < 3; c++) {
        // Each slider is set from the stored colour and each label shows the same number.
        SetDialogSlider(dialog, ids[c], 255, 5, sceneView.backgroundColor[c]);
        SetDialogNumber(dialog, labels[c], sceneView.backgroundColor[c]);
    }
    // CheckRadioButton takes the lower id first; IDC_USE_TEXTURE (1078) is below IDC_USE_COLOR
    // (1079).
    CheckRadioButton(dialog, IDC_USE_TEXTURE, IDC_USE_COLOR,
                     sceneView.backgroundMode == BACKGROUND_TEXTURE ? IDC_USE_TEXTURE : IDC_USE_COLOR);
    SetDlgItemText(dialog, IDC_IMAGE_NAME, sceneView.backgroundTextureName);
}

void OnBackgroundSlider(HWND dialog, HWND slider) {
    const int position = (int)SendMessage(slider, TBM_GETPOS, 0, 0);
    const int id = GetDlgCtrlID(slider);
    // Scroll messages from controls other than the three colour sliders are ignored.
    if (id < IDC_BACKGROUND_RED || id > IDC_BACKGROUND_BLUE) return;
    // The offset from the red slider picks both the colour and the label: green, 1105, writes
    // backgroundColor[1] and label 1108.
    sceneView.backgroundColor[id - IDC_BACKGROUND_RED] = position;
    SetDialogNumber(dialog, IDC_BACKGROUND_RED_LABEL + (id - IDC_BACKGROUND_RED), position);
}

INT_PTR CALLBACK BackgroundDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        FillBackgroundDialog(dialog);
        return TRUE;
    case WM_HSCROLL:
        // For a slider, WM_HSCROLL carries the slider's window in lParam.
        OnBackgroundSlider(dialog, (HWND)lParam);
        return TRUE;
    case WM_COMMAND:
        // Buttons act on their click only (focus notifications share the message).
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_USE_COLOR:
            // The stored mode changes only if the clicked button is actually checked.
            if (IsDlgButtonChecked(dialog, IDC_USE_COLOR) == BST_CHECKED)
                sceneView.backgroundMode = BACKGROUND_COLOUR;
            return TRUE;
        case IDC_USE_TEXTURE:
            if (IsDlgButtonChecked(dialog, IDC_USE_TEXTURE) == BST_CHECKED)
                sceneView.backgroundMode = BACKGROUND_TEXTURE;
            return TRUE;
        case IDC_CHOOSE_IMAGE:
            ChooseBackgroundImage(dialog);
            return TRUE;
        case IDOK: // the only way out: the close box and Escape leave it open
            CloseDialog(dialog, &sceneView.backgroundDialog);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void FillFogDialog(HWND dialog) {
    const int ids[3] = {IDC_FOG_RED, IDC_FOG_GREEN, IDC_FOG_BLUE};
    const int labels[3] = {IDC_FOG_RED_LABEL, IDC_FOG_GREEN_LABEL, IDC_FOG_BLUE_LABEL};
    for (int c = 0; c < 3; c++) {
        SetDialogSlider(dialog, ids[c], 255, 5, sceneView.fogColor[c]);
        SetDialogNumber(dialog, labels[c], sceneView.fogColor[c]);
    }
    // The slider holds a quarter of the distance, so 16383 stands for 65532. A distance of 1001
    // shows position 250 and reads back as 1000 once the slider moves.
    SetDialogSlider(dialog, IDC_FOG_NEAR, 16383, 255, sceneView.fogNear / 4);
    SetDialogSlider(dialog, IDC_FOG_FAR, 16383, 255, sceneView.fogFar / 4);
    // The labels show the stored distances themselves, not the quarter positions.
    SetDialogNumber(dialog, IDC_FOG_NEAR_LABEL, sceneView.fogNear);
    SetDialogNumber(dialog, IDC_FOG_FAR_LABEL, sceneView.fogFar);
    CheckDlgButton(dialog, IDC_ENABLE_FOG, sceneView.fogEnabled ? BST_CHECKED : BST_UNCHECKED);
}

void OnFogSlider(HWND dialog, HWND slider) {
    const int position = (int)SendMessage(slider, TBM_GETPOS, 0, 0);
    switch (GetDlgCtrlID(slider)) {
    case IDC_FOG_RED:
        sceneView.fogColor[0] = position;
        SetDialogNumber(dialog, IDC_FOG_RED_LABEL, position);
        break;
    case IDC_FOG_GREEN:
        sceneView.fogColor[1] = position;
        SetDialogNumber(dialog, IDC_FOG_GREEN_LABEL, position);
        break;
    case IDC_FOG_BLUE:
        sceneView.fogColor[2] = position;
        SetDialogNumber(dialog, IDC_FOG_BLUE_LABEL, position);
        break;
    case IDC_FOG_NEAR:
        // The stored distance is always a multiple of 4, from 0 to 65532.
        sceneView.fogNear = 4 * position;
        SetDialogNumber(dialog, IDC_FOG_NEAR_LABEL, sceneView.fogNear);
        break;
    case IDC_FOG_FAR:
        sceneView.fogFar = 4 * position;
        SetDialogNumber(dialog, IDC_FOG_FAR_LABEL, sceneView.fogFar);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK FogPropertiesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        FillFogDialog(dialog);
        return TRUE;
    case WM_HSCROLL:
        OnFogSlider(dialog, (HWND)lParam);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        if (LOWORD(wParam) == IDC_ENABLE_FOG) {
            // The flag follows the box's checked state after each click.
            sceneView.fogEnabled = IsDlgButtonChecked(dialog, IDC_ENABLE_FOG) == BST_CHECKED;
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) { // the only way out, as for the background
            CloseDialog(dialog, &sceneView.fogDialog);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
