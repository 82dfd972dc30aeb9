// Particle systems, the pools of live particles and emitters, their per-tick update and the
// particles' drawing.
#include "chars/particles.h"

#include <cmath>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/random.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/render_links.h"

// Both pools start empty with both heads at -1, so a spawn made before CHR_InitParticlePool or
// CHR_InitEmitterPool finds no free slot and does nothing.
CHR_POOL<CHR_PARTICLE> chrParticlePool = {nullptr, 0, -1, -1, 0};
CHR_POOL<CHR_EMITTER> chrEmitterPool = {nullptr, 0, -1, -1, 0};
// Starts with no current system, so CHR_SpawnEmitter does nothing until
// CHR_SetActiveParticleSystem is called.
CHR_PARTICLE_STATE chrParticleState;

namespace {

// ---- pools: the same lists for particles and emitters

template <typename Slot> void FreePool(CHR_POOL<Slot>& pool) {
    if (pool.slots) ZD_FREE(pool.slots);
    // Any live slots simply vanish with the array; nothing else holds their links.
    pool = {nullptr, 0, -1, -1, 0};
}

// Builds the free list in index order: for n = 3 the prev links are -1, 0, 1, the next links are
// 1, 2, -1 and freeHead is 0, while activeHead stays -1 from FreePool.
template <typename Slot> void InitPool(CHR_POOL<Slot>& pool, int n) {
    FreePool(pool);
    // A count of 0 or less, like a failed allocation below, leaves the pool empty rather than
    // failing.
    if (n <= 0) return;
    // Clamped because slot indexes are stored in the 16-bit index field.
    if (n > CHR_MAX_POOL_SIZE) n = CHR_MAX_POOL_SIZE;
    pool.slots = (Slot*)ZD_MALLOC((long long)n * (long long)sizeof(Slot));
    if (!pool.slots) return;
    pool.size = n;
    for (int32_t i = 0; i < n; ++i) {
        pool.slots[i].index = (int16_t)i;
        pool.slots[i].prev = i - 1;
        pool.slots[i].next = i + 1 < n ? i + 1 : -1;
    }
    pool.freeHead = 0;
}

// Moves the free-list head to the front of the active list as a copy of the type; null when the
// pool is full.
template <typename Slot> Slot* TakeSlot(CHR_POOL<Slot>& pool, const Slot& type) {
    int32_t i = pool.freeHead;
    if (i < 0) return nullptr;
    Slot* s = &pool.slots[i];
    pool.freeHead = s->next;
    // The new free head is now first in its list, so it must lose its back link.
    if (pool.freeHead >= 0) pool.slots[pool.freeHead].prev = -1;
    *s = type;
    s->index = (int16_t)i;
    s->prev = -1;
    s->next = pool.activeHead;
    if (pool.activeHead >= 0) pool.slots[pool.activeHead].prev = i;
    pool.activeHead = i;
    s->live = 1;
    ++pool.liveCount;
    return s;
}

// Moves a live slot from the active list to the front of the free list. The live flag keeps a
// slot from being freed twice, which would link it into both lists.
template <typename Slot> void GiveSlot(CHR_POOL<Slot>& pool, int index) {
    // Indexes outside the pool, and calls on a pool that was never made, are ignored.
    if (!pool.slots || index < 0 || index >= pool.size) return;
    Slot* s = &pool.slots[index];
    if (!s->live) return;
    // Unlinks from the active list, moving the head along when the slot was first.
    if (s->prev >= 0)
        pool.slots[s->prev].next = s->next;
    else
        pool.activeHead = s->next;
    if (s->next >= 0) pool.slots[s->next].prev = s->prev;
    // Freed slots go to the front of the free list, so the most recently freed slot is the next
    // one taken.
    s->prev = -1;
    s->next = pool.freeHead;
    if (pool.freeHead >= 0) pool.slots[pool.freeHead].prev = index;
    pool.freeHead = index;
    s->live = 0;
    --pool.liveCount;
}

// Gives back every live slot for which drop says so.
template <typename Slot, typename Drop> void DropSlots(CHR_POOL<Slot>& pool, Drop drop) {
    // The next link is read before GiveSlot, which rewrites it to point into the free list.
    for (int32_t i = pool.activeHead; i >= 0;) {
        int32_t next = pool.slots[i].next;
        if (drop(pool.slots[i])) GiveSlot(pool, i);
        i = next;
    }
}

// ---- particles

// The material index a slot entity carries, or -1.
int32_t CarriedMaterial(const ZD_ENTITY* e) {
    // The entity needs an object with at least one segment before its first per-segment value can
    // be read.
    if (!e || !e->perSegment || !e->object || e->object->segmentCount < 1) return -1;
    return e->perSegment[0];
}

// Sets a material's alpha from a particle's, which may have run outside 0 to 255.
void SetAlpha(int32_t material, int32_t alpha) {
    if (material < 0 || material >= zdMaterials.materialCount || !zdMaterials.materials) return;
    // Clamps, so an alpha of -20 writes 0 and 300 writes 255; the write goes to the shared
    // material, so every particle drawn with it sees the change.
    zdMaterials.materials[material].colour[3] = (float)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
}

// One particle's update; false when it died or its life is over.
bool UpdateParticle(CHR_PARTICLE* p, int ticks) {
    // A death found in any step below is only acted on after all steps run, and it skips
    // positioning and drawing.
    bool dead = false;
    uint32_t flags = p->flags;
    if (flags & CHR_PARTICLE_GRAVITY) p->velocity[1] += ticks * p->gravity;
    if (flags & CHR_PARTICLE_DRAG) {
        // Drag compounds per tick: drag 0.9 over 3 ticks gives 0.729; a tick count below 1 leaves
        // the velocity unchanged.
        float f = ticks < 1 ? 1.0f : powf(p->drag, (float)ticks);
        p->velocity[0] *= f;
        p->velocity[2] *= f;
    }
    // Moves by the velocity after this update's gravity and drag.
    if (flags & CHR_PARTICLE_MOVEMENT)
        for (int a = 0; a < 3; ++a) p->position[a] += ticks * p->velocity[a];
    if (flags & CHR_PARTICLE_SCALE) {
        p->scale += ticks * p->scaleChange;
        if (p->scale <= 0) dead = true;
    }
    // A delay below 1 would never let the counter run down: such types do not animate.
    if ((flags & CHR_PARTICLE_ANIMATION) && p->frameDelay > 0) {
        // Example: delay 4, counter 2, 7 ticks gives 9, which advances two frames and leaves a
        // counter of 1; passing lastFrame ends the particle unless it loops, when it restarts at
        // firstFrame.
        int32_t counter = p->frameCounter + ticks;
        int32_t frame = p->frame;
        while (counter >= p->frameDelay) {
            counter -= p->frameDelay;
            if (++frame <= p->lastFrame) continue;
            if (!(flags & CHR_PARTICLE_LOOP)) {
                dead = true;
                break;
            }
            frame = p->firstFrame;
        }
        p->frameCounter = (int16_t)counter;
        p->frame = (int16_t)frame;
    }
    // The user routine sees the new position, scale and frame but the alpha from before this
    // update.
    if ((flags & CHR_PARTICLE_USER) && p->userRoutine) p->userRoutine(p);
    if (flags & CHR_PARTICLE_ALPHA) {
        p->alpha = (int16_t)(p->alpha + ticks * p->alphaChange);
        if (p->alpha <= 0) dead = true;
        // Still run when the alpha reached 0, so the material is left at 0 for the particle's last
        // moment.
        SetAlpha(CarriedMaterial(p->entity), p->alpha);
    }
    if (dead) return false;
    ZD_SetEntityPosition(p->entity, p->position[0], p->position[1], p->position[2]);
    ZD_SetEntityScale(p->entity, p->scale, p->scale, p->scale);
    if (p->drawRoutine) p->drawRoutine(p);
    // A one-update particle is drawn once and then freed.
    if (flags & CHR_PARTICLE_ONE_FRAME) return false;
    if (flags & CHR_PARTICLE_TIME_LIMIT) {
        // Counted after drawing: a timeLimit of 2 at one tick per update is drawn twice and freed
        // after the second update.
        p->timeLeft = (int16_t)(p->timeLeft - ticks);
        if (p->timeLeft <= 0) return false;
    }
    return true;
}

// Draws an entity transformed this frame, through the renderer when one is there.
void DrawEntity(ZD_ENTITY* e) {
    ZD_TransformEntity(e);
    if (zdRenderLinks.drawEntity) zdRenderLinks.drawEntity(e);
}

// ---- emitters

// A scatter of -5000 to 4999 ten-thousandths.
float Scatter() {
    // Scaled by a randomDistance of 10, this moves a point by -5.0 up to 4.999 on each axis.
    return (float)(ZD_Random() % 10000 - 5000) * 0.0001f;
}

// Emits the emitter's particles once.
void Emit(CHR_EMITTER* e) {
    // Every particle of an emission gets its own scatter for each axis.
    for (int16_t n = 0; n < e->numParticles; ++n) {
        float point[3], velocity[3] = {0, 0, 0};
        for (int a = 0; a < 3; ++a)
            point[a] = (e->flags & CHR_EMITTER_RANDOM_DISTANCE)
                           ? e->emitPoint[a] + Scatter() * (float)e->randomDistance
                           : e->emitPoint[a];
        // A random velocity takes precedence over spray; with neither flag, particles start with
        // zero velocity.
        if (e->flags & CHR_EMITTER_RANDOM_VELOCITY) {
            for (float& v : velocity) v = Scatter() * (float)e->randomVelocity;
        } else if (e->flags & CHR_EMITTER_SPRAY) {
            float x = Scatter() * e->spread;
            float y = Scatter() * e->spread;
            const float spray[3] = {x, y, e->sprayVelocity};
            // The spray vector is sideways scatter in x and y plus sprayVelocity along z, turned
            // by the emitter's orientation.
            CHR_TransformPoint(&e->orientation, spray, velocity);
        }
        // Set before each spawn so the particle animates through the slots of the emitter's own
        // system, whichever system is current.
        chrParticleState.frameObjects = e->frameObjects;
        // A full particle pool drops the particle and the loop carries on.
        CHR_SpawnParticle(e->particleType, point, velocity);
    }
}

// One tick of an emitter; false when it died (already freed when its collision routine did it).
bool TickEmitter(CHR_EMITTER* e) {
    uint32_t flags = e->flags;
    if (flags & CHR_EMITTER_GRAVITY) e->velocity[1] += e->gravity;
    if (flags & CHR_EMITTER_MOVEMENT) {
        // lastEmitPoint is only updated for moving emitters; otherwise it keeps its spawn value.
        memcpy(e->lastEmitPoint, e->emitPoint, sizeof(e->emitPoint));
        for (int a = 0; a < 3; ++a) e->position[a] += e->velocity[a];
    }
    if (flags & CHR_EMITTER_ROTATION) {
        ZD_MATRIX turned;
        // The rotation builds up: baseRotation is multiplied by angularRotation on every tick.
        zdMath.ZD_MatrixMultiply(&e->baseRotation, &e->angularRotation, &turned);
        e->baseRotation = turned;
        float offset[3];
        CHR_TransformPoint(&e->baseRotation, e->rotationDistance, offset);
        for (int a = 0; a < 3; ++a) e->emitPoint[a] = e->position[a] + offset[a];
    } else {
        memcpy(e->emitPoint, e->position, sizeof(e->position));
    }
    if ((flags & CHR_EMITTER_COLLISION) && e->collisionRoutine) {
        e->collisionRoutine(e);
        // The collision routine may have freed the emitter; the caller's second free is then
        // ignored by the live check.
        if (!e->live) return false;
    }
    int16_t delay = e->delay < 1 ? 1 : e->delay;
    // Example: with delay 3 the counter runs 1, 2, 3, emits on the third tick and returns to 0.
    if (++e->delayCounter >= delay) {
        e->delayCounter = (int16_t)(e->delayCounter % delay);
        Emit(e);
    }
    // A one-tick emitter emits only when its delay is reached on that first tick, which needs a
    // delay of 1 or less.
    if (flags & CHR_EMITTER_ONE_FRAME) return false;
    if (flags & CHR_EMITTER_TIME_LIMIT) {
        e->timeLeft = (int16_t)(e->timeLeft - 1);
        if (e->timeLeft <= 0) return false;
    }
    return true;
}

} // namespace

