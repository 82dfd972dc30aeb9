// The DirectSound-style layer, heard through the loopback output: buffers, duplicates, volume,
// 3D positions against the listener, rolloff, deferred settings and the EAX reverb; and the
// output mixed in any pieces, on a thread of its own while the sound system starts and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <stop_token>
#include <thread>

#include "platform/dsound/audio_output.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/eax.h"
#include "platform/media/media_stream.h"
#include "zdtest/sound_support.h"

namespace {

HWND FakeWindow() {
    return reinterpret_cast<HWND>(uintptr_t(0x10));
}

WAVEFORMATEX Format(WORD channels, WORD bits, DWORD rate = 44100, WORD tag = WAVE_FORMAT_PCM) {
    WAVEFORMATEX f = {};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// A buffer of a sound object holding a sine of the given frames; 3D buffers are mono.
IDirectSoundBuffer* CreateSineBuffer(LPDIRECTSOUND sound, DWORD flags, int frames,
                                     float amplitude = 0.5f) {
    WAVEFORMATEX f = Format(1, 16);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = flags;
    desc.dwBufferBytes = DWORD(frames * 2);
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (!buffer) return nullptr;
    std::vector<uint8_t> bytes = SampleBytes(SineSamples(frames, amplitude));
    void* part = nullptr;
    DWORD size = 0;
    EXPECT_EQ(buffer->Lock(0, 0, &part, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    memcpy(part, bytes.data(), size);
    EXPECT_EQ(buffer->Unlock(part, size, nullptr, 0), DS_OK);
    return buffer;
}

class SoundLayer : public testing::Test {
  protected:
    void SetUp() override {
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
        ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
        ASSERT_EQ(sound->SetCooperativeLevel(FakeWindow(), DSSCL_EXCLUSIVE), DS_OK);
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        ASSERT_EQ(sound->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener,
                                          reinterpret_cast<void**>(&listener)),
                  DS_OK);
    }
    void TearDown() override {
        for (IDirectSoundBuffer* b : made) b->Release();
        if (listener) listener->Release();
        if (primary) primary->Release();
        if (sound) sound->Release();
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
    }

    // A buffer holding a sine of the given frames, released at the end of the test.
    IDirectSoundBuffer* SineBuffer(DWORD flags, int frames = 44100, float amplitude = 0.5f) {
        IDirectSoundBuffer* buffer = CreateSineBuffer(sound, flags, frames, amplitude);
        if (buffer) made.push_back(buffer);
        return buffer;
    }

    IDirectSound3DBuffer* Buffer3D(IDirectSoundBuffer* buffer) {
        IDirectSound3DBuffer* b3 = nullptr;
        EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)),
                  DS_OK);
        if (b3) b3->Release(); // the buffer in `made` keeps the object alive
        return b3;
    }

    LPDIRECTSOUND sound = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSound3DListener* listener = nullptr;
    std::vector<IDirectSoundBuffer*> made;
};

TEST_F(SoundLayer, SourceToTheListenersRightIsLouderOnTheRight) {
    struct Case {
        const char* what;
        D3DVECTOR front, top, source;
        bool louderRight;
    };
    const Case cases[] = {
        {"facing +z, source at +x", {0, 0, 1}, {0, 1, 0}, {5, 0, 0}, true},
        {"facing +z, source at -x", {0, 0, 1}, {0, 1, 0}, {-5, 0, 0}, false},
        {"facing -z, source at +x", {0, 0, -1}, {0, 1, 0}, {5, 0, 0}, false},
        {"facing +x, source ahead-right at -z", {1, 0, 0}, {0, 1, 0}, {0, 0, -5}, true},
        {"facing +z upside down, source at +x", {0, 0, 1}, {0, -1, 0}, {5, 0, 0}, false},
    };
    IDirectSoundBuffer* buffer = SineBuffer(DSBCAPS_CTRL3D | DSBCAPS_STATIC);
    IDirectSound3DBuffer* b3 = Buffer3D(buffer);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listener->SetOrientation(c.front.x, c.front.y, c.front.z, c.top.x, c.top.y, c.top.z,
                                 DS3D_IMMEDIATE);
        b3->SetPosition(c.source.x, c.source.y, c.source.z, DS3D_IMMEDIATE);
        MixFrames(2048); // let the mixer's smoothing settle
        ChannelLevels levels = MixLevels(4410);
        if (c.louderRight)
            EXPECT_GT(levels.right, 2.0 * levels.left + 1e-4);
        else
            EXPECT_GT(levels.left, 2.0 * levels.right + 1e-4);
    }
}

