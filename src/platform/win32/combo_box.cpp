// The combo box: simple, drop-down and drop-down list. CB_SETCURSEL and the other programmatic
// changes are silent; a user's pick sends the drop-down notifications and CBN_SELCHANGE.
// CB_GETCURSEL is -1 while nothing is selected.
#include <cstring>

#include "platform/win32/control_procedures.h"

namespace {

// The address of this tag keys the combo box state, separate from the button tag in its own file.
const char kTag = 0;

// selection is -1 or an index into items. limit caps typed text and defaults to 0x7FFFFFFE.
// editSelection packs the start in the low word and the end in the high word.
struct ComboState {
    std::vector<ZdListItem> items;
    int selection = -1;
    size_t limit = 0x7FFFFFFE;
    bool dropped = false;
    bool extendedUI = false;
    int itemHeight = 16;
    DWORD editSelection = 0;
};

ComboState* StateOf(HWND combo) {
    return ZdControlState<ComboState>(combo, &kTag);
}

// Simple, drop-down or drop-down list (a style of 0 counts as simple).
DWORD KindOf(HWND combo) {
    // The low two style bits give the kind.
    DWORD kind = (DWORD)GetWindowLong(combo, GWL_STYLE) & 3;
    return kind ? kind : (DWORD)CBS_SIMPLE;
}

bool Sorted(HWND combo) {
    return (GetWindowLong(combo, GWL_STYLE) & CBS_SORT) != 0;
}

std::string& TextOf(HWND combo) {
    return ZdFindWindow(combo)->text;
}

// Shows the selected entry's text (nothing without a selection).
void ShowSelection(HWND combo, ComboState* state) {
    // Changes only the shown text and raises the change notice; the parent receives no
    // notification.
    TextOf(combo) = state->selection >= 0 ? state->items[(size_t)state->selection].text : "";
    ZdNotifyChanged(combo, ZD_CHANGE_STATE | ZD_CHANGE_TEXT);
}

// Selects an entry silently; an index outside the list clears the selection (CB_ERR).
LRESULT SetSelection(HWND combo, ComboState* state, WPARAM index) {
    // The int cast makes a WPARAM of -1 negative, so CB_SETCURSEL with -1 clears the selection and
    // returns CB_ERR.
    if ((int)index < 0 || (size_t)index >= state->items.size()) {
        state->selection = -1;
        ShowSelection(combo, state);
        return CB_ERR;
    }
    state->selection = (int)index;
    ShowSelection(combo, state);
    return (LRESULT)index;
}

// A pick from the list: drop-down notifications around the change, then CBN_SELCHANGE.
BOOL UserSelect(HWND combo, int index) {
    ComboState* state = StateOf(combo);
    if (!state) return FALSE;
    if (index < 0 || (size_t)index >= state->items.size())
        return ZdUserFailed("combo box %d has no entry %d (it has %d)", GetDlgCtrlID(combo), index,
                            (int)state->items.size());
    // A drop-down kind sends CBN_DROPDOWN, makes the selection, then sends CBN_SELENDOK and
    // CBN_CLOSEUP; every kind ends with CBN_SELCHANGE.
    if (GetFocus() != combo) SetFocus(combo);
    bool dropDown = KindOf(combo) != CBS_SIMPLE;
    if (dropDown) {
        state->dropped = true;
        ZdNotifyParent(combo, CBN_DROPDOWN);
        // The parent may change the list or the window while it handles CBN_DROPDOWN, so the state
        // is looked up again and the index checked again. If the index no longer fits, the pick
        // ends there and still returns TRUE.
        if (!(state = StateOf(combo)) || (size_t)index >= state->items.size()) return TRUE;
    }
    SetSelection(combo, state, (WPARAM)index);
    if (dropDown) {
        ZdNotifyParent(combo, CBN_SELENDOK);
        // The state is looked up again after CBN_SELENDOK for the same reason.
        if ((state = StateOf(combo))) state->dropped = false;
        ZdNotifyParent(combo, CBN_CLOSEUP);
    }
    ZdNotifyParent(combo, CBN_SELCHANGE);
    return TRUE;
}

// Typing into the edit field of a simple or drop-down combo box.
BOOL UserType(HWND combo, LPCSTR text) {
    ComboState* state = StateOf(combo);
    if (!state) return FALSE;
    if (KindOf(combo) == CBS_DROPDOWNLIST)
        return ZdUserFailed("combo box %d is a drop-down list: nothing can be typed",
                            GetDlgCtrlID(combo));
    if (GetFocus() != combo) SetFocus(combo);
    std::string typed = text;
    // Text stops at the first line break and is then cut to the limit; "abc\ndef" with a limit of
    // 2 becomes "ab". The selection follows the entry ZdListFind matches exactly, or becomes -1.
    size_t cut = typed.find_first_of("\r\n");
    if (cut != std::string::npos) typed.resize(cut);
    if (typed.size() > state->limit) typed.resize(state->limit);
    TextOf(combo) = typed;
    state->selection = ZdListFind(state->items, -1, typed.c_str(), true);
    ZdNotifyChanged(combo, ZD_CHANGE_STATE | ZD_CHANGE_TEXT);
    // Both notices go out after the text and the selection are set.
    ZdNotifyParent(combo, CBN_EDITUPDATE);
    ZdNotifyParent(combo, CBN_EDITCHANGE);
    return TRUE;
}

} // namespace

