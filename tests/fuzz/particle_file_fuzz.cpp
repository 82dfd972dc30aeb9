// Fuzz harness of the particle definition file: any bytes as a layer's .zdt, with a sprite
// texture and a mesh beside it. A file is refused with a reason, or builds a system whose types
// point only into the system; every emitter type is then started and the system run a few ticks.
// Nothing is left allocated once the type is freed.
#include <cstring>
#include <string>

#include "chars/character_types.h"
#include "chars/particle_file.h"
#include "chars/particles.h"
#include "chars_fuzz.h"
#include "engine/core/memory.h"
#include "engine/math/matrix.h"
#include "fuzz_support.h"
#include "zdtest/hostile_files.h"
#include "zdtest/image_builders.h"
#include "zdtest/zdo_builder.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The texture and mesh the seeds name, written once into the harness's folder.
void WriteSlotFiles() {
    static bool written = false;
    if (written) return;
    written = true;
    TgaBuilder tga(4, 4, 32);
    for (int i = 0; i < 16; ++i) tga.Pixel({255, 128, 0, 255});
    FuzzWriteFile("FLARE.TGA", tga.bytes.data(), tga.bytes.size());
    ZdoObject rock;
    ZdoMaterial m;
    m.name = "ROCKMAT";
    rock.materials = {m};
    ZdoSegment s;
    s.vertices.resize(3);
    s.faces.resize(1);
    rock.segments = {s};
    std::vector<uint8_t> mesh = rock.Build();
    FuzzWriteFile("ROCK.ZDO", mesh.data(), mesh.size());
}

// Every type points into its system: entities of its slots, particle types of its own array.
void CheckSystem(const CHR_PARTICLE_SYSTEM* sys) {
    for (int32_t p = 0; p < sys->maxParticleTypes; ++p) {
        const ZD_ENTITY* entity = sys->particleTypes[p].entity;
        bool found = entity == nullptr;
        for (int32_t slot = 0; slot < CHR_MATERIAL_SLOTS && !found; ++slot)
            found = sys->entity[slot] == entity;
        FUZZ_CHECK(found);
    }
    for (int32_t e = 0; e < sys->maxEmitterTypes; ++e) {
        const CHR_PARTICLE* type = sys->emitterTypes[e].particleType;
        FUZZ_CHECK(!type || (type >= sys->particleTypes &&
                             type < sys->particleTypes + sys->maxParticleTypes));
    }
    for (int32_t slot = 0; slot < CHR_MATERIAL_SLOTS; ++slot)
        FUZZ_CHECK(!sys->entity[slot] || sys->entity[slot]->object == sys->object[slot]);
}

// Starts every emitter type (the first few) and runs the system.
void RunSystem(const CHR_PARTICLE_SYSTEM* sys) {
    ZD_MATRIX orientation;
    ZD_MatrixIdentity(&orientation);
    const float location[3] = {1, 2, 3}, velocity[3] = {0, 0.5f, 0};
    for (int32_t e = 0; e < sys->maxEmitterTypes && e < 8; ++e)
        CHR_SpawnEmitter(e, location, velocity, &orientation);
    if (chrEmitterPool.liveCount > 0) FuzzReached("an emitter started");
    for (int tick = 0; tick < 4; ++tick) {
        CHR_UpdateEmitters(1);
        if (chrParticlePool.liveCount > 0) FuzzReached("particles emitted");
        CHR_UpdateParticles(tick + 1);
    }
}

} // namespace

// Each input builds and runs a particle system: the replay varies fewer positions of a seed.
size_t FuzzReplayPositions() {
    return 256;
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached(
        {"a particle system built and run", "an emitter started", "particles emitted"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    return {
        Bytes("# Particle Definition File\n"
              "MAX_PARTICLE_TYPES 3\nMAX_EMITTER_TYPES 2\n\n"
              "PARTICLE_MATERIAL_ENTITY 0\nPARTICLE_MATERIAL_TYPE SPRITE\n"
              "PARTICLE_MATERIAL_METHOD 38\nPARTICLE_MATERIAL_NAME FLARE\n"
              "PARTICLE_MATERIAL_TEXTURE FLARE.TGA\n"
              "PARTICLE_MATERIAL_ENTITY 1\nPARTICLE_MATERIAL_MESH ROCK.ZDO ROCKMAT\n"
              "PARTICLE_NUMBER 0\nPARTICLE_MATERIAL 0\nPARTICLE_ALPHA 200 -5\n"
              "PARTICLE_SCALE 2.5 0.25\nPARTICLE_TIME_LIMIT 40\nPARTICLE_GRAVITY -0.5\n"
              "PARTICLE_DRAG 0.9\nPARTICLE_ANIMATION 0 3 2 1\nPARTICLE_MOVEMENT 1\n"
              "PARTICLE_NUMBER 2\nPARTICLE_MATERIAL 1\n"
              "EMITTER_NUMBER 0\nEMITTER_DELAY 1\nEMITTER_MOVEMENT 1\n"
              "EMITTER_PARTICLE_TYPE 0\nEMITTER_NUM_PARTICLES 3\nEMITTER_TIME_LIMIT 30\n"
              "EMITTER_COLLISION_PROC 0\nEMITTER_BASE_ROTATION 0 90 0\n"
              "EMITTER_SPRAY 10 20 30 1.5 2.5\nEMITTER_ANGULAR_ROTATION 0 0 180\n"
              "EMITTER_ROTATION_DISTANCE 4 5 6\nEMITTER_RANDOM_DISTANCE 7\n"
              "EMITTER_RANDOM_VELOCITY 8\nEMITTER_GRAVITY -2\nEMITTER_BOUNCE 0.5 3\n"
              "EMITTER_NUMBER 1\nEMITTER_PARTICLE_TYPE 2\n\n"),
        Bytes("MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\nPARTICLE_MATERIAL_ENTITY 0\n"
              "PARTICLE_MATERIAL_TEXTURE FLARE.TGA\nPARTICLE_MATERIAL_TEXTURE FLARE.TGA\n"
              "PARTICLE_NUMBER 0\nPARTICLE_MATERIAL 0\nMAX_EMITTER_TYPES 2\n\n"),
        Bytes("MAX_EMITTER_TYPES 1\nPARTICLE_NUMBER 0\n\n"),
    };
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    return HostileInputs(HOSTILE_PARTICLES);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CharsFuzzBegin();
    WriteSlotFiles();
    CHR_TYPE& type = chrTypes.types[0];
    strcpy(type.name, "FX");
    type.numLayers = 1;
    type.layers = (CHR_LAYER*)ZD_MALLOC(sizeof(CHR_LAYER));
    chrTypes.count = 1;
    FuzzWriteFile("FX.ZDT", data, size);
    if (CHR_LoadParticleFile(0, 0, "FX.ZDT")) {
        const CHR_PARTICLE_SYSTEM* sys = type.layers[0].particleSystem;
        FUZZ_CHECK(sys != nullptr && chrParticleState.system == sys);
        FuzzReached("a particle system built and run");
        CheckSystem(sys);
        RunSystem(sys);
    } else {
        CheckLoadRefused();
    }
    CharsFuzzEnd(size);
    return 0;
}
