// Shared by the importers' fuzz harnesses: the checks every imported object passes.
#pragma once

#include "engine/scene/object.h"

// Every corner, vertex work record and link stays inside its object, the hierarchy has no loop,
// each key count is backed by its array and every position and mapping is a finite number.
void CheckImportedObject(const ZD_OBJECT* obj);
