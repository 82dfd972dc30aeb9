// The tree view: items behind HTREEITEM handles (with generation counts, so a deleted item's
// handle is harmless), expansion, selection with its notifications, hit testing on a fixed row
// layout, and mouse clicks that notify the window that created the tree (its parent, or its
// owner when the tree is a top-level window).
#include <algorithm>
#include <strings.h>
#include <utility>
#include <vector>

#include "platform/win32/common_controls.h"
#include "platform/win32/control_procedures.h"
#include "platform/win32/user_input.h"

namespace {

// Keeps each tree's items in one handle table shared by all trees, with a per-window TreeState
// holding the root list, selection, drop highlight, scroll row and layout sizes. Every lookup goes
// through Find, which rejects handles from other trees or of deleted items. After each
// notification the state and items are looked up again, because the notified window may delete
// items or destroy the tree while handling it. Rows come from walking expanded items in order, and
// the label position, hit testing and item rectangles all derive from that row order, the depth,
// and the fixed indent and item height. The user-action entry points scroll an item into view and
// then send real button messages, so they follow the same MouseDown path as a physical click.
const char kTag = 0;

// One node; parent is null for a root, and children holds handles in display order.
struct TreeItem {
    HWND tree = nullptr;
    HTREEITEM handle = nullptr;
    HTREEITEM parent = nullptr;
    std::vector<HTREEITEM> children;
    std::string text;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    // Caller data, returned in notifications and TVM_GETITEM.
    LPARAM lParam = 0;
    // Set by TVIF_CHILDREN; a positive value makes an item with no children still count as having
    // them, so it can be expanded and shows a button.
    int childrenHint = 0;
};

struct TreeState {
    std::vector<HTREEITEM> roots;
    HTREEITEM selection = nullptr;
    HTREEITEM dropHilite = nullptr;
    int indent = 19;
    int itemHeight = 16;
    // Index into VisibleItems of the row drawn at the top of the client area.
    int firstVisible = 0;
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
};

// Every tree's items, behind their handles.
ZdHandleTable<TreeItem>& Items() {
    static ZdHandleTable<TreeItem> table{ZD_HANDLE_TREE_ITEM};
    return table;
}

TreeState* StateOf(HWND tree) {
    // The address of kTag, not its value, identifies this control's state.
    return ZdControlState<TreeState>(tree, &kTag);
}

// An item of this tree, or null for a stale or foreign handle.
TreeItem* Find(HWND tree, HTREEITEM item) {
    TreeItem* i = Items().Find(item);
    return i && i->tree == tree ? i : nullptr;
}

DWORD StyleOf(HWND tree) {
    return (DWORD)GetWindowLong(tree, GWL_STYLE);
}

// The list an item with this parent lives in.
std::vector<HTREEITEM>* SiblingsOf(HWND tree, TreeState* s, HTREEITEM parent) {
    if (!parent) return &s->roots;
    TreeItem* p = Find(tree, parent);
    return p ? &p->children : nullptr;
}

// How many parents an item has.
int Depth(HWND tree, HTREEITEM item) {
    int depth = 0;
    // Stops at a root or at a parent that can no longer be found; for example, a child of a child
    // of a root gives 2.
    for (TreeItem* i = Find(tree, item); i && i->parent; i = Find(tree, i->parent)) ++depth;
    return depth;
}

// Items shown on screen, in order: an expanded item shows its children. Walked with a stack of
// its own, so that a tree thousands of levels deep does not overflow the program's.
std::vector<HTREEITEM> VisibleItems(HWND tree, TreeState* s) {
    std::vector<HTREEITEM> out;
    std::vector<std::pair<const std::vector<HTREEITEM>*, size_t>> stack = {{&s->roots, 0}};
    while (!stack.empty()) {
        // A reference into the stack, so next++ advances the stored counter; it is not used after
        // a push could reallocate the vector.
        auto& [items, next] = stack.back();
        if (next == items->size()) {
            stack.pop_back();
            continue;
        }
        const HTREEITEM h = (*items)[next++];
        TreeItem* i = Find(tree, h);
        if (!i) continue;
        out.push_back(h);
        if (i->state & TVIS_EXPANDED) stack.push_back({&i->children, 0});
    }
    return out;
}

// The screen row of an item, or -1 when it is hidden in a collapsed branch.
int RowOf(HWND tree, TreeState* s, HTREEITEM item) {
    std::vector<HTREEITEM> rows = VisibleItems(tree, s);
    auto it = std::find(rows.begin(), rows.end(), item);
    // Relative to firstVisible, so an item scrolled above the top gives a negative row as well;
    // for example, index 7 with firstVisible 5 gives 2.
    return it == rows.end() ? -1 : (int)(it - rows.begin()) - s->firstVisible;
}

bool HasChildren(const TreeItem* i) {
    return !i->children.empty() || i->childrenHint > 0;
}

// Where an item's label starts: one indent per level, plus one for lines at the root.
int LabelLeft(HWND tree, TreeState* s, HTREEITEM item) {
    int levels = Depth(tree, item) + ((StyleOf(tree) & TVS_LINESATROOT) ? 1 : 0);
    // For example, depth 2 with TVS_LINESATROOT and indent 19 gives 3 * 19 + 3 = 60.
    return levels * s->indent + 3;
}

int LabelWidth(const TreeItem* i) {
    // A fixed six pixels per character plus six; "abc" gives 24.
    return (int)i->text.size() * 6 + 6;
}

void Changed(HWND tree) {
    ZdNotifyChanged(tree, ZD_CHANGE_STATE);
}

// The item part of a tree notification.
void FillItem(TVITEM& out, const TreeItem* i) {
    out = {};
    if (!i) return;
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    out.hItem = i->handle;
    out.state = i->state;
    out.stateMask = 0xFFFF;
    out.lParam = i->lParam;
}

// Sends a tree notification with the old and new items.
LRESULT NotifyTree(HWND tree, UINT code, UINT action, const TreeItem* oldItem,
                   const TreeItem* newItem, POINT drag = {0, 0}) {
    ZdWindow* w = ZdFindWindow(tree);
    if (!w || !w->notify) return 0;
    NMTREEVIEW info{};
    info.action = action;
    FillItem(info.itemOld, oldItem);
    FillItem(info.itemNew, newItem);
    info.ptDrag = drag;
    // The notification handler's return value is passed back; TVN_SELCHANGING and
    // TVN_ITEMEXPANDING callers treat nonzero as a refusal.
    return ZdSendNotify(w->notify, tree, code, &info.hdr);
}

// Sends a bare notification (NM_CLICK and the like).
LRESULT NotifySimple(HWND tree, UINT code) {
    ZdWindow* w = ZdFindWindow(tree);
    if (!w || !w->notify) return 0;
    NMHDR header{};
    return ZdSendNotify(w->notify, tree, code, &header);
}

// Copies the fields an item description's mask names.
void ApplyItem(TreeItem* i, const TVITEM& in) {
    // A null text pointer, or the callback marker -1, leaves the stored text as it was.
    if ((in.mask & TVIF_TEXT) && in.pszText && in.pszText != (LPSTR)(LONG_PTR)-1)
        i->text = in.pszText;
    if (in.mask & TVIF_IMAGE) i->image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE) i->selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_PARAM) i->lParam = in.lParam;
    // Only the bits in stateMask are replaced; the others keep their old values.
    if (in.mask & TVIF_STATE) i->state = (i->state & ~in.stateMask) | (in.state & in.stateMask);
    if (in.mask & TVIF_CHILDREN) i->childrenHint = in.cChildren;
}

