// 3D sound, heard through the loopback output: WAV files built in code, the listener on the
// camera, distances, channels, the per-frame update and the module after a failed start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "audio/sound_3d.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/scene/camera.h"
#include "platform/dsound/audio_output.h"
#include "platform/dsound/eax.h"
#include "platform/win32/headless/headless.h"
#include "zdtest/sound_support.h"

namespace {

// A WAV of 16-bit mono sine at 44100 Hz, `frames` long.
WavSpec SineWav(int frames, float amplitude = 0.5f) {
    WavSpec spec;
    spec.rate = 44100;
    spec.data = SampleBytes(SineSamples(frames, amplitude));
    return spec;
}

class Sound3DTest : public testing::Test {
  protected:
    // Each test starts the module on fresh tracked memory and the loopback output, with a non-null
    // window handle, no current camera and 3D on; TearDown puts the camera and the 3D switch back
    // because tests change both globals.
    void SetUp() override {
        ZD_MemInit();
        HeadlessReset();
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
        ZD_SetWindowHandle(reinterpret_cast<HWND>(uintptr_t(0x20)));
        zdCameraState.currentCamera = nullptr;
        snd3DSound = 1;
    }
    void TearDown() override {
        // The tables are freed and the module shut down before the leak check, so the check sees
        // only what a test itself lost.
        SND_FreeInstanceTable();
        SND_FreeSampleTable();
        SND_ShutdownSound();
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
        zdCameraState.currentCamera = nullptr;
        snd3DSound = 1;
        EXPECT_EQ(ZD_MemBlockCount(), 0) << "tracked blocks left behind";
        ZD_MemShutdown();
        EXPECT_TRUE(HeadlessBoxes().empty()); // no error box, ever
    }

    // Starts the module as the programs do.
    void Start(int samples = 8, int instances = 40) {
        ASSERT_EQ(SND_InitializeSound(), 1);
        SND_CreateSampleTable(samples);
        // 40 instance slots outnumber the 33 instances that ThirtyThirdInstanceGetsNoChannel
        // makes, so there the channels run out and not the table.
        SND_CreateInstanceTable(instances);
        SND_SetListenerPosition(0, 0, 0);
    }

    // SND_LoadWav takes a writable name and lowers its case in place, as the missing-file case
    // shows, so it is given a copy.
    int Load(const char* name, const WavSpec& spec) {
        WriteBytes(name, BuildWav(spec));
        std::string copy = name;
        return SND_LoadWav(copy.data());
    }

    // Runs the frame update and mixes a stretch after the mixer has settled.
    ChannelLevels UpdateAndListen() {
        SND_UpdateSound();
        // The first 2048 frames are mixed and dropped; 4410 frames, a tenth of a second at 44100
        // Hz, are then measured.
        MixFrames(2048);
        return MixLevels(4410);
    }

