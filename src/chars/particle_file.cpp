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
    // The index is resolved against the current system in chrParticleState, not against a layer's.
    // The result is null when there is no system or the index is outside maxParticleTypes, which
    // makes every setter below do nothing for such an index.
    CHR_PARTICLE_SYSTEM* sys = chrParticleState.system;
    if (!sys || p < 0 || p >= sys->maxParticleTypes) return nullptr;
    return &sys->particleTypes[p];
}

// Emitter types follow the same rule, bounded by maxEmitterTypes.
CHR_EMITTER* EmitterType(int e) {
    CHR_PARTICLE_SYSTEM* sys = chrParticleState.system;
    if (!sys || e < 0 || e >= sys->maxEmitterTypes) return nullptr;
    return &sys->emitterTypes[e];
}

// The collision routine EMITTER_COLLISION_PROC 0 installs: game code gives real ones.
void NoCollision(CHR_EMITTER*) {}

// ---- a line's values

// Values on the longest line (EMITTER_SPRAY's five).
constexpr int kMostValues = 5;
// %79s plus its terminator fills an 80-byte word. If the line size changes, the width in
// ReadLineValues must change with it.
static_assert(ZD_SCRIPT_LINE_SIZE == 80, "words are read with %79s");

// The values of one line after its keyword, read once by its keyword's conversions for whichever
// reader takes the line: as many as the line gives, in order, up to the first that is missing or
// not of its kind. A value the line lacks is the reader's own fallback, as it is with scanf.
struct LineValues {
    // This counts the leading values that converted, 0 to kMostValues.
    int count;
    struct {
        int number;
        float real;
        char word[ZD_SCRIPT_LINE_SIZE];
    } value[kMostValues];

    // The fallback lets a keyword keep the field it sets. For example, "PARTICLE_ALPHA 200" sets
    // the initial alpha and keeps the current alphaChange.
    int Number(int k, int fallback) const { return k < count ? value[k].number : fallback; }
    float Real(int k, float fallback) const { return k < count ? value[k].real : fallback; }
    // The k-th value as a word, or an empty one.
    const char* Word(int k) const { return k < count ? value[k].word : ""; }
};

// Reads a line's values by its keyword's conversions: 'd' a decimal whole number, 'f' a real,
// 's' a word as long as the line allows (a field that holds less keeps its first characters).
void ReadLineValues(const char* conversions, const char* line, LineValues* values) {
    values->count = 0;
    int at = 0;
    // at becomes the offset just past the keyword. On an empty line sscanf stops before %n, so at
    // stays 0.
    sscanf(line, "%*s%n", &at);
    // Conversions past kMostValues are never read.
    for (const char* c = conversions; *c && values->count < kMostValues; ++c) {
        auto& v = values->value[values->count];
        const char* rest = line + at;
        int used = 0;
        // Each value is read from where the last one ended, and used counts the whitespace it
        // skipped. For "EMITTER_BOUNCE 0.5 3" with "fd", 0.5 and then 3 are read and count ends at
        // 2.
        const bool read = *c == 'd'   ? sscanf(rest, "%d%n", &v.number, &used) == 1
                          : *c == 'f' ? sscanf(rest, "%f%n", &v.real, &used) == 1
                                      : sscanf(rest, "%79s%n", v.word, &used) == 1;
        // The first value that fails ends the line. "PARTICLE_ALPHA x 5" gives count 0, so both
        // values fall back.
        if (!read) return;
        at += used;
        values->count++;
    }
}

// ---- loading the file into a particle system

struct ParticleFileState {
    CHR_LAYER* layer;
    int32_t maxParticles; // MAX_PARTICLE_TYPES
    // The slot starts at 0 because the loader zero-fills the state, so TEXTURE or MESH lines
    // before any PARTICLE_MATERIAL_ENTITY fill slot 0.
    int32_t slot;         // PARTICLE_MATERIAL_ENTITY
    int32_t particle;     // PARTICLE_NUMBER; -1 before the first
    int32_t emitter;      // EMITTER_NUMBER; -1 before the first
    // METHOD and NAME lines change this record, and each TEXTURE line adds it to the material
    // table. It is never reset, so its settings carry into later slots.
    ZD_MATERIAL material; // the record the next TEXTURE line adds
    // An emitter type with no rotation lines of its own uses the matrices the last ones built, or
    // the identity from the loader.
    ZD_MATRIX base;       // EMITTER_BASE_ROTATION, kept from one emitter type to the next
    ZD_MATRIX angular;    // EMITTER_ANGULAR_ROTATION, likewise
};

const char kNoSystem[] = "Particle keyword before MAX_EMITTER_TYPES";
const char kNoParticle[] = "Particle keyword before PARTICLE_NUMBER";
const char kNoEmitter[] = "Emitter keyword before EMITTER_NUMBER";
const char kNameTooLong[] = "Name longer than its field";

// Runs body with the current particle type, or gives the reason it cannot.
template <typename Body> const char* OnParticle(ParticleFileState& s, Body body) {
    // The layer's system is checked first, and the type is then looked up in the current one. Both
    // are the same system once MAX_EMITTER_TYPES has made it current.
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
    // Particle types drawing with the slot's entity are unhooked before it is freed. The null test
    // on the entity stops types that have no entity from matching an empty slot.
    for (int32_t p = 0; p < sys->maxParticleTypes; ++p)
        if (sys->entity[slot] && sys->particleTypes[p].entity == sys->entity[slot])
            sys->particleTypes[p].entity = nullptr;
    ZD_FreeEntity(sys->entity[slot]);
    ZD_FreeObject(sys->object[slot]);
    sys->entity[slot] = nullptr;
    sys->object[slot] = nullptr;
}

