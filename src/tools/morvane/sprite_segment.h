// Replacing a segment's geometry with a camera-facing sprite, for the sprite dialog.
#pragma once

#include <cstdint>

struct ZD_OBJECT;

// Gives segment `segment` of the object the geometry of a sprite of the material, its corners
// scaled by `scale` in x and y. The segment keeps its name, hierarchy and keys; the extra
// coordinate sets and collapse data of the old geometry go with it, and the object's hardware
// data are made again (or dropped when the hardware path is off), so the object draws and saves
// as it now is. Entities' hardware index sets of the object are the caller's to free first.
// 0 when the segment is not the object's or the material cannot make a sprite.
int ReplaceSegmentWithSprite(ZD_OBJECT* object, int32_t segment, int32_t material, float scale);
