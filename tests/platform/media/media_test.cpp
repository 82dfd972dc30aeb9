// Music players of the platform layer, heard through the loopback output: media files decoded
// by libsndfile, CD tracks from a drive built in the test, and the absent segment player.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <map>

#include "platform/dsound/audio_output.h"
#include "platform/media/cd_audio.h"
#include "platform/media/media_file.h"
#include "platform/media/music_segments.h"
#include "zdtest/sound_support.h"

namespace {

// Every test here mixes through the loopback output. TearDown works in the reverse order of use:
// it drops the drive factory, gives back the hold, and then puts the device output back.
class MusicLayer : public testing::Test {
  protected:
    void SetUp() override {
        // The output is chosen before it is acquired, so the hold taken next is on the loopback
        // output.
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
        // Holds the output open across the test, as the sound module does in the programs.
        ASSERT_TRUE(ZdAcquireAudioOutput());
    }
    void TearDown() override {
        // This clears the factory a CD test may have set, so a later ZdCdOpen cannot reach that
        // test's FakeDisc.
        ZdSetCdDriveFactory(nullptr);
        ZdReleaseAudioOutput();
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
    }
};

// A 16-bit mono WAV of a sine at 44100 Hz.
void WriteSineWav(const char* name, int frames, float amplitude = 0.5f) {
    // At 44100 Hz, 4410 frames last 0.1 s and 44100 frames last one second.
    WavSpec spec;
    spec.rate = 44100;
    spec.data = SampleBytes(SineSamples(frames, amplitude));
    WriteBytes(name, BuildWav(spec));
}

// The file is 4410 frames. Mixing 8820 frames gives sound in frames 0 to 3999 and silence from
// 4500 on. Position then stops at Length while Running stays true and Sounding turns false. A
// Seek(0) restarts play without a new Run.
TEST_F(MusicLayer, FilePlaysToItsEndAndStaysThereUntilMovedBack) {
    WriteSineWav("short.wav", 4410);
    // The file was written as "short.wav", so this open must match the name whatever its case.
    std::unique_ptr<ZdMediaStream> music = ZdOpenMediaFile("SHORT.WAV"); // any case
    ASSERT_TRUE(music);
    EXPECT_EQ(music->Length(), 4410);
    EXPECT_EQ(music->Position(), 0);
    // Before Run, mixing gives silence and the position does not move.
    EXPECT_LT(MixLevels(1000).Sum(), 1e-6); // not running yet
    music->Run();
    std::vector<float> out = MixFrames(8820);
    EXPECT_GT(LevelsOf(out, 0, 4000).Sum(), 0.1);
    // The window begins at 4500, past the file's end at 4410.
    EXPECT_LT(LevelsOf(out, 4500, 4000).Sum(), 1e-6);
    EXPECT_EQ(music->Position(), music->Length());
    EXPECT_TRUE(music->Running());
    EXPECT_FALSE(music->Sounding());

    music->Seek(0);
    EXPECT_EQ(music->Position(), 0);
    EXPECT_GT(MixLevels(2000).Sum(), 0.1);
    // Position moves by exactly the 2000 frames that were mixed.
    EXPECT_EQ(music->Position(), 2000);
    music->Stop();
    EXPECT_LT(MixLevels(1000).Sum(), 1e-6);
    // Stop pauses without rewinding, so the next Run goes on from 2000.
    EXPECT_EQ(music->Position(), 2000);
    music->Run();
    EXPECT_GT(MixLevels(1000).Sum(), 0.1);
}

// By integer division, 3 * 44100 / 1000 - 1 is 131 blocks of 1000 frames. Together they cover
// 131000 of the 132300 frames, and each block must be heard.
TEST_F(MusicLayer, LongFileIsFedWithoutGaps) {
    WriteSineWav("long.wav", 3 * 44100);
    std::unique_ptr<ZdMediaStream> music = ZdOpenMediaFile("long.wav");
    ASSERT_TRUE(music);
    music->Run();
    for (int block = 0; block < 3 * 44100 / 1000 - 1; ++block) {
        ChannelLevels levels = MixLevels(1000);
        ASSERT_GT(levels.Sum(), 0.1) << "block " << block;
    }
}

TEST_F(MusicLayer, GainScalesTheMusic) {
    WriteSineWav("gain.wav", 44100);
    std::unique_ptr<ZdMediaStream> music = ZdOpenMediaFile("gain.wav");
    ASSERT_TRUE(music);
    music->Run();
    // 1000 frames are mixed and dropped before each measurement, so neither 4410-frame window
    // begins at the Run or at the gain change.
    MixFrames(1000);
    double full = MixLevels(4410).Sum();
    music->SetGain(0.25f);
    MixFrames(1000);
    // A gain of 0.25 must bring the level to a quarter of the full level, within 0.01.
    EXPECT_NEAR(MixLevels(4410).Sum() / full, 0.25, 0.01);
}

// This writes a 22050 Hz stereo FLAC through libsndfile. Length must report 2205, which is the
// file's own frame count.
TEST_F(MusicLayer, OtherFormatsDecode) {
    SF_INFO info = {};
    info.samplerate = 22050;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open("tune.flac", SFM_WRITE, &info);
    ASSERT_TRUE(file);
    std::vector<int16_t> mono = SineSamples(2205, 0.5f);
    std::vector<int16_t> stereo;
    // Samples are interleaved with the right channel at half of the left (s, s/2), so a right/left
    // ratio near 0.5 shows that stereo was kept.
    for (int16_t s : mono) stereo.insert(stereo.end(), {s, int16_t(s / 2)});
    sf_writef_short(file, stereo.data(), 2205);
    sf_close(file);
    std::unique_ptr<ZdMediaStream> music = ZdOpenMediaFile("tune.flac");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->Length(), 2205);
    music->Run();
    ChannelLevels levels = MixLevels(3000);
    EXPECT_NEAR(levels.right / levels.left, 0.5, 0.05); // the channels stay apart
}