const char* MaxParticleTypes(ParticleFileState& s, const LineValues& v) {
    // A line without a value keeps the count. The count only takes effect when MAX_EMITTER_TYPES
    // builds the system, so a later MAX_PARTICLE_TYPES line does not resize it.
    s.maxParticles = v.Number(0, s.maxParticles);
    if (s.maxParticles < 0) return "Negative particle type count";
    return s.maxParticles > CHR_MAX_PARTICLE_TYPES ? "Particle type count above 1024" : nullptr;
}

const char* MaxEmitterTypes(ParticleFileState& s, const LineValues& v) {
    // A line with no value builds no system, and the particle and emitter lines after it then fail
    // with kNoSystem.
    if (v.count < 1) return nullptr;
    const int32_t n = v.Number(0, 0);
    if (n < 0) return "Negative emitter type count";
    if (n > CHR_MAX_EMITTER_TYPES) return "Emitter type count above 1024";
    // The system is sized by this line's emitter count and the particle count read so far.
    CHR_PARTICLE_SYSTEM* sys = CHR_CreateParticleSystem(n, s.maxParticles);
    if (!sys) return "Not enough memory for the particle system";
    // A second system replaces the first, which nothing refers to yet.
    CHR_FreeParticleSystem(s.layer->particleSystem);
    s.layer->particleSystem = sys;
    // The new system is made current so that the setters called by later lines act on it.
    CHR_SetActiveParticleSystem(sys);
    return nullptr;
}

const char* MaterialEntity(ParticleFileState& s, const LineValues& v) {
    if (!s.layer->particleSystem) return kNoSystem;
    // A missing value keeps the slot. The accepted range is 0 to CHR_MATERIAL_SLOTS - 1.
    s.slot = v.Number(0, s.slot);
    if (s.slot < 0 || s.slot >= CHR_MATERIAL_SLOTS) return "Material slot outside 0 to 99";
    return nullptr;
}

const char* MaterialMethod(ParticleFileState& s, const LineValues& v) {
    ZD_SetMaterialType(&s.material, v.Number(0, s.material.shadingType));
    return nullptr;
}

const char* MaterialName(ParticleFileState& s, const LineValues& v) {
    // A missing name is read as the empty word, which passes the length test, and the material's
    // name is then left unchanged.
    if (strlen(v.Word(0)) > ZD_MATERIAL_NAME_LENGTH) return kNameTooLong;
    if (v.count > 0) ZD_SetMaterialName(&s.material, v.Word(0));
    return nullptr;
}

const char* MaterialTexture(ParticleFileState& s, const LineValues& v) {
    CHR_PARTICLE_SYSTEM* sys = s.layer->particleSystem;
    if (!sys) return kNoSystem;
    const char* file = v.Word(0);
    // Particle textures load with format and stage 0. The loader sets the format back after the
    // whole file.
    ZD_SetTextureFormat(0);
    ZD_SetTextureStage(0);
    int texture = ZDGFX_LoadTexture(file);
    // The failure is reported here with the texture's name, and the reason goes back to the walker
    // as well.
    if (texture < 0) {
        CHR_ReportLoadError("Cannot open particle texture", file);
        return "Cannot open particle texture";
    }
    ZD_SetMaterialTexture(&s.material, texture);
    // The slot is cleared only after its texture has loaded, so a missing texture leaves the old
    // slot whole. Its materialId is overwritten only once the material has been added.
    ClearSlot(sys, s.slot);
    int32_t material = ZD_AddMaterial(&s.material);
    if (material < 0) return "Not enough memory for the particle material";
    sys->materialId[s.slot] = material;
    sys->object[s.slot] = ZD_CreateSpriteObject(material);
    if (!sys->object[s.slot]) return "Cannot make the particle sprite";
    sys->entity[s.slot] = ZD_CreateEntity(sys->object[s.slot], "particle");
    if (!sys->entity[s.slot]) return "Not enough memory for the particle entity";
    // The sprite's entity draws segment 0 with the new material.
    sys->entity[s.slot]->perSegment[0] = material;
    return nullptr;
}

const char* MaterialMesh(ParticleFileState& s, const LineValues& v) {
    CHR_PARTICLE_SYSTEM* sys = s.layer->particleSystem;
    if (!sys) return kNoSystem;
    const char* mesh = v.Word(0);
    // Here the slot is cleared before the load, so a mesh that fails to load leaves the slot
    // empty.
    ClearSlot(sys, s.slot);
    sys->object[s.slot] = LoadZDO(mesh, 0);
    if (!sys->object[s.slot]) {
        CHR_ReportLoadError("Cannot load zdo file", mesh);
        return "Cannot load zdo file";
    }
    sys->entity[s.slot] = ZD_CreateEntity(sys->object[s.slot], "particle");
    if (!sys->entity[s.slot]) return "Not enough memory for the particle entity";
    // A material not in the table is carried as none, so that no alpha is written anywhere.
    int32_t found = ZD_FindMaterial(v.Word(1));
    // A mesh with no segments gets no per-segment material.
    if (sys->object[s.slot]->segmentCount > 0)
        sys->entity[s.slot]->perSegment[0] = found < 0 ? -1 : found;
    return nullptr;
}

