// The particle definition file: its keyword table, the material slots it builds and the setters
// of particle and emitter types.
#include "chars/particle_file.h"

#include <cstdio>
#include <cstring>

#include "chars/character_script.h"
#include "chars/character_types.h"
#include "engine/files/keyword_file.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"

namespace {

// ---- the current system's types

CHR_PARTICLE* ParticleType(int p) {
    CHR_PARTICLE_SYSTEM* sys = chrParticleState.system;
    if (!sys || p < 0 || p >= sys->maxParticleTypes) return nullptr;
    return &sys->particleTypes[p];
}

CHR_EMITTER* EmitterType(int e) {
    CHR_PARTICLE_SYSTEM* sys = chrParticleState.system;
    if (!sys || e < 0 || e >= sys->maxEmitterTypes) return nullptr;
    return &sys->emitterTypes[e];
}

// The collision routine EMITTER_COLLISION_PROC 0 installs: game code gives real ones.
void NoCollision(CHR_EMITTER*) {}

// ---- reading the file

struct ParticleFileState {
    CHR_LAYER* layer;
    int32_t maxParticles; // MAX_PARTICLE_TYPES
    int32_t slot;         // PARTICLE_MATERIAL_ENTITY
    int32_t particle;     // PARTICLE_NUMBER; -1 before the first
    int32_t emitter;      // EMITTER_NUMBER; -1 before the first
    ZD_MATERIAL material; // the record the next TEXTURE line adds
    ZD_MATRIX base;       // EMITTER_BASE_ROTATION, kept from one emitter type to the next
    ZD_MATRIX angular;    // EMITTER_ANGULAR_ROTATION, likewise
};

const char kNoSystem[] = "Particle keyword before MAX_EMITTER_TYPES";
const char kNoParticle[] = "Particle keyword before PARTICLE_NUMBER";
const char kNoEmitter[] = "Emitter keyword before EMITTER_NUMBER";
const char kNameTooLong[] = "Name longer than its field";

// The word after the keyword, or an empty one.
void ArgumentWord(const char* line, char (&word)[ZD_SCRIPT_LINE_SIZE]) {
    word[0] = 0;
    ZD_ScriptWord(line, word, sizeof(word));
}

// Runs body with the current particle type, or gives the reason it cannot.
template <typename Body> const char* OnParticle(ParticleFileState& s, Body body) {
    if (!s.layer->particleSystem) return kNoSystem;
    CHR_PARTICLE* p = ParticleType(s.particle);
    if (!p) return kNoParticle;
    return body(s.particle, p);
}

template <typename Body> const char* OnEmitter(ParticleFileState& s, Body body) {
    if (!s.layer->particleSystem) return kNoSystem;
    CHR_EMITTER* e = EmitterType(s.emitter);
    if (!e) return kNoEmitter;
    return body(s.emitter, e);
}

// Frees what a slot held before a line gives it a new object (its material stays in the table);
// particle types drawn with the old entity lose it.
void ClearSlot(CHR_PARTICLE_SYSTEM* sys, int32_t slot) {
    for (int32_t p = 0; p < sys->maxParticleTypes; ++p)
        if (sys->entity[slot] && sys->particleTypes[p].entity == sys->entity[slot])
            sys->particleTypes[p].entity = nullptr;
    ZD_FreeEntity(sys->entity[slot]);
    ZD_FreeObject(sys->object[slot]);
    sys->entity[slot] = nullptr;
    sys->object[slot] = nullptr;
}

const char* MaxParticleTypes(ParticleFileState& s, const char* line) {
    sscanf(line, "%*s %d", &s.maxParticles);
    if (s.maxParticles < 0) return "Negative particle type count";
    return s.maxParticles > CHR_MAX_PARTICLE_TYPES ? "Particle type count above 1024" : nullptr;
}

const char* MaxEmitterTypes(ParticleFileState& s, const char* line) {
    int32_t n = 0;
    if (sscanf(line, "%*s %d", &n) != 1) return nullptr;
    if (n < 0) return "Negative emitter type count";
    if (n > CHR_MAX_EMITTER_TYPES) return "Emitter type count above 1024";
    CHR_PARTICLE_SYSTEM* sys = CHR_CreateParticleSystem(n, s.maxParticles);
    if (!sys) return "Not enough memory for the particle system";
    // A second system replaces the first, which nothing refers to yet.
    CHR_FreeParticleSystem(s.layer->particleSystem);
    s.layer->particleSystem = sys;
    CHR_SetActiveParticleSystem(sys);
    return nullptr;
}

const char* MaterialEntity(ParticleFileState& s, const char* line) {
    if (!s.layer->particleSystem) return kNoSystem;
    sscanf(line, "%*s %d", &s.slot);
    if (s.slot < 0 || s.slot >= CHR_MATERIAL_SLOTS) return "Material slot outside 0 to 99";
    return nullptr;
}

const char* MaterialType(ParticleFileState&, const char*) {
    return nullptr;
}

const char* MaterialMethod(ParticleFileState& s, const char* line) {
    int32_t type = s.material.shadingType;
    sscanf(line, "%*s %d", &type);
    ZD_SetMaterialType(&s.material, type);
    return nullptr;
}

const char* MaterialName(ParticleFileState& s, const char* line) {
    char name[ZD_MATERIAL_NAME_LENGTH + 1];
    int stored = ZD_ScriptWord(line, name, sizeof(name));
    if (stored < 0) return kNameTooLong;
    if (stored > 0) ZD_SetMaterialName(&s.material, name);
    return nullptr;
}

const char* MaterialTexture(ParticleFileState& s, const char* line) {
    CHR_PARTICLE_SYSTEM* sys = s.layer->particleSystem;
    if (!sys) return kNoSystem;
    char file[ZD_SCRIPT_LINE_SIZE];
    ArgumentWord(line, file);
    ZD_SetTextureFormat(0);
    ZD_SetTextureStage(0);
    int texture = ZDGFX_LoadTexture(file);
    if (texture < 0) {
        CHR_ReportLoadError("Cannot open particle texture", file);
        return "Cannot open particle texture";
    }
    ZD_SetMaterialTexture(&s.material, texture);
    ClearSlot(sys, s.slot);
    int32_t material = ZD_AddMaterial(&s.material);
    if (material < 0) return "Not enough memory for the particle material";
    sys->materialId[s.slot] = material;
    sys->object[s.slot] = ZD_CreateSpriteObject(material);
    if (!sys->object[s.slot]) return "Cannot make the particle sprite";
    sys->entity[s.slot] = ZD_CreateEntity(sys->object[s.slot], "particle");
    if (!sys->entity[s.slot]) return "Not enough memory for the particle entity";
    sys->entity[s.slot]->perSegment[0] = material;
    return nullptr;
}

const char* MaterialMesh(ParticleFileState& s, const char* line) {
    CHR_PARTICLE_SYSTEM* sys = s.layer->particleSystem;
    if (!sys) return kNoSystem;
    char mesh[ZD_SCRIPT_LINE_SIZE] = "", material[ZD_SCRIPT_LINE_SIZE] = "";
    sscanf(line, "%*s %79s %79s", mesh, material);
    ClearSlot(sys, s.slot);
    sys->object[s.slot] = LoadZDO(mesh, 0);
    if (!sys->object[s.slot]) {
        CHR_ReportLoadError("Cannot load zdo file", mesh);
        return "Cannot load zdo file";
    }
    sys->entity[s.slot] = ZD_CreateEntity(sys->object[s.slot], "particle");
    if (!sys->entity[s.slot]) return "Not enough memory for the particle entity";
    // A material not in the table is carried as none, so that no alpha is written anywhere.
    int32_t found = ZD_FindMaterial(material);
    if (sys->object[s.slot]->segmentCount > 0)
        sys->entity[s.slot]->perSegment[0] = found < 0 ? -1 : found;
    return nullptr;
}

const char* ParticleNumber(ParticleFileState& s, const char* line) {
    if (!s.layer->particleSystem) return kNoSystem;
    sscanf(line, "%*s %d", &s.particle);
    if (!ParticleType(s.particle)) return "Particle number outside MAX_PARTICLE_TYPES";
    CHR_ResetParticleType(s.particle);
    return nullptr;
}

const char* ParticleAlpha(ParticleFileState& s, const char* line) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        int alpha = p->alphaInitial, change = p->alphaChange;
        sscanf(line, "%*s %d %d", &alpha, &change);
        CHR_SetParticleAlpha(n, alpha, change);
        return nullptr;
    });
}

