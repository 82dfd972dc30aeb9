// DirectSound-style sound API with 3D buffers and listener, played through OpenAL Soft. Values
// are the ones DirectSound publishes; positions use its left-handed axes (z points ahead).
#pragma once

#include "platform/d3d8/d3dvector.h"
#include "platform/win32/com.h"
#include "platform/win32/win_types.h"

// One float type serves every 3D scalar and vector component.
typedef float D3DVALUE;

#define _FACDS 0x878
// The severity bit is 1, so every code built this way is a failure and SUCCEEDED is false for it.
#define MAKE_DSHRESULT(code) MAKE_HRESULT(1, _FACDS, code)

#define DS_OK S_OK
#define DSERR_ALLOCATED MAKE_DSHRESULT(10)
#define DSERR_CONTROLUNAVAIL MAKE_DSHRESULT(30)
// Some errors alias the generic COM codes, so, for example, DSERR_INVALIDPARAM and E_INVALIDARG
// compare equal.
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL MAKE_DSHRESULT(50)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED MAKE_DSHRESULT(70)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT MAKE_DSHRESULT(100)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER MAKE_DSHRESULT(120)
#define DSERR_BUFFERLOST MAKE_DSHRESULT(150)
#define DSERR_NOAGGREGATION CLASS_E_NOAGGREGATION
#define DSERR_NOINTERFACE E_NOINTERFACE

// These are ordered levels, not bits: the code compares them with < and >.
#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

// Bit flags for dwFlags. LOCHARDWARE and LOCSOFTWARE may not be combined, and CTRL3D requires a
// mono format.
#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
#define DSBCAPS_CTRL3D 0x00000010
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000
#define DSBCAPS_MUTE3DATMAXDISTANCE 0x00020000

// The primary buffer rejects Play without this flag.
#define DSBPLAY_LOOPING 0x00000001

// GetStatus bits; the code sets LOOPING only together with PLAYING.
#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004

// With ENTIREBUFFER, Lock ignores the offset and size it was given. FROMWRITECURSOR makes the
// offset 0.
#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

// Volume is in hundredths of a decibel, from -100 dB to 0 dB.
#define DSBVOLUME_MIN -10000
#define DSBVOLUME_MAX 0
// Bounds for dwBufferBytes of a secondary buffer.
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF
// Bounds for nSamplesPerSec, checked for both primary and secondary formats.
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 200000

// The apply argument of every 3D setter; any other value is rejected.
#define DS3D_IMMEDIATE 0x00000000
#define DS3D_DEFERRED 0x00000001

// dwMode values. Anything above DS3DMODE_DISABLE is rejected.
#define DS3DMODE_NORMAL 0x00000000
#define DS3DMODE_HEADRELATIVE 0x00000001
#define DS3DMODE_DISABLE 0x00000002

// The smallest positive normal float and the largest float, so any positive finite factor in
// normal range is allowed.
#define DS3D_MINDISTANCEFACTOR 1.175494351e-38f
#define DS3D_MAXDISTANCEFACTOR 3.402823466e+38f
#define DS3D_DEFAULTDISTANCEFACTOR 1.0f
#define DS3D_MINROLLOFFFACTOR 0.0f
#define DS3D_MAXROLLOFFFACTOR 10.0f
#define DS3D_DEFAULTROLLOFFFACTOR 1.0f
#define DS3D_MINDOPPLERFACTOR 0.0f
#define DS3D_MAXDOPPLERFACTOR 10.0f
#define DS3D_DEFAULTDOPPLERFACTOR 1.0f
#define DS3D_DEFAULTMINDISTANCE 1.0f
#define DS3D_DEFAULTMAXDISTANCE 1000000000.0f
// Cone angles are in whole degrees. An outside angle of 360 means no cone is applied.
#define DS3D_MINCONEANGLE 0
#define DS3D_MAXCONEANGLE 360
#define DS3D_DEFAULTCONEOUTSIDEVOLUME DSBVOLUME_MAX

// The only two format tags ValidFormat accepts.
#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_IEEE_FLOAT 3

// Bits that QuerySupport returns; the code always sets both together.
#define KSPROPERTY_SUPPORT_GET 0x00000001
#define KSPROPERTY_SUPPORT_SET 0x00000002

#pragma pack(push, 1)
// Packed so the struct has the standard layout with no padding. cbSize counts extra bytes after
// it, which this layer never copies.
typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
#pragma pack(pop)
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// Callers may pass a dwSize that stops before guid3DAlgorithm.
typedef struct _DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    // Not read by this layer.
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
} DSBUFFERDESC, *LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

