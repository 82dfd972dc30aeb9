// The texture table and texture loading.
#include "engine/textures/texture_table.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/images/bmp_reader.h"
#include "engine/images/dds_reader.h"
#include "engine/images/iff_reader.h"
#include "engine/images/image_surface.h"
#include "engine/images/jpeg_files.h"
#include "engine/images/pcx_reader.h"
#include "engine/images/pixel_resize.h"
#include "engine/images/tga_reader.h"
#include "engine/textures/texture_formats.h"
#include "platform/win32/files.h"

ZD_TEXTURE_STATE zdTextures;

namespace {

constexpr float kCoordinateScale = 1.0f / 255.0f;

const void* TableRecords(int32_t* slotCount) {
    *slotCount = zdTextures.textureCapacity;
    return zdTextures.textureTable;
}

const char* SlotName(int32_t slot) {
    return zdTextures.textureTable[slot].name;
}

int FoldLower(int c) {
    return tolower(c);
}

ZD_NAME_CHAINS textureChains;

// Names compare as _stricmp compares them; a slot of the empty name is in use.
constexpr ZD_NAME_TABLE kTextureNames = {"texture", TableRecords, SlotName,
                                         SIZE_MAX,  FoldLower,    &textureChains};

// A zeroed block of `capacity` records holding the current table's records at its start, or null
// when memory runs out.
ZD_TEXTURE* CopiedTable(int64_t capacity) {
    const int64_t bytes = capacity * (int64_t)sizeof(ZD_TEXTURE);
    if (bytes > ZD_MEM_MAX_BLOCK) return nullptr;
    auto* table = (ZD_TEXTURE*)ZD_MALLOC(bytes);
    if (!table) return nullptr;
    memset(table, 0, (size_t)bytes);
    if (zdTextures.textureTable)
        memcpy(table, zdTextures.textureTable,
               sizeof(ZD_TEXTURE) * (size_t)zdTextures.textureCapacity);
    return table;
}

// Grows a full table by its fixed step. The block under it doubles (at least by the step) when
// the table outgrows it, so that the copies of the records and the refiling of the index add up
// to a constant time per add however large the table gets; when that much memory cannot be had,
// the block is just large enough. The records keep their slots. False when memory runs out (the
// table then unchanged).
bool GrowTable() {
    ZD_TEXTURE_STATE& s = zdTextures;
    const int64_t capacity = (int64_t)s.textureCapacity + ZD_TEXTURE_TABLE_GROWTH;
    if (capacity > INT32_MAX) return false;
    // A table put in place by another hand than the table's own has no room beyond its records.
    const int64_t held = s.textureTable && s.heldTable == s.textureTable ? s.heldRecords : 0;
    if (capacity > held) {
        int64_t records = std::min<int64_t>(std::max(capacity, held * 2), INT32_MAX);
        ZD_TEXTURE* table = CopiedTable(records);
        if (!table && records > capacity) table = CopiedTable(records = capacity);
        if (!table) return false;
        if (s.textureTable) ZD_FREE(s.textureTable);
        s.textureTable = table;
        s.heldTable = table;
        s.heldRecords = (int32_t)records;
    }
    s.textureCapacity = (int32_t)capacity;
    return true;
}

// A tracked copy of a name (null names the empty one); null when memory runs out.
char* CopyName(const char* name) {
    const size_t length = strlen(name ? name : "");
    char* copy = (char*)ZD_MALLOC(length + 1);
    if (copy) memcpy(copy, name ? name : "", length + 1);
    return copy;
}

// Takes the first free slot, growing the table when it is full, and names it; -1 when memory
// runs out.
int AllocateSlot(const char* name) {
    ZD_TEXTURE_STATE& s = zdTextures;
    int index = ZD_FirstFreeIndexedSlot(&s.nameIndex, kTextureNames);
    if (index < 0) {
        index = s.textureCapacity;
        if (!GrowTable()) return -1;
    }
    char* copy = CopyName(name);
    if (!copy) return -1;
    ZD_TEXTURE& record = s.textureTable[index];
    record = {};
    record.name = copy;
    ZD_IndexNamedSlot(&s.nameIndex, kTextureNames, index);
    return index;
}

// A new slot carrying the stage (and, unless told otherwise, the format) load option.
int NewRecord(const char* name, bool withFormat) {
    int index = AllocateSlot(name);
    if (index < 0) return ZD_ERR_OUT_OF_MEMORY;
    ZD_TEXTURE& record = zdTextures.textureTable[index];
    record.stage = (uint8_t)zdTextures.textureStageOption;
    if (withFormat) record.format = (uint8_t)zdTextures.textureFormatOption;
    return index;
}

void ReleaseRecord(ZD_TEXTURE& record) {
    if (record.name) ZD_FREE(record.name);
    if (record.texture) record.texture->Release();
    if (record.palette) ZD_FREE(record.palette);
    record.name = nullptr;
    record.texture = nullptr;
    record.palette = nullptr;
}

// Releases the record of a slot and frees the slot for the next add.
void ReleaseSlot(int index) {
    ReleaseRecord(zdTextures.textureTable[index]);
    ZD_IndexNamedSlot(&zdTextures.nameIndex, kTextureNames, index);
}

// The fitted width and height for an image of the given size, limits already resolved.
void FitSize(int* width, int* height, int maxWidth, int maxHeight) {
    *width = ZD_FitTextureSide(*width, maxWidth);
    *height = ZD_FitTextureSide(*height, maxHeight);
    if (zdSettings.squareTextures) {
        if (*width < *height) *width = *height;
        if (*height < *width) *height = *width;
    }
}

// A new 8-bit surface of the given size holding another stretched over it by the 2D stretch;
// null when it cannot be made. The 2D target and its clip rectangle are borrowed for the
// stretch and given back as they were, so 2D drawing in progress (a locked back buffer too)
// carries on undisturbed.
IDirect3DSurface8* StretchedSurface8(IDirect3DSurface8* surface, int width, int height) {
    IDirect3DSurface8* stretched = ZD_CreateSurface(width, height, D3DFMT_P8);
    if (!stretched) return nullptr;
    const ZD_TARGET_STATE saved = zdTarget;
    ZD_SetTargetSurface(stretched);
    if (ZD_LockTarget()) {
        ZD_StretchSurface(0, 0, width - 1, height - 1, surface, 0);
        ZD_UnlockTarget();
    }
    zdTarget = saved;
    return stretched;
}

// A surface of the given size: the surface itself, or a resized copy (the old one freed).
IDirect3DSurface8* SurfaceOfSize(IDirect3DSurface8* surface, int width, int height) {
    if (ZD_SurfaceWidth(surface) == width && ZD_SurfaceHeight(surface) == height) return surface;
    IDirect3DSurface8* resized = StretchedSurface8(surface, width, height);
    if (!resized) return surface;
    ZD_FreeSurface(surface);
    return resized;
}

// An 8-bit surface of the given size filled with one value.
IDirect3DSurface8* FilledSurface(int width, int height, uint8_t value) {
    IDirect3DSurface8* surface = ZD_CreateSurface(width, height, D3DFMT_P8);
    if (!surface) return nullptr;
    int pitch;
    auto* bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
    for (int y = 0; y < height; y++) memset(bits + (size_t)y * pitch, value, (size_t)width);
    ZD_UnlockSurface(surface);
    return surface;
}

// The folder prefix and the name into path; false when it does not fit.
bool TexturePath(const char* name, char path[ZD_MAX_TEXTURE_PATH + 1]) {
    const char* folder = zdTextures.textureFolder ? zdTextures.textureFolder : "";
    int length = snprintf(path, ZD_MAX_TEXTURE_PATH + 1, "%s%s", folder, name);
    return length >= 0 && length <= ZD_MAX_TEXTURE_PATH;
}


// Reads the file at path and adds it under name; -4 when nothing could be read.
int LoadFile(const char* name, const char* path) {
    int type = ZD_TextureFileType(path);
    uint8_t palette[768];
    int width = 0, height = 0;
    switch (type) {
    case ZD_IMAGE_PCX:
    case ZD_IMAGE_LBM:
    case ZD_IMAGE_BMP: {
        IDirect3DSurface8* surface = ZD_Load8BitImage(path, type, palette);
        if (!surface) return ZD_ERR_TEXTURE_NOT_FOUND;
        if (zdSettings.useImagePalette) memcpy(zdTextures.currentPalette, palette, 768);
        return zdDriver.ZDGFX_AddSurfaceTexture(name, surface);
    }
    case ZD_IMAGE_JPG:
    case ZD_IMAGE_TGA: {
        ZD_ErrorLog(path, type == ZD_IMAGE_JPG ? "Loading JPG" : "Loading TGA");
        uint8_t* rgba = type == ZD_IMAGE_JPG ? ZD_LoadJPG(path, &width, &height)
                                             : ZD_LoadTGA(path, &width, &height);
        if (!rgba) return ZD_ERR_TEXTURE_NOT_FOUND;
        return ZDGFX_AddRGBATexture(name, rgba, width, height);
    }
    case ZD_IMAGE_DDS: {
        ZD_ErrorLog(path, "Loading DDS");
        IDirect3DTexture8* texture = ZD_LoadDDS(path, &width, &height);
        if (!texture) return ZD_ERR_TEXTURE_NOT_FOUND;
        int index = ZDGFX_AddDDSTexture(name, texture, width, height);
        if (index < 0) texture->Release();
        return index;
    }
    default:
        return ZD_ERR_TEXTURE_NOT_FOUND;
    }
}

// A record for a texture whose image did not load: the load options, the coordinate scales of
// a loaded image and no image.
int AddTextureWithoutImage(const char* name) {
    int index = NewRecord(name, true);
    if (index < 0) return index;
    ZD_TEXTURE& record = zdTextures.textureTable[index];
    // The scales of a loaded image, so that coordinates read with this record need nothing
    // else once an image is loaded for it, and are written back as they were read.
    record.uScale = record.vScale = kCoordinateScale;
    return index;
}

// A load through the driver table, where the loads of the readers and importers go.
int DriverLoad(const char* name) {
    return zdDriver.ZDGFX_LoadTexture ? zdDriver.ZDGFX_LoadTexture(name) : ZDGFX_LoadTexture(name);
}

} // namespace

