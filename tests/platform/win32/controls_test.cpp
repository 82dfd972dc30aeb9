// Controls from a dialog template, driven through the headless user: which changes notify and
// which do not, edits and their limit, combo and list boxes, trackbars with signed ranges, the
// reversed up-down range, progress bars, tree views, and the rebar with its tool bar.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "zdtest/control_dialog.h"
#include "zdtest/message_log.h"

namespace {

// What the dialog's procedure saw, one readable line per message (focus notices left out).
std::vector<std::string> g_events;
// The check box's state read by ControlsProc at its last BN_CLICKED; 99 is none of the BST_
// values, so a value still 99 means no click arrived.
UINT g_checkAtClick = 99;

// Reads the check box state while the click notification is being handled, then hands every
// message to LogControlReport, which appends its line to g_events and whose result is returned.
INT_PTR CALLBACK ControlsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == kCheck && HIWORD(wParam) == BN_CLICKED)
        g_checkAtClick = IsDlgButtonChecked(dialog, kCheck);
    return LogControlReport(message, wParam, lParam, g_events);
}

// Each test gets a fresh Main window and a dialog from template 400, filled by FillControlDialog,
// which also hands back the tree's root_ and leaf_ items. g_events is cleared after filling, so
// tests see only the messages their own actions cause.
class Controls : public testing::Test {
  protected:
    void SetUp() override {
        g_events.clear();
        main_ = CreateLoggingWindow("Main", 600, 500);
        dialog_ = CreateDialog(ControlDialogModule(), MAKEINTRESOURCE(400), main_, ControlsProc);
        ASSERT_NE(dialog_, nullptr);
        FillControlDialog(dialog_, &root_, &leaf_);
        g_events.clear();
    }
    void TearDown() override { HeadlessDestroyAllWindows(); }
    HWND Item(int id) { return GetDlgItem(dialog_, id); }

    HWND main_ = nullptr;
    HWND dialog_ = nullptr;
    HTREEITEM root_ = nullptr;
    HTREEITEM leaf_ = nullptr;
};

