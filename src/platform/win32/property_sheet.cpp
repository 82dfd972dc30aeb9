// Property sheets: a dialog frame with OK, Cancel and Apply around pages that are child dialogs,
// each made from its template the first time it is shown. OK asks the current page to let go
// (PSN_KILLACTIVE), then sends PSN_APPLY to every page made so far, in page order; Cancel sends
// PSN_RESET and applies nothing. A closed modeless sheet answers PSM_GETCURRENTPAGEHWND with null
// until its owner destroys it.
#include <algorithm>
#include <cstdio>

#include "platform/win32/control_procedures.h"
#include "platform/win32/gdi.h"
#include "platform/win32/property_sheets.h"

namespace {

// Its address, not its value, marks a window's attached state as a sheet's.
const char kTag = 0;
// Layout in client pixels: tab strip on top, margins around the page area, and a row of buttons at
// the bottom.
const int kTabHeight = 24;
const int kMargin = 7;
const int kButtonWidth = 75;
const int kButtonHeight = 23;

// One page: the sheet's own copy of the description, the template and title found for it, and its
// dialog once made.
struct SheetPage {
    PROPSHEETPAGE page{};
    const ZdDialogTemplate* dialogTemplate = nullptr;
    std::string title;
    HICON icon = nullptr;
    // Null until the page is first shown.
    HWND window = nullptr;
    // Set by PSM_CHANGED and cleared by PSM_UNCHANGED or a successful apply; it drives the Apply
    // button.
    bool changed = false;
};

struct SheetState {
    // Held by pointer so that &page->page, given to the page dialog and its callbacks, stays put
    // when pages are added or removed.
    std::vector<std::unique_ptr<SheetPage>> pages;
    // -1 before the first page is shown and while the current page is being removed.
    int current = -1;
    bool modeless = false;
    bool closed = false;
    // Set by any successful apply, so Cancel after Apply still ends with result 1.
    bool applied = false;
    INT_PTR result = 0;
    DWORD flags = 0;
    // Client rectangle every page dialog is sized to.
    RECT pageArea{};
};

// Pages from CreatePropertySheetPage waiting for a sheet; a sheet takes a page out of here once it
// has copied it.
ZdHandleTable<PROPSHEETPAGE>& PageHandles() {
    static ZdHandleTable<PROPSHEETPAGE> table{ZD_HANDLE_PAGE};
    return table;
}

SheetState* StateOf(HWND sheet) {
    return ZdControlState<SheetState>(sheet, &kTag);
}

// Sends a PSN_ notification to a page and returns its answer.
LRESULT NotifyPage(HWND sheet, HWND page, UINT code, LPARAM lParam) {
    // An unmade or destroyed page answers 0, which every caller reads as "no objection".
    if (!IsWindow(page)) return 0;
    PSHNOTIFY info{};
    info.lParam = lParam;
    return ZdSendNotify(page, sheet, code, &info.hdr);
}

// Copies a page description and finds its template, title and icon.
bool Prepare(SheetPage& p, const PROPSHEETPAGE& source) {
    p.page = source;
    p.dialogTemplate = (source.dwFlags & PSP_DLGINDIRECT)
                           ? source.pResource
                           : ZdFindDialogTemplate(source.hInstance, source.pszTemplate);
    if (!p.dialogTemplate) return false;
    if ((source.dwFlags & PSP_USETITLE) && source.pszTitle) {
        if (IS_INTRESOURCE(source.pszTitle)) {
            char text[256];
            // A title given as a resource number is loaded as a string of at most 255 characters.
            LoadString(source.hInstance, (UINT)(ULONG_PTR)source.pszTitle, text, (int)sizeof(text));
            p.title = text;
        } else {
            p.title = source.pszTitle;
        }
    } else if (p.dialogTemplate->caption) {
        p.title = p.dialogTemplate->caption;
    }
    // A page icon the program does not have is simply not shown.
    if (source.dwFlags & PSP_USEICONID)
        p.icon = LoadIcon(source.hInstance, source.pszIcon);
    else if (source.dwFlags & PSP_USEHICON)
        p.icon = source.hIcon;
    // The page callback hears PSPCB_ADDREF once per copy; RemovePage and WM_DESTROY send the
    // matching PSPCB_RELEASE.
    if ((source.dwFlags & PSP_USECALLBACK) && source.pfnCallback)
        source.pfnCallback(nullptr, PSPCB_ADDREF, &p.page);
    return true;
}

// Makes a page's dialog on first use; false when it cannot be made.
bool CreatePage(HWND sheet, SheetState* s, int index) {
    SheetPage& p = *s->pages[(size_t)index];
    if (IsWindow(p.window)) return true;
    // The callback can refuse PSPCB_CREATE, and then the page is never made.
    if ((p.page.dwFlags & PSP_USECALLBACK) && p.page.pfnCallback &&
        !p.page.pfnCallback(nullptr, PSPCB_CREATE, &p.page))
        return false;
    HWND page = ZdCreateDialog({p.page.hInstance, p.dialogTemplate, sheet, p.page.pfnDlgProc,
                                (LPARAM)&p.page, false, true});
    // Making the dialog runs the page's procedure, which may destroy the sheet or remove pages, so
    // the state and index are checked again.
    if (!(s = StateOf(sheet)) || (size_t)index >= s->pages.size() || !page) return false;
    s->pages[(size_t)index]->window = page;
    // Pages come before the sheet's buttons in the Tab order.
    if (ZdWindow* w = ZdFindWindow(sheet)) {
        auto& kids = w->children;
        // The page was added last among the children; moving it to the front puts it ahead of the
        // buttons.
        kids.erase(std::remove(kids.begin(), kids.end(), page), kids.end());
        kids.insert(kids.begin(), page);
    }
    SetWindowPos(page, nullptr, s->pageArea.left, s->pageArea.top,
                 s->pageArea.right - s->pageArea.left, s->pageArea.bottom - s->pageArea.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// Shows a page: the old page may refuse to go, the new one is made if needed and told.
BOOL Activate(HWND sheet, int index) {
    SheetState* s = StateOf(sheet);
    if (!s || s->closed || index < 0 || (size_t)index >= s->pages.size()) return FALSE;
    if (index == s->current) return TRUE;
    HWND old = s->current >= 0 ? s->pages[(size_t)s->current]->window : nullptr;
    // A nonzero answer to PSN_KILLACTIVE keeps the old page showing.
    if (old && NotifyPage(sheet, old, PSN_KILLACTIVE, 0)) return FALSE;
    if (!(s = StateOf(sheet)) || !CreatePage(sheet, s, index) || !(s = StateOf(sheet)))
        return FALSE;
    HWND page = s->pages[(size_t)index]->window;
    // A page that answers -1 to PSN_SETACTIVE is not shown, and the old page stays current.
    if (NotifyPage(sheet, page, PSN_SETACTIVE, 0) == -1) return FALSE;
    if (!(s = StateOf(sheet))) return FALSE;
    // The old page is hidden only after the new one has accepted.
    if (IsWindow(old)) ShowWindow(old, SW_HIDE);
    s->current = index;
    if (IsWindow(page)) {
        ShowWindow(page, SW_SHOWNA);
        // Focus moves into the page only while the sheet is the active window, so a background
        // sheet does not take focus.
        if (GetActiveWindow() == sheet) {
            HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
            if (first) SetFocus(first);
        }
    }
    ZdNotifyChanged(sheet, ZD_CHANGE_STATE);
    return TRUE;
}

// Ends the sheet with a result; a modeless sheet hides until its owner destroys it.
void Close(HWND sheet, SheetState* s, INT_PTR result) {
    s->closed = true;
    s->result = result;
    ZdNotifyChanged(sheet, ZD_CHANGE_STATE);
    // A modal sheet leaves hiding to its modal loop; a modeless one hides here and stays alive
    // until destroyed.
    if (s->modeless && IsWindowVisible(sheet)) ShowWindow(sheet, SW_HIDE);
}

// Sends PSN_APPLY to each page made so far; false (and the page shown) when one refuses.
bool ApplyPages(HWND sheet, bool closing) {
    SheetState* s = StateOf(sheet);
    if (!s) return false;
    // A refusal by the current page stops everything before any page is applied.
    if (s->current >= 0 &&
        NotifyPage(sheet, s->pages[(size_t)s->current]->window, PSN_KILLACTIVE, 0))
        return false;
    // The state is fetched again on each pass because a page's PSN_APPLY handler can change or
    // destroy the sheet.
    for (size_t i = 0; (s = StateOf(sheet)) && i < s->pages.size(); ++i) {
        HWND page = s->pages[i]->window;
        if (!IsWindow(page)) continue;
        LRESULT answer = NotifyPage(sheet, page, PSN_APPLY, closing ? TRUE : FALSE);
        // Pages before the refusing one have already applied. PSNRET_INVALID also shows the
        // refusing page; PSNRET_INVALID_NOCHANGEPAGE leaves the current page showing.
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
            if (answer == PSNRET_INVALID) Activate(sheet, (int)i);
            return false;
        }
    }
    if (!(s = StateOf(sheet))) return false;
    s->applied = true;
    for (auto& p : s->pages) p->changed = false;
    if (HWND apply = GetDlgItem(sheet, ID_APPLY_NOW)) EnableWindow(apply, FALSE);
    return true;
}

// OK: apply every page made so far, then close.
void PressOk(HWND sheet) {
    SheetState* s = StateOf(sheet);
    if (!s || s->closed) return;
    // Closing passes TRUE as the lParam of each PSN_APPLY; the sheet ends with result 1.
    if (!ApplyPages(sheet, true) || !(s = StateOf(sheet))) return;
    Close(sheet, s, 1);
}

// Cancel: the current page may refuse; otherwise every page is reset and the sheet closes.
void PressCancel(HWND sheet) {
    SheetState* s = StateOf(sheet);
    if (!s || s->closed) return;
    // A nonzero answer to PSN_QUERYCANCEL keeps the sheet open, and no page is reset.
    if (s->current >= 0 &&
        NotifyPage(sheet, s->pages[(size_t)s->current]->window, PSN_QUERYCANCEL, 0))
        return;
    for (size_t i = 0; (s = StateOf(sheet)) && i < s->pages.size(); ++i)
        NotifyPage(sheet, s->pages[i]->window, PSN_RESET, FALSE);
    // Cancel after a successful Apply reports 1, so the caller knows that changes were kept.
    if ((s = StateOf(sheet))) Close(sheet, s, s->applied ? 1 : 0);
}

// Apply is enabled while any page has unapplied changes.
void UpdateApply(HWND sheet, SheetState* s) {
    bool any = false;
    for (auto& p : s->pages) any = any || p->changed;
    if (HWND apply = GetDlgItem(sheet, ID_APPLY_NOW)) EnableWindow(apply, any);
}

// A page by its window when given, else by index.
int PageIndex(SheetState* s, WPARAM index, LPARAM page) {
    // A page window that belongs to none of the pages gives -1, which Activate and RemovePage
    // reject; an index is passed on unchecked.
    if (page) {
        for (size_t i = 0; i < s->pages.size(); ++i)
            if ((LPARAM)s->pages[i]->window == page) return (int)i;
        return -1;
    }
    return (int)index;
}

// Takes a page out (never the last one) and destroys its window.
void RemovePage(HWND sheet, SheetState* s, int index) {
    // The last page is never removed, so the sheet always has a page to show.
    if (index < 0 || (size_t)index >= s->pages.size() || s->pages.size() == 1) return;
    // Taken out of the list first, so that the activation below chooses among the remaining pages.
    std::unique_ptr<SheetPage> page = std::move(s->pages[(size_t)index]);
    s->pages.erase(s->pages.begin() + index);
    if (s->current == index) {
        s->current = -1;
        // current is cleared so that Activate has no old page to ask. With three pages, removing
        // the current page 2 shows page 1; removing the current page 0 shows what was page 1, now
        // at index 0.
        Activate(sheet, std::min(index, (int)StateOf(sheet)->pages.size() - 1));
    } else if (s->current > index) {
        s->current--;
    }
    // The window is destroyed only after another page has taken its place.
    if (IsWindow(page->window)) DestroyWindow(page->window);
    if ((page->page.dwFlags & PSP_USECALLBACK) && page->page.pfnCallback)
        page->page.pfnCallback(nullptr, PSPCB_RELEASE, &page->page);
    ZdNotifyChanged(sheet, ZD_CHANGE_STATE);
}

// The sheet frame's procedure: its buttons and the PSM_ messages.
LRESULT CALLBACK SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    SheetState* s = StateOf(sheet);
    // Until the state is attached, messages go to the plain dialog procedure.
    if (!s) return DefDlgProc(sheet, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            PressOk(sheet);
            return 0;
        case IDCANCEL:
            PressCancel(sheet);
            return 0;
        case ID_APPLY_NOW:
            if (!s->closed) ApplyPages(sheet, false);
            return 0;
        }
        // Commands from anything but the three buttons are swallowed here.
        return 0;
    case WM_CLOSE:
        // Closing the frame counts as pressing Cancel, so the pages can still refuse.
        PressCancel(sheet);
        return 0;
    case PSM_SETCURSEL: {
        int index = PageIndex(s, wParam, lParam);
        return Activate(sheet, index);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
        // wParam names the page window; an unknown window changes no flag, but Apply is still
        // recomputed.
        for (auto& p : s->pages)
            if (p->window == (HWND)wParam) p->changed = message == PSM_CHANGED;
        UpdateApply(sheet, s);
        return TRUE;
    case PSM_GETCURRENTPAGEHWND:
        if (s->closed || s->current < 0) return 0;
        return (LRESULT)s->pages[(size_t)s->current]->window;
    case PSM_ISDIALOGMESSAGE:
        if (!lParam) return FALSE;
        return IsDialogMessage(sheet, (LPMSG)lParam);
    case PSM_PRESSBUTTON:
        switch (wParam) {
        case PSBTN_OK:
        case PSBTN_FINISH:
            PressOk(sheet);
            return TRUE;
        case PSBTN_CANCEL:
            PressCancel(sheet);
            return TRUE;
        case PSBTN_APPLYNOW:
            if (!s->closed) ApplyPages(sheet, false);
            return TRUE;
        }
        return FALSE;
    case PSM_APPLY:
        // TRUE only when every made page accepted.
        return !s->closed && ApplyPages(sheet, false);
    case PSM_CANCELTOCLOSE:
        // Only the caption changes; pressing the button still sends PSN_QUERYCANCEL and PSN_RESET.
        if (HWND cancel = GetDlgItem(sheet, IDCANCEL)) SetWindowText(cancel, "Close");
        return 0;
    case PSM_SETTITLE:
        // A title given as a resource number is ignored.
        if (lParam && !IS_INTRESOURCE(lParam)) {
            std::string title = (wParam & PSH_PROPTITLE)
                                    ? std::string((LPCSTR)lParam) + " Properties"
                                    : (LPCSTR)lParam;
            SetWindowText(sheet, title.c_str());
        }
        return 0;
    case PSM_ADDPAGE: {
        // Prepare copies the description before Remove frees the handle's copy, so this order
        // matters. The new page is made only when first shown.
        PROPSHEETPAGE* page = PageHandles().Find((HPROPSHEETPAGE)lParam);
        if (!page) return FALSE;
        auto p = std::make_unique<SheetPage>();
        if (!Prepare(*p, *page)) return FALSE;
        s->pages.push_back(std::move(p));
        PageHandles().Remove((HPROPSHEETPAGE)lParam);
        ZdNotifyChanged(sheet, ZD_CHANGE_STATE);
        return TRUE;
    }
    case PSM_REMOVEPAGE:
        RemovePage(sheet, s, PageIndex(s, wParam, lParam));
        return 0;
    case PSM_QUERYSIBLINGS:
        // Asks each made page in turn and stops at the first nonzero answer.
        for (size_t i = 0; (s = StateOf(sheet)) && i < s->pages.size(); ++i) {
            if (!IsWindow(s->pages[i]->window)) continue;
            LRESULT answer = SendMessage(s->pages[i]->window, PSM_QUERYSIBLINGS, wParam, lParam);
            if (answer) return answer;
        }
        return 0;
    case PSM_GETTABCONTROL:
        // The tabs are not a control here, so there is no tab control to hand out.
        return 0;
    case WM_DESTROY:
        // Each page still in the sheet hears PSPCB_RELEASE; removed pages heard it already.
        for (auto& p : s->pages)
            if ((p->page.dwFlags & PSP_USECALLBACK) && p->page.pfnCallback)
                p->page.pfnCallback(nullptr, PSPCB_RELEASE, &p->page);
        return 0;
    }
    return DefDlgProc(sheet, message, wParam, lParam);
}

// The modal loop of a sheet runs until the sheet has closed.
bool SheetFinished(HWND sheet) {
    // A sheet whose state is gone counts as finished, so the loop cannot wait on a dead window.
    SheetState* s = StateOf(sheet);
    return !s || s->closed;
}

// A modal sheet with nothing left to wait for closes as cancelled, without asking its pages.
void ForceClose(HWND sheet) {
    if (SheetState* s = StateOf(sheet)) Close(sheet, s, 0);
}

// One of the sheet's OK, Cancel and Apply buttons.
HWND AddButton(HWND sheet, LPCSTR text, int id, DWORD style, int x, int y) {
    return CreateWindowEx(0, WC_BUTTON, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y,
                          kButtonWidth, kButtonHeight, sheet, (HMENU)(INT_PTR)id, nullptr, nullptr);
}

} // namespace

