// Property sheets: pages made when first shown, PSN_APPLY to the pages made so far in page
// order, Cancel applying nothing, a page refusing the apply, Apply and PSM_CHANGED, a modeless
// sheet noticed closed through PSM_GETCURRENTPAGEHWND, and a modal dialog opened from a page.
#include <gtest/gtest.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "zdtest/message_log.h"

namespace {

using Step = HeadlessStep;

// The edit and button are on every page; kInnerEdit is in the dialog the button opens.
enum { kPageEdit = 1100, kPageButton = 1101, kInnerEdit = 1200 };

// All three page templates share these items, so PageProc tells the pages apart by the number
// stored in DWLP_USER, not by their controls.
constexpr ZdDialogItem kPageItems[] = {
    DlgLText("Value:", IDC_STATIC, 7, 7, 40, 8),
    DlgEditText(kPageEdit, 50, 5, 80, 14),
    DlgPushButton("More...", kPageButton, 7, 25, 50, 14),
};
constexpr ZdDialogItem kInnerItems[] = {
    DlgEditText(kInnerEdit, 7, 7, 80, 14),
    DlgDefPushButton("OK", IDOK, 7, 25, 40, 14),
    DlgPushButton("Cancel", IDCANCEL, 50, 25, 40, 14),
};
constexpr DWORD kPageStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// 162 to 164 are the three pages and 170 the inner dialog; only 170 carries WS_VISIBLE.
constexpr ZdDialogTemplate kDialogs[] = {
    {162, kPageStyle, 0, 0, 0, 200, 100, "Files", "MS Sans Serif", 8, kPageItems},
    {163, kPageStyle, 0, 0, 0, 200, 120, "Display", "MS Sans Serif", 8, kPageItems},
    {164, kPageStyle, 0, 0, 0, 180, 100, "Physics", "MS Sans Serif", 8, kPageItems},
    {170, kPageStyle | WS_VISIBLE, 0, 0, 0, 100, 50, "Inner", "MS Sans Serif", 8, kInnerItems},
};
constexpr ZdResources kResources = {kDialogs, {}, {}, {}, {}};

HINSTANCE Module() {
    static HINSTANCE module = ZdRegisterModule("sheets-test", &kResources);
    return module;
}

// What the pages saw: "init 0", "setactive 1", "apply 2 <text>", "reset 0", ...
std::vector<std::string> g_pages;
// A page refuses PSN_APPLY when its edit text equals this. SetUp resets it to a value none of the
// tests type, so by default every apply succeeds.
std::string g_refuseApplyWhen = "\x01";
// These are the enabled states of owner, sheet and inner dialog, in that order, taken while the
// inner dialog runs.
std::vector<bool> g_enabledInsideInner;

// OK and Cancel end the dialog with their own id, so DialogBox returns 1 when the script presses
// OK.
INT_PTR CALLBACK InnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

int PageNumber(HWND page) {
    return (int)GetWindowLongPtr(page, DWLP_USER);
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // For a page, lParam points at its PROPSHEETPAGE. FillPages put the page index 0 to 2 in
        // that structure's lParam, and it is kept in DWLP_USER for the notifications.
        const PROPSHEETPAGE* description = (const PROPSHEETPAGE*)lParam;
        SetWindowLongPtr(page, DWLP_USER, description->lParam);
        g_pages.push_back("init " + std::to_string(description->lParam));
        return TRUE;
    }
    case WM_COMMAND:
        // Each edit change marks the page changed, which enables the sheet's Apply button.
        if (LOWORD(wParam) == kPageEdit && HIWORD(wParam) == EN_CHANGE)
            PropSheet_Changed(GetParent(page), page);
        if (LOWORD(wParam) == kPageButton) {
            HWND sheet = GetParent(page);
            HWND owner = GetWindow(sheet, GW_OWNER);
            // The script is registered before DialogBox so it runs once dialog 170 opens: it
            // records the enabled states, types "x" and presses OK, which logs "inner 1".
            HeadlessScriptDialog(170, {Step::Call([sheet, owner](HWND inner) {
                                           g_enabledInsideInner = {IsWindowEnabled(owner) != FALSE,
                                                                   IsWindowEnabled(sheet) != FALSE,
                                                                   IsWindowEnabled(inner) != FALSE};
                                       }),
                                       Step::SetTextOf(kInnerEdit, "x"), Step::PressOk()});
            INT_PTR result = DialogBox(Module(), MAKEINTRESOURCE(170), page, InnerProc);
            g_pages.push_back("inner " + std::to_string(result));
        }
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR* header = (const NMHDR*)lParam;
        std::string number = std::to_string(PageNumber(page));
        switch (header->code) {
        case PSN_SETACTIVE:
            g_pages.push_back("setactive " + number);
            // A result of 0 accepts the activation, and FALSE on PSN_KILLACTIVE lets the page be
            // left.
            SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
            return TRUE;
        case PSN_KILLACTIVE:
            SetWindowLongPtr(page, DWLP_MSGRESULT, FALSE);
            return TRUE;
        case PSN_APPLY: {
            char text[32];
            GetDlgItemText(page, kPageEdit, text, sizeof(text));
            g_pages.push_back("apply " + number + " " + text);
            // PSNRET_INVALID keeps the sheet open on the refusing page; any other text lets the
            // apply go through.
            SetWindowLongPtr(page, DWLP_MSGRESULT,
                             text == g_refuseApplyWhen ? PSNRET_INVALID : PSNRET_NOERROR);
            return TRUE;
        }
        // PSN_RESET goes to each made page when the sheet is cancelled.
        case PSN_RESET:
            g_pages.push_back("reset " + number);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

// Three pages whose icon resource the program does not have, as the terrain editor's sheets.
void FillPages(PROPSHEETPAGE pages[3]) {
    const int templates[3] = {162, 163, 164};
    const char* titles[3] = {"Files", "Display", "Physics"};
    for (int i = 0; i < 3; ++i) {
        // Each entry is zeroed first, so the fields not set below stay zero.
        pages[i] = PROPSHEETPAGE{};
        pages[i].dwSize = sizeof(PROPSHEETPAGE);
        pages[i].dwFlags = PSP_USETITLE | PSP_USEICONID;
        pages[i].hInstance = Module();
        pages[i].pszTemplate = MAKEINTRESOURCE(templates[i]);
        pages[i].pszIcon = "PSheetIcon16";
        pages[i].pszTitle = titles[i];
        pages[i].pfnDlgProc = PageProc;
        // The index stored here comes back in WM_INITDIALOG and is the number in g_pages lines.
        pages[i].lParam = i;
    }
}

// Each sheet gets the three page descriptions (PSH_PROPSHEETPAGE) and starts on page 0. The pages_
// array lives in the fixture, so it outlasts a modeless sheet for the whole test.
PROPSHEETHEADER Header(HWND owner, const PROPSHEETPAGE* pages, DWORD flags, const char* caption) {
    PROPSHEETHEADER header{};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | flags;
    header.hwndParent = owner;
    header.hInstance = Module();
    header.pszCaption = caption;
    header.nPages = 3;
    header.nStartPage = 0;
    header.ppsp = pages;
    return header;
}

// Records stay after their window is destroyed (a destroyed sheet is looked up below), so this
// answers whether a window from the template was ever made.
bool TemplateWasMade(int id) {
    for (const HeadlessWindowRecord& r : HeadlessWindows())
        if (r.templateId == id) return true;
    return false;
}

class Sheets : public testing::Test {
  protected:
    void SetUp() override {
        g_pages.clear();
        // A test may change the refusal text, so each test starts with the default again.
        g_refuseApplyWhen.assign(1, '\x01');
        main_ = CreateLoggingWindow("Main");
        FillPages(pages_);
    }
    void TearDown() override { HeadlessDestroyAllWindows(); }
    HWND main_ = nullptr;
    PROPSHEETPAGE pages_[3];
};

// The steps run against the sheet with this caption once it opens. Page 2 is edited before page 0,
// yet the applies come in page order, 0 then 2. Page 1 is never shown, so it is neither made nor
// applied.
TEST_F(Sheets, PagesAreMadeWhenShownAndOkAppliesThemInOrder) {
    HeadlessScriptDialog("Object Properties",
                         {Step::ShowPage(2), Step::SetTextOf(kPageEdit, "heavy"), Step::ShowPage(0),
                          Step::SetTextOf(kPageEdit, "mesh.zdo"), Step::PressOk()});
    PROPSHEETHEADER header = Header(main_, pages_, PSH_NOAPPLYNOW, "Object Properties");
    EXPECT_EQ(PropertySheet(&header), 1);
    std::vector<std::string> expected = {"init 0",       "setactive 0", "init 2",
                                         "setactive 2",  "setactive 0", "apply 0 mesh.zdo",
                                         "apply 2 heavy"};
    EXPECT_EQ(g_pages, expected);
    EXPECT_FALSE(TemplateWasMade(163)) << "the page never shown is never made";
    // Once the modal sheet has closed, its owner is enabled again.
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_TRUE(HeadlessFindWindowRecord(WC_DIALOG, "Object Properties")->destroyed);
}

TEST_F(Sheets, CancelAppliesNothing) {
    HeadlessScriptDialog("Object Properties",
                         {Step::ShowPage(1), Step::SetTextOf(kPageEdit, "x"), Step::PressCancel()});
    PROPSHEETHEADER header = Header(main_, pages_, 0, "Object Properties");
    // Cancel returns 0, applies nothing, and sends PSN_RESET to the made pages in page order.
    EXPECT_EQ(PropertySheet(&header), 0);
    std::vector<std::string> expected = {"init 0",      "setactive 0", "init 1",
                                         "setactive 1", "reset 0",     "reset 1"};
    EXPECT_EQ(g_pages, expected);
}

// The first OK applies page 0 with an empty edit ("apply 0 "), then page 1 refuses "bad", and the
// sheet switches to page 1. The next text goes to that current page. The second OK applies page 0
// again and page 1 with "good".
TEST_F(Sheets, APageThatRefusesTheApplyKeepsTheSheetOpenOnThatPage) {
    g_refuseApplyWhen = "bad";
    int shownPage = -1;
    HeadlessScriptDialog("Entity Properties",
                         {Step::ShowPage(1), Step::SetTextOf(kPageEdit, "bad"), Step::ShowPage(0),
                          Step::PressOk(),
                          Step::Call([&](HWND sheet) { shownPage = ZdSheetCurrentPage(sheet); }),
                          Step::SetTextOf(kPageEdit, "good"), Step::PressOk()});
    PROPSHEETHEADER header = Header(main_, pages_, 0, "Entity Properties");
    EXPECT_EQ(PropertySheet(&header), 1);
    EXPECT_EQ(shownPage, 1);
    EXPECT_EQ(std::count(g_pages.begin(), g_pages.end(), "apply 1 good"), 1);
    EXPECT_EQ(std::count(g_pages.begin(), g_pages.end(), "apply 0 "), 2)
        << "page 0 applied with each OK";
    EXPECT_EQ(std::count(g_pages.begin(), g_pages.end(), "apply 1 bad"), 1);
}

// Apply starts disabled, is enabled by the EN_CHANGE that PropSheet_Changed answers, and is
// disabled again once applied. The later Cancel still yields 1 because a change was already
// applied.
TEST_F(Sheets, ChangesEnableApplyWhichAppliesWithoutClosing) {
    bool applyEnabledBefore = true, applyEnabledAfterChange = false, applyEnabledAfterApply = true;
    HeadlessScriptDialog("Environment Properties",
                         {Step::Call([&](HWND sheet) {
                              applyEnabledBefore = IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW));
                          }),
                          Step::SetTextOf(kPageEdit, "sky"), Step::Call([&](HWND sheet) {
                              applyEnabledAfterChange =
                                  IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW));
                          }),
                          Step::ClickOn(ID_APPLY_NOW), Step::Call([&](HWND sheet) {
                              applyEnabledAfterApply =
                                  IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW));
                          }),
                          Step::PressCancel()});
    PROPSHEETHEADER header = Header(main_, pages_, 0, "Environment Properties");
    EXPECT_EQ(PropertySheet(&header), 1) << "changes were applied before the cancel";
    EXPECT_FALSE(applyEnabledBefore);
    EXPECT_TRUE(applyEnabledAfterChange);
    EXPECT_FALSE(applyEnabledAfterApply);
    EXPECT_EQ(std::count(g_pages.begin(), g_pages.end(), "apply 0 sky"), 1);
}

