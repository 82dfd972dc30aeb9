// The shared scene view's state.
#include "tools/scene_view/scene_view.h"

#include <cstring>

SCENE_VIEW_STATE sceneView;

void InitSceneViewState() {
    memset(&sceneView, 0, sizeof(sceneView));
    sceneView.backgroundTexture = -1;
}
