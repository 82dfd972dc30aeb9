// Level projects: opening, saving and closing a level.
#include "tools/fellmor/level_project.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "level/drawing/pointer_icons.h"
#include "level/environment/environment.h"
#include "level/environment/lens_flare.h"
#include "level/files/level_file.h"
#include "level/level_loading.h"
#include "level/objects/level_settings.h"
#include "level/runtime_startup.h"
#include "level/terrain/terrain.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "platform/win32/windows.h"
#include "shell/file_chooser.h"
#include "shell/program_entry.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/height_tga.h"
#include "tools/fellmor/level_reload.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/texture_generator.h"

namespace {

// The largest project file read; the two lines it needs are far shorter.
constexpr long kProjectFileLimit = 64 * 1024;

// A line without the blanks around it into a buffer of `size` bytes (cut to fit).
void TrimmedLine(const std::string& line, char* text, size_t size) {
    const char* blanks = " \t\r\f\v";
    const size_t start = line.find_first_not_of(blanks);
    const std::string trimmed = start == std::string::npos
                                    ? std::string()
                                    : line.substr(start, line.find_last_not_of(blanks) - start + 1);
    if (size > 0) snprintf(text, size, "%s", trimmed.c_str());
}

// The first blank-separated word of a line into a buffer of `size` bytes (cut to fit).
void FirstWord(const std::string& line, char* word, size_t size) {
    const size_t start = line.find_first_not_of(" \t\r\f\v");
    std::string text;
    if (start != std::string::npos) {
        const size_t end = line.find_first_of(" \t\r\f\v", start);
        text = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    if (size > 0) snprintf(word, size, "%s", text.c_str());
}

// The folder part of a path ("" when it has none).
std::string FolderOf(const char* path) {
    const std::string p = path;
    const size_t slash = p.find_last_of("/\\");
    if (slash == std::string::npos) return "";
    return slash == 0 ? p.substr(0, 1) : p.substr(0, slash);
}

// The last part of a path.
std::string FileNameOf(const char* path) {
    const std::string p = path;
    const size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string CurrentFolder() {
    char folder[_MAX_PATH] = "";
    GetCurrentDirectory(sizeof folder, folder);
    return folder;
}

void Tell(const char* text, const char* caption) {
    MessageBox(nullptr, text, caption, MB_OK);
}

// The message that refuses to open or write over a file that is no project file.
std::string NotAProjectFile(const char* path) {
    return std::string(path) +
           " is not a level's project file. A level opens through its project file NAME.fmx in "
           "the level's folder, a text of two lines: the level's name and its folder.";
}

// Whether the files Save is to write can be replaced: false, after telling the user which one
// cannot and why (read-only, or in a folder that may not be written), when one of them cannot
// (nothing is written then).
bool SaveTargetsWritable(std::initializer_list<const char*> files) {
    std::vector<std::string> targets;
    for (const char* file : files)
        if (file) targets.push_back(file);
    std::string refused;
    if (ZdReplacementsPossible(targets, &refused)) return true;
    const int error = errno;
    // On a disk mounted read-only every file reads as read-only: the disk is what to change.
    const std::string why =
        error != EROFS && ZdFileIsReadOnly(refused.c_str())
            ? std::string("is read-only")
            : "cannot be written: " + ZdReplacementFailure(refused.c_str(), error);
    const std::string text = "Error saving the level: " + std::string(levelSettings.levelFolder) +
                             "/" + ResolvePath(refused.c_str()) + " " + why +
                             ", so Save leaves it and the level's other files as they were.";
    Tell(text.c_str(), "File Creation Error");
    return false;
}

// The modeless dialogs that show the open level's data close with it.
void CloseLevelDialogs() {
    HWND* dialogs[] = {&terrainEditor.terrainPropertiesDialog, &terrainEditor.objectLibraryDialog,
                       &terrainEditor.selectTypeDialog, &shellState.environmentSheet};
    for (HWND* dialog : dialogs) {
        if (*dialog && IsWindow(*dialog)) DestroyWindow(*dialog);
        *dialog = nullptr;
    }
    if (shellState.mainWindow) EnableWindow(shellState.mainWindow, TRUE);
}

} // namespace

std::string SystemReason(const char* file) {
    if (!errno) return std::string();
    return ": " + (file ? ZdReplacementFailure(file, errno) : std::string(strerror(errno)));
}

bool IsProjectFileName(const char* path) {
    const size_t length = path ? strlen(path) : 0;
    return length > 4 && _stricmp(path + length - 4, ".fmx") == 0;
}

bool IsProjectFileText(const std::string& text) {
    int lines = 0;
    bool blank = true;
    for (const char c : text) {
        const unsigned char byte = (unsigned char)c;
        if (c == '\n') {
            lines += !blank;
            blank = true;
            continue;
        }
        // Text only: a project file holds a name and a folder, nothing a text file would not.
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\f' && c != '\v') || byte == 0x7F)
            return false;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') blank = false;
    }
    lines += !blank;
    return lines <= 2;
}

bool PlainPathComponent(const char* name) {
    if (!name || !name[0] || strlen(name) > LEVEL_NAME_MAX) return false;
    if (!strcmp(name, ".") || !strcmp(name, "..")) return false;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':' || (unsigned char)*c < 0x20 || *c == 0x7F)
            return false;
    return true;
}

bool ReadProjectText(const char* path, std::string* whole) {
    FILE* file = ZdFileOpen(path, "rb");
    if (!file) return false;
    std::string& text = *whole;
    text.clear();
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0 && (long)text.size() < kProjectFileLimit)
        text.append(block, got);
    const bool failed = ferror(file) != 0;
    const int why = errno;
    fclose(file);
    if (failed) {
        errno = why ? why : EIO;
        return false;
    }
    return true;
}

