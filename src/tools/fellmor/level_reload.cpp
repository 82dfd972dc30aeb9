// Saving and reloading the open level.
#include "tools/fellmor/level_reload.h"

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
#include "platform/win32/windows.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/height_tga.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/terrain_editor_state.h"

int ReloadEditedLevel() {
    if (!SetCurrentDirectory(levelSettings.levelFolder)) {
        MessageBox(nullptr, "The level's folder is gone: the level cannot be reloaded.",
                   "File Creation Error", MB_OK);
        return 0;
    }
    if (!WriteLevelFile("terrain.lvl")) {
        const std::string text = "Error saving the level file " + ResolvePath("terrain.lvl") +
                                 SystemReason("terrain.lvl") + ": the level keeps the one it had.";
        MessageBox(nullptr, text.c_str(), "File Creation Error", MB_OK);
        return 0;
    }
    // The terrain is loaded from height.tga as saved: the edits since stay in memory and are
    // laid over it again, and reach the file only when the user saves.
    int32_t rows = 0, columns = 0;
    const std::vector<uint8_t> heights = CopyTerrainHeights(&rows, &columns);
    FreePointerIcon();
    if (!ReloadLevel()) {
        const std::string text =
            std::string("The level could not be loaded again.\n\n") + levelLoadMessage;
        MessageBox(nullptr, text.c_str(), "File Open Error", MB_OK);
        CloseLevel();
        return 0;
    }
    if (!heights.empty() && PutTerrainHeights(heights, rows, columns)) BakeStaticShadows();
    SetCurrentDirectory(levelSettings.levelFolder);
    CreatePointerIcon();
    return 1;
}

bool KeepOpenLevel(KEPT_LEVEL* kept) {
    *kept = KEPT_LEVEL{};
    if (!terrainEditor.levelOpen) return true;
    if (!WriteLevelFileData(&kept->levelFile)) return false;
    kept->heights = CopyTerrainHeights(&kept->rows, &kept->columns);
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
    } else if (LoadLevelFromData(kept->levelFile.data(), kept->levelFile.size())) {
        // The terrain came from height.tga as saved: the edits since are laid over it again,
        // and the objects selected are again; the shadows follow both.
        if (!kept->heights.empty()) PutTerrainHeights(kept->heights, kept->rows, kept->columns);
        size_t next = 0;
        int32_t place = 0;
        for (OBJECT_INSTANCE* i = instanceList; i && next < kept->selected.size();
             i = i->next, ++place)
            if (kept->selected[next] == place) {
                i->flags |= OBJECT_SELECTED;
                ++next;
            }
        if (levelTerrain) BakeStaticShadows();
        if (OBJECT_TYPE* type = GetTypeByIndex(kept->currentType, objectTypeList)) {
            CurrentObjectType = type;
            CurrentObjectTypeIndex = kept->currentType;
        }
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