// The terrain editor's pump: the sheet is asked for its page before each message; no page means
// it has closed, and the program destroys it.
int PumpWithSheet(HWND main, HWND& sheet) {
    // closedAt stays -1 when the sheet is not seen closing within the pumped messages.
    int closedAt = -1;
    MSG msg;
    // The pump stops when the queue is empty or after 1000 messages, whichever comes first.
    for (int i = 0; i < 1000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        // Once the sheet's OK, Cancel or close box has run, it answers no current page, and the
        // loop destroys it and forgets the handle.
        if (sheet && !PropSheet_GetCurrentPageHwnd(sheet)) {
            EnableWindow(main, TRUE);
            DestroyWindow(sheet);
            sheet = nullptr;
            closedAt = i;
        }
        // Messages the sheet takes, such as Enter for its OK, are not dispatched again.
        if (PropSheet_IsDialogMessage(sheet, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return closedAt;
}

TEST_F(Sheets, AModelessSheetIsNoticedClosedThroughItsCurrentPage) {
    PROPSHEETHEADER header =
        Header(main_, pages_, PSH_MODELESS | PSH_NOAPPLYNOW, "Environment Properties");
    // A modeless PropertySheet returns the sheet window itself and does not wait.
    HWND sheet = (HWND)PropertySheet(&header);
    ASSERT_TRUE(IsWindow(sheet));
    EXPECT_TRUE(IsWindowEnabled(main_)) << "a modeless sheet leaves its owner alone";
    EXPECT_NE(PropSheet_GetCurrentPageHwnd(sheet), nullptr);
    // HeadlessDo runs one step on the live sheet right away, without a script.
    ASSERT_TRUE(HeadlessDo(sheet, Step::ShowPage(1)));
    ASSERT_TRUE(HeadlessDo(sheet, Step::SetTextOf(kPageEdit, "water")));
    // Enter in the page's edit reaches the sheet's OK through PSM_ISDIALOGMESSAGE.
    ASSERT_TRUE(ZdUserKey(nullptr, VK_RETURN));
    // The sheet closes while the Enter is handled, and the check runs before the next message.
    // This posted message makes sure there is one more, so the pump notices the close.
    PostMessage(main_, WM_USER, 0, 0);
    PumpWithSheet(main_, sheet);
    EXPECT_EQ(std::count(g_pages.begin(), g_pages.end(), "apply 1 water"), 1);
    EXPECT_EQ(sheet, nullptr) << "the pump noticed the closed sheet and destroyed it";
    EXPECT_TRUE(HeadlessFindWindowRecord(WC_DIALOG, "Environment Properties")->destroyed);
}

TEST_F(Sheets, AModelessSheetClosedByItsCloseBoxAppliesNothing) {
    PROPSHEETHEADER header = Header(main_, pages_, PSH_MODELESS, "Environment Properties");
    HWND sheet = (HWND)PropertySheet(&header);
    // The close box ends the sheet like Cancel, so no page gets PSN_APPLY.
    ASSERT_TRUE(HeadlessDo(sheet, Step::CloseBox()));
    PostMessage(main_, WM_USER, 0, 0);
    PumpWithSheet(main_, sheet);
    EXPECT_EQ(sheet, nullptr);
    EXPECT_EQ(std::count_if(g_pages.begin(), g_pages.end(),
                            [](const std::string& s) { return s.rfind("apply", 0) == 0; }),
              0);
}

// The page button opens dialog 170 with the page as parent. Inside it, main is disabled by the
// modal sheet, the sheet by the inner dialog, and the inner dialog itself stays enabled.
TEST_F(Sheets, AModalDialogFromAPageDisablesTheSheet) {
    HeadlessScriptDialog("Object Properties", {Step::ClickOn(kPageButton), Step::PressOk()});
    PROPSHEETHEADER header = Header(main_, pages_, 0, "Object Properties");
    EXPECT_EQ(PropertySheet(&header), 1);
    std::vector<bool> expected = {false, false, true};
    EXPECT_EQ(g_enabledInsideInner, expected)
        << "main disabled by the sheet, the sheet by the dialog";
    EXPECT_EQ(std::count(g_pages.begin(), g_pages.end(), "inner 1"), 1);
}

TEST_F(Sheets, StartPageAndPageHandles) {
    HPROPSHEETPAGE handles[3];
    // Handles go in phpage, and PSH_PROPSHEETPAGE is left out, so the sheet reads handles, not
    // descriptions.
    for (int i = 0; i < 3; ++i) handles[i] = CreatePropertySheetPage(&pages_[i]);
    PROPSHEETHEADER header{};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_MODELESS;
    header.hwndParent = main_;
    header.pszCaption = "Handles";
    header.nPages = 3;
    header.nStartPage = 2;
    header.phpage = handles;
    HWND sheet = (HWND)PropertySheet(&header);
    ASSERT_TRUE(IsWindow(sheet));
    EXPECT_EQ(ZdSheetCurrentPage(sheet), 2);
    EXPECT_EQ(ZdSheetPageCount(sheet), 3);
    EXPECT_STREQ(ZdSheetPageTitle(sheet, 1), "Display");
    // Page 0 was never shown, so it has no window; the sheet starts on page 2.
    EXPECT_EQ(ZdSheetPageWindow(sheet, 0), nullptr);
    // The sheet owns the page handles it took, so destroying one separately fails.
    EXPECT_FALSE(DestroyPropertySheetPage(handles[0])) << "the sheet took the pages";
    DestroyWindow(sheet);
    header.nPages = 0;
    // A sheet with no pages is refused with -1.
    EXPECT_EQ(PropertySheet(&header), -1);
}

} // namespace
