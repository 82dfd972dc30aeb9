// The object editor's state.
#include "tools/morvane/editor_state.h"

#include <cstring>
#include <type_traits>

#include "tools/morvane/edit_textures.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/object_editor_window.h"

OBJECT_EDITOR_STATE editor;

// The reset clears the record in place.
static_assert(std::is_trivially_copyable_v<OBJECT_EDITOR_STATE>);

namespace {

// The material and texture dialogs show the background's image among the textures.
void ShowNewBackground() {
    RefillEditMaterialDialog();
    RefillEditTexturesDialog();
}

} // namespace

void InitObjectEditorState() {
    InitSceneViewState();
    sceneView.dialogMessage = ObjectEditorDialogMessage;
    sceneView.backgroundChanged = ShowNewBackground;
    memset(&editor, 0, sizeof(editor));
    editor.speedFactor = 1.0f;
    editor.importScale = 1.0f;
    editor.importOption = 4;
    editor.lightIconScale = 10.0f;
    editor.iconMaterial = -1;
    editor.multitextureSingle = 1;
    editor.multitextureStages = 2;
    editor.multitextureScale = 4.0f;
    editor.spriteScale = 1.0f;
}
