// The terrain editor's pointer icons.
#include "level/drawing/pointer_icons.h"

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/render_state.h"
#include "engine/zdo_reader.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "level/drawing/instance_drawing.h"
#include "level/objects/level_settings.h"
#include "level/terrain/cell_selection.h"
#include "level/terrain/terrain.h"
#include "platform/win32/files.h"
#include "render/fog.h"
#include "render/object_drawing.h"

// Loads the icon from the start folder and returns to the folder that was current before.
// FreePointerIcon runs first, so a second call replaces the icon instead of keeping two. The mesh
// and entity are made in transform mode 0, and the caller's mode is put back afterwards.
void CreatePointerIcon() {
    // The buffer starts empty, so if GetCurrentDirectory fails, folder[0] stays zero and the
    // folder is not changed back.
    char folder[MAX_PATH] = "";
    GetCurrentDirectory(sizeof folder, folder);
    ZD_SwitchToStartPath();
    const int32_t mode = zdRenderState.transformMode;
    ZD_SetTransformMode(0);
    FreePointerIcon();
    pointerIcon.mesh = LoadZDO("pointer.zdo", 0);
    if (!pointerIcon.mesh) ZD_FatalError("Cannot find pointer.zdo", " ");
    pointerIcon.entity = ZD_CreateEntity(pointerIcon.mesh, "pointer");
    if (!pointerIcon.entity) ZD_FatalError("Cannot create pointer icon entities", " ");
    ZD_SetTransformMode(mode);
    if (folder[0]) SetCurrentDirectory(folder);
}

// The entity is freed before the object it was made from. Clearing both pointers makes a second
// call do nothing.
void FreePointerIcon() {
    if (pointerIcon.entity) ZD_FreeEntity(pointerIcon.entity);
    if (pointerIcon.mesh) ZD_FreeObject(pointerIcon.mesh);
    pointerIcon.entity = nullptr;
    pointerIcon.mesh = nullptr;
}

bool PointerIconsShown() {
    return pointerIcon.entity && levelTerrain &&
           terrainEngineConfig.editorMode == TERRAIN_EDITOR_MODE && cellSelection.valid;
}

// World units the pointer icons float above the ground of their cells.
constexpr float kPointerIconLift = 50;

// One entity is reused for every selected cell, and both spans are inclusive. Each cell repeats
// the same steps in order: position, wrap, transform, draw. Skipping the transform would draw the
// icon at the previous cell.
void DrawPointerIcons() {
    TERRAIN* t = levelTerrain;
    if (!pointerIcon.entity || !t || t->width <= 0 || t->height <= 0) return;
    // The map has `height` rows (along x) of `width` columns (along z).
    const CELL_SPAN rows = SelectionRows(cellSelection, t->height);
    const CELL_SPAN columns = SelectionColumns(cellSelection, t->width);
    for (int32_t x = rows.low; x <= rows.high; ++x)
        for (int32_t z = columns.low; z <= columns.high; ++z) {
            // A cell's world position is its index times the spacing. For example, with spacing
            // 100, cell x=3, z=5 sits at (300, 500) and its icon floats 50 units above the ground
            // there.
            const float wx = (float)x * (float)t->spacing, wz = (float)z * (float)t->spacing;
            const float y =
                GetTerrainHeight(t, wx, wz, t->heightSurface, t->tileMap) + kPointerIconLift;
            ZD_SetEntityPosition(pointerIcon.entity, wx, y, wz);
            WrapEntityNearCamera(pointerIcon.entity);
            ZD_TransformEntity(pointerIcon.entity);
            ZD_DrawEntity(pointerIcon.entity);
        }
}
