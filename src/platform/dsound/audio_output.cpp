// The process's one OpenAL output: device, null or loopback, with the service thread that keeps
// the null output's clock and feeds streaming sources.
#include "platform/dsound/audio_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// OpenAL Soft as Debian ships it (1.19) writes past the end of its reverb's buffers when a mix
// stops inside the reverb's cross-fade to new settings at a frame that is not a multiple of four
// and the next mix goes on from there; a new environment, and a new speed of sound, start such
// a fade at any moment. Every mix is therefore a whole number of blocks of four frames.
constexpr int kMixBlock = 4;

struct AudioOutputState {
    ZdAudioOutputKind requested = ZD_AUDIO_OUTPUT_DEVICE;
    ZdAudioOutputKind kind = ZD_AUDIO_OUTPUT_DEVICE;
    int users = 0;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopbackDevice = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    ZdEfxFunctions efx = {};
    bool hasEfx = false;
    bool hasFloat = false;
    // Loopback frames mixed ahead of the caller: the rest of the last block, at most three.
    float held[2 * kMixBlock] = {};
    int heldFrames = 0;
    std::thread service;
    std::atomic<bool> stopService{false};
    std::vector<ZdAudioStreamClient*> streams;
    std::mutex outputMutex;  // open, close and user count
    std::mutex streamsMutex; // the stream list and pumping; held while a stream is pumped
    bool exitHookSet = false;
};

// Never destroyed: a program may end with sound still open (closing the terrain editor's
// window ends the process at once), and players in other modules' statics still reach it then.
AudioOutputState& g_output = *new AudioOutputState;
std::mutex& g_outputMutex = g_output.outputMutex;
std::mutex& g_streamsMutex = g_output.streamsMutex;

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Asking OpenAL for a device where the machine has no audio at all only fills the error stream
// with the audio libraries' complaints, so the device is tried only when some audio is there.
bool MachineHasAudio() {
    if (getenv("PULSE_SERVER")) return true;
    if (const char* runtime = getenv("XDG_RUNTIME_DIR")) {
        std::string folder = runtime;
        if (FileExists(folder + "/pulse/native") || FileExists(folder + "/pipewire-0")) return true;
    }
    return FileExists("/dev/snd/controlC0") || FileExists("/dev/dsp");
}

// Makes a context on an opened device and keeps both as the output; a device that takes no
// context is closed again.
bool UseDevice(ALCdevice* device, const ALCint* attributes, bool loopback) {
    if (!device) return false;
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    g_output.device = device;
    g_output.context = context;
    g_output.loopbackDevice = loopback;
    return true;
}

bool OpenLoopback() {
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    g_output.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !g_output.renderSamples) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 ZD_AUDIO_LOOPBACK_RATE,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 2,
                                 0};
    return UseDevice(openLoopback(nullptr), attributes, true);
}

bool OpenDevice() {
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 2, 0};
    return UseDevice(alcOpenDevice(nullptr), attributes, false);
}

template <typename T> void LoadProc(T& slot, const char* name) {
    slot = reinterpret_cast<T>(alGetProcAddress(name));
}

void LoadEfx() {
    g_output.efx = {};
    g_output.hasEfx = false;
    if (!alcIsExtensionPresent(g_output.device, "ALC_EXT_EFX")) return;
    ZdEfxFunctions& f = g_output.efx;
    LoadProc(f.GenEffects, "alGenEffects");
    LoadProc(f.DeleteEffects, "alDeleteEffects");
    LoadProc(f.Effecti, "alEffecti");
    LoadProc(f.Effectf, "alEffectf");
    LoadProc(f.Effectfv, "alEffectfv");
    LoadProc(f.GenAuxiliaryEffectSlots, "alGenAuxiliaryEffectSlots");
    LoadProc(f.DeleteAuxiliaryEffectSlots, "alDeleteAuxiliaryEffectSlots");
    LoadProc(f.AuxiliaryEffectSloti, "alAuxiliaryEffectSloti");
    LoadProc(f.AuxiliaryEffectSlotf, "alAuxiliaryEffectSlotf");
    LoadProc(f.GenFilters, "alGenFilters");
    LoadProc(f.DeleteFilters, "alDeleteFilters");
    LoadProc(f.Filteri, "alFilteri");
    LoadProc(f.Filterf, "alFilterf");
    g_output.hasEfx = f.GenEffects && f.DeleteEffects && f.Effecti && f.Effectf && f.Effectfv &&
                      f.GenAuxiliaryEffectSlots && f.DeleteAuxiliaryEffectSlots &&
                      f.AuxiliaryEffectSloti && f.AuxiliaryEffectSlotf && f.GenFilters &&
                      f.DeleteFilters && f.Filteri && f.Filterf;
}

// Mixes whole blocks of the loopback device.
void MixBlocks(float* stereo, int blocks) {
    g_output.renderSamples(g_output.device, stereo, blocks * kMixBlock);
}

