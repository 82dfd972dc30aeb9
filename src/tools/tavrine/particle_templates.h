// The templates a new particle-effect project starts from, "particle.zdo" and "particle.anm" of
// the start folder: a small spark that the effect's emitters are placed around, standing still
// through the 60 frames of the motion "Effect".
#pragma once

#include <cstdint>
#include <vector>

struct ZD_OBJECT;

// The spark: one segment, keyed to stand still at the origin over frames 0 to 59. Null when memory
// runs out. Its material is added to the material table.
ZD_OBJECT* MakeParticleTemplateObject();
// The ANM file of the spark's one motion "EFFECT".
std::vector<uint8_t> ParticleTemplateMotionFile(const ZD_OBJECT* spark);
