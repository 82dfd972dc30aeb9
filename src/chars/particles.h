// Particle systems and the two pools of live particles and emitters that every character shares.
// A layer's particle system holds the particle and emitter types (templates) and the material
// slots they draw with; an EMITTER event starts a live emitter from a type, the emitter emits
// particles each tick, and the particles move, fade, scale, animate through the slots and die.
#pragma once

#include <cstdint>

#include "engine/scene/entity.h"

// Material slots of a particle system; slot numbers double as animation frame numbers.
#define CHR_MATERIAL_SLOTS 100
// Largest MAX_PARTICLE_TYPES and MAX_EMITTER_TYPES a particle file may give: the types are
// allocated when the counts are read (the character editor writes at most 16 of each).
#define CHR_MAX_PARTICLE_TYPES 1024
#define CHR_MAX_EMITTER_TYPES 1024
// The largest pool: slot indexes are held in 16 bits.
#define CHR_MAX_POOL_SIZE 32767

// Bits of CHR_PARTICLE.flags.
#define CHR_PARTICLE_MOVEMENT 0x01
#define CHR_PARTICLE_GRAVITY 0x02
#define CHR_PARTICLE_ALPHA 0x04
#define CHR_PARTICLE_ONE_FRAME 0x08 // lives one update
#define CHR_PARTICLE_TIME_LIMIT 0x10
#define CHR_PARTICLE_ANIMATION 0x20
#define CHR_PARTICLE_LOOP 0x40
#define CHR_PARTICLE_SCALE 0x80
#define CHR_PARTICLE_DRAG 0x100
#define CHR_PARTICLE_USER 0x200

// Bits of CHR_EMITTER.flags.
#define CHR_EMITTER_MOVEMENT 0x01
#define CHR_EMITTER_ROTATION 0x02
#define CHR_EMITTER_GRAVITY 0x04
#define CHR_EMITTER_COLLISION 0x08
#define CHR_EMITTER_RANDOM_DISTANCE 0x80
#define CHR_EMITTER_RANDOM_VELOCITY 0x100
#define CHR_EMITTER_ONE_FRAME 0x200 // lives one tick
#define CHR_EMITTER_TIME_LIMIT 0x400
#define CHR_EMITTER_BOUNCE 0x800
#define CHR_EMITTER_SPRAY 0x1000

// A particle type, and a live particle in a pool slot (a copy of its type).
struct CHR_PARTICLE {
    int16_t index; // pool slot
    uint32_t flags;
    float position[3];
    float velocity[3]; // per tick
    float gravity;     // added to velocity y per tick
    float drag;        // velocity x and z are multiplied by it per tick
    int16_t alphaInitial;
    int16_t alpha;
    int16_t alphaChange; // per tick
    int16_t timeLeft;
    int16_t timeLimit;
    int16_t firstFrame; // frames are material slots
    int16_t lastFrame;
    int16_t frame;
    int16_t frameCounter; // ticks towards the next frame
    int16_t frameDelay;   // ticks per frame; 0 = no animation
    float scaleInitial;
    float scale;
    float scaleChange; // per tick
    void (*userRoutine)(CHR_PARTICLE* p);
    void (*drawRoutine)(CHR_PARTICLE* p);
    ZD_ENTITY* entity;        // a slot entity; its perSegment[0] carries the slot's material index
    int32_t prev, next;       // pool links, -1 none
    ZD_OBJECT** frameObjects; // the slot objects of the system current at spawn
    int32_t live;             // 1 while a pool slot holds a live particle
};

