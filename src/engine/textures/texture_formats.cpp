// Texture formats, pixel packing and mip-level upload.
#include "engine/textures/texture_formats.h"

#include <cstring>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/images/image_surface.h"
#include "engine/images/mip_reduction.h"
#include "engine/textures/bump_map.h"
#include "engine/textures/texture_table.h"

// Filled by ZD_FindDefaultTextureFormats from what the device accepts, then read by every upload
// through ZD_ChooseTextureFormat; the default-format fields are slots in textureFormats, or -1
// when the device offers none of that kind.
ZD_TEXTURE_FORMAT_STATE zdTextureFormats;

namespace {

// Formats offered to the device, in this order; the two UNKNOWN entries are never accepted.
constexpr D3DFORMAT kCandidateFormats[] = {
    D3DFMT_R5G6B5,  D3DFMT_A1R5G5B5, D3DFMT_R3G3B2, D3DFMT_A8R3G3B2, D3DFMT_A4R4G4B4,
    D3DFMT_UNKNOWN, D3DFMT_UNKNOWN,  D3DFMT_L8,     D3DFMT_A8,       D3DFMT_A4L4,
    D3DFMT_A8L8,    D3DFMT_P8,       D3DFMT_A8P8,   D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8,
    D3DFMT_V8U8,    D3DFMT_A8R8G8B8};

// Indexed by engine format number; position n here and position n of kCandidateFormats name the
// same format (0 is RGB_565 and D3DFMT_R5G6B5, 5 and 6 have no device format).
constexpr const char* kFormatNames[ZD_TEXFMT_COUNT] = {"RGB_565",
                                                       "ARGB_1555",
                                                       "RGB_332",
                                                       "ARGB_8332",
                                                       "ARGB_4444",
                                                       "YIQ_422",
                                                       "AYIQ_8422",
                                                       "INTENSITY_8",
                                                       "ALPHA_8",
                                                       "ALPHA_INTENSITY_44",
                                                       "ALPHA_INTENSITY_88",
                                                       "P_8",
                                                       "AP_88",
                                                       "BUMPMAP_U5V5L6",
                                                       "BUMPMAP_U8V8L8",
                                                       "BUMPMAP_U8V8",
                                                       "ARGB_8888"};

// Channel layout of a device format: width and position of red, green, blue and alpha.
struct ChannelLayout {
    D3DFORMAT format;
    // Bits is the channel's width and At the bit of its lowest bit in the packed texel; a width of
    // 0 means the format has no such channel.
    int redBits, redAt, greenBits, greenAt, blueBits, blueAt, alphaBits, alphaAt;
};
// Only these formats get channel widths in EnumTextureFormat and shifts in ZD_GetFormatShifts; any
// other format packs every channel to 0.
constexpr ChannelLayout kLayouts[] = {
    {D3DFMT_R8G8B8, 8, 16, 8, 8, 8, 0, 0, 0},   {D3DFMT_A8R8G8B8, 8, 16, 8, 8, 8, 0, 8, 24},
    {D3DFMT_R5G6B5, 5, 11, 6, 5, 5, 0, 0, 0},   {D3DFMT_A1R5G5B5, 5, 10, 5, 5, 5, 0, 1, 15},
    {D3DFMT_A4R4G4B4, 4, 8, 4, 4, 4, 0, 4, 12}, {D3DFMT_R3G3B2, 3, 5, 3, 2, 2, 0, 0, 0},
    {D3DFMT_A8R3G3B2, 3, 5, 3, 2, 2, 0, 8, 8}};

// Linear search of the seven layouts; null for luminance, alpha-only, palette and bump formats.
const ChannelLayout* FindLayout(D3DFORMAT format) {
    for (const ChannelLayout& layout : kLayouts)
        if (layout.format == format) return &layout;
    return nullptr;
}

// A channel of `bits` bits at `at`; a missing channel is shifted out entirely.
ZD_CHANNEL_SHIFT ChannelShift(int bits, int at) {
    // A right shift of 16 clears any 8-bit value, so a missing channel adds nothing to the texel.
    if (bits == 0) return {16, 0};
    // Keeps the top `bits` bits of an 8-bit value and moves them into place: 5 bits at 11 gives
    // right 3, left 11, so 255 becomes 31 << 11.
    return {8 - bits, at};
}

// The format of the engine's device as an adapter format for format checks: the back buffer's
// when a mode is set, otherwise the display's.
bool DeviceFormatQuery(IDirect3D8** d3d, D3DDEVICE_CREATION_PARAMETERS* creation,
                       D3DFORMAT* adapterFormat) {
    IDirect3DDevice8* device = zdEngine.device;
    // On success the caller owns *d3d and must Release it; each failure path here releases it
    // before returning false.
    if (!device || FAILED(device->GetDirect3D(d3d))) return false;
    D3DDISPLAYMODE mode;
    if (FAILED(device->GetCreationParameters(creation)) || FAILED(device->GetDisplayMode(&mode))) {
        (*d3d)->Release();
        return false;
    }
    *adapterFormat = zdEngine.backBufferFormat ? (D3DFORMAT)zdEngine.backBufferFormat : mode.Format;
    return true;
}

[[noreturn]] void DeviceFailure(HRESULT result, const char* message) {
    ZD_LOG_D3D(result);
    // ZD_FatalError ends the program, which is what lets callers use the results of the failed
    // call's path without checking.
    ZD_FatalError(message, "");
}

// Loads device palette `index` with the widened palette and makes it current.
void SetDevicePalette(const uint8_t* palette, int index) {
    // The device palette is numbered by the texture's table index, so each palettised texture
    // keeps its own palette.
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; i++) {
        // Palette components are 6-bit (0..63); widening takes 63 to 255.
        entries[i].peRed = (BYTE)ZD_WidenPaletteComponent(palette[i * 3]);
        entries[i].peGreen = (BYTE)ZD_WidenPaletteComponent(palette[i * 3 + 1]);
        entries[i].peBlue = (BYTE)ZD_WidenPaletteComponent(palette[i * 3 + 2]);
        entries[i].peFlags = 0;
    }
    HRESULT result = zdEngine.device->SetPaletteEntries((UINT)index, entries);
    // Failure is fatal; on success the palette also becomes current for whatever draws next.
    if (FAILED(result)) DeviceFailure(result, "Create palette failed while loading surface.");
    zdEngine.device->SetCurrentTexturePalette((UINT)index);
}