TEST_F(Controls, EveryClassIsBuiltFromTheTemplate) {
    struct Expect {
        int id;
        const char* className;
    };
    const Expect expected[] = {
        {kPush, "Button"},
        {kCheck, "Button"},
        {kGroup, "Button"},
        {kText, "Static"},
        {kPicture, "Static"},
        {kEdit, "Edit"},
        {kMemo, "Edit"},
        {kCombo, "ComboBox"},
        {kList, "ListBox"},
        {kComboEx, "ComboBoxEx32"},
        {kSlider, "msctls_trackbar32"},
        {kSpin, "msctls_updown32"},
        {kProgress, "msctls_progress32"},
        {kTree, "SysTreeView32"},
    };
    for (const Expect& e : expected) {
        HeadlessControl c = HeadlessReadControl(dialog_, e.id);
        EXPECT_EQ(c.className, e.className) << e.id;
        EXPECT_TRUE(c.visible) << e.id;
    }
    // The text is stored as given, ampersands included.
    EXPECT_EQ(HeadlessReadControl(dialog_, kText).text, "&Label && more");
    HBITMAP picture = (HBITMAP)SendDlgItemMessage(dialog_, kPicture, STM_GETIMAGE, IMAGE_BITMAP, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(ZdImageOf(picture)->pixels[1], 0x0000FF00u);
    EXPECT_EQ(SendDlgItemMessage(dialog_, kNoPicture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0)
        << "a missing picture leaves the control empty";
    EXPECT_EQ(HeadlessReadControl(dialog_, kComboEx).items,
              (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_EQ(SendMessage(Item(kSpin), UDM_GETBUDDY, 0, 0), (LRESULT)Item(kBuddy))
        << "the buddy is the control before";
    // Children are listed under their parent, indented by two spaces.
    EXPECT_EQ(HeadlessTreeLines(Item(kTree)), (std::vector<std::string>{"root", "  leaf"}));
}

TEST_F(Controls, WhichChangesNotifyTheParent) {
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> events;
    };
    // Selection, check and position setters sent by the program notify nothing. Setting a
    // single-line edit's text sends EN_UPDATE then EN_CHANGE, while a multi-line edit's sends
    // none, and UDM_SETPOS notifies only through the buddy edit whose text it changes.
    const std::vector<Case> cases = {
        {"CB_SETCURSEL", [&] { SendMessage(Item(kCombo), CB_SETCURSEL, 1, 0); }, {}},
        {"LB_SETCURSEL", [&] { SendMessage(Item(kList), LB_SETCURSEL, 1, 0); }, {}},
        {"TBM_SETPOS", [&] { SendMessage(Item(kSlider), TBM_SETPOS, TRUE, 40); }, {}},
        {"BM_SETCHECK", [&] { SendMessage(Item(kCheck), BM_SETCHECK, BST_CHECKED, 0); }, {}},
        {"CheckRadioButton", [&] { CheckRadioButton(dialog_, kRadioA, kRadioB, kRadioB); }, {}},
        {"CheckDlgButton", [&] { CheckDlgButton(dialog_, kCheck, BST_UNCHECKED); }, {}},
        {"PBM_SETPOS", [&] { SendMessage(Item(kProgress), PBM_SETPOS, 30, 0); }, {}},
        {"TVM_EXPAND",
         [&] { SendMessage(Item(kTree), TVM_EXPAND, TVE_COLLAPSE, (LPARAM)root_); },
         {}},
        {"CB_SETCURSEL on the extended combo",
         [&] { SendMessage(Item(kComboEx), CB_SETCURSEL, 2, 0); },
         {}},
        {"WM_SETTEXT on an edit",
         [&] { SetDlgItemText(dialog_, kEdit, "x"); },
         {Cmd(kEdit, EN_UPDATE), Cmd(kEdit, EN_CHANGE)}},
        {"WM_SETTEXT on a multi-line edit", [&] { SetDlgItemText(dialog_, kMemo, "a\r\nb"); }, {}},
        {"UDM_SETPOS (the buddy's text changes)",
         [&] { SendMessage(Item(kSpin), UDM_SETPOS, 0, 12); },
         {Cmd(kBuddy, EN_UPDATE), Cmd(kBuddy, EN_CHANGE)}},
        {"TVM_SELECTITEM",
         [&] { SendMessage(Item(kTree), TVM_SELECTITEM, TVGN_CARET, (LPARAM)root_); },
         {Note(kTree, TVN_SELCHANGING), Note(kTree, TVN_SELCHANGED)}},
        {"BM_CLICK", [&] { SendMessage(Item(kPush), BM_CLICK, 0, 0); }, {Cmd(kPush, BN_CLICKED)}},
        {"user click on a push button",
         [&] { ZdUserClick(Item(kPush)); },
         {Cmd(kPush, BN_CLICKED)}},
        {"user click on a check box",
         [&] { ZdUserClick(Item(kCheck)); },
         {Cmd(kCheck, BN_CLICKED)}},
        {"user click on a radio button",
         [&] { ZdUserClick(Item(kRadioA)); },
         {Cmd(kRadioA, BN_CLICKED)}},
        {"user types into an edit",
         [&] { ZdUserTypeText(Item(kEdit), "typed"); },
         {Cmd(kEdit, EN_UPDATE), Cmd(kEdit, EN_CHANGE)}},
        {"user picks a combo box entry",
         [&] { ZdUserSelectItem(Item(kCombo), 2); },
         {Cmd(kCombo, CBN_DROPDOWN), Cmd(kCombo, CBN_SELENDOK), Cmd(kCombo, CBN_CLOSEUP),
          Cmd(kCombo, CBN_SELCHANGE)}},
        {"user picks an extended combo box entry",
         [&] { ZdUserSelectItem(Item(kComboEx), 0); },
         {Cmd(kComboEx, CBN_DROPDOWN), Cmd(kComboEx, CBN_SELENDOK), Cmd(kComboEx, CBN_CLOSEUP),
          Cmd(kComboEx, CBN_SELCHANGE)}},
        {"user picks a list box entry",
         [&] { ZdUserSelectItem(Item(kList), 0); },
         {Cmd(kList, LBN_SELCHANGE)}},
        {"user drags the trackbar",
         [&] { ZdUserDragTrackbar(Item(kSlider), 77); },
         {HScroll(kSlider, TB_THUMBTRACK), HScroll(kSlider, TB_THUMBPOSITION),
          HScroll(kSlider, TB_ENDTRACK)}},
        {"user presses the up arrow",
         [&] { ZdUserPressUpDown(Item(kSpin), TRUE); },
         {Note(kSpin, UDN_DELTAPOS), Cmd(kBuddy, EN_UPDATE), Cmd(kBuddy, EN_CHANGE),
          VScroll(kSpin, SB_THUMBPOSITION), VScroll(kSpin, SB_ENDSCROLL)}},
        {"user clicks a tree item",
         [&] {
             // The TVM_SELECTITEM case earlier left root_ selected, so the selection is cleared
             // first and its notifications dropped; otherwise the click would not be a selection
             // change.
             SendMessage(Item(kTree), TVM_SELECTITEM, TVGN_CARET, 0);
             g_events.clear();
             ZdUserClickTreeItem(Item(kTree), root_, FALSE);
         },
         {Note(kTree, TVN_SELCHANGING), Note(kTree, TVN_SELCHANGED), Note(kTree, NM_CLICK)}},
        {"user right-clicks a tree item",
         [&] { ZdUserClickTreeItem(Item(kTree), root_, TRUE); },
         {Note(kTree, NM_RCLICK)}},
    };
    // Cases run in order on one dialog, and each sees the state the earlier ones left, so adding
    // or moving a case may change what a later one expects.
    for (const Case& c : cases) {
        g_events.clear();
        c.act();
        EXPECT_EQ(g_events, c.events) << c.name;
    }
}

TEST_F(Controls, AutoButtonsChangeStateBeforeTheyNotify) {
    // Reset because the global outlives each test.
    g_checkAtClick = 99;
    ASSERT_TRUE(ZdUserClick(Item(kCheck)));
    // The auto check box toggled before BN_CLICKED reached the procedure, so the procedure read
    // the new state.
    EXPECT_EQ(g_checkAtClick, (UINT)BST_CHECKED);
    ASSERT_TRUE(ZdUserClick(Item(kCheck)));
    EXPECT_EQ(g_checkAtClick, (UINT)BST_UNCHECKED);
    ASSERT_TRUE(ZdUserClick(Item(kRadioA)));
    ASSERT_TRUE(ZdUserClick(Item(kRadioB)));
    // Clicking kRadioB cleared kRadioA, so the two act as one group.
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioA), (UINT)BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioB), (UINT)BST_CHECKED);
    EXPECT_FALSE(ZdUserClick(Item(kGroup))) << "a group box is not a button to press";
    EnableWindow(Item(kPush), FALSE);
    g_events.clear();
    EXPECT_FALSE(ZdUserClick(Item(kPush)));
    EXPECT_TRUE(g_events.empty());
}

