// EAX 1.0 environments played by OpenAL's EFX reverb: one preset per environment.
#include <AL/efx-presets.h>

#include <algorithm>

#include "platform/dsound/sound_objects.h"

// {4A4E6FC1-C341-11D1-B73A-444553540000}
const GUID DSPROPSETID_EAX_ReverbProperties = {
    0x4A4E6FC1, 0xC341, 0x11D1, {0xB7, 0x3A, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {4A4E6FC0-C341-11D1-B73A-444553540000}
const GUID DSPROPSETID_EAXBUFFER_ReverbProperties = {
    0x4A4E6FC0, 0xC341, 0x11D1, {0xB7, 0x3A, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// In EAX 1.0 numbering.
const EFXEAXREVERBPROPERTIES kEnvironmentPresets[EAX_ENVIRONMENT_COUNT] = {
    EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,
    EFX_REVERB_PRESET_ROOM,       EFX_REVERB_PRESET_BATHROOM,
    EFX_REVERB_PRESET_LIVINGROOM, EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,
    EFX_REVERB_PRESET_CAVE,       EFX_REVERB_PRESET_ARENA,
    EFX_REVERB_PRESET_HANGAR,     EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR,
    EFX_REVERB_PRESET_ALLEY,      EFX_REVERB_PRESET_FOREST,
    EFX_REVERB_PRESET_CITY,       EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,
    EFX_REVERB_PRESET_PARKINGLOT, EFX_REVERB_PRESET_SEWERPIPE,
    EFX_REVERB_PRESET_UNDERWATER, EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
};

} // namespace

// Out-of-range environments fall back to the generic preset, as in ZdLoadEnvironmentReverb.
float ZdEnvironmentDecayTime(DWORD environment) {
    if (environment >= EAX_ENVIRONMENT_COUNT) environment = EAX_ENVIRONMENT_GENERIC;
    return kEnvironmentPresets[environment].flDecayTime;
}

// The preset table is indexed by EAX environment number, so its order must follow that numbering.
void ZdLoadEnvironmentReverb(const ZdEfxFunctions& efx, ALuint effect, DWORD environment,
                             float decayTime, float damping) {
    if (environment >= EAX_ENVIRONMENT_COUNT) environment = EAX_ENVIRONMENT_GENERIC;
    const EFXEAXREVERBPROPERTIES& p = kEnvironmentPresets[environment];
    // EAX 1.0 damping runs 0 (highs ring on) through 1 (the room's own) to 2 (highs die fast).
    float hfRatio = std::clamp(p.flDecayHFRatio * (2.0f - damping), AL_EAXREVERB_MIN_DECAY_HFRATIO,
                               AL_EAXREVERB_MAX_DECAY_HFRATIO);
    // The caller's decay time is kept within the EAX reverb's limits.
    decayTime = std::clamp(decayTime, AL_EAXREVERB_MIN_DECAY_TIME, AL_EAXREVERB_MAX_DECAY_TIME);
    // Clears any earlier error so the check below tells whether this effect accepts the EAX reverb
    // type.
    alGetError();
    efx.Effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    // When the EAX reverb type is accepted, every field of the preset is loaded and the function
    // returns.
    if (alGetError() == AL_NO_ERROR) {
        efx.Effectf(effect, AL_EAXREVERB_DENSITY, p.flDensity);
        efx.Effectf(effect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
        efx.Effectf(effect, AL_EAXREVERB_GAIN, p.flGain);
        efx.Effectf(effect, AL_EAXREVERB_GAINHF, p.flGainHF);
        efx.Effectf(effect, AL_EAXREVERB_GAINLF, p.flGainLF);
        efx.Effectf(effect, AL_EAXREVERB_DECAY_TIME, decayTime);
        efx.Effectf(effect, AL_EAXREVERB_DECAY_HFRATIO, hfRatio);
        efx.Effectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
        efx.Effectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
        efx.Effectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
        efx.Effectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
        efx.Effectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
        efx.Effectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
        efx.Effectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
        efx.Effectf(effect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
        efx.Effectf(effect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
        efx.Effectf(effect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
        efx.Effectf(effect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
        efx.Effectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
        efx.Effectf(effect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
        efx.Effectf(effect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
        efx.Effectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
        efx.Effecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
        return;
    }
    // Without the EAX reverb the standard one takes the preset's common part.
    efx.Effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    efx.Effectf(effect, AL_REVERB_DENSITY, p.flDensity);
    efx.Effectf(effect, AL_REVERB_DIFFUSION, p.flDiffusion);
    efx.Effectf(effect, AL_REVERB_GAIN, p.flGain);
    efx.Effectf(effect, AL_REVERB_GAINHF, p.flGainHF);
    // The standard reverb's upper limits are applied again on top of the EAX clamps.
    efx.Effectf(effect, AL_REVERB_DECAY_TIME, std::min(decayTime, AL_REVERB_MAX_DECAY_TIME));
    efx.Effectf(effect, AL_REVERB_DECAY_HFRATIO, std::min(hfRatio, AL_REVERB_MAX_DECAY_HFRATIO));
    efx.Effectf(effect, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    efx.Effectf(effect, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    efx.Effectf(effect, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    efx.Effectf(effect, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    efx.Effectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    efx.Effectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    efx.Effecti(effect, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
}
