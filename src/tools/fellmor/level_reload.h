// Reloading the open level after a dialog changed what it loads from its files (the terrain
// settings, a new ground texture): the level is saved, with the height field when it was edited,
// and loaded again, so that no edit is lost to the reload.
#pragma once

// Writes terrain.lvl (and height.tga when the height field was edited) into the level folder,
// frees the level and loads it again. 1 when the level is open again; 0 after telling the user
// what failed: a file that cannot be written leaves the level open as it was, a level that does
// not load again is closed.
int ReloadEditedLevel();
