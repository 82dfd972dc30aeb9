// The Replace Segment with Sprite dialog.
#include "tools/morvane/sprite_dialog.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/hardware_data.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/material_model.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/sprite_segment.h"
#include "tools/morvane/table_lists.h"
#include "tools/scene_view/dialog_sliders.h"

namespace {

// Controls of dialog 133.
#define IDC_SPRITE_NEW_MATERIAL 1121
#define IDC_SPRITE_SCALE 1122
#define IDC_SPRITE_SEGMENT 1123
#define IDC_SPRITE_APPLY 1124
#define IDC_SPRITE_MATERIAL 1125

// Bounds both the edit's text length and what ReadDialogNumber reads from it.
#define SCALE_LENGTH 19

constexpr const char* kCaption = "Replace Segment with Sprite";

constexpr ZdDialogItem kItems[] = {
    DlgLText("Material:", IDC_STATIC, 7, 9, 60, 8),
    DlgComboBox(IDC_SPRITE_MATERIAL, 70, 7, 120, 150, CBS_DROPDOWNLIST | WS_VSCROLL),
    DlgPushButton("Create New Material", IDC_SPRITE_NEW_MATERIAL, 70, 24, 90, 14),
    DlgLText("Replace Segment:", IDC_STATIC, 7, 47, 60, 8),
    DlgComboBox(IDC_SPRITE_SEGMENT, 70, 45, 120, 150, CBS_DROPDOWNLIST | WS_VSCROLL),
    DlgLText("Sprite Scale", IDC_STATIC, 7, 65, 60, 8),
    DlgEditText(IDC_SPRITE_SCALE, 70, 63, 50, 12, ES_AUTOHSCROLL),
    DlgPushButton("Apply", IDC_SPRITE_APPLY, 86, 84, 50, 14),
    DlgDefPushButton("Close", IDOK, 140, 84, 50, 14),
};

// Whether the material exists with a texture to give the sprite its size (a texture whose
// image did not load has none).
bool SpriteMaterialUsable(int32_t material) {
    // An empty name marks an unused slot; FillMaterialNameList skips such slots as well.
    if (material < 0 || material >= zdMaterials.materialCount ||
        !zdMaterials.materials[material].name[0])
        return false;
    // Only texture slot 0 decides.
    const int texture = zdMaterials.materials[material].textures[0];
    return LoadedTexture(texture) && !ZD_TextureWithoutImage(texture);
}

// Adds a white material named "flaremat", selects it for the sprite, and refills both this dialog
// and the Edit Material dialog so that their lists show it. Failing to add the material is fatal.
void CreateNewMaterial(HWND dialog) {
    ZD_MATERIAL material = {};
    ZD_SetMaterialType(&material, 69); // LIGHTMAP_ADD
    ZD_SetMaterialColor(&material, 255, 255, 255);
    ZD_SetMaterialEnvMap(&material, 0);
    ZD_SetMaterialAlpha(&material, 255);
    ZD_SetMaterialName(&material, "flaremat");
    ZD_SetMaterialTexture(&material, 0);
    const int32_t index = ZD_AddMaterial(&material);
    if (index < 0) ZD_FatalError("An error has occurred when creating the material.", "MakeSPR");
    editor.spriteMaterial = index;
    FillSpriteDialog(dialog);
    RefillEditMaterialDialog();
}

void Apply(HWND dialog) {
    ZD_OBJECT* object = CurrentModel();
    // With no current model or a segment outside the object, Apply does nothing and shows no
    // message.
    if (!object || editor.spriteSegment < 0 || editor.spriteSegment >= object->segmentCount) return;
    if (!SpriteMaterialUsable(editor.spriteMaterial)) {
        MessageBox(dialog,
                   "The sprite takes its size from its material's texture; choose a material "
                   "with a texture.",
                   kCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The entities' index sets name the buffers the replacement makes again.
    FreeInstanceIndexSets(object);
    // The index sets were already freed above, even when the replacement then fails.
    if (!ReplaceSegmentWithSprite(object, editor.spriteSegment, editor.spriteMaterial,
                                  editor.spriteScale))
        MessageBox(dialog, "There is not enough memory for the sprite.", kCaption,
                   MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;

// The dialog measures 197 by 105 dialog units.
extern const ZdDialogTemplate spriteDialogTemplate = {
    IDD_REPLACE_WITH_SPRITE, kDialogStyle, 0, 0, 0, 197, 105, kCaption, "MS Sans Serif", 8, kItems};

void FillSpriteDialog(HWND dialog) {
    FillMaterialNameList(dialog, IDC_SPRITE_MATERIAL, editor.spriteMaterial);
    // Without a current model the segment list keeps its old entries.
    if (const ZD_OBJECT* object = CurrentModel()) {
        SendDlgItemMessage(dialog, IDC_SPRITE_SEGMENT, CB_RESETCONTENT, 0, 0);
        for (int32_t s = 0; s < object->segmentCount; s++) {
            const char* name = object->segments[s].name;
            SendDlgItemMessage(dialog, IDC_SPRITE_SEGMENT, CB_ADDSTRING, 0,
                               (LPARAM)(name ? name : ""));
        }
        // A segment of -1 or past the end of the list leaves the combo box with no selection.
        SendDlgItemMessage(dialog, IDC_SPRITE_SEGMENT, CB_SETCURSEL, (WPARAM)editor.spriteSegment,
                           0);
    }
    char scale[32];
    // "%4.2f" shows 1.5 as "1.50".
    snprintf(scale, sizeof(scale), "%4.2f", editor.spriteScale);
    SendDlgItemMessage(dialog, IDC_SPRITE_SCALE, EM_LIMITTEXT, SCALE_LENGTH, 0);
    SetDlgItemText(dialog, IDC_SPRITE_SCALE, scale);
}

INT_PTR CALLBACK MakeSPR(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        FillSpriteDialog(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_SPRITE_MATERIAL:
    case IDC_SPRITE_SEGMENT:
        // Other notifications, such as a drop-down opening, are reported as not handled.
        if (code != CBN_SELCHANGE) return FALSE;
        if (id == IDC_SPRITE_MATERIAL)
            editor.spriteMaterial = ListedTableIndex(dialog, IDC_SPRITE_MATERIAL);
        else
            editor.spriteSegment =
                (int32_t)SendDlgItemMessage(dialog, IDC_SPRITE_SEGMENT, CB_GETCURSEL, 0, 0);
        // The refill redraws both lists from the editor's state, so the selection shown matches
        // what was stored.
        FillSpriteDialog(dialog);
        return TRUE;
    // Every notification from the edit rereads it, not only changes to its text.
    case IDC_SPRITE_SCALE:
        // Half-typed text ("", "-") leaves the scale as it was.
        ReadDialogNumber(dialog, IDC_SPRITE_SCALE, SCALE_LENGTH, &editor.spriteScale);
        return TRUE;
    }
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
    case IDC_SPRITE_NEW_MATERIAL:
        CreateNewMaterial(dialog);
        return TRUE;
    case IDC_SPRITE_APPLY:
        Apply(dialog);
        return TRUE;
    case IDOK:
    case IDCANCEL: // the close box and Escape
        // The dialog is modeless, so it is destroyed rather than ended; clearing the handle marks
        // it closed for the editor.
        DestroyWindow(dialog);
        editor.spriteDialog = nullptr;
        return TRUE;
    }
    return FALSE;
}
