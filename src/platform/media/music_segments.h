// Music segments (interactive music with its own instruments) have no player here: the
// performance cannot be created and every call fails, so callers take their no-music path.
#pragma once

struct ZdMusicPerformance;
struct ZdMusicSegment;

// Always null: there is no segment synthesizer.
ZdMusicPerformance* ZdCreateMusicPerformance();
// Null without a performance (so always).
ZdMusicSegment* ZdLoadMusicSegment(ZdMusicPerformance* performance, const char* fileName);
// False: nothing plays.
bool ZdPlayMusicSegment(ZdMusicPerformance* performance, ZdMusicSegment* segment);
void ZdFreeMusicSegment(ZdMusicPerformance* performance, ZdMusicSegment* segment);
void ZdFreeMusicPerformance(ZdMusicPerformance* performance);
