// The static control: text and pictures. A picture names a bitmap or icon of the program's
// resources; a missing one leaves the control empty.
#include "platform/win32/control_procedures.h"
#include "platform/win32/gdi.h"

namespace {

// Only its address is used, as the tag for this control's state.
const char kTag = 0;

// The picture the control shows. ownsImage is true only for a picture loaded from the creation
// name, and any STM_SETIMAGE clears it.
struct StaticState {
    HANDLE image = nullptr;
    bool ownsImage = false; // loaded from the template, freed with the control
};

StaticState* StateOf(HWND control) {
    return ZdControlState<StaticState>(control, &kTag);
}

DWORD TypeOf(HWND control) {
    return (DWORD)GetWindowLong(control, GWL_STYLE) & SS_TYPEMASK;
}

// Gives the caller the previous picture, except an owned bitmap, which is deleted and reported as
// null; an owned icon is returned as it is. The new picture stays the caller's.
HANDLE SetImage(HWND control, HANDLE image) {
    StaticState* state = StateOf(control);
    if (!state) return nullptr;
    HANDLE old = state->image;
    if (state->ownsImage && old && TypeOf(control) == SS_BITMAP) {
        DeleteObject(old);
        old = nullptr;
    }
    state->image = image;
    state->ownsImage = false;
    ZdNotifyChanged(control, ZD_CHANGE_STATE);
    return old;
}

BOOL UserClick(HWND control) {
    // Without SS_NOTIFY the click is still reported as handled.
    if (GetWindowLong(control, GWL_STYLE) & SS_NOTIFY) ZdNotifyParent(control, STN_CLICKED);
    return TRUE;
}

} // namespace

LRESULT CALLBACK ZdStaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        StaticState* state = ZdNewControlState<StaticState>(control, &kTag);
        const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
        DWORD type = (DWORD)cs->style & SS_TYPEMASK;
        if ((type == SS_BITMAP || type == SS_ICON) && cs->lpszName) {
            // The name loads a picture when it is a resource number or a non-empty string. An
            // empty name, or a load that fails, leaves the control without a picture.
            if (IS_INTRESOURCE(cs->lpszName) || cs->lpszName[0]) {
                state->image = type == SS_BITMAP ? (HANDLE)LoadBitmap(cs->hInstance, cs->lpszName)
                                                 : (HANDLE)LoadIcon(cs->hInstance, cs->lpszName);
                state->ownsImage = state->image != nullptr;
            }
            // A picture has no text of its own.
            ZdWindow* w = ZdFindWindow(control);
            if (w) w->text.clear();
            // Creation of a picture ends here without DefWindowProc.
            return TRUE;
        }
        return DefWindowProc(control, message, wParam, lParam);
    }
    case WM_NCDESTROY:
        // Only an owned bitmap is deleted here; icons are left alone.
        if (StaticState* state = StateOf(control);
            state && state->ownsImage && TypeOf(control) == SS_BITMAP)
            DeleteObject(state->image);
        return 0;
    case STM_SETIMAGE:
    case STM_SETICON:
        // STM_SETICON carries the icon in wParam, and STM_SETIMAGE carries the image in lParam.
        return (LRESULT)SetImage(control, message == STM_SETICON ? (HANDLE)wParam : (HANDLE)lParam);
    case STM_GETIMAGE:
    case STM_GETICON: {
        StaticState* state = StateOf(control);
        return state ? (LRESULT)state->image : 0;
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    // Releasing the left button counts as a click.
    case WM_LBUTTONUP:
        UserClick(control);
        return 0;
    case WM_ENABLE:
        ZdNotifyChanged(control, ZD_CHANGE_ENABLED);
        return 0;
    }
    return DefWindowProc(control, message, wParam, lParam);
}

// Only the first action slot is filled, with the click.
const ZdControlActions kZdStaticActions = {UserClick, nullptr, nullptr, nullptr,
                                           nullptr,   nullptr, nullptr, nullptr};
