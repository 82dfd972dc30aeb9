// A non-positioned OpenAL source fed in pieces from a decoder (a media file, a CD track). The
// output's service thread keeps it fed, so it plays on while the program sits in a dialog.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/dsound/audio_output.h"

// Interleaved 16-bit frames from some source, one or two channels.
class ZdAudioDecoder {
  public:
    virtual ~ZdAudioDecoder() = default;
    virtual int Channels() const = 0;
    virtual int Rate() const = 0;
    // Frames in the whole source.
    virtual int64_t Length() const = 0;
    // Reads up to `frames` frames; returns how many came (0 at the end or on an error).
    virtual int Read(int16_t* out, int frames) = 0;
    // Moves to a frame; false when it cannot.
    virtual bool Seek(int64_t frame) = 0;
};

class ZdMediaStream final : public ZdAudioStreamClient {
  public:
    // Takes the decoder; Valid() tells whether the output and the source could be made.
    explicit ZdMediaStream(std::unique_ptr<ZdAudioDecoder> decoder);
    ~ZdMediaStream() override;
    ZdMediaStream(const ZdMediaStream&) = delete;
    ZdMediaStream& operator=(const ZdMediaStream&) = delete;

    bool Valid() const { return source_ != 0; }
    // Plays from the current position; at the end it stays running and silent.
    void Run();
    // Stops and keeps the position.
    void Stop();
    bool Running() const;
    // Moves to a frame (clamped to the length); a running stream plays on from there.
    void Seek(int64_t frame);
    // The frame being heard now; equals Length() once the end has been played.
    int64_t Position();
    int64_t Length() const;
    void SetGain(float gain);
    // True while sound is coming out (running and not yet past the end).
    bool Sounding();

    void Pump() override;

  private:
    void RefillLocked();
    void FlushLocked();

    static constexpr int kBuffers = 4;
    static constexpr int kFramesPerBuffer = 8192;

    std::unique_ptr<ZdAudioDecoder> decoder_;
    mutable std::mutex mutex_;
    bool haveOutput_ = false;
    ALuint source_ = 0;
    ALuint buffers_[kBuffers] = {};
    std::map<ALuint, int> queuedFrames_; // frames in each queued buffer
    ALuint freeBuffers_[kBuffers] = {};
    int freeCount_ = 0;
    int64_t base_ = 0;    // the frame at the start of the first queued buffer
    int64_t decoded_ = 0; // the next frame the decoder gives
    bool ended_ = false;  // the decoder has given its last frame
    bool running_ = false;
    ALenum format_ = AL_FORMAT_STEREO16;
};
