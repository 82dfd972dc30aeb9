// The character editor's resources: its menu, icon, tool-bar images, band background and about
// box, and the ids of its commands.
#pragma once

#include "platform/win32/windows.h"
#include "shell/shell_resources.h"

// Commands of menu 105 and of the tool bar (Exit, About and Contents are the shell's ids).
#define IDM_OPEN 40019
#define IDM_RESET_CAMERA 40022
#define IDM_FLY_MODE 40023
#define IDM_ROTATION_INERTIA 40024
#define IDM_RESET_OBJECT 40027
#define IDM_BACKGROUND_PROPERTIES 40033
#define IDM_FOG_PROPERTIES 40034
#define IDM_NEW_CHARACTER 40040
#define IDM_MOTION_LIST 40041
#define IDM_ADD_SOUND 40042
#define IDM_EDIT_EVENT 40044
#define IDM_DELETE_EVENT 40045
#define IDM_ADD_EMITTER 40046
#define IDM_CHANGE_SPEED 40047
#define IDM_CHANGE_TRAIL_COLOR 40048
#define IDM_CHANGE_TRAIL_STATE 40049
#define IDM_ADD_COLLISION 40050
#define IDM_BUILD_CHARACTER 40051
#define IDM_ADD_LAYER 40052
#define IDM_DELETE_LAYER 40054
#define IDM_EDIT_LAYER 40055
#define IDM_DELETE_ALL_EVENTS 40056
#define IDM_CHARACTER_SETTINGS 40057
#define IDM_PARTICLE_MATERIALS 40058
#define IDM_PARTICLE_DEFINITIONS 40059
#define IDM_EMITTER_DEFINITIONS 40060
#define IDM_EDIT_MOTIONS 40061
#define IDM_PLAY 40100
#define IDM_PAUSE 40101
#define IDM_STOP 40102
#define IDM_STEP 40104
#define IDM_DRAG_MOVE 40105
#define IDM_DRAG_ROTATE 40106

// The character editor's resource tables, drawn on first use.
const ZdResources* TavrineResources();
