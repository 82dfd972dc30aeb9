// Moved to audio/level_music.h; this forward keeps older includes building until they change.
#pragma once

#include "audio/level_music.h"
