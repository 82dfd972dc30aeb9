// The particle definition file (.zdt) of a layer, a keyword file (keyword_file.h) that creates
// the layer's particle system, builds its material slots (sprites of a texture or meshes) and
// fills its particle and emitter types through the type setters below.
// The character editor reads and writes the file through the same keyword table
// (particle_definitions.h).
#pragma once

#include "chars/particles.h"

// Reads the particle file of layer `layer` of type typeIndex, creating the layer's particle system
// and making it current. 1 when read; 0 when the file is missing, a texture or mesh cannot be
// loaded, a line is refused or no MAX_EMITTER_TYPES line was read (each reported through
// CHR_ReportLoadError; a system made so far stays with the layer, which frees it).
int CHR_LoadParticleFile(int typeIndex, int layer, const char* fileName);

// Setters of the current system's particle type p; a p outside its types is ignored.
void CHR_ResetParticleType(int p);
void CHR_SetParticleMovement(int p, int on);
void CHR_SetParticleGravity(int p, float gravity);
void CHR_SetParticleDrag(int p, float drag);
void CHR_SetParticleAlpha(int p, int alpha, int change);
// 2 ticks or more: a time limit; less: the particle lives one update.
void CHR_SetParticleTimeLimit(int p, int ticks);
// Frames first to last (material slots), delay ticks each, looping when loop's low byte is set.
// 0, changing nothing, for a negative delay, which would hold the frame counter forever.
int CHR_SetParticleAnimation(int p, int first, int last, int delay, int loop);
void CHR_SetParticleScale(int p, float scale, float change);
void CHR_SetParticleEntity(int p, ZD_ENTITY* entity);
void CHR_SetParticleDrawCallback(int p, void (*routine)(CHR_PARTICLE* particle));

// Setters of the current system's emitter type e; an e outside its types is ignored.
void CHR_ResetEmitterType(int e);
void CHR_SetEmitterMovement(int e, int on);
void CHR_SetEmitterGravity(int e, float gravity);
void CHR_SetEmitterCollisionCallback(int e, void (*routine)(CHR_EMITTER* emitter));
void CHR_SetEmitterRandomDistance(int e, int distance);
void CHR_SetEmitterRandomVelocity(int e, int velocity);
// 2 ticks or more: a time limit; less: the emitter lives one tick.
void CHR_SetEmitterTimeLimit(int e, int ticks);
void CHR_SetEmitterBounce(int e, const float bounce[3], int count);
// Ticks between emissions; below 1 means 1.
void CHR_SetEmitterDelay(int e, int ticks);
void CHR_SetEmitterNumParticles(int e, int count);
// The current system's particle type n; none (the emitter is never started) for an n outside
// its types.
void CHR_SetEmitterParticleType(int e, int n);
void CHR_SetEmitterRotation(int e, const ZD_MATRIX* base, const ZD_MATRIX* angular,
                            const float distance[3]);
void CHR_SetEmitterSpray(int e, const float angles[3], float spread, float velocity);
