// The object editor's resources: its menu, icon, tool-bar images, band background and about box,
// and the ids of its commands.
#pragma once

#include "platform/win32/windows.h"
#include "shell/shell_resources.h"

// Commands of menu 105 and of the tool bar (Exit, About and Contents are the shell's ids).
#define IDM_SAVE 40003
#define IDM_EDIT_MATERIALS 40008
#define IDM_SCENE_CAMERA 40011
#define IDM_USER_CAMERA 40012
#define IDM_SCENE_STATS 40013
#define IDM_VIEW_HIERARCHY 40014
#define IDM_EDIT_MULTITEXTURING 40018
#define IDM_OPEN 40019
#define IDM_NEW_SCENE 40020
#define IDM_SAVE_AS 40021
#define IDM_RESET_CAMERA 40022
#define IDM_FLY_MODE 40023
#define IDM_ROTATION_INERTIA 40024
#define IDM_EDIT_TEXTURES 40026
#define IDM_RESET_OBJECT 40027
#define IDM_EDIT_LIGHTS 40028
#define IDM_LOAD_LIGHTS 40029
#define IDM_SAVE_LIGHTS 40030
#define IDM_CLEAR_ALL_LIGHTS 40031
#define IDM_BACKGROUND_PROPERTIES 40033
#define IDM_FOG_PROPERTIES 40034
#define IDM_REPLACE_WITH_SPRITE 40035
#define IDM_SCENE_MANAGER 40036
#define IDM_LOAD_SCENE 40037
#define IDM_SAVE_SCENE 40038
#define IDM_USE_D3D_PIPELINE 40039
#define IDM_ENABLE_VERTEX_SHADERS 40040
#define IDM_EDIT_PROGRESSIVE_MESH 40041
#define IDM_ENABLE_PIXEL_SHADERS 40042
#define IDM_PLAY 40100
#define IDM_PAUSE 40101
#define IDM_STOP 40102
#define IDM_PREVIOUS_FRAME 40103
#define IDM_NEXT_FRAME 40104
#define IDM_DRAG_MOVE 40105
#define IDM_DRAG_ROTATE 40106

// The object editor's resource tables, drawn on first use.
const ZdResources* MorvaneResources();
