// The character editor's own state, in one record: the project being edited, its modeless
// dialogs and the motion list, the preview's viewport and character system, and what the dialogs,
// the wizard and Build Character keep while they are open or busy.
#pragma once

#include <cstdint>

#include "engine/device/viewport.h"
#include "platform/win32/windows.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/layer_motion_dialogs.h"
#include "tools/tavrine/particle_dialogs.h"

struct CHARACTER_EDITOR_STATE {
    // The character editor's own windows: the modeless dialogs beyond Background and Fog
    // Properties (the scene view keeps those), the motion list tree and the "Frame:" band's rebar
    // index.
    HWND editLayerDialog;
    HWND editMotionsDialog;
    HWND motionListWindow;
    int32_t frameBand; // rebar band that shows "Frame: %04i"; -1 when none

    // The one project record.
    CHARACTER_PROJECT project;

    // The editor's viewport over the whole screen.
    ZD_VIEWPORT viewport;
    // Whether the character system runs (started and not stopped since).
    bool characterSystemRunning;

    // What Edit Motions shows.
    EDIT_MOTIONS_STATE editMotions;
    // What each open particle dialog showed for its element.
    SHOWN_ELEMENT shownElements[KIND_COUNT];
    // The event being added: its dialog refuses OK where it would store a choice the user never
    // had.
    bool addingEvent;
    // The folder chosen in the open New Character wizard.
    char pickedFolder[MAX_PATH];
    // The wait cursor while a build works; the cursor before it is back for every message.
    bool buildBusy;
    HCURSOR cursorBeforeBuild;
};

extern CHARACTER_EDITOR_STATE characterEditor;

// Start values of everything above: no dialogs, no motion list, no "Frame:" band, an empty
// project, the character system stopped, no element shown, nothing being added or built.
void ResetCharacterEditorState();
