// A layer's particle definition file (particle_file.h) as an editor keeps it: plain records of
// its material slots, particle types and emitter types, read from the file and written to it
// through the one keyword table the engine loads the file by. Free of the engine's particle
// system, so that editor code of any toolkit can include it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/files/keyword_file.h"

// The most material slots, particle types and emitter types an editor's layer keeps.
#define CHR_DEFINED_PARTICLE_MATERIALS 64
#define CHR_DEFINED_PARTICLES 16
#define CHR_DEFINED_EMITTERS 16

// A material slot as the file gives it: a sprite of a texture drawn by a shading method, or a mesh
// drawn with a material of the table.
struct CHR_DEFINED_PARTICLE_MATERIAL {
    char name[48];
    int32_t method; // shading type
    char textureFile[32];
    char meshFile[32];
    uint8_t isMesh; // 1 MESH, 0 SPRITE
};

// A particle type as the file gives it; flags are the CHR_PARTICLE_ flags (particles.h) its lines
// set.
struct CHR_DEFINED_PARTICLE {
    int32_t material;
    int32_t flags;
    int32_t timeLimit;
    float gravity;
    float drag;
    int32_t initialAlpha; // only the low byte is edited and written
    int32_t alphaChange;
    float initialScale;
    float scaleChange;
    int32_t firstAnimationMaterial;
    int32_t lastAnimationMaterial;
    int32_t animationDelay;
};

// An emitter type as the file gives it; flags are the CHR_EMITTER_ flags its lines set.
struct CHR_DEFINED_EMITTER {
    int32_t particleType;
    int32_t flags;
    int32_t numberOfParticles;
    float gravity;
    int32_t delay;
    int32_t timeLimit;
    int32_t collisionRoutine;
    int32_t randomDistance;
    int32_t randomVelocity;
    float rotationDistance[3];
    float baseRotation[3];
    float angularRotation[3];
    float spray[5]; // rotation x, y, z, spread, velocity
};

// One layer's definitions where its editor keeps them: the three counts and the arrays they
// count (CHR_DEFINED_PARTICLE_MATERIALS, CHR_DEFINED_PARTICLES and CHR_DEFINED_EMITTERS long).
struct CHR_PARTICLE_DEFINITIONS {
    int32_t* materialCount;
    int32_t* particleCount;
    int32_t* emitterCount;
    CHR_DEFINED_PARTICLE_MATERIAL* materials;
    CHR_DEFINED_PARTICLE* particles;
    CHR_DEFINED_EMITTER* emitters;
};

// Reads a particle file's lines into a layer's definitions. Each line reads its values and sets
// the current element's fields and flags (the current material, particle and emitter start at 0);
// a line without all its values, or naming an element beyond the arrays, changes nothing, and
// counts beyond the arrays stop at their size. Nothing is refused.
void CHR_ReadParticleDefinitions(ZD_SCRIPT_READER* reader, const CHR_PARTICLE_DEFINITIONS& defs);

// The particle file of layer `layer`'s definitions (the layer is named in its comments). Numbers
// take the current locale's form: callers form it in the C locale. An animation delay below 1 is
// raised to 1 in the definitions as it is written.
std::string CHR_ParticleDefinitionsText(const CHR_PARTICLE_DEFINITIONS& defs, int layer);
