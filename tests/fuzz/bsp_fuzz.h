// Shared by the BSP harnesses: a software device with the engine's texture and material tables
// made afresh for each input, a package holding the input as one of its files, and the use of a
// loaded model (drawn from inside it, lit and traced) before it is freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Once per process: the engine on a small software device, with its library handlers and the
// level textures of the room in the start folder (the harnesses of levels and packages too).
void BspFuzzSetUp();
// Writes the package "fuzz.zbs" of BSP.DAT, SHADERS.DAT (when not empty) and one lightmap, loads
// it with fresh tables, uses the model when it loads (a refusal must say why), checks what that
// cost against the input's size (its buffers on the device included) and that everything it made
// is given back. A model with a compiled shader of stages counts as "a shader script compiled"
// (FuzzReached).
void BspFuzzLoad(const std::vector<uint8_t>& bspData, const std::vector<uint8_t>& shaders,
                 size_t size);
// The room's BSP.DAT and SHADERS.DAT.
std::vector<uint8_t> BspFuzzRoomData();
std::vector<uint8_t> BspFuzzRoomShaders();
