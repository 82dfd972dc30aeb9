// DDS files into managed device textures.
#include "engine/images/dds_reader.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/images/image_decoding.h"
#include "platform/d3d8/formats.h"

namespace {

// The size the description must declare at offset 4; any other value refuses the file.
constexpr uint32_t kDescriptionSize = 124;
// Pixel-format flags of the description.
constexpr uint32_t kRgbWithAlpha = 0x41;
constexpr uint32_t kRgbWithoutAlpha = 0x40;

// Offsets in the file (after the 4-byte magic the description starts at 4).
constexpr int kHeightAt = 12, kWidthAt = 16, kMipCountAt = 28, kFormatFlagsAt = 80, kFourCCAt = 84,
              kBitCountAt = 88, kGreenMaskAt = 96, kAlphaMaskAt = 104;

// The DXT formats store 4 x 4 blocks, so their levels are counted in rows of blocks.
bool Compressed(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
           format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

// Bytes of one 4 x 4 block (compressed) or one texel.
int UnitBytes(D3DFORMAT format) {
    // The default of 16 covers DXT2 to DXT5; DXT1 blocks take 8 bytes.
    switch (format) {
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_A8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R5G6B5:
        return 2;
    default:
        return 16;
    }
}

// The format the pixel-format fields give, or D3DFMT_UNKNOWN.
D3DFORMAT DdsFormat(const uint8_t* header) {
    // A DXT format's value is its four-character code, so the little-endian word matches it
    // directly; a known code wins over the RGB fields.
    uint32_t fourCC = ZD_GetU32LE(header + kFourCCAt);
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5})
        if (fourCC == (uint32_t)format) return format;
    uint32_t flags = ZD_GetU32LE(header + kFormatFlagsAt), bits = ZD_GetU32LE(header + kBitCountAt);
    uint32_t green = ZD_GetU32LE(header + kGreenMaskAt), alpha = ZD_GetU32LE(header + kAlphaMaskAt);
    // Only the bit count and the alpha or green mask are checked; for example a 32-bit file whose
    // alpha mask is not 0xFF000000 gets no format.
    if (flags == kRgbWithAlpha) {
        if (bits == 32 && alpha == 0xFF000000u) return D3DFMT_A8R8G8B8;
        if (bits == 16 && alpha == 0x8000) return D3DFMT_A1R5G5B5;
        if (bits == 16 && alpha == 0xF000) return D3DFMT_A4R4G4B4;
    } else if (flags == kRgbWithoutAlpha) {
        if (bits == 24) return D3DFMT_R8G8B8;
        if (bits == 16 && green == 0x07E0) return D3DFMT_R5G6B5;
    }
    return D3DFMT_UNKNOWN;
}

// Rows of one level as stored (rows of blocks for compressed formats) and the bytes of each.
void LevelRows(const ZD_DDS_IMAGE* image, int level, long long* rows, long long* rowBytes) {
    // Each level halves the sides, down to 1. For DXT1 at 256 x 64, level 7 gives 2 x 1 texels,
    // rounded up to 1 x 1 block: 1 row of 8 bytes.
    long long width = image->width >> level, height = image->height >> level;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (Compressed(image->format)) {
        width = (width + 3) / 4;
        height = (height + 3) / 4;
    }
    *rows = height;
    *rowBytes = width * UnitBytes(image->format);
}

// True when the engine's device takes the image as a managed texture: the format on this
// adapter, the size limits, and the power-of-two and square rules.
bool DeviceTakes(const ZD_DDS_IMAGE* image) {
    IDirect3DDevice8* device = zdEngine.device;
    if (!device) return false;
    IDirect3D8* d3d = nullptr;
    D3DDEVICE_CREATION_PARAMETERS creation;
    D3DDISPLAYMODE mode;
    D3DCAPS8 caps;
    // The interface from GetDirect3D holds a reference, released below whatever the other queries
    // return.
    if (FAILED(device->GetDirect3D(&d3d))) return false;
    bool takes = SUCCEEDED(device->GetCreationParameters(&creation)) &&
                 SUCCEEDED(device->GetDisplayMode(&mode)) &&
                 SUCCEEDED(device->GetDeviceCaps(&caps)) &&
                 SUCCEEDED(d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType,
                                                  mode.Format, 0, D3DRTYPE_TEXTURE, image->format));
    d3d->Release();
    if (!takes) return false;
    UINT width = (UINT)image->width, height = (UINT)image->height;
    if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight) return false;
    bool pow2 = (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
    // A side that is not a power of two (48 & 47 = 32, not 0) is refused only when the device
    // needs powers of two and lacks the conditional exception.
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
        !(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && !pow2)
        return false;
    return !(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) || width == height;
}

