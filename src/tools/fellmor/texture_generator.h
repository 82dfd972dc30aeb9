// The Terrain Texture Generator dialog: it edits the generator's height ranges, sun, noise,
// shadows and fractal expansion multiplier, runs the synthesis and writes terrain.jpg and the
// tile map map1.jmm into the level folder; on Exit the level is saved and reloaded with its new
// texture. Also the loading of the generator's source image (height.tga) and range textures.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/windows.h"

// Dialog 158, "Terrain Texture Generator".
#define IDD_TEXTURE_GENERATOR 158
#define IDC_SUN_X 1016
#define IDC_GENERATE_IMAGE 1017
#define IDC_SUN_Y 1020
#define IDC_SUN_Z 1021
#define IDC_NOISE_AMOUNT 1023
#define IDC_ENABLE_SHADOWS 1024
#define IDC_RELOAD_HEIGHTFIELD 1351
#define IDC_ORIGINAL_SIZE 1352
#define IDC_FINAL_SIZE 1353
#define IDC_FRACTAL_MULTIPLIER 1354
#define IDC_GENERATOR_STATUS 1357

// The controls of one height range in the dialog.
struct RANGE_CONTROLS {
    int enable, lower, upper, choose, name;
};
extern const RANGE_CONTROLS rangeControls[8];

// The template of dialog 158.
extern const ZdDialogTemplate textureGeneratorDialogTemplate;

// Loads the level's height file of the current folder as the generator's source image (the
// multiplier is raised to 1 first). 1, or 0 after telling the user that it cannot be read (the
// generator then has no source).
int LoadGeneratorHeightfield(const char* fileName);
// Loads the textures (and slope textures) of the level's enabled height ranges from the current
// folder. 1, or 0 with the first file that cannot be read named in `failed`.
int LoadRangeTextures(char* failed = nullptr, size_t failedSize = 0);
// Frees the source image, the range textures and the grids of the last run, and puts the
// generator's settings back to their start values (at program end).
void FreeGeneratorSource();
// Why Generate Image refuses to run with the level's ranges and multiplier and the loaded source
// image: no range enabled, no square source of a usable side, or a multiplier that does not make
// the 2048 x 2048 picture; empty when it runs.
std::string GeneratorRefusal();
// Procedure of dialog 158.
INT_PTR CALLBACK TextureGeneratorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Lets the user choose a JPEG for a range texture name (32 characters): a file of another folder
// is copied into the level folder, since the level loads its range textures from there. 1 when
// the name changed.
int ChooseRangeTexture(HWND dialog, char* textureName);
// The modal Terrain Texture Generator dialog, owned by `owner`.
void ShowTextureGeneratorDialog(HWND owner);
// Writes terrain.jpg and map1.jmm from the last run into the current folder, both or neither.
// 1, or 0 after telling the user which file could not be written (the level's files and the tile
// map's size in memory stay as they were).
int WriteGeneratorOutputs(HWND owner);
