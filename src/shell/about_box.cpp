// About and splash boxes.
#include "shell/about_box.h"

#include "shell/program_entry.h"
#include "shell/shell_resources.h"

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // A program without a web page offers no button that does nothing.
        if (!shellProgram->webPageAddress) EnableWindow(GetDlgItem(dialog, IDC_WEB_PAGE), FALSE);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_WEB_PAGE:
        if (const char* page = shellProgram->webPageAddress)
            ShellExecute(dialog, "open", page, nullptr, nullptr, SW_SHOWNORMAL);
        return TRUE;
    case IDOK:
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Escape and the close box leave the box open.
    return FALSE;
}

INT_PTR CALLBACK SplashDlgProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

void ShowAboutBox(HWND owner) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_ABOUT), owner, AboutDlgProc);
}
