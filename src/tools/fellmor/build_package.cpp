// Build Package, the user-variable header and the Package Manager.
#include "tools/fellmor/build_package.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/files/jmx_library.h"
#include "engine/files/keyword_file.h"
#include "engine/files/package_writer.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_packages.h"
#include "level/objects/object_types.h"
#include "level/runtime_startup.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "shell/file_chooser.h"
#include "shell/program_entry.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/new_level.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"

namespace {

// The kinds of files a package holds, in the order they are packed.
const char* const kPackagePatterns[] = {"*.jpg", "*.pcx", "*.tga", "*.bmp",
                                        "*.dds", "*.zdo", "*.FM",  "*.wav"};
const char* const kDescriptionPattern = "*.FM";

void Tell(HWND owner, const char* text, const char* caption) {
    MessageBox(owner, text, caption, MB_OK);
}

std::string Upper(std::string text) {
    for (char& c : text) c = (char)toupper((unsigned char)c);
    return text;
}

// Words that cannot name a member or a structure in C or C++.
bool ReservedWord(const std::string& word) {
    static const std::set<std::string> kReserved = {"alignas",
                                                    "alignof",
                                                    "and",
                                                    "and_eq",
                                                    "asm",
                                                    "auto",
                                                    "bitand",
                                                    "bitor",
                                                    "bool",
                                                    "break",
                                                    "case",
                                                    "catch",
                                                    "char",
                                                    "char8_t",
                                                    "char16_t",
                                                    "char32_t",
                                                    "class",
                                                    "compl",
                                                    "concept",
                                                    "const",
                                                    "consteval",
                                                    "constexpr",
                                                    "constinit",
                                                    "const_cast",
                                                    "continue",
                                                    "co_await",
                                                    "co_return",
                                                    "co_yield",
                                                    "decltype",
                                                    "default",
                                                    "delete",
                                                    "do",
                                                    "double",
                                                    "dynamic_cast",
                                                    "else",
                                                    "enum",
                                                    "explicit",
                                                    "export",
                                                    "extern",
                                                    "false",
                                                    "float",
                                                    "for",
                                                    "friend",
                                                    "goto",
                                                    "if",
                                                    "inline",
                                                    "int",
                                                    "long",
                                                    "mutable",
                                                    "namespace",
                                                    "new",
                                                    "noexcept",
                                                    "not",
                                                    "not_eq",
                                                    "nullptr",
                                                    "operator",
                                                    "or",
                                                    "or_eq",
                                                    "private",
                                                    "protected",
                                                    "public",
                                                    "register",
                                                    "reinterpret_cast",
                                                    "requires",
                                                    "restrict",
                                                    "return",
                                                    "short",
                                                    "signed",
                                                    "sizeof",
                                                    "static",
                                                    "static_assert",
                                                    "static_cast",
                                                    "struct",
                                                    "switch",
                                                    "template",
                                                    "this",
                                                    "thread_local",
                                                    "throw",
                                                    "true",
                                                    "try",
                                                    "typedef",
                                                    "typeid",
                                                    "typename",
                                                    "union",
                                                    "unsigned",
                                                    "using",
                                                    "virtual",
                                                    "void",
                                                    "volatile",
                                                    "wchar_t",
                                                    "while",
                                                    "xor",
                                                    "xor_eq",
                                                    "ZD_REAL",
                                                    "ZD_DWORD"};
    return kReserved.count(word) > 0;
}

// True for a name that C and C++ take as an identifier of a member or a type.
bool ValidIdentifier(const std::string& name) {
    if (name.empty() || isdigit((unsigned char)name[0])) return false;
    for (char c : name)
        if (!isalnum((unsigned char)c) && c != '_') return false;
    return !ReservedWord(name);
}

// What a description declares, read by the level runtime's own line rule: the first NAME: line
// names the type, and only variables after it become parameters of the type.
struct DESCRIPTION_VARIABLES {
    std::string name;
    bool named = false;
    bool nameTooLong = false;
    struct Variable {
        int kind;
        std::string name;
    };
    std::vector<Variable> variables;
    int unnamedVariables = 0; // declared before any name: no type has them
};

const char* TakeName(DESCRIPTION_VARIABLES& d, const char* line) {
    if (d.named) return nullptr;
    d.named = true;
    // The runtime's type names hold 15 characters; a longer one loads no type.
    char name[16];
    const int stored = ZD_ScriptWord(line, name, sizeof name);
    if (stored < 0) d.nameTooLong = true;
    if (stored > 0) d.name = name;
    return nullptr;
}

template <int Kind> const char* TakeVariable(DESCRIPTION_VARIABLES& d, const char* line) {
    char name[ZD_SCRIPT_LINE_SIZE];
    if (ZD_ScriptWord(line, name, sizeof name) <= 0) return nullptr;
    if (d.named)
        d.variables.push_back({Kind, name});
    else
        ++d.unnamedVariables;
    return nullptr;
}

const ZD_KEYWORD<DESCRIPTION_VARIABLES> kVariableKeywords[] = {
    {"NAME:", TakeName},
    {"INTEGER:", TakeVariable<PARAMETER_INTEGER>},
    {"FLOAT:", TakeVariable<PARAMETER_FLOAT>},
    {"STRING:", TakeVariable<PARAMETER_STRING>},
    {"NODE:", TakeVariable<PARAMETER_NODE>},
};

// One member line; the sizes are those of the instance's parameter block.
std::string MemberLine(int kind, const std::string& name) {
    char line[160];
    switch (kind) {
    case PARAMETER_INTEGER:
        snprintf(line, sizeof line, "  ZD_DWORD %s;\n", name.c_str());
        break;
    case PARAMETER_FLOAT:
        snprintf(line, sizeof line, "  ZD_REAL %s;\n", name.c_str());
        break;
    case PARAMETER_STRING:
        snprintf(line, sizeof line, "  char     %s[%d];\n", name.c_str(), PARAMETER_STRING_SIZE);
        break;
    default:
        snprintf(line, sizeof line, "  char     %s[%d];\n", name.c_str(), PARAMETER_NODE_SIZE);
        break;
    }
    return line;
}

// The guard's name part: the package name with every character that cannot stand in a macro
// name replaced by '_'.
std::string GuardName(const char* packageName) {
    std::string guard = packageName;
    for (char& c : guard)
        if (!isalnum((unsigned char)c) && c != '_') c = '_';
    return guard;
}

// The lines every header the build writes begins with: its guard.
std::string HeaderGuardLines(const char* packageName) {
    const std::string guard = GuardName(packageName);
    return "#ifndef _" + guard + "_H_\n" + "#define _" + guard + "_H_\n";
}

// Reads a whole (small) file; false when it cannot be read.
bool ReadSmallFile(const char* path, std::string* text) {
    FILE* file = ZdFileOpen(path, "rb");
    if (!file) return false;
    char block[4096];
    size_t got;
    text->clear();
    while ((got = fread(block, 1, sizeof block, file)) > 0) {
        text->append(block, got);
        // Descriptions are a few hundred bytes; the runtime reads no more than 2 GB of an entry.
        if (text->size() > (size_t)INT_MAX / 2) break;
    }
    const bool failed = ferror(file) != 0;
    fclose(file);
    return !failed;
}

// The last path component's name part (without its extension) of a folder path.
std::string PackageNameOf(const char* folder) {
    std::string path = folder;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    const size_t slash = path.find_last_of("/\\:");
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = last.find_last_of('.');
    if (dot != std::string::npos) last = last.substr(0, dot);
    return last;
}

// Writes the collected files into the package file (a new temporary file renamed over the old
// package when all went well); the descriptions go into the header as they are packed. False
// when the package could not be written.
bool WritePackage() {
    ZdReplacement package;
    JMX_LIBRARY_HEADER header;
    MakePackageHeader(&header);
    if (!ZdReplacementOpen(&package, packageFilePath) ||
        !ZdReplacementWrite(&package, &header, sizeof header)) {
        ZdReplacementAbandon(&package);
        return false;
    }
    for (const std::string& file : terrainEditor.packageContents.files) {
        const std::string entry = Upper(file);
        if (AddFileToPackageAs(file.c_str(), entry.c_str(), package.file) < 0) {
            ZdReplacementAbandon(&package);
            return false;
        }
        if (WildcardMatch(kDescriptionPattern, file.c_str())) AddUserVariableStruct(file.c_str());
    }
    return ZdReplacementCommit(&package);
}

// The last part of a path.
std::string LastPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Asks the user before the build replaces a file of the package's name (found without regard to
// case, named `shownPath` as the folder has it) that is no whole package, or a package that holds
// entries the folder does not give it, which the new package would lose. False when the user
// keeps the file.
bool MayReplacePackage(HWND owner, const std::string& shownPath) {
    // The file the build replaces: a link that leads to no file holds nothing to lose.
    const std::string existing = WrittenFile(packageFilePath);
    if (existing.empty() || !PathExists(existing.c_str())) return true;
    bool whole = false;
    const std::vector<std::string> entries = PackageEntryNames(existing.c_str(), &whole);
    std::string text;
    if (!whole) {
        text = "The file " + shownPath +
               " is no package the editor can read: a damaged package, or another file of the "
               "package's name.\n\nBuilding the package replaces it, and what it holds is lost. "
               "Replace " +
               shownPath + "?";
    } else {
        std::set<std::string> packed;
        for (const std::string& file : terrainEditor.packageContents.files)
            packed.insert(Upper(file));
        std::vector<std::string> lost;
        for (const std::string& entry : entries)
            if (packed.insert(entry).second) lost.push_back(entry);
        if (lost.empty()) return true;
        constexpr size_t kNamed = 5;
        std::string names;
        for (size_t i = 0; i < lost.size() && i < kNamed; ++i) names += (i ? ", " : "") + lost[i];
        if (lost.size() > kNamed) names += " and " + std::to_string(lost.size() - kNamed) + " more";
        char folder[_MAX_PATH] = "";
        GetCurrentDirectory(sizeof folder, folder);
        text = "The package " + shownPath + " holds " + std::to_string(lost.size()) +
               (lost.size() == 1 ? " entry" : " entries") + " that the folder " + folder +
               " does not have: " + names + ".\n\nBuilding the package replaces it, and " +
               (lost.size() == 1 ? "that entry is" : "those entries are") + " lost. Replace " +
               shownPath + "?";
    }
    return MessageBox(owner, text.c_str(), "Build Package", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Asks the user before the build replaces or removes a file of the header's name (found without
// regard to case, named `shownPath` as the folder has it) that no build wrote: one that does not
// begin with the guard a build writes. False when the user keeps the file.
bool MayReplaceHeader(HWND owner, const std::string& headerPath, const std::string& shownPath) {
    // The file the build writes or removes: a link that leads to no file holds nothing to lose.
    const std::string existing = WrittenFile(headerPath);
    if (!PathExists(existing.c_str())) return true;
    std::string text;
    if (ReadSmallFile(existing.c_str(), &text) &&
        text.rfind(HeaderGuardLines(terrainEditor.userHeader.packageName), 0) == 0)
        return true;
    text = "The file " + shownPath +
           " is no header that Build Package wrote.\n\nBuilding the package writes its header in "
           "its place, or removes it when no description declares variables, and what it holds "
           "is lost. Replace " +
           shownPath + "?";
    return MessageBox(owner, text.c_str(), "Build Package", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Back in the level's folder after a visit to the packages folder (the start folder without a
// level).
void ReturnToLevelFolder() {
    if (!levelSettings.levelFolder[0] || !SetCurrentDirectory(levelSettings.levelFolder))
        ZD_SwitchToStartPath();
}

// True when `path` names a file that lies in the folder `folder` itself.
bool FileIsIn(const char* path, const char* folder) {
    std::string file = path;
    const size_t slash = file.find_last_of("/\\");
    const std::string parent = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    char* a = realpath(parent.c_str(), nullptr);
    char* b = realpath(folder, nullptr);
    const bool same = a && b && strcmp(a, b) == 0;
    free(a);
    free(b);
    return same;
}

void ChoosePackageFolder(HWND dialog) {
    // A cancelled choice leaves no folder, and the dialog shows none.
    terrainEditor.packageFolder[0] = 0;
    SetDlgItemText(dialog, IDC_PACKAGE_FOLDER, "");
    ZD_SwitchToStartPath();
    SetCurrentDirectory(terrainEngineConfig.packagesFolder);
    char path[_MAX_PATH] = "";
    if (SelectFolder(dialog, path)) {
        if (strlen(path) < sizeof terrainEditor.packageFolder) {
            memcpy(terrainEditor.packageFolder, path, strlen(path) + 1);
            SetDlgItemText(dialog, IDC_PACKAGE_FOLDER, terrainEditor.packageFolder);
        } else {
            Tell(dialog, "The folder's path is too long for a package folder.", "Build Package");
        }
    }
    ReturnToLevelFolder();
}

// The level's object types.
int32_t TypeCount() {
    int32_t n = 0;
    for (const OBJECT_TYPE* type = objectTypeList; type; type = type->next) ++n;
    return n;
}

void AddPackage(HWND dialog) {
    LEVEL_SETTINGS& s = levelSettings;
    if (s.packageCount >= LEVEL_MAX_PACKAGES) {
        Tell(dialog, "The level lists as many packages as it can hold (512).", "Package Manager");
        return;
    }
    ZD_SwitchToStartPath();
    SetCurrentDirectory(terrainEngineConfig.packagesFolder);
    char packages[_MAX_PATH] = "";
    GetCurrentDirectory(sizeof packages, packages);
    char file[_MAX_PATH] = "*.dat";
    if (ChooseFile(dialog, file, "Add Package File",
                   "Package Files (*.dat)\0*.dat\0Character Files (*.chr)\0*.chr\0BSP Files "
                   "(*.zbs)\0*.zbs\0\0") &&
        file[0]) {
        std::string name = file;
        const size_t slash = name.find_last_of("/\\");
        // The name as the file has it: the level's list keeps it so, as the object editor keeps
        // its paths.
        if (slash != std::string::npos) name = name.substr(slash + 1);
        char text[2 * _MAX_PATH + 200];
        if (!FileIsIn(file, packages)) {
            // The level names its packages without a folder and loads them from this one.
            snprintf(text, sizeof text,
                     "%s is not in the packages folder %s: a level loads its packages from there.",
                     file, packages);
            Tell(dialog, text, "Package Manager");
        } else if (name.size() >= sizeof s.packages[0]) {
            snprintf(text, sizeof text, "The package name %s is too long (31 characters at most).",
                     name.c_str());
            Tell(dialog, text, "Package Manager");
        } else {
            bool listed = false;
            // File look-up ignores case: a name listed in another case is the same package.
            for (int i = 0; i < s.packageCount; ++i)
                listed |= _stricmp(name.c_str(), s.packages[i]) == 0;
            if (!listed) {
                const int32_t types = TypeCount();
                LoadObjectPackage(name.c_str());
                // Reading moved the current type to the last one read: the chosen one stays.
                CurrentObjectType = GetTypeByIndex(CurrentObjectTypeIndex, objectTypeList);
                if (TypeCount() == types) {
                    // A package that gives the level nothing is not kept in its list.
                    snprintf(text, sizeof text,
                             "%s gives the level no object types, so it is not added: it is no "
                             "package the editor can read, or the level has its types already.",
                             name.c_str());
                    Tell(dialog, text, "Package Manager");
                } else {
                    memcpy(s.packages[s.packageCount], name.c_str(), name.size() + 1);
                    ++s.packageCount;
                    SendDlgItemMessage(dialog, IDC_PACKAGE_LIST, LB_ADDSTRING, 0,
                                       (LPARAM)name.c_str());
                }
            }
        }
    }
    ReturnToLevelFolder();
}

void RemovePackage(HWND dialog) {
    LEVEL_SETTINGS& s = levelSettings;
    const LRESULT line = SendDlgItemMessage(dialog, IDC_PACKAGE_LIST, LB_GETCURSEL, 0, 0);
    if (line < 0 || line >= s.packageCount) return;
    for (int i = (int)line; i + 1 < s.packageCount; ++i)
        memcpy(s.packages[i], s.packages[i + 1], sizeof s.packages[i]);
    --s.packageCount;
    s.packages[s.packageCount][0] = 0;
    SendDlgItemMessage(dialog, IDC_PACKAGE_LIST, LB_DELETESTRING, (WPARAM)line, 0);
    SendDlgItemMessage(dialog, IDC_PACKAGE_LIST, LB_SETCURSEL, 0, 0);
}

} // namespace

std::string UserVariableStruct(const char* text, size_t size, std::string* why) {
    DESCRIPTION_VARIABLES d;
    ZD_MEMFILE file = {(char*)text, (char*)text, (int32_t)std::min(size, (size_t)INT_MAX), 0};
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, &file, file.size);
    ZD_ReadKeywordFile(&reader, kVariableKeywords, d);
    why->clear();
    if (!d.named && d.unnamedVariables > 0) {
        *why = "it has no name";
        return "";
    }
    if (d.variables.empty()) return "";
    if (d.nameTooLong || d.name.empty()) {
        *why = d.nameTooLong ? "its name is longer than 15 characters" : "it has no name";
        return "";
    }
    if (!ValidIdentifier(d.name + "_Data") || !ValidIdentifier(d.name)) {
        *why = "its name " + d.name + " cannot name a C structure";
        return "";
    }
    if ((int)d.variables.size() > MAX_PARAMETER_TOKENS) {
        *why = "it declares more than 512 variables";
        return "";
    }
    std::set<std::string> members;
    std::string result = "typedef struct {\n";
    for (const DESCRIPTION_VARIABLES::Variable& v : d.variables) {
        if (!ValidIdentifier(v.name) || v.name.size() > 31) {
            *why = "its variable " + v.name + " cannot name a C member of at most 31 characters";
            return "";
        }
        if (!members.insert(v.name).second) {
            *why = "it declares the variable " + v.name + " twice";
            return "";
        }
        result += MemberLine(v.kind, v.name);
    }
    result += "} " + d.name + "_Data;\n\n\n";
    return result;
}

void BeginUserVariableHeader(const char* path) {
    terrainEditor.userHeader.open = ZdReplacementOpen(&terrainEditor.userHeader.file, path);
    terrainEditor.userHeader.hasContent = false;
    terrainEditor.userHeader.typeNames.clear();
    terrainEditor.userHeader.omissions.clear();
    if (!terrainEditor.userHeader.open) return;
    std::string text = HeaderGuardLines(terrainEditor.userHeader.packageName) + "\n" +
                       "#ifdef __cplusplus\n extern \"C\" {\n#endif\n\n";
    ZdReplacementWrite(&terrainEditor.userHeader.file, text.data(), text.size());
}

void AddUserVariableStruct(const char* path) {
    std::string text, why;
    if (!ReadSmallFile(path, &text)) return;
    std::string structure = UserVariableStruct(text.data(), text.size(), &why);
    if (!structure.empty()) {
        // The name closing the structure is the type's: the second description of a name loads
        // no type, and would declare the type twice.
        const size_t close = structure.rfind("} ");
        const std::string type =
            structure.substr(close + 2, structure.find(';', close) - close - 2);
        if (!terrainEditor.userHeader.typeNames.insert(type).second) {
            why = "an earlier description has its name";
            structure.clear();
        }
    }
    if (!why.empty()) terrainEditor.userHeader.omissions += std::string(path) + ": " + why + ".\n";
    if (structure.empty() || !terrainEditor.userHeader.open) return;
    ZdReplacementWrite(&terrainEditor.userHeader.file, structure.data(), structure.size());
    terrainEditor.userHeader.hasContent = true;
}

bool EndUserVariableHeader() {
    if (!terrainEditor.userHeader.open) return true;
    terrainEditor.userHeader.open = false;
    static const char kEpilogue[] = "#ifdef __cplusplus\n}\n#endif\n\n#endif\n";
    ZdReplacementWrite(&terrainEditor.userHeader.file, kEpilogue, sizeof kEpilogue - 1);
    if (!terrainEditor.userHeader.hasContent) {
        ZdReplacementAbandon(&terrainEditor.userHeader.file);
        return true;
    }
    return ZdReplacementCommit(&terrainEditor.userHeader.file);
}

void AddMatchingFilesToPackage(const char* pattern) {
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return;
    // A file whose entry name the list has already takes that file's place at the end of the
    // list. Where each entry stands, so that a folder of thousands of files is listed in one
    // pass; a file that gave its place up is left empty until the list is closed up.
    std::vector<std::string>& files = terrainEditor.packageContents.files;
    std::unordered_map<std::string, size_t> at;
    for (size_t i = 0; i < files.size(); ++i) at[Upper(files[i])] = i;
    bool gaps = false;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const auto [place, added] = at.try_emplace(Upper(found.cFileName), files.size());
        if (!added) {
            files[place->second].clear();
            place->second = files.size();
            gaps = true;
        }
        files.push_back(found.cFileName);
    } while (FindNextFile(find, &found));
    FindClose(find);
    if (gaps)
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [](const std::string& file) { return file.empty(); }),
                    files.end());
}