TEST_F(SoundLayer, LoudnessFallsInverselyWithDistanceBetweenMinimumAndMaximum) {
    IDirectSoundBuffer* buffer = SineBuffer(DSBCAPS_CTRL3D | DSBCAPS_STATIC);
    IDirectSound3DBuffer* b3 = Buffer3D(buffer);
    b3->SetMinDistance(10.0f, DS3D_IMMEDIATE);
    b3->SetMaxDistance(80.0f, DS3D_IMMEDIATE);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    auto levelAt = [&](float z) {
        b3->SetPosition(0, 0, z, DS3D_IMMEDIATE);
        MixFrames(2048);
        return MixLevels(4410).Sum();
    };
    double atMin = levelAt(10.0f);
    ASSERT_GT(atMin, 0.01);
    EXPECT_NEAR(levelAt(5.0f) / atMin, 1.0, 0.02);  // inside the minimum: full
    EXPECT_NEAR(levelAt(20.0f) / atMin, 0.5, 0.02); // twice the minimum: half
    EXPECT_NEAR(levelAt(40.0f) / atMin, 0.25, 0.02);
    EXPECT_NEAR(levelAt(80.0f) / atMin, 0.125, 0.01);
    EXPECT_NEAR(levelAt(400.0f) / atMin, 0.125, 0.01); // beyond the maximum: no further fall
    listener->SetRolloffFactor(0.0f, DS3D_IMMEDIATE);
    EXPECT_NEAR(levelAt(40.0f) / atMin, 1.0, 0.02);
}

TEST_F(SoundLayer, DeferredSettingsWaitForTheCommit) {
    IDirectSoundBuffer* buffer = SineBuffer(DSBCAPS_CTRL3D | DSBCAPS_STATIC);
    IDirectSound3DBuffer* b3 = Buffer3D(buffer);
    b3->SetPosition(-5, 0, 0, DS3D_IMMEDIATE);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    MixFrames(2048);
    b3->SetPosition(5, 0, 0, DS3D_DEFERRED);
    listener->SetPosition(0, 0, 0, DS3D_DEFERRED);
    MixFrames(2048);
    ChannelLevels before = MixLevels(4410);
    EXPECT_GT(before.left, before.right);
    DS3DBUFFER applied = {};
    applied.dwSize = sizeof(applied);
    b3->GetAllParameters(&applied);
    EXPECT_EQ(applied.vPosition.x, -5.0f);

    listener->CommitDeferredSettings();
    MixFrames(2048);
    ChannelLevels after = MixLevels(4410);
    EXPECT_GT(after.right, after.left);
    b3->GetAllParameters(&applied);
    EXPECT_EQ(applied.vPosition.x, 5.0f);
}

// Zero crossings per channel over a stretch: the pitch heard.
int Crossings(const std::vector<float>& stereo) {
    int count = 0;
    for (size_t i = 2; i + 1 < stereo.size(); i += 2)
        count += (stereo[i] + stereo[i + 1] >= 0) != (stereo[i - 2] + stereo[i - 1] >= 0);
    return count;
}