CHR_PARTICLE_SYSTEM* CHR_CreateParticleSystem(int maxEmitterTypes, int maxParticleTypes) {
    // Checks come before any allocation, so a refused count allocates nothing; byte totals are
    // computed in 64 bits to avoid overflow.
    if (maxEmitterTypes < 0 || maxParticleTypes < 0) return nullptr;
    long long emitterBytes = (long long)maxEmitterTypes * (long long)sizeof(CHR_EMITTER);
    long long particleBytes = (long long)maxParticleTypes * (long long)sizeof(CHR_PARTICLE);
    if (emitterBytes > ZD_MEM_MAX_BLOCK || particleBytes > ZD_MEM_MAX_BLOCK) return nullptr;
    CHR_PARTICLE_SYSTEM* sys = (CHR_PARTICLE_SYSTEM*)ZD_MALLOC(sizeof(CHR_PARTICLE_SYSTEM));
    if (!sys) return nullptr;
    if (maxEmitterTypes > 0) sys->emitterTypes = (CHR_EMITTER*)ZD_MALLOC(emitterBytes);
    if (maxParticleTypes > 0) sys->particleTypes = (CHR_PARTICLE*)ZD_MALLOC(particleBytes);
    if ((maxEmitterTypes > 0 && !sys->emitterTypes) ||
        (maxParticleTypes > 0 && !sys->particleTypes)) {
        // A partial failure frees whatever was allocated so far through the normal free path.
        CHR_FreeParticleSystem(sys);
        return nullptr;
    }
    // The counts are only recorded once both arrays exist.
    sys->maxEmitterTypes = maxEmitterTypes;
    sys->maxParticleTypes = maxParticleTypes;
    return sys;
}