const char* ParticleNumber(ParticleFileState& s, const LineValues& v) {
    if (!s.layer->particleSystem) return kNoSystem;
    // A missing value keeps the current type. Naming a type resets its flags and sets its scale to
    // 1 before the type's own lines follow.
    s.particle = v.Number(0, s.particle);
    if (!ParticleType(s.particle)) return "Particle number outside MAX_PARTICLE_TYPES";
    CHR_ResetParticleType(s.particle);
    return nullptr;
}

const char* ParticleAlpha(ParticleFileState& s, const LineValues& v) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        CHR_SetParticleAlpha(n, v.Number(0, p->alphaInitial), v.Number(1, p->alphaChange));
        return nullptr;
    });
}

const char* ParticleScale(ParticleFileState& s, const LineValues& v) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        CHR_SetParticleScale(n, v.Real(0, p->scaleInitial), v.Real(1, p->scaleChange));
        return nullptr;
    });
}

const char* ParticleMaterial(ParticleFileState& s, const LineValues& v) {
    return OnParticle(s, [&](int n, CHR_PARTICLE*) -> const char* {
        // The editor stores -1 for no material: such a particle has no entity and never spawns.
        const int32_t slot = v.Number(0, -1);
        CHR_PARTICLE_SYSTEM* sys = s.layer->particleSystem;
        CHR_SetParticleEntity(n,
                              slot >= 0 && slot < CHR_MATERIAL_SLOTS ? sys->entity[slot] : nullptr);
        CHR_SetParticleDrawCallback(n, CHR_DrawParticle);
        return nullptr;
    });
}

const char* ParticleTimeLimit(ParticleFileState& s, const LineValues& v) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        CHR_SetParticleTimeLimit(n, v.Number(0, p->timeLimit));
        return nullptr;
    });
}

const char* ParticleMovement(ParticleFileState& s, const LineValues& v) {
    return OnParticle(s, [&](int n, CHR_PARTICLE*) -> const char* {
        // Only a nonzero value sets the flag, and 0 leaves it as it was. The flag is cleared only
        // by the reset at PARTICLE_NUMBER.
        CHR_SetParticleMovement(n, v.Number(0, 0));
        return nullptr;
    });
}

const char* ParticleGravity(ParticleFileState& s, const LineValues& v) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        CHR_SetParticleGravity(n, v.Real(0, p->gravity));
        return nullptr;
    });
}

const char* ParticleDrag(ParticleFileState& s, const LineValues& v) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        CHR_SetParticleDrag(n, v.Real(0, p->drag));
        return nullptr;
    });
}

const char* ParticleAnimation(ParticleFileState& s, const LineValues& v) {
    return OnParticle(s, [&](int n, CHR_PARTICLE* p) -> const char* {
        // A missing loop value keeps the current loop flag. The setter can set the flag but never
        // clears it.
        const int loop = (p->flags & CHR_PARTICLE_LOOP) ? 1 : 0;
        return CHR_SetParticleAnimation(n, v.Number(0, p->firstFrame), v.Number(1, p->lastFrame),
                                        v.Number(2, p->frameDelay), v.Number(3, loop))
                   ? nullptr
                   : "Negative frame delay";
    });
}

const char* EmitterNumber(ParticleFileState& s, const LineValues& v) {
    if (!s.layer->particleSystem) return kNoSystem;
    s.emitter = v.Number(0, s.emitter);
    if (!EmitterType(s.emitter)) return "Emitter number outside MAX_EMITTER_TYPES";
    // The reset sets one particle per spawn and a delay of 1. The emitter's other fields keep what
    // earlier lines gave them until its own lines set them.
    CHR_ResetEmitterType(s.emitter);
    CHR_SetEmitterDelay(s.emitter, 1);
    return nullptr;
}

// EMITTER_ keywords of one whole number kept in a field: the setter takes it, starting from the
// type's value.
template <void (*Setter)(int, int), int32_t CHR_EMITTER::*Field>
const char* EmitterInt(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        Setter(n, v.Number(0, e->*Field));
        return nullptr;
    });
}

const char* EmitterTimeLimit(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        CHR_SetEmitterTimeLimit(n, v.Number(0, e->timeLimit));
        return nullptr;
    });
}

const char* EmitterDelay(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        CHR_SetEmitterDelay(n, v.Number(0, e->delay));
        return nullptr;
    });
}

const char* EmitterNumParticles(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        CHR_SetEmitterNumParticles(n, v.Number(0, e->numParticles));
        return nullptr;
    });
}

const char* EmitterMovement(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER*) -> const char* {
        CHR_SetEmitterMovement(n, v.Number(0, 0));
        return nullptr;
    });
}

const char* EmitterParticleType(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER*) -> const char* {
        // A missing value is -1, which the setter resolves to no particle type.
        CHR_SetEmitterParticleType(n, v.Number(0, -1));
        return nullptr;
    });
}

// The three angles of a rotation line (degrees; one the line lacks is 0) as a matrix.
const char* ReadRotation(const LineValues& v, ZD_MATRIX* m) {
    // Rotation lines only build the matrix in the state. They reach an emitter type through its
    // ROTATION_DISTANCE line, so they must come before it in the file.
    ZD_MatrixRotation(m, v.Real(0, 0), v.Real(1, 0), v.Real(2, 0));
    return nullptr;
}

const char* EmitterBaseRotation(ParticleFileState& s, const LineValues& v) {
    return ReadRotation(v, &s.base);
}

const char* EmitterAngularRotation(ParticleFileState& s, const LineValues& v) {
    return ReadRotation(v, &s.angular);
}

