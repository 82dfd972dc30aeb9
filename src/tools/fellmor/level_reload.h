// Reloading the open level after a dialog changed what it loads from its files (the terrain
// settings, a new ground texture): the level file is saved and the level loaded again, its height
// edits kept in memory across the reload, so that no edit is lost to it. Also the open level kept
// in memory while another is tried, so that a level that does not open leaves the open one as it
// was.
#pragma once

#include <cstdint>
#include <vector>

// Writes terrain.lvl into the level folder, frees the level and loads it again with the height
// field, the objects selected and the current type as they were in memory (height.tga is left to
// Save). 1 when the level is open again; 0 after telling the user what failed: a level file that
// cannot be written leaves the level open as it was, and so does a level that does not load
// again from its files, which is put back from memory with its unsaved edits.
int ReloadEditedLevel();
// Writes the open level's settings into terrain.lvl of the current folder (the level folder). 1,
// or 0 after telling the user the file and the reason (the old file stays).
int WriteEditedLevelFile();

// The open level as it stands, unsaved edits included: its level file as Save would write it,
// its height field, the objects selected and the current type, and where it lives.
struct KEPT_LEVEL {
    bool held = false; // false: no level was open
    std::vector<uint8_t> levelFile;
    std::vector<uint8_t> heights; // rows x columns; empty without a terrain
    std::vector<uint16_t> tiles;  // the tile map over them, as many values
    int32_t rows = 0, columns = 0;
    int32_t heightfieldChanged = 0; // the heights were edited: Save writes height.tga
    std::vector<int32_t> selected;  // the places in the list of the selected objects
    int32_t currentType = 0;        // the Object Library's current type, by its place
    char levelName[32] = "";
    char levelFolder[256] = "";
    char projectFile[256] = "";
};

// Keeps the open level in `kept` (nothing is held when no level is open). False when the copy
// cannot be made.
bool KeepOpenLevel(KEPT_LEVEL* kept);
// Closes whatever is open and opens the kept level again as it stood, from the kept level file,
// heights and tile map and its folder's other files (whatever its height.tga and map1.jmm now
// hold); the copy is released. 1, or 0 with the reason in levelLoadMessage and no level open.
int ReopenKeptLevel(KEPT_LEVEL* kept);
