// Hostile files: the table of files made to exhaust a reader of stack, memory or time
// (tests/support/zdtest/hostile_files.h), each read by its reader as the editors and the character
// system read it, and every model drawn in its first frames in both pipelines on the software
// device; MD2 models are imported as the character editor imports them, with a small skin; BSP
// models are loaded from a package with the terrain editor's sizes, drawn with a light and traced.
// Level files are read and played as the terrain editor plays them (a trigger, a frame's render
// callbacks and link lines); object packages are loaded as a level that lists them twice, around
// another package, loads them; descriptions and tile maps are read by their readers.
// Items are files.
//   LoadHostileTable     the whole table
//   LoadHostileFile/N    file N of the table alone; the label names it, and the counters give
//                        its size (file_KB), the peak of the memory tracker above what was in
//                        use before it (peak_MB) and the vertex and index buffers a BSP model
//                        held on the device (device_MB)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "chars/character_script.h"
#include "chars/character_types.h"
#include "chars/motion_data.h"
#include "chars/particle_file.h"
#include "chars/particles.h"
#include "audio/sound_3d.h"
#include "bsp/bsp_engine.h"
#include "bsp/bsp_loader.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/files/memfile.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "import/importer_3ds.h"
#include "import/lwo_importer.h"
#include "level/objects/object_description.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_packages.h"
#include "level/objects/object_types.h"
#include "level/terrain/tile_map.h"
#include "level/world/instance_editing.h"
#include "tools/tavrine/md2_import.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/bsp_first_frames.h"
#include "zdtest/first_frames.h"
#include "zdtest/hostile_files.h"
#include "zdtest/hostile_level.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    FILE* out = fopen(name, "wb");
    if (!out) return;
    if (!bytes.empty()) fwrite(bytes.data(), bytes.size(), 1, out);
    fclose(out);
}

// The engine, once, in a folder of its own where the files are written.
const std::vector<HostileFile>& Table() {
    static std::vector<HostileFile> table;
    if (!table.empty()) return table;
    char folder[] = "/tmp/zd_hostile_bench_XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return table;
    StartFirstFrames(64, 48);
    ZDGFX_InitTextures(16);
    ZD_ResetMaterialState();
    ZD_InitMaterials(64);
    SND_CreateSampleTable(8);
    CHR_InitParticlePool(64);
    CHR_InitEmitterPool(8);
    std::vector<uint8_t> palette(768, 255);
    WriteFile("SKIN.pcx", PcxBuilder(2, 2, 2).Rows({1, 0, 0, 1}, 2, 2, 2).Palette(palette).bytes);
    // The start folder of the BSP models' level textures.
    WriteBspLevelTextures("leveltex");
    ZD_InitializePaths((std::string(folder) + "/bench").c_str());
    LoadHostileLevelTypes();
    table = HostileTable();
    return table;
}

// The types of the hostile levels stay; what a file added goes.
void RemoveTypesAfterLevelTypes() {
    const int kept = (int)HostileLevelTypes().size();
    while (GetTypeByIndex(kept, objectTypeList)) RemoveTypeAt(kept, &objectTypeList);
}

// A level file read and played, its instances freed.
void PlayLevel(const HostileFile& f) {
    char error[200];
    if (ReadHostileLevel(f.bytes.data(), f.bytes.size(), error, sizeof error)) PlayHostileLevel();
    while (instanceList) RemoveInstanceAt(0, &instanceList);
}

// An object package loaded, another package and it again, as a level listing them would, and
// its first types placed.
void LoadObjectPackages(const HostileFile& f) {
    WriteHostilePackages(f.bytes);
    InitBspEngine(20000, 180000);
    CHR_InitCharacterTypes(2);
    for (const char* package : {"HOSTILE.DAT", "OTHER.DAT", "HOSTILE.DAT"})
        LoadObjectPackage(package);
    // The first of its types placed, as the editor places them one at a time.
    int placed = 0;
    for (OBJECT_TYPE* type = GetTypeByIndex((int)HostileLevelTypes().size(), objectTypeList);
         type && placed < 64; type = type->next, ++placed)
        CreateInstance(type, 0, 0, 0);
    while (instanceList) RemoveInstanceAt(0, &instanceList);
    RemoveTypesAfterLevelTypes();
    CHR_FreeAllCharacterTypes();
    ShutdownBspEngine();
    ZDGFX_FreeAllTextures();
    ZDGFX_InitTextures(16);
}

