// The edit control, single- and multi-line (lines end in CRLF). The text is the window text.
// The length limit applies to typing only; WM_SETTEXT of a single-line edit sends EN_UPDATE and
// EN_CHANGE, while a multi-line edit announces no change set by the program.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win32/control_procedures.h"

namespace {

// Only its address is used, as the key of the edit's state.
const char kTag = 0;

// selStart and selEnd are byte offsets in the text and may be in either order, with selEnd acting
// as the caret; modified is set by any replacement and cleared by WM_SETTEXT.
struct EditState {
    // The default for a single-line edit; WM_NCCREATE raises it for a multi-line one.
    size_t limit = 30000;
    size_t selStart = 0;
    size_t selEnd = 0;
    bool modified = false;
};

EditState* StateOf(HWND edit) {
    return ZdControlState<EditState>(edit, &kTag);
}

DWORD StyleOf(HWND edit) {
    return (DWORD)GetWindowLong(edit, GWL_STYLE);
}

bool Multiline(HWND edit) {
    return (StyleOf(edit) & ES_MULTILINE) != 0;
}

// The edit's text is its window text.
std::string& TextOf(HWND edit) {
    // Callers rely on the window existing; the lookup result is not checked for null.
    return ZdFindWindow(edit)->text;
}

// The two notices of a change of text.
void Changed(HWND edit) {
    ZdNotifyParent(edit, EN_UPDATE);
    ZdNotifyParent(edit, EN_CHANGE);
}

// Text as the control would accept it from the keyboard: line breaks as CRLF in a multi-line
// edit and the end of the first line in a single-line one, case and digit rules applied.
std::string Filter(HWND edit, const std::string& input) {
    DWORD style = StyleOf(edit);
    std::string out;
    for (size_t i = 0; i < input.size(); ++i) {
        char c = input[i];
        if (c == '\r' || c == '\n') {
            // A single-line edit keeps only what comes before the first line break: ab, newline,
            // cd becomes ab.
            if (!(style & ES_MULTILINE)) break;
            // A CRLF pair, a lone CR and a lone LF each become one CRLF.
            if (c == '\r' && i + 1 < input.size() && input[i + 1] == '\n') ++i;
            out += "\r\n";
            continue;
        }
        // Other control characters are dropped, and a tab is dropped too in a single-line edit.
        if ((unsigned char)c < 32 && c != '\t') continue;
        if (c == '\t' && !(style & ES_MULTILINE)) continue;
        if ((style & ES_NUMBER) && !isdigit((unsigned char)c)) continue;
        // With both case styles lowercase wins, since it is applied last; ES_NUMBER keeps only
        // digits, so a1-2 becomes 12.
        if (style & ES_UPPERCASE) c = (char)toupper((unsigned char)c);
        if (style & ES_LOWERCASE) c = (char)tolower((unsigned char)c);
        out += c;
    }
    return out;
}

// Replaces the selection as typing does: cut to the limit (EN_MAXTEXT when something is lost),
// then EN_UPDATE and EN_CHANGE.
void ReplaceSelection(HWND edit, const std::string& typed, bool notify) {
    EditState* state = StateOf(edit);
    if (!state) return;
    std::string& text = TextOf(edit);
    // Normalised and clamped, since EM_SETSEL may leave the start after the end.
    size_t a = std::min(state->selStart, state->selEnd),
           b = std::max(state->selStart, state->selEnd);
    a = std::min(a, text.size());
    b = std::min(b, text.size());
    // This is the room left under the limit once the selection is gone, or 0 when that length
    // already reaches the limit. Limit 10, text 8 and a 2-byte selection leave 6, so 4 bytes fit
    // and typing abcdef inserts abcd and sends EN_MAXTEXT.
    size_t room = text.size() - (b - a) < state->limit ? state->limit - (text.size() - (b - a)) : 0;
    std::string insert = typed;
    bool cut = insert.size() > room;
    if (cut) {
        insert.resize(room);
        // A line break is never split.
        if (!insert.empty() && insert.back() == '\r') insert.pop_back();
    }
    text.replace(a, b - a, insert);
    // The caret lands just after the inserted text, with nothing selected.
    state->selStart = state->selEnd = a + insert.size();
    state->modified = true;
    // ZdNotifyChanged comes first, then EN_MAXTEXT, then EN_UPDATE and EN_CHANGE.
    ZdNotifyChanged(edit, ZD_CHANGE_TEXT | ZD_CHANGE_STATE);
    if (cut) ZdNotifyParent(edit, EN_MAXTEXT);
    if (notify) Changed(edit);
}

// Line starts of the text (a multi-line edit breaks at CRLF).
std::vector<size_t> LineStarts(const std::string& text) {
    // The list always holds 0; ab CRLF cd gives {0, 4}, and a text ending in CRLF gets an empty
    // last line starting at its size.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') starts.push_back(i + 2);
    return starts;
}

// The end of the line starting at `start`.
size_t LineEnd(const std::string& text, size_t start) {
    size_t end = text.find("\r\n", start);
    return end == std::string::npos ? text.size() : end;
}

// Deletes the selection, or the character (or line break) before the caret.
void Backspace(HWND edit) {
    EditState* state = StateOf(edit);
    std::string& text = TextOf(edit);
    if (state->selStart == state->selEnd) {
        size_t at = std::min(state->selStart, text.size());
        if (at == 0) return;
        // A CRLF before the caret is removed whole: in ab CRLF with the caret at 4, bytes 2 to 4
        // go.
        size_t from = (at >= 2 && text.compare(at - 2, 2, "\r\n") == 0) ? at - 2 : at - 1;
        state->selStart = from;
        state->selEnd = at;
    }
    ReplaceSelection(edit, "", true);
}

// The user replaces the whole text: focus, select everything, type.
BOOL UserType(HWND edit, LPCSTR text) {
    if (StyleOf(edit) & ES_READONLY)
        return ZdUserFailed("the edit %d is read-only", GetDlgCtrlID(edit));
    if (GetFocus() != edit) SetFocus(edit);
    EditState* state = StateOf(edit);
    if (!state) return FALSE;
    state->selStart = 0;
    // Everything is selected so the typed text replaces it; unlike WM_SETTEXT it goes through
    // Filter, the limit and the notices, and marks the edit modified.
    state->selEnd = TextOf(edit).size();
    ReplaceSelection(edit, Filter(edit, text), true);
    return TRUE;
}

} // namespace

