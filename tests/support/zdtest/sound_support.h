// Helpers of the sound suites: mixing through the loopback output and measuring what came out,
// and WAV files built in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Root-mean-square level of each output channel over a stretch of mixed frames.
struct ChannelLevels {
    double left = 0.0;
    double right = 0.0;
    double Sum() const { return left + right; }
};

// Mixes frames from the loopback output (interleaved stereo floats).
std::vector<float> MixFrames(int frames);
// Mixes frames and measures them.
ChannelLevels MixLevels(int frames);
ChannelLevels LevelsOf(const std::vector<float>& stereo, size_t firstFrame, size_t frameCount);

// A mono 16-bit sine of the given length, amplitude (0..1) and period in frames.
std::vector<int16_t> SineSamples(int frames, float amplitude, int period = 50);
std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples);

// A RIFF WAVE file: the chunks are written in order, with each size as given.
struct WavSpec {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    std::vector<uint8_t> data;
    uint32_t fmtSize = 16;      // bytes of the fmt chunk (16 is the plain PCM one)
    bool dataBeforeFmt = false; // write the data chunk ahead of the fmt chunk
    bool extraChunk = false;    // a "LIST" chunk of odd size ahead of fmt
    int64_t dataSizeField = -1; // the data chunk's size field, when it must lie
    size_t truncateTo = 0;      // cut the file to this many bytes (0 = whole)
};
std::vector<uint8_t> BuildWav(const WavSpec& spec);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