    int ChannelsInUse() {
        int used = 0;
        for (int n = 0; n < SND_MAX_CHANNELS; ++n) used += sndState.channels[n].used;
        return used;
    }
};

TEST_F(Sound3DTest, WavFilesBuiltInCode) {
    struct Case {
        const char* what;
        WavSpec spec;
        bool loads;
    };
    auto with = [](auto change) {
        WavSpec spec = SineWav(2000);
        change(spec);
        return spec;
    };
    std::vector<uint8_t> eightBit(2001);
    // Unsigned 8-bit samples swing 60 either side of 128, and 2001 bytes make the data chunk odd
    // in size.
    for (size_t k = 0; k < eightBit.size(); ++k)
        eightBit[k] = uint8_t(128 + 60 * std::sin(k * 0.1));
    const Case cases[] = {
        {"16-bit mono", SineWav(2000), true},
        {"8-bit mono of odd size", with([&](WavSpec& s) { s.bits = 8, s.data = eightBit; }), true},
        {"stereo with 3D on", with([](WavSpec& s) { s.channels = 2; }), false},
        {"float tag", with([](WavSpec& s) { s.tag = 3, s.bits = 32; }), false},
        {"data before fmt", with([](WavSpec& s) { s.dataBeforeFmt = true; }), false},
        {"odd chunk ahead of fmt", with([](WavSpec& s) { s.extraChunk = true; }), true},
        {"fmt with extra bytes", with([](WavSpec& s) { s.fmtSize = 18; }), true},
        {"short fmt", with([](WavSpec& s) { s.fmtSize = 14; }), false},
        {"truncated in the data", with([](WavSpec& s) { s.truncateTo = 1000; }), false},
        {"truncated in the header", with([](WavSpec& s) { s.truncateTo = 30; }), false},
        {"data size past the file", with([](WavSpec& s) { s.dataSizeField = 0x7ffffff0; }), false},
        {"data size of 2^32 - 1", with([](WavSpec& s) { s.dataSizeField = 0xffffffff; }), false},
        {"no samples", with([](WavSpec& s) { s.data.clear(); }), false},
    };
    // One slot for each case plus one, enough for every loaded case to take a slot of its own.
    Start(int(std::size(cases)) + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int index = Load("case.wav", c.spec);
        EXPECT_EQ(index >= 0, c.loads);
        if (index < 0) continue;
        // A loaded sample plays.
        SND_INSTANCE* i = SND_CreateInstance(index, 0);
        ASSERT_NE(i, nullptr);
        // The instance is put one unit in front of the listener at the origin, so a loaded sample
        // is heard.
        SND_SetInstancePosition(i, 0, 0, 1);
        SND_PlayInstance(i);
        EXPECT_GT(MixLevels(1000).Sum(), 0.05);
        SND_FreeInstance(i);
    }
    // Not a RIFF file at all, a RIFF size of 4, a file that is not there.
    WriteBytes("text.wav", std::vector<uint8_t>(64, 'x'));
    char text[] = "text.wav";
    EXPECT_EQ(SND_LoadWav(text), -1);
    std::vector<uint8_t> four = BuildWav(SineWav(100));
    // Bytes 4 to 7 hold the little-endian RIFF size, and a size of 4 covers the form type and
    // nothing after it.
    four[4] = 4, four[5] = four[6] = four[7] = 0;
    WriteBytes("four.wav", four);
    char fourName[] = "four.wav";
    EXPECT_EQ(SND_LoadWav(fourName), -1);
    char missing[] = "Missing.WAV";
    EXPECT_EQ(SND_LoadWav(missing), -1); // logged, not fatal
    // The name is lowered in place even when the file cannot be opened.
    EXPECT_STREQ(missing, "missing.wav");
}

// Each load takes the next slot, even for a name already loaded; finding returns the lowest
// matching slot and lowers the caller's name.
TEST_F(Sound3DTest, SameFileTwiceFillsTwoSlotsAndTheFirstIsFound) {
    Start();
    EXPECT_EQ(Load("Shot.wav", SineWav(100)), 0);
    EXPECT_EQ(Load("shot.WAV", SineWav(100)), 1);
    char name[] = "SHOT.WAV";
    EXPECT_EQ(SND_FindSample(name), 0);
    EXPECT_STREQ(name, "shot.wav");
    char other[] = "other.wav";
    EXPECT_EQ(SND_FindSample(other), -1);
    EXPECT_STREQ(sndState.samples[1].name, "shot.wav");
}

// The listener stands at the camera and hears with its orientation, roll included.
TEST_F(Sound3DTest, ListenerFollowsTheCamera) {
    struct Case {
        const char* what;
        float target[3];
        float up[3];
        float roll;
        int side; // 1 right, -1 left, 0 straight above or below
    };
    // The source on +x is right of a camera looking along +z, left when it looks along -z or is
    // rolled 180, and level with a quarter roll or when +x lies on the view line.
    const Case cases[] = {
        {"looking +z", {0, 0, 10}, {0, 1, 0}, 0, 1},
        {"looking -z", {0, 0, -10}, {0, 1, 0}, 0, -1},
        {"rolled over", {0, 0, 10}, {0, 1, 0}, 180, -1},
        {"rolled a quarter", {0, 0, 10}, {0, 1, 0}, 90, 0},
        {"looking along +x", {10, 0, 0}, {0, 1, 0}, 0, 0},
        {"looking along -y with +x above", {0, -10, 0}, {0, 1, 0}, 0, 0},
    };
    Start();
    int sample = Load("tone.wav", SineWav(44100));
    SND_INSTANCE* i = SND_CreateInstance(sample, 1);
    // The source, 5 units away, lies inside the 10-unit minimum distance, so the cases differ in
    // panning rather than in loudness.
    SND_SetInstanceDistances(i, 10, 10000);
    SND_SetInstancePosition(i, 5, 0, 0); // on the camera's right when it looks along +z
    SND_PlayInstance(i);
    ZD_CAMERA camera = {};
    zdCameraState.currentCamera = &camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memcpy(camera.target, c.target, sizeof camera.target);
        memcpy(camera.up, c.up, sizeof camera.up);
        camera.roll = c.roll;
        ChannelLevels levels = UpdateAndListen();
        // The louder side must beat twice the other plus a small floor; a source on the centre
        // line must keep both sides within a tenth of the total.
        if (c.side > 0)
            EXPECT_GT(levels.right, 2 * levels.left + 1e-4);
        else if (c.side < 0)
            EXPECT_GT(levels.left, 2 * levels.right + 1e-4);
        else
            EXPECT_NEAR(levels.right, levels.left, 0.1 * levels.Sum());
    }
}

