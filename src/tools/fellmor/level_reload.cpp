// Saving and reloading the open level.
#include "tools/fellmor/level_reload.h"

#include <string>

#include "level/lens_flare.h"
#include "level/level_file.h"
#include "level/level_loading.h"
#include "level/level_settings.h"
#include "level/terrain.h"
#include "platform/win32/files.h"
#include "platform/win32/windows.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/height_tga.h"
#include "tools/fellmor/level_project.h"

int ReloadEditedLevel() {
    if (!SetCurrentDirectory(levelSettings.levelFolder)) {
        MessageBox(nullptr, "The level's folder is gone: the level cannot be reloaded.",
                   "File Creation Error", MB_OK);
        return 0;
    }
    if (!WriteLevelFile("terrain.lvl")) {
        MessageBox(nullptr,
                   "Error saving the level file terrain.lvl: the level keeps the one it had.",
                   "File Creation Error", MB_OK);
        return 0;
    }
    // The terrain is loaded from height.tga again: the edits of the height field go there first.
    if (heightEdit.heightfieldChanged && levelTerrain &&
        !WriteHeightTga("height.tga", levelTerrain->heightSurface)) {
        MessageBox(nullptr,
                   "Error saving the height field height.tga: the level is not reloaded, so that "
                   "its edits stay.",
                   "File Creation Error", MB_OK);
        return 0;
    }
    FreePointerIcon();
    if (!ReloadLevel()) {
        const std::string text =
            std::string("The level could not be loaded again.\n\n") + levelLoadMessage;
        MessageBox(nullptr, text.c_str(), "File Open Error", MB_OK);
        CloseLevel();
        return 0;
    }
    SetCurrentDirectory(levelSettings.levelFolder);
    CreatePointerIcon();
    return 1;
}
