// Painting protocol, system colours, stock objects and image handles. Nothing is drawn here:
// the programs draw through the 3D device and the backends draw the controls.
#include <map>

#include "platform/win32/gdi.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/window_backend.h"
#include "platform/win32/window_records.h"

namespace {

// The kind decides which calls accept a record: GetObject takes only bitmaps and ZdBrushColour
// only brushes.
enum ImageKind { IMAGE_KIND_BITMAP, IMAGE_KIND_ICON, IMAGE_KIND_CURSOR, IMAGE_KIND_BRUSH };

// resource is null for brushes from CreateSolidBrush, and colour is used only by them. shared
// marks icons and cursors from SharedIcon, which DeleteObject refuses to remove.
struct ImageRecord {
    ImageKind kind;
    const ZdImageResource* resource;
    COLORREF colour;
    bool shared;
};

// Each char array gives standard objects fixed addresses: a handle is the address of one byte, and
// its offset is the index. GetSysColorBrush(5) returns &sysBrushes[5], which ZdBrushColour maps
// back to kSysColors[5]. dc is the one device context handed out by BeginPaint and GetDC.
struct GdiState {
    ZdHandleTable<ImageRecord> images{ZD_HANDLE_IMAGE};
    std::map<const ZdImageResource*, HANDLE> sharedIcons;
    char stock[32] = {};
    char sysBrushes[32] = {};
    char standardIcons[8] = {};
    char standardCursors[160] = {};
    char dc = 0;
};

// The drawing side's state: image handles and the fixed addresses of standard objects.
GdiState& Gdi() {
    // A function-local static, built on first use.
    static GdiState state;
    return state;
}

// The classic colour scheme.
constexpr COLORREF kSysColors[] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(223, 223, 223), RGB(0, 0, 0),
    RGB(255, 255, 225),
};
// GetSysColor and GetSysColorBrush reject any index at or past this count.
constexpr int kSysColorCount = (int)(sizeof(kSysColors) / sizeof(kSysColors[0]));

// True when a handle points into one of the tables of standard objects.
bool IsStandard(const void* handle, const char* table, size_t size) {
    // A plain address range test; any handle outside the array, including null, gives false.
    const char* p = static_cast<const char*>(handle);
    return p >= table && p < table + size;
}

// A new handle for a bitmap, icon, cursor or brush.
HANDLE AddImage(ImageKind kind, const ZdImageResource* resource, bool shared) {
    // colour starts at 0 and is set by CreateSolidBrush afterwards.
    auto record = std::make_unique<ImageRecord>();
    record->kind = kind;
    record->resource = resource;
    record->colour = 0;
    record->shared = shared;
    return (HANDLE)Gdi().images.Add(std::move(record));
}

// Icons and cursors load once per resource, as the platform shares them.
HANDLE SharedIcon(ImageKind kind, const ZdImageResource* resource) {
    // A cached handle is reused only while the table still finds it; otherwise a new shared record
    // replaces the map entry.
    GdiState& g = Gdi();
    auto it = g.sharedIcons.find(resource);
    if (it != g.sharedIcons.end() && g.images.Find(it->second)) return it->second;
    HANDLE h = AddImage(kind, resource, true);
    g.sharedIcons[resource] = h;
    return h;
}

} // namespace

// Every paint gets the same dc and the whole client area as its rectangle. The pending-paint flag
// is cleared here, not in EndPaint.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w || !paint) return nullptr;
    *paint = {};
    paint->hdc = (HDC)&Gdi().dc;
    paint->fErase = FALSE;
    GetClientRect(window, &paint->rcPaint);
    w->needsPaint = false;
    return paint->hdc;
}

// Only checks that the window still exists.
BOOL EndPaint(HWND window, const PAINTSTRUCT*) {
    return ZdFindWindow(window) ? TRUE : FALSE;
}

// A null window marks every top-level window (one without WS_CHILD) without notifying. A given
// window is marked and ZdNotifyChanged is sent. The rectangle and the erase flag are ignored.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    if (!window) {
        ZdWin().windows.ForEach([](ZdWindow* w) {
            if (!(w->style & WS_CHILD)) w->needsPaint = true;
        });
        return TRUE;
    }
    ZdWindow* w = ZdFindWindow(window);
    if (!w) return FALSE;
    w->needsPaint = true;
    ZdNotifyChanged(window, ZD_CHANGE_PAINT);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w) return FALSE;
    w->needsPaint = false;
    return TRUE;
}

// Every window gets the same dc, so ReleaseDC has nothing to free.
HDC GetDC(HWND) {
    return (HDC)&Gdi().dc;
}

int ReleaseDC(HWND, HDC) {
    return 1;
}

DWORD GetSysColor(int index) {
    // An index out of range gives 0.
    if (index < 0 || index >= kSysColorCount) return 0;
    return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= kSysColorCount) return nullptr;
    return (HBRUSH)&Gdi().sysBrushes[index];
}

HGDIOBJ GetStockObject(int index) {
    // The handle's offset in stock is the index, which ZdBrushColour reads back.
    if (index < 0 || index > DEFAULT_GUI_FONT || index == 9) return nullptr;
    return &Gdi().stock[index];
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    HANDLE h = AddImage(IMAGE_KIND_BRUSH, nullptr, false);
    Gdi().images.Find(h)->colour = colour;
    return (HBRUSH)h;
}

// Standard objects are never freed and still report success. Shared icons and cursors, and handles
// the table does not know, give FALSE.
BOOL DeleteObject(HGDIOBJ object) {
    GdiState& g = Gdi();
    if (IsStandard(object, g.stock, sizeof(g.stock)) ||
        IsStandard(object, g.sysBrushes, sizeof(g.sysBrushes)))
        return TRUE;
    ImageRecord* r = g.images.Find(object);
    if (!r || r->shared) return FALSE;
    g.images.Remove(object);
    return TRUE;
}

