// The list box, single or multiple selection. LB_SETCURSEL is silent; a user's pick sends
// LBN_SELCHANGE when the list box has LBS_NOTIFY.
#include <cstring>

#include "platform/win32/control_procedures.h"

namespace {

// Only the address of kTag is used, as the key passed with every state lookup for this control.
const char kTag = 0;

struct ListState {
    std::vector<ZdListItem> items;
    int selection = -1; // single selection; the caret in a multiple-selection list
    // Index of the first visible entry. LB_GETITEMRECT measures its offsets from here.
    int top = 0;
    // Pixels per entry, changed only by LB_SETITEMHEIGHT.
    int itemHeight = 16;
};

ListState* StateOf(HWND list) {
    return ZdControlState<ListState>(list, &kTag);
}

DWORD StyleOf(HWND list) {
    return (DWORD)GetWindowLong(list, GWL_STYLE);
}

bool Multiple(HWND list) {
    // Either style makes the list a multiple-selection list. That choice changes how LB_SETCURSEL,
    // LB_SETSEL, LB_SELECTSTRING and a user click behave.
    return (StyleOf(list) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

bool Valid(const ListState* state, WPARAM index) {
    // The int cast turns a wParam of (WPARAM)-1 into -1, which then fails the first test. Any
    // other index must also be below the entry count.
    return (int)index >= 0 && index < state->items.size();
}

void Changed(HWND list) {
    ZdNotifyChanged(list, ZD_CHANGE_STATE);
}

// A click on an entry: selects it (toggles it in a multiple-selection list), then LBN_SELCHANGE.
BOOL UserSelect(HWND list, int index) {
    ListState* state = StateOf(list);
    if (!state) return FALSE;
    // A list with LBS_NOSEL refuses the click before focus or state are touched.
    if (StyleOf(list) & LBS_NOSEL)
        return ZdUserFailed("list box %d allows no selection", GetDlgCtrlID(list));
    if (!Valid(state, (WPARAM)index))
        return ZdUserFailed("list box %d has no entry %d (it has %d)", GetDlgCtrlID(list), index,
                            (int)state->items.size());
    // SetFocus can send WM_KILLFOCUS or WM_SETFOCUS, and so LBN_SETFOCUS to the parent. The
    // parent's handling may change or destroy the list, so the state is fetched again and the
    // index checked again. If the list is gone or has shrunk, the click counts as done without
    // selecting anything.
    if (GetFocus() != list) SetFocus(list);
    if (!(state = StateOf(list)) || !Valid(state, (WPARAM)index)) return TRUE;
    if (Multiple(list)) {
        // A click toggles the entry, so a second click on the same entry clears it.
        state->items[(size_t)index].selected = !state->items[(size_t)index].selected;
    } else {
        for (ZdListItem& item : state->items) item.selected = false;
        state->items[(size_t)index].selected = true;
    }
    state->selection = index;
    Changed(list);
    // The parent is notified only after the state has changed, so it reads the new selection.
    if (StyleOf(list) & LBS_NOTIFY) ZdNotifyParent(list, LBN_SELCHANGE);
    return TRUE;
}

} // namespace

LRESULT CALLBACK ZdListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* state = StateOf(list);
    // Until WM_NCCREATE has made the state, every message goes to DefWindowProc.
    if (!state && message != WM_NCCREATE) return DefWindowProc(list, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        ZdNewControlState<ListState>(list, &kTag);
        return DefWindowProc(list, message, wParam, lParam);
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        // Only LB_ADDSTRING honours LBS_SORT. LB_INSERTSTRING places the entry at wParam even in a
        // sorted list, and a wParam of -1 appends it.
        bool sorted = message == LB_ADDSTRING && (StyleOf(list) & LBS_SORT);
        int at = ZdListInsert(state->items, message == LB_ADDSTRING ? -1 : (int)wParam,
                              (LPCSTR)lParam, sorted);
        if (at < 0) return LB_ERR;
        // An entry inserted at or before the selection moves the selection along. For example,
        // with selection 2, an insert at 1 makes the selection 3.
        if (state->selection >= at) state->selection++;
        Changed(list);
        return at;
    }
    case LB_DELETESTRING: {
        if (!Valid(state, wParam)) return LB_ERR;
        int at = (int)wParam;
        state->items.erase(state->items.begin() + at);
        // Deleting the selected entry clears the selection; deleting an entry above it moves the
        // selection up by one. The return value is the count of entries left.
        if (state->selection == at)
            state->selection = -1;
        else if (state->selection > at)
            state->selection--;
        Changed(list);
        return (LRESULT)state->items.size();
    }
    case LB_RESETCONTENT:
        state->items.clear();
        state->selection = -1;
        state->top = 0;
        Changed(list);
        return 0;
    case LB_GETCOUNT:
        return (LRESULT)state->items.size();
    case LB_SETCURSEL:
        // LB_SETCURSEL is refused in multiple-selection lists; selection there goes through
        // LB_SETSEL.
        if (Multiple(list)) return LB_ERR;
        for (ZdListItem& item : state->items) item.selected = false;
        // Every entry is cleared before the index is checked, so an index out of range, -1
        // included, leaves nothing selected and returns LB_ERR.
        if (!Valid(state, wParam)) {
            state->selection = -1;
            Changed(list);
            return LB_ERR;
        }
        state->selection = (int)wParam;
        state->items[wParam].selected = true;
        Changed(list);
        return (LRESULT)wParam;
    case LB_GETCURSEL:
        if (Multiple(list)) return state->selection;
        return state->selection;
    case LB_SETSEL: {
        if (!Multiple(list)) return LB_ERR;
        // An lParam of -1 sets or clears every entry and leaves the caret where it is. A single
        // index also moves the caret to that entry.
        int at = (int)(LONG)lParam;
        if (at == -1) {
            for (ZdListItem& item : state->items) item.selected = wParam != 0;
        } else {
            if (!Valid(state, (WPARAM)at)) return LB_ERR;
            state->items[(size_t)at].selected = wParam != 0;
            state->selection = at;
        }
        Changed(list);
        return 0;
    }
    case LB_GETSEL:
        if (!Valid(state, wParam)) return LB_ERR;
        return state->items[wParam].selected ? 1 : 0;
    case LB_GETSELCOUNT: {
        if (!Multiple(list)) return LB_ERR;
        int n = 0;
        for (const ZdListItem& item : state->items) n += item.selected ? 1 : 0;
        return n;
    }
    case LB_GETSELITEMS: {
        // At most wParam indices are written, in entry order, so the caller's buffer must hold
        // wParam ints.
        if (!Multiple(list) || !lParam) return LB_ERR;
        int* out = (int*)lParam;
        int n = 0;
        for (size_t i = 0; i < state->items.size() && (WPARAM)n < wParam; ++i)
            if (state->items[i].selected) out[n++] = (int)i;
        return n;
    }
    case LB_GETTEXT: {
        if (!Valid(state, wParam) || !lParam) return LB_ERR;
        const std::string& text = state->items[wParam].text;
        // Copies the text and its terminating null, which is size + 1 bytes. The caller's buffer
        // must hold LB_GETTEXTLEN + 1 bytes.
        memcpy((char*)lParam, text.c_str(), text.size() + 1);
        return (LRESULT)text.size();
    }
    case LB_GETTEXTLEN:
        if (!Valid(state, wParam)) return LB_ERR;
        return (LRESULT)state->items[wParam].text.size();
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        // wParam is the index to search after. The search wraps around the end and checks each
        // entry once.
        int at =
            ZdListFind(state->items, (int)wParam, (LPCSTR)lParam, message == LB_FINDSTRINGEXACT);
        return at < 0 ? LB_ERR : at;
    }
    case LB_SELECTSTRING: {
        if (Multiple(list)) return LB_ERR;
        int at = ZdListFind(state->items, (int)wParam, (LPCSTR)lParam, false);
        if (at < 0) return LB_ERR;
        // A prefix match is selected through LB_SETCURSEL, so it sends no LBN_SELCHANGE either.
        return SendMessage(list, LB_SETCURSEL, (WPARAM)at, 0);
    }
    case LB_GETITEMDATA:
        if (!Valid(state, wParam)) return LB_ERR;
        return state->items[wParam].data;
    case LB_SETITEMDATA:
        if (!Valid(state, wParam)) return LB_ERR;
        state->items[wParam].data = lParam;
        return LB_OKAY;
    case LB_GETTOPINDEX:
        return state->top;
    case LB_SETTOPINDEX:
        // wParam 0 is accepted even when the list is empty.
        if (!Valid(state, wParam) && wParam != 0) return LB_ERR;
        state->top = (int)wParam;
        return LB_OKAY;
    case LB_SETCARETINDEX:
        if (!Valid(state, wParam)) return LB_ERR;
        // In a single-selection list the caret index is accepted but not stored.
        if (Multiple(list)) state->selection = (int)wParam;
        return LB_OKAY;
    case LB_GETCARETINDEX:
        // When nothing is selected, the caret is reported as entry 0.
        return state->selection < 0 ? 0 : state->selection;
    case LB_SETITEMHEIGHT:
        // Only the low word of lParam is used as the height.
        state->itemHeight = (int)LOWORD(lParam);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return state->itemHeight;
    case LB_GETITEMRECT: {
        if (!Valid(state, wParam) || !lParam) return LB_ERR;
        RECT client;
        GetClientRect(list, &client);
        // Offsets are measured from top, so entries above it get a negative y. For example, top 2,
        // entry 5 and height 16 give y from 48 to 64.
        int y = ((int)wParam - state->top) * state->itemHeight;
        *(RECT*)lParam = {0, y, client.right, y + state->itemHeight};
        return LB_OKAY;
    }
    case WM_GETDLGCODE:
        // Asks for arrows and characters, so dialog keyboard handling passes them to the list.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        if (StyleOf(list) & LBS_NOTIFY) ZdNotifyParent(list, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (StyleOf(list) & LBS_NOTIFY) ZdNotifyParent(list, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        // A button press only takes focus; picking an entry goes through UserSelect.
        SetFocus(list);
        return 0;
    case WM_ENABLE:
        ZdNotifyChanged(list, ZD_CHANGE_ENABLED);
        return 0;
    }
    return DefWindowProc(list, message, wParam, lParam);
}

// Of the action slots, only the third is set, to UserSelect.
const ZdControlActions kZdListBoxActions = {nullptr, nullptr, UserSelect, nullptr,
                                            nullptr, nullptr, nullptr,    nullptr};
