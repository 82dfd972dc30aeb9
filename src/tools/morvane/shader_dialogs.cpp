// The shader managers (one procedure for both kinds, the kind a table row) and the two code
// dialogs. Closing a code dialog assembles the shader again, so the next frame draws with it.
#include "tools/morvane/shader_dialogs.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/shaders/shader_declaration.h"
#include "engine/shaders/shaders.h"
#include "shell/program_entry.h"
#include "tools/morvane/shader_model.h"
#include "tools/scene_view/dialog_sliders.h"

namespace {

// Controls of the code dialogs.
#define IDC_PIXEL_NAME 1180
#define IDC_PIXEL_EDIT_CONSTANTS 1182
#define IDC_PIXEL_CODE 1183
#define IDC_VERTEX_NAME 1137
#define IDC_VERTEX_FORMAT 1145
#define IDC_VERTEX_EDIT_CONSTANTS 1146
#define IDC_VERTEX_HARDWARE_ONLY 1147
#define IDC_VERTEX_CODE 1148
#define IDC_VERTEX_DECLARATION 1149
#define IDC_VERTEX_TEXTURES 1188

// One kind's manager: its controls, the name of a new shader and the list it works on.
struct SHADER_MANAGER_KIND {
    // Id of the drop-down list of shader names.
    int list;
    int addButton;
    int deleteButton;
    int editButton;
    // FillShaderList stops at the first null, so every name must come before the end of the list.
    const char* (*nameAt)(int n); // null past the end
    // add makes the record and names it; the manager then opens the code dialog at the position
    // returned.
    int (*add)();                 // a new record's position; -1 when memory ran out
    // Shaders are deleted by name, not by position.
    int (*deleteNamed)(const char* name);
    // Opens the code dialog of the n-th shader. An n past the end gives a null shader, and no
    // dialog opens.
    void (*edit)(HWND owner, int n);
};

// Declared only. The two specialisations give each kind its list head, so ShaderAt and NameAt work
// for both kinds.
template <class Shader> Shader* FirstShader();
template <> ZD_PIXEL_SHADER* FirstShader() {
    return zdShaders.pixelShaders;
}
template <> ZD_VERTEX_SHADER* FirstShader() {
    return zdShaders.vertexShaders;
}

// Walks the next links, counting n down. A negative n never reaches 0, so -1 runs to the end and
// returns null.
template <class Shader> Shader* ShaderAt(int n) {
    for (Shader* s = FirstShader<Shader>(); s; s = s->next)
        if (n-- == 0) return s;
    return nullptr;
}

template <class Shader> const char* NameAt(int n) {
    const Shader* shader = ShaderAt<Shader>(n);
    return shader ? shader->name : nullptr;
}

// Names a new record and finds its place in the list.
template <class Shader> int AddShader(Shader* shader, const char* name) {
    // A null record means ZD_New... ran out of memory, and -1 tells the caller.
    if (!shader) return -1;
    // The name is truncated to fit the record's name field.
    snprintf(shader->name, sizeof(shader->name), "%s", name);
    int n = 0;
    // The position is found by walking to the record. Its place in the list is up to ZD_New...,
    // and a record not in the list gets the list length.
    for (Shader* s = FirstShader<Shader>(); s && s != shader; s = s->next) n++;
    return n;
}

// In order: list, Add, Delete and Edit ids, then the functions.
constexpr SHADER_MANAGER_KIND kPixelManager = {
    1184,
    1185,
    1186,
    1187,
    NameAt<ZD_PIXEL_SHADER>,
    [] { return AddShader(ZD_NewPixelShader(), "NewPShader"); },
    DeletePixelShaderNamed,
    [](HWND owner, int n) { EditPixelShaderCode(owner, ShaderAt<ZD_PIXEL_SHADER>(n)); },
};

constexpr SHADER_MANAGER_KIND kVertexManager = {
    1138,
    1139,
    1140,
    1141,
    NameAt<ZD_VERTEX_SHADER>,
    [] { return AddShader(ZD_NewVertexShader(), "NewVShader"); },
    DeleteVertexShaderNamed,
    [](HWND owner, int n) { EditVertexShaderCode(owner, ShaderAt<ZD_VERTEX_SHADER>(n)); },
};

constexpr std::array<ZdDialogItem, 6> ManagerItems(const SHADER_MANAGER_KIND& kind) {
    return {
        DlgLText("Shaders:", IDC_STATIC, 7, 7, 60, 8),
        DlgComboBox(kind.list, 7, 18, 186, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
        DlgPushButton("Add New Shader", kind.addButton, 7, 38, 60, 14),
        DlgPushButton("Delete Shader", kind.deleteButton, 70, 38, 60, 14),
        DlgPushButton("Edit Shader", kind.editButton, 133, 38, 60, 14),
        DlgDefPushButton("Close", IDOK, 143, 60, 50, 14),
    };
}

constexpr auto kPixelManagerItems = ManagerItems(kPixelManager);
constexpr auto kVertexManagerItems = ManagerItems(kVertexManager);

// A multi-line edit for a shader text.
constexpr DWORD kTextStyle =
    ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL;

constexpr ZdDialogItem kPixelCodeItems[] = {
    DlgLText("Name:", IDC_STATIC, 7, 9, 30, 8),
    DlgEditText(IDC_PIXEL_NAME, 40, 7, 120, 12, ES_AUTOHSCROLL),
    DlgLText("Shader code:", IDC_STATIC, 7, 25, 80, 8),
    DlgEditText(IDC_PIXEL_CODE, 7, 35, 286, 164, kTextStyle),
    DlgPushButton("Edit Constants", IDC_PIXEL_EDIT_CONSTANTS, 7, 205, 70, 14),
    DlgDefPushButton("Close", IDOK, 243, 205, 50, 14),
};

constexpr ZdDialogItem kVertexCodeItems[] = {
    DlgLText("Name:", IDC_STATIC, 7, 9, 30, 8),
    DlgEditText(IDC_VERTEX_NAME, 40, 7, 120, 12, ES_AUTOHSCROLL),
    DlgLText("Number of textures:", IDC_STATIC, 170, 9, 70, 8),
    DlgEditText(IDC_VERTEX_TEXTURES, 243, 7, 30, 12),
    DlgAutoCheckBox("Only use if hardware shaders available", IDC_VERTEX_HARDWARE_ONLY, 7, 23, 200,
                    10),
    DlgLText("Shader code:", IDC_STATIC, 7, 38, 80, 8),
    DlgEditText(IDC_VERTEX_CODE, 7, 48, 286, 130, kTextStyle),
    DlgLText("Vertex format:", IDC_STATIC, 7, 183, 80, 8),
    DlgEditText(IDC_VERTEX_FORMAT, 7, 193, 140, 80, kTextStyle),
    DlgLText("Shader declaration:", IDC_STATIC, 153, 183, 80, 8),
    DlgEditText(IDC_VERTEX_DECLARATION, 153, 193, 140, 80, kTextStyle),
    DlgPushButton("Edit Constants", IDC_VERTEX_EDIT_CONSTANTS, 7, 280, 70, 14),
    DlgDefPushButton("Close", IDOK, 243, 280, 50, 14),
};

// The same modal style as the constants dialogs, defined again in this file's own anonymous
// namespace.
constexpr DWORD kModalStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

void ReportNoMemory(HWND dialog) {
    MessageBox(dialog, "Not enough memory to keep the shader's texts.", "Shader Code",
               MB_OK | MB_ICONEXCLAMATION);
}

// The manager's list from the shader list, entry `selected` chosen (the first when there are
// fewer).
void FillShaderList(HWND dialog, const SHADER_MANAGER_KIND& kind, int selected) {
    // Names are read from the shader list until nameAt returns null. A `selected` past the end
    // falls back to 0; for example 3 names with selected 5 select the first. An empty list gets
    // -1, which selects nothing.
    SendDlgItemMessage(dialog, kind.list, CB_RESETCONTENT, 0, 0);
    int count = 0;
    for (const char* name; (name = kind.nameAt(count)); count++)
        SendDlgItemMessage(dialog, kind.list, CB_ADDSTRING, 0, (LPARAM)name);
    if (selected >= count) selected = 0;
    SendDlgItemMessage(dialog, kind.list, CB_SETCURSEL, count ? (WPARAM)selected : (WPARAM)-1, 0);
}

// "Delete Shader": the selected name is looked up and its shader deleted, with the name cleared
// from the materials that used it.
void DeleteSelectedShader(HWND dialog, const SHADER_MANAGER_KIND& kind) {
    // CB_GETCURSEL gives -1 when nothing is selected, and then nothing is deleted.
    const int selected = (int)SendDlgItemMessage(dialog, kind.list, CB_GETCURSEL, 0, 0);
    if (selected < 0) return;
    const int length =
        (int)SendDlgItemMessage(dialog, kind.list, CB_GETLBTEXTLEN, (WPARAM)selected, 0);
    // CB_GETLBTEXTLEN returns -1 on error.
    if (length < 0) return;
    // One extra byte holds the terminator that CB_GETLBTEXT writes.
    std::string name((size_t)length + 1, '\0');
    SendDlgItemMessage(dialog, kind.list, CB_GETLBTEXT, (WPARAM)selected, (LPARAM)name.data());
    kind.deleteNamed(name.c_str());
    // After a deletion the selection returns to the first shader.
    FillShaderList(dialog, kind, 0);
}

// The code dialogs' fields from the shader.
void ShowPixelShaderCode(HWND dialog, const ZD_PIXEL_SHADER* shader) {
    // The name edit takes at most 31 characters.
    SendDlgItemMessage(dialog, IDC_PIXEL_NAME, EM_LIMITTEXT, 31, 0);
    SetDlgItemText(dialog, IDC_PIXEL_NAME, shader->name);
    SetDlgItemText(dialog, IDC_PIXEL_CODE, TextForEdit(shader->source).c_str());
}

void ShowVertexShaderCode(HWND dialog, const ZD_VERTEX_SHADER* shader) {
    SendDlgItemMessage(dialog, IDC_VERTEX_NAME, EM_LIMITTEXT, 31, 0);
    SendDlgItemMessage(dialog, IDC_VERTEX_TEXTURES, EM_LIMITTEXT, 4, 0);
    SetDlgItemText(dialog, IDC_VERTEX_NAME, shader->name);
    // The low four bits of the flags are shown as the number of textures, 0 to 15. Bit 0x20 drives
    // the hardware-only check box.
    SetDialogNumber(dialog, IDC_VERTEX_TEXTURES, (int)(shader->flags & 15));
    SetDlgItemText(dialog, IDC_VERTEX_CODE, TextForEdit(shader->source).c_str());
    SetDlgItemText(dialog, IDC_VERTEX_FORMAT, TextForEdit(shader->vertexFormatText).c_str());
    SetDlgItemText(dialog, IDC_VERTEX_DECLARATION, TextForEdit(shader->declarationText).c_str());
    CheckDlgButton(dialog, IDC_VERTEX_HARDWARE_ONLY,
                   (shader->flags & 0x20) ? BST_CHECKED : BST_UNCHECKED);
}

// Close: the typed fields into the shader, which is assembled again. False when memory ran out.
bool ApplyTypedPixelShaderCode(HWND dialog, ZD_PIXEL_SHADER* shader) {
    const std::string name = DialogItemText(dialog, IDC_PIXEL_NAME);
    // The typed code goes through TextFromEdit with the shader's current source.
    const std::string source = TextFromEdit(DialogItemText(dialog, IDC_PIXEL_CODE), shader->source);
    return ApplyPixelShaderCode(shader, name.c_str(), source.c_str());
}

bool ApplyTypedVertexShaderCode(HWND dialog, ZD_VERTEX_SHADER* shader) {
    const std::string name = DialogItemText(dialog, IDC_VERTEX_NAME);
    const std::string sets = DialogItemText(dialog, IDC_VERTEX_TEXTURES);
    const std::string source =
        TextFromEdit(DialogItemText(dialog, IDC_VERTEX_CODE), shader->source);
    const std::string format =
        TextFromEdit(DialogItemText(dialog, IDC_VERTEX_FORMAT), shader->vertexFormatText);
    const std::string declaration =
        TextFromEdit(DialogItemText(dialog, IDC_VERTEX_DECLARATION), shader->declarationText);
    const int hardwareOnly = IsDlgButtonChecked(dialog, IDC_VERTEX_HARDWARE_ONLY) == BST_CHECKED;
    // A false return skips the declaration check, and the caller reports the memory failure.
    if (!ApplyVertexShaderCode(shader, name.c_str(), sets.c_str(), source.c_str(), format.c_str(),
                               declaration.c_str(), hardwareOnly))
        return false;
    // Without a declaration of its own or a default one for its count the engine does not
    // assemble the text at all: the user would never learn why the shader does nothing.
    if (!shader->declarationText[0] && !ZD_DefaultShaderDeclaration(shader->flags))
        MessageBox(dialog,
                   "The shader was not assembled: it needs a declaration, or a number of "
                   "textures from 1 to 8 for the default declaration.",
                   "Vertex Shader Code", MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// Both code dialogs: the shader is the creation parameter; Close applies, Escape and the close
// box keep nothing of what was typed.
template <class Shader, void (*show)(HWND, const Shader*), bool (*apply)(HWND, Shader*),
          void (*editConstants)(HWND, Shader*), int constantsButton>
INT_PTR CodeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The shader pointer is kept in DWLP_USER for the commands that follow.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        show(dialog, (const Shader*)lParam);
        return TRUE;
    }
    auto* shader = (Shader*)GetWindowLongPtr(dialog, DWLP_USER);
    // Messages that arrive before WM_INITDIALOG find no shader and are left to the default
    // handling. Only button clicks are handled.
    if (message != WM_COMMAND || !shader || HIWORD(wParam) != BN_CLICKED) return FALSE;
    const int id = LOWORD(wParam);
    if (id == constantsButton) {
        // The constants dialog runs modally over this one. Its Close writes the constants into the
        // shader straight away, so this dialog's Cancel does not undo them.
        editConstants(dialog, shader);
    } else if (id == IDOK) {
        // A failed apply is reported, but the dialog still closes.
        if (!apply(dialog, shader)) ReportNoMemory(dialog);
        EndDialog(dialog, IDOK);
    } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    } else {
        return FALSE;
    }
    return TRUE;
}

} // namespace