const char* ParticleScale(ParticleFileState& s, const char* line) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        float scale = p->scaleInitial, change = p->scaleChange;
        sscanf(line, "%*s %f %f", &scale, &change);
        CHR_SetParticleScale(n, scale, change);
        return nullptr;
    });
}

const char* ParticleMaterial(ParticleFileState& s, const char* line) {
    return OnParticle(s, [&](int n, CHR_PARTICLE*) -> const char* {
        int32_t slot = -1;
        sscanf(line, "%*s %d", &slot);
        // The editor stores -1 for no material: such a particle has no entity and never spawns.
        CHR_PARTICLE_SYSTEM* sys = s.layer->particleSystem;
        CHR_SetParticleEntity(n,
                              slot >= 0 && slot < CHR_MATERIAL_SLOTS ? sys->entity[slot] : nullptr);
        CHR_SetParticleDrawCallback(n, CHR_DrawParticle);
        return nullptr;
    });
}

const char* ParticleTimeLimit(ParticleFileState& s, const char* line) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        int ticks = p->timeLimit;
        sscanf(line, "%*s %d", &ticks);
        CHR_SetParticleTimeLimit(n, ticks);
        return nullptr;
    });
}

const char* ParticleMovement(ParticleFileState& s, const char* line) {
    return OnParticle(s, [&](int n, CHR_PARTICLE*) -> const char* {
        int on = 0;
        sscanf(line, "%*s %d", &on);
        CHR_SetParticleMovement(n, on);
        return nullptr;
    });
}

