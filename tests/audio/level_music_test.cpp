// Level music: the media-file player with its loop and volume, the CD player on a drive built
// in the test, and the segment player that is never there; every player fails quietly.
#include <gtest/gtest.h>

#include <cstdio>

#include "audio/level_music.h"
#include "audio/sound_3d.h"
#include "engine/core/memory.h"
#include "platform/dsound/audio_output.h"
#include "platform/media/cd_audio.h"
#include "platform/win32/headless/headless.h"
#include "zdtest/sound_support.h"

namespace {

// Each test starts on fresh tracked memory and headless state with the loopback output, so what
// the players send can be mixed and measured.
class LevelMusicTest : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        HeadlessReset();
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
    }
    // Every player is shut down, whatever the test left running, before the tracked-block count is
    // checked, so blocks the players still hold are not taken for leaks; the drive factory and the
    // device output are put back for the next test.
    void TearDown() override {
        MUS_ShutdownDirectShow();
        MUS_StopCD();
        MUS_CloseCD();
        MUS_ShutdownDirectMusic();
        ZdSetCdDriveFactory(nullptr);
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
        EXPECT_EQ(ZD_MemBlockCount(), 0);
        ZD_MemShutdown();
        EXPECT_TRUE(HeadlessBoxes().empty());
    }

    // A 44100 Hz sine tune of `frames` samples at half amplitude, written to `name`.
    static void WriteTune(const char* name, int frames) {
        WavSpec spec;
        spec.rate = 44100;
        spec.data = SampleBytes(SineSamples(frames, 0.5f));
        WriteBytes(name, BuildWav(spec));
    }
};

TEST_F(LevelMusicTest, MissingUnplayableAndUnstartedFilesPlayNothing) {
    char name[] = "tune.wav";
    // Removed first so a file left behind by an earlier test cannot be found.
    std::remove(name);
    EXPECT_EQ(MUS_PlayFile(name, 1), MUS_FILE_NOT_STARTED);
    ASSERT_EQ(MUS_InitDirectShow(), 0);
    // Starting the player sets the loudest index, 63, the top of the range the volume test clamps
    // to.
    EXPECT_EQ(musState.volumeIndex, 63);
    EXPECT_EQ(MUS_PlayFile(name, 1), MUS_FILE_MISSING);
    EXPECT_EQ(musState.playing, 0);
    WriteBytes("tune.wav", std::vector<uint8_t>(300, 0x41));
    EXPECT_EQ(MUS_PlayFile(name, 1), MUS_FILE_UNPLAYABLE);
    EXPECT_EQ(musState.playing, 0);
    MUS_LoopFile();
    EXPECT_LT(MixLevels(1000).Sum(), 1e-6);
}

TEST_F(LevelMusicTest, LoopingFileStartsAgainOnTheNextFrame) {
    WriteTune("tune.wav", 3000);
    ASSERT_EQ(MUS_InitDirectShow(), 0);
    // The file was written in lower case, and the name in capitals still plays it.
    char name[] = "TUNE.WAV";
    ASSERT_EQ(MUS_PlayFile(name, 1), 0);
    EXPECT_EQ(musState.playing, 1);
    // The 3000-frame tune ends inside this mix, so frames 0 to 2500 carry sound and frames 3500 to
    // 5000 do not.
    std::vector<float> out = MixFrames(5000);
    EXPECT_GT(LevelsOf(out, 0, 2500).Sum(), 0.1);
    EXPECT_LT(LevelsOf(out, 3500, 1500).Sum(), 1e-6); // at the end until the frame's call
    MUS_LoopFile();
    EXPECT_GT(MixLevels(2000).Sum(), 0.1);

    // Without the loop flag it stays at its end.
    ASSERT_EQ(MUS_PlayFile(name, 0), 0);
    MixFrames(5000);
    MUS_LoopFile();
    EXPECT_LT(MixLevels(2000).Sum(), 1e-6);
    // The player rests on the tune's last frame, 3000, rather than wrapping round.
    EXPECT_EQ(musState.filePlayer->Position(), 3000);
}

TEST_F(LevelMusicTest, FileVolumeIsClampedToTheTable) {
    WriteTune("tune.wav", 44100);
    ASSERT_EQ(MUS_InitDirectShow(), 0);
    char name[] = "tune.wav";
    ASSERT_EQ(MUS_PlayFile(name, 1), 0);
    MixFrames(1000);
    double full = MixLevels(4410).Sum();
    ASSERT_GT(full, 0.1);
    // Indices below 1 are silent and indices above 63 play at full level; 0.4586 is
    // 10^(-677/2000), the level the 3D sound test expects for index 32 at -677 hundredths of a
    // decibel.
    const struct {
        int index;
        double ratio;
    } cases[] = {{-1, 0.0}, {0, 0.0}, {32, 0.4586}, {63, 1.0}, {100, 1.0}};
    for (const auto& c : cases) {
        MUS_SetFileVolume(c.index);
        // The index is stored as given, even -1 and 100; the clamping shows only in what is heard.
        EXPECT_EQ(musState.volumeIndex, c.index);
        MixFrames(1000);
        EXPECT_NEAR(MixLevels(4410).Sum() / full, c.ratio, 0.01) << "index " << c.index;
    }
    // The level's volume set before the file starts is the one it starts with.
    MUS_SetFileVolume(0);
    ASSERT_EQ(MUS_PlayFile(name, 1), 0);
    EXPECT_LT(MixLevels(2000).Sum(), 1e-6);
}

