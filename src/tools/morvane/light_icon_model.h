// The model of the editor's light icon, "pointer.zdo": a small two-pointed diamond in the
// material "lightpointer", whose colour the editor sets to each light's colour as it draws it.
#pragma once

#include "engine/scene/object.h"

// Name of the icon's material, looked up after the icon is loaded.
#define LIGHT_ICON_MATERIAL "lightpointer"
// File of the icon in the start folder.
#define LIGHT_ICON_FILE "pointer.zdo"

// Adds the icon's material to the material table and builds the icon object in it (faces name
// that material); null when the table or memory is short. The caller frees the object.
ZD_OBJECT* MakeLightIconObject();