namespace {

// The level name (line 1 without the blanks around it) and folder (first word of line 2) of a
// project file's text.
void ParseProjectText(const std::string& text, char* levelName, size_t nameSize, char* folder,
                      size_t folderSize) {
    const size_t firstEnd = text.find('\n');
    const std::string first = text.substr(0, firstEnd);
    const std::string second =
        firstEnd == std::string::npos
            ? ""
            : text.substr(firstEnd + 1, text.find('\n', firstEnd + 1) - firstEnd - 1);
    // The whole first line is the name, blanks and all: Save writes it back as it was read.
    TrimmedLine(first, levelName, nameSize);
    FirstWord(second, folder, folderSize);
}

} // namespace

bool ReadProjectFile(const char* path, char* levelName, size_t nameSize, char* folder,
                     size_t folderSize) {
    std::string text;
    if (!ReadProjectText(path, &text)) return false;
    ParseProjectText(text, levelName, nameSize, folder, folderSize);
    return true;
}

std::string ProjectFileText() {
    // Lines end as the Windows tools end them, so the files stay exchangeable.
    return std::string(levelSettings.levelName) + "\r\n" + levelSettings.levelFolder + "\r\n";
}

void CloseLevel() {
    CloseLevelDialogs();
    FreeEnvironment();
    FreeLensFlare(&levelSettings.lensFlare);
    FreePointerIcon();
    FreeLevel();
    // The character types, particle pools and sounds of the level go; fresh empty tables come.
    ShutdownSoundAndCharacters();
    InitSoundAndCharacters();
    // A level opened next starts from its own file, not from what this one left: its heights
    // are unchanged until edited, so its save leaves its height.tga alone.
    levelSettings = LEVEL_SETTINGS{};
    terrainEditor.levelOpen = 0;
    terrainEditor.projectFile[0] = 0;
    terrainEditor.heightEdit.heightfieldChanged = 0;
}

