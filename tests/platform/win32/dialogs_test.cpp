// Dialogs from templates: modal loops (nesting, EndDialog in WM_INITDIALOG, a dialog opened
// after EndDialog), modeless dialogs, the keyboard interface, the dialog-item helpers, and the
// scripted user failing fast on a modal dialog it has no script for.
#include <gtest/gtest.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/window_backend.h"
#include "platform/win32/windows.h"
#include "zdtest/message_log.h"

namespace {

using Step = HeadlessStep;

enum {
    kEdit = 1001,
    kCheck = 1002,
    kNext = 1003,
    kRadio1 = 1010,
    kRadio2 = 1011,
    kRadio3 = 1012,
    kNumber = 1020,
};

// Layout shared by the four form templates. Focus starts on the edit, and Tab then visits the
// check box, Next, OK and Cancel in this order. OK is the default button, so Enter ends the dialog
// with 1. Cancel has the id IDCANCEL, so Escape and the close box reach FormProc as that command.
constexpr ZdDialogItem kFormItems[] = {
    DlgLText("Name:", IDC_STATIC, 7, 7, 40, 8),
    DlgEditText(kEdit, 50, 5, 100, 14, ES_AUTOHSCROLL),
    DlgAutoCheckBox("Option", kCheck, 7, 25, 60, 10),
    DlgPushButton("Next...", kNext, 7, 40, 50, 14),
    DlgDefPushButton("OK", IDOK, 100, 60, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 155, 60, 50, 14),
};
// Has no Cancel control, so Escape and the close box send an IDCANCEL command that AboutProc
// ignores.
constexpr ZdDialogItem kAboutItems[] = {
    DlgCText("About", IDC_STATIC, 7, 7, 100, 8),
    DlgDefPushButton("OK", IDOK, 40, 30, 50, 14),
};
// WS_GROUP on kRadio1 opens the radio group, and WS_GROUP on kNumber closes it, so the group is
// exactly kRadio1 to kRadio3. The edit is 40 by 14 dialog units, which the last test expects to
// map to 60 by 23 pixels.
constexpr ZdDialogItem kItemsItems[] = {
    DlgAutoRadioButton("One", kRadio1, 7, 7, 40, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Two", kRadio2, 7, 20, 40, 10),
    DlgAutoRadioButton("Three", kRadio3, 7, 33, 40, 10),
    DlgEditText(kNumber, 60, 7, 40, 14, WS_GROUP),
    DlgDefPushButton("OK", IDOK, 60, 40, 40, 14),
};
// Because of WS_VISIBLE, CreateDialog shows the dialog at once, as the modeless test checks.
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
// Templates 100 to 103 differ only in id and caption, so nested dialogs and caption lookup can
// tell them apart. Each id indexes g_nextTemplate, so it must stay below 200.
constexpr ZdDialogTemplate kDialogs[] = {
    {100, kDialogStyle, 0, 0, 0, 212, 80, "Form", "MS Sans Serif", 8, kFormItems},
    {101, kDialogStyle, 0, 0, 0, 212, 80, "Second", "MS Sans Serif", 8, kFormItems},
    {102, kDialogStyle, 0, 0, 0, 212, 80, "Third", "MS Sans Serif", 8, kFormItems},
    {103, kDialogStyle, 0, 0, 0, 212, 80, "Fourth", "MS Sans Serif", 8, kFormItems},
    {110, kDialogStyle, 0, 0, 0, 120, 50, "About", "MS Sans Serif", 8, kAboutItems},
    {120, kDialogStyle, 0, 0, 0, 110, 60, "Items", "MS Sans Serif", 8, kItemsItems},
};
// Only dialog templates are registered; the other four resource lists are left empty.
constexpr ZdResources kResources = {kDialogs, {}, {}, {}, {}};

// The function-local static registers the module on the first call only, so every test shares one
// HINSTANCE.
HINSTANCE Module() {
    static HINSTANCE module = ZdRegisterModule("dialogs-test", &kResources);
    return module;
}

// What the form dialogs saw, for the tests to check.
struct FormRecord {
    std::string text;
    // The BST_ value IsDlgButtonChecked gave for kCheck when OK was pressed.
    UINT checked = 0;
    // Set only by the OK handler: whether the dialog's owner was enabled while the dialog ran.
    bool ownerEnabledInside = true;
    // A record made by the OK handler keeps -100 here. A record made by Next keeps empty text and
    // holds the inner DialogBox result.
    INT_PTR innerResult = -100;
};
// Records are appended in the order the handlers finish. An inner dialog's OK record therefore
// comes before the Next record of the dialog that opened it, which fixes the indexes the nested
// tests read.
std::vector<FormRecord> g_forms;
// The template each form opens from its "Next..." button (0: none), and whether it ends first.
int g_nextTemplate[200] = {};
bool g_endBeforeNext = false;

INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // Returning TRUE lets the dialog manager give focus to the first tab stop. Scripts
        // overwrite "start" with SetTextOf.
        SetDlgItemText(dialog, kEdit, "start");
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            FormRecord r;
            char text[64];
            GetDlgItemText(dialog, kEdit, text, sizeof(text));
            r.text = text;
            r.checked = IsDlgButtonChecked(dialog, kCheck);
            // GW_OWNER returns the window given as owner to DialogBox or CreateDialog; a modal
            // loop disables that window.
            r.ownerEnabledInside = IsWindowEnabled(GetWindow(dialog, GW_OWNER)) != FALSE;
            g_forms.push_back(r);
            EndDialog(dialog, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kNext: {
            // The template id the dialog was created from picks the inner template.
            int next = g_nextTemplate[ZdDialogTemplateId(dialog)];
            // When set, the outer dialog is ended before the inner one opens. The inner DialogBox
            // must still run its own loop, and the outer DialogBox later returns 5.
            if (g_endBeforeNext) EndDialog(dialog, 5);
            // Blocks until the inner dialog ends. The owner is this dialog, so this dialog is
            // disabled rather than the main window.
            INT_PTR inner = DialogBox(Module(), MAKEINTRESOURCE(next), dialog, FormProc);
            FormRecord r;
            // Pushed only after the inner dialog returns, so it follows the inner dialog's own OK
            // record.
            r.innerResult = inner;
            g_forms.push_back(r);
            return TRUE;
        }
        }
        // Commands from other controls, such as the check box, are left to the default handling.
        return FALSE;
    }
    return FALSE;
}

