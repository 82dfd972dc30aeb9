// What the Statistics menu shows of the current object: the Scene Statistics box and the
// "Segment Hierarchy" tree window.
#pragma once

#include "platform/win32/windows.h"

struct ZD_SEGMENT;

#define IDD_SCENE_STATS 110
#define IDC_STATS_SEGMENTS 1014
#define IDC_STATS_VERTICES 1015
#define IDC_STATS_FACES 1016
#define IDC_STATS_MATERIALS 1017
#define IDC_STATS_TEXTURES 1018

// Dialog 110, "Scene Statistics".
extern const ZdDialogTemplate sceneStatsDialogTemplate;

// The modal Scene Statistics box: the current object's segment, vertex and face counts and the
// named materials and textures of the tables.
INT_PTR CALLBACK SceneStatsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Statistics > Scene Stats: the box over the main window.
void ShowSceneStats();

// Statistics > View Hierarchy: the "Segment Hierarchy" window owned by the main window, filled
// with the current object's segment tree. The editor keeps one such window: while it is open the
// command fills it again and brings it up instead of making another.
void CreateHierarchyTree();
// The current object's segments in the tree, each root with its children below it.
void FillHierarchyTree(HWND tree);
// Adds the segment ("name (index)") under `parent`, then its later siblings beside it and its
// children below it, all expanded; returns the segment's own item. A root (isRoot) goes to the
// tree's top level and its siblings are left to their own calls. At most segmentCount segments
// (the object's) are added, whatever the links.
HTREEITEM AddSegmentSubtree(HWND tree, ZD_SEGMENT* segment, HTREEITEM parent, int isRoot,
                            int32_t segmentCount);
// Inserts an item with this text and data as the last child of parent and returns it.
HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, const char* text, LPARAM data);
