// 3D sound: the sample and instance tables, the channel table, the listener and the per-frame
// update that moves sounds with their entities and stops and restarts looping ones by distance.
#include "audio/sound_3d.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/files/byte_fields.h"
#include "engine/files/memfile.h"
#include "engine/scene/camera.h"
#include "platform/dsound/eax.h"

// The module's single state record. Every function here reads or writes it, and as a global its
// tables, channels and interfaces start null until they are created.
SND_STATE sndState;
// Besides steering SND_InitializeSound, the flag decides whether new sample buffers get 3D
// control, whether SND_UpdateSound moves the listener, and whether the distance checks stop and
// restart looping instances.
int snd3DSound = 1;

// SND_SetBufferVolume clamps its index into 0..63 before reading this table, so no other index is
// ever used.
const LONG sndVolumeTable[64] = {
    -10000, -4143, -3449, -3044, -2756, -2533, -2351, -2197, -2063, -1945, -1840, -1745, -1658,
    -1578,  -1504, -1435, -1370, -1309, -1252, -1198, -1147, -1098, -1052, -1007, -965,  -924,
    -885,   -847,  -810,  -775,  -741,  -709,  -677,  -646,  -616,  -587,  -559,  -532,  -505,
    -479,   -454,  -429,  -405,  -381,  -358,  -336,  -314,  -292,  -271,  -251,  -231,  -211,
    -191,   -172,  -154,  -135,  -117,  -100,  -82,   -65,   -48,   -32,   -16,   0};

