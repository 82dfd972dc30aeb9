// The New Character Project wizard (dialog 138) and the set-up of a new project of each type:
// the motion lists from the folder's sources, the project file, the motion script and the
// character script.
#pragma once

#include "platform/win32/windows.h"

#define IDD_NEW_CHARACTER 138
#define IDC_CHARACTER_NAME 1136
#define IDC_TYPE_SKINNED 1137
#define IDC_TYPE_SEGMENTED 1138
#define IDC_TYPE_MD2 1139
#define IDC_TYPE_ZDM 1140
#define IDC_PICK_DATA_FOLDER 1141
#define IDC_DATA_FOLDER 1142
#define IDC_TYPE_PARTICLE 1143

extern const ZdDialogTemplate newCharacterDialogTemplate;

// File > New Character: the wizard, modal.
void ShowNewCharacterWizard(HWND owner);
INT_PTR CALLBACK NewCharacterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The folder browser "Select folder", opened at the folder picked so far: the chosen folder into
// out (MAX_PATH characters), or null when the user cancelled.
char* PickDataFolder(HWND owner, char* out);

// The set-ups of the project types 0, 1, 2 and 4, run on the record's name and folder; false when
// the project could not be set up (reported).
bool SetUpSkinnedProject();
bool SetUpSegmentedProject();
bool SetUpMd2Project();
bool SetUpParticleProject();
