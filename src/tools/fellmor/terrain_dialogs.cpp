// The places of the terrain editor's sheets and dialogs until they are made.
#include "tools/fellmor/terrain_dialogs.h"

void ShowEntityPropertiesSheet(HWND) {}

HWND CreateObjectLibraryDialog(HWND) {
    return nullptr;
}
HWND CreateSelectTypeDialog(HWND) {
    return nullptr;
}