namespace {

const char kInitCaption[] = "SND_InitializeSound Failure";

// Listener defaults: no position or velocity, front along +z, top along +y, and the distance,
// rolloff and Doppler factors at 1.
const DS3DLISTENER kDefaultListener = {
    sizeof(DS3DLISTENER), {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f, 1.0f, 1.0f};

// Buffer defaults: minimum distance 1 and maximum 1e9. SND_CreateInstance squares the maximum into
// maxDistanceSquared (1e18) for instances that never get SND_SetInstanceDistances.
const DS3DBUFFER kDefaultBuffer = {sizeof(DS3DBUFFER), {0, 0, 0}, {0, 0, 0}, 0,    0,
                                   {1, 0, 0},          0,         1.0f,      1e9f, DS3DMODE_NORMAL};

// The pointer is taken by reference and nulled, so a second call on the same field does nothing.
template <typename T> void ReleaseInterface(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Lower-cases in place. The cast through unsigned char keeps tolower's argument in range for bytes
// above 127, and a null string is left alone.
void LowerCase(char* s) {
    for (; s && *s; ++s) *s = char(tolower((unsigned char)*s));
}

// Copies length + 1 bytes so the terminator comes along. It returns null when ZD_MALLOC fails, and
// SND_LoadWav then treats the load as failed.
char* CopyName(const char* name) {
    size_t length = strlen(name);
    char* copy = static_cast<char*>(ZD_MALLOC(length + 1));
    if (copy) memcpy(copy, name, length + 1);
    return copy;
}

// Squared, so SND_UpdateSound can compare it with maxDistanceSquared without taking a square root
// each frame.
float SquaredDistanceToListener(const SND_INSTANCE* i) {
    float dx = i->position[0] - sndState.listenerPosition[0];
    float dy = i->position[1] - sndState.listenerPosition[1];
    float dz = i->position[2] - sndState.listenerPosition[2];
    return dx * dx + dy * dy + dz * dz;
}

// The channel is cleared only while it still names this instance, so an index that no longer
// matches cannot free another instance's channel. The instance always ends with -1.
void FreeChannelOf(SND_INSTANCE* i) {
    if (i->channel >= 0 && i->channel < SND_MAX_CHANNELS && sndState.channels &&
        sndState.channels[i->channel].instance == i) {
        sndState.channels[i->channel].used = 0;
        sndState.channels[i->channel].instance = nullptr;
    }
    i->channel = -1;
}

// The format and the place of the sample data in a RIFF WAVE file; false when the file is not
// one the module plays. Every size is checked against the file before it is used.
bool ReadWavLayout(ZD_MEMFILE* file, WAVEFORMATEX* format, int32_t* dataOffset,
                   uint32_t* dataSize) {
    uint8_t header[12];
    if (ZD_MemFileRead(header, 1, 12, file) != 12) return false;
    if (memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0) return false;
    uint32_t riffSize = ZD_GetU32LE(header + 4);
    // A RIFF size of 4 covers only the WAVE tag, so no chunk can follow it.
    if (riffSize == 4) return false;
    // The walk ends at the RIFF size or at the end of the file, whichever comes first.
    int64_t end = std::min<int64_t>(int64_t(riffSize) + 8, file->size);
    bool haveFormat = false;
    // Each pass needs a whole 8-byte chunk header, a four-letter tag then a little-endian size,
    // before the end of the walk.
    while (ZD_MemFileTell(file) + 8 <= end) {
        uint8_t chunk[8];
        ZD_MemFileRead(chunk, 1, 8, file);
        uint32_t size = ZD_GetU32LE(chunk + 4);
        int64_t start = ZD_MemFileTell(file);
        if (memcmp(chunk, "data", 4) == 0) {
            // A data chunk met before any fmt chunk, or one that runs past the file, is refused.
            // The offset returned is where the body starts: 44 in a file whose 16-byte fmt chunk
            // directly follows the 12-byte header (12 + 8 + 16 + 8).
            if (!haveFormat || start + int64_t(size) > file->size) return false;
            *dataOffset = int32_t(start);
            *dataSize = size;
            return true;
        }
        // Chunks are padded to an even size.
        int64_t next = start + int64_t(size) + (size & 1);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            // Only the first 16 bytes of fmt are read. A longer body, such as 18 bytes, is
            // allowed, and the seek to next skips the rest.
            if (size < 16 || start + 16 > end) return false;
            uint8_t f[16];
            ZD_MemFileRead(f, 1, 16, file);
            format->wFormatTag = (uint16_t)ZD_GetU16LE(f);
            format->nChannels = (uint16_t)ZD_GetU16LE(f + 2);
            format->nSamplesPerSec = ZD_GetU32LE(f + 4);
            format->nAvgBytesPerSec = ZD_GetU32LE(f + 8);
            format->nBlockAlign = (uint16_t)ZD_GetU16LE(f + 12);
            format->wBitsPerSample = (uint16_t)ZD_GetU16LE(f + 14);
            // Zero, because no extra format bytes are ever read.
            format->cbSize = 0;
            haveFormat = true;
        }
        // A chunk whose padded end lies past the walk's end stops the search, which then reports
        // no data.
        if (next > end) break;
        ZD_MemFileSeek(file, int32_t(next), ZD_SEEK_SET);
    }
    return false;
}

// A static buffer holding the sample data, or null when DirectSound will not make it.
LPDIRECTSOUNDBUFFER CreateSampleBuffer(WAVEFORMATEX* format, const char* data, uint32_t size) {
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    // Volume control so that instance volumes are heard.
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME;
    // Duplicates made from this buffer carry the same capabilities, so SND_CreateInstance can only
    // get a 3D interface when this flag was added.
    if (snd3DSound) desc.dwFlags |= DSBCAPS_CTRL3D;
    desc.dwBufferBytes = size;
    desc.lpwfxFormat = format;
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    if (FAILED(sndState.directSound->CreateSoundBuffer(&desc, &buffer, nullptr))) return nullptr;
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    HRESULT result = buffer->Lock(0, size, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER);
    // A lost buffer is restored and locked once more. A second failure releases the buffer and
    // yields null.
    if (result == DSERR_BUFFERLOST) {
        buffer->Restore();
        result = buffer->Lock(0, size, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER);
    }
    if (FAILED(result)) {
        buffer->Release();
        return nullptr;
    }
    // Both locked parts are filled in order, so a split lock still receives all size bytes.
    memcpy(part1, data, bytes1);
    if (part2) memcpy(part2, data + bytes1, bytes2);
    buffer->Unlock(part1, bytes1, part2, bytes2);
    return buffer;
}

} // namespace

// ---- module

int SND_InitializeSound() {
    // started stays 0 until the very end, so SND_DetectEAX, SND_CreateInstance and sample buffer
    // creation refuse to work after any failure here.
    sndState.started = 0;
    if (FAILED(DirectSoundCreate(nullptr, &sndState.directSound, nullptr))) {
        sndState.directSound = nullptr;
        return 0;
    }
    // The result only decides whether the primary format may be set. A failed cooperative level is
    // not treated as a failure of the whole start.
    HRESULT level =
        sndState.directSound->SetCooperativeLevel(zdEngine.windowHandle, DSSCL_EXCLUSIVE);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    if (FAILED(sndState.directSound->CreateSoundBuffer(&desc, &sndState.primaryBuffer, nullptr))) {
        sndState.primaryBuffer = nullptr;
        ReleaseInterface(sndState.directSound);
        return 0;
    }
    if (SUCCEEDED(level)) {
        // 16-bit stereo at 44100 Hz: block align is 2 channels × 2 bytes = 4, and 44100 × 4 =
        // 176400 bytes a second.
        WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
        sndState.primaryBuffer->SetFormat(&format);
    }
    // With 3D on, the listener is queried from the primary buffer. A failure at either step goes
    // to ZD_FatalError instead of continuing without a listener.
    if (snd3DSound) {
        if (FAILED(sndState.primaryBuffer->QueryInterface(
                IID_IDirectSound3DListener, reinterpret_cast<void**>(&sndState.listener))))
            ZD_FatalError("Could not QI on Primary Buffer for 3D listener interface", kInitCaption);
        if (FAILED(sndState.listener->SetAllParameters(&kDefaultListener, DS3D_IMMEDIATE)))
            ZD_FatalError("Could not SetAllParameters for 3D Listener", kInitCaption);
    }
    if (FAILED(sndState.primaryBuffer->Play(0, 0, DSBPLAY_LOOPING)))
        ZD_FatalError("Play Primary failed", kInitCaption);
    // The channel table is allocated last. If it fails, SND_ShutdownSound releases every interface
    // obtained so far.
    sndState.channels =
        static_cast<SND_CHANNEL*>(ZD_MALLOC(sizeof(SND_CHANNEL) * SND_MAX_CHANNELS));
    if (!sndState.channels) {
        SND_ShutdownSound();
        return 0;
    }
    sndState.started = 1;
    return 1;
}

// Interfaces obtained from buffers go before the primary buffer and DirectSound, and each pointer
// is nulled, so a repeated call releases nothing twice. The sample and instance tables are not
// touched here.
void SND_ShutdownSound() {
    ReleaseInterface(sndState.eaxProperties);
    ReleaseInterface(sndState.listener);
    if (sndState.primaryBuffer) sndState.primaryBuffer->Stop();
    ReleaseInterface(sndState.primaryBuffer);
    ReleaseInterface(sndState.directSound);
    if (sndState.channels) ZD_FREE(sndState.channels);
    sndState.channels = nullptr;
    sndState.started = 0;
}

int SND_DetectEAX() {
    if (!sndState.started) return 0;
    // 16-bit mono probe at 11025 Hz: block align 2 and 22050 bytes a second. The 1024-byte buffer
    // exists only to be asked for its property set.
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRL3D;
    desc.dwBufferBytes = 1024;
    desc.lpwfxFormat = &format;
    LPDIRECTSOUNDBUFFER probe = nullptr;
    if (FAILED(sndState.directSound->CreateSoundBuffer(&desc, &probe, nullptr))) return 0;
    // Any set kept by an earlier detection is released before the pointer is overwritten.
    ReleaseInterface(sndState.eaxProperties);
    HRESULT result = probe->QueryInterface(IID_IKsPropertySet,
                                           reinterpret_cast<void**>(&sndState.eaxProperties));
    // QueryInterface added its own reference to the property set, so the set stays usable after
    // the probe pointer is released.
    probe->Release();
    if (FAILED(result)) {
        sndState.eaxProperties = nullptr;
        return 0;
    }
    // Both reverb groups, listener and buffer, must report get and set support. For example, a
    // mask with only the get bit fails the test.
    const ULONG both = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    ULONG support = 0;
    if (FAILED(sndState.eaxProperties->QuerySupport(DSPROPSETID_EAX_ReverbProperties,
                                                    DSPROPERTY_EAX_ALL, &support)) ||
        (support & both) != both)
        return 0;
    if (FAILED(sndState.eaxProperties->QuerySupport(DSPROPSETID_EAXBUFFER_ReverbProperties,
                                                    DSPROPERTY_EAXBUFFER_ALL, &support)) ||
        (support & both) != both)
        return 0;
    return 1;
}

// Does nothing unless SND_DetectEAX obtained a property set. The environment number is passed
// through unchanged as a DWORD.
void SND_SetEAXEnvironment(int environment) {
    if (!sndState.eaxProperties) return;
    DWORD value = DWORD(environment);
    sndState.eaxProperties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ENVIRONMENT,
                                nullptr, 0, &value, sizeof(value));
}

