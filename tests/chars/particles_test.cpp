// Particle and emitter pools under scripted spawn and free sequences compared with a simple model
// of the two lists; particles moving, animating, fading, scaling and dying by ticks; emitters'
// timing, movement, emission point, scatter and spray; what is refused, and a system freed with
// live particles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "engine/math/matrix.h"
#include "zdtest/fatal_output.h"
#include "zdtest/particles_fixture.h"

namespace {

// ---- pools against a model

// The pool as a model sees it: the free list and the active list, heads first.
struct PoolModel {
    // Both lists keep their head at the front, so each deque reads in the same order as Walk
    // returns a pool list.
    std::deque<int> free, active;

    // Every index starts on the free list in ascending order, and ExpectPool holds the real pool
    // to that same order.
    explicit PoolModel(int n) {
        for (int i = 0; i < n; ++i) free.push_back(i);
    }
    // Spawn takes the head of the free list and puts it at the head of the active list. On a full
    // pool nothing changes, which mirrors a refused spawn.
    void Spawn() {
        if (free.empty()) return;
        active.push_front(free.front());
        free.pop_front();
    }
    // An index that is not active is ignored: a repeat free, a free slot, -1 or 99. Otherwise the
    // slot goes to the head of the free list, so the next spawn reuses it.
    void Free(int i) {
        auto at = std::find(active.begin(), active.end(), i);
        if (at == active.end()) return;
        active.erase(at);
        free.push_front(i);
    }
};

// Walks a list from its head by next, checking each back link; the indexes in order.
template <typename Slot> std::deque<int> Walk(const CHR_POOL<Slot>& pool, int head) {
    std::deque<int> order;
    int prev = -1;
    // The walk stops at a negative link. It also stops once it has gathered one more entry than
    // the pool holds, so a list that loops ends in a mismatch rather than a hang.
    for (int i = head; i >= 0 && (int)order.size() <= pool.size; i = pool.slots[i].next) {
        // The head must carry -1 as its back link, and every later slot must carry the index
        // before it.
        EXPECT_EQ(pool.slots[i].prev, prev) << "back link of " << i;
        EXPECT_EQ(pool.slots[i].index, i);
        order.push_back(i);
        prev = i;
    }
    return order;
}

// Both lists are compared in order, along with liveCount and the live flag of every slot. A slot
// is therefore checked even when it sits on neither list.
template <typename Slot> void ExpectPool(const CHR_POOL<Slot>& pool, const PoolModel& model) {
    EXPECT_EQ(Walk(pool, pool.activeHead), model.active);
    EXPECT_EQ(Walk(pool, pool.freeHead), model.free);
    EXPECT_EQ(pool.liveCount, (int)model.active.size());
    for (int i = 0; i < pool.size; ++i) {
        bool active = std::find(model.active.begin(), model.active.end(), i) != model.active.end();
        EXPECT_EQ(pool.slots[i].live, active ? 1 : 0) << i;
    }
}

// The particle and emitter pools are driven by the same script and the same sizes, so one model
// per pool follows both with identical steps.
TEST_F(ParticleTest, PoolsFollowAModelOfTheirTwoListsUnderScriptedSpawnsAndFrees) {
    const CHR_PARTICLE* type = Type(0);
    // Emitter type 0 needs a particle type, or CHR_SpawnEmitter refuses it, as the later refusal
    // test shows.
    sys->emitterTypes[0].particleType = &sys->particleTypes[0];
    sys->emitterTypes[0].delay = 1;
    const float origin[3] = {0, 0, 0};
    // Each script: 'S' spawns, a number frees that slot (repeats and free slots included).
    struct Script {
        const char* what;
        int size;
        std::vector<int> steps; // -100 spawns
    };
    // -100 is never a slot index and differs from -1, which the "outside the pool" script frees on
    // purpose.
    constexpr int S = -100;
    const Script scripts[] = {
        {"fill, then free out of order", 4, {S, S, S, S, S, 2, 0, 3, 1}},
        {"free twice and free slots", 3, {S, S, 1, 1, 2, 0, 0, S, 1}},
        {"the head of the free list", 3, {0, S, 1, 1, S, S, S, 2, 2}},
        {"outside the pool", 2, {S, -1, 2, 99, S, 1}},
        {"size one", 1, {S, S, 0, S, S, 0, 0}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.what);
        // Each script reinitialises both pools to its own size, which resets them to the model's
        // starting state.
        CHR_InitParticlePool(script.size);
        CHR_InitEmitterPool(script.size);
        PoolModel particles(script.size), emitters(script.size);
        for (int step : script.steps) {
            if (step == S) {
                // Only the list structure is checked here, so the position and velocity of each
                // spawn do not matter.
                CHR_SpawnParticle(type, origin, origin);
                CHR_SpawnEmitter(0, origin, origin, nullptr);
                particles.Spawn();
                emitters.Spawn();
            } else {
                CHR_FreeParticle(step);
                CHR_FreeEmitter(step);
                particles.Free(step);
                emitters.Free(step);
            }
            // Both pools are checked after every step, so the first step that breaks a list is the
            // one reported.
            ExpectPool(chrParticlePool, particles);
            ExpectPool(chrEmitterPool, emitters);
        }
    }
    // A long random script.
    CHR_InitParticlePool(16);
    PoolModel model(16);
    // A fixed seed makes the 3000-step script the same on every run.
    ZD_SeedRandom(99);
    for (int step = 0; step < 3000; ++step) {
        if (ZD_Random() % 2) {
            CHR_SpawnParticle(type, origin, origin);
            model.Spawn();
        } else {
            // For non-negative draws the index runs from -1 to 16. Both -1 and 16 lie outside a
            // pool of 16, so refused frees are mixed in with real ones.
            int i = ZD_Random() % 18 - 1;
            CHR_FreeParticle(i);
            model.Free(i);
        }
        // Checks run every 100 steps and once more after the loop, which keeps the long script
        // cheap.
        if (step % 100 == 0) ExpectPool(chrParticlePool, model);
    }
    ExpectPool(chrParticlePool, model);
}

TEST_F(ParticleTest, ASpawnCopiesItsTypeAndStartsItsCounters) {
    CHR_PARTICLE* type = Type(0);
    // The flags are set so that alpha, time limit and frame each get their starting values from
    // the type.
    type->flags = CHR_PARTICLE_ANIMATION | CHR_PARTICLE_ALPHA | CHR_PARTICLE_TIME_LIMIT;
    type->alphaInitial = 200;
    type->alpha = 7;
    type->scaleInitial = 2.5f;
    type->timeLimit = 9;
    type->firstFrame = 2;
    type->frame = 30;
    type->frameCounter = 5;
    type->gravity = -3;
    CHR_PARTICLE* p = Spawn(type, 1, 2, 3, 4, 5, 6);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->position[2], 3);
    EXPECT_EQ(p->velocity[0], 4);
    EXPECT_EQ(p->gravity, -3) << "the rest of the type is copied";
    // Alpha starts from alphaInitial (200), not from the type's own alpha (7).
    EXPECT_EQ(p->alpha, 200);
    EXPECT_EQ(p->scale, 2.5f);
    EXPECT_EQ(p->timeLeft, 9);
    // The frame starts at firstFrame (2), not at the type's frame (30). The frame counter starts
    // at 0, not 5.
    EXPECT_EQ(p->frame, 2);
    EXPECT_EQ(p->frameCounter, 0);
    EXPECT_EQ(p->frameObjects, sys->object) << "the current system's slot objects";
    EXPECT_EQ(type->alpha, 7) << "the type itself is not touched";
}

