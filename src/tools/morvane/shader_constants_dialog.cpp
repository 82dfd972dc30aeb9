// The constants dialog of both shader kinds: one procedure over the shared working copy, the
// kind giving the control ids, the limit and the names of the type list.
#include <array>
#include <string>

#include "engine/shaders/shaders.h"
#include "tools/morvane/shader_dialogs.h"
#include "tools/morvane/shader_model.h"
#include "tools/scene_view/dialog_sliders.h"

namespace {

// The controls of one kind's constants dialog.
struct SHADER_CONSTANT_IDS {
    int list;
    int registerEdit;
    int type;
    int value[4];
    int newButton;
    int deleteButton;
};

constexpr SHADER_CONSTANT_IDS kPixelConstantIds = {1171, 1172, 1173, {1174, 1175, 1176, 1177},
                                                   1178, 1179};
constexpr SHADER_CONSTANT_IDS kVertexConstantIds = {1151, 1153, 1152, {1154, 1155, 1156, 1157},
                                                    1148, 1149};

// What one showing of the dialog edits.
struct SHADER_CONSTANTS_TARGET {
    const SHADER_CONSTANT_IDS* ids;
    int limit;
    const char* const* typeNames;
    int typeCount;
    ZD_SHADER_CONSTANT** constants;
    int32_t* count;
};

// The dialogs are modal and open one at a time: one target and one working copy serve them.
SHADER_CONSTANTS_TARGET target;
SHADER_CONSTANTS_EDIT constantsEdit;

constexpr std::array<ZdDialogItem, 18> ConstantsItems(const SHADER_CONSTANT_IDS& ids) {
    return {
        DlgLText("Constants:", IDC_STATIC, 7, 5, 60, 8),
        DlgListBox(ids.list, 7, 15, 110, 104, WS_VSCROLL | LBS_NOINTEGRALHEIGHT | WS_TABSTOP),
        DlgLText("Register:", IDC_STATIC, 125, 17, 40, 8),
        DlgEditText(ids.registerEdit, 170, 15, 40, 12, ES_AUTOHSCROLL),
        DlgLText("Type:", IDC_STATIC, 125, 33, 40, 8),
        DlgComboBox(ids.type, 170, 31, 93, 150, CBS_DROPDOWNLIST | WS_VSCROLL),
        DlgGroupBox("Values", IDC_STATIC, 125, 50, 138, 69),
        DlgLText("1:", IDC_STATIC, 133, 63, 10, 8),
        DlgEditText(ids.value[0], 145, 61, 110, 12, ES_AUTOHSCROLL),
        DlgLText("2:", IDC_STATIC, 133, 77, 10, 8),
        DlgEditText(ids.value[1], 145, 75, 110, 12, ES_AUTOHSCROLL),
        DlgLText("3:", IDC_STATIC, 133, 91, 10, 8),
        DlgEditText(ids.value[2], 145, 89, 110, 12, ES_AUTOHSCROLL),
        DlgLText("4:", IDC_STATIC, 133, 105, 10, 8),
        DlgEditText(ids.value[3], 145, 103, 110, 12, ES_AUTOHSCROLL),
        DlgPushButton("New Constant", ids.newButton, 7, 125, 60, 14),
        DlgPushButton("Delete Constant", ids.deleteButton, 70, 125, 60, 14),
        DlgDefPushButton("Close", IDOK, 213, 125, 50, 14),
    };
}

constexpr auto kPixelConstantsItems = ConstantsItems(kPixelConstantIds);
constexpr auto kVertexConstantsItems = ConstantsItems(kVertexConstantIds);

constexpr DWORD kModalStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The list lines again, the shown constant selected.
void FillConstantList(HWND dialog) {
    const int list = target.ids->list;
    SendDlgItemMessage(dialog, list, LB_RESETCONTENT, 0, 0);
    for (int n = 0; n < (int)constantsEdit.working.size(); n++)
        SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0,
                           (LPARAM)ConstantLine(constantsEdit, n).c_str());
    SendDlgItemMessage(dialog, list, LB_SETCURSEL, (WPARAM)constantsEdit.shown, 0);
}

// Shows constant n in the controls; without constants they are empty and disabled.
void ShowConstantFields(HWND dialog, int n) {
    const SHADER_CONSTANT_FIELDS fields = ShowConstant(&constantsEdit, n);
    const SHADER_CONSTANT_IDS& ids = *target.ids;
    const bool shown = constantsEdit.shown >= 0;
    SendDlgItemMessage(dialog, ids.type, CB_SETCURSEL, shown ? (WPARAM)fields.type : (WPARAM)-1, 0);
    SetDlgItemText(dialog, ids.registerEdit, fields.registerText.c_str());
    for (int i = 0; i < 4; i++) SetDlgItemText(dialog, ids.value[i], fields.valueText[i].c_str());
    for (int id : {ids.type, ids.registerEdit, ids.value[0], ids.value[1], ids.value[2],
                   ids.value[3], ids.deleteButton})
        EnableWindow(GetDlgItem(dialog, id), shown);
    SendDlgItemMessage(dialog, ids.list, LB_SETCURSEL, (WPARAM)constantsEdit.shown, 0);
}

