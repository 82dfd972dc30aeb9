// The files the terrain editor needs beside it in its start folder, made at build time with the
// project's own writers: the pointer icon pointer.zdo, the default level that new levels copy
// (DefaultLevel), the object package of the packages folder, and the demo level (Demo) that
// shows them placed on a landscape with water and sky.
#pragma once

#include <cstdint>
#include <string>

// Folders and files of the start folder.
#define CONTENT_DEFAULT_LEVEL "DefaultLevel"
#define CONTENT_DEMO_LEVEL "Demo"
#define CONTENT_PACKAGES "packages"
#define CONTENT_OBJECT_PACKAGE "NATURE.DAT"
#define CONTENT_POINTER "pointer.zdo"
// The demo's character type: its name, the package the character editor builds, and the folder
// inside the packages folder that holds its sources while it is built.
#define CONTENT_CHARACTER "WALKER"
#define CONTENT_CHARACTER_PACKAGE "WALKER.chr"
#define CONTENT_CHARACTER_SOURCES "walker.parts"

// Sides of the default level's and the demo's height maps, in cells.
#define DEFAULT_LEVEL_SIDE 128
#define DEMO_LEVEL_SIDE 256

// The height bytes of the default level and of the demo at a cell.
int DefaultLevelHeightAt(int row, int column);
int DemoHeightAt(int row, int column);

// Makes the work folder `path` (its parent must exist), into which a writer puts the files it
// packs and which it removes again: the folder must be new, since one that is there already (a
// folder, a file or a link) may hold files of the user's, which its removal would take along.
// False with the reason in `why`.
bool MakeWorkFolder(const std::string& path, std::string* why);
// Each writer makes its part inside `startFolder` (created as needed); false with the reason in
// `why` when a file cannot be written. The engine's memory, math table and material table must
// be up (the build tool starts them).
bool WritePointerIcon(const std::string& startFolder, std::string* why);
bool WriteDefaultLevel(const std::string& startFolder, std::string* why);
bool WriteObjectPackage(const std::string& startFolder, std::string* why);
// The sources of the demo's skinned character in the packages folder's CONTENT_CHARACTER_SOURCES
// folder, as the character editor's New Character takes them: the mesh "WALKER.zdo" (a figure of
// a few hundred triangles), its one bone in bones.zdo, weights.dat binding every vertex to it,
// and the motions IDLE (a bob) and STEP (a step forward and back) as ".zdb" files. The folder is
// a work folder (MakeWorkFolder), which the caller removes with all it holds once the character
// is built: *made is set once this call has made it.
bool WriteCharacterSources(const std::string& startFolder, std::string* why, bool* made = nullptr);
// The folder of those sources.
std::string CharacterSourceFolder(const std::string& startFolder);
bool WriteDemoLevel(const std::string& startFolder, std::string* why);
// The demo places the character type when its package was built into the packages folder (the
// build tool builds it with the character editor between the sources and the demo).
// All of the above but the character's sources.
bool WriteStartFolderContent(const std::string& startFolder, std::string* why);

// An 8-bit PCX image (run-length rows, 256-colour palette of 8-bit components) through a
// temporary file; false when it cannot be written.
bool WritePcx8(const char* fileName, const uint8_t* pixels, int width, int height,
               const uint8_t palette[768]);
