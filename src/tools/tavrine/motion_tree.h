// The "Motion List" tree window: the project's layers, their motions and the motions' events, one
// item each, the items kept in the project record so that a right click finds its element.
#pragma once

#include <cstddef>

#include "platform/win32/windows.h"
#include "tools/tavrine/character_project.h"

// Empties the tree and inserts an item for every layer in use, every motion of each layer and
// every event of each motion, storing each item in its element; motions and layers are expanded.
void FillMotionTree(HWND tree);
// View > Motion List: shows the tree window over the main window's client area, filled. A second
// use refills and raises the window that is already open.
void CreateMotionListWindow(HWND window);
// Refills the open tree window, if any.
void RefreshMotionTree();
// The text of an event's item, by its type, within its layer (for the emitter's material name).
void MotionTreeEventText(const PROJECT_LAYER& layer, int index, const PROJECT_EVENT& event,
                         char* text, size_t size);