void ZD_ResetTextureState() {
    memset(&zdTextures, 0, sizeof zdTextures);
}

void ZDGFX_InitTextures(int n) {
    if (zdTextures.textureTable) zdDriver.ZDGFX_FreeAllTextures();
    if (n <= 0) return;
    auto* table = (ZD_TEXTURE*)ZD_MALLOC(sizeof(ZD_TEXTURE) * (size_t)n);
    if (!table) return;
    memset(table, 0, sizeof(ZD_TEXTURE) * (size_t)n);
    zdTextures.textureTable = table;
    zdTextures.textureCapacity = n;
    zdTextures.heldTable = table;
    zdTextures.heldRecords = n;
    ZD_ReindexNames(&zdTextures.nameIndex);
}

void ZDGFX_FreeAllTextures() {
    ZD_TEXTURE_STATE& s = zdTextures;
    if (!s.textureTable) {
        s.textureCapacity = 0;
        ZD_FreeNameIndex(&s.nameIndex, kTextureNames);
        return;
    }
    for (int i = 0; i < s.textureCapacity; i++)
        if (s.textureTable[i].texture && zdDriver.ZDGFX_FreeTexture) zdDriver.ZDGFX_FreeTexture(i);
    for (int i = 0; i < s.textureCapacity; i++) ReleaseRecord(s.textureTable[i]);
    ZD_FREE(s.textureTable);
    s.textureTable = nullptr;
    s.textureCapacity = 0;
    s.heldTable = nullptr;
    s.heldRecords = 0;
    ZD_FreeNameIndex(&s.nameIndex, kTextureNames);
}

