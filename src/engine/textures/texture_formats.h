// Texture formats: the device formats the engine's texture formats map to, pixel packing into
// device texels, and filling managed device textures with all their mip levels from 8-bit
// surfaces, 8-bit colour-and-alpha surfaces and RGBA buffers.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// Engine texture-format numbers.
#define ZD_TEXFMT_RGB_565 0
#define ZD_TEXFMT_ARGB_1555 1
#define ZD_TEXFMT_ARGB_4444 4
#define ZD_TEXFMT_ALPHA_8 8
#define ZD_TEXFMT_P_8 11
#define ZD_TEXFMT_BUMPMAP_U5V5L6 13
#define ZD_TEXFMT_BUMPMAP_U8V8L8 14
#define ZD_TEXFMT_BUMPMAP_U8V8 15
#define ZD_TEXFMT_ARGB_8888 16
#define ZD_TEXFMT_COUNT 17

// One device texture format the device accepts as a texture.
struct ZD_TEXTURE_FORMAT {
    D3DFORMAT d3dFormat;
    int32_t palettised;
    int32_t redBits;
    int32_t blueBits;
    int32_t greenBits;
    int32_t indexBits;
    int32_t alphaBits;
};

#define ZD_MAX_TEXTURE_FORMATS 50

// The accepted formats and the default format of each kind (an index into textureFormats, or
// -1); rebuilt by every mode set.
struct ZD_TEXTURE_FORMAT_STATE {
    ZD_TEXTURE_FORMAT textureFormats[ZD_MAX_TEXTURE_FORMATS];
    int textureFormatCount;
    int formatP8;
    int formatRGB565;
    int formatRGB555;
    int formatRGBA4444;
    int formatRGBA8888;
    int formatU5V5L6;
    int formatU8V8L8;
    int formatU8V8;
};

extern ZD_TEXTURE_FORMAT_STATE zdTextureFormats;

// How one 8-bit channel moves into a texel: right by `right`, then left by `left`.
struct ZD_CHANNEL_SHIFT {
    int right;
    int left;
};
// The shifts of red, green, blue and alpha for a device format.
struct ZD_FORMAT_SHIFTS {
    ZD_CHANNEL_SHIFT red, green, blue, alpha;
};

// The engine's name of a texture format number ("RGB_565", ...); "" for an unknown number.
const char* ZD_TextureFormatName(int format);
// No formats recorded, every default slot -1.
void ZD_ResetTextureFormatState();
// Records a device format when the engine's device accepts it as a texture.
void EnumTextureFormat(D3DFORMAT format);
// Re-enumerates the candidate formats and fills the default slots.
void ZD_FindDefaultTextureFormats();
// The device format and bytes per texel for the format load option; returns the engine format
// actually used. With no format recorded at all, the format is UNKNOWN and the result -1.
int ZD_ChooseTextureFormat(D3DFORMAT* format, int* bytesPerTexel);
// The packing shifts of a device format.
ZD_FORMAT_SHIFTS ZD_GetFormatShifts(D3DFORMAT format);
// Packs four 8-bit channels into a texel of the format the shifts describe.
uint32_t ZD_PackTexel(const ZD_FORMAT_SHIFTS& shifts, int red, int green, int blue, int alpha);
// Bytes per texel of an uncompressed device format (0 for others).
int ZD_FormatBytes(D3DFORMAT format);
// A 6-bit palette component widened to 8 bits.
int ZD_WidenPaletteComponent(int component);
// Mip levels of a texture of the given size under the mipmapLevels setting.
int ZD_MipLevelCount(int width, int height);
// A new managed texture of the engine's device with no usage; failure is fatal ("CreateSurface
// for texture failed").
IDirect3DTexture8* ZD_CreateManagedTexture(int width, int height, int levels, D3DFORMAT format);
// Locks a level of a texture for writing; failure is fatal ("Lock failed while loading
// surface.").
uint8_t* ZD_LockTextureLevel(IDirect3DTexture8* texture, int level, int* pitch);

// Fill texture `index` of the table with a new managed device texture and all its levels.
void ZD_UploadSurfaceTexture(IDirect3DSurface8* surface, const uint8_t* palette, int index);
void ZD_UploadAlphaSurfaceTexture(IDirect3DSurface8* colour, IDirect3DSurface8* alpha,
                                  const uint8_t* palette, int index);
void ZD_UploadImageTexture(const uint8_t* rgba, int width, int height, int index);

// Convert one level into locked texture memory.
void ZD_ConvertSurfacePixels(int format, D3DFORMAT d3dFormat, const uint8_t* source,
                             uint8_t* destination, int sourcePitch, int destinationPitch, int width,
                             int height);
void ZD_ConvertAlphaSurfacePixels(int format, D3DFORMAT d3dFormat, const uint8_t* colour,
                                  const uint8_t* alpha, uint8_t* destination, int sourcePitch,
                                  int destinationPitch, int width, int height);
void ZD_ConvertImagePixels(int format, D3DFORMAT d3dFormat, const uint8_t* rgba,
                           uint8_t* destination, int width, int destinationPitch, int height);