const char* ParticleGravity(ParticleFileState& s, const char* line) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        float gravity = p->gravity;
        sscanf(line, "%*s %f", &gravity);
        CHR_SetParticleGravity(n, gravity);
        return nullptr;
    });
}

const char* ParticleDrag(ParticleFileState& s, const char* line) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        float drag = p->drag;
        sscanf(line, "%*s %f", &drag);
        CHR_SetParticleDrag(n, drag);
        return nullptr;
    });
}

const char* ParticleAnimation(ParticleFileState& s, const char* line) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        int first = p->firstFrame, last = p->lastFrame, delay = p->frameDelay;
        int loop = (p->flags & CHR_PARTICLE_LOOP) ? 1 : 0;
        sscanf(line, "%*s %d %d %d %d", &first, &last, &delay, &loop);
        return CHR_SetParticleAnimation(n, first, last, delay, loop) ? nullptr
                                                                     : "Negative frame delay";
    });
}

const char* EmitterNumber(ParticleFileState& s, const char* line) {
    if (!s.layer->particleSystem) return kNoSystem;
    sscanf(line, "%*s %d", &s.emitter);
    if (!EmitterType(s.emitter)) return "Emitter number outside MAX_EMITTER_TYPES";
    CHR_ResetEmitterType(s.emitter);
    CHR_SetEmitterDelay(s.emitter, 1);
    return nullptr;
}

// EMITTER_ keywords of one whole number kept in a field: the setter takes it, starting from the
// type's value.
template <void (*Setter)(int, int), int32_t CHR_EMITTER::*Field>
const char* EmitterInt(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        int value = e->*Field;
        sscanf(line, "%*s %d", &value);
        Setter(n, value);
        return nullptr;
    });
}

const char* EmitterMovement(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER*) -> const char* {
        int on = 0;
        sscanf(line, "%*s %d", &on);
        CHR_SetEmitterMovement(n, on);
        return nullptr;
    });
}

const char* EmitterTimeLimit(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        int ticks = e->timeLimit;
        sscanf(line, "%*s %d", &ticks);
        CHR_SetEmitterTimeLimit(n, ticks);
        return nullptr;
    });
}

