// CD audio: the drive (libcdio or a test's), TMSF positions and digital playback.
#include "platform/media/cd_audio.h"

#include <cdio/cdio.h>

#include <algorithm>
#include <cstring>

#include "platform/media/media_stream.h"

namespace {

class LibcdioDrive final : public ZdCdDrive {
  public:
    explicit LibcdioDrive(CdIo_t* cdio) : cdio_(cdio) {}
    ~LibcdioDrive() override { cdio_destroy(cdio_); }

    int FirstTrack() const override { return cdio_get_first_track_num(cdio_); }
    int TrackCount() const override { return cdio_get_num_tracks(cdio_); }
    // Fails when either end of the track is unknown or the ends are reversed; the end sector is
    // inclusive, so LSNs 150 to 16149 give 16000 sectors.
    bool Track(int number, ZdCdTrackInfo* info) const override {
        track_t t = track_t(number);
        lsn_t first = cdio_get_track_lsn(cdio_, t);
        lsn_t last = cdio_get_track_last_lsn(cdio_, t);
        if (first == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < first) return false;
        info->audio = cdio_get_track_format(cdio_, t) == TRACK_FORMAT_AUDIO;
        info->firstSector = first;
        info->sectors = last - first + 1;
        return true;
    }
    bool ReadAudio(int32_t sector, int count, int16_t* frames) override {
        return cdio_read_audio_sectors(cdio_, frames, sector, uint32_t(count)) == DRIVER_OP_SUCCESS;
    }

  private:
    CdIo_t* cdio_;
};

// Opens libcdio's default device and treats a drive that reports no tracks, or an invalid count,
// as no drive at all, destroying the handle before returning null.
std::unique_ptr<ZdCdDrive> OpenLibcdioDrive() {
    CdIo_t* cdio = cdio_open(nullptr, DRIVER_DEVICE);
    if (!cdio) return nullptr;
    track_t count = cdio_get_num_tracks(cdio);
    if (count == CDIO_INVALID_TRACK || count == 0) {
        cdio_destroy(cdio);
        return nullptr;
    }
    return std::make_unique<LibcdioDrive>(cdio);
}

// Reads a run of sectors as a decoder.
class CdDecoder final : public ZdAudioDecoder {
  public:
    // Plays sectors from first up to but not including end. The drive pointer is borrowed, so the
    // decoder must not outlive the drive.
    CdDecoder(ZdCdDrive* drive, int32_t first, int32_t end)
        : drive_(drive), first_(first), end_(end), next_(first) {}
    int Channels() const override { return 2; }
    int Rate() const override { return 44100; }
    int64_t Length() const override { return int64_t(end_ - first_) * ZD_CD_FRAMES_PER_SECTOR; }
    int Read(int16_t* out, int frames) override {
        // Reads only whole sectors, capped at what remains. For example, 4096 frames asked gives 6
        // sectors and 3528 frames. A request under 588 frames, or the end of the run, returns 0.
        int sectors = std::min<int64_t>(frames / ZD_CD_FRAMES_PER_SECTOR, end_ - next_);
        if (sectors <= 0 || !drive_->ReadAudio(next_, sectors, out)) return 0;
        next_ += sectors;
        return sectors * ZD_CD_FRAMES_PER_SECTOR;
    }
    bool Seek(int64_t frame) override {
        // Rounds the frame down to its sector, so frame 1000 resumes at sector first + 1; a
        // position past end fails.
        next_ = first_ + int32_t(frame / ZD_CD_FRAMES_PER_SECTOR);
        return next_ <= end_;
    }

  private:
    ZdCdDrive* drive_;
    int32_t first_, end_, next_;
};

// Global state of the single CD device. An id of 0 means nothing is open, and nextId only grows,
// so an id from an earlier open never matches a later one.
struct CdState {
    std::function<std::unique_ptr<ZdCdDrive>()> factory;
    std::unique_ptr<ZdCdDrive> drive;
    std::unique_ptr<ZdMediaStream> stream; // the track being played
    int id = 0;
    int nextId = 1;
    float lineVolume = 1.0f;
};

CdState g_cd;

ZdCdDrive* DriveOf(int id) {
    return g_cd.drive && id == g_cd.id ? g_cd.drive.get() : nullptr;
}

bool TrackOf(ZdCdDrive* drive, int track, ZdCdTrackInfo* info) {
    int first = drive->FirstTrack();
    // Accepts tracks first to first + count - 1 before asking the drive.
    if (track < first || track >= first + drive->TrackCount()) return false;
    return drive->Track(track, info);
}

// The sector of a TMSF position, -1 when it lies outside its track's disc.
int32_t SectorOf(ZdCdDrive* drive, DWORD tmsf) {
    ZdCdTrackInfo info;
    if (!TrackOf(drive, MCI_TMSF_TRACK(tmsf), &info)) return -1;
    // Counts sectors from the track's start. For example, minute 0, second 2, frame 10 gives 2 *
    // 75 + 10 = 160.
    int32_t offset =
        (MCI_TMSF_MINUTE(tmsf) * 60 + MCI_TMSF_SECOND(tmsf)) * ZD_CD_SECTORS_PER_SECOND +
        MCI_TMSF_FRAME(tmsf);
    return info.firstSector + offset;
}

} // namespace

