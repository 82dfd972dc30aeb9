// The Bump Wizard and the Detail Wizard: modal dialogs that set up the current material as a
// whole multi-stage material, its textures loaded again for their stages.
#include <cstdio>
#include <string>

#include "engine/materials/material.h"
#include "platform/win32/files.h"
#include "tools/morvane/edit_textures.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/hardware_data.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/material_model.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/table_lists.h"

namespace {

// A drop-down list lets the user pick only entries from the list, and it has no CBS_SORT, so
// entries keep the order they were added in.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL;

// Layout in dialog units, one row every 17 units: the three texture lists stand for stages 0, 1
// and 2 in the order of the controls array in WM_INITDIALOG, then the method list, then OK and
// Cancel.
constexpr ZdDialogItem kBumpWizardItems[] = {
    DlgLText("Base Texture:", IDC_STATIC, 7, 9, 72, 8),
    DlgComboBox(IDC_BUMP_BASE_TEXTURE, 80, 7, 153, 150, kDropList),
    DlgLText("Bump Texture:", IDC_STATIC, 7, 26, 72, 8),
    DlgComboBox(IDC_BUMP_BUMP_TEXTURE, 80, 24, 153, 150, kDropList),
    DlgLText("Environment Texture:", IDC_STATIC, 7, 43, 72, 8),
    DlgComboBox(IDC_BUMP_ENVIRONMENT_TEXTURE, 80, 41, 153, 150, kDropList),
    DlgLText("Rendering Method:", IDC_STATIC, 7, 60, 72, 8),
    DlgComboBox(IDC_BUMP_METHOD, 80, 58, 153, 150, kDropList),
    DlgDefPushButton("OK", IDOK, 129, 80, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 183, 80, 50, 14),
};

// The check box's label counts stages from one, so it stands for envMap[1], the second stage
// counted from zero.
constexpr ZdDialogItem kDetailWizardItems[] = {
    DlgLText("Base Texture:", IDC_STATIC, 7, 9, 72, 8),
    DlgComboBox(IDC_DETAIL_BASE_TEXTURE, 80, 7, 153, 150, kDropList),
    DlgLText("Detail Texture:", IDC_STATIC, 7, 26, 72, 8),
    DlgComboBox(IDC_DETAIL_DETAIL_TEXTURE, 80, 24, 153, 150, kDropList),
    DlgAutoCheckBox("Environment Map Stage 2", IDC_DETAIL_ENVMAP, 80, 42, 110, 10),
    DlgLText("Rendering Method:", IDC_STATIC, 7, 60, 72, 8),
    DlgComboBox(IDC_DETAIL_METHOD, 80, 58, 153, 150, kDropList),
    DlgDefPushButton("OK", IDOK, 129, 80, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 183, 80, 50, 14),
};

// A wizard's method list, "(%i) %s", its first entry selected.
void FillWizardMethods(HWND dialog, int control, const MATERIAL_METHOD* methods, int count) {
    // Each method is added at its own array position, so the selection index read on OK is the
    // position in the method array that the wizard expects.
    HWND list = GetDlgItem(dialog, control);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; i++) {
        // For example, entry 0 reads "(0) " followed by methods[0].name.
        const std::string line = "(" + std::to_string(i) + ") " + methods[i].name;
        SendMessage(list, CB_ADDSTRING, 0, (LPARAM)line.c_str());
    }
    // Selecting the first entry means CB_GETCURSEL on OK returns a valid position even if the user
    // never opens the list.
    SendMessage(list, CB_SETCURSEL, 0, 0);
}

// Loads a texture again from the model's folder, where its file name was found.
int ReloadInModelFolder(int index, int stage, int format) {
    char drive[_MAX_DRIVE], folder[_MAX_DIR];
    // The directory part keeps its trailing backslash, so joining the drive and folder gives a
    // usable path: "C:\models\ship.x" gives "C:" and "\models\", which join to "C:\models\".
    _splitpath(sceneView.currentFilePath, drive, folder, nullptr, nullptr);
    const std::string path = std::string(drive) + folder;
    // With no current file, both parts are empty and the current directory stays as it was.
    // Otherwise it stays changed after the reload returns.
    if (!path.empty()) SetCurrentDirectory(path.c_str());
    return ReloadTextureWithStage(index, stage, format);
}

