// Loopback mixing, levels and WAV files for the sound suites.
#include "zdtest/sound_support.h"

#include <cmath>
#include <cstdio>

#include "engine/files/byte_fields.h"
#include "platform/dsound/audio_output.h"

// A zero-filled buffer of frames * 2 floats, left then right for each frame, which ZdRenderAudio
// fills.
std::vector<float> MixFrames(int frames) {
    std::vector<float> stereo(size_t(frames) * 2, 0.0f);
    ZdRenderAudio(stereo.data(), frames);
    return stereo;
}

ChannelLevels LevelsOf(const std::vector<float>& stereo, size_t firstFrame, size_t frameCount) {
    ChannelLevels levels;
    // The stretch is clamped to the frames in the buffer; an empty or out-of-range stretch returns
    // both levels as 0.
    size_t end = std::min(stereo.size() / 2, firstFrame + frameCount);
    if (end <= firstFrame) return levels;
    for (size_t i = firstFrame; i < end; ++i) {
        // Squares are summed in double; the level is the square root of their mean, so a sine of
        // amplitude a measures about 0.707 a.
        levels.left += double(stereo[2 * i]) * stereo[2 * i];
        levels.right += double(stereo[2 * i + 1]) * stereo[2 * i + 1];
    }
    levels.left = std::sqrt(levels.left / double(end - firstFrame));
    levels.right = std::sqrt(levels.right / double(end - firstFrame));
    return levels;
}

ChannelLevels MixLevels(int frames) {
    std::vector<float> stereo = MixFrames(frames);
    return LevelsOf(stereo, 0, size_t(frames));
}

std::vector<int16_t> SineSamples(int frames, float amplitude, int period) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] =
            int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * i / period)));
    return samples;
}

std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        // Little-endian, low byte first: 0x1234 becomes 34 12, and -1 becomes ff ff.
        bytes.push_back(uint8_t(uint16_t(s) & 0xff));
        bytes.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return bytes;
}

namespace {

void PutId(std::vector<uint8_t>& out, const char* id) {
    // Copies exactly four characters, without the terminator.
    out.insert(out.end(), id, id + 4);
}

} // namespace

std::vector<uint8_t> BuildWav(const WavSpec& spec) {
    std::vector<uint8_t> fmt;
    // Block align is channels * bits / 8, so 2 channels of 16 bits give 4, and the byte rate is
    // rate * align.
    uint16_t align = uint16_t(spec.channels * spec.bits / 8);
    ZD_PutU16LE(fmt, spec.tag);
    ZD_PutU16LE(fmt, spec.channels);
    ZD_PutU32LE(fmt, spec.rate);
    ZD_PutU32LE(fmt, spec.rate * align);
    ZD_PutU16LE(fmt, align);
    ZD_PutU16LE(fmt, spec.bits);
    // A larger fmtSize pads the fields with zeros; a smaller one cuts them, so 14 drops the bits
    // field.
    fmt.resize(spec.fmtSize, 0);

    std::vector<uint8_t> body;
    PutId(body, "WAVE");
    if (spec.extraChunk) {
        PutId(body, "LIST");
        // The chunk is 5 bytes long, and the pad byte after it keeps the next chunk at an even
        // offset.
        ZD_PutU32LE(body, 5);
        for (int i = 0; i < 5; ++i) body.push_back('x');
        body.push_back(0); // the pad byte of an odd-sized chunk
    }
    auto putFmt = [&] {
        PutId(body, "fmt ");
        ZD_PutU32LE(body, uint32_t(fmt.size()));
        body.insert(body.end(), fmt.begin(), fmt.end());
    };
    auto putData = [&] {
        PutId(body, "data");
        // A non-negative dataSizeField is written instead of the real size; odd data gets a pad
        // byte that the size does not count.
        ZD_PutU32LE(body, spec.dataSizeField >= 0 ? uint32_t(spec.dataSizeField)
                                                  : uint32_t(spec.data.size()));
        body.insert(body.end(), spec.data.begin(), spec.data.end());
        if (spec.data.size() % 2) body.push_back(0);
    };
    if (spec.dataBeforeFmt) {
        putData();
        putFmt();
    } else {
        putFmt();
        putData();
    }
    std::vector<uint8_t> file;
    PutId(file, "RIFF");
    // The RIFF size counts everything after this field: "WAVE" and every chunk.
    ZD_PutU32LE(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    // A truncateTo of 0, or one not below the file size, leaves the file whole.
    if (spec.truncateTo && spec.truncateTo < file.size()) file.resize(spec.truncateTo);
    return file;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    // A file that cannot be opened is silently not written.
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}
