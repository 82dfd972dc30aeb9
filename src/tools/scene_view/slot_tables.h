// The slot tables of the object and character editors: the loaded files and the instances placed
// from them, looked up, filled and emptied.
#pragma once

#include "tools/scene_view/scene_view.h"

// Slot lookups: the first free slot (-1 when all are used) and the last used one (0 when none).
int FindFreeObjectSlot();
int FindLastObjectSlot();
int FindFreeInstanceSlot();
int FindLastInstanceSlot();

// The file name of a path without folder and extension; `name` holds _MAX_FNAME characters.
void SlotFileName(const char* path, char* name);
// Makes the instance in slot currentInstance from object-file slot currentObjectSlot: an entity of
// a model, or a character of a package's type on its first motion. The slot is used only when one
// was made.
void CreateInstanceFromObject();
// Frees the entity and character of slot currentInstance; the slot becomes unused.
void DeleteCurrentInstance();
// Frees every instance's entity and character and every object-file slot's object; all slots
// become empty and the current file path is forgotten. Character types stay loaded.
void FreeAllSlots();
