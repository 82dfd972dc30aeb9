// Shared by the character harnesses: the engine tables a type load fills (a software device for
// textures, materials, the sample table, library handlers) made afresh for each input, and the
// check that an input gives back everything it allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Per input: the common set-up once, then fresh texture, material, sample and type tables (a
// type table of two entries), the load error cleared and the input's cost begun.
void CharsFuzzBegin();
// Per input: checks that the input of `size` bytes cost in proportion to it, frees every type
// and table made by CharsFuzzBegin and checks that no package is left open and nothing is left
// allocated.
void CharsFuzzEnd(size_t size);
// A refused load named a file and gave a reason.
void CheckLoadRefused();
// The bytes as a string.
std::string FuzzText(const uint8_t* data, size_t size);