TEST_F(Sound3DTest, DistancesSetTheRolloff) {
    Start();
    SND_INSTANCE* i = SND_CreateInstance(Load("tone.wav", SineWav(44100)), 1);
    SND_SetInstanceDistances(i, 10, 1000);
    SND_SetInstancePosition(i, 0, 0, 10);
    SND_PlayInstance(i);
    double atMin = UpdateAndListen().Sum();
    ASSERT_GT(atMin, 0.01);
    SND_SetInstancePosition(i, 0, 0, 40);
    // The level falls as the minimum over the distance: 10 / 40 = 0.25 of the level at the
    // minimum.
    EXPECT_NEAR(UpdateAndListen().Sum() / atMin, 0.25, 0.02);
}

TEST_F(Sound3DTest, LoopingInstanceStopsBeyondItsMaximumDistanceAndRestartsInside) {
    Start();
    SND_INSTANCE* i = SND_CreateInstance(Load("hum.wav", SineWav(44100)), 1);
    SND_SetInstanceDistances(i, 1, 100);
    SND_SetInstancePosition(i, 0, 0, 0);
    SND_PlayInstance(i);
    EXPECT_EQ(i->playing, 1);
    EXPECT_EQ(ChannelsInUse(), 1);

    // One unit past the maximum distance of 100.
    SND_SetListenerPosition(101, 0, 0);
    ChannelLevels far = UpdateAndListen();
    EXPECT_EQ(i->playing, 0);
    // The instance keeps its slot but gives up its channel, so it can start again when the
    // listener comes back inside.
    EXPECT_EQ(i->used, 1);
    EXPECT_EQ(ChannelsInUse(), 0);
    EXPECT_LT(far.Sum(), 1e-6);

    SND_SetListenerPosition(99, 0, 0);
    ChannelLevels near = UpdateAndListen();
    EXPECT_EQ(i->playing, 1);
    EXPECT_EQ(ChannelsInUse(), 1);
    EXPECT_GT(near.Sum(), 1e-3);
}

TEST_F(Sound3DTest, OneShotInstanceIsFreedOnceItHasPlayed) {
    Start();
    // A one-shot instance (second argument 0) of a 1000-frame sample.
    SND_INSTANCE* i = SND_CreateInstance(Load("click.wav", SineWav(1000)), 0);
    SND_PlayInstance(i);
    // Just started, it is still in use at the first update.
    SND_UpdateSound();
    EXPECT_EQ(i->used, 1);
    MixFrames(2000);
    // After 2000 mixed frames the 1000-frame sample has ended, so this update frees the instance,
    // its buffer and its channel.
    SND_UpdateSound();
    EXPECT_EQ(i->used, 0);
    EXPECT_EQ(i->buffer, nullptr);
    EXPECT_EQ(ChannelsInUse(), 0);
}

TEST_F(Sound3DTest, ThirtyThirdInstanceGetsNoChannel) {
    Start();
    int sample = Load("tone.wav", SineWav(44100));
    std::vector<SND_INSTANCE*> instances;
    for (int k = 0; k < 33; ++k) {
        instances.push_back(SND_CreateInstance(sample, 0));
        ASSERT_NE(instances.back(), nullptr);
        SND_PlayInstance(instances.back());
    }
    // All 32 channels fill; the 33rd instance exists but holds channel -1 and a buffer that is not
    // playing.
    EXPECT_EQ(ChannelsInUse(), 32);
    EXPECT_EQ(instances[32]->playing, 0);
    EXPECT_EQ(instances[32]->channel, -1);
    EXPECT_FALSE(SND_IsBufferPlaying(instances[32]->buffer));
    // A free channel lets it play.
    SND_FreeInstance(instances[0]);
    // Freeing an instance releases its channel, and the waiting instance takes it on its next
    // play.
    SND_PlayInstance(instances[32]);
    EXPECT_EQ(instances[32]->playing, 1);
    EXPECT_EQ(ChannelsInUse(), 32);
}

