// The rebar: bands in rows, each holding a child window. It lays its children out, keeps its
// own height at the height of its rows, and forwards its children's WM_COMMAND and WM_NOTIFY to
// its parent.
#include <algorithm>

#include "platform/win32/common_controls.h"
#include "platform/win32/control_procedures.h"

namespace {

// Only the address of this constant matters: it is the key under which ZdNewControlState stores
// the rebar's state and ZdControlState finds it again.
const char kTag = 0;
const int kGripper = 10; // width of a band's gripper
const int kBandGap = 2;  // border between rows with RBS_BANDBORDERS

// One band as RB_INSERTBAND and RB_SETBANDINFO left it. Layout reads style, minWidth, minHeight,
// width, idealWidth, childHeight and header; the colours, image, background, maxHeight, integral
// and lParam are only stored here and handed back by RB_GETBANDINFO.
struct Band {
    UINT style = 0;
    COLORREF fore = 0;
    COLORREF back = 0;
    std::string text;
    int image = -1;
    HWND child = nullptr;
    UINT minWidth = 0;
    UINT minHeight = 0;
    UINT width = 0;
    HBITMAP background = nullptr;
    UINT id = 0;
    UINT childHeight = 0;
    UINT maxHeight = 0;
    UINT integral = 0;
    UINT idealWidth = 0;
    LPARAM lParam = 0;
    UINT header = 0;
    // Where the last layout put the band, in the rebar's client area (empty while hidden).
    RECT placed{};
};

// notify receives the children's WM_COMMAND and WM_NOTIFY; it starts as the creating parent and
// RB_SETPARENT can change it. rowHeights holds one entry per visible row from the last Layout,
// read by BarHeight, RB_GETROWCOUNT and RB_GETROWHEIGHT.
struct RebarState {
    std::vector<Band> bands;
    HWND notify = nullptr;
    COLORREF background = (COLORREF)-1;
    COLORREF text = (COLORREF)-1;
    std::vector<int> rowHeights;
};

RebarState* StateOf(HWND rebar) {
    return ZdControlState<RebarState>(rebar, &kTag);
}

DWORD StyleOf(HWND rebar) {
    return (DWORD)GetWindowLong(rebar, GWL_STYLE);
}

// A band is as tall as its child's minimum height, plus the child edge.
int BandHeight(const Band& b) {
    // With RBBS_CHILDEDGE, 2 pixels go above the child and 2 below; for example, a minHeight of 22
    // gives a band height of 26.
    return (int)b.minHeight + ((b.style & RBBS_CHILDEDGE) ? 4 : 0);
}

// The room before a band's child: gripper and title.
int HeaderWidth(const Band& b) {
    // A header width set through RBBIM_HEADERSIZE replaces the computed one. Otherwise, for
    // example, a band with a gripper and the title "File" takes 10 + 4*6 + 4 = 38.
    if (b.header) return (int)b.header;
    int width = (b.style & RBBS_NOGRIPPER) ? 2 : kGripper;
    if (!b.text.empty() && !(b.style & RBBS_HIDETITLE)) width += (int)b.text.size() * 6 + 4;
    return width;
}

// The height of every row and the borders between them.
int BarHeight(HWND rebar, const RebarState* s) {
    int height = 0;
    for (int row : s->rowHeights) height += row;
    // Example: rows of 26 and 30 with RBS_BANDBORDERS give 26 + 30 + 2 = 58; a single row adds no
    // gap.
    if (s->rowHeights.size() > 1 && (StyleOf(rebar) & RBS_BANDBORDERS))
        height += kBandGap * (int)(s->rowHeights.size() - 1);
    return height;
}

// Places the bands row by row (a band with RBBS_BREAK starts a new row) and moves each child
// into its band.
void Layout(HWND rebar, RebarState* s) {
    // Every band's placed rectangle is cleared first, so a hidden band keeps an empty one, which
    // RB_GETRECT reports as failure.
    s->rowHeights.clear();
    RECT client;
    GetClientRect(rebar, &client);
    std::vector<std::vector<size_t>> rows;
    for (size_t i = 0; i < s->bands.size(); ++i) {
        Band& b = s->bands[i];
        b.placed = {};
        if (b.style & RBBS_HIDDEN) continue;
        // The first visible band opens row 0 whether or not it has RBBS_BREAK; RB_GETROWHEIGHT
        // counts rows the same way.
        if (rows.empty() || (b.style & RBBS_BREAK)) rows.emplace_back();
        rows.back().push_back(i);
    }
    int top = 0;
    for (const std::vector<size_t>& row : rows) {
        int height = 0;
        for (size_t i : row) height = std::max(height, BandHeight(s->bands[i]));
        int x = 0;
        for (size_t k = 0; k < row.size(); ++k) {
            Band& b = s->bands[row[k]];
            int header = HeaderWidth(b);
            // The last band in a row stretches to the client's right edge but never narrower than
            // header plus minWidth. For example, with client.right 400, x 150, header 10 and
            // minWidth 50, the width is 250. Other bands take the header plus the larger of
            // minWidth and idealWidth (or width when no ideal width is set).
            int width =
                k + 1 == row.size()
                    ? std::max<int>(client.right - x, header + (int)b.minWidth)
                    : header + (int)std::max(b.minWidth, b.idealWidth ? b.idealWidth : b.width);
            int edge = (b.style & RBBS_CHILDEDGE) ? 2 : 0;
            // Each band leaves 2 pixels at its right, and the child is narrowed to match.
            b.placed = {x, top + edge, x + width - 2, top + edge + (int)b.minHeight};
            // A band without a live child is still placed, so that RB_GETRECT can report its title
            // area.
            if (ZdFindWindow(b.child)) {
                // cyChild applies only to a band with RBBS_VARIABLEHEIGHT and a nonzero value;
                // otherwise the child gets the band's minimum height.
                int childHeight = (b.style & RBBS_VARIABLEHEIGHT) && b.childHeight
                                      ? (int)b.childHeight
                                      : (int)b.minHeight;
                SetWindowPos(b.child, nullptr, x + header, top + edge,
                             std::max(0, width - header - 2), childHeight,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            x += width;
        }
        s->rowHeights.push_back(height);
        // Rows are stacked with the same gap that BarHeight counts, so the bar height and the
        // child positions agree.
        top += height + ((StyleOf(rebar) & RBS_BANDBORDERS) ? kBandGap : 0);
    }
}

// Keeps the rebar as tall as its rows (plus its border), unless told not to resize.
void FitHeight(HWND rebar, RebarState* s) {
    // Layout runs first so that BarHeight reads the current rows, even when CCS_NORESIZE skips the
    // resize.
    Layout(rebar, s);
    if (StyleOf(rebar) & CCS_NORESIZE) return;
    ZdWindow* w = ZdFindWindow(rebar);
    if (!w) return;
    RECT insets = ZdNonClientInsets(w->style, w->exStyle, false);
    // The wanted height includes the rebar's own border. SetWindowPos then passes through
    // WM_WINDOWPOSCHANGING, which sets the same height.
    int wanted = BarHeight(rebar, s) + insets.top + insets.bottom;
    if (w->rect.bottom - w->rect.top != wanted)
        SetWindowPos(rebar, nullptr, 0, 0, w->rect.right - w->rect.left, wanted,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Copies the fields a band description's mask names into a band.
void Store(HWND rebar, Band& b, const REBARBANDINFO* info) {
    UINT mask = info->fMask;
    // Fields beyond the oldest structure layout are read only from a caller whose structure is
    // full size; ValidInfo also admits the shorter layout.
    bool large = info->cbSize >= sizeof(REBARBANDINFO);
    if (mask & RBBIM_STYLE) b.style = info->fStyle;
    if (mask & RBBIM_COLORS) {
        b.fore = info->clrFore;
        b.back = info->clrBack;
    }
    if (mask & RBBIM_TEXT) b.text = info->lpText ? info->lpText : "";
    if (mask & RBBIM_IMAGE) b.image = info->iImage;
    if (mask & RBBIM_CHILD) {
        // A child that is replaced is hidden but not destroyed or reparented.
        if (ZdFindWindow(b.child) && b.child != info->hwndChild) ShowWindow(b.child, SW_HIDE);
        b.child = info->hwndChild;
        // The band's child becomes the rebar's child.
        if (ZdFindWindow(b.child) && GetParent(b.child) != rebar) SetParent(b.child, rebar);
    }
    if (mask & RBBIM_CHILDSIZE) {
        b.minWidth = info->cxMinChild;
        b.minHeight = info->cyMinChild;
        if (large) {
            b.childHeight = info->cyChild;
            b.maxHeight = info->cyMaxChild;
            b.integral = info->cyIntegral;
        }
    }
    if (mask & RBBIM_SIZE) b.width = info->cx;
    if (mask & RBBIM_BACKGROUND) b.background = info->hbmBack;
    if (mask & RBBIM_ID) b.id = info->wID;
    if (large && (mask & RBBIM_IDEALSIZE)) b.idealWidth = info->cxIdeal;
    if (large && (mask & RBBIM_LPARAM)) b.lParam = info->lParam;
    if (large && (mask & RBBIM_HEADERSIZE)) b.header = info->cxHeader;
}

// Copies a band's fields into a description, as its mask asks.
void Read(const Band& b, REBARBANDINFO* info) {
    UINT mask = info->fMask;
    bool large = info->cbSize >= sizeof(REBARBANDINFO);
    if (mask & RBBIM_STYLE) info->fStyle = b.style;
    if (mask & RBBIM_COLORS) {
        info->clrFore = b.fore;
        info->clrBack = b.back;
    }
    // Text is copied only into a caller buffer with room (cch > 0); ZdCopyText is given that
    // capacity.
    if ((mask & RBBIM_TEXT) && info->lpText && info->cch > 0)
        ZdCopyText(b.text, info->lpText, (int)info->cch);
    if (mask & RBBIM_IMAGE) info->iImage = b.image;
    if (mask & RBBIM_CHILD) info->hwndChild = b.child;
    if (mask & RBBIM_CHILDSIZE) {
        info->cxMinChild = b.minWidth;
        info->cyMinChild = b.minHeight;
        if (large) {
            info->cyChild = b.childHeight;
            info->cyMaxChild = b.maxHeight;
            info->cyIntegral = b.integral;
        }
    }
    if (mask & RBBIM_SIZE) info->cx = b.width;
    if (mask & RBBIM_BACKGROUND) info->hbmBack = b.background;
    if (mask & RBBIM_ID) info->wID = b.id;
    if (large && (mask & RBBIM_IDEALSIZE)) info->cxIdeal = b.idealWidth;
    if (large && (mask & RBBIM_LPARAM)) info->lParam = b.lParam;
    if (large && (mask & RBBIM_HEADERSIZE)) info->cxHeader = b.header;
}

// A band description at least as large as the oldest layout.
bool ValidInfo(const REBARBANDINFO* info) {
    // Callers may pass structures of the older, shorter layout; Store and Read then leave out the
    // later fields.
    return info && info->cbSize >= REBARBANDINFO_V3_SIZE;
}

} // namespace

LRESULT CALLBACK ZdRebarProc(HWND rebar, UINT message, WPARAM wParam, LPARAM lParam) {
    RebarState* s = StateOf(rebar);
    // The state is created on WM_NCCREATE. Any message that reaches the rebar without state goes
    // to DefWindowProc.
    if (message == WM_NCCREATE) {
        RebarState* state = ZdNewControlState<RebarState>(rebar, &kTag);
        state->notify = ((const CREATESTRUCT*)lParam)->hwndParent;
        return DefWindowProc(rebar, message, wParam, lParam);
    }
    if (!s) return DefWindowProc(rebar, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        FitHeight(rebar, s);
        return 0;
    case RB_INSERTBAND: {
        const REBARBANDINFO* info = (const REBARBANDINFO*)lParam;
        if (!ValidInfo(info)) return FALSE;
        int at = (int)wParam;
        // wParam read as an int: -1 or any index past the end appends the band.
        if (at < 0 || (size_t)at > s->bands.size()) at = (int)s->bands.size();
        Band band;
        Store(rebar, band, info);
        // Store may hide and reparent windows. The state is looked up again afterwards, and the
        // message fails if the rebar has lost it.
        if (!(s = StateOf(rebar))) return FALSE;
        // The band is copied into the vector; inserting may move the other bands, so no reference
        // to a band is kept across this call.
        s->bands.insert(s->bands.begin() + at, band);
        FitHeight(rebar, s);
        ZdNotifyChanged(rebar, ZD_CHANGE_STATE);
        return TRUE;
    }
    case RB_SETBANDINFO: {
        const REBARBANDINFO* info = (const REBARBANDINFO*)lParam;
        if (!ValidInfo(info) || wParam >= s->bands.size()) return FALSE;
        Store(rebar, s->bands[wParam], info);
        if (!(s = StateOf(rebar))) return FALSE;
        FitHeight(rebar, s);
        ZdNotifyChanged(rebar, ZD_CHANGE_STATE);
        return TRUE;
    }
    case RB_GETBANDINFO: {
        REBARBANDINFO* info = (REBARBANDINFO*)lParam;
        if (!ValidInfo(info) || wParam >= s->bands.size()) return FALSE;
        Read(s->bands[wParam], info);
        return TRUE;
    }
    case RB_DELETEBAND:
        if (wParam >= s->bands.size()) return FALSE;
        // The deleted band's child is hidden and left alive.
        if (ZdFindWindow(s->bands[wParam].child)) ShowWindow(s->bands[wParam].child, SW_HIDE);
        if (!(s = StateOf(rebar))) return FALSE;
        s->bands.erase(s->bands.begin() + (long)wParam);
        FitHeight(rebar, s);
        ZdNotifyChanged(rebar, ZD_CHANGE_STATE);
        return TRUE;
    case RB_SHOWBAND:
        if (wParam >= s->bands.size()) return FALSE;
        // A nonzero lParam shows the band, zero hides it, and the child follows without being
        // activated.
        if (lParam)
            s->bands[wParam].style &= ~RBBS_HIDDEN;
        else
            s->bands[wParam].style |= RBBS_HIDDEN;
        if (ZdFindWindow(s->bands[wParam].child))
            ShowWindow(s->bands[wParam].child, lParam ? SW_SHOWNA : SW_HIDE);
        // The change is reported even if the state is gone and no new layout happens.
        if ((s = StateOf(rebar))) FitHeight(rebar, s);
        ZdNotifyChanged(rebar, ZD_CHANGE_STATE);
        return TRUE;
    case RB_GETBANDCOUNT:
        return (LRESULT)s->bands.size();
    case RB_GETROWCOUNT:
        Layout(rebar, s);
        return (LRESULT)s->rowHeights.size();
    case RB_GETROWHEIGHT: {
        Layout(rebar, s);
        // The height of the row that holds band `wParam`.
        if (wParam >= s->bands.size()) return 0;
        size_t row = 0;
        bool seen = false;
        // Hidden bands open no row, and a break on the first visible band adds none, matching
        // Layout. For example, with band 0 visible, band 1 hidden and band 2 with RBBS_BREAK,
        // wParam 2 falls in row 1.
        for (size_t i = 0; i <= wParam; ++i) {
            if (s->bands[i].style & RBBS_HIDDEN) continue;
            if (seen && (s->bands[i].style & RBBS_BREAK)) ++row;
            seen = true;
        }
        return row < s->rowHeights.size() ? s->rowHeights[row] : 0;
    }
    case RB_GETBARHEIGHT:
        Layout(rebar, s);
        return BarHeight(rebar, s);
    case RB_IDTOINDEX:
        // The index of the first band with this id, else -1.
        for (size_t i = 0; i < s->bands.size(); ++i)
            if (s->bands[i].id == wParam) return (LRESULT)i;
        return -1;
    case RB_GETRECT: {
        if (wParam >= s->bands.size() || !lParam) return FALSE;
        // A band without a child (a title alone) is where the layout put it.
        if (!ZdFindWindow(s->bands[wParam].child)) {
            const RECT& placed = s->bands[wParam].placed;
            // A hidden band's rectangle is empty here, so the call fails.
            if (placed.right <= placed.left) return FALSE;
            *(RECT*)lParam = placed;
            return TRUE;
        }
        // With a child, the rectangle comes from the child's actual window, widened leftwards by
        // the header. Its right edge is the child's, not the band's.
        RECT r;
        GetWindowRect(s->bands[wParam].child, &r);
        POINT corner{r.left, r.top};
        ScreenToClient(rebar, &corner);
        *(RECT*)lParam = {corner.x - HeaderWidth(s->bands[wParam]), corner.y,
                          corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
        return TRUE;
    }
    case RB_SETPARENT: {
        // The previous notification window is returned.
        HWND old = s->notify;
        s->notify = (HWND)wParam;
        return (LRESULT)old;
    }
    // Colours are only stored and returned, starting at (COLORREF)-1; Layout does not read them.
    case RB_SETBKCOLOR: {
        COLORREF old = s->background;
        s->background = (COLORREF)lParam;
        return old;
    }
    case RB_GETBKCOLOR:
        return s->background;
    case RB_SETTEXTCOLOR: {
        COLORREF old = s->text;
        s->text = (COLORREF)lParam;
        return old;
    }
    case RB_GETTEXTCOLOR:
        return s->text;
    // Bar information is accepted without being stored.
    case RB_SETBARINFO:
    case RB_GETBARINFO:
        return TRUE;
    // Width and position pass unchanged. With no bands, or with CCS_NORESIZE, the caller's height
    // stands. BarHeight uses the rows from the last Layout.
    case WM_WINDOWPOSCHANGING: {
        // The rebar decides its own height.
        WINDOWPOS* pos = (WINDOWPOS*)lParam;
        ZdWindow* w = ZdFindWindow(rebar);
        if (pos && w && !(StyleOf(rebar) & CCS_NORESIZE) && !s->bands.empty()) {
            RECT insets = ZdNonClientInsets(w->style, w->exStyle, false);
            pos->cy = BarHeight(rebar, s) + insets.top + insets.bottom;
        }
        return 0;
    }
    // A new width moves the right edge that each row's last band stretches to.
    case WM_SIZE:
        Layout(rebar, s);
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
        // Without a notification window, these messages are answered with 0.
        return s->notify ? SendMessage(s->notify, message, wParam, lParam) : 0;
    }
    return DefWindowProc(rebar, message, wParam, lParam);
}
