// The layer's particle dialogs: Edit Particle Material (155), Edit Particle (156) and Edit
// Emitter (157). Each shows one element of the current layer's list at a time, chosen in the
// combo box at the top, with New and Delete; choosing another element stores the shown one
// first, OK stores it and closes, Cancel closes.
//
// A field the user left alone keeps its stored value bit for bit (a real shown as "%4.2f", a
// name longer than its edit, a shading type the method list does not hold), and a list with
// nothing chosen keeps the old index.
#pragma once

#include <cstdint>

#include "platform/win32/windows.h"

// The kinds of element, in the order of the dialogs.
enum ELEMENT_KIND { KIND_MATERIAL, KIND_PARTICLE, KIND_EMITTER, KIND_COUNT };

// What the open dialog showed for its element, so that a store knows what the user changed.
struct SHOWN_ELEMENT {
    int index = -1; // -1: no element shown
    int indexSelection = -1;
    int methodPosition = -1;
    int sprite = 0;
};

#define IDD_PARTICLE_MATERIAL 155
#define IDD_PARTICLE 156
#define IDD_EMITTER 157

// Edit Particle Material.
#define IDC_MATERIAL_NUMBER 1220
#define IDC_MATERIAL_NAME 1062
#define IDC_MATERIAL_SPRITE 1208
#define IDC_MATERIAL_MESH 1209
#define IDC_MATERIAL_TEXTURE 1217
#define IDC_PICK_TEXTURE 1210
#define IDC_MATERIAL_METHOD_LIST 1219
#define IDC_MATERIAL_MESH_FILE 1218
#define IDC_PICK_MESH 1211
#define IDC_MATERIAL_NEW 1240
#define IDC_MATERIAL_DELETE 1241

// Edit Particle.
#define IDC_PARTICLE_NUMBER 1235
#define IDC_PARTICLE_MATERIAL 1236
#define IDC_PARTICLE_TIME_LIMIT 1221
#define IDC_PARTICLE_GRAVITY 1222
#define IDC_PARTICLE_DRAG 1223
#define IDC_PARTICLE_INITIAL_ALPHA 1230
#define IDC_PARTICLE_ALPHA_CHANGE 1231
#define IDC_PARTICLE_INITIAL_SCALE 1232
#define IDC_PARTICLE_SCALE_CHANGE 1233
#define IDC_PARTICLE_FIRST_MATERIAL 1226
#define IDC_PARTICLE_LAST_MATERIAL 1227
#define IDC_PARTICLE_DELAY 1228
#define IDC_PARTICLE_USE_MOVEMENT 1224
#define IDC_PARTICLE_USE_GRAVITY 1245
#define IDC_PARTICLE_USE_ALPHA 1247
#define IDC_PARTICLE_USE_TIME_LIMIT 1244
#define IDC_PARTICLE_USE_ANIMATION 1225
#define IDC_PARTICLE_LOOPING 1229
#define IDC_PARTICLE_USE_SCALE 1249
#define IDC_PARTICLE_USE_DRAG 1246
#define IDC_PARTICLE_NEW 1242
#define IDC_PARTICLE_DELETE 1243

// Edit Emitter.
#define IDC_EMITTER_NUMBER 1239
#define IDC_EMITTER_PARTICLE_TYPE 1234
#define IDC_EMITTER_PARTICLES 1212
#define IDC_EMITTER_DELAY 1237
#define IDC_EMITTER_GRAVITY 1213
#define IDC_EMITTER_TIME_LIMIT 1215
#define IDC_EMITTER_COLLISION 1216
#define IDC_EMITTER_RANDOM_DISTANCE 1164
#define IDC_EMITTER_RANDOM_VELOCITY 1165
#define IDC_EMITTER_ORIGIN_X 1152
#define IDC_EMITTER_ORIGIN_Y 1153
#define IDC_EMITTER_ORIGIN_Z 1146
#define IDC_EMITTER_BASE_X 1148
#define IDC_EMITTER_BASE_Y 1149
#define IDC_EMITTER_BASE_Z 1145
#define IDC_EMITTER_CHANGE_X 1150
#define IDC_EMITTER_CHANGE_Y 1151
#define IDC_EMITTER_CHANGE_Z 1147
#define IDC_EMITTER_SPRAY_X 1154
#define IDC_EMITTER_SPRAY_Y 1155
#define IDC_EMITTER_SPRAY_Z 1156
#define IDC_EMITTER_SPREAD 1242
#define IDC_EMITTER_VELOCITY 1238
#define IDC_EMITTER_USE_MOVEMENT 1235
#define IDC_EMITTER_USE_ROTATION 1250
#define IDC_EMITTER_USE_GRAVITY 1245
#define IDC_EMITTER_USE_COLLISION 1247
#define IDC_EMITTER_USE_RANDOM_DISTANCE 1248
#define IDC_EMITTER_USE_RANDOM_VELOCITY 1249
#define IDC_EMITTER_USE_TIME_LIMIT 1246
#define IDC_EMITTER_USE_SPRAY 1251
#define IDC_EMITTER_NEW 1240
#define IDC_EMITTER_DELETE 1241

// New adds elements only below these counts (the record has room for one more of each).
#define PARTICLE_MATERIAL_DIALOG_LIMIT 63
#define PARTICLE_DIALOG_LIMIT 15
#define EMITTER_DIALOG_LIMIT 15
// Entries of the material dialog's method list: the shading types up to TEX_BUMP_MOD.
#define PARTICLE_METHOD_COUNT 74

extern const ZdDialogTemplate particleMaterialDialogTemplate;
extern const ZdDialogTemplate particleDialogTemplate;
extern const ZdDialogTemplate emitterDialogTemplate;

// The method list's position of a shading type, a type the list leaves out shown as the listed
// type that draws like it; -1 for a type of neither.
int MethodListIndex(int32_t shadingType);

// The layer menu's commands: each dialog, modal, on the current layer.
void ShowParticleMaterialDialog(HWND owner);
void ShowParticleDialog(HWND owner);
void ShowEmitterDialog(HWND owner);

INT_PTR CALLBACK ParticleMaterialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ParticleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EmitterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows element `index` of the current layer in the dialog (its lists refilled); with no
// elements the dialog shows none and only New can be used.
void FillParticleMaterialDlg(HWND dialog, int index);
void FillParticleDlg(HWND dialog, int index);
void FillEmitterDlg(HWND dialog, int index);
// Stores the shown element from the dialog's controls; nothing when none is shown. False, with
// the element unchanged and the user told why, when a value is one the element cannot hold.
bool StoreParticleMaterialDlg(HWND dialog);
bool StoreParticleDlg(HWND dialog);
bool StoreEmitterDlg(HWND dialog);
