// The particle definition file: its keyword table, the material slots it builds and the setters
// of particle and emitter types.
#include "chars/particle_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "chars/character_script.h"
#include "chars/particle_definitions.h"
#include "chars/character_types.h"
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

// ---- the editor's definitions

// The definitions being read: the current material, particle and emitter.
struct DefinitionsRead {
    const CHR_PARTICLE_DEFINITIONS* defs;
    int material, particle, emitter;
};

// One element of the definitions being written and its index.
struct DefinitionsWrite {
    std::string* text;
    const CHR_PARTICLE_DEFINITIONS* defs;
    int index;
};

int Clamp(int value, int high) {
    return value < 0 ? 0 : value > high ? high : value;
}

// Copies text into a fixed field, cut to fit and terminated.
template <size_t N> void CopyField(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text);
}

// A flag set or cleared.
void SetFlag(int32_t& flags, int32_t flag, bool on) {
    flags = on ? (flags | flag) : (flags & ~flag);
}

// The line's values after its keyword, read with a scanf format; false when they are not all
// there.
template <typename... T> bool Values(const char* line, const char* format, int count, T*... out) {
    char full[64];
    snprintf(full, sizeof full, "%%*s %s", format);
    return sscanf(line, full, out...) == count;
}

// The current element of each kind, or null when its index lies outside the arrays.
CHR_DEFINED_PARTICLE_MATERIAL* Material(DefinitionsRead& r) {
    return r.material >= 0 && r.material < CHR_DEFINED_PARTICLE_MATERIALS
               ? &r.defs->materials[r.material]
               : nullptr;
}
CHR_DEFINED_PARTICLE* Particle(DefinitionsRead& r) {
    return r.particle >= 0 && r.particle < CHR_DEFINED_PARTICLES ? &r.defs->particles[r.particle]
                                                                 : nullptr;
}
CHR_DEFINED_EMITTER* Emitter(DefinitionsRead& r) {
    return r.emitter >= 0 && r.emitter < CHR_DEFINED_EMITTERS ? &r.defs->emitters[r.emitter]
                                                              : nullptr;
}

// Appends one printf-formed line and its newline.
[[gnu::format(printf, 2, 3)]] void Line(std::string& text, const char* format, ...) {
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    text += buffer;
    text += '\n';
}

const CHR_DEFINED_PARTICLE_MATERIAL& Material(const DefinitionsWrite& w) {
    return w.defs->materials[w.index];
}
CHR_DEFINED_PARTICLE& Particle(const DefinitionsWrite& w) {
    return w.defs->particles[w.index];
}
const CHR_DEFINED_EMITTER& Emitter(const DefinitionsWrite& w) {
    return w.defs->emitters[w.index];
}

// ---- the keyword table

// The part of the file a keyword's line is written in: the counts at its head, or the lines of
// each material slot, particle type or emitter type.
enum class Section { Counts, Material, Particle, Emitter };

// One keyword of the file: what its line does as the engine loads the file, as an editor reads
// it into its definitions, and how an editor writes it (null where a reader or the writer has
// nothing to do with the keyword).
struct ParticleKeyword {
    const char* keyword;
    Section section;
    const char* (*load)(ParticleFileState& state, const char* line);
    const char* (*read)(DefinitionsRead& state, const char* line);
    void (*write)(const DefinitionsWrite& element);
};

using Read = const char* (*)(DefinitionsRead&, const char*);
using Write = void (*)(const DefinitionsWrite&);

