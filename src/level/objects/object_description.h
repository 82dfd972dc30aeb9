// Object descriptions: the .FM text entries of object packages, each read into a new type.
#pragma once

#include <cstdint>

struct OBJECT_TYPE;

// Reads the description entry of the open package into a new type appended to the type list
// (CurrentObjectType); nothing when the entry cannot be opened, has no usable name or names a
// type already in the list.
void ReadObjectDefinition(const char* entryName, const char* packageName);
// The same for entry index of the open package (its place in the directory), so that each of
// several entries of one name is read once, as itself.
void ReadObjectDefinitionAt(int32_t index, const char* packageName);
// Reads a description from text already in memory, as ReadObjectDefinition does. Returns the
// new type or null.
OBJECT_TYPE* ReadObjectDescriptionText(const char* text, int32_t size, const char* packageName);
// Appends a parameter token to the description being read; false when the name is too long or
// the description has as many tokens as it can hold (both logged, the token dropped).
bool AddParameterToken(const char* name, int kind);
