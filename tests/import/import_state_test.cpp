// The import state: typed reads, strings, name cleaning, extensions and palette materials.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "import/import_state.h"

namespace {

// Each test starts with a fresh allocator, an empty material state and a zeroed import state. The
// tear-down frees the material table before shutting the allocator down, then clears the import
// state again so no test sees another's fields.
class ImportStateTest : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        ZD_ResetMaterialState();
        zdImport = ZD_IMPORT_STATE{};
    }
    void TearDown() override {
        ZD_FreeMaterials();
        ZD_MemShutdown();
        zdImport = ZD_IMPORT_STATE{};
    }
    // Starts an import over the bytes (kept in the fixture).
    void Begin(const std::string& bytes) {
        // The bytes are kept in the fixture because the memory file only points at them. Each
        // Begin rebuilds the file over the new buffer, which may have moved.
        data = bytes;
        file = ZD_MEMFILE{};
        file.data = data.data();
        file.current = file.data;
        file.size = (int32_t)data.size();
        ZD_BeginImport(&file, 1.0f, 0);
    }
    std::string data;
    ZD_MEMFILE file;
};

TEST_F(ImportStateTest, TypedReadsAreLittleEndianAndZeroPastTheEnd) {
    const float f = -2.5f;
    // Six bytes give the word 0x1234 and the dword 0x12345678 in little-endian order. Then come
    // the float's four raw bytes and a single byte 0x01, so the last dword read runs one byte in
    // and three bytes past the end.
    std::string bytes = "\x34\x12\x78\x56\x34\x12";
    bytes.append((const char*)&f, 4);
    bytes += "\x01";
    Begin(bytes);
    EXPECT_EQ(ZD_ImportReadWord(), 0x1234);
    EXPECT_EQ(ZD_ImportReadDword(), 0x12345678u);
    EXPECT_EQ(ZD_ImportReadFloat(), -2.5f);
    EXPECT_EQ(ZD_ImportReadDword(), 1u); // one byte left: the rest reads as zero
    EXPECT_EQ(ZD_ImportReadWord(), 0);
}

TEST_F(ImportStateTest, StringsKeep79CharactersAndConsumeTheRest) {
    struct Case {
        const char* what;
        std::string bytes;
        int32_t limit; // -1: the file's end
        std::string kept;
        int32_t position;
    } cases[] = {
        {"short", std::string("box\0next", 8), -1, "box", 4},
        {"empty", std::string("\0x", 2), -1, "", 1},
        {"79 characters", std::string(79, 'a') + '\0', -1, std::string(79, 'a'), 80},
        {"longer: cut, read to its end", std::string(200, 'b') + '\0' + "z", -1,
         std::string(79, 'b'), 201},
        {"no terminator before the end", "abc", -1, "abc", 3},
        {"no terminator before the limit", std::string("abcdef\0", 7), 4, "abcd", 4},
    };
    // The limit is set after Begin, so the import just started reads under it; a limit of -1 keeps
    // the file's end as the only bound.
    for (const Case& c : cases) {
        Begin(c.bytes);
        if (c.limit >= 0) zdImport.readLimit = c.limit;
        // The read returns the shared name buffer, not a copy. In the "longer" case, all 200
        // characters and the terminator are consumed (position 201), but only 79 are kept.
        EXPECT_EQ(ZD_ImportReadString(), zdImport.nameBuffer);
        EXPECT_EQ(std::string(zdImport.nameBuffer), c.kept) << c.what;
        // The position count and the current pointer must advance together; a reader that moved
        // only one would fail here.
        EXPECT_EQ(file.position, c.position) << c.what;
        EXPECT_EQ(file.current, file.data + c.position) << c.what;
    }
}

TEST_F(ImportStateTest, CleanNames) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"12 box ", "N12_box"},
        {"\"lamp\"", "lamp"},
        {"  \" Chair-Leg.01\t\r\n", "Chair_Leg_01"},
        {"$$$DUMMY", "___DUMMY"},
        {"\"\"  ", ""},
        {"", ""},
        {"9", "N9"},
        {std::string(79, '7'), "N" + std::string(79, '7')},
    };
    for (const Case& c : cases) {
        // The buffer is one byte over the name size because a name that starts with a digit gains
        // a leading N. For example, 79 sevens become 80 characters. Quotes and outer whitespace
        // go, and inner spaces, dashes, dots and dollars become underscores.
        char buffer[ZD_IMPORT_NAME_SIZE + 1] = {};
        strcpy(buffer, c.in.c_str());
        ZD_CleanImportName(buffer);
        EXPECT_EQ(std::string(buffer), c.out) << c.in;
    }
}