// Adds an item first, last, sorted or after a sibling.
HTREEITEM Insert(HWND tree, TreeState* s, const TVINSERTSTRUCT* insert) {
    if (!insert) return nullptr;
    HTREEITEM parent = insert->hParent == TVI_ROOT ? nullptr : insert->hParent;
    // A parent handle that is stale or from another tree fails the insert, rather than making the
    // item a root.
    if (parent && !Find(tree, parent)) return nullptr;
    std::vector<HTREEITEM>* siblings = SiblingsOf(tree, s, parent);
    if (!siblings) return nullptr;
    auto item = std::make_unique<TreeItem>();
    TreeItem* i = item.get();
    i->tree = tree;
    i->parent = parent;
    ApplyItem(i, insert->item);
    // The selected bit is cleared because only Select may set it, which keeps it in step with
    // s->selection.
    i->state &= ~TVIS_SELECTED;
    // The handle exists only once the table owns the item, so i->handle is filled in afterwards
    // through the raw pointer.
    HTREEITEM handle = (HTREEITEM)Items().Add(std::move(item));
    i->handle = handle;
    size_t at = siblings->size();
    HTREEITEM after = insert->hInsertAfter;
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after == TVI_SORT) {
        at = 0;
        while (at < siblings->size()) {
            TreeItem* other = Find(tree, (*siblings)[at]);
            // Stops at the first sibling whose text sorts after the new one, ignoring case, so an
            // item equal to existing ones goes after them; with "apple" and "Cherry", "banana"
            // goes at 1.
            if (other && strcasecmp(other->text.c_str(), i->text.c_str()) > 0) break;
            ++at;
        }
    } else if (after && after != TVI_LAST) {
        auto it = std::find(siblings->begin(), siblings->end(), after);
        // A handle that is not among the siblings leaves at the end, as TVI_LAST does.
        if (it != siblings->end()) at = (size_t)(it - siblings->begin()) + 1;
    }
    siblings->insert(siblings->begin() + (long)at, handle);
    Changed(tree);
    return handle;
}

