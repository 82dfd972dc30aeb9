// The terrain editor's property sheets and dialogs that its commands open: level, terrain,
// environment, lens flare and level-of-detail settings, the object library and type selection,
// Build Package and the Package Manager, each made in the module named beside it. The object
// and entity sheets are in object_properties.h.
#pragma once

#include "level/files/instance_values.h"
#include "platform/win32/windows.h"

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

// The largest magnitude of a real the terrain editor's dialogs take: the object sheets' limit,
// which the objects of a level file are held to as well.
#define LEVEL_DIALOG_LIMIT INSTANCE_VALUE_LIMIT
