// Saving and reloading the open level.
#include "tools/fellmor/level_reload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "level/drawing/pointer_icons.h"
#include "level/environment/lens_flare.h"
#include "level/environment/shadows.h"
#include "level/files/level_file.h"
#include "level/level_loading.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "platform/win32/windows.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/height_tga.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/terrain_editor_state.h"

namespace {

// Lays the kept level's edits over the level just loaded from its files: the heights, the objects
// selected and the current type; the shadows follow them. False when the kept heights do not fit
// the terrain loaded, which then keeps the heights its file gave.
bool LayKeptEdits(const KEPT_LEVEL& kept) {
    const bool fit =
        kept.heights.empty() || PutTerrainHeights(kept.heights, kept.rows, kept.columns);
    size_t next = 0;
    int32_t place = 0;
    for (OBJECT_INSTANCE* i = instanceList; i && next < kept.selected.size(); i = i->next, ++place)
        if (kept.selected[next] == place) {
            i->flags |= OBJECT_SELECTED;
            ++next;
        }
    if (levelTerrain) BakeStaticShadows();
    if (OBJECT_TYPE* type = GetTypeByIndex(kept.currentType, objectTypeList)) {
        CurrentObjectType = type;
        CurrentObjectTypeIndex = kept.currentType;
    }
    return fit;
}

// Loads the kept level from the current folder, its level file, heights and tile map from memory
// (the terrain is made from them, whatever height.tga and map1.jmm now hold), with its edits. 1,
// or 0 with the reason in levelLoadMessage and nothing loaded.
int LoadKeptLevel(const KEPT_LEVEL& kept) {
    const LEVEL_MAPS maps = {kept.heights.data(), kept.tiles.empty() ? nullptr : kept.tiles.data(),
                             kept.rows, kept.columns};
    if (!LoadLevelFromData(kept.levelFile.data(), kept.levelFile.size(),
                           kept.heights.empty() ? nullptr : &maps))
        return 0;
    LayKeptEdits(kept);
    return 1;
}

} // namespace

int WriteEditedLevelFile() {
    errno = 0;
    if (WriteLevelFile("terrain.lvl")) return 1;
    const int error = errno ? errno : EIO;
    const std::string file = WrittenFile("terrain.lvl");
    const std::string text = "Error saving the level: " + file +
                             " could not be written: " + ZdReplacementFailure(file.c_str(), error) +
                             ". Nothing was changed: the level keeps the level file it had.";
    MessageBox(nullptr, text.c_str(), "File Creation Error", MB_OK);
    return 0;
}

int ReloadEditedLevel() {
    if (!SetCurrentDirectory(levelSettings.levelFolder)) {
        MessageBox(nullptr, "The level's folder is gone: the level cannot be reloaded.",
                   "File Creation Error", MB_OK);
        return 0;
    }
    if (!WriteEditedLevelFile()) return 0;
    // The level as it stands stays in memory until it has loaded again: a level whose files no
    // longer load is put back from memory as it was, unsaved edits included. The edits since the
    // last save are laid over what loads, and reach the files only when the user saves.
    KEPT_LEVEL kept;
    if (!KeepOpenLevel(&kept)) {
        MessageBox(nullptr,
                   "The level cannot be kept in memory while it loads again, so it is not "
                   "loaded again: it stays open as it was.",
                   "File Open Error", MB_OK);
        return 0;
    }
    FreePointerIcon();
    if (ReloadLevel()) {
        // A height field the user gave another size on disk is the one the level now has (the
        // texture and tile map the generator made from it fit it): edits of the old one cannot
        // be laid over it.
        if (!LayKeptEdits(kept) && kept.heightfieldChanged) {
            char text[_MAX_PATH + 300];
            snprintf(text, sizeof text,
                     "The level was loaded again with its height field %s, which is now %i x %i "
                     "cells: the unsaved height edits of the %i x %i height field it had could "
                     "not be laid over it, and are lost.",
                     ResolvePath("height.tga").c_str(), levelTerrain ? levelTerrain->width : 0,
                     levelTerrain ? levelTerrain->height : 0, (int)kept.columns, (int)kept.rows);
            MessageBox(nullptr, text, "File Open Error", MB_OK);
        }
        SetCurrentDirectory(levelSettings.levelFolder);
        CreatePointerIcon();
        return 1;
    }
    std::string text = std::string("The level could not be loaded again.\n\n") + levelLoadMessage;
    // The failed load may have read settings of the file it could not finish.
    memcpy(levelSettings.levelName, kept.levelName, sizeof levelSettings.levelName);
    memcpy(levelSettings.levelFolder, kept.levelFolder, sizeof levelSettings.levelFolder);
    if (kept.held && SetCurrentDirectory(levelSettings.levelFolder) && LoadKeptLevel(kept)) {
        SetCurrentDirectory(levelSettings.levelFolder);
        CreatePointerIcon();
        text += "\n\nThe level stays open as it was: its unsaved edits are kept.";
    } else {
        text += std::string("\n\nIt could not be put back as it was either: ") + levelLoadMessage +
                "\n\nThe level is closed, and its unsaved edits are lost.";
        CloseLevel();
    }
    MessageBox(nullptr, text.c_str(), "File Open Error", MB_OK);
    return 0;
}

bool KeepOpenLevel(KEPT_LEVEL* kept) {
    *kept = KEPT_LEVEL{};
    if (!terrainEditor.levelOpen) return true;
    if (!WriteLevelFileData(&kept->levelFile)) return false;
    kept->heights = CopyTerrainHeights(&kept->rows, &kept->columns);
    if (!kept->heights.empty() && levelTerrain->tileMap)
        kept->tiles.assign(levelTerrain->tileMap,
                           levelTerrain->tileMap + (size_t)kept->rows * kept->columns);
    kept->heightfieldChanged = terrainEditor.heightEdit.heightfieldChanged;
    int32_t place = 0;
    for (const OBJECT_INSTANCE* i = instanceList; i; i = i->next, ++place)
        if (i->flags & OBJECT_SELECTED) kept->selected.push_back(place);
    kept->currentType = CurrentObjectTypeIndex;
    memcpy(kept->levelName, levelSettings.levelName, sizeof kept->levelName);
    memcpy(kept->levelFolder, levelSettings.levelFolder, sizeof kept->levelFolder);
    memcpy(kept->projectFile, terrainEditor.projectFile, sizeof kept->projectFile);
    kept->held = true;
    return true;
}

int ReopenKeptLevel(KEPT_LEVEL* kept) {
    if (!kept->held) return 0;
    CloseLevel();
    LEVEL_SETTINGS& s = levelSettings;
    memcpy(s.levelName, kept->levelName, sizeof s.levelName);
    memcpy(s.levelFolder, kept->levelFolder, sizeof s.levelFolder);
    int opened = 0;
    if (!SetCurrentDirectory(s.levelFolder)) {
        snprintf(levelLoadMessage, sizeof levelLoadMessage, "Its folder %s is gone.",
                 s.levelFolder);
    } else if (LoadKeptLevel(*kept)) {
        StartLevelEditing();
        memcpy(terrainEditor.projectFile, kept->projectFile, sizeof terrainEditor.projectFile);
        terrainEditor.heightEdit.heightfieldChanged = kept->heightfieldChanged;
        opened = 1;
    } else {
        CloseLevel();
    }
    *kept = KEPT_LEVEL{};
    return opened;
}
