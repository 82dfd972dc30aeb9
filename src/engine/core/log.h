// The engine's reports: the text log zd.log, the optional error log and fatal errors.
#pragma once

#include "platform/win32/win_types.h"

// Engine error codes (negative; 0 is success).
#define ZD_OK 0
#define ZD_ERR_OUT_OF_MEMORY -1
#define ZD_ERR_READ -2
#define ZD_ERR_WRITE -3
#define ZD_ERR_TEXTURE_NOT_FOUND -4
#define ZD_ERR_TEXTURE_ARRAY_FULL -5
#define ZD_ERR_TEXTURE_DELETED -6
#define ZD_ERR_TEXTURE_LOAD -7
#define ZD_ERR_SHADETABLE_NOT_FOUND -9
#define ZD_ERR_SHADETABLE_ARRAY_FULL -10
#define ZD_ERR_SHADETABLE_DELETED -11
#define ZD_ERR_SHADETABLE_LOAD -12
#define ZD_ERR_MATERIAL_NOT_FOUND -14
#define ZD_ERR_MATERIAL_DELETED -16

// One time-stamped, printf-style line into zd.log in the current folder. Callers test
// zdSettings.verbose (or memoryVerbose) first.
void ZD_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line into the error log named by zdEngine.errorLogName; detail may be null.
void ZD_ErrorLog(const char* message, const char* detail);
// The text of an engine error code into the error log; codes without a text write nothing.
void ZD_LogErrorCode(int code, const char* detail);
// The text of an engine error code, or null for a code without one.
const char* ZD_ErrorCodeText(int code);
// The name of a Direct3D result ("DD_OK", "D3DERR_INVALIDCALL", ...), or "Unknown Error Code".
const char* ZD_D3DErrorString(HRESULT result);
// The log line for a failed Direct3D call: source file, line and the result's name. Callers
// test zdSettings.verbose first (ZD_LOG_D3D does).
void ZD_LogD3DFailure(const char* file, int line, HRESULT result);
#define ZD_LOG_D3D(result)                                                                         \
    do {                                                                                           \
        if (zdSettings.verbose) ZD_LogD3DFailure(__FILE_NAME__, __LINE__, (result));               \
    } while (0)

// What a fatal error runs to shut the engine down: the engine's shutdown, which sits above every
// folder the fatal errors come from and is defined with it. It is set from the start of the
// program, so a fatal error before start-up has finished shuts down what exists too.
extern void (*zdFatalShutdown)();
// Logs, shuts the engine down, shows a system-modal error box and ends the process with code 1.
[[noreturn]] void ZD_FatalError(const char* message, const char* caption);
