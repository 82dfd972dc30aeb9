// Media files (WAV, FLAC, Ogg Vorbis, MP3 and the rest libsndfile reads) played as music.
#pragma once

#include <memory>

#include "platform/media/media_stream.h"

// Opens a file (the name goes through the path resolver) as a stream ready to run; null when
// it is missing or no decoder takes it.
std::unique_ptr<ZdMediaStream> ZdOpenMediaFile(const char* path);
