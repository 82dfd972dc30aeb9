// Texture formats: the choice over device profiles, texel packing, palette widening, level
// counts, the colour-key bleed and the uploads into device textures.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "zdtest/fatal_output.h"
#include "zdtest/texture_fixture.h"

namespace {

using TextureFormatsTest = TextureTest;

// The default profile yields fifteen table entries; entry 0 is R5G6B5 with its 5, 6 and 5 channel
// bits, and the format indices such as formatP8 and formatRGBA8888 point into that table, while
// formatU8V8L8 stays -1 under this profile.
TEST_F(TextureFormatsTest, DefaultProfileRecordsEveryCandidateAndItsChannels) {
    const ZD_TEXTURE_FORMAT_STATE& s = zdTextureFormats;
    ASSERT_EQ(s.textureFormatCount, 15); // the 17 candidates less the two UNKNOWN entries
    EXPECT_EQ(s.textureFormats[0].d3dFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(s.textureFormats[0].redBits, 5);
    EXPECT_EQ(s.textureFormats[0].greenBits, 6);
    EXPECT_EQ(s.textureFormats[0].blueBits, 5);
    EXPECT_EQ(s.textureFormats[s.formatRGBA8888].alphaBits, 8);
    EXPECT_EQ(s.textureFormats[s.formatP8].indexBits, 8);
    EXPECT_EQ(s.textureFormats[s.formatRGB555].d3dFormat, D3DFMT_A1R5G5B5);
    EXPECT_EQ(s.formatU8V8L8, -1);
}

// One choice: option is written to zdTextures.textureFormatOption before the call, result is the
// value ZD_ChooseTextureFormat returns, and chosen and bytes are the format and bytes per texel it
// writes back.
struct ChoiceCase {
    const char* profile;
    std::vector<D3DFORMAT> missing; // formats the profile lacks; {UNKNOWN} means it has none
    int option;
    D3DFORMAT chosen;
    int result;
    int bytes;
};

// Options without a format of their own fall back: on the default profile options 0, 2, 8 and 17
// all give R5G6B5 with result 0. When the requested format is missing the next candidate is taken:
// option 13 without L6V5U5 gives V8U8 (result 15), and without any bump format it drops to P8
// (result 11).
TEST_F(TextureFormatsTest, ChoiceOverDeviceProfiles) {
    const std::vector<D3DFORMAT> noBump = {D3DFMT_V8U8, D3DFMT_L6V5U5, D3DFMT_X8L8V8U8};
    const ChoiceCase cases[] = {
        {"default", {}, 0, D3DFMT_R5G6B5, 0, 2},
        {"default", {}, 2, D3DFMT_R5G6B5, 0, 2},
        {"default", {}, 1, D3DFMT_A4R4G4B4, 4, 2},
        {"default", {}, 10, D3DFMT_A4R4G4B4, 4, 2},
        {"default", {}, 11, D3DFMT_P8, 11, 1}, // P8 is kept although A8P8 comes later
        {"default", {}, 12, D3DFMT_P8, 11, 1},
        {"default", {}, 13, D3DFMT_L6V5U5, 13, 2},
        {"default", {}, 14, D3DFMT_V8U8, 15, 2},
        {"default", {}, 15, D3DFMT_V8U8, 15, 2},
        {"default", {}, 16, D3DFMT_A8R8G8B8, 16, 4},
        {"default", {}, 8, D3DFMT_R5G6B5, 0, 2},
        {"default", {}, 17, D3DFMT_R5G6B5, 0, 2},
        {"no R5G6B5", {D3DFMT_R5G6B5}, 0, D3DFMT_A1R5G5B5, 0, 2},
        {"no P8", {D3DFMT_P8}, 11, D3DFMT_A8P8, 11, 1},
        {"no palettes", {D3DFMT_P8, D3DFMT_A8P8}, 11, D3DFMT_R5G6B5, 0, 2},
        {"no A8R8G8B8", {D3DFMT_A8R8G8B8}, 16, D3DFMT_R5G6B5, 0, 2},
        {"no L6V5U5", {D3DFMT_L6V5U5}, 13, D3DFMT_V8U8, 15, 2},
        {"no bump", noBump, 13, D3DFMT_P8, 11, 1},
        {"no bump", noBump, 14, D3DFMT_P8, 11, 1},
        {"no A4R4G4B4", {D3DFMT_A4R4G4B4}, 4, D3DFMT_P8, 11, 1},
        {"no 16-bit",
         {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_P8, D3DFMT_A8P8},
         0,
         D3DFMT_R3G3B2,
         0,
         1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profile << ", option " << c.option);
        // Each case rebuilds the format table from a fresh profile, so no case depends on the
        // state an earlier case left behind.
        UseFormats(ProfileWithout(c.missing));
        zdTextures.textureFormatOption = c.option;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        int bytes = -1;
        EXPECT_EQ(ZD_ChooseTextureFormat(&format, &bytes), c.result);
        EXPECT_EQ(format, c.chosen);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(zdTextures.textureFormatOption, c.option);
    }
}

// DXT1 never enters the table, so L8 and A8L8 are the only candidates. With no default format
// present, the choice falls to entry 0 and returns 0; an empty table returns -1 and leaves the
// format UNKNOWN.
TEST_F(TextureFormatsTest, OnlyFormatsWithoutADefaultFallToTheFirstEntry) {
    UseFormats(ProfileWithTextures({D3DFMT_DXT1, D3DFMT_A8L8, D3DFMT_L8}));
    ASSERT_EQ(zdTextureFormats.textureFormatCount, 2); // L8 and A8L8, in candidate order
    D3DFORMAT format;
    int bytes;
    EXPECT_EQ(ZD_ChooseTextureFormat(&format, &bytes), 0);
    EXPECT_EQ(format, D3DFMT_L8);
    EXPECT_EQ(bytes, 1);

    UseFormats(ProfileWithTextures({D3DFMT_DXT1}));
    EXPECT_EQ(zdTextureFormats.textureFormatCount, 0);
    EXPECT_EQ(ZD_ChooseTextureFormat(&format, &bytes), -1);
    EXPECT_EQ(format, D3DFMT_UNKNOWN);
}

// Option 8 has no format, so the log records a modified format of -1 and then the fallback to
// entry 0.
TEST_F(TextureFormatsTest, ChoiceIsLogged) {
    zdSettings.verbose = 1;
    zdTextures.textureFormatOption = 8;
    D3DFORMAT format;
    int bytes;
    ZD_ChooseTextureFormat(&format, &bytes);
    // Verbose is reset straight after the call so later tests do not write to the log.
    zdSettings.verbose = 0;
    std::string log = ReadFileText("zd.log");
    EXPECT_NE(log.find("Determine texture format.. current format is 8"), std::string::npos);
    EXPECT_NE(log.find("  Modified format is -1"), std::string::npos);
    EXPECT_NE(log.find("  Unknown texture format.. assuming RGB565"), std::string::npos);
    EXPECT_NE(log.find("  Format Chosen: 0"), std::string::npos);
}

// Colour components given to ZD_PackTexel for a format, with the texel expected back.
struct PackCase {
    D3DFORMAT format;
    int r, g, b, a;
    uint32_t texel;
};

// For R5G6B5, 255, 128, 0 packs as (255 >> 3) << 11 | (128 >> 2) << 5 = 0xF800 | 0x400 = 0xFC00.
// A1R5G5B5 gives 0xFE00 at alpha 255 but 0x7E00 at alpha 127, so only the top bit of alpha
// survives. L8 and V8U8 OR the unshifted bytes: 0x10 | 0x20 | 0x01 = 0x31, and adding alpha 0x80
// gives 0xB1.
TEST_F(TextureFormatsTest, PackingTable) {
    const PackCase cases[] = {
        {D3DFMT_R5G6B5, 255, 128, 0, 255, 0xFC00},
        {D3DFMT_A4R4G4B4, 255, 128, 0, 255, 0xFF80},
        {D3DFMT_A8R8G8B8, 255, 128, 0, 255, 0xFFFF8000},
        {D3DFMT_R8G8B8, 255, 128, 0, 255, 0xFF8000},
        {D3DFMT_A1R5G5B5, 255, 128, 0, 255, 0xFE00},
        {D3DFMT_A1R5G5B5, 255, 128, 0, 127, 0x7E00},
        {D3DFMT_R3G3B2, 255, 128, 0, 255, 0xF0},
        {D3DFMT_A8R3G3B2, 255, 128, 255, 0x80, 0x80F3},
        {D3DFMT_R5G6B5, 8, 4, 8, 0, 0x0821},
        {D3DFMT_L8, 0x10, 0x20, 0x01, 0x00, 0x31},
        {D3DFMT_V8U8, 0x10, 0x20, 0x01, 0x80, 0xB1},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        EXPECT_EQ(ZD_PackTexel(ZD_GetFormatShifts(c.format), c.r, c.g, c.b, c.a), c.texel);
    }
}

TEST_F(TextureFormatsTest, PaletteComponentsWidenTo8Bits) {
    // The expected values match c * 255 / 63 truncated: 32 * 255 / 63 = 129.5 becomes 129, and 1
    // gives 4.
    const int cases[][2] = {{63, 255}, {32, 129}, {1, 4}, {0, 0}};
    for (auto& c : cases) EXPECT_EQ(ZD_WidenPaletteComponent(c[0]), c[1]) << c[0];
}

// With setting -1, the expected counts equal log2 of the smaller side minus 2, capped at 5. So 16
// gives 2, 64x32 gives 3 and 512x8 gives 1, while 256 and 2048 stop at 5. Settings of 1 or less
// give one level, and a positive setting is taken as it stands (3 gives 3) until a side reaches 1.
TEST_F(TextureFormatsTest, LevelCounts) {
    struct {
        int setting, width, height, levels;
    } cases[] = {
        {-1, 256, 256, 5}, {-1, 16, 16, 2},     {-1, 8, 8, 1},    {-1, 512, 8, 1},
        {-1, 64, 32, 3},   {-1, 2048, 2048, 5}, {1, 256, 256, 1}, {0, 256, 256, 1},
        {-5, 64, 64, 1},   {3, 64, 64, 3},      {10, 16, 4, 3}, // a level count the size cannot
                                                                // hold stops at the last 1-texel
                                                                // level
    };
    for (auto& c : cases) {
        zdSettings.mipmapLevels = c.setting;
        EXPECT_EQ(ZD_MipLevelCount(c.width, c.height), c.levels)
            << c.setting << " " << c.width << "x" << c.height;
    }
}

// Converts an 8-bit image into A8R8G8B8 texels with engine format 4.
std::vector<uint32_t> ConvertToArgb(const std::vector<uint8_t>& indices, int width, int height) {
    // The buffer is prefilled with a value that no expected texel holds, so any texel the
    // conversion fails to write breaks the comparison.
    std::vector<uint32_t> texels((size_t)width * height, 0xDEADBEEF);
    // The engine format argument is ARGB_4444 in every call; the colour-key bleed follows
    // zdTextures.textureFormatOption, which the test below switches. The pitch is width * 4 bytes.
    ZD_ConvertSurfacePixels(ZD_TEXFMT_ARGB_4444, D3DFMT_A8R8G8B8, indices.data(),
                            (uint8_t*)texels.data(), width, width * 4, width, height);
    return texels;
}

// Under option ARGB_1555, index 0 texels next to an opaque texel take that texel's colour with
// alpha 0.
TEST_F(TextureFormatsTest, ColourKeyBleedsOpaqueColoursIntoTransparentNeighbours) {
    SetPaletteEntry(zdTextures.currentPalette, 1, 63, 0, 0);
    SetPaletteEntry(zdTextures.currentPalette, 2, 0, 63, 0);
    // Red in the middle row; green on the right edge, which is never a bleed source.
    const std::vector<uint8_t> image = {0, 0, 0, 0, //
                                        0, 1, 0, 2, //
                                        0, 0, 0, 0};
    zdTextures.textureFormatOption = ZD_TEXFMT_ARGB_1555;
    std::vector<uint32_t> keyed = ConvertToArgb(image, 4, 3);
    // R is red with zero alpha. The red at (1, 1) reaches all eight neighbours, diagonals
    // included, while the column beside the green edge texel stays 0.
    const uint32_t R = 0x00FF0000, O = 0;
    const std::vector<uint32_t> expected = {R, R,          R, O,          //
                                            R, 0xFFFF0000, R, 0xFF00FF00, //
                                            R, R,          R, O};
    EXPECT_EQ(keyed, expected);

    // Any other format option, or only two rows: black stays black and transparent.
    zdTextures.textureFormatOption = ZD_TEXFMT_ARGB_4444;
    // Under ARGB_4444 index 0 converts to 0, so no bleed occurs.
    std::vector<uint32_t> plain = ConvertToArgb(image, 4, 3);
    EXPECT_EQ(plain[0], 0u);
    EXPECT_EQ(plain[5], 0xFFFF0000u);
    zdTextures.textureFormatOption = ZD_TEXFMT_ARGB_1555;
    std::vector<uint8_t> twoRows(image.begin(), image.begin() + 8);
    // With the same option but only two rows, the texel above the red one stays 0.
    std::vector<uint32_t> shallow = ConvertToArgb(twoRows, 4, 2);
    EXPECT_EQ(shallow[0], 0u);
    EXPECT_EQ(shallow[5], 0xFFFF0000u);
}

// A uniform 16 x 16 image with no option set becomes R5G6B5 with two levels. Every texel on both
// levels is 0xFC00, the same value the packing table gives for 255, 128, 0.
TEST_F(TextureFormatsTest, ImageUploadFillsEveryLevel) {
    MakeRecords(1);
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 255;
        rgba[i + 1] = 128;
        rgba[i + 2] = 0;
        rgba[i + 3] = 255;
    }
    ZD_UploadImageTexture(rgba.data(), 16, 16, 0);
    IDirect3DTexture8* texture = zdTextures.textureTable[0].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(LevelFormat(texture), D3DFMT_R5G6B5);
    EXPECT_EQ(Texel(texture, 0, 15, 15, 2), 0xFC00u);
    EXPECT_EQ(Texel(texture, 1, 7, 7, 2), 0xFC00u);
}

TEST_F(TextureFormatsTest, BumpRequestForAnImageGivesAU8V8Texture) {
    MakeRecords(1);
    std::vector<uint8_t> rgba(8 * 8 * 4, 0x40);
    // For an image upload, a bump option yields V8U8 rather than the requested X8L8V8U8 format.
    zdTextures.textureFormatOption = ZD_TEXFMT_BUMPMAP_U8V8L8;
    ZD_UploadImageTexture(rgba.data(), 8, 8, 0);
    IDirect3DTexture8* texture = zdTextures.textureTable[0].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(LevelFormat(texture), D3DFMT_V8U8);
    EXPECT_EQ(Texel(texture, 0, 3, 3, 2), 0x40u); // the unshifted bytes ORed together
}

// A P8 texture stores the palette indices on both levels. Its palette goes to the device under the
// record's own index, 2, with the components widened as in PaletteComponentsWidenTo8Bits: 63, 32
// and 1 become 255, 129 and 4.
TEST_F(TextureFormatsTest, SurfaceUploadInP8SetsTheDevicePalette) {
    MakeRecords(3);
    uint8_t palette[768] = {};
    SetPaletteEntry(palette, 7, 63, 32, 1);
    memcpy(zdTextures.currentPalette, palette, 768);
    zdTextures.textureFormatOption = ZD_TEXFMT_P_8;
    IDirect3DSurface8* surface = Surface8(16, 16, std::vector<uint8_t>(256, 7));
    ZD_UploadSurfaceTexture(surface, palette, 2);
    ZD_FreeSurface(surface);
    IDirect3DTexture8* texture = zdTextures.textureTable[2].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(LevelFormat(texture), D3DFMT_P8);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(Texel(texture, 0, 5, 5, 1), 7u);
    EXPECT_EQ(Texel(texture, 1, 7, 7, 1), 7u);
    PALETTEENTRY entries[256];
    ASSERT_EQ(zdEngine.device->GetPaletteEntries(2, entries), D3D_OK);
    EXPECT_EQ(entries[7].peRed, 255);
    EXPECT_EQ(entries[7].peGreen, 129);
    EXPECT_EQ(entries[7].peBlue, 4);
}

// With ARGB_8888, index 3 (63, 63, 63) becomes opaque white 0xFFFFFFFF and index 0 becomes 0. Its
// right neighbour gets no bleed because the option is not ARGB_1555.
TEST_F(TextureFormatsTest, SurfaceUploadPacksThroughThePalette) {
    MakeRecords(1);
    uint8_t palette[768] = {};
    SetPaletteEntry(palette, 3, 63, 63, 63);
    memcpy(zdTextures.currentPalette, palette, 768);
    zdTextures.textureFormatOption = ZD_TEXFMT_ARGB_8888;
    std::vector<uint8_t> pixels(16 * 16, 3);
    pixels[0] = 0;
    IDirect3DSurface8* surface = Surface8(16, 16, pixels);
    ZD_UploadSurfaceTexture(surface, palette, 0);
    ZD_FreeSurface(surface);
    IDirect3DTexture8* texture = zdTextures.textureTable[0].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(LevelFormat(texture), D3DFMT_A8R8G8B8);
    EXPECT_EQ(Texel(texture, 0, 0, 0, 4), 0u);
    EXPECT_EQ(Texel(texture, 0, 1, 0, 4), 0xFFFFFFFFu);
}

// With no bump format on the device, the bump option drops to 0 and the texture is made as R5G6B5.
// Palette red 63 widens to 255 and packs as 0xF800.
TEST_F(TextureFormatsTest, BumpRequestWithoutBumpFormatsBecomesAColourTexture) {
    UseFormats(ProfileWithout({D3DFMT_V8U8, D3DFMT_L6V5U5, D3DFMT_X8L8V8U8}));
    MakeRecords(1);
    SetPaletteEntry(zdTextures.currentPalette, 1, 63, 0, 0);
    zdTextures.textureFormatOption = ZD_TEXFMT_BUMPMAP_U8V8;
    IDirect3DSurface8* surface = Surface8(8, 8, std::vector<uint8_t>(64, 1));
    ZD_UploadSurfaceTexture(surface, zdTextures.currentPalette, 0);
    ZD_FreeSurface(surface);
    EXPECT_EQ(zdTextures.textureFormatOption, 0); // and it stays so for later textures
    ASSERT_NE(zdTextures.textureTable[0].texture, nullptr);
    EXPECT_EQ(LevelFormat(zdTextures.textureTable[0].texture), D3DFMT_R5G6B5);
    EXPECT_EQ(Texel(zdTextures.textureTable[0].texture, 0, 2, 2, 2), 0xF800u);
}

// An alpha upload is made as A4R4G4B4 whatever the option. Alpha 0x80 keeps its top nibble 8 and
// red 255 becomes F, giving 0x8F00; alpha 0 gives 0x0F00.
TEST_F(TextureFormatsTest, AlphaUploadTakesAlphaFromTheSecondSurface) {
    MakeRecords(1);
    SetPaletteEntry(zdTextures.currentPalette, 1, 63, 0, 0);
    zdTextures.textureFormatOption = ZD_TEXFMT_ARGB_8888;
    IDirect3DSurface8* colour = Surface8(16, 16, std::vector<uint8_t>(256, 1));
    std::vector<uint8_t> alphas(256, 0x80);
    alphas[1] = 0;
    IDirect3DSurface8* alpha = Surface8(16, 16, alphas);
    ZD_UploadAlphaSurfaceTexture(colour, alpha, zdTextures.currentPalette, 0);
    ZD_FreeSurface(colour);
    ZD_FreeSurface(alpha);
    EXPECT_EQ(zdTextures.textureFormatOption, ZD_TEXFMT_ARGB_8888); // restored
    IDirect3DTexture8* texture = zdTextures.textureTable[0].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(LevelFormat(texture), D3DFMT_A4R4G4B4);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(Texel(texture, 0, 0, 0, 2), 0x8F00u);
    EXPECT_EQ(Texel(texture, 0, 1, 0, 2), 0x0F00u);
}

// An 8192 x 1 image is refused by the device. The upload then ends the process with exit code 1,
// and the message box text goes to stderr.
TEST_F(TextureFormatsTest, TextureTheDeviceRefusesIsFatal) {
    MakeRecords(1);
    std::vector<uint8_t> rgba(8192 * 4, 0xFF);
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            ZD_UploadImageTexture(rgba.data(), 8192, 1, 0);
            exit(0);
        },
        testing::ExitedWithCode(1), "\\[CreateSurface for texture failed\\] \\[\\]");
}

} // namespace
