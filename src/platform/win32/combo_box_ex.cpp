// The extended combo box: a frame around an inner combo box, with per-entry images. Combo-box
// messages go to the inner combo; the inner combo's WM_COMMAND reaches this window first (where
// a subclass sees it) and is passed on to the parent under this control's id and handle.
#include "platform/win32/common_controls.h"
#include "platform/win32/control_procedures.h"

namespace {

// Only the address of this byte is used: it is the key passed to ZdNewControlState and
// ZdControlState to make and find this class's state on a window.
const char kTag = 0;

// What the inner combo box does not hold for an entry. extras[i] belongs to the inner combo's
// entry i. An entry added by a plain CB_ADDSTRING gets all fields zero.
struct ItemExtra {
    int image = 0;
    int selectedImage = 0;
    int overlay = 0;
    int indent = 0;
    LPARAM lParam = 0;
};

// combo is created in WM_CREATE. extras is kept the same length and order as the inner combo's
// entries by the procedure below. images is only stored and handed back; this file never frees it.
struct ComboExState {
    HWND combo = nullptr;
    std::vector<ItemExtra> extras;
    HIMAGELIST images = nullptr;
    DWORD exStyle = 0;
};

// Null for a window whose WM_NCCREATE did not make the state.
ComboExState* StateOf(HWND window) {
    return ZdControlState<ComboExState>(window, &kTag);
}

// Keeps the image, indent and data fields an item's mask names.
void Store(ItemExtra& extra, const COMBOBOXEXITEM* item) {
    // Fields missing from the mask keep their value. A new entry therefore keeps zero, and
    // CBEM_SETITEM leaves the other fields unchanged.
    if (item->mask & CBEIF_IMAGE) extra.image = item->iImage;
    if (item->mask & CBEIF_SELECTEDIMAGE) extra.selectedImage = item->iSelectedImage;
    if (item->mask & CBEIF_OVERLAY) extra.overlay = item->iOverlay;
    if (item->mask & CBEIF_INDENT) extra.indent = item->iIndent;
    if (item->mask & CBEIF_LPARAM) extra.lParam = item->lParam;
}

// The user picks from the inner combo box.
BOOL UserSelect(HWND window, int index) {
    ComboExState* state = StateOf(window);
    // FALSE before WM_CREATE has made the inner combo box. Otherwise the selection is made on the
    // inner combo box, which holds the entries.
    if (!state || !state->combo) return FALSE;
    return kZdComboBoxActions.selectItem(state->combo, index);
}

// The user types into the inner combo box.
BOOL UserType(HWND window, LPCSTR text) {
    ComboExState* state = StateOf(window);
    if (!state || !state->combo) return FALSE;
    return kZdComboBoxActions.typeText(state->combo, text);
}

} // namespace

