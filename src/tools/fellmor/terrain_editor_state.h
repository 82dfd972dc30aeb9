// The terrain editor's own state, in one record: its camera and sun, the flags of the frame loop
// and of the View menu, the modeless dialogs (each exists at most once) and the level that is
// open; the view's drags and picks, height editing, the texture generator, and what the dialogs
// and sheets keep while they are open or for the rest of the run.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/light.h"
#include "level/objects/level_settings.h"
#include "platform/win32/replacement_file.h"
#include "platform/win32/timing.h"
#include "platform/win32/windows.h"
#include "shell/ground_axes.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/level_reload.h"
#include "tools/fellmor/terrain_texture_synthesis.h"
#include "tools/fellmor/view_picking.h"

struct ZD_CAMERA;
struct OBJECT_INSTANCE;

// The range textures the texture generator loaded; the level's ranges point at them while they
// last.
struct GENERATOR_TEXTURES {
    uint8_t* pixels[LEVEL_TEXTURE_RANGES];
    int32_t width[LEVEL_TEXTURE_RANGES], height[LEVEL_TEXTURE_RANGES];
    uint8_t* slopePixels[LEVEL_TEXTURE_RANGES];
    int32_t slopeWidth[LEVEL_TEXTURE_RANGES], slopeHeight[LEVEL_TEXTURE_RANGES];
};

// The texture generator's dialog while it runs the synthesis: its commands wait, its progress
// bar moves.
struct GENERATOR_RUN {
    bool running;
    HWND dialog;
    HWND progressBar;
};

// The flare fields as the Lens Flare dialog edits them until OK.
struct FLARE_EDITS {
    char textureNames[LEVEL_MAX_FLARES][32];
    float scales[LEVEL_MAX_FLARES];
    float distances[LEVEL_MAX_FLARES];
    float sunLocation[3];
};

// What the sliders and the check box of an environment page held when it opened, for Cancel.
struct PAGE_START_VALUES {
    uint8_t bytes[8];
    float values[8];
    uint8_t checkByte;
};

// The terrain's dimensions as Terrain Properties edits them.
struct TERRAIN_DIMENSIONS {
    int32_t tileScale, heightScale, visibilityRadius;
};

// The fields an object sheet edits, of an object type or of a placed object.
struct OBJECT_FIELDS {
    uint16_t* flags;
    uint8_t* visibilityClass;
    float* animationSpeed;
    float* position; // null for a type
    float* rotation;
    float* scale;
    float* spin;
    uint8_t* lodMode;
    float* lodBias;
    int32_t* physicsMode;
    float* hoverHeight;
    float* collisionBottom;
    float* collisionTop;
    float* collisionRadius;
    char* eventName; // 32 bytes; null for a type
    char* eventTag;
    OBJECT_INSTANCE* instance; // null for a type
};

// The package being built: the files in the order they go in (a later file whose upper-cased
// name equals an earlier one's takes its place at the end, as adding an entry to a package does).
struct PACKAGE_CONTENTS {
    std::vector<std::string> files;
};

// The user-variable header being written.
struct USER_VARIABLE_HEADER {
    ZdReplacement file;
    bool open;            // false when the header could not be created: nothing is written
    bool hasContent;      // set by every structure written
    char packageName[64]; // for the guard, its case unchanged
    std::set<std::string> typeNames; // structures already written
    std::string omissions;           // descriptions left out, one line each, for the user
};

struct TERRAIN_EDITOR_STATE {
    ZD_CAMERA* camera;        // the view's camera, made current every frame
    ZD_LIGHT_SET lights;      // the sun: one directional light
    int32_t quit;             // set by Exit; the frame loop ends after its pass
    int32_t allowUnderground; // View > Allow Underground Movement: no ground clamp
    int32_t frameCount;       // frames since the last rate update
    int32_t tickAccumulator;  // ticks since the last rate update
    int32_t framesPerSecond;  // printed as "FPS: %i"
    int32_t dragMode;         // what a Ctrl-drag does to the selected objects: DRAG_MOVE or
                              // DRAG_ROTATE (tool-bar buttons 4 and 5)
    int32_t levelOpen;        // 1 while a level (terrain or BSP only) is open
    char projectFile[256];    // the open level's project file in its folder, which Save writes;
                              // empty for a level made here and not opened since
    HWND splashBox;
    // How the splash box waits its SPLASH_MILLISECONDS: Sleep, unless the program's entry (a
    // test, for one) put a shorter wait in its place before start-up, which keeps it.
    void (*splashWait)(DWORD milliseconds) = Sleep;
    // The modeless dialogs; null while closed. The Environment sheet is the shell's.
    HWND terrainPropertiesDialog;
    HWND objectLibraryDialog;
    HWND selectTypeDialog;
    HWND lodSettingsDialog;
    // The dimensions as they were when Terrain Properties opened: OK reloads the level when one
    // of them changed.
    TERRAIN_DIMENSIONS terrainOpenedWith;

    TERRAIN_VIEW_STATE view;
    HEIGHT_EDIT_STATE heightEdit;

    // The texture generator: the synthesis' inputs, settings and grids, the range textures it
    // loaded and its dialog while a run lasts.
    TERRAIN_GENERATOR generator;
    GENERATOR_TEXTURES generatorTextures;
    GENERATOR_RUN generatorRun;

    // The level that was open when a new one was begun, until the new one has opened: a new level
    // that cannot be made or opened puts it back as it was.
    KEPT_LEVEL levelBeforeNew;

    // The Lens Flare dialog's current flare (kept for the run) and its edits.
    int32_t lensFlareNumber;
    FLARE_EDITS flareEdits;

    // The Environment sheet's pages as they opened, and whether the open sheet has made its Water
    // page, which OK applies after the Sky page.
    PAGE_START_VALUES skyOpenedWith, waterOpenedWith;
    bool waterPageMade;

    // The fields of the object sheet that is open (the sheets are modal, so there is one at a
    // time); the line of the Custom Data list whose value the edit field shows, and the values as
    // that page edits them: a copy of the instance's parameter block, stored into it on OK, so
    // that Cancel also drops the values stored when another line was chosen.
    OBJECT_FIELDS sheetFields;
    int32_t customDataLine;
    std::vector<uint8_t> customDataBlock;

    // The package folder Build Package packs, kept for the whole run and empty at start; the
    // package being built and its header.
    char packageFolder[256];
    PACKAGE_CONTENTS packageContents;
    USER_VARIABLE_HEADER userHeader;
};

extern TERRAIN_EDITOR_STATE terrainEditor;

// Start values of everything above: no camera, no lights, no dialogs, no level, the view idle,
// height editing in Single Vertex mode with brush 5, the generator's default settings, flare 0,
// no package folder, the splash box waiting by Sleep.
void ResetTerrainEditorState();