TEST_F(Controls, EditLimitAppliesToTypingOnlyAndMultiLineTextUsesCrLf) {
    HWND edit = Item(kEdit);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    SetWindowText(edit, "1234567890");
    EXPECT_EQ(HeadlessReadControl(edit).text, "1234567890")
        << "the program may set more than the limit";
    g_events.clear();
    // Typing replaces the whole text and stops at five characters; EN_MAXTEXT comes before the
    // usual update and change pair.
    ZdUserTypeText(edit, "abcdefgh");
    EXPECT_EQ(HeadlessReadControl(edit).text, "abcde");
    std::vector<std::string> expected = {Cmd(kEdit, EN_MAXTEXT), Cmd(kEdit, EN_UPDATE),
                                         Cmd(kEdit, EN_CHANGE)};
    EXPECT_EQ(g_events, expected);
    ZdUserTypeText(edit, "one\ntwo");
    EXPECT_EQ(HeadlessReadControl(edit).text, "one") << "a single-line edit takes the first line";

    HWND memo = Item(kMemo);
    // Bare LF and CR LF are both stored as CR LF.
    ZdUserTypeText(memo, "first\nsecond\r\nthird");
    EXPECT_EQ(HeadlessReadControl(memo).text, "first\r\nsecond\r\nthird");
    EXPECT_EQ(SendMessage(memo, EM_GETLINECOUNT, 0, 0), 3);
    // "first" plus CR LF takes 7 characters, so the second line starts at index 7, and
    // EM_LINELENGTH given that index returns the 6 of "second".
    EXPECT_EQ(SendMessage(memo, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessage(memo, EM_LINELENGTH, 7, 0), 6);
    char line[16] = {};
    *(WORD*)line = sizeof(line);
    EXPECT_EQ(SendMessage(memo, EM_GETLINE, 2, (LPARAM)line), 5);
    EXPECT_EQ(std::string(line, 5), "third");

    // Typing key by key, with Enter making a line break in a multi-line edit that wants it.
    SetWindowText(memo, "");
    SetFocus(memo);
    // Letters arrive without Shift and come out lower case. Enter makes a CR LF break and
    // Backspace deletes the 'b' before it, so the five keys leave "a", a break and "c".
    for (UINT key : {(UINT)'A', (UINT)VK_RETURN, (UINT)'B', (UINT)VK_BACK, (UINT)'C'})
        ZdUserKey(memo, key);
    HeadlessPump();
    EXPECT_EQ(HeadlessReadControl(memo).text, "a\r\nc");
    SendMessage(memo, EM_SETREADONLY, TRUE, 0);
    EXPECT_FALSE(ZdUserTypeText(memo, "x"));
}

TEST_F(Controls, ComboAndListSelectionsAndEntries) {
    HWND combo = Item(kCombo);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "no selection yet";
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(HeadlessReadControl(combo).text, "green");
    // Inserting at 0 shifts every entry down one, so the selected "green" moves from 1 to 2.
    // Deleting index 2 then removes it, returns the 3 entries left and leaves no selection.
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 0, (LPARAM) "black"), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2) << "the selection follows its entry";
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 7, 0), CB_ERR);
    // Searches ignore case. CB_FINDSTRINGEXACT needs the whole text; the prefix search from -1
    // finds "black" at 0, and from 0 it skips that entry and finds "blue" at 2.
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "BLUE"), 2);
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "bl"), 0)
        << "prefix search from the start";
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, 0, (LPARAM) "BL"), 2) << "searching after entry 0";
    char text[16];
    // CB_GETLBTEXT returns the length without the NUL: 4 for "blue".
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 2, (LPARAM)text), 4);
    EXPECT_STREQ(text, "blue");
    SendMessage(combo, CB_SETITEMDATA, 2, 99);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), 99);
    EXPECT_FALSE(ZdUserSelectItem(combo, 9)) << "no such entry";
    EXPECT_FALSE(ZdUserTypeText(combo, "x")) << "a drop-down list takes no typing";
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);

    HWND list = Item(kList);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    ZdUserSelectItem(list, 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    // -1 clears the selection, and the call itself returns LB_ERR.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, (WPARAM)-1, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(Controls, TrackbarRangesAreSignedAndPositionsStayInside) {
    HWND slider = Item(kSlider);
    // The range packs the minimum in the low word and the maximum in the high word, 16 bits each;
    // -100 goes in as its 16-bit pattern and comes back out as signed.
    SendMessage(slider, TBM_SETRANGE, TRUE, MAKELONG((WORD)(SHORT)-100, 100));
    EXPECT_EQ(SendMessage(slider, TBM_GETRANGEMIN, 0, 0), -100);
    EXPECT_EQ(SendMessage(slider, TBM_GETRANGEMAX, 0, 0), 100);
    // Positions outside the range are clamped: -250 becomes -100.
    SendMessage(slider, TBM_SETPOS, TRUE, -250);
    EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), -100);
    // Raising the maximum first keeps -100 inside; raising the minimum to 0 then leaves it
    // outside, so it is moved to 0.
    SendMessage(slider, TBM_SETRANGEMAX, TRUE, 16383);
    SendMessage(slider, TBM_SETRANGEMIN, TRUE, 0);
    EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 0) << "moved inside the new range";
    ZdUserDragTrackbar(slider, 16383);
    EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 16383);
    ZdUserDragTrackbar(slider, 9999);
    EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 9999)
        << "positions finer than a pixel are reached";
    // A drag past the maximum stops at 16383.
    ZdUserDragTrackbar(slider, 20000);
    EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 16383);
}

