// The places of the terrain editor's sheets and dialogs until they are made.
#include "tools/fellmor/terrain_dialogs.h"

void ShowEntityPropertiesSheet(HWND) {}

INT_PTR ObjectPropertiesSheet(HWND) {
    return 0;
}