// Rows are in the order the writer writes the lines of each part.
constexpr ParticleKeyword kParticleKeywords[] = {
    {"MAX_PARTICLE_TYPES", Section::Counts, MaxParticleTypes,
     [](DefinitionsRead& r, const char* line) -> const char* {
         int n;
         if (Values(line, "%i", 1, &n)) *r.defs->particleCount = Clamp(n, CHR_DEFINED_PARTICLES);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "MAX_PARTICLE_TYPES %i", *w.defs->particleCount);
     }},
    {"MAX_EMITTER_TYPES", Section::Counts, MaxEmitterTypes,
     [](DefinitionsRead& r, const char* line) -> const char* {
         int n;
         if (Values(line, "%i", 1, &n)) *r.defs->emitterCount = Clamp(n, CHR_DEFINED_EMITTERS);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "MAX_EMITTER_TYPES %i", *w.defs->emitterCount);
     }},

    {"PARTICLE_MATERIAL_ENTITY", Section::Material, MaterialEntity,
     [](DefinitionsRead& r, const char* line) -> const char* {
         int n;
         if (!Values(line, "%i", 1, &n)) return nullptr;
         r.material = n;
         if (Material(r) && *r.defs->materialCount < n + 1) *r.defs->materialCount = n + 1;
         return nullptr;
     },
     [](const DefinitionsWrite& w) { Line(*w.text, "PARTICLE_MATERIAL_ENTITY %i", w.index); }},
    {"PARTICLE_MATERIAL_TYPE", Section::Material, MaterialType,
     [](DefinitionsRead& r, const char* line) -> const char* {
         char word[32];
         if (Material(r) && Values(line, "%31s", 1, word))
             Material(r)->isMesh = strcmp(word, "SPRITE") != 0;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "PARTICLE_MATERIAL_TYPE %s", Material(w).isMesh ? "MESH" : "SPRITE");
     }},
    {"PARTICLE_MATERIAL_MESH", Section::Material, MaterialMesh,
     [](DefinitionsRead& r, const char* line) -> const char* {
         char mesh[32], name[48];
         if (Material(r) && Values(line, "%31s %47s", 2, mesh, name)) {
             CopyField(Material(r)->meshFile, mesh);
             CopyField(Material(r)->name, name);
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE_MATERIAL& m = Material(w);
         if (m.isMesh) Line(*w.text, "PARTICLE_MATERIAL_MESH %.31s %.47s", m.meshFile, m.name);
     }},
    {"PARTICLE_MATERIAL_METHOD", Section::Material, MaterialMethod,
     [](DefinitionsRead& r, const char* line) -> const char* {
         if (Material(r)) Values(line, "%i", 1, &Material(r)->method);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         if (!Material(w).isMesh) Line(*w.text, "PARTICLE_MATERIAL_METHOD %i", Material(w).method);
     }},
    {"PARTICLE_MATERIAL_NAME", Section::Material, MaterialName,
     [](DefinitionsRead& r, const char* line) -> const char* {
         if (Material(r)) Values(line, "%47s", 1, Material(r)->name);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         if (!Material(w).isMesh) Line(*w.text, "PARTICLE_MATERIAL_NAME %.47s", Material(w).name);
     }},
    {"PARTICLE_MATERIAL_TEXTURE", Section::Material, MaterialTexture,
     [](DefinitionsRead& r, const char* line) -> const char* {
         if (Material(r)) Values(line, "%31s", 1, Material(r)->textureFile);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         if (!Material(w).isMesh)
             Line(*w.text, "PARTICLE_MATERIAL_TEXTURE %.31s", Material(w).textureFile);
     }},

    {"PARTICLE_NUMBER", Section::Particle, ParticleNumber,
     [](DefinitionsRead& r, const char* line) -> const char* {
         Values(line, "%i", 1, &r.particle);
         return nullptr;
     },
     [](const DefinitionsWrite& w) { Line(*w.text, "PARTICLE_NUMBER %i", w.index); }},
    {"PARTICLE_MATERIAL", Section::Particle, ParticleMaterial,
     [](DefinitionsRead& r, const char* line) -> const char* {
         if (Particle(r)) Values(line, "%i", 1, &Particle(r)->material);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "PARTICLE_MATERIAL %i", Particle(w).material);
     }},
    {"PARTICLE_ALPHA", Section::Particle, ParticleAlpha,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_PARTICLE* p = Particle(r);
         if (p && Values(line, "%i %i", 2, &p->initialAlpha, &p->alphaChange))
             p->flags |= CHR_PARTICLE_ALPHA;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_ALPHA)
             Line(*w.text, "PARTICLE_ALPHA %i %i", p.initialAlpha & 0xFF, p.alphaChange);
     }},
    {"PARTICLE_SCALE", Section::Particle, ParticleScale,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_PARTICLE* p = Particle(r);
         if (p && Values(line, "%f %f", 2, &p->initialScale, &p->scaleChange))
             p->flags |= CHR_PARTICLE_SCALE;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_SCALE)
             Line(*w.text, "PARTICLE_SCALE %f %f", p.initialScale, p.scaleChange);
     }},
    {"PARTICLE_TIME_LIMIT", Section::Particle, ParticleTimeLimit,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_PARTICLE* p = Particle(r);
         if (p && Values(line, "%i", 1, &p->timeLimit)) p->flags |= CHR_PARTICLE_TIME_LIMIT;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_TIME_LIMIT)
             Line(*w.text, "PARTICLE_TIME_LIMIT %i", p.timeLimit);
     }},
    {"PARTICLE_GRAVITY", Section::Particle, ParticleGravity,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_PARTICLE* p = Particle(r);
         if (p && Values(line, "%f", 1, &p->gravity)) p->flags |= CHR_PARTICLE_GRAVITY;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_GRAVITY) Line(*w.text, "PARTICLE_GRAVITY %f", p.gravity);
     }},
    {"PARTICLE_DRAG", Section::Particle, ParticleDrag,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_PARTICLE* p = Particle(r);
         if (p && Values(line, "%f", 1, &p->drag)) p->flags |= CHR_PARTICLE_DRAG;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_DRAG) Line(*w.text, "PARTICLE_DRAG %f", p.drag);
     }},
    {"PARTICLE_ANIMATION", Section::Particle, ParticleAnimation,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_PARTICLE* p = Particle(r);
         int looping;
         if (!p || !Values(line, "%i %i %i %i", 4, &p->firstAnimationMaterial,
                           &p->lastAnimationMaterial, &p->animationDelay, &looping))
             return nullptr;
         SetFlag(p->flags, CHR_PARTICLE_LOOP, looping != 0);
         p->flags |= CHR_PARTICLE_ANIMATION;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.animationDelay < 1) p.animationDelay = 1;
         if (p.flags & CHR_PARTICLE_ANIMATION)
             Line(*w.text, "PARTICLE_ANIMATION %i %i %i %i", p.firstAnimationMaterial,
                  p.lastAnimationMaterial, p.animationDelay, (p.flags & CHR_PARTICLE_LOOP) ? 1 : 0);
     }},
    {"PARTICLE_MOVEMENT", Section::Particle, ParticleMovement,
     [](DefinitionsRead& r, const char* line) -> const char* {
         int on;
         if (Particle(r) && Values(line, "%i", 1, &on))
             SetFlag(Particle(r)->flags, CHR_PARTICLE_MOVEMENT, on != 0);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         if (Particle(w).flags & CHR_PARTICLE_MOVEMENT) Line(*w.text, "PARTICLE_MOVEMENT 1");
     }},

    {"EMITTER_NUMBER", Section::Emitter, EmitterNumber,
     [](DefinitionsRead& r, const char* line) -> const char* {
         Values(line, "%i", 1, &r.emitter);
         return nullptr;
     },
     [](const DefinitionsWrite& w) { Line(*w.text, "EMITTER_NUMBER %i", w.index); }},
    {"EMITTER_DELAY", Section::Emitter, EmitterDelay,
     [](DefinitionsRead& r, const char* line) -> const char* {
         if (Emitter(r)) Values(line, "%i", 1, &Emitter(r)->delay);
         return nullptr;
     },
     [](const DefinitionsWrite& w) { Line(*w.text, "EMITTER_DELAY %i", Emitter(w).delay); }},
    {"EMITTER_MOVEMENT", Section::Emitter, EmitterMovement,
     [](DefinitionsRead& r, const char* line) -> const char* {
         int on;
         if (Emitter(r) && Values(line, "%i", 1, &on))
             SetFlag(Emitter(r)->flags, CHR_EMITTER_MOVEMENT, on != 0);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         if (Emitter(w).flags & CHR_EMITTER_MOVEMENT) Line(*w.text, "EMITTER_MOVEMENT 1");
     }},
    {"EMITTER_PARTICLE_TYPE", Section::Emitter, EmitterParticleType,
     [](DefinitionsRead& r, const char* line) -> const char* {
         if (Emitter(r)) Values(line, "%i", 1, &Emitter(r)->particleType);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "EMITTER_PARTICLE_TYPE %i", Emitter(w).particleType);
     }},
    {"EMITTER_NUM_PARTICLES", Section::Emitter, EmitterNumParticles,
     [](DefinitionsRead& r, const char* line) -> const char* {
         if (Emitter(r)) Values(line, "%i", 1, &Emitter(r)->numberOfParticles);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "EMITTER_NUM_PARTICLES %i", Emitter(w).numberOfParticles);
     }},
    {"EMITTER_TIME_LIMIT", Section::Emitter, EmitterTimeLimit,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_EMITTER* e = Emitter(r);
         if (e && Values(line, "%i", 1, &e->timeLimit)) e->flags |= CHR_EMITTER_TIME_LIMIT;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_TIME_LIMIT) Line(*w.text, "EMITTER_TIME_LIMIT %i", e.timeLimit);
     }},
    {"EMITTER_COLLISION_PROC", Section::Emitter, EmitterCollisionProc,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_EMITTER* e = Emitter(r);
         if (e && Values(line, "%i", 1, &e->collisionRoutine)) e->flags |= CHR_EMITTER_COLLISION;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_COLLISION)
             Line(*w.text, "EMITTER_COLLISION_PROC %i", e.collisionRoutine);
     }},
    {"EMITTER_BASE_ROTATION", Section::Emitter, EmitterBaseRotation,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_EMITTER* e = Emitter(r);
         if (e && Values(line, "%f %f %f", 3, &e->baseRotation[0], &e->baseRotation[1],
                         &e->baseRotation[2]))
             e->flags |= CHR_EMITTER_ROTATION;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_ROTATION)
             Line(*w.text, "EMITTER_BASE_ROTATION %f %f %f", e.baseRotation[0], e.baseRotation[1],
                  e.baseRotation[2]);
     }},
    {"EMITTER_SPRAY", Section::Emitter, EmitterSpray,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_EMITTER* e = Emitter(r);
         if (e && Values(line, "%f %f %f %f %f", 5, &e->spray[0], &e->spray[1], &e->spray[2],
                         &e->spray[3], &e->spray[4]))
             e->flags |= CHR_EMITTER_SPRAY;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_SPRAY)
             Line(*w.text, "EMITTER_SPRAY %f %f %f %f %f", e.spray[0], e.spray[1], e.spray[2],
                  e.spray[3], e.spray[4]);
     }},
    {"EMITTER_ANGULAR_ROTATION", Section::Emitter, EmitterAngularRotation,
     [](DefinitionsRead& r, const char* line) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r))
             Values(line, "%f %f %f", 3, &e->angularRotation[0], &e->angularRotation[1],
                    &e->angularRotation[2]);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_ROTATION)
             Line(*w.text, "EMITTER_ANGULAR_ROTATION %f %f %f", e.angularRotation[0],
                  e.angularRotation[1], e.angularRotation[2]);
     }},
    {"EMITTER_ROTATION_DISTANCE", Section::Emitter, EmitterRotationDistance,
     [](DefinitionsRead& r, const char* line) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r))
             Values(line, "%f %f %f", 3, &e->rotationDistance[0], &e->rotationDistance[1],
                    &e->rotationDistance[2]);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_ROTATION)
             Line(*w.text, "EMITTER_ROTATION_DISTANCE %f %f %f", e.rotationDistance[0],
                  e.rotationDistance[1], e.rotationDistance[2]);
     }},
    {"EMITTER_RANDOM_DISTANCE", Section::Emitter,
     EmitterInt<CHR_SetEmitterRandomDistance, &CHR_EMITTER::randomDistance>,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_EMITTER* e = Emitter(r);
         if (e && Values(line, "%i", 1, &e->randomDistance))
             e->flags |= CHR_EMITTER_RANDOM_DISTANCE;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_RANDOM_DISTANCE)
             Line(*w.text, "EMITTER_RANDOM_DISTANCE %i", e.randomDistance);
     }},
    {"EMITTER_RANDOM_VELOCITY", Section::Emitter,
     EmitterInt<CHR_SetEmitterRandomVelocity, &CHR_EMITTER::randomVelocity>,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_EMITTER* e = Emitter(r);
         if (e && Values(line, "%i", 1, &e->randomVelocity))
             e->flags |= CHR_EMITTER_RANDOM_VELOCITY;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_RANDOM_VELOCITY)
             Line(*w.text, "EMITTER_RANDOM_VELOCITY %i", e.randomVelocity);
     }},
    {"EMITTER_GRAVITY", Section::Emitter, EmitterGravity,
     [](DefinitionsRead& r, const char* line) -> const char* {
         CHR_DEFINED_EMITTER* e = Emitter(r);
         if (e && Values(line, "%f", 1, &e->gravity)) e->flags |= CHR_EMITTER_GRAVITY;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_GRAVITY) Line(*w.text, "EMITTER_GRAVITY %f", e.gravity);
     }},
    // The editor keeps no bounce: its line is for files written by hand.
    {"EMITTER_BOUNCE", Section::Emitter, EmitterBounce, Read{}, Write{}},
};

