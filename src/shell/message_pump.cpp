// The non-blocking message pump.
#include "shell/message_pump.h"

#include "platform/win32/windows.h"
#include "shell/program_entry.h"

void PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        HWND& sheet = shellState.environmentSheet;
        // A sheet without a current page has been closed by its user.
        if (sheet && !PropSheet_GetCurrentPageHwnd(sheet)) {
            EnableWindow(shellState.mainWindow, TRUE);
            DestroyWindow(sheet);
            sheet = nullptr;
        }
        if (sheet && PropSheet_IsDialogMessage(sheet, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}