// Deferred settings take effect at the next CommitDeferredSettings, which SND_UpdateSound makes at
// its end.
void SND_SetDistanceFactor(float factor) {
    if (sndState.listener) sndState.listener->SetDistanceFactor(factor, DS3D_DEFERRED);
}

void SND_SetDopplerFactor(float factor) {
    if (sndState.listener) sndState.listener->SetDopplerFactor(factor, DS3D_DEFERRED);
}

// The kept position is stored even without a listener. SND_UpdateListener derives velocity from
// it, and SquaredDistanceToListener measures against it.
void SND_SetListenerPosition(float x, float y, float z) {
    sndState.listenerPosition[0] = x;
    sndState.listenerPosition[1] = y;
    sndState.listenerPosition[2] = z;
    if (sndState.listener) sndState.listener->SetPosition(x, y, z, DS3D_DEFERRED);
}

void SND_SetListenerVelocity(float x, float y, float z) {
    if (sndState.listener) sndState.listener->SetVelocity(x, y, z, DS3D_DEFERRED);
}

void SND_SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                float topZ) {
    if (sndState.listener)
        sndState.listener->SetOrientation(frontX, frontY, frontZ, topX, topY, topZ, DS3D_DEFERRED);
}

namespace {

// Right-handed cross product a × b.
void Cross(float out[3], const float a[3], const float b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero length, or a NaN one (the negated test is true for NaN), gives the zero vector instead of
// a division by zero.
void Normalise(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f)) {
        v[0] = v[1] = v[2] = 0.0f;
        return;
    }
    for (int k = 0; k < 3; ++k) v[k] /= length;
}

} // namespace

