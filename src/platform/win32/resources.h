// A program's resources: dialog templates in dialog units, menus, bitmaps, icons and strings,
// kept as C++ tables in the program's own folder. Each program (and each test) registers its
// tables as a module; resource ids of different modules may clash.
#pragma once

#include <span>

#include "platform/win32/win_types.h"

// A control of a dialog template: class name, text, id, position and size in dialog units,
// styles, and for a picture the id of its bitmap or icon (the control's text is then that id,
// as MAKEINTRESOURCE). Every item is a child window.
struct ZdDialogItem {
    LPCSTR className;
    LPCSTR text;
    int id;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
    int image;
};

// A dialog template: the size is that of the client area, in dialog units of its font.
struct ZdDialogTemplate {
    int id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    LPCSTR caption;
    LPCSTR font;
    WORD pointSize;
    std::span<const ZdDialogItem> items;
};

// One line of a menu template. Level 0 lines are the entries of the bar (or of the single pop-up
// of a context menu); a line with MF_POPUP opens a submenu made of the deeper lines that follow.
struct ZdMenuLine {
    int level;
    UINT flags;
    UINT id;
    LPCSTR text;
};

struct ZdMenuTemplate {
    int id;
    std::span<const ZdMenuLine> lines;
};

// A bitmap or icon: 32-bit pixels (A8R8G8B8, alpha used by icons only), rows top to bottom.
// `name` lets a resource be found by a string name as well as by its id.
struct ZdImageResource {
    int id;
    LPCSTR name;
    int width;
    int height;
    const DWORD* pixels;
};

struct ZdStringResource {
    int id;
    LPCSTR text;
};

struct ZdResources {
    std::span<const ZdDialogTemplate> dialogs;
    std::span<const ZdMenuTemplate> menus;
    std::span<const ZdImageResource> bitmaps;
    std::span<const ZdImageResource> icons;
    std::span<const ZdStringResource> strings;
};

// Registers a program's (or a test's) resource tables and returns its instance handle. The first
// module registered is the running program's own, unless ZdSetProgramModule says otherwise.
HINSTANCE ZdRegisterModule(LPCSTR name, const ZdResources* resources);
void ZdSetProgramModule(HINSTANCE module);
HMODULE GetModuleHandle(LPCSTR name);

// Resource lookup by MAKEINTRESOURCE(id), "#id" or name; null when the module lacks it.
const ZdDialogTemplate* ZdFindDialogTemplate(HINSTANCE module, LPCSTR name);
const ZdMenuTemplate* ZdFindMenuTemplate(HINSTANCE module, LPCSTR name);
const ZdImageResource* ZdFindBitmapResource(HINSTANCE module, LPCSTR name);
const ZdImageResource* ZdFindIconResource(HINSTANCE module, LPCSTR name);
// The id a resource name stands for (MAKEINTRESOURCE or "#id"), else -1.
int ZdResourceId(LPCSTR name);

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size);
