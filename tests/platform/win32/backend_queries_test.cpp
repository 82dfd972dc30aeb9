// What the window layer offers a backend that shows real widgets: control state read past
// subclasses, a dialog's font and base units measured by the backend, the image strips of tool
// bars, and the tree-view actions a mouse makes (opening a branch, clicking an item that has to
// be scrolled to first).
#include <gtest/gtest.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/window_backend.h"
#include "platform/win32/windows.h"
#include "zdtest/message_log.h"

namespace {

// kStrip is six 1-pixel-high pixels. With the 2-pixel image width given to CreateToolbarEx below,
// it holds images 0 to 2, and image 1 covers pixels 2 and 3.
constexpr DWORD kStrip[] = {0x00110000, 0x00220000, 0x00003300, 0x00004400, 0x00000055, 0x00000066};
// kSecondStrip holds a single 2 x 1 image.
constexpr DWORD kSecondStrip[] = {0x00777777, 0x00888888};
constexpr ZdImageResource kBitmaps[] = {{500, nullptr, 6, 1, kStrip},
                                        {501, nullptr, 2, 1, kSecondStrip}};
// The OK button is 50 x 14 dialog units, placed at 10, 10.
constexpr ZdDialogItem kItems[] = {DlgPushButton("OK", IDOK, 10, 10, 50, 14)};
// Dialog 600 names Tahoma at 10 points. Dialog 601 names no font, so it falls back to the default.
constexpr ZdDialogTemplate kDialogs[] = {
    {600, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 50, "Tahoma dialog", "Tahoma", 10, kItems},
    {601, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 50, "Plain dialog", nullptr, 0, kItems},
};
// Only the dialogs and bitmaps are filled in; the other resource lists are empty.
constexpr ZdResources kResources = {kDialogs, {}, kBitmaps, {}, {}};

HINSTANCE Module() {
    // The function static registers the module once, on the first call, and every test reuses it.
    static HINSTANCE module = ZdRegisterModule("backend-queries-test", &kResources);
    return module;
}

// This returns TRUE only for WM_INITDIALOG, and handles nothing else.
INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// Each message that reaches WatchingSubclass is appended here before it is passed to g_previous,
// the proc it replaced.
std::vector<UINT> g_subclassSaw;
WNDPROC g_previous = nullptr;

LRESULT CALLBACK WatchingSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_subclassSaw.push_back(message);
    return CallWindowProc(g_previous, window, message, wParam, lParam);
}

// saved_ is taken when the fixture is constructed, before any MeasureFontsAs runs. TearDown
// installs it again before destroying the windows.
class BackendQueries : public testing::Test {
  protected:
    void SetUp() override {
        MessageLog().clear();
        main_ = CreateLoggingWindow("Main", 600, 400);
    }
    void TearDown() override {
        ZdSetWindowBackend(saved_);
        HeadlessDestroyAllWindows();
    }
    // Installs a copy of the headless backend whose fonts measure `baseX` x `baseY`.
    void MeasureFontsAs(int baseX, int baseY) {
        // The copy keeps every other entry of the headless backend. The lambda captures nothing,
        // so the measure reaches it through the static fields.
        measured_ = *saved_;
        g_baseX = baseX;
        g_baseY = baseY;
        measured_.dialogBaseUnits = [](LPCSTR, int, int* x, int* y) {
            *x = g_baseX;
            *y = g_baseY;
        };
        // measured_ is a member, so the installed backend lives until TearDown swaps it out.
        ZdSetWindowBackend(&measured_);
    }

    static inline int g_baseX = 0;
    static inline int g_baseY = 0;
    const ZdWindowBackend* saved_ = ZdGetWindowBackend();
    ZdWindowBackend measured_{};
    HWND main_ = nullptr;
};