TEST_F(ParticleTest, ParticlesWithoutTypeOrEntityOrRoomAreNotSpawned) {
    CHR_InitParticlePool(1);
    CHR_PARTICLE* type = Type(0);
    // This is a copy of a spawnable type with only the entity removed, so the null entity is the
    // sole reason for its refusal.
    CHR_PARTICLE bare = *type;
    bare.entity = nullptr;
    EXPECT_EQ(Spawn(nullptr), nullptr);
    EXPECT_EQ(Spawn(&bare), nullptr);
    EXPECT_NE(Spawn(type), nullptr);
    // The pool was made with one slot, so the earlier spawn filled it.
    EXPECT_EQ(Spawn(type), nullptr) << "a second spawn into a pool of one";
    EXPECT_EQ(LiveParticles(), 1);
}

// ---- particle updates

TEST_F(ParticleTest, GravityDragAndMovementActPerTick) {
    CHR_PARTICLE* type = Type(0);
    type->flags = CHR_PARTICLE_GRAVITY | CHR_PARTICLE_DRAG | CHR_PARTICLE_MOVEMENT;
    type->gravity = -1;
    type->drag = 0.5f;
    CHR_PARTICLE* p = Spawn(type, 10, 20, 30, 8, 4, -8);
    // Tracing x: 8 x 0.5 x 0.5 = 2, and z is dragged the same way to -2. For y, 4 + 2 x -1 = 2.
    // Positions then move by two ticks of the new velocity: 10+4, 20+4, 30-4.
    CHR_UpdateParticles(2);
    EXPECT_EQ(p->velocity[0], 2) << "drag 0.5 over 2 ticks: x 0.25";
    EXPECT_EQ(p->velocity[1], 2) << "y is not dragged; gravity 2 x -1";
    EXPECT_EQ(p->velocity[2], -2);
    EXPECT_EQ(p->position[0], 14) << "moved by 2 ticks of the new velocity";
    EXPECT_EQ(p->position[1], 24);
    EXPECT_EQ(p->position[2], 26);
    const ZD_ENTITY* e = p->entity;
    EXPECT_EQ(e->position[1], 24) << "the entity is placed where the particle is";
    CHR_UpdateParticles(0);
    EXPECT_EQ(p->velocity[0], 2) << "no ticks, no drag";
}