TEST_F(SoundLayer, VelocitiesShiftThePitch) {
    IDirectSoundBuffer* buffer = SineBuffer(DSBCAPS_CTRL3D | DSBCAPS_STATIC);
    IDirectSound3DBuffer* b3 = Buffer3D(buffer);
    b3->SetPosition(0, 0, 10, DS3D_IMMEDIATE); // ahead of the listener
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    MixFrames(2048);
    int still = Crossings(MixFrames(8820));
    b3->SetVelocity(0, 0, -100, DS3D_IMMEDIATE); // coming closer
    MixFrames(2048);
    int approaching = Crossings(MixFrames(8820));
    b3->SetVelocity(0, 0, 100, DS3D_IMMEDIATE);
    MixFrames(2048);
    int leaving = Crossings(MixFrames(8820));
    // 343.3 units a second is the speed of sound at the default distance factor.
    EXPECT_NEAR(double(approaching) / still, 343.3 / 243.3, 0.05);
    EXPECT_NEAR(double(leaving) / still, 343.3 / 443.3, 0.05);
    listener->SetDopplerFactor(0.0f, DS3D_IMMEDIATE);
    MixFrames(2048);
    EXPECT_NEAR(Crossings(MixFrames(8820)), still, 4);
}

TEST_F(SoundLayer, VolumeIsHundredthsOfADecibel) {
    IDirectSoundBuffer* buffer = SineBuffer(DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    MixFrames(2048);
    double full = MixLevels(4410).Sum();
    ASSERT_GT(full, 0.01);
    const struct {
        LONG volume;
        double ratio;
    } cases[] = {{0, 1.0}, {-600, 0.5012}, {-2000, 0.1}, {-4000, 0.01}, {-10000, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
        MixFrames(2048);
        EXPECT_NEAR(MixLevels(4410).Sum() / full, c.ratio, 0.01);
        LONG read = 1;
        buffer->GetVolume(&read);
        EXPECT_EQ(read, c.volume);
    }
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    // Without volume control the call is refused and the sound stays as it was.
    IDirectSoundBuffer* plain = SineBuffer(DSBCAPS_STATIC);
    EXPECT_EQ(plain->SetVolume(-600), DSERR_CONTROLUNAVAIL);
}

TEST_F(SoundLayer, BufferCreationChecksTheFormat) {
    struct Case {
        const char* what;
        WAVEFORMATEX format;
        DWORD flags;
        DWORD bytes;
        HRESULT expected;
    };
    WAVEFORMATEX badAlign = Format(2, 16);
    badAlign.nBlockAlign = 3;
    const Case cases[] = {
        {"8-bit mono", Format(1, 8), DSBCAPS_STATIC, 100, DS_OK},
        {"16-bit stereo", Format(2, 16), DSBCAPS_STATIC, 100, DS_OK},
        {"float mono", Format(1, 32, 44100, WAVE_FORMAT_IEEE_FLOAT), DSBCAPS_STATIC, 100, DS_OK},
        {"3D mono", Format(1, 16), DSBCAPS_CTRL3D, 100, DS_OK},
        {"3D stereo", Format(2, 16), DSBCAPS_CTRL3D, 100, DSERR_INVALIDPARAM},
        {"24-bit", Format(1, 24), DSBCAPS_STATIC, 99, DSERR_BADFORMAT},
        {"six channels", Format(6, 16), DSBCAPS_STATIC, 120, DSERR_BADFORMAT},
        {"tag 2", Format(1, 16, 44100, 2), DSBCAPS_STATIC, 100, DSERR_BADFORMAT},
        {"block align", badAlign, DSBCAPS_STATIC, 100, DSERR_BADFORMAT},
        {"rate 50", Format(1, 16, 50), DSBCAPS_STATIC, 100, DSERR_BADFORMAT},
        {"empty", Format(1, 16), DSBCAPS_STATIC, 0, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WAVEFORMATEX f = c.format;
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = c.flags;
        desc.dwBufferBytes = c.bytes;
        desc.lpwfxFormat = &f;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected);
        EXPECT_EQ(buffer != nullptr, c.expected == DS_OK);
        if (buffer) buffer->Release();
    }
}

TEST_F(SoundLayer, OneShotEndsAndAStoppedBufferGoesOnWhereItStopped) {
    IDirectSoundBuffer* buffer = SineBuffer(DSBCAPS_STATIC, 4410);
    DWORD status = 99;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    buffer->Play(0, 0, 0);
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING));
    MixFrames(3000);
    buffer->Stop();
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_LT(MixLevels(1000).Sum(), 1e-6); // stopped: silent
    buffer->Play(0, 0, 0);
    // 1410 frames were left: the buffer sounds a little longer, then ends by itself.
    std::vector<float> out = MixFrames(3000);
    EXPECT_GT(LevelsOf(out, 0, 1200).Sum(), 0.1);
    EXPECT_LT(LevelsOf(out, 1600, 1400).Sum(), 1e-6);
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);

    buffer->Play(0, 0, DSBPLAY_LOOPING);
    MixFrames(10000);
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
}