void ZDGFX_FreeTexture(int index) {
    if (zdSettings.verbose) ZD_Log("Releasing texture %i", index);
    if (zdTextures.textureTable && index >= 0 && index < zdTextures.textureCapacity)
        zdTextures.textureTable[index].lastUsedFrame = 0;
}

int ZD_FitTextureSide(int side, int limit) {
    if (!zdSettings.pow2Textures && zdSettings.mipmapLevels == 1)
        return side > limit ? limit : side;
    int c = limit;
    for (;;) {
        if (side > c / 2) return c;
        c /= 2;
        if (c <= 8) return c;
    }
}

IDirect3DSurface8* ZD_FitSurfaceToDevice(IDirect3DSurface8* surface) {
    if (!surface) return nullptr;
    int maxWidth = zdSettings.maxTextureWidth ? zdSettings.maxTextureWidth : 2048;
    int maxHeight = zdSettings.maxTextureHeight ? zdSettings.maxTextureHeight : 2048;
    int width = ZD_SurfaceWidth(surface), height = ZD_SurfaceHeight(surface);
    FitSize(&width, &height, maxWidth, maxHeight);
    return SurfaceOfSize(surface, width, height);
}

uint8_t* ZD_FitImageToDevice(uint8_t* rgba, int* width, int* height) {
    if (!rgba || *width <= 0 || *height <= 0) return rgba;
    if (zdSettings.maxTextureWidth == 0 || zdSettings.maxTextureHeight == 0) return rgba;
    int newWidth = *width, newHeight = *height;
    FitSize(&newWidth, &newHeight, zdSettings.maxTextureWidth, zdSettings.maxTextureHeight);
    if (newWidth == *width && newHeight == *height) return rgba;
    auto* resized =
        (uint8_t*)ZD_ResizePixels(newWidth, newHeight, (const uint32_t*)rgba, *width, *height);
    if (!resized) return rgba;
    ZD_FREE(rgba);
    *width = newWidth;
    *height = newHeight;
    return resized;
}