// With delay 2 over frames 0 to 3, the frame steps on every second tick. Tick 8 either ends a
// one-shot particle or wraps a looping one back to frame 0.
TEST_F(ParticleTest, FramesAdvanceByTheirDelayAndEndTheParticleOrLoop) {
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        CHR_PARTICLE* type = Type(0);
        type->flags = CHR_PARTICLE_ANIMATION | (loop ? CHR_PARTICLE_LOOP : 0);
        type->firstFrame = 0;
        type->lastFrame = 3;
        type->frameDelay = 2;
        CHR_PARTICLE* p = Spawn(type);
        std::vector<int> frames;
        // The loop stops once the particle dies, so the one-shot run records eight entries and the
        // looping run nine.
        for (int tick = 1; tick <= 9 && LiveParticles() == 1; ++tick) {
            CHR_UpdateParticles(1);
            // -1 stands for a particle that died during this update.
            frames.push_back(LiveParticles() ? p->frame : -1);
        }
        if (loop)
            EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0, 0}));
        else
            EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, -1}))
                << "frame 1 after tick 2, frame 3 after tick 6, dead on tick 8";
        // The slot may already be free after a one-shot death. The pool model shows that freeing a
        // free slot is ignored.
        CHR_FreeParticle(p->index);
    }
    // Several frames in one update.
    CHR_PARTICLE* p = Spawn(Type(0));
    // Five ticks at delay 2 give two frame steps, from 0 to 2, with 1 tick left in frameCounter.
    CHR_UpdateParticles(5);
    EXPECT_EQ(p->frame, 2);
    EXPECT_EQ(p->frameCounter, 1);
}