// Deletes one item whose children are gone, announced with TVN_DELETEITEM.
void DeleteOneItem(HWND tree, HTREEITEM handle) {
    TreeItem* i = Find(tree, handle);
    if (!i) return;
    NotifyTree(tree, TVN_DELETEITEM, TVC_UNKNOWN, i, nullptr);
    TreeState* s = StateOf(tree);
    // Both are looked up again because the TVN_DELETEITEM handler may already have deleted the
    // item or destroyed the tree.
    if (!(i = Find(tree, handle)) || !s) return;
    if (std::vector<HTREEITEM>* siblings = SiblingsOf(tree, s, i->parent))
        siblings->erase(std::remove(siblings->begin(), siblings->end(), handle), siblings->end());
    // Clearing these fields keeps selection and drop highlight from naming a removed handle, which
    // TVGN_CARET and TVGN_DROPHILITE return unchecked.
    if (s->selection == handle) s->selection = nullptr;
    if (s->dropHilite == handle) s->dropHilite = nullptr;
    Items().Remove(handle);
}

// Deletes an item and its children, each child's before its parent and in their order, each
// announced with TVN_DELETEITEM; walked with a stack of its own, as deep trees can be.
void DeleteItem(HWND tree, HTREEITEM handle) {
    if (!Find(tree, handle)) return;
    // Each item with the children it had when the walk reached it, and how many are done.
    struct Pending {
        HTREEITEM item;
        std::vector<HTREEITEM> children;
        size_t next;
    };
    std::vector<Pending> stack;
    // The children are copied, so deletions done from within notifications cannot invalidate the
    // list being walked.
    stack.push_back({handle, Find(tree, handle)->children, 0});
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next < top.children.size()) {
            const HTREEITEM child = top.children[top.next++];
            // A child that is already gone is skipped, together with its whole subtree.
            if (TreeItem* c = Find(tree, child)) stack.push_back({child, c->children, 0});
            continue;
        }
        const HTREEITEM done = top.item;
        stack.pop_back();
        // An item is deleted only after all its children, so TVN_DELETEITEM for a parent comes
        // after those for its descendants.
        DeleteOneItem(tree, done);
    }
}

void DeleteAll(HWND tree) {
    TreeState* s = StateOf(tree);
    if (!s) return;
    // Copied because each DeleteItem removes its root from s->roots.
    std::vector<HTREEITEM> roots = s->roots;
    for (HTREEITEM root : roots) DeleteItem(tree, root);
}

