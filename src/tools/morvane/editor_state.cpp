// The object editor's state.
#include "tools/morvane/editor_state.h"

#include <cstring>

OBJECT_EDITOR_STATE editor;

void InitObjectEditorState() {
    memset(&editor, 0, sizeof(editor));
    editor.speedFactor = 1.0f;
    editor.importScale = 1.0f;
    editor.importOption = 4;
    editor.lightIconScale = 10.0f;
    editor.iconMaterial = -1;
    editor.backgroundTexture = -1;
    editor.multitextureSingle = 1;
    editor.multitextureStages = 2;
    editor.multitextureScale = 4.0f;
    editor.spriteScale = 1.0f;
}
