// The terrain editor's own state.
#include "tools/fellmor/terrain_editor_state.h"

TERRAIN_EDITOR_STATE terrainEditor;

void ResetTerrainEditorState() {
    terrainEditor = TERRAIN_EDITOR_STATE{};
}
