// Level music players: a media file through a streaming source, CD audio through the CD device
// with its line volume, and music segments, which have no player here.
#include "audio/level_music.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/sound_3d.h"
#include "platform/dsound/audio_output.h"
#include "platform/media/cd_audio.h"
#include "platform/media/media_file.h"
#include "platform/win32/com.h"
#include "platform/win32/files.h"

MUS_STATE musState = {0, nullptr, "", 0, 0,  63, 0, -1,      0,      0,
                      0, 1.0f,    0,  0, -1, 0,  0, nullptr, nullptr};

// ---- media file

int MUS_InitDirectShow() {
    MUS_ShutdownDirectShow();
    musState.volumeIndex = 63;
    CoInitialize(nullptr);
    // The player's output is held from here to the shutdown.
    if (!ZdAcquireAudioOutput()) return E_FAIL;
    musState.fileInitialised = 1;
    return 0;
}

int MUS_PlayFile(char* fileName, int loop) {
    if (!musState.fileInitialised) return MUS_FILE_NOT_STARTED;
    if (!fileName || GetFileAttributes(fileName) == INVALID_FILE_ATTRIBUTES)
        return MUS_FILE_MISSING;
    musState.loop = loop;
    musState.playing = 0;
    musState.filePlayer.reset();
    snprintf(musState.fileName, sizeof(musState.fileName), "%s", fileName);
    musState.filePlayer = ZdOpenMediaFile(fileName);
    // A file that cannot be rendered is not playing, whatever the caller hoped.
    if (!musState.filePlayer) return MUS_FILE_UNPLAYABLE;
    MUS_SetFileVolume(musState.volumeIndex);
    musState.filePlayer->Seek(0);
    musState.filePlayer->Run();
    musState.playing = 1;
    return 0;
}

void MUS_SetFileVolume(int index) {
    musState.volumeIndex = index;
    if (musState.filePlayer)
        musState.filePlayer->SetGain(
            ZdGainFromHundredthsDb(sndVolumeTable[std::clamp(index, 0, 63)]));
}

void MUS_LoopFile() {
    if (!musState.loop || !musState.filePlayer) return;
    if (musState.filePlayer->Position() == musState.filePlayer->Length())
        musState.filePlayer->Seek(0);
}

void MUS_ShutdownDirectShow() {
    musState.filePlayer.reset();
    musState.loop = 0;
    musState.playing = 0;
    musState.fileName[0] = 0;
    if (musState.fileInitialised) {
        ZdReleaseAudioOutput();
        CoUninitialize();
    }
    musState.fileInitialised = 0;
}

// ---- CD audio

int MUS_OpenCD(int* id) {
    // Positions are always TMSF here, so the open is the whole of it.
    return ZdCdOpen(id);
}

int MUS_GetCDTrackCount(int id) {
    return ZdCdTrackCount(id);
}

int MUS_GetCDTrackType(int id, int track) {
    return ZdCdTrackType(id, track);
}

DWORD MUS_GetCDTrackPosition(int id, int track) {
    return ZdCdTrackPosition(id, track);
}

DWORD MUS_GetCDTrackLength(int id, int track) {
    return ZdCdTrackLength(id, track);
}

int MUS_PlayCDTrack(int track) {
    if (!musState.cdInitialised || musState.cdDevice < 0) return 0;
    MUS_StopCD();
    if (MUS_GetCDTrackType(musState.cdDevice, track) != MCI_CDA_TRACK_AUDIO) return 0;
    musState.trackStart = MUS_GetCDTrackPosition(musState.cdDevice, track);
    // The MSF length moved up into the minute, second and frame fields of a TMSF position.
    musState.trackEnd = musState.trackStart + (MUS_GetCDTrackLength(musState.cdDevice, track) << 8);
    if (ZdCdPlay(musState.cdDevice, musState.trackStart, musState.trackEnd) != 0) return 0;
    musState.currentTrack = track;
    musState.cdPlaying = 1;
    return 1;
}

void MUS_StopCD() {
    if (musState.cdDevice >= 0) ZdCdStop(musState.cdDevice);
    musState.cdPlaying = 0;
}

void MUS_CloseCD() {
    if (musState.cdDevice >= 0) {
        ZdCdStop(musState.cdDevice);
        ZdCdClose(musState.cdDevice);
    }
    musState.cdDevice = -1;
    musState.cdPlaying = 0;
    musState.cdInitialised = 0;
}

int MUS_FindMixerControls() {
    // The one mixer is the program's own output, whose CD line always has a volume.
    musState.mixer = 0;
    musState.waveLineFound = 1;
    musState.cdLineFound = 1;
    return 1;
}

int MUS_SetCDMixerVolume(int volume) {
    if (musState.mixer < 0 || !musState.cdLineFound || volume < 0 || volume > 65535) return 0;
    ZdCdSetLineVolume(float(volume) / 65535.0f);
    return 1;
}

void MUS_SetCDVolume(float volume) {
    musState.cdVolume = volume;
    MUS_SetCDMixerVolume(int(volume * 65535.0f));
}

void MUS_InitCD() {
    MUS_CloseCD();
    musState.cdPlaying = 0;
    musState.currentTrack = 0;
    musState.mixer = -1;
    musState.waveLineFound = musState.cdLineFound = 0;
    int id = -1;
    if (MUS_OpenCD(&id) != 0) id = -1;
    musState.cdDevice = id;
    musState.trackCount = id >= 0 ? MUS_GetCDTrackCount(id) : 0;
    musState.cdVolume = 1.0f;
    MUS_FindMixerControls();
    MUS_SetCDMixerVolume(65535);
    musState.cdInitialised = 1;
}

// ---- music segments

int MUS_InitDirectMusic() {
    MUS_ShutdownDirectMusic();
    musState.performance = ZdCreateMusicPerformance();
    return musState.performance ? 1 : 0;
}

int MUS_LoadSegment(char* fileName) {
    if (!musState.performance || !fileName) return 0;
    MUS_UnloadSegment();
    musState.segment = ZdLoadMusicSegment(musState.performance, fileName);
    return musState.segment ? 1 : 0;
}

void MUS_PlaySegment() {
    if (musState.performance && musState.segment)
        ZdPlayMusicSegment(musState.performance, musState.segment);
}

void MUS_UnloadSegment() {
    if (musState.segment) ZdFreeMusicSegment(musState.performance, musState.segment);
    musState.segment = nullptr;
}

void MUS_ShutdownDirectMusic() {
    MUS_UnloadSegment();
    if (musState.performance) ZdFreeMusicPerformance(musState.performance);
    musState.performance = nullptr;
}