TEST_F(ParticleTest, AlphaFadesIntoTheCarriedMaterialAndEndsTheParticle) {
    Slot(2, 3);
    CHR_PARTICLE* type = Type(0, 2);
    type->flags = CHR_PARTICLE_ALPHA;
    type->alphaInitial = 100;
    type->alphaChange = -30;
    CHR_PARTICLE* p = Spawn(type);
    // 100 - 30 = 70. The alpha is written to the alpha channel of material 3, which the particle's
    // entity uses.
    CHR_UpdateParticles(1);
    EXPECT_EQ(p->alpha, 70);
    EXPECT_EQ(zdMaterials.materials[3].colour[3], 70);
    // 70 - 3 x 30 = -20, which ends the particle. The material still receives the value clamped to
    // 0.
    CHR_UpdateParticles(3);
    EXPECT_EQ(LiveParticles(), 0) << "alpha -20";
    EXPECT_EQ(zdMaterials.materials[3].colour[3], 0) << "written within 0 to 255";

    // 100 + 2 x 100 = 300. The particle keeps the unclamped value, while the material is clamped
    // to 255.
    type->alphaChange = 100;
    p = Spawn(type);
    CHR_UpdateParticles(2);
    EXPECT_EQ(p->alpha, 300);
    EXPECT_EQ(zdMaterials.materials[3].colour[3], 255);

    // A mesh slot whose material was not found carries -1: nothing is written.
    sys->entity[2]->perSegment[0] = -1;
    // Material 0 is marked with 17 so that a stray write through index -1 would show up.
    zdMaterials.materials[0].colour[3] = 17;
    CHR_UpdateParticles(1);
    EXPECT_EQ(zdMaterials.materials[0].colour[3], 17);
    // Material 3 keeps its earlier 255, confirming that no write happened this update.
    EXPECT_EQ(zdMaterials.materials[3].colour[3], 255);
}

TEST_F(ParticleTest, LifeEndsByScaleTimeLimitOrOneUpdate) {
    struct Case {
        const char* what;
        uint32_t flags;
        int16_t timeLimit;
        float scaleChange;
        int updatesAlive; // updates after which it is still alive
    };
    // Expected counts: a time limit of 3 ends on the third update, one-frame ends on the first,
    // and "no end" runs until the cap of 20.
    const Case cases[] = {
        {"time limit 3", CHR_PARTICLE_TIME_LIMIT, 3, 0, 2},
        {"one update", CHR_PARTICLE_ONE_FRAME, 0, 0, 0},
        {"scale shrinking by 0.25", CHR_PARTICLE_SCALE, 0, -0.25f, 3},
        {"no end", 0, 0, 0, 20},
    };
    // The draw routine is a plain function pointer: it counts into a static.
    static int drawn;
    drawn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHR_PARTICLE* type = Type(0);
        type->flags = c.flags;
        type->timeLimit = c.timeLimit;
        type->scaleChange = c.scaleChange;
        // A lambda without captures converts to the plain function pointer drawRoutine needs, and
        // it can reach the static counter.
        type->drawRoutine = [](CHR_PARTICLE*) { ++drawn; };
        drawn = 0;
        CHR_PARTICLE* p = Spawn(type);
        int alive = 0;
        // The cap of 20 keeps the case that never ends from looping forever.
        while (LiveParticles() == 1 && alive < 20) {
            CHR_UpdateParticles(1);
            if (LiveParticles() == 1) ++alive;
        }
        EXPECT_EQ(alive, c.updatesAlive);
        // A particle that dies by scale is not drawn on its last update. Every other ending is
        // drawn once more, on the update it dies. The case capped at 20 is not counted.
        if (c.flags == CHR_PARTICLE_SCALE) {
            EXPECT_EQ(drawn, c.updatesAlive) << "not drawn on the update it dies";
        } else if (c.updatesAlive < 20) {
            EXPECT_EQ(drawn, c.updatesAlive + 1) << "drawn on its last update too";
        }
        CHR_FreeParticle(p->index);
    }
}