TEST_F(ImportStateTest, ReplaceExtension) {
    struct Case {
        const char* extension;
        std::string in, out;
    } cases[] = {
        {"JPG", "wood.gif", "wood.JPG"},
        {"TGA", "a.b.c", "a.TGA"},
        {"PCX", "noext", "noext"},
        {"DDS", "dot.", "dot.DDS"},
        {"", "wood.gif", "wood.gif"}, // no extension chosen: the file's own stays
        {"BMP", std::string(77, 'x') + ".g", std::string(77, 'x') + ".B"}, // cut to the buffer
    };
    for (const Case& c : cases) {
        // The buffer is exactly the name size. The extension replaces everything after the first
        // dot, and with 77 x's plus the dot only one letter of "BMP" fits before the end. A name
        // with no dot stays as it is.
        char buffer[ZD_IMPORT_NAME_SIZE] = {};
        strcpy(buffer, c.in.c_str());
        strcpy(zdImport.textureExtension, c.extension);
        ZD_ReplaceImportExtension(buffer);
        EXPECT_EQ(std::string(buffer), c.out) << c.in;
    }
}

// A table record made for import material n, as the importers record it.
int32_t ImportMaterial(int32_t n, const char* name, uint8_t r, uint8_t g, uint8_t b) {
    // Writes the colour at paletteStart + n and sets the count to n + 1, so calls must come in
    // increasing n.
    ZD_MATERIAL m = {};
    ZD_SetMaterialName(&m, name);
    int32_t slot = ZD_AddMaterial(&m);
    zdImport.materialSlot[n] = slot;
    zdImport.palette[zdImport.paletteStart + n][0] = r;
    zdImport.palette[zdImport.paletteStart + n][1] = g;
    zdImport.palette[zdImport.paletteStart + n][2] = b;
    zdImport.importMaterialCount = n + 1;
    return slot;
}

TEST_F(ImportStateTest, NoImportedMaterialGivesOneWhiteRampOverThePalette) {
    ZD_InitMaterials(10);
    // A null file only resets the per-import state, which is enough for making palette materials.
    ZD_BeginImport(nullptr, 1, 0);
    ZD_MakePaletteMaterials();
    EXPECT_EQ(zdImport.importMaterialCount, 1);
    const ZD_MATERIAL& m = zdMaterials.materials[0];
    EXPECT_EQ(m.shadingType, 5);
    // Colour channels are 0..63 values scaled by 4, so 63 gives 252 (and 32 gives 128 below).
    EXPECT_EQ(m.colour[0], 252.0f);
    EXPECT_EQ(m.colour[3], 255.0f);
    EXPECT_EQ(m.toolByte, 0);
    EXPECT_EQ(m.toolValue, 253);
    EXPECT_EQ(m.bumpScale, 1.0f);
    EXPECT_EQ(m.bumpMatrix[3], 1.0f);
    EXPECT_EQ(zdImport.palette[0][0], 0);
    EXPECT_EQ(zdImport.palette[127][1], 31); // 63 x 127/255
    // The ramp truncates: 63 x 254/255 is 62.75, which gives 62.
    EXPECT_EQ(zdImport.palette[254][2], 62);
}

// Two materials: 127-entry ramps at 0 and 127, each in its own colour, with its maps.
TEST_F(ImportStateTest, PaletteMaterialsTakeTheirColoursAndMaps) {
    ZD_InitMaterials(10);
    ZD_BeginImport(nullptr, 1, 0);
    ZD_MATERIAL other = {};
    ZD_SetMaterialName(&other, "other");
    ZD_AddMaterial(&other);
    int32_t a = ImportMaterial(0, "red", 63, 0, 0);
    int32_t b = ImportMaterial(1, "chrome", 0, 32, 63);
    zdImport.textureMap[0] = 4;
    zdImport.reflectionMap[1] = 6;
    zdImport.textureMap[1] = 5; // the reflection map wins
    ZD_MakePaletteMaterials();

    const ZD_MATERIAL& ma = zdMaterials.materials[a];
    EXPECT_EQ(ma.shadingType, 45);
    EXPECT_EQ(ma.textures[0], 4);
    EXPECT_EQ(ma.envMap[0], 0);
    EXPECT_EQ(ma.colour[0], 252.0f);
    EXPECT_EQ(ma.colour[1], 0.0f);
    EXPECT_EQ(ma.toolByte, 0);
    EXPECT_EQ(ma.toolValue, 125);
    const ZD_MATERIAL& mb = zdMaterials.materials[b];
    EXPECT_EQ(mb.shadingType, 8);
    EXPECT_EQ(mb.textures[0], 6);
    EXPECT_EQ(mb.envMap[0], 1);
    EXPECT_EQ(mb.envMapAxis[0], 2);
    EXPECT_EQ(mb.colour[1], 128.0f);
    EXPECT_EQ(mb.toolByte, 127);
    EXPECT_STREQ(mb.name, "chrome");
    // Ramps from black up to (not reaching) each colour.
    EXPECT_EQ(zdImport.palette[0][0], 0);
    // Each ramp covers 127 entries: 63 x 126/127 is 62.5, which gives 62 for red's last entry. The
    // second ramp starts at 127, so its last entry is 253, where 32 x 126/127 gives 31.
    EXPECT_EQ(zdImport.palette[126][0], 62);
    EXPECT_EQ(zdImport.palette[127][2], 0);
    EXPECT_EQ(zdImport.palette[253][2], 62);
    EXPECT_EQ(zdImport.palette[253][1], 31);
    // The material that was there before is not this import's: it keeps its record.
    EXPECT_EQ(zdMaterials.materials[0].shadingType, 0);
    EXPECT_STREQ(zdMaterials.materials[0].name, "other");
}

