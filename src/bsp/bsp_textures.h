// Textures of BSP models: the lightmaps inside each package ("%slm%i.tga"), the level textures
// of the start folder's `leveltex` folder that plain shader names resolve to, with their bump
// textures "%s_b.pcx", and the frame textures of compiled shader scripts.
#pragma once

#include <cstddef>
#include <cstdint>

struct BSP_MODEL;
struct BSP_LIGHTMAP;

// The folder of level textures, inside the start folder.
#define BSP_LEVEL_TEXTURE_FOLDER "leveltex"

// The texture load options and mip levels, kept across a load that changes them.
struct BSP_TEXTURE_OPTIONS {
    int format;
    int stage;
    int multi;
    int mipmapLevels;
};
BSP_TEXTURE_OPTIONS SaveBspTextureOptions();
void RestoreBspTextureOptions(const BSP_TEXTURE_OPTIONS& options);

// Reads the model's lightmaps from the current library: the textures, and the files of the
// 128 x 128 images, which the dynamic lights decode their pixels from. A lightmap that does not
// load has no file and a negative texture number.
void LoadBspLightmaps(BSP_MODEL* model);
// Gives a lightmap its loaded pixels (blue first) and a working copy of them, decoded from its
// file when it has none; false when it has no file or they cannot be made.
bool DecodeBspLightmap(BSP_LIGHTMAP* lightmap);
// Frees the pixels and the working copy; the file stays.
void ReleaseBspLightmapCopies(BSP_LIGHTMAP* lightmap);
// Resolves each shader of the model to a compiled shader (its frame textures loaded) or to a
// level texture with its bump texture; the current folder is kept.
void LoadBspTextures(BSP_MODEL* model);
// The index of the shared table's entry of exactly that name (its frames loaded the first time),
// or -1.
int FindBspShader(const char* name);
// With the level-texture folder current: the file a texture name resolves to (that file; else the
// first .tga, then .jpg file of that base name; else the first whose base name starts with the
// name less its last 3 characters, or with the whole name when it has 3 or fewer), in name
// order; 0 and an empty name when there is none. Folder parts of the name are ignored.
int FindLevelTexture(const char* name, char* fileName, size_t size);
// Loads the frame textures of every stage of a shared-table entry.
void LoadShaderFrames(int entry);
// Exchanges bytes 0 and 2 of every 4-byte pixel.
void SwapRedBlue(uint8_t* pixels, int width, int height);
// The part of a path after its last '/' or '\'.
const char* BspBaseName(const char* path);
