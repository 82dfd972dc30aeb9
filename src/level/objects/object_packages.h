// Object packages: the libraries of object descriptions, with the meshes, icons and BSP model
// their types use, loaded into the level's type list.
#pragma once

// Loads every description of a package (from the current folder) as types; a missing package
// loads nothing. The LOD meshes and icons of the package's descriptions are loaded once per file
// and shared by the types that name it; a BSP package's model goes to the type the package read
// last (none when all its names were taken).
void LoadObjectPackage(const char* packageName);