// A missing file, 100 bytes of 0x55 that form no known format, and a null name each give an empty
// pointer.
TEST_F(MusicLayer, MissingOrUnreadableFilesOpenNothing) {
    EXPECT_FALSE(ZdOpenMediaFile("nowhere.ogg"));
    WriteBytes("noise.mp3", std::vector<uint8_t>(100, 0x55));
    EXPECT_FALSE(ZdOpenMediaFile("noise.mp3"));
    EXPECT_FALSE(ZdOpenMediaFile(nullptr));
}

// A disc whose sectors hold one sample value per track, so what is heard tells the track.
class FakeDisc final : public ZdCdDrive {
  public:
    struct TrackSpec {
        bool audio;
        int32_t sectors;
    };
    // When `reads` is given, each ReadAudio call increments it. When it is null, nothing is
    // counted.
    explicit FakeDisc(std::vector<TrackSpec> tracks, int* reads = nullptr)
        : tracks_(std::move(tracks)), reads_(reads) {}
    int FirstTrack() const override { return 1; }
    int TrackCount() const override { return int(tracks_.size()); }
    // Track 1 starts at sector 150 and each later track starts after the sum of the earlier ones.
    // With {1000, 9385, 30}, track 3 starts at 150 + 1000 + 9385 = 10535. `number` indexes tracks_
    // directly, counting from 1.
    bool Track(int number, ZdCdTrackInfo* info) const override {
        int32_t first = 150;
        for (int t = 1; t < number; ++t) first += tracks_[size_t(t - 1)].sectors;
        info->audio = tracks_[size_t(number - 1)].audio;
        info->firstSector = first;
        info->sectors = tracks_[size_t(number - 1)].sectors;
        return true;
    }
    // The loop walks the tracks until `sector` falls before a track's end. Every frame of the
    // `count` sectors is then filled with +1000 * number on the left and -1000 * number on the
    // right, so track 3 gives 3000 and -3000.
    bool ReadAudio(int32_t sector, int count, int16_t* frames) override {
        if (reads_) ++*reads_;
        int number = 1;
        ZdCdTrackInfo info;
        while (Track(number, &info) && sector >= info.firstSector + info.sectors) ++number;
        for (int i = 0; i < count * ZD_CD_FRAMES_PER_SECTOR * 2; ++i)
            frames[i] = int16_t((i % 2 ? -1 : 1) * 1000 * number);
        return true;
    }

  private:
    std::vector<TrackSpec> tracks_;
    int* reads_;
};