// Copies each level's rows from the file into the texture at the level's pitch.
bool FillLevels(ZD_MEMFILE* file, const ZD_DDS_IMAGE* image, IDirect3DTexture8* texture) {
    for (int level = 0; level < image->levels; ++level) {
        long long rows = 0, rowBytes = 0;
        LevelRows(image, level, &rows, &rowBytes);
        D3DLOCKED_RECT locked;
        HRESULT result = texture->LockRect((UINT)level, &locked, nullptr, 0);
        if (FAILED(result)) {
            ZD_LOG_D3D(result);
            return false;
        }
        // Rows are copied one at a time because the locked pitch can be wider than a stored row; a
        // narrower pitch fails the level.
        bool read = locked.Pitch >= rowBytes;
        for (long long y = 0; read && y < rows; ++y) {
            uint8_t* row = (uint8_t*)locked.pBits + y * locked.Pitch;
            read = ZD_MemFileRead(row, (int32_t)rowBytes, 1, file) == rowBytes;
        }
        // Unlocking comes before the failure return so no level stays locked on the released
        // texture.
        texture->UnlockRect((UINT)level);
        if (!read) return false;
    }
    return true;
}

} // namespace

bool ZD_ReadDDSHeader(ZD_MEMFILE* file, ZD_DDS_IMAGE* image) {
    uint8_t header[ZD_DDS_HEADER_SIZE];
    if (!file || !image ||
        ZD_MemFileRead(header, sizeof(header), 1, file) != (int32_t)sizeof(header) ||
        memcmp(header, "DDS ", 4) != 0 || ZD_GetU32LE(header + 4) != kDescriptionSize)
        return false;
    // The sides are read unsigned into 64 bits, so a huge stored value reaches the sides check as
    // large, not negative.
    long long width = ZD_GetU32LE(header + kWidthAt), height = ZD_GetU32LE(header + kHeightAt);
    long long levels = ZD_GetU32LE(header + kMipCountAt);
    if (levels == 0) levels = 1;
    if (!ZD_ImageSidesValid(width, height) || levels > ZdFullMipChain((UINT)width, (UINT)height))
        return false;
    image->width = (int32_t)width;
    image->height = (int32_t)height;
    image->levels = (int32_t)levels;
    // The sides and level count are stored before the format is known, so a file refused for its
    // format still reports its size.
    image->format = DdsFormat(header);
    if (image->format == D3DFMT_UNKNOWN) return false;
    long long total = 0;
    // All levels' data must be in the file before a texture is made.
    for (int level = 0; level < image->levels; ++level) total += ZD_DDSLevelSize(image, level);
    return total <= ZD_MemFileRemaining(file);
}

long long ZD_DDSLevelSize(const ZD_DDS_IMAGE* image, int level) {
    long long rows = 0, rowBytes = 0;
    LevelRows(image, level, &rows, &rowBytes);
    return rows * rowBytes;
}

IDirect3DTexture8* ZD_DecodeDDS(ZD_MEMFILE* file, int* width, int* height) {
    ZD_DDS_IMAGE image = {};
    bool valid = ZD_ReadDDSHeader(file, &image);
    // The zeroed image has width 0 unless the header got as far as storing its sides.
    if (image.width > 0) {
        if (width) *width = image.width;
        if (height) *height = image.height;
    }
    // Checking the device first turns an unsupported format or size into a null result rather than
    // the fatal creation error.
    if (!valid || !DeviceTakes(&image)) return nullptr;
    IDirect3DTexture8* texture = nullptr;
    HRESULT result =
        zdEngine.device->CreateTexture((UINT)image.width, (UINT)image.height, (UINT)image.levels, 0,
                                       image.format, D3DPOOL_MANAGED, &texture);
    if (FAILED(result)) {
        ZD_LOG_D3D(result);
        ZD_FatalError("CreateSurface for texture failed", " ");
    }
    // The level data is read from where the header ended.
    if (!FillLevels(file, &image, texture)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

// The memory file is closed whether or not a texture was made.
IDirect3DTexture8* ZD_LoadDDS(const char* name, int* width, int* height) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) return nullptr;
    IDirect3DTexture8* texture = ZD_DecodeDDS(file, width, height);
    ZD_MemFileClose(file);
    return texture;
}
