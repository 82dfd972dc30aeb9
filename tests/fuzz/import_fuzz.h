// Shared by the importers' fuzz harnesses: the checks every imported object passes and the
// posing that shows its key tracks are usable.
#pragma once

#include "engine/scene/object.h"

// Every corner, vertex work record and link stays inside its object, the hierarchy has no loop,
// each key count is backed by its array and every position and mapping is a finite number.
void CheckImportedObject(const ZD_OBJECT* obj);
// Poses an entity of the object at a few frames (before, inside and past its keys) and frees it.
void PoseImportedObject(ZD_OBJECT* obj);