// Hands out the next frames of the loopback mix, mixing whole blocks only: the frames of the
// last block that were not asked for are held for the next call, so the mix goes on unbroken.
void MixLoopback(float* stereo, int frames) {
    const int fromHeld = std::min(frames, g_output.heldFrames);
    std::copy_n(g_output.held, 2 * fromHeld, stereo);
    std::copy(g_output.held + 2 * fromHeld, g_output.held + 2 * g_output.heldFrames, g_output.held);
    g_output.heldFrames -= fromHeld;
    stereo += 2 * fromHeld;
    frames -= fromHeld;
    const int blocks = frames / kMixBlock;
    if (blocks > 0) MixBlocks(stereo, blocks);
    const int rest = frames - blocks * kMixBlock;
    if (rest == 0) return;
    float block[2 * kMixBlock];
    MixBlocks(block, 1);
    std::copy_n(block, 2 * rest, stereo + 2 * blocks * kMixBlock);
    std::copy(block + 2 * rest, block + 2 * kMixBlock, g_output.held);
    g_output.heldFrames = kMixBlock - rest;
}

void PumpStreams() {
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    for (ZdAudioStreamClient* stream : g_output.streams) stream->Pump();
}

// The device mixes on its own; the null output is mixed here at the pace of the clock, so
// sounds end when they would on a real device.
void ServiceLoop(bool mixNull) {
    using Clock = std::chrono::steady_clock;
    std::vector<float> scratch(2 * 1024);
    Clock::time_point last = Clock::now();
    double owed = 0.0;
    int sincePump = 0;
    while (!g_output.stopService.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (mixNull) {
            Clock::time_point now = Clock::now();
            owed += std::chrono::duration<double>(now - last).count() * ZD_AUDIO_LOOPBACK_RATE;
            last = now;
            // After a stall the clock jumps at most a second.
            owed = std::min(owed, double(ZD_AUDIO_LOOPBACK_RATE));
            while (owed >= kMixBlock) {
                const int blocks = std::min(int(owed), 1024) / kMixBlock;
                MixBlocks(scratch.data(), blocks);
                owed -= blocks * kMixBlock;
            }
        }
        if (++sincePump >= 2) {
            sincePump = 0;
            PumpStreams();
        }
    }
}

void StopService() {
    if (g_output.service.joinable()) {
        g_output.stopService = true;
        g_output.service.join();
        g_output.stopService = false;
    }
}

void CloseOutput();

// At exit the output closes (its thread first) before the statics it might touch go away;
// players destroyed later find no context and do nothing.
void CloseOutputAtExit() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    if (g_output.users > 0) CloseOutput();
    g_output.users = 0;
}

void CloseOutput() {
    StopService();
    alcMakeContextCurrent(nullptr);
    if (g_output.context) alcDestroyContext(g_output.context);
    if (g_output.device) alcCloseDevice(g_output.device);
    g_output.context = nullptr;
    g_output.device = nullptr;
    g_output.heldFrames = 0;
    g_output.hasEfx = false;
    g_output.efx = {};
}

} // namespace

void ZdSelectAudioOutput(ZdAudioOutputKind kind) {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    g_output.requested = kind;
}

bool ZdAcquireAudioOutput() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    if (g_output.users > 0) {
        ++g_output.users;
        return true;
    }
    ZdAudioOutputKind kind = g_output.requested;
    if (kind == ZD_AUDIO_OUTPUT_NONE) return false;
    bool opened = false;
    if (kind == ZD_AUDIO_OUTPUT_DEVICE) {
        opened = MachineHasAudio() && OpenDevice();
        if (!opened) kind = ZD_AUDIO_OUTPUT_NULL;
    }
    if (!opened) opened = OpenLoopback();
    if (!opened) return false;
    if (!alcMakeContextCurrent(g_output.context)) {
        CloseOutput();
        return false;
    }
    g_output.kind = kind;
    g_output.hasFloat = alIsExtensionPresent("AL_EXT_FLOAT32");
    LoadEfx();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (kind != ZD_AUDIO_OUTPUT_LOOPBACK) {
        if (!g_output.exitHookSet) atexit(CloseOutputAtExit);
        g_output.exitHookSet = true;
        g_output.service = std::thread(ServiceLoop, kind == ZD_AUDIO_OUTPUT_NULL);
    }
    g_output.users = 1;
    return true;
}

void ZdReleaseAudioOutput() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    if (g_output.users <= 0) return;
    if (--g_output.users == 0) CloseOutput();
}

ZdAudioOutputKind ZdAudioOutputInUse() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_output.users > 0 ? g_output.kind : g_output.requested;
}

const ZdEfxFunctions* ZdAudioEfx() {
    return g_output.users > 0 && g_output.hasEfx ? &g_output.efx : nullptr;
}

bool ZdAudioHasFloatFormats() {
    return g_output.users > 0 && g_output.hasFloat;
}

int ZdRenderAudio(float* stereo, int frames) {
    {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        if (g_output.users <= 0 || g_output.kind != ZD_AUDIO_OUTPUT_LOOPBACK || frames <= 0)
            return 0;
        MixLoopback(stereo, frames);
    }
    PumpStreams();
    return frames;
}

void ZdAddAudioStream(ZdAudioStreamClient* client) {
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    g_output.streams.push_back(client);
}

void ZdRemoveAudioStream(ZdAudioStreamClient* client) {
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    auto& streams = g_output.streams;
    streams.erase(std::remove(streams.begin(), streams.end(), client), streams.end());
}

float ZdGainFromHundredthsDb(long volume) {
    if (volume <= -10000) return 0.0f;
    if (volume >= 0) return 1.0f;
    return std::pow(10.0f, float(volume) / 2000.0f);
}