// Ends itself while it initialises, as the device dialog does.
INT_PTR CALLBACK SelfClosingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // The form has focusable controls, so the wParam of WM_INITDIALOG is non-zero here and the
        // test expects 7. Ending here means the dialog is destroyed before it is ever shown.
        EndDialog(dialog, LOWORD(wParam) ? 7 : 8);
        return TRUE;
    }
    return FALSE;
}

// Handles only its OK button, as the about box does: Escape and the close box do nothing.
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Returning FALSE for every command except IDOK, including IDCANCEL, leaves the dialog open.
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

// One (control id, notification code) pair for each WM_COMMAND that ItemsProc receives.
std::vector<std::pair<int, int>> g_itemCommands;

INT_PTR CALLBACK ItemsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        g_itemCommands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
        // Every command is handled, but only OK ends the dialog.
        return TRUE;
    }
    return FALSE;
}

class Dialogs : public testing::Test {
  protected:
    void SetUp() override {
        // The globals outlive each test, so they are reset here, before the main window is
        // created.
        g_forms.clear();
        std::fill(std::begin(g_nextTemplate), std::end(g_nextTemplate), 0);
        g_endBeforeNext = false;
        // A window that logs its messages; the EndDialog test counts the WM_ENABLE messages it
        // received.
        main_ = CreateLoggingWindow("Main");
    }
    // Also destroys modeless dialogs that a test leaves open.
    void TearDown() override { HeadlessDestroyAllWindows(); }
    HWND main_ = nullptr;
};

