// The button control: push buttons, check boxes, radio buttons and group boxes. Auto buttons
// change their state before BN_CLICKED; BM_SETCHECK changes it silently.
#include "platform/win32/control_procedures.h"

namespace {

// The address of this tag, not its value, is the key that ties each button window to its
// ButtonState.
const char kTag = 0;

// check holds BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE. pushed is the pressed look between
// press and release. image is the handle BM_SETIMAGE stored, given back unchanged by BM_GETIMAGE.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    HANDLE image = nullptr;
};

ButtonState* StateOf(HWND button) {
    return ZdControlState<ButtonState>(button, &kTag);
}

// The type bits of the window style choose the button kind.
DWORD TypeOf(HWND button) {
    return (DWORD)GetWindowLong(button, GWL_STYLE) & BS_TYPEMASK;
}

// True for the button types that keep a check state.
bool HasCheck(DWORD type) {
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return true;
    }
    return false;
}

bool IsRadio(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Sets the check state silently; a checked radio button becomes its group's Tab stop.
void SetCheck(HWND button, UINT check) {
    ButtonState* state = StateOf(button);
    DWORD type = TypeOf(button);
    if (!state || !HasCheck(type)) return;
    // Two-state buttons fold any non-zero check to BST_CHECKED. Three-state buttons turn any value
    // above BST_INDETERMINATE into BST_CHECKED, so 2 stays indeterminate and 7 becomes checked.
    if (type != BS_3STATE && type != BS_AUTO3STATE && check != BST_UNCHECKED) check = BST_CHECKED;
    if (check > BST_INDETERMINATE) check = BST_CHECKED;
    // An unchanged state returns early, so neither the style write nor the change notice happens.
    if (state->check == check) return;
    state->check = check;
    // A checked radio button is the one Tab reaches in its group.
    if (IsRadio(type)) {
        LONG style = GetWindowLong(button, GWL_STYLE);
        SetWindowLong(button, GWL_STYLE, check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
    ZdNotifyChanged(button, ZD_CHANGE_STATE);
}

// What a completed click does: the auto states first, then the notification.
void Clicked(HWND button) {
    ButtonState* state = StateOf(button);
    if (!state) return;
    switch (TypeOf(button)) {
    case BS_AUTOCHECKBOX:
        SetCheck(button, state->check ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Cycles unchecked, checked, indeterminate and back: from indeterminate, (2 + 1) % 3 = 0.
        SetCheck(button, (state->check + 1) % 3);
        break;
    // The clicked radio button is checked first. Each other auto radio button in its group that
    // has state is then unchecked through BM_SETCHECK, which sends no notification, so only the
    // clicked button notifies the parent.
    case BS_AUTORADIOBUTTON:
        SetCheck(button, BST_CHECKED);
        for (HWND sibling : ZdGroupOf(button)) {
            if (sibling != button && TypeOf(sibling) == BS_AUTORADIOBUTTON && StateOf(sibling))
                SendMessage(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        break;
    }
    // Sent after the auto state has changed, so a parent that reads the check here sees the new
    // value.
    ZdNotifyParent(button, BN_CLICKED);
}

// What the dialog manager may do with keys while this button has the focus.
LRESULT DialogCode(HWND button) {
    switch (TypeOf(button)) {
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    }
    return DLGC_BUTTON;
}

// A click as the mouse makes it: press and release in the middle of the button.
BOOL UserClick(HWND button) {
    // Group boxes cannot be clicked. Other buttons are pressed at the centre of the client area;
    // for example, a 75 by 23 button is pressed at (37, 11). The cursor and the recorded message
    // position are moved there first.
    if (TypeOf(button) == BS_GROUPBOX) return ZdUserFailed("a group box cannot be clicked");
    RECT r;
    GetClientRect(button, &r);
    POINT p{r.right / 2, r.bottom / 2};
    POINT screen = p;
    ClientToScreen(button, &screen);
    SetCursorPos(screen.x, screen.y);
    ZdWin().messagePos = ZdWin().cursor;
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    // The release is sent only if the window still exists after the press.
    if (IsWindow(button)) SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    return TRUE;
}

} // namespace

LRESULT CALLBACK ZdButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The state is made before default creation, so later messages find it. Handlers that find no
    // state do nothing.
    case WM_NCCREATE:
        ZdNewControlState<ButtonState>(button, &kTag);
        return DefWindowProc(button, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DialogCode(button);
    case BM_GETCHECK: {
        ButtonState* state = StateOf(button);
        // A button kind without a check state always reports unchecked.
        return state && HasCheck(TypeOf(button)) ? state->check : BST_UNCHECKED;
    }
    case BM_SETCHECK:
        SetCheck(button, (UINT)wParam);
        return 0;
    case BM_GETSTATE: {
        ButtonState* state = StateOf(button);
        if (!state) return 0;
        // Combines the check bits with the BST_PUSHED and BST_FOCUS flags.
        return (HasCheck(TypeOf(button)) ? state->check : 0) | (state->pushed ? BST_PUSHED : 0) |
               (state->focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        if (ButtonState* state = StateOf(button)) {
            state->pushed = wParam != 0;
            ZdNotifyChanged(button, ZD_CHANGE_STATE);
        }
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLong(button, GWL_STYLE);
        // Only the type bits are replaced; the other style bits stay as they were.
        SetWindowLong(button, GWL_STYLE, (style & ~BS_TYPEMASK) | ((LONG)wParam & BS_TYPEMASK));
        return 0;
    }
    case BM_CLICK:
        // A disabled button or a group box ignores BM_CLICK. Any other button takes the same path
        // as a completed mouse click.
        if (IsWindowEnabled(button) && TypeOf(button) != BS_GROUPBOX) Clicked(button);
        return 0;
    case BM_SETIMAGE:
        if (ButtonState* state = StateOf(button)) {
            HANDLE old = state->image;
            state->image = (HANDLE)lParam;
            ZdNotifyChanged(button, ZD_CHANGE_STATE);
            // Gives back the previous handle.
            return (LRESULT)old;
        }
        return 0;
    case BM_GETIMAGE: {
        ButtonState* state = StateOf(button);
        return state ? (LRESULT)state->image : 0;
    }
    case WM_SETFOCUS:
        if (ButtonState* state = StateOf(button)) state->focused = true;
        if (GetWindowLong(button, GWL_STYLE) & BS_NOTIFY) ZdNotifyParent(button, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (ButtonState* state = StateOf(button)) {
            state->focused = false;
            // Losing the focus cancels a press, so a Space or mouse release that comes later does
            // not click.
            state->pushed = false;
        }
        if (GetWindowLong(button, GWL_STYLE) & BS_NOTIFY) ZdNotifyParent(button, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        // Group boxes ignore the mouse. The capture makes the release come back to this button
        // even when it happens outside it.
        if (TypeOf(button) == BS_GROUPBOX) return 0;
        SetFocus(button);
        if (ButtonState* state = StateOf(button)) state->pushed = true;
        SetCapture(button);
        return 0;
    case WM_LBUTTONUP: {
        ButtonState* state = StateOf(button);
        // A release without a matching press is ignored. The click counts only when the release is
        // inside the client rectangle; on a 75 by 23 button, a release at (80, 5) fails because x
        // >= r.right.
        if (!state || !state->pushed) return 0;
        state->pushed = false;
        if (GetCapture() == button) ReleaseCapture();
        RECT r;
        GetClientRect(button, &r);
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x >= 0 && y >= 0 && x < r.right && y < r.bottom) Clicked(button);
        return 0;
    }
    case WM_KEYDOWN:
        // Space down marks the button pushed; Space up completes the click only if it is still
        // pushed.
        if (wParam == VK_SPACE)
            if (ButtonState* state = StateOf(button)) state->pushed = true;
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            ButtonState* state = StateOf(button);
            if (state && state->pushed) {
                state->pushed = false;
                Clicked(button);
            }
        }
        return 0;
    case WM_ENABLE:
        ZdNotifyChanged(button, ZD_CHANGE_ENABLED);
        return 0;
    }
    return DefWindowProc(button, message, wParam, lParam);
}

// Buttons supply only the click action; every other slot is null.
const ZdControlActions kZdButtonActions = {UserClick, nullptr, nullptr, nullptr,
                                           nullptr,   nullptr, nullptr, nullptr};