extern const ZdDialogTemplate pixelShaderManagerDialogTemplate = {IDD_PIXEL_SHADER_MANAGER,
                                                                  kModalStyle,
                                                                  0,
                                                                  0,
                                                                  0,
                                                                  200,
                                                                  81,
                                                                  "Pixel Shader Manager",
                                                                  "MS Sans Serif",
                                                                  8,
                                                                  kPixelManagerItems};
extern const ZdDialogTemplate vertexShaderManagerDialogTemplate = {IDD_VERTEX_SHADER_MANAGER,
                                                                   kModalStyle,
                                                                   0,
                                                                   0,
                                                                   0,
                                                                   200,
                                                                   81,
                                                                   "Vertex Shader Manager",
                                                                   "MS Sans Serif",
                                                                   8,
                                                                   kVertexManagerItems};
extern const ZdDialogTemplate pixelShaderCodeDialogTemplate = {
    IDD_PIXEL_SHADER_CODE, kModalStyle, 0, 0, 0, 300, 226, "Pixel Shader Code", "MS Sans Serif", 8,
    kPixelCodeItems};
extern const ZdDialogTemplate vertexShaderCodeDialogTemplate = {IDD_VERTEX_SHADER_CODE,
                                                                kModalStyle,
                                                                0,
                                                                0,
                                                                0,
                                                                300,
                                                                301,
                                                                "Vertex Shader Code",
                                                                "MS Sans Serif",
                                                                8,
                                                                kVertexCodeItems};