// Takes the controls into the shown constant and lists the lines again (its register may have
// changed).
void StoreShownConstant(HWND dialog) {
    const SHADER_CONSTANT_IDS& ids = *target.ids;
    SHADER_CONSTANT_FIELDS fields;
    fields.type = (int)SendDlgItemMessage(dialog, ids.type, CB_GETCURSEL, 0, 0);
    fields.registerText = DialogItemText(dialog, ids.registerEdit);
    for (int i = 0; i < 4; i++) fields.valueText[i] = DialogItemText(dialog, ids.value[i]);
    StoreConstant(&constantsEdit, fields);
    FillConstantList(dialog);
}

void OpenConstants(HWND dialog, const SHADER_CONSTANTS_TARGET* opened) {
    target = *opened;
    const SHADER_CONSTANT_IDS& ids = *target.ids;
    BeginConstantsEdit(&constantsEdit, *target.constants, *target.count, target.limit,
                       target.typeCount);
    for (int i = 0; i < target.typeCount; i++)
        SendDlgItemMessage(dialog, ids.type, CB_ADDSTRING, 0, (LPARAM)target.typeNames[i]);
    SendDlgItemMessage(dialog, ids.registerEdit, EM_LIMITTEXT, 4, 0);
    for (int id : ids.value) SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 12, 0);
    ShowConstantFields(dialog, 0);
    FillConstantList(dialog);
}

// Close: the shown constant is stored and the working copy becomes the shader's constants.
void CloseConstants(HWND dialog) {
    StoreShownConstant(dialog);
    if (!FinishConstantsEdit(&constantsEdit, target.constants, target.count))
        MessageBox(dialog, "Not enough memory to keep the constants.", "Shader Constants",
                   MB_OK | MB_ICONEXCLAMATION);
    constantsEdit.working.clear();
    EndDialog(dialog, IDOK);
}

const SHADER_CONSTANTS_TARGET* PixelTarget(ZD_PIXEL_SHADER* shader) {
    static SHADER_CONSTANTS_TARGET pixel;
    pixel = {&kPixelConstantIds, PIXEL_CONSTANT_LIMIT,  zdPixelConstantNames, 2,
             &shader->constants, &shader->constantCount};
    return &pixel;
}

const SHADER_CONSTANTS_TARGET* VertexTarget(ZD_VERTEX_SHADER* shader) {
    static SHADER_CONSTANTS_TARGET vertex;
    vertex = {&kVertexConstantIds,  VERTEX_CONSTANT_LIMIT, zdVertexConstantNames,
              ZD_VS_CONSTANT_TYPES, &shader->constants,    &shader->constantCount};
    return &vertex;
}

} // namespace

extern const ZdDialogTemplate pixelShaderConstantsDialogTemplate = {IDD_PIXEL_SHADER_CONSTANTS,
                                                                    kModalStyle,
                                                                    0,
                                                                    0,
                                                                    0,
                                                                    270,
                                                                    146,
                                                                    "Pixel Shader Constants",
                                                                    "MS Sans Serif",
                                                                    8,
                                                                    kPixelConstantsItems};
extern const ZdDialogTemplate vertexShaderConstantsDialogTemplate = {IDD_VERTEX_SHADER_CONSTANTS,
                                                                     kModalStyle,
                                                                     0,
                                                                     0,
                                                                     0,
                                                                     270,
                                                                     146,
                                                                     "Vertex Shader Constants",
                                                                     "MS Sans Serif",
                                                                     8,
                                                                     kVertexConstantsItems};

LPARAM PixelShaderConstantsParam(ZD_PIXEL_SHADER* shader) {
    return (LPARAM)PixelTarget(shader);
}

LPARAM VertexShaderConstantsParam(ZD_VERTEX_SHADER* shader) {
    return (LPARAM)VertexTarget(shader);
}

void EditPixelShaderConstants(HWND owner, ZD_PIXEL_SHADER* shader) {
    if (!shader) return;
    RunShaderDialog(IDD_PIXEL_SHADER_CONSTANTS, owner, ShaderConstantsDlgProc,
                    PixelShaderConstantsParam(shader));
}

void EditVertexShaderConstants(HWND owner, ZD_VERTEX_SHADER* shader) {
    if (!shader) return;
    RunShaderDialog(IDD_VERTEX_SHADER_CONSTANTS, owner, ShaderConstantsDlgProc,
                    VertexShaderConstantsParam(shader));
}

INT_PTR CALLBACK ShaderConstantsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OpenConstants(dialog, (const SHADER_CONSTANTS_TARGET*)lParam);
        return TRUE;
    case WM_COMMAND: {
        if (!target.ids) return FALSE; // a control's notice before the first opening
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == target.ids->list) {
            if (code != LBN_SELCHANGE) return FALSE;
            // the constant shown so far is stored before another is shown
            const int selected = (int)SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
            StoreShownConstant(dialog);
            ShowConstantFields(dialog, selected);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        if (id == target.ids->newButton) {
            // what was typed into the shown constant is kept before the new one is shown
            StoreShownConstant(dialog);
            if (NewConstant(&constantsEdit)) {
                FillConstantList(dialog);
                ShowConstantFields(dialog, constantsEdit.shown);
            }
            return TRUE;
        }
        if (id == target.ids->deleteButton) {
            const int selected =
                (int)SendDlgItemMessage(dialog, target.ids->list, LB_GETCURSEL, 0, 0);
            StoreShownConstant(dialog);
            if (DeleteConstant(&constantsEdit, selected)) {
                FillConstantList(dialog);
                ShowConstantFields(dialog, 0);
            }
            return TRUE;
        }
        if (id == IDOK) {
            CloseConstants(dialog);
            return TRUE;
        }
        if (id == IDCANCEL) {
            constantsEdit.working.clear();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}