// Writes the lines of one element: every row of its part in the table's order.
void WriteElement(std::string& text, const CHR_PARTICLE_DEFINITIONS& defs, Section section,
                  int index) {
    const DefinitionsWrite element = {&text, &defs, index};
    for (const ParticleKeyword& row : kParticleKeywords)
        if (row.section == section && row.write) row.write(element);
}

const char kDashLine[] = "----------------------------------------------------";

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
    int read = ZD_ReadKeywordFile(&reader, kParticleKeywords, &ParticleKeyword::load, state);
    ZD_MemFileClose(file);
    ZD_SetTextureFormat(11);
    if (!read) return CHR_ReportLoadError(reader.error, fileName, reader.lineNumber);
    if (!state.layer->particleSystem)
        return CHR_ReportLoadError(
            "Particle System file parsed correctly.  Try adding a blank line to the end.",
            fileName);
    return 1;
}

void CHR_ReadParticleDefinitions(ZD_SCRIPT_READER* reader, const CHR_PARTICLE_DEFINITIONS& defs) {
    DefinitionsRead state = {&defs, 0, 0, 0};
    ZD_ReadKeywordFile(reader, kParticleKeywords, &ParticleKeyword::read, state);
}

std::string CHR_ParticleDefinitionsText(const CHR_PARTICLE_DEFINITIONS& defs, int layer) {
    std::string t;
    Line(t, "# Particle Definition File");
    WriteElement(t, defs, Section::Counts, 0);
    Line(t, "%s", "");
    Line(t, "%s", "");
    Line(t, "Material/Mesh Definitions");
    Line(t, "%s", kDashLine);
    const int materials = *defs.materialCount;
    for (int i = 0; i < materials && i < CHR_DEFINED_PARTICLE_MATERIALS; ++i) {
        Line(t, "%s", "");
        Line(t, "# %.47s material %i %i", defs.materials[i].name, layer, materials);
        WriteElement(t, defs, Section::Material, i);
    }
    Line(t, "%s", "");
    Line(t, "%s", "");
    Line(t, "Particle Definitions");
    Line(t, "%s", kDashLine);
    for (int j = 0; j < *defs.particleCount && j < CHR_DEFINED_PARTICLES; ++j) {
        Line(t, "%s", "");
        WriteElement(t, defs, Section::Particle, j);
    }
    Line(t, "%s", "");
    Line(t, "%s", "");
    Line(t, "Emitter Definitions");
    Line(t, "%s", kDashLine);
    for (int j = 0; j < *defs.emitterCount && j < CHR_DEFINED_EMITTERS; ++j) {
        Line(t, "%s", "");
        WriteElement(t, defs, Section::Emitter, j);
    }
    Line(t, "%s", kDashLine);
    return t;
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
