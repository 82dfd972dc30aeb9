// 3D sound: WAV samples played as positioned instances through DirectSound 3D buffers, with a
// listener that follows the current camera and the EAX reverb environment when it is there.
#pragma once

#include "engine/scene/entity.h"
#include "platform/dsound/dsound.h"

// The number of instances that can play at once.
#define SND_MAX_CHANNELS 32

// A loaded sound.
struct SND_SAMPLE {
    char* name; // lower case, owned
    int used;
    LPDIRECTSOUNDBUFFER buffer; // null when sound did not start: the name is still kept
};

// A playing (or ready) positioned copy of a sample.
struct SND_INSTANCE {
    int used;
    int playing;
    int looping;
    int channel; // -1 while it holds none
    int sample;
    LPDIRECTSOUNDBUFFER buffer;     // the instance's duplicate of the sample's buffer
    LPDIRECTSOUND3DBUFFER buffer3D; // null with 3D sound off
    ZD_ENTITY* source;              // null = fixed position
    float position[3];
    float previousPosition[3];
    float velocity[3];
    float maxDistanceSquared;
};

struct SND_CHANNEL {
    int used;
    SND_INSTANCE* instance;
};

// The module's state: the DirectSound objects, the tables and the listener's kept position.
struct SND_STATE {
    int started; // SND_InitializeSound succeeded
    LPDIRECTSOUND directSound;
    LPDIRECTSOUNDBUFFER primaryBuffer;
    LPDIRECTSOUND3DLISTENER listener; // null with 3D sound off
    LPKSPROPERTYSET eaxProperties;    // kept by SND_DetectEAX
    SND_SAMPLE* samples;
    int sampleCount;
    SND_INSTANCE* instances;
    int instanceCount;
    SND_CHANNEL* channels; // SND_MAX_CHANNELS entries once started
    float listenerPosition[3];
    int updating; // inside SND_UpdateSound
};

extern SND_STATE sndState;
// The 3D flag: on (1) by default; a program sets it before SND_InitializeSound.
extern int snd3DSound;
// The volume table: hundredths of a decibel, index 0 silent to index 63 full.
extern const LONG sndVolumeTable[64];

// Module.
int SND_InitializeSound();
void SND_ShutdownSound();
int SND_DetectEAX();
void SND_SetEAXEnvironment(int environment);
void SND_UpdateListener();
void SND_SetDistanceFactor(float factor);
void SND_SetDopplerFactor(float factor);
void SND_SetListenerPosition(float x, float y, float z);
void SND_SetListenerVelocity(float x, float y, float z);
void SND_SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                float topZ);
void SND_UpdateSound();

// Samples.
void SND_CreateSampleTable(int n);
void SND_FreeAllSamples();
void SND_FreeSampleTable();
int SND_LoadWav(char* fileName);
int SND_FindSample(char* name);
int SND_FindFreeSample();

// Instances.
void SND_CreateInstanceTable(int n);
void SND_StopAllInstances();
void SND_FreeInstanceTable();
SND_INSTANCE* SND_CreateInstance(int sample, int looping);
SND_INSTANCE* SND_AttachInstance(SND_INSTANCE* i, ZD_ENTITY* source);
// Leaves every instance tied to the entity at its last position (call before freeing it).
void SND_DetachEntity(ZD_ENTITY* entity);
void SND_SetInstanceDistances(SND_INSTANCE* i, float minDistance, float maxDistance);
void SND_SetInstancePosition(SND_INSTANCE* i, float x, float y, float z);
void SND_SetInstanceVelocity(SND_INSTANCE* i, float x, float y, float z);
void SND_SetInstanceVolume(SND_INSTANCE* i, float volume);
void SND_PlayInstance(SND_INSTANCE* i);
void SND_StopInstance(SND_INSTANCE* i);
void SND_FreeInstance(SND_INSTANCE* i);
int SND_FindFreeInstance();
int SND_FindFreeChannel();

// Buffers.
void SND_PlayBuffer(LPDIRECTSOUNDBUFFER buffer, int looping);
void SND_StopBuffer(LPDIRECTSOUNDBUFFER buffer);
int SND_IsBufferPlaying(LPDIRECTSOUNDBUFFER buffer);
void SND_SetBufferVolume(LPDIRECTSOUNDBUFFER buffer, int index);
LPDIRECTSOUNDBUFFER SND_DuplicateBuffer(LPDIRECTSOUNDBUFFER buffer);