void CHR_FreeParticleSystem(CHR_PARTICLE_SYSTEM* sys) {
    if (!sys) return;
    // Live particles and emitters point into the system: they go with it.
    DropSlots(chrParticlePool, [sys](const CHR_PARTICLE& p) {
        // Particles belong to the system when they animate through its slot objects or draw
        // through one of its slot entities.
        if (p.frameObjects == sys->object) return true;
        for (ZD_ENTITY* e : sys->entity)
            if (e && p.entity == e) return true;
        return false;
    });
    DropSlots(chrEmitterPool,
              [sys](const CHR_EMITTER& e) { return e.frameObjects == sys->object; });
    // Clears the current state so no later spawn reaches the freed system.
    if (chrParticleState.system == sys) chrParticleState = {};
    for (int n = 0; n < CHR_MATERIAL_SLOTS; ++n) {
        ZD_FreeEntity(sys->entity[n]);
        ZD_FreeObject(sys->object[n]);
    }
    if (sys->emitterTypes) ZD_FREE(sys->emitterTypes);
    if (sys->particleTypes) ZD_FREE(sys->particleTypes);
    ZD_FREE(sys);
}

void CHR_SetActiveParticleSystem(CHR_PARTICLE_SYSTEM* sys) {
    if (!sys) ZD_FatalError("Particle System not initialized in CHR_SetActiveParticleSystem", " ");
    chrParticleState.system = sys;
    // Particles spawned directly, not by an emitter, animate through this system's slots from now
    // on.
    chrParticleState.frameObjects = sys->object;
}

