// Shared set-up of the texture suites: the engine's device, cleared texture state and format
// bookkeeping, and helpers to build 8-bit surfaces and read texture levels back.
#pragma once

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/images/image_surface.h"
#include "engine/math/math_table.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "zdtest/image_device_fixture.h"

class TextureTest : public ImageDeviceTest {
  protected:
    void SetUp() override {
        ImageDeviceTest::SetUp();
        ZD_InstallMathSet(false);
        savedSettings = zdSettings;
        zdSettings.mipmapLevels = -1;
        ZD_ResetTextureState();
        ZD_ResetTextureFormatState();
        ZD_FindDefaultTextureFormats();
    }
    void TearDown() override {
        ReleaseTable();
        zdSettings = savedSettings;
        ImageDeviceTest::TearDown();
    }
    // Switches the device profile and re-enumerates the formats, as a mode set does.
    void UseFormats(const ZdDeviceProfile& profile) {
        ReleaseTable();
        UseProfile(profile);
        ZD_FindDefaultTextureFormats();
    }
    // A profile whose textures may only take the given formats.
    static ZdDeviceProfile ProfileWithTextures(std::vector<D3DFORMAT> formats) {
        ZdDeviceProfile profile = ZdDefaultDeviceProfile();
        profile.textureFormats = std::move(formats);
        return profile;
    }
    static ZdDeviceProfile ProfileWithout(std::vector<D3DFORMAT> missing) {
        ZdDeviceProfile profile = ZdDefaultDeviceProfile();
        auto& list = profile.textureFormats;
        for (D3DFORMAT f : missing)
            list.erase(std::remove(list.begin(), list.end(), f), list.end());
        return profile;
    }
    // A table of n bare records for the upload routines (when no table exists yet).
    void MakeRecords(int n) {
        if (zdTextures.textureTable) return;
        zdTextures.textureTable = (ZD_TEXTURE*)ZD_MALLOC(sizeof(ZD_TEXTURE) * n);
        memset(zdTextures.textureTable, 0, sizeof(ZD_TEXTURE) * n);
        zdTextures.textureCapacity = n;
    }
    // Releases what the table holds, however it was made.
    virtual void ReleaseTable() {
        if (!zdTextures.textureTable) return;
        for (int i = 0; i < zdTextures.textureCapacity; i++) {
            ZD_TEXTURE& t = zdTextures.textureTable[i];
            if (t.texture) t.texture->Release();
            if (t.name) ZD_FREE(t.name);
            if (t.palette) ZD_FREE(t.palette);
        }
        ZD_FREE(zdTextures.textureTable);
        zdTextures.textureTable = nullptr;
        zdTextures.textureCapacity = 0;
    }
    // A new 8-bit surface holding the given indices, rows top to bottom.
    static IDirect3DSurface8* Surface8(int width, int height, const std::vector<uint8_t>& pixels) {
        IDirect3DSurface8* surface = ZD_CreateSurface(width, height, D3DFMT_P8);
        int pitch;
        auto* bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
        for (int y = 0; y < height; y++)
            memcpy(bits + y * pitch, pixels.data() + (size_t)y * width, (size_t)width);
        ZD_UnlockSurface(surface);
        return surface;
    }
    // Texel (x, y) of a level, `bytes` bytes wide, low byte first.
    static uint32_t Texel(IDirect3DTexture8* texture, int level, int x, int y, int bytes) {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint8_t* at = (const uint8_t*)locked.pBits + y * locked.Pitch + x * bytes;
        uint32_t value = 0;
        for (int i = 0; i < bytes; i++) value |= (uint32_t)at[i] << (8 * i);
        texture->UnlockRect(level);
        return value;
    }
    static D3DFORMAT LevelFormat(IDirect3DTexture8* texture, int level = 0) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        return desc.Format;
    }
    // Sets palette entry i to 6-bit components.
    static void SetPaletteEntry(uint8_t* palette, int i, int r, int g, int b) {
        palette[i * 3] = (uint8_t)r;
        palette[i * 3 + 1] = (uint8_t)g;
        palette[i * 3 + 2] = (uint8_t)b;
    }
    // The whole of a text file ("" when it is missing).
    static std::string ReadFileText(const char* path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    ZD_SETTINGS savedSettings;
};
