// Menus: records behind HMENU handles, built from a program's menu templates or by calls; check
// and grey states; pop-up menus answered by the backend, the choice posted as WM_COMMAND.
#include "platform/win32/menus.h"
#include "platform/win32/process.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_records.h"

namespace {

struct MenuItem {
    // Holds only the bits that MakeItem keeps.
    UINT flags;
    // (UINT)-1 for submenu items, which is also what GetMenuItemID returns for them.
    UINT id;
    HMENU submenu;
    std::string text;
};

struct Menu {
    bool popup;
    std::vector<MenuItem> items;
    HWND window = nullptr;      // the window whose menu bar this is
    HMENU parentMenu = nullptr; // the menu that opens this one
};

ZdHandleTable<Menu>& Menus() {
    // Built on first use and kept for the whole process, so a handle stays valid until DestroyMenu
    // removes it.
    static ZdHandleTable<Menu> table{ZD_HANDLE_MENU};
    return table;
}

Menu* Find(HMENU menu) {
    return Menus().Find(menu);
}

// The window to tell about a change of this menu or of one it opens from.
void Changed(HMENU menu) {
    // Climbs parentMenu links to the first menu attached to a window. The cap of 16 steps ends the
    // walk if the links form a cycle. A tree attached to no window notifies no one.
    for (int depth = 0; depth < 16 && menu; ++depth) {
        Menu* m = Find(menu);
        if (!m) return;
        if (m->window) {
            ZdNotifyChanged(m->window, ZD_CHANGE_MENU);
            return;
        }
        menu = m->parentMenu;
    }
}

// A new, empty menu.
HMENU NewMenu(bool popup) {
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    return (HMENU)Menus().Add(std::move(m));
}

// Finds an item by position or, recursively through submenus, by command id.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr, int depth = 0) {
    Menu* m = Find(menu);
    if (!m || depth > 16) return nullptr;
    // Lookup by position looks only at this menu, never into its submenus.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = menu;
        return &m->items[item];
    }
    for (MenuItem& i : m->items) {
        // Lookup by command skips submenu items and separators. It searches depth first, the first
        // match wins, and owner receives the menu that holds the match.
        if (!(i.flags & MF_POPUP) && !(i.flags & MF_SEPARATOR) && i.id == item) {
            if (owner) *owner = menu;
            return &i;
        }
        if (i.submenu)
            if (MenuItem* found =
                    FindItem(i.submenu, item, flags & ~MF_BYPOSITION, owner, depth + 1))
                return found;
    }
    return nullptr;
}

// An item from AppendMenu-style flags.
MenuItem MakeItem(UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    MenuItem item;
    // All other flag bits, such as MF_BYPOSITION, are dropped and never stored.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP |
                          MF_MENUBARBREAK | MF_MENUBREAK | MF_DEFAULT | MF_RIGHTJUSTIFY);
    item.submenu = (flags & MF_POPUP) ? (HMENU)idOrSubmenu : nullptr;
    item.id = (flags & MF_POPUP) ? (UINT)-1 : (UINT)idOrSubmenu;
    // Separators, bitmaps and owner-drawn items keep empty text.
    if (text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))) item.text = text;
    return item;
}

