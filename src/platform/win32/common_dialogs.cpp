// The open and save choosers: the request is checked and its filter pairs split here, the
// backend asks the user, and the answer is checked (a file that must exist, an overwrite to
// confirm) and copied into the caller's buffer within its size.
#include <cctype>
#include <cstring>

#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/window_records.h"

namespace {

DWORD g_error = 0;

// Splits a filter into (description, pattern) pairs.
std::vector<std::pair<std::string, std::string>> SplitFilter(LPCSTR filter) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!filter) return pairs;
    const char* p = filter;
    while (*p) {
        std::string description = p;
        p += description.size() + 1;
        // A description whose pattern is the list's closing empty string offers every file.
        if (!*p) {
            pairs.emplace_back(description, "");
            break;
        }
        std::string pattern = p;
        p += pattern.size() + 1;
        pairs.emplace_back(description, pattern);
    }
    return pairs;
}

// Where the file name starts in a path.
size_t NameStart(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The folder part of a path, without its last separator.
std::string FolderOf(const std::string& path) {
    size_t start = NameStart(path);
    if (start == 0) return "";
    return start == 1 ? path.substr(0, 1) : path.substr(0, start - 1);
}

// Whether a chosen path names its folder from the root (a drive letter counts as the root).
bool IsAbsolute(const std::string& path) {
    return !path.empty() &&
           (path[0] == '/' || path[0] == '\\' ||
            (path.size() >= 2 && std::isalpha((unsigned char)path[0]) && path[1] == ':'));
}

// The folder the chooser opens in: the one the initial name holds, else the request's initial
// folder, else the current one. A folder that is gone (a document's folder removed after the
// document was opened) gives way to its nearest parent that is there, or the user's home, never
// the root; the initial name then keeps only its file name.
std::string StartFolder(LPOPENFILENAME request, std::string& initialName) {
    const size_t nameStart = NameStart(initialName);
    std::string wanted;
    if (nameStart > 0)
        wanted = FolderOf(initialName);
    else if (request->lpstrInitialDir && request->lpstrInitialDir[0])
        wanted = request->lpstrInitialDir;
    else
        wanted = CurrentFolderPath();
    if (nameStart > 0 && !PathExists(wanted.c_str())) initialName.erase(0, nameStart);
    return NearestExistingFolder(wanted.c_str());
}

// The open and save choosers share everything but their checks on the answer.
BOOL Choose(LPOPENFILENAME request, bool save) {
    g_error = 0;
    if (!request) return FALSE;
    // The platform's 32-bit sizes (76 without the newer fields, 88 with them) are accepted too,
    // for callers that write the size as a number.
    DWORD size = request->lStructSize;
    if (size != OPENFILENAME_SIZE_VERSION_400 && size != sizeof(OPENFILENAME) && size != 76 &&
        size != 88) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!request->lpstrFile || request->nMaxFile == 0) {
        g_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    ZdFileChooserRequest ask;
    ask.owner = request->hwndOwner;
    ask.save = save;
    ask.title = request->lpstrTitle ? request->lpstrTitle : (save ? "Save As" : "Open");
    ask.filters = SplitFilter(request->lpstrFilter);
    ask.filterIndex = request->nFilterIndex ? (int)request->nFilterIndex : 1;
    ask.initialName.assign(request->lpstrFile, strnlen(request->lpstrFile, request->nMaxFile));
    ask.initialFolder = StartFolder(request, ask.initialName);
    ask.flags = request->Flags;
    ask.defaultExtension = request->lpstrDefExt ? request->lpstrDefExt : "";

    const ZdWindowBackend* backend = ZdGetWindowBackend();
    if (!backend || !backend->chooseFile) return FALSE;
    std::string path;
    int filterIndex = ask.filterIndex;
    // The chooser stays open until the user gives an acceptable name or cancels.
    for (int attempt = 0;; ++attempt) {
        if (attempt == 16) return FALSE;
        path.clear();
        filterIndex = ask.filterIndex;
        if (!backend->chooseFile(ask, path, filterIndex) || path.empty()) return FALSE;
        // A bare name typed is in the folder the chooser showed.
        if (!IsAbsolute(path) && ask.initialFolder != CurrentFolderPath())
            path = ask.initialFolder + "/" + path;
        if (!ask.defaultExtension.empty() && path.find('.', NameStart(path)) == std::string::npos)
            path += "." + ask.defaultExtension;
        if (!save && (request->Flags & OFN_FILEMUSTEXIST) && !PathExists(path.c_str())) continue;
        std::string folder = FolderOf(path);
        if ((request->Flags & OFN_PATHMUSTEXIST) && !folder.empty() && !PathExists(folder.c_str()))
            continue;
        if (save && (request->Flags & OFN_OVERWRITEPROMPT) && PathExists(path.c_str())) {
            // The file replaced is named as it is on the disk: a name typed in another case
            // finds it too, also on a drive that ignores case, where the typed name exists as
            // written.
            const std::string existing = StoredPath(path.c_str());
            std::string question = existing.substr(NameStart(existing)) +
                                   " already exists.\nDo you want to replace it?";
            if (MessageBox(request->hwndOwner, question.c_str(), ask.title.c_str(),
                           MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                continue;
        }
        break;
    }
    if (path.size() + 1 > request->nMaxFile) {
        g_error = FNERR_BUFFERTOOSMALL;
        // The first two bytes tell the size that would have been needed.
        if (request->nMaxFile >= 2) {
            WORD needed = (WORD)std::min<size_t>(path.size() + 1, 0xFFFF);
            memcpy(request->lpstrFile, &needed, sizeof(needed));
        }
        return FALSE;
    }
    memcpy(request->lpstrFile, path.c_str(), path.size() + 1);
    size_t name = NameStart(path);
    size_t dot = path.find_last_of('.');
    request->nFileOffset = (WORD)name;
    request->nFileExtension =
        (WORD)(dot != std::string::npos && dot >= name ? dot + 1 : path.size());
    if (request->lpstrFileTitle && request->nMaxFileTitle > 0)
        ZdCopyText(path.substr(name), request->lpstrFileTitle, (int)request->nMaxFileTitle);
    request->nFilterIndex = (DWORD)filterIndex;
    std::string folder = FolderOf(path);
    if (!(request->Flags & OFN_NOCHANGEDIR) && !folder.empty()) SetCurrentDirectory(folder.c_str());
    return TRUE;
}

} // namespace

BOOL GetOpenFileName(LPOPENFILENAME request) {
    return Choose(request, false);
}

BOOL GetSaveFileName(LPOPENFILENAME request) {
    return Choose(request, true);
}

DWORD CommDlgExtendedError() {
    return g_error;
}
