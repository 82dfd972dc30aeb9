// The character script (.scr) that declares a type and its layers, and the motion scripts (.mot)
// that declare each layer's motions and their events. Both are keyword files (keyword_file.h).
#pragma once

#include <cstdint>

#include "engine/files/memfile.h"

// Reads the character script into the next free type entry named typeName (upper case, at most
// 15 characters) and returns the entry's index; closes the file. -1 when the table is full or a
// line is refused (both reported; the entry is given back).
int CHR_LoadCharacterScript(ZD_MEMFILE* file, char* typeName, int size);
// Reads a motion script into the layer's motion table, loading the sounds it names. 1 when read
// or when the file does not exist (the layer then has no motions); 0 when a line is refused
// (reported).
int CHR_LoadMotionScript(char* fileName, int typeIndex, int layer);
// r + 256 g + 65536 b.
int CHR_PackColor(int r, int g, int b);
// Opens a file of the current package (or of the disk when none is open).
ZD_MEMFILE* CHR_OpenFile(const char* name);