int ZDGFX_AddSurfaceTexture(const char* name, IDirect3DSurface8* surface) {
    int index = NewRecord(name, true);
    if (index < 0 || !surface) {
        ZD_FreeSurface(surface);
        return index;
    }
    surface = ZD_FitSurfaceToDevice(surface);
    ZD_TEXTURE& record = zdTextures.textureTable[index];
    record.width = ZD_SurfaceWidth(surface);
    record.height = ZD_SurfaceHeight(surface);
    record.uScale = record.vScale = kCoordinateScale;
    record.palette = (uint8_t*)ZD_MALLOC(768);
    if (record.palette) memcpy(record.palette, zdTextures.currentPalette, 768);
    ZD_UploadSurfaceTexture(surface, zdTextures.currentPalette, index);
    ZD_FreeSurface(surface);
    return index;
}

int ZDGFX_AddAlphaSurfaceTexture(const char* name, IDirect3DSurface8* colour,
                                 IDirect3DSurface8* alpha) {
    int index = NewRecord(name, false);
    if (index < 0 || !colour) {
        ZD_FreeSurface(colour);
        ZD_FreeSurface(alpha);
        return index;
    }
    ZD_TEXTURE& record = zdTextures.textureTable[index];
    // The upload makes these textures as ARGB_4444.
    record.format = ZD_TEXFMT_ARGB_4444;
    colour = ZD_FitSurfaceToDevice(colour);
    int width = ZD_SurfaceWidth(colour), height = ZD_SurfaceHeight(colour);
    // Without an alpha image the texture is opaque; the alpha image takes the colour's size.
    alpha = alpha ? SurfaceOfSize(alpha, width, height) : FilledSurface(width, height, 255);
    record.width = width;
    record.height = height;
    record.uScale = record.vScale = kCoordinateScale;
    ZD_UploadAlphaSurfaceTexture(colour, alpha, zdTextures.currentPalette, index);
    ZD_FreeSurface(colour);
    ZD_FreeSurface(alpha);
    return index;
}

