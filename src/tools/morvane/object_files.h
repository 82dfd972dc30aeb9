// Object files and instances: opening models and character packages into the object-file
// slots (the slot tables and the camera reset are the scene view's), placing instances of them,
// New Scene, saving objects as ZDO files, the Import Settings and Save Options dialogs and the
// choosers of the light-file commands.
#pragma once

#include <cstddef>

#include "platform/win32/windows.h"
#include "tools/scene_view/slot_tables.h"
#include "tools/scene_view/view_camera.h"

struct ZD_ENTITY;
struct ZD_OBJECT;
struct OBJECT_FILE_SLOT;

#define IDD_IMPORT_SETTINGS 134
#define IDC_IMPORT_SCALE 1126
#define IDC_IMPORT_FORMAT 1127
#define IDC_IMPORT_TEXTURES 1128
#define IDD_SAVE_OPTIONS 141
#define IDC_SAVE_SOFTWARE_ONLY 1169
#define IDC_SAVE_HARDWARE_ONLY 1170

// Dialogs 134 "Import Settings" and 141 "Save Options".
extern const ZdDialogTemplate importSettingsDialogTemplate;
extern const ZdDialogTemplate saveOptionsDialogTemplate;

// The path made absolute from the current folder, so that it still names the same file once
// another folder is current. False when it does not fit in `size`.
bool AbsolutePath(const char* path, char* out, size_t size);

// Opens a model or character package by its extension (.ZDO, .3DS, .LWO, .LWS, .CHR) into a
// free object-file slot and makes that file's folder current. Returns the slot, or -1 when
// nothing was opened: no free slot, another extension, a path too long to keep, or a file that
// could not be loaded (reported in a message box). Textures the model names that do not load are
// reported in one message box after it opened.
int OpenObjectFile(const char* path);
// The current object-file slot when it holds a model (not a character package), and its object;
// null otherwise. Saving, the statistics and the material wizards work on nothing else.
OBJECT_FILE_SLOT* CurrentObjectFile();
ZD_OBJECT* CurrentModel();
// Frees the object or character type of slot currentObjectSlot; the slot becomes empty.
void RemoveCurrentObject();
// Segment flag 0x20 (normals turned at draw) where a face's material needs the normals: an
// environment-mapped first material, or an environment-mapped or specular second one.
void UpdateSegmentNormalFlags(ZD_OBJECT* object);
void UpdateAllSegmentNormalFlags();

// File > Open: chooses a model, opens it and places an instance of it.
void LoadMeshFile();
// File > New Scene: frees every instance, object, character type, texture and material, closes
// the editing dialogs and starts sound and characters again.
void NewScene();
// File > Save and Save As: the current object as a ZDO file, beside its source or under a
// chosen name. A failed save is reported.
void SaveObject();
void SaveObjectAs();
// Lights > Save Lights and Load Lights: choosers around the light file (which reports a file it
// cannot write or read).
void SaveLightFile();
void LoadLightFile();

INT_PTR CALLBACK ImportSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SaveOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
