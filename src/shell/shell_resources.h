// The tool shell's own resources (the device dialog and its picture), shared by the programs.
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

// The shell's resource module, registered on first use.
HINSTANCE ZdShellModule();