// Expands or collapses an item; the user's clicks are announced, TVM_EXPAND is not.
BOOL Expand(HWND tree, HTREEITEM handle, UINT flags, bool notify) {
    TreeItem* i = Find(tree, handle);
    if (!i) return FALSE;
    // The low two bits hold the action (TVE_COLLAPSE, TVE_EXPAND or TVE_TOGGLE); TVE_COLLAPSERESET
    // is tested separately.
    UINT action = flags & 3;
    bool expanded = (i->state & TVIS_EXPANDED) != 0;
    bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && !expanded);
    // An item with no children and no positive hint cannot be expanded, and no notification is
    // sent for it.
    if (expand && !HasChildren(i)) return FALSE;
    if (notify &&
        NotifyTree(tree, TVN_ITEMEXPANDING, expand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, i))
        return FALSE;
    if (!(i = Find(tree, handle))) return FALSE;
    if (expand) {
        i->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else if (action == TVE_COLLAPSE || action == TVE_TOGGLE) {
        i->state &= ~TVIS_EXPANDED;
        if (flags & TVE_COLLAPSERESET) {
            // Copied because DeleteItem removes each child from i->children.
            std::vector<HTREEITEM> children = i->children;
            for (HTREEITEM child : children) DeleteItem(tree, child);
            // TVIS_EXPANDEDONCE is cleared only if the item survived its children's deletion
            // notifications.
            if ((i = Find(tree, handle))) i->state &= ~TVIS_EXPANDEDONCE;
        }
    }
    Changed(tree);
    if (notify && (i = Find(tree, handle)))
        NotifyTree(tree, TVN_ITEMEXPANDED, expand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, i);
    return TRUE;
}

// Expands every parent of an item.
void EnsureVisible(HWND tree, HTREEITEM handle) {
    TreeItem* i = Find(tree, handle);
    while (i && i->parent) {
        TreeItem* p = Find(tree, i->parent);
        if (!p) break;
        // Only the ancestors' state changes; firstVisible is left as it was, so the item may still
        // be outside the client area.
        p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        i = p;
    }
}

// Moves the selection with TVN_SELCHANGING (which may refuse) and TVN_SELCHANGED.
BOOL Select(HWND tree, HTREEITEM handle, UINT cause) {
    TreeState* s = StateOf(tree);
    if (!s) return FALSE;
    if (handle && !Find(tree, handle)) return FALSE;
    // Selecting the current selection again succeeds and sends no notifications; a null handle
    // clears the selection.
    if (s->selection == handle) return TRUE;
    TreeItem* old = Find(tree, s->selection);
    if (NotifyTree(tree, TVN_SELCHANGING, cause, old, Find(tree, handle))) return FALSE;
    if (!(s = StateOf(tree))) return FALSE;
    if ((old = Find(tree, s->selection))) old->state &= ~TVIS_SELECTED;
    HTREEITEM previous = s->selection;
    // If the TVN_SELCHANGING handler deleted the target, the selection becomes null rather than a
    // stale handle.
    s->selection = Find(tree, handle) ? handle : nullptr;
    if (TreeItem* now = Find(tree, s->selection)) {
        now->state |= TVIS_SELECTED;
        EnsureVisible(tree, s->selection);
    }
    Changed(tree);
    NotifyTree(tree, TVN_SELCHANGED, cause, Find(tree, previous), Find(tree, s->selection));
    return TRUE;
}

