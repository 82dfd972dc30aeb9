// The object editor's state: the loaded files and their placed instances, the view and playback
// variables of the frame loop, the control bar and the modeless dialogs, the editor lights, the
// background and the fog. One record, read and changed by every module of the editor between
// frames; the character editor uses the same slot tables.
#pragma once

#include <cstdint>

#include "engine/scene/light.h"
#include "platform/win32/windows.h"

struct ZD_CAMERA;
struct ZD_ENTITY;
struct ZD_OBJECT;
struct CHR_CHARACTER;

#define MAX_OBJECT_FILES 512
#define MAX_INSTANCES 2048
#define MAX_EDITOR_LIGHTS 512
// The engine's active-light table: the editor lights, the head light and room to spare.
#define ACTIVE_LIGHT_CAPACITY 515

// Kinds of an object-file slot.
#define OBJECT_FILE_EMPTY 0
#define OBJECT_FILE_OBJECT 1    // a ZDO file or an imported model
#define OBJECT_FILE_CHARACTER 2 // a character package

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

// Light types of an editor light.
#define EDITOR_LIGHT_INACTIVE 0
#define EDITOR_LIGHT_DIRECTIONAL 1
#define EDITOR_LIGHT_POINT 2

// One editor light; also the 36-byte record of a light file.
struct LIGHT_SLOT {
    int32_t type;
    float position[3];
    float colour[3]; // 0 .. 255
    float strength;  // 0 .. 255
    float radius;
};

struct OBJECT_EDITOR_STATE {
    // View and playback.
    ZD_CAMERA* userCamera;   // the camera the mouse moves
    ZD_CAMERA* sceneCamera;  // head of the engine's camera list after the last open, or null
    int32_t sceneCameraMode; // 1: view through sceneCamera
    float frame;
    int32_t lastFrame; // last key frame of what is loaded; 0: nothing animated
    int32_t paused;
    float speedFactor; // frames per tick
    int32_t quitRequested;
    int32_t recalculateLighting; // the editor lights light the vertices every frame
    ZD_LIGHT_SET headLight;      // one white light at the user camera

    // Mouse.
    int32_t dragMode; // 0 move, 1 rotate
    int32_t flyMode;  // the mouse moves the camera
    int32_t rotationInertia;
    int32_t dragging;
    int32_t lastMouseX, lastMouseY;
    float orbitRoll;

    // The control bar's windows, kept by handle ("Speed:" and "Motion:" share an id).
    HWND rebar;
    HWND toolbar;
    HWND speedCombo;
    HWND motionCombo;
    HWND frameTrackbar;

    // Modeless dialogs (null while closed) and the help window.
    HWND editMaterialDialog;
    HWND editTexturesDialog;
    HWND editMultitexturingDialog;
    HWND editLightsDialog;
    HWND backgroundDialog;
    HWND fogDialog;
    HWND spriteDialog;
    HWND sceneManagerDialog;
    HWND progressiveMeshDialog;
    HWND hierarchyWindow;
    HWND helpWindow;

    // Loaded files and instances.
    OBJECT_FILE_SLOT objectFiles[MAX_OBJECT_FILES];
    INSTANCE_SLOT instances[MAX_INSTANCES];
    int32_t currentInstance;   // what commands, dialogs and the mouse act on
    int32_t currentObjectSlot; // what dialogs and saving act on
    float importScale;
    int32_t importOption; // importer option bits: 0 textures imported, 4 no texture maps
    char currentFilePath[256];
    char openFolder[256];
    int32_t saveOption; // 0 both kinds of data, 2 vertex buffers only, 4 software data only
    char currentSceneFile[256];

    // Selections of the material and texture dialogs (indices into the tables New Scene frees).
    int32_t currentMaterial;
    int32_t currentStage;
    int32_t currentTexture;

    // Edit Multitexturing and Replace Segment with Sprite.
    int32_t multitextureSingle; // 1: only segments that use multitextureMaterial
    int32_t multitextureMaterial;
    int32_t multitextureStages; // 1 .. 8
    float multitextureScale;    // times the base texture coordinates
    int32_t spriteSegment;      // segment of the current object to replace
    int32_t spriteMaterial;
    float spriteScale; // of the sprite's corners

    // Editor lights and the light icon.
    LIGHT_SLOT lights[MAX_EDITOR_LIGHTS];
    int32_t currentLight;
    int32_t moveLights; // 1: the mouse moves the current light
    float lightIconScale;
    int32_t highestLight; // highest slot in use (type above 0), 0 when none
    ZD_LIGHT_SET editorLightSet;
    ZD_OBJECT* lightIconObject; // "pointer.zdo"
    ZD_ENTITY* lightIconEntity;
    int32_t iconMaterial;    // index of "lightpointer", negative when missing
    char lightFileName[256]; // last light file loaded, offered by Save Lights

    // Background.
    int32_t backgroundMode; // 0 colour, 1 texture
    int32_t backgroundColor[3];
    char backgroundTextureName[256];
    int32_t backgroundTexture; // -1: none

    // Fog.
    int32_t fogEnabled;
    int32_t fogColor[3];
    int32_t fogNear, fogFar; // world units
};

extern OBJECT_EDITOR_STATE editor;

// Puts every variable at its start value: nothing loaded, no dialog open, no light in use.
// Handles and pointers are forgotten, not freed.
void InitObjectEditorState();
