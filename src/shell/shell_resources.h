// The tool shell's own resources (the device dialog and its picture), shared by the programs, and
// the ids of the resources and commands every program's tables provide for the shell.
#pragma once

#include "platform/win32/windows.h"

// Dialog template of the device dialog and its controls.
#define IDD_DEVICE_DIALOG 101
#define IDB_DEVICE_PICTURE 102
#define IDC_ADAPTER_LIST 1001
#define IDC_DEVICE_LIST 1004
#define IDC_DEVICE_LABEL 1005
#define IDC_32_BIT 1006
#define IDC_AGP_TEXTURES 1007
#define IDC_TRILINEAR 1009
#define IDC_TRIPLE_BUFFER 1010
#define IDC_SECOND_ADAPTER_LIST 1012
#define IDC_MULTIMON 1013

// The class of every program's main window.
#define SHELL_CLASS_NAME "ZDClass"

// Resources of each program's own tables that the shell uses.
#define IDR_MAIN_MENU 105
#define IDI_PROGRAM_ICON 135
#define IDB_BAND_BACKGROUND 117
#define IDB_TOOLBAR_IMAGES 119
#define IDB_SPLASH_PICTURE 176
#define IDD_ABOUT 122
#define IDD_SPLASH 177
#define IDC_WEB_PAGE 1052

// Control ids of the control bar.
#define IDC_REBAR 13001
#define IDC_TOOLBAR 13000

// Commands of the same id in every program's menu.
#define IDM_EXIT 40004
#define IDM_ABOUT 40025
#define IDM_HELP_CONTENTS 40032

// The shell's resource module, registered on first use.
HINSTANCE ZdShellModule();