TEST_F(Dialogs, ModalDialogRunsItsOwnLoopWithTheOwnerDisabled) {
    // The steps run in order while dialog 100 waits in its modal loop. PressOk sends IDOK, so
    // FormProc records "typed" and the checked box.
    HeadlessScriptDialog(
        100, {Step::SetTextOf(kEdit, "typed"), Step::CheckBox(kCheck, true), Step::PressOk()});
    EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(100), main_, FormProc), 1);
    ASSERT_EQ(g_forms.size(), 1u);
    EXPECT_EQ(g_forms[0].text, "typed");
    EXPECT_EQ(g_forms[0].checked, (UINT)BST_CHECKED);
    // The owner was disabled inside the loop, then enabled and active again after DialogBox
    // returned.
    EXPECT_FALSE(g_forms[0].ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(GetActiveWindow(), main_) << "the owner is active again";
    // Window records outlive their windows, so the form can still be found after it is destroyed.
    const HeadlessWindowRecord* form = HeadlessFindWindowRecord(WC_DIALOG, "Form");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->templateId, 100);
    EXPECT_TRUE(form->everVisible);
    EXPECT_TRUE(form->destroyed);
}

TEST_F(Dialogs, EndDialogWhileInitialisingMeansTheDialogIsNeverShown) {
    // Cleared so that only messages caused by this DialogBox are counted.
    MessageLog().clear();
    EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(100), main_, SelfClosingProc), 7);
    const HeadlessWindowRecord* form = HeadlessFindWindowRecord(WC_DIALOG, "Form");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->everVisible);
    EXPECT_TRUE(form->destroyed);
    // The child controls of the form must not have been shown either.
    for (const HeadlessWindowRecord& r : HeadlessWindows()) {
        if (r.parent != form->window) continue;
        EXPECT_FALSE(r.everVisible) << r.className << " " << r.id;
    }
    std::vector<UINT> codes = LoggedCodes(main_);
    // No WM_ENABLE at all means the owner was neither disabled nor re-enabled.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)WM_ENABLE), 0)
        << "the owner was never disabled";
    EXPECT_TRUE(HeadlessModals().empty()) << "it never waited for the user";
}

TEST_F(Dialogs, ADialogBoxStartedFromAHandlerAfterEndDialogRuns) {
    g_nextTemplate[100] = 101;
    g_endBeforeNext = true;
    HeadlessScriptDialog(100, {Step::ClickOn(kNext)});
    HeadlessScriptDialog(101, {Step::SetTextOf(kEdit, "inner"), Step::PressOk()});
    // 5 comes from the EndDialog call made before the inner dialog opened. g_forms[0] is the inner
    // OK record and g_forms[1] is the outer Next record, with inner result 1.
    EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(100), main_, FormProc), 5);
    ASSERT_EQ(g_forms.size(), 2u);
    EXPECT_EQ(g_forms[0].text, "inner") << "the second dialog ran with its own loop";
    EXPECT_EQ(g_forms[1].innerResult, 1);
    EXPECT_TRUE(IsWindowEnabled(main_));
}

