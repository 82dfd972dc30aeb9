// Streaming sources: a few buffers queued ahead, refilled as the output plays them.
#include "platform/media/media_stream.h"

#include <algorithm>
#include <vector>

// Nothing is set up when the decoder is missing or its format does not fit a 16-bit mono or stereo
// buffer. Valid() then reports false because source_ stays 0.
ZdMediaStream::ZdMediaStream(std::unique_ptr<ZdAudioDecoder> decoder)
    : decoder_(std::move(decoder)) {
    if (!decoder_ || decoder_->Channels() < 1 || decoder_->Channels() > 2 || decoder_->Rate() <= 0)
        return;
    if (!ZdAcquireAudioOutput()) return;
    // Set before the source is made, so the destructor still releases the output when source or
    // buffer creation fails below.
    haveOutput_ = true;
    format_ = decoder_->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // Clears any pending error so the checks below see only what alGenSources and alGenBuffers
    // raise.
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        source_ = 0;
        return;
    }
    alGenBuffers(kBuffers, buffers_);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source_);
        source_ = 0;
        return;
    }
    // Music is heard as it is, wherever the listener stands.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    // Every buffer starts free. The first refill queues up to kBuffers of them before the stream
    // is registered for pumping.
    for (ALuint b : buffers_) freeBuffers_[freeCount_++] = b;
    std::lock_guard<std::mutex> lock(mutex_);
    RefillLocked();
    ZdAddAudioStream(this);
}

ZdMediaStream::~ZdMediaStream() {
    if (source_) {
        ZdRemoveAudioStream(this);
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(kBuffers, buffers_);
    }
    if (haveOutput_) ZdReleaseAudioOutput();
}

void ZdMediaStream::RefillLocked() {
    // Fills free buffers one at a time, kFramesPerBuffer frames each, until none is free or the
    // decoder gives nothing. decoded_ then names the frame after the last one queued. Example: in
    // stereo a full buffer holds 8192 * 2 * 2 = 32768 bytes.
    std::vector<int16_t> pcm(size_t(kFramesPerBuffer) * size_t(decoder_->Channels()));
    while (freeCount_ > 0 && !ended_) {
        int got = decoder_->Read(pcm.data(), kFramesPerBuffer);
        if (got <= 0) {
            ended_ = true;
            break;
        }
        ALuint buffer = freeBuffers_[--freeCount_];
        alBufferData(buffer, format_, pcm.data(),
                     ALsizei(size_t(got) * size_t(decoder_->Channels()) * sizeof(int16_t)),
                     decoder_->Rate());
        alSourceQueueBuffers(source_, 1, &buffer);
        queuedFrames_[buffer] = got;
        decoded_ += got;
    }
}

// Empties the queue without touching the decoder's position; callers set base_, decoded_ and
// ended_ afterwards.
void ZdMediaStream::FlushLocked() {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0); // unqueues every buffer
    alSourceRewind(source_);          // back to the initial state: nothing heard yet
    freeCount_ = 0;
    for (ALuint b : buffers_) freeBuffers_[freeCount_++] = b;
    queuedFrames_.clear();
}

void ZdMediaStream::Pump() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_) return;
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    // Each finished buffer moves base_ on by the frames it held, so base_ stays the frame at the
    // head of the queue. The buffer then goes back on the free list for the refill.
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        base_ += queuedFrames_[buffer];
        queuedFrames_.erase(buffer);
        freeBuffers_[freeCount_++] = buffer;
    }
    RefillLocked();
    // A stopped stream is refilled but stays silent until Run.
    if (!running_) return;
    // The output ran dry before the refill: start again where the queue stands.
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && !queuedFrames_.empty()) alSourcePlay(source_);
}

void ZdMediaStream::Run() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_) return;
    running_ = true;
    // Refilling first gives a freshly flushed or drained queue something to play before the state
    // check.
    RefillLocked();
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && !queuedFrames_.empty()) alSourcePlay(source_);
}

void ZdMediaStream::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_) return;
    running_ = false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // The source is paused rather than stopped, so the queue and sample offset remain and Position
    // keeps reporting the frame being heard.
    if (state == AL_PLAYING) alSourcePause(source_);
}

bool ZdMediaStream::Running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

void ZdMediaStream::Seek(int64_t frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_) return;
    // The frame is clamped to the length. A seek to the very end reaches the decoder's end branch,
    // the refill then reads nothing, and ended_ becomes true. If the decoder seek fails, ended_ is
    // set at once and nothing more is read.
    frame = std::clamp<int64_t>(frame, 0, decoder_->Length());
    FlushLocked();
    ended_ = !decoder_->Seek(frame);
    base_ = decoded_ = frame;
    RefillLocked();
    if (running_ && !queuedFrames_.empty()) alSourcePlay(source_);
}

// While the source plays or is paused, the sample offset inside the first queued buffer is added
// to base_; for example, base_ 16384 and offset 1000 give 17384. A stopped source has played all
// it was given, so decoded_ is returned; the initial state reports base_.
int64_t ZdMediaStream::Position() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_) return 0;
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) {
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        return base_ + offset;
    }
    if (state == AL_STOPPED) return decoded_; // everything queued has been heard
    return base_;
}

int64_t ZdMediaStream::Length() const {
    return decoder_ ? decoder_->Length() : 0;
}

void ZdMediaStream::SetGain(float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (source_) alSourcef(source_, AL_GAIN, std::max(gain, 0.0f));
}

// The stream counts as sounding while the source plays or the decoder still has frames to give, so
// a short underrun between pumps is not taken for the end.
bool ZdMediaStream::Sounding() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_ || !running_) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || !ended_;
}