int ZDGFX_AddDDSTexture(const char* name, IDirect3DTexture8* texture, int width, int height) {
    int index = NewRecord(name, true);
    if (index < 0) return index;
    ZD_TEXTURE& record = zdTextures.textureTable[index];
    record.texture = texture;
    record.width = width;
    record.height = height;
    record.uScale = record.vScale = kCoordinateScale;
    return index;
}

int ZDGFX_AddRGBATexture(const char* name, uint8_t* rgba, int width, int height) {
    int index = NewRecord(name, true);
    if (index < 0 || !rgba) {
        if (rgba) ZD_FREE(rgba);
        return index;
    }
    rgba = ZD_FitImageToDevice(rgba, &width, &height);
    ZD_TEXTURE& record = zdTextures.textureTable[index];
    record.width = width;
    record.height = height;
    record.uScale = record.vScale = kCoordinateScale;
    ZD_UploadImageTexture(rgba, width, height, index);
    ZD_FREE(rgba);
    return index;
}

int ZDGFX_LoadTexture(const char* name) {
    if (!name) return ZD_ERR_TEXTURE_NOT_FOUND;
    int found = ZD_FindTexture(name);
    if (found >= 0) return found;
    return ZD_ReadTextureFile(name);
}

int ZD_ReadTextureFile(const char* name) {
    if (!name) return ZD_ERR_TEXTURE_NOT_FOUND;
    char path[ZD_MAX_TEXTURE_PATH + 1];
    int index = TexturePath(name, path) ? LoadFile(name, path) : ZD_ERR_TEXTURE_NOT_FOUND;
    if (index == ZD_ERR_TEXTURE_NOT_FOUND && zdSettings.missingTextureFatal)
        ZD_FatalError("Cannot open texture", path);
    return index;
}

int ZDGFX_LoadAlphaTexture(const char* colourName, const char* alphaName) {
    if (!colourName) return ZD_ERR_TEXTURE_NOT_FOUND;
    int found = ZD_FindTexture(colourName);
    if (found >= 0) return found;
    char colourPath[ZD_MAX_TEXTURE_PATH + 1], alphaPath[ZD_MAX_TEXTURE_PATH + 1];
    uint8_t palette[768], alphaPalette[768];
    IDirect3DSurface8* colour = nullptr;
    if (TexturePath(colourName, colourPath))
        colour = ZD_Load8BitImage(colourPath, ZD_TextureFileType(colourPath), palette);
    if (!colour) return ZD_ERR_TEXTURE_NOT_FOUND;
    IDirect3DSurface8* alpha = nullptr;
    if (alphaName && TexturePath(alphaName, alphaPath))
        alpha = ZD_Load8BitImage(alphaPath, ZD_TextureFileType(alphaPath), alphaPalette);
    if (zdSettings.useImagePalette) memcpy(zdTextures.currentPalette, palette, 768);
    return zdDriver.ZDGFX_AddAlphaSurfaceTexture(colourName, colour, alpha);
}

int ZD_FindTexture(const char* name) {
    ZD_TEXTURE_STATE& s = zdTextures;
    if (!name || !s.textureTable || s.textureCapacity == 0) return ZD_ERR_TEXTURE_NOT_FOUND;
    const int index = ZD_FindIndexedName(&s.nameIndex, kTextureNames, name);
    return index >= 0 ? index : ZD_ERR_TEXTURE_NOT_FOUND;
}

