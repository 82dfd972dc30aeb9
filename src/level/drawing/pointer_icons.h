// The pointer icon the terrain editor shows on every cell of its selection while heights are
// edited.
#pragma once

struct ZD_OBJECT;
struct ZD_ENTITY;

// The pointer icon's mesh and entity; both null until CreatePointerIcon.
struct POINTER_ICON_STATE {
    ZD_OBJECT* mesh;
    ZD_ENTITY* entity;
};

extern POINTER_ICON_STATE& pointerIcon;

// Loads the start folder's pointer.zdo and makes its entity; a missing mesh is fatal. The
// current folder is kept.
void CreatePointerIcon();
void FreePointerIcon();
// Whether the pointer icon exists and the editor shows it: in the editor, over a terrain, once a
// cell selection was made.
bool PointerIconsShown();
// Places the pointer on every cell of the editor's cell selection: the cells the height
// operations change, the wrap seam crossed the shorter way.
void DrawPointerIcons();
