// New levels and the folder chooser.
#include "tools/fellmor/new_level.h"

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/files/memfile.h"
#include "level/files/level_file.h"
#include "level/level_loading.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_packages.h"
#include "level/objects/object_types.h"
#include "level/runtime_startup.h"
#include "level/world/instance_editing.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "shell/program_entry.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/level_reload.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/texture_generator.h"
#include "tools/scene_view/dialog_fields.h"

namespace {

// The texture generator's first three height ranges of a new level: texture, lower and upper
// height (the dialog's 0 .. 255 values x 256).
struct DEFAULT_RANGE {
    const char* texture;
    float lower, upper;
};
constexpr DEFAULT_RANGE kDefaultRanges[] = {
    {"level1.jpg", 0.0f, 25344.0f},
    {"level2.jpg", 25600.0f, 50944.0f},
    {"level3.jpg", 51200.0f, 65280.0f},
};

void Tell(const char* text, const char* caption) {
    MessageBox(nullptr, text, caption, MB_OK);
}

// The dialog's two names as they are typed.
struct NEW_LEVEL_EDITS {
    char name[NEW_LEVEL_NAME_MAX + 1];
    char bspFile[NEW_LEVEL_NAME_MAX + 1];
};
#define NEW_LEVEL_TEXT(id, member)                                                                 \
    {                                                                                              \
        .control = id, .kind = FIELD_TEXT, .offset = offsetof(NEW_LEVEL_EDITS, member),            \
        .size = sizeof NEW_LEVEL_EDITS::member, .limit = NEW_LEVEL_NAME_MAX,                       \
        .readLimit = NEW_LEVEL_NAME_MAX                                                            \
    }
constexpr DIALOG_FIELD kNewLevelFields[] = {
    NEW_LEVEL_TEXT(IDC_LEVEL_NAME, name),
    NEW_LEVEL_TEXT(IDC_BSP_FILE, bspFile),
};
static_assert(DialogFieldsValid(kNewLevelFields));

// After a level that could not be made: the level that was open is open again, as it was; with
// none open, nothing of the default level stays in memory either.
void PutBackLevelBeforeNew() {
    if (!terrainEditor.levelBeforeNew.held) {
        CloseLevel();
        return;
    }
    const std::string name = terrainEditor.levelBeforeNew.levelName;
    if (!ReopenKeptLevel(&terrainEditor.levelBeforeNew)) {
        const std::string text =
            "The level " + name + " that was open could not be put back: " + levelLoadMessage;
        Tell(text.c_str(), "Creation Error");
    }
}

std::string CurrentFolder() {
    char folder[_MAX_PATH] = "";
    GetCurrentDirectory(sizeof folder, folder);
    return folder;
}

std::string StartFolderPath(const char* name) {
    return std::string(startPath) + "/" + name;
}

// A file or folder of the start folder as it lies on disk: the user may type its name in
// another case, and the messages name what is there.
std::string StartFolderEntry(const char* name) {
    return ResolvePath(StartFolderPath(name).c_str());
}

// The files (not folders) of the start folder's default level.
std::vector<std::string> DefaultLevelFiles() {
    std::vector<std::string> files;
    const std::string pattern = StartFolderPath(DEFAULT_LEVEL_FOLDER) + "/*";
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(found.cFileName);
    } while (FindNextFile(find, &found));
    FindClose(find);
    return files;
}

// Makes the folder named after the level in the current folder (or reuses it) and enters it;
// the level's folder is the current folder then.
int EnterNewLevelFolder() {
    const char* name = levelSettings.levelName;
    const DWORD attributes = GetFileAttributes(name);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    errno = 0;
    const bool inTheWay = exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (inTheWay || (!exists && !CreateDirectory(name, nullptr)) || !SetCurrentDirectory(name)) {
        // A start folder on a disk mounted read-only takes no new folder: the reason says so.
        const int error = errno ? errno : EIO;
        const std::string folder = StartFolderEntry(name);
        const std::string why = inTheWay ? std::string("a file of that name is in the way")
                                         : ZdReplacementFailure(folder.c_str(), error);
        const std::string text =
            "The folder " + folder + " for the new level cannot be made: " + why + ".";
        Tell(text.c_str(), "Creation Error");
        return 0;
    }
    const std::string folder = CurrentFolder();
    snprintf(levelSettings.levelFolder, sizeof levelSettings.levelFolder, "%s", folder.c_str());
    return 1;
}

