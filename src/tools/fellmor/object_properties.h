// The Object Properties sheet, which edits the defaults of the editor's current object type, and
// the Entity Properties sheet, which edits the current placed instance. Both are modal and have
// no Apply button: a page writes its fields back when OK closes the sheet, and only the pages
// that were shown do; Cancel writes nothing. The file buttons of the type sheet act at once.
#pragma once

#include "platform/win32/windows.h"

// Pages of the type sheet (Files, Display, Orientation, Level of Detail, Physics) and of the
// entity sheet (Files, Display, Orientation, Level of Detail, Physics, Custom Data).
#define IDD_TYPE_FILES 162
#define IDD_OBJECT_DISPLAY 163
#define IDD_TYPE_LEVEL_OF_DETAIL 164
#define IDD_ENTITY_ORIENTATION 165
#define IDD_OBJECT_PHYSICS 166
#define IDD_ENTITY_LEVEL_OF_DETAIL 170
#define IDD_ENTITY_FILES 171
#define IDD_TYPE_ORIENTATION 172
#define IDD_CUSTOM_DATA 183

// Files (162, 171). The type's name is shown, not edited: instances and the level file find
// their type by it.
#define IDC_OBJECT_NAME 1144
#define IDC_ENTITY_NAME 1304
#define IDC_CHOOSE_MESH_FILE 1270
#define IDC_CHOOSE_ICON_FILE 1271
#define IDC_CHOOSE_SHADOW_FILE 1272
#define IDC_CHOOSE_COLLISION_FILE 1273
#define IDC_MESH_FILE_NAME 1149
#define IDC_ICON_FILE_NAME 1274
#define IDC_SHADOW_FILE_NAME 1275
#define IDC_COLLISION_FILE_NAME 1276

// Display (163).
#define IDC_OBJECT_HIDDEN 1279
#define IDC_OBJECT_HARDWARE_TNL 1280
#define IDC_OBJECT_ANIMATE 1309
#define IDC_OBJECT_OUTDOORS 1422
#define IDC_OBJECT_INDOORS 1423
#define IDC_SHADOW_NONE 1306
#define IDC_SHADOW_DYNAMIC 1307
#define IDC_SHADOW_STATIC 1308
#define IDC_ANIMATION_SPEED 1310
#define IDC_EVENT_NAME 1401
#define IDC_EVENT_TAG 1402

// Orientation (172, 165; location only on 165).
#define IDC_LOCATION_X 1298
#define IDC_LOCATION_Y 1299
#define IDC_LOCATION_Z 1300
#define IDC_ROTATION_X 1301
#define IDC_ROTATION_Y 1302
#define IDC_ROTATION_Z 1303
#define IDC_SCALE_X 1146
#define IDC_SCALE_Y 1152
#define IDC_SCALE_Z 1153
#define IDC_SPIN_X 1147
#define IDC_SPIN_Y 1154
#define IDC_SPIN_Z 1155

// Level of Detail (164, 170; the mesh buttons only on 164). Buttons "LOD 1 MESH" to "LOD 4 MESH"
// choose LOD meshes 2 to 5.
#define IDC_LOD_MODE_NONE 1295
#define IDC_LOD_MODE_FIXED 1296
#define IDC_LOD_MODE_DYNAMIC 1297
#define IDC_LOD_BIAS 1294
#define IDC_CHOOSE_LOD2_MESH 1293
#define IDC_CHOOSE_LOD3_MESH 1292
#define IDC_CHOOSE_LOD4_MESH 1291
#define IDC_CHOOSE_LOD5_MESH 1290
#define IDC_LOD2_FILE_NAME 1286
#define IDC_LOD3_FILE_NAME 1287
#define IDC_LOD4_FILE_NAME 1288
#define IDC_LOD5_FILE_NAME 1289

// Physics (166): the mode buttons are numbered by physics mode from 1280.
#define IDC_PHYSICS_NONE 1280
#define IDC_PHYSICS_BOUNCE 1285
#define IDC_HOVER_HEIGHT 1144
#define IDC_BOTTOM_HEIGHT 1145
#define IDC_TOP_HEIGHT 1146
#define IDC_COLLISION_RADIUS 1147
#define IDC_DISABLE_COLLISION 1403
#define IDC_SOLID_COLLISION 1404

// Custom Data (183).
#define IDC_CUSTOM_ITEMS 1399
#define IDC_CUSTOM_VALUE 1400

extern const ZdDialogTemplate objectPropertyPageTemplates[9];

// Runs the sheets modally for CurrentObjectType and CurrentInstance; nothing without one. The
// result is that of the sheet: 1 after OK, 0 after Cancel.
INT_PTR ObjectPropertiesSheet(HWND parent);
INT_PTR EntityPropertiesSheet(HWND parent);

// The file choosers of the type sheet: a mesh (ZDO or CHR file) and an icon (PCX or JPG file).
// On a choice the upper-cased file name and extension go into `fileName` (32 bytes), the folder
// it was chosen in into `folder` (MAX_PATH bytes, when given), and the result is 1. A cancel
// leaves the field as it was and gives 0, and so does a name too long for the field (after
// telling the user).
int ChooseMeshFileName(HWND owner, char* fileName, const char* title, char* folder = nullptr);
int ChooseIconFileName(HWND owner, char* fileName, const char* title, char* folder = nullptr);

// The page procedures.
INT_PTR CALLBACK TypeFilesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EntityFilesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DisplayPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OrientationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LevelOfDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PhysicsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CustomDataPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
