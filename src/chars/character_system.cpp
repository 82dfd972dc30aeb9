// Sound and characters of the editors.
#include "chars/character_system.h"

#include "chars/character_types.h"
#include "chars/particles.h"
#include "audio/sound_3d.h"

void StartSoundAndCharacters(const CHARACTER_SYSTEM_SIZES& sizes) {
    // The 3D flag is set before sound starts, and EAX detection runs only for 3D sound.
    snd3DSound = sizes.sound3D;
    SND_InitializeSound();
    if (snd3DSound) SND_DetectEAX();
    SND_CreateSampleTable(sizes.samples);
    SND_CreateInstanceTable(sizes.soundInstances);
    SND_SetDistanceFactor(sizes.distanceFactor);
    SND_SetListenerPosition(0, 100.0f, 500.0f);
    SND_SetDopplerFactor(sizes.dopplerFactor);
    // The EAX environment is set only when EAX properties are present after detection.
    if (sndState.eaxProperties) SND_SetEAXEnvironment(18);
    CHR_InitCharacterTypes(sizes.characterTypes);
    CHR_InitParticlePool(sizes.particles);
    CHR_InitEmitterPool(sizes.emitters);
}

void StopSoundAndCharacters() {
    // The instance table is freed before the sample table, and both before sound shuts down.
    // Character types go last, after the particle and emitter pools.
    SND_FreeInstanceTable();
    SND_FreeSampleTable();
    SND_ShutdownSound();
    CHR_FreeParticlePool();
    CHR_FreeEmitterPool();
    CHR_FreeAllCharacterTypes();
}
