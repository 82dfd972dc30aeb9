// Shell services: the folder browser with its callback window, item lists that carry a path,
// the "open" verb and the help viewer, all answered by the backend.
#include <cstring>
#include <sys/stat.h>

#include "platform/win32/control_procedures.h"
#include "platform/win32/files.h"
#include "platform/win32/shell.h"

namespace {

// Only its address is used, as the tag under which the browser window's state is created and found
// again.
const char kTag = 0;

// Holds the path the caller's callback chose with BFFM_SETSELECTION. SHBrowseForFolder hands it to
// the backend as the initial selection.
struct BrowserState {
    std::string selection;
};

// Null until WM_NCCREATE has made the state, and for a window not made with this tag.
BrowserState* StateOf(HWND browser) {
    return ZdControlState<BrowserState>(browser, &kTag);
}

// An item list that carries a folder path, freed with the task allocator.
LPITEMIDLIST MakeList(const std::string& path) {
    // The single item is a USHORT length, the path and its zero; for "C:\a" that is 2 + 4 + 1 = 7
    // bytes. The length must fit its USHORT, so longer paths give null.
    size_t size = sizeof(USHORT) + path.size() + 1;
    if (size > 0xFFFF) return nullptr;
    // Two more bytes hold the zero-length item that ends the list, so "C:\a" takes 9 bytes: the
    // length 7, the text, then 0.
    BYTE* block = (BYTE*)CoTaskMemAlloc(size + sizeof(USHORT));
    if (!block) return nullptr;
    USHORT cb = (USHORT)size, end = 0;
    memcpy(block, &cb, sizeof(cb));
    memcpy(block + sizeof(USHORT), path.c_str(), path.size() + 1);
    memcpy(block + size, &end, sizeof(end));
    return (LPITEMIDLIST)block;
}

// The path an item list carries.
std::string PathOf(LPCITEMIDLIST list) {
    if (!list) return "";
    USHORT cb;
    memcpy(&cb, list, sizeof(cb));
    // A length of 2 or less leaves no room for text.
    if (cb <= sizeof(USHORT)) return "";
    const char* text = (const char*)list + sizeof(USHORT);
    // The read stops at the item's own length, so text without a zero does not run on past the
    // item.
    return std::string(text, strnlen(text, cb - sizeof(USHORT)));
}

// True when the path names an existing folder.
bool IsFolder(const std::string& path) {
    struct stat info;
    // The path goes through ResolvePath before stat, and a path stat cannot read counts as no
    // folder.
    return stat(ResolvePath(path.c_str()).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// The hidden window a folder browser's callback talks to.
LRESULT CALLBACK ZdFolderBrowserProc(HWND browser, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        // The state must exist before the caller's callback can send BFFM_SETSELECTION.
        ZdNewControlState<BrowserState>(browser, &kTag);
        return DefWindowProc(browser, message, wParam, lParam);
    case BFFM_SETSELECTION:
        if (BrowserState* s = StateOf(browser))
            s->selection = wParam ? (lParam ? (LPCSTR)lParam : "") : PathOf((LPCITEMIDLIST)lParam);
        return TRUE;
    // Status text and the OK button are accepted and ignored with 0.
    case BFFM_SETSTATUSTEXT:
    case BFFM_ENABLEOK:
        return 0;
    }
    return DefWindowProc(browser, message, wParam, lParam);
}

LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO info) {
    if (!info) return nullptr;
    // Registering first makes sure the browser class exists for the window below.
    ZdRegisterSystemClasses();
    HWND owner = IsWindow(info->hwndOwner) ? info->hwndOwner : nullptr;
    HWND browser =
        CreateWindowEx(0, ZD_FOLDER_BROWSER_CLASS, info->lpszTitle ? info->lpszTitle : "", WS_POPUP,
                       0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
    if (!browser) return nullptr;
    // The callback gets the hidden window, so a BFFM_SETSELECTION it sends lands in this window's
    // state before the request is built.
    if (info->lpfn) info->lpfn(browser, BFFM_INITIALIZED, 0, info->lParam);
    ZdFolderBrowserRequest ask;
    ask.owner = owner;
    ask.title = info->lpszTitle ? info->lpszTitle : "";
    ask.flags = info->ulFlags;
    if (BrowserState* s = StateOf(browser)) ask.initialSelection = s->selection;
    const ZdWindowBackend* backend = ZdGetWindowBackend();
    std::string folder;
    bool chosen = false;
    // There are at most 16 asks. With BIF_RETURNONLYFSDIRS, an answer that is not an existing
    // folder asks again, while an empty answer or a failed ask ends with no choice.
    for (int attempt = 0; attempt < 16 && backend && backend->browseForFolder; ++attempt) {
        folder.clear();
        if (!backend->browseForFolder(ask, folder) || folder.empty()) break;
        // Only folders of the file system can be chosen.
        if ((info->ulFlags & BIF_RETURNONLYFSDIRS) && !IsFolder(folder)) continue;
        chosen = true;
        break;
    }
    if (IsWindow(browser)) DestroyWindow(browser);
    if (!chosen) return nullptr;
    if (info->pszDisplayName) {
        std::string trimmed = folder;
        // Trailing separators are dropped but a lone one stays: "/home/u/docs/" gives "docs",
        // while "/" gives an empty display name.
        while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
            trimmed.pop_back();
        size_t slash = trimmed.find_last_of("/\\");
        ZdCopyText(slash == std::string::npos ? trimmed : trimmed.substr(slash + 1),
                   info->pszDisplayName, MAX_PATH);
    }
    // The list comes from the task allocator. It is null when the path is too long for one item.
    return MakeList(folder);
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path) {
    if (!path) return FALSE;
    // The buffer is emptied first, so it holds an empty string whenever the call fails.
    path[0] = 0;
    std::string text = PathOf(list);
    if (text.empty()) return FALSE;
    ZdCopyText(text, path, MAX_PATH);
    return TRUE;
}

HRESULT SHGetMalloc(LPMALLOC* malloc) {
    // Context 1 asks COM for the task allocator, the one MakeList's lists come from.
    return CoGetMalloc(1, malloc);
}

HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder,
                       INT show) {
    const ZdWindowBackend* backend = ZdGetWindowBackend();
    // A missing or empty file name fails with SE_ERR_FNF before the backend is asked. A missing
    // verb means "open".
    if (!file || !*file) return (HINSTANCE)(INT_PTR)SE_ERR_FNF;
    if (!backend || !backend->shellExecute ||
        !backend->shellExecute(owner, verb ? verb : "open", file, parameters, folder, show))
        return (HINSTANCE)(INT_PTR)SE_ERR_NOASSOC;
    // Any value above 32 reports success.
    return (HINSTANCE)(INT_PTR)42;
}

HWND HtmlHelp(HWND owner, LPCSTR file, UINT command, DWORD_PTR data) {
    const ZdWindowBackend* backend = ZdGetWindowBackend();
    if (!backend || !backend->htmlHelp) return nullptr;
    std::string name = file ? file : "";
    std::string window;
    // "help.chm>main" splits into the file "help.chm" and the window type "main"; without '>' the
    // window type is empty.
    size_t mark = name.find('>');
    if (mark != std::string::npos) {
        window = name.substr(mark + 1);
        name.resize(mark);
    }
    return backend->htmlHelp(owner, name.c_str(), window.c_str(), command, data);
}
