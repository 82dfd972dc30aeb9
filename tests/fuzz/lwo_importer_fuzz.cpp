// Fuzz harness of the LWO2 importer: any bytes as an object file in memory. The object that
// comes back is checked (corners and faces' materials inside their tables, finite positions and
// mappings), posed and drawn in both pipelines, and written as an object file that reads back with
// the same counts, also when imported at a scale that overflows it or is no number; a refused
// file gives a reason and leaves the material table as it was; nothing stays allocated (the
// records of images that did not load included), and the import costs memory and steps in
// proportion to the file.
#include <cstring>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "fuzz_support.h"
#include "import/import_state.h"
#include "import/lwo_importer.h"
#include "import_fuzz.h"
#include "model_fuzz.h"
#include "zdtest/hostile_files.h"
#include "zdtest/lwo_builder.h"

namespace {

// The input as a memory file, for imports at other scales.
ZD_MEMFILE* input = nullptr;

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    FuzzSetUp();
    FuzzStartRenderer();
    FuzzMakeTextureTable("wood.tga");
    strcpy(zdImport.textureExtension, "TGA");
}

LwoBlock Block(uint16_t projection, uint16_t axis, uint32_t image) {
    LwoBlock b;
    b.projection = projection;
    b.axis = axis;
    b.image = image;
    b.centre[1] = 0.5f;
    b.size[0] = 2;
    return b;
}

} // namespace

// Seeds: tags, two layers with surface tags, a patch layer, clips, surfaces with every
// projection and an old image; a triangle with indices in their 4-byte form. The polygons face
// -z, where the first frames' camera looks from.
std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    LwoFile f;
    f.tags = {"wood", "metal", "1 odd"};
    LwoLayer a = LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 2, 1}},
                                 {{0, 3, 2, 1}, {4, 3, 2}, {0, 4}});
    a.surfaceTags = {{0, 0}, {1, 1}, {2, 2}};
    LwoLayer b = LwoPolygonLayer({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {{0, 2, 1}});
    b.surfaceTags = {{0, 1}};
    LwoLayer patches = LwoPolygonLayer({{0, 0, 9}, {1, 0, 9}, {0, 1, 9}}, {{0, 2, 1}});
    patches.polygonType = "PTCH";
    patches.surfaceTags = {{0, 0}};
    f.layers = {a, b, patches};
    f.clips = {{1, "Images\\wood.tga"}, {2, "missing.tga"}};
    LwoSurface wood;
    wood.name = "wood";
    wood.blocks = {Block(0, 0, 1), Block(1, 1, 1)};
    LwoSurface metal;
    metal.name = "metal";
    metal.colour[0] = 0.25f;
    metal.blocks = {Block(2, 2, 1)};
    metal.oldImage = "metal.iff";
    f.surfaces = {wood, metal};
    LwoFile wide;
    wide.tags = {"wood"};
    wide.layers = {LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 1}})};
    wide.layers[0].surfaceTags = {{0, 0}};
    wide.wideIndices = true;
    return {f.Build(), wide.Build()};
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_LWO);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    ZD_InitMaterials(4);
    ZD_MATERIAL kept = {};
    strcpy(kept.name, "wood");
    kept.shadingType = 99;
    ZD_AddMaterial(&kept);
    const int blocks = ZD_MemBlockCount();
    FuzzBeginCost();
    // A copy of exactly the input, as the memory file's content.
    char* copy = (char*)ZD_MALLOC((int)size);
    if (size) memcpy(copy, data, size);
    ZD_MEMFILE file = {copy, copy, (int32_t)size, 0};
    ZD_OBJECT* obj = ZD_LoadLWOMemFile(&file, 1.5f, 0);
    if (obj) {
        FUZZ_CHECK(obj->segmentCount == 1);
        CheckImportedObject(obj);
        const ZD_SEGMENT& seg = obj->segments[0];
        for (int32_t i = 0; i < seg.faceCount; i++)
            FUZZ_CHECK(seg.faces[i].material < zdMaterials.materialCount);
        FUZZ_CHECK(zdImport.importMaterialCount >= 0 &&
                   zdImport.importMaterialCount <= ZD_IMPORT_MATERIALS);
        ZD_MakePaletteMaterials();
        FuzzDrawObject(obj);
        FuzzCheckCost(size);
        CheckObjectFileRoundTrip(obj);
        ZD_FreeObject(obj);
        input = &file;
        CheckImportAtHostileScales(size, [](float scale) {
            *input = ZD_MEMFILE{input->data, input->data, input->size, 0};
            return ZD_LoadLWOMemFile(input, scale, 0);
        });
        ZD_FREE(copy);
    } else {
        ZD_FREE(copy);
        FUZZ_CHECK(ZD_ImportError()[0] != 0);
        const int32_t wood = ZD_FindMaterial("wood");
        FUZZ_CHECK(wood == 0 && zdMaterials.materials[0].shadingType == 99);
        for (int32_t i = 1; i < zdMaterials.materialCount; i++)
            FUZZ_CHECK(zdMaterials.materials[i].name[0] == 0);
        FuzzCheckCost(size);
    }
    // Materials the file added go with their table, and so do the records it added for
    // images that did not load.
    ZD_FreeMaterials();
    FuzzFreeAddedTextures();
    FUZZ_CHECK(ZD_MemBlockCount() == blocks - 1);
    return 0;
}