// A description read into a type, and the type freed.
void ReadDescription(const HostileFile& f) {
    ReadObjectDescriptionText((const char*)f.bytes.data(), (int32_t)f.bytes.size(), "hostile.dat");
    RemoveTypesAfterLevelTypes();
}

// A tile map read and freed.
void ReadMap(const HostileFile& f) {
    WriteFile("map1.jmm", f.bytes);
    if (uint16_t* tiles = ReadTileMap(0, "map1.jmm")) ZD_FREE(tiles);
}

// A model read from memory by its reader, drawn and freed.
void LoadModel(const HostileFile& f) {
    std::vector<uint8_t> bytes = f.bytes;
    ZD_MEMFILE file = {(char*)bytes.data(), (char*)bytes.data(), (int32_t)bytes.size(), 0};
    ZD_OBJECT* obj = f.reader == HOSTILE_ZDO   ? ZD_LoadZDOMemFile(&file, 0)
                     : f.reader == HOSTILE_3DS ? ZD_Load3DSMemFile(&file, 1.0f, 0)
                                               : ZD_LoadLWOMemFile(&file, 1.0f, 0);
    if (obj) {
        DrawFirstFrames(obj);
        ZD_FreeObject(obj);
    }
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
}

// Type 0 of the table: one layer with a motion table and, for MRP frames, a mesh of one segment
// of one vertex.
void OneLayerType() {
    CHR_InitCharacterTypes(2);
    CHR_TYPE& type = chrTypes.types[0];
    strcpy(type.name, "HERO");
    type.numLayers = 1;
    type.layers = (CHR_LAYER*)ZD_MALLOC(sizeof(CHR_LAYER));
    type.layers[0].motions = (CHR_MOTION_TABLE*)ZD_MALLOC(sizeof(CHR_MOTION_TABLE));
    ZdoObject mesh;
    mesh.segments = {ZdoSegment{}};
    mesh.segments[0].vertices.resize(1);
    std::vector<uint8_t> bytes = mesh.Build();
    ZD_MEMFILE file = {(char*)bytes.data(), (char*)bytes.data(), (int32_t)bytes.size(), 0};
    type.layers[0].mesh = ZD_LoadZDOMemFile(&file, 0);
    chrTypes.count = 1;
}

// A character file read into type 0's layer by its reader.
void LoadCharacterFile(const HostileFile& f) {
    WriteFile("HERO.DAT", f.bytes);
    char name[] = "HERO.DAT";
    char type[] = "HERO";
    void* data = nullptr;
    switch (f.reader) {
    case HOSTILE_SCRIPT:
        CHR_InitCharacterTypes(2);
        if (ZD_MEMFILE* file = ZD_MemFileOpen(name))
            CHR_LoadCharacterScript(file, type, (int)f.bytes.size());
        OneLayerType();
        CHR_LoadMotionScript(name, 0, 0);
        break;
    case HOSTILE_PARTICLES:
        OneLayerType();
        CHR_LoadParticleFile(0, 0, name);
        break;
    case HOSTILE_ANM:
    case HOSTILE_ANB:
    case HOSTILE_MRP:
        OneLayerType();
        if (CHR_LoadMotionData(f.reader == HOSTILE_ANM   ? CHR_ANIM_ANM
                               : f.reader == HOSTILE_ANB ? CHR_ANIM_ANB
                                                         : CHR_ANIM_MRP,
                               &data, name, 0))
            chrTypes.types[0].layers[0].motionData = data;
        chrTypes.types[0].layers[0].animationType = f.reader == HOSTILE_ANM   ? CHR_ANIM_ANM
                                                    : f.reader == HOSTILE_ANB ? CHR_ANIM_ANB
                                                                              : CHR_ANIM_MRP;
        break;
    default:
        CHR_FreeWeights(CHR_LoadWeights(name));
        break;
    }
    CHR_FreeAllCharacterTypes();
}

