// The Edit Material dialog and the dialogs it opens: the material's name and the Bump and Detail
// wizards. They change the engine's material records in place; the next frame draws with them.
#pragma once

#include "platform/win32/windows.h"

struct ZD_MATERIAL;

#define IDD_EDIT_MATERIAL 121
#define IDD_MATERIAL_NAME 124
#define IDD_DETAIL_WIZARD 127
#define IDD_BUMP_WIZARD 128

// Controls of dialog 121.
#define IDC_MATERIAL_LIST 1023
#define IDC_MATERIAL_STAGE 1024
#define IDC_MATERIAL_METHOD 1025
#define IDC_MATERIAL_TEXTURE 1026
#define IDC_ENVMAP_X 1027
#define IDC_ENVMAP_Y 1028
#define IDC_ENVMAP_Z 1029
#define IDC_BUMP_FACTOR 1030
#define IDC_BUMP_MATRIX_00 1032
#define IDC_BUMP_MATRIX_01 1033
#define IDC_BUMP_MATRIX_10 1034
#define IDC_BUMP_MATRIX_11 1035
#define IDC_MATERIAL_RED 1036
#define IDC_MATERIAL_GREEN 1037
#define IDC_MATERIAL_BLUE 1038
#define IDC_SPECULAR_RED 1039
#define IDC_MATERIAL_ALPHA 1040
#define IDC_SPECULAR_GREEN 1041
#define IDC_MATERIAL_RED_LABEL 1042
#define IDC_MATERIAL_GREEN_LABEL 1043
#define IDC_MATERIAL_BLUE_LABEL 1044
#define IDC_MATERIAL_ALPHA_LABEL 1045
#define IDC_BUMP_FACTOR_LABEL 1046
#define IDC_BUMP_MATRIX_00_LABEL 1047
#define IDC_BUMP_MATRIX_01_LABEL 1048
#define IDC_BUMP_MATRIX_10_LABEL 1049
#define IDC_BUMP_MATRIX_11_LABEL 1050
#define IDC_ENVMAP_ENABLE 1051
#define IDC_SPECULAR_BLUE 1052
#define IDC_SPECULAR_ALPHA 1053
#define IDC_SPECULAR_RED_LABEL 1054
#define IDC_SPECULAR_GREEN_LABEL 1055
#define IDC_SPECULAR_BLUE_LABEL 1056
#define IDC_SPECULAR_ALPHA_LABEL 1057
#define IDC_SPECULAR_POWER 1058
#define IDC_SPECULAR_POWER_LABEL 1059
#define IDC_EDIT_MATERIAL_NAME 1062
#define IDC_BUMP_WIZARD 1064
#define IDC_DETAIL_WIZARD 1065
#define IDC_TWO_SIDED 1136
#define IDC_EDIT_VERTEX_SHADERS 1155
#define IDC_EDIT_PIXEL_SHADERS 1156
#define IDC_PIXEL_SHADER_NAME 1157
#define IDC_VERTEX_SHADER_NAME 1158

// Control of dialog 124.
#define IDC_MATERIAL_NAME 1063

// Controls of dialogs 128 and 127.
#define IDC_BUMP_ENVIRONMENT_TEXTURE 1073
#define IDC_BUMP_BASE_TEXTURE 1080
#define IDC_BUMP_BUMP_TEXTURE 1081
#define IDC_BUMP_METHOD 1082
#define IDC_DETAIL_METHOD 1074
#define IDC_DETAIL_BASE_TEXTURE 1083
#define IDC_DETAIL_DETAIL_TEXTURE 1084
#define IDC_DETAIL_ENVMAP 1085

// Dialogs 121 "Edit Material", 124 "Edit Material Name", 127 "Detail Wizard", 128 "Bump Wizard".
extern const ZdDialogTemplate editMaterialDialogTemplate;
extern const ZdDialogTemplate materialNameDialogTemplate;
extern const ZdDialogTemplate detailWizardDialogTemplate;
extern const ZdDialogTemplate bumpWizardDialogTemplate;

// The material the dialog and the wizards work on, with the current material and stage held
// inside the tables first; null while there is no material table.
ZD_MATERIAL* EditedMaterial();

// The modeless Edit Material dialog; its handle is the editor's editMaterialDialog.
INT_PTR CALLBACK EditMaterialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills every control from the current material and stage (both held inside the tables first).
void FillEditMaterialDialog(HWND dialog);
// Fills the Edit Material dialog again when it is open: after a texture or material was loaded,
// added or replaced elsewhere.
void RefillEditMaterialDialog();
// The trackbar handler: stores the position into the material and rewrites its label.
void OnEditMaterialSlider(HWND dialog, HWND slider);

// Modal dialogs opened from Edit Material, owned by the engine window.
INT_PTR CALLBACK EditMaterialNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BumpWizardDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DetailWizardDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
