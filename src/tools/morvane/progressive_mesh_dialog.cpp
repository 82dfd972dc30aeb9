// The Progressive Mesh Options dialog.
#include "tools/morvane/progressive_mesh_dialog.h"

#include <cstdio>

#include "chars/character.h"
#include "engine/core/render_state.h"
#include "engine/scene/entity.h"
#include "import/progressive_mesh.h"
#include "render/fog.h"
#include "render/tnl_drawing.h"
#include "render/tnl_object.h"
#include "shell/program_entry.h"
#include "tools/scene_view/dialog_sliders.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_resources.h"

namespace {

// Controls of dialog 142.
#define IDC_PM_CALCULATE_D3D 1160
#define IDC_PM_CALCULATE_ZD 1161
#define IDC_PM_REMOVE_ZD 1162
#define IDC_PM_D3D_STATE 1163
#define IDC_PM_ZD_STATE 1164
#define IDC_PM_REMOVE_D3D 1165
#define IDC_PM_PERCENTAGE 1166
#define IDC_PM_PERCENTAGE_LABEL 1167

// kCaption is both the dialog's title in the template and the caption of the build-failure message
// box.
constexpr const char* kCaption = "Progressive Mesh Options";
// These three texts are what the two state labels show; kNotCalculated is also the labels' text in
// the template before any fill.
constexpr const char* kCalculated = "Calculated";
constexpr const char* kNotCalculated = "Not Calculated";
constexpr const char* kCalculating = "Calculating...";

// Positions and sizes are in dialog units; the trackbar's range, tick frequency and position are
// set in FillProgressiveMeshDialog, not here.
constexpr ZdDialogItem kItems[] = {
    DlgGroupBox("Level of detail data", IDC_STATIC, 7, 9, 226, 48),
    DlgLText("D3D Pipeline:", IDC_STATIC, 15, 22, 50, 8),
    DlgLText(kNotCalculated, IDC_PM_D3D_STATE, 68, 22, 60, 8),
    DlgPushButton("Calculate", IDC_PM_CALCULATE_D3D, 130, 20, 46, 13),
    DlgPushButton("Remove", IDC_PM_REMOVE_D3D, 180, 20, 46, 13),
    DlgLText("ZD Pipeline:", IDC_STATIC, 15, 39, 50, 8),
    DlgLText(kNotCalculated, IDC_PM_ZD_STATE, 68, 39, 60, 8),
    DlgPushButton("Calculate", IDC_PM_CALCULATE_ZD, 130, 37, 46, 13),
    DlgPushButton("Remove", IDC_PM_REMOVE_ZD, 180, 37, 46, 13),
    DlgLText("Percentage:", IDC_STATIC, 15, 67, 45, 8),
    DlgControl("", IDC_PM_PERCENTAGE, TRACKBAR_CLASS, TBS_AUTOTICKS | WS_TABSTOP, 60, 64, 140, 14),
    DlgLText("100", IDC_PM_PERCENTAGE_LABEL, 204, 67, 24, 8),
    DlgDefPushButton("Close", IDOK, 183, 86, 50, 14),
};

// Null when the current index is out of range, for example -1, or names an unused slot, so callers
// test one pointer instead of the slot.
ZD_ENTITY* CurrentEntity() {
    const int32_t i = sceneView.currentInstance;
    if (i < 0 || i >= MAX_INSTANCES || !sceneView.instances[i].used) return nullptr;
    return sceneView.instances[i].entity;
}

// Either of the two index sets counts as calculated D3D data; the dialog fill, the hardware build
// and the D3D remove command all use this one test.
bool HasIndexSets(const ZD_ENTITY* entity) {
    return entity->indexSets[0] || entity->indexSets[1];
}

// The transform mode switched here switches the whole view: the menu's check mark follows.
void SetPipeline(int hardware) {
    ZD_SetTransformMode(hardware);
    // Before the main window exists there is no menu to mark, so only the transform mode changes.
    if (shellState.mainWindow)
        CheckMenuItem(GetMenu(shellState.mainWindow), IDM_USE_D3D_PIPELINE,
                      MF_BYCOMMAND | (hardware ? MF_CHECKED : MF_UNCHECKED));
}

// Builds the tables; a segment the builder refused is reported (it keeps its old tables). A large
// model takes seconds: the wait cursor shows meanwhile.
void Calculate(HWND dialog, ZD_ENTITY* entity) {
    // SetCursor hands back the previous cursor, which is put back once the blocking build returns.
    const HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int32_t built = ZD_CalculateProgressiveMesh(entity->object);
    SetCursor(cursor);
    // Zero from the builder is the failure case; the error text is cut by snprintf to fit the
    // 300-byte buffer.
    if (built) return;
    char text[300];
    snprintf(text, sizeof(text), "A segment's level-of-detail data could not be built:\n%s",
             ZD_ProgressiveMeshError());
    MessageBox(dialog, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
}

void CalculateHardware(HWND dialog, ZD_ENTITY* entity) {
    // The D3D pipeline and index set 0 are selected before the build, then the entity's TnL data
    // is freed only when index sets exist, created again, and its LOD updated.
    SetPipeline(1);
    ZD_SelectEntityIndexSet(0);
    SetDlgItemText(dialog, IDC_PM_D3D_STATE, kCalculating);
    Calculate(dialog, entity);
    if (HasIndexSets(entity)) ZD_FreeEntityTnl(entity);
    ZD_CreateEntityTnl(entity);
    ZD_UpdateEntityLOD(entity, 0);
    // Other instances of the object read the renumbered buffers through their own sets.
    for (const INSTANCE_SLOT& instance : sceneView.instances) {
        ZD_ENTITY* other = instance.used ? instance.entity : nullptr;
        if (other && other != entity && other->object == entity->object && HasIndexSets(other))
            ZD_UpdateEntityLOD(other, 0);
    }
    SetDlgItemText(dialog, IDC_PM_D3D_STATE, kCalculated);
}

// Unlike the D3D path, this sets the label first, builds no TnL data and updates only this entity.
void CalculateSoftware(HWND dialog, ZD_ENTITY* entity) {
    SetDlgItemText(dialog, IDC_PM_ZD_STATE, kCalculating);
    SetPipeline(0);
    ZD_SelectEntityIndexSet(0);
    Calculate(dialog, entity);
    ZD_UpdateEntityLOD(entity, 0);
    SetDlgItemText(dialog, IDC_PM_ZD_STATE, kCalculated);
}

} // namespace

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;

extern const ZdDialogTemplate progressiveMeshDialogTemplate = {
    IDD_PROGRESSIVE_MESH, kDialogStyle, 0, 0, 0, 240, 107, kCaption, "MS Sans Serif", 8, kItems};

void FillProgressiveMeshDialog(HWND dialog) {
    // The +0.5 rounds to the nearest percent: a factor of 0.499 gives 49.9 + 0.5 = 50.4 before
    // SliderPosition limits it by 100. A result below 1 is raised to 1 for the 1..100 trackbar,
    // while the label keeps the unraised number.
    const int percentage = SliderPosition(zdRenderState.lodFactor * 100.0f + 0.5f, 100);
    SendDlgItemMessage(dialog, IDC_PM_PERCENTAGE, TBM_SETRANGE, TRUE, MAKELONG(1, 100));
    SendDlgItemMessage(dialog, IDC_PM_PERCENTAGE, TBM_SETTICFREQ, 1, 0);
    SendDlgItemMessage(dialog, IDC_PM_PERCENTAGE, TBM_SETPOS, TRUE,
                       (LPARAM)(percentage < 1 ? 1 : percentage));
    SetDialogNumber(dialog, IDC_PM_PERCENTAGE_LABEL, percentage);
    // Without an instance there is nothing calculated: the states of one shown before go.
    const ZD_ENTITY* entity = CurrentEntity();
    const ZD_OBJECT* object = entity ? entity->object : nullptr;
    const bool hardware = entity && HasIndexSets(entity);
    // The software state is judged from the first segment's collapse map alone; an object with no
    // segments counts as not calculated.
    const bool software = object && object->segmentCount > 0 && object->segments[0].collapseMap;
    SetDlgItemText(dialog, IDC_PM_D3D_STATE, hardware ? kCalculated : kNotCalculated);
    SetDlgItemText(dialog, IDC_PM_ZD_STATE, software ? kCalculated : kNotCalculated);
}

void RefillProgressiveMeshDialog() {
    if (editor.progressiveMeshDialog) FillProgressiveMeshDialog(editor.progressiveMeshDialog);
}

void OnProgressiveMeshSlider(HWND dialog, HWND slider) {
    if (GetDlgCtrlID(slider) != IDC_PM_PERCENTAGE) return;
    const int position = (int)SendMessage(slider, TBM_GETPOS, 0, 0);
    // Position 37 gives a factor of 0.37; the 1..100 range keeps the factor within 0.01..1.
    zdRenderState.lodFactor = (float)position * 0.01f;
    // The position itself: the factor times 100 can fall just short of it.
    SetDialogNumber(dialog, IDC_PM_PERCENTAGE_LABEL, position);
    const INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    ZD_ENTITY* entity = instance.entity;
    // For a character instance its first layer entity takes the LOD update instead of the
    // instance's own entity.
    if (instance.character && instance.character->layerEntities)
        entity = instance.character->layerEntities[0];
    if (entity) ZD_UpdateEntityLOD(entity, 0);
}

INT_PTR CALLBACK ProgressiveMeshDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        FillProgressiveMeshDialog(dialog);
        return TRUE;
    case WM_HSCROLL:
        OnProgressiveMeshSlider(dialog, (HWND)lParam);
        return TRUE;
    case WM_COMMAND:
        break;
    default:
        return FALSE;
    }
    // Only button clicks go on; any other WM_COMMAND notification returns FALSE.
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDOK || id == IDCANCEL) { // IDCANCEL: the close box and Escape
        // The dialog is closed with DestroyWindow, and the stored handle is cleared so
        // RefillProgressiveMeshDialog stops filling a window that is gone.
        DestroyWindow(dialog);
        editor.progressiveMeshDialog = nullptr;
        return TRUE;
    }
    ZD_ENTITY* entity = CurrentEntity();
    // Without a current instance a click is still reported as handled but does nothing.
    if (!entity) return TRUE;
    switch (id) {
    case IDC_PM_CALCULATE_D3D:
        CalculateHardware(dialog, entity);
        return TRUE;
    case IDC_PM_CALCULATE_ZD:
        CalculateSoftware(dialog, entity);
        return TRUE;
    case IDC_PM_REMOVE_D3D:
        // Once the TnL data is freed, the refill shows the D3D state as not calculated.
        if (HasIndexSets(entity)) ZD_FreeEntityTnl(entity);
        FillProgressiveMeshDialog(dialog);
        return TRUE;
    case IDC_PM_REMOVE_ZD:
        // The refill reads the state labels again from the current entity and object.
        FillProgressiveMeshDialog(dialog);
        return TRUE;
    }
    return FALSE;
}