// An emitter type, and a live emitter in a pool slot.
struct CHR_EMITTER {
    int16_t index;
    uint32_t flags;
    float position[3];
    float emitPoint[3]; // where particles appear
    float lastEmitPoint[3];
    float velocity[3];    // per tick
    float sprayAngles[3]; // degrees; turn the emitter's orientation when an event starts it
    float spread;
    float sprayVelocity;
    ZD_MATRIX orientation; // given at spawn
    int32_t randomVelocity;
    float gravity;
    float bounce[3]; // carried for game code
    ZD_MATRIX baseRotation;
    ZD_MATRIX angularRotation; // turns baseRotation each tick
    float rotationDistance[3]; // emission offset, turned by baseRotation
    int32_t randomDistance;
    int16_t numParticles; // per emission
    int16_t delayCounter;
    int16_t delay; // ticks between emissions, at least 1
    int16_t timeLeft;
    int16_t timeLimit;
    int16_t bouncesLeft, bounceCount; // carried for game code
    void (*collisionRoutine)(CHR_EMITTER* e);
    CHR_PARTICLE* particleType; // the template emitted
    int32_t prev, next;
    ZD_OBJECT** frameObjects;
    int32_t live;
};

// One layer's particle and emitter types with their material slots.
struct CHR_PARTICLE_SYSTEM {
    int32_t materialId[CHR_MATERIAL_SLOTS]; // material table index per slot
    ZD_OBJECT* object[CHR_MATERIAL_SLOTS];  // sprite or mesh drawn for the slot (owned)
    ZD_ENTITY* entity[CHR_MATERIAL_SLOTS];  // entity "particle" of that object (owned)
    CHR_EMITTER* emitterTypes;
    CHR_PARTICLE* particleTypes;
    int32_t maxEmitterTypes; // lengths of the two arrays
    int32_t maxParticleTypes;
};

// A fixed pool of live particles or emitters: slots linked into a free list and an active list.
template <typename Slot> struct CHR_POOL {
    Slot* slots;
    int32_t size;
    int32_t freeHead;   // -1 when full
    int32_t activeHead; // -1 when empty
    int32_t liveCount;
};

extern CHR_POOL<CHR_PARTICLE> chrParticlePool;
extern CHR_POOL<CHR_EMITTER> chrEmitterPool;

// The current particle system and the slot objects that spawned particles animate through.
struct CHR_PARTICLE_STATE {
    CHR_PARTICLE_SYSTEM* system;
    ZD_OBJECT** frameObjects;
};

extern CHR_PARTICLE_STATE chrParticleState;

// A zeroed system with zeroed arrays of the given numbers of types; null when memory runs out or
// a number is negative.
CHR_PARTICLE_SYSTEM* CHR_CreateParticleSystem(int maxEmitterTypes, int maxParticleTypes);
// Frees the slot entities and objects, both type arrays and the record; null ignored. The slot
// materials stay in the material table. Not current afterwards.
void CHR_FreeParticleSystem(CHR_PARTICLE_SYSTEM* sys);
// Makes the system current (and its slot objects those of new particles); fatal for null.
void CHR_SetActiveParticleSystem(CHR_PARTICLE_SYSTEM* sys);

// Pools of n slots (at most CHR_MAX_POOL_SIZE), all free; a pool made again replaces the old one,
// whose live slots are dropped.
void CHR_InitParticlePool(int n);
void CHR_FreeParticlePool();
void CHR_InitEmitterPool(int n);
void CHR_FreeEmitterPool();

// Takes a free slot for a copy of the template at the position with the velocity; nothing when
// the pool is full or the template or its entity is missing.
void CHR_SpawnParticle(const CHR_PARTICLE* type, const float position[3], const float velocity[3]);
// Gives a live particle's slot back; a free slot or an index outside the pool is ignored.
void CHR_FreeParticle(int index);
// Starts an emitter of the current system's type emitterType; nothing when the pool is full, the
// type is not one of the system's or it has no particle type to emit.
void CHR_SpawnEmitter(int emitterType, const float location[3], const float velocity[3],
                      const ZD_MATRIX* orientation);
void CHR_FreeEmitter(int index);

// Moves, ages and draws every live particle by ticks.
void CHR_UpdateParticles(int ticks);
// Runs every live emitter tick by tick: movement, rotation of its emission point, emission, life.
void CHR_UpdateEmitters(int ticks);
// A point transformed by a matrix, translation included (through the engine's work point).
void CHR_TransformPoint(const ZD_MATRIX* m, const float in[3], float out[3]);
// The draw routine of particle types: the entity shows the particle's frame and alpha and is
// transformed and drawn.
void CHR_DrawParticle(CHR_PARTICLE* p);
