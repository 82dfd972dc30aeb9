// Window messages: codes, the message record, the queue (PeekMessage, GetMessage, PostMessage)
// and synchronous sending. One thread owns every window; SendMessage calls the procedure directly.
#pragma once

#include "platform/win32/win_types.h"

// The procedure of a window. SendMessage and DispatchMessage call it directly on the caller's
// stack; CallWindowProc calls a saved one and answers 0 when it is null.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// Never posted: PeekMessage makes it after every posted message and WM_QUIT, for the first visible
// window that is not being destroyed and needs painting, and clears that mark once the message is
// removed.
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// PostQuitMessage only sets a flag. PeekMessage hands this out when no window filter is given and
// no posted message matches; it has no window, so DispatchMessage drops it.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
// Made by TranslateMessage from a key-down for letters, digits, space, Return, Escape, Tab and
// Backspace; a letter is lower case unless Shift is down, so A alone gives 'a'.
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

// Mouse key flags (wParam of mouse messages).
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70

// PeekMessage
#define PM_NOREMOVE 0x0000
// PeekMessage tests only this bit; without it the message stays queued and the message position,
// time and key states are left as they were.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // GetTickCount and the system cursor position when the message was posted or made.
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

// The header of every WM_NOTIFY notification.
typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

// Polls the backend's input, then looks at posted messages in order, then WM_QUIT, then WM_PAINT.
// A range of 0, 0 takes every message; a window takes itself and its descendants; (HWND)-1 takes
// only messages posted to no window.
BOOL PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// Waits for a message; 0 when it is WM_QUIT, -1 on a bad argument.
BOOL GetMessage(LPMSG msg, HWND window, UINT first, UINT last);
// Only for WM_KEYDOWN and WM_SYSKEYDOWN; FALSE when the key makes no character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// An unknown window sets ERROR_INVALID_WINDOW_HANDLE and gives 0.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A null window queues a message for the thread; an unknown window fails with
// ERROR_INVALID_WINDOW_HANDLE.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Repeated calls still give one WM_QUIT, carrying the last code.
void PostQuitMessage(int exitCode);
// Waits until a message arrives.
BOOL WaitMessage();
LRESULT CallWindowProc(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Screen position of the cursor when the last message was taken from the queue, as
// MAKELONG(x, y), and the time it was posted.
DWORD GetMessagePos();
LONG GetMessageTime();
// Bit 15 is set while the key is down as of the last key message taken; bit 0 flips on each fresh
// press, so pressing and releasing a key twice gives 0x8001, 0x0001, 0x8000, 0x0000. 0 for keys
// outside 0 to 255.
SHORT GetKeyState(int key);
// Only the down bit of GetKeyState, so it follows the messages taken rather than the device.
SHORT GetAsyncKeyState(int key);
