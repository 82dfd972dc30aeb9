// Loading and freeing a level: the level folder (terrain.lvl, height.tga, map1.jmm, terrain.jpg,
// the object packages it names) becomes the running level, and goes again without a trace.
#pragma once

#include <cstddef>
#include <cstdint>

// Why the last load was refused, for the caller to show.
extern char (&levelLoadMessage)[512];

// Loads the level of the current folder (levelSettings.levelFolder names it). 1 when loaded; 0
// when the level cannot be loaded, with the reason in levelLoadMessage and no level left.
int LoadLevel();
// A terrain's maps held in memory: rows x columns height bytes and, unless null, as many tile
// values, row by row.
struct LEVEL_MAPS {
    const uint8_t* heights;
    const uint16_t* tiles;
    int32_t rows, columns;
};

// LoadLevel with the level file given in memory in place of the folder's terrain.lvl and, when
// `maps` are given, the height field and tile map in place of its height.tga and map1.jmm (the
// other files still come from the folder): a level put back as it stood before it was closed,
// unsaved heights included.
int LoadLevelFromData(const uint8_t* levelFile, size_t size, const LEVEL_MAPS* maps = nullptr);
// Frees the level: its environment and lens flare, instances, types, terrain and pages, music,
// the level's sounds, particles and character types, textures and materials (fresh empty tables
// follow).
void FreeLevel();
// Frees the level and loads it again from its folder (after a save or a new terrain texture).
int ReloadLevel();
// Gives every loaded instance whose type is loaded its character, BSP entity, mesh or icon.
void CreateInstanceEntities();
// The terrain, its pages and the level fog from the settings (also for a new level), its maps
// from height.tga and map1.jmm or, when given, from `maps`. 1, or 0 with the reason in `message`
// (what was made stays for FreeLevel).
int CreateLevelTerrain(char* message = nullptr, size_t messageSize = 0,
                       const LEVEL_MAPS* maps = nullptr);
