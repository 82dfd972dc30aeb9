// Text log, error log and fatal errors.
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/core/engine_state.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/names.h"
#include "platform/win32/process.h"
#include "platform/win32/replacement_file.h"
#include "platform/win32/timing.h"

// Prefixes the local time as "HH:MM:SS " and ends with a newline: at 14:03:07, ZD_Log("%d faces",
// 12) appends the line "14:03:07 12 faces".
void ZD_Log(const char* format, ...) {
    char stamp[256];
    struct tm now;
    ZdLocalTime(&now);
    strftime(stamp, sizeof(stamp), "%H:%M:%S ", &now);
    // Opened and closed on every line, so a crash loses nothing already logged.
    FILE* f = ZdAppendOpen("zd.log");
    // A log that cannot be opened drops the line without any report.
    if (!f) return;
    fputs(stamp, f);
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputs("\n", f);
    fclose(f);
}

void ZD_ErrorLog(const char* message, const char* detail) {
    // An empty name turns the error log off. ZD_ClearEngineState zeroes the name, so after
    // start-up nothing is written until a name is stored.
    if (zdEngine.errorLogName[0] == 0) return;
    FILE* f = ZdAppendOpen(zdEngine.errorLogName);
    if (!f) return;
    // A detail is added in parentheses, as in "Start Path (game)"; a null message prints as an
    // empty text.
    if (detail)
        fprintf(f, "%s (%s)\n", message ? message : "", detail);
    else
        fprintf(f, "%s\n", message ? message : "");
    fclose(f);
}

const char* ZD_ErrorCodeText(int code) {
    static constexpr struct {
        int code;
        const char* text;
    } kTexts[] = {
        {0, "Generic Success message"},
        {-1, "Generic out of memory message"},
        {-2, "Generic read error message"},
        {-3, "Generic write error message"},
        {-4, "Texture map not found in array"},
        {-5, "Texture array is full"},
        {-6, "Texture deleted successfully"},
        {-7, "Error loading the texture"},
        {-9, "Shadetable not found in array"},
        {-10, "Shadetable array is full"},
        {-11, "Shadetable deleted successfully"},
        {-12, "Error loading the shadetable"},
    };
    // A linear search of the twelve entries; any other code, such as -8, -13 or a positive value,
    // gives null.
    for (const auto& entry : kTexts)
        if (entry.code == code) return entry.text;
    return nullptr;
}

void ZD_LogErrorCode(int code, const char* detail) {
    const char* text = ZD_ErrorCodeText(code);
    if (text) ZD_ErrorLog(text, detail);
}

const char* ZD_D3DErrorString(HRESULT result) {
    // Success keeps the name it had in earlier versions of the interface, as the logs show it.
    if (result == 0) return "DD_OK";
    const char* name = ZdDirect3DErrorName(result);
    return name ? name : "Unknown Error Code";
}

void ZD_LogD3DFailure(const char* file, int line, HRESULT result) {
    // The format holds its own newlines, so one failure fills three lines plus a blank one in
    // zd.log, with the time stamp only on the first.
    ZD_Log("File: %s\nLine: %d\nError: %s\n", file, line, ZD_D3DErrorString(result));
}

void ZD_FatalError(const char* message, const char* caption) {
    // Shutdown frees engine memory, which may hold the texts: keep copies.
    std::string text = message ? message : "";
    std::string title = caption ? caption : "";
    // Kept apart from the copy so that a null caption reaches MessageBox as null, giving the
    // system's default title rather than an empty one.
    bool hasCaption = caption != nullptr;
    if (zdSettings.verbose) ZD_Log("%s %s", text.c_str(), title.c_str());
    if (zdFatalShutdown) zdFatalShutdown();
    if (zdSettings.verbose) ZD_Log("Shutting down Zandrel");
    MessageBox(zdEngine.windowHandle, text.c_str(), hasCaption ? title.c_str() : nullptr,
               MB_OK | MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND);
    ExitProcess(1);
}
