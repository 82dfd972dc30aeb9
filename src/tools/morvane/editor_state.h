// The object editor's state beside the scene view it shares with the character editor (which
// holds the loaded files and their placed instances, the camera, the mouse, the playback and the
// background and fog): the scene camera, the speed and the frame range, the control bar's own
// windows, the modeless dialogs, the import and save options and the editor lights. One record,
// read and changed by every module of the editor between frames.
#pragma once

#include <cstdint>

#include "engine/device/viewport.h"
#include "engine/scene/light.h"
#include "platform/win32/windows.h"
#include "tools/scene_view/scene_view.h"

struct ZD_CAMERA;
struct ZD_OBJECT;
struct ZD_ENTITY;

#define MAX_EDITOR_LIGHTS 512

// Light types of an editor light.
#define EDITOR_LIGHT_INACTIVE 0
#define EDITOR_LIGHT_DIRECTIONAL 1
#define EDITOR_LIGHT_POINT 2

// The camera the view looks through (View "Scene Camera" and "User Camera").
enum VIEW_CAMERA_MODE : int32_t { VIEW_USER_CAMERA = 0, VIEW_SCENE_CAMERA = 1 };
// What the mouse moves while the Edit Lights dialog is open ("Move Camera", "Move Lights").
enum LIGHT_MOUSE_MODE : int32_t { MOUSE_MOVES_CAMERA = 0, MOUSE_MOVES_LIGHT = 1 };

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
    ZD_CAMERA* sceneCamera; // head of the engine's camera list after the last open, or null
    VIEW_CAMERA_MODE sceneCameraMode;
    int32_t lastFrame;           // last key frame of what is loaded; 0: nothing animated
    float speedFactor;           // frames per tick
    int32_t recalculateLighting; // the editor lights light the vertices every frame

    // The viewport over the whole screen.
    ZD_VIEWPORT viewport;

    // The control bar's own windows ("Speed:" shares its id with "Motion:") and the procedures
    // they had before theirs.
    HWND speedCombo;
    HWND frameTrackbar;
    WNDPROC speedComboProc;
    WNDPROC frameTrackbarProc;

    // Modeless dialogs (null while closed) and the help window.
    HWND editMaterialDialog;
    HWND editTexturesDialog;
    HWND editMultitexturingDialog;
    HWND editLightsDialog;
    HWND spriteDialog;
    HWND sceneManagerDialog;
    HWND progressiveMeshDialog;
    HWND hierarchyWindow;
    HWND helpWindow;

    // Opening and saving.
    float importScale;
    int32_t importOption; // importer option bits: 0 textures imported, 4 no texture maps
    int32_t saveOption;   // 0 both kinds of data, 2 vertex buffers only, 4 software data only
    char currentSceneFile[256];
    // While a model opens: the texture loader its loads pass through, and the textures it names
    // that did not load, one name a line.
    int (*openTextureLoader)(const char* fileName);
    char unloadedTextures[16384];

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
    LIGHT_MOUSE_MODE moveLights;
    float lightIconScale;
    int32_t highestLight; // highest slot in use (type above 0), 0 when none
    ZD_LIGHT_SET editorLightSet;
    ZD_OBJECT* lightIconObject; // "pointer.zdo"
    ZD_ENTITY* lightIconEntity;
    int32_t iconMaterial;    // index of "lightpointer", negative when missing
    char lightFileName[256]; // last light file loaded, offered by Save Lights
};

extern OBJECT_EDITOR_STATE editor;

// Puts every variable of the editor and its scene view at its start value: nothing loaded, no
// dialog open, no light in use. Handles and pointers are forgotten, not freed. The main window
// runs it when it is made and when it is gone; tests that drive parts of the editor without its
// window run it themselves.
void InitObjectEditorState();