// Accepts four forms. A small integer n from 1 to kSysColorCount means system colour n - 1, so 6
// gives kSysColors[5], white. An address in sysBrushes is a system colour. The first five stock
// slots give a grey scale from white to black. Otherwise the brush must be a CreateSolidBrush
// record. colour may be null, to test the brush only.
BOOL ZdBrushColour(HBRUSH brush, COLORREF* colour) {
    GdiState& g = Gdi();
    const INT_PTR value = (INT_PTR)brush;
    COLORREF found;
    if (value > 0 && value <= kSysColorCount) {
        found = kSysColors[value - 1];
    } else if (IsStandard(brush, g.sysBrushes, sizeof(g.sysBrushes))) {
        const int index = (int)((const char*)brush - g.sysBrushes);
        // sysBrushes has 32 slots, more than there are colours.
        if (index >= kSysColorCount) return FALSE;
        found = kSysColors[index];
    } else if (IsStandard(brush, g.stock, sizeof(g.stock))) {
        constexpr COLORREF kStockBrushes[] = {RGB(255, 255, 255), RGB(192, 192, 192),
                                              RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
        const size_t index = (size_t)((const char*)brush - g.stock);
        if (index >= sizeof(kStockBrushes) / sizeof(kStockBrushes[0])) return FALSE;
        found = kStockBrushes[index];
    } else {
        const ImageRecord* r = g.images.Find(brush);
        if (!r || r->kind != IMAGE_KIND_BRUSH) return FALSE;
        found = r->colour;
    }
    if (colour) *colour = found;
    return TRUE;
}

// Only bitmap records with a resource are described; a null out asks for the size. Pixels are 32
// bits, so width 10 gives bmWidthBytes 40, and bmBits points at the resource's own pixels.
int GetObject(HGDIOBJ object, int size, LPVOID out) {
    ImageRecord* r = Gdi().images.Find(object);
    if (!r || r->kind != IMAGE_KIND_BITMAP || !r->resource) return 0;
    if (!out) return (int)sizeof(BITMAP);
    if (size < (int)sizeof(BITMAP)) return 0;
    BITMAP* bm = (BITMAP*)out;
    bm->bmType = 0;
    bm->bmWidth = r->resource->width;
    bm->bmHeight = r->resource->height;
    bm->bmWidthBytes = r->resource->width * 4;
    bm->bmPlanes = 1;
    bm->bmBitsPixel = 32;
    bm->bmBits = (LPVOID)r->resource->pixels;
    return (int)sizeof(BITMAP);
}

// With no instance, ids 32512 to 32517 map to standardIcons[0] to [5], and any other id gives
// null; an instance's icon is shared per resource.
HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (!instance) {
        int id = ZdResourceId(name);
        if (id < 32512 || id > 32517) return nullptr;
        return (HICON)&Gdi().standardIcons[id - 32512];
    }
    const ZdImageResource* icon = ZdFindIconResource(instance, name);
    return icon ? (HICON)SharedIcon(IMAGE_KIND_ICON, icon) : nullptr;
}

// With no instance, ids from 32512 map to the 160 slots of standardCursors; the offset is read
// back by SetCursor.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (!instance) {
        int id = ZdResourceId(name);
        if (id < 32512 || id > 32512 + 159) return nullptr;
        return (HCURSOR)&Gdi().standardCursors[id - 32512];
    }
    const ZdImageResource* cursor = ZdFindIconResource(instance, name);
    return cursor ? (HCURSOR)SharedIcon(IMAGE_KIND_CURSOR, cursor) : nullptr;
}

// Each load makes a new unshared record, which DeleteObject can remove.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    const ZdImageResource* bitmap = ZdFindBitmapResource(instance, name);
    return bitmap ? (HBITMAP)AddImage(IMAGE_KIND_BITMAP, bitmap, false) : nullptr;
}

// Loading from a file always gives null, and the size arguments are ignored.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
    if (flags & LR_LOADFROMFILE) return nullptr;
    switch (type) {
    case IMAGE_BITMAP:
        return LoadBitmap(instance, name);
    case IMAGE_ICON:
        return LoadIcon(instance, name);
    case IMAGE_CURSOR:
        return LoadCursor(instance, name);
    }
    return nullptr;
}

// Gives TRUE for any known record and for standard icons, and removes nothing.
BOOL DestroyIcon(HICON icon) {
    ImageRecord* r = Gdi().images.Find(icon);
    if (!r)
        return IsStandard(icon, Gdi().standardIcons, sizeof(Gdi().standardIcons)) ? TRUE : FALSE;
    // Shared icons live as long as the program.
    return TRUE;
}

// Keeps the last cursor and returns the one before it. The backend gets a standard cursor's id
// (32512 plus its offset), or 0 for any other cursor.
HCURSOR SetCursor(HCURSOR cursor) {
    static HCURSOR current = nullptr;
    HCURSOR old = current;
    current = cursor;
    const char* table = Gdi().standardCursors;
    const int id = cursor && IsStandard(cursor, table, sizeof(Gdi().standardCursors))
                       ? 32512 + (int)((const char*)cursor - table)
                       : 0;
    if (const ZdWindowBackend* backend = ZdGetWindowBackend(); backend && backend->showCursor)
        backend->showCursor(id);
    return old;
}

// Null for an unknown handle and for a brush, which has no resource.
const ZdImageResource* ZdImageOf(HANDLE image) {
    ImageRecord* r = Gdi().images.Find(image);
    return r ? r->resource : nullptr;
}