void SND_UpdateListener() {
    ZD_CAMERA* camera = zdCameraState.currentCamera;
    // Without a 3D listener or a current camera nothing changes, and the kept listener position
    // stays where it was.
    if (!sndState.listener || !camera) return;
    float front[3] = {camera->target[0] - camera->position[0],
                      camera->target[1] - camera->position[1],
                      camera->target[2] - camera->position[2]};
    Normalise(front);
    float up[3] = {camera->up[0], camera->up[1], camera->up[2]};
    // Looking straight up or down, front is (0, ±1, 0) and parallel to a vertical up. The
    // replacement up is then (-front[1], 0, 0), for example (-1, 0, 0) for front (0, 1, 0), which
    // keeps the cross products below from being zero.
    if (front[0] == 0.0f && front[2] == 0.0f) {
        up[0] = -front[1];
        up[1] = up[2] = 0.0f;
    }
    float right[3];
    // right = up × front. It is normalised because up and front need not be perpendicular.
    Cross(right, up, front);
    Normalise(right);
    // Up is front x right; the other order would hear the world upside down, left for right.
    Cross(up, front, right);
    Normalise(up);
    // The camera's roll turns the view about the front axis; the ears turn with it.
    float roll = camera->roll * float(M_PI / 180.0);
    float c = std::cos(roll), s = std::sin(roll);
    float top[3];
    for (int k = 0; k < 3; ++k) top[k] = c * up[k] + s * right[k];
    const float* p = camera->position;
    // Velocity is the camera's movement since the last update, per update rather than per second.
    // It must be computed before SND_SetListenerPosition overwrites the kept position; swapping
    // the two calls would always give zero.
    SND_SetListenerVelocity(p[0] - sndState.listenerPosition[0],
                            p[1] - sndState.listenerPosition[1],
                            p[2] - sndState.listenerPosition[2]);
    SND_SetListenerPosition(p[0], p[1], p[2]);
    SND_SetListenerOrientation(front[0], front[1], front[2], top[0], top[1], top[2]);
}