// TVM_GETNEXTITEM.
HTREEITEM NextItem(HWND tree, TreeState* s, UINT flag, HTREEITEM handle) {
    TreeItem* i = Find(tree, handle);
    switch (flag) {
    case TVGN_ROOT:
        return s->roots.empty() ? nullptr : s->roots.front();
    case TVGN_CARET:
        return s->selection;
    case TVGN_DROPHILITE:
        return s->dropHilite;
    case TVGN_CHILD:
        // A null or TVI_ROOT handle asks for the first root.
        if (!handle || handle == TVI_ROOT) return s->roots.empty() ? nullptr : s->roots.front();
        return i && !i->children.empty() ? i->children.front() : nullptr;
    case TVGN_PARENT:
        return i ? i->parent : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (!i) return nullptr;
        std::vector<HTREEITEM>* siblings = SiblingsOf(tree, s, i->parent);
        auto it = std::find(siblings->begin(), siblings->end(), handle);
        if (flag == TVGN_NEXT) return it + 1 < siblings->end() ? *(it + 1) : nullptr;
        return it > siblings->begin() ? *(it - 1) : nullptr;
    }
    case TVGN_FIRSTVISIBLE:
    case TVGN_LASTVISIBLE:
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        std::vector<HTREEITEM> rows = VisibleItems(tree, s);
        if (rows.empty()) return nullptr;
        if (flag == TVGN_FIRSTVISIBLE)
            return rows[(size_t)std::min<int>(s->firstVisible, (int)rows.size() - 1)];
        if (flag == TVGN_LASTVISIBLE) return rows.back();
        auto it = std::find(rows.begin(), rows.end(), handle);
        if (it == rows.end()) return nullptr;
        if (flag == TVGN_NEXTVISIBLE) return it + 1 < rows.end() ? *(it + 1) : nullptr;
        return it > rows.begin() ? *(it - 1) : nullptr;
    }
    }
    return nullptr;
}

// The rectangle of an item's row (or label), when it is shown.
BOOL ItemRect(HWND tree, TreeState* s, HTREEITEM handle, bool textOnly, RECT& out) {
    TreeItem* i = Find(tree, handle);
    int row = i ? RowOf(tree, s, handle) : -1;
    if (row < 0) return FALSE;
    RECT client;
    GetClientRect(tree, &client);
    int top = row * s->itemHeight;
    if (textOnly) {
        int left = LabelLeft(tree, s, handle);
        // The label rectangle starts at LabelLeft and is LabelWidth wide; the full-row rectangle
        // spans the client width.
        out = {left, top, left + LabelWidth(i), top + s->itemHeight};
    } else {
        out = {0, top, client.right, top + s->itemHeight};
    }
    return TRUE;
}

// The item under a client point and where on it the point lies.
HTREEITEM HitTest(HWND tree, TreeState* s, TVHITTESTINFO* info) {
    RECT client;
    GetClientRect(tree, &client);
    info->hItem = nullptr;
    info->flags = 0;
    POINT p = info->pt;
    if (p.x < 0) info->flags |= TVHT_TOLEFT;
    if (p.x >= client.right) info->flags |= TVHT_TORIGHT;
    if (p.y < 0) info->flags |= TVHT_ABOVE;
    if (p.y >= client.bottom) info->flags |= TVHT_BELOW;
    // A point outside the client area gets only the side flags, with no item.
    if (info->flags) return nullptr;
    std::vector<HTREEITEM> rows = VisibleItems(tree, s);
    // For example, y 40 with itemHeight 16 and firstVisible 3 is row 40 / 16 + 3 = 5 of the
    // visible list.
    size_t row = (size_t)(p.y / s->itemHeight + s->firstVisible);
    if (row >= rows.size()) {
        info->flags = TVHT_NOWHERE;
        return nullptr;
    }
    HTREEITEM handle = rows[row];
    TreeItem* i = Find(tree, handle);
    int left = LabelLeft(tree, s, handle);
    if (p.x >= left + LabelWidth(i))
        info->flags = TVHT_ONITEMRIGHT;
    else if (p.x >= left)
        info->flags = TVHT_ONITEMLABEL;
    else if (p.x >= left - s->indent && HasChildren(i) && (StyleOf(tree) & TVS_HASBUTTONS))
        info->flags = TVHT_ONITEMBUTTON;
    else
        info->flags = TVHT_ONITEMINDENT;
    info->hItem = handle;
    return handle;
}