void CHR_InitParticlePool(int n) {
    InitPool(chrParticlePool, n);
}

void CHR_FreeParticlePool() {
    FreePool(chrParticlePool);
}

void CHR_InitEmitterPool(int n) {
    InitPool(chrEmitterPool, n);
}

void CHR_FreeEmitterPool() {
    FreePool(chrEmitterPool);
}

void CHR_SpawnParticle(const CHR_PARTICLE* type, const float position[3], const float velocity[3]) {
    // The entity is required because every update positions, scales and draws through it.
    if (!type || !type->entity) return;
    CHR_PARTICLE* p = TakeSlot(chrParticlePool, *type);
    if (!p) return;
    memcpy(p->position, position, sizeof(p->position));
    memcpy(p->velocity, velocity, sizeof(p->velocity));
    p->alpha = p->alphaInitial;
    p->scale = p->scaleInitial;
    p->timeLeft = p->timeLimit;
    // A particle that does not animate keeps the frameObjects copied from its type.
    if (p->flags & CHR_PARTICLE_ANIMATION) {
        p->frame = p->firstFrame;
        p->frameObjects = chrParticleState.frameObjects;
        p->frameCounter = 0;
    }
}

void CHR_FreeParticle(int index) {
    GiveSlot(chrParticlePool, index);
}

