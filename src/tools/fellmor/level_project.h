// Level projects: a level lives in a folder of its own and is opened through its project file
// NAME.fmx there (two lines: the level name and the level folder). Open, Save and the closing of
// a level, and the project file itself.
#pragma once

#include <cstddef>
#include <string>

// Longest level name a project file or a level file holds (char[32]).
#define LEVEL_NAME_MAX 31

// The Open command: chooses a project file and opens its level in place of the open one.
void OpenLevel();
// The Save command: the project file and terrain.lvl, and height.tga once the height field was
// edited. A file that cannot be written is reported, and so is a Save without an open level.
void SaveLevel();
// Closes the open level: its dialogs, environment, lens flare, pointer icon, objects, terrain,
// sounds and characters, textures and materials go and the level settings start afresh.
void CloseLevel();
// Reads a project file and opens the level of the folder the file lies in in place of the open
// level. 1 when the level is open; 0 after telling the user why when the file cannot be read,
// names no level or its level does not load: the level that was open stays open as it was.
int LoadProject(const char* path);
// What the editor adds to a level that has loaded, in its folder: the texture generator's source
// image and range textures and the pointer icon. The level is open from then on.
void StartLevelEditing();
// Tells the user which of the level's environment mesh files did not load, if any: the level
// opens without them, or (`opening` false, after the environment is built again) shows without
// them.
void ReportEnvironmentFilesNotLoaded(bool opening = true);
// Writes the project file `name` and terrain.lvl into the level folder, both or neither. 1, or 0
// after telling the user which file could not be written (the files on disk stay as they were).
int SaveProject(const char* name);
// Whether the project file `name`, terrain.lvl and `more` (when given) may be written in the
// level folder, which becomes current: false after telling the user why not (the folder is gone,
// a file cannot be written, or a file of that name is no project file). Nothing is written.
bool ProjectFilesSavable(const char* name, const char* more = nullptr);
// Writes the project file `name` and terrain.lvl in the current folder, into the caller's set of
// files. False at the first that cannot be written, named in *failed, with errno at the reason.
bool WriteProjectFiles(const char* name, std::string* failed);
// After a set of files failed: the file that failed, else the one `writing` reaches, the file the
// command was writing when it gave up, named as WrittenFile names it; *error is the reason (the
// set's `setError`, else the writer's `writerError`).
std::string FailedFileOfSet(const std::string& writing, int writerError, int setError, int* error);
// The file a write to `path` (from the current folder) reaches, for a message: a link the user
// made is followed to the file it names, which is where a full or read-only disk refuses the
// bytes; the path is whole, its folders as they exist.
std::string WrittenFile(const std::string& path);

// The project file's text for the level settings' name and folder, each line ended as the
// Windows tools end them.
std::string ProjectFileText();
// Reads a project file's level name (line 1 without the blanks around it) and folder (first word
// of line 2); false when the file cannot be read.
bool ReadProjectFile(const char* path, char* levelName, size_t nameSize, char* folder,
                     size_t folderSize);
// The system's reason for the last failed file operation (errno) as ": reason" for a message;
// empty when the system gave none. For a file that could not be written (`file`, when given),
// the reason says so when the file is read-only.
std::string SystemReason(const char* file = nullptr);
// Whether a path names a project file: it ends in ".fmx" (in any case).
bool IsProjectFileName(const char* path);
// Whether a file's text can be a project file's: text only, with at most two lines that are not
// blank (the level's name and its folder).
bool IsProjectFileText(const std::string& text);
// Reads a whole file (of at most 64 KiB; the two lines it needs are far shorter); false, with
// errno set, when it cannot be read.
bool ReadProjectText(const char* path, std::string* text);
// True for a name that is one plain folder name: not empty, not "." or "..", no separator, drive
// colon or control character, at most LEVEL_NAME_MAX characters.
bool PlainPathComponent(const char* name);