TEST_F(SoundLayer, DuplicatesShareTheSamplesAndPlayApart) {
    IDirectSoundBuffer* original = SineBuffer(DSBCAPS_CTRL3D | DSBCAPS_STATIC);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(sound->DuplicateSoundBuffer(original, &copy), DS_OK);
    made.push_back(copy);
    Buffer3D(original)->SetPosition(-5, 0, 0, DS3D_IMMEDIATE);
    Buffer3D(copy)->SetPosition(5, 0, 0, DS3D_IMMEDIATE);
    copy->Play(0, 0, DSBPLAY_LOOPING);
    MixFrames(2048);
    ChannelLevels onlyCopy = MixLevels(4410);
    EXPECT_GT(onlyCopy.right, 0.05);
    EXPECT_LT(onlyCopy.left, 0.5 * onlyCopy.right);
    DWORD status = 0;
    original->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // Releasing the original leaves the duplicate's samples in place.
    made.erase(made.begin());
    original->Release();
    MixFrames(1024);
    EXPECT_NEAR(MixLevels(4410).right, onlyCopy.right, 0.02);

    IDirectSoundBuffer* none = nullptr;
    EXPECT_EQ(sound->DuplicateSoundBuffer(primary, &none), DSERR_INVALIDCALL);
    EXPECT_EQ(none, nullptr);
}