int LoadProject(const char* typed) {
    // The messages and the file Save writes name the project file as it lies on disk.
    const std::string onDisk = ResolvePath(typed);
    const char* path = onDisk.c_str();
    // Only a project file opens a level, and it becomes the file Save writes: any other file,
    // whatever its first line, is refused before anything is read into the level.
    if (!IsProjectFileName(path)) {
        Tell(NotAProjectFile(path).c_str(), "File Open Error");
        return 0;
    }
    // Read whole, so that a name too long for the level is refused rather than cut.
    char name[256] = "", folderRead[256] = "";
    std::string text;
    errno = 0;
    if (!ReadProjectText(path, &text)) {
        const std::string message =
            std::string("Error reading project file ") + path + SystemReason() + ".";
        Tell(message.c_str(), "File Open Error");
        return 0;
    }
    if (!IsProjectFileText(text)) {
        Tell(NotAProjectFile(path).c_str(), "File Open Error");
        return 0;
    }
    ParseProjectText(text, name, sizeof name, folderRead, sizeof folderRead);
    // The level file keeps the name (31 characters), and a level's folder and project file are
    // named after it: it must be one plain name.
    if (!PlainPathComponent(name)) {
        char text[512];
        snprintf(text, sizeof text,
                 "The project file %s names no level that can be opened: its first line must be "
                 "the level's name, one plain folder name of at most %d characters.",
                 path, LEVEL_NAME_MAX);
        Tell(text, "File Open Error");
        return 0;
    }
    // The level is the one of the folder the project file lies in, whatever its second line says.
    const std::string projectFolder = FolderOf(path);
    if (!projectFolder.empty()) SetCurrentDirectory(projectFolder.c_str());
    const std::string levelFolder = CurrentFolder();
    if (levelFolder.size() >= sizeof levelSettings.levelFolder) {
        Tell("The level's folder has too long a path to be opened.", "File Open Error");
        return 0;
    }

    // The open level stays in memory until the new one has loaded, so that a level that does not
    // load leaves it as it was, unsaved edits included.
    KEPT_LEVEL kept;
    if (!KeepOpenLevel(&kept)) {
        Tell("The open level cannot be kept while another opens: the level is not opened.",
             "File Open Error");
        return 0;
    }
    CloseLevel();
    // PlainPathComponent let through at most LEVEL_NAME_MAX characters.
    memcpy(levelSettings.levelName, name, strlen(name) + 1);
    snprintf(levelSettings.levelFolder, sizeof levelSettings.levelFolder, "%s",
             levelFolder.c_str());
    SetCurrentDirectory(levelSettings.levelFolder);
    if (!LoadLevel()) {
        // Levels of the same name are told apart by their files.
        std::string text = "The level of " + levelFolder + "/" + FileNameOf(path) +
                           " could not be opened.\n\n" + levelLoadMessage;
        CloseLevel();
        SetCurrentDirectory(levelFolder.c_str());
        if (kept.held) {
            const std::string open = kept.levelName;
            const std::string from =
                std::string(kept.levelFolder) + (kept.projectFile[0] ? "/" : "") + kept.projectFile;
            if (ReopenKeptLevel(&kept))
                text += "\n\nThe level " + open + " stays open as it was, from " + from + ".";
            else
                text += "\n\nThe level " + open + " of " + from +
                        " that was open could not be put back: " + levelLoadMessage;
        }
        Tell(text.c_str(), "File Open Error");
        return 0;
    }
    StartLevelEditing();
    // Save writes the project that was opened, whatever its file is called.
    snprintf(terrainEditor.projectFile, sizeof terrainEditor.projectFile, "%s",
             FileNameOf(path).c_str());
    if (levelFileEndMissing) {
        // Saving would make the loss final, so the user hears of it before anything is saved.
        const std::string text =
            "The level file " + ResolvePath("terrain.lvl") + " of " + name +
            " ends without its end mark, so it may have been cut short: objects or settings "
            "stored after the cut are missing.\n\nThe level is open as far as the file could be "
            "read. Save writes it as it now stands.";
        MessageBox(nullptr, text.c_str(), "Level File Warning", MB_OK | MB_ICONWARNING);
    }
    ReportEnvironmentFilesNotLoaded();
    return 1;
}

void StartLevelEditing() {
    SetCurrentDirectory(levelSettings.levelFolder);
    if (!levelSettings.bspOnly) {
        LoadGeneratorHeightfield("height.tga");
        LoadRangeTextures();
    }
    CreatePointerIcon();
    terrainEditor.levelOpen = 1;
}

void ReportEnvironmentFilesNotLoaded(bool opening) {
    if (environmentFilesNotLoaded.empty()) return;
    const std::string text = std::string("These environment files of the level could not be "
                                         "loaded, so it ") +
                             (opening ? "opens" : "shows") +
                             " without them: " + environmentFilesNotLoaded +
                             ".\n\nEach must be a mesh (.zdo) file in the level folder " +
                             std::string(levelSettings.levelFolder) + ".";
    MessageBox(nullptr, text.c_str(), "Environment Files", MB_OK | MB_ICONWARNING);
}

