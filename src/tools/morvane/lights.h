// The editor lights: up to 512 lights of the user's own that pre-light the placed objects while
// "Recalculate Lighting" is on, their icon, the light file (.lgt) and the Edit Lights dialog.
#pragma once

#include "platform/win32/windows.h"

struct ZD_ENTITY;

#define IDD_EDIT_LIGHTS 130

// Controls of dialog 130.
#define IDC_LIGHT_NUMBER 1087
#define IDC_LIGHT_INACTIVE 1088
#define IDC_LIGHT_DIRECTIONAL 1089
#define IDC_LIGHT_POINT 1090
#define IDC_LIGHT_ICON_SCALE 1092
#define IDC_LIGHT_STRENGTH 1093
#define IDC_LIGHT_RED 1094
#define IDC_LIGHT_GREEN 1095
#define IDC_LIGHT_BLUE 1096
#define IDC_LIGHT_RED_LABEL 1097
#define IDC_LIGHT_GREEN_LABEL 1098
#define IDC_LIGHT_BLUE_LABEL 1099
#define IDC_LIGHT_STRENGTH_LABEL 1100
#define IDC_MOVE_LIGHTS 1101
#define IDC_MOVE_CAMERA 1102
#define IDC_RECALCULATE_LIGHTING 1103
#define IDC_LIGHT_RADIUS 1041
#define IDC_LIGHT_RADIUS_LABEL 1046

// Dialog 130, "Edit Lights".
extern const ZdDialogTemplate editLightsDialogTemplate;

// highestLight = the highest slot whose type is above 0 (0 when none).
void FindHighestUsedLight();
// Every slot to its cleared state (command "Clear all lights").
void ClearAllLights();
// Clears the lights and makes the editor light set again with room for 512 lights.
void InitEditorLights();
// Loads "pointer.zdo" from the start folder with its "lightpointer" material as the light icon
// (an earlier icon is released first) and clears the lights. Returns 1, or 0 when the icon
// cannot be made (the caller reports it; the editor then runs without icon).
int CreateLightIcon();
// Loads the icon again (an earlier icon is released first) and leaves the lights as they are.
// Returns 1, or 0 when the icon cannot be made.
int ReloadLightIcon();
// Releases the icon's entity and object.
void FreeLightIcon();
// The editor light set from the light table.
void LoadEditorLightSet();
// The vertex-lighting pass over one entity: mark its segments, light every vertex from the
// editor lights into the faces' corner colours, unmark.
void BeginVertexLighting(ZD_ENTITY* entity);
void CalculateVertexLighting(ZD_ENTITY* entity);
void EndVertexLighting(ZD_ENTITY* entity);
// Draws the icon once per light in use, tinted with the light's colour.
void DrawLightIcons();
// The light file: the used slots and the user camera. Each returns 1, or 0 when the file could
// not be written or read (a message box says why; nothing changed).
int WriteLightFile(const char* name);
int ReadLightFile(const char* name);

// The modeless Edit Lights dialog.
INT_PTR CALLBACK EditLightsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillEditLightsDialog(HWND dialog);
void OnEditLightsSlider(HWND dialog, HWND slider);