LRESULT CALLBACK ZdComboBoxProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState* state = StateOf(combo);
    // Messages that come before WM_NCCREATE, or to a window with no state, go to the default
    // procedure, so every case below can use state.
    if (!state && message != WM_NCCREATE) return DefWindowProc(combo, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        ZdNewControlState<ComboState>(combo, &kTag);
        return DefWindowProc(combo, message, wParam, lParam);
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        // ZdListInsert returns where the item landed, or a negative value on failure; a sorted
        // list chooses its own place. A selection at or after that place moves up by one so it
        // keeps naming the same entry; for example, selection 2 with an insert at 1 becomes 3.
        int at = ZdListInsert(state->items, message == CB_ADDSTRING ? -1 : (int)wParam,
                              (LPCSTR)lParam, Sorted(combo));
        if (at < 0) return CB_ERR;
        if (state->selection >= at) state->selection++;
        ZdNotifyChanged(combo, ZD_CHANGE_STATE);
        return at;
    }
    case CB_DELETESTRING: {
        int at = (int)wParam;
        if (at < 0 || (size_t)at >= state->items.size()) return CB_ERR;
        state->items.erase(state->items.begin() + at);
        // Deleting the selected entry clears the selection. A drop-down list also clears its text,
        // since it can only show an entry, while an editable field keeps its text. The return
        // value is the number of entries left.
        if (state->selection == at) {
            state->selection = -1;
            if (KindOf(combo) == CBS_DROPDOWNLIST) TextOf(combo).clear();
        } else if (state->selection > at) {
            state->selection--;
        }
        ZdNotifyChanged(combo, ZD_CHANGE_STATE | ZD_CHANGE_TEXT);
        return (LRESULT)state->items.size();
    }
    case CB_RESETCONTENT:
        state->items.clear();
        state->selection = -1;
        TextOf(combo).clear();
        ZdNotifyChanged(combo, ZD_CHANGE_STATE | ZD_CHANGE_TEXT);
        return CB_OKAY;
    case CB_GETCOUNT:
        return (LRESULT)state->items.size();
    case CB_GETCURSEL:
        return state->selection;
    case CB_SETCURSEL:
        return SetSelection(combo, state, wParam);
    case CB_GETLBTEXT: {
        if ((int)wParam < 0 || wParam >= state->items.size() || !lParam) return CB_ERR;
        const std::string& text = state->items[wParam].text;
        // The text is copied with its terminator, so the caller's buffer must hold CB_GETLBTEXTLEN
        // + 1 chars; the terminator is not counted in the return value.
        memcpy((char*)lParam, text.c_str(), text.size() + 1);
        return (LRESULT)text.size();
    }
    case CB_GETLBTEXTLEN:
        if ((int)wParam < 0 || wParam >= state->items.size()) return CB_ERR;
        return (LRESULT)state->items[wParam].text.size();
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
        int at =
            ZdListFind(state->items, (int)wParam, (LPCSTR)lParam, message == CB_FINDSTRINGEXACT);
        return at < 0 ? CB_ERR : at;
    }
    case CB_SELECTSTRING: {
        // Uses the non-exact match and then selects the entry without notifying the parent,
        // returning its index.
        int at = ZdListFind(state->items, (int)wParam, (LPCSTR)lParam, false);
        if (at < 0) return CB_ERR;
        return SetSelection(combo, state, (WPARAM)at);
    }
    case CB_GETITEMDATA:
        if ((int)wParam < 0 || wParam >= state->items.size()) return CB_ERR;
        return state->items[wParam].data;
    case CB_SETITEMDATA:
        if ((int)wParam < 0 || wParam >= state->items.size()) return CB_ERR;
        state->items[wParam].data = lParam;
        return CB_OKAY;
    case CB_LIMITTEXT:
        // Zero restores the default limit. Text already in the field is not cut; the limit applies
        // to later typing.
        state->limit = wParam ? (size_t)wParam : 0x7FFFFFFE;
        return TRUE;
    case CB_SHOWDROPDOWN:
        // A simple combo box never reports itself dropped.
        state->dropped = wParam != 0 && KindOf(combo) != CBS_SIMPLE;
        ZdNotifyChanged(combo, ZD_CHANGE_STATE);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state->dropped;
    case CB_SETEXTENDEDUI:
        state->extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return state->extendedUI;
    case CB_SETITEMHEIGHT:
        state->itemHeight = (int)lParam;
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        return state->itemHeight;
    case CB_GETEDITSEL:
        // Each out pointer receives one half; for example, 0x00050002 gives start 2 and end 5.
        if (wParam) *(DWORD*)wParam = LOWORD(state->editSelection);
        if (lParam) *(DWORD*)lParam = HIWORD(state->editSelection);
        return state->editSelection;
    case CB_SETEDITSEL:
        if (KindOf(combo) == CBS_DROPDOWNLIST) return CB_ERR;
        // Stored packed, exactly as lParam gives it.
        state->editSelection = (DWORD)lParam;
        return TRUE;
    case CB_DIR:
        return CB_ERR;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam) GetWindowRect(combo, (RECT*)lParam);
        return TRUE;
    case WM_SETTEXT:
        // A drop-down list cannot hold free text, so the entry that matches exactly is selected,
        // and CB_ERR is returned when none matches. Other kinds replace the text and leave the
        // selection alone.
        if (KindOf(combo) == CBS_DROPDOWNLIST) {
            int at = ZdListFind(state->items, -1, lParam ? (LPCSTR)lParam : "", true);
            if (at < 0) return CB_ERR;
            SetSelection(combo, state, (WPARAM)at);
            return TRUE;
        }
        TextOf(combo) = lParam ? (LPCSTR)lParam : "";
        ZdNotifyChanged(combo, ZD_CHANGE_TEXT);
        return TRUE;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        ZdNotifyParent(combo, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // An open list is closed first, so CBN_CLOSEUP comes before CBN_KILLFOCUS.
        if (state->dropped) {
            state->dropped = false;
            ZdNotifyParent(combo, CBN_CLOSEUP);
        }
        ZdNotifyParent(combo, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(combo);
        return 0;
    case WM_ENABLE:
        ZdNotifyChanged(combo, ZD_CHANGE_ENABLED);
        return 0;
    }
    return DefWindowProc(combo, message, wParam, lParam);
}

// Combo boxes supply only the typing and selecting actions; every other slot is null.
const ZdControlActions kZdComboBoxActions = {nullptr, UserType, UserSelect, nullptr,
                                             nullptr, nullptr,  nullptr,    nullptr};
