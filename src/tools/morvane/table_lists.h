// Drop-down lists of the editor's dialogs: numbers, and the entries of the material or texture
// table. A free slot between used ones has no name and no entry, so every entry carries its
// table index and a selection is read back as that index, not as its place in the list.
#pragma once

#include <cstdint>

#include "platform/win32/windows.h"

// Empties the combo box and lists every named material in table order; the entry of `selected`
// is chosen (none when that material has no entry).
void FillMaterialNameList(HWND dialog, int id, int32_t selected);
// The same for every texture that has a name.
void FillTextureNameList(HWND dialog, int id, int32_t selected);
// Chooses the entry of a table index in such a list; none when it has no entry.
void SelectListedTableIndex(HWND dialog, int id, int32_t index);
// The table index of the chosen entry; -1 when none is chosen.
int32_t ListedTableIndex(HWND dialog, int id);
// Empties the combo box and lists the numbers first .. last ("%i").
void FillNumberList(HWND dialog, int id, int first, int last);