TEST_F(ParticleTest, DrawingShowsTheFrameObjectOfTheSameShapeWithItsAlpha) {
    Slot(0, 1);
    Slot(1, 2);
    // Slot 2 has two segments: no frame of a one-segment entity can show it.
    sys->object[2] = OneFaceObject(3);
    ZD_OBJECT* two = sys->object[2];
    // A new array of two segments replaces the old one, so object 2 differs from a one-segment
    // entity in its segment count.
    ZD_SEGMENT* segments = (ZD_SEGMENT*)ZD_MALLOC(2 * sizeof(ZD_SEGMENT));
    segments[0] = *two->segments;
    ZD_FREE(two->segments);
    two->segments = segments;
    two->segmentCount = 2;
    CHR_PARTICLE* type = Type(0, 0);
    type->flags = CHR_PARTICLE_ANIMATION | CHR_PARTICLE_ALPHA;
    type->alphaInitial = 90;
    type->firstFrame = 1;
    type->lastFrame = 3;
    // The long delay keeps the frame from moving on its own. The test sets frames by hand instead.
    type->frameDelay = 100;
    CHR_PARTICLE* p = Spawn(type);
    CHR_DrawParticle(p);
    // Frame 1 shows object 1, the frame object at that index.
    EXPECT_EQ(p->entity->object, sys->object[1]);
    // Material 2 is the material behind the first face of object 1, and it receives the particle's
    // alpha of 90.
    EXPECT_EQ(zdMaterials.materials[2].colour[3], 90) << "the shown object's first face";
    // Frame 2 has a different segment count, and the other values are outside the range 1 to 3.
    // None of them replaces the object shown by the draw above.
    for (int frame : {2, 3, 150, -1}) {
        p->frame = (int16_t)frame;
        CHR_DrawParticle(p);
        EXPECT_EQ(p->entity->object, sys->object[1]) << "frame " << frame << " is not shown";
    }
    // Entity 0 is put back on object 0, undoing the draws above.
    sys->entity[0]->object = sys->object[0];
}

// ---- emitters

// Emitter type e emitting particle type 0 forever.
CHR_EMITTER* Emitter(CHR_PARTICLE_SYSTEM* sys, int e) {
    // The helper sets up the minimum for an emitter type to start: one particle of type 0 every
    // tick. The test then adjusts the returned type.
    CHR_EMITTER* t = &sys->emitterTypes[e];
    t->particleType = &sys->particleTypes[0];
    t->numParticles = 1;
    t->delay = 1;
    return t;
}

CHR_EMITTER* Start(int type, float x = 0, float y = 0, float z = 0, float vx = 0, float vy = 0,
                   float vz = 0, const ZD_MATRIX* orientation = nullptr) {
    const float location[3] = {x, y, z}, velocity[3] = {vx, vy, vz};
    // A refused start leaves liveCount unchanged, and that is how nullptr is detected.
    int before = chrEmitterPool.liveCount;
    CHR_SpawnEmitter(type, location, velocity, orientation);
    if (chrEmitterPool.liveCount == before) return nullptr;
    // A new emitter is pushed onto the head of the active list, so the head is the one just
    // started.
    return &chrEmitterPool.slots[chrEmitterPool.activeHead];
}