const char* EmitterRotationDistance(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        const float d[3] = {v.Real(0, e->rotationDistance[0]), v.Real(1, e->rotationDistance[1]),
                            v.Real(2, e->rotationDistance[2])};
        // Both matrices are handed over by the setter. A rotation line after this one affects only
        // the next ROTATION_DISTANCE line.
        CHR_SetEmitterRotation(n, &s.base, &s.angular, d);
        return nullptr;
    });
}

const char* EmitterSpray(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        const float a[3] = {v.Real(0, e->sprayAngles[0]), v.Real(1, e->sprayAngles[1]),
                            v.Real(2, e->sprayAngles[2])};
        // These angles are the ones StartEmitter turns a spray emitter by when an event starts it.
        CHR_SetEmitterSpray(n, a, v.Real(3, e->spread), v.Real(4, e->sprayVelocity));
        return nullptr;
    });
}

const char* EmitterBounce(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        // Only the y bounce comes from the file, and x and z are fixed at 1. For example,
        // "EMITTER_BOUNCE 0.5 3" gives (1, 0.5, 1) and three bounces.
        const float bounce[3] = {1.0f, v.Real(0, e->bounce[1]), 1.0f};
        CHR_SetEmitterBounce(n, bounce, v.Number(1, e->bounceCount));
        return nullptr;
    });
}

const char* EmitterGravity(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER* e) -> const char* {
        CHR_SetEmitterGravity(n, v.Real(0, e->gravity));
        return nullptr;
    });
}

const char* EmitterCollisionProc(ParticleFileState& s, const LineValues& v) {
    return OnEmitter(s, [&](int n, CHR_EMITTER*) -> const char* {
        // Only routine 0 installs a callback, the one that does nothing. Any other number leaves
        // the emitter type without the collision flag.
        if (v.Number(0, -1) == 0) CHR_SetEmitterCollisionCallback(n, NoCollision);
        return nullptr;
    });
}

// ---- the editor's definitions

// The definitions being read: the current material, particle and emitter.
struct DefinitionsRead {
    const CHR_PARTICLE_DEFINITIONS* defs;
    // All three indices start at 0, so lines before their NUMBER line fill element 0.
    int material, particle, emitter;
};

// One element of the definitions being written and its index.
struct DefinitionsWrite {
    std::string* text;
    const CHR_PARTICLE_DEFINITIONS* defs;
    int index;
};

int Clamp(int value, int high) {
    // This clamps a file's count to the editor's arrays. For example, MAX_PARTICLE_TYPES 40
    // becomes 16, and -3 becomes 0.
    return value < 0 ? 0 : value > high ? high : value;
}

// Copies text into a fixed field, cut to fit and terminated.
template <size_t N> void CopyField(char (&field)[N], const char* text) {
    // strnlen stops at N - 1, so a 40-character name put into a 32-byte field keeps its first 31
    // characters.
    const size_t length = strnlen(text, N - 1);
    memcpy(field, text, length);
    field[length] = 0;
}

// A flag set or cleared.
void SetFlag(int32_t& flags, int32_t flag, bool on) {
    flags = on ? (flags | flag) : (flags & ~flag);
}

// The current element of each kind, or null when its index lies outside the arrays.
CHR_DEFINED_PARTICLE_MATERIAL* Material(DefinitionsRead& r) {
    // A NUMBER line outside the arrays leaves its index as it is. This returns null, so every line
    // until the next NUMBER line changes nothing.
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
    // Lines over 511 characters are cut by vsnprintf. The writers cap each name with a precision
    // to fit its field.
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    text += buffer;
    text += '\n';
}

