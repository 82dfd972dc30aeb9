// The LightWave scene (LWS) importer: every object of a scene (an LWO2 file or a null object)
// becomes one segment of a combined object, with the scene's position, rotation and scale keys,
// pivot, parent and end behaviour; the scene camera becomes an engine camera with position keys.
#pragma once

#include <cstdint>

#include "engine/scene/object.h"

// The combined object of a scene file, its objects loaded with `scale` and `options` (ZD_IMPORT_*
// bits); the caller owns it and computes its box. A scene with a camera replaces the engine's
// cameras with it. Null when the scene or one of its objects cannot be read, or the scene is
// damaged: ZD_ImportError() then says why (with the line), and nothing of the scene is kept.
ZD_OBJECT* ZD_LoadLWS(const char* name, float scale, int32_t options);
// Trims an object path of a scene in place: blanks and double quotes at the start, blanks,
// double quotes and unprintable characters at the end.
void ZD_TrimLWSPath(char* path);