void SND_UpdateSound() {
    // While this flag is set, SND_PlayInstance, called below, does not start a nested update.
    sndState.updating = 1;
    if (snd3DSound) SND_UpdateListener();
    for (int n = 0; n < sndState.instanceCount; ++n) {
        SND_INSTANCE* i = &sndState.instances[n];
        if (!i->used) continue;
        // An attached instance follows its entity, and the step since the last update becomes its
        // velocity: a move from x 10 to x 12 gives velocity 2 on x.
        if (i->source) {
            for (int k = 0; k < 3; ++k) {
                i->previousPosition[k] = i->position[k];
                i->position[k] = i->source->position[k];
                i->velocity[k] = i->position[k] - i->previousPosition[k];
            }
            SND_SetInstanceVelocity(i, i->velocity[0], i->velocity[1], i->velocity[2]);
            SND_SetInstancePosition(i, i->position[0], i->position[1], i->position[2]);
        }
        // A playing instance whose buffer has stopped, such as a one-shot sound that reached its
        // end, is freed. A looping one beyond its maximum distance is only stopped and keeps its
        // slot.
        if (i->playing) {
            if (!SND_IsBufferPlaying(i->buffer))
                SND_FreeInstance(i);
            else if (i->looping && snd3DSound &&
                     SquaredDistanceToListener(i) > i->maxDistanceSquared)
                SND_StopInstance(i);
        } else if (i->looping && snd3DSound &&
                   SquaredDistanceToListener(i) < i->maxDistanceSquared) {
            // A stopped looping instance back within range starts again if a channel is free.
            // Stopped instances that do not loop are left as they are.
            SND_PlayInstance(i);
        }
    }
    // One commit applies every deferred listener and buffer setting made during this pass.
    if (sndState.listener) sndState.listener->CommitDeferredSettings();
    sndState.updating = 0;
}

// ---- samples

void SND_CreateSampleTable(int n) {
    // Any earlier table goes first, with its samples. An n of 0 or less leaves no table.
    SND_FreeSampleTable();
    if (n <= 0) return;
    sndState.samples = static_cast<SND_SAMPLE*>(ZD_MALLOC(sizeof(SND_SAMPLE) * size_t(n)));
    // A failed allocation leaves the count at 0, so every loop over the table does nothing.
    sndState.sampleCount = sndState.samples ? n : 0;
}

// Instances made from these samples hold their own duplicate buffers and are not touched here.
void SND_FreeAllSamples() {
    for (int n = 0; n < sndState.sampleCount; ++n) {
        SND_SAMPLE* s = &sndState.samples[n];
        if (!s->used) continue;
        ReleaseInterface(s->buffer);
        if (s->name) ZD_FREE(s->name);
        s->name = nullptr;
        s->used = 0;
    }
}