void OpenLevel() {
    char file[_MAX_PATH] = "*.fmx";
    if (!ChooseFile(shellState.mainWindow, file, "Load Fellmoor Vistrel Level File",
                    "FMX Files (*.fmx)\0*.fmx\0\0") ||
        !file[0])
        return;
    const std::string folder = FolderOf(file);
    if (!folder.empty()) SetCurrentDirectory(folder.c_str());
    if (LoadProject(file)) SetCurrentDirectory(levelSettings.levelFolder);
}

bool ProjectFilesSavable(const char* name, const char* more) {
    if (!SetCurrentDirectory(levelSettings.levelFolder)) {
        char text[512];
        snprintf(text, sizeof text, "Error saving project file: the level folder %s is gone.",
                 levelSettings.levelFolder);
        Tell(text, "File Creation Error");
        return false;
    }
    if (!SaveTargetsWritable({name, "terrain.lvl", more})) return false;
    // A file of that name that is no project file is the user's, not the level's: Save leaves it.
    std::string existing;
    if (PathExists(name) && (!IsProjectFileName(name) ||
                             (ReadProjectText(name, &existing) && !IsProjectFileText(existing)))) {
        const std::string message = "Error saving project file: " + NotAProjectFile(name) +
                                    " Save leaves it and the level's files as they were.";
        Tell(message.c_str(), "File Creation Error");
        return false;
    }
    return true;
}

bool WriteProjectFiles(const char* name, std::string* failed) {
    ZdReplacement project;
    const std::string text = ProjectFileText();
    errno = 0;
    bool written = ZdReplacementOpen(&project, name);
    if (written) {
        ZdReplacementWrite(&project, text.data(), text.size());
        written = ZdReplacementCommit(&project);
    }
    if (!written) {
        *failed = name;
        return false;
    }
    errno = 0;
    if (!WriteLevelFile("terrain.lvl")) {
        *failed = "terrain.lvl";
        return false;
    }
    return true;
}

std::string FailedFileOfSet(const std::string& writing, int writerError, int setError, int* error) {
    const std::string failed = ZdReplacementSetFailure();
    if (!failed.empty()) {
        *error = setError ? setError : EIO;
        return failed;
    }
    // The writer gave up before the set knew of a failure: its own file and reason.
    *error = writerError ? writerError : EIO;
    return writing;
}

namespace {

// Writes the project file, terrain.lvl and (`height`) height.tga of the level folder as one set:
// all of them take their places or none does. 1, or 0 after telling the user which file could
// not be written and why.
int WriteLevelFiles(const char* name, bool height) {
    ZdReplacementSetScope set;
    std::string writing;
    bool written = WriteProjectFiles(name, &writing);
    if (written && height) {
        errno = 0;
        written = WriteHeightTga("height.tga", levelTerrain->heightSurface);
        if (!written) writing = "height.tga";
    }
    const int writerError = errno;
    if (set.Finish(written)) return 1;
    const int setError = errno;
    int error = 0;
    const std::string file = FailedFileOfSet(writing, writerError, setError, &error);
    const std::string message =
        "Error saving the level: " + std::string(levelSettings.levelFolder) + "/" +
        FileNameOf(ResolvePath(file.c_str()).c_str()) +
        " could not be written: " + ZdReplacementFailure(file.c_str(), error) +
        ". Nothing was changed: the level's files stay as they were.";
    Tell(message.c_str(), "File Creation Error");
    return 0;
}

} // namespace

int SaveProject(const char* name) {
    if (!ProjectFilesSavable(name)) return 0;
    return WriteLevelFiles(name, false);
}

void SaveLevel() {
    if (!terrainEditor.levelOpen) {
        Tell("There is no level to save: open a level or make a new one first.", "Save");
        return;
    }
    // A level made here and not opened since has the project file its name gives.
    char name[sizeof terrainEditor.projectFile];
    if (terrainEditor.projectFile[0])
        snprintf(name, sizeof name, "%s", terrainEditor.projectFile);
    else
        snprintf(name, sizeof name, "%s.fmx", levelSettings.levelName);
    const bool writesHeight = terrainEditor.heightEdit.heightfieldChanged && levelTerrain;
    if (!ProjectFilesSavable(name, writesHeight ? "height.tga" : nullptr)) return;
    WriteLevelFiles(name, writesHeight);
}