const CHR_DEFINED_PARTICLE_MATERIAL& Material(const DefinitionsWrite& w) {
    // The index is not checked here. WriteElement is only called with indices the writer has
    // bounded by the array sizes.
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

// One keyword of the file: the conversions of its line's values (ReadLineValues), what the line
// does as the engine loads the file and as an editor reads it into its definitions (both from the
// one reading of its values; a value the line lacks is, for an editor, what the engine would keep
// in its place), and how an editor writes it (null where a reader or the writer has nothing to
// do with the keyword).
struct ParticleKeyword {
    const char* keyword;
    Section section;
    const char* values;
    const char* (*load)(ParticleFileState& state, const LineValues& values);
    const char* (*read)(DefinitionsRead& state, const LineValues& values);
    void (*write)(const DefinitionsWrite& element);
};

using Read = const char* (*)(DefinitionsRead&, const LineValues&);
using Write = void (*)(const DefinitionsWrite&);

// Rows are in the order the writer writes the lines of each part.
constexpr ParticleKeyword kParticleKeywords[] = {
    {"MAX_PARTICLE_TYPES", Section::Counts, "d", MaxParticleTypes,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         int32_t* count = r.defs->particleCount;
         *count = Clamp(v.Number(0, *count), CHR_DEFINED_PARTICLES);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "MAX_PARTICLE_TYPES %i", *w.defs->particleCount);
     }},
    {"MAX_EMITTER_TYPES", Section::Counts, "d", MaxEmitterTypes,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         int32_t* count = r.defs->emitterCount;
         *count = Clamp(v.Number(0, *count), CHR_DEFINED_EMITTERS);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "MAX_EMITTER_TYPES %i", *w.defs->emitterCount);
     }},

    {"PARTICLE_MATERIAL_ENTITY", Section::Material, "d", MaterialEntity,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         // A line without a value leaves the current slot as it is.
         if (v.count < 1) return nullptr;
         const int n = v.Number(0, 0);
         r.material = n;
         // The count only grows, to one past the highest slot named. Slots 0 and 5 give 6, and
         // slots 1 to 4 are written back as they stand.
         if (Material(r) && *r.defs->materialCount < n + 1) *r.defs->materialCount = n + 1;
         return nullptr;
     },
     [](const DefinitionsWrite& w) { Line(*w.text, "PARTICLE_MATERIAL_ENTITY %i", w.index); }},
    // The engine reads the slot's kind from its TEXTURE or MESH line.
    {"PARTICLE_MATERIAL_TYPE", Section::Material, "s", nullptr,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         // Any word other than SPRITE marks a mesh. The engine has no action for this line.
         if (Material(r) && v.count > 0) Material(r)->isMesh = strcmp(v.Word(0), "SPRITE") != 0;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "PARTICLE_MATERIAL_TYPE %s", Material(w).isMesh ? "MESH" : "SPRITE");
     }},
    // A slot is what its MESH or TEXTURE line loads, as the engine takes it, whatever its TYPE
    // line said: the kind read is the kind written back.
    {"PARTICLE_MATERIAL_MESH", Section::Material, "ss", MaterialMesh,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_PARTICLE_MATERIAL* m = Material(r)) {
             CopyField(m->meshFile, v.Word(0));
             CopyField(m->name, v.Word(1));
             // The kind follows the last MESH or TEXTURE line of the slot. A TYPE line after it
             // still changes the editor's kind.
             m->isMesh = 1;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE_MATERIAL& m = Material(w);
         // %.31s and %.47s match the 32- and 48-byte fields, so an unterminated field cannot run
         // over.
         if (m.isMesh) Line(*w.text, "PARTICLE_MATERIAL_MESH %.31s %.47s", m.meshFile, m.name);
     }},
    {"PARTICLE_MATERIAL_METHOD", Section::Material, "d", MaterialMethod,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_PARTICLE_MATERIAL* m = Material(r)) m->method = v.Number(0, m->method);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         // METHOD, NAME and TEXTURE lines are written only for sprite slots, which matches what a
         // mesh slot's engine load uses.
         if (!Material(w).isMesh) Line(*w.text, "PARTICLE_MATERIAL_METHOD %i", Material(w).method);
     }},
    {"PARTICLE_MATERIAL_NAME", Section::Material, "s", MaterialName,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (Material(r) && v.count > 0) CopyField(Material(r)->name, v.Word(0));
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         if (!Material(w).isMesh) Line(*w.text, "PARTICLE_MATERIAL_NAME %.47s", Material(w).name);
     }},
    {"PARTICLE_MATERIAL_TEXTURE", Section::Material, "s", MaterialTexture,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_PARTICLE_MATERIAL* m = Material(r)) {
             CopyField(m->textureFile, v.Word(0));
             m->isMesh = 0;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         if (!Material(w).isMesh)
             Line(*w.text, "PARTICLE_MATERIAL_TEXTURE %.31s", Material(w).textureFile);
     }},

    {"PARTICLE_NUMBER", Section::Particle, "d", ParticleNumber,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         // Unlike the engine, the editor does not reset flags when a type is named. The element
         // keeps what it held before.
         r.particle = v.Number(0, r.particle);
         return nullptr;
     },
     [](const DefinitionsWrite& w) { Line(*w.text, "PARTICLE_NUMBER %i", w.index); }},
    {"PARTICLE_MATERIAL", Section::Particle, "d", ParticleMaterial,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         // A missing value is -1, which the engine also takes as no material.
         if (Particle(r)) Particle(r)->material = v.Number(0, -1);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "PARTICLE_MATERIAL %i", Particle(w).material);
     }},
    {"PARTICLE_ALPHA", Section::Particle, "dd", ParticleAlpha,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_PARTICLE* p = Particle(r)) {
             p->initialAlpha = v.Number(0, p->initialAlpha);
             p->alphaChange = v.Number(1, p->alphaChange);
             p->flags |= CHR_PARTICLE_ALPHA;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_ALPHA)
             Line(*w.text, "PARTICLE_ALPHA %i %i", p.initialAlpha & 0xFF, p.alphaChange);
     }},
    {"PARTICLE_SCALE", Section::Particle, "ff", ParticleScale,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_PARTICLE* p = Particle(r)) {
             p->initialScale = v.Real(0, p->initialScale);
             p->scaleChange = v.Real(1, p->scaleChange);
             p->flags |= CHR_PARTICLE_SCALE;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_SCALE)
             Line(*w.text, "PARTICLE_SCALE %f %f", p.initialScale, p.scaleChange);
     }},
    {"PARTICLE_TIME_LIMIT", Section::Particle, "d", ParticleTimeLimit,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_PARTICLE* p = Particle(r)) {
             p->timeLimit = v.Number(0, p->timeLimit);
             p->flags |= CHR_PARTICLE_TIME_LIMIT;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_TIME_LIMIT)
             Line(*w.text, "PARTICLE_TIME_LIMIT %i", p.timeLimit);
     }},
    {"PARTICLE_GRAVITY", Section::Particle, "f", ParticleGravity,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_PARTICLE* p = Particle(r)) {
             p->gravity = v.Real(0, p->gravity);
             p->flags |= CHR_PARTICLE_GRAVITY;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_GRAVITY) Line(*w.text, "PARTICLE_GRAVITY %f", p.gravity);
     }},
    {"PARTICLE_DRAG", Section::Particle, "f", ParticleDrag,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_PARTICLE* p = Particle(r)) {
             p->drag = v.Real(0, p->drag);
             p->flags |= CHR_PARTICLE_DRAG;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_PARTICLE& p = Particle(w);
         if (p.flags & CHR_PARTICLE_DRAG) Line(*w.text, "PARTICLE_DRAG %f", p.drag);
     }},
    {"PARTICLE_ANIMATION", Section::Particle, "dddd", ParticleAnimation,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         CHR_DEFINED_PARTICLE* p = Particle(r);
         if (!p) return nullptr;
         p->firstAnimationMaterial = v.Number(0, p->firstAnimationMaterial);
         p->lastAnimationMaterial = v.Number(1, p->lastAnimationMaterial);
         p->animationDelay = v.Number(2, p->animationDelay);
         SetFlag(p->flags, CHR_PARTICLE_LOOP,
                 v.Number(3, (p->flags & CHR_PARTICLE_LOOP) ? 1 : 0) != 0);
         p->flags |= CHR_PARTICLE_ANIMATION;
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         CHR_DEFINED_PARTICLE& p = Particle(w);
         // The delay is raised in the definitions themselves, even when no ANIMATION line is
         // written. For example, an edited delay of 0 is stored as 1.
         if (p.animationDelay < 1) p.animationDelay = 1;
         if (p.flags & CHR_PARTICLE_ANIMATION)
             Line(*w.text, "PARTICLE_ANIMATION %i %i %i %i", p.firstAnimationMaterial,
                  p.lastAnimationMaterial, p.animationDelay, (p.flags & CHR_PARTICLE_LOOP) ? 1 : 0);
     }},
    {"PARTICLE_MOVEMENT", Section::Particle, "d", ParticleMovement,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         // In the editor's record 0 clears the flag. Only the set flag is written, as "1".
         if (Particle(r) && v.count > 0)
             SetFlag(Particle(r)->flags, CHR_PARTICLE_MOVEMENT, v.Number(0, 0) != 0);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         if (Particle(w).flags & CHR_PARTICLE_MOVEMENT) Line(*w.text, "PARTICLE_MOVEMENT 1");
     }},

    {"EMITTER_NUMBER", Section::Emitter, "d", EmitterNumber,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         r.emitter = v.Number(0, r.emitter);
         return nullptr;
     },
     [](const DefinitionsWrite& w) { Line(*w.text, "EMITTER_NUMBER %i", w.index); }},
    {"EMITTER_DELAY", Section::Emitter, "d", EmitterDelay,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r)) e->delay = v.Number(0, e->delay);
         return nullptr;
     },
     [](const DefinitionsWrite& w) { Line(*w.text, "EMITTER_DELAY %i", Emitter(w).delay); }},
    {"EMITTER_MOVEMENT", Section::Emitter, "d", EmitterMovement,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (Emitter(r) && v.count > 0)
             SetFlag(Emitter(r)->flags, CHR_EMITTER_MOVEMENT, v.Number(0, 0) != 0);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         if (Emitter(w).flags & CHR_EMITTER_MOVEMENT) Line(*w.text, "EMITTER_MOVEMENT 1");
     }},
    {"EMITTER_PARTICLE_TYPE", Section::Emitter, "d", EmitterParticleType,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (Emitter(r)) Emitter(r)->particleType = v.Number(0, -1);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "EMITTER_PARTICLE_TYPE %i", Emitter(w).particleType);
     }},
    {"EMITTER_NUM_PARTICLES", Section::Emitter, "d", EmitterNumParticles,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r))
             e->numberOfParticles = v.Number(0, e->numberOfParticles);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         Line(*w.text, "EMITTER_NUM_PARTICLES %i", Emitter(w).numberOfParticles);
     }},
    {"EMITTER_TIME_LIMIT", Section::Emitter, "d", EmitterTimeLimit,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r)) {
             e->timeLimit = v.Number(0, e->timeLimit);
             e->flags |= CHR_EMITTER_TIME_LIMIT;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_TIME_LIMIT) Line(*w.text, "EMITTER_TIME_LIMIT %i", e.timeLimit);
     }},
    {"EMITTER_COLLISION_PROC", Section::Emitter, "d", EmitterCollisionProc,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r)) {
             // The routine is kept as a number, and a missing value is -1. The flag is set either
             // way, so the line is always written back.
             e->collisionRoutine = v.Number(0, -1);
             e->flags |= CHR_EMITTER_COLLISION;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_COLLISION)
             Line(*w.text, "EMITTER_COLLISION_PROC %i", e.collisionRoutine);
     }},
    {"EMITTER_BASE_ROTATION", Section::Emitter, "fff", EmitterBaseRotation,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r)) {
             // Missing angles become 0, as they do in the engine's ReadRotation. Only this line
             // sets the rotation flag, which also gates the ANGULAR and DISTANCE lines.
             for (int k = 0; k < 3; ++k) e->baseRotation[k] = v.Real(k, 0);
             e->flags |= CHR_EMITTER_ROTATION;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_ROTATION)
             Line(*w.text, "EMITTER_BASE_ROTATION %f %f %f", e.baseRotation[0], e.baseRotation[1],
                  e.baseRotation[2]);
     }},
    {"EMITTER_SPRAY", Section::Emitter, "fffff", EmitterSpray,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r)) {
             // Missing spray values keep their current ones, and the five are written back in the
             // same order.
             for (int k = 0; k < 5; ++k) e->spray[k] = v.Real(k, e->spray[k]);
             e->flags |= CHR_EMITTER_SPRAY;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_SPRAY)
             Line(*w.text, "EMITTER_SPRAY %f %f %f %f %f", e.spray[0], e.spray[1], e.spray[2],
                  e.spray[3], e.spray[4]);
     }},
    {"EMITTER_ANGULAR_ROTATION", Section::Emitter, "fff", EmitterAngularRotation,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r))
             for (int k = 0; k < 3; ++k) e->angularRotation[k] = v.Real(k, 0);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_ROTATION)
             Line(*w.text, "EMITTER_ANGULAR_ROTATION %f %f %f", e.angularRotation[0],
                  e.angularRotation[1], e.angularRotation[2]);
     }},
    {"EMITTER_ROTATION_DISTANCE", Section::Emitter, "fff", EmitterRotationDistance,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r))
             for (int k = 0; k < 3; ++k) e->rotationDistance[k] = v.Real(k, e->rotationDistance[k]);
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_ROTATION)
             Line(*w.text, "EMITTER_ROTATION_DISTANCE %f %f %f", e.rotationDistance[0],
                  e.rotationDistance[1], e.rotationDistance[2]);
     }},
    {"EMITTER_RANDOM_DISTANCE", Section::Emitter, "d",
     EmitterInt<CHR_SetEmitterRandomDistance, &CHR_EMITTER::randomDistance>,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r)) {
             e->randomDistance = v.Number(0, e->randomDistance);
             e->flags |= CHR_EMITTER_RANDOM_DISTANCE;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_RANDOM_DISTANCE)
             Line(*w.text, "EMITTER_RANDOM_DISTANCE %i", e.randomDistance);
     }},
    {"EMITTER_RANDOM_VELOCITY", Section::Emitter, "d",
     EmitterInt<CHR_SetEmitterRandomVelocity, &CHR_EMITTER::randomVelocity>,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r)) {
             e->randomVelocity = v.Number(0, e->randomVelocity);
             e->flags |= CHR_EMITTER_RANDOM_VELOCITY;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_RANDOM_VELOCITY)
             Line(*w.text, "EMITTER_RANDOM_VELOCITY %i", e.randomVelocity);
     }},
    {"EMITTER_GRAVITY", Section::Emitter, "f", EmitterGravity,
     [](DefinitionsRead& r, const LineValues& v) -> const char* {
         if (CHR_DEFINED_EMITTER* e = Emitter(r)) {
             e->gravity = v.Real(0, e->gravity);
             e->flags |= CHR_EMITTER_GRAVITY;
         }
         return nullptr;
     },
     [](const DefinitionsWrite& w) {
         const CHR_DEFINED_EMITTER& e = Emitter(w);
         if (e.flags & CHR_EMITTER_GRAVITY) Line(*w.text, "EMITTER_GRAVITY %f", e.gravity);
     }},
    // The editor keeps no bounce: its line is for files written by hand.
    {"EMITTER_BOUNCE", Section::Emitter, "fd", EmitterBounce, Read{}, Write{}},
};