LRESULT CALLBACK ZdEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* state = StateOf(edit);
    switch (message) {
    case WM_NCCREATE: {
        EditState* s = ZdNewControlState<EditState>(edit, &kTag);
        // The largest 32-bit value, so a multi-line edit in effect has no limit.
        if (((const CREATESTRUCT*)lParam)->style & ES_MULTILINE) s->limit = 0xFFFFFFFFu;
        return DefWindowProc(edit, message, wParam, lParam);
    }
    case WM_SETTEXT:
        if (!state) break;
        // Text set by the program skips Filter and the limit, and leaves the selection at 0 and
        // the edit not modified.
        TextOf(edit) = lParam ? (LPCSTR)lParam : "";
        state->selStart = state->selEnd = 0;
        state->modified = false;
        ZdNotifyChanged(edit, ZD_CHANGE_TEXT);
        if (!Multiline(edit)) Changed(edit);
        return TRUE;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const MSG* msg = (const MSG*)lParam;
        // Only a multi-line ES_WANTRETURN edit claims Enter, so IsDialogMessage leaves Enter to
        // that edit instead of pressing the default button.
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && Multiline(edit) &&
            (StyleOf(edit) & ES_WANTRETURN))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case EM_LIMITTEXT:
        if (state)
            state->limit = wParam ? (size_t)wParam : (Multiline(edit) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
        return 0;
    case EM_GETLIMITTEXT:
        return state ? (LRESULT)state->limit : 0;
    case EM_SETSEL: {
        if (!state) return 0;
        size_t size = TextOf(edit).size();
        LONG start = (LONG)wParam, end = (LONG)lParam;
        // A negative start removes the selection and leaves the caret at the clamped selEnd; a
        // negative end selects to the end, so (0, -1) selects everything.
        if (start < 0) {
            state->selStart = state->selEnd = std::min(state->selEnd, size);
        } else {
            state->selStart = std::min((size_t)start, size);
            state->selEnd = end < 0 ? size : std::min((size_t)end, size);
        }
        ZdNotifyChanged(edit, ZD_CHANGE_STATE);
        return 0;
    }
    case EM_GETSEL: {
        if (!state) return 0;
        DWORD a = (DWORD)std::min(state->selStart, state->selEnd),
              b = (DWORD)std::max(state->selStart, state->selEnd);
        if (wParam) *(DWORD*)wParam = a;
        if (lParam) *(DWORD*)lParam = b;
        // The packed result holds each end in 16 bits, capped at 0xFFFF; the pointers receive the
        // full offsets.
        return MAKELONG(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_REPLACESEL:
        if (state) ReplaceSelection(edit, Filter(edit, lParam ? (LPCSTR)lParam : ""), true);
        return 0;
    case EM_GETMODIFY:
        return state && state->modified;
    case EM_SETMODIFY:
        if (state) state->modified = wParam != 0;
        return 0;
    case EM_SETREADONLY: {
        LONG style = GetWindowLong(edit, GWL_STYLE);
        SetWindowLong(edit, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        return TRUE;
    }
    case EM_CANUNDO:
    case EM_UNDO:
        return 0;
    case EM_GETLINECOUNT:
        // A single-line edit always has one line.
        return Multiline(edit) ? (LRESULT)LineStarts(TextOf(edit)).size() : 1;
    case EM_LINEINDEX: {
        if (!state) return -1;
        std::vector<size_t> starts = LineStarts(TextOf(edit));
        LONG line = (LONG)wParam;
        // Line -1 means the caret's line, found from selEnd.
        if (line < 0) {
            size_t caret = state->selEnd, i = 0;
            while (i + 1 < starts.size() && starts[i + 1] <= caret) ++i;
            return (LRESULT)starts[i];
        }
        return (size_t)line < starts.size() ? (LRESULT)starts[(size_t)line] : -1;
    }
    case EM_LINEFROMCHAR: {
        if (!state) return 0;
        std::vector<size_t> starts = LineStarts(TextOf(edit));
        // A negative wParam means the selection start.
        size_t at = (LONG)wParam < 0 ? state->selStart : (size_t)wParam, i = 0;
        while (i + 1 < starts.size() && starts[i + 1] <= at) ++i;
        return (LRESULT)i;
    }
    case EM_LINELENGTH: {
        const std::string& text = TextOf(edit);
        // wParam is a character offset; the result is the length of its line without the CRLF.
        size_t at = std::min((size_t)(LONG)wParam, text.size());
        std::vector<size_t> starts = LineStarts(text);
        size_t start = 0;
        for (size_t s : starts)
            if (s <= at) start = s;
        return (LRESULT)(LineEnd(text, start) - start);
    }
    case EM_GETLINE: {
        const std::string& text = TextOf(edit);
        std::vector<size_t> starts = LineStarts(text);
        if (!lParam || wParam >= starts.size()) return 0;
        size_t start = starts[wParam], length = LineEnd(text, start) - start;
        // The first WORD of the buffer gives its size and is overwritten by the text; no
        // terminator is added, and the count of bytes copied is returned.
        WORD room = *(WORD*)lParam;
        size_t n = std::min(length, (size_t)room);
        memcpy((char*)lParam, text.data() + start, n);
        return (LRESULT)n;
    }
    case WM_CHAR: {
        if (!state || (StyleOf(edit) & ES_READONLY)) return 0;
        char c = (char)wParam;
        if (c == 0x08) {
            Backspace(edit);
        } else if (c == '\r') {
            // Enter does nothing in a single-line edit.
            if (Multiline(edit)) ReplaceSelection(edit, "\r\n", true);
        } else {
            std::string typed = Filter(edit, std::string(1, c));
            // A character that Filter drops changes nothing.
            if (!typed.empty()) ReplaceSelection(edit, typed, true);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (!state) return 0;
        switch (wParam) {
        case VK_DELETE:
            if (StyleOf(edit) & ES_READONLY) return 0;
            if (state->selStart == state->selEnd) {
                const std::string& text = TextOf(edit);
                if (state->selEnd >= text.size()) return 0;
                // Without a selection, Delete removes the next byte, or a whole CRLF.
                state->selEnd += text.compare(state->selEnd, 2, "\r\n") == 0 ? 2 : 1;
            }
            ReplaceSelection(edit, "", true);
            return 0;
        case VK_LEFT:
            // The arrow keys move the caret one byte and collapse the selection.
            if (state->selEnd > 0) state->selEnd--;
            state->selStart = state->selEnd;
            return 0;
        case VK_RIGHT:
            if (state->selEnd < TextOf(edit).size()) state->selEnd++;
            state->selStart = state->selEnd;
            return 0;
        case VK_HOME:
            state->selStart = state->selEnd = 0;
            return 0;
        case VK_END:
            state->selStart = state->selEnd = TextOf(edit).size();
            return 0;
        }
        return 0;
    case WM_SETFOCUS:
        ZdNotifyParent(edit, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        ZdNotifyParent(edit, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        // A click only takes the focus; the caret does not move.
        SetFocus(edit);
        return 0;
    case WM_ENABLE:
        ZdNotifyChanged(edit, ZD_CHANGE_ENABLED);
        return 0;
    }
    return DefWindowProc(edit, message, wParam, lParam);
}

// UserType is the edit's only action, in the second slot.
const ZdControlActions kZdEditActions = {nullptr, UserType, nullptr, nullptr,
                                         nullptr, nullptr,  nullptr, nullptr};
