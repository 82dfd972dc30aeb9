// The level file terrain.lvl: the settings of a level and its placed objects. The loader reads
// it in two passes, the settings and instances before the packages are loaded and the
// parameter values after; the terrain editor writes it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct OBJECT_TYPE;
struct OBJECT_INSTANCE;

// Pass 1: fills levelSettings and appends one instance per stored group to the level's list.
// The file is an entry of the open library when there is one, else a file of the current
// folder. Returns 1 when read; 0 when the file is missing or damaged, after telling the user
// (a missing library entry is only logged) with the settings and the list unchanged.
int ReadLevelSettings(const char* fileName);
// Pass 2: gives the instances of the list (from its head, one per stored group) their parameter
// blocks and stored values. Returns 1 when read, 0 when the file cannot be read.
int ReadInstanceParameters(const char* fileName);
// The index of the type's token named exactly name, or -1 (also for a null type).
int FindParameterToken(const char* name, const OBJECT_TYPE* type);

// 1 when the last file read by pass 1 ended between two chunks without its end chunk: it was
// read whole, but it may have been cut short, with objects after the cut missing.
extern int& levelFileEndMissing;

// Pass 1 over a file already in memory. Returns 1, or 0 with the reason in error (without the
// file name) and nothing changed.
int ReadLevelSettingsData(const uint8_t* data, size_t size, char* error, size_t errorSize);
// Pass 2 over a file already in memory.
void ReadInstanceParametersData(const uint8_t* data, size_t size);

// Writes terrain.lvl (or another name) in the current folder from levelSettings and the
// instance list; the old file is replaced only when everything was written. Returns 1, or 0
// when nothing was written.
int WriteLevelFile(const char* fileName);
// The same bytes WriteLevelFile would write, into memory; false when they cannot be made.
bool WriteLevelFileData(std::vector<uint8_t>* bytes);
// Writes the chunks of every instance of the list, each group starting with groupId; false
// when a write failed.
bool WriteInstanceChunks(OBJECT_INSTANCE* head, FILE* file, uint16_t groupId);
// Writes one chunk: id, payload length and payload; false when the write failed.
bool WriteLevelChunk(FILE* file, uint16_t id, uint32_t length, const void* payload);
// The part of an instance's flags that the level file holds: what the writer stores and the
// reader takes. The selection and the marks of a running level are left out.
uint16_t StoredInstanceFlags(uint16_t flags);