// Interprets every line of a particle file for one reader: the line's values are read once, by
// the conversions of its keyword's row, and handed to the reader's action of that row.
template <typename State>
int ReadParticleLines(ZD_SCRIPT_READER* reader,
                      const char* (*ParticleKeyword::*action)(State&, const LineValues&),
                      State& state) {
    // Rows whose action is null are passed over without reading their values. The walker's result
    // is the caller's result.
    return ZD_WalkKeywordFile(reader, kParticleKeywords,
                              [&](const ParticleKeyword& row) -> const char* {
                                  // A missing action makes the row return no error, so the line is
                                  // accepted and nothing is done.
                                  if (!(row.*action)) return nullptr;
                                  LineValues values;
                                  ReadLineValues(row.values, reader->line, &values);
                                  return (row.*action)(state, values);
                              });
}

// Writes the lines of one element: every row of its part in the table's order.
void WriteElement(std::string& text, const CHR_PARTICLE_DEFINITIONS& defs, Section section,
                  int index) {
    const DefinitionsWrite element = {&text, &defs, index};
    // Lines come out in table order, filtered to the section, so an element's lines always appear
    // in the same order.
    for (const ParticleKeyword& row : kParticleKeywords)
        if (row.section == section && row.write) row.write(element);
}

const char kDashLine[] = "----------------------------------------------------";

} // namespace

