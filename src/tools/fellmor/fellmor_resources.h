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

// Commands of the view's pop-up menus: 167 ("Right Menu", on the selected objects) and 168
// ("Add Menu", on the ground).
#define IDR_OBJECT_MENU 167
#define IDR_ADD_MENU 168
#define IDM_SELECT_SIMILAR 40067
#define IDM_SELECT_ALL 40068
#define IDM_DELETE_OBJECTS 40069
#define IDM_OBJECT_PROPERTIES 40070
#define IDM_SELECT_NONE 40071
#define IDM_DUPLICATE_OBJECTS 40072
#define IDM_ADD_OBJECT_HERE 40073
#define IDM_SELECT_TYPE 40074
#define IDM_RESET_PROPERTIES 40077

// Dialog 138, "Create New Level".
#define IDD_NEW_LEVEL 138
#define IDC_LEVEL_NAME 1136
#define IDC_LANDSCAPE_LEVEL 1413
#define IDC_BSP_ONLY_LEVEL 1414
#define IDC_BSP_FILE 1415

// Dialog 180, "Edit Heightfield". The mode buttons are numbered by mode from 1378.
#define IDD_EDIT_HEIGHTFIELD 180
#define IDC_SINGLE_VERTEX 1378
#define IDC_RECTANGLE 1379
#define IDC_ADD_HEIGHT 1380
#define IDC_SUBTRACT_HEIGHT 1381
#define IDC_CAPTURE_HEIGHTFIELD 1384
#define IDC_RESTORE_HEIGHTFIELD 1385
#define IDC_FLATTEN_AREA 1386
#define IDC_SMOOTH_AREA 1387
#define IDC_BRUSH_SPIN 1389
#define IDC_BRUSH_SIZE 1390

// The terrain editor's resource tables, drawn on first use.
const ZdResources* FellmorResources();