TEST_F(ParticleTest, EmittersEmitEveryDelayTicksAndLiveTheirTimeLimit) {
    CHR_InitParticlePool(64);
    Type(0);
    struct Case {
        const char* what;
        uint32_t flags;
        int16_t delay, timeLimit, count;
        std::vector<int> emitted; // particles after each of 10 ticks
        int ticksAlive;           // ticks after which the emitter still lives (10: all)
    };
    // Expected counts: delay 3 emits on ticks 3, 6 and 9. "Two per emission" adds 2 on every even
    // tick. Time limit 5 emits on ticks 1 to 5 and is gone after tick 5, so it counts 4 live
    // ticks. One-frame emits on tick 1 and dies that same tick.
    const Case cases[] = {
        {"delay 3", 0, 3, 0, 1, {0, 0, 1, 1, 1, 2, 2, 2, 3, 3}, 10},
        {"two per emission", 0, 2, 0, 2, {0, 2, 2, 4, 4, 6, 6, 8, 8, 10}, 10},
        {"time limit 5", CHR_EMITTER_TIME_LIMIT, 1, 5, 1, {1, 2, 3, 4, 5, 5, 5, 5, 5, 5}, 4},
        {"one tick", CHR_EMITTER_ONE_FRAME, 1, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHR_InitParticlePool(64);
        // Particles and emitters are both reset per case, so counts and liveness start from zero.
        CHR_InitEmitterPool(4);
        CHR_EMITTER* t = Emitter(sys, 0);
        t->flags = c.flags;
        t->delay = c.delay;
        t->timeLimit = c.timeLimit;
        t->numParticles = c.count;
        t->delayCounter = 7; // a spawn starts counting from 0
        ASSERT_NE(Start(0), nullptr);
        std::vector<int> emitted;
        int alive = 0;
        for (int tick = 0; tick < 10; ++tick) {
            CHR_UpdateEmitters(1);
            emitted.push_back(LiveParticles());
            if (LiveEmitters()) ++alive;
        }
        EXPECT_EQ(emitted, c.emitted);
        EXPECT_EQ(alive, c.ticksAlive);
    }
    // Several ticks in one call are the same as one call per tick; 0 ticks do nothing.
    CHR_InitParticlePool(64);
    CHR_EMITTER* t = Emitter(sys, 0);
    t->delay = 3;
    t->flags = 0;
    Start(0);
    CHR_UpdateEmitters(0);
    // Zero and negative tick counts must neither advance the delay nor emit.
    CHR_UpdateEmitters(-2);
    EXPECT_EQ(LiveParticles(), 0);
    CHR_UpdateEmitters(7);
    // Seven ticks at delay 3 cross ticks 3 and 6, giving 2 particles, the same as seven single
    // calls.
    EXPECT_EQ(LiveParticles(), 2);
}

TEST_F(ParticleTest, EmittersMoveAndTurnTheirEmissionPoint) {
    Type(0);
    CHR_EMITTER* t = Emitter(sys, 1);
    t->flags = CHR_EMITTER_MOVEMENT | CHR_EMITTER_GRAVITY | CHR_EMITTER_ROTATION;
    t->gravity = -1;
    ZD_MatrixIdentity(&t->baseRotation);
    // Each tick turns the emission offset a quarter turn about y. The offset starts as 10 along x.
    ZD_MatrixRotation(&t->angularRotation, 0, 90, 0);
    t->rotationDistance[0] = 10;
    CHR_EMITTER* e = Start(1, 100, 0, 0, 1, 0, 0);
    ASSERT_NE(e, nullptr);
    // At start the emit point is the location itself, with no offset added.
    EXPECT_EQ(e->emitPoint[0], 100);
    CHR_UpdateEmitters(2);
    EXPECT_EQ(e->velocity[1], -2);
    EXPECT_EQ(e->position[0], 102);
    // y velocity: -1, then -2. y position: 0 - 1 - 2 = -3, which only works if gravity acts before
    // each move.
    EXPECT_EQ(e->position[1], -3) << "gravity before movement: -1 then -2";
    // Two quarter turns: the offset points the other way.
    EXPECT_NEAR(e->emitPoint[0], 92, 1e-4);
    EXPECT_NEAR(e->emitPoint[2], 0, 1e-4);
    // One tick earlier the position was 101 and the offset had turned a quarter, so it lay along
    // z, with its sign set by the rotation.
    EXPECT_NEAR(e->lastEmitPoint[0], 101, 1e-4) << "where it emitted one tick before";
    EXPECT_NEAR(std::fabs(e->lastEmitPoint[2]), 10, 1e-4) << "a quarter turn";
    const CHR_PARTICLE& last = chrParticlePool.slots[chrParticlePool.activeHead];
    EXPECT_NEAR(last.position[0], 92, 1e-4) << "particles appear at the emission point";
    EXPECT_EQ(last.position[1], -3);
    CHR_UpdateEmitters(2);
    // Two more ticks: the position reaches 104, and a full turn brings the offset back to +10
    // along x.
    EXPECT_NEAR(e->emitPoint[0], 104 + 10, 1e-4) << "a whole turn";
}

TEST_F(ParticleTest, ScatterAndSprayComeFromTheSeededGenerator) {
    CHR_InitParticlePool(64);
    Type(0);
    CHR_EMITTER* t = Emitter(sys, 2);
    t->flags = CHR_EMITTER_RANDOM_DISTANCE | CHR_EMITTER_RANDOM_VELOCITY;
    t->randomDistance = 40;
    t->randomVelocity = 6;
    t->numParticles = 20;
    // Each call resets both pools and reseeds, so the only difference between runs is the seed.
    auto emit = [&](uint32_t seed) {
        CHR_InitParticlePool(64);
        CHR_InitEmitterPool(4);
        ZD_SeedRandom(seed);
        Start(2, 50, 60, 70);
        CHR_UpdateEmitters(1);
        std::vector<float> values;
        // The active list is walked from its head, newest first. Each particle adds six floats:
        // position, then velocity.
        for (int i = chrParticlePool.activeHead; i >= 0; i = chrParticlePool.slots[i].next) {
            const CHR_PARTICLE& p = chrParticlePool.slots[i];
            values.insert(values.end(), {p.position[0], p.position[1], p.position[2], p.velocity[0],
                                         p.velocity[1], p.velocity[2]});
        }
        return values;
    };
    std::vector<float> first = emit(5);
    // 20 particles x 6 values = 120.
    ASSERT_EQ(first.size(), 120u);
    EXPECT_EQ(emit(5), first) << "a seed gives its scatter back";
    EXPECT_NE(emit(6), first);
    for (size_t i = 0; i < first.size(); ++i) {
        // Positions centre on 50, 60 and 70 within half the randomDistance (20). Velocities centre
        // on 0 within half the randomVelocity (3).
        float centre = i % 6 < 3 ? 50.0f + 10.0f * (float)(i % 6) : 0.0f;
        float half = i % 6 < 3 ? 20.0f : 3.0f;
        EXPECT_LE(std::fabs(first[i] - centre), half) << i;
    }
    // The first draw of seed 5 sets the first particle's x.
    ZD_SeedRandom(5);
    // Draw % 10000 - 5000 runs from -5000 to 4999. Scaled by 0.0001 x 40, this spans from -20 up
    // to just under 20.
    float x = 50 + (float)(ZD_Random() % 10000 - 5000) * 0.0001f * 40;
    // The first particle emitted is last on the active list, so its x is the sixth value from the
    // end.
    EXPECT_FLOAT_EQ(first[first.size() - 6], x) << "the first particle emitted";

    // A spray leaves along the emitter's orientation.
    t->flags = CHR_EMITTER_SPRAY;
    // With no spread, the particle leaves at exactly sprayVelocity along the turned orientation. A
    // half turn about y sends it to z = -2.
    t->spread = 0;
    t->sprayVelocity = 2;
    t->numParticles = 1;
    ZD_MATRIX turned;
    ZD_MatrixRotation(&turned, 0, 180, 0);
    CHR_InitParticlePool(4);
    // A fresh pool makes the spray particle the only one and the active head.
    CHR_InitEmitterPool(4);
    Start(2, 0, 0, 0, 0, 0, 0, &turned);
    CHR_UpdateEmitters(1);
    const CHR_PARTICLE& p = chrParticlePool.slots[chrParticlePool.activeHead];
    EXPECT_NEAR(p.velocity[0], 0, 1e-5);
    EXPECT_NEAR(p.velocity[2], -2, 1e-5);
}

TEST_F(ParticleTest, EmittersWithoutTypeOrParticleTypeAreNotStarted) {
    Type(0);
    Emitter(sys, 0);
    EXPECT_EQ(Start(-1), nullptr);
    // Types -1 and 4 both fall outside the four emitter types.
    EXPECT_EQ(Start(4), nullptr) << "four emitter types";
    EXPECT_EQ(Start(3), nullptr) << "a type with no particle type";
    CHR_EMITTER* e = Start(0);
    ASSERT_NE(e, nullptr);
    // m[0] is 1 in the identity matrix.
    EXPECT_EQ(e->orientation.m[0], 1) << "no orientation given: the identity";
    EXPECT_EQ(e->frameObjects, sys->object);
}

TEST_F(ParticleTest, AnEmitterFreedByItsCollisionRoutineEmitsNothingMore) {
    Type(0);
    CHR_EMITTER* t = Emitter(sys, 0);
    t->flags = CHR_EMITTER_COLLISION;
    // The routine frees its own emitter from inside the update.
    t->collisionRoutine = [](CHR_EMITTER* e) { CHR_FreeEmitter(e->index); };
    Start(0);
    CHR_UpdateEmitters(3);
    EXPECT_EQ(LiveEmitters(), 0);
    // No particles appear, so the collision routine runs before emission on the first tick. Later
    // ticks find the emitter already gone.
    EXPECT_EQ(LiveParticles(), 0);
    EXPECT_EQ(chrEmitterPool.freeHead, 0);
    EXPECT_EQ(chrEmitterPool.slots[0].next, 1) << "freed once";
}

TEST_F(ParticleTest, AFreedSystemTakesItsLiveParticlesAndEmittersWithIt) {
    CHR_PARTICLE* type = Type(0);
    Emitter(sys, 0);
    CHR_PARTICLE_SYSTEM* other = CHR_CreateParticleSystem(1, 1);
    other->object[0] = OneFaceObject(1);
    other->entity[0] = ZD_CreateEntity(other->object[0], "particle");
    // A zeroed type with an entity is enough to spawn, as the refusal test shows. Scale is set to
    // start at 1.
    CHR_PARTICLE otherType = {};
    otherType.entity = other->entity[0];
    otherType.scaleInitial = 1;
    Spawn(type);
    Spawn(&otherType);
    Start(0);
    CHR_UpdateEmitters(1);
    // Three particles: two spawned directly, plus one from the emitter's first tick.
    EXPECT_EQ(LiveParticles(), 3);
    // Freeing sys removes its own two particles and its emitter, and clears the active system.
    CHR_FreeParticleSystem(sys);
    // The pointer no longer names a live system.
    sys = nullptr;
    EXPECT_EQ(LiveParticles(), 1) << "the other system's particle stays";
    EXPECT_EQ(LiveEmitters(), 0);
    EXPECT_EQ(chrParticleState.system, nullptr);
    // Updates with no active system must still run over the remaining pools.
    CHR_UpdateParticles(1);
    CHR_UpdateEmitters(1);
    CHR_FreeParticleSystem(other);
    EXPECT_EQ(LiveParticles(), 0);
    // A null system is accepted here, unlike in CHR_SetActiveParticleSystem.
    CHR_FreeParticleSystem(nullptr);
}

TEST_F(ParticleTest, PoolsAreMadeAgainEmptyAndAtMostTheLargestSize) {
    const float origin[3] = {0, 0, 0};
    CHR_SpawnParticle(Type(0), origin, origin);
    // Reinitialising drops the live particle spawned above.
    CHR_InitParticlePool(3);
    EXPECT_EQ(LiveParticles(), 0);
    EXPECT_EQ(chrParticlePool.size, 3);
    CHR_InitParticlePool(40000);
    // A request of 40000 is capped at CHR_MAX_POOL_SIZE. The last slot still knows its own index.
    EXPECT_EQ(chrParticlePool.size, CHR_MAX_POOL_SIZE);
    EXPECT_EQ(chrParticlePool.slots[CHR_MAX_POOL_SIZE - 1].index, CHR_MAX_POOL_SIZE - 1);
    CHR_InitParticlePool(0);
    EXPECT_EQ(chrParticlePool.slots, nullptr);
    // With no slots, spawn, update and free are all expected to do nothing.
    CHR_SpawnParticle(Type(0), origin, origin);
    CHR_UpdateParticles(1);
    CHR_FreeParticle(0);
    EXPECT_EQ(LiveParticles(), 0);
}

[[noreturn]] void ActivateNoSystem() {
    // Fatal messages go to stderr, where EXPECT_EXIT can match them. Exit code 0 means no fatal
    // error happened, which fails the expected code of 1.
    ShowFatalBoxesOnStderr();
    CHR_SetActiveParticleSystem(nullptr);
    _exit(0);
}

TEST_F(ParticleTest, ANullSystemIsFatal) {
    // The run must end with exit code 1 and print the fatal message naming
    // CHR_SetActiveParticleSystem.
    EXPECT_EXIT(ActivateNoSystem(), testing::ExitedWithCode(1),
                "\\[Particle System not initialized in CHR_SetActiveParticleSystem\\] \\[ \\]");
}

} // namespace
