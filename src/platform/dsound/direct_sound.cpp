// The sound object, the primary buffer and the 3D listener.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "platform/dsound/sound_objects.h"

// {279AFA83-4981-11CE-A521-0020AF0BE560}
const IID IID_IDirectSound = {
    0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// {279AFA85-4981-11CE-A521-0020AF0BE560}
const IID IID_IDirectSoundBuffer = {
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// {279AFA84-4981-11CE-A521-0020AF0BE560}
const IID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// {279AFA86-4981-11CE-A521-0020AF0BE560}
const IID IID_IDirectSound3DBuffer = {
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// {31EFAC30-515C-11D0-A9AA-00AA0061BE93}
const IID IID_IKsPropertySet = {
    0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

bool FiniteVector(float x, float y, float z) {
    return Finite(x) && Finite(y) && Finite(z);
}

void SetVector(D3DVECTOR& v, float x, float y, float z) {
    v.x = x;
    v.y = y;
    v.z = z;
}

DS3DLISTENER DefaultListener() {
    DS3DLISTENER l = {};
    l.dwSize = sizeof(DS3DLISTENER);
    l.vOrientFront.z = 1.0f;
    l.vOrientTop.y = 1.0f;
    l.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    l.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    l.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
    return l;
}

// Checks a format the way DirectSound does for secondary buffers.
bool ValidFormat(const WAVEFORMATEX& f) {
    if (f.nChannels < 1 || f.nChannels > 2) return false;
    if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
    if (f.wFormatTag == WAVE_FORMAT_PCM) {
        if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    } else if (f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        if (f.wBitsPerSample != 32 || !ZdAudioHasFloatFormats()) return false;
    } else {
        return false;
    }
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

ALenum AlFormatOf(const WAVEFORMATEX& f) {
    bool stereo = f.nChannels == 2;
    if (f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        return stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
    if (f.wBitsPerSample == 8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

} // namespace

// Any device other than a null pointer or a GUID equal to none reports no driver. Each successful
// ZdAcquireAudioOutput is paired with one ZdReleaseAudioOutput, either on the allocation failure
// below or in the sound object's destructor.
HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* sound, LPUNKNOWN outer) {
    if (!sound) return DSERR_INVALIDPARAM;
    *sound = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (device) {
        static const GUID none = {};
        if (!(*device == none)) return DSERR_NODRIVER;
    }
    if (!ZdAcquireAudioOutput()) return DSERR_NODRIVER;
    *sound = new (std::nothrow) DirectSoundObject();
    if (!*sound) {
        ZdReleaseAudioOutput();
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

// ---- the sound object

DirectSoundObject::DirectSoundObject() {
    appliedListener = DefaultListener();
    deferredListener = appliedListener;
    // The reverb slot and effect exist only when EFX is present and both were generated. Otherwise
    // both stay 0, so ApplyReverb returns early and buffers refuse IKsPropertySet.
    if (const ZdEfxFunctions* efx = ZdAudioEfx()) {
        // Clears any earlier error so the check below covers only these two generate calls.
        alGetError();
        efx->GenAuxiliaryEffectSlots(1, &reverbSlot);
        efx->GenEffects(1, &reverbEffect);
        // On failure both names are deleted and zeroed together, so later code can treat a nonzero
        // reverbSlot as meaning the reverb is usable.
        if (alGetError() != AL_NO_ERROR) {
            if (reverbSlot) efx->DeleteAuxiliaryEffectSlots(1, &reverbSlot);
            if (reverbEffect) efx->DeleteEffects(1, &reverbEffect);
            reverbSlot = reverbEffect = 0;
        }
    }
    // Pushes the default listener into OpenAL so the output starts from the same state that
    // appliedListener reports.
    ApplyListener();
}

DirectSoundObject::~DirectSoundObject() {
    if (const ZdEfxFunctions* efx = ZdAudioEfx()) {
        if (reverbSlot) {
            // Detaches the effect from the slot before the slot and the effect are deleted.
            efx->AuxiliaryEffectSloti(reverbSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
            efx->DeleteAuxiliaryEffectSlots(1, &reverbSlot);
        }
        if (reverbEffect) efx->DeleteEffects(1, &reverbEffect);
    }
    // Balances the ZdAcquireAudioOutput done in DirectSoundCreate.
    ZdReleaseAudioOutput();
}

HRESULT DirectSoundObject::QueryInterface(REFIID iid, void** object) {
    return QueryThis(iid, object, {&IID_IDirectSound});
}

HRESULT DirectSoundObject::SetCooperativeLevel(HWND window, DWORD level) {
    // Levels are ordered values, not bits, so the range check accepts exactly DSSCL_NORMAL through
    // DSSCL_WRITEPRIMARY. The stored level is read back by PrimaryBuffer::SetFormat.
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    level_ = level;
    return DS_OK;
}

HRESULT DirectSoundObject::CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer,
                                             LPUNKNOWN outer) {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // Accepts a dwSize that stops before guid3DAlgorithm, which is never read here.
    if (!desc || desc->dwSize < sizeof(DSBUFFERDESC) - sizeof(GUID)) return DSERR_INVALIDPARAM;
    if (outer) return DSERR_NOAGGREGATION;
    DWORD flags = desc->dwFlags;
    if ((flags & DSBCAPS_LOCHARDWARE) && (flags & DSBCAPS_LOCSOFTWARE)) return DSERR_INVALIDPARAM;
    // There is at most one primary buffer per sound object. A second request hands out the same
    // object with one more reference. primary_ is cleared by the PrimaryBuffer destructor, so a
    // request after the last release makes a new one.
    if (flags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        if (primary_) {
            primary_->AddRef();
            *buffer = primary_;
            return DS_OK;
        }
        PrimaryBuffer* made = new (std::nothrow) PrimaryBuffer(this, flags);
        if (!made) return DSERR_OUTOFMEMORY;
        primary_ = made;
        *buffer = made;
        return DS_OK;
    }
    // From here on the buffer is a secondary one, which needs a format and a size within
    // DSBSIZE_MIN..DSBSIZE_MAX.
    if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    const WAVEFORMATEX& format = *desc->lpwfxFormat;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    if (!ValidFormat(format)) return DSERR_BADFORMAT;
    // 3D sound is positioned mono: a stereo buffer cannot have 3D control.
    if ((flags & DSBCAPS_CTRL3D) && format.nChannels != 1) return DSERR_INVALIDPARAM;

    auto data = std::make_shared<SoundData>();
    try {
        // Fills the buffer with silence: 8-bit PCM is unsigned with its midpoint at 0x80, while
        // 16-bit and float silence is 0.
        data->bytes.assign(desc->dwBufferBytes, format.wBitsPerSample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    data->format = format;
    // Only the base WAVEFORMATEX is copied, so any extra bytes the caller's cbSize announced are
    // dropped and the count is zeroed to match.
    data->format.cbSize = 0;
    data->alFormat = AlFormatOf(format);
    SecondaryBuffer* made = new (std::nothrow) SecondaryBuffer(this, flags, data);
    if (!made) return DSERR_OUTOFMEMORY;
    // A buffer that failed its own setup is dropped through Release rather than delete, so its
    // destructor unregisters it and releases the sound object.
    if (!made->Valid()) {
        made->Release();
        return DSERR_OUTOFMEMORY;
    }
    *buffer = made;
    return DS_OK;
}

HRESULT DirectSoundObject::DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                                IDirectSoundBuffer** duplicate) {
    if (!duplicate) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    if (!original) return DSERR_INVALIDPARAM;
    // Only secondary buffers of this layer can be duplicated; the primary buffer cannot.
    auto* source = dynamic_cast<SecondaryBuffer*>(original);
    if (!source) return DSERR_INVALIDCALL;
    // The duplicate shares the same SoundData, so writes through Lock on either buffer reach both.
    // Its 3D parameters start from the constructor's defaults rather than the source's.
    SecondaryBuffer* made =
        new (std::nothrow) SecondaryBuffer(this, source->Flags(), source->Data());
    if (!made) return DSERR_OUTOFMEMORY;
    if (!made->Valid()) {
        made->Release();
        return DSERR_OUTOFMEMORY;
    }
    // GetVolume fails without DSBCAPS_CTRLVOLUME and leaves volume at 0, so the copy is made only
    // when that flag is set.
    LONG volume = 0;
    source->GetVolume(&volume);
    if (source->Flags() & DSBCAPS_CTRLVOLUME) made->SetVolume(volume);
    *duplicate = made;
    return DS_OK;
}

void DirectSoundObject::AddBuffer(SecondaryBuffer* buffer) {
    // Called from the SecondaryBuffer constructor. The list holds non-owning pointers that
    // ApplyListener and CommitDeferred walk.
    buffers_.push_back(buffer);
}

void DirectSoundObject::RemoveBuffer(SecondaryBuffer* buffer) {
    // Called from the SecondaryBuffer destructor; it removes every occurrence of the pointer.
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

void DirectSoundObject::ApplyListener() {
    // Always pushes appliedListener, never the deferred block.
    const DS3DLISTENER& l = appliedListener;
    ALfloat position[3], velocity[3], orientation[6];
    ZdToOpenAL(l.vPosition, position);
    ZdToOpenAL(l.vVelocity, velocity);
    // OpenAL's orientation is six floats, the front vector followed by the up vector.
    ZdToOpenAL(l.vOrientFront, orientation);
    ZdToOpenAL(l.vOrientTop, orientation + 3);
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_VELOCITY, velocity);
    alListenerfv(AL_ORIENTATION, orientation);
    // The distance factor is metres per unit: it scales the speed of sound for Doppler.
    double speed = 343.3 / double(l.flDistanceFactor);
    // The clamp is done in double because the smallest allowed factor, about 1.18e-38, gives a
    // speed near 2.9e40, which no float can hold.
    alSpeedOfSound(ALfloat(std::min(speed, double(FLT_MAX))));
    alDopplerFactor(l.flDopplerFactor);
    // The rolloff factor is not a listener property in OpenAL. Each 3D buffer's Apply3D copies it
    // into its source, so every listener change is pushed to them too.
    for (SecondaryBuffer* buffer : buffers_)
        if (buffer->Flags() & DSBCAPS_CTRL3D) buffer->Apply3D();
}

void DirectSoundObject::CommitDeferred() {
    // Batches every change up to alProcessUpdatesSOFT so the listener and all buffers change
    // together.
    alDeferUpdatesSOFT();
    // The listener is applied first, so the Apply3D calls below read the new rolloff factor.
    if (listenerDirty) {
        appliedListener = deferredListener;
        listenerDirty = false;
        ApplyListener();
    }
    // Only buffers with pending deferred changes are copied and reapplied.
    for (SecondaryBuffer* buffer : buffers_) {
        if (!buffer->deferredDirty) continue;
        buffer->applied3D = buffer->deferred3D;
        buffer->deferredDirty = false;
        buffer->Apply3D();
    }
    alProcessUpdatesSOFT();
}

void DirectSoundObject::ApplyReverb() {
    const ZdEfxFunctions* efx = ZdAudioEfx();
    if (!efx || !reverbSlot) return;
    // Out-of-range environments fall back to the generic preset inside ZdLoadEnvironmentReverb.
    ZdLoadEnvironmentReverb(*efx, reverbEffect, reverb.environment, reverb.fDecayTime_sec,
                            reverb.fDamping);
    // Reattaches the effect after loading it, because an EFX slot takes the effect's parameters
    // when the effect is attached.
    efx->AuxiliaryEffectSloti(reverbSlot, AL_EFFECTSLOT_EFFECT, ALint(reverbEffect));
    efx->AuxiliaryEffectSlotf(reverbSlot, AL_EFFECTSLOT_GAIN, reverb.fVolume);
    reverbOn = true;
}

// ---- the primary buffer

PrimaryBuffer::PrimaryBuffer(DirectSoundObject* sound, DWORD flags) : sound_(sound), flags_(flags) {
    // The primary buffer keeps the sound object alive for as long as it exists.
    sound_->AddRef();
}

PrimaryBuffer::~PrimaryBuffer() {
    // Clears the sound object's cached pointer before releasing it, so CreateSoundBuffer never
    // hands out a destroyed primary.
    sound_->primary_ = nullptr;
    sound_->Release();
}

HRESULT PrimaryBuffer::QueryInterface(REFIID iid, void** object) {
    // The listener is embedded in the primary buffer and offered only with DSBCAPS_CTRL3D. Its
    // reference is counted on the primary buffer.
    if (object && iid == IID_IDirectSound3DListener && (flags_ & DSBCAPS_CTRL3D)) {
        *object = static_cast<IDirectSound3DListener*>(&listener_);
        AddRef();
        return S_OK;
    }
    return QueryThis(iid, object, {&IID_IDirectSoundBuffer});
}

HRESULT PrimaryBuffer::GetStatus(LPDWORD status) {
    if (!status) return DSERR_INVALIDPARAM;
    *status = playing_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetVolume(LPLONG volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    // Without DSBCAPS_CTRLVOLUME the stored volume is not reported.
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = volume_;
    return DS_OK;
}

HRESULT PrimaryBuffer::Lock(DWORD, DWORD, LPVOID* part1, LPDWORD bytes1, LPVOID* part2,
                            LPDWORD bytes2, DWORD) {
    // Every output the caller passed is cleared before failing, so no pointer is left unset.
    if (part1) *part1 = nullptr;
    if (bytes1) *bytes1 = 0;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    // The mix is written by the output itself; nobody writes the primary buffer here.
    return DSERR_PRIOLEVELNEEDED;
}

HRESULT PrimaryBuffer::Play(DWORD, DWORD, DWORD flags) {
    // A primary buffer plays only looping; no sound is produced here, only the flag that GetStatus
    // reports.
    if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
    playing_ = true;
    return DS_OK;
}

HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX format) {
    if (!format) return DSERR_INVALIDPARAM;
    // Needs DSSCL_PRIORITY or a higher level from SetCooperativeLevel.
    if (sound_->CooperativeLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    // Same checks as ValidFormat, but PCM only, with no float format.
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels < 1 || format->nChannels > 2 ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
        format->nSamplesPerSec < DSBFREQUENCY_MIN || format->nSamplesPerSec > DSBFREQUENCY_MAX ||
        format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8)
        return DSERR_BADFORMAT;
    // The output mixes at its own rate; the format is kept for whoever asks.
    sound_->primaryFormat = *format;
    // Only the base structure was copied, so its extra-byte count is zeroed.
    sound_->primaryFormat.cbSize = 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::SetVolume(LONG volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    // DirectSound volume is in hundredths of a decibel, so the accepted range is -100 dB through 0
    // dB.
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume_ = volume;
    // The primary's volume becomes the listener gain, which scales every source at once.
    alListenerf(AL_GAIN, ZdGainFromHundredthsDb(volume));
    return DS_OK;
}

HRESULT PrimaryBuffer::Stop() {
    playing_ = false;
    return DS_OK;
}

HRESULT PrimaryBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD) {
    // Lock never hands out memory, so there is never anything to unlock.
    return DSERR_INVALIDCALL;
}

HRESULT PrimaryBuffer::Restore() {
    return DS_OK;
}

// ---- the listener (part of the primary buffer)

HRESULT ListenerObject::QueryInterface(REFIID iid, void** object) {
    // Asks the owning primary buffer, so querying the listener for IDirectSoundBuffer returns the
    // primary.
    return owner_->QueryInterface(iid, object);
}

ULONG ListenerObject::AddRef() {
    // The listener has no count of its own; it lives and dies with the primary buffer.
    return owner_->AddRef();
}

ULONG ListenerObject::Release() {
    return owner_->Release();
}

namespace {

// Writes one change into the deferred block, and into the applied one at once unless deferred.
template <typename Change>
HRESULT ChangeListener(DirectSoundObject* sound, DWORD apply, Change change) {
    // Every change goes into the deferred block, which therefore always holds all pending and
    // applied changes. An immediate change is also written into the applied block and pushed at
    // once. For example, SetPosition deferred followed by SetDopplerFactor immediate applies only
    // the new Doppler factor, and the position waits for CommitDeferred.
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    change(sound->deferredListener);
    if (apply == DS3D_DEFERRED) {
        sound->listenerDirty = true;
        return DS_OK;
    }
    change(sound->appliedListener);
    sound->ApplyListener();
    return DS_OK;
}

} // namespace

HRESULT ListenerObject::GetAllParameters(LPDS3DLISTENER listener) {
    // Reports the applied values, so deferred changes are not visible until they are committed.
    if (!listener || listener->dwSize < sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    *listener = owner_->Sound()->appliedListener;
    return DS_OK;
}

HRESULT ListenerObject::SetAllParameters(LPCDS3DLISTENER listener, DWORD apply) {
    if (!listener || listener->dwSize < sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    const DS3DLISTENER& l = *listener;
    // Each range test is written as !(a >= min && a <= max), so NaN fails it as well.
    if (!FiniteVector(l.vPosition.x, l.vPosition.y, l.vPosition.z) ||
        !FiniteVector(l.vVelocity.x, l.vVelocity.y, l.vVelocity.z) ||
        !FiniteVector(l.vOrientFront.x, l.vOrientFront.y, l.vOrientFront.z) ||
        !FiniteVector(l.vOrientTop.x, l.vOrientTop.y, l.vOrientTop.z) ||
        !(l.flDistanceFactor >= DS3D_MINDISTANCEFACTOR &&
          l.flDistanceFactor <= DS3D_MAXDISTANCEFACTOR) ||
        !(l.flRolloffFactor >= DS3D_MINROLLOFFFACTOR &&
          l.flRolloffFactor <= DS3D_MAXROLLOFFFACTOR) ||
        !(l.flDopplerFactor >= DS3D_MINDOPPLERFACTOR && l.flDopplerFactor <= DS3D_MAXDOPPLERFACTOR))
        return DSERR_INVALIDPARAM;
    return ChangeListener(owner_->Sound(), apply, [&](DS3DLISTENER& target) {
        target = l;
        // The stored block gets the exact size even when the caller's dwSize was larger.
        target.dwSize = sizeof(DS3DLISTENER);
    });
}

HRESULT ListenerObject::SetDistanceFactor(D3DVALUE factor, DWORD apply) {
    if (!(factor >= DS3D_MINDISTANCEFACTOR && factor <= DS3D_MAXDISTANCEFACTOR))
        return DSERR_INVALIDPARAM;
    return ChangeListener(owner_->Sound(), apply,
                          [&](DS3DLISTENER& target) { target.flDistanceFactor = factor; });
}

HRESULT ListenerObject::SetDopplerFactor(D3DVALUE factor, DWORD apply) {
    if (!(factor >= DS3D_MINDOPPLERFACTOR && factor <= DS3D_MAXDOPPLERFACTOR))
        return DSERR_INVALIDPARAM;
    return ChangeListener(owner_->Sound(), apply,
                          [&](DS3DLISTENER& target) { target.flDopplerFactor = factor; });
}

HRESULT ListenerObject::SetRolloffFactor(D3DVALUE factor, DWORD apply) {
    if (!(factor >= DS3D_MINROLLOFFFACTOR && factor <= DS3D_MAXROLLOFFFACTOR))
        return DSERR_INVALIDPARAM;
    return ChangeListener(owner_->Sound(), apply,
                          [&](DS3DLISTENER& target) { target.flRolloffFactor = factor; });
}

HRESULT ListenerObject::SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ,
                                       D3DVALUE topX, D3DVALUE topY, D3DVALUE topZ, DWORD apply) {
    // Only finiteness is checked; the two vectors are stored as given.
    if (!FiniteVector(frontX, frontY, frontZ) || !FiniteVector(topX, topY, topZ))
        return DSERR_INVALIDPARAM;
    return ChangeListener(owner_->Sound(), apply, [&](DS3DLISTENER& target) {
        SetVector(target.vOrientFront, frontX, frontY, frontZ);
        SetVector(target.vOrientTop, topX, topY, topZ);
    });
}

HRESULT ListenerObject::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!FiniteVector(x, y, z)) return DSERR_INVALIDPARAM;
    return ChangeListener(owner_->Sound(), apply,
                          [&](DS3DLISTENER& target) { SetVector(target.vPosition, x, y, z); });
}

HRESULT ListenerObject::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!FiniteVector(x, y, z)) return DSERR_INVALIDPARAM;
    return ChangeListener(owner_->Sound(), apply,
                          [&](DS3DLISTENER& target) { SetVector(target.vVelocity, x, y, z); });
}

HRESULT ListenerObject::CommitDeferredSettings() {
    // Commits the listener and every 3D buffer of the sound object, not only the listener. It
    // always succeeds.
    owner_->Sound()->CommitDeferred();
    return DS_OK;
}