TEST_F(Controls, UpDownKeepsAReversedRangeSoUpMakesTheNumberSmaller) {
    HWND spin = Item(kSpin);
    // Low word 0 is the upper end, high word 50 the lower end.
    SendMessage(spin, UDM_SETRANGE, 0, MAKELONG(0, 50));
    EXPECT_EQ(SendMessage(spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 50));
    // UDM_SETPOS also writes the number into the buddy edit.
    SendMessage(spin, UDM_SETPOS, 0, 10);
    EXPECT_EQ(HeadlessReadControl(dialog_, kBuddy).text, "10");
    // With the reversed range, up moves toward the low word's 0: 10 becomes 9, and two presses
    // down then make it 11.
    ZdUserPressUpDown(spin, TRUE);
    EXPECT_EQ(LOWORD(SendMessage(spin, UDM_GETPOS, 0, 0)), 9);
    ZdUserPressUpDown(spin, FALSE);
    ZdUserPressUpDown(spin, FALSE);
    EXPECT_EQ(LOWORD(SendMessage(spin, UDM_GETPOS, 0, 0)), 11);
    EXPECT_EQ(HeadlessReadControl(dialog_, kBuddy).text, "11");
    SendMessage(spin, UDM_SETPOS, 0, 0);
    ZdUserPressUpDown(spin, TRUE);
    EXPECT_EQ(LOWORD(SendMessage(spin, UDM_GETPOS, 0, 0)), 0)
        << "stops at the end without wrapping";
    // The position is read back from what the user typed into the buddy.
    ZdUserTypeText(Item(kBuddy), "37");
    // UDM_GETPOS returns the position in the low word and a nonzero high word when the buddy's
    // text is no number in range.
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS, 0, 0), MAKELONG(37, 0));
    ZdUserTypeText(Item(kBuddy), "abc");
    EXPECT_NE(HIWORD(SendMessage(spin, UDM_GETPOS, 0, 0)), 0) << "not a number";
    ZdUserTypeText(Item(kBuddy), "60");
    EXPECT_NE(HIWORD(SendMessage(spin, UDM_GETPOS, 0, 0)), 0) << "outside the range";
}