// A press of the left or right button in the tree.
void MouseDown(HWND tree, bool right, LPARAM point) {
    TreeState* s = StateOf(tree);
    if (!s) return;
    // SetFocus can cause an NM_SETFOCUS notification whose handler may destroy the tree, so the
    // state is fetched again before use.
    SetFocus(tree);
    TVHITTESTINFO hit{{GET_X_LPARAM(point), GET_Y_LPARAM(point)}, 0, nullptr};
    if (!(s = StateOf(tree))) return;
    HitTest(tree, s, &hit);
    if (right) {
        // A nonzero NM_RCLICK reply means the notified window handled it; otherwise the tree sends
        // itself WM_CONTEXTMENU with screen coordinates.
        if (!NotifySimple(tree, NM_RCLICK) && IsWindow(tree)) {
            POINT screen = hit.pt;
            ClientToScreen(tree, &screen);
            SendMessage(tree, WM_CONTEXTMENU, (WPARAM)tree, MAKELPARAM(screen.x, screen.y));
        }
        return;
    }
    if (hit.hItem && (hit.flags & TVHT_ONITEMBUTTON)) {
        // A click on the button toggles expansion with notifications, but does not select and
        // sends no NM_CLICK.
        Expand(tree, hit.hItem, TVE_TOGGLE, true);
        return;
    }
    if (hit.hItem && (hit.flags & (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)))
        Select(tree, hit.hItem, TVC_BYMOUSE);
    // NM_CLICK follows the selection change, and is sent only if the tree still exists.
    if (IsWindow(tree)) NotifySimple(tree, NM_CLICK);
}

// Scrolls the rows so that an item is among those the client area shows, as a user scrolls
// before clicking; false when the item is inside a collapsed branch.
bool ScrollTo(HWND tree, TreeState* s, HTREEITEM item) {
    std::vector<HTREEITEM> rows = VisibleItems(tree, s);
    auto it = std::find(rows.begin(), rows.end(), item);
    if (it == rows.end()) return false;
    int row = (int)(it - rows.begin());
    RECT client;
    GetClientRect(tree, &client);
    // For example, client height 80 and itemHeight 16 show 5 rows; with firstVisible 0, row 12
    // makes first 12 - 5 + 1 = 8, putting it at the bottom.
    int shown = std::max(1, (int)client.bottom / s->itemHeight);
    int first = s->firstVisible;
    if (row < first) first = row;
    if (row >= first + shown) first = row - shown + 1;
    if (first != s->firstVisible) {
        s->firstVisible = first;
        Changed(tree);
    }
    return true;
}

// A press and release of a mouse button at a point of the tree's client area.
void ClickAt(HWND tree, POINT p, BOOL right) {
    POINT screen = p;
    ClientToScreen(tree, &screen);
    SetCursorPos(screen.x, screen.y);
    // The cursor that SetCursorPos moved is recorded as the message position for the messages sent
    // next.
    ZdWin().messagePos = ZdWin().cursor;
    UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    SendMessage(tree, down, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(p.x, p.y));
    // The release is skipped if handling the press destroyed the tree.
    if (IsWindow(tree)) SendMessage(tree, up, 0, MAKELPARAM(p.x, p.y));
}

// A click on the middle of an item's label.
BOOL UserClick(HWND tree, HTREEITEM item, BOOL right) {
    TreeState* s = StateOf(tree);
    if (!s || !Find(tree, item)) return ZdUserFailed("the tree has no such item");
    RECT r;
    if (!ScrollTo(tree, s, item) || !ItemRect(tree, s, item, true, r))
        return ZdUserFailed("the tree item is hidden in a collapsed branch");
    // The label's centre; for example, left 60, top 32, width 24 and height 16 give (72, 40).
    ClickAt(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, right);
    return TRUE;
}

} // namespace

