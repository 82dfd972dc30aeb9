// The libsndfile decoder of media files.
#include "platform/media/media_file.h"

#include <sndfile.h>

#include <string>
#include <vector>

#include "platform/win32/files.h"

namespace {

// Adapts an open libsndfile handle to ZdAudioDecoder; the decoder owns the handle and closes it
// when it is destroyed.
class SndFileDecoder final : public ZdAudioDecoder {
  public:
    SndFileDecoder(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
    ~SndFileDecoder() override { sf_close(file_); }

    // Files of more than two channels are heard through their first two.
    int Channels() const override { return info_.channels >= 2 ? 2 : 1; }
    int Rate() const override { return info_.samplerate; }
    int64_t Length() const override { return info_.frames; }

    // Files of one or two channels are read straight into out. Wider files are read into wide_,
    // and only the first two samples of each frame are copied, so out must hold frames * 2 shorts.
    // Example: with 6 channels, output frame i takes wide_[6i] and wide_[6i+1].
    int Read(int16_t* out, int frames) override {
        if (info_.channels <= 2) return int(sf_readf_short(file_, out, frames));
        wide_.resize(size_t(frames) * size_t(info_.channels));
        int got = int(sf_readf_short(file_, wide_.data(), frames));
        for (int i = 0; i < got; ++i) {
            out[2 * i] = wide_[size_t(i) * size_t(info_.channels)];
            out[2 * i + 1] = wide_[size_t(i) * size_t(info_.channels) + 1];
        }
        return got;
    }

    // A seek inside the file counts as done only when libsndfile lands exactly on the frame asked
    // for.
    bool Seek(int64_t frame) override {
        if (frame >= info_.frames) {
            // Reading on from the end gives nothing, which is what the caller wants.
            return sf_seek(file_, 0, SEEK_END) >= 0;
        }
        return sf_seek(file_, frame, SEEK_SET) == frame;
    }

  private:
    SNDFILE* file_;
    SF_INFO info_;
    std::vector<int16_t> wide_;
};

} // namespace

// A file whose header gives no channels, a non-positive rate or a negative frame count is refused.
// The handle is closed here because no decoder owns it yet.
std::unique_ptr<ZdMediaStream> ZdOpenMediaFile(const char* path) {
    if (!path) return nullptr;
    std::string resolved = ResolvePath(path);
    SF_INFO info = {};
    SNDFILE* file = sf_open(resolved.c_str(), SFM_READ, &info);
    if (!file) return nullptr;
    if (info.channels < 1 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(file);
        return nullptr;
    }
    auto stream = std::make_unique<ZdMediaStream>(std::make_unique<SndFileDecoder>(file, info));
    // Returning null here destroys the stream, and with it the decoder and the file handle.
    if (!stream->Valid()) return nullptr;
    return stream;
}
