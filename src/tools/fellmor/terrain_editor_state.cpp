// The terrain editor's own state.
#include "tools/fellmor/terrain_editor_state.h"

TERRAIN_EDITOR_STATE terrainEditor;

void ResetTerrainEditorState() {
    // A capture left by a run that was not shut down is freed, not dropped.
    FreeHeightCapture();
    terrainEditor = TERRAIN_EDITOR_STATE{};
}
