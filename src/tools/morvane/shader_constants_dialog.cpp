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
    // Id of the list box that shows one line per constant.
    int list;
    // Id of the single-line edit for the register text.
    int registerEdit;
    // Id of the drop-down list whose entries are the kind's type names.
    int type;
    // Ids of the four value edits, in the order of the "1:" to "4:" labels.
    int value[4];
    int newButton;
    int deleteButton;
};

// The pixel dialog numbers its controls in order. In the vertex ids below, the type and register
// ids are swapped, and New and Delete come before the list.
constexpr SHADER_CONSTANT_IDS kPixelConstantIds = {1171, 1172, 1173, {1174, 1175, 1176, 1177},
                                                   1178, 1179};
constexpr SHADER_CONSTANT_IDS kVertexConstantIds = {1151, 1153, 1152, {1154, 1155, 1156, 1157},
                                                    1148, 1149};

// What one showing of the dialog edits.
struct SHADER_CONSTANTS_TARGET {
    // Points at one of the two constant id sets, which is also how the kind is told apart later.
    const SHADER_CONSTANT_IDS* ids;
    // Passed to BeginConstantsEdit as the limit of the working copy.
    int limit;
    // Entries added to the type list, in order, so a selected index is a type number.
    const char* const* typeNames;
    int typeCount;
    // Both pointers point into the shader itself, so FinishConstantsEdit can replace its array and
    // count on Close.
    ZD_SHADER_CONSTANT** constants;
    int32_t* count;
};

// One showing of the dialog: what it edits and its working copy, made when it opens and kept
// with the dialog window until the window is gone.
struct SHADER_CONSTANTS_DIALOG {
    // What this showing edits, fixed when the dialog opens.
    SHADER_CONSTANTS_TARGET target;
    // The working copy and the index of the constant shown in the controls.
    SHADER_CONSTANTS_EDIT edit;
};

// Returns null before OpenConstants has run and after WM_NCDESTROY has cleared the pointer.
SHADER_CONSTANTS_DIALOG* ShowingOf(HWND dialog) {
    return (SHADER_CONSTANTS_DIALOG*)GetWindowLongPtr(dialog, DWLP_USER);
}

// One layout serves both kinds; only the control ids differ. Being constexpr, both item arrays are
// built at compile time.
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
void FillConstantList(HWND dialog, const SHADER_CONSTANTS_DIALOG& showing) {
    // The list is emptied and rebuilt from the working copy. Selecting `shown` with -1 leaves no
    // line selected.
    const int list = showing.target.ids->list;
    SendDlgItemMessage(dialog, list, LB_RESETCONTENT, 0, 0);
    for (int n = 0; n < (int)showing.edit.working.size(); n++)
        SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0,
                           (LPARAM)ConstantLine(showing.edit, n).c_str());
    SendDlgItemMessage(dialog, list, LB_SETCURSEL, (WPARAM)showing.edit.shown, 0);
}

// Shows constant n in the controls; without constants they are empty and disabled.
void ShowConstantFields(HWND dialog, SHADER_CONSTANTS_DIALOG& showing, int n) {
    // ShowConstant sets the edit's shown index, which is read after the call. A negative value
    // means there is no constant to show.
    const SHADER_CONSTANT_FIELDS fields = ShowConstant(&showing.edit, n);
    const SHADER_CONSTANT_IDS& ids = *showing.target.ids;
    const bool shown = showing.edit.shown >= 0;
    // CB_SETCURSEL with -1 clears the type list, so an empty dialog shows no type.
    SendDlgItemMessage(dialog, ids.type, CB_SETCURSEL, shown ? (WPARAM)fields.type : (WPARAM)-1, 0);
    SetDlgItemText(dialog, ids.registerEdit, fields.registerText.c_str());
    for (int i = 0; i < 4; i++) SetDlgItemText(dialog, ids.value[i], fields.valueText[i].c_str());
    // The Delete button is disabled along with the fields, so nothing can be deleted while no
    // constant is shown.
    for (int id : {ids.type, ids.registerEdit, ids.value[0], ids.value[1], ids.value[2],
                   ids.value[3], ids.deleteButton})
        EnableWindow(GetDlgItem(dialog, id), shown);
    // Keeps the list selection on the shown constant.
    SendDlgItemMessage(dialog, ids.list, LB_SETCURSEL, (WPARAM)showing.edit.shown, 0);
}

// Takes the controls into the shown constant and lists the lines again (its register may have
// changed).
void StoreShownConstant(HWND dialog, SHADER_CONSTANTS_DIALOG& showing) {
    const SHADER_CONSTANT_IDS& ids = *showing.target.ids;
    SHADER_CONSTANT_FIELDS fields;
    // CB_GETCURSEL returns -1 when no type is selected, and that value goes to StoreConstant
    // unchanged.
    fields.type = (int)SendDlgItemMessage(dialog, ids.type, CB_GETCURSEL, 0, 0);
    fields.registerText = DialogItemText(dialog, ids.registerEdit);
    for (int i = 0; i < 4; i++) fields.valueText[i] = DialogItemText(dialog, ids.value[i]);
    StoreConstant(&showing.edit, fields);
    // The list is refilled because the shown constant's line may have changed with its register.
    FillConstantList(dialog, showing);
}

