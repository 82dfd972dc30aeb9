// Secondary sound buffers: one OpenAL source each over sample data shared with duplicates, and
// their 3D and property-set interfaces.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsound/sound_objects.h"

// ---- shared sample data

SoundData::~SoundData() {
    // Runs when the last buffer sharing this data lets go of it. It deletes the current upload and
    // every retired one.
    if (alBuffer) alDeleteBuffers(1, &alBuffer);
    for (ALuint buffer : retired) alDeleteBuffers(1, &buffer);
}

void SoundData::DeleteRetired() {
    // A buffer still attached to some source fails to delete and is kept for a later try. The
    // index advances only when nothing was erased.
    for (size_t i = 0; i < retired.size();) {
        alGetError();
        alDeleteBuffers(1, &retired[i]);
        if (alGetError() == AL_NO_ERROR)
            retired.erase(retired.begin() + long(i));
        else
            ++i;
    }
}

void SoundData::Upload() {
    // Uploads again only after Unlock marked the bytes stale, or when no upload exists yet.
    if (!stale && alBuffer) return;
    // A buffer attached to a source cannot take new data; the source keeps the old upload
    // until it is next started.
    if (alBuffer) retired.push_back(alBuffer);
    // The retired name now belongs to the retired list.
    alBuffer = 0;
    DeleteRetired();
    alGenBuffers(1, &alBuffer);
    // OpenAL needs whole sample frames. For example, 1023 bytes with 4-byte blocks uploads 1020
    // bytes, and the trailing 3 are never played.
    size_t whole = bytes.size() - bytes.size() % format.nBlockAlign;
    alBufferData(alBuffer, alFormat, bytes.data(), ALsizei(whole), ALsizei(format.nSamplesPerSec));
    stale = false;
}

// ---- the buffer

SecondaryBuffer::SecondaryBuffer(DirectSoundObject* sound, DWORD flags,
                                 std::shared_ptr<SoundData> data)
    : sound_(sound), flags_(flags), data_(std::move(data)) {
    // The buffer holds a reference on the sound object and registers itself, so listener changes
    // and commits reach its source.
    sound_->AddRef();
    sound_->AddBuffer(this);
    // Clears any earlier error so a failed source creation is seen here. source_ is then left at
    // 0.
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) source_ = 0;
    DS3DBUFFER& p = applied3D;
    p.dwSize = sizeof(DS3DBUFFER);
    // Both cone angles at 360 mean no cone, and deferred3D starts equal to the applied block.
    p.dwInsideConeAngle = DS3D_MAXCONEANGLE;
    p.dwOutsideConeAngle = DS3D_MAXCONEANGLE;
    p.vConeOrientation.z = 1.0f;
    p.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    p.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    p.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    p.dwMode = DS3DMODE_NORMAL;
    deferred3D = p;
    // Without a source, no OpenAL call is made during setup.
    if (!source_) return;
    if (flags_ & DSBCAPS_CTRL3D) {
        Apply3D();
        ApplyReverbSend();
    } else {
        // Without 3D control a buffer plays as it is, at the listener.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        // A rolloff of 0 with a relative source at the origin keeps the sound unaffected by
        // distance and by listener movement.
        alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

SecondaryBuffer::~SecondaryBuffer() {
    if (source_) {
        // The source is stopped and its buffer detached first, so DeleteRetired below can free an
        // upload that only this source held.
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
    }
    if (sendFilter_) {
        if (const ZdEfxFunctions* efx = ZdAudioEfx()) efx->DeleteFilters(1, &sendFilter_);
    }
    data_->DeleteRetired();
    // May destroy the shared data if this was its last holder.
    data_.reset();
    // Unregisters from the sound object before releasing it, because the release may destroy it.
    sound_->RemoveBuffer(this);
    sound_->Release();
}

HRESULT SecondaryBuffer::QueryInterface(REFIID iid, void** object) {
    // Every interface handed out here is counted on this buffer.
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer) {
        *object = static_cast<IDirectSoundBuffer*>(this);
    } else if (iid == IID_IDirectSound3DBuffer && (flags_ & DSBCAPS_CTRL3D)) {
        *object = static_cast<IDirectSound3DBuffer*>(&buffer3D_);
    } else if (iid == IID_IKsPropertySet && (flags_ & DSBCAPS_CTRL3D) && sound_->reverbSlot) {
        *object = static_cast<IKsPropertySet*>(&properties_);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT SecondaryBuffer::GetStatus(LPDWORD status) {
    if (!status) return DSERR_INVALIDPARAM;
    // If the query fails, state keeps AL_STOPPED. A paused source also reports 0.
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    *status = 0;
    if (state == AL_PLAYING) {
        ALint looping = AL_FALSE;
        alGetSourcei(source_, AL_LOOPING, &looping);
        *status = DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0);
    }
    return DS_OK;
}

HRESULT SecondaryBuffer::GetVolume(LPLONG volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = volume_;
    return DS_OK;
}

HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1,
                              LPVOID* part2, LPDWORD bytes2, DWORD flags) {
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    *part1 = nullptr;
    *bytes1 = 0;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    // For example, with size 1000, offset 800 and bytes 400, part1 is 200 bytes at 800 and part2
    // is the remaining 200 bytes at the start.
    DWORD size = DWORD(data_->bytes.size());
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    // Nothing is written behind the cursor here, so the write cursor is the start.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = 0;
    // A lock is never larger than the buffer, so the wrapped part never reaches the start of
    // part1.
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // Only one lock can be open at a time.
    if (locked_) return DSERR_INVALIDCALL;
    uint8_t* base = data_->bytes.data();
    DWORD first = std::min(bytes, size - offset);
    DWORD wrapped = bytes - first;
    // When the region wraps, the caller must also have passed part2 and bytes2.
    if (wrapped && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
    *part1 = base + offset;
    *bytes1 = first;
    if (wrapped) {
        *part2 = base;
        *bytes2 = wrapped;
    }
    locked_ = true;
    return DS_OK;
}

HRESULT SecondaryBuffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) {
    if (!locked_) return DSERR_INVALIDCALL;
    uint8_t* base = data_->bytes.data();
    uint8_t* end = base + data_->bytes.size();
    auto inside = [&](LPVOID p, DWORD n) {
        auto* b = static_cast<uint8_t*>(p);
        // A null part is accepted; otherwise the part must lie inside the sample bytes.
        return !p || (b >= base && n <= size_t(end - b));
    };
    if (!inside(part1, bytes1) || !inside(part2, bytes2)) return DSERR_INVALIDPARAM;
    locked_ = false;
    // Only marks the data. The new bytes are uploaded the next time a buffer sharing it starts, so
    // a source that is already playing keeps the old sound.
    data_->stale = true;
    return DS_OK;
}