void CHR_SpawnEmitter(int emitterType, const float location[3], const float velocity[3],
                      const ZD_MATRIX* orientation) {
    CHR_PARTICLE_SYSTEM* sys = chrParticleState.system;
    // A valid emitter type also needs a current system.
    if (!sys || emitterType < 0 || emitterType >= sys->maxEmitterTypes) return;
    const CHR_EMITTER& type = sys->emitterTypes[emitterType];
    if (!type.particleType) return;
    CHR_EMITTER* e = TakeSlot(chrEmitterPool, type);
    if (!e) return;
    memcpy(e->position, location, sizeof(e->position));
    // emitPoint and lastEmitPoint start at the spawn location; the first tick recomputes
    // emitPoint.
    memcpy(e->emitPoint, location, sizeof(e->emitPoint));
    memcpy(e->lastEmitPoint, location, sizeof(e->lastEmitPoint));
    memcpy(e->velocity, velocity, sizeof(e->velocity));
    if (orientation)
        e->orientation = *orientation;
    else
        ZD_MatrixIdentity(&e->orientation);
    e->timeLeft = e->timeLimit;
    e->bouncesLeft = e->bounceCount;
    e->delayCounter = 0;
    // Recorded so CHR_FreeParticleSystem can find and drop this emitter.
    e->frameObjects = sys->object;
}

void CHR_FreeEmitter(int index) {
    GiveSlot(chrEmitterPool, index);
}

// ticks is not checked here: an update of 0 ticks still redraws every particle.
void CHR_UpdateParticles(int ticks) {
    CHR_POOL<CHR_PARTICLE>& pool = chrParticlePool;
    for (int32_t i = pool.activeHead; i >= 0;) {
        // The next one is taken first: this one may go back to the free list.
        int32_t next = pool.slots[i].next;
        if (!UpdateParticle(&pool.slots[i], ticks)) CHR_FreeParticle(i);
        i = next;
    }
}

void CHR_UpdateEmitters(int ticks) {
    if (ticks <= 0) return;
    CHR_POOL<CHR_EMITTER>& pool = chrEmitterPool;
    for (int32_t i = pool.activeHead; i >= 0;) {
        int32_t next = pool.slots[i].next;
        CHR_EMITTER* e = &pool.slots[i];
        bool alive = true;
        // Ticks are run one at a time so each tick can emit; with delay 2, 3 ticks from a counter
        // of 0 emit once and leave the counter at 1.
        for (int t = 0; t < ticks && alive; ++t) alive = TickEmitter(e);
        if (!alive) CHR_FreeEmitter(i);
        i = next;
    }
}

void CHR_TransformPoint(const ZD_MATRIX* m, const float in[3], float out[3]) {
    // The input is copied in before the output is written, so in and out may be the same array.
    memcpy(zdEngine.workPoint, in, sizeof(zdEngine.workPoint));
    ZD_TransformWorkPoint(m);
    memcpy(out, zdEngine.workPoint, sizeof(zdEngine.workPoint));
}

void CHR_DrawParticle(CHR_PARTICLE* p) {
    ZD_ENTITY* e = p->entity;
    if (!e) return;
    if (p->flags & CHR_PARTICLE_ANIMATION) {
        // A frame outside 0 to CHR_MATERIAL_SLOTS - 1 shows nothing.
        ZD_OBJECT* shown = p->frameObjects && p->frame >= 0 && p->frame < CHR_MATERIAL_SLOTS
                               ? p->frameObjects[p->frame]
                               : nullptr;
        // The entity's segment transforms were made for its own object: only a frame of the same
        // shape can take its place. A frame without an object shows nothing.
        if (!shown || !e->object || shown->segmentCount != e->object->segmentCount) return;
        // This writes the slot entity, which particles of a type share, so it keeps this frame's
        // object until another particle drawn through it sets a different one.
        e->object = shown;
        // The alpha goes to the frame's first face material, because the shown frame may use a
        // different material from the one found in UpdateParticle.
        if ((p->flags & CHR_PARTICLE_ALPHA) && shown->segmentCount > 0 &&
            shown->segments[0].faceCount > 0)
            SetAlpha(shown->segments[0].faces[0].material, p->alpha);
    }
    DrawEntity(e);
}