// Track 2 has 75 * 125 + 10 = 9385 sectors. At 75 sectors a second that is 2 min 5 s and 10
// sectors, so its length is MCI_MAKE_MSF(2, 5, 10). Track 4 does not exist, so its type is 0.
TEST_F(MusicLayer, CdTracksReportTypeLengthAndPlayTheirOwnSectors) {
    ZdSetCdDriveFactory([] {
        return std::make_unique<FakeDisc>(
            std::vector<FakeDisc::TrackSpec>{{false, 1000}, {true, 75 * 125 + 10}, {true, 30}});
    });
    int id = 0;
    ASSERT_EQ(ZdCdOpen(&id), 0);
    EXPECT_EQ(ZdCdTrackCount(id), 3);
    EXPECT_EQ(ZdCdTrackType(id, 1), MCI_CDA_TRACK_OTHER);
    EXPECT_EQ(ZdCdTrackType(id, 2), MCI_CDA_TRACK_AUDIO);
    EXPECT_EQ(ZdCdTrackType(id, 4), 0);
    EXPECT_EQ(ZdCdTrackPosition(id, 2), MCI_MAKE_TMSF(2, 0, 0, 0));
    EXPECT_EQ(ZdCdTrackLength(id, 2), MCI_MAKE_MSF(2, 5, 10));
    EXPECT_EQ(ZdCdTrackCount(id + 1), 0); // not the open device

    DWORD start = ZdCdTrackPosition(id, 3);
    // An MSF length shifted left 8 lines up its minute, second and frame bytes under those of a
    // TMSF. Track 3's start plus 30 sectors becomes MCI_MAKE_TMSF(3, 0, 0, 30).
    ASSERT_EQ(ZdCdPlay(id, start, start + (ZdCdTrackLength(id, 3) << 8)), 0);
    EXPECT_TRUE(ZdCdPlaying(id));
    std::vector<float> out = MixFrames(30 * ZD_CD_FRAMES_PER_SECTOR + 2000);
    // 3000 / 32768 is track 3's left sample as a float. A read from track 1 or 2 would give 1000
    // or 2000.
    EXPECT_NEAR(out[200], 3000.0f / 32768.0f, 1e-3); // track 3's samples
    EXPECT_LT(LevelsOf(out, 30 * ZD_CD_FRAMES_PER_SECTOR + 100, 1000).Sum(), 1e-6);
    // After its 30 sectors the play ends by itself, and ZdCdPlaying turns false.
    EXPECT_FALSE(ZdCdPlaying(id));

    ZdCdSetLineVolume(0.5f);
    ASSERT_EQ(ZdCdPlay(id, start, start + (ZdCdTrackLength(id, 3) << 8)), 0);
    out = MixFrames(1000);
    // A line volume of 0.5 halves 3000 to 1500. The volume takes no device id, so it is set back
    // to 1.0 below.
    EXPECT_NEAR(out[200], 1500.0f / 32768.0f, 1e-3);
    ZdCdSetLineVolume(1.0f);
    EXPECT_EQ(ZdCdStop(id), 0);
    EXPECT_LT(MixLevels(1000).Sum(), 1e-6);
    EXPECT_EQ(ZdCdPlay(id, MCI_MAKE_TMSF(9, 0, 0, 0), MCI_MAKE_TMSF(9, 1, 0, 0)),
              ZD_CD_ERROR_BAD_POSITION);
    EXPECT_EQ(ZdCdClose(id), 0);
    // A second close reports NOT_OPEN, and queries on the closed id answer 0.
    EXPECT_EQ(ZdCdClose(id), ZD_CD_ERROR_NOT_OPEN);
    EXPECT_EQ(ZdCdTrackCount(id), 0);
}

TEST_F(MusicLayer, NoDriveOpensNothing) {
    // The factory gives an empty drive, so ZdCdOpen fails with NO_DRIVE and sets `id` from 7 to 0.
    ZdSetCdDriveFactory([] { return std::unique_ptr<ZdCdDrive>(); });
    int id = 7;
    EXPECT_EQ(ZdCdOpen(&id), ZD_CD_ERROR_NO_DRIVE);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(ZdCdPlay(id, MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 1, 0, 0)),
              ZD_CD_ERROR_NOT_OPEN);
}

// There is no segment player. Creation gives null, and loading or playing with a null performance
// gives null or false.
TEST_F(MusicLayer, SegmentsAreUnavailable) {
    ZdMusicPerformance* performance = ZdCreateMusicPerformance();
    EXPECT_EQ(performance, nullptr);
    EXPECT_EQ(ZdLoadMusicSegment(performance, "theme.sgt"), nullptr);
    EXPECT_FALSE(ZdPlayMusicSegment(performance, nullptr));
}

// A program that ends with sound and music still open (the terrain editor's window closes the
// process at once) ends cleanly: the output's thread stops before the statics go.
TEST(MusicOutput, ProgramEndsWithMusicStillPlaying) {
    WriteSineWav("end.wav", 44100);
    // EXPECT_EXIT runs the block in a child process. The static `music` is destroyed during
    // exit(0) while the output's thread is still running, and the child's stderr must be exactly
    // "ended\n".
    EXPECT_EXIT(
        {
            ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_NULL);
            if (!ZdAcquireAudioOutput()) exit(3); // the sound module's hold, never given back
            static std::unique_ptr<ZdMediaStream> music = ZdOpenMediaFile("end.wav");
            if (!music) exit(3);
            music->Run();
            // The program ends while the output's thread is at work: it has mixed some music.
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (music->Position() == 0) {
                // The 60 s limit turns a thread that never mixes into exit code 4 instead of a
                // hang.
                if (std::chrono::steady_clock::now() > bound) {
                    fprintf(stderr, "the output's thread mixed no music in 60 s\n");
                    exit(4);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            fprintf(stderr, "ended\n");
            exit(0);
        },
        testing::ExitedWithCode(0), "^ended\n$"); // nothing after: no abort, no report
}

} // namespace
