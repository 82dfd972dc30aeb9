// Fuzz harness of the DDS reader: any bytes as a DDS file, read into a texture of a software
// device; a texture has the header's size and levels, and nothing is left behind.
#include "engine/core/engine_state.h"
#include "engine/images/dds_reader.h"
#include "fuzz_support.h"
#include "image_fuzz.h"
#include "zdtest/image_builders.h"
#include "zdtest/soft_device.h"

// The replay fails unless at least one seed decoded into a texture.
std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a texture read"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    // Each seed's data length matches its header. For example, DXT1 at 4x4 with three levels is
    // three 8-byte blocks, 24 bytes, and 32-bit 2x2 with two levels is 16 + 4 = 20 bytes.
    return {
        DdsBuilder(4, 4, 3).FourCC("DXT1").Bytes(ImageBytes(24, 0x5A)).bytes,
        DdsBuilder(2, 2, 2)
            .Rgb(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u)
            .Bytes(ImageBytes(20, 7))
            .bytes,
        DdsBuilder(2, 1, 1).Rgb(0x40, 16, 0xF800, 0x07E0, 0x1F, 0).Bytes(ImageBytes(4, 3)).bytes,
        DdsBuilder(3, 1, 1).Rgb(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0).Bytes(ImageBytes(9, 1)).bytes,
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzzSetUp();
    static TestDevice* device = new TestDevice(8, 8);
    zdEngine.device = device->device;
    ZD_MEMFILE* file = OpenFuzzInput(data, size);
    ZD_DDS_IMAGE image = {};
    // The header is read on its own to learn the levels and format a texture must have. The file
    // is then rewound so the decode starts again from byte 0.
    bool valid = ZD_ReadDDSHeader(file, &image);
    ZD_MemFileSeek(file, 0, ZD_SEEK_SET);
    int width = 0, height = 0;
    IDirect3DTexture8* texture = ZD_DecodeDDS(file, &width, &height);
    ZD_MemFileClose(file);
    // A texture decoded from a file whose header was refused fails here.
    FUZZ_CHECK(!texture || valid);
    if (texture) {
        FuzzReached("a texture read");
        D3DSURFACE_DESC desc;
        FUZZ_CHECK(texture->GetLevelDesc(0, &desc) == D3D_OK);
        FUZZ_CHECK((int)desc.Width == width && (int)desc.Height == height);
        FUZZ_CHECK((int)texture->GetLevelCount() == image.levels && desc.Format == image.format);
        // Release must drop the last reference, so the decoder must keep no reference of its own.
        FUZZ_CHECK(texture->Release() == 0);
    }
    CheckNothingLeft();
    return 0;
}