TEST_F(Controls, ProgressBarStepsAndStartsOverPastTheEnd) {
    HWND bar = Item(kProgress);
    // PBM_SETRANGE returns the old range packed as low and high words, here the 0 to 100 the bar
    // started with.
    EXPECT_EQ(SendMessage(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 20)), MAKELONG(0, 100));
    SendMessage(bar, PBM_SETSTEP, 8, 0);
    // Each step adds 8: 0, 8, 16.
    SendMessage(bar, PBM_STEPIT, 0, 0);
    SendMessage(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 16);
    // PBM_STEPIT returns the position before the step; 16 + 8 = 24 passes the end at 20 and starts
    // over at 24 - 20 = 4.
    EXPECT_EQ(SendMessage(bar, PBM_STEPIT, 0, 0), 16);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 4);
    // PBM_SETPOS also returns the old position, and 99 is clamped to the maximum 20.
    EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 99, 0), 4);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 20);
}

TEST_F(Controls, TreeItemsInsertNavigateHitTestAndDelete) {
    HWND tree = Item(kTree);
    // "second" goes after root, TVI_FIRST puts "first" at the front, and TVI_SORT orders root_'s
    // children, so "a" comes before "b" and both come before "leaf".
    HTREEITEM second = AddItem(tree, TVI_ROOT, "second");
    HTREEITEM first = AddItem(tree, TVI_ROOT, "first", TVI_FIRST);
    HTREEITEM b = AddItem(tree, root_, "b", TVI_SORT);
    HTREEITEM a = AddItem(tree, root_, "a", TVI_SORT);
    EXPECT_EQ(HeadlessTreeLines(tree),
              (std::vector<std::string>{"first", "root", "  a", "  b", "  leaf", "second"}));
    EXPECT_EQ((HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), first);
    EXPECT_EQ((HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)root_), second);
    EXPECT_EQ((HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)root_), a);
    EXPECT_EQ((HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)b), root_);
    // The count includes all six items, children as well as top-level ones.
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 6);
    EXPECT_FALSE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)second)) << "nothing to expand";

    RECT r;
    // TVM_GETITEMRECT takes the item handle in the rectangle's first bytes; TRUE asks for the
    // label's rectangle only, so its centre hits the label.
    memcpy(&r, &b, sizeof(b)); // the item goes in, the rectangle comes out
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&r));
    TVHITTESTINFO hit{{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 0, nullptr};
    EXPECT_EQ((HTREEITEM)SendMessage(tree, TVM_HITTEST, 0, (LPARAM)&hit), b);
    EXPECT_TRUE(hit.flags & TVHT_ONITEMLABEL);
    hit.pt.y = 1000;
    EXPECT_EQ((HTREEITEM)SendMessage(tree, TVM_HITTEST, 0, (LPARAM)&hit), nullptr);

    g_events.clear();
    EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, (LPARAM)root_));
    std::vector<std::string> deleted(4, Note(kTree, TVN_DELETEITEM));
    EXPECT_EQ(g_events, deleted) << "the item and its three children";
    EXPECT_EQ(HeadlessTreeLines(tree), (std::vector<std::string>{"first", "second"}));
    // Handles of deleted items are stale: calls with them fail and touch nothing.
    TVITEM item{};
    item.mask = TVIF_TEXT;
    item.hItem = a;
    item.pszText = (LPSTR) "x";
    EXPECT_FALSE(SendMessage(tree, TVM_SETITEM, 0, (LPARAM)&item));
    EXPECT_FALSE(SendMessage(tree, TVM_DELETEITEM, 0, (LPARAM)leaf_));
    EXPECT_EQ(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)a), 0);
    EXPECT_FALSE(ZdUserClickTreeItem(tree, a, TRUE));
    // The items left are unaffected and still found by their text.
    EXPECT_EQ(HeadlessFindTreeItem(tree, "second"), second);
}