// Inserts an item; a submenu learns which menu opens it.
bool Insert(HMENU menu, size_t position, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    Menu* m = Find(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    // A submenu must be a live menu handle, or nothing is inserted.
    if ((flags & MF_POPUP) && !Find((HMENU)idOrSubmenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    // Positions past the end append; callers pass (size_t)-1 to append.
    if (position > m->items.size()) position = m->items.size();
    m->items.insert(m->items.begin() + (long)position, MakeItem(flags, idOrSubmenu, text));
    if (flags & MF_POPUP) Find((HMENU)idOrSubmenu)->parentMenu = menu;
    Changed(menu);
    return true;
}

// Fills a menu from template lines of one level and, recursively, the submenus below.
void BuildFromTemplate(HMENU menu, std::span<const ZdMenuLine> lines, size_t& i, int level) {
    // i is shared with the caller, so lines a nested call consumes are not read again. The loop
    // returns as soon as a line is shallower than level.
    while (i < lines.size() && lines[i].level >= level) {
        const ZdMenuLine& line = lines[i];
        if (line.level > level) {
            // A line deeper than its place allows belongs to no submenu; it is skipped.
            ++i;
            continue;
        }
        ++i;
        if (line.flags & MF_POPUP) {
            HMENU sub = NewMenu(true);
            // The submenu is filled before it is inserted. For example, level-0 "File" (popup),
            // level-1 "Open", level-1 "Exit", level-0 "Help" gives File a submenu with Open and
            // Exit; the nested call stops at Help and returns.
            BuildFromTemplate(sub, lines, i, level + 1);
            Insert(menu, (size_t)-1, line.flags, (UINT_PTR)sub, line.text);
        } else {
            Insert(menu, (size_t)-1, line.flags, line.id, line.text);
        }
    }
}

// True when a menu (or one it opens) holds an enabled command with this id.
bool HasEnabledCommand(HMENU menu, UINT id) {
    MenuItem* item = FindItem(menu, id, MF_BYCOMMAND);
    // A command found in any submenu counts; a greyed or disabled item does not.
    return item && !(item->flags & (MF_GRAYED | MF_DISABLED));
}

} // namespace

HMENU CreateMenu() {
    return NewMenu(false);
}

HMENU CreatePopupMenu() {
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu) {
    Menu* m = Find(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // The submenu handles are collected first so they can be destroyed after this menu has been
    // removed.
    std::vector<HMENU> subs;
    for (MenuItem& i : m->items)
        if (i.submenu) subs.push_back(i.submenu);
    // The window is detached only if its current menu is this one.
    if (ZdWindow* w = ZdFindWindow(m->window); w && w->menu == menu) {
        w->menu = nullptr;
        ZdNotifyChanged(m->window, ZD_CHANGE_MENU);
    }
    Menus().Remove(menu);
    // Each submenu is destroyed in turn, and their own submenus with them, so the whole tree below
    // goes.
    for (HMENU sub : subs) DestroyMenu(sub);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return Find(menu) ? TRUE : FALSE;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    const ZdMenuTemplate* t = ZdFindMenuTemplate(instance, name);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HMENU menu = NewMenu(false);
    size_t i = 0;
    // The template is read from level 0 into a menu-bar menu, that is, not a pop-up.
    BuildFromTemplate(menu, t->lines, i, 0);
    return menu;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    return Insert(menu, (size_t)-1, flags, idOrSubmenu, text) ? TRUE : FALSE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    Menu* m = Find(menu);
    if (!m) return FALSE;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        // A position of (UINT)-1 keeps the append position.
        if (position != (UINT)-1) at = position;
    } else {
        // By command, only the top-level items are searched, and the last item with the id wins.
        // With no match the item is appended.
        for (size_t i = 0; i < m->items.size(); ++i)
            if (m->items[i].id == position) at = i;
    }
    return Insert(menu, at, flags & ~MF_BYPOSITION, idOrSubmenu, text) ? TRUE : FALSE;
}

namespace {
// Takes an item out; DeleteMenu also destroys its submenu.
BOOL RemoveItem(HMENU menu, UINT position, UINT flags, bool destroy) {
    HMENU owner = nullptr;
    MenuItem* item = FindItem(menu, position, flags, &owner);
    Menu* m = Find(owner);
    if (!item || !m) return FALSE;
    HMENU sub = item->submenu;
    // FindItem returned a pointer into the owner's items, so subtracting data() gives its index
    // there.
    m->items.erase(m->items.begin() + (item - m->items.data()));
    if (sub) {
        // DeleteMenu destroys the submenu. RemoveMenu keeps it alive but clears its parent link,
        // so its later changes stop climbing into this menu.
        if (destroy)
            DestroyMenu(sub);
        else if (Menu* s = Find(sub))
            s->parentMenu = nullptr;
    }
    Changed(owner);
    return TRUE;
}
} // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return RemoveItem(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return RemoveItem(menu, position, flags, false);
}

HMENU GetMenu(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    // A child window has no menu bar.
    if (!w || (w->style & WS_CHILD)) return nullptr;
    return w->menu;
}

BOOL SetMenu(HWND window, HMENU menu) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w || (w->style & WS_CHILD) || (menu && !Find(menu))) return FALSE;
    // The old menu only loses its window link, so its later changes stop notifying this window; it
    // is not destroyed.
    if (Menu* old = Find(w->menu)) old->window = nullptr;
    w->menu = menu;
    if (Menu* m = Find(menu)) m->window = window;
    ZdNotifyChanged(window, ZD_CHANGE_MENU | ZD_CHANGE_GEOMETRY);
    return TRUE;
}