int CHR_LoadParticleFile(int typeIndex, int layer, const char* fileName) {
    ZD_MEMFILE* file = CHR_OpenFile(fileName);
    if (!file) return CHR_ReportLoadError("Cannot open particle file", fileName);
    // Zero-filling gives slot 0, no particle types and no system to start with.
    ParticleFileState state = {};
    state.layer = &chrTypes.types[typeIndex].layers[layer];
    // -1 makes any particle or emitter line before its NUMBER line fail with kNoParticle or
    // kNoEmitter.
    state.particle = state.emitter = -1;
    // These defaults are the template for the first TEXTURE line's material. METHOD and NAME lines
    // change it from here.
    ZD_SetMaterialType(&state.material, 69);
    ZD_SetMaterialColor(&state.material, 255, 255, 255);
    ZD_SetMaterialEnvMap(&state.material, 0);
    ZD_SetMaterialAlpha(&state.material, 255);
    // Rotation keywords left out turn nothing.
    ZD_MatrixIdentity(&state.base);
    ZD_MatrixIdentity(&state.angular);

    // The format is set for the file's textures. It is set to 11 after reading, before any error
    // return, so a failed file still sets it.
    ZD_SetTextureFormat(1);
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, file->size);
    int read = ReadParticleLines(&reader, &ParticleKeyword::load, state);
    ZD_MemFileClose(file);
    ZD_SetTextureFormat(11);
    // The reason the walk failed is reported with the line it stopped at.
    if (!read) return CHR_ReportLoadError(reader.error, fileName, reader.lineNumber);
    // Without a MAX_EMITTER_TYPES line that has a value, the layer has no system. This counts as a
    // failure even when every line was read.
    if (!state.layer->particleSystem)
        return CHR_ReportLoadError(
            "Particle System file parsed correctly.  Try adding a blank line to the end.",
            fileName);
    return 1;
}