TEST_F(SoundLayer, LockWrapsAroundTheEndAndChecksItsRange) {
    IDirectSoundBuffer* buffer = SineBuffer(DSBCAPS_STATIC, 100); // 200 bytes
    void *a = nullptr, *b = nullptr;
    DWORD na = 0, nb = 0;
    ASSERT_EQ(buffer->Lock(150, 100, &a, &na, &b, &nb, 0), DS_OK);
    EXPECT_EQ(na, 50u);
    EXPECT_EQ(nb, 50u);
    EXPECT_EQ(static_cast<uint8_t*>(a) - static_cast<uint8_t*>(b), 150);
    EXPECT_EQ(buffer->Lock(0, 10, &a, &na, &b, &nb, 0), DSERR_INVALIDCALL); // already locked
    EXPECT_EQ(buffer->Unlock(a, na, b, nb), DS_OK);
    EXPECT_EQ(buffer->Lock(200, 10, &a, &na, &b, &nb, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 201, &a, &na, &b, &nb, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(150, 100, &a, &na, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(a, na, nullptr, 0), DSERR_INVALIDCALL); // not locked
}

TEST_F(SoundLayer, NewSamplesReachTheNextPlay) {
    IDirectSoundBuffer* buffer = SineBuffer(DSBCAPS_STATIC, 4410, 0.0f);
    buffer->Play(0, 0, 0);
    EXPECT_LT(MixLevels(1000).Sum(), 1e-6);
    buffer->Stop();
    std::vector<uint8_t> loud = SampleBytes(SineSamples(4410, 0.5f));
    void* part = nullptr;
    DWORD size = 0;
    buffer->Lock(0, 0, &part, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    memcpy(part, loud.data(), size);
    buffer->Unlock(part, size, nullptr, 0);
    buffer->Play(0, 0, 0);
    EXPECT_GT(MixLevels(1000).Sum(), 0.1);
}

TEST_F(SoundLayer, PrimaryBufferFormatNeedsPriorityAndListenerNeeds3D) {
    WAVEFORMATEX f = Format(2, 16);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM); // the primary buffer only loops
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    sound->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL);
    EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(sound->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);

    IDirectSoundBuffer* plain = SineBuffer(DSBCAPS_STATIC);
    void* none = &f;
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSound3DBuffer, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(listener->SetDopplerFactor(100.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(listener->SetDistanceFactor(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(listener->SetPosition(NAN, 0, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    DS3DLISTENER all = {};
    all.dwSize = sizeof(all);
    listener->GetAllParameters(&all);
    EXPECT_EQ(all.vOrientFront.z, 1.0f);
    EXPECT_EQ(all.flDopplerFactor, 1.0f);
}

// The level of the tail after a short burst, with and without an environment.
TEST_F(SoundLayer, EaxEnvironmentAddsAReverbTail) {
    IDirectSoundBuffer* burst = SineBuffer(DSBCAPS_CTRL3D | DSBCAPS_STATIC, 2205);
    Buffer3D(burst)->SetPosition(0, 0, 2, DS3D_IMMEDIATE);
    IKsPropertySet* properties = nullptr;
    ASSERT_EQ(burst->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties)),
              S_OK);
    ULONG support = 0;
    EXPECT_EQ(properties->QuerySupport(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ENVIRONMENT,
                                       &support),
              S_OK);
    EXPECT_EQ(support, ULONG(KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET));
    EXPECT_EQ(properties->QuerySupport(DSPROPSETID_EAXBUFFER_ReverbProperties,
                                       DSPROPERTY_EAXBUFFER_REVERBMIX, &support),
              S_OK);
    EXPECT_EQ(properties->QuerySupport(IID_IDirectSound, 0, &support), E_NOTIMPL);

    auto tail = [&] {
        burst->Play(0, 0, 0);
        std::vector<float> out = MixFrames(22050);
        return LevelsOf(out, 4410, 8820).Sum(); // from 0.05 s after the burst ended
    };
    double dry = tail();
    EXPECT_LT(dry, 1e-6);

    DWORD environment = EAX_ENVIRONMENT_QUARRY;
    ASSERT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ENVIRONMENT, nullptr,
                              0, &environment, sizeof(environment)),
              S_OK);
    double wet = tail();
    EXPECT_GT(wet, 1e-3);
    EAX_REVERBPROPERTIES all = {};
    ULONG returned = 0;
    EXPECT_EQ(properties->Get(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ALL, nullptr, 0,
                              &all, sizeof(all), &returned),
              S_OK);
    EXPECT_EQ(returned, sizeof(all));
    EXPECT_EQ(all.environment, DWORD(EAX_ENVIRONMENT_QUARRY));

    // The buffer's own mix of 0 sends it nowhere.
    float mix = 0.0f;
    EXPECT_EQ(properties->Set(DSPROPSETID_EAXBUFFER_ReverbProperties,
                              DSPROPERTY_EAXBUFFER_REVERBMIX, nullptr, 0, &mix, sizeof(mix)),
              S_OK);
    MixFrames(3 * 44100); // the earlier tail dies away
    EXPECT_LT(tail(), 0.01 * wet);

    for (environment = 0; environment < EAX_ENVIRONMENT_COUNT; ++environment)
        EXPECT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ENVIRONMENT,
                                  nullptr, 0, &environment, sizeof(environment)),
                  S_OK)
            << environment;
    environment = EAX_ENVIRONMENT_COUNT;
    EXPECT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ENVIRONMENT, nullptr,
                              0, &environment, sizeof(environment)),
              E_INVALIDARG);
    EXPECT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ENVIRONMENT, nullptr,
                              0, &environment, 2),
              E_INVALIDARG);
    properties->Release();
}

