// The reals of a placed object that the terrain editor's object sheets edit, and the range those
// sheets take for them: a level file whose objects hold another value there is damaged, so that
// no value the sheets refuse enters a level by way of a file.
#pragma once

#include <cstddef>

struct OBJECT_INSTANCE;

// The largest magnitude of a placed object's real: beyond it a place, turn, size or speed means
// nothing in a level, and the editor's fields could no longer show it whole.
#define INSTANCE_VALUE_LIMIT 1000000000.0

// True, with the reason in `text`, when a placed object holds a real that is no finite number or
// lies beyond INSTANCE_VALUE_LIMIT: the reason names the object (`ordinal`, counted from 1 in its
// list, and its name) and the field. False when every real can stay.
bool InstanceValueProblem(const OBJECT_INSTANCE& instance, int ordinal, char* text, size_t size);
