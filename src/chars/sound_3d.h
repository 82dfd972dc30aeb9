// Moved to audio/sound_3d.h; this forward keeps older includes building until they change.
#pragma once

#include "audio/sound_3d.h"
