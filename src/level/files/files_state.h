// The mutable state of the level runtime's files layer in one record.
#pragma once

struct LEVEL_FILES_STATE {
    int levelFileEndMissing;
};

extern LEVEL_FILES_STATE levelFilesState;
