// The terrain editor's own state: its camera and sun, the flags of the frame loop and of the
// View menu, the modeless dialogs (each exists at most once) and the level that is open.
#pragma once

#include <cstdint>

#include "engine/scene/light.h"
#include "platform/win32/windows.h"

struct ZD_CAMERA;

// What a Ctrl-drag does to the selected objects (tool-bar buttons 4 and 5).
#define DRAG_MODE_MOVE 0
#define DRAG_MODE_ROTATE 1

struct TERRAIN_EDITOR_STATE {
    ZD_CAMERA* camera;    // the view's camera, made current every frame
    ZD_LIGHT_SET lights;  // the sun: one directional light
    int32_t quit;         // set by Exit; the frame loop ends after its pass
    int32_t allowUnderground; // View > Allow Underground Movement: no ground clamp
    int32_t frameCount;       // frames since the last rate update
    int32_t tickAccumulator;  // ticks since the last rate update
    int32_t framesPerSecond;  // printed as "FPS: %i"
    int32_t dragMode;         // DRAG_MODE_*
    int32_t levelOpen;        // 1 while a level (terrain or BSP only) is open
    char projectFile[256];    // the open level's project file in its folder, which Save writes;
                              // empty for a level made here and not opened since
    HWND splashBox;
    // The modeless dialogs; null while closed. The Environment sheet is the shell's.
    HWND terrainPropertiesDialog;
    HWND objectLibraryDialog;
    HWND selectTypeDialog;
    HWND lodSettingsDialog;
};

extern TERRAIN_EDITOR_STATE terrainEditor;

// Start values of everything above (no camera, no lights, no dialogs).
void ResetTerrainEditorState();
