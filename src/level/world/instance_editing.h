// The editor's operations on the instances of the level: creation on the terrain, and selection,
// move, rotate, duplicate and delete of the selected ones. With nothing selected each changes
// nothing.
#pragma once

struct OBJECT_TYPE;
struct OBJECT_INSTANCE;

// Creates, places and returns a new instance of the type at (x, y, z), appended to the level's
// list; null when type is null or memory runs out.
OBJECT_INSTANCE* CreateInstance(OBJECT_TYPE* type, float x, float y, float z);

void ClearSelection();
// Selects every instance that has a type or a character.
void SelectAllInstances();
// Selects every instance of a type that a selected instance has.
void SelectSimilarInstances();
// Selects every instance with a type or a character whose type name is exactly typeName.
void SelectInstancesOfType(const char* typeName);
// Moves the selected instances by the delta, then applies their physics again.
void MoveSelectedInstances(float dx, float dy, float dz);
// Turns the selected instances as one group about the centre of their positions (degrees).
void RotateSelectedInstances(float ax, float ay, float az);
// Appends a copy of every selected instance that has a type, 30 units further along x; the
// copies stay selected, the originals are deselected.
void DuplicateSelectedInstances();
void DeleteSelectedInstances();