// The chain is 100, 101, 102. The records are: 102's OK ("deep"), 101's Next (1), 100's Next
// (IDCANCEL, because 101 cancelled without a record), and 100's OK, four in all.
TEST_F(Dialogs, ModalsNestThreeDeepWithEachOwnerDisabled) {
    g_nextTemplate[100] = 101;
    g_nextTemplate[101] = 102;
    std::vector<bool> enabledInside;
    HeadlessScriptDialog(100, {Step::ClickOn(kNext), Step::PressOk()});
    HeadlessScriptDialog(101, {Step::ClickOn(kNext), Step::PressCancel()});
    HeadlessScriptDialog(102, {Step::Call([&](HWND third) {
                                   HWND second = GetWindow(third, GW_OWNER);
                                   HWND first = GetWindow(second, GW_OWNER);
                                   enabledInside = {IsWindowEnabled(main_) != FALSE,
                                                    IsWindowEnabled(first) != FALSE,
                                                    IsWindowEnabled(second) != FALSE,
                                                    IsWindowEnabled(third) != FALSE};
                                   EXPECT_EQ(ZdModalWindows().size(), 3u);
                                   // The first dialog is disabled beneath the modal ones, so the
                                   // simulated click is refused.
                                   EXPECT_FALSE(ZdUserClick(GetDlgItem(first, IDOK)))
                                       << "the user cannot reach a dialog under a modal one";
                               }),
                               Step::SetTextOf(kEdit, "deep"), Step::PressOk()});
    EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(100), main_, FormProc), 1);
    // Only the innermost dialog is enabled: main window, first and second are disabled, the third
    // is not.
    std::vector<bool> expected = {false, false, false, true};
    EXPECT_EQ(enabledInside, expected);
    ASSERT_EQ(g_forms.size(), 4u);
    EXPECT_EQ(g_forms[0].text, "deep");
    EXPECT_EQ(g_forms[1].innerResult, 1);
    EXPECT_EQ(g_forms[2].innerResult, IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_TRUE(ZdModalWindows().empty());
}

TEST_F(Dialogs, AModalFromAModelessDialogDisablesOnlyThatDialog) {
    g_nextTemplate[100] = 101;
    HWND modeless = CreateDialog(Module(), MAKEINTRESOURCE(100), main_, FormProc);
    ASSERT_NE(modeless, nullptr);
    EXPECT_TRUE(IsWindowVisible(modeless)) << "a template with WS_VISIBLE shows at once";
    bool mainEnabled = false, modelessEnabled = true;
    HeadlessScriptDialog(101, {Step::Call([&](HWND) {
                                   mainEnabled = IsWindowEnabled(main_) != FALSE;
                                   modelessEnabled = IsWindowEnabled(modeless) != FALSE;
                               }),
                               Step::PressOk()});
    // HeadlessDo runs one step on an existing modeless dialog. The click opens dialog 101, owned
    // by the modeless one, and returns after that dialog ends.
    ASSERT_TRUE(HeadlessDo(modeless, Step::ClickOn(kNext)));
    EXPECT_TRUE(mainEnabled);
    EXPECT_FALSE(modelessEnabled);
    // The modeless dialog is enabled again once the modal dialog it owned has ended.
    EXPECT_TRUE(IsWindowEnabled(modeless));
    ASSERT_EQ(g_forms.size(), 2u);
    EXPECT_EQ(g_forms[1].innerResult, 1);
    EXPECT_TRUE(IsWindow(modeless)) << "a modeless dialog stays until destroyed";
}

TEST_F(Dialogs, EnterEscapeTabAndTheCloseBox) {
    struct Case {
        const char* name;
        std::vector<HeadlessStep> steps;
        INT_PTR result;
    };
    // Focus starts on the edit. Four Tabs move it through the check box, Next and OK to Cancel, so
    // Enter presses Cancel and the result is IDCANCEL.
    std::vector<Case> cases = {
        {"Enter presses the default button", {Step::PressKey(VK_RETURN)}, 1},
        {"Escape cancels", {Step::PressKey(VK_ESCAPE)}, IDCANCEL},
        {"the close box cancels", {Step::CloseBox()}, IDCANCEL},
        {"Enter on a focused push button presses it",
         {Step::PressKey(VK_TAB), Step::PressKey(VK_TAB), Step::PressKey(VK_TAB),
          Step::PressKey(VK_TAB), Step::PressKey(VK_RETURN)},
         IDCANCEL},
    };
    for (const Case& c : cases) {
        // Each DialogBox consumes one script, so template 100 is scripted again for every case.
        HeadlessScriptDialog(100, c.steps);
        EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(100), main_, FormProc), c.result) << c.name;
    }
}

