// Sound and characters as the programs and the level runtime start them, each with its own
// sizes: the sample and instance tables, the listener, the character-type table and the particle
// and emitter pools.
#pragma once

// One program's values.
struct CHARACTER_SYSTEM_SIZES {
    int sound3D; // 3D sound with the EAX reverb when present
    int samples;
    int soundInstances;
    float distanceFactor;
    float dopplerFactor;
    int characterTypes;
    int particles;
    int emitters;
};

// Starts sound and characters with the program's values; the listener stands at (0, 100, 500).
void StartSoundAndCharacters(const CHARACTER_SYSTEM_SIZES& sizes);
// Stops them: the sound tables and sound, the particle and emitter pools, every character type.
void StopSoundAndCharacters();
