// The Edit Multitexturing dialog and the operation it applies.
#include "tools/morvane/multitexturing.h"

#include <cstdio>

#include "tools/morvane/editor_state.h"
#include "tools/morvane/hardware_data.h"
#include "tools/morvane/material_model.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/table_lists.h"
#include "tools/scene_view/dialog_sliders.h"

namespace {

// Controls of dialog 126.
#define IDC_MULTI_SINGLE 1066
// The material list is filled with material names, and its selection gives the table index of the
// material.
#define IDC_MULTI_MATERIAL 1068
// The stage list holds the numbers 1 to 8, so selection index + 1 is the stage count: index 2
// means 3 stages.
#define IDC_MULTI_STAGES 1069
#define IDC_MULTI_SCALE 1072
// Only Apply changes the object; Close only closes the dialog.
#define IDC_MULTI_APPLY 1086

// The scaling factor shows in four characters and is read from at most 19.
#define SCALE_SHOWN 4
// Typing is limited to four characters, enough for "8.00", while reading accepts up to 19.
#define SCALE_READ 19

constexpr ZdDialogItem kItems[] = {
    DlgLText("Selection:", IDC_STATIC, 7, 9, 60, 8),
    DlgComboBox(IDC_MULTI_MATERIAL, 70, 7, 120, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
    DlgAutoCheckBox("Apply to single material", IDC_MULTI_SINGLE, 70, 24, 120, 10),
    DlgLText("Number Of Stages:", IDC_STATIC, 7, 42, 62, 8),
    DlgComboBox(IDC_MULTI_STAGES, 70, 40, 40, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
    DlgLText("Scaling Factor:", IDC_STATIC, 7, 60, 60, 8),
    DlgEditText(IDC_MULTI_SCALE, 70, 58, 40, 12, ES_AUTOHSCROLL),
    DlgPushButton("Apply", IDC_MULTI_APPLY, 86, 80, 50, 14),
    DlgDefPushButton("Close", IDOK, 140, 80, 50, 14),
};

// The scale is checked first, so a text that is not a number leaves every setting and the object
// unchanged.
void Apply(HWND dialog) {
    float scale = editor.multitextureScale;
    if (!ReadDialogNumber(dialog, IDC_MULTI_SCALE, SCALE_READ, &scale)) {
        MessageBox(dialog, "The scaling factor must be a number.", "Edit Multitexturing",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    editor.multitextureSingle = IsDlgButtonChecked(dialog, IDC_MULTI_SINGLE) == BST_CHECKED;
    editor.multitextureMaterial = ListedTableIndex(dialog, IDC_MULTI_MATERIAL);
    // With no selection, CB_GETCURSEL gives -1, so the count would be 0. The next line raises it
    // to 1.
    editor.multitextureStages =
        (int32_t)SendDlgItemMessage(dialog, IDC_MULTI_STAGES, CB_GETCURSEL, 0, 0) + 1;
    if (editor.multitextureStages < 1) editor.multitextureStages = 1;
    editor.multitextureScale = scale;
    ApplyMultitexturing();
}

} // namespace

// WS_VISIBLE shows the dialog as soon as it is created. It is closed with DestroyWindow, not
// EndDialog.
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;

extern const ZdDialogTemplate multitexturingDialogTemplate = {
    IDD_MULTITEXTURING,    kDialogStyle,    0, 0,     0, 200, 101,
    "Edit Multitexturing", "MS Sans Serif", 8, kItems};

// Does nothing without a current model.
void ApplyMultitexturing() {
    ZD_OBJECT* object = CurrentModel();
    if (!object) return;
    // When memory runs out, the segments done so far keep their sets, so the hardware data is
    // still remade below.
    if (!ApplyMultitexturingToObject(object, editor.multitextureSingle, editor.multitextureMaterial,
                                     editor.multitextureStages, editor.multitextureScale))
        MessageBox(nullptr, "There is not enough memory for the texture coordinates.",
                   "Edit Multitexturing", MB_OK | MB_ICONEXCLAMATION);
    // The hardware path draws from buffers that hold the coordinate sets.
    RemakeHardwareData(object);
}

void FillMultitexturingDialog(HWND dialog) {
    // An index outside the table shows material 0 instead.
    FillMaterialNameList(dialog, IDC_MULTI_MATERIAL, CheckedMaterialIndex(editor.currentMaterial));
    FillNumberList(dialog, IDC_MULTI_STAGES, 1, 8);
    // The stored stage count picks its own number in the list: 3 stages select index 2.
    SendDlgItemMessage(dialog, IDC_MULTI_STAGES, CB_SETCURSEL,
                       (WPARAM)(editor.multitextureStages - 1), 0);
    // The box is always checked on filling, whatever multitextureSingle held before.
    CheckDlgButton(dialog, IDC_MULTI_SINGLE, BST_CHECKED);
    char scale[32];
    // Two decimals: a scale of 8 shows as "8.00".
    snprintf(scale, sizeof(scale), "%4.2f", editor.multitextureScale);
    // The limit applies to typing only, so it is set before the stored value is written into the
    // box.
    SendDlgItemMessage(dialog, IDC_MULTI_SCALE, EM_LIMITTEXT, SCALE_SHOWN, 0);
    SetDlgItemText(dialog, IDC_MULTI_SCALE, scale);
}

INT_PTR CALLBACK MultitexturingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillMultitexturingDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        // The close box and Escape also arrive as BN_CLICKED with IDCANCEL, so they pass this
        // test.
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_MULTI_APPLY:
            Apply(dialog);
            return TRUE;
        case IDOK:
        case IDCANCEL: // the close box and Escape
            DestroyWindow(dialog);
            // Clearing the editor's handle marks the modeless dialog as closed after its window is
            // destroyed.
            editor.editMultitexturingDialog = nullptr;
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
