// What the fatal paths print, for death tests. A death test matches that output rather than the
// exit code alone: a child that ends on a sanitizer report also exits with code 1.
#pragma once

#include <cstdio>
#include <unistd.h>

#include "platform/win32/process.h"

// Writes a fatal error's box on standard error, as "[text] [caption]".
inline int PrintFatalBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    fprintf(stderr, "[%s] [%s]\n", text ? text : "", caption ? caption : "");
    return IDOK;
}

// Inside a death test's child: message boxes go to standard error, where the test reads them.
inline void ShowFatalBoxesOnStderr() {
    ZdSetMessageBoxHandler(PrintFatalBox);
}

// Inside a death test's child: the trap of an unset slot writes to standard output; send it
// where the test reads.
inline void ShowTrapOnStderr() {
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// The trap's line, as a death test's pattern.
inline constexpr const char* kUnsetSlotTrap =
    "ZD ERROR: You tried to call a virtual procedure that hasn't been +initialized\\.";
