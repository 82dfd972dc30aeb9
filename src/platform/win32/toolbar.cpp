// The tool bar: buttons, check buttons, check groups and separators (a separator's bitmap index
// is its width), images from a bitmap strip, and tooltips asked of the parent through
// TTN_NEEDTEXT. A pressed button sends WM_COMMAND with its command id to the parent.
#include <algorithm>
#include <cstring>

#include "platform/win32/common_controls.h"
#include "platform/win32/control_procedures.h"
#include "platform/win32/gdi.h"

namespace {

// Only its address is used, as the tag for the tool bar's state.
const char kTag = 0;
// The width of a separator whose bitmap index is not positive.
const int kSeparatorWidth = 8;

// A strip of images added by TB_ADDBITMAP: images first .. first + count - 1 of the tool bar.
struct ImageStrip {
    HBITMAP bitmap;
    // The tool bar's image index of the strip's leftmost image. The images sit side by side, one
    // bitmap width apart.
    int first;
    int count;
    bool owned; // loaded from the resources, freed with the tool bar
};

// Buttons are kept in display order, separators included. imageCount counts every image
// TB_ADDBITMAP announced, whether its strip was kept or not. notify receives WM_COMMAND and the
// tooltip's notifications. structSize is the record size used to read and write button records.
struct ToolbarState {
    std::vector<TBBUTTON> buttons;
    std::vector<ImageStrip> strips;
    int imageCount = 0;
    int bitmapWidth = 16;
    int bitmapHeight = 15;
    int buttonWidth = 0; // 0: from the bitmap size
    int buttonHeight = 0;
    HWND notify = nullptr;
    HWND tooltip = nullptr;
    UINT structSize = sizeof(TBBUTTON);
};

ToolbarState* StateOf(HWND toolbar) {
    return ZdControlState<ToolbarState>(toolbar, &kTag);
}

int ButtonWidth(const ToolbarState* s) {
    // The default pads the bitmap by 7, so a 16 by 15 bitmap gives 23 by 22 buttons.
    return s->buttonWidth ? s->buttonWidth : s->bitmapWidth + 7;
}
int ButtonHeight(const ToolbarState* s) {
    return s->buttonHeight ? s->buttonHeight : s->bitmapHeight + 7;
}

// The index of the button with this command, or -1.
int IndexOf(const ToolbarState* s, int command) {
    // Separators are skipped, so their command ids never match.
    for (size_t i = 0; i < s->buttons.size(); ++i)
        if (!(s->buttons[i].fsStyle & TBSTYLE_SEP) && s->buttons[i].idCommand == command)
            return (int)i;
    return -1;
}

// Buttons and separators are laid out from left to right.
RECT ItemRect(const ToolbarState* s, size_t index) {
    // The widths of the visible items before index add up. With 23-pixel buttons, a button, a
    // separator of width 0 (taken as 8), a hidden button and a button put the fourth item at x =
    // 31. The item itself gets its width even when hidden, and index must be below the button
    // count.
    int x = 0;
    for (size_t i = 0; i < index && i < s->buttons.size(); ++i) {
        const TBBUTTON& b = s->buttons[i];
        if (b.fsState & TBSTATE_HIDDEN) continue;
        x += (b.fsStyle & TBSTYLE_SEP) ? (b.iBitmap > 0 ? b.iBitmap : kSeparatorWidth)
                                       : ButtonWidth(s);
    }
    const TBBUTTON& b = s->buttons[index];
    int width =
        (b.fsStyle & TBSTYLE_SEP) ? (b.iBitmap > 0 ? b.iBitmap : kSeparatorWidth) : ButtonWidth(s);
    return {x, 0, x + width, ButtonHeight(s)};
}

void Changed(HWND toolbar) {
    ZdNotifyChanged(toolbar, ZD_CHANGE_STATE);
}

// Copies button records of the caller's record size.
BOOL AddButtons(HWND toolbar, ToolbarState* s, size_t at, UINT count, const BYTE* data) {
    if (!data) return FALSE;
    // Records are read at a stride of at least 20 bytes, and at most a whole TBBUTTON of each is
    // copied.
    UINT size = std::max<UINT>(s->structSize, 20);
    // An insertion point past the end appends, and the records keep their order from there.
    at = std::min(at, s->buttons.size());
    for (UINT i = 0; i < count; ++i) {
        TBBUTTON b{};
        memcpy(&b, data + (size_t)i * size, std::min<size_t>(size, sizeof(TBBUTTON)));
        if (size < sizeof(TBBUTTON)) {
            // An older, smaller record: the data and string fields follow the 4 state bytes.
            b.dwData = 0;
            b.iString = 0;
        }
        s->buttons.insert(s->buttons.begin() + (long)(at + i), b);
    }
    // A count of zero adds nothing but still reports a change.
    Changed(toolbar);
    return TRUE;
}

// The press of a button: check buttons toggle, a check-group button checks itself and releases
// the others of its group, then WM_COMMAND goes to the parent.
BOOL Press(HWND toolbar, int command) {
    ToolbarState* s = StateOf(toolbar);
    if (!s) return FALSE;
    int index = IndexOf(s, command);
    if (index < 0) return ZdUserFailed("the tool bar has no button %d", command);
    TBBUTTON& b = s->buttons[(size_t)index];
    if (!(b.fsState & TBSTATE_ENABLED))
        return ZdUserFailed("tool-bar button %d is disabled", command);
    if (b.fsState & TBSTATE_HIDDEN) return ZdUserFailed("tool-bar button %d is hidden", command);
    if ((b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
        // The group is the unbroken run of neighbours around the pressed button that also have the
        // check-group style. With buttons 2 to 4 in a group, pressing 3 clears 2 and 4 and checks
        // 3; pressing an already checked one leaves it checked.
        size_t first = (size_t)index, last = (size_t)index;
        auto inGroup = [&](size_t i) {
            return (s->buttons[i].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
        };
        while (first > 0 && inGroup(first - 1)) --first;
        while (last + 1 < s->buttons.size() && inGroup(last + 1)) ++last;
        for (size_t i = first; i <= last; ++i) s->buttons[i].fsState &= ~TBSTATE_CHECKED;
        s->buttons[(size_t)index].fsState |= TBSTATE_CHECKED;
    } else if (b.fsStyle & TBSTYLE_CHECK) {
        b.fsState ^= TBSTATE_CHECKED;
    }
    // State changes are reported before WM_COMMAND, so the parent sees the new check state.
    Changed(toolbar);
    ZdWindow* w = ZdFindWindow(toolbar);
    if (w && s->notify)
        SendMessage(s->notify, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), (LPARAM)toolbar);
    return TRUE;
}

// Sets or clears a state bit of the button with this command.
BOOL SetStateBit(HWND toolbar, ToolbarState* s, WPARAM command, BYTE bit, bool on) {
    // An unknown command gives FALSE. A known one reports a change even when the bit already had
    // that value.
    int index = IndexOf(s, (int)command);
    if (index < 0) return FALSE;
    BYTE& state = s->buttons[(size_t)index].fsState;
    state = on ? (BYTE)(state | bit) : (BYTE)(state & ~bit);
    Changed(toolbar);
    return TRUE;
}

LRESULT GetStateBit(const ToolbarState* s, WPARAM command, BYTE bit) {
    int index = IndexOf(s, (int)command);
    // Gives -1 for an unknown command, else TRUE or FALSE.
    if (index < 0) return -1;
    return (s->buttons[(size_t)index].fsState & bit) ? TRUE : FALSE;
}

} // namespace

LRESULT CALLBACK ZdToolbarProc(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam) {
    ToolbarState* s = StateOf(toolbar);
    if (message == WM_NCCREATE) {
        ToolbarState* state = ZdNewControlState<ToolbarState>(toolbar, &kTag);
        // The creating parent is the first notify window; TB_SETPARENT can change it.
        state->notify = ((const CREATESTRUCT*)lParam)->hwndParent;
        return DefWindowProc(toolbar, message, wParam, lParam);
    }
    // Messages that arrive before the state exists get default handling.
    if (!s) return DefWindowProc(toolbar, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // The tooltip window exists only with TBSTYLE_TOOLTIPS, and the tool bar is its owner.
        if (GetWindowLong(toolbar, GWL_STYLE) & TBSTYLE_TOOLTIPS)
            s->tooltip = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, toolbar,
                                        nullptr, ((const CREATESTRUCT*)lParam)->hInstance, nullptr);
        return 0;
    case WM_DESTROY:
        if (IsWindow(s->tooltip)) DestroyWindow(s->tooltip);
        // Only strips loaded from resources are deleted; handles the caller gave stay the
        // caller's.
        for (const ImageStrip& strip : s->strips)
            if (strip.owned) DeleteObject(strip.bitmap);
        s->strips.clear();
        return 0;
    case TB_BUTTONSTRUCTSIZE:
        // Set this before adding buttons, since TB_ADDBUTTONS, TB_INSERTBUTTON and TB_GETBUTTON
        // all use it.
        s->structSize = (UINT)wParam;
        return 0;
    case TB_SETBITMAPSIZE:
        s->bitmapWidth = LOWORD(lParam);
        s->bitmapHeight = HIWORD(lParam);
        Changed(toolbar);
        return TRUE;
    case TB_SETBUTTONSIZE:
        s->buttonWidth = LOWORD(lParam);
        s->buttonHeight = HIWORD(lParam);
        Changed(toolbar);
        return TRUE;
    case TB_GETBUTTONSIZE:
        return MAKELONG(ButtonWidth(s), ButtonHeight(s));
    case TB_ADDBITMAP: {
        const TBADDBITMAP* add = (const TBADDBITMAP*)lParam;
        if (!add) return -1;
        HBITMAP bitmap =
            add->hInst ? LoadBitmap(add->hInst, MAKEINTRESOURCE(add->nID)) : (HBITMAP)add->nID;
        int first = s->imageCount;
        // A strip that is not among the resources leaves the buttons without images.
        if (bitmap && (add->hInst || ZdImageOf(bitmap)))
            s->strips.push_back({bitmap, first, (int)wParam, add->hInst != nullptr});
        // Indices advance even for a strip that was not kept, so later strips keep theirs. Adding
        // 5 and then 3 images returns 0 and then 5, and the second strip holds images 5 to 7.
        s->imageCount += (int)wParam;
        Changed(toolbar);
        return first;
    }
    case TB_GETBITMAP: {
        int index = IndexOf(s, (int)wParam);
        // Looked up by command, giving 0 for an unknown one.
        return index < 0 ? 0 : s->buttons[(size_t)index].iBitmap;
    }
    case TB_ADDBUTTONS:
        return AddButtons(toolbar, s, s->buttons.size(), (UINT)wParam, (const BYTE*)lParam);
    case TB_INSERTBUTTON:
        // A negative index appends.
        return AddButtons(toolbar, s, (int)wParam < 0 ? s->buttons.size() : (size_t)wParam, 1,
                          (const BYTE*)lParam);
    case TB_DELETEBUTTON:
        // Deletion is by index, not by command.
        if (wParam >= s->buttons.size()) return FALSE;
        s->buttons.erase(s->buttons.begin() + (long)wParam);
        Changed(toolbar);
        return TRUE;
    case TB_BUTTONCOUNT:
        return (LRESULT)s->buttons.size();
    case TB_GETBUTTON:
        if (wParam >= s->buttons.size() || !lParam) return FALSE;
        memcpy((void*)lParam, &s->buttons[wParam],
               std::min<size_t>(std::max<UINT>(s->structSize, 20), sizeof(TBBUTTON)));
        return TRUE;
    case TB_COMMANDTOINDEX:
        return IndexOf(s, (int)wParam);
    case TB_CHECKBUTTON:
        return SetStateBit(toolbar, s, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_ENABLEBUTTON:
        return SetStateBit(toolbar, s, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return SetStateBit(toolbar, s, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return SetStateBit(toolbar, s, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_INDETERMINATE:
        return SetStateBit(toolbar, s, wParam, TBSTATE_INDETERMINATE, LOWORD(lParam) != 0);
    case TB_ISBUTTONCHECKED:
        return GetStateBit(s, wParam, TBSTATE_CHECKED);
    case TB_ISBUTTONENABLED:
        return GetStateBit(s, wParam, TBSTATE_ENABLED);
    case TB_ISBUTTONPRESSED:
        return GetStateBit(s, wParam, TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN:
        return GetStateBit(s, wParam, TBSTATE_HIDDEN);
    case TB_GETSTATE: {
        int index = IndexOf(s, (int)wParam);
        return index < 0 ? -1 : s->buttons[(size_t)index].fsState;
    }
    case TB_SETSTATE: {
        int index = IndexOf(s, (int)wParam);
        if (index < 0) return FALSE;
        // Only the low byte of the low word is kept.
        s->buttons[(size_t)index].fsState = (BYTE)LOWORD(lParam);
        Changed(toolbar);
        return TRUE;
    }
    case TB_GETITEMRECT:
        // Takes an index, not a command.
        if (wParam >= s->buttons.size() || !lParam) return FALSE;
        *(RECT*)lParam = ItemRect(s, wParam);
        return TRUE;
    case TB_AUTOSIZE:
        Changed(toolbar);
        return 0;
    case TB_GETTOOLTIPS:
        return (LRESULT)s->tooltip;
    case TB_SETTOOLTIPS:
        s->tooltip = (HWND)wParam;
        return 0;
    case TB_SETPARENT: {
        HWND old = s->notify;
        s->notify = (HWND)wParam;
        return (LRESULT)old;
    }
    case WM_NOTIFY:
        // The tooltip's questions go on to the tool bar's parent.
        if (lParam && ((NMHDR*)lParam)->hwndFrom == s->tooltip && s->notify)
            return SendMessage(s->notify, WM_NOTIFY, wParam, lParam);
        return 0;
    }
    return DefWindowProc(toolbar, message, wParam, lParam);
}

// The tool bar's tooltip window: only a source for TTN_NEEDTEXT.
LRESULT CALLBACK ZdTooltipProc(HWND tooltip, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(tooltip, message, wParam, lParam);
}

// Finds the strip that holds the image and the image's cell within it. With a strip starting at
// image 5 and 16 by 15 bitmaps, image 7 covers x 32 to 48 and y 0 to 15. Gives false for a
// negative image or one in no kept strip.
bool ZdToolbarImage(HWND toolbar, int image, HBITMAP& strip, RECT& part) {
    ToolbarState* s = StateOf(toolbar);
    if (!s || image < 0) return false;
    for (const ImageStrip& k : s->strips) {
        if (image < k.first || image >= k.first + k.count) continue;
        int x = (image - k.first) * s->bitmapWidth;
        strip = k.bitmap;
        part = {x, 0, x + s->bitmapWidth, s->bitmapHeight};
        return true;
    }
    return false;
}

std::string ZdToolbarTooltip(HWND toolbar, int command) {
    ToolbarState* s = StateOf(toolbar);
    // Empty when there is no tooltip window or no button with this command.
    if (!s || !s->tooltip || IndexOf(s, command) < 0) return "";
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = s->tooltip;
    info.hdr.idFrom = (UINT_PTR)command;
    info.hdr.code = TTN_NEEDTEXT;
    info.lpszText = info.szText;
    // The question is sent to the tool bar itself, as if from its tooltip, so its WM_NOTIFY case
    // passes it on to the parent.
    SendMessage(toolbar, WM_NOTIFY, (WPARAM)command, (LPARAM)&info);
    if (!info.lpszText) return "";
    // The parent can answer in three ways: a string resource number with its instance, text
    // written into szText, or a pointer to text of its own.
    if (IS_INTRESOURCE(info.lpszText)) {
        char text[256];
        if (!info.hinst ||
            !LoadString(info.hinst, (UINT)(ULONG_PTR)info.lpszText, text, (int)sizeof(text)))
            return "";
        return text;
    }
    if (info.lpszText == info.szText) {
        // The last byte is forced to zero in case the parent filled the whole buffer.
        info.szText[sizeof(info.szText) - 1] = 0;
        return info.szText;
    }
    return info.lpszText;
}

HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int bitmaps, HINSTANCE bitmapInstance,
                     UINT_PTR bitmapId, LPCTBBUTTON buttons, int buttonCount, int buttonWidth,
                     int buttonHeight, int bitmapWidth, int bitmapHeight, UINT structSize) {
    // The instance serves both as the window's instance and as the source of the bitmap; the 100
    // by 30 size is only a start.
    HWND toolbar = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, style, 0, 0, 100, 30, parent,
                                  (HMENU)(UINT_PTR)id, bitmapInstance, nullptr);
    if (!toolbar) return nullptr;
    // The record size goes first so the buttons added below are read with it.
    SendMessage(toolbar, TB_BUTTONSTRUCTSIZE, structSize, 0);
    // When only one bitmap dimension is given, the other takes its default of 16 or 15.
    if (bitmapWidth || bitmapHeight)
        SendMessage(toolbar, TB_SETBITMAPSIZE, 0,
                    MAKELONG(bitmapWidth ? bitmapWidth : 16, bitmapHeight ? bitmapHeight : 15));
    if (buttonWidth || buttonHeight)
        SendMessage(toolbar, TB_SETBUTTONSIZE, 0, MAKELONG(buttonWidth, buttonHeight));
    if (bitmaps > 0) {
        TBADDBITMAP add{bitmapInstance, bitmapId};
        SendMessage(toolbar, TB_ADDBITMAP, (WPARAM)bitmaps, (LPARAM)&add);
    }
    if (buttons && buttonCount > 0)
        SendMessage(toolbar, TB_ADDBUTTONS, (WPARAM)buttonCount, (LPARAM)buttons);
    return toolbar;
}

// Only the sixth slot is filled, with Press.
const ZdControlActions kZdToolbarActions = {nullptr, nullptr, nullptr, nullptr,
                                            nullptr, Press,   nullptr, nullptr};
