// The object display modes: how the level view shows the placed objects.
#pragma once

#define DISPLAY_HIDDEN 0
#define DISPLAY_MESHES 1
#define DISPLAY_ICONS 2