// Creates the state on WM_NCCREATE; before that, or if creating it failed, every message goes to
// DefWindowProc. The items of a destroyed tree are deleted on WM_DESTROY with their TVN_DELETEITEM
// notifications.
LRESULT CALLBACK ZdTreeViewProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeState* s = StateOf(tree);
    if (message == WM_NCCREATE) {
        ZdNewControlState<TreeState>(tree, &kTag);
        return DefWindowProc(tree, message, wParam, lParam);
    }
    if (!s) return DefWindowProc(tree, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        DeleteAll(tree);
        return 0;
    case TVM_INSERTITEM:
        return (LRESULT)Insert(tree, s, (const TVINSERTSTRUCT*)lParam);
    case TVM_DELETEITEM: {
        HTREEITEM item = (HTREEITEM)lParam;
        // A null handle or TVI_ROOT deletes every item, and then always succeeds.
        if (!item || item == TVI_ROOT) {
            DeleteAll(tree);
        } else {
            if (!Find(tree, item)) return FALSE;
            DeleteItem(tree, item);
        }
        Changed(tree);
        return TRUE;
    }
    case TVM_EXPAND:
        // Calls from the program are not announced, so TVN_ITEMEXPANDING cannot refuse them.
        return Expand(tree, (HTREEITEM)lParam, (UINT)wParam, false);
    case TVM_GETNEXTITEM:
        return (LRESULT)NextItem(tree, s, (UINT)wParam, (HTREEITEM)lParam);
    case TVM_SELECTITEM:
        switch (wParam) {
        case TVGN_CARET:
            return Select(tree, (HTREEITEM)lParam, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            // A null handle clears the drop highlight.
            if (lParam && !Find(tree, (HTREEITEM)lParam)) return FALSE;
            s->dropHilite = (HTREEITEM)lParam;
            Changed(tree);
            return TRUE;
        case TVGN_FIRSTVISIBLE: {
            int row = RowOf(tree, s, (HTREEITEM)lParam);
            if (row < 0) return FALSE;
            // RowOf is relative to firstVisible, so adding it gives the item's absolute index;
            // with firstVisible 5 and an item at index 9, row is 4 and firstVisible becomes 9.
            s->firstVisible += row;
            Changed(tree);
            return TRUE;
        }
        }
        return FALSE;
    case TVM_GETITEM: {
        TVITEM* item = (TVITEM*)lParam;
        TreeItem* i = item ? Find(tree, item->hItem) : nullptr;
        if (!i) return FALSE;
        if (item->mask & TVIF_TEXT) ZdCopyText(i->text, item->pszText, item->cchTextMax);
        if (item->mask & TVIF_IMAGE) item->iImage = i->image;
        if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = i->selectedImage;
        if (item->mask & TVIF_PARAM) item->lParam = i->lParam;
        // Only the bits asked for in stateMask are reported.
        if (item->mask & TVIF_STATE) item->state = i->state & item->stateMask;
        // Reports 1 or 0, not the stored hint's exact value.
        if (item->mask & TVIF_CHILDREN) item->cChildren = HasChildren(i) ? 1 : 0;
        return TRUE;
    }
    case TVM_SETITEM: {
        const TVITEM* item = (const TVITEM*)lParam;
        TreeItem* i = item ? Find(tree, item->hItem) : nullptr;
        if (!i) return FALSE;
        UINT selected = i->state & TVIS_SELECTED;
        ApplyItem(i, *item);
        // The selected bit is put back as it was, so TVM_SETITEM cannot select or deselect an item
        // outside Select.
        i->state = (i->state & ~TVIS_SELECTED) | selected;
        Changed(tree);
        return TRUE;
    }
    case TVM_GETCOUNT: {
        int n = 0;
        // Counts this tree's items, since the table holds the items of every tree.
        Items().ForEach([&](TreeItem* i) { n += i->tree == tree ? 1 : 0; });
        return n;
    }
    case TVM_GETINDENT:
        return s->indent;
    case TVM_SETINDENT:
        // An indent below 1 is stored as 1.
        s->indent = std::max(1, (int)wParam);
        Changed(tree);
        return 0;
    case TVM_GETITEMHEIGHT:
        return s->itemHeight;
    case TVM_GETIMAGELIST:
        // A nonzero wParam picks the state image list; the previous list is returned on set and is
        // not freed.
        return (LRESULT)(wParam ? s->stateImages : s->images);
    case TVM_SETIMAGELIST: {
        HIMAGELIST& slot = wParam ? s->stateImages : s->images;
        HIMAGELIST old = slot;
        slot = (HIMAGELIST)lParam;
        Changed(tree);
        return (LRESULT)old;
    }
    case TVM_GETVISIBLECOUNT: {
        RECT client;
        GetClientRect(tree, &client);
        // Counts whole rows only; a client height of 100 with itemHeight 16 gives 6.
        return client.bottom / s->itemHeight;
    }
    case TVM_GETITEMRECT: {
        RECT* r = (RECT*)lParam;
        if (!r) return FALSE;
        // On input the rectangle's first bytes hold the item's handle; it is then overwritten with
        // the result, and a nonzero wParam asks for the label only.
        HTREEITEM item = *(HTREEITEM*)r;
        return ItemRect(tree, s, item, wParam != 0, *r);
    }
    case TVM_HITTEST:
        return lParam ? (LRESULT)HitTest(tree, s, (TVHITTESTINFO*)lParam) : 0;
    case TVM_ENSUREVISIBLE:
        if (!Find(tree, (HTREEITEM)lParam)) return FALSE;
        EnsureVisible(tree, (HTREEITEM)lParam);
        Changed(tree);
        return TRUE;
    case TVM_SORTCHILDREN: {
        HTREEITEM parent = (HTREEITEM)lParam == TVI_ROOT ? nullptr : (HTREEITEM)lParam;
        std::vector<HTREEITEM>* siblings = SiblingsOf(tree, s, parent);
        if (!siblings) return FALSE;
        std::stable_sort(siblings->begin(), siblings->end(), [tree](HTREEITEM a, HTREEITEM b) {
            // The stable sort keeps items with equal text, ignoring case, in their present order.
            return strcasecmp(Find(tree, a)->text.c_str(), Find(tree, b)->text.c_str()) < 0;
        });
        Changed(tree);
        return TRUE;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        MouseDown(tree, false, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        MouseDown(tree, true, lParam);
        return 0;
    case WM_LBUTTONDBLCLK: {
        // A nonzero NM_DBLCLK reply stops the toggle; the item toggled is the selection, which the
        // preceding button press set.
        if (NotifySimple(tree, NM_DBLCLK) || !(s = StateOf(tree))) return 0;
        if (s->selection) Expand(tree, s->selection, TVE_TOGGLE, true);
        return 0;
    }
    case WM_SETFOCUS:
        NotifySimple(tree, NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifySimple(tree, NM_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        ZdNotifyChanged(tree, ZD_CHANGE_ENABLED);
        return 0;
    }
    return DefWindowProc(tree, message, wParam, lParam);
}

// Fails when the item cannot be reached, does not exist, lies in a collapsed branch or has no
// button; otherwise it scrolls the item into view and clicks the middle of the button zone.
BOOL ZdUserExpandTreeItem(HWND tree, HTREEITEM item) {
    if (!ZdUserCanReach(tree)) return FALSE;
    TreeState* s = StateOf(tree);
    TreeItem* i = s ? Find(tree, item) : nullptr;
    if (!i) return ZdUserFailed("the tree has no such item");
    RECT r;
    if (!ScrollTo(tree, s, item) || !ItemRect(tree, s, item, true, r))
        return ZdUserFailed("the tree item is hidden in a collapsed branch");
    // The button sits in the indent before the label; root items have one only with lines at
    // the root.
    POINT p{r.left - s->indent / 2, (r.top + r.bottom) / 2};
    // A root without TVS_LINESATROOT has its label at 3, so with indent 19 the point is 3 - 9 = -6
    // and there is no button to press.
    if (!(StyleOf(tree) & TVS_HASBUTTONS) || !HasChildren(i) || p.x < 0)
        return ZdUserFailed("the tree item \"%s\" has no button to open it", i->text.c_str());
    ClickAt(tree, p, FALSE);
    return TRUE;
}

// Only the seventh entry is filled, with UserClick.
const ZdControlActions kZdTreeViewActions = {nullptr, nullptr, nullptr,   nullptr,
                                             nullptr, nullptr, UserClick, nullptr};