ZD_TEXTURE* Record(int index) {
    // Null for an index outside the table or when no table exists, which every upload treats as
    // nothing to do.
    if (!zdTextures.textureTable || index < 0 || index >= zdTextures.textureCapacity)
        return nullptr;
    return &zdTextures.textureTable[index];
}

// Writes one packed texel of `bytes` bytes, low byte first.
void StoreTexel(uint8_t* target, uint32_t texel, int bytes) {
    // Little-endian: a 16-bit texel 0xF800 is written as 0x00 then 0xF8.
    for (int i = 0; i < bytes; i++) target[i] = (uint8_t)(texel >> (8 * i));
}

// Copies palette indices into a palettised level; the alpha of a two-byte texel is opaque.
void CopyIndices(D3DFORMAT d3dFormat, const uint8_t* source, uint8_t* destination, int sourcePitch,
                 int destinationPitch, int width, int height) {
    // A8P8 stores the index in the low byte and 0xFF alpha in the high byte; P8 rows are copied
    // byte for byte.
    int bytes = d3dFormat == D3DFMT_A8P8 ? 2 : 1;
    for (int y = 0; y < height; y++) {
        const uint8_t* in = source + (size_t)y * sourcePitch;
        uint8_t* out = destination + (size_t)y * destinationPitch;
        if (bytes == 1) {
            memcpy(out, in, (size_t)width);
            continue;
        }
        for (int x = 0; x < width; x++) StoreTexel(out + x * 2, in[x] | 0xFF00u, 2);
    }
}

// Red, green, blue and alpha bytes of one work pixel.
struct WorkPixel {
    uint8_t red, green, blue, alpha;
};

// `work` is row-major with a stride of `width`, while the destination rows use the locked level's
// pitch.
void PackWork(D3DFORMAT d3dFormat, const std::vector<WorkPixel>& work, uint8_t* destination,
              int destinationPitch, int width, int height) {
    // Shifts and size are looked up once per level, not per texel.
    ZD_FORMAT_SHIFTS shifts = ZD_GetFormatShifts(d3dFormat);
    int bytes = ZD_FormatBytes(d3dFormat);
    for (int y = 0; y < height; y++) {
        uint8_t* out = destination + (size_t)y * destinationPitch;
        for (int x = 0; x < width; x++) {
            const WorkPixel& p = work[(size_t)y * width + x];
            StoreTexel(out + x * bytes, ZD_PackTexel(shifts, p.red, p.green, p.blue, p.alpha),
                       bytes);
        }
    }
}

