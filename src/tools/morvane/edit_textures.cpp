// The Edit Textures dialog. A texture whose stage, format or multitexturing flag changes is
// loaded again so that the device texture takes the new values; a new image is loaded before
// the old texture is let go, and the materials follow the texture to its new index.
#include "tools/morvane/edit_textures.h"

#include <cstdio>
#include <string>

#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "platform/win32/files.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/material_model.h"
#include "tools/morvane/table_lists.h"
#include "tools/morvane/texture_files.h"
#include "tools/scene_view/texture_chooser.h"

namespace {

// Controls of dialog 123.
#define IDC_TEXTURE_LIST 1053
#define IDC_TEXTURE_FORMAT 1054
#define IDC_TEXTURE_STAGE 1055
#define IDC_TEXTURE_MULTI 1058
#define IDC_TEXTURE_LOAD_NEW 1059
#define IDC_TEXTURE_COPY_LOCAL 1060
#define IDC_TEXTURE_CHANGE_IMAGE 1061

// The controls in dialog units; the three combo boxes are drop-down lists, so a choice can come
// only from their rows and arrives as CBN_SELCHANGE.
constexpr ZdDialogItem kItems[] = {
    DlgLText("Texture:", IDC_STATIC, 7, 9, 40, 8),
    DlgComboBox(IDC_TEXTURE_LIST, 50, 7, 170, 150, CBS_DROPDOWNLIST | WS_VSCROLL),
    DlgLText("Stage:", IDC_STATIC, 7, 27, 40, 8),
    DlgComboBox(IDC_TEXTURE_STAGE, 50, 25, 40, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
    DlgLText("Format:", IDC_STATIC, 7, 45, 40, 8),
    DlgComboBox(IDC_TEXTURE_FORMAT, 50, 43, 120, 150, CBS_DROPDOWNLIST | WS_VSCROLL),
    DlgAutoCheckBox("Used for Multitexturing", IDC_TEXTURE_MULTI, 50, 62, 120, 10),
    DlgPushButton("Change Texture Image", IDC_TEXTURE_CHANGE_IMAGE, 7, 80, 90, 14),
    DlgPushButton("Load a new texture", IDC_TEXTURE_LOAD_NEW, 7, 98, 90, 14),
    DlgPushButton("Copy to local", IDC_TEXTURE_COPY_LOCAL, 7, 116, 90, 14),
    DlgDefPushButton("Close", IDOK, 170, 116, 50, 14),
};

constexpr const char* kCaption = "Edit Textures";

// Shows a warning with the message on the first line and the file name or reason on the second;
// snprintf cuts text that does not fit the 400-byte buffer.
void Report(HWND dialog, const char* what, const char* file) {
    char text[400];
    snprintf(text, sizeof(text), "%s\n%s", what, file);
    MessageBox(dialog, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
}

// The texture moved from index `from` to `to`: what the editor keeps of it follows (the
// materials follow in the texture model).
void FollowTexture(int from, int to) {
    // The background moves only if it used the old index, while the current texture moves in every
    // case, so the dialog refills on the texture's new index.
    if (sceneView.backgroundTexture == from) sceneView.backgroundTexture = to;
    editor.currentTexture = to;
}

// The load options stay as the dialog found them: the next loads of other commands do not take
// this texture's stage or format.
struct LOAD_OPTIONS {
    int stage, format;
};
LOAD_OPTIONS SaveLoadOptions() {
    return {zdTextures.textureStageOption, zdTextures.textureFormatOption};
}
void RestoreLoadOptions(const LOAD_OPTIONS& options) {
    ZD_SetTextureStage(options.stage);
    ZD_SetTextureFormat(options.format);
}

// The Edit Material dialog shows texture names by index: it is filled again with this one.
void Refill(HWND dialog) {
    FillEditTexturesDialog(editor.currentTexture, dialog);
    RefillEditMaterialDialog();
}

// Loads the current texture again with a changed stage, format or flag.
void LoadAgain(HWND dialog, int stage, int format, int multi) {
    // The index is taken before the reload because a reload that works returns the texture's
    // index, which can differ, and FollowTexture moves the current texture there.
    const int index = editor.currentTexture;
    if (!LoadedTexture(index)) return;
    // When a folder is open it becomes the working directory, so a relative texture name is looked
    // up there.
    if (sceneView.openFolder[0]) SetCurrentDirectory(sceneView.openFolder);
    const LOAD_OPTIONS options = SaveLoadOptions();
    // The name is copied before the reload so that the failure report does not read the table
    // entry after the reload has changed it.
    const std::string name = zdTextures.textureTable[index].name;
    const int loaded = ReloadTextureWithStage(index, stage, format);
    // The options are put back straight after the load, whatever its result, so the branches below
    // run with the dialog's original options.
    RestoreLoadOptions(options);
    // Three outcomes: no image at all (the settings are stored on the record), a failed reload of
    // a loaded image (nothing changes), or a texture at index `loaded`.
    if (loaded < 0 && ZD_TextureWithoutImage(index)) {
        // A texture whose image did not load when its model opened (and still does not) takes
        // the settings as they are, for the save.
        ZD_TEXTURE& record = zdTextures.textureTable[index];
        record.stage = (uint8_t)stage;
        record.format = (uint8_t)format;
        record.multiTexture = (uint8_t)multi;
    } else if (loaded < 0)
        Report(dialog,
               "The texture could not be loaded again and keeps its settings:", name.c_str());
    else {
        // The flag goes on the record at the returned index, where the reloaded texture now is,
        // not on the old one.
        zdTextures.textureTable[loaded].multiTexture = (uint8_t)multi;
        FollowTexture(index, loaded);
    }
    // Refilled in every case, so after a failure the combo boxes show the record's real values,
    // not the rejected choice.
    Refill(dialog);
}

void ChangeTextureImage(HWND dialog) {
    char file[TEXTURE_FILE_SIZE];
    // Cancelling the file chooser changes nothing.
    if (!ChooseTextureFile(dialog, "Load Texture", file)) return;
    const LOAD_OPTIONS options = SaveLoadOptions();
    const int loaded = ReplaceTextureImage(editor.currentTexture, file);
    RestoreLoadOptions(options);
    // On failure the current texture keeps its index and the dialog is not refilled.
    if (loaded < 0) {
        Report(dialog, "The image could not be loaded; the texture keeps its image:", file);
        return;
    }
    FollowTexture(editor.currentTexture, loaded);
    Refill(dialog);
}

void LoadNewTexture(HWND dialog) {
    char file[TEXTURE_FILE_SIZE];
    if (!ChooseTextureFile(dialog, "Load Texture", file)) return;
    const LOAD_OPTIONS options = SaveLoadOptions();
    // A new texture always loads at stage 0 and format 0, whatever the options were; they are set
    // back afterwards.
    ZD_SetTextureStage(0);
    ZD_SetTextureFormat(0);
    const int loaded = ZDGFX_LoadTexture(file);
    RestoreLoadOptions(options);
    if (loaded < 0) {
        Report(dialog, "The image could not be loaded:", file);
        return;
    }
    // Only the current texture moves to the new one; the background and materials keep their
    // indices, as none of them used it.
    editor.currentTexture = loaded;
    Refill(dialog);
}

void CopyToLocal(HWND dialog) {
    const int index = editor.currentTexture;
    if (!LoadedTexture(index)) return;
    if (sceneView.openFolder[0]) SetCurrentDirectory(sceneView.openFolder);
    std::string why;
    // Failure comes back only as a non-empty reason, which is shown where the other reports show a
    // file name; the dialog is refilled either way so a changed name shows.
    CopyTextureToLocal(index, sceneView.openFolder, &why);
    if (!why.empty())
        Report(dialog,
               "The texture's file could not be copied beside the model; the texture keeps its "
               "name:",
               why.c_str());
    Refill(dialog);
}

} // namespace

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;

extern const ZdDialogTemplate editTexturesDialogTemplate = {
    IDD_EDIT_TEXTURES, kDialogStyle, 0, 0, 0, 227, 137, kCaption, "MS Sans Serif", 8, kItems};

void FillEditTexturesDialog(int texture, HWND dialog) {
    // For an index LoadedTexture rejects, the lists are still filled, but stage and format show no
    // selection (-1) and the box is unchecked.
    ZD_TEXTURE* record = LoadedTexture(texture) ? &zdTextures.textureTable[texture] : nullptr;
    FillTextureNameList(dialog, IDC_TEXTURE_LIST, texture);
    FillNumberList(dialog, IDC_TEXTURE_STAGE, 0, 7);
    SendDlgItemMessage(dialog, IDC_TEXTURE_FORMAT, CB_RESETCONTENT, 0, 0);
    // Row i of the format list is format i, so a row index is the format number and CB_SETCURSEL
    // can take the format directly; the stage list relies on the same match.
    for (int format = 0; format < ZD_TEXFMT_COUNT; format++) {
        char text[40];
        snprintf(text, sizeof(text), "(%i) %s", format, ZD_TextureFormatName(format));
        SendDlgItemMessage(dialog, IDC_TEXTURE_FORMAT, CB_ADDSTRING, 0, (LPARAM)text);
    }
    // The reset is written to the record, not only to the view, so a later reload from this dialog
    // uses format 0.
    if (record && record->format >= ZD_TEXFMT_COUNT) record->format = 0;
    SendDlgItemMessage(dialog, IDC_TEXTURE_STAGE, CB_SETCURSEL, record ? record->stage : -1, 0);
    SendDlgItemMessage(dialog, IDC_TEXTURE_FORMAT, CB_SETCURSEL, record ? record->format : -1, 0);
    CheckDlgButton(dialog, IDC_TEXTURE_MULTI,
                   record && record->multiTexture ? BST_CHECKED : BST_UNCHECKED);
}

void RefillEditTexturesDialog() {
    if (editor.editTexturesDialog)
        FillEditTexturesDialog(editor.currentTexture, editor.editTexturesDialog);
}

INT_PTR CALLBACK EditTexturesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Filling on init also refills Edit Material, through Refill, for the current texture.
        Refill(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Taken once per message; the handlers read it only to pass the settings that do not change
    // into LoadAgain.
    const ZD_TEXTURE* record = LoadedTexture(editor.currentTexture)
                                   ? &zdTextures.textureTable[editor.currentTexture]
                                   : nullptr;
    if (code == CBN_SELCHANGE) {
        const int selection = (int)SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
        switch (id) {
        case IDC_TEXTURE_LIST:
            // A row is mapped back to a table index, since list rows need not match table indices.
            editor.currentTexture = ListedTableIndex(dialog, IDC_TEXTURE_LIST);
            Refill(dialog);
            return TRUE;
        case IDC_TEXTURE_STAGE:
            // One setting changes and the other two are passed as the record holds them; a
            // selection of -1 (none) is ignored.
            if (record && selection >= 0)
                LoadAgain(dialog, selection, record->format, record->multiTexture);
            return TRUE;
        case IDC_TEXTURE_FORMAT:
            if (record && selection >= 0)
                LoadAgain(dialog, record->stage, selection, record->multiTexture);
            return TRUE;
        }
        return FALSE;
    }
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
    case IDC_TEXTURE_MULTI:
        // The check box toggles itself, so by BN_CLICKED its state already holds the new flag.
        if (record)
            LoadAgain(dialog, record->stage, record->format,
                      IsDlgButtonChecked(dialog, IDC_TEXTURE_MULTI) == BST_CHECKED);
        return TRUE;
    case IDC_TEXTURE_CHANGE_IMAGE:
        ChangeTextureImage(dialog);
        return TRUE;
    case IDC_TEXTURE_LOAD_NEW:
        LoadNewTexture(dialog);
        return TRUE;
    case IDC_TEXTURE_COPY_LOCAL:
        CopyToLocal(dialog);
        return TRUE;
    case IDOK:
    case IDCANCEL: // the close box and Escape
        // The dialog is modeless, so it is destroyed rather than ended, and the cleared handle
        // keeps RefillEditTexturesDialog from filling it.
        DestroyWindow(dialog);
        editor.editTexturesDialog = nullptr;
        return TRUE;
    }
    return FALSE;
}
