// The texture table: every texture of the running program in one growing table of records
// addressed by index, the load options copied into each new record, fitting images to the
// device's texture limits, adding textures from the four kinds of source, lookup and deletion
// by name, and loading texture files by their extension. Where one of these routines uses
// another that the graphics driver installs, it calls it through the driver table.
#pragma once

#include <cstdint>

#include "engine/core/name_index.h"
#include "platform/d3d8/d3d8.h"

// One texture of the table; a null name marks a free slot.
struct ZD_TEXTURE {
    char* name;
    int32_t width;
    int32_t height;
    IDirect3DTexture8* texture;
    IDirect3DTexture8* secondTexture;
    float uScale;
    float vScale;
    uint8_t colourKey;
    int32_t lastUsedFrame;
    uint8_t* palette; // 768 bytes of 6-bit components, for textures made from 8-bit surfaces
    uint8_t stage;
    uint8_t format;
    uint8_t multiTexture;
};

// Records the table grows by when it is full (inside a block that doubles when the table
// outgrows it, so that a large table is not copied at every growth).
#define ZD_TEXTURE_TABLE_GROWTH 100
// Longest texture path (folder and file name) in characters.
#define ZD_MAX_TEXTURE_PATH 255

// State of the texture table.
struct ZD_TEXTURE_STATE {
    ZD_TEXTURE* textureTable;
    int32_t textureCapacity;
    char* textureFolder; // prefix of every file name the loads open; null for none
    // load options, copied into each record as it is added
    int textureFormatOption;
    int textureStageOption;
    int textureMultiOption;
    uint8_t currentPalette[768];
    int32_t frameCounter;
    ZD_NAME_INDEX nameIndex; // the slots by name, for lookups and the first free slot
    // The block the table lies at the start of, and how many records it holds: the block doubles
    // when the table outgrows it, while the table grows by its fixed step within it.
    const ZD_TEXTURE* heldTable;
    int32_t heldRecords;
};

extern ZD_TEXTURE_STATE zdTextures;

// Clears the state (no table, no folder, options 0, black palette) without releasing anything.
void ZD_ResetTextureState();

// Engine texture-format numbers are listed in texture_formats.h. Image types of texture files:
#define ZD_IMAGE_UNKNOWN 0
#define ZD_IMAGE_PCX 1
#define ZD_IMAGE_BLK 3
#define ZD_IMAGE_PAK 4
#define ZD_IMAGE_LBM 5
#define ZD_IMAGE_BMP 6
#define ZD_IMAGE_3DF 7
#define ZD_IMAGE_JPG 8
#define ZD_IMAGE_TGA 9
#define ZD_IMAGE_DDS 10

// A table of n free slots; an existing table is freed first (driver slot 25).
void ZDGFX_InitTextures(int n);
// Releases every texture and the table, telling the driver's ZDGFX_FreeTexture of each.
void ZDGFX_FreeAllTextures();
// Marks a texture as no longer selected (releases nothing).
void ZDGFX_FreeTexture(int index);
// Add a texture under a name and return its index; the images pass to the table, which frees
// them. A null image leaves a record without texture.
int ZDGFX_AddSurfaceTexture(const char* name, IDirect3DSurface8* surface);
int ZDGFX_AddAlphaSurfaceTexture(const char* name, IDirect3DSurface8* colour,
                                 IDirect3DSurface8* alpha);
int ZDGFX_AddDDSTexture(const char* name, IDirect3DTexture8* texture, int width, int height);
int ZDGFX_AddRGBATexture(const char* name, uint8_t* rgba, int width, int height);
// The texture of that name, loaded from the file of that name when the table does not hold it
// yet; -4 when the file cannot be read (fatal when missing textures are).
int ZDGFX_LoadTexture(const char* name);
// The texture of the colour name, loaded with the alpha image beside it; -4 when the colour
// image cannot be read. A missing alpha image reads as opaque.
int ZDGFX_LoadAlphaTexture(const char* colourName, const char* alphaName);
// Reads the file of that name into a new record even when the table holds a texture of that
// name already (a texture loaded again with other options, the old record still in use); -4
// when the file cannot be read (fatal when missing textures are).
int ZD_ReadTextureFile(const char* name);
// The index of the texture of that name in any case, or -4.
int ZD_FindTexture(const char* name);
// Gives the texture at an index a copy of another name, filed under it for every later lookup:
// the one way to rename a texture of the table. False, the name unchanged, for a free slot or
// one outside the table, or when memory runs out.
bool ZD_RenameTexture(int index, const char* name);
// The number of textures whose name the table's index does not know them by (a name written
// into a record behind the table's back); the first is reported to the index check when one is
// set (engine/core/name_index.h).
int ZD_CheckTextureNames();
// Releases the named texture and frees its slot: -6, or -4 when there is none.
int ZD_DeleteTexture(const char* name);
// Whether the index holds a named record without device texture.
bool ZD_TextureWithoutImage(int index);
// The texture of that name for a model that names it, loaded through the driver table; when
// its file does not load (missing, a folder, an image the readers refuse), a record of the
// name without image, so that the model keeps the name for a save and draws that stage without
// texture. Negative only when memory runs out.
int ZD_LoadTextureKeepingName(const char* name);
// Takes the first free slot (growing the table when it is full) and names it; -1 when memory
// runs out. The record is otherwise empty.
int ZD_AllocateTextureSlot(const char* name);
// Releases the texture at an index and frees its slot; an index outside the table does nothing.
void ZD_DeleteTextureIndex(int index);
// The image type of a file name by its extension.
int ZD_TextureFileType(const char* name);
// An 8-bit image of a PCX, LBM/IFF or BMP file of that image type as a surface, its palette into
// `palette` (768 bytes); null for another type or a file that does not load.
IDirect3DSurface8* ZD_Load8BitImage(const char* path, int type, uint8_t* palette);
// The load options for the next adds.
void ZD_SetTextureFormat(int format);
void ZD_SetTextureStage(int stage);
void ZD_SetTextureMultiFlag(int flag);
// The image sized to the device's texture rules: the surface or buffer itself, or a new one (the
// old one freed). The RGBA form writes the new size back.
IDirect3DSurface8* ZD_FitSurfaceToDevice(IDirect3DSurface8* surface);
uint8_t* ZD_FitImageToDevice(uint8_t* rgba, int* width, int* height);
// The size of one side under the device's rules for a limit (power-of-two series, clamped).
int ZD_FitTextureSide(int side, int limit);
