// Shared set-up of the particle suites: pools, and a particle system built in code whose material
// slots hold small objects of one face each.
#pragma once

#include "chars/particles.h"
#include "engine/core/memory.h"
#include "engine/core/random.h"
#include "zdtest/chars_fixture.h"

// An object of one segment with one face of the material (no vertices).
inline ZD_OBJECT* OneFaceObject(int material) {
    ZD_OBJECT* obj = ZD_AllocObject();
    obj->lastKeyFrame = -1;
    obj->segments = ZD_AllocSegment();
    obj->segmentCount = 1;
    ZD_SEGMENT* seg = obj->segments;
    seg->faces = (ZD_FACE*)ZD_MALLOC(sizeof(ZD_FACE));
    seg->faceCount = 1;
    seg->faces[0].material = (uint16_t)material;
    return obj;
}

class ParticleTest : public CharsTest {
  protected:
    void SetUp() override {
        CharsTest::SetUp();
        ZD_SeedRandom(1);
        CHR_InitParticlePool(16);
        CHR_InitEmitterPool(4);
        sys = CHR_CreateParticleSystem(4, 4);
        CHR_SetActiveParticleSystem(sys);
    }
    void TearDown() override {
        CHR_FreeParticleSystem(sys);
        CHR_FreeParticlePool();
        CHR_FreeEmitterPool();
        CharsTest::TearDown();
    }
    // Slot n of the system: an object whose face is drawn with the material, its entity carrying
    // the material.
    void Slot(int n, int material) {
        sys->object[n] = OneFaceObject(material);
        sys->entity[n] = ZD_CreateEntity(sys->object[n], "particle");
        sys->entity[n]->perSegment[0] = material;
        sys->materialId[n] = material;
    }
    // Particle type p drawn with slot n.
    CHR_PARTICLE* Type(int p, int slot = 0) {
        if (!sys->entity[slot]) Slot(slot, 1);
        CHR_PARTICLE* t = &sys->particleTypes[p];
        t->scaleInitial = 1;
        t->entity = sys->entity[slot];
        return t;
    }
    // Spawns a particle of the type at the position with the velocity; the live one.
    static CHR_PARTICLE* Spawn(const CHR_PARTICLE* type, float x = 0, float y = 0, float z = 0,
                               float vx = 0, float vy = 0, float vz = 0) {
        const float position[3] = {x, y, z}, velocity[3] = {vx, vy, vz};
        int before = chrParticlePool.liveCount;
        CHR_SpawnParticle(type, position, velocity);
        if (chrParticlePool.liveCount == before) return nullptr;
        return &chrParticlePool.slots[chrParticlePool.activeHead];
    }
    static int LiveParticles() { return chrParticlePool.liveCount; }
    static int LiveEmitters() { return chrEmitterPool.liveCount; }

    CHR_PARTICLE_SYSTEM* sys = nullptr;
};
