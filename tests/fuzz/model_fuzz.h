// Shared by the harnesses of model files (ZDO, 3DS, LWO, LWS): the engine started once on the
// software device, the first frames that draw what a file gave, and the texture table whose
// records a file adds for textures that do not load.
#pragma once

#include "engine/scene/object.h"

// Once per process, right after FuzzSetUp (start-up restarts the memory tracker): the engine
// of the first frames (zdtest/first_frames.h) on a 32 x 32 window.
void FuzzStartRenderer();
// The first frames of the object, which must be drawn. The replay fails when no seed's frames
// drew a pixel in either pipeline (FuzzSeedsMissed).
void FuzzDrawObject(ZD_OBJECT* obj);

// The texture loader of the model harnesses: names starting with 'm' are missing, the rest are
// the table's texture 0.
int FuzzLoadTextureStub(const char* name);
// Installs the loader and a table of one texture of that name, with half scales.
void FuzzMakeTextureTable(const char* name);
// Lets go of the records a file added to the texture table for textures that did not load.
void FuzzFreeAddedTextures();
