// Shared by the importers' fuzz harnesses: the checks every imported object passes.
#pragma once

#include "engine/scene/object.h"

// Every corner, vertex work record and link stays inside its object, the hierarchy has no loop,
// each key count is backed by its array and every position and mapping is a finite number.
void CheckImportedObject(const ZD_OBJECT* obj);
// The object written as an object file (in memory) reads back: the writer takes it, and the reader
// takes what the writer wrote, with the same segments, links, vertices, faces, extra sets and keys.
// The camera the load adds goes again.
void CheckObjectFileRoundTrip(ZD_OBJECT* obj);
// Imports the harness's input of `size` bytes again at scales a caller may pass besides the
// harness's own: one that makes large coordinates infinite and one that is no number. Each import
// is refused with a reason, or gives an object that passes the checks above. Inputs larger than
// kFuzzScaledInputLimit are left to the first import: they are the hostile files made to exhaust
// the reader, whose values a scale does not make more hostile, and each import of them takes
// seconds under the sanitizers.
constexpr size_t kFuzzScaledInputLimit = 64 << 10;
void CheckImportAtHostileScales(size_t size, ZD_OBJECT* (*import)(float scale));
