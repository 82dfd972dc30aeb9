// The mouse in the object editor's view: the scene view's drags, which move the current light in
// place of the current instance while Edit Lights has "Move Lights" chosen.
#include "tools/morvane/editor_state.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/scene_view/view_mouse.h"

void ObjectEditorMouseMove(HWND, int x, int y, WPARAM keys) {
    const bool light = editor.moveLights == MOUSE_MOVES_LIGHT && editor.editLightsDialog;
    DragSceneView(x, y, keys, light ? editor.lights[editor.currentLight].position : nullptr);
}
