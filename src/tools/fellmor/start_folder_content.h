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

// Sides of the default level's and the demo's height maps, in cells.
#define DEFAULT_LEVEL_SIDE 128
#define DEMO_LEVEL_SIDE 256

// The height bytes of the default level and of the demo at a cell.
int DefaultLevelHeightAt(int row, int column);
int DemoHeightAt(int row, int column);

// Each writer makes its part inside `startFolder` (created as needed); false with the reason in
// `why` when a file cannot be written. The engine's memory, math table and material table must
// be up (the build tool starts them).
bool WritePointerIcon(const std::string& startFolder, std::string* why);
bool WriteDefaultLevel(const std::string& startFolder, std::string* why);
bool WriteObjectPackage(const std::string& startFolder, std::string* why);
bool WriteDemoLevel(const std::string& startFolder, std::string* why);
// All of the above.
bool WriteStartFolderContent(const std::string& startFolder, std::string* why);

// An 8-bit PCX image (run-length rows, 256-colour palette of 8-bit components) through a
// temporary file; false when it cannot be written.
bool WritePcx8(const char* fileName, const uint8_t* pixels, int width, int height,
               const uint8_t palette[768]);
