// Reading what the user would see: any control's state, the lines of a tree view and the check
// marks of a menu bar, all through the controls' own messages.
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "platform/win32/common_controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/headless/headless_state.h"
#include "platform/win32/menus.h"
#include "platform/win32/window_backend.h"

namespace {

bool Is(const std::string& className, const char* name) {
    return strcasecmp(className.c_str(), name) == 0;
}

// The text of a tree item.
std::string ItemText(HWND tree, HTREEITEM item) {
    char text[260] = "";
    TVITEM info{};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = (int)sizeof(text);
    SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&info);
    return text;
}

// Visits the items from `item` on with their children, depth first: visit(item, depth) returns
// true to stop. A stack of its own keeps deep trees off the program's.
template <typename Visit> HTREEITEM WalkItems(HWND tree, HTREEITEM item, Visit visit) {
    std::vector<std::pair<HTREEITEM, int>> stack;
    if (item) stack.push_back({item, 0});
    while (!stack.empty()) {
        auto [at, depth] = stack.back();
        stack.pop_back();
        if (visit(at, depth)) return at;
        // The next sibling waits below the first child.
        if (HTREEITEM next = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)at))
            stack.push_back({next, depth});
        if (HTREEITEM child = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)at))
            stack.push_back({child, depth + 1});
    }
    return nullptr;
}

// One line per item, depth first, two blanks per level.
void TreeLines(HWND tree, HTREEITEM item, std::vector<std::string>& out) {
    WalkItems(tree, item, [&](HTREEITEM at, int depth) {
        out.push_back(std::string((size_t)depth * 2, ' ') + ItemText(tree, at));
        return false;
    });
}

// Depth-first search for an item by text.
HTREEITEM FindItem(HWND tree, HTREEITEM item, const char* wanted) {
    return WalkItems(tree, item, [&](HTREEITEM at, int) { return ItemText(tree, at) == wanted; });
}

} // namespace

HeadlessControl HeadlessReadControl(HWND control) {
    HeadlessControl out;
    if (!IsWindow(control)) return out;
    char name[64] = "";
    GetClassName(control, name, (int)sizeof(name));
    out.className = name;
    out.id = GetDlgCtrlID(control);
    out.style = (DWORD)GetWindowLong(control, GWL_STYLE);
    out.visible = IsWindowVisible(control) != FALSE;
    out.enabled = IsWindowEnabled(control) != FALSE;
    int length = GetWindowTextLength(control);
    std::string text((size_t)length + 1, '\0');
    GetWindowText(control, text.data(), length + 1);
    text.resize(strlen(text.c_str()));
    out.text = text;
    if (ZdReadListControl(control, &out.items, &out.selection)) return out;
    if (Is(out.className, WC_BUTTON)) {
        out.checked = (int)SendMessage(control, BM_GETCHECK, 0, 0);
    } else if (Is(out.className, TRACKBAR_CLASS)) {
        out.position = (int)SendMessage(control, TBM_GETPOS, 0, 0);
        out.rangeMin = (int)SendMessage(control, TBM_GETRANGEMIN, 0, 0);
        out.rangeMax = (int)SendMessage(control, TBM_GETRANGEMAX, 0, 0);
    } else if (Is(out.className, UPDOWN_CLASS)) {
        out.position = (int)SendMessage(control, UDM_GETPOS32, 0, 0);
        SendMessage(control, UDM_GETRANGE32, (WPARAM)&out.rangeMin, (LPARAM)&out.rangeMax);
    } else if (Is(out.className, PROGRESS_CLASS)) {
        out.position = (int)SendMessage(control, PBM_GETPOS, 0, 0);
        out.rangeMin = (int)SendMessage(control, PBM_GETRANGE, TRUE, 0);
        out.rangeMax = (int)SendMessage(control, PBM_GETRANGE, FALSE, 0);
    }
    return out;
}

HeadlessControl HeadlessReadControl(HWND dialog, int id) {
    return HeadlessReadControl(HeadlessFindControl(dialog, id));
}

std::vector<std::string> HeadlessTreeLines(HWND tree) {
    std::vector<std::string> lines;
    TreeLines(tree, (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), lines);
    return lines;
}

HTREEITEM HeadlessFindTreeItem(HWND tree, const char* text) {
    if (!text) return nullptr;
    return FindItem(tree, (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), text);
}

bool HeadlessMenuChecked(HWND window, UINT id) {
    UINT state = GetMenuState(GetMenu(window), id, MF_BYCOMMAND);
    return state != (UINT)-1 && (state & MF_CHECKED);
}

bool HeadlessMenuEnabled(HWND window, UINT id) {
    UINT state = GetMenuState(GetMenu(window), id, MF_BYCOMMAND);
    return state != (UINT)-1 && !(state & (MF_GRAYED | MF_DISABLED));
}