INT_PTR RunShaderDialog(int id, HWND owner, DLGPROC procedure, LPARAM param) {
    // The dialog is loaded from the owner window's module. shellState.instance is used when there
    // is no owner or the owner gives no module.
    HINSTANCE module = owner ? (HINSTANCE)GetWindowLongPtr(owner, GWLP_HINSTANCE) : nullptr;
    if (!module) module = shellState.instance;
    return DialogBoxParam(module, MAKEINTRESOURCE(id), owner, procedure, param);
}

LPARAM PixelShaderManagerParam() {
    // The parameter points at a constexpr kind in this file, so the pointer stays valid for the
    // whole dialog.
    return (LPARAM)&kPixelManager;
}

LPARAM VertexShaderManagerParam() {
    return (LPARAM)&kVertexManager;
}

void EditPixelShaders(HWND owner) {
    RunShaderDialog(IDD_PIXEL_SHADER_MANAGER, owner, ShaderManagerDlgProc,
                    PixelShaderManagerParam());
}

void EditVertexShaders(HWND owner) {
    RunShaderDialog(IDD_VERTEX_SHADER_MANAGER, owner, ShaderManagerDlgProc,
                    VertexShaderManagerParam());
}

void EditPixelShaderCode(HWND owner, ZD_PIXEL_SHADER* shader) {
    if (shader)
        RunShaderDialog(IDD_PIXEL_SHADER_CODE, owner, PixelShaderCodeDlgProc, (LPARAM)shader);
}