// A top-level tree window tells its owner about right clicks; the owner hit-tests the click
// where the message says it happened.
TEST(ControlWindows, ATopLevelTreeNotifiesItsOwnerOfRightClicks) {
    MessageLog().clear();
    HWND main = CreateLoggingWindow("Main", 600, 500);
    // WS_POPUP with main as the parent argument makes main the owner rather than the parent, so
    // notifications go to the owner.
    HWND tree = CreateWindowEx(0, WC_TREEVIEW, "Motion List",
                               WS_POPUP | WS_CAPTION | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS |
                                   TVS_LINESATROOT,
                               20, 20, 300, 300, main, nullptr, nullptr, nullptr);
    HTREEITEM layer = AddItem(tree, TVI_ROOT, "Layer 0");
    HTREEITEM motion = AddItem(tree, layer, "Walk");
    // Expanded so the child is shown and can be clicked.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)layer);
    HTREEITEM hitItem = nullptr;
    // The hook handles main's NM_RCLICK itself. GetMessagePos gives the screen point of the
    // message being handled, which is converted into the tree's client coordinates before
    // TVM_HITTEST. Returning true with result 1 reports the message handled.
    SetLogHook([&](HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
        if (window != main || message != WM_NOTIFY || ((NMHDR*)lParam)->code != NM_RCLICK)
            return false;
        DWORD pos = GetMessagePos();
        TVHITTESTINFO hit{{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)}, 0, nullptr};
        ScreenToClient(((NMHDR*)lParam)->hwndFrom, &hit.pt);
        hitItem = (HTREEITEM)SendMessage(((NMHDR*)lParam)->hwndFrom, TVM_HITTEST, 0, (LPARAM)&hit);
        result = 1;
        return true;
    });
    ASSERT_TRUE(ZdUserClickTreeItem(tree, motion, TRUE));
    EXPECT_EQ(hitItem, motion);
    // The hook is removed before the windows are destroyed, so it does not stay for later tests.
    SetLogHook(nullptr);
    HeadlessDestroyAllWindows();
}

// The extended combo's procedure before subclassing; SpeedSubclass forwards every message to it.
WNDPROC g_comboPrevious = nullptr;
// One entry per CBN_SELCHANGE the subclass saw: the notification code and the selection read at
// that moment.
std::vector<std::pair<int, LRESULT>> g_subclassSaw;

// The extended combo receives its inner combo's WM_COMMAND; reading CB_GETCURSEL there shows
// whether the new selection is in place before the parent is told.
LRESULT CALLBACK SpeedSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE)
        g_subclassSaw.emplace_back(HIWORD(wParam), SendMessage(window, CB_GETCURSEL, 0, 0));
    return CallWindowProc(g_comboPrevious, window, message, wParam, lParam);
}