void SND_FreeSampleTable() {
    SND_FreeAllSamples();
    if (sndState.samples) ZD_FREE(sndState.samples);
    sndState.samples = nullptr;
    sndState.sampleCount = 0;
}

int SND_FindFreeSample() {
    for (int n = 0; n < sndState.sampleCount; ++n)
        if (!sndState.samples[n].used) return n;
    return -1;
}

// The caller's string is lower-cased in place to match the names SND_LoadWav stores: "Boom.WAV"
// finds "boom.wav", and the caller's buffer then reads "boom.wav".
int SND_FindSample(char* name) {
    if (!name) return -1;
    LowerCase(name);
    for (int n = 0; n < sndState.sampleCount; ++n) {
        const SND_SAMPLE& s = sndState.samples[n];
        if (s.used && s.name && strcmp(s.name, name) == 0) return n;
    }
    return -1;
}

int SND_LoadWav(char* fileName) {
    if (!fileName) return -1;
    LowerCase(fileName);
    // The slot is only marked used at the end, so every failure leaves it free. A name is not
    // checked for an earlier load, so loading it twice takes two slots, and SND_FindSample returns
    // the lower one.
    int slot = SND_FindFreeSample();
    if (slot < 0) return -1;
    ZD_MEMFILE* file = ZD_MemFileOpen(fileName);
    if (!file) {
        // A missing sound leaves the program running without it.
        if (zdSettings.verbose) ZD_Log("Cannot open WAV file %s", fileName);
        ZD_ErrorLog("Cannot open WAV file", fileName);
        return -1;
    }
    WAVEFORMATEX format = {};
    int32_t dataOffset = 0;
    uint32_t dataSize = 0;
    // Only uncompressed PCM is accepted.
    bool ok = ReadWavLayout(file, &format, &dataOffset, &dataSize) &&
              format.wFormatTag == WAVE_FORMAT_PCM;
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    // Before sound has started, no buffer is made but ok stays true, so the name is still
    // registered with a null buffer.
    if (ok && sndState.started) {
        buffer = CreateSampleBuffer(&format, file->data + dataOffset, dataSize);
        ok = buffer != nullptr;
    }
    // The buffer already holds its own copy of the samples, so the file can be closed before the
    // name is copied.
    ZD_MemFileClose(file);
    char* name = ok ? CopyName(fileName) : nullptr;
    if (!name) {
        ReleaseInterface(buffer);
        return -1;
    }
    SND_SAMPLE* s = &sndState.samples[slot];
    s->name = name;
    s->used = 1;
    s->buffer = buffer;
    return slot;
}

// ---- instances

void SND_CreateInstanceTable(int n) {
    SND_FreeInstanceTable();
    if (n <= 0) return;
    sndState.instances = static_cast<SND_INSTANCE*>(ZD_MALLOC(sizeof(SND_INSTANCE) * size_t(n)));
    sndState.instanceCount = sndState.instances ? n : 0;
    // Every channel starts at -1 because FreeChannelOf and SND_PlayInstance treat a non-negative
    // channel as held.
    for (int k = 0; k < sndState.instanceCount; ++k) sndState.instances[k].channel = -1;
}

void SND_StopAllInstances() {
    // Every used instance is freed, playing or not, so no buffer or channel is left behind.
    for (int n = 0; n < sndState.instanceCount; ++n)
        if (sndState.instances[n].used) SND_FreeInstance(&sndState.instances[n]);
}

void SND_FreeInstanceTable() {
    SND_StopAllInstances();
    if (sndState.instances) ZD_FREE(sndState.instances);
    sndState.instances = nullptr;
    sndState.instanceCount = 0;
}

int SND_FindFreeInstance() {
    for (int n = 0; n < sndState.instanceCount; ++n)
        if (!sndState.instances[n].used) return n;
    return -1;
}