// One buffer's 3D block. Copies are kept as applied and deferred sets, and dwSize is always
// rewritten to the full size.
typedef struct _DS3DBUFFER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    LONG lConeOutsideVolume;
    // Both distances must be finite and greater than 0. They become the OpenAL reference and
    // maximum distances.
    D3DVALUE flMinDistance;
    D3DVALUE flMaxDistance;
    DWORD dwMode;
} DS3DBUFFER, *LPDS3DBUFFER;
typedef const DS3DBUFFER* LPCDS3DBUFFER;

// The listener block. The rolloff factor here is copied into each 3D source rather than set on the
// listener.
typedef struct _DS3DLISTENER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront;
    D3DVECTOR vOrientTop;
    D3DVALUE flDistanceFactor;
    D3DVALUE flRolloffFactor;
    D3DVALUE flDopplerFactor;
} DS3DLISTENER, *LPDS3DLISTENER;
typedef const DS3DLISTENER* LPCDS3DLISTENER;

extern const IID IID_IDirectSound;
extern const IID IID_IDirectSoundBuffer;
extern const IID IID_IDirectSound3DListener;
extern const IID IID_IDirectSound3DBuffer;
extern const IID IID_IKsPropertySet;

struct IDirectSoundBuffer;

// Method order fixes each method's vtable slot, so reordering would change the layout that callers
// were built against.
struct IDirectSound : IUnknown {
    STDMETHOD(CreateSoundBuffer)
    (LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer, LPUNKNOWN outer) = 0;
    STDMETHOD(DuplicateSoundBuffer)
    (IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) = 0;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD level) = 0;
};
typedef IDirectSound* LPDIRECTSOUND;

struct IDirectSoundBuffer : IUnknown {
    STDMETHOD(GetStatus)(LPDWORD status) = 0;
    STDMETHOD(GetVolume)(LPLONG volume) = 0;
    STDMETHOD(Lock)
    (DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
     DWORD flags) = 0;
    STDMETHOD(Play)(DWORD reserved, DWORD priority, DWORD flags) = 0;
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX format) = 0;
    STDMETHOD(SetVolume)(LONG volume) = 0;
    STDMETHOD(Stop)() = 0;
    STDMETHOD(Unlock)(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) = 0;
    STDMETHOD(Restore)() = 0;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSound3DListener : IUnknown {
    STDMETHOD(GetAllParameters)(LPDS3DLISTENER listener) = 0;
    STDMETHOD(SetAllParameters)(LPCDS3DLISTENER listener, DWORD apply) = 0;
    STDMETHOD(SetDistanceFactor)(D3DVALUE factor, DWORD apply) = 0;
    STDMETHOD(SetDopplerFactor)(D3DVALUE factor, DWORD apply) = 0;
    STDMETHOD(SetRolloffFactor)(D3DVALUE factor, DWORD apply) = 0;
    STDMETHOD(SetOrientation)
    (D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY, D3DVALUE topZ,
     DWORD apply) = 0;
    STDMETHOD(SetPosition)(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    STDMETHOD(SetVelocity)(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    STDMETHOD(CommitDeferredSettings)() = 0;
};
typedef IDirectSound3DListener* LPDIRECTSOUND3DLISTENER;

struct IDirectSound3DBuffer : IUnknown {
    STDMETHOD(GetAllParameters)(LPDS3DBUFFER buffer) = 0;
    STDMETHOD(SetAllParameters)(LPCDS3DBUFFER buffer, DWORD apply) = 0;
    STDMETHOD(SetMode)(DWORD mode, DWORD apply) = 0;
    STDMETHOD(SetMinDistance)(D3DVALUE distance, DWORD apply) = 0;
    STDMETHOD(SetMaxDistance)(D3DVALUE distance, DWORD apply) = 0;
    STDMETHOD(SetPosition)(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    STDMETHOD(SetVelocity)(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};
typedef IDirectSound3DBuffer* LPDIRECTSOUND3DBUFFER;

// Used here only for the two EAX 1.0 reverb property sets on 3D buffers.
struct IKsPropertySet : IUnknown {
    STDMETHOD(Get)
    (REFGUID set, ULONG id, LPVOID instance, ULONG instanceLength, LPVOID data, ULONG dataLength,
     ULONG* bytesReturned) = 0;
    STDMETHOD(Set)
    (REFGUID set, ULONG id, LPVOID instance, ULONG instanceLength, LPVOID data,
     ULONG dataLength) = 0;
    STDMETHOD(QuerySupport)(REFGUID set, ULONG id, ULONG* support) = 0;
};
typedef IKsPropertySet* LPKSPROPERTYSET;

// Creates the sound object on the default output (a null GUID); with no audio device it plays
// into a silent output that keeps time, so buffers still start, play and end.
HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* sound, LPUNKNOWN outer);
