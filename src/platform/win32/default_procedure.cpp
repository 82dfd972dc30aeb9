// The default window procedure: text storage, closing, painting, position messages and the
// other defaults every window relies on.
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window_records.h"

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ZdWindow* w = ZdFindWindow(window);
    // An unknown handle gets 0 for every message.
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
        // TRUE lets the creation go on.
        return TRUE;
    case WM_SETTEXT:
        // A null text is stored as empty, and the change is reported to the layer.
        w->text = lParam ? (LPCSTR)lParam : "";
        ZdNotifyChanged(window, ZD_CHANGE_TEXT);
        return TRUE;
    case WM_GETTEXT:
        // Copied within the wParam size the caller gave; the result is what ZdCopyText returns.
        return ZdCopyText(w->text, (LPSTR)lParam, (int)wParam);
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off, as the platform reserves them.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(window, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            return 0;
        }
        // Other system commands are ignored.
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased, so nothing more is drawn for it.
        return 1;
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* pos = (const WINDOWPOS*)lParam;
        if (!pos) return 0;
        if (!(pos->flags & SWP_NOSIZE)) {
            RECT client;
            GetClientRect(window, &client);
            // The size kind comes from the style: for example, a window with WS_MAXIMIZE reports
            // SIZE_MAXIMIZED.
            WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                          : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                     : SIZE_RESTORED;
            SendMessage(window, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
        }
        // Checked again because the WM_SIZE handler may have destroyed the window.
        if (!(pos->flags & SWP_NOMOVE) && ZdFindWindow(window))
            SendMessage(window, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
        return 0;
    }
    case WM_GETMINMAXINFO:
        // The sender filled in the defaults: what the program's procedure set before passing
        // the message on stays.
        return 0;
    case WM_ACTIVATE:
        // An activated window without a focused child takes the focus itself.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            HWND focus = GetFocus();
            if (focus != window && !IsChild(window, focus)) SetFocus(window);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return 1; // MA_ACTIVATE
    case WM_NCACTIVATE:
        return TRUE;
    case WM_SETCURSOR:
        return FALSE;
    case WM_CONTEXTMENU:
        // A child's context-menu request goes up to its parent, and from there possibly up the
        // chain. A top-level window ends it.
        if ((w->style & WS_CHILD) && w->parent)
            return SendMessage(w->parent, message, wParam, lParam);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // Edits and list boxes get the window colour; other controls and dialogs get the button
        // face.
        return (LRESULT)GetSysColorBrush(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX
                                             ? COLOR_WINDOW
                                             : COLOR_BTNFACE);
    case WM_GETDLGCODE:
        return 0;
    case WM_NCHITTEST:
        return 1; // HTCLIENT
    }
    return 0;
}