LRESULT CALLBACK ZdComboBoxExProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Looked up before the WM_NCCREATE check, so it is null for that message.
    ComboExState* state = StateOf(window);
    if (message == WM_NCCREATE) {
        ZdNewControlState<ComboExState>(window, &kTag);
        return DefWindowProc(window, message, wParam, lParam);
    }
    if (!state) return DefWindowProc(window, message, wParam, lParam);
    // Every plain combo-box message goes to the inner combo box, with extras adjusted to keep
    // indexes aligned. For example, deleting entry 2 of 5 erases extras[2], so the old extras[3]
    // becomes index 2 like its text.
    if (message >= CB_GETEDITSEL && message <= CB_FINDSTRINGEXACT) {
        // An index out of range leaves extras untouched and is still forwarded, so the inner combo
        // gives its own answer.
        if (message == CB_DELETESTRING && (int)wParam >= 0 && wParam < state->extras.size())
            state->extras.erase(state->extras.begin() + (long)wParam);
        if (message == CB_RESETCONTENT) state->extras.clear();
        if (message == CB_ADDSTRING || message == CB_INSERTSTRING) {
            // Sent first because the inner combo box picks the position, for example a sorted
            // list. The state is then looked up again because the send runs other code.
            LRESULT at = SendMessage(state->combo, message, wParam, lParam);
            // at equal to size appends: with 3 entries, a string placed at 3 adds extras[3]. A
            // negative (failed) result adds nothing.
            if (at >= 0 && (state = StateOf(window)) && (size_t)at <= state->extras.size())
                state->extras.insert(state->extras.begin() + at, ItemExtra{});
            return at;
        }
        return SendMessage(state->combo, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE: {
        const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
        // The low two style bits pick the combo kind (simple, drop-down or drop-down list); 0
        // falls back to a drop-down.
        DWORD kind = (DWORD)cs->style & 3;
        // The inner combo fills the frame and gets its id. Its WM_COMMAND notifications arrive
        // here because this window is its parent.
        state->combo = CreateWindowEx(
            0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | (kind ? kind : CBS_DROPDOWN),
            0, 0, cs->cx, cs->cy, window, cs->hMenu, cs->hInstance, nullptr);
        // Returning -1 makes the creation of this window fail.
        return state->combo ? 0 : -1;
    }
    case CBEM_INSERTITEM: {
        const COMBOBOXEXITEM* item = (const COMBOBOXEXITEM*)lParam;
        if (!item) return -1;
        // Without text an empty string is inserted, so an entry still exists and the indexes of
        // the inner combo and extras stay aligned.
        LPCSTR text = (item->mask & CBEIF_TEXT) && item->pszText ? item->pszText : "";
        LRESULT at = SendMessage(state->combo, CB_INSERTSTRING, (WPARAM)item->iItem, (LPARAM)text);
        if (at < 0 || !(state = StateOf(window))) return -1;
        ItemExtra extra;
        Store(extra, item);
        if ((size_t)at <= state->extras.size())
            state->extras.insert(state->extras.begin() + at, extra);
        return at;
    }
    case CBEM_SETITEM:
    case CBEM_GETITEM: {
        COMBOBOXEXITEM* item = (COMBOBOXEXITEM*)lParam;
        if (!item) return FALSE;
        // iItem -1 means the selected entry. With none selected, CB_GETCURSEL returns a negative
        // value and the call fails.
        INT_PTR at =
            item->iItem == -1 ? SendMessage(state->combo, CB_GETCURSEL, 0, 0) : item->iItem;
        if (at < 0 || (size_t)at >= state->extras.size()) return FALSE;
        ItemExtra& extra = state->extras[(size_t)at];
        if (message == CBEM_SETITEM) {
            Store(extra, item);
            // The text is replaced by deleting and reinserting at the same index. These messages
            // go straight to the inner combo, not through this window, so extras[at] is not
            // erased. The selection is read first and restored, so the selected entry stays
            // selected.
            if ((item->mask & CBEIF_TEXT) && item->pszText) {
                LRESULT selected = SendMessage(state->combo, CB_GETCURSEL, 0, 0);
                SendMessage(state->combo, CB_DELETESTRING, (WPARAM)at, 0);
                SendMessage(state->combo, CB_INSERTSTRING, (WPARAM)at, (LPARAM)item->pszText);
                if (selected == at) SendMessage(state->combo, CB_SETCURSEL, (WPARAM)at, 0);
            }
            ZdNotifyChanged(window, ZD_CHANGE_STATE);
            return TRUE;
        }
        // Text is returned only when the caller gave a buffer of positive size. The copy is
        // bounded by cchTextMax.
        if ((item->mask & CBEIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            LRESULT length = SendMessage(state->combo, CB_GETLBTEXTLEN, (WPARAM)at, 0);
            // Sized to the reported length so CB_GETLBTEXT has room. A failed length gives an
            // empty text.
            std::string text((size_t)(length > 0 ? length : 0), '\0');
            if (length > 0)
                SendMessage(state->combo, CB_GETLBTEXT, (WPARAM)at, (LPARAM)text.data());
            ZdCopyText(text, item->pszText, item->cchTextMax);
        }
        // Only the fields the mask asks for are written; the caller's other fields stay as they
        // were.
        if (item->mask & CBEIF_IMAGE) item->iImage = extra.image;
        if (item->mask & CBEIF_SELECTEDIMAGE) item->iSelectedImage = extra.selectedImage;
        if (item->mask & CBEIF_OVERLAY) item->iOverlay = extra.overlay;
        if (item->mask & CBEIF_INDENT) item->iIndent = extra.indent;
        if (item->mask & CBEIF_LPARAM) item->lParam = extra.lParam;
        return TRUE;
    }
    case CBEM_GETCOMBOCONTROL:
        return (LRESULT)state->combo;
    case CBEM_GETEDITCONTROL:
        // No separate edit control is reported.
        return 0;
    case CBEM_SETIMAGELIST: {
        HIMAGELIST old = state->images;
        state->images = (HIMAGELIST)lParam;
        ZdNotifyChanged(window, ZD_CHANGE_STATE);
        // The list it replaces goes back to the caller.
        return (LRESULT)old;
    }
    case CBEM_GETIMAGELIST:
        return (LRESULT)state->images;
    case CBEM_SETEXSTYLE:
    case CBEM_SETEXTENDEDSTYLE: {
        DWORD old = state->exStyle;
        // CBEM_SETEXTENDEDSTYLE with a non-zero mask changes only those bits. For example, old
        // 0x5, mask 0x4 and lParam 0 give 0x1. A zero mask, or CBEM_SETEXSTYLE, replaces every
        // bit.
        DWORD mask = message == CBEM_SETEXTENDEDSTYLE && wParam ? (DWORD)wParam : 0xFFFFFFFF;
        state->exStyle = (old & ~mask) | ((DWORD)lParam & mask);
        return old;
    }
    case CBEM_GETEXSTYLE:
        return state->exStyle;
    case CBEM_HASEDITCHANGED:
        return FALSE;
    case WM_COMMAND:
        // Only the inner combo's commands are passed on. They are rewritten with this control's id
        // and handle, so the parent sees the extended control as sender while keeping the
        // notification code. Checking combo avoids matching a null lParam.
        if ((HWND)lParam == state->combo && state->combo) {
            ZdWindow* w = ZdFindWindow(window);
            HWND notify = w ? w->notify : nullptr;
            if (notify)
                return SendMessage(notify, WM_COMMAND, MAKEWPARAM((WORD)w->id, HIWORD(wParam)),
                                   (LPARAM)window);
        }
        return 0;
    case WM_SETTEXT:
        // Text is kept by the inner combo box; the frame keeps none of its own.
        return SendMessage(state->combo, message, wParam, lParam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return SendMessage(state->combo, message, wParam, lParam);
    case WM_SIZE:
        // Keeps the inner combo the same size as the frame's new client area.
        if (state->combo) MoveWindow(state->combo, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        // The focus goes on to the inner combo box, which takes the keyboard input.
        if (state->combo) SetFocus(state->combo);
        return 0;
    case WM_ENABLE:
        // The inner combo is enabled or disabled along with the frame.
        if (state->combo) EnableWindow(state->combo, (BOOL)wParam);
        ZdNotifyChanged(window, ZD_CHANGE_ENABLED);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Only the second and third slots are filled: typing and selecting, both acting on the inner combo
// box.
const ZdControlActions kZdComboBoxExActions = {nullptr, UserType, UserSelect, nullptr,
                                               nullptr, nullptr,  nullptr,    nullptr};
