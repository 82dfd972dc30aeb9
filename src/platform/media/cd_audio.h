// CD audio in the manner of the Windows multimedia CD device: tracks, positions in TMSF
// (track, minute, second, frame) and lengths in MSF, played digitally through the audio output.
// The drive is libcdio's default drive; tests put a drive of their own in its place. The
// "mixer's CD line" is a gain on the CD's sound: the system mixer is never touched.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/win32/win_types.h"

#define MCI_MAKE_TMSF(t, m, s, f)                                                                  \
    ((DWORD)(((BYTE)(t) | ((WORD)(m) << 8)) | ((DWORD)(BYTE)(s) | ((WORD)(f) << 8)) << 16))
#define MCI_TMSF_TRACK(tmsf) ((BYTE)(tmsf))
#define MCI_TMSF_MINUTE(tmsf) ((BYTE)(((WORD)(tmsf)) >> 8))
#define MCI_TMSF_SECOND(tmsf) ((BYTE)((tmsf) >> 16))
#define MCI_TMSF_FRAME(tmsf) ((BYTE)((tmsf) >> 24))
#define MCI_MAKE_MSF(m, s, f) ((DWORD)(((BYTE)(m) | ((WORD)(s) << 8)) | (((DWORD)(BYTE)(f)) << 16)))
#define MCI_MSF_MINUTE(msf) ((BYTE)(msf))
#define MCI_MSF_SECOND(msf) ((BYTE)(((WORD)(msf)) >> 8))
#define MCI_MSF_FRAME(msf) ((BYTE)((msf) >> 16))

// Track types as the CD device reports them.
#define MCI_CDA_TRACK_AUDIO 1088
#define MCI_CDA_TRACK_OTHER 1089

// Errors of the CD calls (0 is success).
#define ZD_CD_ERROR_NO_DRIVE 1
#define ZD_CD_ERROR_NOT_OPEN 2
#define ZD_CD_ERROR_BAD_POSITION 3
#define ZD_CD_ERROR_NO_OUTPUT 4

inline constexpr int ZD_CD_FRAMES_PER_SECTOR = 588; // 2352 bytes of 16-bit stereo at 44100 Hz
inline constexpr int ZD_CD_SECTORS_PER_SECOND = 75;

struct ZdCdTrackInfo {
    bool audio = false;
    int32_t firstSector = 0;
    int32_t sectors = 0;
};

// A drive with a disc in it.
class ZdCdDrive {
  public:
    virtual ~ZdCdDrive() = default;
    virtual int FirstTrack() const = 0;
    virtual int TrackCount() const = 0;
    virtual bool Track(int number, ZdCdTrackInfo* info) const = 0;
    // Reads `count` audio sectors as interleaved 16-bit stereo frames.
    virtual bool ReadAudio(int32_t sector, int count, int16_t* frames) = 0;
};

// Replaces the drive that ZdCdOpen opens (tests); an empty function restores libcdio's.
void ZdSetCdDriveFactory(std::function<std::unique_ptr<ZdCdDrive>()> factory);

// Opens the drive; 0 and a device id, or an error. One device is open at a time.
int ZdCdOpen(int* id);
int ZdCdClose(int id);
// Tracks on the disc, 0 on an error.
int ZdCdTrackCount(int id);
// MCI_CDA_TRACK_AUDIO or MCI_CDA_TRACK_OTHER, 0 on an error.
int ZdCdTrackType(int id, int track);
// Where a track starts, as TMSF (the track number, 0:00:00); 0 on an error.
DWORD ZdCdTrackPosition(int id, int track);
// A track's length as MSF; 0 on an error.
DWORD ZdCdTrackLength(int id, int track);
// Plays from one TMSF position to another; 0 or an error.
int ZdCdPlay(int id, DWORD fromTmsf, DWORD toTmsf);
int ZdCdStop(int id);
// True while the CD is sounding.
bool ZdCdPlaying(int id);
// The gain of the CD's sound (0 to 1), kept across plays.
void ZdCdSetLineVolume(float gain);
float ZdCdLineVolume();
