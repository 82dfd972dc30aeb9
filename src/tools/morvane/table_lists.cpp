// Material and texture lists of the editor's dialogs.
#include "tools/morvane/table_lists.h"

#include <cstdio>

#include "engine/materials/material.h"
#include "engine/textures/texture_table.h"

namespace {

// The item data holds the table index, which can differ from the list position once unused slots
// are skipped: with materials 0 and 2 named, entries 0 and 1 carry 0 and 2. A failed add returns a
// negative value and gets no data.
void AddEntry(HWND dialog, int id, const char* name, int32_t index) {
    const LRESULT entry = SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, (LPARAM)name);
    if (entry >= 0) SendDlgItemMessage(dialog, id, CB_SETITEMDATA, (WPARAM)entry, (LPARAM)index);
}

} // namespace

void FillMaterialNameList(HWND dialog, int id, int32_t selected) {
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int32_t m = 0; m < zdMaterials.materialCount; m++)
        if (zdMaterials.materials[m].name[0])
            AddEntry(dialog, id, zdMaterials.materials[m].name, m);
    SelectListedTableIndex(dialog, id, selected);
}

void FillTextureNameList(HWND dialog, int id, int32_t selected) {
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    // Every slot up to the capacity is visited; a slot with a null name is skipped.
    for (int32_t t = 0; t < zdTextures.textureCapacity; t++)
        if (zdTextures.textureTable[t].name)
            AddEntry(dialog, id, zdTextures.textureTable[t].name, t);
    SelectListedTableIndex(dialog, id, selected);
}

// Picks the first entry whose data equals the index. No match sends -1, which leaves the combo box
// with no selection.
void SelectListedTableIndex(HWND dialog, int id, int32_t index) {
    const LRESULT count = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
    LRESULT chosen = -1;
    for (LRESULT entry = 0; entry < count && chosen < 0; entry++)
        if (SendDlgItemMessage(dialog, id, CB_GETITEMDATA, (WPARAM)entry, 0) == index)
            chosen = entry;
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, (WPARAM)chosen, 0);
}

int32_t ListedTableIndex(HWND dialog, int id) {
    const LRESULT entry = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    // No selection gives -1.
    if (entry < 0) return -1;
    return (int32_t)SendDlgItemMessage(dialog, id, CB_GETITEMDATA, (WPARAM)entry, 0);
}

// The range includes both ends; a first number above the last leaves the list empty.
void FillNumberList(HWND dialog, int id, int first, int last) {
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int number = first; number <= last; number++) {
        char text[16];
        snprintf(text, sizeof(text), "%i", number);
        SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, (LPARAM)text);
    }
}
