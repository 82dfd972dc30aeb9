// DDS reader: every format with its levels into managed textures, damaged or unknown headers
// refused, and images the device cannot take refused instead of ending the program.
#include <gtest/gtest.h>

#include "engine/files/library_handlers.h"
#include "engine/images/dds_reader.h"
#include "zdtest/image_device_fixture.h"

namespace {

class DdsReaderTest : public ImageDeviceTest {
  protected:
    // Hands the bytes to ZD_DecodeDDS through DecodeBytes and casts the returned pointer back to a
    // texture; width and height receive the size the header gives.
    IDirect3DTexture8* Decode(const ImageBytes& bytes, int* width, int* height) {
        return (IDirect3DTexture8*)DecodeBytes(
            bytes, [&](ZD_MEMFILE* f) { return (uint8_t*)ZD_DecodeDDS(f, width, height); });
    }
};

// count bytes 1, 2, 3, ... from start.
ImageBytes Counting(size_t count, int start) {
    ImageBytes bytes(count);
    // The cast wraps past 255, so Counting(60, 201) holds 201..255 and then 0..4.
    for (size_t i = 0; i < count; ++i) bytes[i] = (uint8_t)(start + i);
    return bytes;
}

// The bytes of one texture level as the file stores them (rows without the level's padding).
ImageBytes LevelBytes(IDirect3DTexture8* texture, int level, size_t rows, size_t rowBytes) {
    // Rows of the locked level lie locked.Pitch bytes apart, and the pitch can exceed rowBytes;
    // only rowBytes of each row are kept, so the result compares with the packed bytes the file
    // held.
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    ImageBytes bytes;
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = (const uint8_t*)locked.pBits + y * locked.Pitch;
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    texture->UnlockRect(level);
    return bytes;
}

// Passes 0 for the builder's third and fifth masks, so the cases below differ only in flags, bit
// count, green mask and alpha mask.
DdsBuilder Rgb(int width, int height, int mips, uint32_t flags, int bits, uint32_t green,
               uint32_t alpha) {
    return DdsBuilder(width, height, mips).Rgb(flags, bits, 0, green, 0, alpha);
}

TEST_F(DdsReaderTest, EveryFormatLoadsWithAllItsLevels) {
    // Layout of one stored level: for DXT formats a row is a row of 4 x 4 blocks, 8 bytes a block
    // for DXT1 and 16 for DXT2 to DXT5. DXT1 8 x 8 is 2 block rows of 2 blocks, 16 bytes each, and
    // every smaller level fits in one 8-byte block; DXT5 8 x 4 is one row of 2 blocks, 32 bytes,
    // then 16.
    struct Level {
        size_t rows, rowBytes;
    };
    struct Case {
        const char* what;
        DdsBuilder header;
        D3DFORMAT format;
        int width, height;
        std::vector<Level> levels;
    } cases[] = {
        {"DXT1, 8 x 8, 4 levels",
         DdsBuilder(8, 8, 4).FourCC("DXT1"),
         D3DFMT_DXT1,
         8,
         8,
         {{2, 16}, {1, 8}, {1, 8}, {1, 8}}},
        {"DXT2, one level", DdsBuilder(4, 4, 1).FourCC("DXT2"), D3DFMT_DXT2, 4, 4, {{1, 16}}},
        {"DXT3, mip count 0 is one level",
         DdsBuilder(4, 4, 0).FourCC("DXT3"),
         D3DFMT_DXT3,
         4,
         4,
         {{1, 16}}},
        {"DXT4", DdsBuilder(8, 4, 1).FourCC("DXT4"), D3DFMT_DXT4, 8, 4, {{1, 32}}},
        {"DXT5, 8 x 4, 2 levels",
         DdsBuilder(8, 4, 2).FourCC("DXT5"),
         D3DFMT_DXT5,
         8,
         4,
         {{1, 32}, {1, 16}}},
        {"A8R8G8B8, 4 x 2, 2 levels",
         Rgb(4, 2, 2, 0x41, 32, 0xFF00, 0xFF000000u),
         D3DFMT_A8R8G8B8,
         4,
         2,
         {{2, 16}, {1, 8}}},
        {"A1R5G5B5", Rgb(2, 2, 1, 0x41, 16, 0x03E0, 0x8000), D3DFMT_A1R5G5B5, 2, 2, {{2, 4}}},
        {"A4R4G4B4", Rgb(2, 2, 1, 0x41, 16, 0x00F0, 0xF000), D3DFMT_A4R4G4B4, 2, 2, {{2, 4}}},
        {"R8G8B8, 3 x 1", Rgb(3, 1, 1, 0x40, 24, 0xFF00, 0), D3DFMT_R8G8B8, 3, 1, {{1, 9}}},
        {"R5G6B5, 2 levels",
         Rgb(2, 2, 2, 0x40, 16, 0x07E0, 0),
         D3DFMT_R5G6B5,
         2,
         2,
         {{2, 4}, {1, 2}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ImageBytes> data;
        // Each level's data starts 50 further on, so level 0 of the DXT1 case holds 1..32 and
        // level 1 holds 51..58; a reader that put bytes into the wrong level would fail the
        // comparison below.
        int start = 1;
        for (const Level& level : c.levels) {
            data.push_back(Counting(level.rows * level.rowBytes, start));
            // Adds this level's data to the file being built, in level order after the header.
            c.header.Bytes(data.back());
            start += 50;
        }
        int width = 0, height = 0;
        IDirect3DTexture8* texture = Decode(c.header.bytes, &width, &height);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // An assertion, since the loop below locks every expected level and must not index past
        // the texture's levels.
        ASSERT_EQ(texture->GetLevelCount(), c.levels.size());
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ((int)desc.Width, c.width);
        for (size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_EQ(LevelBytes(texture, (int)i, c.levels[i].rows, c.levels[i].rowBytes), data[i])
                << "level " << i;
        texture->Release();
    }
}

TEST_F(DdsReaderTest, DamagedOrUnknownFilesAreRefused) {
    // Builds a file from the given header followed by the given number of bytes, all 9.
    auto withData = [](DdsBuilder header, size_t bytes) {
        return header.Bytes(ImageBytes(bytes, 9)).bytes;
    };
    // A loadable 4 x 4 DXT1 file of 3 levels: 4 x 4, 2 x 2 and 1 x 1 each take one 8-byte block,
    // 24 bytes in all, so a 4th level is more than the sides allow.
    ImageBytes good = withData(DdsBuilder(4, 4, 3).FourCC("DXT1"), 24);
    // Copies the loadable file and overwrites one 4-byte little-endian field, so each case below
    // differs from a good file by one value.
    auto with = [&](size_t offset, uint32_t value) {
        ImageBytes bytes = good;
        PutLE(bytes, offset, value, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        ImageBytes file;
    } cases[] = {
        {"empty file", {}},
        {"short header", ImageBytes(good.begin(), good.begin() + 127)},
        {"not DDS", with(0, 0x20534444 + 1)},
        {"description size 100", with(4, 100)},
        {"zero width", with(16, 0)},
        {"zero height", with(12, 0)},
        {"width above the cap", with(16, 20000)},
        {"more levels than the sides allow", with(28, 4)},
        {"level data cut short", ImageBytes(good.begin(), good.end() - 1)},
        {"unknown four-character code", withData(DdsBuilder(4, 4, 1).FourCC("DXT9"), 16)},
        {"X8R8G8B8", withData(Rgb(2, 2, 1, 0x40, 32, 0xFF00, 0), 16)},
        {"32 bits with another alpha mask", withData(Rgb(2, 2, 1, 0x41, 32, 0xFF00, 0xFF), 16)},
        {"16 bits with alpha mask 0x0F00", withData(Rgb(2, 2, 1, 0x41, 16, 0xF0, 0x0F00), 8)},
        {"16 bits without alpha, green 0x03E0", withData(Rgb(2, 2, 1, 0x40, 16, 0x03E0, 0), 8)},
        {"other flags", withData(Rgb(2, 2, 1, 0x240, 24, 0xFF00, 0), 12)},
        {"huge image from a few bytes", withData(DdsBuilder(16384, 16384, 1).FourCC("DXT5"), 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int width = 0, height = 0;
        // Only the null result is checked; width and height may hold anything after a refusal.
        EXPECT_EQ(Decode(c.file, &width, &height), nullptr);
    }
}

TEST_F(DdsReaderTest, ImagesTheDeviceCannotTakeAreRefusedNotFatal) {
    // Every file here is well formed; each one is refused only by the device profile its case
    // uses. The wide one is 4096 x 1 texels of 4 bytes, 16384 bytes of data.
    ImageBytes dxt1 = DdsBuilder(4, 4, 1).FourCC("DXT1").Bytes(ImageBytes(8, 1)).bytes;
    ImageBytes wide =
        Rgb(4096, 1, 1, 0x41, 32, 0xFF00, 0xFF000000u).Bytes(ImageBytes(16384, 1)).bytes;
    ImageBytes odd = Rgb(3, 1, 1, 0x40, 24, 0xFF00, 0).Bytes(ImageBytes(9, 1)).bytes;
    ImageBytes oblong = Rgb(4, 2, 1, 0x40, 24, 0xFF00, 0).Bytes(ImageBytes(24, 1)).bytes;
    ZdDeviceProfile pow2Square = ZdDefaultDeviceProfile();
    // With the conditional non-power-of-two cap cleared and square-only set, the profile takes
    // only power-of-two squares: 3 x 1 fails the power of two, and 4 x 2 passes it but is not
    // square.
    pow2Square.caps.TextureCaps &= ~(DWORD)D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    pow2Square.caps.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
    struct Case {
        const char* what;
        ZdDeviceProfile profile;
        // A reference is enough, since the files above outlive the case array.
        const ImageBytes& file;
    } cases[] = {
        {"no DXT1 on the device", ZdProfileWithoutFormat(D3DFMT_DXT1), dxt1},
        {"wider than the device's limit", ZdDefaultDeviceProfile(), wide},
        {"not a power of two", pow2Square, odd},
        {"not square", pow2Square, oblong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseProfile(c.profile);
        int width = 0, height = 0;
        EXPECT_EQ(Decode(c.file, &width, &height), nullptr);
        EXPECT_GT(width, 0); // the header's size is reported
    }
    // With no device at all the decode must still give null and the test must go on.
    zdEngine.device = nullptr;
    int width = 0, height = 0;
    EXPECT_EQ(Decode(dxt1, &width, &height), nullptr);
}

TEST_F(DdsReaderTest, LoadReadsFilesAndLibraryEntries) {
    ImageBytes dxt1 = DdsBuilder(4, 4, 1).FourCC("DXT1").Bytes(Counting(8, 3)).bytes;
    WriteFileBytes("rock.dds", AsText(dxt1));
    int width = 0, height = 0;
    // Written in lower case and loaded in upper case: the test expects the name lookup to ignore
    // case.
    IDirect3DTexture8* texture = ZD_LoadDDS("ROCK.DDS", &width, &height);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(LevelBytes(texture, 0, 1, 8), Counting(8, 3));
    texture->Release();
    // A name with no file gives null.
    EXPECT_EQ(ZD_LoadDDS("missing.dds", &width, &height), nullptr);

    // The handlers are registered before the library is opened; the entry is stored as SAND.DDS
    // and loaded as sand.dds.
    ZD_RegisterLibraryHandlers();
    JmxBuilder().Entry("SAND.DDS", AsText(dxt1)).Save("t.lib");
    ZD_OpenLibrary("t.lib");
    texture = ZD_LoadDDS("sand.dds", &width, &height);
    ASSERT_NE(texture, nullptr);
    texture->Release();
}

} // namespace
