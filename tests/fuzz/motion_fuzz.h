// Shared by the motion data harnesses: set-up, the checks every read or refused file must pass,
// and a type whose layer 0 mesh the MRP and weights files are read against.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chars/motion_data.h"

// Once per process: the common set-up and the math table (rotations are accumulated). Per
// input: the load error cleared and the input's cost begun (FuzzBeginCost).
void MotionFuzzSetUp();
// The input written to a file of that name.
void WriteMotionInput(const char* name, const uint8_t* data, size_t size);
// A refused file: its reason and its name are reported.
void CheckRefused(const char* name);
// One ANM (bones false) or ANB input: read into key tracks whose counts fit the file, with names
// terminated and frames rising, or refused with the file named; nothing is left allocated. Counts
// (FuzzReached) "key tracks read" and "a track of keys" when a track has more than one key.
void RunKeyInput(const uint8_t* data, size_t size, bool bones);
// Type 0 of a static table: one MRP layer whose mesh has two segments of 2 and 1 vertices; and a
// bones object of 3 segments. Nothing is allocated.
ZD_OBJECT* FuzzMesh();
ZD_OBJECT* FuzzBones();
// The tracker holds nothing after the input, and the input cost in proportion to its size.
void CheckNothingLeft(size_t size);