const char* EmitterDelay(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        int ticks = e->delay;
        sscanf(line, "%*s %d", &ticks);
        CHR_SetEmitterDelay(n, ticks);
        return nullptr;
    });
}

const char* EmitterParticleType(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER*) -> const char* {
        int type = -1;
        sscanf(line, "%*s %d", &type);
        CHR_SetEmitterParticleType(n, type);
        return nullptr;
    });
}

// Reads three floats after the keyword into a rotation matrix (degrees).
const char* ReadRotation(const char* line, ZD_MATRIX* m) {
    float a[3] = {0, 0, 0};
    sscanf(line, "%*s %f %f %f", &a[0], &a[1], &a[2]);
    ZD_MatrixRotation(m, a[0], a[1], a[2]);
    return nullptr;
}

const char* EmitterBaseRotation(ParticleFileState& s, const char* line) {
    return ReadRotation(line, &s.base);
}

const char* EmitterAngularRotation(ParticleFileState& s, const char* line) {
    return ReadRotation(line, &s.angular);
}

const char* EmitterRotationDistance(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        float d[3];
        memcpy(d, e->rotationDistance, sizeof(d));
        sscanf(line, "%*s %f %f %f", &d[0], &d[1], &d[2]);
        CHR_SetEmitterRotation(n, &s.base, &s.angular, d);
        return nullptr;
    });
}

const char* EmitterSpray(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        float a[3], spread = e->spread, velocity = e->sprayVelocity;
        memcpy(a, e->sprayAngles, sizeof(a));
        sscanf(line, "%*s %f %f %f %f %f", &a[0], &a[1], &a[2], &spread, &velocity);
        CHR_SetEmitterSpray(n, a, spread, velocity);
        return nullptr;
    });
}

const char* EmitterNumParticles(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        int count = e->numParticles;
        sscanf(line, "%*s %d", &count);
        CHR_SetEmitterNumParticles(n, count);
        return nullptr;
    });
}

const char* EmitterBounce(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        float value = e->bounce[1];
        int count = e->bounceCount;
        sscanf(line, "%*s %f %d", &value, &count);
        const float bounce[3] = {1.0f, value, 1.0f};
        CHR_SetEmitterBounce(n, bounce, count);
        return nullptr;
    });
}

const char* EmitterGravity(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        float gravity = e->gravity;
        sscanf(line, "%*s %f", &gravity);
        CHR_SetEmitterGravity(n, gravity);
        return nullptr;
    });
}

const char* EmitterCollisionProc(ParticleFileState& s, const char* line) {
    return OnEmitter(s, [&](int n, CHR_EMITTER*) -> const char* {
        int routine = -1;
        sscanf(line, "%*s %d", &routine);
        if (routine == 0) CHR_SetEmitterCollisionCallback(n, NoCollision);
        return nullptr;
    });
}

constexpr ZD_KEYWORD<ParticleFileState> kParticleKeywords[] = {
    {"MAX_PARTICLE_TYPES", MaxParticleTypes},
    {"MAX_EMITTER_TYPES", MaxEmitterTypes},
    {"PARTICLE_MATERIAL_ENTITY", MaterialEntity},
    {"PARTICLE_MATERIAL_TYPE", MaterialType},
    {"PARTICLE_MATERIAL_METHOD", MaterialMethod},
    {"PARTICLE_MATERIAL_NAME", MaterialName},
    {"PARTICLE_MATERIAL_TEXTURE", MaterialTexture},
    {"PARTICLE_MATERIAL_MESH", MaterialMesh},
    {"PARTICLE_NUMBER", ParticleNumber},
    {"PARTICLE_ALPHA", ParticleAlpha},
    {"PARTICLE_SCALE", ParticleScale},
    {"PARTICLE_MATERIAL", ParticleMaterial},
    {"PARTICLE_TIME_LIMIT", ParticleTimeLimit},
    {"PARTICLE_MOVEMENT", ParticleMovement},
    {"PARTICLE_GRAVITY", ParticleGravity},
    {"PARTICLE_DRAG", ParticleDrag},
    {"PARTICLE_ANIMATION", ParticleAnimation},
    {"EMITTER_NUMBER", EmitterNumber},
    {"EMITTER_MOVEMENT", EmitterMovement},
    {"EMITTER_TIME_LIMIT", EmitterTimeLimit},
    {"EMITTER_DELAY", EmitterDelay},
    {"EMITTER_PARTICLE_TYPE", EmitterParticleType},
    {"EMITTER_BASE_ROTATION", EmitterBaseRotation},
    {"EMITTER_ANGULAR_ROTATION", EmitterAngularRotation},
    {"EMITTER_ROTATION_DISTANCE", EmitterRotationDistance},
    {"EMITTER_RANDOM_DISTANCE",
     EmitterInt<CHR_SetEmitterRandomDistance, &CHR_EMITTER::randomDistance>},
    {"EMITTER_RANDOM_VELOCITY",
     EmitterInt<CHR_SetEmitterRandomVelocity, &CHR_EMITTER::randomVelocity>},
    {"EMITTER_SPRAY", EmitterSpray},
    {"EMITTER_NUM_PARTICLES", EmitterNumParticles},
    {"EMITTER_BOUNCE", EmitterBounce},
    {"EMITTER_GRAVITY", EmitterGravity},
    {"EMITTER_COLLISION_PROC", EmitterCollisionProc},
};

} // namespace

