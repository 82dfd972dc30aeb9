// Fuzz harness of the character editor's reading of particle files (the particle file's one
// keyword table in the character system): any bytes as a layer's particle file in the character
// package that File > Open reads a project back from. The layer
// gets counts within its arrays, and every number within the range of its dialog unless Open
// refuses the file; the text the editor writes from it, read back, is written again to the same
// text. Reading costs in proportion to the file's size, and nothing is left behind.
#include <cstring>
#include <string>

#include "chars/character_script.h"
#include "engine/core/memory.h"
#include "engine/files/library_handlers.h"
#include "fuzz_support.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/project_limits.h"
#include "zdtest/hostile_files.h"
#include "zdtest/jmx_builder.h"

namespace {

// The particle file of layer 0 read from the package FX.chr, into a layer without particles.
void ReadLayerParticles(const std::string& text) {
    JmxBuilder().Entry("FX.ZDT", text).Save("FX.chr");
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
    layer.particleCount = layer.emitterCount = layer.particleMaterialCount = 0;
    memset(layer.particleMaterials, 0, sizeof layer.particleMaterials);
    memset(layer.particles, 0, sizeof layer.particles);
    memset(layer.emitters, 0, sizeof layer.emitters);
    snprintf(characterEditor.project.name, sizeof characterEditor.project.name, "FX");
    snprintf(layer.particleFile, sizeof layer.particleFile, "FX.ZDT");
    characterEditor.project.layerCount = 1;
    characterEditor.project.scale[0] = characterEditor.project.scale[1] =
        characterEditor.project.scale[2] = 1;
    // Whether Open takes the file: then the numbers read lie within their ranges.
    ZD_OpenLibrary("FX.chr");
    const int32_t size = ZD_LibraryEntrySize("FX.ZDT");
    bool taken = true;
    if (ZD_MEMFILE* file = CHR_OpenFile("FX.ZDT")) {
        taken = CharacterFileDamage(LIMIT_FROM_PARTICLES, file, size, "FX.ZDT").empty();
        ZD_MemFileClose(file);
    }
    ZD_CloseLibrary();
    ReadProjectParticleFile();
    if (taken) {
        FuzzReached("a particle file taken");
        FUZZ_CHECK(ProjectOutsideLimits(characterEditor.project).empty());
    }
    if (layer.particleCount > 0 && layer.emitterCount > 0)
        FuzzReached("particles and emitters read");
    FUZZ_CHECK(zdLibrary.libraryOpen == 0);
    FUZZ_CHECK(layer.particleCount >= 0 && layer.particleCount <= PROJECT_MAX_PARTICLES);
    FUZZ_CHECK(layer.emitterCount >= 0 && layer.emitterCount <= PROJECT_MAX_EMITTERS);
    FUZZ_CHECK(layer.particleMaterialCount >= 0 &&
               layer.particleMaterialCount <= PROJECT_MAX_PARTICLE_MATERIALS);
    for (const PROJECT_PARTICLE_MATERIAL& m : layer.particleMaterials)
        FUZZ_CHECK(memchr(m.name, 0, sizeof m.name) && memchr(m.textureFile, 0, 32) &&
                   memchr(m.meshFile, 0, 32));
}

} // namespace

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a particle file taken", "particles and emitters read"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    const char* seeds[] = {
        "# Particle Definition File\nMAX_PARTICLE_TYPES 2\nMAX_EMITTER_TYPES 2\n\n"
        "PARTICLE_MATERIAL_ENTITY 0\nPARTICLE_MATERIAL_TYPE SPRITE\nPARTICLE_MATERIAL_METHOD 38\n"
        "PARTICLE_MATERIAL_NAME FLARE\nPARTICLE_MATERIAL_TEXTURE FLARE.TGA\n"
        "PARTICLE_MATERIAL_ENTITY 1\nPARTICLE_MATERIAL_TYPE MESH\n"
        "PARTICLE_MATERIAL_MESH ROCK.ZDO ROCKMAT\nPARTICLE_NUMBER 0\nPARTICLE_MATERIAL 0\n"
        "PARTICLE_ALPHA 200 -5\nPARTICLE_SCALE 2.5 0.25\nPARTICLE_TIME_LIMIT 40\n"
        "PARTICLE_GRAVITY -0.5\nPARTICLE_DRAG 0.9\nPARTICLE_ANIMATION 0 1 2 1\n"
        "PARTICLE_MOVEMENT 1\nPARTICLE_NUMBER 1\nPARTICLE_MATERIAL 1\nEMITTER_NUMBER 0\n"
        "EMITTER_DELAY 1\nEMITTER_MOVEMENT 1\nEMITTER_PARTICLE_TYPE 0\nEMITTER_NUM_PARTICLES 3\n"
        "EMITTER_TIME_LIMIT 30\nEMITTER_COLLISION_PROC 0\nEMITTER_BASE_ROTATION 0 90 0\n"
        "EMITTER_SPRAY 10 20 30 1.5 2.5\nEMITTER_ANGULAR_ROTATION 0 0 180\n"
        "EMITTER_ROTATION_DISTANCE 4 5 6\nEMITTER_RANDOM_DISTANCE 7\nEMITTER_RANDOM_VELOCITY 8\n"
        "EMITTER_GRAVITY -2\nEMITTER_NUMBER 1\nEMITTER_PARTICLE_TYPE 1\n\n",
        "MAX_PARTICLE_TYPES 99\nPARTICLE_MATERIAL_ENTITY 70\nPARTICLE_NUMBER -1\n"
        "PARTICLE_ALPHA 1\nEMITTER_NUMBER 16\nEMITTER_SPRAY 1 2\n\n",
    };
    std::vector<std::vector<uint8_t>> inputs;
    for (const char* seed : seeds) inputs.emplace_back(seed, seed + strlen(seed));
    return inputs;
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_PARTICLES);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    static bool registered = false;
    if (!registered) ZD_RegisterLibraryHandlers();
    registered = true;
    const int blocks = ZD_MemBlockCount();
    FuzzBeginCost();
    ReadLayerParticles(std::string((const char*)data, size));
    FuzzCheckCost(size);
    // What the editor writes reads back to a layer it writes again in the same words.
    const std::string written = ParticleFileText(0);
    ReadLayerParticles(written);
    const std::string again = ParticleFileText(0);
    ReadLayerParticles(again);
    FUZZ_CHECK(ParticleFileText(0) == again);
    FUZZ_CHECK(ZD_MemBlockCount() == blocks);
    return 0;
}