// Reads the dialog, checks everything and, when the folder exists, asks before reusing it.
// True when the level may be made.
bool ReadNewLevelDialog(HWND dialog, char* name, char* bspFile, int* bspOnly) {
    *bspOnly = IsDlgButtonChecked(dialog, IDC_BSP_ONLY_LEVEL) == BST_CHECKED;
    NEW_LEVEL_EDITS typed = {};
    ReadDialogFields(dialog, kNewLevelFields, &typed, "Create New Level"); // names take any text
    memcpy(name, typed.name, sizeof typed.name);
    memcpy(bspFile, typed.bspFile, sizeof typed.bspFile);
    if (!name[0]) {
        Tell("You must enter a name for the level", "Creation Error");
        return false;
    }
    char why[256];
    if (!ValidNewLevelName(name, why, sizeof why)) {
        Tell(why, "Creation Error");
        return false;
    }
    // The folders the program itself reads cannot hold a level.
    if (!_stricmp(name, DEFAULT_LEVEL_FOLDER) ||
        !_stricmp(name, terrainEngineConfig.packagesFolder)) {
        const std::string folder = StartFolderEntry(name);
        char text[_MAX_PATH + 100];
        snprintf(text, sizeof text, "%s is a folder of the program itself: choose another name.",
                 folder.substr(folder.find_last_of('/') + 1).c_str());
        Tell(text, "Creation Error");
        return false;
    }
    if (*bspOnly && !PlainPathComponent(bspFile)) {
        Tell("You must enter the name of a package in the packages folder as the BSP File",
             "Creation Error");
        return false;
    }
    if (!*bspOnly && DefaultLevelFiles().empty()) {
        char text[512];
        snprintf(text, sizeof text,
                 "The default level %s that new levels copy has no files: a landscape level cannot "
                 "be made.",
                 StartFolderEntry(DEFAULT_LEVEL_FOLDER).c_str());
        Tell(text, "Creation Error");
        return false;
    }
    if (PathExists(StartFolderPath(name).c_str())) {
        char text[512];
        snprintf(text, sizeof text,
                 "A folder %s exists already. Make the new level in it, replacing the files of the "
                 "same names?",
                 StartFolderEntry(name).c_str());
        if (MessageBox(dialog, text, "Create New Level", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    return true;
}

// The settings, packages and objects of the default level's terrain.lvl, as the new level's
// start; a default level without one starts from nothing. Read from the default level itself:
// its copy is not in the level's folder until every file of the new level is written. False
// after telling the user when the file cannot be read.
bool ReadCopiedDefaultLevel() {
    const std::string path = StartFolderPath(DEFAULT_LEVEL_FOLDER) + "/terrain.lvl";
    if (!PathExists(path.c_str())) return true;
    errno = 0;
    ZD_MEMFILE* file = ZD_MemFileOpen(path.c_str());
    char error[256] = "";
    if (!file) snprintf(error, sizeof error, "%s", strerror(errno ? errno : EIO));
    const uint8_t* data = file ? (const uint8_t*)file->data : nullptr;
    const size_t size = file ? (size_t)file->size : 0;
    const bool read = file && ReadLevelSettingsData(data, size, error, sizeof error);
    // The objects keep their stored values until their types load.
    if (read) ReadInstanceParametersData(data, size);
    ZD_MemFileClose(file);
    if (!read) {
        char text[700];
        snprintf(text, sizeof text,
                 "The default level's terrain.lvl cannot be read, so no level is made from it: %s.",
                 error);
        Tell(text, "Creation Error");
    }
    return read;
}

// A landscape level's folder and files: the default level's copies and the project saved under
// the defaults, written as one set, so that a folder reused for the level (the open level's own,
// too) gets all of them or keeps every file it had. 1, or 0 after telling the user why; a folder
// made for the level goes again then.
int MakeLandscapeLevel() {
    const std::string folder = StartFolderPath(levelSettings.levelName);
    const bool folderIsNew = !PathExists(folder.c_str());
    std::string writing;
    bool written = false, made = false;
    int writerError = 0, setError = 0;
    {
        ZdReplacementSetScope set;
        errno = 0;
        written = CopyDefaultLevel(&writing) && SetNewLevelDefaults(&writing);
        writerError = errno;
        made = set.Finish(written);
        setError = errno;
    }
    if (made) {
        if (const std::string kept = ZdKeptOldFilesText(); !kept.empty())
            Tell(kept.c_str(), "New Level");
        // The copies are the new level's own, which Save writes: a read-only default stays so,
        // its copies do not.
        for (const std::string& file : DefaultLevelFiles())
            SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        return 1;
    }
    // A refusal before any write was told already.
    if (!writing.empty() || !ZdReplacementSetFailure().empty()) {
        int error = 0;
        // The file as it exists (the one a link leads to), whatever case the name was typed in.
        const std::string path = FailedFileOfSet(writing, writerError, setError, &error);
        const std::string text =
            "The level " + std::string(levelSettings.levelName) + " could not be made: " + path +
            " could not be written: " + ZdReplacementFailure(path.c_str(), error) + ". " +
            ZdUnchangedText("Nothing was changed.");
        Tell(text.c_str(), "Creation Error");
    }
    ZD_SwitchToStartPath();
    if (folderIsNew) RemoveDirectory(folder.c_str());
    return 0;
}

} // namespace

bool ValidNewLevelName(const char* name, char* why, size_t whySize) {
    const size_t length = strlen(name);
    bool valid = length >= 1 && length <= NEW_LEVEL_NAME_MAX && strcmp(name, ".") != 0 &&
                 strcmp(name, "..") != 0;
    for (const char* c = name; valid && *c; ++c)
        valid = isalnum((unsigned char)*c) || *c == '_' || *c == '-' || *c == '.';
    if (!valid && why && whySize > 0)
        snprintf(why, whySize,
                 "A level's name is its folder's name: 1 to %d letters, digits, '_', '-' or '.', "
                 "and not \".\" or \"..\".",
                 NEW_LEVEL_NAME_MAX);
    return valid;
}

void ApplyNewLevelDefaults() {
    LEVEL_SETTINGS& s = levelSettings;
    s.tileScale = LEVEL_DEFAULT_TILE_SCALE;
    s.heightScale = 24;
    s.visibilityRadius = 32;
    s.fogEnable = 0;
    s.fogRed = 0;
    s.fogGreen = 48;
    s.fogBlue = 63;
    s.fogNear = 0.0f;
    s.fogFar = 65535.0f;
    s.fogExtra[0] = 0.0f;
    s.fogExtra[1] = 65535.0f;
    s.unused[0] = 0;
    s.unused[1] = 1;
    s.waterHeight = 400.0f;
    s.waterTextureScale = 150.0f;
    s.skyCubeScale = 10.0f;
    // The generator's texture pixels are its own: the ranges only point at them.
    for (TEXTURE_RANGE& range : s.ranges) range = TEXTURE_RANGE{};
    for (size_t i = 0; i < std::size(kDefaultRanges); ++i) {
        TEXTURE_RANGE& range = s.ranges[i];
        range.enabled = 1;
        snprintf(range.textureFile, sizeof range.textureFile, "%s", kDefaultRanges[i].texture);
        range.lowerHeight = kDefaultRanges[i].lower;
        range.upperHeight = kDefaultRanges[i].upper;
    }
    s.fractalMultiplier = LEVEL_DEFAULT_FRACTAL_MULTIPLIER;
}

int SetNewLevelDefaults(std::string* failed) {
    LEVEL_SETTINGS& s = levelSettings;
    char name[sizeof s.levelName], folder[sizeof s.levelFolder], bspFile[sizeof s.bspFile];
    memcpy(name, s.levelName, sizeof name);
    memcpy(folder, s.levelFolder, sizeof folder);
    memcpy(bspFile, s.bspFile, sizeof bspFile);
    const int32_t bspOnly = s.bspOnly;
    SetCurrentDirectory(folder);
    levelSettings = LEVEL_SETTINGS{};
    if (!ReadCopiedDefaultLevel()) return 0;
    ApplyNewLevelDefaults();
    memcpy(s.levelName, name, sizeof name);
    memcpy(s.levelFolder, folder, sizeof folder);
    memcpy(s.bspFile, bspFile, sizeof bspFile);
    s.bspOnly = bspOnly;
    char project[sizeof name + 8];
    snprintf(project, sizeof project, "%s.fmx", name);
    return ProjectFilesSavable(project) && WriteProjectFiles(project, failed) ? 1 : 0;
}

int CopyDefaultLevel(std::string* failed) {
    if (!EnterNewLevelFolder()) return 0;
    std::vector<std::string> targets = DefaultLevelFiles();
    targets.push_back(std::string(levelSettings.levelName) + ".fmx");
    targets.push_back("terrain.lvl");
    std::string refused;
    if (!ZdReplacementsPossible(targets, &refused)) {
        const int error = errno;
        const std::string file = WrittenFile(refused);
        const std::string text = "The new level's file " + file + " cannot be written: " +
                                 ZdReplacementFailure(file.c_str(), error) +
                                 ". Nothing was written.";
        Tell(text.c_str(), "Creation Error");
        return 0;
    }
    for (const std::string& file : DefaultLevelFiles()) {
        // The level writes these itself, from the default level's settings under the defaults.
        if (!_stricmp(file.c_str(), targets[targets.size() - 2].c_str()) ||
            !_stricmp(file.c_str(), "terrain.lvl"))
            continue;
        const std::string from = StartFolderPath(DEFAULT_LEVEL_FOLDER) + "/" + file;
        errno = 0;
        if (!CopyFile(from.c_str(), file.c_str(), FALSE)) {
            *failed = file;
            return 0;
        }
    }
    return 1;
}

int CreateLevelFolder() {
    return EnterNewLevelFolder();
}

int CreateNewLevel(const char* name, int bspOnly, const char* bspFile) {
    if (!KeepOpenLevel(&terrainEditor.levelBeforeNew)) {
        Tell("The open level cannot be kept while a new one is made: no level is made.",
             "Creation Error");
        return 0;
    }
    CloseLevel();
    ApplyNewLevelDefaults();
    LEVEL_SETTINGS& s = levelSettings;
    snprintf(s.levelName, sizeof s.levelName, "%s", name);
    snprintf(s.bspFile, sizeof s.bspFile, "%s", bspFile ? bspFile : "");
    s.bspOnly = bspOnly ? 1 : 0;
    ZD_SwitchToStartPath();
    const int made = s.bspOnly ? CreateLevelFolder() : MakeLandscapeLevel();
    if (!made) PutBackLevelBeforeNew();
    return made;
}

void FinishNewLevel() {
    LEVEL_SETTINGS& s = levelSettings;
    if (!s.bspOnly) {
        SetCurrentDirectory(s.levelFolder);
        LoadGeneratorHeightfield("height.tga");
        ShowTextureGeneratorDialog(shellState.mainWindow);
        // The level opens as Open opens it: terrain, environment, pointer and all.
        const std::string project = std::string(s.levelFolder) + "/" + s.levelName + ".fmx";
        if (!LoadProject(project.c_str())) PutBackLevelBeforeNew();
        terrainEditor.levelBeforeNew = KEPT_LEVEL{};
        return;
    }
    ZD_SwitchToStartPath();
    SetCurrentDirectory(terrainEngineConfig.packagesFolder);
    const bool found = PathExists(s.bspFile);
    if (s.packageCount < LEVEL_MAX_PACKAGES) {
        snprintf(s.packages[s.packageCount], sizeof s.packages[0], "%.*s",
                 (int)sizeof s.bspFile - 1, s.bspFile);
        LoadObjectPackage(s.bspFile);
        ++s.packageCount;
    }
    CurrentObjectType = objectTypeList;
    CurrentObjectTypeIndex = 0;
    if (CurrentObjectType) {
        CreateInstance(CurrentObjectType, 0.0f, 0.0f, 0.0f);
    } else {
        const std::string package = ResolvePath(s.bspFile);
        const std::string text =
            found ? "The package " + package +
                        " holds no object types: the level starts without its BSP object."
                  : "There is no package " + package + " in the packages folder " +
                        CurrentFolder() + ": the level starts without its BSP object.";
        Tell(text.c_str(), "Create New Level");
    }
    ZD_SwitchToStartPath();
    terrainEditor.levelOpen = 1;
    terrainEditor.levelBeforeNew = KEPT_LEVEL{};
}

INT_PTR CALLBACK NewLevelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const NEW_LEVEL_EDITS empty = {};
        ShowDialogFields(dialog, kNewLevelFields, &empty);
        CheckRadioButton(dialog, IDC_LANDSCAPE_LEVEL, IDC_BSP_ONLY_LEVEL, IDC_LANDSCAPE_LEVEL);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            char name[NEW_LEVEL_NAME_MAX + 1] = "", bspFile[NEW_LEVEL_NAME_MAX + 1] = "";
            int bspOnly = 0;
            if (ReadNewLevelDialog(dialog, name, bspFile, &bspOnly) &&
                CreateNewLevel(name, bspOnly, bspFile))
                EndDialog(dialog, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

void RunNewLevelDialog(HWND owner) {
    if (DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_NEW_LEVEL), owner, NewLevelDlgProc) == 1)
        FinishNewLevel();
}

namespace {
// Preselects the current folder once the browser is up.
int CALLBACK SelectFolderCallback(HWND browser, UINT message, LPARAM, LPARAM) {
    if (message == BFFM_INITIALIZED) {
        char folder[_MAX_PATH] = "";
        GetCurrentDirectory(sizeof folder, folder);
        SendMessage(browser, BFFM_SETSELECTION, TRUE, (LPARAM)folder);
    }
    return 0;
}
} // namespace

char* SelectFolder(HWND dialog, char* path) {
    char display[_MAX_PATH] = "";
    BROWSEINFO info = {};
    info.hwndOwner = GetParent(dialog);
    info.pszDisplayName = display;
    info.lpszTitle = "Select folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = SelectFolderCallback;
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    if (!chosen) return nullptr;
    const BOOL got = SHGetPathFromIDList(chosen, path);
    CoTaskMemFree(chosen);
    return got ? path : nullptr;
}