bool ZD_RenameTexture(int index, const char* name) {
    ZD_TEXTURE_STATE& s = zdTextures;
    if (!s.textureTable || index < 0 || index >= s.textureCapacity || !s.textureTable[index].name)
        return false;
    char* copy = CopyName(name);
    if (!copy) return false;
    ZD_FREE(s.textureTable[index].name);
    s.textureTable[index].name = copy;
    ZD_IndexNamedSlot(&s.nameIndex, kTextureNames, index);
    return true;
}

int ZD_CheckTextureNames() {
    if (!zdTextures.textureTable) return 0;
    return ZD_CheckNameIndex(&zdTextures.nameIndex, kTextureNames);
}

int ZD_DeleteTexture(const char* name) {
    int index = ZD_FindTexture(name);
    if (index < 0) return index;
    ReleaseSlot(index);
    return ZD_ERR_TEXTURE_DELETED;
}

bool ZD_TextureWithoutImage(int index) {
    const ZD_TEXTURE_STATE& s = zdTextures;
    return s.textureTable && index >= 0 && index < s.textureCapacity &&
           s.textureTable[index].name && !s.textureTable[index].texture;
}

int ZD_LoadTextureKeepingName(const char* name) {
    if (!name) return ZD_ERR_TEXTURE_NOT_FOUND;
    const int index = DriverLoad(name);
    if (index >= 0) return index;
    ZD_LogErrorCode(index, name);
    if (zdSettings.verbose) ZD_Log("Texture %s did not load (%d)", name, index);
    return AddTextureWithoutImage(name);
}

int ZD_AllocateTextureSlot(const char* name) {
    return AllocateSlot(name);
}

void ZD_DeleteTextureIndex(int index) {
    if (zdTextures.textureTable && index >= 0 && index < zdTextures.textureCapacity)
        ReleaseSlot(index);
}

int ZD_TextureFileType(const char* name) {
    char drive[8], folder[256], file[256], extension[256];
    _splitpath(name ? name : "", drive, folder, file, extension);
    for (char* c = extension; *c; c++) *c = (char)toupper((unsigned char)*c);
    static const struct {
        const char* extension;
        int type;
    } kTypes[] = {{".PCX", ZD_IMAGE_PCX}, {".BLK", ZD_IMAGE_BLK}, {".PAK", ZD_IMAGE_PAK},
                  {".LBM", ZD_IMAGE_LBM}, {".IFF", ZD_IMAGE_LBM}, {".BMP", ZD_IMAGE_BMP},
                  {".3DF", ZD_IMAGE_3DF}, {".JPG", ZD_IMAGE_JPG}, {".TGA", ZD_IMAGE_TGA},
                  {".DDS", ZD_IMAGE_DDS}};
    for (const auto& t : kTypes)
        if (strcmp(extension, t.extension) == 0) return t.type;
    return ZD_IMAGE_UNKNOWN;
}

void ZD_SetTextureFormat(int format) {
    zdTextures.textureFormatOption = format;
}

void ZD_SetTextureStage(int stage) {
    zdTextures.textureStageOption = stage;
}

void ZD_SetTextureMultiFlag(int flag) {
    zdTextures.textureMultiOption = flag;
}

IDirect3DSurface8* ZD_Load8BitImage(const char* path, int type, uint8_t* palette) {
    switch (type) {
    case ZD_IMAGE_PCX:
        ZD_ErrorLog(path, "Loading PCX");
        return ZD_LoadPCX(path, palette);
    case ZD_IMAGE_LBM:
        ZD_ErrorLog(path, "Loading LBM");
        return ZD_LoadLBM(path, palette);
    case ZD_IMAGE_BMP:
        ZD_ErrorLog(path, "Loading BMP");
        return ZD_LoadBMP(path, palette);
    default:
        return nullptr;
    }
}