TEST_F(Dialogs, TabWalksTheTabStopsInTemplateOrder) {
    std::vector<int> focused;
    // Records the control id of whichever control has focus when the step runs.
    auto record = [&](HWND) { focused.push_back(GetDlgCtrlID(GetFocus())); };
    HeadlessScriptDialog(100, {Step::Call(record), Step::PressKey(VK_TAB), Step::Call(record),
                               Step::PressKey(VK_TAB), Step::Call(record), Step::PressKey(VK_TAB),
                               Step::Call(record), Step::PressKey(VK_TAB), Step::Call(record),
                               Step::PressKey(VK_TAB), Step::Call(record), Step::PressCancel()});
    DialogBox(Module(), MAKEINTRESOURCE(100), main_, FormProc);
    // Six samples: the starting focus, then one after each of five Tabs. The fifth Tab wraps from
    // Cancel back to the edit.
    std::vector<int> expected = {kEdit, kCheck, kNext, IDOK, IDCANCEL, kEdit};
    EXPECT_EQ(focused, expected);
}

TEST_F(Dialogs, AProcedureThatIgnoresCancelKeepsItsDialogOpen) {
    bool open = false;
    // Escape and the close box each send IDCANCEL, which AboutProc ignores. The dialog is still
    // visible afterwards, and OK ends it.
    HeadlessScriptDialog(110,
                         {Step::PressKey(VK_ESCAPE), Step::CloseBox(),
                          Step::Call([&](HWND dialog) { open = IsWindowVisible(dialog) != FALSE; }),
                          Step::PressOk()});
    EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(110), main_, AboutProc), 1);
    EXPECT_TRUE(open);
}

std::vector<std::string> g_failures;
// Stores each failure message so the test can inspect it instead of failing.
void CollectFailure(const std::string& message) {
    g_failures.push_back(message);
}

// Runs `code` with failures of the scripted user collected instead of failing the test.
template <class F> std::vector<std::string> Failures(F code) {
    g_failures.clear();
    // The previous handler is saved and put back, so later tests fail normally again.
    HeadlessFailureHandler saved = HeadlessGetFailureHandler();
    HeadlessSetFailureHandler(CollectFailure);
    code();
    HeadlessSetFailureHandler(saved);
    return g_failures;
}

TEST_F(Dialogs, AnUnscriptedModalFailsTheTestAtOnceAndIsCancelled) {
    INT_PTR result = 0;
    std::vector<std::string> failures =
        Failures([&] { result = DialogBox(Module(), MAKEINTRESOURCE(100), main_, FormProc); });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(failures.size(), 1u);
    // The message names both the template id and the caption.
    EXPECT_NE(failures[0].find("dialog 100 \"Form\""), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("no script"), std::string::npos) << failures[0];
    EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(Dialogs, ScriptMistakesAreReported) {
    std::vector<std::string> failures = Failures([&] {
        HeadlessScriptDialog(100, {Step::SetTextOf(kEdit, "a")});
        // When the steps run out, the dialog is cancelled and a failure is reported.
        EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(100), main_, FormProc), IDCANCEL);
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("ran out of steps"), std::string::npos) << failures[0];

    failures = Failures([&] {
        // 4242 is not a control of the form, so the step cannot be run.
        HeadlessScriptDialog(100, {Step::ClickOn(4242)});
        DialogBox(Module(), MAKEINTRESOURCE(100), main_, FormProc);
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("no such control"), std::string::npos) << failures[0];

    failures = Failures([&] {
        // The first PressOk ends the dialog, which leaves the second step unused and reported.
        HeadlessScriptDialog(100, {Step::PressOk(), Step::PressOk()});
        DialogBox(Module(), MAKEINTRESOURCE(100), main_, FormProc);
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("1 step(s) left"), std::string::npos) << failures[0];

    failures = Failures([&] {
        // A script that no dialog consumes is reported only when HeadlessCheckScriptsUsed is
        // called.
        HeadlessScriptDialog(100, {});
        HeadlessCheckScriptsUsed();
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("never used"), std::string::npos) << failures[0];
}

TEST_F(Dialogs, ScriptsAreFoundByCaptionToo) {
    // Keyed by caption instead of template id; template 101 has the caption "Second".
    HeadlessScriptDialog("Second", {Step::SetTextOf(kEdit, "by caption"), Step::PressOk()});
    EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(101), main_, FormProc), 1);
    ASSERT_EQ(g_forms.size(), 1u);
    EXPECT_EQ(g_forms[0].text, "by caption");
}

TEST_F(Dialogs, MissingTemplatesAndBadOwnersFail) {
    // A template id that does not exist and a destroyed owner both make DialogBox return -1.
    // CreateDialog returns nullptr for a missing template.
    EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(999), main_, FormProc), -1);
    HWND gone = CreateLoggingWindow("Gone");
    DestroyWindow(gone);
    EXPECT_EQ(DialogBox(Module(), MAKEINTRESOURCE(100), gone, FormProc), -1);
    EXPECT_EQ(CreateDialog(Module(), MAKEINTRESOURCE(999), main_, FormProc), nullptr);
}

