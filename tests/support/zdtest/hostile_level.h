// The level side's hostile files (zdtest/hostile_files.h) as the level runtime and the terrain
// editor take them, for the fuzz harnesses of those readers and the benchmark of hostile files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the types of HostileLevelTypes to the level's type list and gives them their entity
// classes (the registry is filled with the built-in ones).
void LoadHostileLevelTypes();
// Reads a level file into the level's settings and instances as the runtime reads it, gives each
// instance the loaded type of its name, reads its parameters and sets the types' next numbers;
// false when the file is refused (the reason in `error`).
bool ReadHostileLevel(const uint8_t* data, size_t size, char* error, size_t errorSize);
// What the terrain editor does with the level read, each step alone and all three in order: one
// trigger (the first tag of the level); one frame of its instances' update, render callbacks and
// link lines; its object commands: an object placed (of the first instance's type that is
// loaded), every instance selected and duplicated and the copies deleted, then the first
// instance and all of its type selected and duplicated.
void TriggerHostileLevel();
void DrawHostileLevel();
void EditHostileLevel();
void PlayHostileLevel();
// Writes the package as HOSTILE.DAT and HostileOtherPackage as OTHER.DAT into the current folder.
void WriteHostilePackages(const std::vector<uint8_t>& package);