// The current palette widened, alpha 255.
void WidenedPalette(WorkPixel colours[256]) {
    // Reads zdTextures.currentPalette, not the palette passed to the upload, so colour conversion
    // uses whatever palette is current.
    const uint8_t* palette = zdTextures.currentPalette;
    for (int i = 0; i < 256; i++)
        colours[i] = {(uint8_t)ZD_WidenPaletteComponent(palette[i * 3]),
                      (uint8_t)ZD_WidenPaletteComponent(palette[i * 3 + 1]),
                      (uint8_t)ZD_WidenPaletteComponent(palette[i * 3 + 2]), 255};
}

} // namespace

const char* ZD_TextureFormatName(int format) {
    // An empty string for any number outside the table's 17 entries.
    return format >= 0 && format < ZD_TEXFMT_COUNT ? kFormatNames[format] : "";
}

void ZD_ResetTextureFormatState() {
    // Zeroing alone would make slot 0 look found; every default slot is set to -1 meaning not
    // found.
    memset(&zdTextureFormats, 0, sizeof zdTextureFormats);
    zdTextureFormats.formatP8 = -1;
    zdTextureFormats.formatRGB565 = -1;
    zdTextureFormats.formatRGB555 = -1;
    zdTextureFormats.formatRGBA4444 = -1;
    zdTextureFormats.formatRGBA8888 = -1;
    zdTextureFormats.formatU5V5L6 = -1;
    zdTextureFormats.formatU8V8L8 = -1;
    zdTextureFormats.formatU8V8 = -1;
}

void EnumTextureFormat(D3DFORMAT format) {
    ZD_TEXTURE_FORMAT_STATE& state = zdTextureFormats;
    // A full table drops the format silently.
    if (state.textureFormatCount >= ZD_MAX_TEXTURE_FORMATS) return;
    IDirect3D8* d3d = nullptr;
    D3DDEVICE_CREATION_PARAMETERS creation;
    D3DFORMAT adapterFormat;
    // Without a device nothing is added, so the format count stays 0 and ZD_ChooseTextureFormat
    // returns -1.
    if (!DeviceFormatQuery(&d3d, &creation, &adapterFormat)) return;
    // Asks whether a plain texture (usage 0) of this format can be made on the device's adapter
    // and type in the current adapter format.
    HRESULT result = d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType,
                                            adapterFormat, 0, D3DRTYPE_TEXTURE, format);
    d3d->Release();
    if (FAILED(result)) return;

    // The entry is written only after the check passed, and counted only at the end, so a refused
    // format leaves no trace.
    ZD_TEXTURE_FORMAT& entry = state.textureFormats[state.textureFormatCount];
    entry = {};
    entry.d3dFormat = format;
    // Palettised formats carry only an index width; their colour widths stay 0, which keeps them
    // out of the colour defaults below.
    if (format == D3DFMT_P8 || format == D3DFMT_A8P8) {
        entry.palettised = 1;
        entry.indexBits = 8;
    } else if (const ChannelLayout* layout = FindLayout(format)) {
        entry.redBits = layout->redBits;
        entry.greenBits = layout->greenBits;
        entry.blueBits = layout->blueBits;
        entry.alphaBits = layout->alphaBits;
    }
    if (zdSettings.verbose) {
        ZD_Log("EnumTextureFormat %i", state.textureFormatCount);
        ZD_Log(" Palette: %i", entry.palettised);
        ZD_Log(" Index BPP: %i", entry.indexBits);
        ZD_Log(" Red BPP: %i", entry.redBits);
        ZD_Log(" Green BPP: %i", entry.greenBits);
        ZD_Log(" Blue BPP: %i", entry.blueBits);
    }
    state.textureFormatCount++;
}