// An instance that never played holds no channel, so stopping and freeing it must leave channel 0
// with the instance that holds it.
TEST_F(Sound3DTest, InstancesThatNeverPlayedLeaveTheChannelsAlone) {
    Start();
    int sample = Load("tone.wav", SineWav(44100));
    SND_INSTANCE* playing = SND_CreateInstance(sample, 0);
    SND_PlayInstance(playing);
    ASSERT_EQ(playing->channel, 0);
    SND_INSTANCE* idle = SND_CreateInstance(sample, 0);
    SND_StopInstance(idle);
    SND_FreeInstance(idle);
    EXPECT_EQ(sndState.channels[0].used, 1);
    EXPECT_EQ(sndState.channels[0].instance, playing);
    // Playing twice keeps the one channel.
    SND_PlayInstance(playing);
    EXPECT_EQ(ChannelsInUse(), 1);
}

TEST_F(Sound3DTest, StoppingAllFreesEveryUsedInstance) {
    Start();
    int sample = Load("tone.wav", SineWav(44100));
    SND_INSTANCE* a = SND_CreateInstance(sample, 1);
    SND_INSTANCE* b = SND_CreateInstance(sample, 1);
    SND_INSTANCE* c = SND_CreateInstance(sample, 0);
    SND_PlayInstance(a);
    SND_PlayInstance(c);
    SND_StopInstance(c);
    // Every used instance is freed, whether playing (a), never played (b) or already stopped (c).
    SND_StopAllInstances();
    for (SND_INSTANCE* i : {a, b, c}) {
        EXPECT_EQ(i->used, 0);
        EXPECT_EQ(i->buffer, nullptr);
        EXPECT_EQ(i->buffer3D, nullptr);
    }
    EXPECT_EQ(ChannelsInUse(), 0);
    EXPECT_LT(MixLevels(2000).Sum(), 1e-6);
}

TEST_F(Sound3DTest, InstanceFollowsItsEntityUntilDetached) {
    Start();
    SND_INSTANCE* i = SND_CreateInstance(Load("tone.wav", SineWav(44100)), 1);
    SND_SetInstanceDistances(i, 1, 1000);
    auto* entity = new ZD_ENTITY{};
    entity->position[0] = -30;
    EXPECT_EQ(SND_AttachInstance(i, entity), i);
    SND_PlayInstance(i);
    entity->position[0] = 30;
    // The update reads the entity's position, 30, and a velocity of 60 that matches the move from
    // -30 at attach time.
    ChannelLevels right = UpdateAndListen();
    EXPECT_EQ(i->position[0], 30.0f);
    EXPECT_EQ(i->velocity[0], 60.0f);
    EXPECT_GT(right.right, 2 * right.left);
    SND_DetachEntity(entity);
    delete entity; // the update must not look at it again
    SND_UpdateSound();
    // Once detached, the instance keeps its last position and no longer reads the entity.
    EXPECT_EQ(i->source, nullptr);
    EXPECT_EQ(i->position[0], 30.0f);
    // A null instance is handed back as null.
    EXPECT_EQ(SND_AttachInstance(nullptr, nullptr), nullptr);
}

TEST_F(Sound3DTest, VolumeTableAndBufferVolume) {
    // Each entry is a thousand times the natural log of index / 63 (hundredths of a decibel),
    // cut toward zero.
    EXPECT_EQ(sndVolumeTable[0], -10000);
    for (int k = 1; k < 64; ++k)
        EXPECT_EQ(sndVolumeTable[k], LONG(1000.0 * std::log(k / 63.0))) << "entry " << k;
    Start();
    SND_INSTANCE* i = SND_CreateInstance(Load("tone.wav", SineWav(44100)), 1);
    LONG volume = 1;
    // Entry 32 is 1000 ln(32/63) = -677.4, cut toward zero to -677; indices below 0 take -10000
    // and indices above 63 take 0.
    const struct {
        int index;
        LONG expected;
    } cases[] = {{-5, -10000}, {0, -10000}, {32, -677}, {63, 0}, {80, 0}};
    for (const auto& c : cases) {
        SND_SetBufferVolume(i->buffer, c.index);
        i->buffer->GetVolume(&volume);
        EXPECT_EQ(volume, c.expected) << "index " << c.index;
    }
    SND_SetBufferVolume(nullptr, 10); // nothing to do, no harm

    // The instance volume is heard.
    SND_SetInstancePosition(i, 0, 0, 1);
    SND_SetInstanceVolume(i, 1.0f);
    SND_PlayInstance(i);
    double full = UpdateAndListen().Sum();
    // 32/63 is expected to land on entry 32, and -677 hundredths of a decibel is an amplitude of
    // 10^(-677/2000), about 0.459.
    SND_SetInstanceVolume(i, 32.0f / 63.0f + 0.001f);
    EXPECT_NEAR(UpdateAndListen().Sum() / full, std::pow(10.0, -677 / 2000.0), 0.01);
}