int SND_FindFreeChannel() {
    if (!sndState.channels) return -1;
    for (int n = 0; n < SND_MAX_CHANNELS; ++n)
        if (!sndState.channels[n].used) return n;
    return -1;
}

// Refused before the start, for a bad or unused sample index, a full table, or a failed duplicate.
// A sample loaded before the start has a null buffer and so always fails the duplicate.
SND_INSTANCE* SND_CreateInstance(int sample, int looping) {
    if (!sndState.started || sample < 0 || sample >= sndState.sampleCount ||
        !sndState.samples[sample].used)
        return nullptr;
    int slot = SND_FindFreeInstance();
    if (slot < 0) return nullptr;
    LPDIRECTSOUNDBUFFER buffer = SND_DuplicateBuffer(sndState.samples[sample].buffer);
    if (!buffer) return nullptr;
    SND_INSTANCE* i = &sndState.instances[slot];
    // Zeroing clears the source, position, velocity and maxDistanceSquared left by an earlier
    // occupant of the slot.
    memset(i, 0, sizeof(*i));
    i->used = 1;
    i->looping = looping;
    i->channel = -1;
    i->sample = sample;
    i->buffer = buffer;
    // The 3D interface is used only when the flag is on and the duplicate provides one. Without
    // it, maxDistanceSquared stays 0, but every distance check is skipped with the flag off.
    if (snd3DSound && SUCCEEDED(buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                                       reinterpret_cast<void**>(&i->buffer3D)))) {
        i->buffer3D->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED);
        i->buffer3D->SetAllParameters(&kDefaultBuffer, DS3D_IMMEDIATE);
        i->maxDistanceSquared = kDefaultBuffer.flMaxDistance * kDefaultBuffer.flMaxDistance;
    } else {
        i->buffer3D = nullptr;
    }
    // Full volume: 1.0 × 63 is index 63.
    SND_SetInstanceVolume(i, 1.0f);
    return i;
}

// A null source detaches the instance and keeps its current position. Either way it starts at
// rest, with no velocity.
SND_INSTANCE* SND_AttachInstance(SND_INSTANCE* i, ZD_ENTITY* source) {
    if (!i) return i;
    i->source = source;
    for (int k = 0; k < 3; ++k) {
        i->position[k] = source ? source->position[k] : i->position[k];
        i->previousPosition[k] = i->position[k];
        i->velocity[k] = 0.0f;
    }
    return i;
}

// The instance keeps its last position, and its velocity is zeroed so no Doppler shift remains.
void SND_DetachEntity(ZD_ENTITY* entity) {
    if (!entity) return;
    for (int n = 0; n < sndState.instanceCount; ++n) {
        SND_INSTANCE* i = &sndState.instances[n];
        if (i->used && i->source == entity) {
            i->source = nullptr;
            for (int k = 0; k < 3; ++k) i->velocity[k] = 0.0f;
            SND_SetInstanceVelocity(i, 0.0f, 0.0f, 0.0f);
        }
    }
}

// Without a 3D buffer nothing is stored. A maximum of 50 gives 2500, the squared limit
// SND_UpdateSound tests for stopping and restarting.
void SND_SetInstanceDistances(SND_INSTANCE* i, float minDistance, float maxDistance) {
    if (!i || !i->buffer3D) return;
    i->maxDistanceSquared = maxDistance * maxDistance;
    i->buffer3D->SetMinDistance(minDistance, DS3D_DEFERRED);
    i->buffer3D->SetMaxDistance(maxDistance, DS3D_DEFERRED);
}

// The position is kept even without a 3D buffer, since the distance checks read it.
void SND_SetInstancePosition(SND_INSTANCE* i, float x, float y, float z) {
    if (!i) return;
    i->position[0] = x;
    i->position[1] = y;
    i->position[2] = z;
    if (i->buffer3D) i->buffer3D->SetPosition(x, y, z, DS3D_DEFERRED);
}

