// The one OpenAL output of the process, shared by the sound objects and the music players. It is
// the desktop's audio device when there is one, else a silent output that mixes in real time
// and drops what it mixed; tests choose a loopback output and pull the mixed samples themselves.
#pragma once

// The extension prototypes (loopback, deferred updates) are exported by OpenAL Soft.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstdint>

enum ZdAudioOutputKind {
    ZD_AUDIO_OUTPUT_DEVICE,   // the desktop's audio, falling back to the null output
    ZD_AUDIO_OUTPUT_NULL,     // silent, keeps time on a thread of its own
    ZD_AUDIO_OUTPUT_LOOPBACK, // silent, mixes only when ZdRenderAudio asks
    ZD_AUDIO_OUTPUT_NONE,     // nothing opens (how a broken audio stack looks, for tests)
};

// The sample rate of the null and loopback outputs (the device chooses its own).
inline constexpr int ZD_AUDIO_LOOPBACK_RATE = 44100;

// EFX entry points, null when the output has no EFX.
struct ZdEfxFunctions {
    LPALGENEFFECTS GenEffects;
    LPALDELETEEFFECTS DeleteEffects;
    LPALEFFECTI Effecti;
    LPALEFFECTF Effectf;
    LPALEFFECTFV Effectfv;
    LPALGENAUXILIARYEFFECTSLOTS GenAuxiliaryEffectSlots;
    LPALDELETEAUXILIARYEFFECTSLOTS DeleteAuxiliaryEffectSlots;
    LPALAUXILIARYEFFECTSLOTI AuxiliaryEffectSloti;
    LPALAUXILIARYEFFECTSLOTF AuxiliaryEffectSlotf;
    LPALGENFILTERS GenFilters;
    LPALDELETEFILTERS DeleteFilters;
    LPALFILTERI Filteri;
    LPALFILTERF Filterf;
};

// Something fed from the output's service thread (a streaming music source).
struct ZdAudioStreamClient {
    virtual void Pump() = 0;
    virtual ~ZdAudioStreamClient() = default;
};

// Chooses the output opened by the next ZdAcquireAudioOutput while none is open.
void ZdSelectAudioOutput(ZdAudioOutputKind kind);

// Opens the output on first use and counts the users; false when OpenAL can make no context.
bool ZdAcquireAudioOutput();
// Drops one user; the last one closes the output.
void ZdReleaseAudioOutput();
// The kind of the open output (the requested kind while none is open).
ZdAudioOutputKind ZdAudioOutputInUse();
// The EFX entry points of the open output, or null without EFX.
const ZdEfxFunctions* ZdAudioEfx();
// True when the open output takes 32-bit float sample data.
bool ZdAudioHasFloatFormats();

// Mixes frames of the loopback output as interleaved stereo floats and feeds the streams;
// returns the frames mixed (0 unless a loopback output is open). The mix goes on unbroken from
// one call to the next, whatever counts the calls ask for.
int ZdRenderAudio(float* stereo, int frames);

// Streams registered here are pumped about every 20 ms (after each ZdRenderAudio on loopback).
void ZdAddAudioStream(ZdAudioStreamClient* client);
void ZdRemoveAudioStream(ZdAudioStreamClient* client);

// Gain of a volume in hundredths of a decibel; DSBVOLUME_MIN (-10000) and below are silence.
float ZdGainFromHundredthsDb(long volume);