int CHR_LoadParticleFile(int typeIndex, int layer, const char* fileName) {
    ZD_MEMFILE* file = CHR_OpenFile(fileName);
    if (!file) return CHR_ReportLoadError("Cannot open particle file", fileName);
    ParticleFileState state = {};
    state.layer = &chrTypes.types[typeIndex].layers[layer];
    state.particle = state.emitter = -1;
    ZD_SetMaterialType(&state.material, 69);
    ZD_SetMaterialColor(&state.material, 255, 255, 255);
    ZD_SetMaterialEnvMap(&state.material, 0);
    ZD_SetMaterialAlpha(&state.material, 255);
    // Rotation keywords left out turn nothing.
    ZD_MatrixIdentity(&state.base);
    ZD_MatrixIdentity(&state.angular);

    ZD_SetTextureFormat(1);
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, file->size);
    int read = ZD_ReadKeywordFile(&reader, kParticleKeywords, state);
    ZD_MemFileClose(file);
    ZD_SetTextureFormat(11);
    if (!read) return CHR_ReportLoadError(reader.error, fileName, reader.lineNumber);
    if (!state.layer->particleSystem)
        return CHR_ReportLoadError(
            "Particle System file parsed correctly.  Try adding a blank line to the end.",
            fileName);
    return 1;
}

void CHR_ResetParticleType(int p) {
    if (CHR_PARTICLE* t = ParticleType(p)) {
        t->flags = 0;
        t->scaleInitial = 1.0f;
    }
}

void CHR_SetParticleMovement(int p, int on) {
    CHR_PARTICLE* t = ParticleType(p);
    if (t && on) t->flags |= CHR_PARTICLE_MOVEMENT;
}

void CHR_SetParticleGravity(int p, float gravity) {
    if (CHR_PARTICLE* t = ParticleType(p)) {
        t->gravity = gravity;
        t->flags |= CHR_PARTICLE_GRAVITY;
    }
}

void CHR_SetParticleDrag(int p, float drag) {
    if (CHR_PARTICLE* t = ParticleType(p)) {
        t->drag = drag;
        t->flags |= CHR_PARTICLE_DRAG;
    }
}

void CHR_SetParticleAlpha(int p, int alpha, int change) {
    if (CHR_PARTICLE* t = ParticleType(p)) {
        t->alphaInitial = (int16_t)alpha;
        t->alphaChange = (int16_t)change;
        t->flags |= CHR_PARTICLE_ALPHA;
    }
}

void CHR_SetParticleTimeLimit(int p, int ticks) {
    CHR_PARTICLE* t = ParticleType(p);
    if (!t) return;
    if (ticks >= 2) {
        t->timeLimit = (int16_t)ticks;
        t->flags |= CHR_PARTICLE_TIME_LIMIT;
    } else {
        t->flags |= CHR_PARTICLE_ONE_FRAME;
    }
}