// ZdAskControl reads the combo's count (2), current selection (1) and item 0's text ("one", length
// 3). Neither the subclass nor the message log sees any of it. A plain SendMessage does pass
// through the subclass, and a null window answers 0.
TEST_F(BackendQueries, AControlAnswersPastItsSubclassWithoutTheProgramSeeingAMessage) {
    HWND combo = CreateWindowEx(0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0,
                                80, 100, main_, (HMENU)7, nullptr, nullptr);
    for (const char* text : {"one", "two"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)text);
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    // The subclass goes in after the items and the selection are set, so only the queries below
    // can reach it.
    g_previous = (WNDPROC)SetWindowLongPtr(combo, GWLP_WNDPROC, (LONG_PTR)WatchingSubclass);
    g_subclassSaw.clear();
    MessageLog().clear();
    EXPECT_EQ(ZdAskControl(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ZdAskControl(combo, CB_GETCURSEL, 0, 0), 1);
    char text[8] = "";
    EXPECT_EQ(ZdAskControl(combo, CB_GETLBTEXT, 0, (LPARAM)text), 3);
    EXPECT_STREQ(text, "one");
    EXPECT_TRUE(g_subclassSaw.empty());
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(g_subclassSaw, std::vector<UINT>{CB_GETCOUNT}) << "a program's own query does pass";
    EXPECT_EQ(ZdAskControl(nullptr, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(BackendQueries, ADialogKeepsItsTemplateFont) {
    HWND tahoma = CreateDialog(Module(), MAKEINTRESOURCE(600), main_, QuietProc);
    HWND plain = CreateDialog(Module(), MAKEINTRESOURCE(601), main_, QuietProc);
    std::string face;
    int points = 0;
    // Dialog 600 reports its template's face and size. Dialog 601, which has none, reports "MS
    // Sans Serif" at 8 points.
    ASSERT_TRUE(ZdDialogFont(tahoma, face, points));
    EXPECT_EQ(face, "Tahoma");
    EXPECT_EQ(points, 10);
    ASSERT_TRUE(ZdDialogFont(plain, face, points));
    EXPECT_EQ(face, "MS Sans Serif");
    EXPECT_EQ(points, 8);
    EXPECT_FALSE(ZdDialogFont(main_, face, points)) << "not a dialog";
}

// A 100 x 50 unit dialog is width * baseX / 4 by height * baseY / 8 pixels. The classic 6 x 13
// gives 150 x 81 (81.25 rounded down), and 8 x 16 gives 200 x 100. The button's width must match
// what MapDialogRect computes from the same measure.
TEST_F(BackendQueries, DialogUnitsFollowTheFontTheBackendMeasures) {
    struct Case {
        int baseX, baseY;
        LONG width, height; // client size of a 100 x 50 unit dialog in 8 points
    };
    const Case cases[] = {
        {0, 0, 150, 81},   // no measure: the classic 6 x 13
        {8, 16, 200, 100}, // a wider and taller font
        {-3, 16, 150, 81}, // a measure that makes no sense is not used
    };
    for (const Case& c : cases) {
        // A zero measure puts back the saved backend, because an earlier case may have left
        // measured_ installed.
        if (c.baseX || c.baseY)
            MeasureFontsAs(c.baseX, c.baseY);
        else
            ZdSetWindowBackend(saved_);
        HWND dialog = CreateDialog(Module(), MAKEINTRESOURCE(601), main_, QuietProc);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, c.width) << c.baseX;
        EXPECT_EQ(client.bottom, c.height) << c.baseX;
        RECT button{10, 10, 60, 24};
        MapDialogRect(dialog, &button);
        RECT placed;
        GetWindowRect(GetDlgItem(dialog, IDOK), &placed);
        EXPECT_EQ(placed.right - placed.left, button.right - button.left) << c.baseX;
        // Each case creates its own dialog, so this one is destroyed before the next case.
        DestroyWindow(dialog);
    }
}

TEST_F(BackendQueries, ToolBarImagesComeFromTheirStrips) {
    const TBBUTTON buttons[] = {{1, 40001, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}};
    // The arguments give control id 10, 3 images in bitmap 500, one button, and images 2 x 1
    // pixels in size.
    HWND toolbar = CreateToolbarEx(main_, WS_CHILD | WS_VISIBLE, 10, 3, Module(), 500, buttons, 1,
                                   0, 0, 2, 1, sizeof(TBBUTTON));
    ASSERT_NE(toolbar, nullptr);
    HBITMAP second = LoadBitmap(Module(), MAKEINTRESOURCE(501));
    TBADDBITMAP byHandle{nullptr, (UINT_PTR)second};
    // TB_ADDBITMAP returns the index of the first image it adds. That is 3, after the three images
    // of strip 500.
    EXPECT_EQ(SendMessage(toolbar, TB_ADDBITMAP, 1, (LPARAM)&byHandle), 3);
    TBADDBITMAP missing{Module(), 999};
    // Two images from resource 999 still take indexes 4 and 5, but they have no strip.
    EXPECT_EQ(SendMessage(toolbar, TB_ADDBITMAP, 2, (LPARAM)&missing), 4);

    HBITMAP strip = nullptr;
    RECT part{};
    ASSERT_TRUE(ZdToolbarImage(toolbar, 1, strip, part));
    EXPECT_EQ(ZdImageOf(strip)->id, 500);
    EXPECT_EQ(part.left, 2);
    EXPECT_EQ(part.right, 4);
    // Image 1 starts at pixel 2, and kStrip[2] is 0x00003300.
    EXPECT_EQ(ZdImageOf(strip)->pixels[part.left], 0x00003300u);
    // Image 3 is the first image of the strip given by handle, so its part starts at pixel 0.
    ASSERT_TRUE(ZdToolbarImage(toolbar, 3, strip, part)) << "a strip given by its handle";
    EXPECT_EQ(strip, second);
    EXPECT_EQ(part.left, 0);
    EXPECT_FALSE(ZdToolbarImage(toolbar, 4, strip, part)) << "its strip is not in the resources";
    EXPECT_FALSE(ZdToolbarImage(toolbar, 9, strip, part));
    EXPECT_FALSE(ZdToolbarImage(main_, 0, strip, part)) << "not a tool bar";
    DestroyWindow(toolbar);
    // Destroying the tool bar leaves the bitmap given by handle alive, so the test deletes it
    // itself.
    EXPECT_NE(ZdImageOf(second), nullptr) << "a strip given by handle stays the program's";
    DeleteObject(second);
}

// This appends a text item as the last child of `parent` and returns the new item's handle.
HTREEITEM AddItem(HWND tree, HTREEITEM parent, const char* text) {
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = (LPSTR)text;
    return (HTREEITEM)SendMessage(tree, TVM_INSERTITEM, 0, (LPARAM)&insert);
}

// This keeps every logged notification except focus gains and losses, so only the tree's own
// actions are compared.
std::vector<UINT> TreeNotes() {
    std::vector<UINT> notes;
    for (UINT code : LoggedNotifications())
        if (code != NM_SETFOCUS && code != NM_KILLFOCUS) notes.push_back(code);
    return notes;
}

// ZdUserExpandTreeItem toggles the branch. The first call opens it with ITEMEXPANDING and then
// ITEMEXPANDED and selects nothing, and the second closes it. It fails for an item hidden in a
// closed branch, for an item without children, and at the root when TVS_LINESATROOT is missing.
TEST_F(BackendQueries, TreeButtonsOpenAndCloseBranchesWithTheirNotifications) {
    HWND tree =
        CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT,
                       0, 0, 200, 200, main_, (HMENU)9, nullptr, nullptr);
    HTREEITEM root = AddItem(tree, TVI_ROOT, "root");
    HTREEITEM leaf = AddItem(tree, root, "leaf");
    MessageLog().clear();
    ASSERT_TRUE(ZdUserExpandTreeItem(tree, root));
    EXPECT_EQ(TreeNotes(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    TVITEM item{};
    item.mask = TVIF_STATE;
    item.hItem = root;
    item.stateMask = TVIS_EXPANDED;
    SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&item);
    EXPECT_TRUE(item.state & TVIS_EXPANDED);
    EXPECT_EQ(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0) << "opening selects nothing";
    ASSERT_TRUE(ZdUserExpandTreeItem(tree, root));
    SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&item);
    EXPECT_FALSE(item.state & TVIS_EXPANDED);
    EXPECT_FALSE(ZdUserExpandTreeItem(tree, leaf)) << "inside a closed branch";
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)root);
    EXPECT_FALSE(ZdUserExpandTreeItem(tree, leaf)) << "nothing to open";

    HWND bare = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0,
                               200, 200, main_, (HMENU)10, nullptr, nullptr);
    HTREEITEM top = AddItem(bare, TVI_ROOT, "top");
    AddItem(bare, top, "below");
    EXPECT_FALSE(ZdUserExpandTreeItem(bare, top)) << "no button at the root without root lines";
}

