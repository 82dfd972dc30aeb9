// The objects behind the DirectSound-style interfaces: the sound object with its listener and
// reverb slot, the primary buffer, and secondary buffers that share their sample data with
// their duplicates. Each secondary buffer is one OpenAL source.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dsound/audio_output.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/eax.h"
#include "platform/win32/com_object.h"

class DirectSoundObject;
class SecondaryBuffer;
class PrimaryBuffer;

// Sample bytes of a buffer and of every duplicate made from it.
struct SoundData {
    std::vector<uint8_t> bytes;
    WAVEFORMATEX format = {};
    ALenum alFormat = 0;
    ALuint alBuffer = 0;         // holds the bytes as of the last upload
    bool stale = true;           // bytes changed since the upload
    std::vector<ALuint> retired; // earlier uploads still attached to a playing source
    ~SoundData();
    // Makes alBuffer hold the current bytes.
    void Upload();
    // Deletes the retired uploads that no source holds any more.
    void DeleteRetired();
};

class Sound3DBufferObject final : public IDirectSound3DBuffer {
  public:
    explicit Sound3DBufferObject(SecondaryBuffer* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetAllParameters(LPDS3DBUFFER buffer) override;
    HRESULT SetAllParameters(LPCDS3DBUFFER buffer, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;
    HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

  private:
    SecondaryBuffer* owner_;
};

class SoundPropertySet final : public IKsPropertySet {
  public:
    explicit SoundPropertySet(SecondaryBuffer* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Get(REFGUID set, ULONG id, LPVOID instance, ULONG instanceLength, LPVOID data,
                ULONG dataLength, ULONG* bytesReturned) override;
    HRESULT Set(REFGUID set, ULONG id, LPVOID instance, ULONG instanceLength, LPVOID data,
                ULONG dataLength) override;
    HRESULT QuerySupport(REFGUID set, ULONG id, ULONG* support) override;

  private:
    SecondaryBuffer* owner_;
};

class SecondaryBuffer final : public ZdComObject<IDirectSoundBuffer> {
  public:
    SecondaryBuffer(DirectSoundObject* sound, DWORD flags, std::shared_ptr<SoundData> data);
    bool Valid() const { return source_ != 0; }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2,
                 LPDWORD bytes2, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
    HRESULT Restore() override;

    DWORD Flags() const { return flags_; }
    const std::shared_ptr<SoundData>& Data() const { return data_; }
    DirectSoundObject* Sound() const { return sound_; }

    // 3D parameters: the applied block and the one that deferred calls fill.
    DS3DBUFFER applied3D = {};
    DS3DBUFFER deferred3D = {};
    bool deferredDirty = false;
    float reverbMix = EAX_REVERBMIX_USEDISTANCE;
    // Hands the applied 3D block (and the listener's rolloff) to the source.
    void Apply3D();
    // Connects the source's send to the sound object's reverb slot with the buffer's mix.
    void ApplyReverbSend();

  private:
    ~SecondaryBuffer();

    DirectSoundObject* sound_;
    DWORD flags_;
    std::shared_ptr<SoundData> data_;
    ALuint source_ = 0;
    ALuint attached_ = 0;
    ALuint sendFilter_ = 0;
    LONG volume_ = DSBVOLUME_MAX;
    bool locked_ = false;
    Sound3DBufferObject buffer3D_{this};
    SoundPropertySet properties_{this};
};

class ListenerObject final : public IDirectSound3DListener {
  public:
    explicit ListenerObject(PrimaryBuffer* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetAllParameters(LPDS3DLISTENER listener) override;
    HRESULT SetAllParameters(LPCDS3DLISTENER listener, DWORD apply) override;
    HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX,
                           D3DVALUE topY, D3DVALUE topZ, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

  private:
    PrimaryBuffer* owner_;
};

class PrimaryBuffer final : public ZdComObject<IDirectSoundBuffer> {
  public:
    PrimaryBuffer(DirectSoundObject* sound, DWORD flags);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2,
                 LPDWORD bytes2, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
    HRESULT Restore() override;

    DirectSoundObject* Sound() const { return sound_; }

  private:
    ~PrimaryBuffer();

    DirectSoundObject* sound_;
    DWORD flags_;
    bool playing_ = false;
    LONG volume_ = DSBVOLUME_MAX;
    ListenerObject listener_{this};
};

class DirectSoundObject final : public ZdComObject<IDirectSound> {
  public:
    DirectSoundObject();
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer,
                              LPUNKNOWN outer) override;
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                 IDirectSoundBuffer** duplicate) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

    DWORD CooperativeLevel() const { return level_; }
    WAVEFORMATEX primaryFormat = {};

    // Listener parameters: applied and deferred.
    DS3DLISTENER appliedListener = {};
    DS3DLISTENER deferredListener = {};
    bool listenerDirty = false;
    void ApplyListener();
    // Applies every deferred setting of the listener and of the 3D buffers at once.
    void CommitDeferred();

    void AddBuffer(SecondaryBuffer* buffer);
    void RemoveBuffer(SecondaryBuffer* buffer);

    // EAX 1.0 listener reverb state, played by one EFX slot that every 3D buffer sends to.
    ALuint reverbSlot = 0;
    ALuint reverbEffect = 0;
    EAX_REVERBPROPERTIES reverb = {EAX_ENVIRONMENT_GENERIC, 1.0f, 1.49f, 1.0f};
    bool reverbOn = false;
    void ApplyReverb();

  private:
    ~DirectSoundObject();

    DWORD level_ = 0;
    PrimaryBuffer* primary_ = nullptr; // not counted: the primary buffer unlinks itself
    std::vector<SecondaryBuffer*> buffers_;
    friend class PrimaryBuffer;
};

// OpenAL's axes are right-handed: the z of positions, velocities and directions is negated.
inline void ZdToOpenAL(const D3DVECTOR& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// The EFX reverb settings of an EAX 1.0 environment (0 to 25).
void ZdLoadEnvironmentReverb(const ZdEfxFunctions& efx, ALuint effect, DWORD environment,
                             float decayTime, float damping);
// The decay time an environment's preset gives.
float ZdEnvironmentDecayTime(DWORD environment);