int CHR_SetParticleAnimation(int p, int first, int last, int delay, int loop) {
    CHR_PARTICLE* t = ParticleType(p);
    if (!t) return 1;
    if (delay < 0) return 0;
    t->flags |= CHR_PARTICLE_ANIMATION;
    t->firstFrame = (int16_t)first;
    t->lastFrame = (int16_t)last;
    t->frameDelay = (int16_t)delay;
    if (loop & 0xFF) t->flags |= CHR_PARTICLE_LOOP;
    return 1;
}

void CHR_SetParticleScale(int p, float scale, float change) {
    if (CHR_PARTICLE* t = ParticleType(p)) {
        t->scaleInitial = scale;
        t->scaleChange = change;
        t->flags |= CHR_PARTICLE_SCALE;
    }
}

void CHR_SetParticleEntity(int p, ZD_ENTITY* entity) {
    if (CHR_PARTICLE* t = ParticleType(p)) t->entity = entity;
}

void CHR_SetParticleDrawCallback(int p, void (*routine)(CHR_PARTICLE* particle)) {
    if (CHR_PARTICLE* t = ParticleType(p)) t->drawRoutine = routine;
}

void CHR_ResetEmitterType(int e) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        t->flags = 0;
        t->numParticles = 1;
        t->delay = 1;
        t->delayCounter = 0;
    }
}

void CHR_SetEmitterMovement(int e, int on) {
    CHR_EMITTER* t = EmitterType(e);
    if (t && on) t->flags |= CHR_EMITTER_MOVEMENT;
}

void CHR_SetEmitterGravity(int e, float gravity) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        t->gravity = gravity;
        t->flags |= CHR_EMITTER_GRAVITY;
    }
}

void CHR_SetEmitterCollisionCallback(int e, void (*routine)(CHR_EMITTER* emitter)) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        t->collisionRoutine = routine;
        t->flags |= CHR_EMITTER_COLLISION;
    }
}

void CHR_SetEmitterRandomDistance(int e, int distance) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        t->randomDistance = distance;
        t->flags |= CHR_EMITTER_RANDOM_DISTANCE;
    }
}

void CHR_SetEmitterRandomVelocity(int e, int velocity) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        t->randomVelocity = velocity;
        t->flags |= CHR_EMITTER_RANDOM_VELOCITY;
    }
}

void CHR_SetEmitterTimeLimit(int e, int ticks) {
    CHR_EMITTER* t = EmitterType(e);
    if (!t) return;
    if (ticks >= 2) {
        t->timeLimit = (int16_t)ticks;
        t->flags |= CHR_EMITTER_TIME_LIMIT;
    } else {
        t->flags |= CHR_EMITTER_ONE_FRAME;
    }
}

void CHR_SetEmitterBounce(int e, const float bounce[3], int count) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        memcpy(t->bounce, bounce, sizeof(t->bounce));
        t->bounceCount = (int16_t)count;
        t->flags |= CHR_EMITTER_BOUNCE;
    }
}

void CHR_SetEmitterDelay(int e, int ticks) {
    if (CHR_EMITTER* t = EmitterType(e)) t->delay = (int16_t)(ticks > 0 ? ticks : 1);
}

void CHR_SetEmitterNumParticles(int e, int count) {
    if (CHR_EMITTER* t = EmitterType(e)) t->numParticles = (int16_t)count;
}

void CHR_SetEmitterParticleType(int e, int n) {
    if (CHR_EMITTER* t = EmitterType(e)) t->particleType = ParticleType(n);
}

void CHR_SetEmitterRotation(int e, const ZD_MATRIX* base, const ZD_MATRIX* angular,
                            const float distance[3]) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        t->baseRotation = *base;
        t->angularRotation = *angular;
        memcpy(t->rotationDistance, distance, sizeof(t->rotationDistance));
        t->flags |= CHR_EMITTER_ROTATION;
    }
}

void CHR_SetEmitterSpray(int e, const float angles[3], float spread, float velocity) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        memcpy(t->sprayAngles, angles, sizeof(t->sprayAngles));
        t->spread = spread;
        t->sprayVelocity = velocity;
        t->flags |= CHR_EMITTER_SPRAY;
    }
}