// What OK does with a wizard's result: the wizard stays open to correct a choice, or it ends
// once the material changed (a texture that failed to load again is reported, and the material
// keeps what was done before it). Edit Multitexturing then offers what the wizard applied: the
// current material alone, with its stage count and scale.
void FinishWizard(HWND dialog, int result, const char* caption, int stages, float scale) {
    // Only a done result, or any value not listed here, ends the wizard with IDOK and records the
    // multitexturing settings.
    switch (result) {
    case WIZARD_SAME_TEXTURES:
        // The dialog stays open so the user can pick a different texture for one of the stages.
        MessageBox(nullptr, wizardSameTexturesText, nullptr, MB_OK);
        return;
    case WIZARD_NO_SELECTION:
    case WIZARD_NO_MATERIAL:
        return;
    case WIZARD_LOAD_FAILED:
        MessageBox(dialog, "A texture could not be loaded again; the material is unchanged.",
                   caption, MB_OK | MB_ICONEXCLAMATION);
        // Both dialogs are refilled so they show the material and textures as they now stand in
        // the tables.
        RefillEditMaterialDialog();
        RefillEditTexturesDialog();
        EndDialog(dialog, IDCANCEL);
        return;
    default:
        // These settings are what Edit Multitexturing fills in and applies next: the current
        // material only, with the caller's stage count and scale (Bump 3 and 1.0, Detail 2 and
        // 8.0).
        editor.multitextureSingle = 1;
        editor.multitextureMaterial = editor.currentMaterial;
        editor.multitextureStages = stages;
        editor.multitextureScale = scale;
        // The hardware path's buffers hold the coordinate sets the wizard made.
        RemakeHardwareData(CurrentModel());
        UpdateAllSegmentNormalFlags();
        RefillEditMaterialDialog();
        RefillEditTexturesDialog();
        EndDialog(dialog, IDOK);
        return;
    }
}

} // namespace

// WS_SYSMENU gives the close box, which arrives as IDCANCEL and is handled like Cancel.
constexpr DWORD kModalStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Both wizards are 240 by 101 dialog units, which fits the OK and Cancel buttons that end at x 233
// and y 94.
extern const ZdDialogTemplate bumpWizardDialogTemplate = {
    IDD_BUMP_WIZARD, kModalStyle, 0, 0, 0, 240, 101, "Bump Wizard", "MS Sans Serif", 8,
    kBumpWizardItems};
extern const ZdDialogTemplate detailWizardDialogTemplate = {
    IDD_DETAIL_WIZARD, kModalStyle, 0, 0, 0, 240, 101, "Detail Wizard", "MS Sans Serif", 8,
    kDetailWizardItems};

INT_PTR CALLBACK BumpWizardDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const ZD_MATERIAL* material = EditedMaterial();
        const int controls[3] = {IDC_BUMP_BASE_TEXTURE, IDC_BUMP_BUMP_TEXTURE,
                                 IDC_BUMP_ENVIRONMENT_TEXTURE};
        // With no edited material, each list is filled with -1 as its selected texture.
        for (int stage = 0; stage < 3; stage++)
            FillTextureNameList(dialog, controls[stage], material ? material->textures[stage] : -1);
        FillWizardMethods(dialog, IDC_BUMP_METHOD, bumpWizardMethods, BUMP_WIZARD_METHOD_COUNT);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Without an edited material, -1 is passed as the material index. The texture
            // arguments are the table indices of the selected list entries.
            const int result =
                RunBumpWizard(CurrentModel(), EditedMaterial() ? editor.currentMaterial : -1,
                              ListedTableIndex(dialog, IDC_BUMP_BASE_TEXTURE),
                              ListedTableIndex(dialog, IDC_BUMP_BUMP_TEXTURE),
                              ListedTableIndex(dialog, IDC_BUMP_ENVIRONMENT_TEXTURE),
                              (int)SendDlgItemMessage(dialog, IDC_BUMP_METHOD, CB_GETCURSEL, 0, 0),
                              ReloadInModelFolder);
            // The Bump Wizard's material uses three stages with coordinates unscaled.
            FinishWizard(dialog, result, "Bump Wizard", 3, 1.0f);
            return TRUE;
        }
        // Cancel and the close box end the wizard without running it, so the material keeps its
        // values.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // Commands other than OK and Cancel are left to the default dialog handling.
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK DetailWizardDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const ZD_MATERIAL* material = EditedMaterial();
        FillTextureNameList(dialog, IDC_DETAIL_BASE_TEXTURE, material ? material->textures[0] : -1);
        FillTextureNameList(dialog, IDC_DETAIL_DETAIL_TEXTURE,
                            material ? material->textures[1] : -1);
        // The box starts checked only when a material is edited and its stage-1 environment flag
        // is set.
        CheckDlgButton(dialog, IDC_DETAIL_ENVMAP,
                       material && material->envMap[1] ? BST_CHECKED : BST_UNCHECKED);
        FillWizardMethods(dialog, IDC_DETAIL_METHOD, detailWizardMethods,
                          DETAIL_WIZARD_METHOD_COUNT);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // The check box state is passed as 1 or 0 for the stage-1 environment flag.
            const int result = RunDetailWizard(
                CurrentModel(), EditedMaterial() ? editor.currentMaterial : -1,
                ListedTableIndex(dialog, IDC_DETAIL_BASE_TEXTURE),
                ListedTableIndex(dialog, IDC_DETAIL_DETAIL_TEXTURE),
                (int)SendDlgItemMessage(dialog, IDC_DETAIL_METHOD, CB_GETCURSEL, 0, 0),
                IsDlgButtonChecked(dialog, IDC_DETAIL_ENVMAP) == BST_CHECKED, ReloadInModelFolder);
            // The Detail Wizard's material uses two stages, and the extra coordinate set is the
            // base set times 8.
            FinishWizard(dialog, result, "Detail Wizard", 2, 8.0f);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