TEST_F(Sound3DTest, EaxEnvironmentReachesTheReverb) {
    Start();
    ASSERT_EQ(SND_DetectEAX(), 1);
    // The test reads 18 back as the quarry environment.
    SND_SetEAXEnvironment(18);
    DWORD environment = 0;
    ULONG returned = 0;
    ASSERT_EQ(sndState.eaxProperties->Get(DSPROPSETID_EAX_ReverbProperties,
                                          DSPROPERTY_EAX_ENVIRONMENT, nullptr, 0, &environment,
                                          sizeof environment, &returned),
              S_OK);
    EXPECT_EQ(environment, DWORD(EAX_ENVIRONMENT_QUARRY));
}

TEST_F(Sound3DTest, WithoutThreeDSoundSamplesPlayAsTheyAre) {
    // 3D is turned off before Start, and no listener is then made.
    snd3DSound = 0;
    Start();
    EXPECT_EQ(sndState.listener, nullptr);
    WavSpec stereo = SineWav(44100);
    stereo.channels = 2;
    // The mono bytes are appended to themselves, so the two channels carry as many frames as the
    // mono tune had samples.
    stereo.data.insert(stereo.data.end(), stereo.data.begin(), stereo.data.end());
    // Stereo loads with 3D off, though the WAV test refuses it with 3D on.
    SND_INSTANCE* i = SND_CreateInstance(Load("stereo.wav", stereo), 1);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->buffer3D, nullptr);
    SND_SetInstanceDistances(i, 1, 2); // nothing without 3D
    // A maximum distance of 2 and a listener 500 units away change nothing: with no 3D buffer the
    // sound is heard at its own level, equal on both sides.
    SND_SetInstancePosition(i, 500, 0, 0);
    SND_PlayInstance(i);
    SND_SetListenerPosition(1000, 0, 0);
    ChannelLevels levels = UpdateAndListen();
    EXPECT_EQ(i->playing, 1);
    EXPECT_GT(levels.left, 0.1);
    EXPECT_NEAR(levels.left, levels.right, 0.01);
}

// When DirectSound cannot start, the module still answers every call and loses nothing.
TEST_F(Sound3DTest, EveryEntryPointWorksAfterAFailedStart) {
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_NONE);
    EXPECT_EQ(SND_InitializeSound(), 0);
    EXPECT_EQ(SND_DetectEAX(), 0);
    SND_SetEAXEnvironment(18);
    SND_CreateSampleTable(4);
    SND_CreateInstanceTable(4);
    SND_SetDistanceFactor(0.03906f);
    SND_SetListenerPosition(0, 100, 500);
    SND_SetDopplerFactor(1.0f);
    // With no output, loads still fill slots 0 and 1 with null buffers and can be found, but no
    // instance is made, so every instance call below receives null.
    EXPECT_EQ(Load("Step.wav", SineWav(100)), 0);
    EXPECT_EQ(Load("quiet.wav", SineWav(100, 0.1f)), 1);
    EXPECT_EQ(sndState.samples[0].buffer, nullptr);
    char name[] = "STEP.WAV";
    EXPECT_EQ(SND_FindSample(name), 0);
    SND_INSTANCE* i = SND_CreateInstance(0, 1);
    EXPECT_EQ(i, nullptr);
    SND_AttachInstance(i, nullptr);
    SND_SetInstanceDistances(i, 1, 2);
    SND_SetInstancePosition(i, 1, 2, 3);
    SND_SetInstanceVelocity(i, 1, 2, 3);
    SND_SetInstanceVolume(i, 0.5f);
    SND_PlayInstance(i);
    SND_StopInstance(i);
    SND_FreeInstance(i);
    ZD_CAMERA camera = {};
    zdCameraState.currentCamera = &camera;
    SND_UpdateSound();
    SND_StopAllInstances();
    EXPECT_EQ(SND_FindFreeChannel(), -1);
    EXPECT_EQ(SND_DuplicateBuffer(nullptr), nullptr);
    EXPECT_EQ(SND_IsBufferPlaying(nullptr), 0);
    SND_PlayBuffer(nullptr, 1);
    SND_StopBuffer(nullptr);
}

} // namespace
