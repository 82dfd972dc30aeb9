// The terrain editor's property sheets and dialogs that its commands open: level, terrain,
// environment, lens flare and level-of-detail settings, the object library and type selection,
// Build Package and the Package Manager, each made in the module named beside it. The object
// and entity sheets are in object_properties.h.
#pragma once

#include <cstddef>

#include "level/files/setting_limits.h"
#include "platform/win32/windows.h"
#include "tools/scene_view/dialog_fields.h"

// Modal windows, owned by `owner`.
void ShowLevelPropertiesDialog(HWND owner); // level_dialogs.cpp
void ShowLensFlareDialog(HWND owner);       // level_dialogs.cpp
// Build Package and the Package Manager (build_package.cpp).
void ShowBuildPackageDialog(HWND owner);
void ShowPackageManagerDialog(HWND owner);
// Modeless windows, owned by `owner`; the handle, or null when none was made. Each clears the
// editor's handle of it when it closes.
HWND CreateTerrainPropertiesDialog(HWND owner); // terrain_properties.cpp
HWND CreateEnvironmentSheet(HWND owner);        // environment_sheet.cpp
HWND CreateLodSettingsDialog(HWND owner);       // lod_settings.cpp
HWND CreateObjectLibraryDialog(HWND owner);     // object_library.cpp
HWND CreateSelectTypeDialog(HWND owner);        // object_library.cpp

// An edit over a setting of the level, named and bounded by the setting's limit (the table that
// the level file reader holds files to): `at` is where the value lies in the record the dialog
// reads into, `setting` where it lies in LEVEL_SETTINGS. A setting of several elements gives its
// edit's `label` itself.
constexpr DIALOG_FIELD LevelSettingField(int control, size_t at, size_t setting, const char* format,
                                         int typed, int read, const char* label = nullptr) {
    const LEVEL_SETTING_LIMIT& limit = LevelSettingLimit(setting);
    DIALOG_FIELD field;
    field.control = control;
    field.kind = limit.kind == LIMIT_INTEGER ? FIELD_INTEGER : FIELD_REAL;
    field.offset = at;
    field.label = label ? label : limit.label;
    field.format = format;
    field.low = limit.low;
    field.high = limit.high;
    field.limit = typed;
    field.readLimit = read;
    return field;
}
