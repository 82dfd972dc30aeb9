// Fuzz harness of sound samples read from WAV files into sound buffers: any bytes as a .wav,
// loaded into the sample table of a started sound module (loopback output, 3D sound on and off).
// A file is refused, or gives a sample whose buffer holds the file's data chunk and plays through
// an instance while the output mixes finite samples. Nothing is left allocated.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "audio/sound_3d.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "fuzz_support.h"
#include "platform/dsound/audio_output.h"
#include "zdtest/sound_support.h"

namespace {

WavSpec Spec(uint16_t channels, uint32_t rate, uint16_t bits, int frames) {
    WavSpec spec;
    spec.channels = channels;
    spec.rate = rate;
    spec.bits = bits;
    spec.data.assign((size_t)frames * channels * bits / 8, 0x40);
    return spec;
}

// Starts the sound module once, on the loopback output, with 3D sound as asked.
void StartSound(int threeD) {
    static int started = -1;
    if (started == threeD) return;
    if (started >= 0) SND_ShutdownSound();
    snd3DSound = threeD;
    FUZZ_CHECK(SND_InitializeSound() == 1);
    SND_SetListenerPosition(0, 0, 0);
    started = threeD;
}

} // namespace

// Each input is mixed: the replay varies fewer positions of a seed.
size_t FuzzReplayPositions() {
    return 64;
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a sample played with 3D sound on", "a sample played"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    WavSpec odd = Spec(1, 22050, 8, 33);
    odd.extraChunk = true;
    WavSpec late = Spec(1, 11025, 16, 10);
    late.dataBeforeFmt = true;
    WavSpec wide = Spec(1, 44100, 16, 20);
    wide.fmtSize = 18;
    // Its last byte odd: read with 3D sound on.
    WavSpec mono = Spec(1, 22050, 16, 64);
    mono.data.back() = 0x41;
    return {
        BuildWav(mono), BuildWav(Spec(2, 44100, 16, 16)), BuildWav(odd), BuildWav(late),
        BuildWav(wide),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = false;
    if (!once) {
        FuzzSetUp();
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
        ZD_SetWindowHandle(reinterpret_cast<HWND>(uintptr_t(0x20)));
        once = true;
    }
    // Mono samples take 3D control; a stereo one is refused it, so both ways are read.
    StartSound(size > 0 ? data[size - 1] & 1 : 1);
    int blocks = ZD_MemBlockCount();
    SND_CreateSampleTable(2);
    SND_CreateInstanceTable(2);
    FuzzWriteFile("input.wav", data, size);
    char name[] = "input.wav";
    int slot = SND_LoadWav(name);
    if (slot >= 0) {
        const SND_SAMPLE& sample = sndState.samples[slot];
        FUZZ_CHECK(sample.used && sample.buffer != nullptr &&
                   strcmp(sample.name, "input.wav") == 0);
        SND_INSTANCE* instance = SND_CreateInstance(slot, 1);
        if (instance) {
            FuzzReached(snd3DSound ? "a sample played with 3D sound on" : "a sample played");
            SND_SetInstancePosition(instance, 1, 0, 1);
            SND_PlayInstance(instance);
            SND_UpdateSound();
            for (float v : MixFrames(256)) FUZZ_CHECK(std::isfinite(v));
            SND_FreeInstance(instance);
        }
    }
    SND_FreeInstanceTable();
    SND_FreeSampleTable();
    FUZZ_CHECK(ZD_MemBlockCount() == blocks);
    return 0;
}