void ZdSetCdDriveFactory(std::function<std::unique_ptr<ZdCdDrive>()> factory) {
    g_cd.factory = std::move(factory);
}

int ZdCdOpen(int* id) {
    if (!id) return ZD_CD_ERROR_NO_DRIVE;
    *id = 0;
    // Opening again closes the current device first, which stops its playback.
    if (g_cd.drive) ZdCdClose(g_cd.id);
    g_cd.drive = g_cd.factory ? g_cd.factory() : OpenLibcdioDrive();
    if (!g_cd.drive) return ZD_CD_ERROR_NO_DRIVE;
    g_cd.id = g_cd.nextId++;
    *id = g_cd.id;
    return 0;
}

int ZdCdClose(int id) {
    if (!DriveOf(id)) return ZD_CD_ERROR_NOT_OPEN;
    // The stream is dropped before the drive because its decoder reads through the drive pointer.
    g_cd.stream.reset();
    g_cd.drive.reset();
    g_cd.id = 0;
    return 0;
}

int ZdCdTrackCount(int id) {
    ZdCdDrive* drive = DriveOf(id);
    return drive ? drive->TrackCount() : 0;
}

int ZdCdTrackType(int id, int track) {
    ZdCdDrive* drive = DriveOf(id);
    ZdCdTrackInfo info;
    if (!drive || !TrackOf(drive, track, &info)) return 0;
    return info.audio ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER;
}

DWORD ZdCdTrackPosition(int id, int track) {
    ZdCdDrive* drive = DriveOf(id);
    ZdCdTrackInfo info;
    if (!drive || !TrackOf(drive, track, &info)) return 0;
    return MCI_MAKE_TMSF(track, 0, 0, 0);
}

DWORD ZdCdTrackLength(int id, int track) {
    ZdCdDrive* drive = DriveOf(id);
    ZdCdTrackInfo info;
    if (!drive || !TrackOf(drive, track, &info)) return 0;
    // For example, 17000 sectors is 226 whole seconds, giving 3:46 with 50 frames. Minutes are
    // capped at 255 to fit the MSF byte.
    int32_t seconds = info.sectors / ZD_CD_SECTORS_PER_SECOND;
    return MCI_MAKE_MSF(std::min(seconds / 60, 255), seconds % 60,
                        info.sectors % ZD_CD_SECTORS_PER_SECOND);
}

int ZdCdPlay(int id, DWORD fromTmsf, DWORD toTmsf) {
    ZdCdDrive* drive = DriveOf(id);
    if (!drive) return ZD_CD_ERROR_NOT_OPEN;
    // Any current playback stops first, so a failed play leaves the CD silent.
    g_cd.stream.reset();
    int32_t from = SectorOf(drive, fromTmsf);
    int32_t to = SectorOf(drive, toTmsf);
    // The end sector itself is not played; equal positions make an empty stream.
    if (from < 0 || to < from) return ZD_CD_ERROR_BAD_POSITION;
    auto stream = std::make_unique<ZdMediaStream>(std::make_unique<CdDecoder>(drive, from, to));
    if (!stream->Valid()) return ZD_CD_ERROR_NO_OUTPUT;
    // The kept line volume is set before the stream starts running.
    stream->SetGain(g_cd.lineVolume);
    stream->Run();
    g_cd.stream = std::move(stream);
    return 0;
}

int ZdCdStop(int id) {
    if (!DriveOf(id)) return ZD_CD_ERROR_NOT_OPEN;
    g_cd.stream.reset();
    return 0;
}

bool ZdCdPlaying(int id) {
    return DriveOf(id) && g_cd.stream && g_cd.stream->Sounding();
}

void ZdCdSetLineVolume(float gain) {
    // Clamped to 0 to 1; it applies at once to a playing stream and to every later play.
    g_cd.lineVolume = std::clamp(gain, 0.0f, 1.0f);
    if (g_cd.stream) g_cd.stream->SetGain(g_cd.lineVolume);
}

float ZdCdLineVolume() {
    return g_cd.lineVolume;
}