// Sets only the menu's link to the window; the window's own menu field is left as it is.
void ZdAttachMenu(HMENU menu, HWND window) {
    if (Menu* m = Find(menu)) m->window = window;
}

BOOL DrawMenuBar(HWND window) {
    if (!ZdFindWindow(window)) return FALSE;
    ZdNotifyChanged(window, ZD_CHANGE_MENU);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = Find(menu);
    if (!m || position < 0 || (size_t)position >= m->items.size()) return nullptr;
    return m->items[(size_t)position].submenu;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = Find(menu);
    return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = Find(menu);
    if (!m || position < 0 || (size_t)position >= m->items.size()) return (UINT)-1;
    return m->items[(size_t)position].id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* i = FindItem(menu, item, flags);
    if (!i) return (UINT)-1;
    if (i->submenu) {
        Menu* sub = Find(i->submenu);
        UINT count = sub ? (UINT)sub->items.size() : 0;
        // For a submenu item, the item count goes into bits 8 and up, over the low byte of the
        // flags, with MF_POPUP added. For example, a 3-item submenu with no other flags gives (3
        // << 8) | MF_POPUP.
        return (count << 8) | (i->flags & 0xFF) | MF_POPUP;
    }
    return i->flags;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    MenuItem* i = FindItem(menu, item, flags);
    if (!i) return 0;
    // With no buffer, or a size of 0 or less, only the text length is returned.
    if (!buffer || size <= 0) return (int)i->text.size();
    return ZdCopyText(i->text, buffer, size);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    HMENU owner = nullptr;
    // check also carries MF_BYPOSITION for the lookup. The call returns the previous MF_CHECKED
    // bit and notifies only when the bit actually changes.
    MenuItem* i = FindItem(menu, item, check, &owner);
    if (!i) return (DWORD)-1;
    DWORD previous = i->flags & MF_CHECKED;
    if (check & MF_CHECKED)
        i->flags |= MF_CHECKED;
    else
        i->flags &= ~MF_CHECKED;
    if (previous != (i->flags & MF_CHECKED)) Changed(owner);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    HMENU owner = nullptr;
    MenuItem* i = FindItem(menu, item, enable, &owner);
    if (!i) return -1;
    UINT previous = i->flags & (MF_GRAYED | MF_DISABLED);
    // Only the grey and disabled bits are replaced, and the call returns their previous value.
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    if (previous != (i->flags & (MF_GRAYED | MF_DISABLED))) Changed(owner);
    return (BOOL)previous;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    bool any = false;
    for (UINT id = first; id <= last; ++id) {
        if (!FindItem(menu, id, flags)) continue;
        any = true;
        // Each id in the range that exists is set: check becomes checked and every other id
        // unchecked.
        CheckMenuItem(menu, id,
                      (flags & MF_BYPOSITION) | (id == check ? MF_CHECKED : MF_UNCHECKED));
        if (id == last) break;
    }
    return any ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!Find(menu) || !ZdFindWindow(owner)) return FALSE;
    ZdCallScope scope;
    bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
        // Position 0, not a system menu; the owner can update item states here, before the backend
        // makes its pick.
        SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)menu, MAKELPARAM(0, FALSE));
    }
    UINT chosen = 0;
    const ZdWindowBackend* backend = ZdGetWindowBackend();
    // Find runs again because the owner's handlers may have destroyed the menu.
    if (backend && backend->trackPopupMenu && Find(menu))
        chosen = backend->trackPopupMenu({menu, flags, x, y, owner});
    // A choice that is not an enabled command in this menu tree is dropped, so a greyed item can
    // never be chosen.
    if (chosen && !HasEnabledCommand(menu, chosen)) chosen = 0;
    // The owner is checked again, since it may have been destroyed while the menu was open.
    if (notify && ZdFindWindow(owner)) SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    // With TPM_RETURNCMD the id is returned (0 for none) and no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD) return (BOOL)chosen;
    // Otherwise the choice arrives later as a posted WM_COMMAND, and TRUE is returned even when
    // nothing was chosen.
    if (chosen && ZdFindWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}