// The target of a dialog opened for a shader: its kind is the template's, told by its controls.
SHADER_CONSTANTS_TARGET TargetOf(HWND dialog, LPARAM shader) {
    // Only the pixel template has a control with the pixel list id, so its presence tells the
    // kind. Pixel constants always have 2 types.
    if (GetDlgItem(dialog, kPixelConstantIds.list)) {
        auto* pixel = (ZD_PIXEL_SHADER*)shader;
        return {&kPixelConstantIds, PIXEL_CONSTANT_LIMIT, zdPixelConstantNames, 2,
                &pixel->constants,  &pixel->constantCount};
    }
    auto* vertex = (ZD_VERTEX_SHADER*)shader;
    return {&kVertexConstantIds,  VERTEX_CONSTANT_LIMIT, zdVertexConstantNames,
            ZD_VS_CONSTANT_TYPES, &vertex->constants,    &vertex->constantCount};
}

void OpenConstants(HWND dialog, LPARAM shader) {
    // The showing is allocated here and freed on WM_NCDESTROY. It is stored before any control is
    // filled, so control notices sent during filling find it.
    auto* showing = new SHADER_CONSTANTS_DIALOG{TargetOf(dialog, shader), {}};
    SetWindowLongPtr(dialog, DWLP_USER, (LONG_PTR)showing);
    const SHADER_CONSTANTS_TARGET& target = showing->target;
    const SHADER_CONSTANT_IDS& ids = *target.ids;
    // The working copy is taken from the shader's own constants, within the kind's limit and type
    // count.
    BeginConstantsEdit(&showing->edit, *target.constants, *target.count, target.limit,
                       target.typeCount);
    for (int i = 0; i < target.typeCount; i++)
        SendDlgItemMessage(dialog, ids.type, CB_ADDSTRING, 0, (LPARAM)target.typeNames[i]);
    // Registers are limited to 4 characters and each value to 12.
    SendDlgItemMessage(dialog, ids.registerEdit, EM_LIMITTEXT, 4, 0);
    for (int id : ids.value) SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 12, 0);
    // With no constants the fields start empty and disabled. The list is then filled with the
    // shown constant selected.
    ShowConstantFields(dialog, *showing, 0);
    FillConstantList(dialog, *showing);
}

// Close: the shown constant is stored and the working copy becomes the shader's constants.
void CloseConstants(HWND dialog, SHADER_CONSTANTS_DIALOG& showing) {
    // Whatever was typed into the shown constant is stored first, so the last edit is not lost on
    // Close.
    StoreShownConstant(dialog, showing);
    // A failure is reported, but the dialog still closes.
    if (!FinishConstantsEdit(&showing.edit, showing.target.constants, showing.target.count))
        MessageBox(dialog, "Not enough memory to keep the constants.", "Shader Constants",
                   MB_OK | MB_ICONEXCLAMATION);
    EndDialog(dialog, IDOK);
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

// The creation parameter is the shader pointer itself. TargetOf casts it back to the kind told by
// the controls.
LPARAM PixelShaderConstantsParam(ZD_PIXEL_SHADER* shader) {
    return (LPARAM)shader;
}

LPARAM VertexShaderConstantsParam(ZD_VERTEX_SHADER* shader) {
    return (LPARAM)shader;
}

// A null shader opens no dialog.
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
        OpenConstants(dialog, lParam);
        return TRUE;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message the dialog gets, so the showing is freed here after
        // EndDialog. The pointer is then cleared so no later lookup finds freed memory.
        delete ShowingOf(dialog);
        SetWindowLongPtr(dialog, DWLP_USER, 0);
        return FALSE;
    case WM_COMMAND: {
        SHADER_CONSTANTS_DIALOG* showing = ShowingOf(dialog);
        if (!showing) return FALSE; // a control's notice before the dialog opened
        const SHADER_CONSTANT_IDS& ids = *showing->target.ids;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == ids.list) {
            if (code != LBN_SELCHANGE) return FALSE;
            // the constant shown so far is stored before another is shown
            const int selected = (int)SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
            StoreShownConstant(dialog, *showing);
            ShowConstantFields(dialog, *showing, selected);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        if (id == ids.newButton) {
            // what was typed into the shown constant is kept before the new one is shown
            StoreShownConstant(dialog, *showing);
            // When NewConstant returns false, the list and fields keep what was just stored.
            if (NewConstant(&showing->edit)) {
                FillConstantList(dialog, *showing);
                // The shown index left by NewConstant is the constant shown.
                ShowConstantFields(dialog, *showing, showing->edit.shown);
            }
            return TRUE;
        }
        if (id == ids.deleteButton) {
            // Read before the store for the same reason as on a selection change: the refill would
            // reset it to the shown constant.
            const int selected = (int)SendDlgItemMessage(dialog, ids.list, LB_GETCURSEL, 0, 0);
            StoreShownConstant(dialog, *showing);
            if (DeleteConstant(&showing->edit, selected)) {
                FillConstantList(dialog, *showing);
                // After a deletion the first remaining constant is shown.
                ShowConstantFields(dialog, *showing, 0);
            }
            return TRUE;
        }
        if (id == IDOK) {
            CloseConstants(dialog, *showing);
            return TRUE;
        }
        if (id == IDCANCEL) {
            // Cancel leaves the shader's constants as they were, because only CloseConstants
            // finishes the edit into it. The working copy is freed with the showing.
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}