// An import material without a slot of its own (no name) goes to base + index only while that
// slot is free, and the table grows until the slot fits.
TEST_F(ImportStateTest, PaletteMaterialsWithoutASlotNeverOverwrite) {
    // After Begin every material slot reads -1, so both import materials have no slot and fall
    // back to base + index: slots 3 and 4.
    ZD_InitMaterials(100);
    ZD_BeginImport(nullptr, 1, 0);
    ZD_MATERIAL other = {};
    ZD_SetMaterialName(&other, "someone_elses");
    other.shadingType = 77;
    zdMaterials.materials[3] = other;
    zdImport.materialBase = 3;
    zdImport.importMaterialCount = 2;
    ZD_MakePaletteMaterials();
    EXPECT_EQ(zdMaterials.materials[3].shadingType, 77);
    EXPECT_EQ(zdMaterials.materials[4].shadingType, 5);

    zdImport.materialBase = 250;
    // Slot 250 + 1 lies beyond the 100 records, so the table grows to 300. The blue channel 3
    // becomes 12.
    EXPECT_EQ(ZD_MakePaletteMaterial(1, 10, 1, 2, 3), 1);
    ASSERT_EQ(zdMaterials.materialCount, 300);
    EXPECT_EQ(zdMaterials.materials[251].shadingType, 5);
    EXPECT_EQ(zdMaterials.materials[251].colour[2], 12.0f);
    // An index past the import materials makes nothing, yet still reports success.
    EXPECT_EQ(ZD_MakePaletteMaterial(ZD_IMPORT_MATERIALS, 10, 1, 2, 3), 1); // no such material

    // A table that cannot grow is reported.
    zdImport.materialBase = 1000;
    ZD_MATERIAL* table = zdMaterials.materials;
    // With the allocator shut down the table cannot grow. The call returns 0 and the old table
    // pointer stays in place.
    ZD_MemShutdown();
    EXPECT_EQ(ZD_MakePaletteMaterial(0, 10, 1, 2, 3), 0);
    EXPECT_EQ(zdMaterials.materials, table);
    ZD_MemInit();
    // The allocator is re-initialised and the stale material state is dropped, so the tear-down
    // frees no table that belonged to the allocator shut down above.
    zdMaterials = ZD_MATERIAL_STATE{};
}

TEST_F(ImportStateTest, BeginClearsThePerImportFieldsOnly) {
    // Base, palette and texture extension are set before Begin to show they survive it. Maps,
    // slots, the count, the key frame and the error are reset to -1, 0 or empty.
    zdImport.materialBase = 7;
    zdImport.palette[3][1] = 9;
    strcpy(zdImport.textureExtension, "TGA");
    zdImport.textureMap[5] = 2;
    zdImport.materialSlot[5] = 2;
    zdImport.importMaterialCount = 6;
    zdImport.maxKeyFrame = 40;
    strcpy(zdImport.error, "old");
    Begin("");
    EXPECT_EQ(zdImport.materialBase, 7);
    EXPECT_EQ(zdImport.palette[3][1], 9);
    EXPECT_STREQ(zdImport.textureExtension, "TGA");
    EXPECT_EQ(zdImport.textureMap[5], -1);
    EXPECT_EQ(zdImport.reflectionMap[5], -1);
    EXPECT_EQ(zdImport.materialSlot[5], -1);
    EXPECT_EQ(zdImport.importMaterialCount, 0);
    EXPECT_EQ(zdImport.maxKeyFrame, -1);
    EXPECT_STREQ(ZD_ImportError(), "");
    // The error message is formatted printf-style.
    ZD_SetImportError("bad %d", 3);
    EXPECT_STREQ(ZD_ImportError(), "bad 3");
}

} // namespace