void ZD_FindDefaultTextureFormats() {
    ZD_TEXTURE_FORMAT_STATE& state = zdTextureFormats;
    // Rebuilds the table from scratch, so it can be called again after the device or mode changes.
    state.textureFormatCount = 0;
    for (D3DFORMAT format : kCandidateFormats)
        if (format != D3DFMT_UNKNOWN) EnumTextureFormat(format);

    // Reset so that a format the device stopped accepting is not left pointing at a stale slot.
    state.formatP8 = state.formatRGB565 = state.formatRGB555 = state.formatRGBA4444 = -1;
    state.formatRGBA8888 = state.formatU5V5L6 = state.formatU8V8L8 = state.formatU8V8 = -1;
    bool verbose = zdSettings.verbose != 0;
    if (verbose) ZD_Log("Finding the default texture formats");
    // Later entries overwrite earlier ones of the same kind, so the last accepted candidate of
    // each kind wins.
    for (int i = 0; i < state.textureFormatCount; i++) {
        const ZD_TEXTURE_FORMAT& entry = state.textureFormats[i];
        if (verbose) ZD_Log(" Looking at %i", i);
        if (entry.palettised && entry.indexBits == 8) {
            // A8P8 has two bytes per texel: it serves 8-bit textures only when P8 is missing.
            bool keepP8 = entry.d3dFormat == D3DFMT_A8P8 && state.formatP8 != -1 &&
                          state.textureFormats[state.formatP8].d3dFormat == D3DFMT_P8;
            // P8 comes before A8P8 in the candidate order, so A8P8 becomes the 8-bit slot only
            // when P8 was refused.
            if (!keepP8) {
                state.formatP8 = i;
                if (verbose) ZD_Log(" Found P8 at %i", i);
            }
            continue;
        }
        // Bump formats are recognised by device format because they carry no channel widths.
        if (entry.d3dFormat == D3DFMT_L6V5U5) state.formatU5V5L6 = i;
        if (entry.d3dFormat == D3DFMT_V8U8) state.formatU8V8 = i;
        int r = entry.redBits, g = entry.greenBits, b = entry.blueBits;
        // Only A8R8G8B8 has four 8-bit channels here; R8G8B8 is not a candidate.
        if (r == 8 && g == 8 && b == 8 && entry.alphaBits == 8) {
            state.formatRGBA8888 = i;
            if (verbose) ZD_Log(" Found RGBA8888 at %i", i);
        } else if (r == 5 && g == 6 && b == 5) {
            state.formatRGB565 = i;
            if (verbose) ZD_Log(" Found RGB565 at %i", i);
        } else if (r == 5 && g == 5 && b == 5) {
            state.formatRGB555 = i;
            if (verbose) ZD_Log(" Found RGB555 at %i", i);
        } else if (r == 4 && g == 4 && b == 4) {
            state.formatRGBA4444 = i;
            if (verbose) ZD_Log(" Found RGBA4444 at %i", i);
        }
    }
    // With no R5G6B5 the 16-bit colour slot falls back to A1R5G5B5, which may itself be -1.
    if (state.formatRGB565 == -1) state.formatRGB565 = state.formatRGB555;
}

