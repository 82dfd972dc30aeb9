// Scenes in the object editor: the commands Save Scene and Load Scene around the scene file, and
// the instances a loaded scene makes from its entries.
#pragma once

// Scene > Save Scene: every instance slot up to the last used one and the user camera into a
// chosen scene file; a file that cannot be written is reported.
void SaveSceneFile();
// Scene > Load Scene: a chosen scene file's entries into instance slots 0 to n - 1 (what those
// slots held is released first; higher slots keep their instances), the user camera from the
// file, then the instances made. A file that cannot be read or is no scene file is reported and
// changes nothing.
void LoadSceneFile();
// The object-file slot whose path names the same file as `path` (any case, either slash), or -1
// (also for no path). `path` is upper-cased in place.
int FindObjectSlotByPath(char* path);
// Makes the instances of a loaded scene: every used slot without entity or character gets one,
// its file opened first when no object-file slot holds it (a file that cannot be opened drops the
// entry), then turned and moved to the slot's placement. currentInstance ends on the last used
// slot.
void RebuildSceneInstances();