// Without an audio device a sound object still works, on an output that keeps real time.
TEST(SoundOutput, NullOutputPlaysInRealTime) {
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_NULL);
    LPDIRECTSOUND sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    EXPECT_EQ(ZdAudioOutputInUse(), ZD_AUDIO_OUTPUT_NULL);
    WAVEFORMATEX f = Format(1, 16, 22050);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_STATIC;
    desc.dwBufferBytes = 2205 * 2; // 0.1 s
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    buffer->Play(0, 0, 0);
    // However long a busy machine keeps the output's thread waiting, the sound ends: only an
    // output that never moves on keeps it playing, for a minute, six hundred times its length.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    DWORD status = DSBSTATUS_PLAYING;
    while (status & DSBSTATUS_PLAYING && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer->GetStatus(&status);
    }
    EXPECT_EQ(status, 0u) << "a sound of 0.1 s still played after 60 s";
    buffer->Release();
    sound->Release();
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
}

// The default output is the desktop's audio where there is some, else the silent one: either
// way a sound object is made.
TEST(SoundOutput, DefaultOutputAlwaysOpens) {
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
    LPDIRECTSOUND sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    ZdAudioOutputKind kind = ZdAudioOutputInUse();
    EXPECT_TRUE(kind == ZD_AUDIO_OUTPUT_DEVICE || kind == ZD_AUDIO_OUTPUT_NULL) << kind;
    sound->Release();
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_NONE);
    EXPECT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(sound, nullptr);
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
}

HRESULT SetEnvironment(IKsPropertySet* properties, DWORD environment) {
    return properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ENVIRONMENT, nullptr, 0,
                           &environment, sizeof(environment));
}

// What a looping 3D sine sent into the reverb gives from a fresh loopback output, mixed in the
// pieces given: once after a first environment (a reverb fading in from silence) and once after
// a second (the reverb fading from one room to the other).
struct ReverbMixes {
    std::vector<float> first, second;
};

ReverbMixes MixAcrossEnvironments(const std::vector<int>& pieces) {
    ReverbMixes mixes;
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
    LPDIRECTSOUND sound = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    IDirectSoundBuffer* buffer =
        sound ? CreateSineBuffer(sound, DSBCAPS_CTRL3D | DSBCAPS_STATIC, 44100) : nullptr;
    IKsPropertySet* properties = nullptr;
    if (buffer) buffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties));
    EXPECT_NE(properties, nullptr) << "a 3D buffer of an output with EFX has the EAX set";
    if (properties) {
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        MixFrames(1024); // the start of the sine, mixed the same way every time
        for (std::vector<float>* mix : {&mixes.first, &mixes.second}) {
            const DWORD environment =
                mix == &mixes.first ? EAX_ENVIRONMENT_QUARRY : EAX_ENVIRONMENT_CAVE;
            EXPECT_EQ(SetEnvironment(properties, environment), S_OK);
            for (int frames : pieces) {
                std::vector<float> piece = MixFrames(frames);
                mix->insert(mix->end(), piece.begin(), piece.end());
            }
        }
        properties->Release();
    }
    if (buffer) buffer->Release();
    if (sound) sound->Release();
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
    return mixes;
}

// Whatever pieces the caller asks for, short ones and ones of odd length among them, the reverb
// survives them and the caller gets the frames it asked for, in the order they were mixed: a
// reverb fading in mixes alike in any pieces. (How a fade from one room to another comes out
// depends on where the mixes cut it, so there only the frames are counted and heard.)
TEST(SoundOutput, AMixInPiecesIsTheMixInOnePiece) {
    const std::vector<int> cases[] = {
        {75, 441},         // a short first piece, then one past the end of the fade
        {1, 300},          // a single frame
        {126, 130},        // just short of the fade
        {2, 1024},         // a full block after two frames
        {3, 5, 7, 9, 500}, // several odd ones in a row
        {1023, 1},         // the odd one at the end
        {4, 8, 128, 396},  // whole blocks of four only
    };
    for (const std::vector<int>& pieces : cases) {
        const int total = std::accumulate(pieces.begin(), pieces.end(), 0);
        SCOPED_TRACE(testing::PrintToString(pieces));
        const ReverbMixes whole = MixAcrossEnvironments({total});
        const ReverbMixes cut = MixAcrossEnvironments(pieces);
        for (const std::vector<float>* mix :
             {&whole.first, &whole.second, &cut.first, &cut.second}) {
            ASSERT_EQ(mix->size(), size_t(2 * total));
            EXPECT_GT(LevelsOf(*mix, 0, size_t(total)).Sum(), 0.01) << "the sine is heard";
        }
        float apart = 0.0f;
        for (size_t i = 0; i < whole.first.size(); ++i)
            apart = std::max(apart, std::fabs(whole.first[i] - cut.first[i]));
        EXPECT_LT(apart, 1e-6f);
    }
}