TEST(ControlWindows, AComboBoxExSubclassSeesItsInnerComboSelectionFirst) {
    MessageLog().clear();
    HWND main = CreateLoggingWindow("Main", 600, 500);
    HWND combo = CreateWindowEx(0, WC_COMBOBOXEX, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0,
                                0, 50, 224, main, (HMENU)13002, nullptr, nullptr);
    const char* speeds[] = {"0.25", "0.5", "1.0", "2.0", "4.0", "8.0"};
    for (const char* speed : speeds) {
        COMBOBOXEXITEM item{};
        item.mask = CBEIF_TEXT;
        // iItem -1 appends, so the six speeds take indices 0 to 5.
        item.iItem = -1;
        item.pszText = (LPSTR)speed;
        SendMessage(combo, CBEM_INSERTITEM, 0, (LPARAM)&item);
    }
    // Selection 2 is set before the subclass is installed, so the subclass does not see it.
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    // Cleared and subclassed only after setup, so only the user's selection is recorded.
    g_subclassSaw.clear();
    g_comboPrevious = (WNDPROC)SetWindowLongPtr(combo, GWLP_WNDPROC, (LONG_PTR)SpeedSubclass);
    MessageLog().clear();
    ASSERT_TRUE(ZdUserSelectItem(combo, 4));
    ASSERT_EQ(g_subclassSaw.size(), 1u);
    EXPECT_EQ(g_subclassSaw[0].second, 4) << "the subclass reads the new selection";
    bool parentHeard = false;
    // The parent's notice carries the extended combo's control ID 13002.
    for (const LoggedMessage& m : MessageLog()) {
        if (m.window == main && m.message == WM_COMMAND && HIWORD(m.wParam) == CBN_SELCHANGE) {
            parentHeard = true;
            EXPECT_EQ(LOWORD(m.wParam), 13002);
            EXPECT_EQ((HWND)m.lParam, combo) << "passed on under the extended combo's own handle";
        }
    }
    EXPECT_TRUE(parentHeard);
    char text[16];
    SendMessage(combo, CB_GETLBTEXT, 4, (LPARAM)text);
    EXPECT_STREQ(text, "4.0");
    HeadlessDestroyAllWindows();
}

