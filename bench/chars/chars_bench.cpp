// Characters and particles. Items are skinned vertices posed.
//   CharactersAndParticles_Tick   one tick of 100 skinned characters (2,000 vertices each, two
//                                 bone influences per vertex, 24 bones in a chain, motion keys
//                                 on every bone) and of 10,000 live particles (gravity,
//                                 movement, drag, alpha and scale; drawing is left to the
//                                 renderer's benchmarks), with the emitter update
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "chars/character.h"
#include "chars/particles.h"
#include "engine/core/memory.h"
#include "engine/device/d3d_driver.h"
#include "engine/files/library_handlers.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/startup.h"
#include "engine/textures/texture_table.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/motion_builders.h"
#include "zdtest/zdo_builder.h"

namespace {

// Items per iteration are kCharacters x kVertices = 200,000 posed vertices; kParticles is also the
// pool size, so all 10,000 spawns fit and the live count can be checked once the run ends.
constexpr int kCharacters = 100;
constexpr int kVertices = 2000;
constexpr int kBones = 24;
constexpr int kParticles = 10000;

// Copies the builder's bytes one for one into a string, zero bytes included, because each package
// entry is given as a string.
std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A package "RUNNER.chr": one skinned layer on a chain of bones, a motion of keys on every
// bone, and a particle type drawn with a small mesh.
void WritePackage() {
    // The skin is one segment of 2,000 vertices whose y equals its index, every other field left
    // at its default.
    ZdoObject mesh;
    ZdoSegment skin;
    skin.name = "skin";
    skin.vertices.resize(kVertices);
    for (int i = 0; i < kVertices; ++i) skin.vertices[(size_t)i].y = (float)i;
    mesh.segments = {skin};
    ZdoObject bones;
    // The bones form a chain: bone b has parent b - 1 and child b + 1, so bone 0 has parent -1 and
    // bone 23 has child -1; flag 0x02 is set on every bone except bone 0.
    for (int b = 0; b < kBones; ++b) {
        ZdoSegment bone;
        bone.name = "bone" + std::to_string(b);
        bone.vertices.resize(1);
        bone.child = b + 1 < kBones ? b + 1 : -1;
        bone.parent = b - 1;
        bone.flags = b > 0 ? 0x02 : 0;
        bone.local[13] = 10;
        bones.segments.push_back(bone);
    }
    // The particle mesh named in FX.ZDT as DOT.ZDO: one segment of three vertices and one face.
    ZdoObject dot;
    ZdoSegment point;
    point.vertices.resize(3);
    point.faces.resize(1);
    dot.segments = {point};
    // Every bone turns back and forth and moves along its parent.
    std::vector<MotionTrack> tracks(kBones);
    // Five keys per track, at frames 0, 30, 60, 90 and 120, the last matching the motion's length
    // of 120; the rotation's first value swings from -s to +s, with s = 0.2 x (b % 3 + 1) / 3, so
    // bone 0 swings by 0.067 and bone 2 by 0.2, while the position's y rises from 10 to 14.
    for (int b = 0; b < kBones; ++b) {
        for (int k = 0; k < 5; ++k) {
            MotionKey r;
            r.frame = 30 * k;
            float s = (k % 2 ? 0.2f : -0.2f) * (float)(b % 3 + 1) / 3;
            r.value[0] = s, r.value[1] = 0, r.value[2] = 0, r.value[3] = 1;
            tracks[(size_t)b].rotations.push_back(r);
            MotionKey p;
            p.frame = 30 * k;
            p.value[1] = 10 + (float)k;
            tracks[(size_t)b].positions.push_back(p);
        }
        // A single scale key of (1, 1, 1) at frame 0 holds every bone at unit scale.
        tracks[(size_t)b].scales = {MotionKey{0, 0, {}, {1, 1, 1, 0}}};
    }
    std::vector<std::vector<std::vector<WeightInfluence>>> weights(1);
    // Vertex i leans 0.6 on bone i x 24 / 2000 and 0.4 on the bone after it; i = 1000 gives bones
    // 12 and 13, while i = 1999 gives bone 23 twice, because there is no bone 24.
    for (int i = 0; i < kVertices; ++i) {
        int bone = i * kBones / kVertices;
        int next = bone + 1 < kBones ? bone + 1 : bone;
        weights[0].push_back({{bone, 1, 0, 0, 0.6f}, {next, 0, -1, 1, 0.4f}});
    }
    // The script entry names the other entries, so each file name in it must match an Entry name
    // exactly; Save writes into the working directory, the temporary folder.
    JmxBuilder package;
    package.Entry("RUNNER.SCR", "NUM_LAYERS 1\nLAYER_ACTIVE 1\nANIMATION_TYPE ANB\n"
                                "MESH_FILE SKIN.ZDO\nBONES_FILE BONES.ZDO\nWEIGHT_FILE SKIN.WGT\n"
                                "MOT_FILE RUNNER.MOT\nANIM_FILE RUNNER.ANB\nPART_FILE FX.ZDT\n\n");
    package.Entry("SKIN.ZDO", Text(mesh.Build()));
    package.Entry("BONES.ZDO", Text(bones.Build()));
    package.Entry("DOT.ZDO", Text(dot.Build()));
    package.Entry("SKIN.WGT", Text(BuildWeightsFile(weights)));
    package.Entry("RUNNER.ANB", Text(BuildMotionFile({{"Run", 120, tracks}}, true)));
    package.Entry("RUNNER.MOT", "NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME Run\n\n");
    package.Entry("FX.ZDT", "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n"
                            "PARTICLE_MATERIAL_ENTITY 0\nPARTICLE_MATERIAL_MESH DOT.ZDO NONE\n"
                            "PARTICLE_NUMBER 0\nPARTICLE_MATERIAL 0\nPARTICLE_MOVEMENT 1\n"
                            "PARTICLE_GRAVITY -0.01\nPARTICLE_DRAG 0.999\n"
                            "PARTICLE_ALPHA 255 0\nPARTICLE_SCALE 1 0\n"
                            "EMITTER_NUMBER 0\nEMITTER_PARTICLE_TYPE 0\n\n");
    package.Save("RUNNER.chr");
}

// Engine memory, math, driver, textures, materials and library handlers all start before the
// package is written and loaded, and the particle and emitter pools are sized before the type is
// loaded; the temporary folder is made the working directory so RUNNER.chr is found by its bare
// name.
void CharactersAndParticles_Tick(benchmark::State& state) {
    char folder[] = "/tmp/zd_chars_bench_XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        state.SkipWithError("no folder for the package");
        return;
    }
    ZD_MemInit();
    ZD_InitializeMath();
    ZD_InstallD3DDriver();
    ZDGFX_InitTextures(4);
    ZD_ResetMaterialState();
    ZD_InitMaterials(16);
    ZD_RegisterLibraryHandlers();
    WritePackage();
    CHR_InitCharacterTypes(4);
    CHR_InitParticlePool(kParticles);
    CHR_InitEmitterPool(16);
    char name[] = "RUNNER";
    if (CHR_LoadCharacterType(name) != 0) {
        state.SkipWithError(chrLoadError.message);
        return;
    }
    std::vector<CHR_CHARACTER*> characters;
    // Characters stand on a 10 x 10 grid 100 units apart (n = 23 is at x 300, z 200), and each is
    // first animated by a different step n.
    for (int n = 0; n < kCharacters; ++n) {
        CHR_CHARACTER* c = CHR_CreateCharacter(name);
        CHR_SetCharacterPosition(c, (float)(n % 10) * 100, 0, (float)(n / 10) * 100);
        CHR_AnimateCharacter(c, n);
        characters.push_back(c);
    }
    // The type's first layer owns the particle system; it is made active so that the spawns and
    // updates below act on it.
    CHR_PARTICLE_SYSTEM* sys = chrTypes.types[0].layers[0].particleSystem;
    CHR_SetActiveParticleSystem(sys);
    // Particles start on a 100 x 100 grid (n = 250 is at x 50, z 2), all with the same velocity.
    for (int n = 0; n < kParticles; ++n) {
        const float at[3] = {(float)(n % 100), 0, (float)(n / 100)};
        const float velocity[3] = {0.5f, 2, -0.5f};
        CHR_SpawnParticle(&sys->particleTypes[0], at, velocity);
    }
    for (auto _ : state) {
        for (CHR_CHARACTER* c : characters) {
            // An ended motion is restarted at motion 0, so every character is posed on every tick
            // however long the run lasts.
            if (c->motion == CHR_MOTION_ENDED) CHR_SetMotion(c, 0);
            CHR_AnimateCharacter(c, 1);
        }
        CHR_UpdateEmitters(1);
        CHR_UpdateParticles(1);
    }
    // Each tick is meant to move all 10,000 particles, so a run in which any of them died is
    // reported as an error.
    if (chrParticlePool.liveCount != kParticles) state.SkipWithError("particles died");
    state.SetItemsProcessed((int64_t)state.iterations() * kCharacters * kVertices);
    // Teardown runs in the reverse order of set-up: characters, pools and types first, then
    // materials, textures and memory.
    for (CHR_CHARACTER* c : characters) CHR_DestroyCharacter(c);
    CHR_FreeParticlePool();
    CHR_FreeEmitterPool();
    CHR_FreeAllCharacterTypes();
    ZD_FreeMaterials();
    ZDGFX_FreeAllTextures();
    ZD_MemShutdown();
    remove("RUNNER.chr");
    // The folder is left before it is removed, and removal is tried only if the change of
    // directory succeeded.
    if (chdir("/") == 0) rmdir(folder);
}
BENCHMARK(CharactersAndParticles_Tick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
