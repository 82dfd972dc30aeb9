// The files layer's state and the names its modules use for its fields.
#include "level/files/files_state.h"

#include "level/files/level_file.h"

LEVEL_FILES_STATE levelFilesState;
int& levelFileEndMissing = levelFilesState.levelFileEndMissing;