// An 80-pixel-high tree with 16-pixel rows shows five rows. The picks 10, 2 and 11 make it scroll
// down, then up, then down again.
TEST_F(BackendQueries, ClickingATreeItemBelowTheShownRowsScrollsToItFirst) {
    // Five rows of 16 pixels fit.
    HWND tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 80, main_,
                               (HMENU)11, nullptr, nullptr);
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(AddItem(tree, TVI_ROOT, ("item " + std::to_string(i)).c_str()));
    for (size_t pick : {10u, 2u, 11u}) {
        ASSERT_TRUE(ZdUserClickTreeItem(tree, items[pick], FALSE)) << pick;
        EXPECT_EQ((HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), items[pick]);
        HTREEITEM first = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0);
        // The index of the first shown row is the position of its handle in `items`.
        size_t top = (size_t)(std::find(items.begin(), items.end(), first) - items.begin());
        EXPECT_LE(top, pick);
        // The clicked item must lie between the first shown row and that row plus 4.
        EXPECT_LT(pick, top + 5) << "the clicked item is among the shown rows";
    }
}

// GetKeyState follows the key messages the program has taken, not the ones that are only queued.
// While Tab's key-down is handled, Shift counts as down.
TEST_F(BackendQueries, KeyStateIsThatOfTheKeyMessageBeingHandled) {
    // Keys as a real keyboard posts them: Shift down, Tab down and up, Shift up, all queued
    // before the program takes any of them.
    std::vector<SHORT> shiftDuringTab;
    SetLogHook([&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message == WM_KEYDOWN && wParam == VK_TAB)
            shiftDuringTab.push_back(GetKeyState(VK_SHIFT));
        return false;
    });
    PostMessage(main_, WM_KEYDOWN, VK_SHIFT, 1);
    PostMessage(main_, WM_KEYDOWN, VK_TAB, 1);
    // 0xC0000001 sets bit 31 (key going up) and bit 30 (key was down), with a repeat count of 1.
    PostMessage(main_, WM_KEYUP, VK_TAB, (LPARAM)0xC0000001);
    PostMessage(main_, WM_KEYUP, VK_SHIFT, (LPARAM)0xC0000001);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000) << "nothing taken yet";
    HeadlessPump();
    ASSERT_EQ(shiftDuringTab.size(), 1u);
    EXPECT_TRUE(shiftDuringTab[0] & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000) << "released once its key-up was taken";
    // Bit 0 of GetKeyState is the toggle bit, and it is recorded before the next press.
    SHORT toggle = GetKeyState(VK_SHIFT) & 1;
    PostMessage(main_, WM_KEYDOWN, VK_SHIFT, 1);
    // Bit 30 (0x40000000) marks this key-down as a repeat of a key already down.
    PostMessage(main_, WM_KEYDOWN, VK_SHIFT, 0x40000001);
    HeadlessPump();
    EXPECT_NE(GetKeyState(VK_SHIFT) & 1, toggle) << "a press toggles once, its repeats do not";
    // Shift's key-up is taken before the hook is removed, which leaves Shift released.
    PostMessage(main_, WM_KEYUP, VK_SHIFT, (LPARAM)0xC0000001);
    HeadlessPump();
    SetLogHook(nullptr);
}

} // namespace