TEST_F(Dialogs, ItemHelpersReadAndWriteThroughTheControls) {
    g_itemCommands.clear();
    HWND dialog = CreateDialog(Module(), MAKEINTRESOURCE(120), main_, ItemsProc);
    ASSERT_NE(dialog, nullptr);
    struct IntCase {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Leading and trailing spaces are accepted, and a minus sign only when signed. Trailing
    // letters and empty text fail. 4294967295 is the largest unsigned value and 4294967296
    // overflows it. 2147483648 is one past the signed maximum. A failed parse returns 0.
    const IntCase ints[] = {
        {"42", FALSE, 42, TRUE},
        {"  -17 ", TRUE, (UINT)-17, TRUE},
        {"-17", FALSE, 0, FALSE},
        {"12abc", TRUE, 0, FALSE},
        {"", TRUE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"2147483648", TRUE, 0, FALSE},
    };
    for (const IntCase& c : ints) {
        SetDlgItemText(dialog, kNumber, c.text);
        // Starts at -1 so that a helper which never writes the flag is caught.
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(dialog, kNumber, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    // With the signed flag, (UINT)-5 is written as the text "-5".
    SetDlgItemInt(dialog, kNumber, (UINT)-5, TRUE);
    char text[16];
    GetDlgItemText(dialog, kNumber, text, sizeof(text));
    EXPECT_STREQ(text, "-5");
    // A buffer of 2 holds one character plus the terminator, so the call returns 1 and the text is
    // "-".
    EXPECT_EQ(GetDlgItemText(dialog, kNumber, text, 2), 1u) << "cut to the buffer";
    EXPECT_STREQ(text, "-");

    g_itemCommands.clear();
    // Checks kRadio2 and clears the other buttons from kRadio1 to kRadio3 without sending any
    // WM_COMMAND, as the next checks show.
    CheckRadioButton(dialog, kRadio1, kRadio3, kRadio2);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio2), (UINT)BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio1), (UINT)BST_UNCHECKED);
    EXPECT_TRUE(g_itemCommands.empty()) << "CheckRadioButton sends nothing";
    // SendDlgItemMessage reaches the same button that IsDlgButtonChecked reads.
    EXPECT_EQ(SendDlgItemMessage(dialog, kRadio2, BM_GETCHECK, 0, 0), BST_CHECKED);
    // An id that no control has gives a null handle.
    EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, kRadio3)), kRadio3);

    // Dialog units: 4 horizontal units are 6 pixels, 8 vertical units 13 pixels in the 8-point
    // font.
    RECT r{0, 0, 4, 8};
    MapDialogRect(dialog, &r);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.bottom, 13);
    RECT edit;
    // The edit's 40 by 14 dialog units map to 40*6/4 = 60 and 14*13/8 = 22.75, which the test
    // expects as 23 pixels.
    GetWindowRect(GetDlgItem(dialog, kNumber), &edit);
    EXPECT_EQ(edit.right - edit.left, 60);
    EXPECT_EQ(edit.bottom - edit.top, 23);
    // A modeless dialog lasts until it is destroyed explicitly.
    DestroyWindow(dialog);
}

} // namespace