// A sine of a given length for a music stream.
class SineDecoder final : public ZdAudioDecoder {
  public:
    explicit SineDecoder(int64_t frames) : frames_(frames) {}
    int Channels() const override { return 2; }
    int Rate() const override { return 44100; }
    int64_t Length() const override { return frames_; }
    int Read(int16_t* out, int frames) override {
        int n = int(std::min<int64_t>(frames, frames_ - at_));
        for (int i = 0; i < n; ++i, ++at_)
            out[2 * i] = out[2 * i + 1] = int16_t(8000.0 * std::sin(0.05 * double(at_)));
        return n;
    }
    bool Seek(int64_t frame) override {
        if (frame < 0 || frame > frames_) return false;
        at_ = frame;
        return true;
    }

  private:
    int64_t frames_;
    int64_t at_ = 0;
};

// What a thread that mixes the output has done so far, told to whoever waits for it.
struct MixerProgress {
    std::mutex mutex;
    std::condition_variable mixed;
    long mixes = 0;
    float loudest = 0.0f;
};

// The pieces a late output thread takes: whole blocks and what the clock left over.
constexpr int kMixerPieces[] = {441, 1024, 78, 3, 441, 126, 1024, 302, 1, 75, 2, 441};

// Waits until the mixing thread has mixed every piece once more, for as long as a busy machine
// or a single processor keeps it from running and far longer; false if it never did.
bool WaitForAllPieces(MixerProgress& progress) {
    std::unique_lock<std::mutex> lock(progress.mutex);
    const long until = progress.mixes + long(std::size(kMixerPieces));
    return progress.mixed.wait_for(lock, std::chrono::seconds(60),
                                   [&] { return progress.mixes >= until; });
}