void SND_SetInstanceVelocity(SND_INSTANCE* i, float x, float y, float z) {
    if (i && i->buffer3D) i->buffer3D->SetVelocity(x, y, z, DS3D_DEFERRED);
}

// volume 0.5 gives int(31.5) = 31. Values outside 0..1 give indices that SND_SetBufferVolume
// clamps.
void SND_SetInstanceVolume(SND_INSTANCE* i, float volume) {
    if (!i) return;
    SND_SetBufferVolume(i->buffer, int(volume * 63.0f));
}

void SND_PlayInstance(SND_INSTANCE* i) {
    if (!i || !i->used) return;
    // An instance that already plays keeps its channel rather than taking a second one.
    if (i->channel < 0) {
        int channel = SND_FindFreeChannel();
        // With all SND_MAX_CHANNELS channels taken, the call returns with playing still 0, so
        // SND_UpdateSound retries a looping instance while it stays in range.
        if (channel < 0) return;
        i->channel = channel;
        sndState.channels[channel].used = 1;
        sndState.channels[channel].instance = i;
    }
    i->playing = 1;
    if (i->source) {
        SND_SetInstancePosition(i, i->source->position[0], i->source->position[1],
                                i->source->position[2]);
    }
    SND_PlayBuffer(i->buffer, i->looping);
    // Inside the update the commit comes at its end.
    if (!sndState.updating) SND_UpdateSound();
}

// A stopped instance keeps its slot and buffer. If it loops, SND_UpdateSound restarts it once it
// is back in range.
void SND_StopInstance(SND_INSTANCE* i) {
    if (!i) return;
    i->playing = 0;
    FreeChannelOf(i);
    if (SND_IsBufferPlaying(i->buffer)) SND_StopBuffer(i->buffer);
}

// The 3D interface is released before the buffer it was queried from, and the slot becomes free
// for SND_FindFreeInstance.
void SND_FreeInstance(SND_INSTANCE* i) {
    if (!i) return;
    i->playing = 0;
    i->used = 0;
    FreeChannelOf(i);
    if (SND_IsBufferPlaying(i->buffer)) SND_StopBuffer(i->buffer);
    ReleaseInterface(i->buffer3D);
    ReleaseInterface(i->buffer);
    i->source = nullptr;
}

// ---- buffers

void SND_PlayBuffer(LPDIRECTSOUNDBUFFER buffer, int looping) {
    if (!buffer) return;
    DWORD flags = looping ? DSBPLAY_LOOPING : 0;
    // A lost buffer is restored and played once more; a second failure is not reported.
    if (buffer->Play(0, 0, flags) == DSERR_BUFFERLOST) {
        buffer->Restore();
        buffer->Play(0, 0, flags);
    }
}

void SND_StopBuffer(LPDIRECTSOUNDBUFFER buffer) {
    if (buffer) buffer->Stop();
}

int SND_IsBufferPlaying(LPDIRECTSOUNDBUFFER buffer) {
    if (!buffer) return 0;
    DWORD status = 0;
    // A failed status query counts as not playing, which makes SND_UpdateSound free a playing
    // instance.
    if (FAILED(buffer->GetStatus(&status))) return 0;
    return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

void SND_SetBufferVolume(LPDIRECTSOUNDBUFFER buffer, int index) {
    if (!buffer) return;
    // Indices are clamped into the table's range: 70 becomes 63 and -5 becomes 0.
    if (index < 0) index = 0;
    if (index > 63) index = 63;
    buffer->SetVolume(sndVolumeTable[index]);
}

LPDIRECTSOUNDBUFFER SND_DuplicateBuffer(LPDIRECTSOUNDBUFFER buffer) {
    if (!buffer || !sndState.directSound) return nullptr;
    LPDIRECTSOUNDBUFFER duplicate = nullptr;
    // The duplicate shares the sample data of the original but has its own volume, position and
    // play state.
    if (FAILED(sndState.directSound->DuplicateSoundBuffer(buffer, &duplicate))) return nullptr;
    return duplicate;
}