HRESULT SecondaryBuffer::Play(DWORD, DWORD priority, DWORD flags) {
    // Only priority 0 is accepted.
    if (priority != 0) return DSERR_INVALIDPARAM;
    // Looping is set even on a source that is already playing, so a second Play can switch looping
    // on or off.
    alSourcei(source_, AL_LOOPING, (flags & DSBPLAY_LOOPING) ? AL_TRUE : AL_FALSE);
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // A source that is already playing is neither re-uploaded nor restarted.
    if (state == AL_PLAYING) return DS_OK;
    data_->Upload();
    // A new upload is attached only after stopping the source, which means a paused source starts
    // again from the beginning. The old upload is then free for DeleteRetired.
    if (attached_ != data_->alBuffer) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, ALint(data_->alBuffer));
        attached_ = data_->alBuffer;
        data_->DeleteRetired();
    }
    // A paused source resumes from where it stopped.
    alSourcePlay(source_);
    return DS_OK;
}

HRESULT SecondaryBuffer::SetFormat(LPCWAVEFORMATEX) {
    // Only the primary buffer's format can be changed.
    return DSERR_INVALIDCALL;
}

HRESULT SecondaryBuffer::SetVolume(LONG volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume_ = volume;
    alSourcef(source_, AL_GAIN, ZdGainFromHundredthsDb(volume));
    return DS_OK;
}

HRESULT SecondaryBuffer::Stop() {
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // A stopped buffer keeps its place and goes on from there when played again.
    if (state == AL_PLAYING) alSourcePause(source_);
    return DS_OK;
}

HRESULT SecondaryBuffer::Restore() {
    // The buffer's memory is never taken away here.
    return DS_OK;
}

