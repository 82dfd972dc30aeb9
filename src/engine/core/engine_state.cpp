// The engine's global records, the shared work point and the folder bookkeeping.
#include "engine/core/engine_state.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/math/math_table.h"
#include "platform/win32/files.h"

ZD_SETTINGS zdSettings;
ZD_ENGINE_STATE zdEngine;

int startDrive;
char startPath[256];
int userDrive;
char userPath[256];

namespace {

// Copies the current folder into a buffer of `size` bytes (empty when it does not fit).
void CurrentFolder(char* out, int size) {
    if (!_getcwd(out, size)) out[0] = 0;
}

} // namespace

void ZD_InitializePaths(const char* programPath) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(programPath, drive, dir, fname, ext);
    startDrive = drive[0] ? (toupper((unsigned char)drive[0]) - 64) : _getdrive();
    char folder[256];
    if (dir[0]) {
        snprintf(folder, sizeof(folder), "%s", dir);
    } else {
        CurrentFolder(folder, sizeof(folder));
    }
    size_t len = strlen(folder);
    // Drop one trailing separator, but a folder that is the root itself stays "/".
    if (len > 1 && (folder[len - 1] == '\\' || folder[len - 1] == '/')) folder[len - 1] = 0;
    snprintf(startPath, sizeof(startPath), "%s", folder);
    userDrive = _getdrive();
    CurrentFolder(userPath, sizeof(userPath));
    if (zdEngine.logOptions & ZD_LOG_PATHS) {
        ZD_ErrorLog("Start Path", startPath);
        ZD_ErrorLog("User Path", userPath);
    }
}

void ZD_SaveUserPath() {
    userDrive = _getdrive();
    CurrentFolder(userPath, sizeof(userPath));
}

// Changes to a saved drive and folder and, when asked to, logs where it ended up.
static void SwitchToPath(int drive, const char* path, const char* logText) {
    _chdrive(drive);
    _chdir(path);
    if (zdEngine.logOptions & ZD_LOG_PATHS) {
        char now[260];
        CurrentFolder(now, sizeof(now));
        ZD_ErrorLog(logText, now);
    }
}

void ZD_SwitchToStartPath() { SwitchToPath(startDrive, startPath, "Start Switched path"); }

void ZD_SwitchToUserPath() { SwitchToPath(userDrive, userPath, "User Switched path"); }

void ZD_SetWindowHandle(HWND window) { zdEngine.windowHandle = window; }

void ZD_ClearEngineState() {
    HWND window = zdEngine.windowHandle;
    memset(&zdEngine, 0, sizeof(zdEngine));
    zdEngine.windowHandle = window;
}

void ZD_TransformWorkPoint(const ZD_MATRIX* m) {
    ZD_SCREEN_VERTEX v;
    zdMath.ZD_TransformVertex(zdEngine.workPoint, m, &v);
    zdEngine.workPoint[0] = v.camX;
    zdEngine.workPoint[1] = v.camY;
    zdEngine.workPoint[2] = v.z;
}
