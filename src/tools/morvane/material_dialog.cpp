// The Edit Material dialog: every value of the current material on one page, written into the
// material the moment a control changes, and the Edit Material Name dialog.
#include "tools/morvane/material_dialog.h"

#include <cstdio>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/materials/material.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/material_model.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/shader_dialogs.h"
#include "tools/morvane/table_lists.h"

namespace {

// The fill sets the tick spacing each slider's ticks are drawn at.
constexpr DWORD kSlider = TBS_AUTOTICKS | WS_TABSTOP;
// Pick-only lists with a scroll bar; the heights given below are the dropped-down heights.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL;

// One trackbar row: caption, trackbar and the label of its value.
#define SLIDER_ROW(caption, id, label, x, y, width)                                                \
    DlgLText(caption, IDC_STATIC, x, (short)(y + 2), 58, 8),                                       \
        DlgControl("", id, TRACKBAR_CLASS, kSlider, (short)(x + 58), y, width, 14),                \
        DlgLText("0", label, (short)(x + 60 + width), (short)(y + 2), 28, 8)

// Coordinates are dialog units. A SLIDER_ROW at x 13 with width 120 puts the caption at 13, the
// trackbar at 71 and the value label at 193.
constexpr ZdDialogItem kEditMaterialItems[] = {
    DlgLText("Material:", IDC_STATIC, 7, 9, 42, 8),
    DlgComboBox(IDC_MATERIAL_LIST, 50, 7, 177, 150, kDropList),
    DlgLText("Stage:", IDC_STATIC, 7, 26, 42, 8),
    DlgComboBox(IDC_MATERIAL_STAGE, 50, 24, 30, 120, kDropList),
    DlgLText("Texture:", IDC_STATIC, 88, 26, 30, 8),
    DlgComboBox(IDC_MATERIAL_TEXTURE, 120, 24, 107, 150, kDropList),
    DlgLText("Rendering Method:", IDC_STATIC, 7, 43, 62, 8),
    DlgComboBox(IDC_MATERIAL_METHOD, 70, 41, 157, 200, kDropList),
    DlgGroupBox("Colour", IDC_STATIC, 7, 58, 220, 80),
    SLIDER_ROW("Red:", IDC_MATERIAL_RED, IDC_MATERIAL_RED_LABEL, 13, 70, 120),
    SLIDER_ROW("Green:", IDC_MATERIAL_GREEN, IDC_MATERIAL_GREEN_LABEL, 13, 86, 120),
    SLIDER_ROW("Blue:", IDC_MATERIAL_BLUE, IDC_MATERIAL_BLUE_LABEL, 13, 102, 120),
    SLIDER_ROW("Alpha:", IDC_MATERIAL_ALPHA, IDC_MATERIAL_ALPHA_LABEL, 13, 118, 120),
    DlgGroupBox("Specular", IDC_STATIC, 7, 142, 220, 96),
    SLIDER_ROW("Red:", IDC_SPECULAR_RED, IDC_SPECULAR_RED_LABEL, 13, 154, 120),
    SLIDER_ROW("Green:", IDC_SPECULAR_GREEN, IDC_SPECULAR_GREEN_LABEL, 13, 170, 120),
    SLIDER_ROW("Blue:", IDC_SPECULAR_BLUE, IDC_SPECULAR_BLUE_LABEL, 13, 186, 120),
    SLIDER_ROW("Alpha:", IDC_SPECULAR_ALPHA, IDC_SPECULAR_ALPHA_LABEL, 13, 202, 120),
    SLIDER_ROW("Power:", IDC_SPECULAR_POWER, IDC_SPECULAR_POWER_LABEL, 13, 218, 120),
    DlgGroupBox("Bump Mapping", IDC_STATIC, 235, 5, 200, 96),
    SLIDER_ROW("Bump Map Factor:", IDC_BUMP_FACTOR, IDC_BUMP_FACTOR_LABEL, 241, 17, 100),
    SLIDER_ROW("Bump Matrix 00", IDC_BUMP_MATRIX_00, IDC_BUMP_MATRIX_00_LABEL, 241, 33, 100),
    SLIDER_ROW("Bump Matrix 01", IDC_BUMP_MATRIX_01, IDC_BUMP_MATRIX_01_LABEL, 241, 49, 100),
    SLIDER_ROW("Bump Matrix 10", IDC_BUMP_MATRIX_10, IDC_BUMP_MATRIX_10_LABEL, 241, 65, 100),
    SLIDER_ROW("Bump Matrix 11", IDC_BUMP_MATRIX_11, IDC_BUMP_MATRIX_11_LABEL, 241, 81, 100),
    DlgGroupBox("Environment Map", IDC_STATIC, 235, 105, 200, 40),
    DlgAutoCheckBox("Enable", IDC_ENVMAP_ENABLE, 243, 117, 60, 10),
    DlgAutoRadioButton("X Axis", IDC_ENVMAP_X, 243, 130, 45, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Y Axis", IDC_ENVMAP_Y, 293, 130, 45, 10),
    DlgAutoRadioButton("Z Axis", IDC_ENVMAP_Z, 343, 130, 45, 10),
    DlgAutoCheckBox("Two Sided", IDC_TWO_SIDED, 243, 150, 60, 10, WS_GROUP),
    DlgLText("Vertex Shader:", IDC_STATIC, 235, 168, 55, 8),
    DlgEditText(IDC_VERTEX_SHADER_NAME, 292, 166, 143, 12, ES_AUTOHSCROLL),
    DlgLText("Pixel Shader:", IDC_STATIC, 235, 184, 55, 8),
    DlgEditText(IDC_PIXEL_SHADER_NAME, 292, 182, 143, 12, ES_AUTOHSCROLL),
    DlgPushButton("Edit name", IDC_EDIT_MATERIAL_NAME, 235, 202, 62, 14),
    DlgPushButton("Bump Wizard", IDC_BUMP_WIZARD, 303, 202, 62, 14),
    DlgPushButton("Detail Wizard", IDC_DETAIL_WIZARD, 371, 202, 64, 14),
    DlgPushButton("Edit Vertex Shaders", IDC_EDIT_VERTEX_SHADERS, 235, 220, 97, 14),
    DlgPushButton("Edit Pixel Shaders", IDC_EDIT_PIXEL_SHADERS, 338, 220, 97, 14),
    DlgDefPushButton("Close", IDOK, 385, 242, 50, 14),
};

// OK is the default button, so Enter takes the name.
constexpr ZdDialogItem kMaterialNameItems[] = {
    DlgLText("Material Name:", IDC_STATIC, 7, 9, 54, 8),
    DlgEditText(IDC_MATERIAL_NAME, 62, 7, 110, 12, ES_AUTOHSCROLL),
    DlgDefPushButton("OK", IDOK, 68, 26, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 122, 26, 50, 14),
};

// The label of a slider as the fill writes it: colours and power as the whole number, bump
// values with two decimals (the factor and the first matrix element with a blank after them).
void WriteSliderLabel(HWND dialog, const MATERIAL_SLIDER& slider, ZD_MATERIAL* material) {
    // The float shown is the stored value itself, not the clamped trackbar position.
    char text[64];
    if (slider.bump) {
        // The factor and matrix 00 get a trailing blank that OnEditMaterialSlider's label does not
        // write.
        const bool blank =
            slider.control == IDC_BUMP_FACTOR || slider.control == IDC_BUMP_MATRIX_00;
        snprintf(text, sizeof(text), blank ? "%4.2f " : "%4.2f",
                 (double)*MaterialSliderField(material, slider.control));
    } else {
        // The clamped position is shown, so a colour of 300 read from a file shows as 255.
        snprintf(text, sizeof(text), "%i", MaterialSliderPosition(material, slider.control));
    }
    SetDlgItemText(dialog, slider.label, text);
}

// One entry per stage, "0", "1" and so on. It selects editor.currentStage, which EditedMaterial
// has already held in range.
void FillStageList(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_MATERIAL_STAGE);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (int stage = 0; stage < ZD_MATERIAL_STAGES; stage++) {
        char text[4];
        // The buffer of 4 holds up to three digits.
        snprintf(text, sizeof(text), "%i", stage);
        SendMessage(list, CB_ADDSTRING, 0, (LPARAM)text);
    }
    SendMessage(list, CB_SETCURSEL, (WPARAM)editor.currentStage, 0);
}

// Lists every built-in and user-defined position.
void FillMethodList(HWND dialog, ZD_MATERIAL* material) {
    HWND list = GetDlgItem(dialog, IDC_MATERIAL_METHOD);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (int position = 0; position < MATERIAL_LIST_LENGTH; position++) {
        char line[48];
        MaterialMethodLine(position, line, sizeof(line));
        SendMessage(list, CB_ADDSTRING, 0, (LPARAM)line);
    }
    // A type the list does not show (68) leaves the list without a selection.
    SendMessage(list, CB_SETCURSEL, (WPARAM)MaterialTypeListPosition(material), 0);
}

// The text is cut to 31 characters by the format, and to ZD_SHADER_NAME_LENGTH by the buffer;
// typing is limited to that length too.
void ShowShaderName(HWND dialog, int control, const char* name) {
    char text[ZD_SHADER_NAME_LENGTH + 1];
    snprintf(text, sizeof(text), "%.31s", name);
    SendDlgItemMessage(dialog, control, EM_LIMITTEXT, ZD_SHADER_NAME_LENGTH, 0);
    SetDlgItemText(dialog, control, text);
}

// Copies the typed shader names into the material; the draw finds their records by name, so a
// name no shader has draws without that shader.
void TakeShaderNames(HWND dialog) {
    // Without a material table the typed names are dropped.
    ZD_MATERIAL* material = EditedMaterial();
    if (!material) return;
    char text[ZD_SHADER_NAME_LENGTH + 1] = "";
    GetDlgItemText(dialog, IDC_VERTEX_SHADER_NAME, text, (int)sizeof(text));
    ZD_SetMaterialVertexShader(material, text);
    // Cleared so that a read that gets nothing gives an empty pixel shader name, not the vertex
    // name.
    text[0] = 0;
    GetDlgItemText(dialog, IDC_PIXEL_SHADER_NAME, text, (int)sizeof(text));
    ZD_SetMaterialPixelShader(material, text);
}

// The handle is cleared so RefillEditMaterialDialog stops filling a destroyed window.
void CloseEditMaterialDialog(HWND dialog) {
    DestroyWindow(dialog);
    editor.editMaterialDialog = nullptr;
}

// Runs one of the modal dialogs of this page over the engine window.
INT_PTR RunMaterialModal(HWND dialog, int templateId, DLGPROC procedure) {
    // The module comes from the dialog's window. The engine window owns the modal dialog, so it is
    // disabled until the modal dialog closes.
    const HINSTANCE module = (HINSTANCE)GetWindowLongPtr(dialog, GWLP_HINSTANCE);
    return DialogBox(module, MAKEINTRESOURCE(templateId), zdEngine.windowHandle, procedure);
}

// A selection change of one of the lists.
void OnListChange(HWND dialog, int id, ZD_MATERIAL* material) {
    // A material or stage change refills the whole page; a method or texture change writes only
    // the material.
    switch (id) {
    case IDC_MATERIAL_LIST: {
        // The names typed for the material still shown are its own.
        TakeShaderNames(dialog);
        // A negative index keeps the current material, but the page is refilled all the same.
        const int32_t index = ListedTableIndex(dialog, id);
        if (index >= 0) editor.currentMaterial = index;
        FillEditMaterialDialog(dialog);
        break;
    }
    case IDC_MATERIAL_STAGE: {
        // CB_GETCURSEL gives CB_ERR (-1) with nothing selected, which keeps the stage.
        const LRESULT stage = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
        if (stage >= 0) editor.currentStage = (int32_t)stage;
        FillEditMaterialDialog(dialog);
        break;
    }
    case IDC_MATERIAL_METHOD: {
        // CB_ERR maps to -1, so an empty selection leaves the type as it is.
        const int type =
            MaterialTypeForListPosition((int)SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
        if (type >= 0) material->shadingType = type;
        break;
    }
    case IDC_MATERIAL_TEXTURE: {
        const int32_t texture = ListedTableIndex(dialog, id);
        // Only the current stage's texture changes.
        if (texture >= 0) material->textures[editor.currentStage] = texture;
        break;
    }
    default:
        break;
    }
}

// A click on one of the check boxes, radio buttons or buttons.
void OnButton(HWND dialog, int id, ZD_MATERIAL* material) {
    // Read after the click, so it is the new state. Push buttons never use it.
    const bool checked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    const int stage = editor.currentStage;
    switch (id) {
    case IDC_ENVMAP_X:
    case IDC_ENVMAP_Y:
    case IDC_ENVMAP_Z:
        // The radio ids are consecutive: X gives axis 0, Y 1, Z 2. Only the button turned on
        // writes.
        if (checked) material->envMapAxis[stage] = (uint8_t)(id - IDC_ENVMAP_X);
        break;
    case IDC_ENVMAP_ENABLE:
        material->envMap[stage] = checked ? 1 : 0;
        // The segments' flags are updated after the change, for every segment.
        UpdateAllSegmentNormalFlags();
        break;
    case IDC_TWO_SIDED:
        material->twoSided = checked ? 1 : 0;
        break;
    case IDC_EDIT_MATERIAL_NAME:
        // Refilled so the material list shows the new name.
        RunMaterialModal(dialog, IDD_MATERIAL_NAME, EditMaterialNameDlgProc);
        FillEditMaterialDialog(dialog);
        break;
    case IDC_BUMP_WIZARD:
        // The wizards change the material themselves; this page is not refilled after them.
        RunMaterialModal(dialog, IDD_BUMP_WIZARD, BumpWizardDlgProc);
        break;
    case IDC_DETAIL_WIZARD:
        RunMaterialModal(dialog, IDD_DETAIL_WIZARD, DetailWizardDlgProc);
        break;
    case IDC_EDIT_VERTEX_SHADERS:
    case IDC_EDIT_PIXEL_SHADERS:
        // The names typed so far are taken first, and shown again afterwards: deleting a shader
        // clears its name from the materials.
        TakeShaderNames(dialog);
        (id == IDC_EDIT_PIXEL_SHADERS ? EditPixelShaders : EditVertexShaders)(dialog);
        FillEditMaterialDialog(dialog);
        break;
    default:
        break;
    }
}

} // namespace

// WS_VISIBLE shows the modeless dialog as soon as it is created.
constexpr DWORD kModelessStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
// No WS_VISIBLE: DialogBox shows a modal dialog itself.
constexpr DWORD kModalStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// 442 by 263 dialog units, in 8-point MS Sans Serif.
extern const ZdDialogTemplate editMaterialDialogTemplate = {
    IDD_EDIT_MATERIAL, kModelessStyle, 0, 0, 0, 442, 263, "Edit Material", "MS Sans Serif", 8,
    kEditMaterialItems};
extern const ZdDialogTemplate materialNameDialogTemplate = {
    IDD_MATERIAL_NAME, kModalStyle, 0, 0, 0, 180, 47, "Edit Material Name", "MS Sans Serif", 8,
    kMaterialNameItems};

// Stores the clamped material index and stage back into the editor state, so later reads of
// editor.currentStage are in range. Returns null while the table is missing or empty.
ZD_MATERIAL* EditedMaterial() {
    if (!zdMaterials.materials || zdMaterials.materialCount < 1) return nullptr;
    editor.currentMaterial = CheckedMaterialIndex(editor.currentMaterial);
    if (editor.currentStage < 0 || editor.currentStage >= ZD_MATERIAL_STAGES)
        editor.currentStage = 0;
    return &zdMaterials.materials[editor.currentMaterial];
}

void FillEditMaterialDialog(HWND dialog) {
    ZD_MATERIAL* material = EditedMaterial();
    // With no material, the list gets -1 for its selection.
    FillMaterialNameList(dialog, IDC_MATERIAL_LIST, material ? editor.currentMaterial : -1);
    if (!material) {
        // With no material, only the texture list is emptied; the sliders, check boxes and names
        // keep what they showed.
        SendDlgItemMessage(dialog, IDC_MATERIAL_TEXTURE, CB_RESETCONTENT, 0, 0);
        return;
    }
    const int stage = editor.currentStage;
    FillTextureNameList(dialog, IDC_MATERIAL_TEXTURE, material->textures[stage]);
    FillStageList(dialog);
    FillMethodList(dialog, material);
    // Range and tick spacing are set again on every fill, before the position, so the position is
    // never clamped to an old range.
    for (const MATERIAL_SLIDER& slider : materialSliders) {
        HWND bar = GetDlgItem(dialog, slider.control);
        // MAKELONG keeps the low 16 bits of each end, which holds -400 for the matrix sliders.
        SendMessage(bar, TBM_SETRANGE, TRUE, MAKELONG(slider.minimum, slider.maximum));
        SendMessage(bar, TBM_SETTICFREQ, (WPARAM)slider.tick, 0);
        SendMessage(bar, TBM_SETPOS, TRUE,
                    (LPARAM)MaterialSliderPosition(material, slider.control));
        WriteSliderLabel(dialog, slider, material);
    }
    CheckDlgButton(dialog, IDC_ENVMAP_ENABLE,
                   material->envMap[stage] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_TWO_SIDED, material->twoSided ? BST_CHECKED : BST_UNCHECKED);
    const int axis = material->envMapAxis[stage];
    // Any axis other than 0 or 1 shows as Z.
    CheckRadioButton(dialog, IDC_ENVMAP_X, IDC_ENVMAP_Z,
                     axis == 0   ? IDC_ENVMAP_X
                     : axis == 1 ? IDC_ENVMAP_Y
                                 : IDC_ENVMAP_Z);
    ShowShaderName(dialog, IDC_VERTEX_SHADER_NAME, material->vertexShaderName);
    ShowShaderName(dialog, IDC_PIXEL_SHADER_NAME, material->pixelShaderName);
}

void RefillEditMaterialDialog() {
    if (editor.editMaterialDialog) FillEditMaterialDialog(editor.editMaterialDialog);
}

// The label comes from StoreMaterialSlider, with two decimals for bump values and no trailing
// blank.
void OnEditMaterialSlider(HWND dialog, HWND slider) {
    ZD_MATERIAL* material = EditedMaterial();
    const MATERIAL_SLIDER* row = FindMaterialSlider(GetDlgCtrlID(slider));
    if (!material || !row) return;
    const int position = (int)SendMessage(slider, TBM_GETPOS, 0, 0);
    char label[64];
    StoreMaterialSlider(material, row->control, position, label, (int)sizeof(label));
    SetDlgItemText(dialog, row->label, label);
}

// WM_HSCROLL arrives from every horizontal trackbar of the page with the trackbar's handle in
// lParam. Messages not handled return FALSE so the default dialog handling runs.
INT_PTR CALLBACK EditMaterialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        FillEditMaterialDialog(dialog);
        return TRUE;
    case WM_HSCROLL:
        OnEditMaterialSlider(dialog, (HWND)lParam);
        return TRUE;
    case WM_CLOSE:
        CloseEditMaterialDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        break;
    default:
        return FALSE;
    }
    // LOWORD is the control id and HIWORD the notification code.
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Close takes the typed shader names; the close box and Escape do not, so names typed since
    // the last list change or shader edit are lost.
    if (id == IDOK && code == BN_CLICKED) {
        TakeShaderNames(dialog);
        CloseEditMaterialDialog(dialog);
        return TRUE;
    }
    if (id == IDCANCEL) { // the close box and Escape
        CloseEditMaterialDialog(dialog);
        return TRUE;
    }
    // Without a material table there is nothing to change.
    ZD_MATERIAL* material = EditedMaterial();
    if (!material) return FALSE;
    // The edit boxes' notifications end in FALSE: typed shader names reach the material only
    // through TakeShaderNames.
    if (code == CBN_SELCHANGE) {
        OnListChange(dialog, id, material);
        return TRUE;
    }
    if (code == BN_CLICKED) {
        OnButton(dialog, id, material);
        return TRUE;
    }
    return FALSE;
}

// The material is fetched again on every message, so a missing table shows an empty name and a
// rename changes nothing.
INT_PTR CALLBACK EditMaterialNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    ZD_MATERIAL* material = EditedMaterial();
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dialog, IDC_MATERIAL_NAME, EM_LIMITTEXT, ZD_MATERIAL_NAME_LENGTH, 0);
        SetDlgItemText(dialog, IDC_MATERIAL_NAME, material ? material->name : "");
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // At most 18 characters are taken, as the dialog always did.
            char name[ZD_MATERIAL_NAME_LENGTH] = "";
            // GetDlgItemText takes at most sizeof(name) - 1 characters and ends the text with a
            // zero.
            GetDlgItemText(dialog, IDC_MATERIAL_NAME, name, (int)sizeof(name));
            // An empty name would mark the material's slot as free while faces still use it.
            if (!name[0]) {
                MessageBox(dialog, "A material needs a name.", "Edit Material Name",
                           MB_OK | MB_ICONEXCLAMATION);
                return TRUE;
            }
            // The dialog closes with IDOK even when there was no material to rename.
            if (material) ZD_SetMaterialName(material, name);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        // Cancel closes without changing the name.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
