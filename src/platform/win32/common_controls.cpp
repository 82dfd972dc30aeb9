// Common-control initialisation: every class is registered with the layer already, so this
// only answers as the platform does.
#include "platform/win32/common_controls.h"
#include "platform/win32/window_records.h"

void InitCommonControls() {
    ZdRegisterSystemClasses();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    ZdRegisterSystemClasses();
    return TRUE;
}