// After shutdown every call is harmless, and playing reports the same result as before any start.
TEST_F(LevelMusicTest, ShutdownClearsThePlayer) {
    WriteTune("tune.wav", 44100);
    ASSERT_EQ(MUS_InitDirectShow(), 0);
    char name[] = "tune.wav";
    ASSERT_EQ(MUS_PlayFile(name, 1), 0);
    MUS_ShutdownDirectShow();
    EXPECT_EQ(musState.loop, 0);
    EXPECT_EQ(musState.playing, 0);
    EXPECT_EQ(musState.filePlayer, nullptr);
    MUS_LoopFile();
    MUS_SetFileVolume(20);
    EXPECT_EQ(MUS_PlayFile(name, 1), MUS_FILE_NOT_STARTED);
}

// Track 1 data, track 2 audio; each audio sample is 2000.
class TwoTrackDisc final : public ZdCdDrive {
  public:
    int FirstTrack() const override { return 1; }
    int TrackCount() const override { return 2; }
    // Track answers true for every number, and any number but 1 gets the audio track's
    // description.
    bool Track(int number, ZdCdTrackInfo* info) const override {
        info->audio = number == 2;
        info->firstSector = number == 1 ? 0 : 5000;
        // Track 2 is 75 * 4 = 300 sectors, four seconds at the CD rate of 75 sectors a second.
        info->sectors = number == 1 ? 5000 : 75 * 4;
        return true;
    }
    bool ReadAudio(int32_t, int count, int16_t* frames) override {
        // Each sector holds ZD_CD_FRAMES_PER_SECTOR two-channel frames, so two samples are written
        // for each frame.
        for (int k = 0; k < count * ZD_CD_FRAMES_PER_SECTOR * 2; ++k) frames[k] = 2000;
        return true;
    }
};

TEST_F(LevelMusicTest, CdPlaysItsAudioTrackAndSkipsTheDataTrack) {
    ZdSetCdDriveFactory([] { return std::make_unique<TwoTrackDisc>(); });
    ASSERT_TRUE(ZdAcquireAudioOutput()); // the sound module holds the output in the programs
    MUS_InitCD();
    EXPECT_EQ(musState.cdInitialised, 1);
    EXPECT_GE(musState.cdDevice, 0);
    EXPECT_EQ(musState.trackCount, 2);
    ASSERT_EQ(MUS_PlayCDTrack(2), 1);
    // 300 sectors at 75 a second end the track at 0 minutes, 4 seconds and 0 frames of track 2.
    EXPECT_EQ(musState.trackEnd, MCI_MAKE_TMSF(2, 0, 4, 0));
    EXPECT_EQ(musState.currentTrack, 2);
    // A 16-bit sample of 2000 mixes to 2000 / 32768, about 0.061; half volume below halves it to
    // 1000 / 32768.
    EXPECT_NEAR(MixFrames(1000)[100], 2000.0f / 32768.0f, 1e-4);

    EXPECT_EQ(MUS_PlayCDTrack(1), 0); // the data track: the CD stops and nothing plays
    EXPECT_EQ(musState.cdPlaying, 0);
    EXPECT_LT(MixLevels(1000).Sum(), 1e-6);

    ASSERT_EQ(MUS_PlayCDTrack(2), 1);
    MUS_SetCDVolume(0.5f);
    EXPECT_NEAR(MixFrames(1000)[100], 1000.0f / 32768.0f, 2e-4);
    // The mixer takes only 0 to 65535; both out-of-range calls fail and leave the line volume at
    // the 0.5 set above.
    EXPECT_EQ(MUS_SetCDMixerVolume(70000), 0);
    EXPECT_EQ(MUS_SetCDMixerVolume(-1), 0);
    EXPECT_NEAR(ZdCdLineVolume(), 0.5f, 1e-4);
    EXPECT_EQ(MUS_SetCDMixerVolume(65535), 1);

    // Kept because closing sets musState.cdDevice to -1.
    int device = musState.cdDevice;
    MUS_StopCD();
    MUS_CloseCD();
    EXPECT_EQ(musState.cdDevice, -1);
    EXPECT_EQ(ZdCdTrackCount(device), 0); // the device really is closed
    EXPECT_EQ(MUS_PlayCDTrack(2), 0);
    ZdReleaseAudioOutput();
}

TEST_F(LevelMusicTest, CdWithoutADriveFailsQuietly) {
    EXPECT_EQ(MUS_PlayCDTrack(1), 0); // before any init
    ZdSetCdDriveFactory([] { return std::unique_ptr<ZdCdDrive>(); });
    MUS_InitCD();
    EXPECT_EQ(musState.cdDevice, -1);
    EXPECT_EQ(musState.trackCount, 0);
    EXPECT_EQ(MUS_PlayCDTrack(1), 0);
    MUS_SetCDVolume(0.5f);
    MUS_StopCD();
    MUS_CloseCD();
}

TEST_F(LevelMusicTest, SegmentPlayerFailsQuietly) {
    char name[] = "theme.sgt";
    // Loading fails both before and after the start, and the start itself returns 0: there is no
    // segment player to reach.
    EXPECT_EQ(MUS_LoadSegment(name), 0);
    EXPECT_EQ(MUS_InitDirectMusic(), 0);
    EXPECT_EQ(MUS_LoadSegment(name), 0);
    MUS_PlaySegment();
    MUS_UnloadSegment();
    MUS_ShutdownDirectMusic();
    EXPECT_EQ(musState.performance, nullptr);
    EXPECT_EQ(musState.segment, nullptr);
}

} // namespace