// An MD2 model imported with the skin: its object, every frame's normals, HERO.mrp and
// HERO.zdo.
void ImportMd2(const HostileFile& f) {
    const char* error = nullptr;
    MD2_MODEL* model = ReadMd2Model(f.bytes.data(), f.bytes.size(), "SKIN.pcx", &error);
    if (!model) return;
    if (ZD_OBJECT* obj = BuildMd2Object(model, &error)) {
        ComputeMd2FrameNormals(model->frameCount, obj, model);
        WriteMd2MorphFiles("HERO", obj, model, &error);
        ZD_FreeObject(obj);
    }
    FreeMd2Model(model);
    ZDGFX_FreeAllTextures();
    ZDGFX_InitTextures(16);
}

// A package HERO.chr loaded as a character type.
void LoadPackage(const HostileFile& f) {
    JmxBuilder package;
    for (const auto& [name, data] : f.package) package.Entry(name, data);
    package.Save("HERO.chr");
    CHR_InitCharacterTypes(2);
    char name[] = "hero";
    CHR_LoadCharacterType(name);
    CHR_FreeAllCharacterTypes();
}

// The device bytes of the last BSP model loaded.
long long g_deviceBytes = 0;

// A BSP.DAT in a package beside the room's shader scripts and a lightmap, loaded with the
// terrain editor's sizes, drawn and traced.
void LoadBsp(const HostileFile& f) {
    static const std::vector<uint8_t> shaders = BuildShadersDat(BspRoomShaders());
    WriteBspFirstFramesPackage("LEVEL.zbs", f.bytes, shaders);
    InitBspEngine(20000, 180000);
    g_deviceBytes = 0;
    if (BSP_MODEL* m = LoadBspModel("LEVEL.zbs")) {
        DrawBspFirstFrames(m);
        g_deviceBytes = BspModelDeviceBytes(m);
        FreeBspModel(m);
    }
    ShutdownBspEngine();
}

void LoadHostile(const HostileFile& f) {
    switch (f.reader) {
    case HOSTILE_ZDO:
    case HOSTILE_3DS:
    case HOSTILE_LWO:
        LoadModel(f);
        break;
    case HOSTILE_PACKAGE:
        LoadPackage(f);
        break;
    case HOSTILE_MD2:
        ImportMd2(f);
        break;
    case HOSTILE_BSP:
        LoadBsp(f);
        break;
    case HOSTILE_LEVEL:
        PlayLevel(f);
        break;
    case HOSTILE_OBJECT_PACKAGE:
        LoadObjectPackages(f);
        break;
    case HOSTILE_DESCRIPTION:
        ReadDescription(f);
        break;
    case HOSTILE_TILE_MAP:
        ReadMap(f);
        break;
    case HOSTILE_PROJECT:
        // A project file is the character editor's alone: no reader of the engine takes it.
        break;
    default:
        LoadCharacterFile(f);
        break;
    }
    ZD_FreeMaterials();
    ZD_InitMaterials(64);
}

void LoadHostileTable(benchmark::State& state) {
    const std::vector<HostileFile>& table = Table();
    if (table.empty()) {
        state.SkipWithError("no folder for the files");
        return;
    }
    for (auto _ : state)
        for (const HostileFile& f : table) LoadHostile(f);
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)table.size());
}
BENCHMARK(LoadHostileTable)->Unit(benchmark::kMillisecond);

void LoadHostileFile(benchmark::State& state) {
    const std::vector<HostileFile>& table = Table();
    const size_t n = (size_t)state.range(0);
    if (n >= table.size()) {
        state.SkipWithError("no such file");
        return;
    }
    const HostileFile& f = table[n];
    size_t bytes = f.bytes.size();
    for (const auto& [name, data] : f.package) bytes += data.size();
    long long peak = 0;
    for (auto _ : state) {
        const long long before = ZD_MemBytesInUse();
        ZD_MemResetPeak();
        g_deviceBytes = 0;
        LoadHostile(f);
        peak = ZD_MemPeakBytes() - before;
    }
    state.SetLabel(f.name);
    state.counters["file_KB"] = (double)bytes / 1024;
    state.counters["peak_MB"] = (double)peak / (1 << 20);
    state.counters["device_MB"] = (double)g_deviceBytes / (1 << 20);
    state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(LoadHostileFile)
    ->DenseRange(0, (int)HostileTable().size() - 1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
