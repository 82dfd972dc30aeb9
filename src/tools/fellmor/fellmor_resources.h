// The terrain editor's resources: its menu, icon, tool-bar images, band background, splash
// picture and the about and splash boxes, and the ids of its commands.
#pragma once

#include "platform/win32/windows.h"
#include "shell/shell_resources.h"

// Commands of menu 105 and of the tool bar (Exit, About and Contents are the shell's ids).
#define IDM_SAVE_LEVEL 40003
#define IDM_OPEN_LEVEL 40019
#define IDM_TERRAIN_PROPERTIES 40033
#define IDM_NEW_LEVEL 40040
#define IDM_ENVIRONMENT_PROPERTIES 40062
#define IDM_HIDE_OBJECTS 40063
#define IDM_OBJECT_LIBRARY 40064
#define IDM_VIEW_OBJECTS_AS_ICONS 40075
#define IDM_VIEW_OBJECTS_AS_MESHES 40076
#define IDM_LOD_SETTINGS 40078
#define IDM_TEXTURE_GENERATOR 40079
#define IDM_LENS_FLARE_PROPERTIES 40080
#define IDM_HEIGHTFIELD 40081
#define IDM_BUILD_PACKAGE 40082
#define IDM_PACKAGE_MANAGER 40083
#define IDM_VIEW_COLLISION_WIREFRAMES 40084
#define IDM_LEVEL_PROPERTIES 40085
#define IDM_ALLOW_UNDERGROUND_MOVEMENT 40086
#define IDM_DRAG_CAMERA 40105
#define IDM_DRAG_OBJECTS 40106

// The terrain editor's resource tables, drawn on first use.
const ZdResources* FellmorResources();