void BuildPackage() {
    if (!terrainEditor.packageFolder[0]) return;
    HWND owner = zdEngine.windowHandle;
    const std::string name = PackageNameOf(terrainEditor.packageFolder);
    char text[600];
    if (name.empty() || name.size() >= sizeof terrainEditor.userHeader.packageName) {
        snprintf(text, sizeof text,
                 "%s cannot be packed: choose a package's own folder, whose name names the "
                 "package.",
                 terrainEditor.packageFolder);
        Tell(owner, text, "Build Package");
        return;
    }
    if (!SetCurrentDirectory(terrainEditor.packageFolder)) {
        snprintf(text, sizeof text, "Cannot open the package folder %s.",
                 terrainEditor.packageFolder);
        Tell(owner, text, "Build Package");
        return;
    }
    snprintf(packageFilePath, sizeof packageFilePath, "..\\%s.dat", name.c_str());
    snprintf(terrainEditor.userHeader.packageName, sizeof terrainEditor.userHeader.packageName,
             "%s", name.c_str());
    const std::string headerPath = name + ".h";
    // The user sees the package's path as the system has it: beside the package folder, under
    // the name the folder's listing gives a package there already (NATURE.DAT for NATURE.dat).
    char folder[_MAX_PATH] = "";
    GetCurrentDirectory(sizeof folder, folder);
    std::string shownPath = folder;
    shownPath = shownPath.substr(0, shownPath.find_last_of('/') + 1) +
                LastPart(ResolvePath(packageFilePath));
    const std::string headerName = LastPart(ResolvePath(headerPath.c_str()));
    const std::string shownHeader = std::string(folder) + "/" + headerName;
    // The package and its header are one build's: neither is written unless both can be.
    std::string refused;
    if (!ZdReplacementsPossible({packageFilePath, headerPath}, &refused)) {
        // Named as the file the name leads to: a full or read-only disk refuses that one.
        const int error = errno;
        const bool header = refused == headerPath;
        const std::string file = WrittenFile(refused);
        const std::string message = "Could not write " + file + ": " +
                                    ZdReplacementFailure(file.c_str(), error) +
                                    (header ? ". The package and its header stay as they were."
                                            : ". The old package stays as it was.");
        Tell(owner, message.c_str(), "Build Package");
        return;
    }
    terrainEditor.packageContents.files.clear();
    for (const char* pattern : kPackagePatterns) AddMatchingFilesToPackage(pattern);
    if (!MayReplacePackage(owner, shownPath) || !MayReplaceHeader(owner, headerPath, shownHeader)) {
        terrainEditor.packageContents.files.clear();
        return;
    }
    // The package and its header take their places together, or neither does; so does the
    // removal of an old header when no description declares variables.
    std::string writing;
    int writerError = 0, setError = 0;
    bool written = false, header = false;
    {
        ZdReplacementSetScope set;
        BeginUserVariableHeader(headerPath.c_str());
        errno = 0;
        written = WritePackage();
        if (!written) {
            writing = packageFilePath;
            writerError = errno;
            ZdReplacementAbandon(&terrainEditor.userHeader.file);
            terrainEditor.userHeader.open = false;
        } else {
            errno = 0;
            written = EndUserVariableHeader();
            if (!written) writing = headerPath;
            writerError = errno;
        }
        header = terrainEditor.userHeader.hasContent;
        if (written && !header) {
            errno = 0;
            // Through a link, the file the link names goes: what the user reads through it.
            written = ZdReplacementRemove(headerPath.c_str());
            if (!written) writing = headerPath, writerError = errno;
        }
        written = set.Finish(written);
        setError = errno;
    }
    terrainEditor.packageContents.files.clear();
    if (!written) {
        // Without a header to write, only the old one's removal can have failed at the header.
        const bool removing = writing == headerPath && !header;
        int error = 0;
        const std::string file = FailedFileOfSet(writing, writerError, setError, &error);
        std::string message = std::string(removing ? "Could not remove " : "Could not write ") +
                              file + ": " + ZdReplacementFailure(file.c_str(), error);
        message += ". " + ZdUnchangedText("Nothing was changed: the package and its header stay "
                                          "as they were.");
        Tell(owner, message.c_str(), "Build Package");
        return;
    }
    // An old file the set could not free of its second name is named: its bytes stay there.
    if (const std::string kept = ZdKeptOldFilesText(); !kept.empty())
        Tell(owner, kept.c_str(), "Build Package");
    if (!terrainEditor.userHeader.omissions.empty()) {
        const std::string omitted = "The header " + headerName +
                                    " leaves out these descriptions:\n" +
                                    terrainEditor.userHeader.omissions;
        Tell(owner, omitted.c_str(), "Build Package");
    }
    snprintf(text, sizeof text, "%s package created.", shownPath.c_str());
    Tell(owner, text, "Build Package");
}

