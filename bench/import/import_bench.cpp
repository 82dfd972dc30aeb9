// The 3DS importer and the ZDO writer. Items are triangles.
//   Import3DS_50kTriangles   a generated 50,000-triangle 3DS file (one 250 x 100 grid mesh of
//                            25,351 vertices with mapping coordinates, two material groups, two
//                            materials and a keyframer node with position, rotation and scale
//                            tracks) imported from memory, normals and the palette step included,
//                            then freed
//   ImportLWO_50kTriangles   a generated 50,000-triangle LightWave object (one 250 x 100 grid
//                            of 25,351 points, one surface) imported from memory, then freed
//   SaveZDO_50kTriangles     that object written back as a ZDO file (option 0) in the
//                            temporary folder
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "import/import_state.h"
#include "import/importer_3ds.h"
#include "import/lwo_importer.h"
#include "import/zdo_writer.h"
#include "zdtest/lwo_builder.h"
#include "zdtest/tds_builder.h"

namespace {

constexpr int kTriangles = 50000;

std::vector<uint8_t> GridFile() {
    TdsFile f;
    f.materials = {{"grass", true, {0.2f, 0.8f, 0.2f}, "", ""},
                   {"rock", false, {0.5f, 0.5f, 0.5f}, "", ""}};
    TdsObject ground;
    ground.name = "ground";
    TdsMesh mesh = TdsGridMesh(250, 100, "grass");
    // Every other face in the second group.
    TdsGroup rock{"rock", {}};
    std::vector<uint16_t> grass;
    for (uint16_t i = 0; i < mesh.faces.size(); i++) (i % 2 ? rock.faces : grass).push_back(i);
    mesh.groups = {{"grass", grass}, rock};
    ground.meshes = {mesh};
    f.objects = {ground};
    f.hasKeyframer = true;
    TdsNode node;
    node.id = 0;
    node.name = "ground";
    for (TdsTrack* t : {&node.position, &node.rotation, &node.scale}) {
        t->present = true;
        for (uint32_t k = 0; k < 4; k++) {
            TdsKey key;
            key.frame = k * 10;
            key.value[0] = 1;
            key.value[3] = 1;
            t->keys.push_back(key);
        }
    }
    f.nodes = {node};
    return f.Build();
}

// The engine pieces an import needs, and the file in memory.
struct Setup {
    std::vector<uint8_t> bytes = GridFile();
    ZD_MEMFILE file = {};
    Setup() {
        ZD_MemInit();
        ZD_InstallMathSet(false);
        ZD_ResetMaterialState();
        ZD_ResetCameraState();
        ZD_InitMaterials(100);
        file.data = (char*)bytes.data();
        file.current = file.data;
        file.size = (int32_t)bytes.size();
    }
    ~Setup() {
        ZD_FreeMaterials();
        ZD_MemShutdown();
        ZD_ResetMathTable();
    }
    ZD_OBJECT* Import() {
        ZD_OBJECT* obj = ZD_Load3DSMemFile(&file, 1.0f, ZD_IMPORT_NO_TEXTURE_MAPS);
        if (obj) ZD_MakePaletteMaterials();
        return obj;
    }
    // Frees the materials the import made, so every import finds the same table.
    void ForgetMaterials() {
        for (int32_t i = 0; i < zdImport.importMaterialCount && i < ZD_IMPORT_MATERIALS; i++)
            if (zdImport.materialSlot[i] >= 0)
                zdMaterials.materials[zdImport.materialSlot[i]].name[0] = 0;
    }
};

void Import3DS_50kTriangles(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        ZD_OBJECT* obj = setup.Import();
        if (!obj || obj->segments[0].faceCount != kTriangles)
            state.SkipWithError("the file did not import");
        ZD_FreeObject(obj);
        setup.ForgetMaterials();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kTriangles);
}
BENCHMARK(Import3DS_50kTriangles)->Unit(benchmark::kMillisecond);

void ImportLWO_50kTriangles(benchmark::State& state) {
    Setup setup;
    std::vector<uint8_t> bytes = LwoGridFile(250, 100).Build();
    ZD_MEMFILE file = {};
    file.data = (char*)bytes.data();
    file.current = file.data;
    file.size = (int32_t)bytes.size();
    for (auto _ : state) {
        ZD_OBJECT* obj = ZD_LoadLWOMemFile(&file, 1.0f, 0);
        int32_t faces = 0;
        for (int32_t i = 0; obj && i < obj->segmentCount; i++) faces += obj->segments[i].faceCount;
        if (faces != kTriangles) state.SkipWithError("the file did not import");
        ZD_FreeObject(obj);
        setup.ForgetMaterials();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kTriangles);
}
BENCHMARK(ImportLWO_50kTriangles)->Unit(benchmark::kMillisecond);

void SaveZDO_50kTriangles(benchmark::State& state) {
    Setup setup;
    ZD_OBJECT* obj = setup.Import();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zd_bench_" + std::to_string(getpid()) + ".zdo"))
            .string();
    for (auto _ : state)
        if (!obj || SaveZDO(path.c_str(), obj, ZD_SAVE_BOTH) != 1)
            state.SkipWithError("the object was not written");
    state.SetItemsProcessed((int64_t)state.iterations() * kTriangles);
    remove(path.c_str());
    ZD_FreeObject(obj);
}
BENCHMARK(SaveZDO_50kTriangles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
