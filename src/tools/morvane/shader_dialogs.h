// The shader dialogs: for each kind a manager listing the engine's shaders, a code dialog (name
// and texts, assembled again on Close) and one constants dialog that serves both kinds. All are
// modal; the Edit Material dialog opens the managers.
#pragma once

#include "platform/win32/windows.h"

struct ZD_PIXEL_SHADER;
struct ZD_VERTEX_SHADER;

#define IDD_VERTEX_SHADER_CODE 138
#define IDD_VERTEX_SHADER_MANAGER 139
#define IDD_VERTEX_SHADER_CONSTANTS 140
#define IDD_PIXEL_SHADER_CONSTANTS 143
#define IDD_PIXEL_SHADER_CODE 144
#define IDD_PIXEL_SHADER_MANAGER 145

// Dialogs 138 to 140 and 143 to 145.
extern const ZdDialogTemplate vertexShaderCodeDialogTemplate;
extern const ZdDialogTemplate vertexShaderManagerDialogTemplate;
extern const ZdDialogTemplate vertexShaderConstantsDialogTemplate;
extern const ZdDialogTemplate pixelShaderConstantsDialogTemplate;
extern const ZdDialogTemplate pixelShaderCodeDialogTemplate;
extern const ZdDialogTemplate pixelShaderManagerDialogTemplate;

// "Edit Pixel Shaders" and "Edit Vertex Shaders" of the Edit Material dialog: the manager of
// that kind, returning once it closes.
void EditPixelShaders(HWND owner);
void EditVertexShaders(HWND owner);

// The code dialog of one shader, returning once it closes.
void EditPixelShaderCode(HWND owner, ZD_PIXEL_SHADER* shader);
void EditVertexShaderCode(HWND owner, ZD_VERTEX_SHADER* shader);
// The constants dialog of one shader, returning once it closes.
void EditPixelShaderConstants(HWND owner, ZD_PIXEL_SHADER* shader);
void EditVertexShaderConstants(HWND owner, ZD_VERTEX_SHADER* shader);

// The dialog procedures. Each takes its subject as the creation parameter: the code dialogs
// their shader, the managers and the constants dialog what the functions below give.
INT_PTR CALLBACK ShaderManagerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PixelShaderCodeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK VertexShaderCodeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ShaderConstantsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs one of these dialogs modal over `owner`, from the owner's module (the program's without
// an owner).
INT_PTR RunShaderDialog(int id, HWND owner, DLGPROC procedure, LPARAM param);

// Creation parameters for opening the dialogs modeless (as the tests photograph them).
LPARAM PixelShaderManagerParam();
LPARAM VertexShaderManagerParam();
LPARAM PixelShaderConstantsParam(ZD_PIXEL_SHADER* shader);
LPARAM VertexShaderConstantsParam(ZD_VERTEX_SHADER* shader);