TEST(ControlWindows, ARebarForwardsToolBarCommandsAndTooltipRequestsToItsParent) {
    MessageLog().clear();
    HWND main = CreateLoggingWindow("Main", 800, 640);
    // Registers the rebar and extended combo classes before the rebar is created.
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_COOL_CLASSES | ICC_USEREX_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    HWND rebar =
        CreateWindowEx(0, REBARCLASSNAME, nullptr,
                       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER |
                           RBS_BANDBORDERS | RBS_FIXEDORDER | CCS_NODIVIDER | CCS_NOPARENTALIGN,
                       0, 0, 640, 10, main, (HMENU)13001, nullptr, nullptr);
    ASSERT_NE(rebar, nullptr);
    // The last button has state 0, so it is disabled; the three TBSTYLE_CHECKGROUP buttons form
    // one group.
    const TBBUTTON buttons[] = {
        {0, 40040, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {3, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
        {1, 40063, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {2, 40075, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {3, 40076, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {4, 40032, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0},
        {5, 40099, 0, TBSTYLE_BUTTON, {}, 0, 0},
    };
    HWND toolbar = CreateToolbarEx(rebar,
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                       TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE,
                                   13000, 6, ZdRegisterModule("no-images", nullptr), 119, buttons,
                                   7, 0, 0, 32, 32, sizeof(TBBUTTON));
    ASSERT_NE(toolbar, nullptr) << "a missing image strip leaves the buttons without images";
    REBARBANDINFO band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_COLORS | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_ID;
    band.fStyle = RBBS_CHILDEDGE | RBBS_NOVERT | RBBS_FIXEDBMP;
    band.clrFore = GetSysColor(COLOR_BTNTEXT);
    band.clrBack = GetSysColor(COLOR_BTNFACE);
    band.hwndChild = toolbar;
    band.cxMinChild = 34;
    band.cyMinChild = 42;
    band.wID = 13000;
    // (WPARAM)-1 appends the band at the end.
    ASSERT_TRUE(SendMessage(rebar, RB_INSERTBAND, (WPARAM)-1, (LPARAM)&band));
    HWND slider = CreateWindowEx(0, TRACKBAR_CLASS, "Trackbar", WS_CHILD | WS_VISIBLE, 0, 0, 640,
                                 16, main, (HMENU)13003, nullptr, nullptr);
    // The struct is reused; the color fields keep their values but are not read, since
    // RBBIM_COLORS is no longer in the mask. RBBS_BREAK starts a new row, which gives the two rows
    // checked below.
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE;
    band.fStyle = RBBS_BREAK;
    band.hwndChild = slider;
    band.cyMinChild = 24;
    SendMessage(rebar, RB_INSERTBAND, (WPARAM)-1, (LPARAM)&band);
    EXPECT_EQ(GetParent(slider), rebar) << "a band's child belongs to the rebar";
    EXPECT_EQ(SendMessage(rebar, RB_GETROWCOUNT, 0, 0), 2);
    // The first row is 46 high for a child whose minimum is 42; the second is the trackbar band's
    // 24.
    EXPECT_EQ(SendMessage(rebar, RB_GETROWHEIGHT, 0, 0), 46);
    EXPECT_EQ(SendMessage(rebar, RB_GETROWHEIGHT, 1, 0), 24);
    LRESULT barHeight = SendMessage(rebar, RB_GETBARHEIGHT, 0, 0);
    // The bar height adds the two rows and 2 between them: 46 + 2 + 24 = 72.
    EXPECT_EQ(barHeight, 46 + 2 + 24);
    // Moved over the whole client area, the rebar keeps the height of its rows.
    MoveWindow(rebar, 0, 0, 792, 575, TRUE);
    RECT r;
    GetWindowRect(rebar, &r);
    // Asked for 575 high, the rebar window is 72 + 2 = 74.
    EXPECT_EQ(r.bottom - r.top, barHeight + 2) << "its rows plus its border";

    MessageLog().clear();
    ASSERT_TRUE(ZdUserPressToolbarButton(toolbar, 40040));
    ASSERT_TRUE(ZdUserPressToolbarButton(toolbar, 40075));
    // A disabled button cannot be pressed and sends nothing, so only two commands are logged.
    EXPECT_FALSE(ZdUserPressToolbarButton(toolbar, 40099)) << "disabled";
    std::vector<std::pair<int, int>> expected = {{40040, BN_CLICKED}, {40075, BN_CLICKED}};
    EXPECT_EQ(LoggedCommands(), expected);
    // The rebar passes the tool bar's WM_COMMAND on to main with lParam still the tool bar, not
    // the rebar.
    for (const LoggedMessage& m : MessageLog()) {
        if (m.message != WM_COMMAND) continue;
        EXPECT_EQ((HWND)m.lParam, toolbar);
    }
    // Pressing 40063 in the check group releases 40075, pressed earlier.
    ZdUserPressToolbarButton(toolbar, 40063);
    EXPECT_TRUE(SendMessage(toolbar, TB_ISBUTTONCHECKED, 40063, 0));
    EXPECT_FALSE(SendMessage(toolbar, TB_ISBUTTONCHECKED, 40075, 0))
        << "one button of a group is down";
    ZdUserPressToolbarButton(toolbar, 40032);
    ZdUserPressToolbarButton(toolbar, 40032);
    EXPECT_FALSE(SendMessage(toolbar, TB_ISBUTTONCHECKED, 40032, 0)) << "a check button toggles";
    RECT separator;
    SendMessage(toolbar, TB_GETITEMRECT, 1, (LPARAM)&separator);
    EXPECT_EQ(separator.right - separator.left, 3) << "a separator's image index is its width";

    // The hook answers TTN_NEEDTEXT for main, with wParam the button's command ID. It answers
    // either by pointing lpszText at a string or by copying into szText, and the tooltip text must
    // come through in both forms.
    SetLogHook([](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (message != WM_NOTIFY || ((NMHDR*)lParam)->code != TTN_NEEDTEXT) return false;
        if (wParam == 40040) ((NMTTDISPINFO*)lParam)->lpszText = (LPSTR) "New Level";
        if (wParam == 40063) strcpy(((NMTTDISPINFO*)lParam)->szText, "Hide Objects");
        result = 1;
        return true;
    });
    EXPECT_EQ(ZdToolbarTooltip(toolbar, 40040), "New Level");
    EXPECT_EQ(ZdToolbarTooltip(toolbar, 40063), "Hide Objects");
    EXPECT_EQ(ZdToolbarTooltip(toolbar, 40032), "") << "an unanswered request shows no tooltip";
    SetLogHook(nullptr);
    HeadlessDestroyAllWindows();
}

} // namespace
