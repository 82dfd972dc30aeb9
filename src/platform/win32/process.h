// Process: program exit through one hook, message boxes, debugger output, locale.
#pragma once

#include "platform/win32/win_types.h"

// Every program exit (ExitProcess, fatal errors, traps) goes through here, so tests can use
// death tests or install their own hook.
[[noreturn]] void ExitProcess(UINT exitCode);
typedef void (*ZdExitHook)(UINT exitCode);
// Installs a hook that runs just before the process ends; it may throw or longjmp to stop the exit.
void ZdSetExitHook(ZdExitHook hook);

// Message box flags and answers.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// The calling thread's last error code.
DWORD GetLastError();
void SetLastError(DWORD error);

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void OutputDebugString(LPCSTR text);

// The message-box service of the active backend. The headless backend records each box and
// answers from its script; the Qt backend shows a real box.
typedef int (*ZdMessageBoxHandler)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void ZdSetMessageBoxHandler(ZdMessageBoxHandler handler);

// Pins LC_NUMERIC to "C": text formats are written and read with '.' as the decimal point.
void ZdPinNumericLocale();
