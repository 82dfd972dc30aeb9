// The segment player that is not there.
#include "platform/media/music_segments.h"

// Each function here ignores its arguments. The two free calls have nothing to release.
ZdMusicPerformance* ZdCreateMusicPerformance() {
    return nullptr;
}

// Returns null even when it is given a performance.
ZdMusicSegment* ZdLoadMusicSegment(ZdMusicPerformance*, const char*) {
    return nullptr;
}

bool ZdPlayMusicSegment(ZdMusicPerformance*, ZdMusicSegment*) {
    return false;
}

void ZdFreeMusicSegment(ZdMusicPerformance*, ZdMusicSegment*) {}

void ZdFreeMusicPerformance(ZdMusicPerformance*) {}