void CHR_ReadParticleDefinitions(ZD_SCRIPT_READER* reader, const CHR_PARTICLE_DEFINITIONS& defs) {
    DefinitionsRead state = {&defs, 0, 0, 0};
    // The walk's result is dropped, so no line can stop an editor's read.
    ReadParticleLines(reader, &ParticleKeyword::read, state);
}

std::string CHR_ParticleDefinitionsText(const CHR_PARTICLE_DEFINITIONS& defs, int layer) {
    std::string t;
    Line(t, "# Particle Definition File");
    // The counts come first, as the engine needs them before any slot, particle or emitter line.
    WriteElement(t, defs, Section::Counts, 0);
    Line(t, "%s", "");
    Line(t, "%s", "");
    Line(t, "Material/Mesh Definitions");
    Line(t, "%s", kDashLine);
    const int materials = *defs.materialCount;
    // Both the count and the array size bound the loop, so a count set too high writes no more
    // than 64 slots.
    for (int i = 0; i < materials && i < CHR_DEFINED_PARTICLE_MATERIALS; ++i) {
        Line(t, "%s", "");
        // The comment line gives the slot's name, the layer and the slot count. The loader skips
        // it as a comment.
        Line(t, "# %.47s material %i %i", defs.materials[i].name, layer, materials);
        WriteElement(t, defs, Section::Material, i);
    }
    Line(t, "%s", "");
    Line(t, "%s", "");
    Line(t, "Particle Definitions");
    Line(t, "%s", kDashLine);
    for (int j = 0; j < *defs.particleCount && j < CHR_DEFINED_PARTICLES; ++j) {
        Line(t, "%s", "");
        // Each element begins with a blank line, then its NUMBER line, then the lines its flags
        // allow.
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
    // Only the flags and the scale are reset. Other fields keep earlier values, and their flags
    // are what make them apply.
    if (CHR_PARTICLE* t = ParticleType(p)) {
        t->flags = 0;
        t->scaleInitial = 1.0f;
    }
}

void CHR_SetParticleMovement(int p, int on) {
    CHR_PARTICLE* t = ParticleType(p);
    // A zero value never clears the flag.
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
        // Both are narrowed to 16 bits, so 40000 does not survive the cast.
        t->alphaInitial = (int16_t)alpha;
        t->alphaChange = (int16_t)change;
        t->flags |= CHR_PARTICLE_ALPHA;
    }
}

void CHR_SetParticleTimeLimit(int p, int ticks) {
    CHR_PARTICLE* t = ParticleType(p);
    if (!t) return;
    // A limit below 2 sets the one-frame flag instead and leaves timeLimit as it was. For example,
    // 1, 0 or -5 all mean one frame.
    if (ticks >= 2) {
        t->timeLimit = (int16_t)ticks;
        t->flags |= CHR_PARTICLE_TIME_LIMIT;
    } else {
        t->flags |= CHR_PARTICLE_ONE_FRAME;
    }
}

int CHR_SetParticleAnimation(int p, int first, int last, int delay, int loop) {
    CHR_PARTICLE* t = ParticleType(p);
    // A type outside the system is no error, and 1 is returned. A negative delay returns 0 and
    // changes nothing.
    if (!t) return 1;
    if (delay < 0) return 0;
    t->flags |= CHR_PARTICLE_ANIMATION;
    t->firstFrame = (int16_t)first;
    t->lastFrame = (int16_t)last;
    t->frameDelay = (int16_t)delay;
    // Only the low byte turns the loop on, so 256 leaves it off.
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
        // One particle per spawn and a delay of 1 are what an emitter line that sets neither
        // leaves in place.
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
        // The same rule as for particles applies: below 2 ticks the one-frame flag is set and the
        // limit is left untouched.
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
    // A delay of 0 or less becomes 1.
    if (CHR_EMITTER* t = EmitterType(e)) t->delay = (int16_t)(ticks > 0 ? ticks : 1);
}

void CHR_SetEmitterNumParticles(int e, int count) {
    // Narrowed to 16 bits with no range check.
    if (CHR_EMITTER* t = EmitterType(e)) t->numParticles = (int16_t)count;
}

void CHR_SetEmitterParticleType(int e, int n) {
    // This stores a pointer into the current system's particle types. An index outside it gives
    // null.
    if (CHR_EMITTER* t = EmitterType(e)) t->particleType = ParticleType(n);
}

void CHR_SetEmitterRotation(int e, const ZD_MATRIX* base, const ZD_MATRIX* angular,
                            const float distance[3]) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        // The matrices are copied by value, so later rotation lines in the state do not change
        // this type.
        t->baseRotation = *base;
        t->angularRotation = *angular;
        memcpy(t->rotationDistance, distance, sizeof(t->rotationDistance));
        t->flags |= CHR_EMITTER_ROTATION;
    }
}

void CHR_SetEmitterSpray(int e, const float angles[3], float spread, float velocity) {
    if (CHR_EMITTER* t = EmitterType(e)) {
        // The spray flag set here is the one StartEmitter tests before it turns the emitter by
        // these angles.
        memcpy(t->sprayAngles, angles, sizeof(t->sprayAngles));
        t->spread = spread;
        t->sprayVelocity = velocity;
        t->flags |= CHR_EMITTER_SPRAY;
    }
}
