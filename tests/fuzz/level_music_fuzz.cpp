// Fuzz harness of level music files: any bytes as a media file played by the level music player
// (loopback output). A file is refused as unplayable, or plays, mixes finite samples, keeps its
// position within its length through seeks and loops, and stops. Nothing is left allocated.
#include <cmath>
#include <cstring>

#include "audio/level_music.h"
#include "engine/core/memory.h"
#include "fuzz_support.h"
#include "platform/dsound/audio_output.h"
#include "platform/media/media_file.h"
#include "zdtest/sound_support.h"

namespace {

WavSpec Spec(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int frames) {
    WavSpec spec;
    spec.tag = tag;
    spec.channels = channels;
    spec.rate = rate;
    spec.bits = bits;
    for (int i = 0; i < frames * channels * bits / 8; ++i) spec.data.push_back((uint8_t)(i * 37));
    return spec;
}

} // namespace

// Each input is decoded and mixed: the replay varies fewer positions of a seed.
size_t FuzzReplayPositions() {
    return 96;
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a file played"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    WavSpec cut = Spec(1, 1, 22050, 16, 200);
    cut.dataSizeField = 100000;
    return {
        BuildWav(Spec(1, 1, 44100, 16, 300)),
        BuildWav(Spec(1, 2, 22050, 8, 100)),
        BuildWav(Spec(3, 1, 8000, 32, 50)),
        BuildWav(Spec(1, 4, 11025, 16, 40)),
        BuildWav(cut),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = false;
    if (!once) {
        FuzzSetUp();
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
        // Held for the whole run, so the output is not opened again for every input.
        FUZZ_CHECK(ZdAcquireAudioOutput());
        once = true;
    }
    int blocks = ZD_MemBlockCount();
    FUZZ_CHECK(MUS_InitDirectShow() == 0);
    FuzzWriteFile("level.mus", data, size);
    char name[] = "level.mus";
    int played = MUS_PlayFile(name, 1);
    FUZZ_CHECK(played == 0 || played == MUS_FILE_UNPLAYABLE);
    FUZZ_CHECK(musState.playing == (played == 0));
    if (played == 0) {
        FuzzReached("a file played");
        ZdMediaStream* stream = musState.filePlayer.get();
        const int64_t length = stream->Length();
        FUZZ_CHECK(length >= 0);
        for (int volume : {0, 63, 200}) {
            MUS_SetFileVolume(volume);
            for (float v : MixFrames(512)) FUZZ_CHECK(std::isfinite(v));
            MUS_LoopFile();
            int64_t at = stream->Position();
            FUZZ_CHECK(at >= 0 && at <= length);
        }
        for (int64_t to : {length / 2, length + 10, (int64_t)-5}) {
            stream->Seek(to);
            MixFrames(256);
            int64_t at = stream->Position();
            FUZZ_CHECK(at >= 0 && at <= length);
        }
        stream->Stop();
        FUZZ_CHECK(!stream->Sounding());
    }
    MUS_ShutdownDirectShow();
    FUZZ_CHECK(ZD_MemBlockCount() == blocks);
    return 0;
}