BOOL ZdSheetUserActivatePage(HWND sheet, int index) {
    SheetState* s = StateOf(sheet);
    // Each failure returns through ZdUserFailed with a message that says why.
    if (!s) return ZdUserFailed("the window is not a property sheet");
    if (index < 0 || (size_t)index >= s->pages.size())
        return ZdUserFailed("the sheet has no page %d (it has %d)", index, (int)s->pages.size());
    if (!Activate(sheet, index))
        return ZdUserFailed("the sheet kept its page: page %d was refused", index);
    return TRUE;
}

// Builds the sheet frame and its first page, then runs it modally or returns it.
INT_PTR PropertySheet(LPCPROPSHEETHEADER header) {
    // Wizards and sheets without pages are refused.
    if (!header || !header->nPages || (header->dwFlags & PSH_WIZARD)) return -1;
    HWND owner = header->hwndParent;
    if (owner && !IsWindow(owner)) return -1;
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;

    auto state = std::make_unique<SheetState>();
    state->flags = header->dwFlags;
    state->modeless = (header->dwFlags & PSH_MODELESS) != 0;
    int pageWidth = 0, pageHeight = 0;
    std::vector<HPROPSHEETPAGE> consumed;
    for (UINT i = 0; i < header->nPages; ++i) {
        const PROPSHEETPAGE* source = nullptr;
        // Pages come either as an array of descriptions or as handles; handles are removed from
        // the table only after every page has been prepared, and on a failure they stay there.
        if (header->dwFlags & PSH_PROPSHEETPAGE) {
            source = &header->ppsp[i];
        } else {
            source = PageHandles().Find(header->phpage[i]);
            consumed.push_back(header->phpage[i]);
        }
        auto p = std::make_unique<SheetPage>();
        if (!source || !Prepare(*p, *source)) return -1;
        int baseX, baseY;
        ZdTemplateBaseUnits(p->dialogTemplate, baseX, baseY);
        // Dialog units to pixels, keeping the largest page: a cx of 200 with a base unit of 6
        // gives 200 * 6 / 4 = 300 pixels.
        pageWidth = std::max(pageWidth, p->dialogTemplate->cx * baseX / 4);
        pageHeight = std::max(pageHeight, p->dialogTemplate->cy * baseY / 8);
        state->pages.push_back(std::move(p));
    }
    for (HPROPSHEETPAGE used : consumed) PageHandles().Remove(used);

    // At least wide enough for three buttons: 3 * 75 + 4 * 7 = 253 pixels.
    int clientWidth = std::max(pageWidth + 2 * kMargin, 3 * kButtonWidth + 4 * kMargin);
    // For pages 200 pixels tall: 24 + 7 + 200 + 7 + 23 + 7 = 268.
    int clientHeight = kTabHeight + kMargin + pageHeight + kMargin + kButtonHeight + kMargin;
    state->pageArea = {kMargin, kTabHeight + kMargin, kMargin + pageWidth,
                       kTabHeight + kMargin + pageHeight};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred on the owner's top-level window, or on the screen, and never off its left or top
    // edge.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (top) GetWindowRect(top, &area);
    int x = std::max(0, (int)(area.left + area.right - width) / 2);
    int y = std::max(0, (int)(area.top + area.bottom - height) / 2);

    std::string caption =
        header->pszCaption && !IS_INTRESOURCE(header->pszCaption) ? header->pszCaption : "";
    // PSH_PROPTITLE adds " Properties" even to an empty caption.
    if (header->dwFlags & PSH_PROPTITLE) caption += " Properties";
    HWND sheet = CreateWindowEx(exStyle, WC_DIALOG, caption.c_str(), style, x, y, width, height,
                                top, nullptr, header->hInstance, nullptr);
    ZdWindow* w = ZdFindWindow(sheet);
    if (!w) return -1;
    auto info = std::make_shared<ZdDialogInfo>();
    info->modal = !state->modeless;
    info->module = header->hInstance;
    info->defaultId = IDOK;
    // The frame shows its tabs and buttons in the font of the first page.
    const ZdDialogTemplate* first = state->pages.front()->dialogTemplate;
    if (first->font && *first->font) info->font = first->font;
    if (first->pointSize) info->points = first->pointSize;
    w->dialog = info;
    SheetState* s = state.release();
    // The sheet state now belongs to the window, which frees it through this deleter.
    ZdSetControlState(sheet, &kTag, s, [](void* p) { delete static_cast<SheetState*>(p); });
    // The procedure is swapped after creation, so creation messages reach the dialog class's
    // procedure instead of SheetProc.
    SetWindowLongPtr(sheet, GWLP_WNDPROC, (LONG_PTR)SheetProc);
    ZdNotifyChanged(sheet, ZD_CHANGE_STYLE);

    int buttonTop = clientHeight - kMargin - kButtonHeight;
    bool apply = !(header->dwFlags & PSH_NOAPPLYNOW);
    int buttons = apply ? 3 : 2;
    // Right-aligned, each button taking 82 pixels: with a client width of 314 and three buttons,
    // left is 68 and the last button ends at 307, which leaves the margin of 7.
    int left = clientWidth - buttons * (kButtonWidth + kMargin);
    AddButton(sheet, "OK", IDOK, BS_DEFPUSHBUTTON, left, buttonTop);
    AddButton(sheet, "Cancel", IDCANCEL, BS_PUSHBUTTON, left + kButtonWidth + kMargin, buttonTop);
    if (apply)
        AddButton(sheet, "&Apply", ID_APPLY_NOW, WS_DISABLED, left + 2 * (kButtonWidth + kMargin),
                  buttonTop);

    int start = 0;
    if ((header->dwFlags & PSH_USEPSTARTPAGE) && header->pStartPage) {
        // The start page is chosen by title, and the last page with a matching title wins.
        for (size_t i = 0; i < s->pages.size(); ++i)
            if (s->pages[i]->title == header->pStartPage) start = (int)i;
    } else if (header->nStartPage < s->pages.size()) {
        start = (int)header->nStartPage;
    }
    if (!Activate(sheet, start)) {
        // If the chosen page refuses, the first page that accepts is shown.
        for (int i = 0; (s = StateOf(sheet)) && s->current < 0 && i < (int)s->pages.size(); ++i)
            Activate(sheet, i);
    }
    // A sheet that can show no page is destroyed, and the call fails.
    if (!(s = StateOf(sheet)) || s->current < 0) {
        if (IsWindow(sheet)) DestroyWindow(sheet);
        return -1;
    }
    if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
        header->pfnCallback(sheet, PSCB_INITIALIZED, 0);
    // The callback may destroy the sheet.
    if (!IsWindow(sheet)) return -1;

    if (StateOf(sheet)->modeless) {
        ShowWindow(sheet, SW_SHOWNORMAL);
        // A modeless sheet returns its window as the result.
        return (INT_PTR)sheet;
    }
    if (top && IsWindowEnabled(top)) {
        EnableWindow(top, FALSE);
        // The owner is disabled only if it was enabled, and is re-enabled below only in that case.
        info->disabledOwner = top;
    }
    ShowWindow(sheet, SW_SHOWNORMAL);
    ZdRunModalLoop(sheet, SheetFinished, ForceClose, true);
    // Read before the window, and the state with it, is destroyed.
    INT_PTR result = (s = StateOf(sheet)) ? s->result : 0;
    if (info->disabledOwner) {
        HWND disabled = info->disabledOwner;
        // Cleared before enabling, so the owner is enabled at most once.
        info->disabledOwner = nullptr;
        EnableWindow(disabled, TRUE);
    }
    if (IsWindow(sheet)) DestroyWindow(sheet);
    return result;
}

HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGE page) {
    if (!page) return nullptr;
    // The sheet keeps its own copy; the caller's description is not held.
    auto copy = std::make_unique<PROPSHEETPAGE>(*page);
    return (HPROPSHEETPAGE)PageHandles().Add(std::move(copy));
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    // FALSE for a handle already taken by a sheet or destroyed.
    return PageHandles().Remove(page) ? TRUE : FALSE;
}

bool ZdIsPropertySheet(HWND window) {
    return StateOf(window) != nullptr;
}

int ZdSheetPageCount(HWND sheet) {
    SheetState* s = StateOf(sheet);
    return s ? (int)s->pages.size() : 0;
}

int ZdSheetCurrentPage(HWND sheet) {
    SheetState* s = StateOf(sheet);
    return s ? s->current : -1;
}

LPCSTR ZdSheetPageTitle(HWND sheet, int index) {
    SheetState* s = StateOf(sheet);
    if (!s || index < 0 || (size_t)index >= s->pages.size()) return nullptr;
    return s->pages[(size_t)index]->title.c_str();
}

HICON ZdSheetPageIcon(HWND sheet, int index) {
    SheetState* s = StateOf(sheet);
    if (!s || index < 0 || (size_t)index >= s->pages.size()) return nullptr;
    return s->pages[(size_t)index]->icon;
}

HWND ZdSheetPageWindow(HWND sheet, int index) {
    SheetState* s = StateOf(sheet);
    if (!s || index < 0 || (size_t)index >= s->pages.size()) return nullptr;
    // Null for a page that has not been made yet or whose window is gone.
    return IsWindow(s->pages[(size_t)index]->window) ? s->pages[(size_t)index]->window : nullptr;
}