INT_PTR CALLBACK BuildPackageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, IDC_PACKAGE_FOLDER, terrainEditor.packageFolder);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CHOOSE_PACKAGE_FOLDER:
            ChoosePackageFolder(dialog);
            return TRUE;
        case IDC_BUILD_PACKAGE:
            if (terrainEditor.packageFolder[0])
                BuildPackage();
            else
                Tell(dialog,
                     "Choose the folder to pack with Choose Package Directory first: its objects "
                     "become a package beside it.",
                     "Build Package");
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK PackageManagerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        for (int i = 0; i < levelSettings.packageCount; ++i)
            SendDlgItemMessage(dialog, IDC_PACKAGE_LIST, LB_ADDSTRING, 0,
                               (LPARAM)levelSettings.packages[i]);
        SendDlgItemMessage(dialog, IDC_PACKAGE_LIST, LB_SETCURSEL, 0, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ADD_PACKAGE:
            AddPackage(dialog);
            return TRUE;
        case IDC_REMOVE_PACKAGE:
            RemovePackage(dialog);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

namespace {
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
constexpr ZdDialogItem kBuildPackageItems[] = {
    DlgLText("Package Directory:", IDC_STATIC, 7, 7, 120, 8),
    DlgLText("", IDC_PACKAGE_FOLDER, 7, 18, 226, 20, SS_SUNKEN),
    DlgPushButton("Choose Package Directory", IDC_CHOOSE_PACKAGE_FOLDER, 7, 44, 110, 14),
    DlgPushButton("Build Package", IDC_BUILD_PACKAGE, 123, 44, 110, 14),
    DlgDefPushButton("OK", IDOK, 183, 66, 50, 14),
};
constexpr ZdDialogItem kPackageManagerItems[] = {
    DlgListBox(IDC_PACKAGE_LIST, 7, 7, 150, 110, WS_VSCROLL | WS_TABSTOP),
    DlgPushButton("Add Package", IDC_ADD_PACKAGE, 165, 7, 70, 14),
    DlgPushButton("Remove Package", IDC_REMOVE_PACKAGE, 165, 25, 70, 14),
    DlgDefPushButton("OK", IDOK, 165, 103, 70, 14),
};
} // namespace

extern const ZdDialogTemplate buildPackageDialogTemplate = {
    IDD_BUILD_PACKAGE, kDialogStyle, 0, 0, 0, 240, 87, "Build Package", "MS Sans Serif", 8,
    kBuildPackageItems};
extern const ZdDialogTemplate packageManagerDialogTemplate = {
    IDD_PACKAGE_MANAGER, kDialogStyle, 0, 0, 0, 242, 124, "Package Manager", "MS Sans Serif", 8,
    kPackageManagerItems};

void ShowBuildPackageDialog(HWND owner) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_BUILD_PACKAGE), owner, BuildPackageDlgProc);
}

void ShowPackageManagerDialog(HWND owner) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_PACKAGE_MANAGER), owner,
              PackageManagerDlgProc);
}
