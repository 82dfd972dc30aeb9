// The mutable state of the level runtime's files layer in one record: what the last read found
// and the work records of reading and writing the level file.
#pragma once

#include <cstdint>

#include "level/files/level_chunks.h"
#include "level/objects/level_settings.h"

// Largest payload the writer makes: the package chunk with every name.
#define LEVEL_CHUNK_PAYLOAD_MAX (4 + LEVEL_MAX_PACKAGES * PACKAGE_NAME_SIZE)

struct LEVEL_FILES_STATE {
    int levelFileEndMissing;
    // The settings the first pass reads into before they become the level's, and the payload of
    // the chunk being written: records of their size stay off the stack of small threads.
    LEVEL_SETTINGS settingsRead;
    uint8_t chunkPayload[LEVEL_CHUNK_PAYLOAD_MAX];
};

extern LEVEL_FILES_STATE levelFilesState;
