// The files layer's state.
#include "level/files/files_state.h"

LEVEL_FILES_STATE levelFilesState;