void SecondaryBuffer::Apply3D() {
    const DS3DBUFFER& p = applied3D;
    // The rolloff factor comes from the applied listener, which is why ApplyListener reapplies
    // every 3D buffer.
    float rolloff = sound_->appliedListener.flRolloffFactor;
    ALfloat position[3], velocity[3], direction[3];
    ZdToOpenAL(p.vPosition, position);
    ZdToOpenAL(p.vVelocity, velocity);
    // DS3DMODE_DISABLE plays the sound at the listener, with no distance or Doppler effect.
    if (p.dwMode == DS3DMODE_DISABLE) {
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source_, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    } else {
        // Head-relative positions are taken from the listener rather than from the world.
        alSourcei(source_, AL_SOURCE_RELATIVE,
                  p.dwMode == DS3DMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
        alSourcefv(source_, AL_POSITION, position);
        alSourcefv(source_, AL_VELOCITY, velocity);
        alSourcef(source_, AL_ROLLOFF_FACTOR, rolloff);
    }
    // The minimum distance is OpenAL's reference distance, where attenuation starts.
    alSourcef(source_, AL_REFERENCE_DISTANCE, p.flMinDistance);
    alSourcef(source_, AL_MAX_DISTANCE, p.flMaxDistance);
    // A cone only matters when outside it the sound is quieter.
    float outside = ZdGainFromHundredthsDb(p.lConeOutsideVolume);
    // With the default outside volume of DSBVOLUME_MAX, or with an outside angle of 360, no cone
    // is set.
    bool cone = outside < 1.0f && p.dwOutsideConeAngle < DS3D_MAXCONEANGLE;
    if (cone) {
        ZdToOpenAL(p.vConeOrientation, direction);
        alSourcefv(source_, AL_DIRECTION, direction);
        alSourcef(source_, AL_CONE_INNER_ANGLE, float(p.dwInsideConeAngle));
        alSourcef(source_, AL_CONE_OUTER_ANGLE, float(p.dwOutsideConeAngle));
        alSourcef(source_, AL_CONE_OUTER_GAIN, outside);
    } else {
        // A zero direction makes an OpenAL source sound the same in every direction.
        alSource3f(source_, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    }
}

void SecondaryBuffer::ApplyReverbSend() {
    const ZdEfxFunctions* efx = ZdAudioEfx();
    if (!efx || !sound_->reverbSlot) return;
    ALuint filter = AL_FILTER_NULL;
    // A mix of 0..1 is applied as a low-pass filter with GAINHF 1, which acts as a plain gain on
    // the send. A negative mix, which Set lets through only as EAX_REVERBMIX_USEDISTANCE, sends
    // with no filter.
    if (reverbMix >= 0.0f) {
        // The filter is generated once and reused on later calls.
        if (!sendFilter_) efx->GenFilters(1, &sendFilter_);
        efx->Filteri(sendFilter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        efx->Filterf(sendFilter_, AL_LOWPASS_GAIN, std::min(reverbMix, 1.0f));
        efx->Filterf(sendFilter_, AL_LOWPASS_GAINHF, 1.0f);
        filter = sendFilter_;
    }
    // Send 0 goes to the sound object's single reverb slot.
    alSource3i(source_, AL_AUXILIARY_SEND_FILTER, ALint(sound_->reverbSlot), 0, ALint(filter));
}

// ---- the 3D interface (part of the buffer)

HRESULT Sound3DBufferObject::QueryInterface(REFIID iid, void** object) {
    // Asks the owning buffer, so this interface can reach every interface the buffer offers.
    return owner_->QueryInterface(iid, object);
}

ULONG Sound3DBufferObject::AddRef() {
    return owner_->AddRef();
}

ULONG Sound3DBufferObject::Release() {
    return owner_->Release();
}

namespace {

// Same rule as the listener's: the deferred block always receives the change, and an immediate
// change also updates the applied block and pushes it to this buffer's source. Deferred changes
// wait for the listener's CommitDeferredSettings.
template <typename Change>
HRESULT ChangeBuffer(SecondaryBuffer* buffer, DWORD apply, Change change) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    change(buffer->deferred3D);
    if (apply == DS3D_DEFERRED) {
        buffer->deferredDirty = true;
        return DS_OK;
    }
    change(buffer->applied3D);
    buffer->Apply3D();
    return DS_OK;
}

bool FiniteVector(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// A distance must be finite and greater than 0. The minimum is not checked against the maximum.
bool ValidDistance(float d) {
    return std::isfinite(d) && d > 0.0f;
}

} // namespace

HRESULT Sound3DBufferObject::GetAllParameters(LPDS3DBUFFER buffer) {
    // Reports the applied block; deferred changes are not visible until committed.
    if (!buffer || buffer->dwSize < sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    *buffer = owner_->applied3D;
    return DS_OK;
}

HRESULT Sound3DBufferObject::SetAllParameters(LPCDS3DBUFFER buffer, DWORD apply) {
    if (!buffer || buffer->dwSize < sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    const DS3DBUFFER& b = *buffer;
    if (!FiniteVector(b.vPosition.x, b.vPosition.y, b.vPosition.z) ||
        !FiniteVector(b.vVelocity.x, b.vVelocity.y, b.vVelocity.z) ||
        !FiniteVector(b.vConeOrientation.x, b.vConeOrientation.y, b.vConeOrientation.z) ||
        b.dwInsideConeAngle > DS3D_MAXCONEANGLE || b.dwOutsideConeAngle > DS3D_MAXCONEANGLE ||
        b.lConeOutsideVolume < DSBVOLUME_MIN || b.lConeOutsideVolume > DSBVOLUME_MAX ||
        !ValidDistance(b.flMinDistance) || !ValidDistance(b.flMaxDistance) ||
        b.dwMode > DS3DMODE_DISABLE)
        return DSERR_INVALIDPARAM;
    return ChangeBuffer(owner_, apply, [&](DS3DBUFFER& target) {
        target = b;
        // The stored block always has the exact size, whatever dwSize the caller passed.
        target.dwSize = sizeof(DS3DBUFFER);
    });
}

HRESULT Sound3DBufferObject::SetMode(DWORD mode, DWORD apply) {
    // Modes are the values 0..2.
    if (mode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
    return ChangeBuffer(owner_, apply, [&](DS3DBUFFER& target) { target.dwMode = mode; });
}

HRESULT Sound3DBufferObject::SetMinDistance(D3DVALUE distance, DWORD apply) {
    if (!ValidDistance(distance)) return DSERR_INVALIDPARAM;
    return ChangeBuffer(owner_, apply,
                        [&](DS3DBUFFER& target) { target.flMinDistance = distance; });
}

HRESULT Sound3DBufferObject::SetMaxDistance(D3DVALUE distance, DWORD apply) {
    if (!ValidDistance(distance)) return DSERR_INVALIDPARAM;
    return ChangeBuffer(owner_, apply,
                        [&](DS3DBUFFER& target) { target.flMaxDistance = distance; });
}

HRESULT Sound3DBufferObject::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!FiniteVector(x, y, z)) return DSERR_INVALIDPARAM;
    return ChangeBuffer(owner_, apply, [&](DS3DBUFFER& target) {
        target.vPosition.x = x;
        target.vPosition.y = y;
        target.vPosition.z = z;
    });
}

HRESULT Sound3DBufferObject::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!FiniteVector(x, y, z)) return DSERR_INVALIDPARAM;
    return ChangeBuffer(owner_, apply, [&](DS3DBUFFER& target) {
        target.vVelocity.x = x;
        target.vVelocity.y = y;
        target.vVelocity.z = z;
    });
}

// ---- the EAX 1.0 property sets (part of the buffer)

HRESULT SoundPropertySet::QueryInterface(REFIID iid, void** object) {
    return owner_->QueryInterface(iid, object);
}

ULONG SoundPropertySet::AddRef() {
    return owner_->AddRef();
}

ULONG SoundPropertySet::Release() {
    return owner_->Release();
}

HRESULT SoundPropertySet::QuerySupport(REFGUID set, ULONG id, ULONG* support) {
    if (!support) return E_POINTER;
    *support = 0;
    // Within each set, every id up to the last one named is supported for both get and set.
    if (set == DSPROPSETID_EAX_ReverbProperties) {
        if (id > DSPROPERTY_EAX_DAMPING) return E_NOTIMPL;
    } else if (set == DSPROPSETID_EAXBUFFER_ReverbProperties) {
        if (id > DSPROPERTY_EAXBUFFER_REVERBMIX) return E_NOTIMPL;
    } else {
        return E_NOTIMPL;
    }
    *support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    return S_OK;
}

namespace {

// Copies a property value out when the caller's room is large enough.
template <typename T>
HRESULT GiveProperty(const T& value, LPVOID data, ULONG dataLength, ULONG* bytesReturned) {
    // bytesReturned is cleared first, so a failure always reports 0 bytes.
    if (bytesReturned) *bytesReturned = 0;
    if (!data || dataLength < sizeof(T)) return E_INVALIDARG;
    memcpy(data, &value, sizeof(T));
    if (bytesReturned) *bytesReturned = sizeof(T);
    return S_OK;
}

template <typename T> bool TakeProperty(T& value, LPVOID data, ULONG dataLength) {
    // Only sizeof(T) bytes are read; a longer buffer is accepted.
    if (!data || dataLength < sizeof(T)) return false;
    memcpy(&value, data, sizeof(T));
    return true;
}

bool InRange(float v, float low, float high) {
    // NaN fails both comparisons and is rejected.
    return v >= low && v <= high;
}

} // namespace

HRESULT SoundPropertySet::Get(REFGUID set, ULONG id, LPVOID, ULONG, LPVOID data, ULONG dataLength,
                              ULONG* bytesReturned) {
    DirectSoundObject* sound = owner_->Sound();
    // The listener set reads the reverb shared by the whole sound object, while the buffer set
    // reads this buffer's own mix.
    const EAX_REVERBPROPERTIES& reverb = sound->reverb;
    if (set == DSPROPSETID_EAX_ReverbProperties) {
        switch (id) {
        case DSPROPERTY_EAX_ALL:
            return GiveProperty(reverb, data, dataLength, bytesReturned);
        case DSPROPERTY_EAX_ENVIRONMENT:
            return GiveProperty(reverb.environment, data, dataLength, bytesReturned);
        case DSPROPERTY_EAX_VOLUME:
            return GiveProperty(reverb.fVolume, data, dataLength, bytesReturned);
        case DSPROPERTY_EAX_DECAYTIME:
            return GiveProperty(reverb.fDecayTime_sec, data, dataLength, bytesReturned);
        case DSPROPERTY_EAX_DAMPING:
            return GiveProperty(reverb.fDamping, data, dataLength, bytesReturned);
        default:
            return E_NOTIMPL;
        }
    }
    if (set == DSPROPSETID_EAXBUFFER_ReverbProperties) {
        // Any id up to DSPROPERTY_EAXBUFFER_REVERBMIX reads the mix.
        if (id > DSPROPERTY_EAXBUFFER_REVERBMIX) return E_NOTIMPL;
        return GiveProperty(owner_->reverbMix, data, dataLength, bytesReturned);
    }
    return E_NOTIMPL;
}

HRESULT SoundPropertySet::Set(REFGUID set, ULONG id, LPVOID, ULONG, LPVOID data, ULONG dataLength) {
    DirectSoundObject* sound = owner_->Sound();
    // Works on a copy, so a rejected value leaves the shared reverb unchanged.
    EAX_REVERBPROPERTIES reverb = sound->reverb;
    if (set == DSPROPSETID_EAX_ReverbProperties) {
        switch (id) {
        case DSPROPERTY_EAX_ALL:
            if (!TakeProperty(reverb, data, dataLength)) return E_INVALIDARG;
            break;
        case DSPROPERTY_EAX_ENVIRONMENT:
            if (!TakeProperty(reverb.environment, data, dataLength)) return E_INVALIDARG;
            // A new environment brings its own decay and damping.
            reverb.fDecayTime_sec = ZdEnvironmentDecayTime(reverb.environment);
            reverb.fDamping = 1.0f;
            break;
        case DSPROPERTY_EAX_VOLUME:
            if (!TakeProperty(reverb.fVolume, data, dataLength)) return E_INVALIDARG;
            break;
        case DSPROPERTY_EAX_DECAYTIME:
            if (!TakeProperty(reverb.fDecayTime_sec, data, dataLength)) return E_INVALIDARG;
            break;
        case DSPROPERTY_EAX_DAMPING:
            if (!TakeProperty(reverb.fDamping, data, dataLength)) return E_INVALIDARG;
            break;
        default:
            return E_NOTIMPL;
        }
        // The whole resulting block is checked, including one set all at once through
        // DSPROPERTY_EAX_ALL.
        if (reverb.environment >= EAX_ENVIRONMENT_COUNT || !InRange(reverb.fVolume, 0.0f, 1.0f) ||
            !InRange(reverb.fDecayTime_sec, 0.1f, 20.0f) || !InRange(reverb.fDamping, 0.0f, 2.0f))
            return E_INVALIDARG;
        sound->reverb = reverb;
        // The new reverb is loaded into the shared slot at once, so it is heard on every buffer
        // that sends to it.
        sound->ApplyReverb();
        return S_OK;
    }
    if (set == DSPROPSETID_EAXBUFFER_ReverbProperties) {
        if (id > DSPROPERTY_EAXBUFFER_REVERBMIX) return E_NOTIMPL;
        float mix = 0.0f;
        if (!TakeProperty(mix, data, dataLength)) return E_INVALIDARG;
        // Besides 0..1, only EAX_REVERBMIX_USEDISTANCE is accepted as a mix.
        if (mix != EAX_REVERBMIX_USEDISTANCE && !InRange(mix, 0.0f, 1.0f)) return E_INVALIDARG;
        owner_->reverbMix = mix;
        owner_->ApplyReverbSend();
        return S_OK;
    }
    return E_NOTIMPL;
}