// Maps the format load option to an engine format the device has, writes its device format and a
// texel size, and returns the engine format used, or -1 when the device accepted no format at all.
int ZD_ChooseTextureFormat(D3DFORMAT* format, int* bytesPerTexel) {
    const ZD_TEXTURE_FORMAT_STATE& state = zdTextureFormats;
    bool verbose = zdSettings.verbose != 0;
    int option = zdTextures.textureFormatOption;
    if (verbose) ZD_Log("Determine texture format.. current format is %i", option);

    int modified;
    // Options collapse to a few kinds: 0, 2, 5 and 7 to opaque 16-bit (0); 1, 3, 4, 6, 9 and 10 to
    // 4444 (4); both palette options to 11; bump and 8888 options stay as they are.
    switch (option) {
    case 0:
    case 2:
    case 5:
    case 7:
        modified = 0;
        break;
    case 1:
    case 3:
    case 4:
    case 6:
    case 9:
    case 10:
        modified = 4;
        break;
    case 11:
    case 12:
        modified = 11;
        break;
    case 13:
    case 14:
    case 15:
    case 16:
        modified = option;
        break;
    default:
        modified = -1;
        break;
    }
    if (verbose) ZD_Log("  Modified format is %i", modified);
    // Each kind the device lacks falls to another: palette and 8888 to 0, the two richer bump
    // formats to U8V8 (15).
    if (modified == 11 && state.formatP8 == -1) modified = 0;
    if (modified == 16 && state.formatRGBA8888 == -1) modified = 0;
    if (modified == 14 && state.formatU8V8L8 == -1) modified = 15;
    if (modified == 13 && state.formatU5V5L6 == -1) modified = 15;
    if (modified == -1) {
        if (verbose) ZD_Log("  Unknown texture format.. assuming RGB565");
        modified = 0;
    }

    // `bytes` is the texel size reported to the caller; the uploads read it but size texels
    // through ZD_FormatBytes.
    int slot = -1, bytes = 1;
    switch (modified) {
    case 0:
        slot = state.formatRGB565;
        bytes = 2;
        break;
    case 4:
        slot = state.formatRGBA4444;
        bytes = 2;
        break;
    case 11:
        slot = state.formatP8;
        bytes = 1;
        break;
    case 13:
        slot = state.formatU5V5L6;
        bytes = 2;
        break;
    case 14:
        slot = state.formatU8V8L8;
        bytes = 3;
        break;
    case 15:
        slot = state.formatU8V8;
        bytes = 2;
        break;
    case 16:
        slot = state.formatRGBA8888;
        bytes = 4;
        break;
    }
    // A slot still -1 (for example 0 when neither 565 nor 555 exists, or 15 without U8V8) falls to
    // 8-bit palette, then to whatever entry 0 is.
    if (slot == -1) {
        if (verbose) ZD_Log("  Still unknown texture format.. assuming 8 bit");
        slot = state.formatP8;
        bytes = 1;
        modified = 11;
        if (slot == -1) {
            if (verbose) ZD_Log("  Still unknown texture format.. assuming first format");
            modified = 0;
            // An empty format table is the only case that returns -1.
            if (state.textureFormatCount == 0) {
                *format = D3DFMT_UNKNOWN;
                *bytesPerTexel = 0;
                return -1;
            }
            slot = 0;
            // The texel size of whatever format the first entry is.
            bytes = ZD_FormatBytes(state.textureFormats[0].d3dFormat);
        }
    }
    if (verbose) ZD_Log("  Format Chosen: %i", slot);
    *format = state.textureFormats[slot].d3dFormat;
    *bytesPerTexel = bytes;
    // Example: option 12 on a device with no P8 becomes 0, and with R5G6B5 accepted returns 0 with
    // D3DFMT_R5G6B5 and 2 bytes.
    return modified;
}

// Formats without a layout get all-zero shifts, which keep each channel's low 8 bits at bit 0 and
// OR them together.
ZD_FORMAT_SHIFTS ZD_GetFormatShifts(D3DFORMAT format) {
    if (const ChannelLayout* l = FindLayout(format))
        return {ChannelShift(l->redBits, l->redAt), ChannelShift(l->greenBits, l->greenAt),
                ChannelShift(l->blueBits, l->blueAt), ChannelShift(l->alphaBits, l->alphaAt)};
    return {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
}

// Example for R5G6B5: red 255, green 128, blue 0 gives (255 >> 3) << 11 | (128 >> 2) << 5 = 0xF800
// | 0x400 = 0xFC00.
uint32_t ZD_PackTexel(const ZD_FORMAT_SHIFTS& s, int red, int green, int blue, int alpha) {
    auto channel = [](int value, ZD_CHANNEL_SHIFT shift) {
        return ((uint32_t)(value & 0xFF) >> shift.right) << shift.left;
    };
    return channel(red, s.red) | channel(green, s.green) | channel(blue, s.blue) |
           channel(alpha, s.alpha);
}

// Bytes per texel of a device format; 0 for formats not listed, which makes packing write nothing.
int ZD_FormatBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
    case D3DFMT_P8:
        return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_A8P8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
        return 2;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8L8V8U8:
        return 4;
    default:
        return 0;
    }
}

