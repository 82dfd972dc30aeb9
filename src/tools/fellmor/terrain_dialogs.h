// The terrain editor's property sheets and dialogs that its commands open: level, terrain,
// environment, lens flare and level-of-detail settings, the object library and type selection,
// the entity properties, Build Package and the Package Manager. They are not made yet: each
// shows nothing (a modeless one returns null), and these are the places the commands call.
#pragma once

#include "platform/win32/windows.h"

// Modal windows, owned by `owner`.
void ShowLevelPropertiesDialog(HWND owner); // level_dialogs.cpp
void ShowLensFlareDialog(HWND owner);       // level_dialogs.cpp
void ShowEntityPropertiesSheet(HWND owner);
// The modal "Object Properties" sheet of CurrentObjectType; what the user chose.
INT_PTR ObjectPropertiesSheet(HWND parent);
// Build Package and the Package Manager (build_package.cpp).
void ShowBuildPackageDialog(HWND owner);
void ShowPackageManagerDialog(HWND owner);
// Modeless windows, owned by `owner`; the handle, or null when none was made. Each clears the
// editor's handle of it when it closes.
HWND CreateTerrainPropertiesDialog(HWND owner); // terrain_properties.cpp
HWND CreateEnvironmentSheet(HWND owner);        // environment_sheet.cpp
HWND CreateLodSettingsDialog(HWND owner);       // lod_settings.cpp
HWND CreateObjectLibraryDialog(HWND owner); // object_library.cpp
HWND CreateSelectTypeDialog(HWND owner);    // object_library.cpp