void EditVertexShaderCode(HWND owner, ZD_VERTEX_SHADER* shader) {
    if (shader)
        RunShaderDialog(IDD_VERTEX_SHADER_CODE, owner, VertexShaderCodeDlgProc, (LPARAM)shader);
}

INT_PTR CALLBACK ShaderManagerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        FillShaderList(dialog, *(const SHADER_MANAGER_KIND*)lParam, 0);
        return TRUE;
    }
    const auto* kind = (const SHADER_MANAGER_KIND*)GetWindowLongPtr(dialog, DWLP_USER);
    if (message != WM_COMMAND || !kind || HIWORD(wParam) != BN_CLICKED) return FALSE;
    const int id = LOWORD(wParam);
    if (id == kind->addButton) {
        // A new shader's code dialog opens at once. The list is then refilled with the first entry
        // selected, not the new one.
        const int n = kind->add();
        if (n < 0)
            MessageBox(dialog, "Not enough memory for a new shader.", "Shader Manager",
                       MB_OK | MB_ICONEXCLAMATION);
        else
            kind->edit(dialog, n);
        FillShaderList(dialog, *kind, 0);
    } else if (id == kind->deleteButton) {
        DeleteSelectedShader(dialog, *kind);
    } else if (id == kind->editButton) {
        const int selected = (int)SendDlgItemMessage(dialog, kind->list, CB_GETCURSEL, 0, 0);
        if (selected < 0) return TRUE;
        kind->edit(dialog, selected);
        // Refilled because the edit may have renamed the shader; the same position stays selected.
        FillShaderList(dialog, *kind, selected);
    } else if (id == IDOK || id == IDCANCEL) {
        // Close and Cancel end the manager alike: adds and deletes have already taken effect.
        EndDialog(dialog, id);
    } else {
        return FALSE;
    }
    return TRUE;
}

INT_PTR CALLBACK PixelShaderCodeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Binds the pixel show and apply functions, the pixel constants editor and its button id into
    // the shared procedure.
    return CodeDlgProc<ZD_PIXEL_SHADER, ShowPixelShaderCode, ApplyTypedPixelShaderCode,
                       EditPixelShaderConstants, IDC_PIXEL_EDIT_CONSTANTS>(dialog, message, wParam,
                                                                           lParam);
}

INT_PTR CALLBACK VertexShaderCodeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return CodeDlgProc<ZD_VERTEX_SHADER, ShowVertexShaderCode, ApplyTypedVertexShaderCode,
                       EditVertexShaderConstants, IDC_VERTEX_EDIT_CONSTANTS>(dialog, message,
                                                                             wParam, lParam);
}
