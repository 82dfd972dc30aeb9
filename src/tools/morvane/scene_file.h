// Scene files (.scn): the placed instances of the object editor with their placement and the
// user camera. Little-endian, no header: a u32 count n, n entries of 300 bytes (one per instance
// slot, an unused slot written with used 0), then the camera's position and angles as six f32.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#define SCENE_FILE_ENTRY_SIZE 300
#define SCENE_FILE_PATH_SIZE 256
#define SCENE_FILE_CAMERA_SIZE 24
// Instance slots of the editor; a file of more entries is refused.
#define SCENE_MAX_INSTANCES 2048

// One entry as the file holds it.
struct SCENE_ENTRY {
    int32_t used; // 1: an instance; 0: an empty slot
    char path[SCENE_FILE_PATH_SIZE];
    float position[3];
    float spin[3];  // degrees per frame
    float angle[3]; // degrees
    int32_t motion;
};

struct SCENE_CAMERA {
    float position[3];
    float angle[3]; // degrees
};

// The path an entry stores for an object: relative to the scene file's folder when the object
// lies in that folder or below it, else the object's path as it is. The paths are compared by
// whole folder names in any case, either slash, and when they part, by the folders they lead
// to on the disk (links followed): a scene saved in a folder reached through a link keeps a
// model of that folder relative too. `out` holds SCENE_FILE_PATH_SIZE bytes; a path that does
// not fit is cut at the field's end with its terminator.
void MakeRelativePath(const char* sceneFile, const char* objectPath, char* out);

// The bytes of a scene file of these entries (one per slot from 0) and camera values.
std::vector<uint8_t> EncodeSceneFile(std::span<const SCENE_ENTRY> entries,
                                     const SCENE_CAMERA& camera);
// Reads the bytes of a scene file; null on success, else why the bytes are no scene file
// (entries and camera then undefined). The size must be exactly what the count says, the count
// at most SCENE_MAX_INSTANCES, every used entry's path terminated within its field and not
// empty, and every number finite.
const char* DecodeSceneFile(std::span<const uint8_t> bytes, std::vector<SCENE_ENTRY>* entries,
                            SCENE_CAMERA* camera);

// Writes the file in place of any file of that name; false when it could not be written (an
// old file then stays as it was).
bool WriteSceneFile(const char* path, std::span<const SCENE_ENTRY> entries,
                    const SCENE_CAMERA& camera);
// Reads a scene file; null on success, else the reason ("cannot be opened" and the decoder's).
const char* ReadSceneFile(const char* path, std::vector<SCENE_ENTRY>* entries,
                          SCENE_CAMERA* camera);

// The motion an instance plays: its stored index when the type has that motion, else 0.
int32_t ClampSceneMotion(int32_t motion, int32_t motionCount);
