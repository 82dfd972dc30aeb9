// Level music: three players side by side (CD audio, a media file, a music segment), each
// failing quietly so that a level without its music still runs.
#pragma once

#include <memory>

#include "platform/media/media_stream.h"
#include "platform/media/music_segments.h"
#include "platform/win32/win_types.h"

// Level file music types.
#define MUS_TYPE_CD 1
#define MUS_TYPE_FILE 2
#define MUS_TYPE_SEGMENT 3

// Results of MUS_PlayFile besides 0 (playing).
#define MUS_FILE_NOT_STARTED 1 // the player was not initialised
#define MUS_FILE_MISSING 2
#define MUS_FILE_UNPLAYABLE 3 // no decoder takes the file

struct MUS_STATE {
    // media file
    int fileInitialised;                       // MUS_InitDirectShow succeeded
    std::unique_ptr<ZdMediaStream> filePlayer; // the decoded file and its source
    char fileName[MAX_PATH];
    int loop;
    int playing;
    int volumeIndex; // into the volume table; 63 after init
    // CD
    int cdInitialised;
    int cdDevice; // -1 = closed
    int trackCount;
    int currentTrack;
    int cdPlaying;
    float cdVolume;   // 1.0 after init
    DWORD trackStart; // TMSF
    DWORD trackEnd;   // TMSF
    int mixer;        // -1 = none
    int waveLineFound;
    int cdLineFound;
    // music segment
    ZdMusicPerformance* performance;
    ZdMusicSegment* segment;
};

extern MUS_STATE musState;

// Media file.
int MUS_InitDirectShow();
int MUS_PlayFile(char* fileName, int loop);
void MUS_SetFileVolume(int index);
void MUS_LoopFile();
void MUS_ShutdownDirectShow();

// CD audio.
int MUS_OpenCD(int* id);
int MUS_GetCDTrackCount(int id);
int MUS_GetCDTrackType(int id, int track);
DWORD MUS_GetCDTrackPosition(int id, int track);
DWORD MUS_GetCDTrackLength(int id, int track);
int MUS_PlayCDTrack(int track);
void MUS_StopCD();
void MUS_CloseCD();
int MUS_FindMixerControls();
int MUS_SetCDMixerVolume(int volume);
void MUS_SetCDVolume(float volume);
void MUS_InitCD();

// Music segments.
int MUS_InitDirectMusic();
int MUS_LoadSegment(char* fileName);
void MUS_PlaySegment();
void MUS_UnloadSegment();
void MUS_ShutdownDirectMusic();