// Integer scaling truncates: 32 gives 8160 / 63 = 129; the clamp keeps out-of-range inputs in
// 0..255.
int ZD_WidenPaletteComponent(int component) {
    int value = component * 255 / 63;
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// Managed textures are kept by the runtime across device resets; a missing device or a failed
// creation is fatal, so the result is never null.
IDirect3DTexture8* ZD_CreateManagedTexture(int width, int height, int levels, D3DFORMAT format) {
    IDirect3DTexture8* texture = nullptr;
    HRESULT result = zdEngine.device
                         ? zdEngine.device->CreateTexture((UINT)width, (UINT)height, (UINT)levels,
                                                          0, format, D3DPOOL_MANAGED, &texture)
                         : D3DERR_INVALIDCALL;
    if (FAILED(result)) DeviceFailure(result, "CreateSurface for texture failed");
    return texture;
}

// Locks the whole level with no flags; failure is fatal. The caller must UnlockRect the same
// level.
uint8_t* ZD_LockTextureLevel(IDirect3DTexture8* texture, int level, int* pitch) {
    D3DLOCKED_RECT locked;
    HRESULT result = texture->LockRect((UINT)level, &locked, nullptr, 0);
    if (FAILED(result)) DeviceFailure(result, "Lock failed while loading surface.");
    *pitch = locked.Pitch;
    return (uint8_t*)locked.pBits;
}

// With mipmapLevels -1 levels are added while both sides stay above 8, up to 5: 256 x 64 halves to
// 128 x 32, 64 x 16, 32 x 8 and stops at 4 levels.
int ZD_MipLevelCount(int width, int height) {
    int levels = 1;
    if (zdSettings.mipmapLevels == -1) {
        int w = width, h = height;
        while (w > 8 && h > 8 && levels < 5) {
            w /= 2;
            h /= 2;
            levels++;
        }
        if (zdSettings.verbose)
            ZD_Log("Mipmaps: %i  from width %i height %i", levels, width, height);
        return levels;
    }
    // A fixed setting below 1 means one level; example: 5 levels asked for an 8 x 2 image drops to
    // 2, the last count whose smallest level is still 1 texel high.
    levels = zdSettings.mipmapLevels < 1 ? 1 : zdSettings.mipmapLevels;
    // No level may shrink to nothing.
    while (levels > 1 && ((width >> (levels - 1)) < 1 || (height >> (levels - 1)) < 1)) levels--;
    return levels;
}

void ZD_ConvertSurfacePixels(int format, D3DFORMAT d3dFormat, const uint8_t* source,
                             uint8_t* destination, int sourcePitch, int destinationPitch, int width,
                             int height) {
    // Palettised textures take the indices as they are; the palette goes to the device separately.
    if (format == ZD_TEXFMT_P_8) {
        CopyIndices(d3dFormat, source, destination, sourcePitch, destinationPitch, width, height);
        return;
    }
    WorkPixel colours[256];
    WidenedPalette(colours);
    std::vector<WorkPixel> work((size_t)width * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            WorkPixel p = colours[source[(size_t)y * sourcePitch + x]];
            // A texel whose widened colour is black becomes fully transparent, every other one
            // opaque: black is the colour key.
            p.alpha = (p.red + p.green + p.blue) != 0 ? 255 : 0;
            work[(size_t)y * width + x] = p;
        }
    // Colour-key bleed: transparent texels take the colour of an opaque neighbour, so that
    // filtering does not darken the edges.
    if (zdTextures.textureFormatOption == ZD_TEXFMT_ARGB_1555 && height >= 3) {
        for (int y = 1; y < height - 1; y++)
            for (int x = 1; x < width - 1; x++) {
                // Index 0 is skipped as a centre; each other texel copies its colour, not its
                // alpha, into neighbours of index 0, and a later centre overwrites an earlier
                // one's colour.
                if (source[(size_t)y * sourcePitch + x] == 0) continue;
                WorkPixel colour = work[(size_t)y * width + x];
                for (int ny = y - 1; ny <= y + 1; ny++)
                    for (int nx = x - 1; nx <= x + 1; nx++) {
                        if (source[(size_t)ny * sourcePitch + nx] != 0) continue;
                        WorkPixel& n = work[(size_t)ny * width + nx];
                        n.red = colour.red;
                        n.green = colour.green;
                        n.blue = colour.blue;
                    }
            }
    }
    PackWork(d3dFormat, work, destination, destinationPitch, width, height);
}

void ZD_ConvertAlphaSurfacePixels(int format, D3DFORMAT d3dFormat, const uint8_t* colour,
                                  const uint8_t* alpha, uint8_t* destination, int sourcePitch,
                                  int destinationPitch, int width, int height) {
    // Palettised textures ignore the alpha image entirely.
    if (format == ZD_TEXFMT_P_8) {
        CopyIndices(d3dFormat, colour, destination, sourcePitch, destinationPitch, width, height);
        return;
    }
    WorkPixel colours[256];
    WidenedPalette(colours);
    std::vector<WorkPixel> work((size_t)width * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            size_t at = (size_t)y * sourcePitch + x;
            WorkPixel p = colours[colour[at]];
            // The alpha image's raw byte is the alpha, not a palette lookup; both images are read
            // with the colour image's pitch.
            p.alpha = alpha[at];
            work[(size_t)y * width + x] = p;
        }
    PackWork(d3dFormat, work, destination, destinationPitch, width, height);
}

void ZD_ConvertImagePixels(int format, D3DFORMAT d3dFormat, const uint8_t* rgba,
                           uint8_t* destination, int width, int destinationPitch, int height) {
    // An RGBA image in a palettised texture stays unfilled.
    if (format == ZD_TEXFMT_P_8) return;
    ZD_FORMAT_SHIFTS shifts = ZD_GetFormatShifts(d3dFormat);
    int bytes = ZD_FormatBytes(d3dFormat);
    for (int y = 0; y < height; y++) {
        uint8_t* out = destination + (size_t)y * destinationPitch;
        const uint8_t* in = rgba + (size_t)y * width * 4;
        for (int x = 0; x < width; x++, in += 4)
            StoreTexel(out + x * bytes, ZD_PackTexel(shifts, in[0], in[1], in[2], in[3]), bytes);
    }
}

// Builds a mipmapped texture from an 8-bit surface into record `index`; nothing happens for a bad
// index or a null surface.
void ZD_UploadSurfaceTexture(IDirect3DSurface8* surface, const uint8_t* palette, int index) {
    ZD_TEXTURE* record = Record(index);
    if (!record || !surface) return;
    int option = zdTextures.textureFormatOption;
    // Bump options go to InitBump only when the device has the matching slot; InitBump stores the
    // texture in the record itself as well.
    if (option >= ZD_TEXFMT_BUMPMAP_U5V5L6 && option <= ZD_TEXFMT_BUMPMAP_U8V8) {
        const ZD_TEXTURE_FORMAT_STATE& s = zdTextureFormats;
        int slot = option == ZD_TEXFMT_BUMPMAP_U5V5L6   ? s.formatU5V5L6
                   : option == ZD_TEXFMT_BUMPMAP_U8V8L8 ? s.formatU8V8L8
                                                        : s.formatU8V8;
        if (slot != -1) {
            record->texture = InitBump(option, surface, index, palette);
            return;
        }
        // No bump format on this device: this and later textures become colour textures.
        zdTextures.textureFormatOption = ZD_TEXFMT_RGB_565;
    }
    D3DFORMAT d3dFormat;
    int bytes;
    int format = ZD_ChooseTextureFormat(&d3dFormat, &bytes);
    // A device with no accepted formats leaves the record's texture as it was.
    if (format < 0) return;
    int width = ZD_SurfaceWidth(surface), height = ZD_SurfaceHeight(surface);
    int levels = ZD_MipLevelCount(width, height);
    IDirect3DTexture8* texture = ZD_CreateManagedTexture(width, height, levels, d3dFormat);
    // The palette passed in, not the current one, is loaded into device palette `index` before the
    // levels are filled.
    if (format == ZD_TEXFMT_P_8) SetDevicePalette(palette, index);
    for (int i = 0; i < levels; i++) {
        // Level 0 is the surface itself; each deeper level is a reduced copy that is freed after
        // use, while the caller's surface is never freed here.
        IDirect3DSurface8* level =
            i == 0 ? surface : ZD_ReduceSurface8(surface, i, ZD_REDUCE_AVERAGE, palette);
        // A failed reduction stops filling; the remaining levels of the created texture stay
        // unfilled.
        if (!level) break;
        int texturePitch, surfacePitch;
        uint8_t* target = ZD_LockTextureLevel(texture, i, &texturePitch);
        const uint8_t* source = (const uint8_t*)ZD_LockSurface(level, &surfacePitch);
        // Level i is width >> i by height >> i, matching the sizes ZD_MipLevelCount kept above
        // zero.
        ZD_ConvertSurfacePixels(format, d3dFormat, source, target, surfacePitch, texturePitch,
                                width >> i, height >> i);
        ZD_UnlockSurface(level);
        texture->UnlockRect((UINT)i);
        if (level != surface) ZD_FreeSurface(level);
    }
    record->texture = texture;
}

void ZD_UploadAlphaSurfaceTexture(IDirect3DSurface8* colour, IDirect3DSurface8* alpha,
                                  const uint8_t* palette, int index) {
    ZD_TEXTURE* record = Record(index);
    if (!record || !colour || !alpha) return;
    int width = ZD_SurfaceWidth(colour), height = ZD_SurfaceHeight(colour);
    // Both images must cover the texture.
    if (ZD_SurfaceWidth(alpha) < width || ZD_SurfaceHeight(alpha) < height) return;
    int option = zdTextures.textureFormatOption;
    // The option is forced to ARGB_4444 (kind 4) so the texture gets an alpha channel, and
    // restored right after the choice so later loads keep the caller's option.
    zdTextures.textureFormatOption = ZD_TEXFMT_ARGB_4444;
    D3DFORMAT d3dFormat;
    int bytes;
    int format = ZD_ChooseTextureFormat(&d3dFormat, &bytes);
    zdTextures.textureFormatOption = option;
    if (format < 0) return;
    int levels = ZD_MipLevelCount(width, height);
    IDirect3DTexture8* texture = ZD_CreateManagedTexture(width, height, levels, d3dFormat);
    if (format == ZD_TEXFMT_P_8) SetDevicePalette(palette, index);
    for (int i = 0; i < levels; i++) {
        IDirect3DSurface8* colourLevel =
            i == 0 ? colour : ZD_ReduceSurface8(colour, i, ZD_REDUCE_AVERAGE, palette);
        IDirect3DSurface8* alphaLevel =
            i == 0 ? alpha : ZD_ReduceSurface8(alpha, i, ZD_REDUCE_AVERAGE, palette);
        // A level whose reduction failed is skipped and left unfilled, but the loop goes on to
        // deeper levels.
        if (colourLevel && alphaLevel) {
            int texturePitch, colourPitch, alphaPitch;
            uint8_t* target = ZD_LockTextureLevel(texture, i, &texturePitch);
            const uint8_t* colourBits = (const uint8_t*)ZD_LockSurface(colourLevel, &colourPitch);
            const uint8_t* alphaBits = (const uint8_t*)ZD_LockSurface(alphaLevel, &alphaPitch);
            // Surfaces of one size and format share their pitch.
            if (alphaPitch == colourPitch)
                ZD_ConvertAlphaSurfacePixels(format, d3dFormat, colourBits, alphaBits, target,
                                             colourPitch, texturePitch, width >> i, height >> i);
            ZD_UnlockSurface(alphaLevel);
            ZD_UnlockSurface(colourLevel);
            texture->UnlockRect((UINT)i);
        }
        // Only reduced copies are freed; the two surfaces passed in stay the caller's.
        if (colourLevel != colour) ZD_FreeSurface(colourLevel);
        if (alphaLevel != alpha) ZD_FreeSurface(alphaLevel);
    }
    record->texture = texture;
}

void ZD_UploadImageTexture(const uint8_t* rgba, int width, int height, int index) {
    ZD_TEXTURE* record = Record(index);
    // A bad index, a null image or a non-positive size leaves the record untouched.
    if (!record || !rgba || width <= 0 || height <= 0) return;
    D3DFORMAT d3dFormat;
    int bytes;
    int format = ZD_ChooseTextureFormat(&d3dFormat, &bytes);
    if (format < 0) return;
    int levels = ZD_MipLevelCount(width, height);
    IDirect3DTexture8* texture = ZD_CreateManagedTexture(width, height, levels, d3dFormat);
    for (int i = 0; i < levels; i++) {
        // Level 0 reads the caller's pixels directly; deeper levels are reduced copies from the
        // full image.
        uint8_t* reduced =
            i == 0 ? nullptr : ZD_ReduceImageRGBA(rgba, width, height, i, ZD_REDUCE_AVERAGE);
        if (i > 0 && !reduced) break;
        int pitch;
        uint8_t* target = ZD_LockTextureLevel(texture, i, &pitch);
        ZD_ConvertImagePixels(format, d3dFormat, i == 0 ? rgba : reduced, target, width >> i, pitch,
                              height >> i);
        texture->UnlockRect((UINT)i);
        // Reduced buffers come from the engine allocator and are freed with ZD_FREE once their
        // level is written.
        if (reduced) ZD_FREE(reduced);
    }
    record->texture = texture;
}