// The mixer may run on a thread of its own while the program starts and stops its sound: what
// the character editor does around a restart of its character system, with music streaming, all
// while another thread mixes in the pieces a late output thread takes. The test waits for that
// thread at each stage of every round, so the mixes fall among the sounds however the system
// shares out its processors.
TEST(SoundOutput, MixingOnAnotherThreadSurvivesTheSoundSystemsLife) {
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
    MixerProgress progress;
    // Joined however the test ends, a failed assertion in the middle included.
    std::jthread mixer([&](std::stop_token stop) {
        std::vector<float> out(2 * 1024);
        for (size_t n = 0; !stop.stop_requested(); ++n) {
            const int frames = kMixerPieces[n % std::size(kMixerPieces)];
            if (ZdRenderAudio(out.data(), frames) != frames) {
                std::this_thread::yield(); // no output open at the moment
                continue;
            }
            float peak = 0.0f;
            for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::fabs(out[size_t(i)]));
            {
                std::lock_guard<std::mutex> lock(progress.mutex);
                ++progress.mixes;
                progress.loudest = std::max(progress.loudest, peak);
            }
            progress.mixed.notify_all();
        }
    });
    const DS3DLISTENER startListener = {
        sizeof(DS3DLISTENER), {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f, 1.0f, 1.0f};
    const DWORD environments[] = {EAX_ENVIRONMENT_QUARRY, EAX_ENVIRONMENT_CAVE,
                                  EAX_ENVIRONMENT_HANGAR, EAX_ENVIRONMENT_SEWERPIPE};
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Start-up: the sound object, the primary buffer and its listener.
        LPDIRECTSOUND sound = nullptr;
        ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
        sound->SetCooperativeLevel(FakeWindow(), DSSCL_EXCLUSIVE);
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        IDirectSoundBuffer* primary = nullptr;
        ASSERT_EQ(sound->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        IDirectSound3DListener* listener = nullptr;
        ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener,
                                          reinterpret_cast<void**>(&listener)),
                  DS_OK);
        listener->SetAllParameters(&startListener, DS3D_IMMEDIATE);
        primary->Play(0, 0, DSBPLAY_LOOPING);
        // The EAX probe, whose property set is kept, then the listener's settings.
        IDirectSoundBuffer* probe = CreateSineBuffer(sound, DSBCAPS_CTRL3D | DSBCAPS_STATIC, 512);
        ASSERT_NE(probe, nullptr);
        IKsPropertySet* eax = nullptr;
        ASSERT_EQ(probe->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&eax)), S_OK);
        probe->Release();
        listener->SetDistanceFactor(0.03906f, DS3D_DEFERRED);
        listener->SetPosition(0, 100, 500, DS3D_DEFERRED);
        listener->SetDopplerFactor(1.0f, DS3D_DEFERRED);
        EXPECT_EQ(SetEnvironment(eax, EAX_ENVIRONMENT_QUARRY), S_OK);
        listener->CommitDeferredSettings();
        auto music = std::make_unique<ZdMediaStream>(std::make_unique<SineDecoder>(44100));
        ASSERT_TRUE(music->Valid());
        music->Run();
        ASSERT_TRUE(WaitForAllPieces(progress))
            << "the other thread did not mix within 60 s of the sound system's start";
        // Frames: instances made from a sample, placed, played, moved, stopped and freed.
        IDirectSoundBuffer* sample =
            CreateSineBuffer(sound, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC, 4410);
        ASSERT_NE(sample, nullptr);
        std::vector<IDirectSoundBuffer*> instances;
        for (int frame = 0; frame < 24; ++frame) {
            IDirectSoundBuffer* instance = nullptr;
            ASSERT_EQ(sound->DuplicateSoundBuffer(sample, &instance), DS_OK);
            IDirectSound3DBuffer* b3 = nullptr;
            ASSERT_EQ(
                instance->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)),
                DS_OK);
            b3->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED);
            b3->SetMinDistance(100.0f, DS3D_DEFERRED);
            b3->SetMaxDistance(30000.0f, DS3D_DEFERRED);
            b3->SetPosition(float(frame * 10), 100, 400, DS3D_DEFERRED);
            b3->Release();
            instance->SetVolume(-100 * (frame % 8));
            instance->Play(0, 0, frame % 3 == 0 ? DSBPLAY_LOOPING : 0);
            instances.push_back(instance);
            listener->SetPosition(float(frame), 100, 500 - float(frame), DS3D_DEFERRED);
            listener->SetVelocity(1, 0, -1, DS3D_DEFERRED);
            if (frame % 5 == 4) {
                EXPECT_EQ(SetEnvironment(eax, environments[size_t(frame / 5) % 4]), S_OK);
                listener->SetDistanceFactor(frame % 2 ? 0.03906f : 1.0f, DS3D_DEFERRED);
            }
            listener->CommitDeferredSettings();
            if (frame % 4 == 3) {
                instances.front()->Stop();
                instances.front()->Release();
                instances.erase(instances.begin());
            }
            if (frame == 12) {
                music->Seek(1000);
                ASSERT_TRUE(WaitForAllPieces(progress))
                    << "the other thread did not mix within 60 s while the frames played";
            }
        }
        ASSERT_TRUE(WaitForAllPieces(progress))
            << "the other thread did not mix within 60 s before the shut-down";
        // Shut-down in the module's order: instances, samples, the EAX set, listener, primary,
        // the sound object; the music goes before or after it.
        if (round % 2) music.reset();
        for (IDirectSoundBuffer* instance : instances) {
            instance->Stop();
            instance->Release();
        }
        sample->Release();
        eax->Release();
        listener->Release();
        primary->Stop();
        primary->Release();
        sound->Release();
        music.reset();
    }
    mixer.request_stop();
    mixer.join();
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
    EXPECT_GT(progress.loudest, 0.01f) << "what was played was heard";
}

} // namespace
