// The scene view that the object and character editors share: the loaded files and their placed
// instances, the view camera with its head light and the mouse drags that move it or an
// instance, the control bar's motion box, and how the view is cleared and fogged. One record,
// read and changed by both programs' modules between frames.
#pragma once

#include <cstdint>

#include "engine/scene/light.h"
#include "platform/win32/windows.h"
#include "shell/ground_axes.h"

struct ZD_CAMERA;
struct ZD_ENTITY;
struct ZD_OBJECT;
struct CHR_CHARACTER;

#define MAX_OBJECT_FILES 512
#define MAX_INSTANCES 2048
// The engine's active-light table: the editor lights, the head light and room to spare.
#define ACTIVE_LIGHT_CAPACITY 515

// Kinds of an object-file slot.
#define OBJECT_FILE_EMPTY 0
#define OBJECT_FILE_OBJECT 1    // a ZDO file or an imported model
#define OBJECT_FILE_CHARACTER 2 // a character package

// What the view shows behind the scene.
enum SCENE_BACKGROUND_MODE : int32_t { BACKGROUND_COLOUR = 0, BACKGROUND_TEXTURE = 1 };

// One loaded file.
struct OBJECT_FILE_SLOT {
    int32_t kind;
    char path[256];        // as opened, upper-cased
    ZD_OBJECT* object;     // kind 1
    int32_t characterType; // index in the character-type table, kind 2
};

// One placed copy of a loaded file.
struct INSTANCE_SLOT {
    int32_t used;
    char path[256];    // the file it was made from, as its object-file slot holds it
    float position[3]; // filled when a scene file is read
    float spin[3];     // degrees added to angle every frame
    float angle[3];    // degrees
    ZD_ENTITY* entity;
    CHR_CHARACTER* character;
    int32_t motion;
};

struct SCENE_VIEW_STATE {
    // View and playback.
    ZD_CAMERA* userCamera; // the camera the mouse moves
    float frame;
    int32_t paused;
    int32_t quitRequested;
    ZD_LIGHT_SET headLight; // one white light at the user camera

    // Mouse.
    DRAG_MODE dragMode; // what a drag with the left button does to the current instance
    int32_t flyMode;    // the mouse moves the camera
    int32_t rotationInertia;
    int32_t dragging;
    int32_t lastMouseX, lastMouseY;
    float orbitRoll;

    // The control bar's windows.
    HWND rebar;
    HWND toolbar;
    HWND motionCombo;
    WNDPROC motionComboProc; // the procedure the "Motion:" box had before its own

    // The modeless Background Properties and Fog Properties dialogs, null while closed.
    HWND backgroundDialog;
    HWND fogDialog;

    // Loaded files and instances.
    OBJECT_FILE_SLOT objectFiles[MAX_OBJECT_FILES];
    INSTANCE_SLOT instances[MAX_INSTANCES];
    int32_t currentInstance;   // what commands, dialogs and the mouse act on
    int32_t currentObjectSlot; // what dialogs and saving act on
    char currentFilePath[256];
    char openFolder[256];

    // Background.
    SCENE_BACKGROUND_MODE backgroundMode;
    int32_t backgroundColor[3];
    char backgroundTextureName[256];
    int32_t backgroundTexture; // -1: none

    // Fog.
    int32_t fogEnabled;
    int32_t fogColor[3];
    int32_t fogNear, fogFar; // world units

    // The program's own part, null when it has none: routing of a queued message to its
    // modeless dialogs (true when one took it), and its other dialogs that show textures, told
    // of a new background image.
    bool (*dialogMessage)(MSG* message);
    void (*backgroundChanged)();
};

extern SCENE_VIEW_STATE sceneView;

// Puts every variable at its start value: nothing loaded, no dialog open, no background image,
// no program routines. Handles and pointers are forgotten, not freed.
void InitSceneViewState();
